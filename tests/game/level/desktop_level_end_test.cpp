// The level's end given a stand-in for the desktop: a completed level records its rows
// once and waits, unpaused, while a subscriber says the scene is busy; the pause it then
// takes is lifted by the next level's start; a lost level waits for its last ghost and
// gives the player back the level's start once, before the level screen hears of it; the
// saved game goes each time the mission's state changes.
#include "game/level/desktop/level_end.h"

#include "base/log_capture.h"
#include "game/flow/flow_dialogs.h"
#include "game/gui/images_cache.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/mission.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace flow = korvo::game::flow;
namespace logic = korvo::game::logic;
using logic::GameAction;

// Plays both the host and the restarter. The game is a real one, so its pause can be read back,
// and the flags below set the scene a test needs; drops and restores go into events as text, in
// the order they come.
struct FakeDesktop : level::LevelEndHost, flow::LevelRestarter {
    logic::Game& end_game() override { return game; }
    korvo::game::core::Session* end_session() const override { return nullptr; }
    std::string end_level_id() const override { return "level_1"; }
    std::string end_level_name() const override { return "level 1"; }
    bool end_screen_on_top() const override { return on_top; }
    // A subscriber answers by writing into the action's data. The idle question needs its id
    // checked too, because its data is a plain bool that another action could carry; the bonus
    // questions are told by their data type alone.
    void ask_subscribers(const GameAction& action) override
    {
        if (auto* idle = action.data<logic::GameActionData_Bool>(); idle && action.id() == logic::game_action_scene_idle_query)
            idle->value = scene_idle;
        if (auto* clicks = action.data<logic::GameActionData_BonusGoodClicks>())
            clicks->result = good_clicks_bonus;
        if (auto* tips = action.data<logic::GameActionData_BonusWithoutTips>())
            tips->result = without_tips_bonus;
    }
    void send_end_action(const GameAction& action) override { sent.push_back(action.id()); }
    void play_end_sound(const std::string&, bool) override {}
    korvo::game::gui::ImagesCache& end_images() override { return images; }
    bool clicks_on_objs_enabled() const override { return true; }
    void disable_clicks_on_objs() override {}
    void drop_saved_game() override { events.push_back("drop saved game"); }
    void restore_level_start() override { events.push_back("restore start"); }
    bool level_lost() override { return lost; }
    bool has_ghosts() const override { return ghosts_alive; }
    std::shared_ptr<fw::MemoryImage> scene_snapshot() override { return nullptr; }
    std::shared_ptr<fw::MemoryImage> hud_snapshot() override { return nullptr; }
    flow::LevelRestarter& end_restarter() override { return *this; }
    void restart_level() override {}

    logic::Game game;
    korvo::game::gui::ImagesCache images;
    // Off the top, the complete level goes no further than its pause: no screen is made.
    bool on_top = false;
    bool scene_idle = true;
    std::int32_t good_clicks_bonus = 0, without_tips_bonus = 0;
    bool lost = false, ghosts_alive = false;
    std::vector<int> sent;
    std::vector<std::string> events;
};

struct LevelEndTest : ::testing::Test {
    FakeDesktop desktop;
    // Built on the desktop and so declared after it: members are constructed in the order of their
    // declaration.
    level::LevelEnd end{desktop};

    // Covers the fixture's own level end. One made inside a test body does not get this loader, so
    // the test of the rows sets it again.
    LevelEndTest()
    {
        // No effect file: the level end looks for none on disk.
        end.set_effect_loader([] { return nullptr; });
    }
};

TEST_F(LevelEndTest, ACompletedLevelRecordsItsRowsOnceWithTheBonusesThatAreNotZero)
{
    struct Case {
        const char* what;
        std::int32_t good_clicks, without_tips;
        std::vector<std::string> rows;
    };
    // The row for the level itself comes first, then the good clicks, then the tips. A bonus of
    // zero leaves its row out, and the last case (0 and 7) shows that a missing bonus does not
    // hold back the one after it.
    const std::vector<Case> cases = {
        {"no bonuses", 0, 0, {"menu/LevelCompleteScreen/table_bonuses/level_complete"}},
        {"both bonuses", 5, 7,
         {"menu/LevelCompleteScreen/table_bonuses/level_complete", "menu/LevelCompleteScreen/table_bonuses/BonusGoodClicks",
          "menu/LevelCompleteScreen/table_bonuses/BonusWithoutTips"}},
        {"only the tips' bonus", 0, 7,
         {"menu/LevelCompleteScreen/table_bonuses/level_complete", "menu/LevelCompleteScreen/table_bonuses/BonusWithoutTips"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new host and level end for each case, because the results are recorded once per level
        // end and rows left from an earlier case would spoil the comparison.
        FakeDesktop host;
        host.good_clicks_bonus = c.good_clicks;
        host.without_tips_bonus = c.without_tips;
        level::LevelEnd level_end(host);
        level_end.set_effect_loader([] { return nullptr; });
        int notified = 0;
        level_end.set_level_complete_notify([&] { ++notified; });
        // Three frames report the same complete state, yet one notice and one set of rows may come
        // of them.
        for (int frame = 0; frame < 3; ++frame)
            level_end.level_end(logic::Mission::complete);
        std::vector<std::string> rows;
        for (const level::CompleteRow& row : level_end.complete_rows())
            rows.push_back(row.text_key);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(notified, 1) << "the results are recorded once";
    }
}

TEST_F(LevelEndTest, ABusySceneHoldsTheEndBackUnpausedAndTheNextStartLiftsThePause)
{
    // The end is asked twice while the scene is busy, and neither call may pause the game or allow
    // the completion.
    desktop.scene_idle = false;
    end.level_end(logic::Mission::complete);
    end.level_end(logic::Mission::complete);
    EXPECT_FALSE(desktop.game.paused()) << "the end waits for the scene without pausing it";
    EXPECT_FALSE(end.level_may_complete());

    desktop.scene_idle = true;
    // Again two calls, now with an idle scene: the pause must be taken by one of them only, so
    // that the single reset below can lift it.
    end.level_end(logic::Mission::complete);
    end.level_end(logic::Mission::complete);
    EXPECT_TRUE(desktop.game.paused());
    EXPECT_FALSE(end.complete_screen_shown()) << "the screen waits for the level's screen to be on top";

    end.reset();
    EXPECT_FALSE(desktop.game.paused()) << "the pause of the end is taken once and lifted once";
    // A second reset has no pause left to lift and must leave the game running.
    end.reset();
    EXPECT_FALSE(desktop.game.paused());

    // The developer's complete key: the end no longer asks.
    desktop.scene_idle = false;
    // The scene is busy again, so the true answer comes from this permission and not from an idle
    // scene.
    end.set_complete_allowed();
    EXPECT_TRUE(end.level_may_complete());
    end.reset();
    EXPECT_FALSE(end.level_may_complete()) << "a new start asks again";
}

TEST_F(LevelEndTest, ALostLevelWaitsForItsGhostsAndRestoresTheStartOnceBeforeTheScreenHears)
{
    // Writes into the same list as the host, so one comparison covers the order of the restore and
    // the screen's notice.
    end.set_mission_failed_notify([&] { desktop.events.push_back("failed screen"); });
    desktop.ghosts_alive = true;
    end.level_end(logic::Mission::failed);
    // The drop does not wait for the ghost; the restore and the notice do.
    EXPECT_EQ(desktop.events, std::vector<std::string>{"drop saved game"}) << "the ghost is still flying";
    EXPECT_FALSE(end.failure_handled());

    desktop.ghosts_alive = false;
    // The first of these calls does the work: it drops the saved game again, restores the start
    // and then tells the screen. The second finds the failure handled and adds nothing, so four
    // entries stand in all.
    end.level_end(logic::Mission::failed);
    end.level_end(logic::Mission::failed);
    EXPECT_EQ(desktop.events,
              (std::vector<std::string>{"drop saved game", "drop saved game", "restore start", "failed screen"}));
    EXPECT_TRUE(end.failure_handled());
    // Set so that the refusal can come only from the failure being handled already, not from the
    // level not being lost.
    desktop.lost = true;
    EXPECT_FALSE(end.restore_unhandled_failure()) << "handled once already";
}

TEST_F(LevelEndTest, ALostLevelLeftBeforeItsScreenIsRestoredOnceAndOnlyWhenLost)
{
    EXPECT_FALSE(end.restore_unhandled_failure()) << "not lost";
    EXPECT_TRUE(desktop.events.empty());
    // The level stays lost through both calls, so the second one's false shows that the restore
    // itself is remembered.
    desktop.lost = true;
    EXPECT_TRUE(end.restore_unhandled_failure());
    EXPECT_FALSE(end.restore_unhandled_failure());
    EXPECT_EQ(desktop.events, (std::vector<std::string>{"drop saved game", "restore start"}));
}

TEST_F(LevelEndTest, TheSavedGameGoesEachTimeTheMissionsStateChanges)
{
    struct Case {
        const char* what;
        std::vector<int> states;
        int drops;
    };
    // A drop belongs to a change of state, not to a frame: 2, 2, 3, 3 changes on its first and
    // third entries and gives two drops. The first state reported counts as a change too, even the
    // 1 that is no end.
    const std::vector<Case> cases = {
        {"complete for many frames", {2, 2, 2, 2}, 1},
        {"complete, then lost", {2, 2, 3, 3}, 2},
        {"a state of no end", {1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log; // the state of no end is a soft check
        FakeDesktop host;
        // The busy scene holds the completed level back, as the ghost does the lost one, so the
        // drops counted come from the changes of state alone.
        host.scene_idle = false;
        host.ghosts_alive = true; // the lost level's own restore waits
        level::LevelEnd level_end(host);
        for (int state : c.states)
            level_end.level_end(state);
        int drops = 0;
        for (const std::string& event : host.events)
            drops += event == "drop saved game";
        EXPECT_EQ(drops, c.drops);
        EXPECT_EQ(level_end.state(), c.states.back());
        // Forgets the state, so the same last state counts as a change once more: the case with 2
        // drops ends with 3.
        level_end.clear_state();
        level_end.level_end(c.states.back());
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "drop saved game"), c.drops + 1)
            << "a level set up anew drops its saved game at its first end again";
    }
}

} // namespace
