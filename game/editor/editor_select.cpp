// The selection and what it publishes to the dialog, finding the place under the cursor,
// the place renderers of the edited places, and the mouse gestures over the level.
#include "game/editor/editor_select.h"

#include "game/editor/editor_lists.h"
#include "game/editor/moveable_point.h"
#include "game/editor/place_search.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/place.h"
#include "game/logic/level/plane.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/memory_image.h"
#include "k/exception.h"
#include "k/log.h"

#include <algorithm>
#include <limits>

namespace korvo::game::editor {

namespace {

// The drawing level of caustic-lighting positions.
constexpr std::int32_t caustic_lighting_level = 547500000;
// A press this near a handle (squared scene pixels) grabs it.
constexpr float handle_grab_distance_sq = 25.0f;
// The smallest pick radius of a place's point, whatever the configuration says.
constexpr float min_grab_radius = 6.0f;

// The condition as text, used as the log message when a press lands on a flame box without a shown
// light source; the drag puts "renderer && " in front of it.
const char* const light_source_check = "renderer->drawer().presentation_drawer_curr() && "
                                       "renderer->drawer().presentation_drawer_curr()->presentation_data && "
                                       "renderer->drawer().presentation_drawer_curr()->presentation_data->light_source";

// The plane of the position a place uses now, or none for a place without positions.
int plane_of(const logic::Place& place, const logic::Game& game)
{
    // The lowest int stands for "no plane", so a place without positions fails the plane
    // comparison in both searches below and its null position is not dereferenced there.
    const logic::Position* position = current_position(place, game);
    return position ? position->plane : std::numeric_limits<int>::min();
}

// The light source of the presentation a drawer shows now, or none.
logic::presentation_data::LightSource* shown_light_source(const scene::ObjDrawer& drawer)
{
    // The shared pointer keeps the presentation drawer alive while it is read here. The raw
    // pointer handed out does not, so callers use it at once and look it up again on the next
    // frame.
    const std::shared_ptr<scene::PresentationDrawer> shown = drawer.presentation_drawer_curr();
    return shown && shown->presentation_data ? shown->presentation_data->light_source.get() : nullptr;
}

// Where the flame of a light-source object is drawn, a frame flame or an a3d one; empty
// while it has none.
math::RectF light_source_box(const scene::ObjDrawer& drawer) { return drawer.light_source().fire().box(); }

// A shadow follows the cursor by moving its junction point the other way (mirrored
// with its box): the junction point is the image's point that lands on the place.
math::Point2F shadow_travel_sign(const logic::ObjBox& shadow_box)
{
    // Unmirrored, a cursor move of 5 to the right lowers the junction's x by 5; with mirror_x set
    // it raises it by 5. The two axes are decided separately.
    return {shadow_box.mirror_x ? 1.f : -1.f, shadow_box.mirror_y ? 1.f : -1.f};
}

} // namespace

PlacesWithUndo::PlaceList::iterator nearest_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const math::Point2F& point,
                                                  PlacesWithUndo::PlaceList::iterator selected, float radius)
{
    // Dereferences the current position without a test, so it may run only after plane_of has
    // matched the wanted plane. Both uses below keep that order.
    auto distance_sq = [&](const logic::Place& place) {
        return math::length_sq(current_position(place, game)->point - point);
    };
    // The selected place keeps the cursor within its own radius, so that a press on it
    // does not jump to a neighbour that lies a little nearer.
    if (selected != places.end() && plane_of(*selected, game) == plane && distance_sq(*selected) <= radius * radius)
        return selected;
    // The floor widens the search for the other places but not the test above, which uses the
    // radius as given. A selected place that failed there for distance still competes in the loop
    // on equal terms.
    const float pick = std::max(radius, min_pick_radius);
    auto best = places.end();
    float best_sq = std::numeric_limits<float>::infinity();
    for (auto it = places.begin(); it != places.end(); ++it) {
        if (plane_of(*it, game) != plane)
            continue;
        const float d = distance_sq(*it);
        // A place exactly on the radius still counts. The strict comparison with best_sq lets the
        // earlier place in the list win when two are equally near.
        if (d <= pick * pick && d < best_sq) {
            best_sq = d;
            best = it;
        }
    }
    return best;
}

// Walks the list once and keeps the covering place with the highest level. With levels 10, 30 and
// 20 that all cover, the second replaces the first and the third is skipped.
PlacesWithUndo::PlaceList::iterator topmost_place(PlacesWithUndo::PlaceList& places, const logic::Game& game, int plane,
                                                  const std::function<bool(const logic::Place&)>& covers)
{
    auto best = places.end();
    for (auto it = places.begin(); it != places.end(); ++it) {
        if (plane_of(*it, game) != plane)
            continue;
        // The level is compared before covers is asked, so the callback runs just for places that
        // could still win. On equal levels the earlier place in the list stays chosen.
        if (best != places.end() && !(current_position(*best, game)->level() < current_position(*it, game)->level()))
            continue;
        if (covers(*it))
            best = it;
    }
    return best;
}

// ---- the selection ----

EditorSelection::EditorSelection(EditorContext& context, EditorLists& lists)
    : m_context(context), m_lists(lists), m_selected(context.places.places().end())
{
}

// The renderers were given a pointer to this object as their editor view, so the living ones have
// their editor state reset before it goes away.
EditorSelection::~EditorSelection() { drop_place_renderers(); }

void EditorSelection::fill_params_of_selection()
{
    EditorCallbacks& c = m_context.callbacks;
    const logic::Position* position = has_selection() ? current_position(*m_selected, m_context.game()) : nullptr;
    // Reached with nothing selected and also for a selected place without a current position. Both
    // publish neutral values, such as 1 for the scales and -1 for the indices.
    if (!position) {
        c.point = {0.f, 0.f};
        c.position_name.clear();
        c.place_flag = c.obj_everpresent = 0;
        c.position_active = 1;
        c.place_data_flag = c.mirror_x = c.mirror_y = c.colourise = 0;
        c.place_data_value = 0;
        c.brightness = c.contrast = c.saturation = c.hue = c.alpha = 0.f;
        c.angle = 0.f;
        c.scale = 1.f;
        c.third_box_scale = 1.f;
        c.shadow_alpha = c.shadow_angle = 0.f;
        c.shadow_scale = 1.f;
        c.obj_index = -1;
        c.place_id = -1;
        // 2 means there is no position to describe; a position gives 1 on the caustic-lighting
        // level and 0 on any other.
        c.level_kind = 2;
        return;
    }
    const logic::Place& place = *m_selected;
    const logic::ObjPlaceData& data = place.m_obj_creation_data;
    c.parent_dyn_obj_id = data.parent_id;
    c.place_flag = place.first_flag;
    c.obj_everpresent = place.everpresent ? 1 : 0;
    c.position_active = position->active ? 1 : 0;
    c.place_data_flag = data.flag;
    c.place_data_value = data.number;
    const logic::ObjBox& box = position->image_box;
    c.mirror_x = box.mirror_x ? 1 : 0;
    c.mirror_y = box.mirror_y ? 1 : 0;
    c.colourise = box.colourise ? 1 : 0;
    c.brightness = box.brightness;
    c.contrast = box.contrast;
    c.saturation = box.saturation;
    c.hue = box.hue_shift;
    c.alpha = box.alpha_factor;
    c.angle = box.angle();
    c.scale = box.scale();
    c.third_box_scale = position->third_box.scale();
    c.shadow_alpha = position->shadow_box.alpha_factor;
    c.shadow_angle = position->shadow_box.angle();
    c.shadow_scale = position->shadow_box.scale();
    c.position_name = position->name();
    c.place_id = place.id;
    c.point = position->point;
    c.level_kind = position->level() == caustic_lighting_level ? 1 : 0;
    // Must come before the search below, because obj_index is a place in this very list and a
    // later rebuild could shift it.
    m_lists.rebuild_obj_entries(); // only when the catalogue changed since
    const std::string obj_name = place.obj_name().str();
    const auto entry = std::find_if(c.obj_entries.begin(), c.obj_entries.end(),
                                    [&](const EditorCallbacks::ObjEntry& e) { return e.name == obj_name; });
    // The index counts from zero, so a match on the third entry gives 2. An object name that the
    // list lacks gives -1, the same as no selection.
    c.obj_index = entry == c.obj_entries.end() ? -1 : int(entry - c.obj_entries.begin());
    // A place's shadow is named by its position; none found chooses no entry.
    m_lists.select_shadow_by_name(position->name(), false);
}

void EditorSelection::select(PlaceList::iterator it)
{
    // Set first, since filling the data block reads m_selected. The push comes last so that the
    // dialog receives the new values.
    m_selected = it;
    fill_params_of_selection();
    // A drag belongs to the place it started on.
    m_shadow_drag = false;
    m_light_drag = false;
    m_context.push_params();
}

void EditorSelection::refresh()
{
    // Selecting the same place again republishes its values after they were changed elsewhere. It
    // also ends a running shadow or light drag, as any select does.
    if (has_selection())
        select(m_selected);
}

const logic::Place* EditorSelection::selected_place() const { return has_selection() ? &*m_selected : nullptr; }

void EditorSelection::select_by_id(int id)
{
    PlaceList& places = m_context.places.places();
    // An unknown id makes the search return the end of the list, which select takes as selecting
    // none.
    select(std::find_if(places.begin(), places.end(), [id](const logic::Place& p) { return p.id == id; }));
}

void EditorSelection::delete_selected_place()
{
    // Taken before the selection test, so a delete with nothing selected still records a snapshot.
    m_context.places.save_state();
    if (!has_selection())
        return;
    // The map is keyed by the place's address, so its entry has to go while the place still
    // exists. The renderer is held weakly and may already be gone, hence the lock.
    const auto renderer = m_renderers.find(&*m_selected);
    if (renderer != m_renderers.end()) {
        if (const auto living = renderer->second.lock())
            living->reset_editor_state();
        m_renderers.erase(renderer);
    }
    m_context.places.places().erase(m_selected);
    // The erase left m_selected invalid, so it is replaced straight away, with an end iterator
    // taken after the erase.
    select(end());
    m_lists.rebuild_place_entries();
    // select has already pushed once, but before the place entries were rebuilt, so the dialog is
    // told again.
    m_context.push_params();
}

bool EditorSelection::cursor_in_first_window() const
{
    return logic::find_box_containing(m_context.game().windows(), m_context.cursor()) == 0;
}

math::Point2F EditorSelection::cursor_on_current_plane() const
{
    return scene_to_plane_point(m_context.game(), 0, m_context.current_plane, m_context.cursor());
}

EditorSelection::PlaceList::iterator EditorSelection::place_near_cursor()
{
    PlaceList& places = m_context.places.places();
    if (!cursor_in_first_window())
        return places.end();
    // The current selection is passed along so that it can keep a cursor that is still within its
    // own radius.
    return nearest_place(places, m_context.game(), m_context.current_plane, cursor_on_current_plane(), m_selected,
                         editor_place_radius());
}

EditorSelection::PlaceList::iterator EditorSelection::place_by_image_at_cursor()
{
    PlaceList& places = m_context.places.places();
    if (!cursor_in_first_window())
        return places.end();
    const math::Point2F c = m_context.cursor();
    // Needs a living renderer for each place it tests, so rebuild_place_renderers or
    // add_place_renderer must have run for them. A missing or expired one throws here, whereas
    // renderer_of returns null.
    return topmost_place(places, m_context.game(), m_context.current_plane, [&](const logic::Place& place) {
        const auto found = m_renderers.find(&place);
        if (found == m_renderers.end())
            throw_runtime_error(KORVO_HERE, "Could not find renderer for place");
        const std::shared_ptr<scene::PlaceRenderer> renderer = found->second.lock();
        if (!renderer)
            throw_runtime_error(KORVO_HERE, "PlaceRenderer expired");
        // A renderer that is not visible cannot take the click, even when its image lies under the
        // cursor.
        return renderer->visible() && renderer->drawer().contains(c);
    });
}

std::shared_ptr<scene::PlaceRenderer> EditorSelection::renderer_of(const logic::Place& place) const
{
    // Null covers two cases: the place was never registered, or its renderer has since been
    // destroyed. The shared pointer returned keeps a living one in being while the caller uses it.
    const auto found = m_renderers.find(&place);
    return found == m_renderers.end() ? nullptr : found->second.lock();
}

// ---- the renderers of the edited places ----

void EditorSelection::drop_place_renderers()
{
    // The map holds weak references, so clearing it destroys no renderer. The living ones must
    // therefore be reset one by one first.
    for (auto& [place, renderer] : m_renderers)
        if (const auto living = renderer.lock())
            living->reset_editor_state();
    m_renderers.clear();
}

void EditorSelection::rebuild_place_renderers()
{
    // Runs before the mode test, so a call outside editor mode still lets go of the old renderers
    // and leaves the map empty.
    drop_place_renderers();
    if (!m_context.in_editor_mode())
        return;
    // Every place gets one, whatever its plane: the desktop draws the planes the editor
    // shows, and a switch of plane needs no new renderers.
    for (logic::Place& place : m_context.places.places()) {
        auto renderer = std::make_shared<scene::PlaceRenderer>(m_context.host.scene, &place, this);
        // Stored before the move below, which empties the local pointer. The map keeps just a weak
        // reference; the shared one is handed to the scene.
        m_renderers[&place] = renderer;
        m_context.host.scene.add_renderer(std::move(renderer));
    }
    // The host may leave this hook unset, so it is tested before the call.
    if (m_context.host.update_renderers)
        m_context.host.update_renderers(0.0f);
}

void EditorSelection::add_place_renderer(logic::Place& place)
{
    // Unlike the full rebuild, this neither tests for editor mode nor calls the host's update
    // hook; both are left to the caller.
    auto renderer = std::make_shared<scene::PlaceRenderer>(m_context.host.scene, &place, this);
    m_renderers[&place] = renderer;
    m_context.host.scene.add_renderer(std::move(renderer));
}

const scene::ObjDrawer* EditorSelection::drawer_of_place(const logic::Place& place) const
{
    // The local shared pointer ends with this method, so the drawer returned is valid just as long
    // as something else keeps the renderer alive.
    const std::shared_ptr<scene::PlaceRenderer> renderer = renderer_of(place);
    return soft_check(renderer != nullptr, "renderer") ? &renderer->drawer() : nullptr;
}

void EditorSelection::check_renderers_alive() const
{
    for (const auto& [place, renderer] : m_renderers)
        soft_check(!renderer.expired(), "!it->second.expired()");
}

// ---- the mouse ----

void EditorSelection::set_obj_edit_mode(ObjEditMode mode)
{
    // Choosing the tool that is already active keeps the handle, so a repeated choice does not
    // interrupt a drag.
    if (mode != m_context.obj_edit_mode)
        m_grabbed.reset();
    m_context.obj_edit_mode = mode;
}

void EditorSelection::drop_grabbed_handle() { m_grabbed.reset(); }

void EditorSelection::on_select_press()
{
    // Set before the tests below, so the button counts as held outside editor mode and with
    // nothing selected too.
    m_context.select_held = true;
    if (!m_context.in_editor_mode() || !has_selection())
        return;
    // One snapshot per press, whether a handle is grabbed or not.
    m_context.places.save_state();
    logic::Game& game = m_context.game();
    logic::Place& place = *m_selected;
    const logic::Position* position = current_position(place, game);
    if (!position)
        return;
    const math::Point2F c = m_context.cursor();
    const math::Point2F p = position_scene_point(game, *position);
    const ObjEditMode mode = m_context.obj_edit_mode;
    m_grabbed.reset();
    if (mode == texture_corners) {
        // The handles stand where the overlay draws them: around the place's picture.
        const math::Point2F base = p - m_context.image_offset_of(place, *position);
        // Corners and edge middles in turn: corner 0, middle 0-1, corner 1, and so on.
        for (int i = 0; i < MoveablePoint_TextureCorner::corner_count && !m_grabbed; ++i)
            for (int index : {i, i + MoveablePoint_TextureCorner::corner_count}) {
                // With i at 0 this tries corner 0 and then index corner_count, the middle of edge
                // 0-1. The first handle in range wins: the break leaves the inner loop and the
                // outer condition stops the rest.
                const math::Point2F handle = base + MoveablePoint_TextureCorner::handle_offset(*position, index);
                // Strictly nearer than 5 pixels: a cursor off by (3, 4) gives 25 and misses, one
                // off by (3, 3) gives 18 and grabs.
                if (math::length_sq(c - handle) < handle_grab_distance_sq) {
                    m_grabbed = std::make_shared<MoveablePoint_TextureCorner>(game, place, index, c);
                    break;
                }
            }
    }
    // A corner or edge handle takes precedence over moving the whole place, even where the two lie
    // close together.
    if (m_grabbed)
        return;
    if (mode == select_or_create || mode == texture_corners) {
        // A configured radius of 4 becomes 6 here, so a press up to and including 6 pixels from
        // the point grabs the place.
        const float r = std::max(editor_place_radius(), min_grab_radius);
        if (math::length_sq(c - p) > r * r)
            return;
    } else if (mode != select_only) {
        // Further tools grab nothing. select_only passes both branches without a distance test, so
        // there the place is grabbed wherever the press lands.
        return;
    }
    m_grabbed = std::make_shared<MoveablePoint_Place>(game, place, c);
}

void EditorSelection::follow_cursor()
{
    if (m_grabbed && has_selection()) {
        m_grabbed->move(m_context.cursor());
        // Copies just the point into the data block; the remaining values are published again by
        // the next select or refresh.
        if (const logic::Position* position = current_position(*m_selected, m_context.game()))
            m_context.callbacks.point = position->point;
        m_context.push_params();
    }
    // Outside the test above, because the context button's drags run without a grabbed handle.
    carry_context_drags();
}

void EditorSelection::on_select_release()
{
    m_context.select_held = false;
    m_grabbed.reset();
}

void EditorSelection::on_context_press()
{
    m_context.context_held = true;
    // Both drags end before any early return, so a press that starts nothing cannot leave an old
    // drag running.
    m_shadow_drag = false;
    m_light_drag = false;
    if (!m_context.in_editor_mode() || m_selected == m_context.places.places().end())
        return;
    logic::Place& place = *m_selected;
    const std::shared_ptr<scene::PlaceRenderer> renderer = renderer_of(place);
    const math::Point2F c = m_context.cursor();
    if (renderer && light_source_box(renderer->drawer()).contains(c)) {
        if (const logic::presentation_data::LightSource* light = shown_light_source(renderer->drawer())) {
            m_context.places.save_state();
            m_light_drag = true;
            // Keeps the grab distance so that the light does not jump to the cursor. With the fire
            // point at x 100 and the cursor at 97 the offset is 3, and a cursor at 110 later puts
            // the point at 113.
            m_light_offset = light->fire_point - c;
        } else {
            soft_check_failed(light_source_check);
        }
    }
    start_shadow_drag(place, renderer.get());
}

void EditorSelection::start_shadow_drag(logic::Place& place, const scene::PlaceRenderer* renderer)
{
    // A shadow drag needs a usable catalogue and a current position whose name has shadow data in
    // it. Without these the press is ignored silently.
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_context.host.scene.objs_data_manager();
    const logic::Position* position = current_position(place, m_context.game());
    if (!catalogue || !*catalogue || !position)
        return;
    const StrDup shadow_name(position->name().c_str());
    if (!catalogue->shadow_data_exists(shadow_name))
        return;
    // The catalogue knows the shadow, so a missing renderer or shadow image is unexpected here and
    // is logged, unlike the quiet returns above.
    if (!soft_check(renderer && renderer->drawer().shadow_image(), "renderer && renderer->drawer().shadow_image()"))
        return;
    // One snapshot whether the press lands on the shadow or not.
    m_context.places.save_state();
    const math::Point2F at = scene::shadow_draw_point(&m_context.game(), *position, *catalogue, shadow_name,
                                                      *renderer->drawer().shadow_image(), place.m_obj_creation_data);
    const std::shared_ptr<fw::Image> image = m_context.host.scene.shadow_image(shadow_name);
    if (!image)
        return;
    // The hit test uses the full rectangle of the image from its draw point, so transparent parts
    // of the shadow can be grabbed too.
    const math::RectF box{at.x, at.y, at.x + float(image->GetWidth()), at.y + float(image->GetHeight())};
    const math::Point2F c = m_context.cursor();
    if (!box.contains(c))
        return;
    m_shadow_drag = true;
    // The starting junction and cursor are stored once, and each frame works out the offset from
    // them, so rounding does not add up over a long drag.
    m_shadow_offset_at_grab =
        place.m_obj_creation_data.shadow_junction(catalogue->shadow_data(shadow_name)->junction_point);
    m_cursor_at_shadow_grab = c;
}

void EditorSelection::on_context_release()
{
    m_context.context_held = false;
    m_shadow_drag = false;
    m_light_drag = false;
}

void EditorSelection::carry_context_drags()
{
    // Pausing suspends a drag without ending it. As both drags are computed from values stored at
    // the grab, the first frame after the pause catches up with the cursor.
    if (m_context.game().paused() || m_selected == m_context.places.places().end())
        return;
    logic::Place& place = *m_selected;
    const math::Point2F c = m_context.cursor();
    if (m_shadow_drag) {
        const logic::Position* position = current_position(place, m_context.game());
        const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_context.host.scene.objs_data_manager();
        // Checked again each frame, as the place's current position, and with it the shadow name,
        // need not be the one that was grabbed.
        const bool shadow =
            position && catalogue && *catalogue && catalogue->shadow_data_exists(StrDup(position->name().c_str()));
        if (shadow) {
            // The place's own offset: the catalogue's record is every place's that shows the
            // shadow, and the undo snapshot holds only the places.
            const math::Point2F travel = c - m_cursor_at_shadow_grab;
            // With a stored junction of (40, 20) and a travel of (5, -3), an unmirrored box gives
            // (35, 23) and one with mirror_x gives (45, 23).
            const math::Point2F sign = shadow_travel_sign(position->shadow_box);
            place.m_obj_creation_data.shadow_offset =
                m_shadow_offset_at_grab + math::Point2F{travel.x * sign.x, travel.y * sign.y};
        }
    }
    if (m_light_drag) {
        const std::shared_ptr<scene::PlaceRenderer> renderer = renderer_of(place);
        // Looked up afresh because the drawer may now show another presentation. Without a light
        // source the frame logs the failed check and moves nothing, but the drag stays on.
        logic::presentation_data::LightSource* light = renderer ? shown_light_source(renderer->drawer()) : nullptr;
        if (soft_check(light != nullptr, std::string("renderer && ") + light_source_check))
            light->fire_point = c + m_light_offset;
    }
}

} // namespace korvo::game::editor
