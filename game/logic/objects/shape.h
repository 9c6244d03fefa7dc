#pragma once
// The interface's hit-testing view of one level object.
#include <cstdint>

#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::game::logic {

class Shape {
public:
    virtual ~Shape() = default;
    // Left, top, right, bottom in draw coordinates. The objects map takes it again only
    // when the object's revision (its position, kind, state or presentation), the
    // level's planes or windows, or bounds_revision() changed.
    virtual math::RectF bounding_rect() const = 0;
    // Raised by a shape whose bounds also follow something else (an animation frame,
    // an image that arrives later).
    virtual std::uint64_t bounds_revision() const { return 0; }
    // Whether a visible pixel of the object lies under the draw position; a shape that
    // knows no pixels answers by its bounding rectangle.
    virtual bool hit_test(const math::Point2F& draw_pos) const { return bounding_rect().contains(draw_pos); }
    // Whether the shape has what hit tests need (the image is loaded).
    virtual bool ready() const { return true; }
    // Forget the last presentation, so the next query takes the current one.
    virtual void reset() {}
};

} // namespace korvo::game::logic
