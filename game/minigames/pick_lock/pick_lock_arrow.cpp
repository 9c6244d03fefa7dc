/*
 * Builds an arrow from three lines, the head keeping one size whatever the arrow's length.
 */
#include "game/minigames/pick_lock/pick_lock_arrow.h"

#include "framework/graphics.h"
#include "game/gui/drawing_utils.h"

namespace korvo::pick_lock {

void draw_arrow(fw::Graphics& graphics, const math::Vector2F& from, const math::Vector2F& to, const fw::Color& colour)
{
    const float length = math::length(to - from);
    // Written this way round it also stops a NaN length; a zero would break the division below.
    if (!(length > 0.0f))
        return;
    constexpr float head = 8.0f;
    const math::Vector2F back = (from - to) / length * head;
    // Each stroke reaches 8 pixels back and 4 to the side.
    const math::Vector2F side = math::perpendicular(back) * 0.5f;
    game::gui::ColorKept kept(graphics);
    graphics.SetColor(colour);
    graphics.DrawLine(from.x, from.y, to.x, to.y);
    for (const math::Vector2F& stroke : {back + side, back - side})
        graphics.DrawLine(to.x, to.y, to.x + stroke.x, to.y + stroke.y);
}

} // namespace korvo::pick_lock
