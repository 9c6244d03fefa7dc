// The level's effects on the GL device, as the desktop draws its frame: a taken object
// fading where it stood, a blot over the scene after a blot foul, the big ghost of a
// ghost foul and a fairy that has flown in, the last two above the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/desktop_effects.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"
#include "support/current_folder.h"

namespace {

using namespace korvo::test;
namespace core = korvo::game::core;
namespace level = korvo::game::level;

// The same colour as the (20, 30, 40) that device_frame fills with; the two must be changed
// together.
constexpr std::uint32_t background = 0xFF141E28u;
constexpr std::uint32_t box_colour = 0xFFE02010u;

// The fade is measured on red because it differs most between the two colours above: 20 in the
// background, 224 in the box.
int red_of(std::uint32_t pixel) { return int(pixel >> 16 & 255u); }

// Within a few units on every channel: the device keeps opaque pictures in sixteen bits.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 12)
{
    // Compares blue, green and red at shifts 0, 8 and 16. Alpha is left out, so pixels read back
    // with any alpha can be passed in.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(a >> shift & 255u) - int(b >> shift & 255u)) > tolerance)
            return false;
    return true;
}

// The desktop is not opened in SetUp: each test calls open() itself, after adding the pictures or
// the skin that its effect needs.
class LevelEffectsGl : public GlRendererTest {
protected:
    void SetUp() override
    {
        GlRendererTest::SetUp();
        write_empty_level("levels/empty");
        m_session = start_level_session(m_profiles, (m_dir / "profiles.dat").string(), (m_dir / "saves").string() + "/");
    }
    void TearDown() override
    {
        // The desktop was opened on a reference to the session, so it goes first. Both are reset
        // here because the members' own destruction would come only after the base TearDown has
        // run.
        m_desktop.reset();
        m_session.reset();
        GlRendererTest::TearDown();
    }
    void open() { m_desktop = open_level_desktop(nullptr, *m_session, empty_level_data(), {W, H}); }
    // A 16 x 16 box at (40, 40), drawn by the desktop.
    std::shared_ptr<logic::StaticObj> show_box() { return korvo::test::show_box(*m_desktop, m_images, {{40.f, 40.f}, 16}); }
    std::vector<std::uint32_t> device_frame()
    {
        {
            // The inner scope ends the Graphics before finish_frame is called, and the back buffer
            // is read only after that.
            fw::Graphics g(m_renderer->screen_image());
            g.SetColor(fw::Color(20, 30, 40));
            g.FillRect(0, 0, W, H);
            m_desktop->draw_scene(g, false);
            // List A, as the control above the HUD draws it.
            m_desktop->renderers().draw_front_list(g);
        }
        m_renderer->finish_frame();
        return read_back_buffer();
    }
    // Frames are stored row by row, W pixels to a row. Alpha is forced to opaque to match the
    // constants.
    static std::uint32_t at(const std::vector<std::uint32_t>& frame, int x, int y)
    {
        return frame[std::size_t(y) * W + x] | 0xFF000000u;
    }
    static std::size_t count_near(const std::vector<std::uint32_t>& frame, std::uint32_t colour)
    {
        return std::size_t(std::count_if(frame.begin(), frame.end(), [&](std::uint32_t p) { return near(p, colour); }));
    }

    // Built from the base fixture's folder before SetUp runs, so relative paths such as
    // levels/empty resolve there. As the first member it is also destroyed last.
    CurrentFolder m_here{m_dir.path()};
    SkinFileScope m_app_skin{SkinFileScope::application, "<menu/>"};
    ObjectImages m_images;
    VisibleAlphaScope m_visible{128.f};
    SeededRandom m_seed{4};
    core::ProfilesList m_profiles;
    std::unique_ptr<core::SingleSession> m_session;
    std::unique_ptr<level::GameDesktop> m_desktop;
};

TEST_F(LevelEffectsGl, ATakenObjectFadesWhereItStood)
{
    open();
    auto box = show_box();
    EXPECT_TRUE(near(at(device_frame(), 48, 48), box_colour));
    SkinFileScope skin(SkinFileScope::common, R"(<menu><game><take_obj_effects>
        <ObjDisappearanceByContourAndAlphaRenderer enable="true"/></take_obj_effects></game></menu>)");
    // The action holds a plain pointer to the box, so it is sent while the box is still in the
    // game and the test still owns it. Only then is the box removed and the test's own reference
    // dropped, which leaves the effect as the thing that can show it.
    m_desktop->send_packet(logic::GameAction(logic::game_action_take_obj,
                                             std::make_shared<logic::GameActionTakeObj>(box.get())));
    m_desktop->game().remove_obj(*box);
    box.reset();
    // An update of zero seconds lets the game take in the removal without using up any of the
    // fade.
    m_desktop->game().update(0.f);
    m_desktop->update_renderers(0.5f);
    // Halfway, red should be near 122, the middle of 20 and 224. The checks below accept 61 to
    // 183, which rules out both an untouched box and a vanished one.
    const int half = red_of(at(device_frame(), 48, 48));
    EXPECT_GT(half, red_of(background) + 40) << "still there, half faded";
    EXPECT_LT(half, red_of(box_colour) - 40);
    // Together with the first step this makes 1.1 seconds, just past the end of the fade. The
    // tolerance of 3 is tight on purpose: a box still 2 percent visible would add about 4 to red
    // and fail.
    m_desktop->update_renderers(0.6f);
    EXPECT_TRUE(near(at(device_frame(), 48, 48), background, 3)) << "gone after its second";
}

TEST_F(LevelEffectsGl, ABlotFoulCoversTheScene)
{
    m_images.images["blot_0"] = image_of(40, 40, [](int, int) { return 0xFF3050A0u; });
    open();
    m_session->fouls().type = core::FoulsSettings::blot;
    // Shows that nothing else in the frame has the blot's colour, so the pixels counted after the
    // foul are the blot's alone.
    EXPECT_EQ(count_near(device_frame(), 0xFF3050A0u), 0u);
    m_desktop->send_simple_packet(logic::game_action_foul);
    // The first blot is a quarter of its picture's size.
    EXPECT_EQ(count_near(device_frame(), 0xFF3050A0u), 100u);
}

TEST_F(LevelEffectsGl, AGhostFoulShowsTheBigGhost)
{
    // Set before open(), over the fixture's empty application menu, so that the foul settings are
    // there when the desktop is built.
    SkinFileScope skin(SkinFileScope::application, R"(<menu><game><interface>
      <fouls position="0,100" dimensions="160,20" p0="0;100" p1="160;100" p2="160;120">
        <ghost speed_average="40" scale_time="0.1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
        <ghost_big speed_average="30" num_points="4"/>
      </fouls></interface></game></menu>)");
    m_images.images["ghost_big"] = image_of(24, 24, [](int, int) { return 0xFFF0F0F0u; });
    open();
    m_session->fouls().type = core::FoulsSettings::ghosts;
    m_desktop->send_simple_packet(logic::game_action_foul);
    ASSERT_EQ(m_desktop->renderers().living_ghosts().size(), 1u);
    for (int i = 0; i < 30; ++i)
        m_desktop->update_renderers(0.01f);
    // The picture has 24 x 24 = 576 pixels at full size; more than 200 means a square over 14
    // pixels wide. The 30 steps before it add up to 0.3 seconds.
    EXPECT_GT(count_near(device_frame(), 0xFFF0F0F0u), 200u) << "grown to most of its picture";
}

TEST_F(LevelEffectsGl, AFairyFliesIntoTheScene)
{
    m_images.images["fairy_hint"] = image_of(16, 16, [](int, int) { return 0xFFF0E060u; });
    open();
    m_desktop->game().set_tip_progress(0.5f);
    m_desktop->effects().fairies().update();
    // next_appear_time is a moment on the game's clock while update takes a duration, so the
    // current time is subtracted. The extra 0.01 carries the clock just past that moment. The
    // first fairies update comes before the time is read, the second lets the fairy appear.
    m_desktop->game().update(m_desktop->effects().fairies().next_appear_time() - m_desktop->game_time() + 0.01f);
    m_desktop->effects().fairies().update();
    auto fairy = m_desktop->effects().fairies().last_fairy();
    ASSERT_NE(fairy, nullptr);
    // In from off the screen, then wandering over the scene.
    const auto inside = [&] {
        const auto p = fairy->position();
        return p.x > 8 && p.x < W - 8 && p.y > 8 && p.y < H - 8;
    };
    // Steps until the fairy is at least 8 pixels, half its picture's side, from every edge, for at
    // most 15 seconds of effect time. The bound keeps a fairy that never arrives from hanging the
    // test; the ASSERT then reports its place.
    for (int i = 0; i < 1500 && !inside(); ++i)
        m_desktop->update_renderers(0.01f);
    ASSERT_TRUE(inside()) << "flown in: " << fairy->position().x << "," << fairy->position().y;
    EXPECT_GT(count_near(device_frame(), 0xFFF0E060u), 50u);
}

} // namespace
