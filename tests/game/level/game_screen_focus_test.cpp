// A level whose window loses the focus pauses, unless a developer switch keeps it
// running: one checking the level's completion, or one who turned the pause off so that
// another window (a debugger, the level editor's dialog) can have the focus.
#include "game/shell/game_app_fixture.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "support/cheating_switch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace korvo::game;

struct LevelFocus : korvo::test::GameFixture {
    std::unique_ptr<korvo::test::TestGame> app;
    core::ProfilesList profiles;
    std::unique_ptr<core::SingleSession> session;
    int pause_requests = 0;
    shell::NamedScreenRegistration pause{shell::screen_game_pause, [this](const shell::ScreenRequest&) {
                                           ++pause_requests;
                                           return std::make_shared<korvo::engine::BasicScreen>();
                                       }};

    LevelFocus()
    {
        write("data/en.xml", "<menu><window_name>Hidden en</window_name></menu>");
        write("data/common_skin.xml", "<menu/>");
        write("data/skin_en.xml", "<menu/>");
        app = start();
        steps(2);
        session = korvo::test::start_level_session(profiles, (dir / "profiles.dat").string(),
                                                   (dir / "level_saves").string() + "/");
        korvo::test::write_empty_level("levels/empty");
    }
    ~LevelFocus() override
    {
        app.reset();
        session.reset();
    }
    void steps(int n) { app->steps(n); }
};

TEST_F(LevelFocus, ALostFocusPausesTheLevelUnlessADeveloperSwitchKeepsItRunning)
{
    struct Case {
        const char* switch_on;
        bool pauses;
    };
    const Case cases[] = {
        {nullptr, true},
        {"debug/@disable_pause_if_lost_focus", false},
        {"debug/@check_level_complete_ability", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switch_on ? c.switch_on : "no switch");
        std::optional<korvo::test::ConfigSwitch> on;
        if (c.switch_on)
            on.emplace(c.switch_on, true);
        pause_requests = 0;
        auto screen = std::make_shared<level::GameScreen>(korvo::test::empty_level_data(), session.get());
        app->game_screen_system()->push(screen);
        // A level played before loads its pictures anew: it may take a few more frames.
        for (int i = 0; i < 200 && !screen->desktop(); ++i)
            steps(1);
        ASSERT_NE(screen->desktop(), nullptr);
        app->game_screen_system()->set_focus_lost(true);
        steps(2);
        app->game_screen_system()->set_focus_lost(false);
        EXPECT_EQ(pause_requests, c.pauses ? 1 : 0);
        EXPECT_EQ(screen->desktop()->game_paused(), c.pauses);
        screen->close();
        steps(3);
    }
}

} // namespace
