#pragma once
// Convex polygons of vertices cut along one coordinate at a time: against a clip
// rectangle on the screen before they are drawn as a fan, and against the unit
// square of texture coordinates when a triangle is cut along texture-piece borders.
// Clipping works on VertexLists, whose first hundred vertices live inside the list,
// so clipping a quad or a triangle allocates nothing.
//
//   VertexList<_D3DTLVERTEX> quad;
//   for (const _D3DTLVERTEX& v : corners) quad.push_back(v);
//   draw_clipped_polygon(ClipRect{0, 0, 640, 480}, quad, device);
#include "framework/batch_renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace korvo::g::d3d {

template <class Vertex>
class VertexList {
public:
    static constexpr std::size_t inline_capacity = 100;

    VertexList() = default;
    VertexList(const VertexList& other) { *this = other; }
    VertexList& operator=(const VertexList& other)
    {
        if (this == &other)
            return *this;
        m_size = 0;
        reserve(other.m_size);
        std::copy(other.begin(), other.end(), data());
        m_size = other.m_size;
        return *this;
    }

    // Room for n vertices: a heap array of exactly n when n exceeds the capacity.
    void reserve(std::size_t n)
    {
        if (n > m_capacity)
            move_to_heap(n);
    }
    void push_back(const Vertex& v)
    {
        if (m_size == m_capacity)
            move_to_heap(m_capacity * 2);
        data()[m_size++] = v;
    }
    void clear() { m_size = 0; }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    bool on_heap() const { return m_heap != nullptr; }
    Vertex* data() { return m_heap ? m_heap.get() : m_inline; }
    const Vertex* data() const { return m_heap ? m_heap.get() : m_inline; }
    Vertex& operator[](std::size_t i) { return data()[i]; }
    const Vertex& operator[](std::size_t i) const { return data()[i]; }
    Vertex* begin() { return data(); }
    Vertex* end() { return data() + m_size; }
    const Vertex* begin() const { return data(); }
    const Vertex* end() const { return data() + m_size; }

private:
    void move_to_heap(std::size_t n)
    {
        auto grown = std::make_unique<Vertex[]>(n);
        std::copy(begin(), end(), grown.get());
        m_heap = std::move(grown);
        m_capacity = n;
    }

    Vertex m_inline[inline_capacity];
    std::unique_ptr<Vertex[]> m_heap;
    std::size_t m_size = 0;
    std::size_t m_capacity = inline_capacity;
};

// The coordinate a cut is made along.
enum class ClipCoordinate { x, y, z, tu, tv };

// Which side of the bound is kept: at_least keeps c >= bound, below keeps c < bound.
enum class ClipKeep { at_least, below };

struct ClipRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Each byte of two different colours moved by t, truncated toward zero.
inline std::uint32_t interpolate_colour(std::uint32_t a, std::uint32_t b, float t)
{
    if (a == b)
        return a;
    std::uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const int pa = int(a >> s & 255), pb = int(b >> s & 255);
        out |= std::uint32_t(int(float(pa) + t * float(pb - pa)) & 255) << s;
    }
    return out;
}

// The vertex at t from p to q; the specular colour stays p's.
template <class V>
V interpolate_vertex(const V& p, const V& q, float t)
{
    V r = p;
    r.x = p.x + t * (q.x - p.x);
    r.y = p.y + t * (q.y - p.y);
    r.z = p.z + t * (q.z - p.z);
    if constexpr (requires { r.rhw; })
        r.rhw = p.rhw + t * (q.rhw - p.rhw);
    r.tu = p.tu + t * (q.tu - p.tu);
    r.tv = p.tv + t * (q.tv - p.tv);
    if constexpr (requires { r.tu2; }) {
        r.tu2 = p.tu2 + t * (q.tu2 - p.tu2);
        r.tv2 = p.tv2 + t * (q.tv2 - p.tv2);
    }
    r.diffuse = interpolate_colour(p.diffuse, q.diffuse, t);
    return r;
}

template <class V>
float& clip_value(V& v, ClipCoordinate c)
{
    switch (c) {
    case ClipCoordinate::x: return v.x;
    case ClipCoordinate::y: return v.y;
    case ClipCoordinate::z: return v.z;
    case ClipCoordinate::tu: return v.tu;
    case ClipCoordinate::tv: break;
    }
    return v.tv;
}

template <class V>
float clip_value(const V& v, ClipCoordinate c)
{
    return clip_value(const_cast<V&>(v), c);
}

// One edge from p to q: appends what of it lies on the kept side, the crossing
// point first where the edge enters or leaves it.
template <class V>
void clip_edge(ClipCoordinate c, ClipKeep keep, float bound, const V& p, const V& q, VertexList<V>& out)
{
    auto inside = [&](const V& v) {
        return keep == ClipKeep::at_least ? clip_value(v, c) >= bound : clip_value(v, c) < bound;
    };
    const bool p_in = inside(p), q_in = inside(q);
    if (p_in != q_in) {
        V cut = interpolate_vertex(p, q, (bound - clip_value(p, c)) / (clip_value(q, c) - clip_value(p, c)));
        // On the bound exactly, whatever the rounding of the interpolation.
        clip_value(cut, c) = bound;
        out.push_back(cut);
    }
    if (q_in)
        out.push_back(q);
}

// The edges (last, first), (first, second) ... (second-last, last), appended to out.
template <class V>
void clip_polygon(ClipCoordinate c, ClipKeep keep, float bound, const VertexList<V>& in, VertexList<V>& out)
{
    if (in.size() < 2)
        return;
    clip_edge(c, keep, bound, in[in.size() - 1], in[0], out);
    for (std::size_t i = 1; i < in.size(); ++i)
        clip_edge(c, keep, bound, in[i - 1], in[i], out);
}

// Keeps 0 <= tu < right and 0 <= tv < bottom, in place (the unit square by default;
// less for the last pieces of an image, which fill their textures only in part).
template <class V>
void clip_to_unit_square(VertexList<V>& list, float right = 1.0f, float bottom = 1.0f)
{
    VertexList<V> scratch;
    scratch.reserve(list.size());
    clip_polygon(ClipCoordinate::tu, ClipKeep::at_least, 0.0f, list, scratch);
    list.clear();
    clip_polygon(ClipCoordinate::tv, ClipKeep::at_least, 0.0f, scratch, list);
    scratch.clear();
    clip_polygon(ClipCoordinate::tu, ClipKeep::below, right, list, scratch);
    list.clear();
    clip_polygon(ClipCoordinate::tv, ClipKeep::below, bottom, scratch, list);
}

// The polygon clipped to the rectangle, drawn as one fan with the texture and
// states the caller set; nothing is drawn when less than a triangle is left.
inline void draw_clipped_polygon(const ClipRect& rect, const VertexList<_D3DTLVERTEX>& polygon, Device& device)
{
    VertexList<_D3DTLVERTEX> a = polygon, b;
    b.reserve(polygon.size());
    clip_polygon(ClipCoordinate::x, ClipKeep::at_least, rect.x, a, b);
    a.clear();
    clip_polygon(ClipCoordinate::y, ClipKeep::at_least, rect.y, b, a);
    b.clear();
    clip_polygon(ClipCoordinate::x, ClipKeep::below, rect.x + rect.width, a, b);
    a.clear();
    clip_polygon(ClipCoordinate::y, ClipKeep::below, rect.y + rect.height, b, a);
    if (a.size() <= 2)
        return;
    if (device.fvf() != _D3DTLVERTEX::fvf)
        device.set_fvf(_D3DTLVERTEX::fvf);
    device.draw_primitive_up(D3DPT_TRIANGLEFAN, UINT(a.size() - 2), a.data(), sizeof(_D3DTLVERTEX));
}

} // namespace korvo::g::d3d
