#pragma once
// The pieces of a wall grown by a person's radius: two segments parallel to the wall,
// each with its outward normal, and a circle around each of the wall's ends.
#include "k/math/circle.h"
#include "k/math/line.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>

namespace korvo::walk {

class Path;

// The way along an obstacle's boundary from a contact toward a target, and whether it
// ends at the obstacle's point nearest the target (false: where the obstacle stops
// blocking, a segment's end or a circle's tangent point).
struct PathAlong {
    std::shared_ptr<Path> path;
    bool ends_at_nearest = false;
};

class Obstacle {
public:
    enum Type : std::int32_t {
        segment_type = 0,
        circle_type = 1,
    };

    virtual ~Obstacle() = default;
    virtual std::int32_t type() const = 0;
    virtual PathAlong path_along(const math::Point2F& from, const math::Point2F& target, float radius) const = 0;
    virtual math::RectF box(float radius) const = 0;

    // Whether this obstacle leaves room to start along the path (a copy of it, cut by
    // this obstacle, still has length).
    bool allows_path(const Path& path, float radius) const;
};

class ObstacleSegment : public Obstacle {
public:
    // normal: unit, perpendicular to the segment, pointing away from the blocked side.
    ObstacleSegment(const math::SegmentF& segment, const math::Vector2F& normal);

    const math::SegmentF& segment() const { return m_segment; }
    const math::Vector2F& normal() const { return m_normal; }

    std::int32_t type() const override { return segment_type; }
    PathAlong path_along(const math::Point2F& from, const math::Point2F& target, float radius) const override;
    // The segment's box together with that of the segment moved radius toward the blocked side.
    math::RectF box(float radius) const override;

    // Whether a path with this direction runs into the segment's face.
    bool faces(const math::Vector2F& path_direction) const;
    // Whether p lies in the band behind the segment between depths a and b, widened by c
    // on every side (a negative c shrinks it).
    bool in_band(const math::Point2F& p, float a, float b, float c) const;

private:
    math::SegmentF m_segment;
    math::Vector2F m_normal;
};

class ObstacleCircle : public Obstacle {
public:
    explicit ObstacleCircle(const math::CircleF& circle);

    const math::CircleF& circle() const { return m_circle; }

    std::int32_t type() const override { return circle_type; }
    PathAlong path_along(const math::Point2F& from, const math::Point2F& target, float radius) const override;
    // The whole circle; the radius plays no part (the circle is grown already).
    math::RectF box(float radius) const override;

private:
    math::CircleF m_circle;
};

} // namespace korvo::walk
