// Writing the edited level back to its files, switching the editor to another level,
// the reactions of object states, and the placing of the editor's panel.
#include "game/editor/editor_interface.h"

namespace korvo::game::gui {

void EditorInterface::show_left() { not_built("left panel"); }

void EditorInterface::show_right() { not_built("right panel"); }

} // namespace korvo::game::gui
