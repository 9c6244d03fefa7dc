/*
 * Turns the screen's mouse position into scene coordinates and draws the scene through the current
 * view. The mouse is kept in desktop coordinates and mapped through view() at each query, so a pan
 * or zoom moves the scene cursor even while the mouse rests. The speed and the camera scroll both
 * work from that stored position, so the mouse has to be read before they are updated in a frame.
 */
#include "game/level/desktop/desktop_view.h"

#include "engine/gui/screen_snapshot.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "game/level/view/pan_zoom.h"
#include "imaging/images/memory_image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvo::game::level {

DesktopView::DesktopView(DesktopViewHost& host)
    : m_host(host), m_scroll(CameraScroll::configured(), [this](float dx) { m_host.move_planes(dx); })
{
}

DesktopView::~DesktopView() = default;

void DesktopView::make_pan_zoom(engine::Control* desktop) { m_pan_zoom = std::make_unique<PanZoomControl>(desktop); }

ViewRect DesktopView::view() const
{
    // A view given to set_view() wins over the pan-and-zoom control from then on, as nothing here
    // clears the flag. With neither, the default ViewRect applies.
    if (m_has_fixed_view)
        return m_fixed_view;
    return m_pan_zoom ? m_pan_zoom->view_rect() : ViewRect{};
}

void DesktopView::set_view(const ViewRect& view)
{
    m_fixed_view = view;
    m_has_fixed_view = true;
}

void DesktopView::update_mouse_from_source()
{
    // The framework's last mouse position, so that the cursor follows every move of the
    // window's mouse, whichever control the move went to.
    math::Point2<int> screen;
    // With neither a source nor an application the last cursor is kept, so a position given to
    // set_mouse_pos() survives the call.
    if (m_mouse_source)
        screen = m_mouse_source();
    else if (fw::AppBase::instance())
        screen = engine::mouse_position();
    else
        return;
    // With the desktop at (100, 50), a mouse at (340, 90) on the screen is stored as (240, 40).
    const math::Point2<int> origin = m_host.view_origin();
    m_cursor = {screen.x - origin.x, screen.y - origin.y};
}

math::Point2<int> DesktopView::cursor_pos() const { return scene_pixel(m_cursor, view()); }

math::Point2F DesktopView::cursor_pos_f() const
{
    const math::Point2<float> p = scene_point(m_cursor, view());
    return {p.x, p.y};
}

void DesktopView::start()
{
    update_mouse_from_source();
    // Follows the mouse read, so that the jump from the old position does not count as movement.
    m_speed.reset(cursor_pos());
    m_scroll.set_left_key(false);
    m_scroll.set_right_key(false);
}

void DesktopView::update_cursor_speed(float dt) { m_speed.update(cursor_pos(), dt); }

void DesktopView::update_scroll(bool active, float dt)
{
    m_scroll.update(active, dt, cursor_pos(), m_host.scroll_area());
}

void DesktopView::draw(fw::Graphics& graphics, math::Point2<int> size, const SceneDrawer& draw_scene)
{
    const ViewRect v = view();
    const auto rounded = [](float value) { return static_cast<int>(value + 0.5f); };
    // Compared in whole pixels, so a tiny zoom still takes the direct path: a width of 1024 scaled
    // by 1.0004 gives 1024.41, which rounds to 1024. An empty desktop goes there too, and
    // draw_zoomed() never makes a picture without pixels.
    const bool identity =
        rounded(v.x) == 0 && rounded(v.y) == 0 && rounded(size.x * v.w) == size.x && rounded(size.y * v.h) == size.y;
    if (identity || size.x <= 0 || size.y <= 0)
        draw_scene(graphics);
    else
        draw_zoomed(graphics, size, v, draw_scene);
}

void DesktopView::draw_zoomed(fw::Graphics& graphics, math::Point2<int> size, const ViewRect& v,
                              const SceneDrawer& draw_scene)
{
    // The scene draws into a picture of the desktop's size in memory, which is then drawn
    // scaled into the target: the same on the device and in software. Only the part of
    // the scene that lands on the desktop is drawn, cleared and stretched, so a magnified
    // frame costs little more than a plain one.
    const int width = size.x, height = size.y;
    const auto clamp_to = [](float value, int limit) { return std::clamp(static_cast<int>(value), 0, limit); };
    // The desktop's edges are taken back into the scene by (edge - v.x) / v.w, rounded outwards
    // and clamped to the picture; v.w and v.h must not be zero. For a width of 1000, v.x = -500
    // and v.w = 2, left is 250 and right is 750.
    const int left = clamp_to(std::floor(-v.x / v.w), width);
    const int top = clamp_to(std::floor(-v.y / v.h), height);
    const int right = clamp_to(std::ceil((float(width) - v.x) / v.w), width);
    const int bottom = clamp_to(std::ceil((float(height) - v.y) / v.h), height);
    if (right <= left || bottom <= top)
        return;
    // The picture is kept between frames and made anew only when the desktop's size changes.
    if (!m_zoom_image || m_zoom_image->GetWidth() != width || m_zoom_image->GetHeight() != height)
        m_zoom_image = std::make_shared<fw::MemoryImage>(width, height);
    std::uint32_t* bits = m_zoom_image->GetBits();
    // Old pixels stay outside this area, but they are not shown: the clip and the final source
    // rectangle use the same bounds.
    for (int y = top; y < bottom; ++y)
        std::fill_n(bits + std::size_t(y) * std::size_t(width) + std::size_t(left), right - left, 0u);
    {
        fw::Graphics target(m_zoom_image.get());
        target.SetClipRect(left, top, right - left, bottom - top);
        draw_scene(target);
    }
    m_zoom_image->BitsChanged();
    const auto rounded = [](float value) { return static_cast<int>(std::floor(value + 0.5f)); };
    // Both edges are rounded and the size is their difference, so the picture spans exactly these
    // pixels. In the example above x0 is -500 + 250 * 2 = 0 and x1 is -500 + 750 * 2 = 1000.
    const int x0 = rounded(v.x + float(left) * v.w), y0 = rounded(v.y + float(top) * v.h);
    const int x1 = rounded(v.x + float(right) * v.w), y1 = rounded(v.y + float(bottom) * v.h);
    graphics.DrawImage(m_zoom_image.get(), fw::Rect(x0, y0, x1 - x0, y1 - y0),
                       fw::Rect(left, top, right - left, bottom - top));
}

} // namespace korvo::game::level
