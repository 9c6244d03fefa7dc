/*
 * Runs the life of a big ghost on top of a Ghost that does the flying. The constructor gives the
 * ghost its big picture and motion and blocks clicks on the level's objects until the destructor.
 * on_click() takes life and adds boost time, which update() turns into a speed factor before it
 * advances the ghost; at zero life the ghost starts to fade. draw() adds a life bar whose slide,
 * like the average speed, is shared by all big ghosts.
 */
#include "game/scene/ghosts/ghost_renderer.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {
namespace {

// Slightly over a tenth, so by default the tenth hit ends a life of 1 in spite of rounding: nine
// leave 0.0991, ten come to 1.001.
engine::ConfigValueReadOnly<float> cfg_click_damage("game/@ghost_click_damage", 0.1001f);
engine::ConfigValueReadOnly<unsigned> cfg_alpha_threshold("game/@ghost_alpha_threshold", 100u);
engine::ConfigValueReadOnly<float> cfg_time_k("game/@ghost_time_k", 3.0f);
engine::ConfigValueReadOnly<float> cfg_speed_k_max("game/@ghost_damage__speed_k_max", 2.0f);
engine::ConfigValueReadOnly<float> cfg_time_speed_k_max("game/@ghost_damage__time_speed_k_max", 1.0f);
engine::ConfigValueReadOnly<float> cfg_time_accel("game/@ghost_damage__time_accel", 0.5f);

korvo::LogChannel log_ghost_renderer("Game.GhostRenderer", korvo::log_kind_error);

constexpr int bar_slide_start = 150;
// The average speed read by the last ghost made, which every big ghost flies by.
float g_speed_average = 0.f;
int g_bar_slide = bar_slide_start;

math::Dimensions2<int> cel_size(const std::shared_ptr<fw::Image>& picture)
{
    if (!picture)
        return {0, 0};
    const engine::Skin* skin = engine::skin();
    const auto frames = skin ? skin->frame_animation(picture) : std::make_shared<engine::AnimationRegularData>(*picture);
    if (!frames)
        return {picture->GetWidth(), picture->GetHeight()};
    return {frames->frame_size().width, frames->frame_size().height};
}

void play(const char* sound) { engine::play_sound_file(sound, false, false); }

} // namespace

void GhostRenderer::reset_bar_slide() { g_bar_slide = bar_slide_start; }

GhostRenderer::GhostRenderer(SceneDesktop& desktop, std::shared_ptr<Ghost> ghost)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::ghost), m_host(desktop), m_ghost(std::move(ghost))
{
    const math::RectI area = m_host.free_rect();
    m_ghost->set_image_in_rect(m_images.load_image(picture_path, 0), 0.f, static_cast<float>(area.left),
                               static_cast<float>(area.top), static_cast<float>(area.right),
                               static_cast<float>(area.bottom));
    m_ghost->enable_wave(true);
    int points = 5;
    if (const engine::Skin* skin = engine::skin()) {
        try {
            g_speed_average = skin->float_value(skin_node, "speed_average");
            points = skin->int_value(skin_node, "num_points");
        } catch (const std::exception& e) {
            log_ghost_renderer.entry() << "the big ghost's motion: " << e.what() << std::endl;
        }
    }
    m_ghost->set_motion(g_speed_average, 0.f, 0.f, static_cast<unsigned>(std::max(points, 2)));
    // Comes last, since a constructor that throws earlier gets no destructor call to undo the
    // block.
    m_host.block_clicks_on_objs();
}

GhostRenderer::~GhostRenderer() { m_host.unblock_clicks_on_objs(); }

bool GhostRenderer::is_clickable() const { return m_ghost->scale() == 1.f && m_life > 0.f; }

bool GhostRenderer::hit_test(const math::Point2F& point) const
{
    const std::shared_ptr<fw::Image>& picture = m_ghost->picture();
    fw::MemoryImage* bits = picture ? picture->as_memory_image() : nullptr;
    if (!bits)
        return false;
    const math::Dimensions2<int> cel = cel_size(picture);
    const int px = static_cast<int>(m_ghost->position().x), py = static_cast<int>(m_ghost->position().y);
    // A point left of or above the cel wraps to a huge unsigned number, so one comparison checks
    // both sides: centre 300 and a cel 200 wide put the left edge at 200, and x = 199 gives -1,
    // which is rejected.
    const auto lx = static_cast<unsigned>(static_cast<int>(point.x) - (px - cel.x / 2));
    const auto ly = static_cast<unsigned>(static_cast<int>(point.y) - (py - cel.y / 2));
    if (lx >= static_cast<unsigned>(cel.x) || ly >= static_cast<unsigned>(cel.y))
        return false;
    // Rows are as long as the picture, not the cel. The pixel comes from the picture's top-left
    // cel, whichever frame shows.
    const std::uint32_t pixel = bits->GetBits()[static_cast<std::size_t>(ly) * bits->GetWidth() + lx];
    return (pixel >> 24) >= cfg_alpha_threshold.get();
}

void GhostRenderer::on_click(const math::Point2F& point)
{
    if (!is_clickable())
        return;
    if (!hit_test(point)) {
        play("data//sound//game//ghost_miss");
        return;
    }
    m_life -= cfg_click_damage.get();
    if (m_life <= 0.f) {
        m_life = 0.f;
        m_ghost->start_disappearing();
    } else {
        m_damage_time += cfg_time_speed_k_max.get();
    }
    play(m_life > 0.f ? "data//sound//game//ghost_damage" : "data//sound//game//ghost_kill");
    m_host.note_ghost_hit();
}

void GhostRenderer::update(float dt)
{
    const float top = cfg_speed_k_max.get();
    // With the defaults this is (2 - 1) / 0.5 = 2 per second: the factor climbs from 1 to 2 in
    // half a second and falls back as fast.
    const float ramp = cfg_time_accel.get() > 0.f ? (top - 1.f) / cfg_time_accel.get() : top;
    // Boost time is used up only at top speed, so the climb does not shorten it and quick hits add
    // up. A hit during the fall climbs again from the current factor.
    if (m_damage_time > 0.f) {
        if (m_speed_factor < top)
            m_speed_factor = std::min(top, m_speed_factor + dt * ramp);
        else
            m_damage_time = std::max(0.f, m_damage_time - dt);
    } else if (m_speed_factor > 1.f) {
        m_speed_factor = std::max(1.f, m_speed_factor - dt * ramp);
    }
    m_ghost->set_speed(g_speed_average * m_speed_factor);
    m_ghost->update(dt);
    // Only the extra share is added here: with the default 3, a dt of 0.02 adds 0.04.
    if (m_life > 0.f)
        m_host.add_player_play_time((cfg_time_k.get() - 1.f) * dt);
}

void GhostRenderer::draw(fw::Graphics& g)
{
    m_ghost->draw(g);
    const std::shared_ptr<fw::Image> bar = m_images.load_image(bar_path, 0);
    const std::shared_ptr<fw::Image> background = m_images.load_image(bar_background_path, 0);
    // Steps once per draw, whatever the frame time. From 150 it goes to 129, 111 and so on until
    // integer division stops it at 6; the + 1 gets it moving again on the way back.
    if (m_life > 0.f && g_bar_slide > 1)
        g_bar_slide -= g_bar_slide / 7;
    else if (g_bar_slide < bar_slide_start)
        g_bar_slide += g_bar_slide / 7 + 1;
    if (!bar)
        return;
    const math::Dimensions2<int> cel = cel_size(bar);
    const math::RectI area = m_host.free_rect();
    const int x = (area.left + area.right) / 2 - static_cast<int>(static_cast<unsigned>(cel.x) / 2);
    const int y = area.bottom - 2 * cel.y + g_bar_slide;
    if (background)
        g.DrawImage(background.get(), static_cast<float>(x), static_cast<float>(y));
    // The fill is cut to the life left: 200 pixels at 0.8999 show 179. After the kill its width is
    // 0 and only the background slides away.
    g.DrawImage(bar.get(), static_cast<float>(x), static_cast<float>(y),
                fw::Rect{0, 0, static_cast<int>(static_cast<float>(cel.x) * m_life), cel.y});
}

} // namespace korvo::game::scene
