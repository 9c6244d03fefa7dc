// A vertex-coloured triangle mesh over an image draws on the GL device as the CPU path
// draws it: every pixel within 2 units per channel.
#include "game/lib/image_regular_triangles.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using korvo::test::H;
using korvo::test::W;

// Colours that change across the image, alphas included.
std::shared_ptr<fw::MemoryImage> gradient(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(255 - unsigned(y) * 2, unsigned(x) * 4, 255 - unsigned(x) * 4, unsigned(y) * 3));
    image->BitsChanged();
    return image;
}

// Colour channels only: the back buffer keeps no alpha of its own.
int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

using ImageMeshGl = korvo::test::GlRendererTest;

TEST_F(ImageMeshGl, AVertexColouredMeshDrawsAsTheCpuPathDrawsIt)
{
    const auto image = gradient(64, 64);
    korvo::game::lib::ImageRegularTriangles mesh;
    mesh.init({64, 64}, 5, 5);
    // Texel centres on pixel centres (the device's half-pixel convention).
    mesh.set_origin({39.5f, 19.5f});
    // A soft mask: a light in the middle, dark and tinted towards the edges.
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 5; ++x) {
            const unsigned d = unsigned(std::abs(int(x) - 2) + std::abs(int(y) - 2));
            mesh.set_point_color(x, y, fw::argb(255 - d * 60, 255, 255 - d * 30, 255 - d * 50));
        }
    const std::vector<fw::TriVertex>& v = mesh.vertices();
    const auto* triangles = reinterpret_cast<const fw::TriVertex(*)[3]>(v.data());
    const std::uint32_t background = 0xFF203040u;
    auto draw = [&](fw::Graphics& g) {
        g.SetColorizeImages(true);
        g.SetColor(fw::Color::White);
        g.DrawTrianglesTex(image.get(), triangles, mesh.triangle_count());
    };

    const std::vector<std::uint32_t> gpu = draw_frame(background, draw);
    fw::MemoryImage cpu(W, H);
    cpu.Fill(background);
    {
        fw::Graphics g(&cpu);
        draw(g);
    }
    int worst = 0, covered = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)], b = cpu.GetPixel(x, y);
            covered += b != background;
            if (channel_distance(a, b) > worst) {
                worst = channel_distance(a, b);
                worst_x = x;
                worst_y = y;
            }
        }
    EXPECT_GT(covered, 60 * 60) << "the mesh was drawn";
    EXPECT_LE(worst, 2) << "at " << worst_x << "," << worst_y << std::hex << " gl "
                        << gpu[std::size_t(worst_y) * W + std::size_t(worst_x)] << " cpu "
                        << cpu.GetPixel(worst_x, worst_y);
}

} // namespace
