/*
 * Checks how a level's task list is drawn at random from elements that may wait for one another.
 * choose_task_elements() is run over many seeds and judged by what must hold in each draw: how
 * many entries come, and that nothing is drawn before what it waits for. TaskElementsChooser is
 * also stepped by hand, where each draw changes the offered list and so the indices for the next.
 * The result is a pair of parallel lists, the elements in the order drawn and a flag that tells
 * task-list entries from group members.
 */
#include "game/logic/gen/task_elements_chooser.h"
#include "support/random_guard.h"

#include "game/logic/tasks/task_element.h"
#include "game/logic/tasks/task_element_stats.h"
#include "k/random.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::StrDup;

// The names in groups are tags that several elements can share, read by the group-progress
// condition. They have nothing to do with the element that group() below makes, which holds a list
// of members.
TaskElementPtr title(const char* id, std::vector<const char*> groups = {})
{
    auto e = std::make_shared<TaskElementObjByTitle>();
    e->id = StrDup(id);
    e->set_title_key(std::string("objs/") + id);
    for (const char* g : groups)
        e->groups.insert(StrDup(g));
    return e;
}

// The condition holds once the other element's progress reaches the given value, and 1.0 asks for
// a complete one. The other is named by id, so it may be missing or come later in the list.
void after(const TaskElementPtr& element, const char* other, float progress = 1.0f)
{
    auto c = std::make_shared<ConditionByTaskElementProgress>();
    c->task_element_id = StrDup(other);
    c->progress = progress;
    element->availability_conditions.push_back(c);
}

void after_group(const TaskElementPtr& element, const char* group, float progress)
{
    auto c = std::make_shared<ConditionByTaskElementsGroupProgress>();
    c->group_id = StrDup(group);
    c->progress = progress;
    element->availability_conditions.push_back(c);
}

std::shared_ptr<TaskElementGroupElements> group(const char* id, std::vector<TaskElementPtr> members)
{
    auto g = std::make_shared<TaskElementGroupElements>();
    g->id = StrDup(id);
    g->elements = std::move(members);
    return g;
}

std::vector<std::string> ids(const TaskElements& elements)
{
    std::vector<std::string> out;
    for (const auto& e : elements)
        out.push_back(e ? e->id.str() : "null");
    return out;
}

int position_of(const TaskElementsSelection& s, const char* id)
{
    for (std::size_t i = 0; i < s.task_elements.size(); ++i)
        if (s.task_elements[i]->id == StrDup(id))
            return static_cast<int>(i);
    return -1;
}

// Every drawn element's conditions on other elements name elements drawn before it.
void expect_drawn_after_prerequisites(const TaskElementsSelection& s, std::uint32_t seed)
{
    for (std::size_t i = 0; i < s.task_elements.size(); ++i) {
        for (const auto& c : s.task_elements[i]->availability_conditions) {
            // Only conditions that ask for the full 1.0 of one element are checked; group
            // conditions fail the cast and are passed over. A prerequisite that was not drawn
            // gives -1 and fails too.
            const auto* p = dynamic_cast<const ConditionByTaskElementProgress*>(c.get());
            if (!p || p->progress != 1.0f)
                continue;
            const int before = position_of(s, p->task_element_id.c_str());
            EXPECT_TRUE(before >= 0 && before < static_cast<int>(i))
                << "seed " << seed << ": " << s.task_elements[i]->id << " drawn at " << i << " needs "
                << p->task_element_id << " (at " << before << ")";
        }
    }
}

TEST(TitlesChooser, DrawsTheCountOfTaskListEntriesAndMembersBesides)
{
    struct Case {
        const char* name;
        int count;
        std::size_t listed;  // expected task-list entries
        std::size_t members; // expected group members drawn
    };
    // -1u marks a row whose member count depends on the draw: with g among the two entries both
    // members come along, making 2, otherwise 0. It must be the same -1u in the check below, since
    // a std::size_t of all ones would differ where that type is 64 bits wide.
    const std::vector<Case> cases = {
        {"all elements", 4, 4, 2},
        {"fewer than there are", 2, 2, -1u},
        {"more than there are", 9, 4, 2},
        {"none", 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            auto g = group("g", {title("m1"), title("m2")});
            // Four entries count for the list, a, b, g and c; m1 and m2 come with g and use up
            // none of the count. Asking for 4 therefore gives six drawn elements.
            TaskElements elements = {title("a"), title("b"), g, title("c")};
            korvo::test::LogCapture log;
            const TaskElementsSelection s = choose_task_elements(elements, c.count);
            // The flags are read by the element's index below, so a difference in length stops the
            // test here.
            ASSERT_EQ(s.task_elements.size(), s.from_task_list.num_elements()) << c.name;
            EXPECT_EQ(c.listed, s.from_task_list.count(true)) << c.name << " seed " << seed;
            const bool group_drawn = position_of(s, "g") >= 0;
            const std::size_t members = s.from_task_list.count(false);
            if (c.members != -1u)
                EXPECT_EQ(c.members, members) << c.name << " seed " << seed;
            else
                EXPECT_EQ(group_drawn ? 2u : 0u, members) << c.name << " seed " << seed;
            // Members come after their group, and only members are unlisted.
            for (std::size_t i = 0; i < s.task_elements.size(); ++i) {
                const bool member = s.task_elements[i]->id.view()[0] == 'm';
                EXPECT_EQ(!member, s.from_task_list.get(i)) << c.name << " " << s.task_elements[i]->id;
                if (member) {
                    EXPECT_LT(position_of(s, "g"), static_cast<int>(i)) << c.name;
                }
            }
            // Only the request for 9 falls short, with 4 entries to give; asking for 0 and getting
            // 0 is not a shortage.
            const bool short_list = c.listed < static_cast<std::size_t>(c.count);
            EXPECT_EQ(short_list,
                      log.text().find("Не удалось выбрать нужное кол-во элементов для списка заданий") !=
                          std::string::npos)
                << c.name;
        }
    }
}

TEST(TitlesChooser, ConditionsDecideWhenAnElementMayBeDrawn)
{
    // b after a; c after b; d after half of group "G" (a and e carry it); f waits for
    // a take attempt (never blocks); x after a missing element; y and z wait for
    // each other.
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        auto a = title("a", {"G"});
        auto e = title("e", {"G"});
        auto b = title("b");
        after(b, "a");
        auto c = title("c");
        after(c, "b");
        auto d = title("d");
        // One of the two G elements is enough: 1 / 2 = 0.5.
        after_group(d, "G", 0.5f);
        auto f = title("f");
        auto take = std::make_shared<ConditionByTakeObjAttempt>();
        take->obj_data_id = StrDup("cup");
        f->availability_conditions.push_back(take);
        auto x = title("x");
        after(x, "missing");
        auto y = title("y");
        after(y, "z");
        auto z = title("z");
        after(z, "y");
        // c and b stand before what they wait for, so drawing in list order would break the
        // conditions.
        TaskElements elements = {c, b, a, d, e, f, x, y, z};

        korvo::test::LogCapture log;
        // All nine are asked for and six can be had; x, y and z never become available.
        const TaskElementsSelection s = choose_task_elements(elements, static_cast<int>(elements.size()));
        std::vector<std::string> drawn = ids(s.task_elements);
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f"}), drawn) << "seed " << seed;
        expect_drawn_after_prerequisites(s, seed);
        const int first_of_group = std::min(position_of(s, "a"), position_of(s, "e"));
        EXPECT_LT(first_of_group, position_of(s, "d")) << "seed " << seed << ": d needs half of G";
        EXPECT_NE(std::string::npos, log.text().find("Не удалось выбрать нужное кол-во элементов для списка заданий"))
            << "the unreachable and cyclic elements leave the list short";

        // With a count of 1 only one entry is drawn, and b or c only when their
        // prerequisite is in: with a single entry they never are.
        korvo::srand(seed); // the guard above puts the generator back
        const TaskElementsSelection one = choose_task_elements(elements, 1);
        ASSERT_EQ(1u, one.task_elements.size()) << "seed " << seed;
        const std::string only = one.task_elements[0]->id.str();
        // d is out as well: with neither a nor e drawn, G's progress is below one half.
        EXPECT_TRUE(only == "a" || only == "e" || only == "f") << "seed " << seed << " drew " << only;
    }
}

TEST(TitlesChooser, GroupProgressFollowsItsDrawnMembers)
{
    auto m1 = title("m1");
    auto m2 = title("m2");
    auto g = group("g", {m1, m2});
    auto empty = group("empty", {});
    auto waits = title("waits");
    after(waits, "empty");
    TaskElementsChooser chooser({g, empty, waits}, 3);
    // "waits" needs "empty", which is not drawn yet.
    EXPECT_EQ((std::vector<std::string>{"empty", "g"}), ids(chooser.available_elements()))
        << "newly available elements are appended from the last to the first";

    // The index refers to the list just checked, {empty, g}. Drawing g makes its members
    // available, and they stand before the task-list entries, so empty moves from 0 to 2.
    chooser.select_element(1); // g
    EXPECT_EQ(0.0f, chooser.group_progress(*g));
    EXPECT_EQ((std::vector<std::string>{"m2", "m1", "empty"}), ids(chooser.available_elements()));
    chooser.select_element(0); // m2
    // m2 is drawn and m1 is not: 1 / 2 = 0.5, the same figure that the element's own stats hold.
    EXPECT_EQ(0.5f, chooser.group_progress(*g));
    EXPECT_EQ(0.5f, chooser.task_element_progress(g.get()).second->progress);
    EXPECT_FALSE(chooser.task_element_progress(g.get()).second->completed());

    // A group without members is complete once drawn, so a condition on it holds.
    const TaskElements& now = chooser.available_elements();
    // The position is looked up before the draw and used once, as it no longer applies after the
    // list has changed.
    const auto at = std::find(now.begin(), now.end(), empty) - now.begin();
    chooser.select_element(static_cast<std::size_t>(at));
    EXPECT_TRUE(chooser.task_element_progress(empty.get()).second->completed());
    const std::vector<std::string> then = ids(chooser.available_elements());
    EXPECT_NE(then.end(), std::find(then.begin(), then.end(), "waits")) << "waits is offered once empty is drawn";

    chooser.select_all_available(); // m1 and waits
    EXPECT_TRUE(chooser.task_element_progress(g.get()).second->completed());
    EXPECT_TRUE(chooser.available_elements().empty());
    const TaskElementsSelection s = chooser.selection();
    EXPECT_EQ((std::vector<std::string>{"g", "m2", "empty", "m1", "waits"}), ids(s.task_elements));
    // g, empty and waits are the entries; the unlisted members m2 and m1 are at 1 and 3.
    EXPECT_EQ(3u, s.from_task_list.count(true));
    EXPECT_FALSE(s.from_task_list.get(1));
    EXPECT_FALSE(s.from_task_list.get(3));
}

TEST(TitlesChooser, GroupElementsAnswerInReverseListOrder)
{
    auto a = title("a", {"G"});
    auto b = title("b");
    auto c = title("c", {"G", "H"});
    TaskElementsChooser chooser({a, b, c}, 3);
    EXPECT_EQ((std::vector<std::string>{"c", "a"}), ids(chooser.group_elements(StrDup("G"))));
    EXPECT_TRUE(chooser.group_elements(StrDup("none")).empty());
    EXPECT_FALSE(chooser.task_element_progress(b.get()).first) << "not drawn yet";

    korvo::test::LogCapture log;
    // Three elements are on offer, so 7 is out of range: it is logged and nothing is drawn.
    chooser.select_element(7);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: element_index < m_elements_avail[from_task_list].size()"));
    EXPECT_EQ(0u, chooser.task_list_drawn());
}

} // namespace
