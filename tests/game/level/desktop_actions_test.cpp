// The level's game-action handler given a stand-in for the desktop: every action reaches
// the subscribers before the reaction, each id reaches the part of the desktop it belongs
// to, the cursor-hide foul gives the cursor back when its time is up, a dialog right after
// the level's start or another dialog shows at once, and a bad click is answered for the
// logic.
#include "game/level/desktop/desktop_actions.h"

#include "base/log_capture.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/scene_desktop_stub.h"
#include "engine/gui/screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace core = korvo::game::core;
namespace logic = korvo::game::logic;
using logic::GameAction;

// Every call the handler makes on the desktop, in order, as a short line.
struct FakeDesktop : level::DesktopActionsHost {
    // The game is a real object held by the fake, so a test moves the play time with set_play_time
    // and the handler reads it from there.
    logic::Game& actions_game() override { return game; }
    core::Session* actions_session() const override { return session; }
    logic::CampaignProgressData* actions_campaign_data() override { return nullptr; }
    scene::GameInterface& actions_scene() override { return scene; }
    korvo::math::Point2<int> actions_cursor_pos() const override { return {0, 0}; }
    bool actions_screen_on_top() const override { return true; }
    bool actions_level_started() const override { return level_started; }
    float actions_level_start_time() const override { return level_start_time; }
    // The note holds the action's id, so a test can match the announcement to the action it sent
    // and see that it came before the reaction's notes.
    void send_to_subscribers(const GameAction& action) override { note("heard " + std::to_string(action.id())); }
    void play_action_sound(const std::string& name, bool) override { note("sound " + name); }
    void show_modal_screen(const std::shared_ptr<korvo::screens::Screen>&) override { note("screen"); }
    // Answers from a field and leaves no note, as the getters above do, so a question put to the
    // desktop never appears in calls.
    bool bad_click_counts() override { return lessons_allow_foul; }
    void keep_progress_after_frame() override { note("keep progress"); }
    void change_tutoring_disabling(bool enable) override { note(std::string("tutoring ") + (enable ? "on" : "off")); }
    void change_tooltips_disabling(bool enable) override { note(std::string("tooltips ") + (enable ? "on" : "off")); }
    void set_enable_click_on_objs(bool enable) override { note(std::string("clicks ") + (enable ? "on" : "off")); }
    void light_source_switched(const GameAction&) override { note("light switched"); }
    void level_objs_created() override { note("objs created"); }
    void obj_state_light(const GameAction&) override { note("obj light"); }
    void play_animation(const GameAction&) override { note("animation"); }
    void show_take_obj_effects(const GameAction&) override { note("take effects"); }
    void bonus_task_success(const GameAction&) override { note("bonus done"); }
    void bonus_task_fail() override { note("bonus failed"); }
    void start_scene_foul(int type) override { note("scene foul " + std::to_string(type)); }
    void preload_mini_game(const GameAction&) override { note("prepare mini-game"); }
    void run_mini_game(const GameAction&) override { note("run mini-game"); }
    void preload_dialog(const GameAction&) override { note("prepare dialog"); }
    void answer_may_complete_mission(const GameAction&) override { note("may complete"); }
    void start_compound_part_flight(const GameAction&) override { note("part flight"); }

    void note(std::string line) { calls.push_back(std::move(line)); }

    logic::Game game;
    korvo::test::SceneDesktopStub scene;
    // Null by default, so a handler on an unchanged fake has no session to take fouls from. A test
    // that needs them points this at its own session, which the fake does not own and which must
    // stay alive while the handler is used.
    core::Session* session = nullptr;
    bool level_started = true;
    float level_start_time = 0.0f;
    bool lessons_allow_foul = true;
    std::vector<std::string> calls;
};

// Builds an action with a payload: the arguments after the id go to Data's constructor, and the
// action shares the result. With GameActionData_Bool, game_action_tutoring_enabled and false, the
// desktop is expected to note "tutoring off".
template <typename Data, typename... Args>
GameAction action_with(int id, Args&&... args)
{
    return GameAction(id, std::make_shared<Data>(std::forward<Args>(args)...));
}

// Sends each action to a handler on a fresh desktop and compares the whole list of calls, so a
// missing, extra or misplaced call fails the case. For a changed light source the list must be the
// heard line, the sound, then "light switched".
TEST(DesktopActions, EachActionIsHeardFirstAndThenReachesItsOwnReaction)
{
    struct Case {
        const char* what;
        GameAction action;
        std::vector<std::string> reaction; // after the subscribers heard it
    };
    // The rows also fix the order of sound and effect: the light's sound comes before the switch,
    // the foul's sound after the scene foul. An empty reaction still requires the heard line. A
    // switch without its value changes nothing, and a taken object without payload keeps the
    // progress but shows no effects.
    const std::vector<Case> cases = {
        {"a light switched", GameAction(logic::game_action_light_source_changed),
         {"sound data/sound/game/light_source_changed", "light switched"}},
        {"the objects made anew", GameAction(logic::game_action_level_objs_created), {"objs created"}},
        {"a foul with no session's fouls", GameAction(logic::game_action_foul),
         {"scene foul 0", "sound data/sound/game/foul"}},
        {"an animation", GameAction(logic::game_action_play_animation), {"animation"}},
        {"a bonus task done", GameAction(logic::game_action_bonus_task_success), {"bonus done"}},
        {"a bonus task failed", GameAction(logic::game_action_bonus_task_fail), {"bonus failed"}},
        {"a mini-game announced", GameAction(logic::game_action_load_mini_game), {"prepare mini-game"}},
        {"a mini-game run", GameAction(logic::game_action_run_mini_game), {"run mini-game"}},
        {"a dialog announced", GameAction(logic::game_action_load_dialog), {"prepare dialog"}},
        {"a task element done", GameAction(logic::game_action_task_element_complete), {"keep progress"}},
        {"may the mission complete", GameAction(logic::game_action_may_complete_mission), {"may complete"}},
        {"a compound part set", GameAction(logic::game_action_set_compound_part), {"part flight"}},
        {"a compound object changed", GameAction(logic::game_action_compound_obj_changed),
         {"sound data/sound/game/compound_obj_changed"}},
        {"tutoring off", action_with<logic::GameActionData_Bool>(logic::game_action_tutoring_enabled, false),
         {"tutoring off"}},
        {"tooltips on", action_with<logic::GameActionData_Bool>(logic::game_action_tooltips_enabled, true),
         {"tooltips on"}},
        {"clicks off", action_with<logic::GameActionData_Bool>(logic::game_action_click_on_objs_enabled, false),
         {"clicks off"}},
        {"a switch without its value", GameAction(logic::game_action_click_on_objs_enabled), {}},
        {"a taken object without payload", GameAction(logic::game_action_take_obj), {"keep progress"}},
        {"an action of no concern", GameAction(logic::game_action_tip_used), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log; // the missing payloads' soft checks
        FakeDesktop desktop;
        level::DesktopActions actions(desktop);
        actions.on_game_action(c.action);
        std::vector<std::string> expected = {"heard " + std::to_string(c.action.id())};
        expected.insert(expected.end(), c.reaction.begin(), c.reaction.end());
        EXPECT_EQ(desktop.calls, expected);
    }
}

// The cursor goes for the foul's time; a second foul while it is away keeps it away
// longer; once the play time reaches the end it comes back, and only then.
TEST(DesktopActions, TheCursorHideFoulGivesTheCursorBackWhenItsTimeIsUp)
{
    // Locals are destroyed in reverse order, so the handler and the desktop go first, then the
    // session, and last the profiles and the folder the session was built on.
    korvo::test::TempDir dir;
    core::ProfilesList profiles;
    core::SingleSession session(profiles, dir.str() + "/");
    // The type selects the cursor-hide reaction and the value in the parameters is how long one
    // foul hides the cursor, here 2 units of play time. The session's fouls take ownership of the
    // parameters.
    session.fouls().type = core::FoulsSettings::cursor_hide;
    auto params = std::make_unique<core::FoulCursorHideParams>();
    params->value = 2.0f;
    session.fouls().params = std::move(params);
    FakeDesktop desktop;
    desktop.session = &session;
    level::DesktopActions actions(desktop);

    // Both fouls come at play time 10. The first hides the cursor until 10 + 2 = 12; the second
    // finds it hidden and adds its 2 to that end, which gives 14 and not 12 again.
    desktop.game.set_play_time(10.0f);
    actions.on_game_action(GameAction(logic::game_action_foul));
    actions.on_game_action(GameAction(logic::game_action_foul));
    EXPECT_FLOAT_EQ(actions.cursor_hidden_until(), 14.0f);

    struct Step {
        float play_time;
        bool hidden_after;
    };
    // One handler goes through the steps in order, so the times must rise. At 12 only the first
    // foul's own time is over and the cursor stays away; 13.99 is still short, 14 itself counts as
    // reached, and at 20 the cursor remains shown.
    for (const Step& step : {Step{12.0f, true}, Step{13.99f, true}, Step{14.0f, false}, Step{20.0f, false}}) {
        SCOPED_TRACE(step.play_time);
        desktop.game.set_play_time(step.play_time);
        actions.show_cursor_when_due();
        EXPECT_EQ(actions.cursor_hidden(), step.hidden_after);
    }
    // Shown again, the next foul hides it from the play time of that foul.
    actions.on_game_action(GameAction(logic::game_action_foul));
    // The play time is still 20 from the last step, so the end is 20 + 2 = 22; counting on from
    // the old end would give 16.
    EXPECT_FLOAT_EQ(actions.cursor_hidden_until(), 22.0f);
    // The reset does not wait for the time to run out: the play time is 20, short of 22, and the
    // cursor must count as shown at once.
    actions.reset_cursor_hiding();
    EXPECT_FALSE(actions.cursor_hidden());
}

// A dialog's page plays in unless it follows the level's start or another dialog within
// half a second of play time: then it shows at once.
TEST(DesktopActions, ADialogRightAfterTheStartOrAnotherDialogShowsAtOnce)
{
    // The maker below fills this by reference, so it is declared first and outlives the
    // registration. It is not emptied between cases, which is why the checks read the newest entry
    // with back().
    std::vector<std::shared_ptr<shell::DialogScreenData>> made;
    // Stands in for the maker of dialog screens: it keeps the data the handler passes, for the
    // flag and the closing callback, and returns a bare screen so that no real dialog is built.
    shell::ScreenMakerRegistration dialogs{shell::screen_data_dialog, [&](const shell::ScreenDataPtr& data) {
                                             made.push_back(std::dynamic_pointer_cast<shell::DialogScreenData>(data));
                                             return std::make_shared<korvo::screens::Screen>();
                                         }};
    struct Case {
        const char* what;
        bool level_started;
        float level_start_time;
        float last_dialog_closed; // < 0: none closed before
        bool level_set_up_since;  // the level was set up anew after that dialog
        float now;
        // 1 for a page that shows at once, 0 for one that plays in.
        int flag;
    };
    // The half second excludes its end: 10.4 is 0.4 after the start and gives 1, while 10.5 is 0.5
    // after it and gives 0. Before the start the flag is 1 even with now 50 away from the start
    // time. In the last row 30.3 is only 0.3 after the dialog, but that dialog was forgotten, so
    // the page plays in.
    const std::vector<Case> cases = {
        {"before the level started", false, 0.0f, -1.0f, false, 50.0f, 1},
        {"just after the start", true, 10.0f, -1.0f, false, 10.4f, 1},
        {"well after the start", true, 10.0f, -1.0f, false, 10.5f, 0},
        {"just after another dialog", true, 0.0f, 30.0f, false, 30.3f, 1},
        {"well after another dialog", true, 0.0f, 30.0f, false, 31.0f, 0},
        {"just after a dialog of the level before", true, 0.0f, 30.0f, true, 30.3f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDesktop desktop;
        desktop.level_started = c.level_started;
        desktop.level_start_time = c.level_start_time;
        level::DesktopActions actions(desktop);
        const auto start = [&] {
            actions.on_game_action(
                action_with<logic::GameActionData_StartDialog>(logic::game_action_start_dialog, "hello", [] {}));
        };
        // The earlier dialog opens and closes at the same play time, so the next one is measured
        // from exactly that value. A negative value skips the step and leaves the handler with no
        // dialog before.
        if (c.last_dialog_closed >= 0.0f) {
            desktop.game.set_play_time(c.last_dialog_closed);
            start();
            ASSERT_FALSE(made.empty());
            made.back()->complete_notify()(false); // the player closes it
        }
        // This belongs between the close and the next start: it drops the closing time that the
        // second dialog would otherwise be measured from.
        if (c.level_set_up_since)
            actions.forget_last_dialog();
        desktop.game.set_play_time(c.now);
        start();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(made.back()->flag(), c.flag);
        EXPECT_EQ(desktop.calls.back(), "screen");
    }
}

// The questions and answers travel in one payload: the action shares the object, the handler
// writes into it, and the test reads the result through its own pointer.
TEST(DesktopActions, ABadClickIsAnsweredForTheLogic)
{
    korvo::test::TempDir dir;
    core::ProfilesList profiles;
    core::SingleSession session(profiles, dir.str() + "/");
    struct Case {
        const char* what;
        bool lessons_allow_foul;
        std::int32_t fouls_type;
        bool foul_allowed, reset_on_foul;
    };
    // The two answers change independently: a forbidding lesson clears foul_allowed and leaves
    // reset_on_foul set, while ghost fouls do the reverse.
    const std::vector<Case> cases = {
        {"a plain bad click", true, core::FoulsSettings::score, true, true},
        {"a lesson forbids the foul", false, core::FoulsSettings::score, false, true},
        {"ghost fouls keep the error", true, core::FoulsSettings::ghosts, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.fouls().type = c.fouls_type;
        FakeDesktop desktop;
        desktop.session = &session;
        desktop.lessons_allow_foul = c.lessons_allow_foul;
        level::DesktopActions actions(desktop);
        auto answers = std::make_shared<logic::GameActionData_BadClick>();
        // Both answers start as the opposite of what is expected, so one that the handler leaves
        // unwritten fails the check instead of matching by chance.
        answers->foul_allowed = !c.foul_allowed;
        answers->reset_on_foul = !c.reset_on_foul;
        actions.on_game_action(GameAction(logic::game_action_bad_click, answers));
        EXPECT_EQ(answers->foul_allowed, c.foul_allowed);
        EXPECT_EQ(answers->reset_on_foul, c.reset_on_foul);
        // Entry 0 is the heard line, so the sound is entry 1. If the list is shorter, at() throws
        // and the test fails without reading past the end.
        EXPECT_EQ(desktop.calls.at(1), "sound data/sound/game/bad_click");
    }
}

} // namespace
