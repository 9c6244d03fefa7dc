/*
 * Checks the two search modes directly, without the Game's own click handling: a test calls
 * on_click of a mode and looks at its result, its pending records, the task list and the announced
 * actions. A click that finds a pair or a difference first registers it in the mode and then tries
 * to take the objects. Listeners may refuse a take, and then the record stays until later takes
 * are announced. The task list hears of a find once, when it is complete. Objects are added first,
 * then next_frame is called, and only then are they clicked. The last test ties the record names
 * of the modes to their classes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/modes/mode_search_differences.h"
#include "game/logic/modes/mode_search_pairs.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/fixtures/level_logic_scope.h"
#include "k/factory.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// ---- pairs ---------------------------------------------------------------------

// Refuses the take (game_action_before_take_obj) of the objects it is told to, like a task list or a
// bonus task that does not want an object yet.
class TakeVeto {
public:
    // The handler captures this, so the veto must stay at one address while it is subscribed.
    explicit TakeVeto(GamePacketSender* sender)
    {
        m_client.set_sender(sender);
        m_client.subscribe(game_action_before_take_obj, [this](const GameAction& action) {
            auto* data = action.data<GameActionBeforeTakeObj>();
            // The handler only ever sets the flag to false. It never allows a take again, so a
            // refusal by another listener stands.
            if (all || refused.count(data->obj) != 0)
                data->allowed = false;
        });
    }
    bool all = false;
    // The pointers are used as keys and never dereferenced; the objects belong to the level.
    std::set<const MaterialObj*> refused;

private:
    GamePacketClient m_client;
};

// Cups pair by their title key.
void add_cup_kind(test::GameDouble& g)
{
    g.add_kind("cup", {"cup_p"});
    // The title key is set on the presentation, not on the kind, since that is what the title
    // comparison of a pair goes by.
    g.data->presentations[Name("cup_p")]->title_key = Name("cup");
}

class PairsTest : public ::testing::Test {
protected:
    // Two cup pairs are asked for, so that one taken pair leaves a count of 1, which differs both
    // from an untouched list and from a finished one.
    PairsTest()
    {
        add_cup_kind(g);
        g.add_kind("key", {"key_p"})->item = true;
        list->add_pair("cup");
        list->add_pair("cup");
        g.game.set_task_list(list, false);
        mode.attach(g.game);
    }
    // Declaration order matters: g comes first because the mode is attached to its game and the
    // veto subscribes through its sender.
    test::GameDouble g;
    std::shared_ptr<TasksListPairs> list = std::make_shared<TasksListPairs>(pairs_task_mode_num);
    ModeSearchPairs mode;
    TakeVeto veto{g.sender.get()};
};

TEST_F(PairsTest, AClickOnEmptySceneIsNotUsed)
{
    EXPECT_FALSE(mode.on_click({500.0f, 500.0f}));
    EXPECT_FALSE(mode.selected());
}

TEST_F(PairsTest, AClickSelectsATakeableObjectAndTheSelectionStays)
{
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    // The lookup that clicks use is refreshed with the frame; without this call the new cup would
    // not be found.
    g.next_frame();
    EXPECT_TRUE(mode.on_click({100.0f, 100.0f})) << "the selection changed";
    EXPECT_EQ(cup, mode.selected());
    EXPECT_FALSE(mode.on_click({100.0f, 100.0f})) << "clicking the selected object again changes nothing";
    EXPECT_EQ(cup, mode.selected());
}

TEST_F(PairsTest, AnItemIsTakenAtOnceAndTheSelectionStays)
{
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    g.add_static("key", {300.0f, 100.0f});
    g.next_frame();
    mode.on_click({100.0f, 100.0f});
    EXPECT_TRUE(mode.on_click({300.0f, 100.0f}));
    EXPECT_EQ(1, g.count(game_action_take_obj));
    EXPECT_EQ(cup, mode.selected());
    // An item is no half of a pair, so no record may appear even though another object is
    // selected.
    EXPECT_TRUE(mode.pairs().empty());
}

TEST_F(PairsTest, APairIsTakenByTheSecondClickAndTheListHearsOfItOnce)
{
    auto first = g.add_static("cup", {100.0f, 100.0f});
    auto second = g.add_static("cup", {200.0f, 100.0f});
    test::LogCapture log;
    g.next_frame();
    ASSERT_TRUE(mode.on_click({100.0f, 100.0f}));
    EXPECT_TRUE(mode.on_click({200.0f, 100.0f}));
    // Each cup is announced as its own take, yet the list may count just one pair for the two.
    EXPECT_EQ(2, g.count(game_action_take_obj));
    EXPECT_TRUE(g.game.is_removed(*first));
    EXPECT_TRUE(g.game.is_removed(*second));
    EXPECT_EQ(1, list->pairs_left()) << "two pairs asked for, one taken";
    EXPECT_TRUE(mode.pairs().empty()) << "the record goes once both takes are announced";
    EXPECT_EQ(first, mode.selected()) << "a take does not clear the selection";
    // Failed checks of the game code write lines with "EXPECT" into the log, so their absence
    // shows that no inner check failed on the way.
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT")) << log.text();
}

TEST_F(PairsTest, AVetoedPairKeepsItsRecordAndALaterClickTakesItWithoutASecondOne)
{
    // Three clicks hit the second cup: the first registers the pair, the next finds the existing
    // record, and the last, with the veto lifted, completes it. The selection made by the first
    // click on the other cup stays throughout.
    g.add_static("cup", {100.0f, 100.0f});
    g.add_static("cup", {200.0f, 100.0f});
    veto.all = true;
    g.next_frame();
    mode.on_click({100.0f, 100.0f});
    EXPECT_TRUE(mode.on_click({200.0f, 100.0f})) << "the click took the pair, even if the takes were refused";
    EXPECT_EQ(0, g.count(game_action_take_obj));
    ASSERT_EQ(1u, mode.pairs().size());
    // The flags follow the announced takes, not the attempts, so after two refusals both are still
    // false.
    EXPECT_FALSE(mode.pairs()[0].objs[0].taken);
    EXPECT_FALSE(mode.pairs()[0].objs[1].taken);
    EXPECT_EQ(2, list->pairs_left());

    EXPECT_TRUE(mode.on_click({200.0f, 100.0f}));
    EXPECT_EQ(1u, mode.pairs().size()) << "the same two objects are registered once";

    veto.all = false;
    EXPECT_TRUE(mode.on_click({200.0f, 100.0f}));
    EXPECT_EQ(2, g.count(game_action_take_obj));
    EXPECT_TRUE(mode.pairs().empty());
    EXPECT_EQ(1, list->pairs_left());
}

TEST_F(PairsTest, ASavedPendingPairComesBackWithItsTakenFlags)
{
    g.add_static("cup", {100.0f, 100.0f});
    auto second = g.add_static("cup", {200.0f, 100.0f});
    // Just the second cup is refused, which leaves a record that is half done: side 0 taken, side
    // 1 waiting.
    veto.refused.insert(second.get());
    g.next_frame();
    mode.on_click({100.0f, 100.0f});
    mode.on_click({200.0f, 100.0f});
    ASSERT_EQ(1, g.count(game_action_take_obj)) << "the first object went, the second was refused";

    io::MemStream stream;
    // The objects are written before the mode because its record refers to them; reading below
    // must keep the same order.
    g.game.save_objs(stream);
    // write_ptr needs a shared pointer and the fixture holds the mode by value, so a copy is
    // written.
    io::write_ptr(stream, std::make_shared<ModeSearchPairs>(mode));

    test::GameDouble other;
    other.game.load_objs(stream);
    std::shared_ptr<ModeSearchPairs> back;
    io::read_ptr(stream, back);
    ASSERT_FALSE(stream.fail());
    ASSERT_TRUE(back);
    ASSERT_EQ(1u, back->pairs().size());
    EXPECT_TRUE(back->pairs()[0].objs[0].taken);
    EXPECT_FALSE(back->pairs()[0].objs[1].taken);
    // The record holds its objects weakly, so the pointer must be locked and checked before use.
    const std::shared_ptr<MaterialObj> waiting = back->pairs()[0].objs[1].obj.lock();
    ASSERT_TRUE(waiting);
    // The restored record must point to the new object of the other level, not to the one it was
    // saved from.
    EXPECT_NE(second, waiting);
    EXPECT_EQ(other.game.shared_obj(*waiting), waiting) << "the waiting side is an object of the restored level";
    // The answer is the index of the record and the side within it: record 0, side 1.
    EXPECT_EQ(std::make_pair(0, 1), back->find_pair(waiting.get()));
}

// The first object of a pair is taken, the second refused; the first then leaves the
// level before the second take is announced, either because the level removes taken
// objects at its next step or because the level was saved (without it) and restored.
// The list must still hear of the pair, or the level could never be finished.
TEST(PairsLeftLevelTest, APairWhoseFirstObjectLeftTheLevelStillCountsWhenTheSecondIsTaken)
{
    // Both ways of losing the first object share the checks at the end, so they must leave the
    // same state behind: one record with side 0 taken and expired, and side 1 waiting.
    for (const bool through_save : {false, true}) {
        SCOPED_TRACE(through_save ? "through a save and restore" : "removed by the level's step");
        test::GameDouble g;
        add_cup_kind(g);
        auto list = std::make_shared<TasksListPairs>(pairs_task_mode_num);
        list->add_pair("cup");
        list->add_pair("cup");
        g.game.set_task_list(list, false);
        auto mode = std::make_shared<ModeSearchPairs>();
        mode->attach(g.game);
        TakeVeto veto{g.sender.get()};
        // The returned pointer is dropped on purpose. A shared pointer kept here would hold the
        // first cup alive, and the check for expiry further down would fail.
        g.add_static("cup", {100.0f, 100.0f});
        const MaterialObj* second = g.add_static("cup", {200.0f, 100.0f}).get();
        veto.refused.insert(second);
        g.next_frame();
        mode->on_click({100.0f, 100.0f});
        mode->on_click({200.0f, 100.0f});
        ASSERT_EQ(1, g.count(game_action_take_obj)) << "the first object went, the second was refused";
        // The veto is lifted before the second take. It listens only to the sender of g, so it has
        // no say in the restored level.
        veto.refused.clear();
        // This runs before the save, so the first cup is already absent from the stream.
        g.game.remove_expired_objs();
        ASSERT_TRUE(mode->pairs()[0].objs[0].obj.expired()) << "nothing else holds the taken object";

        // Declared outside the branch because game may point into it until the end of the loop
        // body.
        test::GameDouble restored;
        add_cup_kind(restored);
        Game* game = &g.game;
        if (through_save) {
            io::MemStream stream;
            g.game.save_objs(stream);
            io::write_ptr(stream, mode);
            io::write_ptr(stream, list);
            restored.game.load_objs(stream);
            // Both are cleared so that what follows can use nothing but the objects read from the
            // stream.
            mode.reset();
            list.reset();
            io::read_ptr(stream, mode);
            io::read_ptr(stream, list);
            ASSERT_FALSE(stream.fail());
            ASSERT_TRUE(mode && list);
            // A restored mode has to be connected again: the list is set on the new game and the
            // mode attached to it, in the same order as for the first level.
            restored.game.set_task_list(list, false);
            mode->attach(restored.game);
            game = &restored.game;
        }
        ASSERT_EQ(1u, mode->pairs().size());
        EXPECT_TRUE(mode->pairs()[0].objs[0].taken);
        const std::shared_ptr<MaterialObj> waiting = mode->pairs()[0].objs[1].obj.lock();
        ASSERT_TRUE(waiting) << "the refused object is still in the level";

        test::LogCapture log;
        // The take is requested from the game directly, without a click, so the lookup needs no
        // refresh and the mode is reached only through the announced action.
        EXPECT_TRUE(game->before_take_obj(waiting, nullptr));
        EXPECT_EQ(1, list->pairs_left()) << "two pairs asked for, one taken";
        EXPECT_TRUE(mode->pairs().empty()) << "the record goes once both takes are announced";
        EXPECT_EQ(std::string::npos, log.text().find("EXPECT")) << log.text();
    }
}

TEST_F(PairsTest, ADynamicObjectIsNeverAPair)
{
    g.add_dynamic_kind("door", false);
    auto door = g.add_dynamic("door", "door", 1);
    auto cup = g.add_static("cup", {100.0f, 100.0f});
    // The door is refused on either ground, its type or its title; the two cups below show that
    // the same comparison does accept static objects.
    EXPECT_FALSE(are_pair_objs(door.get(), cup.get(), pair_compare_title));
    EXPECT_FALSE(are_pair_objs(cup.get(), cup.get(), pair_compare_title)) << "an object is no pair of itself";
    auto other_cup = g.add_static("cup", {200.0f, 100.0f});
    EXPECT_TRUE(are_pair_objs(cup.get(), other_cup.get(), pair_compare_title));
    // The cups are a pair by title, so the refusal comes from the mode number alone.
    EXPECT_FALSE(are_pair_objs(cup.get(), other_cup.get(), 7)) << "an unknown mode";
}

TEST_F(PairsTest, AnEmptyModeRoundTripsAndFindsNoPair)
{
    auto a = g.add_static("cup", {100.0f, 100.0f});
    io::MemStream stream;
    mode.save(stream);
    ModeSearchPairs back;
    back.load(stream);
    ASSERT_FALSE(stream.fail());
    EXPECT_TRUE(back.pairs().empty());
    // The pair (-1, -1) means not found, both for an object without a record and for null. Callers
    // must test for it before using it as an index.
    EXPECT_EQ(std::make_pair(-1, -1), back.find_pair(a.get()));
    EXPECT_EQ(std::make_pair(-1, -1), back.find_pair(nullptr));
}

// ---- differences ---------------------------------------------------------------

class DifferencesTest : public ::testing::Test {
protected:
    // The second window starts at x = 500, so an object at (100, 100) in it is clicked at (600,
    // 100). The window shape must be set before objects are added and clicked, since matching
    // across windows relies on it.
    DifferencesTest()
    {
        g.add_kind("cup", {"cup_p"});
        g.add_kind("vase", {"vase_p"});
        g.game.set_shape_function([](MaterialObj& obj) { return std::make_shared<test::WindowShape>(obj); });
        g.game.set_windows({WindowBox({0.0f, 0.0f}, {400.0f, 400.0f}), WindowBox({500.0f, 0.0f}, {400.0f, 400.0f})});
        g.game.set_task_list(list, false);
        mode.attach(g.game);
    }
    // At a point of its window, as the level marking places it.
    std::shared_ptr<StaticObj> add(const std::string& kind, int window, math::Point2F at)
    {
        // The window is changed after the object is added and its point is left alone, so at is
        // always read relative to that window.
        auto obj = g.add_static(kind, at);
        obj->edit_position().window = window;
        return obj;
    }
    test::GameDouble g;
    std::shared_ptr<TasksListDifferences> list = std::make_shared<TasksListDifferences>(3);
    ModeSearchDifferences mode;
    TakeVeto veto{g.sender.get()};
};

TEST_F(DifferencesTest, AClickOutsideBothWindowsIsUsed)
{
    // x = 450 is past the first window, which ends at 400, and before the second, which starts at
    // 500. True means used, so the caller counts no bad click.
    EXPECT_TRUE(mode.on_click({450.0f, 100.0f}));
    EXPECT_EQ(0, g.count(game_action_take_obj));
}

TEST_F(DifferencesTest, TwinsAtTheSamePointOfTheirWindowsAreNoDifference)
{
    add("cup", 0, {100.0f, 100.0f});
    add("cup", 1, {100.0f, 100.0f});
    g.next_frame();
    // False on both sides of the twins: the second click is at 600 - 500 = 100, the same point of
    // its window.
    EXPECT_FALSE(mode.on_click({100.0f, 100.0f})) << "a bad click in the first window";
    EXPECT_FALSE(mode.on_click({600.0f, 100.0f})) << "a bad click in the second window";
    EXPECT_EQ(0, g.count(game_action_take_obj));
    EXPECT_EQ(3, list->num_left());
}

TEST_F(DifferencesTest, AnObjectWithoutTwinIsTakenEvenFromASampleBesideTheClick)
{
    // These twins stand far from the click and show that only the object without a counterpart is
    // picked.
    add("cup", 0, {300.0f, 300.0f});
    add("cup", 1, {300.0f, 300.0f});
    auto vase = add("vase", 1, {100.0f, 100.0f});
    // The click is 12 units off; the nearest samples (2.5 units away) still touch
    // the 20 x 20 box of the shape.
    g.next_frame();
    // The click falls in the first window while the vase is in the second. A sample 2.5 units
    // nearer is 12 - 2.5 = 9.5 from the middle, inside the half width of 10; the click point
    // itself would miss.
    EXPECT_TRUE(mode.on_click({112.0f, 100.0f}));
    ASSERT_EQ(1, g.count(game_action_take_obj));
    EXPECT_EQ(vase.get(), g.last(game_action_take_obj)->data<GameActionTakeObj>()->obj);
    EXPECT_TRUE(mode.differences_objs().empty()) << "the announced take clears the pending entry";
    EXPECT_EQ(2, list->num_left());
}

TEST_F(DifferencesTest, AVetoedDifferenceStaysRegisteredOnceUntilItsTakeIsAnnounced)
{
    add("vase", 0, {100.0f, 100.0f});
    veto.all = true;
    g.next_frame();
    EXPECT_TRUE(mode.on_click({100.0f, 100.0f}));
    // The second refused click finds the vase already registered and must not add it again, or the
    // list would later count it twice.
    EXPECT_TRUE(mode.on_click({100.0f, 100.0f}));
    EXPECT_EQ(1u, mode.differences_objs().size());
    EXPECT_EQ(3, list->num_left()) << "nothing was taken yet";
    veto.all = false;
    EXPECT_TRUE(mode.on_click({100.0f, 100.0f}));
    EXPECT_TRUE(mode.differences_objs().empty());
    EXPECT_EQ(2, list->num_left()) << "the list hears of the difference once";
}

TEST_F(DifferencesTest, ALevelWithoutItsSecondWindowTakesNothingAndCountsNoBadClick)
{
    add("vase", 0, {100.0f, 100.0f});
    // No windows at all and one window alone; in both cases there is nothing to compare the vase
    // with, though it has no twin.
    const std::vector<WindowBoxes> broken = {{}, {WindowBox({0.0f, 0.0f}, {400.0f, 400.0f})}};
    for (const WindowBoxes& windows : broken) {
        g.game.set_windows(windows);
        test::LogCapture log;
        g.next_frame();
        // The click counts as used, so a faulty level costs the player nothing; the log line is
        // the only sign of it.
        EXPECT_TRUE(mode.on_click({100.0f, 100.0f})) << windows.size() << " windows";
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: game.windows().size() == 2")) << log.text();
    }
    EXPECT_EQ(0, g.count(game_action_take_obj));
    EXPECT_TRUE(mode.differences_objs().empty());
}

TEST_F(DifferencesTest, ExistsObjAtComparesKindWindowPlaneAndPoint)
{
    auto cup = add("cup", 1, {100.0f, 100.0f});
    // A copy that is changed one field at a time, so each refusal below has a single cause.
    Position at = cup->position();
    EXPECT_TRUE(exists_obj_at(g.game.objs(), 1, at, Name("cup")));
    // The position still says window 1; the window passed as the second argument is what the
    // object is compared with.
    EXPECT_FALSE(exists_obj_at(g.game.objs(), 0, at, Name("cup")));
    EXPECT_FALSE(exists_obj_at(g.game.objs(), 1, at, Name("vase")));
    at.plane = 1;
    EXPECT_FALSE(exists_obj_at(g.game.objs(), 1, at, Name("cup")));
    // The position is reset first, otherwise the changed plane would hide the effect of the moved
    // point. Half a unit is already enough to make it a different place.
    at = cup->position();
    at.point.x += 0.5f;
    EXPECT_FALSE(exists_obj_at(g.game.objs(), 1, at, Name("cup")));
}

// ---- both ----------------------------------------------------------------------

// The Game makes and stores the search modes by these names without knowing their
// classes: a name that drifts from its class's factory name leaves the level without
// its mode, and changes the empty slots of every saved game.
TEST(SearchModeNamesTest, EachRecordNameMakesItsModeAndIsItsClassName)
{
    const korvo::test::LevelLogicScope level_logic;
    struct Case {
        std::string_view record_name;
        std::string class_name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*is_of_class)(const SearchMode&);
    };
    const Case cases[] = {
        {search_pairs_record_name, type_name_of<ModeSearchPairs>(),
         [](const SearchMode& mode) { return dynamic_cast<const ModeSearchPairs*>(&mode) != nullptr; }},
        {search_differences_record_name, type_name_of<ModeSearchDifferences>(),
         [](const SearchMode& mode) { return dynamic_cast<const ModeSearchDifferences*>(&mode) != nullptr; }},
    };
    for (const Case& c : cases) {
        // The name must equal the class's factory name exactly, as it is both the key for making
        // the mode and its name in saved games.
        EXPECT_EQ(c.class_name, c.record_name);
        const std::shared_ptr<SearchMode> made = make_search_mode(c.record_name);
        ASSERT_TRUE(made) << c.record_name;
        // The type is checked as well, since a name bound to the other mode would still produce a
        // non-null object.
        EXPECT_TRUE(c.is_of_class(*made)) << c.record_name;
    }
}

} // namespace
} // namespace korvo::game::logic
