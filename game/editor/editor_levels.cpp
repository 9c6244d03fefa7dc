// The drawing levels of positions and the depth planes the editor steps through.
#include "game/editor/editor_levels.h"

#include "game/editor/drawing_levels.h"
#include "game/editor/editor_select.h"
#include "game/editor/moveable_point.h"
#include "game/editor/overlay_label.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"

#include <algorithm>
#include <utility>

namespace korvo::game::editor {

namespace {

// Every position of the level on a plane: the dynamic objects' states first, then every
// position of every place (not only the one in force). Works on a changeable or a
// read-only editor alike.
template <class DynObjs, class Places, class Visit>
void visit_plane_positions(DynObjs& dyn_objs, Places& places, int plane, Visit&& visit)
{
    // Each position is tested on its own, so a place or object with positions on several planes
    // contributes only the matching ones. The visitor receives a reference into the container:
    // with a changeable editor its writes land in the level data, and it must not add or remove
    // elements during the walk.
    for (auto& info : dyn_objs)
        for (auto& state : info.states)
            if (state.position.plane == plane)
                visit(state.position);
    for (auto& place : places)
        for (auto& position : place.m_obj_creation_data.positions)
            if (position.plane == plane)
                visit(position);
}

} // namespace

// Stops at the last plane instead of wrapping round: with three plane sizes, plane 1 becomes 2,
// and a further call leaves it at 2.
void EditorLevels::next_plane()
{
    // The count is made signed before 1 is taken from it. With no planes the limit is then -1 and
    // the step is refused, where an unsigned 0 - 1 would wrap to a huge limit and let it through.
    const int plane_count = int(m_context.game().level_marking().plane_sizes().size());
    if (m_context.current_plane < plane_count - 1)
        ++m_context.current_plane;
}

void EditorLevels::prev_plane()
{
    if (m_context.current_plane > 0)
        --m_context.current_plane;
}

void EditorLevels::draw_planes_info(fw::Graphics& graphics)
{
    // Below the count of places when the skin does not place it.
    const math::Point2I at = overlay_point("menu/editor-interface/planes_info", {600, 520});
    // The total comes from the game's planes, while next_plane takes its limit from the marking's
    // plane sizes, so the counter matches the steps only while the two agree.
    draw_overlay_label(graphics,
                       levels_drawing::planes_info_text(m_context.current_plane, int(m_context.game().planes().size())),
                       at);
}

void EditorLevels::for_each_position_on_plane(const std::function<void(logic::Position&)>& visit, int plane)
{
    visit_plane_positions(m_context.game().level_marking().dyn_objs(), m_context.places.places(), plane, visit);
}

// The search starts from 0, so an empty plane and one with only negative levels both answer 0.
// Levels -2, 3 and 7 answer 7.
int EditorLevels::top_level_on_plane() const
{
    int top = 0;
    // m_context is a reference, so the const on this method does not reach the game; std::as_const
    // is what restricts the walk to read-only access.
    visit_plane_positions(std::as_const(m_context.game()).level_marking().dyn_objs(), m_context.places.places(), m_context.current_plane,
                          [&top](const logic::Position& position) { top = std::max(top, int(position.level())); });
    return top;
}

// The shape is tested once per object or place, and then all its positions on the current plane
// are visited, including those of states not shown now. The position being moved can be among
// them, since its own shape normally overlaps the rectangle.
void EditorLevels::for_each_overlapping_position(const math::RectF& rect,
                                                    const std::function<void(logic::Position&)>& visit)
{
    logic::LevelMarkingData& marking = m_context.game().level_marking();
    for (logic::DynObjInfo& info : marking.dyn_objs()) {
        // A missing object or renderer is reported and gives a default rectangle, so the search
        // goes on with the next object.
        if (!levels_drawing::rects_overlap(shape_rect(drawer_of_obj(m_context.game().dyn_obj(info.id).get())), rect))
            continue;
        for (logic::DynObjStateData& state : info.states)
            if (state.position.plane == m_context.current_plane)
                visit(state.position);
    }
    for (logic::Place& place : m_context.places.places()) {
        // A place used by a dynamic object is drawn through that object, whose states the loop
        // above has already covered. A place without an object name has no shape to compare.
        if (place.obj_name().empty() || marking.is_place_in_dyn_obj(place.id))
            continue;
        if (!levels_drawing::rects_overlap(shape_rect(m_selection.drawer_of_place(place)), rect))
            continue;
        for (logic::Position& position : place.m_obj_creation_data.positions)
            if (position.plane == m_context.current_plane)
                visit(position);
    }
}

// ---- the shapes the overlap search compares ----

math::RectF EditorLevels::shape_rect(const scene::ObjDrawer* drawer)
{
    // Both failures are reported and give a default rectangle, so callers always get a value. The
    // bounds are asked for only once the shape is initialised.
    if (!soft_check(drawer != nullptr, "drawer"))
        return {};
    if (!soft_check(drawer->shape_is_inited(), "drawer->shape_is_inited()"))
        return {};
    return drawer->bounding_rect();
}

// The result is not owned by the caller: the local shared_ptr to the renderer is gone on return,
// so use the drawer at once and do not store it.
const scene::ObjDrawer* EditorLevels::drawer_of_obj(const logic::DynamicObj* obj) const
{
    if (!soft_check(obj != nullptr, "dyn_obj"))
        return nullptr;
    // The cast gives null both when the scene has no renderer for the object and when it has one
    // of another type; the check below covers both.
    const auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(m_context.host.scene.find_renderer(*obj));
    return soft_check(renderer != nullptr, "renderer") ? &renderer->drawer() : nullptr;
}

math::RectF EditorLevels::rect_of_place(const logic::Place& place)
{
    const logic::LevelMarkingData& marking = m_context.game().level_marking();
    const auto [dyn_obj_id, state_index] = marking.dyn_obj_state_of_place(place.id);
    // An empty id means that no dynamic object's state uses this place, so the place has a drawer
    // of its own.
    if (dyn_obj_id.empty())
        return shape_rect(m_selection.drawer_of_place(place));
    const std::shared_ptr<logic::DynamicObj> obj = m_context.game().dyn_obj(dyn_obj_id);
    if (!soft_check(obj != nullptr, "dyn_obj"))
        return {};
    // The object shows the place only in the state that uses it.
    if (!soft_check(obj->dyn_state_index() == state_index,
                    "Для операции необходимо чтобы динобж переключился в подходящее состояние"))
        return {};
    return shape_rect(drawer_of_obj(obj.get()));
}

// ---- the level commands ----

void EditorLevels::move_position_level(logic::Position& position, const math::RectF& rect, bool up)
{
    // Neither set is a stored list: each is a function that walks the live positions when called,
    // so a later walk sees levels changed by then. The captured rect must therefore outlive the
    // call below.
    const levels_drawing::PositionSet overlapping = [this, &rect](const levels_drawing::PositionVisitor& visit) {
        for_each_overlapping_position(rect, visit);
    };
    const levels_drawing::PositionSet plane = [this](const levels_drawing::PositionVisitor& visit) {
        for_each_position_on_plane(visit, m_context.current_plane);
    };
    const bool moved = up ? levels_drawing::raise_position_level(position, overlapping, plane)
                          : levels_drawing::lower_position_level(position, overlapping, plane);
    if (moved)
        send_marking_changed();
}

void EditorLevels::send_marking_changed()
{
    // The host may leave this hook unset; the level change then stays in the marking without a
    // packet.
    if (m_context.host.send_simple_packet)
        m_context.host.send_simple_packet(logic::game_action_editor_marking_changed);
}

void EditorLevels::move_selected_place_level(bool up)
{
    if (!m_selection.has_selection() || m_selection.selected()->obj_name().empty())
        return;
    // The snapshot precedes the search for a position, so an undo step is recorded even when there
    // is no position in force or the level turns out not to move.
    m_context.places.save_state();
    logic::Place& place = *m_selection.selected();
    logic::Position* position = current_position(place, m_context.game());
    if (!position)
        return;
    move_position_level(*position, rect_of_place(place), up);
}

void EditorLevels::raise_level() { move_selected_place_level(true); }

void EditorLevels::lower_level() { move_selected_place_level(false); }

void EditorLevels::move_dyn_obj_state_level(bool up)
{
    const std::string& id = m_context.callbacks.dyn_obj_id;
    if (id.empty())
        return;
    m_context.places.save_state();
    logic::LevelMarkingData& marking = m_context.game().level_marking();
    const auto info = std::find_if(marking.dyn_objs().begin(), marking.dyn_objs().end(),
                                   [&id](const logic::DynObjInfo& d) { return d.id == id; });
    // Without the object there is no state either, so both messages are reported.
    if (!soft_check(info != marking.dyn_objs().end(), "info")) {
        soft_check_failed("state != 0");
        return;
    }
    const int index = m_context.callbacks.dyn_obj_state;
    // With three states, indices 0 to 2 pass. The sign is tested before the cast, so -1 is refused
    // as such.
    if (!soft_check(index >= 0 && std::size_t(index) < info->states.size(), "state != 0"))
        return;
    logic::DynObjStateData& state = info->states[std::size_t(index)];
    // A state that shows a place is edited through the place: its own copy follows it.
    logic::Position* position = &state.position;
    // When no place has this id, or the place has no position in force, the state's own position
    // is the one moved.
    const auto place = std::find_if(m_context.places.places().begin(), m_context.places.places().end(),
                                    [&state](const logic::Place& p) { return p.id == state.place_id; });
    if (place != m_context.places.places().end())
        if (logic::Position* place_position = current_position(*place, m_context.game()))
            position = place_position;
    // The shape is the one the scene draws for the object now, whichever state the dialog has
    // chosen.
    const math::RectF rect = shape_rect(drawer_of_obj(m_context.game().dyn_obj(id).get()));
    move_position_level(*position, rect, up);
}

void EditorLevels::raise_dyn_obj_state_level() { move_dyn_obj_state_level(true); }

void EditorLevels::lower_dyn_obj_state_level() { move_dyn_obj_state_level(false); }

void EditorLevels::apply_level_kind()
{
    if (!m_selection.has_selection())
        return;
    logic::Position* position = current_position(*m_selection.selected(), m_context.game());
    if (!position)
        return;
    const int kind = m_context.callbacks.level_kind;
    // Choosing the kind the level already has does nothing: no snapshot, no packet, and an object
    // is not lifted to the top again.
    if (levels_drawing::level_kind_of(position->level()) == kind)
        return;
    m_context.places.save_state();
    switch (kind) {
    case levels_drawing::game_objs:
        // If the highest level on the plane is 7, the position gets 8; if none is above 0, it gets
        // 1.
        position->set_level(top_level_on_plane() + 1);
        break;
    case levels_drawing::caustic_lighting_kind:
        position->set_level(scene::levels_drawing::caustic_lighting);
        break;
    case levels_drawing::no_kind:
        soft_check_failed("false");
        break;
    default:
        break;
    }
    send_marking_changed();
}

void EditorLevels::bind(EditorCallbacks& c)
{
    // The commands capture this, so the table must not call them after this EditorLevels is
    // destroyed.
    c.apply_level_kind = [this] { apply_level_kind(); };
    c.raise_level = [this] { raise_level(); };
    c.lower_level = [this] { lower_level(); };
    c.raise_dyn_obj_state_level = [this] { raise_dyn_obj_state_level(); };
    c.lower_dyn_obj_state_level = [this] { lower_dyn_obj_state_level(); };
}

} // namespace korvo::game::editor
