#pragma once
// The value types of scene animations and their forms in a stream.
#include <cstdint>
#include <string>

#include "imaging/images/color.h"
#include "k/io/stream.h"
#include "k/math/quaternion.h"
#include "k/math/vector3.h"

namespace korvo::engine::a3d {

// A colour of four float components 0..1.
struct RgbaF {
    float r = 0.f;
    float g = 0.f;
    float b = 0.f;
    float a = 0.f;
    friend bool operator==(const RgbaF& x, const RgbaF& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

// A colour of four integer channels 0..255, as the drawing context takes it.
using Color = fw::Color;

// A colour from 0..1 components, rounded to the nearest channel value; alpha is 255.
Color to_color(const RgbaF& c);

// One vertex as stored: position, texture coordinates and a 32-bit ARGB colour.
struct Vertex {
    math::Vector3F position;
    float u = 0.f;
    float v = 0.f;
    std::uint32_t color = 0xFFFFFFFFu;
    friend bool operator==(const Vertex& a, const Vertex& b)
    {
        return a.position == b.position && a.u == b.u && a.v == b.v && a.color == b.color;
    }
};

} // namespace korvo::engine::a3d

namespace korvo::engine::a3d::values {

// Raw little-endian forms: 4 bytes for int32 and float, 12 for a vector, 16 for a
// quaternion or a colour, the stream's string form for a text.
inline void write(io::OStream& out, std::int32_t v) { out.write_pod(v); }
inline void write(io::OStream& out, float v) { out.write_pod(v); }
inline void write(io::OStream& out, const math::Vector3F& v)
{
    const float f[3] = {v.x, v.y, v.z};
    out.write_pod(f);
}
inline void write(io::OStream& out, const math::QuaternionF& q)
{
    const float f[4] = {q.x, q.y, q.z, q.w};
    out.write_pod(f);
}
inline void write(io::OStream& out, const RgbaF& c)
{
    const float f[4] = {c.r, c.g, c.b, c.a};
    out.write_pod(f);
}
inline void write(io::OStream& out, const std::string& s) { out.write_string(s); }

inline bool read(io::IStream& in, std::int32_t& v) { return in.read_pod(v); }
inline bool read(io::IStream& in, float& v) { return in.read_pod(v); }
inline bool read(io::IStream& in, math::Vector3F& v)
{
    float f[3];
    if (!in.read_pod(f))
        return false;
    v = math::Vector3F(f[0], f[1], f[2]);
    return true;
}
inline bool read(io::IStream& in, math::QuaternionF& q)
{
    float f[4];
    if (!in.read_pod(f))
        return false;
    q = math::QuaternionF(f[0], f[1], f[2], f[3]);
    return true;
}
inline bool read(io::IStream& in, RgbaF& c)
{
    float f[4];
    if (!in.read_pod(f))
        return false;
    c = RgbaF{f[0], f[1], f[2], f[3]};
    return true;
}
inline bool read(io::IStream& in, std::string& s) { return in.read_string(s); }

// The fewest bytes a stored value takes, for checking counts against the data left.
template <class T> constexpr std::size_t min_bytes() { return sizeof(T); }
template <> constexpr std::size_t min_bytes<std::string>() { return 4; }

// Positions, texture coordinates and colour of one vertex (an ignored int32 first).
void write(io::OStream& out, const Vertex& v);
bool read(io::IStream& in, Vertex& v);
inline constexpr std::size_t vertex_bytes = 4 + 12 + 4 + 4 + 4;

} // namespace korvo::engine::a3d::values
