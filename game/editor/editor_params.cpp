// The commands that set the selected place's and position's values from the dialog.
#include "game/editor/editor_interface.h"

namespace korvo::game::gui {

void EditorInterface::bind_param_members() {}

} // namespace korvo::game::gui
