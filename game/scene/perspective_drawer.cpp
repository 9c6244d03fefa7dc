/*
 * Turns a presentation's picture and its box into an image ready to draw, together with the offset
 * of the junction point inside it. create_image_cache() loads the picture, applies the colour
 * settings and then either keeps the result or has warp_image() bend it onto the box's corners.
 * The warp cuts the quad into tiles small enough to be drawn without perspective, clips their
 * triangles to the texture and copies the nearest texels. Paths that failed to load are remembered
 * across calls in one set shared by the whole process.
 */
#include "game/scene/perspective_drawer.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "data_access/config.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/skin.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/presentation_data.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::scene {

namespace {

using math::Point2F;

const std::string& objects_images_folder()
{
    static engine::ConfigValueReadOnly<std::string> folder("data/@objects_images_folder", "data\\Gui\\Objects");
    return folder.get();
}

korvo::LogChannel image_log("Game.PresentationDrawerImage", korvo::log_kind_info);

// Paths that failed to load; not tried again for the life of the process.
std::set<std::string>& failed_paths()
{
    // forget_failed_paths() empties this set, after which the paths are tried again.
    static std::set<std::string> paths;
    return paths;
}

Point2F pos(const MeshVertex& v) { return {v.x, v.y}; }
float dist(Point2F a, Point2F b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The corners of edge i, from its first to its second point: 0 from 1 to 0, 1 from 1 to
// 2, 2 from 2 to 3, 3 from 0 to 3.
constexpr int edge_from[4] = {1, 1, 2, 0};
// With corners numbered clockwise from the top left, even edges are the top and bottom and odd
// ones the right and left sides. Opposite edges run the same way, and split() relies on the parity
// to tell the two directions apart.
constexpr int edge_to[4] = {0, 2, 3, 3};

// Only a strictly longer edge replaces the best one, so on a tie the lowest number wins: a square
// answers 0 and is cut into a left and a right part.
int longest_edge(const MeshQuad& q)
{
    int best = 0;
    float best_len = quad_edge_length(q, 0);
    for (int e = 1; e < 4; ++e) {
        const float len = quad_edge_length(q, e);
        if (len > best_len) {
            best_len = len;
            best = e;
        }
    }
    return best;
}

float longest_edge_length(const MeshQuad& q) { return quad_edge_length(q, longest_edge(q)); }

// The intersection of the lines through (p, p + d) and (q, q + e); false when parallel.
bool intersect(Point2F p, Point2F d, Point2F q, Point2F e, Point2F& out)
{
    const float cross = d.x * e.y - d.y * e.x;
    if (std::fabs(cross) < 1e-6f)
        return false;
    // The lines are endless: t is not held to 0..1, so the point may lie beyond either segment.
    // For p (0, 0), d (1, 0), q (4, 2) and e (0, 1) the cross is 1, t is 4 and the point (4, 0).
    const float t = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / cross;
    out = {p.x + d.x * t, p.y + d.y * t};
    return true;
}

// The crossing of the diagonals is where the middle of the flat picture lands under perspective,
// which the mean of the corners is not. For the corners (1, 0), (3, 0), (4, 2), (0, 2) it is (2,
// 0.67), while the mean is (2, 1). The mean serves only when the diagonals are parallel, as in a
// collapsed quad.
Point2F quad_centre(const MeshQuad& q)
{
    Point2F c;
    const Point2F p0 = pos(q[0]), p1 = pos(q[1]), p2 = pos(q[2]), p3 = pos(q[3]);
    if (!intersect(p0, p2 - p0, p1, p3 - p1, c))
        c = (p0 + p1 + p2 + p3) * 0.25f;
    return c;
}

Point2F edge_dir(const MeshQuad& q, int e) { return pos(q[edge_to[e]]) - pos(q[edge_from[e]]); }

// Only the texture coordinates are interpolated; the position is given apart, because under
// perspective the middle of the texture is not the middle of the edge on screen.
MeshVertex lerp_uv(const MeshVertex& a, const MeshVertex& b, float t, Point2F at)
{
    return {at.x, at.y, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

} // namespace

// The mask wraps the edge number, so 4 means edge 0 and -1 means edge 3.
float quad_edge_length(const MeshQuad& q, int edge)
{
    return dist(pos(q[edge_from[edge & 3]]), pos(q[edge_to[edge & 3]]));
}

// Equal opposite sides make a parallelogram and equal diagonals make that a rectangle, each within
// a tenth of a pixel. No direction is tested, so a turned rectangle passes too.
bool quad_is_rectangle(const MeshQuad& q)
{
    return std::fabs(quad_edge_length(q, 0) - quad_edge_length(q, 2)) < 0.1f &&
           std::fabs(quad_edge_length(q, 1) - quad_edge_length(q, 3)) < 0.1f &&
           std::fabs(dist(pos(q[0]), pos(q[2])) - dist(pos(q[1]), pos(q[3]))) < 0.1f;
}

// ---- the mesh ----

PerspectiveMesh::PerspectiveMesh(std::shared_ptr<fw::MemoryImage> texture, const MeshQuad& quad_total, float angle)
    : m_texture(std::move(texture)), m_total(quad_total), m_angle(angle)
{
    add_tile(m_total);
    // A rectangle maps affinely: its two triangles are exact.
    if (!quad_is_rectangle(m_total))
        subdivide();
}

void PerspectiveMesh::add_tile(const MeshQuad& tile)
{
    // The serial is the storage size before the push, hence the index the tile is about to take.
    // Storage only grows: a tile that was cut up stays there but is gone from m_order, so serials
    // remain valid and m_order alone says which tiles count.
    m_order.emplace(longest_edge_length(tile), m_storage.size());
    m_storage.push_back(tile);
}

// Ends when there are enough tiles, when the cuts are used up or when the longest edge of the
// largest tile is within target_edge. Each round takes one tile away and adds two, so the count
// grows by one.
void PerspectiveMesh::subdivide()
{
    m_steps = 0;
    while (m_order.size() < max_tiles && m_steps < max_steps) {
        // The largest tile; of equal ones the last added (the set orders by serial).
        auto largest = std::prev(m_order.end());
        if (largest->first <= target_edge)
            break;
        // A copy, because split() appends to m_storage while it still reads the tile, and growth
        // could leave a reference dangling.
        const MeshQuad tile = m_storage[largest->second];
        m_order.erase(largest);
        split(tile);
    }
}

void PerspectiveMesh::split(const MeshQuad& p)
{
    // The cut crosses the longest edge and the one opposite: an even edge gives a right and a left
    // part, an odd one a top and a bottom part.
    const int e = longest_edge(p);
    const bool even = e % 2 == 0;
    // The lines the cut crosses, and the texture edges its points follow.
    const int f0 = even ? 0 : 1, f1 = even ? 1 : 2; // first line (corner indices)
    // Both lines run left to right or top to bottom, so one parameter t means the same place on
    // each of them.
    const int s0 = even ? 3 : 0, s1 = even ? 2 : 3; // second line, oriented like the first
    // Every cut runs toward the vanishing point of the whole quad across the cut.
    Point2F vanishing;
    const int va = even ? 1 : 0, vb = even ? 3 : 2;
    // Taken from the whole quad and not from the tile, so that all cuts of one direction meet in
    // the same point and rounding in small tiles does not bend them. When the two outer edges are
    // parallel there is no such point, and the cuts run parallel to one of them.
    const bool has_vanishing = intersect(pos(m_total[edge_from[va]]), edge_dir(m_total, va),
                                         pos(m_total[edge_from[vb]]), edge_dir(m_total, vb), vanishing);
    const Point2F parallel_dir = edge_dir(m_total, even ? 1 : 0);

    struct Cut {
        MeshVertex a, b;
        float w0 = 0, w1 = 0;
    };
    auto cut_through = [&](Point2F m, float t) {
        // Counts every cut tried, including those the search below throws away, so max_steps
        // bounds the total work and not just the number of tiles.
        ++m_steps;
        const Point2F d = has_vanishing ? m - vanishing : parallel_dir;
        Cut c;
        Point2F a, b;
        // If the cut runs parallel to the edge there is no crossing, and the point is set at the
        // fraction t of the edge instead.
        if (!intersect(m, d, pos(p[f0]), pos(p[f1]) - pos(p[f0]), a))
            a = pos(p[f0]) + (pos(p[f1]) - pos(p[f0])) * t;
        if (!intersect(m, d, pos(p[s0]), pos(p[s1]) - pos(p[s0]), b))
            b = pos(p[s0]) + (pos(p[s1]) - pos(p[s0])) * t;
        // The texture follows t while the position follows the crossing, and this difference is
        // what carries the perspective. With a centre cut t is 0.5, even where the crossing lies
        // at a third of the edge on screen.
        c.a = lerp_uv(p[f0], p[f1], t, a);
        c.b = lerp_uv(p[s0], p[s1], t, b);
        // The width of a part is the longer of the two pieces the cut leaves it on the crossed
        // edges: w0 belongs to part 0, w1 to part 1.
        if (even) {
            c.w0 = std::max(dist(pos(p[1]), a), dist(pos(p[2]), b));
            c.w1 = std::max(dist(pos(p[0]), a), dist(pos(p[3]), b));
        } else {
            c.w0 = std::max(dist(pos(p[0]), b), dist(pos(p[1]), a));
            c.w1 = std::max(dist(pos(p[3]), b), dist(pos(p[2]), a));
        }
        return c;
    };
    // Both parts list their corners clockwise from the top left like the parent, so they can be
    // cut again by the same corner numbers.
    auto part = [&](const Cut& c, int k) -> MeshQuad {
        if (even)
            return k == 0 ? MeshQuad{c.a, p[1], p[2], c.b} : MeshQuad{p[0], c.a, c.b, p[3]};
        return k == 0 ? MeshQuad{p[0], p[1], c.a, c.b} : MeshQuad{c.b, c.a, p[2], p[3]};
    };

    Cut cut = cut_through(quad_centre(p), 0.5f);
    const bool wide0 = cut.w0 > target_edge, wide1 = cut.w1 > target_edge;
    // When both parts are wide, or both narrow, the centre cut stands.
    if (wide0 != wide1) {
        // One side would be a sliver: move the cut toward the wide part's outer edge by
        // halves until the other side is wide enough.
        const int k = cut.w0 > cut.w1 ? 0 : 1;
        // Part 0 is the right (even) or top (odd) one; the parameter grows toward the
        // right and the bottom.
        const bool toward_one = even ? k == 0 : k == 1;
        float half = 0.5f;
        while (m_steps < max_steps) {
            // The narrow part gains what the wide one loses. With the wide part on the right, t
            // goes from 0.5 to 0.75, then 0.875: each cut runs through the centre of what is left
            // of that part, and t names the same spot in the texture.
            const float other = k == 0 ? cut.w1 : cut.w0;
            if (other > target_edge)
                break;
            half *= 0.5f;
            const float t = toward_one ? 1.f - half : half;
            cut = cut_through(quad_centre(part(cut, k)), t);
        }
    }
    add_tile(part(cut, 0));
    add_tile(part(cut, 1));
}

// The tiles still in use, from the shortest longest edge to the longest; those that were cut up
// are left out.
std::vector<MeshQuad> PerspectiveMesh::tiles() const
{
    std::vector<MeshQuad> out;
    out.reserve(m_order.size());
    for (const auto& [key, serial] : m_order)
        out.push_back(m_storage[serial]);
    return out;
}

namespace {

// Clips a triangle in texture space to the unit square and appends its fan.
void clip_and_append(const MeshVertex (&tri)[3], std::vector<fw::TriVertex>& out_triangles)
{
    // The polygon is cut by one side of the square after another, each pass reading poly and
    // building next. A side's value is zero or more inside, so its sign decides which corners
    // stay.
    std::vector<MeshVertex> poly(tri, tri + 3), next;
    // v >= 0, u >= 0, v <= 1, u <= 1, in that order.
    auto value = [](const MeshVertex& m, int plane) {
        switch (plane) {
        case 0: return m.v;
        case 1: return m.u;
        case 2: return 1.f - m.v;
        default: return 1.f - m.u;
        }
    };
    auto differs = [](const MeshVertex& a, const MeshVertex& b) {
        // Two corners count as distinct only when they are at least 0.1 pixel apart on screen and
        // 0.001 apart in the texture. Nearer ones are merged, which keeps needle-thin triangles
        // out of the fan.
        const float dp = (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
        const float dt = (a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v);
        return dp >= 0.01f && dt >= 1e-6f;
    };
    for (int plane = 0; plane < 4 && poly.size() >= 3; ++plane) {
        next.clear();
        auto push = [&](const MeshVertex& m) {
            if (next.empty() || differs(next.back(), m))
                next.push_back(m);
        };
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const MeshVertex& a = poly[i];
            const MeshVertex& b = poly[(i + 1) % poly.size()];
            const float va = value(a, plane), vb = value(b, plane);
            if (va >= 0)
                push(a);
            // The edge crosses the side, so a corner is put at the crossing, with position and
            // texture moved by the same t. From u = -0.5 to u = 0.5 against u >= 0 this gives t =
            // 0.5. An edge very short in the texture is cut in its middle, since the quotient
            // would rest on tiny differences.
            if ((va >= 0) != (vb >= 0)) {
                const float tex_len = std::hypot(b.u - a.u, b.v - a.v);
                const float t = tex_len < 1e-3f ? 0.5f : va / (va - vb);
                push({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t});
            }
        }
        // The polygon is closed, so the last corners are compared with the first one as well,
        // which push() cannot do.
        while (next.size() > 1 && !differs(next.back(), next.front()))
            next.pop_back();
        poly.swap(next);
    }
    if (poly.size() < 3)
        return;
    auto tv = [](const MeshVertex& m) {
        fw::TriVertex t;
        t.x = m.x;
        t.y = m.y;
        t.u = m.u;
        t.v = m.v;
        return t;
    };
    // A triangle cut by straight sides stays convex, so a fan from corner 0 covers it without
    // overlap; five corners give three triangles.
    for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
        out_triangles.push_back(tv(poly[0]));
        out_triangles.push_back(tv(poly[i]));
        out_triangles.push_back(tv(poly[i + 1]));
    }
}

// Writes the nearest texel into every pixel the triangle covers. The texels are copied,
// not blended: the destination starts transparent, and blending a texel of alpha a onto
// it would leave alpha a * a and darken its colour, so a half-transparent edge of the
// object would come out fainter than the file. Pixels are sampled at their corner, as
// the software and device triangle drawers do, so a warp and a plain draw agree.
void copy_triangle(std::uint32_t* bits, int dw, int dh, const std::uint32_t* texels, int tw, int th,
                   const fw::TriVertex& a, const fw::TriVertex& b, const fw::TriVertex& c)
{
    // Twice the signed area. Dividing the weights by it makes them positive inside for either
    // winding, so the order of the corners does not matter.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-12f)
        return;
    // The first pixel is rounded up and the far bound left out: a triangle from x = 2.3 to 5.0
    // covers the columns 3 and 4. The limits keep the writes inside the destination, and a
    // triangle wholly outside leaves an empty range.
    const int x0 = std::max(0, int(std::ceil(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(dw - 1, int(std::ceil(std::max({a.x, b.x, c.x}))) - 1);
    const int y0 = std::max(0, int(std::ceil(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(dh - 1, int(std::ceil(std::max({a.y, b.y, c.y}))) - 1);
    const float inv = 1.f / area;
    // The weights and the texture coordinates are linear across the triangle: stepped
    // along each row instead of worked out per pixel.
    const float dw0 = -(c.y - b.y) * inv, dw1 = -(a.y - c.y) * inv;
    // The third weight is 1 - w0 - w1, so a step changes it by the opposite of the other two;
    // hence the differences against corner c.
    const float du = dw0 * (a.u - c.u) + dw1 * (b.u - c.u), dv = dw0 * (a.v - c.v) + dw1 * (b.v - c.v);
    const float fw = float(tw), fh = float(th);
    for (int y = y0; y <= y1; ++y) {
        // A hair off the corner, so that a pixel on an edge two triangles share is
        // written by one of them only.
        const float py = float(y) + 1.3e-4f, px = float(x0) + 1.0e-4f;
        // w0 and w1 are the shares of a and b at the sample point. They are worked out afresh for
        // each row, so rounding from the stepping does not build up down the triangle.
        float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        float u = w0 * a.u + w1 * b.u + (1.f - w0 - w1) * c.u, v = w0 * a.v + w1 * b.v + (1.f - w0 - w1) * c.v;
        std::uint32_t* row = bits + std::size_t(y) * std::size_t(dw);
        for (int x = x0; x <= x1; ++x, w0 += dw0, w1 += dw1, u += du, v += dv) {
            if (w0 < 0 || w1 < 0 || w0 + w1 > 1.f)
                continue;
            // A coordinate of exactly 1 would give the index tw, one past the end; the clamp
            // brings it back to the last texel.
            const int tx = std::clamp(int(std::floor(u * fw)), 0, tw - 1);
            const int ty = std::clamp(int(std::floor(v * fh)), 0, th - 1);
            row[x] = texels[std::size_t(ty) * std::size_t(tw) + std::size_t(tx)];
        }
    }
}

} // namespace

void PerspectiveMesh::draw(fw::MemoryImage& destination) const
{
    if (!m_texture)
        return;
    // The drawing is moved so that the quad's leftmost and topmost points fall at 0. warp_image()
    // sizes its destination from the same bounds, so the two must stay in step.
    float min_x = m_total[0].x, min_y = m_total[0].y;
    for (const MeshVertex& v : m_total) {
        min_x = std::min(min_x, v.x);
        min_y = std::min(min_y, v.y);
    }
    // The turn below takes the quad's texture area to be an upright rectangle. A mismatch is
    // reported and the drawing goes on.
    soft_check(m_total[0].u == m_total[3].u && m_total[1].u == m_total[2].u,
               "quad_total.v[0].u == quad_total.v[3].u && quad_total.v[1].u == quad_total.v[2].u");
    soft_check(m_total[0].v == m_total[1].v && m_total[2].v == m_total[3].v,
               "quad_total.v[0].v == quad_total.v[1].v && quad_total.v[2].v == quad_total.v[3].v");
    const float wt = float(m_texture->GetWidth()), ht = float(m_texture->GetHeight());
    const float cu = (m_total[0].u + m_total[1].u) * 0.5f, cv = (m_total[0].v + m_total[3].v) * 0.5f;
    const float ca = std::cos(m_angle), sa = std::sin(m_angle);
    // The size in pixels of the box around the texture turned by m_angle; the quad's coordinates
    // are fractions of this box and not of the texture. A texture of 100 by 50 turned a quarter
    // has a box of 50 by 100.
    const float bw = std::fabs(ca * wt) + std::fabs(sa * ht), bh = std::fabs(ca * ht) + std::fabs(sa * wt);
    auto map = [&](MeshVertex m) {
        // From box fractions to pixels about the centre, turned there, then back to fractions of
        // the texture. In the quarter turn above, u = 1 and v = 0.5 become 25 pixels across, then
        // 25 down, so u = 0.5 and v = 1. Turning in pixels keeps a texture that is not square from
        // being sheared. The box's corners can land outside 0..1, and the clipping drops them.
        const float du = (m.u - cu) * bw, dv = (m.v - cv) * bh;
        const float du2 = du * ca - dv * sa, dv2 = du * sa + dv * ca;
        m.u = cu + du2 / wt;
        m.v = cv + dv2 / ht;
        m.x -= min_x;
        m.y -= min_y;
        return m;
    };
    std::vector<fw::TriVertex> triangles;
    triangles.reserve(m_order.size() * 12);
    for (const auto& [key, serial] : m_order) {
        const MeshQuad& q = m_storage[serial];
        const MeshVertex c0 = map(q[0]), c1 = map(q[1]), c2 = map(q[2]), c3 = map(q[3]);
        // Both triangles share the diagonal from corner 1 to corner 3, so they meet without a gap.
        const MeshVertex t0[3] = {c0, c1, c3};
        const MeshVertex t1[3] = {c2, c1, c3};
        clip_and_append(t0, triangles);
        clip_and_append(t1, triangles);
    }
    std::uint32_t* bits = destination.GetBits();
    const std::uint32_t* texels = m_texture->GetBits();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const int tw = m_texture->GetWidth(), th = m_texture->GetHeight();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        copy_triangle(bits, dw, dh, texels, tw, th, triangles[i], triangles[i + 1], triangles[i + 2]);
    destination.BitsChanged();
}

// ---- adjustments ----

bool adjustments_identity(const logic::ObjBox& box, bool with_mirrors)
{
    // Each number is a change from neutral, so 0 leaves the picture alone. Mirrors count only for
    // a caller that wants them applied to the pixels.
    return box.hue_shift == 0.f && box.contrast == 0.f && box.brightness == 0.f && box.saturation == 0.f &&
           box.alpha_factor == 0.f && !box.colourise && !(with_mirrors && (box.mirror_x || box.mirror_y));
}

namespace {

// The hue turn as a mix of the three channels: 0 leaves them, 2/3 turns red to green.
struct HueMix {
    explicit HueMix(float hue)
    {
        // A full turn is 2, so a negative hue is brought to its positive equal, -2/3 to 4/3. With
        // 2/3, l is 2 and kind 1 has o = 1, which hands red to green, green to blue and blue to
        // red.
        const float h = hue < 0 ? hue + 2.f : hue;
        const float l = 3.f - 1.5f * h;
        if (l <= 1.f) {
            kind = 0;
            o = 1.f - l;
            t = l;
        } else if (l <= 2.f) {
            kind = 1;
            o = l - 1.f;
            t = 1.f - o;
        } else {
            kind = 2;
            o = l - 2.f;
            t = 1.f - o;
        }
    }
    void apply(float& r, float& g, float& b) const
    {
        // In each kind o and t add up to 1, so grey stays grey and the sum of the channels is
        // kept. The copies are needed because each result overwrites an input of the next.
        const float r0 = r, g0 = g, b0 = b;
        switch (kind) {
        case 0: r = o * r0 + t * g0; g = o * g0 + t * b0; b = t * r0 + o * b0; break;
        case 1: r = t * g0 + o * b0; g = o * r0 + t * b0; b = t * r0 + o * g0; break;
        default: r = o * r0 + t * b0; g = t * r0 + o * g0; b = t * g0 + o * b0; break;
        }
    }
    int kind;
    float o, t;
};

} // namespace

std::shared_ptr<fw::Image> adjusted_image(const std::shared_ptr<fw::Image>& image, const logic::ObjBox& box,
                                          bool with_mirrors)
{
    // With nothing to change the caller gets the same shared image back, not a copy, so the result
    // must not be written to. An image without pixels in memory comes back unadjusted.
    if (!image || adjustments_identity(box, with_mirrors))
        return image;
    fw::MemoryImage* source = image->as_memory_image();
    if (!source)
        return image;
    const int w = source->GetWidth(), h = source->GetHeight();
    auto out = std::make_shared<fw::MemoryImage>(w, h);
    const std::uint32_t* from = source->GetBits();
    std::uint32_t* to = out->GetBits();
    const std::size_t n = std::size_t(w) * std::size_t(h);
    // The pivot of the contrast step: the plain mean over all source pixels, transparent ones
    // included, taken before hue and brightness. It needs a pass of its own, so it is skipped when
    // contrast is 0.
    float grey_mean = 0.f;
    if (box.contrast != 0.f && n) {
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += double((from[i] >> 16 & 255) + (from[i] >> 8 & 255) + (from[i] & 255)) / 3.0;
        grey_mean = float(sum / double(n));
    }
    const HueMix hue(box.hue_shift);
    const bool mx = with_mirrors && box.mirror_x, my = with_mirrors && box.mirror_y;
    auto clamp255 = [](float v) { return std::clamp(v, 0.f, 255.f); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Mirroring reads from the far side: in a row of four, x = 0 takes column 3.
            const std::uint32_t p = from[std::size_t(my ? h - 1 - y : y) * std::size_t(w) + std::size_t(mx ? w - 1 - x : x)];
            float a = float(p >> 24), r = float(p >> 16 & 255), g = float(p >> 8 & 255), b = float(p & 255);
            // Colourising replaces the hue turn. Grey level 0 gives black, the middle the tint and
            // 255 white; for a tint of 200, level 63.75 gives 100 and 191.25 gives 227.5.
            if (box.colourise) {
                const float e = (r + g + b) / 3.f;
                float* c[3] = {&r, &g, &b};
                for (int i = 0; i < 3; ++i) {
                    const float tint = float(box.tint[std::size_t(i)]);
                    if (e < 127.5f) {
                        *c[i] = tint * e / 127.5f;
                    } else {
                        const float s = (e - 127.5f) / 127.5f;
                        *c[i] = tint * (1.f - s) + 255.f * s;
                    }
                }
            } else {
                hue.apply(r, g, b);
            }
            r = std::min(255.f, r + box.brightness * 255.f);
            g = std::min(255.f, g + box.brightness * 255.f);
            b = std::min(255.f, b + box.brightness * 255.f);
            if (box.contrast != 0.f) {
                // Moves each channel away from the mean, or toward it when contrast is negative:
                // 200 with a mean of 100 and a contrast of 0.5 becomes 250.
                r = clamp255(r + box.contrast * (r - grey_mean));
                g = clamp255(g + box.contrast * (g - grey_mean));
                b = clamp255(b + box.contrast * (b - grey_mean));
            }
            // The mean is taken after brightness and contrast, so the order of the steps matters.
            // A saturation of -1 leaves grey, 0 changes nothing.
            const float mean = (r + g + b) / 3.f;
            r = clamp255((r - mean) * (box.saturation + 1.f) + mean);
            g = clamp255((g - mean) * (box.saturation + 1.f) + mean);
            b = clamp255((b - mean) * (box.saturation + 1.f) + mean);
            a = clamp255(a * (box.alpha_factor + 1.f));
            // Negative brightness can take a channel below 0 before the saturation step.
            const auto byte = [](float v) { return std::uint32_t(std::max(0.f, v)); };
            to[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
        }
    out->BitsChanged();
    out->CommitBits();
    out->SetHasAlpha(true);
    out->SetHasTransparency(true);
    return out;
}

std::shared_ptr<fw::MemoryImage> warp_image(const std::shared_ptr<fw::MemoryImage>& texture, const MeshQuad& quad,
                                            float angle)
{
    float min_x = quad[0].x, min_y = quad[0].y, max_x = quad[0].x, max_y = quad[0].y;
    for (const MeshVertex& v : quad) {
        min_x = std::min(min_x, v.x);
        min_y = std::min(min_y, v.y);
        max_x = std::max(max_x, v.x);
        max_y = std::max(max_y, v.y);
    }
    // The whole part of the extent plus one: a quad 10.4 wide gets 11 columns, so a fraction at
    // the far edge still has a pixel.
    auto out = std::make_shared<fw::MemoryImage>(int(max_x - min_x) + 1, int(max_y - min_y) + 1);
    // Pixels that no triangle covers keep what this leaves, so it must come before the drawing.
    out->Clear();
    PerspectiveMesh(texture, quad, angle).draw(*out);
    out->CommitBits();
    out->SetHasAlpha(true);
    out->SetHasTransparency(true);
    return out;
}

std::shared_ptr<fw::Image> scaled_picture(const std::shared_ptr<fw::Image>& image, float scale)
{
    // Written as a negated comparison so that a scale that is not a number is turned away along
    // with zero and negative ones.
    if (!image || scale == 1.f || !(scale > 0.f))
        return image;
    fw::MemoryImage* memory = image->as_memory_image();
    if (!memory)
        return image;
    const float w = float(image->GetWidth()) * scale, h = float(image->GetHeight()) * scale;
    const MeshQuad quad{MeshVertex{0.f, 0.f, 0.f, 0.f}, MeshVertex{w, 0.f, 1.f, 0.f}, MeshVertex{w, h, 1.f, 1.f},
                        MeshVertex{0.f, h, 0.f, 1.f}};
    // This pointer shares ownership with the image while pointing at its memory form, so the
    // pixels live as long as the warp uses them. A picture of 100 by 50 at scale 0.5 comes out as
    // 51 by 26, by the extra pixel of warp_image().
    return warp_image(std::shared_ptr<fw::MemoryImage>(image, memory), quad, 0.f);
}

// ---- the cache ----

void PerspectiveDrawer::forget_failed_paths() { failed_paths().clear(); }

std::shared_ptr<PresentationImageCache> PerspectiveDrawer::create_image_cache(
    const logic::PresentationData& presentation, const logic::ObjBox& params_out, gui::ImagesCache* images_cache)
{
    auto res = std::make_shared<PresentationImageCache>();
    res->presentation_id = presentation.id;
    res->params_out = params_out;
    const std::string path = objects_images_folder() + "/" + presentation.file_name;

    std::shared_ptr<fw::Image> image;
    if (!failed_paths().count(path)) {
        // Used only when the caller brings no cache; it goes away at the end of this block, while
        // the image lives on through its shared pointer.
        gui::ImagesCache own;
        image = (images_cache ? images_cache : &own)->load_image(path, lib::no_check);
        if (!image) {
            soft_check_failed("Could not load image: ", path);
            // Remembered so that later calls neither touch the file nor report it again.
            failed_paths().insert(path);
        }
    }
    if (image) {
        gui::set_image_rows(image, presentation.num_rows);
        const engine::Skin* skin = engine::skin();
        res->animation_orig_data = skin ? skin->frame_animation(image)
                                        : std::make_shared<engine::AnimationRegularData>(*image);
        if (soft_check(bool(res->animation_orig_data), "res->animation_orig_data")) {
            const engine::AnimationData& frames = *res->animation_orig_data;
            const bool single = frames.frame_count() == 1;
            const float fw_ = float(frames.frame_size().width), fh = float(frames.frame_size().height);
            const Point2F junction(presentation.junction_point.x, presentation.junction_point.y);
            // The junction point as fractions of the frame: (32, 96) in a frame of 128 by 128
            // gives (0.25, 0.75). A frame without extent takes the middle instead of dividing by
            // zero.
            const Point2F rel_pivot(fw_ > 0 ? junction.x / fw_ : 0.5f, fh > 0 ? junction.y / fh : 0.5f);
            // Must come before the corners and the scale are read below; it works on the cache's
            // own copy of the box.
            res->params_out.set_size_pivot(Point2F(fw_, fh), rel_pivot);
            // Mirroring a sheet of several frames would also swap the places of the frames, so
            // only a single frame is mirrored in its pixels.
            const std::shared_ptr<fw::Image> texture = adjusted_image(image, res->params_out, single);
            const float scale = res->params_out.scale();
            if (!soft_check(bool(texture), "texture_prepared")) {
            } else if (!single) {
                // A sheet of frames is not warped, so a box bent out of a rectangle is reported
                // here; only the offset takes the scale.
                soft_check(res->params_out.is_rectangle(), "res->params_out.is_rectangle()");
                res->image = texture;
                res->offset = junction * scale;
            } else {
                const engine::AnimationFrame& f0 = frames.frame(0);
                const float w = float(std::max(1, f0.right - f0.left)), h = float(std::max(1, f0.bottom - f0.top));
                // The stored picture may cover just a part of the frame, so the frame's corners
                // get coordinates beyond 0..1. A part 50 wide at x = 20 of a frame 100 wide gives
                // u from -0.4 to 1.6, which puts 0 and 1 at the part's own edges.
                const float u_min = -float(f0.x) / w, u_max = u_min + fw_ / w;
                const float v_min = -float(f0.y) / h, v_max = v_min + fh / h;
                const auto& c = res->params_out.corners();
                const MeshQuad quad{MeshVertex{c[0].x, c[0].y, u_min, v_min}, MeshVertex{c[1].x, c[1].y, u_max, v_min},
                                    MeshVertex{c[2].x, c[2].y, u_max, v_max}, MeshVertex{c[3].x, c[3].y, u_min, v_max}};
                // An unturned rectangle within half a pixel of the frame's own size needs no
                // resampling, so the picture is kept as it is.
                const bool plain = quad_is_rectangle(quad) && res->params_out.angle() == 0.f &&
                                   std::fabs(quad_edge_length(quad, 0) - fw_) < 0.5f &&
                                   std::fabs(quad_edge_length(quad, 1) - fh) < 0.5f;
                fw::MemoryImage* memory = texture->as_memory_image();
                if (plain || !memory) {
                    res->image = texture;
                    // The kept picture starts at the stored part and not at the frame's corner, so
                    // the part's position is taken off the junction point.
                    res->offset = (junction - Point2F(float(f0.x), float(f0.y))) * scale;
                } else {
                    image_log.entry() << "PerspectiveDrawer: presentation_id = " << presentation.id.c_str() << std::endl;
                    float min_x = c[0].x, min_y = c[0].y;
                    for (const auto& p : c) {
                        min_x = std::min(min_x, p.x);
                        min_y = std::min(min_y, p.y);
                    }
                    std::shared_ptr<fw::MemoryImage> shared_texture(texture, memory);
                    res->image = warp_image(shared_texture, quad, res->params_out.angle());
                    // The warped image begins at the smallest x and y of the corners, so the
                    // pivot's place in the box less that point is its place in the image.
                    res->offset = res->params_out.transform_point(rel_pivot, Point2F(fw_, fh)) - Point2F(min_x, min_y);
                }
            }
        }
    }
    // Failures from the load onward end here, so a caller gets either a complete entry or null and
    // has to test for it.
    if (!soft_check(res->usable(), "res->image && res->animation_orig_data"))
        return {};
    return res;
}

} // namespace korvo::game::scene
