#pragma once
// A movement of a walking person's centre: a straight piece, or an arc around an
// obstacle circle when the person slides around a wall's end. Obstacles cut a path's end
// back to the first contact.
#include "k/io/object.h"
#include "k/math/circle.h"
#include "k/math/line.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <memory>

namespace korvo::walk {

class Obstacle;
class ObstacleCircle;
class ObstacleSegment;

class Path : public io::Object {
public:
    enum Type : std::int32_t {
        segment_type = 0,
        arc_type = 1,
    };

    virtual std::int32_t type() const = 0;
    virtual math::Point2F& start() = 0;
    virtual const math::Point2F& start() const = 0;
    virtual math::Point2F& end() = 0;
    virtual const math::Point2F& end() const = 0;
    virtual math::RectF box() const = 0;
    // Each test leaves the path alone and answers false, or moves end back to the first
    // contact with the obstacle (onto start when the path starts inside it) and answers true.
    virtual bool intersect(const ObstacleCircle& obstacle, float radius) = 0;
    virtual bool intersect(const ObstacleSegment& obstacle, float radius) = 0;

    // The test of the obstacle's own kind; an obstacle of unknown kind counts as a contact.
    bool intersect(const Obstacle& obstacle, float radius);
    // Start and end closer than the touch distance.
    bool empty() const;
};

// A copy of a path of any kind, made through its registered factory.
std::shared_ptr<Path> clone_path(const Path& path);

class PathSegment : public Path {
public:
    PathSegment() = default;
    // The path runs along segment; line is the segment whose line it lies on, kept when
    // the path is cut (a plain step gives the same segment twice, a slide its wall).
    PathSegment(const math::SegmentF& segment, const math::SegmentF& line);

    const math::SegmentF& segment() const { return m_segment; }
    const math::SegmentF& line() const { return m_line; }

    std::int32_t type() const override { return segment_type; }
    math::Point2F& start() override { return m_segment.start; }
    const math::Point2F& start() const override { return m_segment.start; }
    math::Point2F& end() override { return m_segment.end; }
    const math::Point2F& end() const override { return m_segment.end; }
    math::RectF box() const override;
    using Path::intersect;
    bool intersect(const ObstacleCircle& obstacle, float radius) override;
    bool intersect(const ObstacleSegment& obstacle, float radius) override;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

private:
    math::SegmentF m_segment;
    math::SegmentF m_line;
};

class PathCircleArc : public Path {
public:
    PathCircleArc() = default;
    // Start and end lie on the circle; dir, a tangent at the start of any length, tells
    // which way around the arc runs.
    PathCircleArc(const math::CircleF& circle, const math::Point2F& start, const math::Point2F& end,
                  const math::Vector2F& dir);

    const math::CircleF& circle() const { return m_circle; }
    const math::Vector2F& dir() const { return m_dir; }

    std::int32_t type() const override { return arc_type; }
    math::Point2F& start() override { return m_start; }
    const math::Point2F& start() const override { return m_start; }
    math::Point2F& end() override { return m_end; }
    const math::Point2F& end() const override { return m_end; }
    math::RectF box() const override;
    using Path::intersect;
    bool intersect(const ObstacleCircle& obstacle, float radius) override;
    bool intersect(const ObstacleSegment& obstacle, float radius) override;

    void save(io::OStream& out) const override;
    void load(io::IStream& in) override;

private:
    math::CircleF m_circle;
    math::Point2F m_start;
    math::Point2F m_end;
    math::Vector2F m_dir{1.f, 0.f};
};

} // namespace korvo::walk
