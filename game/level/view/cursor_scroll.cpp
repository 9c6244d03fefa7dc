/*
 * Converts between screen and scene coordinates, smooths the cursor's speed and scrolls the
 * camera. CameraScroll is driven by update: a distance set by scroll_by runs first and holds back
 * the keys and edge zones until it is used up. Movement goes out through the scroll function given
 * at construction.
 */
#include "game/level/view/cursor_scroll.h"

#include "data_access/config.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::level {

math::Point2<float> scene_point(const math::Point2<int>& screen, const ViewRect& view)
{
    // w and h are screen pixels per scene unit and must not be zero: with x 100 and w 2, screen
    // 300 is scene 100.
    return {(float(screen.x) - view.x) / view.w, (float(screen.y) - view.y) / view.h};
}

math::Point2<int> scene_pixel(const math::Point2<int>& screen, const ViewRect& view)
{
    const math::Point2<float> p = scene_point(screen, view);
    return {int(std::lround(p.x)), int(std::lround(p.y))};
}

math::Point2<int> screen_pixel(const math::Point2<float>& scene, const ViewRect& view)
{
    return {int(std::lround(scene.x * view.w + view.x)), int(std::lround(scene.y * view.h + view.y))};
}

void CursorSpeed::update(const math::Point2<int>& cursor, float dt)
{
    const float dx = float(cursor.x - m_last.x);
    const float dy = float(cursor.y - m_last.y);
    const float path = std::sqrt(dx * dx + dy * dy);
    if (path != 0.0f && dt == 0.0f) {
        soft_check_failed("cursor_path == 0 || cursor_path_dt != 0");
        dt = 0.01f;
    }
    dt = std::fabs(dt);
    const float momentary = path == 0.0f ? 0.0f : path / dt;
    // An average weighted by time: from rest, 50 pixels in a dt of 0.1 give a momentary 500 and a
    // speed of 50 / 1.1, about 45; a still cursor then lets it decay by the same divisor.
    m_speed = (dt * momentary + m_speed) / (dt + 1.0f);
    m_last = cursor;
}

void CursorSpeed::reset(const math::Point2<int>& cursor)
{
    m_last = cursor;
    m_speed = 0.0f;
}

CameraScroll::Settings CameraScroll::configured()
{
    static engine::ConfigValueReadOnly<float> camera_speed("game/@camera_speed", 100.0f);
    static engine::ConfigValueReadOnly<unsigned> zone_width("game/@scrolling_zone_width", 200u);
    return {camera_speed.get(), int(zone_width.get())};
}

CameraScroll::CameraScroll(Settings settings, ScrollFunction scroll) : m_settings(settings), m_scroll(std::move(scroll)) {}

void CameraScroll::scroll_by(float distance)
{
    m_pending = true;
    m_remaining = distance;
}

void CameraScroll::update(bool active, float dt, const math::Point2<int>& cursor, const ScrollArea& free_area)
{
    if (!active) {
        // Held keys are forgotten, but a pending distance stays and goes on at the next active
        // update.
        m_left_key = m_right_key = false;
        return;
    }
    const float step = m_settings.camera_speed * dt;
    if (m_pending) {
        // With -5 left and a step of 2, the updates scroll -2, -2 and then the last -1, so the
        // distance is not overshot.
        if (step > std::fabs(m_remaining)) {
            m_scroll(m_remaining);
            m_remaining = 0.0f;
            m_pending = false;
        } else {
            const float signed_step = m_remaining < 0.0f ? -step : step;
            m_scroll(signed_step);
            m_remaining -= signed_step;
        }
        return;
    }
    const bool inside = free_area.contains(cursor);
    const bool in_left_zone = inside && cursor.x < free_area.left + m_settings.zone_width;
    const bool in_right_zone = inside && cursor.x >= free_area.right - m_settings.zone_width;
    if (m_left_key || in_left_zone)
        m_scroll(-step);
    if (m_right_key || in_right_zone)
        m_scroll(step);
}

} // namespace korvo::game::level
