#include "game/minigames/walk/walk_obstacle.h"

#include "game/minigames/walk/walk_geometry.h"
#include "game/minigames/walk/walk_path.h"
#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>

namespace korvo::walk {

using math::CircleF;
using math::Point2F;
using math::Vector2F;

namespace {

math::RectF united(const math::RectF& a, const math::RectF& b)
{
    return math::RectF(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

// An arc around the circle that stands still at the point.
PathAlong standing_still(const CircleF& circle, const Point2F& at, bool ends_at_nearest)
{
    return {std::make_shared<PathCircleArc>(circle, at, at, Vector2F(1.f, 0.f)), ends_at_nearest};
}

// The tangent at from, turned toward the way to the point to reach.
Vector2F tangent_toward(const CircleF& circle, const Point2F& from, const Point2F& toward)
{
    const Vector2F radial = from - circle.centre;
    Vector2F dir(radial.y, -radial.x);
    if (math::dot(dir, toward - from) < 0.f)
        dir = -dir;
    return dir;
}

// The point of the circle on the ray from its centre through p.
Point2F onto_circle(const CircleF& circle, const Point2F& p)
{
    Vector2F radial = p - circle.centre;
    set_length(radial, circle.radius);
    return circle.centre + radial;
}

} // namespace

bool Obstacle::allows_path(const Path& path, float radius) const
{
    std::shared_ptr<Path> copy = clone_path(path);
    if (!copy)
        return false;
    copy->intersect(*this, radius);
    return !copy->empty();
}

ObstacleSegment::ObstacleSegment(const math::SegmentF& segment, const Vector2F& normal)
    : m_segment(segment), m_normal(normal)
{
}

math::RectF ObstacleSegment::box(float radius) const
{
    ProfileScope scope("ObstacleSegment::box()");
    const Vector2F back = m_normal * -radius;
    const math::SegmentF moved{m_segment.start + back, m_segment.end + back};
    return united(m_segment.box(), moved.box());
}

bool ObstacleSegment::faces(const Vector2F& path_direction) const
{
    const Vector2F s = m_segment.direction();
    const float f = math::dot(m_normal, path_direction);
    if (f < -touch_distance)
        return true;
    // A path nearly along the segment still faces it when it leans into it steeply
    // enough for the segment's length.
    return f * math::length_sq(s) / std::fabs(math::dot(path_direction, s)) < -0.1f;
}

bool ObstacleSegment::in_band(const Point2F& p, float a, float b, float c) const
{
    const Vector2F s = m_segment.direction();
    const float s2 = math::length_sq(s);
    const float s_length = std::sqrt(s2);
    const float depth = math::dot(m_normal, m_segment.start - p);
    const float t = math::dot(p - m_segment.start, s);
    return a - c < depth && depth < b + c && -c * s_length < t && t < c * s_length + s2;
}

PathAlong ObstacleSegment::path_along(const Point2F& from, const Point2F& target, float) const
{
    const Point2F nearest = m_segment.closest_point(target);
    auto path = std::make_shared<PathSegment>(math::SegmentF{from, nearest}, m_segment);
    return {path, nearest != m_segment.start && nearest != m_segment.end};
}

ObstacleCircle::ObstacleCircle(const CircleF& circle) : m_circle(circle) {}

math::RectF ObstacleCircle::box(float) const
{
    ProfileScope scope("ObstacleCircle::box()");
    return m_circle.box();
}

PathAlong ObstacleCircle::path_along(const Point2F& from, const Point2F& target, float) const
{
    const Point2F& centre = m_circle.centre;
    const float r = m_circle.radius;
    const float target_to_centre = math::length_sq(target - centre);
    if (target_to_centre <= touch_distance_sq)
        return standing_still(m_circle, from, true);

    const float rim = r + on_circle_epsilon;
    if (target_to_centre <= rim * rim) {
        // The target lies inside: the slide ends where the ray to it leaves the circle.
        const Point2F nearest = centre + normalized(target - centre) * r;
        if (math::length_sq(nearest - from) <= touch_distance_sq)
            return standing_still(m_circle, from, true);
        auto arc = std::make_shared<PathCircleArc>(m_circle, from, nearest, tangent_toward(m_circle, from, nearest));
        return {arc, true};
    }

    // The target lies outside: the slide ends where the way to it leaves the circle.
    const PlanePoints approach = approach_points(m_circle, target);
    soft_check(approach.count == 2, "n == 2");
    if (approach.count != 2)
        return standing_still(m_circle, from, false);
    const Point2F& a1 = approach.points[0];
    const Point2F& a2 = approach.points[1];
    if (math::length_sq(target - from) <= math::length_sq(target - a1))
        return standing_still(m_circle, from, false);
    // The two points lie mirrored about the line from the target to the centre: the one
    // on the contact's side is where the slide leaves the circle.
    const Vector2F axis = centre - target;
    const float from_side = math::cross(axis, from - target);
    const Point2F& leave = from_side != 0.f && (from_side > 0.f) == (math::cross(axis, a2 - target) > 0.f) ? a2 : a1;
    if (math::length_sq(leave - from) <= touch_distance_sq)
        return standing_still(m_circle, from, false);
    const Point2F end = onto_circle(m_circle, leave);
    auto arc = std::make_shared<PathCircleArc>(m_circle, from, end, tangent_toward(m_circle, from, leave));
    return {arc, false};
}

} // namespace korvo::walk
