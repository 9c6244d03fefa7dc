#pragma once
// The developer overlays' arrows: a line with a head of two strokes at its end.
#include "imaging/images/color.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
}

namespace korvo::pick_lock {

// In the colour given; the graphics' colour comes back afterwards. A zero-length arrow
// draws nothing.
void draw_arrow(fw::Graphics& graphics, const math::Vector2F& from, const math::Vector2F& to, const fw::Color& colour);

} // namespace korvo::pick_lock
