#pragma once
// A spot: a lightweight drawable that a control places inside itself — a rectangle
// with a visible flag and a drawing hook, without a widget, input or children. The
// owning control calls update and draw from its own on_update and on_draw.
//
//   TextSpot caption;                 // a spot kind
//   caption.set_rect({4, 4}, {120, 20});
//   caption.draw(graphics);           // nothing while hidden
#include "k/math/vector2.h"

namespace fw {
class Graphics;
}

namespace korvo::engine {

class BasicSpot {
public:
    BasicSpot() = default;
    virtual ~BasicSpot() = default;
    BasicSpot(const BasicSpot&) = default;
    BasicSpot& operator=(const BasicSpot&) = default;

    const korvo::math::Point2<int>& position() const { return m_position; }
    const korvo::math::Dimensions2<int>& dimensions() const { return m_dimensions; }
    // Each keeps the other half of the rectangle and then tells the spot.
    void set_position(const korvo::math::Point2<int>& position);
    void set_dimensions(const korvo::math::Dimensions2<int>& dimensions);
    // Both at once; only the halves that changed are told.
    void set_rect(const korvo::math::Point2<int>& position, const korvo::math::Dimensions2<int>& dimensions);

    void set_visible(bool visible) { m_visible = visible; }
    void hide() { m_visible = false; }
    bool is_visible() const { return m_visible; }

    // on_draw while visible.
    void draw(fw::Graphics& graphics)
    {
        if (m_visible)
            on_draw(graphics);
    }
    // on_update whether visible or not; true when the spot changed.
    bool update(float seconds) { return on_update(seconds); }

    // ---- hooks of the spot kinds ----
    virtual void on_draw(fw::Graphics& graphics) {}
    virtual bool on_update(float seconds) { return false; }
    virtual void on_position_changed() {}
    virtual void on_dimensions_changed() {}

private:
    korvo::math::Point2<int> m_position;
    korvo::math::Dimensions2<int> m_dimensions;
    bool m_visible = true;
};

} // namespace korvo::engine
