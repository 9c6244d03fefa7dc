// The drawing levels of positions and the depth planes the editor steps through.
#include "game/editor/editor_interface.h"

namespace korvo::game::gui {

void EditorInterface::next_plane() { not_built("plane switching"); }

void EditorInterface::prev_plane() { not_built("plane switching"); }

void EditorInterface::draw_planes_info(fw::Graphics&) {}

} // namespace korvo::game::gui
