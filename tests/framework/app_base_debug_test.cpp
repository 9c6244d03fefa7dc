// The developer aids behind the debug keys: the overlay's frame rate and picture per
// mode, the keys' effects, and screenshots numbered after the highest one there.
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace vk = platform::os::vk;

// Fills its whole area from its own 0, 0; the screenshot test then looks for the colour 0080FF at
// the widget's place on the screen.
struct Square : fw::Widget {
    void Draw(fw::Graphics* g) override
    {
        g->SetColor(fw::Color(0, 128, 255));
        g->FillRect(0, 0, m_width, m_height);
    }
};

// Members are built in the order written: the folder, then the variable that names it, then the
// application, so the variable is set before the application exists. The clock stands still unless
// a test adds to it.
struct DebugAids : ::testing::Test {
    DebugAids()
    {
        app.set_logical_size(40, 30);
        app.set_company_name("Korvo");
        app.set_product_name("Hidden");
        app.set_clock([this] { return clock; });
    }
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", dir.path().string().c_str()};
    fw::AppBase app;
    uint64_t clock = 1000;
};

TEST_F(DebugAids, the_overlay_shows_no_frame_rate_until_a_full_second_and_each_mode_has_its_own_picture)
{
    fw::MemoryImage frame(40, 30);
    fw::Graphics g(&frame);
    EXPECT_FALSE(app.HandleDebugKey(vk::f1 + 2)) << "F3 is passed on";
    ASSERT_TRUE(app.overlay_shown());
    // Draws fall at 1000, 1020 and so on to 1580, and the clock is left at 1600.
    for (int i = 0; i < 30; ++i) {
        app.draw_overlay(g);
        clock += 20;
    }
    EXPECT_EQ(0, app.overlay_frame_rate()) << "600 ms: not a full second yet";
    // The last of these draws falls at 2000, exactly 1000 ms after the first one: 50 intervals of
    // 20 ms, hence 50 a second.
    for (int i = 0; i < 21; ++i) {
        app.draw_overlay(g);
        clock += 20;
    }
    EXPECT_EQ(50, app.overlay_frame_rate()) << "50 frames in the first full second";
    ASSERT_NE(nullptr, app.overlay_image());
    EXPECT_EQ(150, app.overlay_image()->GetWidth());

    // Shift+F3: the cursor coordinates, in a picture of their own; back to the
    // statistics, the picture is the statistics' size again.
    app.set_held_keys(false, false, true);
    app.HandleDebugKey(vk::f1 + 2);
    // The picture is looked at only after a drawing in the new mode.
    app.draw_overlay(g);
    EXPECT_EQ(1, app.overlay_mode());
    EXPECT_EQ(50, app.overlay_image()->GetWidth());
    app.HandleDebugKey(vk::f1 + 2);
    app.draw_overlay(g);
    EXPECT_EQ(0, app.overlay_mode());
    EXPECT_EQ(150, app.overlay_image()->GetWidth());
    app.set_held_keys(false, false, false);
    app.HandleDebugKey(vk::f1 + 2);
    EXPECT_FALSE(app.overlay_shown());
}

TEST_F(DebugAids, keys_switch_wireframe_speed_and_single_steps)
{
    struct Case {
        int key;
        bool ctrl, shift, handled;
    };
    // The cases share one application and their effects add up; the checks after the loop look at
    // the sum. F5 reports false although wireframe is on afterwards, so false does not mean that
    // the key did nothing.
    const Case cases[] = {
        {vk::f1 + 4, false, false, false}, // F5
        {vk::f1 + 9, true, false, true},   // Ctrl+F10
        {vk::f1 + 9, false, false, true},  // F10
        {vk::f1 + 9, false, true, true},   // Shift+F10
        {vk::f1 + 5, false, false, false}, // F6: not a debug key
    };
    for (const Case& c : cases) {
        app.set_held_keys(c.ctrl, false, c.shift);
        EXPECT_EQ(c.handled, app.HandleDebugKey(c.key)) << c.key;
    }
    EXPECT_TRUE(app.wireframe());
    EXPECT_DOUBLE_EQ(0.25, app.update_multiplier());
    EXPECT_FALSE(app.paused()) << "single steps, then running again";
    app.set_held_keys(true, false, false);
    app.HandleDebugKey(vk::f1 + 9);
    EXPECT_DOUBLE_EQ(1.0, app.update_multiplier());
}

TEST_F(DebugAids, screenshots_continue_after_the_highest_number_and_hold_the_widget_tree)
{
    const std::filesystem::path folder = dir / "Korvo/Hidden/_screenshots";
    std::filesystem::create_directories(folder);
    // Only the first two names count: image9.jpg has another extension and picture12.png another
    // prefix. The highest is 7, so the next is 8. write_file takes a path relative to the
    // temporary folder, hence the conversion.
    for (const char* name : {"image2.png", "image7.png", "image9.jpg", "picture12.png"})
        dir.write_file((folder / name).lexically_relative(dir.path()).string(), "x");
    Square square;
    square.Resize(5, 5, 10, 10);
    app.widget_manager()->AddWidget(&square);
    EXPECT_TRUE(app.HandleDebugKey(vk::f1 + 10)); // F11
    app.widget_manager()->RemoveWidget(&square);
    const std::filesystem::path written = folder / "image8.png";
    ASSERT_TRUE(std::filesystem::exists(written));
    const auto picture = fw::load_image_file(written.string(), false);
    ASSERT_NE(nullptr, picture);
    ASSERT_EQ(40, picture->width);
    ASSERT_EQ(30, picture->height);
    // Index 7 * 40 + 7 is pixel 7, 7, inside the square that spans 5 to 14 both ways; pixel 0 lies
    // outside it and is opaque black.
    EXPECT_EQ(0xFF0080FFu, picture->bits[7 * 40 + 7]);
    EXPECT_EQ(0xFF000000u, picture->bits[0]);
    // image8.png now exists, so 9 follows; the .jpg of that number does not stand in the way.
    EXPECT_EQ((folder / "image9.png").string(), app.take_screenshot());
}

} // namespace
