/*
 * Projects screen points to the place where their shadow is seen on a tilted plane. A point is
 * first slid along the light axis until it meets the plane through the origin, then drawn back
 * toward the eye onto z = 0. One line-and-plane intersection serves both steps and the plane's up
 * axis. Loading fills the normal, light axis and eye distance but not the origin, which must be
 * set separately before shadows fall in the right place.
 */
#include "game/minigames/pick_lock/pick_lock_plane.h"

#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "game/lib/value_readers.h"
#include "game/minigames/pick_lock/pick_lock_arrow.h"
#include "k/log.h"

#include <cmath>

namespace korvo::pick_lock {

namespace {

using math::Vector3F;

const engine::ConfigValueReadOnly<int>& screen_width()
{
    static engine::ConfigValueReadOnly<int> value("screen/@lx", 1024);
    return value;
}

const engine::ConfigValueReadOnly<int>& screen_height()
{
    static engine::ConfigValueReadOnly<int> value("screen/@ly", 768);
    return value;
}

Vector3F read_axis(const engine::XmlReader& reader, const std::string& key)
{
    const std::string text = game::lib::xml_string(reader, key, "", true);
    const game::lib::FloatTriple triple = game::lib::parse_float_triple(text);
    return math::normalized(Vector3F{triple.a, triple.b, triple.c});
}

// The point where the ray from origin along direction meets the plane of unit normal n
// through point p; false when the ray runs parallel to it. The ray is taken as a line,
// so a point behind its start counts as well.
bool ray_meets_plane(const Vector3F& origin, const Vector3F& direction, const Vector3F& n, const Vector3F& p,
                     Vector3F* hit)
{
    // Zero means the line runs parallel to the plane; returning before the division leaves *hit as
    // the caller set it, so callers preload it with a fallback.
    const float along = math::dot(n, direction);
    if (along == 0.0f)
        return false;
    const float offset = -math::dot(n, p);
    const float t = (math::dot(n, origin) + offset) / along;
    *hit = origin - direction * t;
    return true;
}

math::Vector2F flat(const Vector3F& v) { return {v.x, v.y}; }

} // namespace

void PickLockPlane::load(const engine::XmlReader& reader, const std::string& path)
{
    m_normal = read_axis(reader, path + "/plane/@normal");
    m_light_axis = read_axis(reader, path + "/light_source/@axis");
    m_eye_dist_to_screen = game::lib::xml_float(reader, path + "/eye/@dist_to_screen", 0.0f, true);
}

Vector3F PickLockPlane::eye() const
{
    // Read from the screen size at each call, so a 1024 by 768 screen and a distance of 1000 put
    // the eye at (512, 384, 1000).
    return {float(screen_width().get()) * 0.5f, float(screen_height().get()) * 0.5f, m_eye_dist_to_screen};
}

math::Vector2F PickLockPlane::eye_project(const Vector3F& point) const
{
    // With the eye at (512, 384, 1000), the point (612, 384, -1000) gives t = -0.5 and lands on
    // (562, 384). A point at the eye's own height has no image, and its plain x and y are
    // returned.
    const Vector3F from = eye();
    Vector3F on_screen = point;
    const bool ok = ray_meets_plane(from, point - from, {0, 0, 1}, {0, 0, 0}, &on_screen);
    soft_check(ok, "ok");
    soft_check(std::fabs(on_screen.z) < 0.001f, "abs(res_3d.z()) < 0.001f");
    return flat(on_screen);
}

math::Vector2F PickLockPlane::shadow_project(const math::Vector2F& point) const
{
    const Vector3F on_screen{point.x, point.y, 0};
    Vector3F on_plane = on_screen;
    // The light axis may point either way, since the intersection takes it as a line. If it runs
    // along the plane, the screen point itself goes on to the eye projection.
    const bool ok = ray_meets_plane(on_screen, m_light_axis, m_normal, m_origin, &on_plane);
    soft_check(ok, "ok");
    return eye_project(on_plane);
}

Vector3F PickLockPlane::up_axis() const
{
    // One pixel above the origin, as y grows downward; sliding it along z onto the plane keeps its
    // x and y. A plane seen edge-on (normal z of 0) keeps this start, giving (0, -1, 0).
    Vector3F up = m_origin - Vector3F{0, 1, 0};
    const bool ok = ray_meets_plane(m_origin - Vector3F{0, 1, 0}, {0, 0, 1}, m_normal, m_origin, &up);
    soft_check(ok, "ok");
    return math::normalized(up - m_origin);
}

Vector3F PickLockPlane::right_axis() const { return math::cross(up_axis(), m_normal); }

Vector3F PickLockPlane::plane_point(float s, float t) const
{
    return m_origin + right_axis() * s + up_axis() * t;
}

void PickLockPlane::debug_draw(fw::Graphics& graphics) const
{
    // The corners go round the square in order, so joining each to the next, with the index
    // wrapping from 3 to 0, draws its four sides and no diagonal.
    const math::Vector2F corners[4] = {eye_project(plane_point(-100, -100)), eye_project(plane_point(-100, 100)),
                                       eye_project(plane_point(100, 100)), eye_project(plane_point(100, -100))};
    for (int i = 0; i < 4; ++i) {
        const math::Vector2F& a = corners[i];
        const math::Vector2F& b = corners[(i + 1) % 4];
        graphics.DrawLine(a.x, a.y, b.x, b.y);
    }
    struct Axis {
        Vector3F direction;
        fw::Color colour;
    };
    const math::Vector2F from = eye_project(m_origin);
    for (const Axis& axis : {Axis{right_axis(), fw::Color(255, 0, 0, 255)}, Axis{up_axis(), fw::Color(0, 255, 0, 255)},
                             Axis{m_normal, fw::Color(0, 0, 255, 255)}})
        draw_arrow(graphics, from, eye_project(m_origin + axis.direction * 100.0f), axis.colour);
}

} // namespace korvo::pick_lock
