#pragma once
// Exact-coverage geometry on the CPU: polygon areas, the area of a polygon inside one
// pixel square, segment-line crossings, the average colour of an image over a
// quadrilateral, and draw_triangle, which renders one textured triangle into a memory
// image with area-weighted antialiasing.
//
// Coverage is added into the destination, so triangles that share an edge add up to
// full coverage along it; start from a transparent destination to get the plain
// antialiased picture. Exact, and so slow: meant for preparing images, not per frame.
//
//   fw::MemoryImage out(64, 64); // transparent
//   raster::draw_triangle(out, texture, {0, 0, 0, 0}, {64, 0, 1, 0}, {64, 64, 1, 1});
//   raster::draw_triangle(out, texture, {0, 0, 0, 0}, {64, 64, 1, 1}, {0, 64, 0, 1});
#include "k/math/line.h"
#include "k/math/vector2.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::engine::raster {

using korvo::math::Point2F;
using Polygon = std::vector<Point2F>;

// A destination pixel and the texel it maps to; its text is for logs.
struct PixelTexel {
    float x = 0, y = 0, u = 0, v = 0;
    std::string to_string() const;
};

// Four colour channels as floats, from and to 32-bit ARGB pixels.
struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;

    static ColorF from_pixel(std::uint32_t argb);
    // Each channel truncated to an integer (channels are never negative here).
    std::uint32_t to_pixel() const;
    ColorF& operator+=(const ColorF& o);
    friend ColorF operator+(ColorF x, const ColorF& y) { return x += y; }
    friend ColorF operator*(ColorF x, float k) { return {x.r * k, x.g * k, x.b * k, x.a * k}; }
    friend ColorF operator/(ColorF x, float k) { return {x.r / k, x.g / k, x.b / k, x.a / k}; }
    // Channels above 255 become 255; nothing is raised.
    ColorF& clamp();
};

// The area of the polygon as a fan from its first vertex (the triangles' areas
// unsigned); fewer than 3 vertices give 0.
float square(const Polygon& polygon);
// The unsigned area of one triangle.
float triangle_area(Point2F a, Point2F b, Point2F c);
// The same fan over a list of points; fewer than 2 give 0.
float points_area(const std::vector<Point2F>& points);
// The area of the polygon inside the square [corner.x, corner.x + 1] x [corner.y, corner.y + 1].
float square_of_intersection(Point2F corner, const Polygon& polygon);
// Strictly inside the pixel square of the corner.
bool point_in_pixel(Point2F corner, Point2F p);

struct Crossing {
    bool found = false;
    Point2F point;
};
// Where segment a-b crosses the line: found only strictly between a and b.
Crossing interval_cross_line(Point2F a, Point2F b, const korvo::math::Line2F& line);

// The image's colour averaged over the quadrilateral (source pixels), each pixel
// weighted by the area of it inside; parts off the image count as transparent. A
// quadrilateral of no area gives the pixel under its first corner.
ColorF average_color(const fw::MemoryImage& image, const std::array<Point2F, 4>& quad);

// Texture coordinates of the plane of a triangle: the barycentric interpolation of
// its vertices' (u, v).
class UvFromXy {
public:
    struct Vertex {
        Point2F position, uv;
    };
    UvFromXy(const Vertex& v0, const Vertex& v1, const Vertex& v2);
    Point2F operator()(Point2F p) const;

private:
    double m_p0x, m_p0y;
    double m_nax, m_nay, m_nbx, m_nby; // unit normals across the two edges
    double m_da, m_db;
    Point2F m_t0, m_t1, m_t2;
};

// A vertex of draw_triangle: (x, y) in destination pixels, (u, v) 0..1 over the source.
struct TriangleVertex {
    float x = 0, y = 0, u = 0, v = 0;
};

// Adds the triangle into the destination: each pixel it touches gets the source's
// average colour over the pixel's footprint times the covered area, channels held at
// 255. Pixels it does not cover are not touched; parts outside the destination are cut.
void draw_triangle(fw::MemoryImage& destination, const fw::MemoryImage& source, const TriangleVertex& v0,
                   const TriangleVertex& v1, const TriangleVertex& v2);

} // namespace korvo::engine::raster
