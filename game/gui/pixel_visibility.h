#pragma once
// How visible a drawable is at one point, 0 to 255, which the hit tests of animated
// things use: the thing draws itself, with the ordinary drawing calls, into an image of
// 2 by 2 or 3 by 3 pixels placed on the point, whatever its size, rotation or frame.
#include "k/math/vector2.h"

namespace korvo::engine {
class AnimationSpot;
}
namespace korvo::engine::a3d {
class AnimationRender;
}

namespace korvo::game::gui {

// The alpha drawn at the point, or for an additive spot the brightness; 0 outside the
// spot's bounds (right and bottom edges excluded).
int pixel_visibility(const engine::AnimationSpot& spot, const math::Point2F& point);
// The larger of the alpha of a normal draw and the brightness of an additive one; 0
// without an animation or outside the screen box.
int pixel_visibility(const engine::a3d::AnimationRender& render, const math::Point2F& point);

} // namespace korvo::game::gui
