/*
 * Walks the list once, sets the two pictures beside a hovered button and, with the debug setting
 * on, frames each button in white. The colour guard spans the whole loop, because those frames
 * change the colour the caller was drawing with.
 */
#include "game/menu/hover_brackets.h"

#include "data_access/config.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"
#include "imaging/images/image.h"

namespace korvo::game::menu {

namespace {

engine::ConfigValueReadOnly<bool> cfg_draw_control_rect("debug/@draw_control_rect", false);

} // namespace

void draw_hover_brackets(fw::Graphics& graphics, std::initializer_list<engine::ImageTextPushButton*> buttons,
                         fw::Image* left, fw::Image* right)
{
    if (!left || !right)
        return;
    const gui::ColorKept kept(graphics);
    for (engine::ImageTextPushButton* button : buttons) {
        if (!button)
            continue;
        const math::Point2<int> at = button->absolute_position();
        const math::Dimensions2<int> size = button->dimensions();
        if (button->is_hovered()) {
            // Half of the difference in height goes above the button: a bracket 40 high beside a
            // button 30 high at y 100 starts at 95. A bracket lower than its button makes the
            // difference negative and starts below the button's top. The right bracket shares this
            // y, so both pictures are taken to be equally high.
            const int y = at.y - (left->GetHeight() - size.y) / 2;
            graphics.DrawImage(left, float(at.x - left->GetWidth()), float(y));
            graphics.DrawImage(right, float(at.x + size.x), float(y));
        }
        if (cfg_draw_control_rect.get()) {
            graphics.SetColor(fw::Color(255, 255, 255));
            graphics.DrawRect(at.x, at.y, size.x, size.y);
        }
    }
}

} // namespace korvo::game::menu
