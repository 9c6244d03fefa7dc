// The screen factory: counting of announced screen data, building by kind and by name,
// and what identifies a level's screen data.
#include "base/log_capture.h"
#include "engine/gui/screen_system.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::shell;

// Keeps the very pointer its maker was given, so a test can tell the caller's object from one that
// is merely equal to it.
struct MadeScreen : korvo::screens::Screen {
    explicit MadeScreen(ScreenDataPtr data) : data(std::move(data)) {}
    ScreenDataPtr data;
};

// Data of the level's kind and skin that is not a level's data.
struct LookalikeData : ScreenDataBasic {
    // Passes the base the same kind and skin that a level's data has, so a comparison of those two
    // alone would take it for a level. The equality table uses it to show that the class counts
    // too.
    LookalikeData() : ScreenDataBasic(nullptr, screen_data_game, GameScreenData::skin) {}
    std::string name() const override { return "Lookalike"; }
};

// Each call builds a new path object and a new data object, so two calls never share a pointer.
// Whatever matches them must go by value, and the folder is the part that decides; the name may
// differ.
std::shared_ptr<GameScreenData> level_data(const std::string& folder, const std::string& name = "study")
{
    return std::make_shared<GameScreenData>(std::make_shared<const LevelPath>(LevelPath{{}, folder, name}));
}

struct ScreenFactoryTest : ::testing::Test {
    ScreensBackgroundCreator creator;
    // As a member, the registration lasts exactly as long as one test. It covers the level's kind
    // only, so data of another kind finds no maker through this fixture.
    ScreenMakerRegistration game{screen_data_game, [](const ScreenDataPtr& d) { return std::make_shared<MadeScreen>(d); }};
};

// Steps on the creator and the counts they leave for the one level.
enum class Step { announce, cancel, create };
struct CountingCase {
    const char* what;
    // Must be as long as counts_after, because the loop reads counts_after[i] for each step i.
    std::vector<Step> steps;
    std::vector<unsigned> counts_after; // the entry's count after each step; 0 = no entry
    bool expect_logged;
};

TEST_F(ScreenFactoryTest, AnnouncementsAreCountedPerEqualData)
{
    // A creation takes one off the count just as a cancellation does, but it still gives a screen
    // when nothing was announced. In the last case the counts run 1, 0, 0: the second creation
    // finds no entry, makes its screen all the same and logs nothing. Only a cancellation without
    // an announcement is a logged mistake.
    const CountingCase cases[] = {
        {"two announcements and one creation leave one", {Step::announce, Step::announce, Step::create}, {1, 2, 1}, false},
        {"the last cancellation erases", {Step::announce, Step::announce, Step::cancel, Step::cancel}, {1, 2, 1, 0}, false},
        {"a creation never announced leaves the list alone", {Step::create}, {0}, false},
        {"a cancellation never announced is logged", {Step::cancel}, {0}, true},
        {"announce, create, create", {Step::announce, Step::create, Step::create}, {1, 0, 0}, false},
    };
    for (const CountingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The creator is shared by all cases, and the first one ends with a count of 1. Left in
        // place, that entry would make the next case's first announcement read 2 instead of 1.
        // Clearing comes before the capture, so the log holds the case's own steps only.
        creator.cancel_all();
        korvo::test::LogCapture log;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // A fresh but equal data object each time: entries are found by equality.
            auto data = level_data("data/logic/levels/study");
            switch (c.steps[i]) {
            case Step::announce: creator.start_screen_creation(data); break;
            case Step::cancel: creator.cancel_screen_creation(data); break;
            case Step::create: EXPECT_NE(creator.create_screen(data), nullptr); break;
            }
            // An empty list reads as 0 here, the same as an entry whose count is 0; the size check
            // below only rules out a second entry. The test after this one looks at an entry kept
            // at zero.
            const unsigned count = creator.entries().empty() ? 0 : creator.entries().front().using_num;
            EXPECT_EQ(count, c.counts_after[i]) << "after step " << i;
            EXPECT_LE(creator.entries().size(), 1u);
        }
        // A failed soft check writes a line with this prefix. The capture spans all steps of the
        // case, so an unexpected line from any step fails it.
        EXPECT_EQ(log.text().find("EXPECT: ") != std::string::npos, c.expect_logged) << log.text();
    }
}

TEST_F(ScreenFactoryTest, CancellingAnEntryAtZeroLogsAndErasesIt)
{
    auto data = level_data("a");
    creator.start_screen_creation(data);
    // Sets the count to zero but keeps the entry, which announcing and cancelling alone do not
    // reach, since the last cancellation erases. Cancelling such an entry must log the broken
    // count and still remove the entry.
    creator.reset_usings();
    ASSERT_EQ(creator.entries().size(), 1u);
    korvo::test::LogCapture log;
    creator.cancel_screen_creation(data);
    EXPECT_TRUE(creator.entries().empty());
    EXPECT_NE(log.text().find("EXPECT: screen_data.using_num > 0"), std::string::npos);
}

TEST_F(ScreenFactoryTest, ErasingKeepsTheOtherEntries)
{
    auto a = level_data("a"), b = level_data("b"), c = level_data("c");
    for (const auto& d : {a, b, c})
        creator.start_screen_creation(d);
    // The erased entry is the first one announced, so the two behind it must survive the removal.
    creator.cancel_screen_creation(a);
    ASSERT_EQ(creator.entries().size(), 2u);
    std::vector<std::string> left;
    for (const auto& e : creator.entries())
        left.push_back(static_cast<const GameScreenData&>(*e.screen_data).level()->folder_path);
    // Sorted so that the test does not depend on the order in which an erasure leaves the
    // remaining entries.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"b", "c"}));
}

TEST_F(ScreenFactoryTest, TheScreenIsBuiltFromTheGivenDataByItsKind)
{
    auto data = level_data("a");
    auto screen = std::dynamic_pointer_cast<MadeScreen>(creator.create_screen(data));
    ASSERT_NE(screen, nullptr);
    // Compares pointers, not contents: the maker must receive this object and not an equal one,
    // such as an announced entry's.
    EXPECT_EQ(screen->data, data);
}

TEST_F(ScreenFactoryTest, AKindNobodyMakesIsLoggedAndGivesNoScreen)
{
    korvo::test::LogCapture log;
    // The fixture registers no maker for animations, so this call fails the check named "screen",
    // while the null data below fails the one named "data". The searched texts end in a line break
    // so that a longer name beginning the same way does not match.
    EXPECT_EQ(creator.create_screen(std::make_shared<AnimationScreenData>(nullptr, "intro")), nullptr);
    EXPECT_EQ(creator.create_screen(nullptr), nullptr);
    EXPECT_NE(log.text().find("EXPECT: screen\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("EXPECT: data\n"), std::string::npos) << log.text();
}

TEST_F(ScreenFactoryTest, ARegistrationGivesThePreviousMakerBack)
{
    {
        // Replaces the fixture's maker for the same kind until the inner block ends. A maker that
        // returns null gives the caller null; after the block the fixture's maker must answer
        // again, so registrations have to end in the reverse order of their making.
        ScreenMakerRegistration other{screen_data_game, [](const ScreenDataPtr&) { return nullptr; }};
        korvo::test::LogCapture log;
        EXPECT_EQ(creator.create_screen(level_data("a")), nullptr);
    }
    EXPECT_NE(creator.create_screen(level_data("a")), nullptr);
}

TEST(NamedScreens, AreMadeByTheirRegisteredNameAndAnUnknownNameIsLogged)
{
    std::vector<int> pressed;
    // The maker calls the request's button handler at once, which proves that the handler travels
    // with the request. A request under this name therefore needs a handler; the unknown name
    // further down can pass null because no maker runs for it.
    NamedScreenRegistration pause{screen_game_pause, [](const ScreenRequest& r) {
                                      r.on_button(named_button_continue);
                                      return std::make_shared<korvo::screens::Screen>();
                                  }};
    EXPECT_TRUE(has_named_screen(screen_game_pause));
    EXPECT_NE(make_named_screen({screen_game_pause, [&](int b) { pressed.push_back(b); }, {}, {}}), nullptr);
    EXPECT_EQ(pressed, std::vector<int>{named_button_continue});

    korvo::test::LogCapture log;
    EXPECT_EQ(make_named_screen({"no_such_screen", nullptr, {}, {}}), nullptr);
    EXPECT_NE(log.text().find("EXPECT: screen\n"), std::string::npos);
}

struct EqualityCase {
    const char* what;
    std::shared_ptr<ScreenDataBasic> a, b;
    bool equal;
    const char* logged; // the soft check expected, or null
};

TEST(ScreenDataEquality, FollowsEachKindsKey)
{
    // The key differs by kind: a level goes by its folder, an animation by its name, and a dialog
    // by its id together with its skin. The level's name and the dialog's last argument take no
    // part, so "d1" with 0 equals "d1" with 1.
    const EqualityCase cases[] = {
        {"same level folder, different references", level_data("f", "one"), level_data("f", "two"), true, nullptr},
        {"other level folder", level_data("f"), level_data("g"), false, nullptr},
        {"same kind and skin, other class", level_data("f"), std::make_shared<LookalikeData>(), false, "game_data"},
        {"animations by name", std::make_shared<AnimationScreenData>(nullptr, "x"),
         std::make_shared<AnimationScreenData>(nullptr, "x"), true, nullptr},
        {"other animation", std::make_shared<AnimationScreenData>(nullptr, "x"),
         std::make_shared<AnimationScreenData>(nullptr, "y"), false, nullptr},
        {"dialogs by id", std::make_shared<DialogScreenData>(nullptr, "menu/quest_dialog", "d1", 0),
         std::make_shared<DialogScreenData>(nullptr, "menu/quest_dialog", "d1", 1), true, nullptr},
        {"dialogs of other skins", std::make_shared<DialogScreenData>(nullptr, "menu/a", "d1", 0),
         std::make_shared<DialogScreenData>(nullptr, "menu/b", "d1", 0), false, nullptr},
        {"kinds differ", level_data("f"), std::make_shared<AnimationScreenData>(nullptr, "f"), false, nullptr},
    };
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        // The left object does the comparing, so in the lookalike case it is the level's data that
        // must notice the foreign class and log it. Differing kinds are an ordinary "not equal"
        // and must stay silent.
        EXPECT_EQ(c.a->is_equal(*c.b), c.equal);
        if (c.logged)
            EXPECT_NE(log.text().find(std::string("EXPECT: ") + c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    }
}

TEST(GameScreenDataCopy, IsAFreshUnloadedDataWithTheLevelAndTheNotifies)
{
    auto data = level_data("data/logic/levels/study", "study");
    int failed = 0;
    data->set_level_failed_notify([&] { ++failed; });
    // The qualified call runs the base's load alone, so no level is read from disk. It puts the
    // source in a state that the copy must not take over.
    data->ScreenDataBasic::load();
    GameScreenData copy(*data);
    EXPECT_FALSE(copy.loaded());
    // Pointer equality: the copy shares the level's path object instead of duplicating it.
    EXPECT_EQ(copy.level(), data->level());
    EXPECT_TRUE(copy.is_equal(*data));
    EXPECT_EQ(copy.name(), "GameScreenData(study)");
    EXPECT_EQ(copy.resource_group(), "game_screen_study");
    ASSERT_TRUE(copy.level_failed_notify());
    // The first pair of parentheses fetches the handler, the second calls it. The copied handler
    // still refers to this test's counter, so one call through the copy brings it to 1.
    copy.level_failed_notify()();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(copy.level_complete_notify());
}

TEST(GameScreenDataLoad, WithoutTheSessionsCatalogueLogsAndLoadsAnEmptyLevel)
{
    korvo::test::LogCapture log;
    auto data = level_data("data/logic/levels/missing", "missing");
    // Neither the catalogue nor the folder is there, yet loading must finish: the data counts as
    // loaded and has a manager with an empty object list, so later code need not handle a
    // half-loaded level.
    data->load();
    EXPECT_TRUE(data->loaded());
    ASSERT_NE(data->objs_data_manager(), nullptr);
    EXPECT_TRUE(data->objs_data_manager()->data()->objs.empty());
    EXPECT_TRUE(data->announced_start_dialog().empty());
    EXPECT_NE(log.text().find("EXPECT: common_objs_data_reader().data()"), std::string::npos);
}

} // namespace

namespace {

// A level whose description names an opening dialog, in a folder of its own.
struct LevelWithStartDialog : ::testing::Test {
    LevelWithStartDialog()
    {
        // The members are constructed before this body runs, so the temporary folder already
        // exists and is the current one. That is why the test can name the level by the relative
        // path "levels/intro", without the extension.
        std::filesystem::create_directories(dir.path() / "levels");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any test reads the file.
        std::ofstream(dir.path() / "levels" / "intro.xml")
            << "<root><level prize=\"1\" start_dialog_id=\"hello\"><results-default result_default=\"0\" "
               "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
               "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
    }
    ~LevelWithStartDialog() override
    {
        // The query and the shared creator outlive the fixture. Without this reset, later tests
        // would get this test's answers and its announced dialog.
        GameScreenData::set_saved_game_query(nullptr);
        screens_background_creator().cancel_all();
    }
    // Declared before the current folder's holder, so it is destroyed after it: the process leaves
    // the folder before the folder is removed.
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here{dir.path()};
};

TEST_F(LevelWithStartDialog, AnnouncesItsOpeningDialogOnlyWithoutASavedGame)
{
    for (bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "with a saved game" : "begun anew");
        // The round without a saved game leaves one entry in the shared creator; kept, it would
        // spoil the count of zero expected in the next round.
        screens_background_creator().cancel_all();
        // Captures the flag by value because the query stays set after the loop variable is gone.
        // It is asked by the level's name, "intro", not by its folder.
        GameScreenData::set_saved_game_query([saved](const std::string& level) { return saved && level == "intro"; });
        korvo::test::LogCapture log;
        auto data = level_data("levels/intro", "intro");
        data->load();
        // The level's file names the same dialog in both rounds, so the saved game alone decides
        // whether it is announced. An unannounced dialog reads as an empty id.
        EXPECT_EQ(data->announced_start_dialog(), saved ? "" : "hello");
        EXPECT_EQ(screens_background_creator().entries().size(), saved ? 0u : 1u);
        if (!saved) {
            EXPECT_EQ(screens_background_creator().entries()[0].screen_data->name(), "DialogScreenData(hello)");
        }
    }
}

} // namespace
