#pragma once
// A spot: a lightweight drawable that a control places inside itself — a rectangle,
// a visible flag and a drawing, with no widget, no input and no children. Controls own
// their spots and call update and draw from their own on_update and on_draw.
//
//   korvo::engine::ImageSpot icon;
//   icon.set_rect({10, 10}, {32, 32});
//   icon.update(seconds);  // whatever the visibility
//   icon.draw(g);          // only while visible
#include "imaging/images/color.h"
#include "k/math/vector2.h"

namespace fw {
class Graphics;
}

namespace korvo::engine {

class BasicSpot {
public:
    using Point = korvo::math::Point2<int>;
    using Size = korvo::math::Dimensions2<int>;

    BasicSpot() = default;
    BasicSpot(const BasicSpot&) = default;
    BasicSpot& operator=(const BasicSpot&) = default;
    virtual ~BasicSpot() = default;

    const Point& position() const { return m_position; }
    const Size& dimensions() const { return m_dimensions; }
    // Keeps the size, then on_position_changed.
    void set_position(const Point& position);
    // Keeps the position, then on_dimensions_changed.
    void set_dimensions(const Size& dimensions);
    // Both at once: nothing when both are equal, else each hook for what changed.
    void set_rect(const Point& position, const Size& dimensions);

    void set_visible(bool visible) { m_visible = visible; }
    void hide() { m_visible = false; }
    bool is_visible() const { return m_visible; }

    void draw(fw::Graphics& g)
    {
        if (m_visible)
            on_draw(g);
    }
    // True when the spot changed; runs whatever the visibility.
    bool update(float seconds) { return on_update(seconds); }

    virtual void on_draw(fw::Graphics&) {}
    virtual bool on_update(float) { return false; }
    virtual void on_position_changed() {}
    virtual void on_dimensions_changed() {}

private:
    Point m_position;
    Size m_dimensions;
    bool m_visible = true;
};

// What a spot draws while one lives is tinted by colour, except by white, which leaves the
// graphics alone; a tint gives the graphics back their colour and colourising when it ends.
class SpotTint {
public:
    SpotTint(fw::Graphics& g, const fw::Color& colour);
    ~SpotTint();
    SpotTint(const SpotTint&) = delete;
    SpotTint& operator=(const SpotTint&) = delete;

private:
    fw::Graphics& m_graphics;
    const bool m_tinted;
    fw::Color m_old_colour;
    bool m_old_colourise = false;
};

} // namespace korvo::engine
