#include "engine/gui/raster_geometry.h"

#include "imaging/images/memory_image.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace korvo::engine::raster {

namespace {

// The work is done in double: coverage pieces of neighbouring triangles then add up to
// the whole to far below what an 8-bit channel shows.
struct P {
    double x, y;
};

constexpr double close_vertex_distance_sq = 1e-8;

double cross(const P& o, const P& a, const P& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The fan from the first vertex, each triangle's area unsigned.
double fan_area(const P* v, int n)
{
    double twice = 0;
    for (int i = 1; i + 1 < n; ++i)
        twice += std::fabs(cross(v[0], v[i], v[i + 1]));
    return twice * 0.5;
}

// Keeps the side of the line x = c (axis 0) or y = c (axis 1) where the coordinate is
// at least c (keep_greater) or at most c. The crossing of every edge that changes side
// follows its first vertex; vertices closer to their successor than a hair are dropped.
// out holds 2 n vertices.
int clip(const P* in, int n, P* out, int axis, double c, bool keep_greater)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const P& g = in[i];
        const P& h = in[i + 1 < n ? i + 1 : 0];
        const double gv = axis == 0 ? g.x : g.y, hv = axis == 0 ? h.x : h.y;
        const bool g_in = keep_greater ? gv >= c : gv <= c;
        const bool h_in = keep_greater ? hv >= c : hv <= c;
        if (g_in)
            out[m++] = g;
        if (g_in != h_in) {
            const double t = (c - gv) / (hv - gv); // the sides differ, so hv != gv
            out[m++] = axis == 0 ? P{c, g.y + t * (h.y - g.y)} : P{g.x + t * (h.x - g.x), c};
        }
    }
    int kept = 0;
    for (int i = 0; i < m; ++i) {
        const P& a = out[i];
        const P& b = out[i + 1 < m ? i + 1 : 0];
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (m < 2 || dx * dx + dy * dy >= close_vertex_distance_sq)
            out[kept++] = a;
    }
    return kept;
}

struct Box {
    double left, top, right, bottom;
};

Box bounds_of(const P* v, int n)
{
    Box b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, v[i].x);
        b.top = std::min(b.top, v[i].y);
        b.right = std::max(b.right, v[i].x);
        b.bottom = std::max(b.bottom, v[i].y);
    }
    return b;
}

// The part of the polygon inside the pixel square at (x, y): the polygon itself, or
// what is left in a or b (2 n + 8 vertices each); planes the polygon lies wholly
// inside are not clipped. Fewer than 3 vertices mean no area.
struct Piece {
    const P* v = nullptr;
    int n = 0;
};

Piece clip_to_pixel(const P* poly, int n, const Box& box, double x, double y, P* a, P* b)
{
    if (n < 3 || box.right <= x || box.left >= x + 1 || box.bottom <= y || box.top >= y + 1)
        return {};
    if (box.left >= x && box.right <= x + 1 && box.top >= y && box.bottom <= y + 1)
        return {poly, n};
    const P* in = poly;
    P* out = a;
    int m = n;
    auto step = [&](int axis, double c, bool keep_greater) {
        if (m <= 2)
            return;
        m = clip(in, m, out, axis, c, keep_greater);
        in = out;
        out = out == a ? b : a;
    };
    if (box.left < x)
        step(0, x, true);
    if (box.right > x + 1)
        step(0, x + 1, false);
    if (box.top < y)
        step(1, y, true);
    if (box.bottom > y + 1)
        step(1, y + 1, false);
    return m > 2 ? Piece{in, m} : Piece{};
}

double coverage(const P* poly, int n, const Box& box, double x, double y, P* a, P* b)
{
    const Piece piece = clip_to_pixel(poly, n, box, x, y, a, b);
    return piece.n > 2 ? fan_area(piece.v, piece.n) : 0.0;
}

// Whether the whole pixel square lies inside the convex polygon of the given turning
// sign (+1 or -1).
bool pixel_inside(const P* poly, int n, double sign, double x, double y)
{
    const P corners[4] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    for (int i = 0; i < n; ++i) {
        const P& s = poly[i];
        const P& e = poly[i + 1 < n ? i + 1 : 0];
        for (const P& c : corners)
            if (cross(s, e, c) * sign < 0)
                return false;
    }
    return true;
}

// +1 or -1 when the polygon turns one way throughout, 0 when it is not convex or flat.
double convex_sign(const P* poly, int n)
{
    double sign = 0;
    for (int i = 0; i < n; ++i) {
        const double c = cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]);
        if (c == 0)
            continue;
        const double s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return 0;
        sign = s;
    }
    return sign;
}

// floor or ceil of v held to 0..limit; anything not a number gives 0.
int index_floor(double v, int limit)
{
    if (!(v > 0))
        return 0;
    return v >= limit ? limit : int(std::floor(v));
}
int index_ceil(double v, int limit)
{
    if (!(v > 0))
        return 0;
    return v >= limit ? limit : int(std::ceil(v));
}

struct Accumulator {
    double r = 0, g = 0, b = 0, a = 0;
    void add(std::uint32_t p, double w)
    {
        a += w * double(p >> 24);
        r += w * double(p >> 16 & 255);
        g += w * double(p >> 8 & 255);
        b += w * double(p & 255);
    }
};

// The polygon is at most 8 vertices.
ColorF average_over(const fw::MemoryImage& image, const P* quad, int n)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return {};
    const std::uint32_t* bits = image.GetBits();
    const double area = fan_area(quad, n);
    if (!(area > 1e-12)) {
        // A footprint of no area: the pixel under it.
        const int x = std::min(index_floor(quad[0].x, w), w - 1), y = std::min(index_floor(quad[0].y, h), h - 1);
        return ColorF::from_pixel(bits[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
    }
    const Box box = bounds_of(quad, n);
    const int left = index_floor(box.left, w), right = index_ceil(box.right, w);
    const int top = index_floor(box.top, h), bottom = index_ceil(box.bottom, h);
    const double sign = convex_sign(quad, n);
    P a[24], b[24];
    Accumulator acc;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) {
            const double cover = sign != 0 && pixel_inside(quad, n, sign, x, y)
                                     ? 1.0
                                     : coverage(quad, n, box, double(x), double(y), a, b);
            if (cover > 0)
                acc.add(bits[std::size_t(y) * std::size_t(w) + std::size_t(x)], cover);
        }
    return {float(acc.r / area), float(acc.g / area), float(acc.b / area), float(acc.a / area)};
}

std::vector<P> to_points(const Polygon& polygon)
{
    std::vector<P> out;
    out.reserve(polygon.size());
    for (const Point2F& p : polygon)
        out.push_back({p.x, p.y});
    return out;
}

} // namespace

std::string PixelTexel::to_string() const
{
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << "pixel = (" << x << "; " << y << ")   texel = (" << u << "; " << v << ")";
    return s.str();
}

ColorF ColorF::from_pixel(std::uint32_t p)
{
    return {float(p >> 16 & 255), float(p >> 8 & 255), float(p & 255), float(p >> 24)};
}

std::uint32_t ColorF::to_pixel() const
{
    // Truncated; kept inside a byte so that one channel never spills into the next.
    auto channel = [](float v) { return std::uint32_t(std::min(255.0f, std::max(0.0f, v))); };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

ColorF& ColorF::operator+=(const ColorF& o)
{
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
}

ColorF& ColorF::clamp()
{
    r = std::min(r, 255.0f);
    g = std::min(g, 255.0f);
    b = std::min(b, 255.0f);
    a = std::min(a, 255.0f);
    return *this;
}

float square(const Polygon& polygon)
{
    korvo::ProfileScope scope("square(const list<Point2F>& polygon)");
    if (polygon.size() < 3)
        return 0.0f;
    const std::vector<P> v = to_points(polygon);
    return float(fan_area(v.data(), int(v.size())));
}

float triangle_area(Point2F a, Point2F b, Point2F c)
{
    const P v[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    return float(fan_area(v, 3));
}

float points_area(const std::vector<Point2F>& points)
{
    if (points.size() < 2)
        return 0.0f;
    const std::vector<P> v = to_points(points);
    return float(fan_area(v.data(), int(v.size())));
}

float square_of_intersection(Point2F corner, const Polygon& polygon)
{
    korvo::ProfileScope scope("square_of_intersection");
    if (polygon.size() < 3)
        return 0.0f;
    const std::vector<P> v = to_points(polygon);
    // Each clip can at most double a polygon that is not convex: room for four of them.
    const int n = int(v.size());
    const Box box = bounds_of(v.data(), n);
    std::vector<P> a(std::size_t(n) * 16 + 8), b(std::size_t(n) * 16 + 8);
    return float(coverage(v.data(), n, box, corner.x, corner.y, a.data(), b.data()));
}

bool point_in_pixel(Point2F corner, Point2F p)
{
    return corner.x < p.x && p.x < corner.x + 1 && corner.y < p.y && p.y < corner.y + 1;
}

Crossing interval_cross_line(Point2F a, Point2F b, const korvo::math::Line2F& line)
{
    korvo::ProfileScope scope("interval_cross_line");
    const Point2F d = b - a;
    Point2F p;
    {
        korvo::ProfileScope lines("line_cross_line");
        if (!korvo::math::intersect_lines(korvo::math::Line2F{a, d}, line, p))
            return {};
    }
    korvo::ProfileScope res("res");
    const float t = korvo::math::dot(p - a, d);
    if (t > 0 && t < korvo::math::dot(d, d))
        return {true, p};
    return {};
}

ColorF average_color(const fw::MemoryImage& image, const std::array<Point2F, 4>& quad)
{
    korvo::ProfileScope scope("color");
    const P q[4] = {{quad[0].x, quad[0].y}, {quad[1].x, quad[1].y}, {quad[2].x, quad[2].y}, {quad[3].x, quad[3].y}};
    return average_over(image, q, 4);
}

UvFromXy::UvFromXy(const Vertex& v0, const Vertex& v1, const Vertex& v2)
    : m_p0x(v0.position.x), m_p0y(v0.position.y), m_t0(v0.uv), m_t1(v1.uv), m_t2(v2.uv)
{
    korvo::ProfileScope scope("uv_from_xy");
    const double ax = double(v2.position.x) - m_p0x, ay = double(v2.position.y) - m_p0y;
    const double bx = double(v1.position.x) - m_p0x, by = double(v1.position.y) - m_p0y;
    const double ab = ax * bx + ay * by, aa = ax * ax + ay * ay, bb = bx * bx + by * by;
    // The part of each edge perpendicular to the other, as a unit vector.
    double nax = ax - bx * ab / bb, nay = ay - by * ab / bb;
    double nbx = bx - ax * ab / aa, nby = by - ay * ab / aa;
    const double la = std::sqrt(nax * nax + nay * nay), lb = std::sqrt(nbx * nbx + nby * nby);
    m_nax = nax / la;
    m_nay = nay / la;
    m_nbx = nbx / lb;
    m_nby = nby / lb;
    m_da = m_nax * ax + m_nay * ay;
    m_db = m_nbx * bx + m_nby * by;
}

Point2F UvFromXy::operator()(Point2F p) const
{
    const double rx = double(p.x) - m_p0x, ry = double(p.y) - m_p0y;
    const double s = (m_nax * rx + m_nay * ry) / m_da, t = (m_nbx * rx + m_nby * ry) / m_db;
    return {float(m_t0.x + s * (m_t2.x - m_t0.x) + t * (m_t1.x - m_t0.x)),
            float(m_t0.y + s * (m_t2.y - m_t0.y) + t * (m_t1.y - m_t0.y))};
}

void draw_triangle(fw::MemoryImage& destination, const fw::MemoryImage& source, const TriangleVertex& v0,
                   const TriangleVertex& v1, const TriangleVertex& v2)
{
    korvo::ProfileScope scope("draw_triangle");
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const P tri[3] = {{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
    const double turn = cross(tri[0], tri[1], tri[2]);
    // A flat triangle covers nothing (and has no texture mapping).
    if (dw <= 0 || dh <= 0 || !(std::fabs(turn) > 1e-12))
        return;
    const double sign = turn > 0 ? 1 : -1;
    const Box box = bounds_of(tri, 3);
    const int left = index_floor(box.left, dw), right = index_ceil(box.right, dw);
    const int top = index_floor(box.top, dh), bottom = index_ceil(box.bottom, dh);
    if (left >= right || top >= bottom)
        return;
    const UvFromXy uv({{v0.x, v0.y}, {v0.u, v0.v}}, {{v1.x, v1.y}, {v1.u, v1.v}}, {{v2.x, v2.y}, {v2.u, v2.v}});
    const float sw = float(source.GetWidth()), sh = float(source.GetHeight());
    std::uint32_t* bits = destination.GetBits();
    P a[16], b[16];
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y) {
            // The covered part of the pixel and its footprint in the source: the
            // source is averaged over what this triangle covers, so an edge pixel is
            // weighted by its coverage once, not again by a footprint that runs off
            // the texture.
            const P square[4] = {{double(x), double(y)}, {double(x + 1), double(y)},
                                 {double(x + 1), double(y + 1)}, {double(x), double(y + 1)}};
            const Piece piece = pixel_inside(tri, 3, sign, x, y) ? Piece{square, 4}
                                                                 : clip_to_pixel(tri, 3, box, x, y, a, b);
            if (piece.n < 3)
                continue;
            const double area = piece.v == square ? 1.0 : fan_area(piece.v, piece.n);
            if (!(area > 0))
                continue;
            P footprint[8];
            const int n = std::min(piece.n, 8);
            for (int i = 0; i < n; ++i) {
                const Point2F t = uv({float(piece.v[i].x), float(piece.v[i].y)});
                footprint[i] = {double(t.x) * sw, double(t.y) * sh};
            }
            const ColorF c = average_over(source, footprint, n);
            std::uint32_t& d = bits[std::size_t(y) * std::size_t(dw) + std::size_t(x)];
            d = (ColorF::from_pixel(d) + c * float(area)).clamp().to_pixel();
        }
    destination.BitsChanged();
}

} // namespace korvo::engine::raster
