// The darkness drawn on the GL device multiplies the scene as the CPU path does: the
// coarse mesh's interpolated vertex colours and the full-size composed image alike,
// every pixel within 2 units per channel.
#include "game/scene/lighting/drawing_by_mesh.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using korvo::test::H;
using korvo::test::W;
using korvo::game::scene::lighting::DrawingByMesh;

// Each channel follows its own slope, so a shifted or flipped drawing changes the colours
// compared: (0, 0) holds 60, 255, 90 and (100, 50) holds 160, 205, 165. Red stays within a byte up
// to x = 195.
std::shared_ptr<fw::MemoryImage> scene_picture()
{
    auto image = std::make_shared<fw::MemoryImage>(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image->SetPixel(x, y, fw::argb(255, 60 + unsigned(x), 255 - unsigned(y), 90 + unsigned(x + y) / 2));
    image->BitsChanged();
    return image;
}

std::shared_ptr<fw::MemoryImage> light_spot(int side)
{
    auto image = std::make_shared<fw::MemoryImage>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The distance is counted along the axes, so the spot is a diamond. Brightness falls
            // by 6 a step and is held at 0 from d = 43 on (255 - 258 is negative); blue runs from
            // 187 in the middle down to 60, never to 0.
            const int d = std::abs(x - side / 2) + std::abs(y - side / 2);
            const unsigned c = unsigned(std::max(0, 255 - d * 6));
            image->SetPixel(x, y, fw::argb(255, c, c, c / 2 + 60));
        }
    image->m_file_path = "spot";
    return image;
}

// Largest difference among blue, green and red; the shifts stop at 16, so alpha is not compared.
// The bytes become int before the subtraction, because unsigned values would wrap: 0x10 against
// 0x12 gives 2.
int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

class LightingGl : public korvo::test::GlRendererTest {
protected:
    // Kept in the fixture so that TearDown can still print the worst pixel after the expectation
    // has failed; it stays all zero when no pixel differs.
    struct Where {
        int x = 0, y = 0;
        std::uint32_t gpu = 0, cpu = 0;
    } where;
    void TearDown() override
    {
        if (HasFailure())
            std::printf("worst at %d,%d: gl %08x cpu %08x\n", where.x, where.y, where.gpu, where.cpu);
    }
    // Draws the scene and then the darkness on the device and on the CPU; the worst
    // channel difference of the two.
    int worst_difference(const std::function<void(fw::Graphics&)>& darkness)
    {
        const auto picture = scene_picture();
        // Runs for the device first and for the CPU second. The mesh test picks its mesh by that
        // order, so keep it, with one call per path.
        auto draw = [&](fw::Graphics& g) {
            g.DrawImage(picture.get(), 0, 0);
            darkness(g);
        };
        const std::uint32_t background = 0xFF000000u;
        const std::vector<std::uint32_t> gpu = draw_frame(background, draw);
        fw::MemoryImage cpu(W, H);
        cpu.Fill(background);
        {
            fw::Graphics g(&cpu);
            draw(g);
        }
        int worst = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)], b = cpu.GetPixel(x, y);
                // Strictly greater, so the first of several equally bad pixels, row by row, is the
                // one reported.
                if (channel_distance(a, b) > worst) {
                    worst = channel_distance(a, b);
                    where = {x, y, a, b};
                }
            }
        return worst;
    }
};

TEST_F(LightingGl, TheMeshMultipliesTheSceneAsTheCpuPathDoes)
{
    const auto spot = light_spot(60);
    auto compose = [&](DrawingByMesh& mesh) {
        mesh.build({0, 0, W, H}, {10, 10});
        fw::MemoryImage dark(W, H);
        dark.Fill(fw::argb(255, 60, 50, 90));
        dark.m_file_path = "dark";
        // The opaque dark fill goes in first and the spot is added onto it; the other way round
        // the fill would cover the spot.
        mesh.blit(0, &dark, {0, 0}, 0xFFFFFFFFu, false, fw::DRAWMODE_NORMAL);
        mesh.blit(0, spot.get(), {40, 20}, 0xFFFFFFFFu, false, fw::DRAWMODE_ADDITIVE);
    };
    // One mesh per path: a draw refreshes the mesh and counts a frame.
    DrawingByMesh for_gpu, for_cpu;
    compose(for_gpu);
    compose(for_cpu);
    // Counts the calls of the lambda: the first, for the device, takes for_gpu and the next takes
    // for_cpu.
    int pass = 0;
    EXPECT_LE(worst_difference([&](fw::Graphics& g) { (pass++ == 0 ? for_gpu : for_cpu).draw(g, 0); }), 2);
}

TEST_F(LightingGl, AComposedImageMultipliesTheSceneAsTheCpuPathDoes)
{
    auto darkness = std::make_shared<fw::MemoryImage>(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            darkness->SetPixel(x, y, fw::argb(255, 255 - unsigned(x), 128 + unsigned(y), 40 + unsigned(x)));
    darkness->BitsChanged();
    EXPECT_LE(worst_difference([&](fw::Graphics& g) {
                  const int old = g.GetDrawMode();
                  g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
                  g.DrawImage(darkness.get(), 0, 0);
                  g.SetDrawMode(old);
              }),
              2);
}

} // namespace
