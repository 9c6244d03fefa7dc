// The wave brings a screen in over its fade time in bands of at least one row, and both
// push effects darken the screens below to half black, not to black.
#include "game/scene/brush/push_effects.h"

#include "engine/gui/basic_screen.h"
#include "engine/gui/control.h"
#include "engine/gui/screen_control.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "game/shell/game_screens.h"
#include "skin_files.h"
#include "base/log_capture.h"
#include "support/cheating_switch.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;

TEST(WavePushEffect, EndsAfterItsFadeTimeInBandsOfAtLeastOneRow)
{
    struct Case {
        const char* name;
        int segment_height;
        int bands;
    };
    for (const Case c : {Case{"bands of 4 with a short last one", 4, 3}, Case{"no height", 0, 10},
                         Case{"negative height", -3, 10}}) {
        SCOPED_TRACE(c.name);
        scene::WaveParams params;
        params.fade_time = 0.5f;
        params.segment_height = c.segment_height;
        params.wave_speed = 3;
        params.wave_amplitude_max = 20;
        params.wave_stretching = 0.1f;
        scene::WavePushScreenEffect wave(nullptr, params);
        wave.start();
        wave.set_picture(std::make_unique<fw::MemoryImage>(16, 10));
        int steps = 0;
        while (wave.is_running() && steps < 1000) {
            wave.update(0.05f);
            ++steps;
        }
        EXPECT_NEAR(steps, 10, 1);
        fw::MemoryImage screen(64, 64);
        fw::Graphics g(&screen);
        wave.draw(g);
        EXPECT_EQ(wave.bands_drawn(), c.bands);
        EXPECT_FLOAT_EQ(wave.progress(), 1);
    }
}

TEST(WavePushEffect, NoFadeTimeShowsTheScreenAtOnce)
{
    scene::WaveParams params;
    params.fade_time = 0;
    scene::WavePushScreenEffect wave(nullptr, params);
    wave.start();
    wave.update(0.01f);
    EXPECT_FALSE(wave.is_running());
}

TEST(PushEffects, TheScreensBelowDarkenToHalfBlack)
{
    struct Case {
        float progress;
        int alpha;
    };
    for (const Case c : {Case{0, 0}, Case{0.5f, 64}, Case{1, 128}, Case{2, 128}, Case{std::nanf(""), 128}})
        EXPECT_EQ(scene::push_darkening_alpha(c.progress), c.alpha) << c.progress;
}

TEST(BrushPushEffect, ThePictureIsRevealedOverTheRunsTimeAndTheScreensBelowEndHalfDark)
{
    korvo::test::TempDir dir;
    const std::string file = (dir / "wipe.dat").string();
    {
        scene::BrushEffect recorder;
        recorder.init(std::make_shared<fw::MemoryImage>(32, 16), scene::image_type_simple, 10);
        recorder.start_manual({0, 8}, {12, 255, 3}, scene::BrushEffect::reveal);
        for (int x = 4; x <= 32; x += 4)
            recorder.update_manual(0.1f, {float(x), 8});
        ASSERT_TRUE(recorder.save_brush_data(file));
    }
    auto picture = std::make_shared<fw::MemoryImage>(32, 16);
    picture->Fill(0xFF808080u);
    scene::BrushPushScreenEffect effect(nullptr, "menu/test/BrushPushScreenEffect");
    effect.start_with(picture, file, 0.5f);
    EXPECT_EQ(effect.darkening_alpha(), 0);
    int steps = 0;
    while (effect.is_running() && steps < 1000)
        ++steps;
    // The logic step without an application is 10 ms: 0.5 s is 50 steps.
    EXPECT_NEAR(steps, 50, 2);
    EXPECT_EQ(effect.darkening_alpha(), 128);
    EXPECT_EQ(effect.brush().image()->GetPixel(16, 8) >> 24, 255u) << "revealed along the path";
    effect.finish();
    EXPECT_FALSE(effect.brush().has_image());
}

// Under the debug output the mesh a regular-triangles brush cuts its picture into is
// outlined in red over the picture; without it nothing red shows.
TEST(BrushPushEffect, TheDebugOutputOutlinesTheBrushMeshInRed)
{
    korvo::test::SkinFileScope common(
        korvo::test::SkinFileScope::common,
        "<menu><BrushPushScreenEffect image_type=\"regular_triangles\" regular_triangles_mesh_width=\"8\"/></menu>");
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        korvo::test::ConfigSwitch debug_out("debug/@debug_out", on);
        auto picture = std::make_shared<fw::MemoryImage>(32, 16);
        picture->Fill(0xFF808080u);
        scene::BrushPushScreenEffect effect(nullptr, "menu/test/BrushPushScreenEffect");
        {
            korvo::test::LogCapture quiet; // no brush path: the picture stays hidden
            effect.start_with(picture, "", 0.5f);
        }
        ASSERT_EQ(effect.brush().image_type(), scene::image_type_with_regular_triangles);
        fw::MemoryImage screen(64, 64);
        screen.Fill(0xFF000000u);
        {
            fw::Graphics g(&screen);
            effect.draw(g);
        }
        int red = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                red += (screen.GetPixel(x, y) & 0x00FFFFFFu) == 0x00FF0000u;
        if (on)
            EXPECT_GT(red, 32 + 16) << "at least the mesh's outer edges";
        else
            EXPECT_EQ(red, 0);
    }
}

// A screen whose set-up makes a red panel on its root, counting its set-ups.
class PanelScreen : public korvo::engine::BasicScreen {
public:
    PanelScreen() : BasicScreen("menu/test")
    {
        control().set_dimensions({32, 16});
        set_resource_group("no_such_group"); // a group the set-up would wait for
    }
    void on_resources_ready() override
    {
        ++setups;
        panel.set_dimensions({8, 8});
        control().add_child(&panel); // the root's own start needs the layout's properties
    }
    struct Panel : korvo::engine::Control {
        void on_draw(fw::Graphics& g) override
        {
            g.SetColor(fw::Color(255, 0, 0, 255));
            g.FillRect(0, 0, 8, 8);
        }
    } panel;
    int setups = 0;
};

// The effect starts as its screen is pushed, before the screen system sets the screen
// up: it runs the set-up itself first, so that the picture it reveals shows the screen's
// controls and not an empty root; the screen is not set up a second time afterwards.
TEST(BrushPushEffect, TheRevealedPictureHoldsTheControlsTheScreensSetUpMakes)
{
    korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common, "<menu><test/></menu>");
    korvo::test::SkinFileScope application(korvo::test::SkinFileScope::application, "<menu/>");
    auto screen = std::make_shared<PanelScreen>();
    scene::BrushPushScreenEffect effect(screen.get(), "menu/test/BrushPushScreenEffect");
    effect.start();
    EXPECT_EQ(screen->setups, 1);
    EXPECT_TRUE(screen->is_inited());
    screen->init_once();
    EXPECT_EQ(screen->setups, 1) << "the screen system's own set-up finds it done";
    const auto& picture = effect.brush().image_orig();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetPixel(4, 4), 0xFFFF0000u) << "the panel is in the picture";
    EXPECT_EQ(picture->GetPixel(20, 4) >> 24, 0u) << "beside it the root shows nothing";
}

// The factory seam goes back to none whatever the test's end.
struct InstalledPushEffects {
    InstalledPushEffects() { scene::install_push_screen_effects(); }
    ~InstalledPushEffects() { shell::set_push_effect_factory(nullptr); }
};

TEST(PushEffects, EveryScreenTakesTheEffectItsSkinNamesOnceAndShowsItEachTime)
{
    korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common,
                                      "<menu><waving push_screen_effect_type=\"WavePushScreenEffect\"/><plain/>"
                                      "<wave_push_screen_effect fade_time=\"0.5\" segment_height=\"4\" wave_speed=\"1\""
                                      " wave_amplitude_max=\"10\" wave_stretching=\"0.1\"/></menu>");
    korvo::test::SkinFileScope application(korvo::test::SkinFileScope::application, "<menu/>");
    {
        shell::BasicScreen before("menu/waving");
        EXPECT_EQ(before.create_show_effect(), nullptr) << "no factory installed: no effect";
    }
    InstalledPushEffects installed;
    struct Case {
        const char* skin_path;
        bool has_effect;
    };
    for (const Case c : {Case{"menu/waving", true}, Case{"menu/plain", false}}) {
        shell::BasicScreen screen(c.skin_path);
        korvo::engine::ScreenEffect* effect = screen.create_show_effect();
        EXPECT_EQ(effect != nullptr, c.has_effect) << c.skin_path;
        if (effect) {
            EXPECT_NE(dynamic_cast<scene::WavePushScreenEffect*>(effect), nullptr);
            EXPECT_EQ(screen.create_show_effect(), effect) << "the same effect at every show";
        }
    }
}

} // namespace
