#pragma once
// The level editor's undo and redo (Z and X) over the document of places. Each restore
// leaves no place selected and gives every place a new renderer, since the restored
// places are new values.
//
//   EditorUndo undo(context, selection, lists);
//   context.places.save_state();   // before a change
//   undo.undo();
#include "game/editor/editor_context.h"

namespace korvo::game::editor {

class EditorLists;
class EditorSelection;

class EditorUndo {
public:
    EditorUndo(EditorContext& context, EditorSelection& selection, EditorLists& lists)
        : m_context(context), m_selection(selection), m_lists(lists)
    {
    }

    // Nothing without a snapshot to go back (or forward) to.
    void undo();
    void redo();

private:
    enum class Direction { back, forward };
    void restore(Direction direction);

    EditorContext& m_context;
    EditorSelection& m_selection;
    EditorLists& m_lists;
};

} // namespace korvo::game::editor
