/*
 * Builds the editor's parts around one shared context, passes the desktop's requests on to them,
 * and itself handles the mode switch, the upkeep of each frame and the keys. Entering editor mode
 * copies the level marking's places into the context's document, which the parts work on; leaving
 * hands them back to the marking. A level loaded meanwhile only raises a flag, and the next update
 * reloads the document from the marking. Whenever the document is refilled, the selection has to
 * forget its old state before its renderers are rebuilt. Keys arrive through a table that states
 * what each one needs before it acts.
 */
#include "game/editor/editor_interface.h"

#include "data_access/config.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_add.h"
#include "game/editor/editor_dll.h"
#include "game/editor/editor_drawing.h"
#include "game/editor/editor_files.h"
#include "game/editor/editor_levels.h"
#include "game/editor/editor_lists.h"
#include "game/editor/editor_params.h"
#include "game/editor/editor_select.h"
#include "game/editor/editor_undo.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/necessary_objects.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/scene_desktop.h"
#include "framework/widget.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::editor {

namespace {

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

} // namespace

// Keeps the packet client's type out of the header. The handler subscribed through it captures the
// editor, which is why the destructor releases this before anything else.
struct EditorInterface::Impl {
    logic::GamePacketClient packets;
};

// Members are initialised in the order the header declares them, and each part takes references to
// earlier ones, so the context must stay first and, for example, m_lists before m_selection.
// Moving a declaration could make a part dereference a pointer that is not set yet. The base class
// reads host.control before host is moved into the context. The files and overlay parts receive
// *this while it is still being built, which works because their constructors only store the
// reference.
EditorInterface::EditorInterface(EditorHost host)
    : engine::Control(&host.control, "menu/editor-interface"), m_context(std::move(host)),
      m_lists(std::make_unique<EditorLists>(m_context)),
      m_selection(std::make_unique<EditorSelection>(m_context, *m_lists)),
      m_undo(std::make_unique<EditorUndo>(m_context, *m_selection, *m_lists)),
      m_params(std::make_unique<EditorParams>(m_context, *m_selection)),
      m_levels(std::make_unique<EditorLevels>(m_context, *m_selection)),
      m_adding(std::make_unique<EditorAdding>(m_context, *m_selection, *m_lists, *m_levels)),
      m_files(std::make_unique<EditorFiles>(m_context, *m_lists, *this)),
      m_overlay(std::make_unique<EditorOverlay>(m_context, *m_selection, *m_levels, *this)),
      m_impl(std::make_unique<Impl>())
{
    // A level loaded while the editor is open brings its own places.
    m_impl->packets.set_sender(m_context.host.scene.packet_sender());
    // The sender has to be set before this question is asked. Without a link there is no
    // subscription, and the editor is not told of levels being loaded.
    if (m_impl->packets.linked())
        m_impl->packets.subscribe(logic::game_action_level_action_loading, [this](const logic::GameAction&) {
            // The handler only raises a flag, and the rebuilding waits for the next on_update. In
            // play mode nothing is needed, because entering editor mode takes the places from the
            // marking anyway.
            if (in_editor_mode())
                m_reload_places = true;
        });
}

EditorInterface::~EditorInterface()
{
    // The packet handler captures this, so its client goes first, while the members it would touch
    // still exist.
    m_impl.reset();
    // The members are destroyed only after this body ends, so the selection and the context it
    // refers to are still whole here.
    m_selection->drop_place_renderers();
}

const logic::ObjBox* EditorInterface::box_clipboard() { return EditorParams::box_clipboard(); }

void EditorInterface::clear_box_clipboard() { EditorParams::clear_box_clipboard(); }

void EditorInterface::remove_last_reaction(logic::ObjState& state) { EditorFiles::remove_last_reaction(state); }

void EditorInterface::set_reaction_event(logic::ObjReaction& reaction, logic::ObjEventId id)
{
    EditorFiles::set_reaction_event(reaction, id);
}

void EditorInterface::set_reaction_action(logic::ObjReaction& reaction, logic::ObjActionId id)
{
    EditorFiles::set_reaction_action(reaction, id);
}

// ---- modes ----

void EditorInterface::toggle_editor_mode(EditorDll& dll)
{
    logic::Game& level = m_context.game();
    // Taken once, before the mode changes: the steps below and the new mode both depend on the
    // mode at entry, and in_editor_mode() is asked again after the switch.
    const bool leaving = in_editor_mode();
    if (leaving) {
        hide();
        disable();
        dll.hide();
        // Play draws and hit-tests a mask by its painted box only.
        if (core::ObjsDataReader* reader = m_context.objs_data_reader())
            reader->trim_masks();
        // The places go back to the level, which plays them from now on.
        logic::LevelMarkingData& marking = level.level_marking();
        // The marking has to hold the edited places before the check below runs on it. They go
        // over as they stand: setting initial_point to the working point is done by save_level, on
        // its own list.
        marking.set_places(m_context.places.to_vector());
        // Every play mode's generator checks the marking it will fill (a box says when not).
        marking.check_auto_marking([&level](const logic::PlayParams& params, const logic::Places& places) {
            // A play mode without a generator has nothing to check and counts as passed.
            const logic::NecessaryObjectsPtr generator = params.necessary_objects();
            return !generator || generator->check_marking(level, places);
        });
        if (m_context.host.refresh_hud)
            m_context.host.refresh_hud();
    } else {
        set_visible(true);
        set_enabled(true);
        dll.show();
        // A mask is painted over its whole picture, not only where it was painted before.
        if (core::ObjsDataReader* reader = m_context.objs_data_reader())
            reader->untrim_masks();
    }
    // The mode changes only after the work of the branch above, so on leaving, the marking already
    // holds the edited places when the level returns to play. It must also precede the next test,
    // which asks for the mode now in force.
    level.set_editor_mode(leaving ? logic::Game::game : logic::Game::editor);
    if (in_editor_mode())
        enter_edit_mode();
    else {
        m_selection->drop_place_renderers();
        m_selection->clear();
    }
}

void EditorInterface::enter_edit_mode()
{
    // A handle grabbed earlier refers to the former places, so it is let go before the document is
    // refilled.
    m_selection->drop_grabbed_handle();
    // The history of an earlier spell stays: its snapshots can still be restored.
    m_context.places.assign(m_context.game().level_marking().places());
    // The order matters from here: the document has just been replaced, so what the selection
    // remembers of the old places has to go before renderers and list entries are made from the
    // new ones.
    m_selection->forget();
    m_selection->rebuild_place_renderers();
    m_lists->rebuild_place_entries();
    m_lists->rebuild_name_lists();
    m_selection->clear();
}

void EditorInterface::set_obj_edit_mode(ObjEditMode mode) { m_selection->set_obj_edit_mode(mode); }

void EditorInterface::next_plane() { m_levels->next_plane(); }

void EditorInterface::prev_plane() { m_levels->prev_plane(); }

// ---- the selection ----

void EditorInterface::refresh_selection() { m_selection->refresh(); }

void EditorInterface::clear_selection() { m_selection->clear(); }

void EditorInterface::select_place_by_id(int id) { m_selection->select_by_id(id); }

const logic::Place* EditorInterface::selected_place() const { return m_selection->selected_place(); }

// ---- key operations ----

void EditorInterface::undo() { m_undo->undo(); }

void EditorInterface::redo() { m_undo->redo(); }

void EditorInterface::copy_box() { m_params->copy_box(); }

void EditorInterface::paste_box() { m_params->paste_box(); }

void EditorInterface::set_everpresent_for_all(bool everpresent) { m_params->set_everpresent_for_all(everpresent); }

void EditorInterface::confirm_clear_everpresent() { m_params->confirm_clear_everpresent(); }

void EditorInterface::delete_selected_place() { m_selection->delete_selected_place(); }

void EditorInterface::show_left() { m_files->show_left(); }

void EditorInterface::show_right() { m_files->show_right(); }

// ---- the mouse ----

void EditorInterface::select_place_at_cursor() { m_adding->select_place_at_cursor(); }

void EditorInterface::on_select_press() { m_selection->on_select_press(); }

void EditorInterface::on_select_release() { m_selection->on_select_release(); }

void EditorInterface::on_context_press() { m_selection->on_context_press(); }

void EditorInterface::on_context_release() { m_selection->on_context_release(); }

const std::shared_ptr<MoveablePoint>& EditorInterface::grabbed_handle() const { return m_selection->grabbed_handle(); }

bool EditorInterface::dragging_light_source() const { return m_selection->dragging_light_source(); }

bool EditorInterface::dragging_shadow() const { return m_selection->dragging_shadow(); }

EditorInterface::PlaceList::iterator EditorInterface::place_near_cursor() { return m_selection->place_near_cursor(); }

EditorInterface::PlaceList::iterator EditorInterface::place_by_image_at_cursor()
{
    return m_selection->place_by_image_at_cursor();
}

std::shared_ptr<scene::PlaceRenderer> EditorInterface::renderer_of(const logic::Place& place) const
{
    return m_selection->renderer_of(place);
}

// ---- adding, files, lists ----

EditorInterface::PlaceList::iterator EditorInterface::add_place(const logic::Place& place)
{
    return m_adding->add_place(place);
}

void EditorInterface::add_objects_made_from_images(const logic::objs_from_images::Maker& made)
{
    m_adding->add_objects_made_from_images(made);
}

void EditorInterface::save_level() { m_files->save_level(); }

const std::vector<std::shared_ptr<const shell::LevelPath>>& EditorInterface::level_list() const
{
    return m_lists->level_list();
}

// ---- the overlay ----

void EditorInterface::draw_debug(fw::Graphics& graphics) { m_overlay->draw_debug(graphics); }

std::shared_ptr<gui::BrushMask> EditorInterface::editor_brush() const { return m_overlay->editor_brush(); }

void EditorInterface::paint_mask_stroke(const math::Point2F& from, const math::Point2F& to, bool raise, bool lower)
{
    m_overlay->paint_mask_stroke(from, to, raise, lower);
}

// ---- the frame ----

void EditorInterface::reload_places_from_marking()
{
    // The renderers were made for the places about to be replaced, so they go before the
    // assignment. The rest follows enter_edit_mode, except that the name lists are not rebuilt and
    // a grabbed handle is not dropped separately.
    m_selection->drop_place_renderers();
    m_context.places.assign(m_context.game().level_marking().places());
    m_selection->forget();
    m_selection->rebuild_place_renderers();
    m_selection->clear();
    m_lists->rebuild_place_entries();
}

// Brings the marking's dynamic objects into line with the document: a state tied to a place takes
// the first presentation name of the place's object and the place's first position. It runs at
// every update in editor mode and compares before writing. If place 7 moves from (10, 20) to (15,
// 20), the next update rewrites the states with place_id 7 and sends one packet; the update after
// that finds them equal and sends nothing.
void EditorInterface::sync_dyn_objs()
{
    logic::LevelMarkingData& marking = m_context.game().level_marking();
    const std::shared_ptr<logic::ObjsDataManager>& catalogue = m_context.host.scene.objs_data_manager();
    bool changed = false;
    for (logic::DynObjInfo& info : marking.dyn_objs())
        for (logic::DynObjStateData& state : info.states) {
            if (state.place_id < 0)
                continue; // a state with a presentation of its own
            const auto place = std::find_if(m_context.places.places().begin(), m_context.places.places().end(),
                                            [&](const logic::Place& p) { return p.id == state.place_id; });
            if (place == m_context.places.places().end()) {
                // An empty document is an accepted reason for not finding the place; a missing id
                // among existing places trips the check. The state keeps its name and position in
                // both cases.
                soft_check(m_context.places.places().empty(), "m_context.places.places().empty() || place");
                continue;
            }
            // Without a catalogue the name is an empty StrDup, and a state with another name is
            // changed to that.
            const StrDup presentation =
                catalogue ? logic::obj_first_presentation_name(*catalogue, place->obj_name()) : StrDup();
            const auto& positions = place->m_obj_creation_data.positions;
            // A place without positions yields a default Position, so front() is not called on an
            // empty list.
            const logic::Position first = positions.empty() ? logic::Position() : positions.front();
            // A difference in either value rewrites both, so name and position always come from
            // the same place.
            if (state.name != presentation || state.position != first) {
                state.name = presentation;
                state.position = first;
                changed = true;
            }
        }
    // The packet goes out once, after both loops, however many states changed. If the host gave no
    // sending function, the marking is still updated but nobody is told.
    if (changed && m_context.host.send_simple_packet)
        m_context.host.send_simple_packet(logic::game_action_marking_dyn_objs_changed);
}

void EditorInterface::on_update(float)
{
    // The reload comes first so that following the cursor and syncing the dynamic objects below
    // already work on the new level's places. Clearing the flag makes several loadings between two
    // updates cost one reload.
    if (m_reload_places) {
        reload_places_from_marking();
        m_reload_places = false;
    }
    m_selection->follow_cursor();
    // The document stands for the level only while it is being edited; in play the marking's own
    // places count, so nothing is copied from the document then. The steps before and after this
    // one run in both modes.
    if (in_editor_mode())
        sync_dyn_objs();
    m_lists->refresh_catalogue_lists();
}

// ---- the keys ----

bool EditorInterface::control_focused() const
{
    const fw::Widget* panel = widget();
    if (!panel)
        return false;
    // Only direct children are asked: focus on the panel itself or on a control nested deeper does
    // not count. Null children are skipped, and a panel without children gives false.
    return std::any_of(panel->children().begin(), panel->children().end(),
                       [](const fw::Widget* child) { return child && child->m_has_focus; });
}

namespace {

constexpr int key_delete = 0x2E;
// A letter key's virtual-key code equals its capital letter, so these match with or without Shift.
constexpr int key_c = 'C';
constexpr int key_e = 'E';
constexpr int key_v = 'V';
constexpr int key_x = 'X';
constexpr int key_z = 'Z';
constexpr int key_f4 = 0x73;
constexpr int key_f5 = 0x74;
constexpr int key_f6 = 0x75;
constexpr int key_f7 = 0x76;
// This code and the next belong to the main part of the keyboard; the numeric pad's plus and minus
// have codes of their own and do not change the plane.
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

// One row of the key table. Every need except KeyNeeds::cheating implies an editor, so only an
// effect listed under that one has to expect a null pointer. The effects are plain function
// pointers, so their lambdas cannot capture and get what they use as arguments.
struct EditorKey {
    int key;
    KeyNeeds needs;
    void (*effect)(EditorInterface* editor, EditorDll& dll);
};

// The search stops at the first row with the pressed key, even if that row's need is not met, so a
// second row for the same key would never be reached.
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
         // This is the one effect that can run without an editor: the panel is placed only if
         // there is one, while the dialog is shown either way.
         if (e)
             e->show_left();
         dll.show();
     }},
    {key_f6, KeyNeeds::editor, [](EditorInterface* e, EditorDll&) { e->hide(); }},
    {key_f7, KeyNeeds::editor, [](EditorInterface* e, EditorDll&) { e->show_right(); }},
    {key_equals, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->next_plane(); }},
    {key_minus, KeyNeeds::ready, [](EditorInterface* e, EditorDll&) { e->prev_plane(); }},
};

// Decides from the present state at each press. In play mode with cheating on, F4 passes although
// ready is false, which is how editor mode can be entered at all; Delete is refused there because
// it needs ready.
bool key_allowed(KeyNeeds needs, const EditorInterface* editor)
{
    const bool cheating = cfg_cheating.get();
    // A letter typed into one of the panel's text fields is the field's, not a command.
    const bool ready = editor && editor->in_editor_mode() && !editor->control_focused();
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
    // Reached only if needs holds none of the listed values; such a key is refused.
    return false;
}

} // namespace

bool handle_editor_key(int key, EditorInterface* editor, EditorDll& dll)
{
    for (const EditorKey& entry : editor_keys)
        if (entry.key == key) {
            // A refused key is reported as not the editor's, so the caller can still use it.
            // Delete pressed while a text field of the panel has the focus ends here with false.
            if (!key_allowed(entry.needs, editor))
                return false;
            entry.effect(editor, dll);
            // True means that the key was allowed and its effect was called, not that the effect
            // changed anything.
            return true;
        }
    return false;
}

} // namespace korvo::game::editor
