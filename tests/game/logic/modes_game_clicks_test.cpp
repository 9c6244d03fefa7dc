/*
 * Drives whole clicks through a Game that was created from a level file, to check how the search
 * modes and the bad click counter work together. The fixture writes a small level with two
 * windows, lets the Game build its mode from play_params, and then places objects by hand. A click
 * sets the creator's cursor and calls the Game, which passes it to the mode; a click the mode
 * leaves unhandled is counted as bad. Objects have to be followed by an objs_map update before
 * they can be clicked. Actions are counted by the creator over the whole test, so expected counts
 * add up from click to click.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/logic/game/game.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/modes/mode_search_differences.h"
#include "game/logic/modes/mode_search_pairs.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "base/log_capture.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/test_game_creator.h"

namespace korvo::game::logic {
namespace {

// Gives objects the window-aware test shape, so that a point is matched relative to the window an
// object belongs to.
class WindowsCreator : public test::TestGameCreator {
public:
    ShapeFunction obj_shape_func() override
    {
        return [](MaterialObj& obj) { return std::make_shared<test::WindowShape>(obj); };
    }
};

// A level of the play mode, made through the Game's own creation, with objects
// placed afterwards by the test.
class ModesGameClicksTest : public ::testing::Test {
protected:
    // Call this first in a test: it registers the kinds, writes the level and creates the game,
    // and the other helpers work on that game. The parameter is the play_params element, which
    // decides the play mode.
    void create(const std::string& play_params)
    {
        for (const char* kind : {"cup", "vase", "key"}) {
            const Name look(std::string(kind) + "_p");
            auto presentation = std::make_shared<PresentationData>();
            presentation->id = look;
            presentation->title_key = Name(kind);
            creator.data->presentations[look] = presentation;
            auto data = std::make_shared<StaticObjData>();
            data->name = Name(kind);
            data->states.emplace_back(look);
            // Only the key is an item, which the pair mode takes at once instead of selecting it.
            data->item = std::string(kind) == "key";
            creator.data->objs[data->name] = data;
        }
        std::filesystem::create_directories("levels");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the game reads it. The windows cover x from 0 to 400 and from 500 to
        // 900, which leaves a gap of 100 between them.
        std::ofstream("levels/mode.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                            "result_default_delta=\"0\"/>"
                                         << play_params
                                         << "<window0 position=\"0;0\" dimensions=\"400;400\"/>"
                                            "<window1 position=\"500;0\" dimensions=\"400;400\"/>"
                                            "<plane0 dimensions=\"400;400\"/></level></root>";
        // The path is given without the .xml extension that the file on disk has.
        creator.path = "levels/mode";
        game.create(creator, nullptr);
    }
    // The point is relative to the window, so {100, 100} in window 1 appears at (600, 100) on the
    // screen. The result is null if the created object is not a MaterialObj.
    std::shared_ptr<MaterialObj> add(const char* kind, int window, math::Point2F at)
    {
        ObjPlaceData place;
        place.obj_name = Name(kind);
        place.positions = {Position(window, 0, at, 1, true)};
        return std::dynamic_pointer_cast<MaterialObj>(create_obj_from_place_data(game, place));
    }
    // The Game's on_click takes no point and reads the cursor from the creator, so the cursor must
    // be set first. The result tells whether the click was handled.
    bool click(math::Point2F at)
    {
        creator.cursor = at;
        return game.on_click();
    }

    // The order of these members matters: m_folder is built from the path of m_dir, and game is
    // destroyed before the creator it was created with.
    test::TempDir m_dir;
    test::CurrentFolder m_folder{m_dir.path()};
    WindowsCreator creator;
    Game game;
};

TEST_F(ModesGameClicksTest, TheDifferenceModeGetsTheClicksAndOnlyTheOnesItLeavesAreBad)
{
    create("<play_params play_mode=\"search_differences\" not_everpresent_objects_percentage=\"0\">"
           "<necessary_objects num=\"0\" output_group=\"1\"/></play_params>");
    ASSERT_EQ(Game::search_differences, game.play_mode());
    const auto mode = std::dynamic_pointer_cast<ModeSearchDifferences>(game.mode_search_differences());
    ASSERT_TRUE(mode);
    EXPECT_EQ(&game, mode->game());
    add("cup", 0, {100.0f, 100.0f});
    add("cup", 1, {100.0f, 100.0f});
    auto vase = add("vase", 1, {200.0f, 200.0f});
    game.objs_map().update(game); // the lookup's refresh at the end of a frame

    struct Case {
        const char* what;
        math::Point2F at;
        bool handled;
        int bad_clicks; // so far
    };
    // The cases run in this order on one level and bad_clicks is the running total. x = 450 lies
    // in the gap, which the mode uses up without a penalty. x = 600 is 600 - 500 = 100 in the
    // second window, where the cup has its twin.
    const Case cases[] = {
        {"between the windows", {450.0f, 100.0f}, true, 0},
        {"on twins", {100.0f, 100.0f}, false, 1},
        {"on the twin in the second window", {600.0f, 100.0f}, false, 2},
        {"where only the second window shows a vase", {200.0f, 200.0f}, true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.handled, click(c.at)) << c.what;
        EXPECT_EQ(c.bad_clicks, creator.count(game_action_bad_click)) << c.what;
    }
    // One take over the whole table: the clicks on the twins took nothing, and the last click took
    // the vase although it was made in the other window.
    ASSERT_EQ(1, creator.count(game_action_take_obj));
    EXPECT_TRUE(game.is_removed(*vase));
    EXPECT_TRUE(mode->differences_objs().empty());
}

TEST_F(ModesGameClicksTest, ThePairModeGetsTheClicksAndASelectionIsNoBadClick)
{
    create("<play_params play_mode=\"search_pairs\" task_mode=\"num\" not_everpresent_objects_percentage=\"0\">"
           "<necessary_objects num=\"0\" output_group=\"1\"/></play_params>");
    ASSERT_EQ(Game::search_pairs, game.play_mode());
    const auto mode = std::dynamic_pointer_cast<ModeSearchPairs>(game.mode_search_pairs());
    ASSERT_TRUE(mode);
    EXPECT_EQ(&game, mode->game());
    auto cup = add("cup", 0, {100.0f, 100.0f});
    auto key = add("key", 0, {200.0f, 100.0f});
    game.objs_map().update(game); // the lookup's refresh at the end of a frame

    EXPECT_FALSE(click({300.0f, 300.0f})) << "empty scene";
    EXPECT_EQ(1, creator.count(game_action_bad_click));
    EXPECT_TRUE(click({100.0f, 100.0f})) << "a selection";
    EXPECT_EQ(cup, mode->selected());
    EXPECT_EQ(1, creator.count(game_action_bad_click));
    // A click that changes nothing is left unhandled by the mode, so the Game counts it as bad,
    // just like the click on empty scene.
    EXPECT_FALSE(click({100.0f, 100.0f})) << "the selected object again";
    EXPECT_EQ(2, creator.count(game_action_bad_click));
    // The item goes although a cup is selected; it is neither compared with the cup nor does it
    // replace the selection.
    EXPECT_TRUE(click({200.0f, 100.0f})) << "an item";
    EXPECT_EQ(2, creator.count(game_action_bad_click));
    EXPECT_EQ(1, creator.count(game_action_take_obj));
    EXPECT_TRUE(game.is_removed(*key));
    EXPECT_EQ(cup, mode->selected());
}

} // namespace
} // namespace korvo::game::logic
