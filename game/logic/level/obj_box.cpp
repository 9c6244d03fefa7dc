/*
 * Keeps the corners of an image quad in step with its angle, scale, size and pivot by recutting
 * the present quad, so that a perspective shape survives a change. The setters work out how much
 * the bounding box grows, scale_about_pivot() turns that into margins around the pivot, and
 * change_margins() finds the new corners, by plain interpolation for a rectangle and through
 * relative_pos() for a free quad. Corners are moved before the matching field is stored, because
 * the margins are computed from the old fields.
 */
#include "game/logic/level/obj_box.h"

#include <cmath>

#include "k/log.h"
#include "k/math/quad.h"

namespace korvo::game::logic {

using math::Line2F;
using math::Quad;

namespace {

float dist(const Point2F& a, const Point2F& b) { return math::length(a - b); }

// Where two lines meet, or false when they are parallel.
bool meet(const Line2F& a, const Line2F& b, Point2F& out) { return math::intersect_lines(a, b, out); }

// The direction keeps the length of the segment; it is not a unit vector.
Line2F line_through(const Point2F& from, const Point2F& to) { return Line2F{from, to - from}; }

// The line through p toward the vanishing point of the two edge lines (a0->a1, b0->b1);
// when the edges are parallel, the line parallel to the first.
Line2F toward_vanishing_point(const Point2F& p, const Point2F& a0, const Point2F& a1, const Point2F& b0,
                              const Point2F& b1)
{
    Point2F v;
    if (meet(line_through(a0, a1), line_through(b0, b1), v))
        return Line2F{p, v - p};
    return Line2F{p, a1 - a0};
}

Point2F affine(const ObjBox::Corners& c, const Point2F& rel)
{
    return c[0] + (c[1] - c[0]) * rel.x + (c[3] - c[0]) * rel.y;
}

} // namespace

// Clears the image adjustments and the inited flag too, so update_corners() refuses to work until
// a size and pivot are set again.
void ObjBox::reset() { *this = ObjBox(); }

bool operator==(const ObjBox& a, const ObjBox& b)
{
    return a.brightness == b.brightness && a.contrast == b.contrast && a.saturation == b.saturation &&
           a.hue_shift == b.hue_shift && a.alpha_factor == b.alpha_factor && a.extra == b.extra &&
           a.colourise == b.colourise && a.tint == b.tint && a.mirror_x == b.mirror_x && a.mirror_y == b.mirror_y &&
           a.m_angle == b.m_angle && a.m_scale == b.m_scale && a.m_corners == b.m_corners && a.m_size == b.m_size &&
           a.m_pivot == b.m_pivot && a.m_image_params_inited == b.m_image_params_inited;
}

bool ObjBox::is_rectangle(const Corners& c)
{
    // Opposite edges must match and so must the diagonals, each within 0.1. The diagonals are
    // needed: a rhombus with diagonals 6 and 8 has four edges of 5 and fails only on them.
    return std::fabs(dist(c[0], c[1]) - dist(c[2], c[3])) < 0.1f &&
           std::fabs(dist(c[0], c[3]) - dist(c[1], c[2])) < 0.1f &&
           std::fabs(dist(c[0], c[2]) - dist(c[1], c[3])) < 0.1f;
}

bool ObjBox::is_rectangle() const { return is_rectangle(m_corners); }

bool ObjBox::corners_valid(const Corners& c)
{
    // 0.25 is the square of the 0.5 limit, which saves the root. A NaN length would pass this
    // comparison, which is why change_margins() tests for finite corners first.
    for (int i = 0; i < 4; ++i)
        if (math::length_sq(c[(i + 1) % 4] - c[i]) < 0.25f)
            return false;
    return true;
}

// Turns the pivot's offset from the image centre and expresses it as a fraction of the rotated
// image's bounding box. For a 100 x 50 image, pivot (0,0) and a quarter turn, the offset (-50,-25)
// becomes (-25,50), the box is 50 x 100, and the result is (0,1). A centred pivot stays at
// (0.5,0.5) for every angle.
Point2F ObjBox::pivot_in_rotated(const Point2F& size, float a, const Point2F& p)
{
    if (a == 0.f)
        return p;
    float w = size.x, h = size.y;
    float dx = (p.x - 0.5f) * w, dy = (p.y - 0.5f) * h;
    float r = std::sqrt(dx * dx + dy * dy);
    // The angle is measured from the y axis, hence atan2(dx, dy) here and sin for x, cos for y
    // below.
    float b = a + std::atan2(dx, dy);
    float sa = std::sin(a), ca = std::cos(a);
    float bw = std::fabs(w * ca) + std::fabs(h * sa);
    float bh = std::fabs(h * ca) + std::fabs(w * sa);
    return Point2F(r * std::sin(b) / bw + 0.5f, r * std::cos(b) / bh + 0.5f);
}

bool ObjBox::extend_perspective(Corners& c)
{
    // The quad as the image of the unit square under a projective map; the new corners are
    // the images of (-1,-1), (2,-1), (2,2), (-1,2), i.e. the outer corners of the 3 x 3 grid
    // whose lines run through the vanishing points of the opposite edges.
    const Point2F& p0 = c[0];
    const Point2F& p1 = c[1];
    const Point2F& p2 = c[2];
    const Point2F& p3 = c[3];
    // Both sums are zero for a parallelogram; g and h are then zero and the map is affine.
    double sx = p0.x - p1.x + p2.x - p3.x, sy = p0.y - p1.y + p2.y - p3.y;
    double dx1 = p1.x - p2.x, dx2 = p3.x - p2.x, dy1 = p1.y - p2.y, dy2 = p3.y - p2.y;
    double g = 0, h = 0;
    double den = dx1 * dy2 - dx2 * dy1;
    // Zero when corners 1, 2 and 3 lie on one line, where g and h have no solution.
    if (std::fabs(den) < 1e-12)
        return false;
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
    double a = p1.x - p0.x + g * p1.x, b = p3.x - p0.x + h * p3.x;
    double d = p1.y - p0.y + g * p1.y, e = p3.y - p0.y + h * p3.y;
    auto map = [&](double u, double v, Point2F& out) {
        double w = g * u + h * v + 1.0;
        // A w of zero or less puts the point on or beyond the horizon of the perspective. Corners
        // (0,0), (4,0), (3,1), (1,1) give g = 0 and h = 1, so w is 0 at v = -1 and the extension
        // fails. The negated test also rejects NaN.
        if (!(w > 1e-9))
            return false;
        out = Point2F(static_cast<float>((a * u + b * v + p0.x) / w), static_cast<float>((d * u + e * v + p0.y) / w));
        return std::isfinite(out.x) && std::isfinite(out.y);
    };
    // Collected apart because p0..p3 refer into c; c is replaced only after every test has passed,
    // so a failure leaves it as it was.
    Corners n;
    if (!map(-1, -1, n[0]) || !map(2, -1, n[1]) || !map(2, 2, n[2]) || !map(-1, 2, n[3]))
        return false;
    // Orientation tests: each old edge and each new edge must turn the same way as its
    // neighbour, otherwise the grid does not exist (the quad is not convex enough).
    auto turn = [](const Corners& q, int i) {
        Point2F e0 = q[(i + 1) % 4] - q[i], e1 = q[(i + 2) % 4] - q[(i + 1) % 4];
        return math::sign(math::cross(e0, e1));
    };
    int s = turn(c, 0);
    if (s == 0)
        return false;
    for (int i = 0; i < 4; ++i)
        if (turn(c, i) != s || turn(n, i) != s)
            return false;
    c = n;
    return true;
}

Point2F ObjBox::relative_pos(const Corners& c, const Point2F& rel)
{
    if (is_rectangle(c))
        return affine(c, rel);
    float u = rel.x, v = rel.y;
    // Only logs: the search goes on and ends in a cell at the border nearest to the position.
    if (u <= -0.00001f || u >= 1.00001f || v < -0.00001f || v >= 1.00001f)
        soft_check_failed("Не поддержано для relative_pos за пределами [0,1]x[0,1]");

    // Perspective subdivision: halve the quad through its centre toward the vanishing
    // points until it is tiny, keeping the cell that holds (u, v).
    Corners q = c;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        // The search ends once the longest edge is shorter than 0.1, and the answer is the centre
        // of that last cell, so it is close to the exact point but not equal to it. The iteration
        // limit bounds the loop for quads that do not shrink.
        math::SegmentF longest = Quad::edge(q.data(), Quad::longest_edge(q.data()));
        if (math::length_sq(longest.direction()) < 0.01f)
            break;
        Point2F centre;
        if (!Quad::center(q.data(), centre))
            break;
        float cu = (u0 + u1) * 0.5f, cv = (v0 + v1) * 0.5f;
        Line2F across = toward_vanishing_point(centre, q[0], q[1], q[3], q[2]); // cuts edges 3 and 1
        Line2F down = toward_vanishing_point(centre, q[0], q[3], q[1], q[2]);   // cuts edges 0 and 2
        Point2F left, right, top, bottom;
        if (!meet(across, line_through(q[0], q[3]), left) || !meet(across, line_through(q[1], q[2]), right) ||
            !meet(down, line_through(q[0], q[1]), top) || !meet(down, line_through(q[3], q[2]), bottom))
            break;
        // A position on the midline belongs to the right or lower cell. For (0.3, 0.6) the first
        // step keeps u 0..0.5 and v 0.5..1, the second u 0.25..0.5 and v 0.5..0.75. Each new cell
        // lists its corners in the same order as the old one, so the edge pairs above stay valid.
        bool go_right = !(u < cu), go_down = !(v < cv);
        if (!go_right && !go_down)
            q = {q[0], top, centre, left};
        else if (go_right && !go_down)
            q = {top, q[1], right, centre};
        else if (go_right && go_down)
            q = {centre, right, q[2], bottom};
        else
            q = {left, centre, bottom, q[3]};
        (go_right ? u0 : u1) = cu;
        (go_down ? v0 : v1) = cv;
    }
    Point2F centre = q[0];
    Quad::center(q.data(), centre);
    return centre;
}

Point2F ObjBox::relative_pos(const Point2F& rel) const { return relative_pos(m_corners, rel); }

Point2F ObjBox::transform_point(const Point2F& r, const Point2F& s) const
{
    // The quad frames the rotated image, so a point of the unrotated image is first converted to a
    // fraction of that frame.
    return relative_pos(pivot_in_rotated(s, m_angle, r));
}

bool ObjBox::change_margins(Margins a, const Margins& b)
{
    Corners q = m_corners;
    bool rect = is_rectangle(q);
    // A free quad cannot be read outside 0..1, so it is enlarged until the wanted margins fit.
    // Each extension adds one present width per side, in original units 1, then 3, then 9. With
    // a.left 0.5 and b.left 2, the left margin goes 1.5, 4.5 and stops. A rectangle extrapolates
    // and needs none of this.
    if (!rect) {
        float k = 1;
        while (b.left > a.left || b.right > a.right || b.top > a.top || b.bottom > a.bottom) {
            if (!extend_perspective(q))
                return false;
            a.left += k;
            a.right += k;
            a.top += k;
            a.bottom += k;
            k *= 3;
        }
    }
    // The wanted edges as fractions of the possibly enlarged quad. For a rectangle with margins
    // 0.5 and 0.5 going to 1 and 1, x0 is -0.5 and x1 is 1.5, twice the width.
    float x0 = (a.left - b.left) / (a.left + a.right);
    float x1 = 1 - (a.right - b.right) / (a.left + a.right);
    float y0 = (a.top - b.top) / (a.top + a.bottom);
    float y1 = 1 - (a.bottom - b.bottom) / (a.top + a.bottom);
    const Point2F rel[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Corners n;
    for (int i = 0; i < 4; ++i)
        n[i] = rect ? affine(q, rel[i]) : relative_pos(q, rel[i]);
    for (const Point2F& p : n)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
    if (!corners_valid(n))
        return false;
    // Stored last, so a false result leaves the box untouched.
    m_corners = n;
    return true;
}

bool ObjBox::scale_about_pivot(float kx, float ky, const Point2F& q)
{
    // Margins a describe the present quad and add up to 1 per axis; b add up to kx and ky, split
    // by q. The fields read here must still hold the values the corners were made for.
    Point2F p = pivot_in_rotated(m_size, m_angle, m_pivot);
    Margins a{p.x, 1 - p.x, p.y, 1 - p.y};
    Margins b{kx * q.x, kx * (1 - q.x), ky * q.y, ky * (1 - q.y)};
    return change_margins(a, b);
}

bool ObjBox::set_scale(float k)
{
    if (k == m_scale)
        return true;
    ::korvo::default_info_channel.entry() << "set_scale(" << k << ")" << std::endl;
    // The corners already include the old scale, so only the ratio is applied: from 2 to 3 it is
    // 1.5. A scale that would leave an edge under 0.5, such as 0, is refused by change_margins()
    // and the old scale stays.
    float f = k / m_scale;
    if (!std::isfinite(f))
        return false;
    if (!scale_about_pivot(f, f, pivot_in_rotated(m_size, m_angle, m_pivot)))
        return false;
    m_scale = k;
    return true;
}

bool ObjBox::set_angle(float a)
{
    float a0 = m_angle;
    if (a == a0)
        return true;
    float w = m_size.x, h = m_size.y;
    float s = std::sin(a), c = std::cos(a), s0 = std::sin(a0), c0 = std::cos(a0);
    // New bounding box size over the old one; the scale cancels out. A 100 x 50 image going from 0
    // to a quarter turn gives kx 0.5 and ky 2. A zero size gives a non-finite ratio and is
    // refused.
    float kx = (std::fabs(h * s) + std::fabs(w * c)) / (std::fabs(w * c0) + std::fabs(h * s0));
    float ky = (std::fabs(w * s) + std::fabs(h * c)) / (std::fabs(h * c0) + std::fabs(w * s0));
    if (!std::isfinite(kx) || !std::isfinite(ky))
        return false;
    if (!scale_about_pivot(kx, ky, pivot_in_rotated(m_size, a0, m_pivot)))
        return false;
    m_angle = a;
    return true;
}

void ObjBox::set_size_pivot(const Point2F& s, const Point2F& p)
{
    // Set even when nothing else changes, because update_corners() requires it.
    m_image_params_inited = true;
    if (s != m_size || p != m_pivot) {
        float w = m_size.x, h = m_size.y;
        float sn = std::sin(m_angle), cs = std::cos(m_angle);
        float kx = (std::fabs(s.y * sn) + std::fabs(s.x * cs)) / (std::fabs(h * sn) + std::fabs(w * cs));
        float ky = (std::fabs(s.x * sn) + std::fabs(s.y * cs)) / (std::fabs(w * sn) + std::fabs(h * cs));
        Point2F q = pivot_in_rotated(s, m_angle, p);
        bool scaled = std::isfinite(kx) && std::isfinite(ky) && scale_about_pivot(kx, ky, q);
        // When the new size cannot be applied, the box keeps its size and is only shifted for the
        // new pivot. Size and pivot are stored below in either case.
        if (!scaled)
            scale_about_pivot(1, 1, pivot_in_rotated(m_size, m_angle, p));
        m_size = s;
        m_pivot = p;
    }
}

void ObjBox::update_corners()
{
    if (!m_image_params_inited) {
        soft_check_failed("m_image_params_inited");
        return;
    }
    // The scale must return to 1 together with the corners: if it stayed at 2, a following
    // set_scale(2) would return early and leave the quad at scale 1.
    m_scale = 1;
    m_corners = plain_corners(m_size, m_pivot);
}

Line2F ObjBox::edge_line(int i) const
{
    auto pair = Quad::edge_corners(i);
    return line_through(m_corners[pair.second], m_corners[pair.first]);
}

// Distances count along the direction from the second corner to the first, so the edge grows by d1
// - d2: stretching by d adds 2d, sliding keeps the length.
void ObjBox::move_edge_corners(int i, float d1, float d2)
{
    auto pair = Quad::edge_corners(i);
    Point2F& first = m_corners[pair.first];
    Point2F& second = m_corners[pair.second];
    Point2F dir = first - second;
    float len = math::length(dir);
    if (!(len > 0.f))
        return;
    Point2F e = dir / len;

    // Shrinking stops at length 0.5, with both moves reduced in proportion. For length 4 and moves
    // -3 and 3, f is 3.5 / 6 and the moves become -1.75 and 1.75. The first test keeps a pure
    // slide away from the division.
    if (std::fabs(d1 - d2) > 0.000001f && len + (d1 - d2) < 0.5f) {
        float f = (0.5f - len) / (d1 - d2);
        d1 *= f;
        d2 *= f;
    }

    Point2F v;
    // The crossing with the opposite edge's line is a point the corners must not slide through, or
    // the quad would fold over. Parallel edges have no such point and set no limit.
    if (meet(edge_line(i), edge_line((i + 2) % 4), v)) {
        float s1 = math::dot(v - first, e), s2 = math::dot(v - second, e);
        bool first_nearer = std::fabs(s1) < std::fabs(s2);
        float& dn = first_nearer ? d1 : d2;
        float& d_o = first_nearer ? d2 : d1;
        float sn = first_nearer ? s1 : s2;
        float so = first_nearer ? s2 : s1;
        // The nearer corner stops 1 short of the crossing: at distance 5, a move of 7 becomes 4.
        // Moves away from it are not limited.
        if (math::sign(dn) == math::sign(sn) && std::fabs(dn) > std::fabs(sn) - 1) {
            dn = math::sign(sn) * (std::fabs(sn) - 1);
            if (std::fabs(so) < 1)
                d_o = math::sign(so) * (std::fabs(so) - 2);
            else
                so = math::sign(so) * (std::fabs(so) - 1);
        }
        if (math::sign(d_o) == math::sign(so) && std::fabs(d_o) > std::fabs(so) - 1)
            d_o = math::sign(so) * (std::fabs(so) - 1);
    }
    // The direction was taken before either corner moved, so both stay on the original edge line.
    first += e * d1;
    second += e * d2;
}

} // namespace korvo::game::logic
