#include "game/editor/editor_interface.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/editor/editor_dll.h"
#include "game/editor/moveable_point.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"
#include "platform/os/message_box.h"

#include <algorithm>
#include <optional>

namespace korvo::game::gui {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);
engine::ConfigValueReadOnly<float> cfg_place_radius("editor/@place_radius", 3.0f);

// The drawing level of caustic-lighting positions.
constexpr std::int32_t caustic_lighting_level = 547500000;
// A press this near a handle (squared scene pixels) grabs it.
constexpr float handle_grab_distance_sq = 25.0f;
// The smallest pick radius of a place's point, whatever the configuration says.
constexpr float min_grab_radius = 6.0f;

// The image box copied with C and pasted with V, for the whole run.
std::optional<logic::ObjBox>& clipboard()
{
    static std::optional<logic::ObjBox> box;
    return box;
}

} // namespace

struct EditorInterface::Impl {
    logic::GamePacketClient packets;
};

EditorInterface::EditorInterface(EditorHost host)
    : engine::Control(&host.control, "menu/editor-interface"), m_host(std::move(host)), m_impl(std::make_unique<Impl>())
{
    m_it_sel_place = m_places.places().end();
    // A level loaded while the editor is open brings its own places.
    m_impl->packets.set_sender(m_host.scene.packet_sender());
    if (m_impl->packets.linked())
        m_impl->packets.subscribe(logic::game_action_level_action_loading, [this](const logic::GameAction&) {
            if (in_editor_mode())
                m_reload_places = true;
        });
}

EditorInterface::~EditorInterface()
{
    m_impl.reset();
    drop_place_renderers();
}

logic::Game& EditorInterface::game() const { return *m_host.scene.game(); }

math::Point2F EditorInterface::cursor() const { return m_host.scene.cursor_scene_pos(); }

bool EditorInterface::in_editor_mode() const { return game().mode() == logic::Game::editor; }

float EditorInterface::place_radius() { return cfg_place_radius.get(); }

const logic::ObjBox* EditorInterface::box_clipboard() { return clipboard() ? &*clipboard() : nullptr; }

void EditorInterface::clear_box_clipboard() { clipboard().reset(); }

// ---- modes ----

void EditorInterface::toggle_editor_mode(EditorDll& dll)
{
    logic::Game& level = game();
    const bool leaving = in_editor_mode();
    if (leaving) {
        hide();
        disable();
        dll.hide();
        // The places go back to the level, which plays them from now on.
        level.level_marking().set_places(m_places.to_vector());
        if (m_host.refresh_hud)
            m_host.refresh_hud();
    } else {
        set_visible(true);
        set_enabled(true);
        dll.show();
    }
    level.set_editor_mode(leaving ? logic::Game::game : logic::Game::editor);
    if (in_editor_mode())
        enter_edit_mode();
    else {
        drop_place_renderers();
        clear_selection();
    }
}

void EditorInterface::enter_edit_mode()
{
    m_grabbed.reset();
    // The history of an earlier spell stays: its snapshots can still be restored.
    m_places.assign(game().level_marking().places());
    m_it_sel_place = m_places.places().end();
    rebuild_place_renderers();
    rebuild_place_entries();
    rebuild_name_lists();
    select_place(m_places.places().end());
}

void EditorInterface::set_obj_edit_mode(ObjEditMode mode)
{
    if (mode != m_obj_edit_mode)
        m_grabbed.reset();
    m_obj_edit_mode = mode;
}

// ---- the parameters published to the dialog ----

void EditorInterface::push_params()
{
    if (!soft_check(bool(m_callbacks.editor_apply_params), "m_callbacks.editor_apply_params"))
        return;
    m_callbacks.editor_apply_params();
}

void EditorInterface::fill_params_of_selection()
{
    EditorCallbacks& c = m_callbacks;
    const logic::Position* position =
        m_it_sel_place == m_places.places().end() ? nullptr : current_position(*m_it_sel_place, game());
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
        c.level_kind = 2;
        return;
    }
    const logic::Place& place = *m_it_sel_place;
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
    rebuild_obj_entries(); // only when the catalogue changed since
    const std::string obj_name = place.obj_name().str();
    const auto entry = std::find_if(c.obj_entries.begin(), c.obj_entries.end(),
                                    [&](const EditorCallbacks::ObjEntry& e) { return e.name == obj_name; });
    c.obj_index = entry == c.obj_entries.end() ? -1 : int(entry - c.obj_entries.begin());
    // A place's shadow is named by its position; none found chooses no entry.
    select_shadow_by_name(position->name(), false);
}

// ---- the selection ----

void EditorInterface::select_place(PlaceList::iterator it)
{
    m_it_sel_place = it;
    fill_params_of_selection();
    push_params();
}

void EditorInterface::refresh_selection()
{
    if (m_it_sel_place != m_places.places().end())
        select_place(m_it_sel_place);
}

const logic::Place* EditorInterface::selected_place() const
{
    return m_it_sel_place == m_places.places().end() ? nullptr : &*m_it_sel_place;
}

void EditorInterface::select_place_by_id(int id)
{
    PlaceList& places = m_places.places();
    select_place(std::find_if(places.begin(), places.end(), [id](const logic::Place& p) { return p.id == id; }));
}

// ---- key operations ----

void EditorInterface::undo()
{
    if (!m_places.can_undo())
        return;
    select_place(m_places.places().end());
    drop_place_renderers();
    m_places.undo_state();
    m_it_sel_place = m_places.places().end();
    rebuild_place_renderers();
    rebuild_place_entries();
    push_params();
}

void EditorInterface::redo()
{
    if (!m_places.can_redo())
        return;
    select_place(m_places.places().end());
    drop_place_renderers();
    m_places.redo_state();
    m_it_sel_place = m_places.places().end();
    rebuild_place_renderers();
    rebuild_place_entries();
    push_params();
}

void EditorInterface::copy_box()
{
    if (m_it_sel_place == m_places.places().end())
        return;
    if (const logic::Position* position = current_position(*m_it_sel_place, game()))
        clipboard() = position->image_box;
}

void EditorInterface::paste_box()
{
    // The snapshot comes first even when there is nothing to paste.
    m_places.save_state();
    if (m_it_sel_place == m_places.places().end() || !clipboard())
        return;
    if (logic::Position* position = current_position(*m_it_sel_place, game()))
        position->image_box = *clipboard();
    select_place(m_it_sel_place);
}

void EditorInterface::set_everpresent_for_all(bool everpresent)
{
    m_places.save_state();
    for (logic::Place& place : m_places.places())
        place.everpresent = everpresent;
    select_place(m_it_sel_place);
}

bool EditorInterface::ask_yes_no(const std::string& text)
{
    platform::MessageBoxRequest box;
    box.title = "Подтверждение";
    box.text = text;
    box.buttons = platform::MessageBoxButtons::ok_cancel;
    box.default_button = platform::MessageBoxAnswer::cancel;
    box.ok_label = "Yes";
    box.cancel_label = "No";
    return platform::show_message_box(box) == platform::MessageBoxAnswer::ok;
}

void EditorInterface::confirm_clear_everpresent()
{
    if (ask_yes_no("Обнулить всем точкам obj_everpresent ?"))
        set_everpresent_for_all(false);
}

void EditorInterface::delete_selected_place()
{
    m_places.save_state();
    if (m_it_sel_place == m_places.places().end())
        return;
    const auto renderer = m_renderers.find(&*m_it_sel_place);
    if (renderer != m_renderers.end()) {
        if (const auto living = renderer->second.lock())
            living->reset_editor_state();
        m_renderers.erase(renderer);
    }
    m_places.places().erase(m_it_sel_place);
    select_place(m_places.places().end());
    rebuild_place_entries();
    push_params();
}

void EditorInterface::on_select_press()
{
    m_select_held = true;
    if (!in_editor_mode() || m_it_sel_place == m_places.places().end())
        return;
    // One snapshot per press, whether a handle is grabbed or not.
    m_places.save_state();
    logic::Place& place = *m_it_sel_place;
    const logic::Position* position = current_position(place, game());
    if (!position)
        return;
    const math::Point2F c = cursor();
    const math::Point2F p = position_scene_point(game(), *position);
    m_grabbed.reset();
    if (m_obj_edit_mode == texture_corners) {
        // The handles stand where the overlay draws them: around the place's picture.
        const math::Point2F base = p - image_offset_of(place, *position);
        // Corners and edge middles in turn: corner 0, middle 0-1, corner 1, and so on.
        for (int i = 0; i < MoveablePoint_TextureCorner::corner_count && !m_grabbed; ++i)
            for (int index : {i, i + MoveablePoint_TextureCorner::corner_count}) {
                const math::Point2F handle = base + MoveablePoint_TextureCorner::handle_offset(*position, index);
                if (math::length_sq(c - handle) < handle_grab_distance_sq) {
                    m_grabbed = std::make_shared<MoveablePoint_TextureCorner>(game(), place, index, c);
                    break;
                }
            }
    }
    if (m_grabbed)
        return;
    if (m_obj_edit_mode == select_or_create || m_obj_edit_mode == texture_corners) {
        const float r = std::max(place_radius(), min_grab_radius);
        if (math::length_sq(c - p) > r * r)
            return;
    } else if (m_obj_edit_mode != select_only) {
        return;
    }
    m_grabbed = std::make_shared<MoveablePoint_Place>(game(), place, c);
}

// ---- the frame ----

void EditorInterface::reload_places_from_marking()
{
    drop_place_renderers();
    m_places.assign(game().level_marking().places());
    m_it_sel_place = m_places.places().end();
    rebuild_place_renderers();
    select_place(m_places.places().end());
    rebuild_place_entries();
}

void EditorInterface::sync_dyn_objs()
{
    logic::LevelMarkingData& marking = game().level_marking();
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_host.scene.objs_data_manager();
    bool changed = false;
    for (logic::DynObjInfo& info : marking.dyn_objs())
        for (logic::DynObjStateData& state : info.states) {
            if (state.place_id < 0)
                continue; // a state with a presentation of its own
            const auto place = std::find_if(m_places.places().begin(), m_places.places().end(),
                                            [&](const logic::Place& p) { return p.id == state.place_id; });
            if (place == m_places.places().end()) {
                soft_check(m_places.places().empty(), "m_places.places().empty() || place");
                continue;
            }
            const StrDup presentation =
                catalogue ? logic::obj_first_presentation_name(*catalogue, place->obj_name()) : StrDup();
            const auto& positions = place->m_obj_creation_data.positions;
            const logic::Position first = positions.empty() ? logic::Position() : positions.front();
            if (state.name != presentation || state.position != first) {
                state.name = presentation;
                state.position = first;
                changed = true;
            }
        }
    if (changed && m_host.send_simple_packet)
        m_host.send_simple_packet(logic::game_action_marking_dyn_objs_changed);
}

void EditorInterface::on_update(float)
{
    if (m_reload_places) {
        reload_places_from_marking();
        m_reload_places = false;
    }
    if (m_grabbed && m_it_sel_place != m_places.places().end()) {
        m_grabbed->move(cursor());
        if (const logic::Position* position = current_position(*m_it_sel_place, game()))
            m_callbacks.point = position->point;
        push_params();
    }
    carry_context_drags();
    if (in_editor_mode())
        sync_dyn_objs();
    refresh_catalogue_lists();
}

// ---- the keys ----

namespace {

constexpr int key_delete = 0x2E;
constexpr int key_c = 'C';
constexpr int key_e = 'E';
constexpr int key_v = 'V';
constexpr int key_x = 'X';
constexpr int key_z = 'Z';
constexpr int key_f4 = 0x73;
constexpr int key_f5 = 0x74;
constexpr int key_f6 = 0x75;
constexpr int key_f7 = 0x76;
constexpr int key_equals = 0xBB;
constexpr int key_minus = 0xBD;

// What a key needs before it acts.
enum class KeyNeeds {
    ready,           // the editor, in editor mode
    cheating_ready,  // the same, and cheating on
    cheating_editor, // cheating on and an editor, in either mode
    cheating,        // cheating on, with or without an editor
    editor,          // an editor, in either mode
};

struct EditorKey {
    int key;
    KeyNeeds needs;
    void (*effect)(EditorInterface* editor, EditorDll& dll);
};

const EditorKey editor_keys[] = {
    {key_delete, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->delete_selected_place(); }},
    {key_c, KeyNeeds::cheating_ready, [](EditorInterface* e, EditorDll&) { e->copy_box(); }},
    {key_e, KeyNeeds::cheating_ready, [](EditorInterface* e, EditorDll&) { e->confirm_clear_everpresent(); }},
    {key_v, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->paste_box(); }},
    {key_x, KeyNeeds::cheating_ready, [](EditorInterface* e, EditorDll&) { e->redo(); }},
    {key_z, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->undo(); }},
    {key_f4, KeyNeeds::cheating_editor, [](EditorInterface* e, EditorDll& dll) { e->toggle_editor_mode(dll); }},
    {key_f5, KeyNeeds::cheating,
     [](EditorInterface* e, EditorDll& dll) {
         if (e)
             e->show_left();
         dll.show();
     }},
    {key_f6, KeyNeeds::editor, [](EditorInterface* e, EditorDll&) { e->hide(); }},
    {key_f7, KeyNeeds::editor, [](EditorInterface* e, EditorDll&) { e->show_right(); }},
    {key_equals, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->next_plane(); }},
    {key_minus, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->prev_plane(); }},
};

bool key_allowed(KeyNeeds needs, const EditorInterface* editor)
{
    const bool cheating = cfg_cheating.get();
    const bool ready = editor && editor->in_editor_mode();
    switch (needs) {
    case KeyNeeds::ready:
        return ready;
    case KeyNeeds::cheating_ready:
        return cheating && ready;
    case KeyNeeds::cheating_editor:
        return cheating && editor;
    case KeyNeeds::cheating:
        return cheating;
    case KeyNeeds::editor:
        return editor != nullptr;
    }
    return false;
}

} // namespace

bool handle_editor_key(int key, EditorInterface* editor, EditorDll& dll)
{
    for (const EditorKey& entry : editor_keys)
        if (entry.key == key) {
            if (!key_allowed(entry.needs, editor))
                return false;
            entry.effect(editor, dll);
            return true;
        }
    return false;
}

} // namespace korvo::game::gui
