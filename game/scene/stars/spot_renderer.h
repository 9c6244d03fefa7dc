#pragma once
// One picture moved ballistically for a limited life: the stars of the sparkle effects
// and the coins' glitter. Spot renderers are updated and drawn only by the effect that
// owns them; they never enter the desktop's renderer list, so their plane and level are
// not read.
#include <cstdint>
#include <memory>

#include "engine/gui/animation_spot.h"
#include "game/scene/renderers.h"
#include "k/math/vector2.h"

namespace fw {
class Image;
}
namespace korvo::engine {
class AnimationData;
}

namespace korvo::game::scene {

class SpotRenderer : public BasicRenderer {
public:
    struct Motion {
        math::Point2F position{0.f, 0.f};
        float rotation = 0.f; // radians
        math::Vector2F velocity{0.f, 0.f};     // pixels per second
        math::Vector2F acceleration{0.f, 0.f}; // pixels per second squared
    };

    // Lives end_time - start_time seconds (for ever when looping); the frames play once
    // in play_time seconds. Frames default to the picture's grid.
    SpotRenderer(std::shared_ptr<fw::Image> picture, std::shared_ptr<engine::AnimationData> frames,
                 const Motion& motion, float start_time, float end_time, float play_time, bool additive,
                 std::int32_t plane, std::int32_t level, bool looping);

    bool expired() const override { return m_life <= 0.f; }
    void draw(fw::Graphics& g) override;
    void draw_shadow(fw::Graphics&) override {}
    void update(float dt) override;

    void move_by(const math::Vector2F& delta);
    void set_scale(float scale) { m_spot.set_scale(scale); }
    float scale() const { return m_spot.scale(); }

    const engine::AnimationSpot& spot() const { return m_spot; }
    const math::Point2F& position() const { return m_position; }
    const math::Vector2F& velocity() const { return m_velocity; }
    float life() const { return m_life; }

private:
    void place();

    engine::AnimationSpot m_spot;
    math::Point2F m_position;
    math::Vector2F m_half_size{0.f, 0.f};
    math::Vector2F m_velocity;
    math::Vector2F m_acceleration;
    float m_life;
};

} // namespace korvo::game::scene
