// Adding places and object kinds to the edited level.
#include "game/editor/editor_interface.h"

namespace korvo::game::gui {

void EditorInterface::select_place_at_cursor() { select_place(place_near_cursor()); }

void EditorInterface::bind_add_members() {}

} // namespace korvo::game::gui
