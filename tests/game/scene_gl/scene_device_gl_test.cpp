// A level scene (a plain object, a rotated one, a mirrored one in a free quad with its
// shadow, on two planes) drawn in the desktop's order through the GL device comes out as
// the software path draws the same renderers: every pixel within a few units.
#include "game/scene/obj_renderer.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/scene/presentation_drawer_image.h"
#include "game/scene/scene_fixture.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

class SceneDeviceGl : public GlRendererTest {
protected:
    ObjectImages images;
    VisibleThreshold threshold{128u};
};

TEST_F(SceneDeviceGl, TheSceneDrawsThroughTheDeviceAsThroughTheSoftwarePath)
{
    // Alpha below 255 somewhere in each picture, so that the device keeps all eight bits of
    // each channel (it stores opaque pictures in sixteen-bit textures).
    images.images["crate.png"] = image_of(24, 16, [](int x, int y) {
        return fw::argb(x == 0 && y == 0 ? 254 : 255, unsigned(x * 10), unsigned(y * 15), (x / 4 + y / 4) % 2 ? 200u : 40u);
    });
    images.images["lamp.png"] = image_of(12, 20, [](int x, int y) {
        return x > y / 2 ? fw::argb(255, 250, 220, unsigned(x * 20)) : 0u;
    });
    SceneDesktop desktop;
    desktop.add_presentation("crate", "crate.png", {12, 8});
    desktop.add_presentation("lamp", "lamp.png", {6, 10});
    desktop.data->shadows[logic::Name("lamp_shadow")] = std::make_shared<logic::ShadowData>();
    desktop.shadows["lamp_shadow"] = image_of(14, 6, [](int, int) { return 0xFF101010u; });

    auto plain = desktop.add_static("crate_kind", "crate", {40, 40}, 10);
    plain->edit_position().image_box = box_for(24, 16, 12, 8);
    plain->edit_position().plane = 1;
    auto turned = desktop.add_static("crate_kind", "crate", {110, 50}, 20);
    turned->edit_position().image_box = box_for(24, 16, 12, 8);
    ASSERT_TRUE(turned->edit_position().image_box.set_angle(std::numbers::pi_v<float> / 5));
    auto lamp = desktop.add_static("lamp_kind", "lamp", {60, 90}, 5);
    logic::ObjBox& box = lamp->edit_position().image_box;
    box = box_for(12, 20, 6, 10);
    box.mirror_x = true;
    box.set_corners({Point2F(-6, -10), Point2F(8, -12), Point2F(6, 10), Point2F(-6, 10)});
    lamp->edit_position().set_name("lamp_shadow");

    std::vector<std::unique_ptr<scene::ObjRenderer>> renderers;
    for (const auto& obj : {plain, turned, lamp}) {
        renderers.push_back(std::make_unique<scene::ObjRenderer>(desktop, obj));
        scene::ObjRenderer& r = *renderers.back();
        r.update(0.f);
        // Whole-pixel image positions: the device filters a picture placed between
        // pixels, the software path does not, and that difference is not the scene's.
        const auto drawer =
            std::dynamic_pointer_cast<scene::PresentationDrawerImage>(r.drawer().presentation_drawer_curr());
        ASSERT_TRUE(drawer && drawer->image_cache());
        const Point2F offset = drawer->image_cache()->offset;
        Point2F& point = obj->edit_position().point;
        point = Point2F(std::round(point.x - offset.x), std::round(point.y - offset.y)) + offset;
        r.update(0.f);
    }
    std::vector<scene::DrawEntry> entries;
    for (const auto& r : renderers)
        entries.push_back({r->plane, r->level, r.get()});
    scene::order_for_drawing(entries);
    auto draw = [&](fw::Graphics& g) {
        for (const scene::DrawEntry& e : entries) {
            e.renderer->draw_shadow(g);
            e.renderer->draw(g);
        }
    };

    const std::uint32_t background = 0xFF304050u;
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
            covered += (b & 0xFFFFFFu) != (background & 0xFFFFFFu);
            if (channel_distance(a, b) > worst) {
                worst = channel_distance(a, b);
                worst_x = x;
                worst_y = y;
            }
        }
    EXPECT_GT(covered, 24 * 16 * 2) << "the objects were drawn";
    EXPECT_LE(worst, 3) << "at " << worst_x << "," << worst_y << std::hex << " gl "
                        << gpu[std::size_t(worst_y) * W + std::size_t(worst_x)] << " cpu " << cpu.GetPixel(worst_x, worst_y);
    // The shadow starts at the lamp's point and reaches past the lamp's right side.
    EXPECT_EQ(cpu.GetPixel(71, 92) & 0xFFFFFFu, 0x101010u);
}

} // namespace
