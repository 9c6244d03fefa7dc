#pragma once
// The developer's window of the walk's edit mode on the mini-game screen: a box with the
// selected path point's rotations and a check button with the path's circular flag (with
// the walls, the flag new walls take). Made by F4 on a walk game while cheating is on.
#include "game/minigames/walk/walk_handles.h"

#include <memory>

namespace korvo::engine {
class Control;
class EditBox;
class ImageCheckButton;
} // namespace korvo::engine
namespace korvo::walk {
class Walk;
}

namespace korvo::game::flow {

class WalkEditorWindow {
public:
    // Under the skin node "<screen>/WalkEditor".
    WalkEditorWindow(engine::Control& root, walk::Walk& walk, const std::string& skin_node);
    ~WalkEditorWindow();
    WalkEditorWindow(const WalkEditorWindow&) = delete;
    WalkEditorWindow& operator=(const WalkEditorWindow&) = delete;

    // Hidden in play mode; in edit mode shows what is selected.
    void update();
    void refresh();
    // The box and the button into the walk's editor.
    void apply();

    engine::EditBox& rotations_box() { return *m_rotations_box; }
    engine::ImageCheckButton& circular_button() { return *m_circular_button; }

private:
    walk::Walk* m_walk;
    std::unique_ptr<engine::EditBox> m_rotations_box;
    std::unique_ptr<engine::ImageCheckButton> m_circular_button;
    walk::PathPointID m_shown_point;
};

} // namespace korvo::game::flow
