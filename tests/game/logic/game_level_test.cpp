/*
 * Drives a level's Game through creation, clicks, frame updates, removal, saving, restoring and
 * reset, and checks what it reports to the outside. The fixture's TestGameCreator supplies the
 * level path, object data, cursor and handlers, then records the actions sent and the objects
 * added or removed. Most tests call create(), change the game, run update() and compare those
 * records or the captured log. Objects enter and leave the lookup map in update(), so a step of
 * zero seconds is used to run that work without moving the clock. The last tests use the random
 * generator, packet classes and action names without the fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/fixtures/level_logic_scope.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "support/random_guard.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasklist/task_list.h"
#include "k/exception.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"
#include "support/bytes_fingerprint.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/test_game_creator.h"

namespace korvo::game::logic {
namespace {

using test::TestGameCreator;

// A level's marking file with the places, as the editor saves it.
void write_marking(const std::string& path, const Places& places)
{
    LevelMarkingData marking;
    marking.places() = places;
    // Assumes that the caller numbers its places from 1 without gaps: one place with id 1 makes
    // the next free id 2, and an empty list makes it 1.
    marking.set_next_place_id(static_cast<std::int32_t>(places.size()) + 1);
    io::MemStream out;
    out.write_header();
    marking.write_user_marking(out);
    // The stream is a temporary, so the file is closed at the end of this statement and a level
    // created right afterwards reads complete data.
    std::ofstream(path, std::ios::binary) << out.str();
}

// A game made through the creator, without a level description: no marking, no
// task list, but every handler and the packet subscriptions in place.
class GameLevelTest : public ::testing::Test {
protected:
    // Registers one kind, "box", whose single state names the presentation "box_p", so both must
    // be in the creator's data before an object can be made from them. The level path and data
    // come from the creator, so a test that needs other creator settings changes them before
    // calling this.
    void create(io::IStream* saved = nullptr)
    {
        creator.write_empty_level();
        creator.data->presentations[Name("box_p")] = std::make_shared<PresentationData>();
        creator.data->presentations[Name("box_p")]->id = Name("box_p");
        auto kind = std::make_shared<StaticObjData>();
        kind->name = Name("box");
        kind->states.emplace_back(Name("box_p"));
        creator.data->objs[kind->name] = kind;
        game.create(creator, saved);
        game.set_windows({WindowBox({0.0f, 0.0f}, {1024.0f, 768.0f})});
    }
    // Builds the box the way a marked place does, through create_obj_from_place_data, which also
    // adds it to the game's list. The box is listed at once, but a click or a map lookup finds it
    // after the next update(). The result is null if the created object is not a StaticObj.
    std::shared_ptr<StaticObj> add_box(math::Point2F at)
    {
        ObjPlaceData place;
        place.obj_name = Name("box");
        place.positions = {Position(0, 0, at, 1, true)};
        return std::dynamic_pointer_cast<StaticObj>(create_obj_from_place_data(game, place));
    }

    // Declaration order matters here: m_folder is built from m_dir.path(), and game, being last,
    // is destroyed first, while the creator and the log capture it worked with still exist.
    test::TempDir m_dir;
    test::CurrentFolder m_folder{m_dir.path()};
    test::LogCapture log;
    TestGameCreator creator;
    Game game;
};

TEST_F(GameLevelTest, NewLevelAnnouncesTaskListThenObjectsThenStart)
{
    create();
    const std::vector<int> ids = creator.action_ids();
    const std::vector<int> expected = {game_action_task_list_set, game_action_level_objs_created,
                                       game_action_level_started};
    // Comparing the whole list pins the order and also proves that creation sends no other action.
    EXPECT_EQ(expected, ids);
    EXPECT_TRUE(game.created());
    EXPECT_FALSE(game.load_failed()) << "a task without elements is no failure";
    EXPECT_EQ(1.0f, game.tip_progress());
    EXPECT_EQ(1, creator.sender->subscribers(game_action_task_element_shown))
        << "the game listens for game_action_task_element_shown";
}

TEST_F(GameLevelTest, LevelWithoutCampaignDataLogsAndKeepsRunning)
{
    // Has to be set before create(), because the game is given its campaign data while it is being
    // created.
    creator.with_campaign = false;
    create();
    add_box({100, 100});
    creator.cursor = {100, 100};
    // This step brings the box into the map, so the click below really lands on an object and is
    // still refused.
    game.update(0.1f);
    EXPECT_FALSE(game.on_click()) << "nothing wants the box: a bad click";
    game.inventory_add(StrDup("key"));
    // A single bad click is below the foul limit, so the count stays at zero even though the click
    // failed.
    EXPECT_EQ(0, game.num_fouls());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_campaign_data")) << log.text();
}

// Pausing is a counter, not a switch. One pause and two resumes take it from 0 to 1, to 0 and then
// to -1, and the clock must run at -1 as it does at 0. The total is 1.0 and not 2.0 because the
// second spent paused is dropped.
TEST_F(GameLevelTest, PauseStopsTheClockAndResumeBelowZeroRuns)
{
    create();
    game.pause();
    game.update(1.0f);
    EXPECT_EQ(0.0f, game.play_time()) << "paused";
    game.resume();
    game.resume();
    game.update(1.0f);
    EXPECT_EQ(1.0f, game.play_time()) << "a counter below 0 runs";
}

// No update() runs between the clicks, so no game time passes and all three count as quick. The
// foul comes on top of the third bad click and does not replace it, hence three bad clicks and one
// foul.
TEST_F(GameLevelTest, ThirdQuickBadClickIsAFoul)
{
    create();
    creator.cursor = {500, 500};
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(game.on_click()) << i;
    EXPECT_EQ(3, creator.count(game_action_bad_click));
    EXPECT_EQ(1, creator.count(game_action_foul));
}

TEST_F(GameLevelTest, RemovedObjectLeavesAfterTheStepAndIsTold)
{
    create();
    auto box = add_box({100, 100});
    ASSERT_TRUE(box);
    EXPECT_EQ(box.get(), creator.added.back()) << "the screen hears of every added object";
    game.remove_obj(*box);
    EXPECT_EQ(box, game.shared_obj(*box)) << "still listed until the removal pass";
    // A step of zero seconds still runs the removal pass. The local pointer keeps the box alive
    // afterwards, so it can be looked up and its address compared with the recorded one.
    game.update(0.0f);
    EXPECT_FALSE(game.shared_obj(*box));
    EXPECT_NE(creator.removed.end(), std::find(creator.removed.begin(), creator.removed.end(), box.get()))
        << "the screen hears of the removal";
}

// Records what the game does to it when it leaves the list.
class DetachProbe : public Obj {
public:
    void call_runtime_callback() override
    {
        ++callbacks;
        // Taken during the call, because the object's link to the game is cleared by the time the
        // test can look at it.
        game_at_callback = game();
    }
    int callbacks = 0;
    LevelContext* game_at_callback = nullptr;
};

// Pins the order of an erase: first the callback, then the cut link to the game. Swapping the two
// would leave game_at_callback null. The test's own pointer keeps the probe alive so that it can
// be examined after the game has dropped it.
TEST_F(GameLevelTest, ErasedObjectHidesItsRuntimeStateAndForgetsTheGame)
{
    create();
    auto probe = std::make_shared<DetachProbe>();
    game.add_obj(probe);
    game.update(0.0f);
    EXPECT_EQ(0, probe->callbacks) << "a listed object keeps its run-time state";
    game.remove_obj(*probe);
    game.update(0.0f);
    EXPECT_EQ(1, probe->callbacks);
    EXPECT_EQ(&game, probe->game_at_callback) << "the callback runs while the object still has its game";
    EXPECT_EQ(nullptr, probe->game()) << "an erased object must not reach into the game";
}

TEST_F(GameLevelTest, PlaceRecordsLightStateReachesTheObjectQuietly)
{
    create();
    for (const bool on : {true, false}) {
        ObjPlaceData place;
        place.obj_name = Name("box");
        place.positions = {Position(0, 0, {100, 100}, 1, true)};
        place.flag = on ? 1 : 0;
        // Counted just before the object is made, so the comparison below covers exactly the
        // actions sent by its creation, in either light state.
        const std::size_t sent = creator.actions.size();
        const std::shared_ptr<MaterialObj> obj = create_obj_from_place_data(game, place);
        ASSERT_TRUE(obj);
        EXPECT_EQ(on, obj->light_on()) << "a lamp marked " << (on ? "on" : "off");
        EXPECT_EQ(sent, creator.actions.size()) << "the start state is no switch: nothing is announced";
    }
}

// The object leaves the list at the end of the frame; until then a second click on it
// must find nothing to take.
TEST_F(GameLevelTest, ObjectTakenInAFrameCannotBeTakenAgainInIt)
{
    create();
    // The kind is shared with the game through the creator's data, so it can still be changed
    // after create(). It is set before the box is made and makes the box something a click can
    // take.
    creator.data->objs[Name("box")]->item = true;
    auto box = add_box({100, 100});
    game.update(0.0f);
    creator.cursor = {100.0f, 100.0f};
    EXPECT_TRUE(game.on_click());
    // The result of this click is left unchecked. What matters is that it causes neither a second
    // take action nor a second item, which the counts below show.
    game.on_click();
    EXPECT_EQ(1, creator.count(game_action_take_obj));
    // An assertion that stops the test, because the next line reads the first item and would index
    // an empty list otherwise.
    ASSERT_EQ(1u, creator.campaign.items.size());
    EXPECT_EQ(1, creator.campaign.items[0].count) << "one box, counted once";
    EXPECT_FALSE(game.before_take_obj(box, nullptr)) << "nor may a manager take it";
    EXPECT_EQ(1, creator.count(game_action_take_obj));
}

// Lookups answer for the frame as it began: objects that come or go during a frame are
// seen by the next one.
TEST_F(GameLevelTest, ObjectsMapChangesOncePerFrame)
{
    create();
    auto first = add_box({100, 100});
    game.update(0.0f);
    ASSERT_EQ(1u, game.objs_map().find(game, {100, 100}).size());
    auto second = add_box({300, 100});
    EXPECT_TRUE(game.objs_map().find(game, {300, 100}).empty()) << "not before the frame ends";
    game.remove_obj(*first);
    EXPECT_EQ(1u, game.objs_map().find(game, {100, 100}).size()) << "the frame's answer stays";
    // One step applies both pending changes: the box at 300 becomes findable and the removed one
    // at 100 disappears.
    game.update(0.0f);
    EXPECT_EQ(1u, game.objs_map().find(game, {300, 100}).size());
    EXPECT_TRUE(game.objs_map().find(game, {100, 100}).empty());
}

// Three boxes share the name, so the search returns the third and logs one line for each of the
// two others. No update() is needed first, since the search does not depend on the map that is
// refreshed per frame.
TEST_F(GameLevelTest, ObjByNameAnswersTheLastMatchAndLogsEveryExtraOne)
{
    create();
    add_box({10, 10});
    add_box({20, 20});
    auto last = add_box({30, 30});
    EXPECT_EQ(last, game.obj_by_name(Name("box")));
    std::size_t logged = 0;
    // Each search starts one character after the previous hit; starting at the hit itself would
    // find it again forever.
    for (std::size_t at = log.text().find("obj_name = box"); at != std::string::npos;
         at = log.text().find("obj_name = box", at + 1))
        ++logged;
    EXPECT_EQ(2u, logged) << log.text();
}

TEST_F(GameLevelTest, SavedGameRestoresObjectsClockAndTips)
{
    create();
    add_box({100, 100});
    add_box({200, 200});
    game.update(2.5f);
    // Set after the update so that the step cannot alter it. Both 2.5 and 0.25 are exact in
    // binary, which lets the restored values be compared for equality.
    game.set_tip_progress(0.25f);
    io::MemStream stream;
    game.save(stream);

    TestGameCreator other_creator;
    // The restored game gets the same object data, a catalogue built from it and the same level
    // path, because it must know the kind "box" to rebuild the saved objects. The separate creator
    // keeps its records apart from those of the first game.
    other_creator.data = creator.data;
    other_creator.catalogue = ObjsDataManager(creator.data);
    other_creator.path = creator.path;
    Game restored;
    // The stream is handed over straight after writing, with no rewind; reading begins at the
    // first saved byte.
    restored.create(other_creator, &stream);
    EXPECT_EQ(2.5f, restored.play_time());
    EXPECT_EQ(0.25f, restored.tip_progress());
    ASSERT_EQ(game.objs().size(), restored.objs().size());
    EXPECT_EQ(restored.objs().size(), other_creator.added.size()) << "every restored object is shown";
    // Each object must point to the game that restored it and not to the one that saved it.
    for (const Game::ObjPtr& obj : restored.objs())
        EXPECT_EQ(&restored, obj->game());
    EXPECT_EQ(1, other_creator.count(game_action_level_objs_created));
    EXPECT_EQ(0, other_creator.count(game_action_level_started)) << "a restored level does not start again";
}

// The player may click before the restored level's first frame: the objects are found.
TEST_F(GameLevelTest, ClickBeforeTheFirstFrameAfterARestoreTakesTheObject)
{
    create();
    creator.data->objs[Name("box")]->item = true;
    add_box({100, 100});
    game.update(0.0f);
    io::MemStream stream;
    game.save(stream);

    TestGameCreator other_creator;
    other_creator.data = creator.data;
    other_creator.catalogue = ObjsDataManager(creator.data);
    other_creator.path = creator.path;
    Game restored;
    restored.create(other_creator, &stream);
    other_creator.cursor = {100.0f, 100.0f};
    // No update() has run on the restored game, so this hit shows that creation from a saved
    // stream fills the map itself.
    EXPECT_EQ(1u, restored.objs_map().find(restored, {100, 100}).size());
    EXPECT_TRUE(restored.on_click());
    EXPECT_EQ(1, other_creator.count(game_action_take_obj));
}

// A saved game holds the bytes that saved games of this level always held (pinned by
// their size and hash), and the game restored from them saves the same bytes again.
TEST_F(GameLevelTest, SavedGameHoldsThePinnedBytesAndSavesThemAgainOnceRestored)
{
    create();
    add_box({100, 100});
    set_light_on(*add_box({200, 200}), false);
    add_box({300, 150});
    game.update(2.5f);
    game.set_tip_progress(0.25f);
    io::MemStream stream;
    game.save(stream);
    // Copied before the restore reads from the stream, to have the first save at hand for the
    // comparison with the second.
    const std::string bytes = stream.str();
    // Any change to what is saved, or to its order or width, changes this string. The boxes, the
    // light state, the clock and the tip progress above all feed into it, so altering the setup
    // alters it as well.
    EXPECT_EQ("3377:12ee37d3ca0c303a", test::bytes_fingerprint(bytes));

    TestGameCreator other_creator;
    other_creator.data = creator.data;
    other_creator.catalogue = ObjsDataManager(creator.data);
    other_creator.path = creator.path;
    Game restored;
    restored.create(other_creator, &stream);
    io::MemStream again;
    restored.save(again);
    // Compared as a plain truth value so that a failure prints a size and not two dumps of binary
    // data.
    EXPECT_TRUE(bytes == again.str()) << "the restored game saves " << again.str().size() << " bytes";
}

TEST_F(GameLevelTest, DamagedSavedGamesFailWithoutHugeAllocations)
{
    create();
    add_box({100, 100});
    io::MemStream good;
    game.save(good);
    std::string bytes;
    {
        std::vector<char> all;
        char c;
        // Reads one byte at a time until read() returns zero at the end of the stream, which gives
        // the complete save to cut up below.
        while (good.read(&c, 1))
            all.push_back(c);
        bytes.assign(all.begin(), all.end());
    }
    struct Case {
        const char* name;
        std::string data;
    };
    const std::vector<Case> cases = {{"cut in half", bytes.substr(0, bytes.size() / 2)},
                                     {"empty", std::string()},
                                     {"only the version", bytes.substr(0, 1)}};
    for (const Case& c : cases) {
        // Each case has its own stream and its own game, so a restore that stops half way cannot
        // influence the next case. The game is not created first: restore() has to reject the data
        // by itself with korvo::Exception.
        io::MemStream in(c.data);
        Game broken;
        EXPECT_THROW(broken.restore(in, false), korvo::Exception) << c.name;
    }
}

TEST_F(GameLevelTest, RestoreWithoutAttachSendsNothing)
{
    create();
    add_box({100, 100});
    io::MemStream stream;
    game.save(stream);
    TestGameCreator quiet;
    Game inspected;
    // The handler is bound before the restore, so an action sent during it would be recorded.
    // Without a handler the empty list would prove nothing.
    inspected.set_action_handler(quiet.action_handler());
    inspected.restore(stream, false);
    EXPECT_TRUE(quiet.actions.empty());
    // With false as the second argument the objects are read but not linked to the game, so their
    // game pointer stays null.
    for (const Game::ObjPtr& obj : inspected.objs())
        EXPECT_EQ(nullptr, obj->game());
}

// A differences level whose marking has no place at all: its task counts differences
// that no object of the level can ever show, so the level would never end.
TEST_F(GameLevelTest, LevelWhoseTaskNothingCompletesFailsToLoad)
{
    std::filesystem::create_directories("levels");
    std::ofstream("levels/hopeless.xml")
        << "<root><level prize=\"1\"><results-default result_default=\"0\" result_default_delta=\"0\"/>"
           "<play_params play_mode=\"search_differences\"><necessary_objects num=\"2\" output_group=\"1\"/></play_params>"
           "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
    write_marking("levels/hopeless.dat", {}); // read, but no place of it gives a difference
    creator.path = "levels/hopeless";
    // Calls the game directly because the fixture's create() would first write the empty level and
    // use that.
    game.create(creator, nullptr);
    // The task list must exist before broken() can be asked. Unlike a missing marking, a task that
    // cannot be completed does not throw: creation returns and the failure shows in load_failed()
    // and created().
    ASSERT_TRUE(game.task_list()) << log.text();
    EXPECT_TRUE(game.task_list()->broken()) << log.text();
    EXPECT_TRUE(game.load_failed());
    EXPECT_FALSE(game.created()) << "the screen must see that the level cannot be played";
    EXPECT_NE(std::string::npos, log.text().find("cannot be played")) << log.text();
    const float before = game.play_time();
    game.update(1.0f);
    EXPECT_EQ(before, game.play_time()) << "a level that failed to load does not run";
}

// With a restore time of 10 each one-second step adds a tenth, so 5 steps from 0 give 0.5.
// Starting at 0.999, one step would reach 1.099 and must be cut to 1. Without a restore time 20
// steps add nothing.
TEST_F(GameLevelTest, TipProgressRechargesOnlyWithARestoreTime)
{
    struct Case {
        const char* what;
        std::optional<float> restore_time;
        float start;
        int seconds;
        float expected;
    };
    const Case cases[] = {
        {"no restore time: stays where the tip left it", std::nullopt, 0.0f, 20, 0.0f},
        {"half way after half the time", 10.0f, 0.0f, 5, 0.5f},
        {"full after the whole time", 10.0f, 0.0f, 11, 1.0f},
        {"stays full", 10.0f, 0.0f, 30, 1.0f},
        {"an almost full progress is capped at exactly 1", 10.0f, 0.999f, 1, 1.0f},
    };
    create();
    for (const Case& c : cases) {
        const std::optional<float> time = c.restore_time;
        // The reader answers this one setting and returns no value for others. It captures the
        // time by value, so it does not depend on the case it was made from.
        set_game_skin_reader([time](const std::string& node, const std::string& value) -> std::optional<float> {
            return node == "menu/game" && value == "tip_restore_time" ? time : std::nullopt;
        });
        game.set_tip_progress(c.start);
        for (int i = 0; i < c.seconds; ++i)
            game.update(1.0f);
        // The reader is set through a free function and not on the game, so it is cleared after
        // each case to keep it from reaching later ones.
        set_game_skin_reader(nullptr);
        // Repeated additions of a tenth are not exact in floating point, so the progress is
        // compared with a tolerance. A full tip is also asked through tip_charged(), which must
        // not miss by such a rounding error.
        EXPECT_NEAR(c.expected, game.tip_progress(), 1e-5f) << c.what;
        if (c.expected == 1.0f) {
            EXPECT_TRUE(game.tip_charged()) << c.what << ": " << game.tip_progress();
        }
    }
}

// A running update puts the cursor back to "pointer", so a special cursor has to be set again for
// each frame. A paused update leaves it alone, and the number -1 gives an empty name.
TEST_F(GameLevelTest, CursorIsThePointerAfterEveryUpdate)
{
    create();
    game.set_cursor(13);
    EXPECT_EQ("attach", game.cursor());
    game.update(0.1f);
    EXPECT_EQ("pointer", game.cursor());
    game.set_cursor_name("hand");
    game.pause();
    game.update(0.1f);
    EXPECT_EQ("hand", game.cursor()) << "a paused game keeps the cursor it was given";
    game.set_cursor(-1);
    EXPECT_EQ("", game.cursor());
}

TEST_F(GameLevelTest, ResetForgetsTheLevelButKeepsTheScreensFunctions)
{
    // Bound before create(), which passes the creator's functions on to the game. The answer is
    // the same for every name, so a size of 64 after the reset shows that this function was
    // called.
    creator.image_params = [](const std::string&) { return ImageParams{{64.0f, 32.0f}, {0.5f, 0.5f}}; };
    create();
    add_box({100, 100});
    game.update(1.0f);
    game.set_cursor(13);
    game.reset();
    EXPECT_FALSE(game.created());
    EXPECT_TRUE(game.objs().empty());
    EXPECT_EQ(0.0f, game.play_time());
    EXPECT_EQ("pointer", game.cursor());
    EXPECT_EQ(1.0f, game.tip_progress());
    EXPECT_FALSE(game.task_list());

    // The position is changed after the reset, so reading it back through the game shows a live
    // link to the creator and not a remembered value.
    creator.cursor = {12.0f, 34.0f};
    const math::Point2F at = game.cursor_position();
    EXPECT_EQ(12.0f, at.x);
    EXPECT_EQ(34.0f, at.y);
    EXPECT_EQ(64.0f, game.image_params("box_p").size.x) << "the image-params function stays bound";
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT: m_image_params_func")) << log.text();

    const std::size_t before = creator.actions.size();
    // Committing a foul needs the action handler. With the handler gone the call must be harmless:
    // nothing is recorded and the log notes the unmet expectation.
    game.commit_foul();
    EXPECT_EQ(before, creator.actions.size()) << "the action handler is released by reset";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_action_handler")) << log.text();
}

// A played level's task takes its objects from the marking's places: without the marking
// file it would have none and count as done at once, so such a level is not played, the
// way a damaged marking is not. A level in the editor, or one whose task asks for no
// object, needs no marking (a new level has none until the editor saves it).
TEST_F(GameLevelTest, APlayedLevelWhoseTaskAsksForObjectsNeedsItsMarkingFile)
{
    const korvo::test::LevelLogicScope level_logic;
    auto look = std::make_shared<PresentationData>();
    look->id = Name("box_look");
    // This key matches the title_key that the level's task asks for, which is how the placed box
    // can satisfy it. The fixture's create() is not used here, so the kind and its presentation
    // are entered by hand.
    look->title_key = Name("box");
    creator.data->presentations[look->id] = look;
    auto kind = std::make_shared<StaticObjData>();
    kind->name = Name("box");
    kind->randomable = false;
    kind->states.emplace_back(look->id);
    creator.data->objs[kind->name] = kind;
    const std::string asks_for_a_box = "<necessary_objects num=\"1\" output_group=\"1\"><obj title_key=\"box\"/>"
                                       "</necessary_objects>";
    const std::string asks_for_nothing = "<necessary_objects num=\"0\" output_group=\"1\"/>";
    struct Case {
        const char* what;
        Game::Mode mode;
        std::string necessary_objects;
        bool with_marking;
        bool playable;
    };
    const Case cases[] = {
        {"played without its marking", Game::game, asks_for_a_box, false, false},
        {"played with its marking", Game::game, asks_for_a_box, true, true},
        {"edited without a marking yet", Game::editor, asks_for_a_box, false, true},
        {"played, asking for nothing, without a marking", Game::game, asks_for_nothing, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories("levels");
        std::ofstream("levels/boxed.xml")
            << "<root><level prize=\"1\"><results-default result_default=\"0\" "
               "result_default_delta=\"0\"/><play_params play_mode=\"by_title\" "
               "not_everpresent_objects_percentage=\"100\" random_filling_percentage=\"0\">"
            << c.necessary_objects
            << "</play_params><window0 position=\"0;0\" dimensions=\"1024;768\"/>"
               "<plane0 dimensions=\"1024;768\"/></level></root>";
        // The cases share one folder and one file name. Without this, the marking written for the
        // second case would still be there in the third, which must run without one.
        std::filesystem::remove("levels/boxed.dat");
        if (c.with_marking) {
            // The id 1 fits write_marking(), which records 2 as the next free id for a single
            // place.
            Place place(1, Position(0, 0, math::Point2F(100, 100), 1, true));
            place.m_obj_creation_data.obj_name = StrDup("box");
            write_marking("levels/boxed.dat", {place});
        }
        creator.path = "levels/boxed";
        // A fresh capture for each case, so that a message about a missing file can come from this
        // case alone.
        test::LogCapture missing_log;
        Game level;
        // Set before create(), since the mode decides during loading whether a missing marking is
        // an error.
        level.set_editor_mode(c.mode);
        if (c.playable) {
            EXPECT_NO_THROW(level.create(creator, nullptr));
            EXPECT_TRUE(level.created());
            EXPECT_EQ(std::string::npos, missing_log.text().find("is missing")) << missing_log.text();
        } else {
            // The missing file is reported by an exception, and the game must stay uncreated after
            // it.
            EXPECT_THROW(level.create(creator, nullptr), DamagedMarking);
            EXPECT_FALSE(level.created());
            EXPECT_NE(std::string::npos, missing_log.text().find("levels/boxed.dat")) << "names the file";
            EXPECT_NE(std::string::npos, missing_log.text().find("is missing")) << missing_log.text();
        }
    }
}

using korvo::test::RandomStateGuard;

TEST(GameCreation, EachGameSeedsTheGeneratorAfresh)
{
    RandomStateGuard guard;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 3; ++i) {
        // Puts the generator in the same state in each round. If the Game constructor did not seed
        // it, all three recorded states would be equal.
        korvo::test::RandomStateGuard seeded(1);
        Game game;
        states.push_back(korvo::Random::global().state());
    }
    // One differing neighbour is enough, so two seeds that happen to coincide do not fail the
    // test.
    EXPECT_TRUE(states[0] != states[1] || states[1] != states[2])
        << "games made after the same seed draw the same levels: the constructor does not seed";
}

TEST(GamePackets, EmptyHandlerIsRefusedAndAThrowingOneLeavesTheSenderUsable)
{
    test::LogCapture log;
    GamePacketSender sender;
    GamePacketClient client;
    client.set_sender(&sender);
    client.subscribe(game_action_foul, GamePacketHandler());
    EXPECT_EQ(0u, sender.subscribers(game_action_foul)) << "an empty handler must not be stored";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: handler"));

    int calls = 0;
    bool fail = true;
    client.subscribe(game_action_foul, [&](const GameAction&) {
        if (fail)
            throw std::runtime_error("handler failed");
    });
    // Subscribed after the throwing handler, so the first delivery ends before reaching it. That
    // is why the final count is 1 and not 2: only the second delivery, in which nothing throws,
    // gets this far.
    client.subscribe(game_action_foul, [&](const GameAction&) { ++calls; });
    EXPECT_THROW(sender.send_packet(GameAction(game_action_foul)), std::runtime_error);
    fail = false;
    sender.send_packet(GameAction(game_action_foul));
    EXPECT_EQ(1, calls) << "the next delivery reaches every handler";
}

TEST(GamePackets, SenderAnnouncesItsEnd)
{
    bool told = false;
    // Declared outside the block so that it outlives the sender. The sender's destruction must
    // deliver a last packet and also unlink the client, which would otherwise keep a pointer to a
    // dead object.
    GamePacketClient client;
    {
        GamePacketSender sender;
        client.set_sender(&sender);
        client.subscribe(game_action_sender_destroyed, [&](const GameAction&) { told = true; });
    }
    EXPECT_TRUE(told);
    EXPECT_FALSE(client.linked());
}

TEST(GameActions, EveryIdHasItsName)
{
    EXPECT_STREQ("play_animation", game_action_name(0));
    EXPECT_STREQ("take_obj", game_action_name(game_action_take_obj));
    EXPECT_STREQ("click_on_objs_enabled", game_action_name(95));
    // The number 95 still has a name and 96 is past the last one. A number without a name gives an
    // empty string and not a null pointer, which EXPECT_STREQ tells apart.
    EXPECT_STREQ("", game_action_name(96));
    // Catches an action that was added to the ids without a matching entry among the names.
    for (int id = 0; id < game_actions_num; ++id)
        EXPECT_STRNE("", game_action_name(id)) << id;
}

} // namespace
} // namespace korvo::game::logic
