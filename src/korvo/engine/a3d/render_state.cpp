/*
 * Transforms triangles on the CPU and hands them to the context in screen space. Positions pass
 * through the combined matrix, the division by w and the viewport, while each texture coordinate
 * pair passes through its own stage's matrix. The caller's vertices are only read, as the results
 * go to a temporary buffer.
 */
#include "korvo/engine/a3d/render_state.h"

#include <vector>

#include "framework/d3d_image.h"

namespace korvo::engine::a3d::render_state {

namespace {

math::Matrix4 to_matrix(const fw::Matrix4x4& m)
{
    math::Matrix4 r;
    float* f = r.data();
    for (int i = 0; i < 16; ++i)
        f[i] = m[std::size_t(i)];
    return r;
}

} // namespace

void draw_triangles_ut(fw::Graphics& g, fw::Image* image, const fw::TriVertex* vertices, int triangle_count)
{
    // Software destinations do not draw object-space triangles.
    if (!image || triangle_count <= 0 || (!dynamic_cast<fw::D3DImage*>(g.destination) && !g.destination->is_screen()))
        return;
    // Projected here onto the context's viewport, then drawn as screen-space triangles.
    const math::Matrix4 all = to_matrix(g.world) * to_matrix(g.view) * to_matrix(g.projection);
    const math::Matrix4 tex[2] = {to_matrix(g.texture[0]), to_matrix(g.texture[1])};
    const float vx = g.viewport[0], vy = g.viewport[1], vw = g.viewport[2], vh = g.viewport[3];
    std::vector<fw::TriVertex> out(std::size_t(triangle_count) * 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const fw::TriVertex& s = vertices[i];
        const math::Vector4F p = math::transform(math::Vector4F(s.x, s.y, s.z, 1.f), all);
        const float rhw = 1.f / p.w;
        fw::TriVertex& d = out[i];
        // Copying first keeps the vertex fields that are not overwritten below.
        d = s;
        // With vx 0 and vw 800, a projected x of 0 gives 399.5. The y axis is flipped, so 1 maps
        // to vy - 0.5.
        d.x = vx + (p.x * rhw + 1.f) * 0.5f * vw - 0.5f;
        d.y = vy + (1.f - p.y * rhw) * 0.5f * vh - 0.5f;
        d.z = p.z * rhw;
        d.rhw = rhw;
        // The ones in the last two components make their matrix terms constant offsets; no
        // division follows.
        const math::Vector4F t0 = math::transform(math::Vector4F(s.u, s.v, 1.f, 1.f), tex[0]);
        const math::Vector4F t1 = math::transform(math::Vector4F(s.u2, s.v2, 1.f, 1.f), tex[1]);
        d.u = t0.x;
        d.v = t0.y;
        d.u2 = t1.x;
        d.v2 = t1.y;
    }
    g.DrawTrianglesTex(image, reinterpret_cast<const fw::TriVertex(*)[3]>(out.data()), triangle_count);
}

} // namespace korvo::engine::a3d::render_state
