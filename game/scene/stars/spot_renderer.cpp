#include "game/scene/stars/spot_renderer.h"

#include <limits>

#include "engine/gui/animation_data.h"

namespace korvo::game::scene {

SpotRenderer::SpotRenderer(std::shared_ptr<fw::Image> picture, std::shared_ptr<engine::AnimationData> frames,
                           const Motion& motion, float start_time, float end_time, float play_time, bool additive,
                           std::int32_t plane, std::int32_t level, bool looping)
    : BasicRenderer(plane, level), m_position(motion.position), m_velocity(motion.velocity),
      m_acceleration(motion.acceleration), m_life(end_time - start_time)
{
    if (frames)
        m_spot.set_animation(picture, std::move(frames));
    else
        m_spot.set_animation(picture);
    m_spot.set_loop(false);
    m_spot.set_play_time(play_time);
    m_spot.set_rotation(motion.rotation);
    if (looping) {
        m_spot.set_loop(true);
        m_life = std::numeric_limits<float>::infinity();
    }
    m_spot.set_additive(additive);
    m_spot.set_time(0.f);
    m_spot.play();
    if (const auto& data = m_spot.frames()) {
        const engine::FrameSize& size = data->frame_size();
        m_half_size = {static_cast<float>(size.width) * 0.5f, static_cast<float>(size.height) * 0.5f};
    }
    place();
}

void SpotRenderer::place()
{
    m_spot.set_position({static_cast<int>(m_position.x - m_half_size.x), static_cast<int>(m_position.y - m_half_size.y)});
}

void SpotRenderer::update(float dt)
{
    m_life -= dt;
    m_velocity += m_acceleration * dt;
    m_position += m_velocity * dt;
    place();
    m_spot.update(dt);
}

void SpotRenderer::draw(fw::Graphics& g) { m_spot.draw(g); }

void SpotRenderer::move_by(const math::Vector2F& delta)
{
    m_position += delta;
    place();
}

} // namespace korvo::game::scene
