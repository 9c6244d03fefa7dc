#pragma once
// Plane geometry beneath the walk's collision tests, in single precision at every step:
// tolerances, circle and line meeting points, and the centred arc that the arc tests cut.
#include "k/math/circle.h"
#include "k/math/line.h"
#include "k/math/vector2.h"

#include <array>
#include <vector>

namespace korvo::walk {

// One turn and half a turn, as the walk's headings use them in single precision.
inline constexpr float two_pi = 6.2831855f;
inline constexpr float pi = 3.1415927f;

// Distances are compared as squares: 0.001 squared is how near counts as touching,
// 0.0005 squared how near two points on an arc count as the same point.
inline constexpr float touch_distance = 0.001f;
inline constexpr float touch_distance_sq = 1.0000001e-6f;
inline constexpr float same_point_distance_sq = 2.5000003e-7f;
// How far a vector that should lie on a circle may be off its radius.
inline constexpr float on_circle_epsilon = 0.00001f;

// Up to two points; for circle_circle_points the count -1 means "the same circle".
struct PlanePoints {
    std::array<math::Point2F, 2> points{};
    int count = 0;
};

struct QuadraticRoots {
    std::array<float, 2> roots{};
    int count = 0;
};

// (r - e)^2 <= |v|^2 <= (r + e)^2.
bool equal_with_epsilon(const math::Vector2F& v, float r, float e);
// Scales v to the length unless it already has it; a zero vector stays zero.
void set_length(math::Vector2F& v, float length);
// Both roots when the discriminant is not negative; otherwise the one root -b / 2a.
QuadraticRoots solve_quadratic(float a, float b, float c);
// Whether the rims of two circles meet (one inside the other does not count).
bool circles_intersect(const math::CircleF& c1, const math::CircleF& c2);
PlanePoints circle_circle_points(const math::CircleF& c1, const math::CircleF& c2);
// The foot of p on the line; the line's point when its direction is zero.
math::Point2F project_on_line(const math::Point2F& p, const math::Line2F& line);
PlanePoints line_circle_points(const math::CircleF& circle, const math::Line2F& line);
// The line points of the segment's line that lie on the segment, widened by e along it.
PlanePoints segment_circle_points(const math::CircleF& circle, const math::SegmentF& segment, float e);
// The two points where the lines from p touch the circle (close to them: see the source).
PlanePoints approach_points(const math::CircleF& circle, const math::Point2F& p);

// An arc of a circle given by its start and end relative to the centre and the direction
// of travel at the start, which decides the way around. Start and end always lie on the
// circle (within on_circle_epsilon): every operation that sets them checks it.
class CentredArc {
public:
    CentredArc(const math::CircleF& circle, const math::Vector2F& v0, const math::Vector2F& v1,
               const math::Vector2F& dir);

    const math::CircleF& circle() const { return m_circle; }
    const math::Vector2F& v0() const { return m_v0; }
    const math::Vector2F& v1() const { return m_v1; }
    const math::Vector2F& dir() const { return m_dir; }

    bool empty() const;
    // Whether the arc runs counter-clockwise in the walk's frame (y grows downward).
    bool ccw() const;
    void set_v1(const math::Vector2F& v);
    // The arc shrinks to its start.
    void collapse();
    // Whether v (relative to the centre) lies on the arc: its start counts as inside,
    // its end as outside.
    bool contains(const math::Vector2F& v) const;
    // Maps the start, end and direction by the two rows of a 2x2 matrix.
    void transform(const math::Vector2F& row0, const math::Vector2F& row1);

private:
    void check_on_circle() const;

    math::CircleF m_circle;
    math::Vector2F m_v0;
    math::Vector2F m_v1;
    math::Vector2F m_dir;
};

// The pieces of a circle (centre at the local origin, the given circle's radius) that lie
// in the band low = band_edge - person_radius < y < band_edge over the span [span_a,
// span_b] of x, each as an arc of the given circle; empty pieces are left out. They are
// appended to out.
void arc_pieces_in_band(const math::CircleF& circle, float span_a, float span_b, float band_edge,
                        float person_radius, std::vector<CentredArc>& out);

} // namespace korvo::walk
