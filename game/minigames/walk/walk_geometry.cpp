/*
 * Computes where circles, lines and segments meet and cuts circles into arcs. Most tests compare
 * squared lengths and take a root only where a point has to be built. The circle functions build
 * on each other: segment_circle_points filters the result of line_circle_points, which starts from
 * project_on_line, while circle_circle_points uses solve_quadratic. CentredArc keeps its ends
 * relative to the centre, and arc_pieces_in_band produces such arcs already clipped.
 */
#include "game/minigames/walk/walk_geometry.h"

#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::walk {

using math::CircleF;
using math::Point2F;
using math::Vector2F;

// Squaring the bounds saves a root: r = 2 and e = 0.5 accept squared lengths from 2.25 to 6.25. It
// expects r to be at least e, since below that the lower bound grows again.
bool equal_with_epsilon(const Vector2F& v, float r, float e)
{
    const float low = (r - e) * (r - e);
    const float high = (r + e) * (r + e);
    const float l2 = math::length_sq(v);
    return low <= l2 && l2 <= high;
}

void set_length(Vector2F& v, float length)
{
    const float l2 = math::length_sq(v);
    // A vector that already fits is left untouched, so repeated calls add no rounding. Otherwise
    // (3, 4) set to length 10 is scaled by 2 to (6, 8).
    if (length * length == l2)
        return;
    const float l = std::sqrt(l2);
    // A zero vector has no direction to keep: it stays as it is.
    if (!(l > 0.f))
        return;
    v *= length / l;
}

QuadraticRoots solve_quadratic(float a, float b, float c)
{
    QuadraticRoots result;
    if (a == 0.f) {
        // Not a quadratic: the one root of the linear equation, when it has one.
        if (b != 0.f) {
            result.roots[0] = -c / b;
            result.count = 1;
        }
        return result;
    }
    const float discriminant = b * b - 4.f * a * c;
    const float two_a = 2.f * a;
    // A discriminant of exactly 0 still gives a count of 2 with equal roots: x^2 - 2x + 1 yields 1
    // and 1. For a positive a the larger root comes first.
    if (discriminant >= 0.f) {
        const float root = std::sqrt(discriminant);
        result.roots[0] = (root - b) / two_a;
        result.roots[1] = (-b - root) / two_a;
        result.count = 2;
    } else {
        result.roots[0] = -b / two_a;
        result.count = 1;
    }
    return result;
}

// The rims meet when the distance lies between the difference and the sum of the radii, both
// included: for radii 5 and 3, from 2 to 8.
bool circles_intersect(const CircleF& c1, const CircleF& c2)
{
    const float d2 = math::length_sq(c2.centre - c1.centre);
    const float difference = c1.radius - c2.radius;
    const float sum = c1.radius + c2.radius;
    return difference * difference <= d2 && d2 <= sum * sum;
}

PlanePoints circle_circle_points(const CircleF& c1, const CircleF& c2)
{
    PlanePoints result;
    const float dx = c2.centre.x - c1.centre.x;
    const float dy = c2.centre.y - c1.centre.y;
    const float r1_sq = c1.radius * c1.radius;
    const float r2_sq = c2.radius * c2.radius;
    if (dy == 0.f && dx == 0.f) {
        result.count = c1.radius == c2.radius ? -1 : 0;
        return result;
    }
    // Centres at the same height need their own branch, because the general one divides by dy.
    // Here a is the signed distance along x to the common chord and h half its length: radii 5 and
    // 5 with dx = 8 give a = 4 and h = 3.
    if (dy == 0.f) {
        const float a = ((dx * dx + dy * dy) + (r1_sq - r2_sq)) * 0.5f / dx;
        const float a_sq = a * a;
        if (a_sq < r1_sq) {
            const float h = std::sqrt(r1_sq - a_sq);
            result.points[0] = Point2F(c1.centre.x + a, c1.centre.y - h);
            result.points[1] = Point2F(c1.centre.x + a, c1.centre.y + h);
            result.count = 2;
        } else if (a_sq == r1_sq) {
            result.points[0] = Point2F(c1.centre.x + a, c1.centre.y);
            result.count = 1;
        }
        return result;
    }
    // Relative to the first centre, subtracting the circle equations leaves dx * x + dy * y = k;
    // putting y from it into the first circle gives the quadratic in x. Radii 5 and 5 with dx = 0
    // and dy = 8 give k = 32, x = 3 or -3 and y = 4. The count is that of solve_quadratic, which
    // returns one root for a negative discriminant too, so whether the rims meet is for
    // circles_intersect to tell.
    const float k = (dx * dx + dy * dy + r1_sq - r2_sq) * 0.5f;
    const QuadraticRoots roots = solve_quadratic(dx * dx + dy * dy, -2.f * k * dx, k * k - r1_sq * (dy * dy));
    for (int i = 0; i < roots.count; ++i) {
        const float x = roots.roots[i];
        result.points[i] = Point2F(c1.centre.x + x, c1.centre.y + (k - dx * x) / dy);
    }
    result.count = roots.count;
    return result;
}

Point2F project_on_line(const Point2F& p, const math::Line2F& line)
{
    const float d2 = math::length_sq(line.direction);
    if (!(d2 > 0.f))
        return line.point;
    // Dividing by the squared length lets the direction have any length but zero: for the
    // direction (2, 0) from the origin, (3, 5) gives the factor 6 / 4 and the foot (3, 0).
    return line.point + line.direction * (math::dot(p - line.point, line.direction) / d2);
}

PlanePoints line_circle_points(const CircleF& circle, const math::Line2F& line)
{
    PlanePoints result;
    const Point2F foot = project_on_line(circle.centre, line);
    const float d2 = math::length_sq(circle.centre - foot);
    const float r2 = circle.radius * circle.radius;
    if (r2 < d2)
        return result;
    if (r2 == d2) {
        result.points[0] = foot;
        result.count = 1;
        return result;
    }
    // Half the chord, by Pythagoras: radius 5 and a foot 3 from the centre give 4. The first point
    // is the one met first along the line's direction.
    const float k = std::sqrt(r2 - d2);
    const Vector2F u = line.unit_direction();
    result.points[0] = foot - u * k;
    result.points[1] = foot + u * k;
    result.count = 2;
    return result;
}

PlanePoints segment_circle_points(const CircleF& circle, const math::SegmentF& segment, float e)
{
    PlanePoints result = line_circle_points(circle, math::Line2F::through(segment));
    const Vector2F g = segment.direction();
    const float g2 = math::length_sq(g);
    auto on_segment = [&](const Point2F& p) {
        // The projection is not divided by the segment's length, so t runs from 0 to g2, and e is
        // measured on that scale: on a segment of length 10, e = 0.001 allows 0.0001 beyond either
        // end.
        const float t = math::dot(g, p - segment.start);
        return -e <= t && t <= g2 + e;
    };
    // The second point is judged first; if only it survives, it moves into slot 0, so the valid
    // points always come first.
    if (result.count == 2 && !on_segment(result.points[1]))
        result.count = 1;
    if (result.count > 0 && !on_segment(result.points[0])) {
        if (result.count == 2) {
            result.points[0] = result.points[1];
            result.count = 1;
        } else {
            result.count = 0;
        }
    }
    return result;
}

// The points lie on the perpendicular to P->O at the distance m from P, m the mean of the
// tangent length and the distance from P to the rim. They are near the tangent points,
// not on them; the arc that ends there ends at their projection onto the circle.
PlanePoints approach_points(const CircleF& circle, const Point2F& p)
{
    PlanePoints result;
    const float d2 = math::length_sq(circle.centre - p);
    const float r = circle.radius;
    const float r2 = r * r;
    if (r2 < d2) {
        const float d = std::sqrt(d2);
        const float t = std::sqrt(d2 - r2);
        // For r = 3 and d = 5 the tangent length t is 4, m is 3 and k is 2.4. The offset k to the
        // side is that of the true tangent point; only m differs, as the true point lies 3.2 along
        // the axis.
        const float m = (t - r + d) / 2.f;
        const float k = t * r / d;
        const Vector2F u = (circle.centre - p) / d;
        const Point2F b = p + u * m;
        result.points[0] = Point2F(b.x - k * u.y, b.y + k * u.x);
        result.points[1] = Point2F(b.x + k * u.y, b.y - k * u.x);
        result.count = 2;
    } else if (r2 == d2) {
        result.points[0] = p;
        result.count = 1;
    }
    return result;
}

CentredArc::CentredArc(const CircleF& circle, const Vector2F& v0, const Vector2F& v1, const Vector2F& dir)
    : m_circle(circle), m_v0(v0), m_v1(v1), m_dir(dir)
{
    // Only vectors off the circle are rescaled. A zero vector can't be, and the check below logs
    // it.
    if (!equal_with_epsilon(m_v0, m_circle.radius, on_circle_epsilon))
        set_length(m_v0, m_circle.radius);
    if (!equal_with_epsilon(m_v1, m_circle.radius, on_circle_epsilon))
        set_length(m_v1, m_circle.radius);
    check_on_circle();
}

void CentredArc::check_on_circle() const
{
    soft_check(equal_with_epsilon(m_v0, m_circle.radius, on_circle_epsilon),
               "equal_with_epsilon(m_v0, circle().radius(), eps)");
    soft_check(equal_with_epsilon(m_v1, m_circle.radius, on_circle_epsilon),
               "equal_with_epsilon(m_v1, circle().radius(), eps)");
}

// Equal ends mean no arc at all, so a full turn can't be expressed as one arc.
bool CentredArc::empty() const { return math::length_sq(m_v0 - m_v1) < touch_distance_sq; }

// The sign of the cross product of v0 and the direction: v0 = (1, 0) with direction (0, 1) gives
// 1, hence true.
bool CentredArc::ccw() const { return m_dir.y * m_v0.x - m_v0.y * m_dir.x > 0.f; }

// Unlike the constructor it doesn't rescale: the caller must pass a vector on the circle, and one
// that is off it is logged but kept.
void CentredArc::set_v1(const Vector2F& v)
{
    m_v1 = v;
    soft_check(equal_with_epsilon(m_v1, m_circle.radius, on_circle_epsilon),
               "equal_with_epsilon(m_v1, circle().radius(), eps)");
}

void CentredArc::collapse() { set_v1(m_v0); }

// Going from v0 in the direction dir, the points ahead of v0 (dir . v > 0) come first,
// their projection on v0 falling; behind it they rise again up to v0.
bool CentredArc::contains(const Vector2F& v) const
{
    check_on_circle();
    soft_check(equal_with_epsilon(v, m_circle.radius, on_circle_epsilon),
               "equal_with_epsilon(v, circle().radius(), eps)");
    // The start is tested before the end, so that in a collapsed arc, where both coincide, the
    // start still counts as inside.
    if (math::length_sq(m_v0 - v) <= same_point_distance_sq)
        return true;
    if (math::length_sq(m_v1 - v) <= same_point_distance_sq)
        return false;
    const bool v_ahead = math::dot(m_dir, v) > 0.f;
    const bool end_ahead = math::dot(m_dir, m_v1) > 0.f;
    // With v and the end in different halves, the half ahead is passed first: v is inside exactly
    // when it is the one ahead.
    if (v_ahead != end_ahead)
        return v_ahead;
    // For v0 = (1, 0), direction (0, 1) and end (0, 1), the point (0.6, 0.8) projects to 0.6,
    // before the end's 0, and is inside; (-0.6, 0.8) is past it.
    if (v_ahead)
        return math::dot(m_v0, m_v1) <= math::dot(m_v0, v);
    return math::dot(m_v0, v) <= math::dot(m_v0, m_v1);
}

// The circle itself is not mapped, so the rows should form a rotation or a mirroring; rescaling
// then only absorbs rounding. A mirroring also flips what ccw returns.
void CentredArc::transform(const Vector2F& row0, const Vector2F& row1)
{
    auto map = [&](const Vector2F& v) { return Vector2F(math::dot(row0, v), math::dot(row1, v)); };
    m_v0 = map(m_v0);
    m_v1 = map(m_v1);
    m_dir = map(m_dir);
    if (!equal_with_epsilon(m_v0, m_circle.radius, on_circle_epsilon))
        set_length(m_v0, m_circle.radius);
    if (!equal_with_epsilon(m_v1, m_circle.radius, on_circle_epsilon))
        set_length(m_v1, m_circle.radius);
    check_on_circle();
}

namespace {

// Cuts a piece running downward (p0 above p1) to the band low < y < high; a piece wholly
// outside it becomes empty.
void clip_arc_to_band(float r, float low, float high, Point2F& p0, Point2F& p1)
{
    // After this test a bound that cuts the piece lies between its two heights and so within the
    // radius, which keeps the roots below real. Their negative sign fits pieces from the half
    // where x <= 0.
    if (p0.y <= low || p1.y >= high) {
        p1 = p0;
        return;
    }
    if (p0.y > high)
        p0 = Point2F(-std::sqrt(r * r - high * high), high);
    if (p1.y < low)
        p1 = Point2F(-std::sqrt(r * r - low * low), low);
}

} // namespace

// Works on the half of the circle with x <= 0. With radius 5, span -4 to 0, band edge 4 and person
// radius 2, the pieces are (0, 5) to (-4, 3) and (-4, -3) to (0, -5); the band from 2 to 4 cuts
// the first to (-3, 4) to (-4, 3) and empties the second.
void arc_pieces_in_band(const CircleF& circle, float span_a, float span_b, float band_edge, float person_radius,
                        std::vector<CentredArc>& out)
{
    const float r = circle.radius;
    const float low = band_edge - person_radius;
    const float high = band_edge;
    // Besides skipping circles that miss the span or the band, this keeps m above -r, so the root
    // for t is real.
    if (!(span_a < 0.f && span_b > -r && band_edge > -r && low < r))
        return;
    const float m = std::min(0.f, span_b);
    const float t = std::sqrt(r * r - m * m);
    std::array<std::pair<Point2F, Point2F>, 2> pieces;
    int count = 0;
    if (span_a <= -r) {
        pieces[count++] = {Point2F(m, t), Point2F(m, -t)};
    } else {
        const float w = std::sqrt(r * r - span_a * span_a);
        pieces[count++] = {Point2F(m, t), Point2F(span_a, w)};
        pieces[count++] = {Point2F(span_a, -w), Point2F(m, -t)};
    }
    for (int i = 0; i < count; ++i) {
        auto [p0, p1] = pieces[i];
        clip_arc_to_band(r, low, high, p0, p1);
        if (math::length_sq(p0 - p1) < touch_distance_sq)
            continue;
        // The direction is taken from the start after clipping; it is p0 turned by a quarter, so
        // ccw holds for every arc added.
        out.emplace_back(circle, p0, p1, Vector2F(-p0.y, p0.x));
    }
}

} // namespace korvo::walk
