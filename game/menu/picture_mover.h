#pragma once
// Moves a button between places: while it moves the button itself is hidden and the
// mover draws the button's picture on the way; at the end the button stands, shown, at
// the new place. The places are walked in a ring, so a mover set up with a second place
// takes the button there and back.
//
//   mover.setup(&arrow, {980, 700}, {2, 1, 2}, true);
//   mover.move_next();            // off to (980, 700)
//   mover.update(dt); mover.draw(graphics);
#include "game/lib/movement.h"
#include "k/math/vector2.h"

#include <vector>

namespace fw {
class Graphics;
}
namespace korvo::engine {
class ImageTextPushButton;
}

namespace korvo::game::menu {

class PictureMover {
public:
    using Place = math::Point2<int>;

    PictureMover() = default;
    // Two places: where the button stands now and the target; the button at the first.
    // linear: the movement runs from 0 to 1 over a stretch, else over its length in pixels.
    void setup(engine::ImageTextPushButton* button, Place target, const lib::MovementParams& params, bool linear);
    // Sets off toward the next place.
    void move_next();
    // Ends the way at once: the button shown at the place it was heading for.
    void stop();
    void update(float dt);
    // The button's picture of its current state, where the way has brought it.
    void draw(fw::Graphics& graphics) const;

    bool is_moving() const { return m_moving; }
    // The place the button stands at or is heading for.
    int place_index() const { return m_index; }
    const std::vector<Place>& places() const { return m_places; }
    // Where the button's picture is drawn now (its place while idle).
    math::Point2F drawn_position() const;

private:
    int wrapped(int index) const;

    engine::ImageTextPushButton* m_button = nullptr;
    std::vector<Place> m_places;
    bool m_moving = false;
    int m_index = 0;
    lib::Movement m_movement;
    lib::MovementParams m_params;
    bool m_linear = true;
};

} // namespace korvo::game::menu
