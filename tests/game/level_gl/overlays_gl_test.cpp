// The developer's overlays on the OpenGL device: with each switch on, the desktop's frame
// (and each overlay drawn on its own) comes out as the software path draws it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_access/config.h"
#include "engine/button_fixture.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/gui/images_cache.h"
#include "game/level/desktop/desktop_overlays.h"
#include "game/level/game_desktop.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/map/objs_map.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/lamp_obj.h"
#include "game/scene/rain/rain_drawer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"
#include "support/cheating_switch.h"
#include "support/current_folder.h"

namespace {

using namespace korvo::test;
namespace core = korvo::game::core;
namespace gui = korvo::game::gui;
namespace level = korvo::game::level;
namespace scene = korvo::game::scene;

constexpr std::uint32_t background = 0xFF141E28u;

int channel_difference(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
    return worst;
}

// A font whose letters are boxes, as the skin's debug font.
struct DebugFontSkin {
    DebugFontSkin() { resources.add_font("DebugFont", std::make_shared<BoxFont>()); }
    GivenResources resources;
};

class OverlaysGl : public GlRendererTest {
protected:
    void SetUp() override
    {
        GlRendererTest::SetUp();
        write_empty_level("levels/empty");
        m_session = start_level_session(m_profiles, (m_dir / "profiles.dat").string(), (m_dir / "saves").string() + "/");
        m_desktop = open_level_desktop(nullptr, *m_session, empty_level_data(), {W, H});
        m_desktop->game().set_lifes(3);
        m_desktop->game().set_points(120);
        // A box the shapes and the map bounds go round.
        show_box(*m_desktop, m_images, {{40.f, 40.f}, 16});
        m_desktop->game().objs_map().update(m_desktop->game());
    }
    void TearDown() override
    {
        m_desktop.reset();
        m_session.reset();
        GlRendererTest::TearDown();
    }
    // The frame `draw` makes on the device and on the software path, over the same background.
    void both_frames(const std::function<void(fw::Graphics&)>& draw, std::vector<std::uint32_t>& device,
                     std::vector<std::uint32_t>& software)
    {
        device = draw_frame(background, draw);
        fw::MemoryImage picture(W, H);
        picture.Fill(background);
        {
            fw::Graphics g(&picture);
            draw(g);
        }
        software.assign(picture.GetBits(), picture.GetBits() + W * H);
    }
    // The frames without the overlay, as the device and the software path draw them.
    struct Frames {
        std::vector<std::uint32_t> device, software;
    };
    Frames plain_frames() const
    {
        const std::vector<std::uint32_t> plain(std::size_t(W) * H, background);
        return {plain, plain};
    }
    // Where the overlay draws, the device's pixels are the software path's within the level
    // frame's tolerance; elsewhere the device's frame is what it was without the overlay
    // (the device keeps opaque pictures in sixteen bits, so the scene under the overlay
    // is compared with itself). And the overlay draws something.
    void expect_same_on_both(const std::function<void(fw::Graphics&)>& draw, const Frames& without)
    {
        std::vector<std::uint32_t> device, software;
        both_frames(draw, device, software);
        int worst = 0, worst_at = 0, changed = 0;
        for (std::size_t i = 0; i < device.size(); ++i) {
            const bool overlay = channel_difference(software[i], without.software[i]) > 3;
            changed += overlay;
            const int d = channel_difference(device[i], overlay ? software[i] : without.device[i]);
            if (d > worst)
                worst = d, worst_at = int(i);
        }
        EXPECT_LE(worst, 3) << "at " << worst_at % W << ", " << worst_at / W << ": device " << std::hex
                            << device[std::size_t(worst_at)] << ", software " << software[std::size_t(worst_at)];
        EXPECT_GT(changed, 0) << "the overlay draws something";
    }

    CurrentFolder m_here{m_dir.path()};
    DebugFontSkin m_font;
    SkinFileScope m_app_skin{SkinFileScope::application, "<menu/>", &m_font.resources};
    ObjectImages m_images;
    SeededRandom m_seed{4};
    core::ProfilesList m_profiles;
    std::unique_ptr<core::SingleSession> m_session;
    std::unique_ptr<level::GameDesktop> m_desktop;
};

TEST_F(OverlaysGl, EachSwitchedOverlayOfTheDesktopDrawsOnTheDeviceAsOnTheSoftwarePath)
{
    const auto draw = [&](fw::Graphics& g) { m_desktop->on_draw(g); };
    Frames without;
    both_frames(draw, without.device, without.software);
    // Where the frame rate's lines go: inside the small test window.
    ConfigText fps_at("debug/@fps_out_pos", "20;60");
    const char* const switches[] = {
        "debug/@draw_fps",
        "debug/@draw_stats",
        "debug/@draw_shapes",
        "debug/@draw_shapes_rects",
        "debug/@draw_level_name",
        "debug/@draw_objs_map_bounds",
    };
    for (const char* key : switches) {
        SCOPED_TRACE(key);
        ConfigSwitch on(key, true);
        expect_same_on_both(draw, without);
    }
}

TEST_F(OverlaysGl, EachSingleOverlayDrawsOnTheDeviceAsOnTheSoftwarePath)
{
    ServedImages served;
    // A flame opaque on its right half and half seen on its left.
    served.add("data\\Gui\\Objects/half_flame",
               image_of(8, 8, [](int x, int) { return x >= 4 ? 0xFFFFFFFFu : 0x80FFFFFFu; }));
    LampObj lamp;
    logic::LightSourceAnimation flame;
    flame.file_name = "half_flame";
    flame.play_time = 1;
    lamp.data->light_source_animations = {flame};
    scene::ObjLightSourceDrawer light;
    light.update(lamp, 0.1f);
    ASSERT_TRUE(light.fire().loaded());
    const korvo::math::RectF box = light.fire().box();

    gui::ImagesCache cache;
    scene::ObjItemsDrawer items(cache);
    const auto picture = image_of(8, 8, [](int, int) { return 0xFFFF0000u; });
    for (int i = 0; i < 2; ++i)
        items.add_item({[picture] { return picture; }, "no_items_folder"}, true);
    items.item_leave_state(1);

    auto rain_data = std::make_shared<logic::presentation_data::RainData>();
    rain_data->darkening_image_path = "dark.png";
    scene::RainDrawer rain([](std::weak_ptr<scene::lighting::Darkening>) {}, nullptr, rain_data);
    rain.create_darkening();

    struct Case {
        const char* name;
        std::function<void(fw::Graphics&)> draw;
    };
    const Case cases[] = {
        {"flame pixels",
         [&](fw::Graphics& g) {
             level::draw_flame_pixels(g, light.fire(), {30.f - box.left, 20.f - box.top, 1.f, 1.f});
         }},
        {"flame pixels, zoomed",
         [&](fw::Graphics& g) {
             level::draw_flame_pixels(g, light.fire(), {60.f - 2.f * box.left, 40.f - 2.f * box.top, 2.f, 2.f});
         }},
        {"item indices",
         [&](fw::Graphics& g) {
             level::draw_items_debug(g, items, {50.f, 60.f, 1.f, 1.f});
         }},
        {"light state",
         [&](fw::Graphics& g) {
             level::draw_light_state(g, light, {10, 10});
         }},
        {"rain darkening", [&](fw::Graphics& g) { level::draw_rain_darkening(g, rain); }},
        {"tooltip count",
         [&](fw::Graphics& g) {
             level::draw_tooltip_count(g, {40, 90});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_on_both(c.draw, plain_frames());
    }
}

} // namespace
