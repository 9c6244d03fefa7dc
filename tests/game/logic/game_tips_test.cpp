// The rationing of tips: their price from the skin, the debug switch that keeps the
// progress full, and which element a random tip is for.
#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "data_access/config.h"
#include "support/random_guard.h"
#include "tasklist_support.h"

namespace {

using namespace korvo::game::logic;
using korvo::test::TaskListLevel;

// Installs a skin with the given values of one node and drops it (with the game's
// caches) again at the end of the test.
class SkinValues {
public:
    // The lambda holds its own copies of node and values, so the reader stays valid after the
    // constructor's arguments are gone.
    SkinValues(std::string node, std::map<std::string, float> values)
    {
        set_game_skin_reader([node, values](const std::string& n, const std::string& v) -> std::optional<float> {
            const auto it = values.find(v);
            // Another node or an unlisted value answers nullopt rather than 0, which keeps a
            // missing price distinct from a price of zero.
            if (n != node || it == values.end())
                return std::nullopt;
            return it->second;
        });
    }
    ~SkinValues() { set_game_skin_reader(nullptr); }
    // A copy's destructor would remove the reader while the other object still counts on it, so
    // copying is ruled out.
    SkinValues(const SkinValues&) = delete;
    SkinValues& operator=(const SkinValues&) = delete;
};

// A level whose one shown element asks for the cup.
struct OneCupShown {
    OneCupShown()
    {
        level.add_titled("cup", {10, 10});
        list->add_element(TaskListLevel::by_title("cup"));
        // The list already holds its element when the game receives it; the element is put into
        // output group 0 only afterwards, by its index.
        game().set_task_list(list, false);
        list->add_to_output_group(0, 0);
    }
    Game& game() { return level.g.game; }

    TaskListLevel level;
    std::shared_ptr<TaskListTitles> list = std::make_shared<TaskListTitles>();
};

TEST(TipPrices, LastPriceRepeatsAndNoPricesCostNothing)
{
    struct Case {
        const char* what;
        std::map<std::string, float> costs;
        std::uint32_t tips_used;
        std::int32_t price;
    };
    // A price list runs from cost0 up to the first missing number. With cost0 = 10 and cost2 = 30,
    // two used tips still cost 10, because the missing cost1 ends the list before cost2 is
    // reached.
    const Case cases[] = {
        {"first tip", {{"cost0", 100.0f}, {"cost1", 150.0f}}, 0, 100},
        {"second tip", {{"cost0", 100.0f}, {"cost1", 150.0f}}, 1, 150},
        {"every later tip", {{"cost0", 100.0f}, {"cost1", 150.0f}}, 7, 150},
        {"far beyond the list", {{"cost0", 100.0f}, {"cost1", 150.0f}}, std::numeric_limits<std::uint32_t>::max(), 150},
        {"fractions are cut", {{"cost0", 99.9f}}, 0, 99},
        {"a gap ends the list", {{"cost0", 10.0f}, {"cost2", 30.0f}}, 2, 10},
        {"no prices", {}, 0, 0},
        {"no prices, later tip", {}, 3, 0},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so each case's prices are removed before the next case installs
        // its own.
        SkinValues skin("menu/game/tips/buy", c.costs);
        EXPECT_EQ(c.price, Game::tip_price(c.tips_used)) << c.what;
    }
}

TEST(TipPrices, CurrentPriceFollowsTheTipsUsed)
{
    SkinValues skin("menu/game/tips/buy", {{"cost0", 100.0f}, {"cost1", 150.0f}});
    OneCupShown level;
    Game& game = level.game();
    EXPECT_EQ(100, game.tip_price_curr());
    // Only a full progress allows a tip, so it is filled first; otherwise the count of used tips
    // would stay 0 and the price at 100.
    game.set_tip_progress(1.0f);
    ASSERT_FALSE(game.use_tip_random().empty());
    EXPECT_EQ(150, game.tip_price_curr()) << "the price after one used tip";
}

TEST(Tips, InfiniteTipsKeepTheProgressButStillCount)
{
    korvo::engine::Config& config = korvo::engine::app_config();
    // The switch lives in the application's shared config. Both results are therefore kept in
    // variables and the switch is turned off again before anything is checked, so that later tests
    // ration tips as usual.
    config.set_bool("debug/@tips_infinity", true);
    config.sync_values();
    OneCupShown level;
    Game& game = level.game();
    game.set_tip_progress(1.0f);
    const bool first = !game.use_tip_random().empty();
    // The second tip is the telling one: without the switch the first would have taken the
    // progress to 0 and this one would come back empty.
    const bool second = !game.use_tip_random().empty();
    config.set_bool("debug/@tips_infinity", false);
    config.sync_values();
    EXPECT_TRUE(first && second) << "a full progress allows every tip";
    EXPECT_EQ(1.0f, game.tip_progress());
    EXPECT_EQ(2, game.tips_used());
}

TEST(Tips, AlmostFullProgressAllowsNoTip)
{
    OneCupShown level;
    Game& game = level.game();
    const auto& list = level.list;
    game.set_tip_progress(0.999f);
    EXPECT_TRUE(game.use_tip_random().empty());
    // A tip asked for a given element is held to the same full progress as a random one.
    EXPECT_TRUE(game.use_tip_for_element(*list->element_data(0)).empty());
    EXPECT_EQ(0, game.tips_used());
    // 0.999 + 0.5 would be 1.499, but the progress stops at 1, which is enough for a tip.
    game.add_tip_progress(0.5f);
    EXPECT_EQ(1.0f, game.tip_progress()) << "capped";
    EXPECT_FALSE(game.use_tip_random().empty());
}

TEST(Tips, RandomTipPrefersTheLowestBonusElement)
{
    TaskListLevel level;
    auto list = std::make_shared<TaskListTitles>();
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"}) {
        level.add_titled(name, {10, 10});
        list->add_element(TaskListLevel::by_title(name));
    }
    Game& game = level.g.game;
    game.set_task_list(list, false);
    // Group 0 holds the shown elements and group 1 the bonus ones. Index 1 is lower than both
    // bonus indices, so an answer of 3 proves that the bonus group goes first; 7 is added before 3
    // to prove that the lowest index wins, not the earliest added.
    list->add_to_output_group(0, 1);
    list->add_to_output_group(1, 7);
    list->add_to_output_group(1, 3);
    EXPECT_EQ(3, game.tip_random_index());
    list->remove_from_output_group(3);
    list->remove_from_output_group(7);
    EXPECT_EQ(1, game.tip_random_index()) << "without a bonus task the only shown element";
    list->remove_from_output_group(1);
    EXPECT_EQ(task_element_id_none, game.tip_random_index());
}

TEST(Tips, RandomTipGoesOnToAnElementSomethingCanComplete)
{
    // Elements named with a capital have no object in the scene: no tip can show them.
    struct Case {
        const char* what;
        std::vector<const char*> elements;
        // Both hold indices into elements.
        std::vector<std::uint32_t> bonus, shown;
        // The object the tip shows; "pick" for the first that has one from the first
        // choice on, in the listed order; empty for no tip at all.
        std::string shows;
        // Some of the seeds' first choices have no object (the case is about going on).
        bool first_choice_misses = false;
    };
    // In the second case bonus index 0 (Ghost) has no object, so index 3 (d) is shown although b
    // is available among the shown elements.
    const Case cases[] = {
        {"a bonus element without objects falls through to a shown one", {"Ghost", "b", "C"}, {0}, {1, 2}, "b"},
        {"the bonus group in ascending order before the shown ones", {"Ghost", "b", "C", "d"}, {3, 0}, {1, 2}, "d"},
        {"a pick without objects goes on to the next", {"A", "b", "C", "d", "E"}, {}, {0, 1, 2, 3, 4}, "pick", true},
        {"a pick with objects stays", {"a", "b", "c"}, {}, {0, 1, 2}, "pick"},
        {"nothing to show anywhere", {"A", "B", "C"}, {0}, {1, 2}, ""},
    };
    for (const Case& c : cases) {
        bool fell_through = false;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            // A fresh level for each seed starts the count of used tips at 0 again.
            TaskListLevel level;
            auto list = std::make_shared<TaskListTitles>();
            std::vector<const MaterialObj*> objs;
            float x = 10.0f;
            for (const char* name : c.elements) {
                const bool in_scene = std::islower(static_cast<unsigned char>(name[0]));
                // objs runs parallel to the elements, with null for one that has no object, so an
                // element's index also finds its object.
                objs.push_back(in_scene ? level.add_titled(name, {x, 10.0f}).get() : nullptr);
                list->add_element(TaskListLevel::by_title(name));
                x += 40.0f;
            }
            Game& game = level.g.game;
            game.set_task_list(list, false);
            for (std::uint32_t index : c.shown)
                list->add_to_output_group(0, index);
            for (std::uint32_t index : c.bonus)
                list->add_to_output_group(1, index);
            game.set_tip_progress(1.0f);

            int first = 0;
            {
                // Seeding here and again before use_tip_random with the same seed makes both start
                // from the same first choice, so it can be known beforehand.
                korvo::test::RandomStateGuard same(seed);
                first = game.tip_random_index();
            }
            const MaterialObj* want = nullptr;
            // The search wraps round the list. For A, b, C, d, E and a first choice of 4 (E), it
            // tries 4, then 0 (A), and stops at 1 (b). The first choice can index objs directly
            // because the "pick" cases show every element in order and have no bonus ones.
            if (c.shows == "pick") {
                const std::size_t n = c.shown.size();
                for (std::size_t k = 0; k < n && !want; ++k)
                    want = objs[(static_cast<std::size_t>(first) + k) % n];
                fell_through = fell_through || !objs[static_cast<std::size_t>(first)];
            } else {
                for (std::size_t i = 0; i < c.elements.size(); ++i)
                    if (c.shows == c.elements[i])
                        want = objs[i];
            }

            korvo::test::RandomStateGuard same(seed);
            const TipActions actions = game.use_tip_random();
            if (!want) {
                EXPECT_TRUE(actions.empty()) << c.what;
                EXPECT_EQ(1.0f, game.tip_progress()) << c.what << ": nothing shown, nothing spent";
                EXPECT_EQ(0, game.tips_used()) << c.what;
                // The checks below read the first action, which does not exist here.
                continue;
            }
            // Must be fatal, since front() on an empty list is undefined.
            ASSERT_EQ(1u, actions.size()) << c.what << ", seed " << seed;
            EXPECT_EQ(want, actions.front().first.get()) << c.what << ", seed " << seed << ", first choice " << first;
            EXPECT_EQ(0.0f, game.tip_progress()) << c.what;
            EXPECT_EQ(1, game.tips_used()) << c.what;
        }
        // If every seed happened to pick an element with an object, the case would pass without
        // ever going on to another one.
        if (c.first_choice_misses) {
            EXPECT_TRUE(fell_through) << c.what << ": some seed picks an element without objects";
        }
    }
}

} // namespace
