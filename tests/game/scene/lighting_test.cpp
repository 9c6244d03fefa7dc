// The level's darkness: lights add in whole and fractional passes, darkening layers
// multiply, a layer below full intensity is lightened by its inverse, nothing is
// recomposed without a change, and the coarse mesh samples and refreshes only what it must.
#include "game/scene/lighting/drawing_by_mesh.h"
#include "game/scene/lighting/darkening.h"
#include "game/scene/lighting/layer_blend.h"
#include "game/scene/lighting/lighting.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
using scene::Lighting;
using scene::lighting::DrawingByMesh;

constexpr std::uint32_t white = 0xFFFFFFFFu;

// The three colour channels are equal, so a test may check the lowest byte alone.
std::uint32_t grey(unsigned c) { return fw::argb(255, c, c, c); }

TEST(LightIntensity, WholeUnitsAddInWhiteAndTheFractionInGrey)
{
    struct Case {
        float intensity;
        std::vector<std::uint32_t> passes;
    };
    // The fraction is scaled to 255 and cut, not rounded: 0.5 gives 127 and 0.999 gives 254. Zero
    // and negative intensities give no pass at all.
    const std::vector<Case> cases = {
        {0, {}},
        {-1, {}},
        {0.5f, {grey(127)}},
        {1, {white}},
        {2.5f, {white, white, grey(127)}},
        {3, {white, white, white}},
        {0.999f, {grey(254)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scene::light_passes(c.intensity), c.passes) << "intensity " << c.intensity;
    // An intensity like this does not fit an integer, so it has to be limited before it becomes a
    // number of passes.
    EXPECT_LE(scene::light_passes(1e30f).size(), 255u) << "a runaway intensity stays bounded";
}

TEST(LightIntensity, ALayerAboveOneIsTintedDownAndOneBelowIsNot)
{
    struct Case {
        float intensity;
        std::uint32_t color;
    };
    // Above 1 the tint is 255 divided by the intensity and cut: 127 for 2 and 63 for 4. At exactly
    // 1 both rules meet, since grey(255) is white.
    for (const Case c : {Case{0.5f, white}, Case{1, grey(255)}, Case{2, grey(127)}, Case{4, grey(63)}})
        EXPECT_EQ(scene::layer_color(c.intensity), c.color) << "intensity " << c.intensity;
}

// A desktop of 8 × 4 pixels with its darkening images served by path.
class LightingComposition : public ::testing::Test {
protected:
    LightingComposition()
    {
        images.add("data//Gui//Images//darkening_software", 8, 4, white);
        level = images.add("data/gui/Lightings/night", 8, 4, grey(100));
        rain = images.add("rain_dark", 8, 4, grey(128));
        light = images.add("lamp", 2, 2, grey(20));
    }
    // The callbacks capture the fixture and read its fields when called, so a test changes the
    // cursor or the torch by plain assignment and the next draw sees it. The Lighting returned
    // must not outlive the fixture.
    Lighting make(bool by_mesh)
    {
        Lighting::Scene scene;
        scene.dimensions = {8, 4};
        scene.cursor = [this] { return cursor; };
        scene.torch_held = [this] { return torch; };
        return Lighting(scene, by_mesh);
    }
    korvo::test::ServedImages images;
    std::shared_ptr<fw::MemoryImage> level, rain, light;
    korvo::math::Point2I cursor{0, 0};
    bool torch = false;
};

TEST_F(LightingComposition, DarkeningLayersMultiplyAndLightsAdd)
{
    Lighting lighting = make(false);
    lighting.set_level_darkening("night", false);
    auto dark = std::make_shared<scene::lighting::Darkening>("rain_dark");
    lighting.add_darkening(dark);
    auto owner = std::make_shared<int>(1);
    // The light is given as a question and not as a value: its state is fetched anew when needed.
    // The lamp is 2 x 2 at (2, 1), so (2, 1) is lit while (4, 1) lies just past its right edge.
    lighting.add_light_source(owner, [this] {
        Lighting::LightState s;
        s.exists = s.on = true;
        s.image = light;
        s.position = {2, 1};
        s.intensity = 2.5f;
        return s;
    });
    lighting.rebuild();
    const fw::MemoryImage& out = *lighting.result_image();
    // 100 × 128 / 255 = 50 where nothing shines; 50 + 20 + 20 + 20 × 127 / 255 ≈ 100 under the lamp.
    EXPECT_EQ(out.GetPixel(0, 0) & 0xFFu, 50u);
    EXPECT_EQ(out.GetPixel(2, 1) & 0xFFu, 100u);
    EXPECT_EQ(out.GetPixel(4, 1) & 0xFFu, 50u);
    EXPECT_FALSE(dark->changed()) << "the composition takes the layer's change";
}

TEST_F(LightingComposition, ALayerBelowFullIntensityIsLightenedByItsInverse)
{
    Lighting lighting = make(false);
    auto dark = std::make_shared<scene::lighting::Darkening>("rain_dark");
    // No level darkening is set here, so the layer's own 128 is the value that gets lightened.
    dark->set_intensity(0.5f);
    lighting.add_darkening(dark);
    lighting.rebuild();
    // 128 + (255 − 128) × 127 / 255 = 191 (the inverse added at alpha 127).
    EXPECT_EQ(lighting.result_image()->GetPixel(3, 3) & 0xFFu, 191u);
}

TEST_F(LightingComposition, NothingActiveDrawsNothingAndAnIdleTorchIsNotRecomposed)
{
    {
        Lighting idle = make(false);
        auto dark = std::make_shared<scene::lighting::Darkening>("rain_dark");
        // A layer at zero intensity is present but does not count as active, so draw() must return
        // without composing anything.
        dark->set_intensity(0);
        idle.add_darkening(dark);
        EXPECT_FALSE(idle.is_active());
        fw::MemoryImage screen(8, 4);
        fw::Graphics g(&screen);
        idle.draw(g);
        EXPECT_EQ(idle.compositions(), 0);
    }
    images.add("data/gui/images/LightSource", 2, 2, white);
    Lighting lighting = make(false);
    lighting.set_level_darkening("night", false);
    torch = true;
    fw::MemoryImage screen(8, 4);
    fw::Graphics g(&screen);
    lighting.draw(g);
    // Nothing changed since the first draw, so both counters must stay at one.
    lighting.draw(g);
    EXPECT_EQ(lighting.compositions(), 1);
    EXPECT_EQ(lighting.torch_compositions(), 1);
    // Moving the cursor concerns the torch alone. The level's darkness is kept from before and the
    // torch is laid over it again, which is why just the second counter rises.
    cursor = {1, 0};
    lighting.draw(g);
    EXPECT_EQ(lighting.compositions(), 1);
    EXPECT_EQ(lighting.torch_compositions(), 2);
}

TEST_F(LightingComposition, ALightSourceIsKeptOnceAndALightGoingOffForcesARecomposition)
{
    Lighting lighting = make(false);
    lighting.set_level_darkening("night", false);
    bool on = true;
    auto owner = std::make_shared<int>(1);
    // The query holds the local flag by reference, so flipping it below changes the light without
    // registering it again.
    auto query = [&] {
        Lighting::LightState s;
        s.exists = true;
        s.on = on;
        s.image = light;
        s.intensity = 1;
        return s;
    };
    lighting.add_light_source(owner, query);
    // The same owner is registered twice. The owner is what identifies a light, so the second call
    // must not make it shine double.
    lighting.add_light_source(owner, query);
    EXPECT_EQ(lighting.light_source_count(), 1u);
    lighting.rebuild();
    EXPECT_FALSE(lighting.needs_update());
    on = false;
    // The darkness composed before still holds the lamp's light, so going off has to ask for one
    // more composition. After it the dark lamp asks for nothing further.
    EXPECT_TRUE(lighting.needs_update());
    lighting.rebuild();
    EXPECT_FALSE(lighting.needs_update());
}

TEST(DarkeningMesh, GridSizesFollowTheStepWithAtLeastTwoPointsEachWay)
{
    struct Case {
        int w, h, step;
        unsigned columns, rows;
    };
    // The number of points is the whole steps that fit plus one: 1024 / 10 gives 102 + 1 = 103 and
    // 768 / 10 gives 76 + 1 = 77. A step larger than the side is raised to two points, since a
    // cell needs both edges, and a step of 0 counts as 1, giving 101 x 51.
    for (const Case c : {Case{800, 600, 1000, 2, 2}, Case{1024, 768, 10, 103, 77}, Case{5, 5, 10, 2, 2},
                         Case{100, 50, 0, 101, 51}}) {
        DrawingByMesh mesh;
        mesh.build({0, 0, c.w, c.h}, {c.step, c.step});
        EXPECT_EQ(mesh.triangles(0).points_by_x(), c.columns) << c.w << " step " << c.step;
        EXPECT_EQ(mesh.triangles(0).points_by_y(), c.rows);
        // The image that holds the vertices is one pixel wide per column.
        EXPECT_EQ(mesh.vertices_image(1)->GetWidth(), int(c.columns));
    }
}

TEST(DarkeningMesh, AnImageIsSampledOncePerPlacementAndOnlyChangedVerticesRefresh)
{
    DrawingByMesh mesh;
    mesh.build({0, 0, 100, 100}, {10, 10});
    auto spot = std::make_shared<fw::MemoryImage>(30, 30);
    spot->Fill(grey(40));
    spot->m_file_path = "spot";
    mesh.blit(0, spot.get(), {10, 10}, white, false, fw::DRAWMODE_NORMAL);
    // Repeating the same image at the same place must find the first sample and not add a second.
    mesh.blit(0, spot.get(), {10, 10}, white, false, fw::DRAWMODE_NORMAL);
    EXPECT_EQ(mesh.cache_size(), 1u);
    mesh.blit(0, spot.get(), {500, 500}, white, false, fw::DRAWMODE_NORMAL);
    EXPECT_EQ(mesh.cache_size(), 1u) << "an image outside the grid leaves no entry";

    fw::MemoryImage screen(100, 100);
    fw::Graphics g(&screen);
    // The spot covers 10 to 40 and the vertices stand at 9.5, 19.5, 29.5 and 39.5. The first
    // misses it by half a pixel and the other three fall inside, which makes three each way.
    mesh.draw(g, 0);
    EXPECT_EQ(mesh.refreshed_last_draw(), 9u) << "the 3 × 3 vertices under the spot (the grid sits half a pixel up and left)";
    mesh.draw(g, 0);
    EXPECT_EQ(mesh.refreshed_last_draw(), 0u);
    EXPECT_EQ(mesh.cache_size(), 1u) << "the latest composition still uses it";
    // The new place needs a sample of its own, so for a moment there are two. The draw then drops
    // the old one, as the composition just made did not use it.
    mesh.blit(0, spot.get(), {20, 20}, white, false, fw::DRAWMODE_NORMAL);
    mesh.draw(g, 0);
    EXPECT_EQ(mesh.cache_size(), 1u) << "the placement the new composition no longer uses is purged";
}

TEST(DarkeningMesh, TheTorchSampleOnTheFarEdgeTakesTheLastPixel)
{
    DrawingByMesh mesh;
    mesh.build({0, 0, 100, 100}, {10, 10});
    fw::MemoryImage image(4, 4);
    image.Fill(0);
    image.SetPixel(3, 3, grey(200));
    // The point (4, 4) equals the image's size and is one past its last pixel, so it is pulled
    // back to (3, 3). That pixel is the sole one that is not zero, so 200 can come from nowhere
    // else.
    EXPECT_EQ(mesh.sample(DrawingByMesh::torch_mesh, image, {4, 4}), grey(200));
    EXPECT_EQ(mesh.sample(DrawingByMesh::torch_mesh, image, {9, 1}), 0u);
}

TEST(LayerBlend, ClippedMirroredMultiplyMatchesAPixelByPixelReference)
{
    fw::MemoryImage target(6, 3), source(4, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            target.SetPixel(x, y, fw::argb(255, 40u * x, 80u * y, 200));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            source.SetPixel(x, y, fw::argb(255, 60u * x + 10, 255 - 100u * y, 128));
    // The copy is taken before the blend, since the reference has to be worked out from the
    // untouched target.
    fw::MemoryImage expected(target);
    scene::lighting::blend_layer(target, source, 4, 2, white, true, scene::lighting::Blend::multiply);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint32_t want = expected.GetPixel(x, y);
            // Placed at (4, 2), the 4 x 2 source reaches past the 6 x 3 target, and just the
            // pixels (4, 2) and (5, 2) are covered. Mirroring makes them read source columns 3 and
            // 2.
            if (x >= 4 && y >= 2) {
                const std::uint32_t s = source.GetPixel(3 - (x - 4), y - 2), d = want;
                want = 0;
                // All four bytes are multiplied, alpha included, and adding 127 rounds to the
                // nearest. For the red of (5, 2): 200 × 130 = 26000, and (26000 + 127) / 255 gives
                // 102, where plain cutting would give 101.
                for (int shift = 0; shift < 32; shift += 8)
                    want |= ((((d >> shift) & 255) * ((s >> shift) & 255) + 127) / 255) << shift;
            }
            EXPECT_EQ(target.GetPixel(x, y), want) << x << "," << y;
        }
}

} // namespace
