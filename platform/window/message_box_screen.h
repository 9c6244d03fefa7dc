#pragma once
// Message boxes on the screen through SDL, for programs that have a window.
#include "platform/os/message_box.h"

namespace platform {

// Makes later boxes go to the screen when boxes are not answered automatically.
void install_screen_message_boxes();

} // namespace platform
