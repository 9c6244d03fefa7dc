/*
 * Turns pointer presses, moves and releases into a view offset and a zoom. A move changes the view
 * at once and also adds to a drag total, which the update of each frame turns into a velocity;
 * when no pointer is down, that update moves the view on by the velocity. Drag, pinch and glide
 * all set the offset through the same clamp. The control at the end feeds this state from input
 * events, telling two pointers apart by the ids 0 and 1.
 */
#include "game/level/view/pan_zoom.h"

#include "engine/gui/events.h"
#include "engine/app.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::level {

namespace {

using PointF = PanZoom::PointF;

float norm(const PointF& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
PointF midpoint(const PointF& a, const PointF& b) { return (a + b) * 0.5f; }

// The offset on one axis that keeps the magnified scene over the whole area.
float clamp_axis(float offset, float position, float size, float scene_size)
{
    // The first limit holds the scene's near edge, the second its far edge. With position 0, size
    // 1024 and scene size 2048 the offset stays within -1024 to 0: 50 becomes 0 and -1500 becomes
    // -1024. A scene smaller than the area ends up aligned with the area's far edge.
    offset = std::min(offset, position);
    if (position + size > offset + scene_size)
        offset = position + size - scene_size;
    return offset;
}

} // namespace

PanZoom::PanZoom(const PointF& position, const PointF& size) : m_position(position), m_size(size) {}

PanZoom::Pointer* PanZoom::find(int id)
{
    // The result points into the vector, so it holds only until a pointer is added or removed.
    auto it = std::find_if(m_pointers.begin(), m_pointers.end(), [id](const Pointer& p) { return p.id == id; });
    return it == m_pointers.end() ? nullptr : &*it;
}

PointF PanZoom::clamp(PointF offset) const
{
    return {clamp_axis(offset.x, m_position.x, m_size.x, scene_width * m_zoom),
            clamp_axis(offset.y, m_position.y, m_size.y, scene_height * m_zoom)};
}

void PanZoom::pan(const PointF& delta)
{
    const PointF offset = clamp({m_view.x + delta.x, m_view.y + delta.y});
    m_view.x = offset.x;
    m_view.y = offset.y;
}

void PanZoom::zoom_to(float zoom, const PointF& about)
{
    // The zoom must be set before the offset is clamped, since the clamp reads it for the scene's
    // magnified size.
    m_zoom = std::clamp(zoom, zoom_min, zoom_max);
    m_view.w = m_view.h = m_zoom;
    // Puts the anchored scene point back under the midpoint, unless the clamp moves it. From an
    // unmoved view at position (0, 0), an anchor of (300, 200) at zoom 2 gives the offset (-300,
    // -200).
    const PointF offset = clamp(about + m_position - m_anchor * m_zoom);
    m_view.x = offset.x;
    m_view.y = offset.y;
}

void PanZoom::pointer_moved(int id, const PointF& at)
{
    // Moves of a pointer that is not down, such as a hovering mouse, change nothing.
    Pointer* pointer = find(id);
    if (!pointer)
        return;
    if (m_pointers.size() == 1) {
        const PointF d = at - pointer->current;
        m_drag += d;
        pointer->current = at;
        pan(d);
        return;
    }
    const PointF m0 = midpoint(m_pointers[0].current, m_pointers[1].current);
    pointer->current = at;
    const PointF m1 = midpoint(m_pointers[0].current, m_pointers[1].current);
    // A pinch adds its midpoint's movement to the drag, so it too can end in a glide.
    m_drag += m1 - m0;
    const float start_distance = norm(m_pointers[0].start - m_pointers[1].start);
    // Two pointers pressed on one spot give no scale to measure against.
    if (start_distance > 0.0f) {
        const float distance = norm(m_pointers[0].current - m_pointers[1].current);
        // The scale is measured from the start of the pinch, not from the last move, so errors do
        // not add up: 100 pixels apart at the start, 150 now and a starting zoom of 1.2 give 1.8.
        zoom_to(m_gesture_start_zoom * distance / start_distance, m1);
    }
}

void PanZoom::pointer_pressed(int id, const PointF& at)
{
    // An id already down starts again in its own slot; a new id beyond the second is not stored.
    if (Pointer* pointer = find(id))
        *pointer = {at, at, id};
    else if (m_pointers.size() < 2)
        m_pointers.push_back({at, at, id});
    if (m_pointers.size() != 2)
        return;
    // The first pointer may have dragged since its press; that way must not count in the pinch's
    // starting distance.
    m_pointers[0].start = m_pointers[0].current;
    m_gesture_start_zoom = m_zoom;
    const PointF mid = midpoint(m_pointers[0].current, m_pointers[1].current);
    m_anchor = (mid + m_position - PointF(m_view.x, m_view.y)) / m_zoom;
}

void PanZoom::pointer_released(int id)
{
    // Lets the next glide take its deceleration from its own speed instead of keeping a larger one
    // from an earlier glide.
    m_deceleration = 0.0f;
    m_pointers.erase(std::remove_if(m_pointers.begin(), m_pointers.end(), [id](const Pointer& p) { return p.id == id; }),
                     m_pointers.end());
}

void PanZoom::update(float dt)
{
    // A frame that took no time tells no speed: its movement counts in the next one.
    if (dt <= 0.0f)
        return;
    if (m_drag.x * m_drag.x + m_drag.y * m_drag.y > 0.0001f) {
        // The new measurement weighs nine tenths: from rest, 10 pixels in 0.02 seconds give 450
        // pixels per second.
        m_velocity = m_velocity * 0.1f + m_drag * (0.9f / dt);
        if (const float speed = norm(m_velocity); speed > speed_max)
            m_velocity *= speed_max / speed;
    }
    // Cleared while pointers are down too, so that each movement is measured once.
    m_drag = {0.0f, 0.0f};
    if (!m_pointers.empty())
        return;
    const float speed = norm(m_velocity);
    // Twice the speed at release: every glide stops after half a second.
    m_deceleration = std::max(m_deceleration, 2.0f * speed);
    if (speed <= 0.00001f)
        return;
    pan(m_velocity * dt);
    // Stopping at zero keeps a long frame from reversing the glide.
    const float slower = std::max(0.0f, speed - m_deceleration * dt);
    m_velocity *= slower / speed;
}

// ---------------------------------------------------------------------------------------

namespace {

const float hud_height = 80.0f;

PointF app_size()
{
    const engine::App* app = engine::app();
    const float width = app ? float(app->logical_width()) : float(PanZoom::scene_width);
    const float height = app ? float(app->logical_height()) : float(PanZoom::scene_height) + hud_height;
    return {width, height - hud_height};
}

int pointer_id(const engine::BasicEvent& event) { return event.modifier_down(false, true, false, false) ? 1 : 0; }

PointF cursor_of(const engine::CursorEvent& event)
{
    const auto p = event.position();
    return {float(p.x), float(p.y)};
}

} // namespace

PanZoomControl::PanZoomControl(engine::Control* parent)
    : engine::Control(parent, ""), m_gestures(parent ? PointF{float(parent->absolute_position().x),
                                                               float(parent->absolute_position().y)}
                                                     : PointF{0.0f, 0.0f},
                                              app_size())
{
    const PointF size = app_size();
    set_position({0, 0});
    set_dimensions({int(size.x), int(size.y)});
}

// The capture pass hands the event pass only to the controls that ask for it: this one
// asks for every pointer event, and then leaves each unconsumed.
engine::EventResult PanZoomControl::on_pre_event(const engine::events::Event& event)
{
    return engine::EventResult(dynamic_cast<const engine::CursorEvent*>(&event) != nullptr);
}

engine::EventResult PanZoomControl::on_event(const engine::events::Event& event)
{
    if (const auto* moved = dynamic_cast<const engine::PositionEvent*>(&event))
        m_gestures.pointer_moved(pointer_id(*moved), cursor_of(*moved));
    else if (const auto* press = dynamic_cast<const engine::SelectPressEvent*>(&event))
        m_gestures.pointer_pressed(pointer_id(*press), cursor_of(*press));
    else if (const auto* release = dynamic_cast<const engine::SelectReleaseEvent*>(&event))
        m_gestures.pointer_released(pointer_id(*release));
    return engine::EventResult(false);
}

void PanZoomControl::on_update(float seconds)
{
    engine::Control::on_update(seconds);
    m_gestures.update(seconds);
}

} // namespace korvo::game::level
