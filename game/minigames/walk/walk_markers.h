#pragma once
// Developer markers of the walk scene: a filled square at a point and an arrow from one
// point to another.
#include "imaging/images/color.h"
#include "k/math/line.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
} // namespace fw

namespace korvo::walk {

// Half the side of a point marker: the editor's pick radius.
float marker_radius();
void draw_point(fw::Graphics& graphics, const math::Point2F& point, const fw::Color& colour);
// The line with an arrow head at its end; nothing at all (not even the colour is set)
// for a segment of length 1 or less.
void draw_segment(fw::Graphics& graphics, const math::SegmentF& segment, const fw::Color& colour);

} // namespace korvo::walk
