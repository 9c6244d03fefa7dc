// The saved game's decisions given a stand-in for the desktop: a lost level, or one whose
// failure has already given the player back its start, is never saved in progress; the
// progress kept writes the saved game and the profiles; the level resumes from a readable
// saved game only; a restart puts the restart copy back unless the failure already did.
#include "game/level/desktop/level_progress.h"

#include "game/logic/tasklist/mission.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
using Mission = korvo::game::logic::Mission;
using Calls = std::vector<std::string>;

// Requests that do something leave a note in calls, while questions are answered from the fields
// and leave none. The expected lists therefore hold effects alone, in their order.
struct FakeDesktop : level::LevelProgressHost {
    bool has_level_info() const override { return level_info; }
    // The editor's level has its level info but does not count as being in play.
    bool level_in_play() const override { return level_info && !editor; }
    bool has_session() const override { return session; }
    std::optional<std::int32_t> mission_state() const override { return mission; }
    std::optional<int> level_fouls_left() const override { return fouls; }
    bool failure_handled() const override { return failure_restored; }
    bool saved_game_exists() const override { return saved_file; }
    bool has_saved_game() const override { return saved_file; }
    // The comma runs the note first and then gives save_readable as the result, so a read that
    // fails is recorded as well.
    bool load_level_state() override { return note("load save"), save_readable; }
    bool save_level_state() override { return note("save"), true; }
    void remove_saved_game() override { note("remove save"); }
    bool save_state_for_level_restart() override { return note("make restart copy"), true; }
    bool load_state_for_level_restart() override { return note("restore restart copy"), true; }
    void save_profiles() override { note("profiles"); }
    void reset_game() override { note("reset game"); }
    void clear_renderers() override { note("clear renderers"); }
    void create_new_game() override { note("new game"); }
    void game_replaced(bool resumed) override { note(resumed ? "replaced: resumed" : "replaced: anew"); }
    void cancel_announced() override { note("cancel announced"); }
    void set_level_anew() override { note("set level"); }

    void note(const std::string& call) { calls.push_back(call); }

    bool level_info = true;
    bool editor = false;
    bool session = true;
    // Empty stands for a level without a mission, which is neither lost nor in progress.
    std::optional<std::int32_t> mission = Mission::in_progress;
    std::optional<int> fouls; // none: no campaign data
    bool failure_restored = false;
    bool saved_file = true;
    bool save_readable = true;
    Calls calls;
};

// The level as it stands, and what keeping it and leaving it write.
TEST(LevelProgress, OnlyALevelStillBeingPlayedIsSavedAndLeavingAnEndedOneDropsItsSave)
{
    struct Case {
        const char* what;
        std::optional<std::int32_t> mission;
        std::optional<int> fouls;
        bool failure_restored;
        bool started;
        bool lost, in_progress;
        Calls on_leave; // the desktop going
    };
    const Calls reset = {"reset game", "cancel announced"};
    // Takes its list by value and appends the two calls that end every leaving: {"save"} becomes
    // "save", "reset game", "cancel announced".
    const auto then_reset = [&](Calls first) {
        first.insert(first.end(), reset.begin(), reset.end());
        return first;
    };
    // Lost and in progress are not opposites: a complete level, a handled failure, a level not
    // started and one without a mission are neither. Zero fouls left means lost while the mission
    // is in progress, but not once it is complete.
    const Case cases[] = {
        {"in play", Mission::in_progress, std::nullopt, false, true, false, true, then_reset({"save"})},
        {"fouls left", Mission::in_progress, 2, false, true, false, true, then_reset({"save"})},
        {"its last foul taken", Mission::in_progress, 0, false, true, true, false, then_reset({"remove save"})},
        {"failed", Mission::failed, std::nullopt, false, true, true, false, then_reset({"remove save"})},
        {"complete with no fouls left", Mission::complete, 0, false, true, false, false, then_reset({"remove save"})},
        {"its failure handled", Mission::in_progress, std::nullopt, true, true, false, false,
         then_reset({"remove save"})},
        {"not started", Mission::in_progress, std::nullopt, false, false, false, false, reset},
        {"no mission", std::nullopt, std::nullopt, false, true, false, false, then_reset({"remove save"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.mission = c.mission;
        desktop.fouls = c.fouls;
        desktop.failure_restored = c.failure_restored;
        level::LevelProgress progress(desktop);
        // Without this call the level counts as not started, and leaving it then neither saves nor
        // removes anything: a saved game on disk stays as it was.
        if (c.started)
            progress.note_started(3.0f);
        EXPECT_EQ(progress.level_lost(), c.lost);
        EXPECT_EQ(progress.level_in_progress(), c.in_progress);

        // Writes the saved game alone, whereas keep_progress below writes the profiles after it.
        // Both do nothing for a level not in progress.
        progress.save_if_in_progress();
        EXPECT_EQ(desktop.calls, c.in_progress ? Calls{"save"} : Calls{});
        // Emptied between the steps so that each comparison sees the calls of its own step.
        desktop.calls.clear();
        progress.keep_progress();
        EXPECT_EQ(desktop.calls, c.in_progress ? (Calls{"save", "profiles"}) : Calls{});
        desktop.calls.clear();

        // The save or the removal comes ahead of the reset, while the game still holds the level
        // that was played.
        progress.leave();
        EXPECT_EQ(desktop.calls, c.on_leave);
        EXPECT_FALSE(progress.started());
    }
}

TEST(LevelProgress, NothingIsKeptWithoutASessionOrInTheEditor)
{
    // Each pass takes away one condition: the first has no session but a level in play, the second
    // has a session but the editor's level.
    for (const bool editor : {false, true}) {
        FakeDesktop desktop;
        desktop.editor = editor;
        desktop.session = editor;
        level::LevelProgress progress(desktop);
        // Started, so that the silence of keep_progress cannot come from a level that never began.
        progress.note_started(0.0f);
        progress.keep_progress();
        progress.drop_saved_game();
        // Without a session the saves themselves have nothing to remove; the editor's level
        // keeps the saved game its player left.
        EXPECT_EQ(desktop.calls, editor ? Calls{} : Calls{"remove save"}) << (editor ? "editor" : "no session");
    }
}

TEST(LevelProgress, AStepWorthKeepingIsKeptOnceAtTheFramesEnd)
{
    FakeDesktop desktop;
    level::LevelProgress progress(desktop);
    progress.note_started(0.0f);
    progress.keep_if_due();
    EXPECT_EQ(desktop.calls, Calls{}) << "no step taken";
    // Two requests in one frame make one keep, and the second keep_if_due finds nothing due
    // because the first has used the request up.
    progress.keep_after_frame();
    progress.keep_after_frame();
    progress.keep_if_due();
    progress.keep_if_due();
    EXPECT_EQ(desktop.calls, (Calls{"save", "profiles"}));

    // Kept in the meantime (the level's start keeps it at once): nothing is due any more.
    desktop.calls.clear();
    progress.keep_after_frame();
    // Keeping at once also settles the request made just before, so the two entries expected are
    // this call's own.
    progress.keep_progress();
    progress.keep_if_due();
    EXPECT_EQ(desktop.calls, (Calls{"save", "profiles"}));
}

TEST(LevelProgress, TheLevelResumesOnlyFromAReadableSavedGameOfALevelInPlay)
{
    struct Case {
        const char* what;
        bool level_info, editor, saved_file, readable;
        bool resumed;
        Calls calls;
    };
    // A readable save is used up once it is loaded, and no new restart copy is made. After a
    // failed read the game is reset a second time, clearing what the read may have left, before
    // the level begins anew. A level begun anew makes its restart copy before the new game;
    // without a level there is only the new game, whatever save exists.
    const Case cases[] = {
        {"a readable save", true, false, true, true, true, {"reset game", "load save", "remove save"}},
        {"an unreadable save",
         true,
         false,
         true,
         false,
         false,
         {"reset game", "load save", "reset game", "make restart copy", "new game"}},
        {"no save", true, false, false, true, false, {"make restart copy", "new game"}},
        {"the editor", true, true, true, true, false, {"make restart copy", "new game"}},
        {"no level", false, false, true, true, false, {"new game"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.level_info = c.level_info;
        desktop.editor = c.editor;
        desktop.saved_file = c.saved_file;
        desktop.save_readable = c.readable;
        level::LevelProgress progress(desktop);
        EXPECT_EQ(progress.resume_or_begin(), c.resumed);
        EXPECT_EQ(desktop.calls, c.calls);
    }
}

TEST(LevelProgress, TheDevelopersReadBackLeavesTheLevelAloneWithoutASaveAndAnewWithABadOne)
{
    struct Case {
        const char* what;
        bool saved_file, readable, loaded;
        Calls calls;
    };
    // Without a save there are no calls at all, so the running level goes on. Otherwise the
    // renderers go before the game they draw is reset. Unlike a resume, a good read leaves the
    // saved game in place, and a bad one still reports the replaced game, as begun anew.
    const Case cases[] = {
        {"no save", false, true, false, {}},
        {"a readable save", true, true, true, {"clear renderers", "reset game", "load save", "replaced: resumed"}},
        {"an unreadable save",
         true,
         false,
         false,
         {"clear renderers", "reset game", "load save", "new game", "replaced: anew"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.saved_file = c.saved_file;
        desktop.save_readable = c.readable;
        level::LevelProgress progress(desktop);
        EXPECT_EQ(progress.load_saved_level(), c.loaded);
        EXPECT_EQ(desktop.calls, c.calls);
    }
}

TEST(LevelProgress, ARestartPutsTheRestartCopyBackUnlessTheFailureAlreadyDid)
{
    // The failure's own restore, which the restart then leaves alone.
    for (const bool level_info : {true, false}) {
        // Restoring the start on its own brings back the copy and nothing else: no reset, no
        // removal of the save. Without level info it does nothing.
        FakeDesktop desktop;
        desktop.level_info = level_info;
        level::LevelProgress(desktop).restore_level_start();
        EXPECT_EQ(desktop.calls, level_info ? Calls{"restore restart copy"} : Calls{}) << level_info;
    }

    for (const bool failure_restored : {false, true}) {
        SCOPED_TRACE(failure_restored ? "failure handled" : "in play");
        FakeDesktop desktop;
        desktop.failure_restored = failure_restored;
        level::LevelProgress progress(desktop);
        progress.note_started(5.0f);
        progress.restart_level();
        // The restore, when it is due, stands between the reset and the removal of the save. With
        // the failure handled it is left out and the other four calls keep their order.
        Calls expected = {"reset game", "cancel announced"};
        if (!failure_restored)
            expected.push_back("restore restart copy");
        expected.insert(expected.end(), {"remove save", "set level"});
        EXPECT_EQ(desktop.calls, expected);
        // The level set up again has to be noted as started anew before it can be saved.
        EXPECT_FALSE(progress.started());
    }
}

} // namespace
