/*
 * Cuts a person's planned movement back to where an obstacle first stops it. The general intersect
 * picks the test by the obstacle's type, and that test moves only the path's end, so running one
 * path against several obstacles in turn can only shorten it. The start stays put, and a path
 * blocked at once collapses onto it, which empty() then reports. Obstacle::allows_path relies on
 * this by cutting a copy from clone_path, and the save and load pairs carry the same fields in the
 * same order.
 */
#include "game/minigames/walk/walk_path.h"

#include "game/minigames/walk/walk_geometry.h"
#include "game/minigames/walk/walk_obstacle.h"
#include "k/clone.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"

#include <vector>

// clone_path needs both registrations: a kind that cannot be copied gives null there, and
// Obstacle::allows_path then answers false.
KORVO_REGISTER_FACTORY(korvo::walk::PathSegment);
KORVO_REGISTER_FACTORY(korvo::walk::PathCircleArc);

namespace korvo::walk {

using math::CircleF;
using math::Point2F;
using math::Vector2F;

namespace {

void write_point(io::OStream& out, const Point2F& p)
{
    out.write_pod(p.x);
    out.write_pod(p.y);
}

// A failed read may leave p half filled, so the load methods read into locals first.
bool read_point(io::IStream& in, Point2F& p) { return in.read_pod(p.x) && in.read_pod(p.y); }

} // namespace

// The casts are unchecked, so an obstacle's type() must match its class.
bool Path::intersect(const Obstacle& obstacle, float radius)
{
    ProfileScope scope("Path::intersect()");
    switch (obstacle.type()) {
    case Obstacle::segment_type:
        return intersect(static_cast<const ObstacleSegment&>(obstacle), radius);
    case Obstacle::circle_type:
        return intersect(static_cast<const ObstacleCircle&>(obstacle), radius);
    default:
        // A piece of unknown shape is taken as blocking, so nobody walks through it.
        soft_check_failed("Path::intersect: unknown obstacle type");
        return true;
    }
}

// Measures the straight gap between the ends, so an arc that returns to its start also counts as
// empty.
bool Path::empty() const { return math::length_sq(end() - start()) < touch_distance_sq; }

// Null when no copy could be made or the copy is not a path. The raw copy is owned here until the
// shared pointer takes it, hence the delete on failure.
std::shared_ptr<Path> clone_path(const Path& path)
{
    io::Object* copy = clone_object(&path);
    auto* typed = dynamic_cast<Path*>(copy);
    if (!typed) {
        delete copy;
        return nullptr;
    }
    return std::shared_ptr<Path>(typed);
}

PathSegment::PathSegment(const math::SegmentF& segment, const math::SegmentF& line)
    : m_segment(segment), m_line(line)
{
}

math::RectF PathSegment::box() const
{
    ProfileScope scope("PathSegment::box()");
    return m_segment.box();
}

bool PathSegment::intersect(const ObstacleSegment& obstacle, float radius)
{
    ProfileScope scope("PathSegment::intersect(ObstacleSegment)");
    Point2F& from = m_segment.start;
    Point2F& to = m_segment.end;
    if (!obstacle.faces(to - from))
        return false;
    // The start is already inside the blocked strip behind the wall, so no step is left. Shrinking
    // the strip by the touch distance lets a person resting on its edge slide along it.
    if (obstacle.in_band(from, 0.f, radius, -touch_distance)) {
        to = from;
        return true;
    }
    const math::SegmentF& wall = obstacle.segment();
    const float start_to_wall = math::length_sq(from - wall.closest_point(from));
    const float end_to_wall = math::length_sq(to - wall.closest_point(to));
    const bool crosses = start_to_wall <= touch_distance_sq || math::segments_intersect(m_segment, wall);
    // An end resting on the wall needs no cut. A start resting on it counts as crossing, because
    // rounding may put it on either side of the wall.
    if (!(end_to_wall > touch_distance_sq && crosses))
        return false;
    Point2F contact;
    // The contact is taken on m_line, which cuts leave alone, so the direction stays exact even
    // when the segment has become very short. With a wall from (0, 0) to (100, 0) and normal (0,
    // -1), a step from (50, -20) to (50, 10) is cut to end at (50, 0).
    if (!math::intersect_lines(math::Line2F::through(wall), math::Line2F::through(m_line), contact)) {
        soft_check_failed("ok");
        return false;
    }
    // A contact at one of the wall's ends belongs to the circle around that end.
    if (math::length_sq(contact - wall.start) >= touch_distance_sq &&
        math::length_sq(contact - wall.end) >= touch_distance_sq && math::length_sq(contact - to) >= touch_distance_sq) {
        to = contact;
        return true;
    }
    return false;
}

// The radius is unnamed because the circle has been grown by it already.
bool PathSegment::intersect(const ObstacleCircle& obstacle, float)
{
    ProfileScope scope("PathSegment::intersect(ObstacleCircle)");
    const CircleF& circle = obstacle.circle();
    const Point2F& centre = circle.centre;
    const float r = circle.radius;
    Point2F& from = m_segment.start;
    Point2F& to = m_segment.end;
    // The point of the path's line nearest the centre; it tells both how deep the line goes into
    // the circle and whether that place is still ahead.
    const Point2F foot = project_on_line(centre, math::Line2F::through(m_line));
    const float inner = (r - touch_distance) * (r - touch_distance);
    const float outer = (r + touch_distance) * (r + touch_distance);
    // The line must pass through the circle shrunk by the touch distance, with the closest
    // approach ahead: a grazing line does not stop the person.
    if (!(math::length_sq(foot - centre) < inner && math::length_sq(foot - from) > touch_distance_sq &&
          math::dot(to - from, foot - from) > 0.f))
        return false;
    const float start_to_centre = math::length_sq(from - centre);
    // A start inside the circle or on its rim, within the touch distance, cannot move further in.
    if (start_to_centre <= r * r || (inner < start_to_centre && start_to_centre < outer)) {
        to = from;
        return true;
    }
    const PlanePoints points = segment_circle_points(circle, m_segment, 0.f);
    bool cut = false;
    for (int i = 0; i < points.count; ++i) {
        const Vector2F along = to - from;
        // A hit counts only if it comes before the present end, so the nearest one wins in either
        // order. For a path from (0, 0) to (30, 0) and a circle of radius 5 at (20, 0), the hits
        // lie at x 25 and 15, and the end comes to rest at 15.
        if (math::dot(points.points[i] - from, along) < math::length_sq(along)) {
            to = points.points[i];
            cut = true;
        }
    }
    return cut;
}

void PathSegment::save(io::OStream& out) const
{
    out.write_byte(0);
    write_point(out, m_segment.start);
    write_point(out, m_segment.end);
    write_point(out, m_line.start);
    write_point(out, m_line.end);
}

// The members change only after every read has succeeded; a stream that ends early leaves the path
// as it was.
void PathSegment::load(io::IStream& in)
{
    std::uint8_t version = 0;
    math::SegmentF segment, line;
    if (in.read_byte(version) && read_point(in, segment.start) && read_point(in, segment.end) &&
        read_point(in, line.start) && read_point(in, line.end)) {
        m_segment = segment;
        m_line = line;
    }
}

PathCircleArc::PathCircleArc(const CircleF& circle, const Point2F& start, const Point2F& end, const Vector2F& dir)
    : m_circle(circle), m_start(start), m_end(end), m_dir(dir)
{
}

// The box of the whole circle, which holds the arc whatever its ends and direction.
math::RectF PathCircleArc::box() const
{
    ProfileScope scope("PathCircleArc::box()");
    return m_circle.box();
}

// Finds the pieces of this circle that lie in the strip behind the wall, then cuts the arc at the
// first one it would enter.
bool PathCircleArc::intersect(const ObstacleSegment& obstacle, float radius)
{
    ProfileScope scope("PathCircleArc::intersect(ObstacleSegment)");
    const Point2F& centre = m_circle.centre;
    const float r = m_circle.radius;
    const math::SegmentF& wall = obstacle.segment();
    const Vector2F& n = obstacle.normal();
    const Point2F foot = project_on_line(centre, math::Line2F::through(wall));
    // Signed height of the wall's line above the centre, along the normal. The strip reaches from
    // there down by radius, so it meets the circle only within these limits: for r 10 and radius
    // 4, between about -10 and 14.
    const float wall_height = math::dot(foot - centre, n);
    if (!(touch_distance - r < wall_height && wall_height < radius + r - touch_distance))
        return false;
    const Vector2F u = wall.unit_direction();
    // The wall's ends measured along it from the foot; a wall wholly beyond the circle on either
    // side is dropped.
    const float a0 = math::dot(wall.start - foot, u);
    const float a1 = math::dot(wall.end - foot, u);
    if (!(a0 <= r && a1 >= -r))
        return false;

    // In the wall's frame (x along the wall, y along its normal) the blocked pieces of the
    // circle on the left of the centre, then those on the right, mirrored from the left.
    std::vector<CentredArc> pieces;
    pieces.reserve(4);
    arc_pieces_in_band(m_circle, a0, a1, wall_height, radius, pieces);
    const std::size_t left_count = pieces.size();
    // The right half is worked out as a left half with the range mirrored: 2 to 30 goes in as -30
    // to -2. The loop below flips the resulting pieces back.
    arc_pieces_in_band(m_circle, -a1, -a0, wall_height, radius, pieces);
    for (std::size_t i = left_count; i < pieces.size(); ++i)
        pieces[i].transform(Vector2F(-1.f, 0.f), Vector2F(0.f, 1.f));

    CentredArc path(m_circle, m_start - centre, m_end - centre, m_dir);
    bool cut = false;
    for (CentredArc& piece : pieces) {
        if (path.empty())
            break;
        // From the wall's frame back to the scene's axes, where x runs along u and y along n.
        piece.transform(Vector2F(u.x, n.x), Vector2F(u.y, n.y));
        // A piece running the other way around is not entered at its v0 by this path, so it does
        // not cut it.
        if (piece.empty() || piece.ccw() != path.ccw())
            continue;
        // A start within a blocked piece leaves no movement at all. Otherwise the path is cut
        // where the piece begins, and since each cut shortens it, a later piece matters only if it
        // begins earlier still.
        if (piece.contains(path.v0())) {
            path.collapse();
            m_end = m_start;
            cut = true;
        } else if (path.contains(piece.v0())) {
            path.set_v1(piece.v0());
            soft_check(equal_with_epsilon(path.v1(), r, on_circle_epsilon),
                       "equal_with_epsilon(path.v1(), circle().radius(), 0.00001f)");
            m_end = centre + path.v1();
            cut = true;
        }
    }
    return cut;
}

bool PathCircleArc::intersect(const ObstacleCircle& obstacle, float)
{
    ProfileScope scope("PathCircleArc::intersect(ObstacleCircle)");
    const CircleF& other = obstacle.circle();
    // An arc never blocks itself.
    if (other == m_circle)
        return false;
    if (!circles_intersect(m_circle, other))
        return false;
    const Point2F& centre = m_circle.centre;
    const Vector2F to_other = other.centre - m_start;
    // Starting inside the other circle, the arc may still leave it: it is stopped only when its
    // first direction leads toward that circle's centre.
    if (math::length_sq(to_other) <= other.radius * other.radius) {
        if (math::dot(to_other, m_dir) <= 0.f)
            return false;
        m_end = m_start;
        return true;
    }
    const PlanePoints points = circle_circle_points(m_circle, other);
    soft_check(points.count > 0, "n > 0");
    CentredArc path(m_circle, m_start - centre, m_end - centre, m_dir);
    if (points.count <= 0)
        return false;
    const Vector2F from = m_start - centre;
    // Which way around the arc runs, as a sign that gives the tangent at other points too. With
    // from (10, 0) and m_dir (0, 1) it is -1, so at radial (0, 10) the travel is (-10, 0).
    const int tangent_dir_sign = math::sign(m_dir.x * from.y - m_dir.y * from.x);
    soft_check(tangent_dir_sign != 0, "tangent_dir_sign != 0");
    bool cut = false;
    for (int i = 0; i < points.count; ++i) {
        const Point2F& p = points.points[i];
        const Vector2F radial = p - centre;
        Vector2F v = radial;
        // Rounding may leave the crossing slightly off this circle; the new end must lie on it.
        set_length(v, m_circle.radius);
        const Vector2F travel = Vector2F(radial.y, -radial.x) * static_cast<float>(tangent_dir_sign);
        // Of the crossings, only one where the travel leads into the other circle blocks; where
        // the arc comes out again it is left alone.
        if (path.contains(v) && math::dot(other.centre - p, travel) > 0.f) {
            path.set_v1(v);
            cut = true;
        }
    }
    if (cut)
        m_end = centre + path.v1();
    return cut;
}

void PathCircleArc::save(io::OStream& out) const
{
    out.write_byte(0);
    write_point(out, m_circle.centre);
    out.write_pod(m_circle.radius);
    write_point(out, m_start);
    write_point(out, m_end);
    write_point(out, m_dir);
}

// As for the segment, a failed read changes nothing; the order must match save.
void PathCircleArc::load(io::IStream& in)
{
    std::uint8_t version = 0;
    CircleF circle;
    Point2F start, end;
    Vector2F dir;
    if (in.read_byte(version) && read_point(in, circle.centre) && in.read_pod(circle.radius) &&
        read_point(in, start) && read_point(in, end) && read_point(in, dir)) {
        m_circle = circle;
        m_start = start;
        m_end = end;
        m_dir = dir;
    }
}

} // namespace korvo::walk
