#include "game/minigames/pipe_move/pipe_leak.h"

#include "game/gui/images_cache.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "k/random.h"

#include <algorithm>
#include <limits>

namespace korvo::pipe_move {

namespace {
constexpr float rand_max = 32767.f;
constexpr float two_pi = 6.2831854820251465f;
float draw_unit() { return float(korvo::rand()) / rand_max; }
} // namespace

SpotRenderer::SpotRenderer(const std::shared_ptr<fw::Image>& image, const math::Point2F& position, float rotation,
                           const math::Vector2F& velocity, const math::Vector2F& acceleration, float start_time,
                           float end_time, float play_time, bool additive, bool looping, bool visible)
    : m_position(position), m_velocity(velocity), m_acceleration(acceleration), m_life(end_time - start_time),
      m_visible(visible)
{
    m_spot.set_animation(image);
    m_spot.set_loop(false);
    m_spot.set_play_time(play_time);
    m_spot.set_time(start_time);
    m_spot.set_rotation(rotation);
    if (looping) {
        m_spot.set_loop(true);
        m_life = std::numeric_limits<float>::infinity();
    }
    m_spot.set_additive(additive);
    m_spot.play();
    // The spot takes one frame's size from its animation.
    m_half_size = {float(m_spot.dimensions().x) / 2, float(m_spot.dimensions().y) / 2};
    place();
}

SpotRenderer::~SpotRenderer() = default;

void SpotRenderer::place()
{
    m_spot.set_position({int(m_position.x - m_half_size.x), int(m_position.y - m_half_size.y)});
}

void SpotRenderer::update(float dt)
{
    m_life -= dt;
    m_velocity += dt * m_acceleration;
    m_position += dt * m_velocity;
    place();
    m_spot.update(dt);
}

void SpotRenderer::draw(fw::Graphics& graphics) { m_spot.draw(graphics); }

PipeLeak::PipeLeak(const math::Point2I& p0, const math::Point2I& p1, const math::Vector2I& direction, PipeMove& game)
    : m_game(&game), m_p0(p0), m_p1(p1), m_direction(direction)
{
}

void PipeLeak::spray_drop()
{
    const PipeMoveSettings& s = m_game->settings();
    const auto image = m_game->images_cache().load_image(s.leak_image_path, game::lib::check_existance);
    const float r1 = draw_unit();
    const math::Point2F position{float(m_p0.x) + r1 * float(m_p1.x - m_p0.x), float(m_p0.y) + r1 * float(m_p1.y - m_p0.y)};
    const float angle = draw_unit() * two_pi;
    const float speed = s.leak_spot_speed_min + draw_unit() * (s.leak_spot_speed_max - s.leak_spot_speed_min);
    const math::Vector2F velocity{float(m_direction.x) * speed, float(m_direction.y) * speed};
    m_drops.push_back({m_clock, std::make_shared<SpotRenderer>(image, position, angle, velocity, math::Vector2F{0, 0}, 0.f,
                                                               s.leak_spot_play_time, s.leak_spot_play_time, false,
                                                               false, true)});
}

void PipeLeak::update(float dt)
{
    m_spawn_store += m_game->settings().leak_spots_per_sec * dt;
    while (m_spawn_store >= 1) {
        spray_drop();
        m_spawn_store -= 1;
    }
    m_clock += dt;
    std::erase_if(m_drops, [&](Drop& drop) {
        if (drop.start_time > m_clock)
            return false;
        drop.spot->update(dt);
        return drop.spot->expired();
    });
}

void PipeLeak::draw(fw::Graphics& graphics)
{
    for (const Drop& drop : m_drops)
        if (drop.start_time <= m_clock)
            drop.spot->draw(graphics);
}

} // namespace korvo::pipe_move
