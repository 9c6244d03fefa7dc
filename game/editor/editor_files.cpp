// Writing the edited level back to its files, switching the editor to another level,
// the reactions of object states, and the placing of the editor's panel.
#include "game/editor/editor_files.h"

#include "engine/gui/control.h"
#include "game/editor/editor_lists.h"

#include "data_access/config.h"
#include "game/core/objs_data_reader.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/game/game.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/level/level_info.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/tasks/task_element.h"
#include "game/shell/screen_data.h"
#include "k/log.h"
#include "platform/os/message_box.h"

#include <algorithm>
#include <exception>

namespace korvo::game::editor {

namespace {

LogChannel log_editor_files("game.editor", log_kind_info);

engine::ConfigValueReadOnly<int> cfg_screen_width("screen/@lx", 1024);
// Registered so that the configuration file lists it beside the width.
engine::ConfigValueReadOnly<int> cfg_screen_height("screen/@ly", 768);

// Tells the developer that a file of the level was not written: its old content stays.
void report_unsaved(const std::string& what)
{
    log_editor_files.entry() << "the level editor could not save " << what << std::endl;
    platform::MessageBoxRequest box;
    box.title = "Error";
    box.text = "Could not save " + what + "; the file keeps what it held before.";
    platform::show_message_box(box);
}

// Whether the task element asks for the object itself or, as a group, through a member.
bool element_names(const logic::TaskElementBase& element, const StrDup& name)
{
    // An id match is enough whatever the element's type, so a group also counts when its own id is
    // the wanted name. Its members are looked at only after that.
    if (element.id == name)
        return true;
    // The cast below checks nothing at run time, so this type test is what makes it valid: an
    // element with another tag must leave here.
    if (element.type != logic::task_element_group_elements)
        return false;
    const auto& group = static_cast<const logic::TaskElementGroupElements&>(element);
    // Members are compared by id only, one level deep: a group inside this group matches by its
    // own id, not through its members. Null members are skipped, and an empty group gives false.
    return std::any_of(group.elements.begin(), group.elements.end(),
                       [&](const logic::TaskElementPtr& member) { return member && member->id == name; });
}

} // namespace

// ---- the level's files ----

void EditorFiles::save_level()
{
    const logic::LevelDataFiles files = m_context.level_data_files();
    // Without a reader the objects and shadows are skipped without a report, and the marking is
    // still written. Each write is tried on its own, so one that fails does not keep the next from
    // running.
    if (core::ObjsDataReader* reader = m_context.objs_data_reader()) {
        if (!reader->save_level_objs(files.objs_data_file_path))
            report_unsaved("the level's objects (" + files.objs_data_file_path + ")");
        if (!reader->save_level_shadows(files.shadows_data_file_path))
            report_unsaved("the level's shadows (" + files.shadows_data_file_path + ")");
    }
    // The marking file keeps each position's initial point, and the editor moves the
    // working point: what was moved is written where it now stands.
    logic::Places places = m_context.places.to_vector();
    // The loop changes the local list, not the document. A position that started at (10, 10) and
    // was dragged to (40, 10) goes to the marking with both points at (40, 10).
    for (logic::Place& place : places)
        for (logic::Position& position : place.m_obj_creation_data.positions)
            position.initial_point = position.point;
    logic::LevelMarkingData& marking = m_context.game().level_marking();
    // save() takes no places, so the marking has to receive them first. The level therefore holds
    // the edited places even when the write below fails.
    marking.set_places(places);
    // The marking tells of a failure by an exception, where the reader above returns false; both
    // end in the same report.
    try {
        marking.save();
    } catch (const std::exception& e) {
        log_editor_files.entry() << e.what() << std::endl;
        report_unsaved("the level's marking (" + files.level_marking_file_path + ")");
    }
}

void EditorFiles::save_level_objs()
{
    core::ObjsDataReader* reader = m_context.objs_data_reader();
    if (!reader)
        return;
    const std::string objs_file = m_context.level_data_files().objs_data_file_path;
    if (!reader->save_level_objs(objs_file))
        report_unsaved("the level's objects (" + objs_file + ")");
}

// ---- switching levels ----

void EditorFiles::switch_level()
{
    const std::int32_t index = m_context.callbacks.level_index;
    // The negative test has to come before the cast, which would turn -1 into a huge index. With
    // three levels in the list, 0 to 2 pass, while -1 and 3 end here.
    if (index < 0 || std::size_t(index) >= m_lists.level_list().size())
        return;
    const shell::LevelPath& chosen = *m_lists.level_list()[std::size_t(index)];
    const std::string current = m_context.level_folder();
    if (chosen.folder_path == current || !m_context.host.switch_level)
        return;
    // The host receives a copy of the entry, so what it holds does not depend on the list's own
    // object.
    m_context.host.switch_level(std::make_shared<const shell::LevelPath>(chosen));
}

// ---- the task's objects ----

bool EditorFiles::is_necessary_obj(const std::string& name) const
{
    const std::vector<logic::PlayParams>& modes = m_context.game().level_marking().play_params();
    const StrDup wanted(name.c_str());
    // Each mode must ask for the object, but one matching element is enough within a mode. If the
    // first of two modes names it and the second does not, the answer is false.
    for (const logic::PlayParams& mode : modes) {
        const logic::NecessaryObjectsPtr necessary = mode.necessary_objects();
        if (!soft_check(necessary != nullptr, "necessary_objects_base"))
            return false;
        const auto* titles = dynamic_cast<const logic::NecessaryObjectsTitles*>(necessary.get());
        // A task of another kind has no task_elements to search, so a single such mode makes the
        // whole answer false.
        if (!titles)
            return false;
        bool found = false;
        for (const logic::TaskElementPtr& element : titles->task_elements) {
            if (!soft_check(element != nullptr, "task_element"))
                continue;
            if (element_names(*element, wanted)) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    // With no modes the loop finds nothing against the object; this test keeps that case from
    // counting as necessary.
    return !modes.empty();
}

// ---- the panels ----

void EditorFiles::show_left()
{
    m_panel.set_visible(true);
    m_panel.set_position({0, 0});
}

void EditorFiles::show_right()
{
    m_panel.set_visible(true);
    // With a configured width of 1024 and a panel 300 wide, x is 724, so the panel ends exactly at
    // 1024. Its dimensions are read at each call, so a resized panel still lines up.
    m_panel.set_position({cfg_screen_width.get() - m_panel.dimensions().x, 0});
}

// ---- reactions ----

void EditorFiles::remove_last_reaction(logic::ObjState& state)
{
    // pop_back on an empty list is undefined behaviour, so a state without reactions is left as it
    // is.
    if (!soft_check(!state.reactions.empty(), "!obj_state.reactions.empty()"))
        return;
    state.reactions.pop_back();
}

void EditorFiles::set_reaction_event(logic::ObjReaction& reaction, logic::ObjEventId id)
{
    // Type and data must change together, because the data belongs to one kind of event. It is
    // made from the id alone, so earlier parameters are lost, even when the same id is chosen
    // again.
    reaction.event_type = id;
    reaction.event_data = logic::make_obj_event_data(id);
}

void EditorFiles::set_reaction_action(logic::ObjReaction& reaction, logic::ObjActionId id)
{
    // As with the event, the data is made new for the id and nothing of the former action's
    // parameters is carried over.
    reaction.action_type = id;
    reaction.action_data = logic::make_obj_action_data(id);
}

// ---- the table ----

void EditorFiles::bind(EditorCallbacks& c)
{
    // The lambdas capture this, so the table must not call them once this object is gone. The
    // three reaction commands are static and have no such tie.
    c.switch_level = [this] { switch_level(); };
    c.save_level = [this] { save_level(); };
    c.is_necessary_obj = [this](const std::string& name) { return is_necessary_obj(name); };
    c.remove_last_reaction = &EditorFiles::remove_last_reaction;
    c.set_reaction_event = &EditorFiles::set_reaction_event;
    c.set_reaction_action = &EditorFiles::set_reaction_action;
    c.save_level_objs = [this] { save_level_objs(); };
    // This copies the callable bound just above, so it must stay after that line; both entries
    // then run the same save.
    c.save_level_objs_again = c.save_level_objs;
}

} // namespace korvo::game::editor
