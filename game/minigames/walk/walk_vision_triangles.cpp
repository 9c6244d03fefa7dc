/*
 * Builds the triangles that cover a vision sector and leave out what the walls hide. The sector's
 * rectangle starts as three triangles around the apex; each nearby wall then shortens, splits or
 * removes them, and the result gets texture coordinates and is sorted and stitched. All steps work
 * on one static store. Until stitching, vertex 0 of a triangle is the apex and vertices 1 and 2
 * follow in growing angle, which the clipping and the sorting depend on.
 */
#include "game/minigames/walk/walk_vision_triangles.h"

#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvo::walk {

namespace {

using math::Point2F;
using math::Vector2F;

constexpr float pi_f = 3.1415927f;
constexpr float two_pi_f = 6.2831855f;
// The tolerances are not interchangeable: this one is compared with cross and dot products,
// degenerate_eps is a length that gets squared, and inside_eps is compared with products of two
// cross products.
constexpr float on_segment_eps = 0.001f;
constexpr float degenerate_eps = 0.1f;
constexpr float inside_eps = 1e-5f;

struct Store {
    VisionTriangle triangles[vision_triangles_max];
    int count = 0;
    // Slots to drop after the current wall, in ascending order. Each slot is clipped once per wall
    // and so listed at most once, which keeps the list within its array.
    int removal[vision_triangles_max];
    int removal_count = 0;
};

Store& store()
{
    static Store s;
    return s;
}

Point2F pixel(const fw::TriVertex& v) { return {v.x, v.y}; }

// u and v are left unset; they are computed from the final positions, so cutting a triangle needs
// no interpolation of them.
fw::TriVertex vertex_at(const Point2F& p, std::uint32_t colour)
{
    fw::TriVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = 0;
    v.rhw = 1;
    v.color = colour;
    return v;
}

float wrapped_angle(const Point2F& from, const Point2F& to)
{
    float a = std::atan2(to.y - from.y, to.x - from.x);
    a = std::fmod(a, two_pi_f);
    if (a < 0)
        a += two_pi_f;
    // A tiny negative angle plus a full turn can round to the full turn itself; this keeps the
    // result below it.
    if (a >= two_pi_f)
        a = 0;
    return a;
}

// Whether the way from X to Y runs toward growing angles, seen from the apex.
bool angular_direction(float ax, float ay)
{
    const float d = ay - ax;
    // From 6.1 to 0.2 the difference is -5.9, negative but over half a turn, so the way runs
    // through zero toward growing angles.
    return (d >= 0) != (std::fabs(d) > pi_f);
}

float squared(const Vector2F& v) { return dot(v, v); }

bool is_point_on_segment(const Point2F& p, const Point2F& a, const Point2F& b, float eps)
{
    const Vector2F ap = p - a, ab = b - a;
    const float along = dot(ap, ab);
    // The cross product is the distance from the line times the segment's length, so the allowed
    // distance shrinks as the segment grows: 0.00001 for a length of 100.
    return std::fabs(cross(ap, ab)) <= eps && -eps <= along && along <= squared(ab) + eps;
}

bool check_point_inside_triangle(const Point2F& a, const Point2F& b, const Point2F& c, const Point2F& p)
{
    const float c1 = cross(b - a, p - a), c2 = cross(c - b, p - b), c3 = cross(a - c, p - c);
    // Inside, the three cross products share one sign, whichever way the triangle winds. Comparing
    // with a small negative number also admits points on an edge.
    return c2 * c1 > -inside_eps && c2 * c3 > -inside_eps && c1 * c3 > -inside_eps;
}

// Whether p lies in the triangle, and where the ray from the apex through p meets the
// far edge.
bool is_point_inside_triangle(const VisionTriangle& t, const Point2F& p, Point2F& on_far_edge)
{
    const Point2F a = pixel(t[0]), b = pixel(t[1]), c = pixel(t[2]);
    // The edges are tried first because there the far point is known without an intersection: the
    // end of the side, or p itself on the far edge.
    if (is_point_on_segment(p, a, b, on_segment_eps)) {
        on_far_edge = b;
        return true;
    }
    if (is_point_on_segment(p, a, c, on_segment_eps)) {
        on_far_edge = c;
        return true;
    }
    if (is_point_on_segment(p, b, c, on_segment_eps)) {
        on_far_edge = p;
        return true;
    }
    if (!check_point_inside_triangle(a, b, c, p))
        return false;
    if (std::fabs(cross(p - a, b - c)) <= FLT_EPSILON)
        soft_check_failed("abs(cross(p - get_pixel(triangle[0]), get_pixel(triangle[1]) - get_pixel(triangle[2]))) > "
                          "FLT_EPSILON");
    if (!math::intersect_lines(math::Line2F{a, p - a}, math::Line2F{b, c - b}, on_far_edge)) {
        soft_check_failed("is_point_inside_triangle: check_point_inside_triangle == true && intersect == false");
        return false;
    }
    return true;
}

bool is_degenerate_triangle(const Point2F& a, const Point2F& b, const Point2F& c, float eps)
{
    const float eps2 = eps * eps;
    if (squared(b - a) < eps2 || squared(c - a) < eps2 || squared(c - b) < eps2)
        return true;
    // The cross product is twice the area, so slivers with long sides are caught too.
    return std::fabs(cross(b - a, c - a)) < eps2;
}

void add_triangle(const fw::TriVertex& a, const fw::TriVertex& b, const fw::TriVertex& c)
{
    Store& s = store();
    // count never exceeds the array; when the store is full the new piece is lost and the existing
    // ones stay valid.
    if (s.count >= vision_triangles_max) {
        soft_check_failed("\xd2\xf0\xe5\xf3\xe3\xee\xeb\xfc\xed\xe8\xea\xee\xe2 \xef\xee\xed\xe0\xe4\xee\xe1\xe8\xeb"
                          "\xee\xf1\xfc \xe1\xee\xeb\xfc\xf8\xe5 \xf7\xe5\xec g_triangles_num_max = ",
                          vision_triangles_max);
        return;
    }
    s.triangles[s.count][0] = a;
    s.triangles[s.count][1] = b;
    s.triangles[s.count][2] = c;
    ++s.count;
}

void make_triangle(const Point2F& a, const Point2F& b, const Point2F& c, std::uint32_t colour)
{
    if (!is_degenerate_triangle(a, b, c, degenerate_eps))
        add_triangle(vertex_at(a, colour), vertex_at(b, colour), vertex_at(c, colour));
}

bool line_intersection(const Point2F& p, const Point2F& q, const Point2F& a, const Point2F& b, Point2F& out)
{
    if (math::intersect_lines(math::Line2F{p, q - p}, math::Line2F{a, b - a}, out))
        return true;
    soft_check_failed("ok");
    return false;
}

// Leaves in the triangle (and in the triangles it appends) only what the wall does not
// hide from the apex.
void clip_triangle(int index, Point2F p, Point2F q, std::uint32_t colour)
{
    Store& s = store();
    VisionTriangle& t = s.triangles[index];
    const Point2F a = pixel(t[0]), b = pixel(t[1]), c = pixel(t[2]);
    const float ab = wrapped_angle(a, b), ac = wrapped_angle(a, c);
    const float ap = wrapped_angle(a, p), aq = wrapped_angle(a, q);
    // Makes p the wall end met first on the way from b to c; the steps below must run in that
    // order.
    if (angular_direction(ab, ac) != angular_direction(ap, aq))
        std::swap(p, q);
    const math::SegmentF wall{p, q};
    Point2F b2 = b, c2 = c;
    bool changed = false;
    // The wall comes in across the first side, so the view there ends at the crossing instead of
    // at b.
    if (math::segments_intersect(wall, {a, b})) {
        line_intersection(p, q, a, b, b2);
        changed = true;
    }
    Point2F far_point;
    if (is_point_inside_triangle(t, p, far_point)) {
        changed = true;
        // Up to the ray through p nothing is hidden, so this piece keeps its full depth; from p on
        // the wall is the limit.
        if (!is_degenerate_triangle(a, b2, far_point, degenerate_eps))
            add_triangle(vertex_at(a, colour), vertex_at(b2, colour), vertex_at(far_point, colour));
        b2 = p;
    }
    // The wall passes through the far edge, either entering or leaving the triangle, so the limit
    // changes at x and the piece before it is closed.
    if (math::segments_intersect(wall, {b, c})) {
        changed = true;
        Point2F x;
        if (line_intersection(p, q, b, c, x)) {
            make_triangle(a, b2, x, colour);
            b2 = x;
        }
    }
    // The stored triangle may have moved in the store's array only by appending, which
    // leaves its slot in place.
    VisionTriangle& stored = s.triangles[index];
    // The slot still holds the uncut triangle, as its vertices are written only after the last
    // test. Past q the view reaches the far edge again.
    if (is_point_inside_triangle(stored, q, far_point)) {
        changed = true;
        make_triangle(a, b2, q, colour);
        b2 = far_point;
    }
    bool update = changed;
    if (math::segments_intersect(wall, {a, c})) {
        line_intersection(p, q, a, c, c2);
        update = true;
    }
    if (!update)
        return;
    stored[1].x = b2.x;
    stored[1].y = b2.y;
    stored[2].x = c2.x;
    stored[2].y = c2.y;
    // Only noted here: removing at once would move another triangle into this slot while the
    // caller is still going through the slots by index.
    if (is_degenerate_triangle(a, b2, c2, degenerate_eps))
        s.removal[s.removal_count++] = index;
}

void remove_listed()
{
    Store& s = store();
    // Going from the highest slot down means the last triangle, moved into the gap, is never one
    // still waiting for removal. With 5 triangles and slots 1 and 4 listed, 4 is cut off first and
    // then triangle 3 moves into 1. The fan's order is lost, which the later sort restores.
    for (int i = s.removal_count - 1; i >= 0; --i) {
        const int index = s.removal[i];
        if (index != s.count - 1)
            std::copy(std::begin(s.triangles[s.count - 1]), std::end(s.triangles[s.count - 1]),
                      std::begin(s.triangles[index]));
        --s.count;
    }
}

bool boxes_overlap(const math::SegmentF& wall, float min_x, float min_y, float max_x, float max_y)
{
    const float left = std::min(wall.start.x, wall.end.x), right = std::max(wall.start.x, wall.end.x);
    const float top = std::min(wall.start.y, wall.end.y), bottom = std::max(wall.start.y, wall.end.y);
    // The box around a turned rectangle is larger than the rectangle, so this is only a quick
    // rejection; a wall that passes but touches no triangle changes nothing in clip_triangle.
    return left < max_x && right > min_x && top < max_y && bottom > min_y;
}

void set_texture_coordinates(const VisionSector& sector, const Vector2F& f, const Vector2F& n)
{
    Store& s = store();
    for (int i = 0; i < s.count; ++i)
        for (fw::TriVertex& v : s.triangles[i]) {
            const Vector2F d = pixel(v) - sector.apex;
            // Undoes the corner mapping of the build: the apex gets (0.5, 1), the middle of the
            // image's bottom edge. In a sector 80 wide and 100 high, a point 25 ahead and 20 along
            // n gets (0.75, 0.75). The clamp takes off rounding at the borders.
            v.u = std::clamp(0.5f + dot(d, n) / sector.width, 0.f, 1.f);
            v.v = std::clamp(1.f - dot(d, f) / sector.height, 0.f, 1.f);
        }
}

float triangle_angle(const VisionTriangle& t) { return wrapped_angle(pixel(t[0]), pixel(t[1])); }

bool comes_first(const VisionTriangle& l, const VisionTriangle& r)
{
    const float e = triangle_angle(r) - triangle_angle(l);
    // Works across the zero angle because the fan's starting angles span less than half a turn:
    // 6.1 comes before 0.2, as their difference is -5.9.
    return std::fabs(e) <= pi_f ? e > 0 : e < 0;
}

// Sorts the fan by angle and makes neighbours share their boundary vertex, so the drawn
// fan has no cracks: the farther of two vertices on one ray gets a triangle of its own.
void stitch_triangles()
{
    Store& s = store();
    // A fan holds a few triangles: an insertion sort, swapping whole triangles in place.
    for (int i = 1; i < s.count; ++i)
        for (int j = i; j > 0 && comes_first(s.triangles[j], s.triangles[j - 1]); --j)
            std::swap_ranges(std::begin(s.triangles[j]), std::end(s.triangles[j]), std::begin(s.triangles[j - 1]));
    // Fixed before the loop because the fillers appended below lie past the sorted fan and do not
    // start at the apex.
    const int present = s.count;
    for (int i = 0; i + 1 < present; ++i) {
        VisionTriangle& left = s.triangles[i];
        VisionTriangle& right = s.triangles[i + 1];
        // Copies, since one of the two stored vertices is overwritten before the filler uses its
        // old value.
        const fw::TriVertex x = left[2], y = right[1];
        if (x.x == y.x && x.y == y.y)
            continue;
        const Point2F a = pixel(left[0]);
        if (squared(pixel(y) - a) < squared(pixel(x) - a)) {
            // With y at distance 50 and x at 100 on the same ray, the left triangle is split at y:
            // the part up to y stays in its slot and the rest becomes the filler, so the covered
            // area is unchanged.
            left[2] = y;
            if (s.count < vision_triangles_max)
                add_triangle(left[1], y, x);
        } else {
            right[1] = x;
            if (s.count < vision_triangles_max)
                add_triangle(x, right[2], y);
        }
    }
}

} // namespace

std::span<const VisionTriangle> build_vision_triangles(const VisionSector& sector,
                                                       std::span<const math::SegmentF> sight_blocking_walls)
{
    Store& s = store();
    s.count = 0;
    const Vector2F f{std::cos(sector.angle), std::sin(sector.angle)};
    const Vector2F n{-f.y, f.x};
    // Takes image coordinates, with v = 1 on the apex's edge and v = 0 at full height. For angle
    // 0, apex (0, 0), width 80 and height 100, corner(0, 1) is (0, -40) and corner(1, 0) is (100,
    // 40).
    auto corner = [&](float u, float v) {
        return sector.apex + f * (sector.height * (1 - v)) + n * (sector.width * (u - 0.5f));
    };
    const Point2F c01 = corner(0, 1), c00 = corner(0, 0), c10 = corner(1, 0), c11 = corner(1, 1);
    const fw::TriVertex apex = vertex_at(sector.apex, sector.colour);
    add_triangle(apex, vertex_at(c01, sector.colour), vertex_at(c00, sector.colour));
    add_triangle(apex, vertex_at(c00, sector.colour), vertex_at(c10, sector.colour));
    add_triangle(apex, vertex_at(c10, sector.colour), vertex_at(c11, sector.colour));
    const float min_x = std::min({c01.x, c00.x, c10.x, c11.x}), max_x = std::max({c01.x, c00.x, c10.x, c11.x});
    const float min_y = std::min({c01.y, c00.y, c10.y, c11.y}), max_y = std::max({c01.y, c00.y, c10.y, c11.y});
    {
        const ProfileScope cycle_scope("cycle for segments");
        for (const math::SegmentF& wall : sight_blocking_walls) {
            if (!boxes_overlap(wall, min_x, min_y, max_x, max_y))
                continue;
            const ProfileScope wall_scope("segment intersect triangles");
            s.removal_count = 0;
            // Pieces appended for this wall are already cut by it, so only the triangles present
            // before it are visited; the next wall visits them all.
            const int noted = s.count;
            for (int i = 0; i < noted; ++i)
                clip_triangle(i, wall.start, wall.end, sector.colour);
            remove_listed();
        }
    }
    // Has to come before the stitching, which copies whole vertices, texture coordinates included,
    // into neighbours and fillers.
    set_texture_coordinates(sector, f, n);
    stitch_triangles();
    return {s.triangles, static_cast<std::size_t>(s.count)};
}

} // namespace korvo::walk
