#pragma once
// A regular grid of vertices laid over an image and drawn as two triangles per cell;
// each grid point carries a colour (in practice an alpha), so a soft mask such as a
// torch's light or an erasing brush changes a few vertex colours instead of pixels.
//
// Cell (i, j) owns triangles 2c and 2c + 1, c = i + j * (points_by_x - 1): 2c is
// P00, P11, P01 (below the diagonal from P00 to P11), 2c + 1 is P00, P10, P11.
//
// A point whose colour changes is queued once per drawing cycle, and the queued
// colours are written into the vertices only when the vertices are asked for.
#include "imaging/images/color.h"
#include "imaging/images/image.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace korvo::game::lib {

class ImageRegularTriangles {
public:
    // A half-open range of grid points.
    struct PointRange {
        int x_begin = 0, x_end = 0, y_begin = 0, y_end = 0;
    };

    // Counts below 2 are logged and raised to 2; every point opaque white.
    void init(const math::Vector2F& size, unsigned points_by_x, unsigned points_by_y);
    void clear();

    void set_origin(const math::Point2F& origin);
    const math::Point2F& origin() const { return m_origin; }
    // Every point, or one, takes the 32-bit ARGB colour.
    void set_color(std::uint32_t argb);
    void set_point_color(unsigned x, unsigned y, std::uint32_t argb);
    std::uint32_t point_color(unsigned x, unsigned y) const { return m_colors[x + y * m_points_by_x]; }

    // The triangle list with the queued colours written in; a new drawing cycle begins.
    const std::vector<fw::TriVertex>& vertices();
    int triangle_count() const { return m_triangle_count; }
    // The queued points, for the cycle's drawing code and the tests.
    std::size_t changed_count() const { return m_changed.size(); }

    PointRange points_in_rect(const math::RectF& rect) const;
    std::pair<int, int> triangles_of_cell(unsigned i, unsigned j) const;
    // The triangle that holds the point, edges included (the right and bottom edges
    // belong to the last cells), or none outside.
    std::optional<int> triangle_at(const math::Point2F& point);
    // The channel-wise mean of the triangle's corner colours; all zero outside.
    fw::Color color_at(const math::Point2F& point);

    unsigned points_by_x() const { return m_points_by_x; }
    unsigned points_by_y() const { return m_points_by_y; }
    const math::Vector2F& cell_size() const { return m_cell; }
    const math::Vector2F& size() const { return m_size; }

private:
    template <class Fn>
    void for_each_corner(unsigned x, unsigned y, Fn&& fn);
    void write_point_position(unsigned x, unsigned y);
    void queue(unsigned x, unsigned y, std::uint32_t argb);
    void flush_changes();

    std::vector<fw::TriVertex> m_vertices;
    int m_triangle_count = 0;
    math::Point2F m_origin;
    std::vector<std::uint32_t> m_colors;
    std::vector<int> m_stamps;
    int m_stamp = 1;
    std::vector<std::pair<unsigned, unsigned>> m_changed;
    unsigned m_points_by_x = 0, m_points_by_y = 0;
    math::Vector2F m_cell;
    math::Vector2F m_texture_step;
    math::Vector2F m_size;
};

} // namespace korvo::game::lib
