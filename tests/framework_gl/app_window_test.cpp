// The application's window over the renderer: the main loop draws the widget tree
// into the device's screen and presents it, a stretched window still maps input to
// logical pixels, and a screen-mode switch makes the window and the device again.
#include "framework/app_base.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/random.h"
#include "platform/window/keys.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Filler : fw::Widget {
    Filler() { Resize(0, 0, 320, 240); }
    void Update() override { MarkDirty(); }
    void Draw(fw::Graphics* g) override
    {
        ++draws;
        g->SetColor(fw::Color(200, 40, 40));
        g->FillRect(0, 0, m_width, m_height);
    }
    int draws = 0;
};

struct DeviceApp : fw::AppBase {
    DeviceApp()
    {
        set_no_sound(true);
        set_logical_size(320, 240);
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += ms; });
    }
    uint64_t clock = 1000;
};

struct AppWindow : ::testing::Test {
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", dir.str().c_str()};
    uint32_t random_state = korvo::Random::global().state();
    ~AppWindow() override { korvo::Random::global().set_state(random_state); }
};

TEST_F(AppWindow, the_loop_draws_and_presents_through_the_device_and_a_mode_switch_makes_it_again)
{
    auto app = std::make_unique<DeviceApp>();
    ASSERT_TRUE(app->Init());
    ASSERT_NE(nullptr, app->renderer()) << "the device was made on the window";
    Filler filler;
    app->widget_manager()->AddWidget(&filler);
    for (int i = 0; i < 3; ++i) {
        app->clock += 16;
        app->UpdateApp();
    }
    EXPECT_EQ(3, filler.draws);
    EXPECT_GE(app->present_count(), 3);

    app->SwitchScreenMode(false, true, false);
    EXPECT_FALSE(app->windowed());
    ASSERT_NE(nullptr, app->renderer()) << "a new device on the new window";
    app->clock += 16;
    app->UpdateApp();
    EXPECT_EQ(4, filler.draws);
    app->widget_manager()->RemoveWidget(&filler);
    app.reset(); // the device goes before its window
}

TEST_F(AppWindow, input_maps_from_the_client_area_to_logical_pixels)
{
    auto app = std::make_unique<DeviceApp>();
    ASSERT_TRUE(app->Init());
    const auto& wm = *app->widget_manager();
    EXPECT_EQ((platform::os::Rect{0, 0, 320, 240}), wm.logical_rect());
    const platform::os::Point client = app->window()->client_size();
    const platform::os::Point far = wm.to_logical({client.x - 1, client.y - 1});
    EXPECT_EQ((platform::os::Point{319, 239}), far);
    EXPECT_EQ((platform::os::Point{0, 0}), wm.to_logical({-5, -5}));
    app.reset();
}

// A window that ends up another size than its frame (full screen refused without a
// window manager, or the window resized) gets a frame of its own size: the logical
// screen is letterboxed into the drawable, and input follows what is drawn.
TEST_F(AppWindow, a_window_whose_drawable_differs_from_the_frame_gets_a_frame_of_its_size)
{
    auto app = std::make_unique<DeviceApp>();
    ASSERT_TRUE(app->Init());
    Filler filler;
    app->widget_manager()->AddWidget(&filler);
    ASSERT_EQ(320, app->renderer()->client_width());
    app->window()->set_client_size(640, 240);
    app->clock += 16;
    app->UpdateApp();
    const platform::os::Point drawable = app->window()->drawable_size();
    ASSERT_NE(nullptr, app->renderer());
    EXPECT_EQ(drawable.x, app->renderer()->client_width());
    EXPECT_EQ(drawable.y, app->renderer()->client_height());
    const fw::Rect& p = app->renderer()->presentation_rect();
    EXPECT_EQ((fw::Rect{drawable.x / 2 - drawable.y * 2 / 3, 0, drawable.y * 4 / 3, drawable.y}), p)
        << "a 4:3 picture between bars";
    const auto& wm = *app->widget_manager();
    EXPECT_EQ((platform::os::Point{0, 0}), wm.to_logical({160, 0}));
    EXPECT_EQ((platform::os::Point{160, 120}), wm.to_logical({320, 120}));
    EXPECT_EQ((platform::os::Point{319, 239}), wm.to_logical({479, 239}));
    const int draws = filler.draws;
    app->clock += 16;
    EXPECT_NO_THROW(app->UpdateApp());
    EXPECT_GT(filler.draws, draws) << "the new frame is drawn";
    app->widget_manager()->RemoveWidget(&filler);
    app.reset();
}

TEST_F(AppWindow, a_modal_widget_draws_what_lies_below_through_the_fader_frame_after_frame)
{
    // The fader draws the widgets below the modal one into a target of its own; every
    // frame must leave the device outside a scene, or the present fails.
    auto app = std::make_unique<DeviceApp>();
    ASSERT_TRUE(app->Init());
    Filler below, modal;
    modal.Resize(100, 80, 120, 60);
    app->widget_manager()->AddWidget(&below);
    app->widget_manager()->AddWidget(&modal);
    app->widget_manager()->SetModal(&modal, std::make_shared<fw::BlackWidgetsFaderEffect>());
    for (int i = 0; i < 3; ++i) {
        app->clock += 16;
        EXPECT_NO_THROW(app->UpdateApp()) << "frame " << i;
    }
    EXPECT_EQ(3, below.draws) << "drawn through the fader";
    EXPECT_GE(app->present_count(), 3);
    app->widget_manager()->SetModal(nullptr, nullptr);
    app->widget_manager()->RemoveWidget(&modal);
    app->widget_manager()->RemoveWidget(&below);
    app.reset();
}

} // namespace
