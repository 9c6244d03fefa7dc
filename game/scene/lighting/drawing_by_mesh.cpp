/*
 * Darkens the screen through two grids of coloured vertices, each backed by a small image with one
 * pixel per vertex. build must come first, since blit and draw return early on a mesh with no
 * vertex image. Blits keep a layer's samples by file path and position and blend them into a
 * vertex image; draw moves changed colours to the triangles and renders them. A frame counter ties
 * this together: compositions stamp it on the mesh and on the samples used, and draw compares
 * stamps to skip refreshes and drop stale samples.
 */
#include "game/scene/lighting/drawing_by_mesh.h"

#include "game/scene/lighting/layer_blend.h"
#include "game/lib/value_parse.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::scene::lighting {

DrawingByMesh::DrawingByMesh() = default;
DrawingByMesh::~DrawingByMesh() = default;

void DrawingByMesh::build(const math::RectI& rect, const math::Point2I& step)
{
    const bool same = rect == m_rect && step.x == m_step.x && step.y == m_step.y;
    if (!same) {
        m_rect = rect;
        m_step = step;
        // Samples taken for the old grid don't fit the new one, and the counter restarts at 0, so
        // a stamp kept from before could equal a new one.
        m_cache.clear();
        m_frame = 0;
        // A step below one pixel would make a vertex per pixel or divide by zero.
        const int sx = std::max(1, step.x), sy = std::max(1, step.y);
        // Columns are counted like fence posts: 800 pixels at a step of 10 give 800 / 10 + 1 = 81.
        // At least two are kept, so a rectangle narrower than one step still has a cell.
        const unsigned columns = unsigned(std::max(2, rect.width() / sx + 1));
        const unsigned rows = unsigned(std::max(2, rect.height() / sy + 1));
        for (Mesh& mesh : m_meshes) {
            mesh.triangles.init({float(rect.width()), float(rect.height())}, columns, rows);
            // Half a pixel up and left: the device's pixel centres then lie strictly inside
            // the grid, so its top row is darkened too and not left to the edge rule.
            mesh.triangles.set_origin({float(rect.left) - 0.5f, float(rect.top) - 0.5f});
            // One pixel stands for one vertex, and both meshes get the same size, which
            // copy_darkening relies on. White leaves the screen as it is when multiplied in.
            mesh.vertices_image = std::make_shared<fw::MemoryImage>(int(columns), int(rows));
            mesh.vertices_image->Fill(0xFFFFFFFFu);
            // Equal versions make draw skip the colour refresh until a blit or a copy stamps the
            // mesh with a frame of 0 or more.
            mesh.version = mesh.drawn_version = m_frame - 1;
        }
    }
    if (!m_white) {
        m_white = std::make_shared<fw::MemoryImage>(2, 2);
        m_white->Fill(0xFFFFFFFFu);
    }
}

std::size_t DrawingByMesh::cache_size() const
{
    std::size_t n = 0;
    for (const auto& [path, points] : m_cache)
        n += points.size();
    return n;
}

std::uint32_t DrawingByMesh::sample(int target, const fw::MemoryImage& image, const math::Point2I& pos) const
{
    const int w = image.GetWidth(), h = image.GetHeight();
    if (target == torch_mesh) {
        // A vertex exactly on the right or bottom edge takes the last column or row.
        const int x = pos.x == w ? w - 1 : pos.x, y = pos.y == h ? h - 1 : pos.y;
        if (x < 0 || y < 0 || x >= w || y >= h) {
            soft_check_failed("pixel_in_image(pos_on_image, image)");
            return 0;
        }
        return image.GetPixel(x, y);
    }
    // The box is one step wide around the vertex and clipped to the image. With a step of 10, a
    // vertex at 0 averages columns 0 to 4 and one at 50 averages 45 to 54.
    const int x0 = std::max(0, pos.x - m_step.x / 2), y0 = std::max(0, pos.y - m_step.y / 2);
    const int x1 = std::min(w, pos.x - m_step.x / 2 + m_step.x), y1 = std::min(h, pos.y - m_step.y / 2 + m_step.y);
    if (x0 >= x1 || y0 >= y1) {
        soft_check_failed("!points_region.empty()");
        return 0;
    }
    std::uint64_t sum[4] = {0, 0, 0, 0};
    const std::uint32_t* bits = image.GetBits();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = bits[std::size_t(y) * w + x];
            sum[0] += p >> 24;
            sum[1] += p >> 16 & 255;
            sum[2] += p >> 8 & 255;
            sum[3] += p & 255;
        }
    // Dividing by the clipped pixel count keeps vertices on the border from coming out too dark.
    const std::uint64_t n = std::uint64_t(x1 - x0) * std::uint64_t(y1 - y0);
    return fw::argb(unsigned(sum[0] / n), unsigned(sum[1] / n), unsigned(sum[2] / n), unsigned(sum[3] / n));
}

void DrawingByMesh::blit(int target, const fw::MemoryImage* image, const math::Point2I& point, std::uint32_t color,
                         bool mirror, int draw_mode)
{
    // The path is the cache key, so an image without one is refused.
    if (!(image && !image->m_file_path.empty())) {
        soft_check_failed("!image_file_path.empty() && memory_image");
        return;
    }
    Mesh& mesh = m_meshes[target & 1];
    if (!mesh.vertices_image)
        return;
    auto& by_point = m_cache[image->m_file_path];
    const std::pair<int, int> key{point.x, point.y};
    auto found = by_point.find(key);
    if (found == by_point.end()) {
        const lib::ImageRegularTriangles& grid = mesh.triangles;
        const math::RectF placed{float(point.x), float(point.y), float(point.x + image->GetWidth()),
                                 float(point.y + image->GetHeight())};
        const auto range = grid.points_in_rect(placed);
        if (range.x_begin >= range.x_end || range.y_begin >= range.y_end) {
            // The lookup above made an entry for this path; if it holds no placement, it is
            // dropped again.
            if (by_point.empty())
                m_cache.erase(image->m_file_path);
            return;
        }
        VerticesImageData data;
        data.first_column = range.x_begin;
        data.first_row = range.y_begin;
        data.image = std::make_shared<fw::MemoryImage>(range.x_end - range.x_begin, range.y_end - range.y_begin);
        const auto cell = grid.cell_size();
        const auto origin = grid.origin();
        for (int j = range.y_begin; j < range.y_end; ++j)
            for (int i = range.x_begin; i < range.x_end; ++i) {
                // The vertex position is cut to a whole pixel and moved into the image's own
                // coordinates. With an origin of -0.5 and cells 10 wide, column 3 lies at 29.5 and
                // becomes 29, so an image placed at x = 20 is sampled at 9. Column 0 lies at -0.5
                // and becomes 0, as the cast drops the fraction towards zero.
                const math::Point2I on_image{int(origin.x + float(i) * cell.x) - point.x,
                                             int(origin.y + float(j) * cell.y) - point.y};
                data.image->SetPixel(i - range.x_begin, j - range.y_begin, sample(target, *image, on_image));
            }
        found = by_point.emplace(key, std::move(data)).first;
    }
    VerticesImageData& entry = found->second;
    // Both stamps take the same frame: purge keeps an entry as long as its stamp equals the
    // version of a mesh it went into.
    mesh.version = m_frame;
    entry.used_at[target & 1] = m_frame;
    const Blend mode = draw_mode == fw::DRAWMODE_ADDITIVE   ? Blend::add
                       : draw_mode == fw::DRAWMODE_MULTIPLY ? Blend::multiply
                                                            : Blend::copy;
    // A mirrored image mirrors its samples inside the covered columns.
    blend_layer(*mesh.vertices_image, *entry.image, entry.first_column, entry.first_row, color, mirror, mode);
}

void DrawingByMesh::copy_darkening()
{
    Mesh& src = m_meshes[result_mesh];
    Mesh& dst = m_meshes[torch_mesh];
    // The copy counts as a composition of mesh 1, so draw refreshes its colours and samples from
    // an older torch position can be purged.
    dst.version = m_frame;
    if (!src.vertices_image || !dst.vertices_image || src.vertices_image->GetWidth() != dst.vertices_image->GetWidth()
        || src.vertices_image->GetHeight() != dst.vertices_image->GetHeight()) {
        soft_check_failed("image_size(*darkening_dst.vertices_image) == image_size(*darkening_src.vertices_image)");
        return;
    }
    std::copy_n(src.vertices_image->GetBits(), src.vertices_image->PixelCount(), dst.vertices_image->GetBits());
    dst.vertices_image->BitsChanged();
}

void DrawingByMesh::draw(fw::Graphics& g, int target)
{
    Mesh& mesh = m_meshes[target & 1];
    m_refreshed = 0;
    if (!mesh.vertices_image)
        return;
    if (mesh.drawn_version != mesh.version) {
        const unsigned w = mesh.triangles.points_by_x(), h = mesh.triangles.points_by_y();
        if (w == unsigned(mesh.vertices_image->GetWidth()) && h == unsigned(mesh.vertices_image->GetHeight())) {
            const std::uint32_t* bits = mesh.vertices_image->GetBits();
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) {
                    const std::uint32_t c = bits[std::size_t(y) * w + x];
                    if (mesh.triangles.point_color(x, y) != c) {
                        mesh.triangles.set_point_color(x, y, c);
                        ++m_refreshed;
                    }
                }
        } else {
            soft_check_failed("darkening.image_regular_triangles.points_by_x() == darkening.vertices_image->GetWidth() "
                              "&& darkening.image_regular_triangles.points_by_y() == "
                              "darkening.vertices_image->GetHeight()");
        }
        mesh.drawn_version = mesh.version;
    }
    const auto& vertices = mesh.triangles.vertices();
    const int old_mode = g.GetDrawMode();
    g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
    g.DrawTrianglesTex(m_white.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(vertices.data()),
                       mesh.triangles.triangle_count());
    g.SetDrawMode(old_mode);
    purge();
    // Advanced after drawing, so the next composition gets a version unlike the one just drawn;
    // with the same number its colours would be taken as already refreshed.
    ++m_frame;
}

void DrawingByMesh::purge()
{
    for (auto& [path, by_point] : m_cache)
        for (auto it = by_point.begin(); it != by_point.end();) {
            // An entry goes when neither mesh used it in its latest composition. If a light is
            // blitted at frame 7 and nothing is composed at 8 and 9, the version stays 7 and the
            // samples stay; if it moves at frame 12, those for the old place still carry 7 and are
            // erased.
            const bool stale = it->second.used_at[0] != m_meshes[0].version
                               && it->second.used_at[1] != m_meshes[1].version;
            it = stale ? by_point.erase(it) : std::next(it);
        }
}

math::Point2I read_mesh_step()
{
    const engine::Skin* skin = engine::common_skin();
    const std::string node = std::string("menu/game/Lighting") + "/DrawingByMesh";
    if (!skin || !skin->value_exist(node, "mesh_step"))
        return {10, 10};
    const auto [x, y] = lib::vector2i_from_string(skin->string(node, "mesh_step", ""), true);
    return {x, y};
}

} // namespace korvo::game::scene::lighting
