#pragma once
// A leak at an open joint of the pipe while the water test runs: drops sprayed outward
// from the joint's line, each flying straight at a random speed with its picture turned
// at random, gone when its life is over.
#include "game/scene/stars/spot_renderer.h"
#include "k/math/vector2.h"

#include <memory>
#include <vector>

namespace fw {
class Graphics;
class Image;
} // namespace fw

namespace korvo::pipe_move {

class PipeMove;

class PipeLeak {
public:
    PipeLeak(const math::Point2I& p0, const math::Point2I& p1, const math::Vector2I& direction, PipeMove& game);
    void update(float dt);
    void draw(fw::Graphics& graphics);

    struct Drop {
        float start_time = 0;
        // The scene's ballistic spot, which the sparkles and the coins' glitter use too.
        std::shared_ptr<game::scene::SpotRenderer> spot;
    };
    const std::vector<Drop>& drops() const { return m_drops; }
    math::Point2I p0() const { return m_p0; }
    math::Point2I p1() const { return m_p1; }
    math::Vector2I direction() const { return m_direction; }

private:
    void spray_drop();

    PipeMove* m_game;
    math::Point2I m_p0, m_p1;
    math::Vector2I m_direction;
    std::vector<Drop> m_drops;
    float m_clock = 0;
    float m_spawn_store = 0;
};

} // namespace korvo::pipe_move
