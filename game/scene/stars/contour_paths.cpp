#include "game/scene/stars/contour_paths.h"

#include <algorithm>
#include <cmath>

#include "game/logic/level/contour.h"
#include "imaging/images/memory_image.h"

namespace korvo::game::scene {
namespace {

// The eight neighbours in tracing order, clockwise from straight up.
constexpr int k_dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int k_dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

float step_length(const math::Point2I& a, const math::Point2I& b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    if (dx == 0 && dy == 0)
        return 0.f;
    if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1)
        return (dx != 0 && dy != 0) ? std::sqrt(2.f) : 1.f;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

// The scan state of one build. The rectangle's visibility is copied once into a byte per
// pixel, column by column (the scan runs down the columns) and with a border of invisible
// cells round it, so that neither the scan nor the tracing needs a bounds test; a region's
// cells are then filled column run by column run.
class ContourTracer {
public:
    ContourTracer(const fw::MemoryImage& image, float k, int left, int top, int right, int bottom)
        : m_left(left), m_top(top), m_width(right - left), m_height(bottom - top), m_column(m_height + 2),
          m_cells(static_cast<std::size_t>(m_width + 2) * static_cast<std::size_t>(m_column), invisible)
    {
        const float threshold = std::min(255.f, logic::visible_pixel_alpha() * (k + 1.f));
        const std::uint32_t* bits = image.GetBits();
        const std::size_t stride = static_cast<std::size_t>(image.GetWidth());
        for (int y = 0; y < m_height; ++y) {
            const std::uint32_t* row = bits + static_cast<std::size_t>(top + y) * stride + left;
            for (int x = 0; x < m_width; ++x)
                if (static_cast<float>(row[x] >> 24) >= threshold)
                    m_cells[cell(x, y)] = visible;
        }
        for (int d = 0; d < 8; ++d)
            m_step[d] = k_dx[d] * m_column + k_dy[d];
    }

    void trace_all(std::vector<ContourPaths::Polyline>& out)
    {
        // Down each column in turn; every cell before the one found is invisible or filled.
        for (int x = 0; x < m_width; ++x) {
            std::size_t c = cell(x, 0);
            for (int y = 0; y < m_height; ++y, ++c)
                if (m_cells[c] == visible) {
                    out.push_back(trace_outline(c));
                    fill_region(c);
                }
        }
    }

private:
    static constexpr std::uint8_t invisible = 0;
    static constexpr std::uint8_t visible = 1;
    static constexpr std::uint8_t filled = 2;

    std::size_t cell(int x, int y) const
    {
        return static_cast<std::size_t>(x + 1) * static_cast<std::size_t>(m_column) + static_cast<std::size_t>(y + 1);
    }
    math::Point2I point_of(std::size_t c) const
    {
        const int x = static_cast<int>(c / static_cast<std::size_t>(m_column)) - 1;
        const int y = static_cast<int>(c % static_cast<std::size_t>(m_column)) - 1;
        return {m_left + x, m_top + y};
    }

    // Clockwise from the start: after each step the search begins three directions back
    // from where it came; it ends on coming back to the start or when no neighbour is
    // visible.
    ContourPaths::Polyline trace_outline(std::size_t start)
    {
        ContourPaths::Polyline line{point_of(start)};
        std::size_t last = start;
        int s = 0;
        int d = s;
        for (;;) {
            const std::size_t candidate = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(last) + m_step[d]);
            if (candidate == start)
                break;
            if (m_cells[candidate] != invisible) {
                line.push_back(point_of(candidate));
                last = candidate;
                s = (d + 5) % 8;
                d = s;
                continue;
            }
            d = (d + 1) % 8;
            if (d == s)
                break; // all eight neighbours tried: a lone pixel
        }
        return line;
    }

    // Fills the 8-connected region of the cell, a run of a column at a time: the runs of
    // the neighbouring columns that touch a run, its ends diagonally included, belong to it.
    void fill_region(std::size_t seed)
    {
        m_stack.clear();
        m_stack.push_back(seed);
        while (!m_stack.empty()) {
            std::size_t c = m_stack.back();
            m_stack.pop_back();
            if (m_cells[c] != visible)
                continue;
            std::size_t first = c;
            while (m_cells[first - 1] == visible)
                --first;
            std::size_t end = c + 1;
            while (m_cells[end] == visible)
                ++end;
            std::fill(m_cells.begin() + static_cast<std::ptrdiff_t>(first), m_cells.begin() + static_cast<std::ptrdiff_t>(end),
                      filled);
            const std::size_t column = static_cast<std::size_t>(m_column);
            for (const std::size_t base : {first - column, first + column}) {
                // The neighbouring column from one above the run to one below it.
                const std::size_t from = base - 1;
                const std::size_t to = base + (end - first) + 1;
                bool in_run = false;
                for (std::size_t n = from; n < to; ++n) {
                    const bool open = m_cells[n] == visible;
                    if (open && !in_run)
                        m_stack.push_back(n);
                    in_run = open;
                }
            }
        }
    }

    int m_left, m_top, m_width, m_height, m_column;
    std::vector<std::uint8_t> m_cells;
    std::ptrdiff_t m_step[8] = {};
    std::vector<std::size_t> m_stack;
};

} // namespace

float ContourPaths::length(std::size_t i) const
{
    if (i >= m_polylines.size())
        return 0.f;
    const Polyline& line = m_polylines[i];
    float total = 0.f;
    for (std::size_t j = 1; j < line.size(); ++j)
        total += step_length(line[j - 1], line[j]);
    return total;
}

math::Point2F ContourPaths::point_at(std::size_t i, float distance) const
{
    if (i >= m_polylines.size() || m_polylines[i].empty())
        return m_offset;
    const Polyline& line = m_polylines[i];
    float total = 0.f;
    for (std::size_t j = 1; j < line.size(); ++j) {
        const float before = total;
        total += step_length(line[j - 1], line[j]);
        if (total >= distance) {
            const float t = total > before ? (distance - before) / (total - before) : 0.f;
            const math::Point2F a(line[j - 1]);
            const math::Point2F b(line[j]);
            return a * (1.f - t) + b * t + m_offset;
        }
    }
    return math::Point2F(line.back()) + m_offset;
}

float ContourPaths::total_length() const
{
    float total = 0.f;
    for (std::size_t i = 0; i < m_polylines.size(); ++i)
        total += length(i);
    return total;
}

ContourPaths build_contour_paths(const fw::MemoryImage& image, float k, const ContourScanRect& rect)
{
    ContourPaths paths;
    paths.m_offset = rect.origin - math::Point2F(static_cast<float>(rect.left), static_cast<float>(rect.top));
    if (!image.has_bits() && !image.has_packed_bits())
        return paths;
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, image.GetWidth());
    const int bottom = std::min(rect.bottom, image.GetHeight());
    if (left >= right || top >= bottom)
        return paths;
    ContourTracer tracer(image, k, left, top, right, bottom);
    tracer.trace_all(paths.m_polylines);
    return paths;
}

ContourPaths build_contour_paths(const fw::MemoryImage& image, float k)
{
    return build_contour_paths(image, k, ContourScanRect{0, 0, image.GetWidth(), image.GetHeight(), {0.f, 0.f}});
}

} // namespace korvo::game::scene
