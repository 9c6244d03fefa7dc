/*
 * Sprays drops from one open joint at a steady rate and draws those still alive. update() adds new
 * drops first, then advances the clock, moves the started drops and removes those whose life is
 * over. The leak keeps a plain pointer to its game and reads settings and images through it, so
 * the game must outlive it.
 */
#include "game/minigames/pipe_move/pipe_leak.h"

#include "game/gui/images_cache.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "k/random.h"

#include <algorithm>

namespace korvo::pipe_move {

using game::scene::SpotRenderer;

namespace {
constexpr float rand_max = 32767.f;
constexpr float two_pi = 6.2831854820251465f;
float draw_unit() { return float(korvo::rand()) / rand_max; }
} // namespace

PipeLeak::PipeLeak(const math::Point2I& p0, const math::Point2I& p1, const math::Vector2I& direction, PipeMove& game)
    : m_game(&game), m_p0(p0), m_p1(p1), m_direction(direction)
{
}

void PipeLeak::spray_drop()
{
    const PipeMoveSettings& s = m_game->settings();
    const auto image = m_game->images_cache().load_image(s.leak_image_path, game::lib::check_existance);
    const float r1 = draw_unit();
    // One draw serves both coordinates, which keeps the drop on the line: with x from 10 to 30, a
    // draw of 0.25 starts it at 15.
    const math::Point2F position{float(m_p0.x) + r1 * float(m_p1.x - m_p0.x), float(m_p0.y) + r1 * float(m_p1.y - m_p0.y)};
    const float angle = draw_unit() * two_pi;
    const float speed = s.leak_spot_speed_min + draw_unit() * (s.leak_spot_speed_max - s.leak_spot_speed_min);
    const math::Vector2F velocity{float(m_direction.x) * speed, float(m_direction.y) * speed};
    const SpotRenderer::Motion motion{position, angle, velocity, {0, 0}};
    m_drops.push_back({m_clock, std::make_shared<SpotRenderer>(image, nullptr, motion, 0.f, s.leak_spot_play_time,
                                                               s.leak_spot_play_time, false, 0, 0, false)});
}

void PipeLeak::update(float dt)
{
    // The fraction is carried over: 20 drops a second at 0.02 s add 0.4 a frame, so the third
    // frame sprays one and keeps 0.2.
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
