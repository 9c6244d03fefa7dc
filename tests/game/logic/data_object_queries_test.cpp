/*
 * Exercises the free functions that answer questions about a placed object: its title, whether it
 * is a compound, whether its parts are installed and whether a part may be set on it. The fixture
 * builds a small game with a two-part puzzle and a plain cup, and the tests then change the
 * presentation, the installed parts or the task list behind the object. Several queries return a
 * plain answer and also log a failed check, so those tests compare both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/logic/objects/object_queries.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

using test::GameDouble;

// Looks for the logged text of a failed check. The string must match the checked expression as it
// is written in the queries, names and spacing included.
bool logged(const test::LogCapture& log, const std::string& check)
{
    return log.text().find("EXPECT: " + check) != std::string::npos;
}

constexpr const char* out_compound_check =
    "obj.game() && obj.game()->objs_data_manager().presentation_exists(obj.presentation_curr_name())";
// Differs from the text above in the name of the checked object, which shows which of the two
// queries logged it.
constexpr const char* parts_set_check =
    "obj_out_compound.game() && obj_out_compound.game()->objs_data_manager().presentation_exists("
    "obj_out_compound.presentation_curr_name())";

// A puzzle of two parts and a plain cup, both standing in the game.
class ObjectQueriesTest : public testing::Test {
protected:
    ObjectQueriesTest()
    {
        m_puzzle_presentation = m_game.add_presentation("puzzle");
        m_puzzle_presentation->out_type = presentation_data::out_compound;
        m_puzzle_presentation->compound_out_data.parts.resize(2);
        m_puzzle_presentation->title_key = Name("titles/puzzle");
        m_game.add_kind("Puzzle", {"puzzle"});
        m_game.add_presentation("cup")->title_key = Name("titles/cup");
        m_game.add_kind("Cup", {"cup"});
        m_puzzle = m_game.add_static("Puzzle", {0, 0});
        m_cup = m_game.add_static("Cup", {50, 0});
    }

    GameDouble m_game;
    // Kept so that a test can change the presentation while the puzzle already stands in the game.
    std::shared_ptr<PresentationData> m_puzzle_presentation;
    std::shared_ptr<StaticObj> m_puzzle;
    std::shared_ptr<StaticObj> m_cup;
};

TEST_F(ObjectQueriesTest, TitleKeyOfTheCurrentPresentation)
{
    EXPECT_EQ("titles/cup", presentation_title_key(*m_cup));
    EXPECT_EQ("titles/puzzle", presentation_title_key(*m_puzzle));

    m_game.add_kind("Ghost", {"ghost"});
    // Removed after the kind was added, so the kind still names a state for which no presentation
    // data exists.
    m_game.data->presentations.erase(Name("ghost"));
    auto ghost = m_game.add_static("Ghost", {0, 0});
    EXPECT_EQ("", presentation_title_key(*ghost)) << "an unknown presentation";

    // Never added to a game. Its id names a known kind, so the missing game is what makes the
    // title empty and triggers the check.
    StaticObj detached;
    detached.set_obj_data_id(Name("Cup"));
    test::LogCapture log;
    EXPECT_EQ("", presentation_title_key(detached));
    EXPECT_TRUE(logged(log, "obj.game()")) << log.text();
}

TEST_F(ObjectQueriesTest, CompoundCompletenessFollowsTheInstalledParts)
{
    EXPECT_TRUE(is_obj_out_compound(*m_puzzle));
    EXPECT_FALSE(is_obj_out_compound(*m_cup));

    struct Step {
        int install; // -1: none
        bool all_set;
    };
    // The steps build on each other, as the puzzle keeps its parts: none, then part 1 alone, then
    // part 0 as well. Part 1 goes first to show that the order of installing does not matter.
    const Step steps[] = {{-1, false}, {1, false}, {0, true}};
    for (const Step& s : steps) {
        if (s.install >= 0)
            m_puzzle->set_compound_part(static_cast<unsigned>(s.install));
        EXPECT_EQ(s.all_set, all_compound_parts_set(*m_puzzle)) << "after installing " << s.install;
        EXPECT_EQ(s.all_set, is_compound_obj_complete(*m_puzzle)) << "after installing " << s.install;
    }
}

// The two queries differ on purpose for a plain object: asking about its parts is a failed check
// and gives false, while asking whether it is complete gives true, as it has nothing to install.
TEST_F(ObjectQueriesTest, APlainObjectIsCompleteButHasNoPartsSet)
{
    test::LogCapture log;
    EXPECT_FALSE(all_compound_parts_set(*m_cup));
    EXPECT_TRUE(logged(log, "presentation_data->out_type == presentation_data::out_compound")) << log.text();
    EXPECT_TRUE(is_compound_obj_complete(*m_cup));
}

TEST_F(ObjectQueriesTest, PartFlagsThatDoNotMatchThePresentationAreNotComplete)
{
    m_puzzle->set_compound_part(0);
    m_puzzle->set_compound_part(1);
    // Both known parts are installed, so the false answer comes from the sizes alone: two stored
    // flags against three parts.
    m_puzzle_presentation->compound_out_data.parts.resize(3); // re-read with a third part
    test::LogCapture log;
    EXPECT_FALSE(all_compound_parts_set(*m_puzzle));
    EXPECT_TRUE(logged(log, "obj_out_compound.presentation_curr_stats().compound_parts_stats.size() == "
                            "presentation_data->compound_out_data.parts.size()"))
        << log.text();
}

TEST_F(ObjectQueriesTest, DetachedOrUnknownObjectsAreNotCompounds)
{
    StaticObj detached;
    detached.set_obj_data_id(Name("Puzzle"));
    test::LogCapture log;
    EXPECT_FALSE(is_obj_out_compound(detached));
    EXPECT_TRUE(logged(log, out_compound_check)) << log.text();
    EXPECT_FALSE(all_compound_parts_set(detached));
    EXPECT_TRUE(logged(log, parts_set_check)) << log.text();
    // An object that cannot be recognised as a compound counts as complete, just like the plain
    // cup.
    EXPECT_TRUE(is_compound_obj_complete(detached));
}

TEST_F(ObjectQueriesTest, MaySetACompoundPart)
{
    // Once the game has the list, a shown compound-complete element waits for the
    // puzzle's presentation.
    auto list = std::make_shared<TaskListTitles>();
    auto element = std::make_shared<TaskElementCompoundComplete>();
    // Taken from the puzzle itself, so the element waits for exactly the look the puzzle has now;
    // the vase has another one and is not awaited.
    element->presentation_data_id = m_puzzle->presentation_curr_name();
    list->add_element(element);
    list->add_to_output_group(2, 0);
    m_game.add_kind("Vase", {"vase0"});
    auto other = m_game.add_static("Vase", {200, 0});

    struct Case {
        const char* what;
        bool only_for_task_elements;
        bool with_list;
        const MaterialObj* obj;
        bool expected;
    };
    const Case cases[] = {
        {"no object", false, true, nullptr, false},
        {"any object when the skin allows all", false, false, other.get(), true},
        {"the awaited object", true, true, m_puzzle.get(), true},
        {"an object no element waits for", true, true, other.get(), false},
        {"no task list", true, false, m_puzzle.get(), false},
    };
    EXPECT_FALSE(m_game.game.task_list_wants_compound(*m_puzzle)) << "no task list";
    // The pass without a list has to come first, because the list is set on the game once and
    // stays there for the cases that need it.
    for (const bool with_list : {false, true}) {
        if (with_list)
            m_game.game.set_task_list(list, false);
        for (const Case& c : cases) {
            if (c.with_list != with_list)
                continue;
            // Set anew for each case, as the game and its settings are shared by the whole table.
            m_game.game.settings().allow_compound_set_part_only_for_task_elements = c.only_for_task_elements;
            EXPECT_EQ(c.expected, may_set_compound_part(c.obj)) << c.what;
        }
    }
    EXPECT_TRUE(m_game.game.task_list_wants_compound(*m_puzzle));
    EXPECT_FALSE(m_game.game.task_list_wants_compound(*other));
}

} // namespace
} // namespace korvo::game::logic
