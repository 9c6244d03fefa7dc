#include "game/level/desktop/desktop_view.h"

#include "engine/gui/screen_snapshot.h"
#include "framework/app_base.h"
#include "game/level/view/pan_zoom.h"

namespace korvo::game::level {

DesktopView::DesktopView(DesktopViewHost& host)
    : m_host(host), m_scroll(CameraScroll::configured(), [this](float dx) { m_host.move_planes(dx); })
{
}

DesktopView::~DesktopView() = default;

void DesktopView::make_pan_zoom(engine::Control* desktop) { m_pan_zoom = std::make_unique<PanZoomControl>(desktop); }

ViewRect DesktopView::view() const
{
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
    if (m_mouse_source)
        screen = m_mouse_source();
    else if (fw::AppBase::instance())
        screen = engine::mouse_position();
    else
        return;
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
    m_speed.reset(cursor_pos());
    m_scroll.set_left_key(false);
    m_scroll.set_right_key(false);
}

void DesktopView::update_cursor_speed(float dt) { m_speed.update(cursor_pos(), dt); }

void DesktopView::update_scroll(bool active, float dt) { m_scroll.update(active, dt, cursor_pos(), m_host.scroll_area()); }

} // namespace korvo::game::level
