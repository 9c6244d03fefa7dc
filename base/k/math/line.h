#pragma once
// Lines (a point and a direction), segments and their intersections.
#include <algorithm>
#include <cmath>
#include <optional>

#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::math {

template <class T>
struct Segment {
    Vector2<T> start{};
    Vector2<T> end{};
    constexpr Vector2<T> direction() const { return end - start; }
    // The direction scaled to length 1; a segment of zero length gives the zero vector.
    Vector2<T> unit_direction() const
    {
        Vector2<T> d = direction();
        T l = std::sqrt(d.x * d.x + d.y * d.y);
        return l > T(0) ? Vector2<T>(d.x / l, d.y / l) : Vector2<T>();
    }
    // The box of the segment; one unit is added to its width and height, so that even
    // an axis-parallel segment has a box with room inside.
    constexpr Rect<T> box() const
    {
        T left = std::min(start.x, end.x);
        T top = std::min(start.y, end.y);
        T width = (end.x > start.x ? end.x - start.x : start.x - end.x) + T(1);
        T height = (end.y > start.y ? end.y - start.y : start.y - end.y) + T(1);
        return Rect<T>(left, top, left + width, top + height);
    }
    // The point of the segment nearest to p; the start for a segment of zero length.
    Vector2<T> closest_point(const Vector2<T>& p) const
    {
        Vector2<T> d = direction();
        T l2 = d.x * d.x + d.y * d.y;
        if (!(l2 > T(0)))
            return start;
        T t = ((p.x - start.x) * d.x + (p.y - start.y) * d.y) / l2;
        if (t <= T(0))
            return start;
        if (t >= T(1))
            return end;
        return start + d * t;
    }
    friend constexpr bool operator==(const Segment& a, const Segment& b) { return a.start == b.start && a.end == b.end; }
};

template <class T>
struct Line2 {
    Vector2<T> point{};
    Vector2<T> direction{};

    // The line through a segment: its start, and the direction start to end.
    static constexpr Line2 through(const Segment<T>& s) { return Line2{s.start, s.end - s.start}; }
    // The direction scaled to length 1 (the zero vector stays zero).
    Vector2<T> unit_direction() const
    {
        T l = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        return l > T(0) ? Vector2<T>(direction.x / l, direction.y / l) : Vector2<T>();
    }
};

using Line2F = Line2<float>;
using SegmentF = Segment<float>;

// Directions whose cross product is smaller than this count as parallel.
inline constexpr float parallel_epsilon = 0.000001f;

// Intersection of two infinite lines; false (out untouched) when they are parallel.
inline bool intersect_lines(const Line2F& a, const Line2F& b, Vector2F& out)
{
    const Vector2F& da = a.direction;
    const Vector2F& db = b.direction;
    float d = db.y * da.x - da.y * db.x;
    if (std::fabs(d) < parallel_epsilon)
        return false;
    float t = (da.x * (a.point.y - b.point.y) - da.y * (a.point.x - b.point.x)) / d;
    out = b.point + db * t;
    return true;
}

inline std::optional<Vector2F> intersect_lines(const Line2F& a, const Line2F& b)
{
    Vector2F p;
    if (!intersect_lines(a, b, p))
        return std::nullopt;
    return p;
}

// Whether two segments cross, their end points included. Segments of equal slope never
// cross, not even collinear ones that overlap: a wall lying along a line of sight or a
// path is met at its ends, which the callers test on their own. A segment of zero length
// crosses nothing.
inline bool segments_intersect(const SegmentF& a, const SegmentF& b)
{
    const float slope_a = (a.start.y - a.end.y) / (a.start.x - a.end.x);
    const float slope_b = (b.start.y - b.end.y) / (b.start.x - b.end.x);
    if (slope_a == slope_b)
        return false;
    const Vector2F da = a.end - a.start;
    const Vector2F db = b.end - b.start;
    const Vector2F w = a.start - b.start;
    const float den = cross(da, db);
    const float t = cross(db, w) / den;
    const float u = cross(da, w) / den;
    // NaN (a zero denominator over zero) fails every comparison, so it is no crossing.
    return t >= 0.f && t <= 1.f && u >= 0.f && u <= 1.f;
}

} // namespace korvo::math
