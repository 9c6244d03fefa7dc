/*
 * Keeps a grid of coloured points as a flat list of triangles, two to a cell, with the corners of
 * neighbouring triangles stored separately. Positions go into the vertices at once, while a new
 * colour is first kept with its point and the point listed as changed. Asking for the vertices
 * writes the listed colours out, and so does looking up the triangle or colour at a place inside
 * the grid.
 */
#include "game/lib/image_regular_triangles.h"

#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::lib {

void ImageRegularTriangles::init(const math::Vector2F& size, unsigned points_by_x, unsigned points_by_y)
{
    // With fewer than two points on an axis the divisions below would be by zero.
    if (points_by_x < 2 || points_by_y < 2) {
        soft_check_failed("points_by_x >= 2 && points_by_y >= 2");
        points_by_x = std::max(points_by_x, 2u);
        points_by_y = std::max(points_by_y, 2u);
    }
    m_size = size;
    m_points_by_x = points_by_x;
    m_points_by_y = points_by_y;
    m_cell = {size.x / float(points_by_x - 1), size.y / float(points_by_y - 1)};
    m_texture_step = {1.0f / float(points_by_x - 1), 1.0f / float(points_by_y - 1)};
    m_triangle_count = int((points_by_x - 1) * (points_by_y - 1) * 2);
    fw::TriVertex blank;
    blank.color = 0;
    // 3 by 3 points make 4 cells, 8 triangles and 24 vertices.
    m_vertices.assign(std::size_t(m_triangle_count) * 3, blank);
    // Reset before the loop below, which places the points from it.
    m_origin = {0, 0};
    const std::size_t points = std::size_t(points_by_x) * points_by_y;
    // Points and vertices both start opaque white, so nothing needs listing as changed.
    m_colors.assign(points, 0xFFFFFFFFu);
    m_stamps.assign(points, 0);
    m_changed.clear();
    // Differs from the zeros in the stamps, which means that no point is listed yet.
    m_stamp = 1;
    for (unsigned y = 0; y < points_by_y; ++y)
        for (unsigned x = 0; x < points_by_x; ++x) {
            const float u = std::clamp(float(x) / float(points_by_x - 1), 0.0f, 1.0f);
            const float v = std::clamp(float(y) / float(points_by_y - 1), 0.0f, 1.0f);
            for_each_corner(x, y, [&](fw::TriVertex& vertex) {
                vertex.u = u;
                vertex.v = v;
                vertex.color = 0xFFFFFFFFu;
            });
            write_point_position(x, y);
        }
}

void ImageRegularTriangles::clear() { *this = ImageRegularTriangles(); }

// Point (x, y) is P00 of cell (x, y), P10 of cell (x - 1, y), P01 of cell (x, y - 1)
// and P11 of cell (x - 1, y - 1), where those cells exist.
template <class Fn>
void ImageRegularTriangles::for_each_corner(unsigned x, unsigned y, Fn&& fn)
{
    const unsigned cells_x = m_points_by_x - 1, cells_y = m_points_by_y - 1;
    auto triangle = [&](unsigned i, unsigned j, int second) -> fw::TriVertex* {
        // With 4 points across there are 3 cells to a row: the second triangle of cell (1, 2) is
        // number 15 and starts at vertex 45.
        return &m_vertices[(std::size_t(i + j * cells_x) * 2 + second) * 3];
    };
    // The first triangle of a cell holds P00, P11, P01 and the second P00, P10, P11. An inner
    // point therefore has six vertices to write, the grid's first point two.
    if (x < cells_x && y < cells_y) {
        fn(triangle(x, y, 0)[0]);
        fn(triangle(x, y, 1)[0]);
    }
    if (x > 0 && y < cells_y)
        fn(triangle(x - 1, y, 1)[1]);
    if (x < cells_x && y > 0)
        fn(triangle(x, y - 1, 0)[2]);
    if (x > 0 && y > 0) {
        fn(triangle(x - 1, y - 1, 0)[1]);
        fn(triangle(x - 1, y - 1, 1)[2]);
    }
}

void ImageRegularTriangles::write_point_position(unsigned x, unsigned y)
{
    // Worked out from the index each time, so repeated moves of the origin leave no drift.
    const float px = m_origin.x + float(x) * m_cell.x;
    const float py = m_origin.y + float(y) * m_cell.y;
    for_each_corner(x, y, [&](fw::TriVertex& vertex) {
        vertex.x = px;
        vertex.y = py;
    });
}

void ImageRegularTriangles::set_origin(const math::Point2F& origin)
{
    if (origin == m_origin)
        return;
    m_origin = origin;
    for (unsigned y = 0; y < m_points_by_y; ++y)
        for (unsigned x = 0; x < m_points_by_x; ++x)
            write_point_position(x, y);
}

void ImageRegularTriangles::queue(unsigned x, unsigned y, std::uint32_t argb)
{
    const std::size_t index = x + std::size_t(y) * m_points_by_x;
    if (m_colors[index] == argb)
        return;
    m_colors[index] = argb;
    // The stamp shows whether the point is already listed in this round. Set twice before a flush,
    // it is listed once and gets the later colour, because the flush reads the stored one.
    if (m_stamps[index] != m_stamp) {
        m_stamps[index] = m_stamp;
        m_changed.emplace_back(x, y);
    }
}

void ImageRegularTriangles::set_color(std::uint32_t argb)
{
    ProfileScope scope("ImageRegularTriangles::set_color(DWORD)");
    for (unsigned y = 0; y < m_points_by_y; ++y)
        for (unsigned x = 0; x < m_points_by_x; ++x)
            queue(x, y, argb);
}

void ImageRegularTriangles::set_point_color(unsigned x, unsigned y, std::uint32_t argb)
{
    if (x < m_points_by_x && y < m_points_by_y)
        queue(x, y, argb);
}

void ImageRegularTriangles::flush_changes()
{
    for (const auto& [x, y] : m_changed) {
        const std::uint32_t argb = m_colors[x + std::size_t(y) * m_points_by_x];
        for_each_corner(x, y, [&](fw::TriVertex& vertex) { vertex.color = argb; });
    }
    m_changed.clear();
}

const std::vector<fw::TriVertex>& ImageRegularTriangles::vertices()
{
    flush_changes();
    // Must go with the flush: under the old stamp, the points just written would count as still
    // listed and their next change would never reach the vertices.
    ++m_stamp;
    return m_vertices;
}

ImageRegularTriangles::PointRange ImageRegularTriangles::points_in_rect(const math::RectF& rect) const
{
    auto first = [](float quotient) { return quotient < 0 ? 0 : int(std::ceil(quotient)); };
    auto end = [](float quotient, unsigned count) {
        return std::clamp(int(std::floor(quotient + 1)), 0, int(count));
    };
    PointRange range;
    if (m_points_by_x < 2 || m_points_by_y < 2)
        return range;
    // Points on the rectangle's edges count, and the end is one past the last. With cells 10 wide
    // and the origin at 0, 15 to 30 gives begin 2 and end 4, the points at 20 and 30. The begin
    // has no upper limit, so beyond the grid it can exceed the end, which means an empty range.
    range.x_begin = first((rect.left - m_origin.x) / m_cell.x);
    range.x_end = end((rect.right - m_origin.x) / m_cell.x, m_points_by_x);
    range.y_begin = first((rect.top - m_origin.y) / m_cell.y);
    range.y_end = end((rect.bottom - m_origin.y) / m_cell.y, m_points_by_y);
    return range;
}

std::pair<int, int> ImageRegularTriangles::triangles_of_cell(unsigned i, unsigned j) const
{
    if (!(i < m_points_by_x - 1 && j < m_points_by_y - 1))
        soft_check_failed("rect_x < points_by_x() - 1 && rect_y < points_by_y() - 1");
    const int c = int(i + j * (m_points_by_x - 1));
    return {2 * c, 2 * c + 1};
}

std::optional<int> ImageRegularTriangles::triangle_at(const math::Point2F& point)
{
    if (m_points_by_x < 2 || m_points_by_y < 2)
        return std::nullopt;
    const math::Vector2F d = point - m_origin;
    if (!(d.x >= 0 && d.x <= m_size.x && d.y >= 0 && d.y <= m_size.y))
        return std::nullopt;
    unsigned i = unsigned(d.x / m_cell.x);
    unsigned j = unsigned(d.y / m_cell.y);
    // The far edges belong to the grid, and a point exactly on one divides into a cell past the
    // last.
    if (i == m_points_by_x - 1)
        i = m_points_by_x - 2;
    if (j == m_points_by_y - 1)
        j = m_points_by_y - 2;
    if (!(i < m_points_by_x - 1 && j < m_points_by_y - 1)) {
        soft_check_failed("x0 < points_by_x() - 1 && y0 < points_by_y() - 1");
        i = std::min(i, m_points_by_x - 2);
        j = std::min(j, m_points_by_y - 2);
    }
    // Called for its flush: color_at reads the vertex colours straight after this lookup.
    vertices();
    const int c = int(i + j * (m_points_by_x - 1));
    // Below the diagonal from P00 to P11 (further down than it at this x) is 2c.
    const float lx = d.x - float(i) * m_cell.x;
    const float ly = d.y - float(j) * m_cell.y;
    // Compares the slopes without dividing. In a cell 10 by 20, the place (2, 10) gives 100 > 40,
    // so 2c; a place on the diagonal itself gives 2c + 1.
    return ly * m_cell.x > lx * m_cell.y ? 2 * c : 2 * c + 1;
}

fw::Color ImageRegularTriangles::color_at(const math::Point2F& point)
{
    const std::optional<int> triangle = triangle_at(point);
    if (!triangle)
        return fw::Color(0, 0, 0, 0);
    int sum[4] = {0, 0, 0, 0};
    for (int corner = 0; corner < 3; ++corner) {
        const fw::Color c = fw::Color::from_argb(m_vertices[std::size_t(*triangle) * 3 + corner].color);
        sum[0] += c.m_red;
        sum[1] += c.m_green;
        sum[2] += c.m_blue;
        sum[3] += c.m_alpha;
    }
    // The plain mean of the three corners, the same all over the triangle: alphas 255, 255 and 0
    // give 170.
    return fw::Color(sum[0] / 3, sum[1] / 3, sum[2] / 3, sum[3] / 3);
}

} // namespace korvo::game::lib
