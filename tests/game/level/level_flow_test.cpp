// A level from its start to its end on the desktop: the start's sound and action, the
// completed level's question, bonuses, results and screen, the keys, the cursor through
// pan and zoom with its speed and scrolling, and the tips.
#include "desktop_fixture.h"
#include "game/level/desktop/level_end.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/desktop/desktop_tips.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "game/core/catalogue_fixture.h"
#include "game/core/objs_data_reader.h"
#include "engine/a3d/scene.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/level_action_id.h"
#include "game/core/campaign/results.h"
#include "game/level/view/ambient_sounds.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/scene/obj_contours.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "engine/gui/tooltip.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasklist/mission.h"
#include "platform/os/message_box.h"
#include "platform/window/keys.h"
#include "support/answered_message_boxes.h"
#include "support/cheating_switch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace korvo::test;
namespace vk = platform::os::vk;
using korvo::math::Point2;

// Adds to the level desktop a level wider than the screen, a way to open a level that keeps what
// its start did, and subscriptions that end with their case.
struct LevelFlow : LevelDesktop {
    LevelFlow()
    {
        std::filesystem::create_directories("levels");
        // Twice as wide as the screen, so that the camera can scroll.
        std::ofstream("levels/wide.xml") << "<root><level prize=\"40\"><results-default result_default=\"0\" "
                                            "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                            "<window0 position=\"0;0\" dimensions=\"2048;768\"/>"
                                            "<plane0 dimensions=\"2048;768\"/></level></root>";
    }
    // The level set up without clearing what its start sent and played.
    void open_keeping_start(const shell::GameScreenData& data)
    {
        // The old desktop goes before the lists are cleared, so whatever its going sends or plays
        // is not taken for the new level's start.
        desktop.reset();
        seen.clear();
        sounds.clear();
        desktop = std::make_unique<level::GameDesktop>(&root(), data, session.get());
        desktop->set_dimensions({1024, 768});
        // Set before set_level, because the level's start already plays a sound and the test wants
        // to see it.
        desktop->set_sound_player([this](const std::string& name, bool) { sounds.push_back(name); });
        // A fixed step of 0.01 seconds makes the distances, speeds and frame counts the same on
        // any machine.
        desktop->set_step_source([] { return 0.01f; });
        desktop->set_level(data);
    }
    long count(int id) const { return std::count(seen.begin(), seen.end(), id); }
    // The plane moves against the camera: when the view scrolls right, this value gets smaller.
    float plane_x() const { return desktop->game().planes().front()->position().x; }
    // Subscriptions of one case, dropped at its end.
    struct Answers {
        explicit Answers(LevelFlow& flow) : flow(flow) {}
        // The handlers capture locals of the test by reference. Unsubscribing here keeps the
        // session, which lives longer, from calling them afterwards; what a handler captures must
        // live at least as long as this object.
        ~Answers()
        {
            for (const auto& c : made)
                flow.session->packet_sender().unsubscribe(c);
        }
        void operator()(int id, std::function<void(const logic::GameAction&)> f)
        {
            made.push_back(flow.session->packet_sender().subscribe(id, std::move(f)));
        }
        LevelFlow& flow;
        std::vector<logic::GamePacketConnection> made;
    };
};

// ---- the level's start ----

TEST_F(LevelFlow, ALevelStartsWithItsSoundAndTellsTheCampaignWhichLevelStarted)
{
    // The action id in the path is what makes the level one started from the campaign. A level
    // opened by level_data has none to announce.
    const shell::GameScreenData from_campaign(std::make_shared<const shell::LevelPath>(
        shell::LevelPath{core::LevelActionID(korvo::StrDup("empty"), 2), "levels/empty", "empty"}));
    std::vector<core::LevelActionID> started;
    Answers answer(*this);
    // Subscribed before the level opens, since the action goes out during the opening itself.
    answer(logic::game_action_level_action_started, [&](const logic::GameAction& a) {
        if (auto* data = a.data<logic::GameActionData_Value<core::LevelActionID>>())
            started.push_back(data->value);
    });
    open_keeping_start(from_campaign);
    EXPECT_TRUE(desktop->level_started());
    EXPECT_TRUE(desktop->is_enabled());
    EXPECT_EQ(sounds, (std::vector<std::string>{"data/sound/game/start_level"}));
    ASSERT_EQ(started.size(), 1u) << "the start action carries the level's action";
    EXPECT_EQ(started[0], core::LevelActionID(korvo::StrDup("empty"), 2));

    // A level shown outside the campaign names no action: nobody is told.
    open_keeping_start(level_data("wide", "levels/wide"));
    // The list of seen actions was cleared by the second opening, so 0 speaks of that level alone,
    // while the one entry in started is still from the first.
    EXPECT_EQ(count(logic::game_action_level_action_started), 0);
    EXPECT_EQ(started.size(), 1u);
}

// ---- the level's end ----

struct EndCase {
    const char* what;
    bool veto;
    std::int32_t good_clicks, without_tips;
    std::vector<std::string> rows;
};

TEST_F(LevelFlow, ACompletedLevelAsksRecordsItsBonusesOnceAndShowsTheCompleteScreen)
{
    const std::string prize = "menu/LevelCompleteScreen/table_bonuses/level_complete";
    const std::string clicks = "menu/LevelCompleteScreen/table_bonuses/BonusGoodClicks";
    const std::string tips = "menu/LevelCompleteScreen/table_bonuses/BonusWithoutTips";
    const EndCase cases[] = {
        {"bonuses of 0 add no row", false, 0, 0, {prize}},
        {"both bonuses add their rows", false, 25, 30, {prize, clicks, tips}},
        {"a veto of the question keeps the level complete and shows nothing", true, 5, 0, {prize, clicks}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the answers of the case before are no longer given.
        Answers answer(*this);
        open("wide", "levels/wide");
        answer(logic::game_action_scene_idle_query, [&](const logic::GameAction& a) {
            // The question starts with its own value and is changed for a veto only; without one
            // the handler leaves it as it came.
            if (auto* may = a.data<logic::GameActionData_Bool>(); may && c.veto)
                may->value = false;
        });
        // The bonus is asked for by an action too: the handler writes its result into the action's
        // data, where the sender reads it after the send.
        answer(logic::game_action_bonus_good_clicks_result, [&](const logic::GameAction& a) {
            a.data<logic::GameActionData_BonusGoodClicks>()->result = c.good_clicks;
        });
        answer(logic::game_action_bonus_without_tips_result, [&](const logic::GameAction& a) {
            a.data<logic::GameActionData_BonusWithoutTips>()->result = c.without_tips;
        });
        int completed = 0, effect_probes = 0;
        desktop->set_level_complete_notify([&] { ++completed; });
        // Returning null means there is no effect to wait for, so the screen may come at once. The
        // counter tells how often the level looked for one.
        desktop->level_end().set_effect_loader([&] {
            ++effect_probes;
            return nullptr;
        });
        // The session outlives the cases and its results pile up, so the check is one more than
        // before and not a fixed number.
        const std::size_t results_before = session->results_manager().results_of(korvo::StrDup("wide"), -1).size();
        desktop->game().mission()->do_complete();
        // More frames than the ending needs: anything repeated on each update would show up in the
        // counts below.
        for (int frame = 0; frame < 4; ++frame)
            desktop->update();

        EXPECT_EQ(completed, 1);
        std::vector<std::string> rows;
        for (const auto& row : desktop->level_end().complete_rows())
            rows.push_back(row.text_key);
        // The prize row comes first even when no bonus was earned. A veto takes away the screen
        // but not the rows, so the good clicks of 5 are listed in the third case as well.
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(desktop->level_end().complete_rows().front().value, 40) << "the level's prize";
        EXPECT_EQ(session->results_manager().results_of(korvo::StrDup("wide"), -1).size(), results_before + 1)
            << "the result is recorded once";
        EXPECT_GE(desktop->level_end().result_place(), 1);
        EXPECT_EQ(count(logic::game_action_bonus_good_clicks_result), 1);
        EXPECT_EQ(desktop->level_end().complete_screen_shown(), !c.veto);
        // The complete screen is what pauses the level. After a veto the level plays on, complete
        // but not paused.
        EXPECT_EQ(desktop->game_paused(), !c.veto);
        EXPECT_EQ(effect_probes, c.veto ? 0 : 1) << "a missing effect is looked for once, not every frame";
        EXPECT_EQ(desktop->game().mission()->state(), logic::Mission::complete);
    }
}

// The campaign records the level's game as done when the mission completes; the
// profiles file holds that record and the level's score at once, before the complete
// screen is answered, so a run that ends there does not send the player back to it.
TEST_F(LevelFlow, ACompletedCampaignLevelIsOnDiskWithItsScoreBeforeItsCompleteScreenIsAnswered)
{
    const korvo::StrDup level("0;1");
    const shell::GameScreenData from_campaign(
        std::make_shared<const shell::LevelPath>(shell::LevelPath{core::LevelActionID(level, 0), "levels/wide", "wide"}));
    core::CampaignProgressBase& progress = *session->current_player()->campaign_progress();
    // The campaign has to stand on this level before it opens, as it would when its own runner
    // starts it.
    progress.set_level_curr(level);
    open_keeping_start(from_campaign);
    desktop->level_end().set_effect_loader([] { return nullptr; });
    // What the campaign's runner does when it hears of the completion.
    desktop->set_level_complete_notify([&] { progress.complete_level_action(level, 0); });
    desktop->game().mission()->do_complete();
    for (int frame = 0; frame < 4; ++frame)
        desktop->update();
    ASSERT_TRUE(desktop->level_end().complete_screen_shown());
    ASSERT_GT(progress.level_score(level), 0) << "the level's prize";

    // A second list read from the file, sharing nothing with the session's, so what it shows was
    // really written.
    core::ProfilesList on_disk;
    ASSERT_TRUE(on_disk.load(profiles.path()));
    const core::ProfilePtr anna = on_disk.find("Anna");
    // Without a profile of that name the pointer stays null, and the assertion below reports it
    // instead of the test crashing.
    const auto player = anna ? anna->property<core::CampaignPlayer>() : nullptr;
    ASSERT_TRUE(player && player->campaign_progress());
    core::CampaignProgressBase& saved = *player->campaign_progress();
    EXPECT_TRUE(saved.level_info(level).complete);
    EXPECT_EQ(saved.level_score(level), progress.level_score(level));
}

TEST_F(LevelFlow, TheDevelopersCompleteKeyEndsTheLevelWithoutAskingAndOtherKeysFollowTheTable)
{
    // A key or combination and everything it may cause. The effects it should not have are checked
    // as well, so a key that does too much fails too.
    struct KeyCase {
        const char* what;
        bool cheating;
        std::vector<int> keys; // pressed in order, then released in reverse
        int breaks, pauses;
        bool complete, saved, text_box;
    };
    const KeyCase cases[] = {
        {"Escape opens the break", false, {vk::escape}, 1, 0, false, false, false},
        {"Space opens the pause", false, {vk::space}, 0, 1, false, false, false},
        {"C does nothing for a player", false, {'C'}, 0, 0, false, false, false},
        {"C completes the mission for a developer", true, {'C'}, 0, 0, true, false, false},
        {"F2 saves for a developer only", true, {vk::f1 + 1}, 0, 0, false, true, false},
        {"F2 is nothing for a player", false, {vk::f1 + 1}, 0, 0, false, false, false},
        {"S alone saves no texts", true, {'S'}, 0, 0, false, false, false},
        {"Ctrl+S says the texts are saved", true, {vk::control, 'S'}, 0, 0, false, false, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::CheatingSwitch cheating(c.cheating);
        AnsweredMessageBoxes boxes;
        Answers answer(*this);
        open();
        // The opening or the case before may have left a saved game. With it removed, a file found
        // at the end was written by the key.
        std::filesystem::remove(saved_game_path());
        // The subscribers refuse the ending. It keeps the complete screen away and proves that the
        // developer's key does not depend on their answer.
        answer(logic::game_action_scene_idle_query,
               [](const logic::GameAction& a) { a.data<logic::GameActionData_Bool>()->value = false; });
        int breaks = 0, pauses = 0;
        desktop->set_show_break_notify([&] { ++breaks; });
        desktop->set_show_pause_notify([&] { ++pauses; });
        // Pressed in the listed order, so Ctrl is already down when S arrives, and let go the
        // other way round.
        for (int code : c.keys)
            key(platform::os::MessageType::key_down, code);
        for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it)
            key(platform::os::MessageType::key_up, *it);
        EXPECT_EQ(breaks, c.breaks);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(desktop->game().mission()->state() == logic::Mission::complete, c.complete);
        if (c.complete) {
            EXPECT_TRUE(desktop->level_end().level_may_complete()) << "the subscribers' no is not asked for any more";
        }
        EXPECT_EQ(std::filesystem::exists(saved_game_path()), c.saved);
        EXPECT_EQ(boxes.shown,
                  c.text_box ? std::vector<std::string>{"Texts has been saved."} : std::vector<std::string>{});
    }
}

// ---- the camera ----

TEST_F(LevelFlow, ArrowKeysAndEdgeZonesScrollAndOpposedOnesCancelOut)
{
    struct ScrollCase {
        const char* what;
        std::vector<int> held;
        int mouse_x;
        int direction; // -1, 0 or +1: the sign of the plane's movement
    };
    // The edge zones are told by the mouse: 512 is in neither, 1000 is in the right one and 10 in
    // the left one. Scrolling right moves the plane left, hence -1. A zone and an arrow count
    // alike, so opposed ones cancel out just as two arrows do.
    const ScrollCase cases[] = {
        {"nothing held in the middle", {}, 512, 0}, {"the right arrow", {vk::right}, 512, -1},
        {"the left arrow", {vk::left}, 512, 1},     {"both arrows", {vk::left, vk::right}, 512, 0},
        {"the right edge zone", {}, 1000, -1},      {"the left edge zone against the right arrow", {vk::right}, 10, 0},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.what);
        open("wide", "levels/wide");
        move(c.mouse_x, 300);
        // Read after the mouse is placed and before a key goes down, so the difference covers the
        // five frames below and nothing else.
        const float before = plane_x();
        for (int code : c.held)
            key(platform::os::MessageType::key_down, code);
        for (int frame = 0; frame < 5; ++frame)
            desktop->update();
        const float moved = plane_x() - before;
        // The difference of the two comparisons is the sign of the movement: 1, 0 or -1.
        EXPECT_EQ((moved > 0.0f) - (moved < 0.0f), c.direction) << moved;
        for (int code : c.held)
            key(platform::os::MessageType::key_up, code);
        EXPECT_FALSE(desktop->desktop_view().scroll_left_key() || desktop->desktop_view().scroll_right_key()) << "a release lets go";
    }
}

TEST_F(LevelFlow, APausedLevelLetsGoOfTheArrowKeys)
{
    open("wide", "levels/wide");
    key(platform::os::MessageType::key_down, vk::left);
    EXPECT_TRUE(desktop->desktop_view().scroll_left_key());
    desktop->game_retain();
    // The pause is noticed on the next update, not in game_retain itself. No key_up has come, so
    // the arrow is let go because of the pause.
    desktop->update();
    EXPECT_FALSE(desktop->desktop_view().scroll_left_key());
}

// ---- the cursor ----

TEST_F(LevelFlow, TheCursorFollowsTheMouseThroughPanAndZoomAndTheHudSeesTheScreen)
{
    struct MapCase {
        level::ViewRect view;
        Point2<int> mouse, scene;
    };
    // The scene's point is the mouse less the view's offset, divided by its scale. With offset -50
    // and scale 2, y = 400 gives (400 + 50) / 2 = 225.
    const MapCase cases[] = {
        {{0.0f, 0.0f, 1.0f, 1.0f}, {300, 400}, {300, 400}},
        {{0.0f, 0.0f, 2.0f, 2.0f}, {300, 400}, {150, 200}},
        // (301 + 100) / 2 = 200.5 rounds away from zero.
        {{-100.0f, -50.0f, 2.0f, 2.0f}, {301, 400}, {201, 225}},
    };
    open();
    for (const MapCase& c : cases) {
        desktop->desktop_view().set_view(c.view);
        move(c.mouse.x, c.mouse.y);
        desktop->update();
        EXPECT_EQ(desktop->cursor_pos(), c.scene) << c.view.x << " " << c.view.w;
        // The mouse itself stays in screen pixels whatever the view is, which the HUD needs
        // because it does not pan or zoom.
        EXPECT_EQ(desktop->desktop_view().mouse_pos(), c.mouse);
    }
}

TEST_F(LevelFlow, TheCursorsSpeedIsAMeanWeightedByTheFramesTime)
{
    // Placed before the level opens: measured from 0;0 the first frame would show a speed the
    // cursor never had.
    move(100, 100);
    open();
    EXPECT_FLOAT_EQ(desktop->scene().cursor_speed(), 0.0f) << "a new level measures from the cursor's place";
    desktop->update();
    EXPECT_FLOAT_EQ(desktop->scene().cursor_speed(), 0.0f);
    move(200, 100);
    desktop->update(); // 100 pixels in 0.01 s
    // The old speed weighs 1 and the new one weighs the frame's 0.01 s: (0 * 1 + 10000 * 0.01) /
    // (1 + 0.01), about 99.
    EXPECT_NEAR(desktop->scene().cursor_speed(), (0.01f * 10000.0f) / 1.01f, 1e-3f);
    const float moving = desktop->scene().cursor_speed();
    desktop->update();
    // A frame without movement adds 0 to the sum but still its time to the weight, so the speed
    // shrinks by the factor 1.01 and does not drop to 0 at once.
    EXPECT_NEAR(desktop->scene().cursor_speed(), moving / 1.01f, 1e-3f) << "a still cursor decays";
}

// ---- tips ----

TEST_F(LevelFlow, ATipWithoutTargetsNeitherSoundsNorScrollsAndAnUnavailableOneSaysSo)
{
    open("wide", "levels/wide");
    // The middle of the screen is in no edge zone, so any movement of the plane could come from
    // the tip alone.
    move(512, 300);
    desktop->show_tip_on_objs({});
    const float before = plane_x();
    desktop->update();
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(plane_x(), before);

    std::vector<std::wstring> texts;
    Answers answer(*this);
    answer(logic::game_action_create_tooltip, [&](const logic::GameAction& a) {
        if (auto* tip = a.data<logic::GameActionCreateTooltip>()) {
            texts.push_back(tip->text);
            EXPECT_EQ(tip->skin_path, "menu/game/tip/tooltip");
            // The tooltip is placed at the mouse, which was put at 512;300 above.
            EXPECT_EQ(tip->position, (korvo::math::Vector2I{512, 300}));
        }
    });
    LogCapture log;
    desktop->show_tip_not_available();
    EXPECT_EQ(texts.size(), 1u);
}

} // namespace

namespace {

using namespace korvo::test;

// ---- ambient sounds ----

TEST_F(LevelFlow, TheLevelsAmbientSoundsStartWithItAndStopWhileItIsPaused)
{
    std::filesystem::create_directories("data/sound/game/amb");
    // The file is found by the level's name, so it has to exist before the level opens. One sound
    // loops; the other is played again after a pause of 10 to 20 seconds.
    std::ofstream("data/sound/game/amb/wide.xml")
        << "<root><sounds><sound fname=\"wind\" looped=\"true\"/>"
           "<sound fname=\"bird\" looped=\"false\" time_interval=\"10;20\"/></sounds></root>";
    open("wide", "levels/wide");
    level::AmbientSounds& ambient = *desktop->ambient_sounds();
    ASSERT_EQ(ambient.sounds().size(), 2u) << "the level's own file, named after it";
    EXPECT_EQ(ambient.state(), level::AmbientSounds::playing);
    const float first = ambient.sounds()[1].next_play;
    // The time of the next play is on the game's clock, not a delay: the bounds are the current
    // game time plus the two ends of the interval.
    EXPECT_GE(first, desktop->game_time() + 10.0f);
    EXPECT_LE(first, desktop->game_time() + 20.0f);

    // Retain and release only change whether the game is held. The sounds follow on the update
    // after each of them.
    desktop->game_retain();
    desktop->update();
    EXPECT_EQ(ambient.state(), level::AmbientSounds::stopped);
    desktop->game_release();
    desktop->update();
    EXPECT_EQ(ambient.state(), level::AmbientSounds::playing) << "resuming starts them again";
}

} // namespace

namespace {

using namespace korvo::test;

TEST_F(LevelFlow, AFailedLevelDropsTheCarryOverAndBringsBackThePlayersFilesOfItsStart)
{
    const std::filesystem::path folder = session->player_path();
    std::filesystem::create_directories(folder);
    // Written before the level opens, because the opening is when the player's files are
    // remembered.
    std::ofstream(folder / "notes.txt") << "at the start";
    core::CampaignPlayerPtr player = session->current_player();
    ASSERT_NE(player, nullptr);
    player->set_carry_over(true);
    open("wide", "levels/wide");
    std::ofstream(folder / "notes.txt") << "during the level";
    int failed = 0;
    desktop->set_mission_failed_notify([&] { ++failed; });
    // State 3 is the failed mission here: it leads to the failure notification and not to the
    // complete screen.
    desktop->game().mission()->set_state_3();
    desktop->update();
    // The second update shows that the failure is told once and not again on the following frames.
    desktop->update();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(player->carry_over());
    std::ifstream notes(folder / "notes.txt");
    std::string text;
    std::getline(notes, text);
    EXPECT_EQ(text, "at the start");
}

} // namespace

namespace {

using namespace korvo::test;

TEST_F(LevelFlow, TheCompleteScreenWaitsForTheCompleteEffectWhileClicksOnObjectsAreOff)
{
    open("wide", "levels/wide");
    int loads = 0;
    // An empty animation is over after one step, so there is exactly one frame to look at in which
    // the effect plays and the screen has to wait.
    desktop->level_end().set_effect_loader([&] {
        ++loads;
        return std::make_shared<korvo::engine::a3d::Animation>(); // over after its first step
    });
    desktop->game().mission()->do_complete();
    desktop->update();
    EXPECT_TRUE(desktop->level_end().effect_playing());
    EXPECT_FALSE(desktop->level_end().complete_screen_shown()) << "not while the effect plays";
    EXPECT_FALSE(desktop->enable_click_on_objs());
    for (int frame = 0; frame < 3; ++frame)
        desktop->update();
    EXPECT_TRUE(desktop->level_end().complete_screen_shown());
    EXPECT_EQ(loads, 1);
}

} // namespace

namespace {

using namespace korvo::test;

// A block of one colour, drawn where it stands.
struct BlockRenderer : scene::BasicGameRenderer {
    BlockRenderer(scene::GameInterface& desktop, int level, int x, int y, int size, std::uint32_t argb)
        : BasicGameRenderer(desktop, 0, level), x(x), y(y), image(std::make_shared<fw::MemoryImage>(size, size))
    {
        image->Fill(argb);
        image->BitsChanged();
    }
    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override { g.DrawImage(image.get(), float(x), float(y)); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    int x, y;
    std::shared_ptr<fw::MemoryImage> image;
};

TEST_F(LevelFlow, AMagnifiedFrameIsTheWholeSceneStretchedThoughOnlyItsVisiblePartIsDrawn)
{
    open();
    const int w = 1024, h = 768;
    // A background over the whole screen and three blocks, near the middle and near two opposite
    // corners. Part of the scene that was wrongly skipped or shifted then changes the colour of
    // some pixels.
    desktop->add_renderer(std::make_shared<BlockRenderer>(desktop->scene(), 1, 0, 0, 1024, 0xFF203040u));
    desktop->add_renderer(std::make_shared<BlockRenderer>(desktop->scene(), 2, 500, 380, 30, 0xFFE02010u));
    desktop->add_renderer(std::make_shared<BlockRenderer>(desktop->scene(), 3, 10, 10, 20, 0xFF10C040u));
    desktop->add_renderer(std::make_shared<BlockRenderer>(desktop->scene(), 4, 1000, 740, 24, 0xFF1040E0u));
    // Draws the scene through the given view into an image of the screen's size and returns it.
    // The image is filled with opaque black first, so places nothing was drawn on compare equal.
    const auto frame = [&](const level::ViewRect& view) {
        desktop->desktop_view().set_view(view);
        auto target = std::make_shared<fw::MemoryImage>(w, h);
        target->Fill(0xFF000000u);
        fw::Graphics g(target.get());
        // Compared pixel for pixel: every image at its nearest texels, unfiltered.
        g.SetFastStretch(true);
        desktop->draw_scene(g, false);
        return target;
    };
    const auto whole = frame({0.0f, 0.0f, 1.0f, 1.0f});
    // At scale 2 the scene is 2048 by 1536, so offsets run from 0;0, its top left part, to
    // -1024;-768, its bottom right one. The last view is centred at scale 1.5: (1024 - 1536) / 2 =
    // -256 and (768 - 1152) / 2 = -192.
    const level::ViewRect views[] = {{0.0f, 0.0f, 2.0f, 2.0f},
                                   {-512.0f, -384.0f, 2.0f, 2.0f},
                                   {-1024.0f, -768.0f, 2.0f, 2.0f},
                                   {-300.0f, -20.0f, 2.0f, 2.0f},
                                   {-256.0f, -192.0f, 1.5f, 1.5f}};
    for (const level::ViewRect& view : views) {
        SCOPED_TRACE(testing::Message() << "view at " << view.x << ", " << view.y);
        const auto zoomed = frame(view);
        fw::MemoryImage expected(w, h);
        expected.Fill(0xFF000000u);
        {
            fw::Graphics g(&expected);
            g.SetFastStretch(true);
            // The reference is the unzoomed frame stretched in one go and cut off by the image's
            // edges. The zoomed drawing must give the same although it may leave out what lies
            // outside the view.
            g.DrawImage(whole.get(), fw::Rect(int(view.x), int(view.y), int(w * view.w), int(h * view.h)),
                        fw::Rect(0, 0, w, h));
        }
        // Differences are counted and checked once. An expectation for each of the 1024 * 768
        // pixels could flood the output.
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing += zoomed->GetPixel(x, y) != expected.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
    }
}

} // namespace

namespace {

using namespace korvo::test;

// A shape that is only its box.
struct BoxShape : logic::Shape {
    explicit BoxShape(korvo::math::RectF box) : box(box) {}
    korvo::math::RectF bounding_rect() const override { return box; }
    korvo::math::RectF box;
};

TEST_F(LevelFlow, ATipScrollsTheMiddleOfItsTargetsToTheMiddleOfTheScreenBeforeTheEdgesScroll)
{
    open("wide", "levels/wide");
    // Two targets from x = 500 to x = 548: their middle, 524, is 12 right of the screen's.
    const korvo::math::RectF boxes[] = {{500.0f, 100.0f, 520.0f, 120.0f}, {530.0f, 300.0f, 548.0f, 320.0f}};
    int made = 0;
    // Shapes are made on demand: the first gets the first box, the second and any later one the
    // second box, so the index cannot leave the array.
    desktop->game().set_shape_function(
        [&](logic::MaterialObj&) { return std::make_shared<BoxShape>(boxes[std::min(made++, 1)]); });
    logic::TipActions targets;
    for (int i = 0; i < 2; ++i) {
        auto obj = std::make_shared<logic::StaticObj>();
        desktop->game().add_obj(obj);
        targets.emplace_back(obj, 0);
    }
    move(10, 300); // in the left edge zone, which the tip's scroll outranks
    desktop->update();
    // Taken after a frame with the mouse in the edge zone, so the scroll of that frame is not
    // counted as the tip's.
    const float before = plane_x();
    sounds.clear();
    desktop->show_tip_on_objs(targets);
    EXPECT_EQ(sounds, (std::vector<std::string>{"data/sound/game/tip"}));
    for (int frame = 0; frame < 13; ++frame) // 1 pixel a frame, the last one partial
        desktop->update();
    const float scrolled = plane_x() - before;
    // The distance is 524 - 512 = 12 pixels. With the edge zone added in or taking its turn, it
    // would not come out at 12.
    EXPECT_NEAR(std::fabs(scrolled), 12.0f, 0.01f);
    desktop->update();
    // The edge zone pulls the other way, so one frame later the distance is 12 - 1 = 11.
    EXPECT_NEAR(std::fabs(plane_x() - before), 11.0f, 0.01f) << "then the edge zone scrolls back";
}

} // namespace

namespace {

using namespace korvo::test;

TEST_F(LevelFlow, ACandlestickWithoutItsCandleShowsTheCandleHintUntilTheCursorRestsOnAnotherObject)
{
    CatalogueCopy catalogue;
    // The reader is pointed at a copy of the catalogue and read again before the level opens, so
    // the objects added below find their kinds in it.
    session->objs_data_reader().set_folders(catalogue.objects(), catalogue.path("images"));
    session->objs_data_reader().reread(true);
    open("wide", "levels/wide");
    // Each object is its box: the candlestick at x 400 to 480, the matches at 600 to 680.
    desktop->game().set_shape_function([](logic::MaterialObj& obj) {
        const float left = obj.obj_data_id() == korvo::StrDup("candlestick") ? 400.0f : 600.0f;
        return std::make_shared<BoxShape>(korvo::math::RectF{left, 200.0f, left + 80.0f, 300.0f});
    });
    const auto add = [&](const char* kind, float x) {
        auto obj = std::make_shared<logic::StaticObj>();
        obj->set_obj_data_id(korvo::StrDup(kind));
        // The position is the middle of the object's box: 440 for 400 to 480, 640 for 600 to 680,
        // and 250 for 200 to 300. The points the cursor rests on are the same.
        obj->set_position(logic::Position(0, 0, {x, 250.0f}, 1, true));
        desktop->game().add_obj(obj);
        return obj;
    };
    auto holder = add("candlestick", 440.0f);
    add("matches", 640.0f);
    LogCapture log;
    // Moving alone is not enough: the object under the cursor and its hint are worked out on the
    // update.
    const auto rest_at = [&](int x, int y) {
        move(x, y);
        desktop->update();
    };
    rest_at(100, 600);
    EXPECT_EQ(desktop->tips().hover_hint(), nullptr) << "over nothing";
    rest_at(440, 250);
    ASSERT_EQ(desktop->obj_under_cursor(), holder);
    const korvo::engine::Control* shown = desktop->tips().hover_hint();
    ASSERT_NE(shown, nullptr) << "the candlestick waits for its candle";
    rest_at(450, 260);
    // The pointers are compared, not the texts: moving about on the same object must keep the very
    // same control.
    EXPECT_EQ(desktop->tips().hover_hint(), shown) << "the same text is not made again";
    rest_at(100, 600);
    // Nothing under the cursor does not count as another object, so the player can move off the
    // candlestick and still read the hint.
    EXPECT_EQ(desktop->tips().hover_hint(), shown) << "over empty scene the hint stays";
    rest_at(640, 250);
    EXPECT_EQ(desktop->tips().hover_hint(), nullptr) << "another object takes it away";

    // With the candle in the player's inventory the candlestick asks for nothing.
    session->current_player()->campaign_progress()->add_inventory_item(0, korvo::StrDup("candle"));
    // The cursor comes back from the matches, where the hint had gone, so null means that none was
    // made again now that the inventory has the candle.
    rest_at(440, 250);
    EXPECT_EQ(desktop->tips().hover_hint(), nullptr);
}

} // namespace

namespace {

using namespace korvo::test;

// An object whose look is whatever the test says, as a holder with its candle shows.
struct LookObj : logic::StaticObj {
    // Lets the test choose the name of the look directly, without setting up the holder and the
    // candle that would lead to it.
    korvo::StrDup presentation_name_by_kind() override { return look; }
    korvo::StrDup look;
};

TEST_F(LevelFlow, AnUnlitCandleAsksForTheMatchOnlyWhileItIsDarkAndNoMatchIsHeld)
{
    CatalogueCopy catalogue;
    session->objs_data_reader().set_folders(catalogue.objects(), catalogue.path("images"));
    session->objs_data_reader().reread(true);
    open("wide", "levels/wide");
    desktop->game().set_shape_function([](logic::MaterialObj&) {
        return std::make_shared<BoxShape>(korvo::math::RectF{400.0f, 200.0f, 480.0f, 300.0f});
    });
    auto candle = std::make_shared<LookObj>();
    candle->set_obj_data_id(korvo::StrDup("candlestick"));
    // The look says which candlestick is shown, not whether it burns: with this name the candle
    // still counts as unlit until set_light_on says otherwise.
    candle->look = korvo::StrDup("candlestick_lit");
    candle->set_position(logic::Position(0, 0, {440.0f, 250.0f}, 1, true));
    desktop->game().add_obj(candle);
    LogCapture log;
    // Rests the cursor on the candle for a frame and gives the hint's text. No hint, or one that
    // is not a text tooltip, gives an empty string, since the cast of a null pointer is null.
    const auto hint_over_candle = [&] {
        move(440, 250);
        desktop->update();
        const auto* text = dynamic_cast<const korvo::engine::TextTooltip*>(desktop->tips().hover_hint());
        return text ? text->text() : std::wstring();
    };
    EXPECT_EQ(hint_over_candle(), L"menu/tips/need_match") << "unlit, and no match held";
    ASSERT_EQ(desktop->obj_under_cursor(), candle);

    logic::set_light_on(*candle, true);
    EXPECT_EQ(hint_over_candle(), L"") << "a burning candle needs nothing";

    // Dark again, so the hint has to return. Otherwise its absence after the matches are added
    // could still be due to the light.
    logic::set_light_on(*candle, false);
    EXPECT_EQ(hint_over_candle(), L"menu/tips/need_match");
    session->current_player()->campaign_progress()->add_inventory_item(0, korvo::StrDup("matches"));
    EXPECT_EQ(hint_over_candle(), L"") << "the player holds what lights it";
}

TEST_F(LevelFlow, ATipOnAnObjectToMoveAsksForItsPlaceAndPointsThereToo)
{
    open("wide", "levels/wide");
    // A place whose pair is gone: it never draws, but it answers as it is told and
    // counts the tip's bursts to come.
    std::shared_ptr<level::TaskPlaceObjectRenderer> place;
    std::vector<std::string> asked;
    Answers answer(*this);
    // Plays the part of whoever shows the places. The tip sends the query and reads the renderer
    // back from its data; left unset, it means that nobody shows such a place.
    answer(logic::game_action_get_task_place_obj_renderer, [&](const logic::GameAction& a) {
        auto* query = a.data<scene::GameAction_GetTaskPlaceObjRenderer>();
        // The assertion leaves this handler only, not the test, but it keeps the lines below from
        // using a null pointer.
        ASSERT_NE(query, nullptr);
        EXPECT_TRUE(query->first_obj_name.empty()) << "any appearing object";
        asked.push_back(query->second_obj_name.str());
        if (place && query->second_obj_name == korvo::StrDup("vase"))
            query->renderer = place;
    });
    const auto target = [&](const char* name) {
        auto obj = std::make_shared<logic::StaticObj>();
        obj->set_name(korvo::StrDup(name));
        desktop->game().add_obj(obj);
        return obj;
    };
    auto vase = target("vase"), cup = target("cup");
    LogCapture log; // the targets have no renderers
    struct Case {
        const char* what;
        logic::TipActions targets;
        std::vector<std::string> asked;
        int tips;
    };
    // Taking and clicking need no place, so the move action alone leads to a query, once per such
    // target and in their order. In the last case the vase is listed twice but asked for once.
    const Case cases[] = {
        {"an object to take asks nothing", {{vase, logic::take_obj_action}}, {}, 0},
        {"an object to move: its place shows the tip", {{vase, logic::move_obj_action}}, {"vase"}, 1},
        {"a place nobody shows", {{cup, logic::move_obj_action}}, {"cup"}, 0},
        {"each target in order",
         {{cup, logic::move_obj_action}, {vase, logic::click_obj_action}, {vase, logic::move_obj_action}},
         {"cup", "vase"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        // A fresh place for each case starts with no bursts left, so the number below comes from
        // this tip alone.
        place = std::make_shared<level::TaskPlaceObjectRenderer>(*desktop, std::weak_ptr<logic::TaskPlaceObjManager>());
        desktop->show_tip_on_objs(c.targets);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(place->tip_bursts_left(), c.tips * scene::tip_stars_times());
    }
}

} // namespace

namespace {

using namespace korvo::test;

// The lives and points a completed level leaves go on into the next level; the player's
// record of the mode begins again from them. A player who carries nothing over, or who
// plays the other mode, starts from the game's own counters.
TEST_F(LevelFlow, LivesAndPointsOfACompletedLevelGoOnIntoTheNextAndTheModesRecordStartsFromThem)
{
    struct CarryCase {
        const char* what;
        std::int32_t mode;
        bool carried;
    };
    const CarryCase cases[] = {
        {"the usual mode carries them over", 0, true},
        {"the other mode never carries", 1, false},
    };
    for (const CarryCase& c : cases) {
        SCOPED_TRACE(c.what);
        core::CampaignPlayerPtr player = session->current_player();
        ASSERT_NE(player, nullptr);
        // The mode and the carry-over are set before the level opens, because the counters it
        // starts with are chosen then. Without a carry-over they are the game's own, which makes
        // them the fresh values to compare with.
        player->game_mode = c.mode;
        player->set_carry_over(false);

        open("wide", "levels/wide");
        const std::int32_t fresh_lives = desktop->game().lifes(), fresh_points = desktop->game().points();
        desktop->level_end().set_effect_loader([] { return nullptr; });
        // Changed by amounts the game would not start with, so carried counters and fresh ones
        // cannot be mistaken for each other.
        desktop->game().set_lifes(fresh_lives + 2);
        desktop->game().set_points(fresh_points + 250);
        desktop->game().mission()->do_complete();
        for (int frame = 0; frame < 4; ++frame)
            desktop->update();
        ASSERT_EQ(desktop->game().mission()->state(), logic::Mission::complete);

        // Something stale in the record, which the next level's start clears.
        core::GameStatistics& record = player->mode_statistics[std::size_t(c.mode)];
        record.set_points(9999);
        record.set_play_time(77.0f);
        record.kept_counter = 5;

        open("empty", "levels/empty");
        const logic::Game& next = desktop->game();
        EXPECT_EQ(next.lifes(), c.carried ? fresh_lives + 2 : fresh_lives);
        EXPECT_EQ(next.points(), c.carried ? fresh_points + 250 : fresh_points);
        // Checked against the new game and not a number, so it holds for both modes: the stale
        // 9999 must be gone whether or not points came over.
        EXPECT_EQ(record.points(), next.points()) << "the record starts from the points brought in";
        EXPECT_FLOAT_EQ(record.play_time(), next.play_time());
        EXPECT_EQ(record.kept_counter, 0);
        // Left in progress, the level saved itself; the next case begins it anew.
        desktop.reset();
        session->remove_saved_game(korvo::StrDup("empty"));
    }
}

} // namespace
