#pragma once
// The level's darkening composed at one colour per vertex of a coarse grid instead of
// one per pixel, and drawn as vertex-coloured triangles in the multiplying mode. Two
// targets: mesh 0 stands for the composed darkening, mesh 1 for the same with the
// torch's light added. An image is sampled at the vertices it covers once per file and
// placement (a cache), so a light that stays put costs one small blit per composition.
#include "game/lib/image_regular_triangles.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace fw {
class Graphics;
class MemoryImage;
}

namespace korvo::game::scene::lighting {

class DrawingByMesh {
public:
    static constexpr int result_mesh = 0;
    static constexpr int torch_mesh = 1;

    DrawingByMesh();
    ~DrawingByMesh();

    // Rebuilds (and empties the cache) only when the rectangle or the step differ.
    void build(const math::RectI& rect, const math::Point2I& step);
    // The image (its file path names it in the cache) at top-left point, into a target
    // mesh with a colour and a draw mode (0 normal, 1 additive, 2 multiplying).
    void blit(int target, const fw::MemoryImage* image, const math::Point2I& point, std::uint32_t color,
              bool mirror, int draw_mode);
    // Mesh 0's vertex colours into mesh 1, before the torch spot goes in.
    void copy_darkening();
    void draw(fw::Graphics& g, int target);

    const fw::MemoryImage* vertices_image(int target) const { return m_meshes[target & 1].vertices_image.get(); }
    const lib::ImageRegularTriangles& triangles(int target) const { return m_meshes[target & 1].triangles; }
    std::size_t cache_size() const;
    int frame() const { return m_frame; }
    // How many vertex colours the last draw refreshed.
    std::size_t refreshed_last_draw() const { return m_refreshed; }

    // The per-vertex sample of an image at one point: the exact pixel for the torch
    // mesh, the mean over one step around it for the result mesh.
    std::uint32_t sample(int target, const fw::MemoryImage& image, const math::Point2I& pos) const;

private:
    static constexpr int never_used = -2147483647 - 1;
    struct VerticesImageData {
        std::shared_ptr<fw::MemoryImage> image;
        int first_column = 0, first_row = 0;
        // Never a mesh's version: a mesh that was never drawn into still has version -1,
        // and an entry marked -1 for it would never be purged.
        std::array<int, 2> used_at{never_used, never_used};
    };
    struct Mesh {
        lib::ImageRegularTriangles triangles;
        std::shared_ptr<fw::MemoryImage> vertices_image;
        int version = -1, drawn_version = -1;
    };
    void purge();

    math::RectI m_rect{};
    math::Point2I m_step{};
    std::shared_ptr<fw::MemoryImage> m_white;
    std::map<std::string, std::map<std::pair<int, int>, VerticesImageData>> m_cache;
    std::array<Mesh, 2> m_meshes;
    int m_frame = 0;
    std::size_t m_refreshed = 0;
};

// The mesh step from the common skin ("menu/game/Lighting/DrawingByMesh", "mesh_step"),
// (10, 10) when the value is absent.
math::Point2I read_mesh_step();

} // namespace korvo::game::scene::lighting
