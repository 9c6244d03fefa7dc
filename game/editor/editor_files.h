#pragma once
// The level editor's level files and level switching: writing the edited level back to
// its files, loading another level of the list the dialog offers, the task's objects,
// the reactions of object states and the placing of the editor's panel.
//
//   EditorFiles files(context, lists, panel);
//   files.bind(context.callbacks);   // save_level, switch_level, ...
#include "game/editor/editor_context.h"

#include <string>

namespace korvo::engine {
class Control;
}

namespace korvo::game::editor {

class EditorLists;

class EditorFiles {
public:
    EditorFiles(EditorContext& context, const EditorLists& lists, engine::Control& panel)
        : m_context(context), m_lists(lists), m_panel(panel)
    {
    }

    // Binds the table's file, level and reaction commands.
    void bind(EditorCallbacks& table);

    // Writes the level's own objects, its shadows and the marking with the document's
    // places. A file that cannot be written keeps its old content and is reported.
    void save_level();
    // Writes the level's own objects only.
    void save_level_objs();
    // Loads the level chosen by level_index; nothing for none or for the level in play.
    void switch_level();
    // Whether every play mode of the level asks for the object in its task.
    bool is_necessary_obj(const std::string& name) const;
    // The dialog's panels (F5 and F7): at the screen's left or right edge.
    void show_left();
    void show_right();
    // The reaction commands: they change the catalogue's state or reaction in place.
    static void remove_last_reaction(logic::ObjState& state);
    static void set_reaction_event(logic::ObjReaction& reaction, logic::ObjEventId id);
    static void set_reaction_action(logic::ObjReaction& reaction, logic::ObjActionId id);

private:
    EditorContext& m_context;
    const EditorLists& m_lists;
    engine::Control& m_panel;
};

} // namespace korvo::game::editor
