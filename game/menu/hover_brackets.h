#pragma once
// The brackets a menu screen sets either side of the button under the cursor, centred on
// it from top to bottom; with "debug/@draw_control_rect" each button's frame as well.
#include <initializer_list>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::engine {
class ImageTextPushButton;
}

namespace korvo::game::menu {

// Missing buttons are passed over; without both bracket pictures nothing is drawn.
void draw_hover_brackets(fw::Graphics& graphics, std::initializer_list<engine::ImageTextPushButton*> buttons,
                         fw::Image* left, fw::Image* right);

} // namespace korvo::game::menu
