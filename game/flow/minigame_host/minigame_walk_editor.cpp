/*
 * Keeps two edit controls in step with the walk's own editor, which holds the real data. Control
 * changes go one way through apply(), and the editor's selection comes back through refresh(),
 * driven by update(). What the check button stands for depends on the editor's mode: the flag of
 * new segments with obstacles, the selected path's circular flag otherwise. The window keeps a
 * bare pointer to the walk, so the walk must outlive it.
 */
#include "game/flow/minigame_host/minigame_walk_editor.h"

#include "engine/gui/check_button.h"
#include "engine/gui/control.h"
#include "engine/gui/edit_box.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_editor.h"
#include "k/io/file.h"

namespace korvo::game::flow {

namespace {

constexpr const wchar_t* rotations_hint = L"(<dangle>;<dtime>), ...";

// Two points whose paths are gone or were never set count as equal whatever their indices, so
// having nothing selected is not seen as a change.
bool same_point(const walk::PathPointID& a, const walk::PathPointID& b)
{
    const auto pa = a.path.lock(), pb = b.path.lock();
    if (!pa && !pb)
        return true;
    return pa == pb && a.point_index == b.point_index;
}

} // namespace

WalkEditorWindow::WalkEditorWindow(engine::Control& root, walk::Walk& walk, const std::string& skin_node)
    : m_walk(&walk),
      m_rotations_box(std::make_unique<engine::EditBox>(root.widget(), skin_node + "/path_point_rotations")),
      m_circular_button(std::make_unique<engine::ImageCheckButton>(&root, skin_node + "/path_circular"))
{
    m_rotations_box->set_text(rotations_hint);
    m_rotations_box->set_on_change([this] { apply(); });
    m_circular_button->set_on_change([this](bool) { apply(); });
}

// Defined here because the unique_ptr members need the complete control types, which the header
// only declares.
WalkEditorWindow::~WalkEditorWindow() = default;

void WalkEditorWindow::update()
{
    if (m_walk->mode() == walk::Walk::play) {
        m_rotations_box->SetVisible(false);
        m_circular_button->set_visible(false);
        return;
    }
    walk::WalkEditor& editor = m_walk->editor();
    if (editor.mode() == walk::WalkEditor::enemies) {
        m_rotations_box->SetVisible(true);
        m_circular_button->set_visible(true);
        // Refilled only when the selection changes: doing it on each update would overwrite the
        // text while it is being typed.
        if (!same_point(editor.selected_point(), m_shown_point)) {
            m_shown_point = editor.selected_point();
            refresh();
        }
        return;
    }
    m_rotations_box->SetVisible(false);
    refresh();
}

void WalkEditorWindow::refresh()
{
    walk::WalkEditor& editor = m_walk->editor();
    if (editor.mode() == walk::WalkEditor::obstacles) {
        m_circular_button->set_checked(editor.new_segment_flag());
        return;
    }
    const auto path = editor.selected_point().path.lock();
    const unsigned index = editor.selected_point().point_index;
    // The index is checked against the current list, as the path may have fewer points than when
    // the point was selected.
    if (path && index < path->points.size()) {
        m_rotations_box->set_text(to_wide(walk::rotations_to_text(path->points[index].rotations)));
        m_circular_button->set_checked(path->circular);
    } else {
        m_rotations_box->set_text(L"");
        m_circular_button->set_checked(false);
    }
}

void WalkEditorWindow::apply()
{
    walk::WalkEditor& editor = m_walk->editor();
    if (editor.mode() == walk::WalkEditor::obstacles) {
        editor.set_new_segment_flag(m_circular_button->is_checked());
        return;
    }
    if (editor.selected_point().path.expired())
        return;
    editor.set_point_rotations(walk::rotations_from_text(narrow(m_rotations_box->text())));
    editor.set_path_circular(m_circular_button->is_checked());
}

} // namespace korvo::game::flow
