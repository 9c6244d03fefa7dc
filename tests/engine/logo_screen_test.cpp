// The start-up logo sequence: the order and timing of logos (which runs only while
// frames are drawn), its end, skipping it with a click or a key through the window's
// queue, and the default sequence's logo folders.
#include "a3d_source.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "gui_app_fixture.h"
#include "engine/a3d/scene.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/events.h"
#include "engine/gui/logo_screen.h"
#include "engine/properties/property_registry.h"
#include "data_access/user_paths.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using platform::os::Message;
using platform::os::MessageType;

// A logo that notes each draw as its name.
struct NamedLogo : LogoFaderObject {
    // The three times default to -1, which leaves their length to the screen: the first test below
    // builds "a" that way and gets two seconds for each phase. The journal is kept by reference
    // and is shared by the logos of a test, so the order of its entries is the order of the draws
    // across them.
    NamedLogo(std::string n, std::vector<std::string>& j, float show = -1, float in = -1, float out = -1)
        : name(std::move(n)), journal(j), show(show), in(in), out(out)
    {
    }
    void draw(fw::Graphics&, float alpha) override
    {
        // Nothing is painted on the graphics, so what reaches the target comes from the screen
        // itself; the background test relies on this.
        journal.push_back(name);
        last_alpha = alpha;
    }
    float show_time() const override { return show; }
    float fade_in_time() const override { return in; }
    float fade_out_time() const override { return out; }
    std::string name;
    std::vector<std::string>& journal;
    float show, in, out;
    float last_alpha = 0;
};

// An application base whose steps last an eighth of a second, so the times add up exactly.
struct LogoSequence : ::testing::Test {
    // 0.125 has an exact binary form, so repeated subtraction leaves no rounding error: 2 s is
    // exactly 16 steps.
    LogoSequence() { app.set_current_step_ms(125); }
    // One turn of the main loop: the screens step first, then the widgets are drawn. With drawn
    // set to false only the step happens, which lets a test show that logo time stands still
    // without a draw.
    void frame(bool drawn = true)
    {
        system.calculate();
        if (drawn) {
            fw::Graphics g(&target);
            app.widget_manager()->DrawWidgets(&g);
        }
    }
    int count(const std::string& name) const { return int(std::count(journal.begin(), journal.end(), name)); }

    // The order of these members matters: the screen system is built from the application's widget
    // manager, so the application comes first and is destroyed after it.
    fw::AppBase app;
    ScreenSystem system{*app.widget_manager()};
    fw::MemoryImage target{16, 16};
    std::vector<std::string> journal;
};

// Logo "a" runs on the default times and "b" on its own, so one run covers both sources of the
// phase lengths.
TEST_F(LogoSequence, logos_play_in_order_only_while_frames_are_drawn_and_the_end_calls_the_finish_callback_once)
{
    auto screen = std::make_shared<LogoFaderScreen>();
    auto a = std::make_shared<NamedLogo>("a", journal);                    // 2 s in, 2 s shown, 2 s out
    auto b = std::make_shared<NamedLogo>("b", journal, 0.5f, 0.f, 0.f);    // shown half a second, no fading
    screen->add_object(a);
    screen->add_object(b);
    int finished = 0;
    screen->set_finish_callback([&] { ++finished; });
    system.push(screen);
    // The push and the first step fall into the same frame: one step off the two seconds leaves
    // 1.875.
    frame(false); // pushed, first step
    EXPECT_EQ(LogoFaderScreen::fading_in, screen->phase());
    EXPECT_FLOAT_EQ(1.875f, screen->time_left());
    for (int i = 0; i < 5; ++i)
        frame(false);
    EXPECT_FLOAT_EQ(1.875f, screen->time_left()) << "no frame drawn, no logo time";
    EXPECT_TRUE(journal.empty());

    // The bound makes a sequence that never ends fail the test instead of hanging it; the two
    // logos need a little over fifty drawn frames.
    for (int i = 0; i < 100 && !finished; ++i)
        frame();
    EXPECT_EQ(1, finished);
    // a: 16 steps each phase, the last fading step is drawn at alpha 0 and left out.
    EXPECT_EQ(47, count("a"));
    // Half a second is four steps of 0.125 s, while five draws are expected, so a change in how
    // the end of a phase is counted shows up here.
    EXPECT_EQ(5, count("b"));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ("a", journal.front());
    EXPECT_EQ("b", journal.back());
    // The first "b" stands at index 47, the number of draws of "a", so no draw of "a" comes later
    // and the two never mix.
    EXPECT_EQ(std::find(journal.begin(), journal.end(), "b") - journal.begin(), 47) << "b only after a";
    EXPECT_FLOAT_EQ(1.f, b->last_alpha);
    EXPECT_TRUE(screen->is_in_system()) << "with a finish callback the screen stays";
}

// The background covers the screen as a picture of its colour would, opaque or not,
// whichever way the screen draws it.
TEST_F(LogoSequence, the_background_draws_as_a_picture_of_its_colour_over_what_was_there)
{
    const std::uint32_t under = 0xFF406080u;
    // Two opaque colours, one half transparent and one fully transparent, so that both plain
    // covering and blending with what lies under are compared.
    const fw::Color colours[] = {{0, 0, 0, 255}, {10, 20, 30, 255}, {200, 40, 0, 128}, {0, 255, 0, 0}};
    for (const fw::Color& c : colours) {
        SCOPED_TRACE(testing::Message() << int(c.m_red) << "," << int(c.m_green) << "," << int(c.m_blue) << ","
                                        << int(c.m_alpha));
        // The expected result is made by the graphics class itself, drawing a one-colour picture
        // over the same ground. The test therefore fixes no blending formula, only that both ways
        // agree.
        fw::MemoryImage expected(16, 16);
        expected.Fill(under);
        {
            fw::MemoryImage picture(16, 16);
            // The pixel is packed with alpha in the top byte, then red, green and blue: {200, 40,
            // 0, 128} becomes 0x80C82800.
            picture.Fill(std::uint32_t(c.m_alpha) << 24 | std::uint32_t(c.m_red) << 16 |
                         std::uint32_t(c.m_green) << 8 | std::uint32_t(c.m_blue));
            fw::Graphics g(&expected);
            g.DrawImage(&picture, 0.f, 0.f);
        }
        target.Fill(under);
        auto screen = std::make_shared<LogoFaderScreen>();
        // A screen without logos closes in its first step, so one is needed to keep the background
        // on show.
        screen->add_object(std::make_shared<NamedLogo>("a", journal));
        screen->set_background_color(c);
        system.push(screen);
        frame();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(expected.GetPixel(x, y), target.GetPixel(x, y)) << x << "," << y;
        system.pop(screen.get());
        // The pop is followed by a step without a draw, so the next colour starts with the old
        // screen gone and nothing painted over its ground.
        frame(false);
    }
}

TEST_F(LogoSequence, a_click_or_a_key_ends_the_sequence_while_skipping_is_allowed)
{
    struct Case {
        bool key, allowed, closed;
    };
    // A key and a click are each tried with skipping allowed, and a key with skipping forbidden.
    for (const Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, false}}) {
        journal.clear();
        auto screen = std::make_shared<LogoFaderScreen>();
        screen->add_object(std::make_shared<NamedLogo>("a", journal));
        screen->add_object(std::make_shared<NamedLogo>("b", journal));
        screen->set_skip_allowed(c.allowed);
        system.push(screen);
        // Two drawn frames put the screen into play before the event is sent, so that it is there
        // to receive it.
        frame();
        frame();
        Input input;
        if (c.key)
            system.dispatch_event(KeyPressEvent(input, 32));
        else
            system.dispatch_event(SelectPressEvent(input));
        // With skipping forbidden, 62 frames in all are enough to get past the 48 steps of "a" and
        // into "b", but not through the 96 steps of both, so the screen must still be in the
        // system.
        for (int i = 0; i < 60; ++i)
            frame();
        EXPECT_EQ(c.closed, !screen->is_in_system()) << c.key << c.allowed;
        // The count is reduced to shown or not shown, as the exact number of draws of "b" does not
        // matter here.
        EXPECT_EQ(c.closed ? 0 : 1, count("b") > 0 ? 1 : 0) << "the remaining logos are not shown";
        // The forbidden case leaves its screen running; clearing the system and stepping once
        // keeps it out of the next case.
        system.clear();
        frame(false);
    }

    // Nothing to show: the screen closes in its first step.
    auto empty = std::make_shared<LogoFaderScreen>();
    system.push(empty);
    frame(false);
    frame(false);
    EXPECT_FALSE(empty->is_in_system());
}

// ---- the default sequence in a running application ----

using korvo::test::solid_tga;

// Runs the application on a small program folder built in a temporary directory. Members are
// destroyed in reverse order, so the directory, which the environment variable and the current
// folder point into, goes last.
struct DefaultLogos : ::testing::Test {
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    // The comma expression creates the program folder before it becomes the current one. The logo
    // paths are relative to it, as the expected "data/logo/b.tga" shows.
    korvo::test::CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    PropertyManagerSelecterGuard selecter{PropertyManagerSelecter::instance()};
    std::unique_ptr<korvo::test::HeadlessApp> app;

    DefaultLogos()
    {
        korvo::test::reset_app_globals();
        std::filesystem::create_directories(dir / "program/data/logo/intro");
        std::filesystem::create_directories(dir / "program/publisher/logo");
        // "b" is written before "a", so the order expected later cannot come from the order of
        // creation.
        dir.write_file("program/data/logo/b.tga", solid_tga(2, 2, 0xFF0000FFu));
        dir.write_file("program/data/logo/a.tga", solid_tga(2, 2, 0xFF00FF00u));
        dir.write_file("program/data/logo/intro/skip.tga", "not listed: sub-folders hold a3d logos");
        dir.write_file("program/publisher/logo/p.tga", "not an image: dropped when its turn comes");
        std::string error;
        auto animation = korvo::tools::animation_from_source(R"(<animation>
  <object name="q" texture="t" width="4" height="4"><position time="0" x="0" y="0"/><position time="0.5" x="0" y="0"/></object>
</animation>)",
                                                             error);
        // The test on the animation comes first, so a failed parse is reported with its error text
        // and not dereferenced. EXPECT is used because the ASSERT macros return from the function,
        // which a constructor does not allow.
        EXPECT_TRUE(animation && korvo::tools::write_animation_file(
                                     *animation, (dir / "program/data/logo/intro/spin.a3d").string()))
            << error;
        app = std::make_unique<korvo::test::HeadlessApp>((dir / "program").string());
        EXPECT_TRUE(app->Init());
    }
    ~DefaultLogos() override
    {
        // The application is destroyed before the globals are reset, since the body of a
        // destructor runs ahead of the members' own destruction.
        app.reset();
        korvo::test::reset_app_globals();
    }
    void step() { app->step(); }
};

TEST_F(DefaultLogos, the_folders_give_the_logos_in_order_and_a_key_from_the_window_skips_them_all)
{
    // The menu goes in first and so lies under the logos; it has to be on top again once they are
    // skipped.
    auto menu = std::make_shared<BasicScreen>();
    auto logos = std::make_shared<DefaultLogoScreen>();
    app->screen_system()->push(menu);
    app->screen_system()->push(logos);
    step();
    ASSERT_TRUE(logos->is_top());
    // The splash images are missing and "p.tga" does not load: "a.tga" is showing,
    // "b.tga" and the animation wait.
    std::vector<std::string> waiting;
    // The entries are the logos still to come; the one on show has already been taken out, which
    // is why "a.tga" is not among them.
    for (const auto& [kind, path] : logos->entries())
        waiting.push_back(std::string(kind == DefaultLogoScreen::Kind::image ? "image " : "a3d ") + path);
    EXPECT_EQ((std::vector<std::string>{"image data/logo/b.tga", "a3d data/logo/intro/spin.a3d"}), waiting);
    ASSERT_NE(nullptr, logos->current());
    EXPECT_NE(nullptr, dynamic_cast<ImageLogoFaderObject*>(logos->current().get()));
    // The folder is there, so the publisher's logo is absent because its file did not load, not
    // because there was nothing to list.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "program/publisher/logo"));

    Message key;
    key.type = MessageType::key_down;
    key.key = 27;
    // The key goes through the window's queue, not straight to the screen system as above, so the
    // way from window to screen is tested too. Two steps are allowed for the delivery and for the
    // screen to leave.
    app->window()->post_message(key);
    step();
    step();
    EXPECT_FALSE(logos->is_in_system());
    EXPECT_TRUE(menu->is_top()) << "the screen under the logos is active again";
}

} // namespace
