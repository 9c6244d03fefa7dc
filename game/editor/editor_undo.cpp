/*
 * Undo and redo share one restore: the selection and renderers let go of the old places, the
 * snapshot replaces them, then renderers, entries and dialog follow.
 */
#include "game/editor/editor_undo.h"

#include "game/editor/editor_lists.h"
#include "game/editor/editor_select.h"

namespace korvo::game::editor {

void EditorUndo::undo()
{
    if (m_context.places.can_undo())
        restore(Direction::back);
}

void EditorUndo::redo()
{
    if (m_context.places.can_redo())
        restore(Direction::forward);
}

void EditorUndo::restore(Direction direction)
{
    // The renderers point into the list that the snapshot replaces.
    m_selection.clear();
    m_selection.drop_place_renderers();
    if (direction == Direction::back)
        m_context.places.undo_state();
    else
        m_context.places.redo_state();
    // The clear above stored the old list's end, so the end is taken again after the replacement.
    m_selection.forget();
    m_selection.rebuild_place_renderers();
    m_lists.rebuild_place_entries();
    m_context.push_params();
}

} // namespace korvo::game::editor
