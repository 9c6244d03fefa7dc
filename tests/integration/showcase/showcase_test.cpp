// The showcase run as a person runs it, headless: input goes through the window's
// message queue, frames are read back from the device before they are presented, the
// log is captured. It starts from "main.pak" and from the loose data folder alike,
// shows its screens in order, animates, draws its own cursor, asks before quitting,
// writes the options back and logs no error or warning.
#include "showcase_app.h"

#include "engine/gui_app_fixture.h"
#include "framework/app_base.h"
#include "framework/widget.h"
#include "game/gui/cursor_manager.h"
#include "data_access/config.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/skin.h"
#include "engine/gui/tooltip.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "data_access/user_paths.h"
#include "k/random.h"
#include "base/log_capture.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvo::showcase::Frame;
using platform::os::Message;
using platform::os::MessageType;

// The showcase on a clock of its own: every step is 16 ms of program time.
struct ScriptedShowcase : korvo::showcase::ShowcaseApp {
    explicit ScriptedShowcase(const std::string& root) : ShowcaseApp(root)
    {
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += std::uint64_t(ms); });
    }
    // Test programs run side by side; none of them is "another copy".
    void AlreadyRunning() override {}

    void step(int count = 1)
    {
        for (int i = 0; i < count && !is_shutdown(); ++i) {
            clock += 16;
            UpdateApp();
        }
    }
    bool step_until(const std::function<bool()>& done, int limit = 2000)
    {
        for (int i = 0; i < limit && !is_shutdown(); ++i) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    // The frame drawn by the next steps.
    std::optional<Frame> frame()
    {
        std::optional<Frame> out;
        read_next_frame([&](const Frame& f) { out = f; });
        step_until([&] { return out.has_value(); }, 50);
        return out;
    }
    // Each message group is followed by three steps, so that the screens have taken it.
    korvo::test::WindowInput input{[this] { return window(); }, [this] { step(); }, 3};
    bool shown(const std::string& screen) const
    {
        const auto& s = screens_shown();
        return std::find(s.begin(), s.end(), screen) != s.end();
    }
    std::uint64_t clock = 100000;
};

// How many pixels of a rectangle differ between two frames.
int differing(const Frame& a, const Frame& b, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += a.at(x, y) != b.at(x, y);
    return n;
}

bool white(std::uint32_t argb) { return ((argb >> 16) & 255) > 220 && ((argb >> 8) & 255) > 220 && (argb & 255) > 220; }

int brightness(std::uint32_t argb) { return int((argb >> 16) & 255) + int((argb >> 8) & 255) + int(argb & 255); }

// A program folder of its own per run, holding either the packed or the loose data,
// and every process-wide setting the application changes coming back afterwards.
class Showcase : public ::testing::TestWithParam<bool> {
protected:
    Showcase()
    {
        fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "fsdata", program / "fsdata");
        if (GetParam())
            fs::create_symlink(fs::path(SAMPLE_DATA_ROOT) / "main.pak", program / "main.pak");
        else
            fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "data", program / "data");
        reset_globals();
    }
    ~Showcase() override
    {
        reset_globals();
        korvo::Random::global().set_state(random_state);
    }
    static void reset_globals() { korvo::test::reset_app_globals(); }
    std::vector<std::string> log_problems() const
    {
        std::vector<std::string> out;
        std::istringstream in(log.text());
        for (std::string line; std::getline(in, line);)
            if (line.find("] error: ") != std::string::npos || line.find("] warning: ") != std::string::npos)
                out.push_back(line);
        return out;
    }
    std::string user_config_text() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            if (entry.path().filename() == "config_user.cfg.xml") {
                std::ifstream in(entry.path());
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return {};
    }

    korvo::test::TempDir dir, home;
    fs::path program = (fs::create_directories(dir / "program"), dir / "program");
    korvo::test::EnvVar video{"SDL_VIDEODRIVER", "offscreen"};
    korvo::test::EnvVar audio{"SDL_AUDIODRIVER", "dummy"};
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", home.str().c_str()};
    korvo::test::CurrentFolder folder{fs::current_path()};
    korvo::engine::PropertyManagerSelecterGuard selecter{korvo::engine::PropertyManagerSelecter::instance()};
    std::uint32_t random_state = korvo::Random::global().state();
    korvo::test::LogCapture log;
};

TEST_P(Showcase, RunsItsScreensInOrderAndQuitsOnlyWhenConfirmed)
{
    auto app = std::make_unique<ScriptedShowcase>(program.string());
    ASSERT_TRUE(app->Init());
    ASSERT_NE(nullptr, app->renderer()) << "a device on the offscreen window";
    // The frame timer fires on real time, so on a loaded machine it comes between the
    // scripted steps; it would find the real pointer outside the offscreen window and
    // take the hover and the drawn cursor away from the injected mouse.
    app->window()->kill_timer(fw::AppBase::main_timer_id);

    // The logos come first; a key ends them. The loading screen shows the real
    // progress of the showcase's group, then gives way to the showcase screen.
    ASSERT_TRUE(app->step_until([&] { return app->shown("logo"); }, 20));
    app->step(30);
    EXPECT_FALSE(app->shown("loading")) << "the logos last until skipped";
    app->input.key(platform::os::vk::space);
    ASSERT_TRUE(app->step_until([&] { return app->shown("showcase"); })) << "the showcase screen never came";
    EXPECT_EQ((std::vector<std::string>{"logo", "loading", "showcase"}), app->screens_shown());
    EXPECT_EQ(app->resource_list().loaded_count(), app->resource_list().total_count());
    EXPECT_GT(app->resource_list().total_count(), 40);

    // It moves: the typewriter reveals the story, the scene animations and the clip play.
    app->input.move_mouse(200, 640);
    const auto early = app->frame();
    app->step(40);
    const auto later = app->frame();
    ASSERT_TRUE(early && later);
    ASSERT_EQ(1024, early->width);
    ASSERT_EQ(768, early->height);
    const korvo::engine::Skin& skin = *korvo::engine::skin();
    const auto story = skin.position("menu/showcase/story");
    const auto story_size = skin.dimensions("menu/showcase/story");
    EXPECT_GT(differing(*early, *later, story.x, story.y, story_size.x, story_size.y), 100)
        << "more of the story is shown";
    // The bouncing ball where the layout puts it, its cell changing as it plays.
    const auto ball = skin.position("menu/showcase/juggler");
    EXPECT_GT(differing(*early, *later, ball.x, ball.y, 64, 64), 50) << "the ball bounces";
    const auto clip = skin.position("menu/showcase/clip");
    EXPECT_GT(differing(*early, *later, clip.x, clip.y, 160, 120), 100) << "the clip plays";

    // The drawn pointer sits with its tip at the mouse: its white body just below and
    // right of the tip, over the dark green hills.
    EXPECT_GT(brightness(later->at(200 + 2, 640 + 8)), 600) << "the pointer's body";
    EXPECT_LT(brightness(later->at(200 + 20, 640 + 2)), 400) << "beside it, the hills";
    EXPECT_EQ("pointer", app->cursors().current_id());

    // The buttons' captions are drawn in their caption colour (white when normal) in
    // the middle of the button, where its own image has no white.
    const auto quit = skin.position("menu/showcase/quit");
    const auto big = skin.dimensions("menu/buttons/big");
    int caption_pixels = 0;
    for (int y = quit.y + big.y / 3; y < quit.y + big.y * 2 / 3; ++y)
        for (int x = quit.x + big.x / 4; x < quit.x + big.x * 3 / 4; ++x)
            caption_pixels += white(later->at(x, y));
    EXPECT_GT(caption_pixels, 20) << "the quit button's caption";

    // Hovering a button changes its look inside its image and nowhere around it (the
    // drawn cursor made transparent, so only the button's look differs).
    const auto play = skin.position("menu/showcase/play");
    const auto play_size = skin.dimensions("menu/buttons/big");
    app->cursors().set_alpha(0);
    app->input.move_mouse(play.x + play_size.x / 2, play.y + play_size.y + 40);
    const auto normal = app->frame();
    app->input.move_mouse(play.x + play_size.x / 2, play.y + play_size.y / 2);
    const auto hovered = app->frame();
    ASSERT_TRUE(normal && hovered);
    EXPECT_GT(differing(*normal, *hovered, play.x, play.y, play_size.x, play_size.y), play_size.x * play_size.y / 2)
        << "the hover look";
    EXPECT_EQ(0, differing(*normal, *hovered, play.x - 8, play.y + play_size.y, play_size.x + 16, 8)) << "below it";
    EXPECT_EQ(0, differing(*normal, *hovered, play.x + play_size.x, play.y, 8, play_size.y)) << "right of it";
    // Resting there for the hover time brings up the button's tooltip, drawn above the
    // pointer (the message the window sends once the pointer rests, under the test's
    // clock).
    const int play_x = play.x + play_size.x / 2, play_y = play.y + play_size.y / 2;
    auto* screens = dynamic_cast<korvo::engine::ScreenSystem*>(app->screen_system());
    ASSERT_NE(nullptr, screens);
    EXPECT_EQ(nullptr, screens->shown_tooltip());
    ASSERT_TRUE(app->step_until([&] { return screens->shown_tooltip() != nullptr; }, 100)) << "the tooltip is up";
    const auto tipped = app->frame();
    ASSERT_TRUE(tipped);
    const fw::Widget& tip = *screens->shown_tooltip()->widget();
    EXPECT_LT(tip.m_y, play_y) << "above the pointer";
    EXPECT_GT(differing(*hovered, *tipped, tip.m_x + 4, tip.m_y + 4, tip.m_width - 8, tip.m_height - 8),
              (tip.m_width - 8) * (tip.m_height - 8) / 3)
        << "the tooltip is drawn";
    EXPECT_EQ(0, differing(*hovered, *tipped, play.x, tip.m_y + tip.m_height, play_size.x, 4)) << "below it";

    // The click, and the sounds the button asked for on its way: hovered, pressed.
    app->input.click(play_x, play_y);
    EXPECT_NE(std::string::npos, log.text().find("clicked play"));
    EXPECT_NE(std::string::npos, log.text().find("sound data/Sounds/button_activated.ogg\n")) << "the hover sound";
    EXPECT_NE(std::string::npos, log.text().find("sound data/Sounds/button_selected.ogg\n")) << "the click sound";
    app->cursors().set_alpha(255);

    // Typing into the edit box after a click in it.
    const auto name = skin.position("menu/showcase/name");
    app->input.click(name.x + 20, name.y + 10);
    const auto empty = app->frame();
    app->input.type("Kate");
    const auto typed = app->frame();
    ASSERT_TRUE(empty && typed);
    EXPECT_NE(std::string::npos, log.text().find("name Kate")) << "the box holds the typed text";
    EXPECT_GT(differing(*empty, *typed, name.x + 4, name.y + 4, 120, 24), 40) << "the typed text is drawn";

    // Dragging the slider's thumb to the right end raises the music volume.
    const int before = app->music_volume();
    const auto volume = skin.position("menu/showcase/volume");
    const auto volume_size = skin.dimensions("menu/showcase/volume");
    const int thumb_x = volume.x + volume_size.x * before / 100;
    app->input.move_mouse(thumb_x, volume.y + volume_size.y / 2);
    app->input.mouse(MessageType::button_down, thumb_x, volume.y + volume_size.y / 2);
    app->input.mouse(MessageType::mouse_move, volume.x + volume_size.x + 30, volume.y + volume_size.y / 2);
    app->input.mouse(MessageType::button_up, volume.x + volume_size.x + 30, volume.y + volume_size.y / 2);
    EXPECT_GT(app->music_volume(), before) << "the slider sets the music volume";
    EXPECT_NEAR(app->music_volume() / 100.0, app->music_volume_applied(), 1e-6);

    // The wheel over the list's lines scrolls it a notch, and the scroll bar's down
    // arrow further.
    const auto levels = skin.position("menu/showcase/levels");
    app->input.move_mouse(levels.x + 60, levels.y + 60);
    const auto top = app->frame();
    app->input.mouse(MessageType::wheel, levels.x + 60, levels.y + 60, -120);
    const auto wheeled = app->frame();
    ASSERT_TRUE(top && wheeled);
    EXPECT_GT(differing(*top, *wheeled, levels.x + 4, levels.y + 4, 200, 150), 200) << "the wheel moved the lines";
    const auto bar = skin.position("menu/showcase/levels/scrollbar");
    const auto down = skin.position("menu/showcase/levels/scrollbar/buttons/down");
    const int down_x = levels.x + bar.x + down.x + 8, down_y = levels.y + bar.y + down.y + 8;
    app->input.move_mouse(down_x, down_y);
    const auto before_arrow = app->frame();
    for (int i = 0; i < 3; ++i)
        app->input.click(down_x, down_y);
    const auto scrolled = app->frame();
    ASSERT_TRUE(before_arrow && scrolled);
    EXPECT_GT(differing(*before_arrow, *scrolled, levels.x + 4, levels.y + 4, 200, 150), 200) << "the arrow moved them";

    // Esc asks: the framework's dialog over the screen, framed by the skin's image, its
    // Yes and No buttons where the skin puts them.
    const auto dialog = skin.position("menu/confirm");
    const auto no = dialog + skin.position("menu/confirm/no");
    const auto small = skin.dimensions("menu/buttons/small");
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->shown("confirm"); }, 20));
    app->cursors().set_alpha(0);
    const auto asking = app->frame();
    ASSERT_TRUE(asking);
    // A corner of the dialog over still background (away from the animations).
    EXPECT_GT(differing(*later, *asking, dialog.x + 20, dialog.y + 150, 100, 40), 3000) << "the dialog is drawn";
    // Yes carries its caption, white on the button's blue.
    const auto yes = dialog + skin.position("menu/confirm/yes");
    int yes_caption = 0;
    for (int y = yes.y + small.y / 3; y < yes.y + small.y * 2 / 3; ++y)
        for (int x = yes.x + small.x / 4; x < yes.x + small.x * 3 / 4; ++x)
            yes_caption += white(asking->at(x, y));
    EXPECT_GT(yes_caption, 10) << "the Yes caption";
    // No, hovered, shows its over look inside its own rectangle only.
    app->input.move_mouse(no.x + small.x / 2, no.y + small.y / 2);
    const auto over_no = app->frame();
    ASSERT_TRUE(over_no);
    EXPECT_GT(differing(*asking, *over_no, no.x, no.y, small.x, small.y), small.x * small.y / 3) << "No hovered";
    EXPECT_EQ(0, differing(*asking, *over_no, no.x, no.y + small.y, small.x, 8)) << "below No";
    // A click on No goes back.
    app->input.click(no.x + small.x / 2, no.y + small.y / 2);
    app->step(5);
    EXPECT_FALSE(app->should_quit()) << "going back does not quit";
    EXPECT_NE(std::string::npos, log.text().find("confirm no"));
    const auto back = app->frame();
    ASSERT_TRUE(back);
    EXPECT_EQ(0, differing(*later, *back, dialog.x + 20, dialog.y + 150, 100, 40)) << "the dialog is gone";
    app->cursors().set_alpha(255);

    // The keyboard answers too: Esc asks, Esc goes back. Meanwhile typing reaches
    // nothing under the dialog, not even the edit box that had the keyboard.
    app->input.click(name.x + 20, name.y + 10);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->screens_shown().size() == 5; }, 20));
    const std::size_t asked_at = log.text().size();
    app->input.type("x");
    EXPECT_EQ(std::string::npos, log.text().find("name ", asked_at)) << "typed under the dialog";
    app->input.key(platform::os::vk::escape);
    app->step(5);
    EXPECT_FALSE(app->should_quit());
    const auto back_again = app->frame();
    ASSERT_TRUE(back_again);
    EXPECT_EQ(0, differing(*later, *back_again, dialog.x + 20, dialog.y + 150, 100, 40)) << "gone after Esc";

    // A screenshot of the showcase screen for people to look at.
    if (GetParam()) {
        EXPECT_TRUE(korvo::showcase::write_png(std::string(SAMPLE_DATA_ROOT) + "/showcase.png", *back));
    }

    // Alt+Enter: full screen and back to the window, the screen drawn in both; the
    // offscreen driver takes the full-screen window at the design size. A new window
    // comes with a frame timer of its own, stopped like the first.
    const auto alt_enter = [&] {
        Message m;
        m.type = MessageType::key_down;
        m.key = platform::os::vk::enter;
        m.system = true;
        app->input.post(m);
        app->step(3);
        app->window()->kill_timer(fw::AppBase::main_timer_id);
    };
    for (const bool full_screen : {true, false, true}) {
        alt_enter();
        EXPECT_EQ(!full_screen, app->windowed());
        EXPECT_EQ(full_screen, app->window()->is_fullscreen());
        const auto drawn = app->frame();
        ASSERT_TRUE(drawn);
        ASSERT_EQ(1024, drawn->width);
        ASSERT_EQ(768, drawn->height);
        // The still left column (title, buttons, check, slider, name) as before.
        EXPECT_EQ(0, differing(*back_again, *drawn, 0, 0, 290, 540)) << "full screen " << full_screen;
    }

    // Esc, then Enter (Yes): the options (full screen now) are written back and the
    // program ends.
    app->set_music_volume(35);
    app->input.key(platform::os::vk::escape);
    ASSERT_TRUE(app->step_until([&] { return app->screens_shown().size() == 6; }, 20));
    app->input.key(platform::os::vk::enter);
    EXPECT_TRUE(app->step_until([&] { return app->is_shutdown(); }, 20)) << "the loop ends";
    EXPECT_EQ((std::vector<std::string>{"logo", "loading", "showcase", "confirm", "confirm", "confirm"}),
              app->screens_shown());
    EXPECT_NE(std::string::npos, log.text().find("confirm yes"));
    app.reset();
    const std::string options = user_config_text();
    EXPECT_NE(std::string::npos, options.find("volume=\"35\"")) << options;
    EXPECT_NE(std::string::npos, options.find("full_screen=\"true\"")) << options;

    EXPECT_EQ(std::vector<std::string>{}, log_problems());
    EXPECT_NE(std::string::npos, log.text().find(GetParam() ? "started from main.pak" : "started from the data folder"));
}

INSTANTIATE_TEST_SUITE_P(FromPakAndFolder, Showcase, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pak" : "LooseFolder"; });

} // namespace
