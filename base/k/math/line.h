#pragma once
// Lines (a point and a direction), segments and their intersections.
#include <optional>

#include "k/math/vector2.h"

namespace korvo::math {

template <class T>
struct Line2 {
    Vector2<T> point{};
    Vector2<T> direction{};
};

template <class T>
struct Segment {
    Vector2<T> start{};
    Vector2<T> end{};
    constexpr Vector2<T> direction() const { return end - start; }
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

// Whether two closed segments share a point (touching counts).
inline bool segments_intersect(const SegmentF& a, const SegmentF& b)
{
    auto side = [](const Vector2F& o, const Vector2F& p, const Vector2F& q) { return cross(p - o, q - o); };
    auto on_segment = [](const Vector2F& p, const Vector2F& q, const Vector2F& r) {
        return std::fmin(p.x, r.x) <= q.x && q.x <= std::fmax(p.x, r.x) && std::fmin(p.y, r.y) <= q.y &&
               q.y <= std::fmax(p.y, r.y);
    };
    float d1 = side(b.start, b.end, a.start);
    float d2 = side(b.start, b.end, a.end);
    float d3 = side(a.start, a.end, b.start);
    float d4 = side(a.start, a.end, b.end);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    if (d1 == 0 && on_segment(b.start, a.start, b.end)) return true;
    if (d2 == 0 && on_segment(b.start, a.end, b.end)) return true;
    if (d3 == 0 && on_segment(a.start, b.start, a.end)) return true;
    if (d4 == 0 && on_segment(a.start, b.end, a.end)) return true;
    return false;
}

} // namespace korvo::math
