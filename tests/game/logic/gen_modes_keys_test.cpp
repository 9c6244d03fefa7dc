/*
 * Checks the generator that asks for numbers of objects carrying given keys, one task per group.
 * Groups are served in order from the same marked objects and free places, so what an earlier
 * group takes can leave a later one short. The tests pass groups and places to generate and
 * compare the counts in the resulting task list with the objects placed. They also hold
 * check_marking to the outcome of many seeded draws, and check how groups are read from XML and
 * from a stream, damaged data included.
 */
#include "game/logic/gen/gen_keys.h"
#include "support/random_guard.h"

#include "game/logic/level/record_io.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;
namespace rec = korvo::game::logic::rec;

// Objects of the group the list asks for; 0 for a group it does not have.
std::int32_t group_count(const TasksListGroups& list, const std::string& title)
{
    // Looks the group up with find, so asking for a missing title does not add it, and a group
    // that was left out reads the same as one with a count of 0.
    auto it = list.groups().find(title);
    return it == list.groups().end() ? 0 : it->second.num;
}

// Stores num unchecked, which lets a test build a group with a negative count.
KeysGroup group(const std::string& title, std::set<std::string> keys, int num)
{
    KeysGroup g;
    g.title_key = title;
    g.num = num;
    for (const auto& k : keys)
        g.keys.add(k);
    return g;
}

class KeysGeneration : public ::testing::Test {
protected:
    // The key sets overlap on purpose. Cup and ball carry both red and round, so the two groups
    // compete for them, while brick and apple are red only. Ball is the only kind with soft, and
    // box the only one with square, so a place with one of those keys leaves no choice.
    void SetUp() override
    {
        m.add("cup", {"red", "round"});
        m.add("ball", {"red", "round", "soft"});
        m.add("brick", {"red"});
        m.add("apple", {"red"});
        m.add("glass", {"round"}, {.takeable = false});
        // The only carrier of gold, but an item, so it can serve no group.
        m.add("coin", {"red", "round", "gold"}, {.item = true});
        m.add("statue", {"stone"}, {.randomable = false});
        // Not randomable, so it takes part only where it is marked. It carries stone and red,
        // which tests that one object is not counted for two groups.
        m.add("idol", {"stone", "red"}, {.randomable = false});
        m.add("box", {"square"});
    }
    static Place place(int id, std::set<std::string> keys, const char* obj = "", bool everpresent = false)
    {
        return ModesCatalogue::place(id, std::move(keys), obj, everpresent);
    }
    ModesCatalogue m;
};

TEST_F(KeysGeneration, PlacesWhatEachGroupAsksOnPlacesThatAdmitIt)
{
    struct Case {
        const char* what;
        Places places;
        std::vector<KeysGroup> groups;
        float filling;
        float keep;
        // Counts the task list should hold, which can be lower than the group's num. With two red
        // places, a square one and 5 red objects asked, the count is 2, because box, the only kind
        // for the square place, is not red.
        std::map<std::string, int> want_counts;
        int want_objs;
        std::multiset<std::string> want_names; // checked when not empty
        bool distinct_names = false;
        // Tells whether the groups can be served in full, independent of filling and keep.
        bool check_marking;
    };
    // In the distinct case four red places meet four usable red kinds, cup, ball, brick and apple,
    // so each must appear once. With filling 100, only glass and box lack the key red and may be
    // fillers; with one red task object that makes 3 objects on five places. In the idol case
    // stone uses up idol, and the square place cannot take a red object, so red gets 0.
    const Case cases[] = {
        {"empty places serve two groups",
         {place(1, {"red"}), place(2, {"red"}), place(3, {"round"}), place(4, {}), place(5, {"square"})},
         {group("t/red", {"red"}, 2), group("t/round", {"round"}, 1)}, 0, 100, {{"t/red", 2}, {"t/round", 1}}, 3,
         {}, false, true},
        {"a marked object that fits is used before an empty place",
         {place(1, {"red"}, "brick"), place(2, {"red"}), place(3, {})}, {group("t/red", {"red"}, 1)}, 0, 100,
         {{"t/red", 1}}, 1, {"brick"}, false, true},
        {"more asked than places gives what fits",
         {place(1, {"red"}), place(2, {"red"}), place(3, {"square"})}, {group("t/red", {"red"}, 5)}, 0, 100,
         {{"t/red", 2}}, 2, {}, false, false},
        {"only a marked non-randomable object carries the keys",
         {place(1, {}, "statue"), place(2, {})}, {group("t/stone", {"stone"}, 2)}, 0, 100, {{"t/stone", 1}}, 1,
         {"statue"}, false, false},
        {"every kind once before any kind twice",
         {place(1, {"red"}), place(2, {"red"}), place(3, {"red"}), place(4, {"red"})},
         {group("t/red", {"red"}, 4)}, 0, 100, {{"t/red", 4}}, 4, {}, true, true},
        {"full filling uses each filler once and never one with a group's keys",
         {place(1, {"red"}), place(2, {}), place(3, {}), place(4, {"square"}), place(5, {"round"})},
         {group("t/red", {"red"}, 1)}, 100, 100, {{"t/red", 1}}, 3, {}, true, true},
        {"keeping none drops the scenery but not the task",
         {place(1, {"red"}, "brick"), place(2, {"square"}, "box"), place(3, {"red"})},
         {group("t/red", {"red"}, 1)}, 0, 0, {{"t/red", 1}}, 1, {"brick"}, false, true},
        {"a marked object that is no candidate counts for one group only",
         {place(1, {}, "idol"), place(2, {"square"})}, {group("t/stone", {"stone"}, 1), group("t/red", {"red"}, 1)},
         0, 100, {{"t/stone", 1}, {"t/red", 0}}, 1, {"idol"}, false, false},
        {"keeping all keeps marked scenery",
         {place(1, {"red"}, "brick"), place(2, {"square"}, "box"), place(3, {"red"})},
         {group("t/red", {"red"}, 1)}, 0, 100, {{"t/red", 1}}, 2, {"brick", "box"}, false, true},
    };
    for (const Case& c : cases) {
        NecessaryObjectsKeys gen;
        gen.output_group = 3;
        gen.groups = c.groups;
        // Needs no seed and is asked once per case: the answer concerns the marking and not a
        // particular draw.
        EXPECT_EQ(c.check_marking, gen.check_marking(m.catalogue, c.places)) << c.what;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, c.filling, c.keep);
            const std::string context = std::string(c.what) + ", seed " + std::to_string(seed);
            // The cast gives null for another kind of task list, and the assertion stops the test
            // before the pointer is used.
            auto* list = dynamic_cast<TasksListGroups*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << context;
            EXPECT_EQ(3, list->output_group_0_size()) << context;
            for (const auto& [title, count] : c.want_counts)
                EXPECT_EQ(count, group_count(*list, title)) << context << ", group " << title;
            EXPECT_EQ("", m.placement_fault(c.places, result.objs)) << context;
            EXPECT_EQ(c.want_objs, static_cast<int>(result.objs.size())) << context;
            const auto names = m.names(result.objs);
            if (!c.want_names.empty()) {
                // The comparison is on a multiset, so a kind placed twice differs from one placed
                // once.
                EXPECT_EQ(c.want_names, names) << context;
            }
            // A set drops repeated names, so equal sizes mean that no kind was placed twice.
            if (c.distinct_names) {
                EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size()) << context;
            }
            // The task can be completed: each group has at least as many carriers as it counts.
            for (const KeysGroup& g : c.groups) {
                int carriers = 0;
                for (const auto& record : result.objs)
                    carriers += is_any_state_contain_keys(m.catalogue, record.obj_name, g.keys) ? 1 : 0;
                // At most, not equal: scenery may carry the group's keys as well, so there can be
                // more carriers than the task counts.
                EXPECT_LE(group_count(*list, g.title_key), carriers) << context << ", group " << g.title_key;
            }
        }
    }
}

// Every group draws among all the marked objects that carry its keys, also those that
// carry a later group's keys while objects of its own alone are there too.
TEST_F(KeysGeneration, AGroupDrawsAmongAllItsMarkedObjects)
{
    NecessaryObjectsKeys gen;
    gen.groups = {group("t/red", {"red"}, 1), group("t/round", {"round"}, 1)};
    // Both places are taken, so whatever red leaves over is all that round can use.
    const Places places{place(1, {}, "cup"), place(2, {}, "brick")};
    std::set<int> round_counts;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        GeneratedObjs result;
        gen.generate(result, m.catalogue, places, 0, 100);
        auto* list = dynamic_cast<TasksListGroups*>(result.task_list.get());
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(1, group_count(*list, "t/red")) << "seed " << seed;
        // With keep 100 the object not drawn for red stays, so both names appear in every draw and
        // only the round count varies.
        EXPECT_EQ((std::multiset<std::string>{"cup", "brick"}), m.names(result.objs)) << "seed " << seed;
        round_counts.insert(group_count(*list, "t/round"));
    }
    // The red group took the cup in some draws (nothing is left for round) and the
    // brick in others (the cup serves round).
    EXPECT_EQ((std::set<int>{0, 1}), round_counts);
}

// The marking check answers whether the generator can serve every group: true for a
// marking some draw serves in full (so always for one every draw serves), false for
// one no draw serves.
TEST_F(KeysGeneration, MarkingCheckAgreesWithWhatTheGeneratorServes)
{
    // Sorts the cases by how many draws serve all groups in full: none, some or all of them.
    enum Served { never, sometimes, always };
    struct Case {
        const char* what;
        Places places;
        std::vector<KeysGroup> groups;
        Served served;
    };
    // Follow the groups in order. With cup and ball marked and red asking 1, one is left for round
    // whichever is drawn; with red asking 2, none is. In the last case, red drawing brick and cup
    // leaves ball for round, and the soft place takes a second ball. If red draws cup and ball,
    // round has only the soft place and reaches 1 of 2, so the case succeeds sometimes.
    const Case cases[] = {
        {"two marked objects serve both groups, one each",
         {place(1, {}, "cup"), place(2, {}, "ball")},
         {group("t/red", {"red"}, 1), group("t/round", {"round"}, 1)}, always},
        {"the first group takes every marked object it can",
         {place(1, {}, "cup"), place(2, {}, "ball")},
         {group("t/red", {"red"}, 2), group("t/round", {"round"}, 1)}, never},
        {"the first group may draw the object the second needs",
         {place(1, {}, "cup"), place(2, {}, "brick")},
         {group("t/red", {"red"}, 1), group("t/round", {"round"}, 1)}, sometimes},
        {"an object fills two places once no other has a free one",
         {place(1, {"red"}), place(2, {"soft"}), place(3, {"soft"})},
         {group("t/red", {"red"}, 3)}, always},
        {"missing objects of two groups need distinct places",
         {place(1, {"red", "round"})},
         {group("t/red", {"red"}, 1), group("t/round", {"round"}, 1)}, never},
        {"the second group takes the place the first left",
         {place(1, {"red"}), place(2, {"round"})},
         {group("t/red", {"red"}, 1), group("t/round", {"round"}, 1)}, always},
        {"marked objects first, the rest on empty places",
         {place(1, {}, "cup"), place(2, {"soft"}), place(3, {}, "brick")},
         {group("t/round", {"round"}, 2), group("t/red", {"red"}, 2)}, never},
        {"a marked object drawn for no group leaves room for the next",
         {place(1, {}, "cup"), place(2, {}, "ball"), place(3, {}, "brick"), place(4, {"soft"})},
         {group("t/red", {"red"}, 2), group("t/round", {"round"}, 2)}, sometimes},
    };
    for (const Case& c : cases) {
        NecessaryObjectsKeys gen;
        gen.groups = c.groups;
        int full = 0;
        // Enough draws for both outcomes of a sometimes case to turn up. With fewer, such a case
        // could look like always or never.
        const int runs = 60;
        for (std::uint32_t seed = 1; seed <= runs; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, 0, 100);
            auto* list = dynamic_cast<TasksListGroups*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << c.what;
            bool all = true;
            // Full service means the exact number for every group; one group falling short makes
            // the whole draw count as not served.
            for (const KeysGroup& g : c.groups)
                all = all && group_count(*list, g.title_key) == g.num;
            full += all ? 1 : 0;
        }
        // 60 of 60 reads as always, 0 as never, and anything between as sometimes.
        const Served seen = full == runs ? always : full == 0 ? never : sometimes;
        EXPECT_EQ(c.served, seen) << c.what << ": " << full << " of " << runs << " draws served in full";
        // One successful draw is enough for the check to answer true, so sometimes and always
        // expect the same.
        EXPECT_EQ(c.served != never, gen.check_marking(m.catalogue, c.places)) << c.what;
    }
}

TEST_F(KeysGeneration, TheSameSeedGivesTheSameLevel)
{
    NecessaryObjectsKeys gen;
    gen.groups = {group("t/red", {"red"}, 2)};
    const Places places{place(1, {"red"}), place(2, {}), place(3, {}), place(4, {"round"}), place(5, {})};
    // The guard is created inside the lambda, so both runs begin from seed 77. Created outside,
    // the second run would go on from the state the first one left.
    auto run = [&] {
        korvo::test::RandomStateGuard seeded(77);
        GeneratedObjs result;
        gen.generate(result, m.catalogue, places, 60, 50);
        return result.objs;
    };
    EXPECT_EQ(run(), run());
}

TEST_F(KeysGeneration, NegativeCountsAskForNothingAndAreLogged)
{
    NecessaryObjectsKeys gen;
    // The negative count is treated as 0, so the marked brick is not taken for the task and place
    // 2 stays empty.
    gen.groups = {group("t/red", {"red"}, -1)};
    const Places places{place(1, {"red"}, "brick"), place(2, {"red"})};
    // Installed before generate so that the complaint about the count is caught.
    korvo::test::LogCapture log;
    korvo::test::RandomStateGuard seeded(5);
    GeneratedObjs result;
    gen.generate(result, m.catalogue, places, 0, 100);
    auto* list = dynamic_cast<TasksListGroups*>(result.task_list.get());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, group_count(*list, "t/red"));
    EXPECT_EQ(std::multiset<std::string>{"brick"}, m.names(result.objs)) << "the marked object stays as scenery";
    EXPECT_TRUE(gen.check_marking(m.catalogue, places)) << "nothing asked is always possible";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: group.num >= 0")) << log.text();
}

TEST_F(KeysGeneration, DataIsCorrectWhenSomeNonItemCarriesEveryGroupsKeys)
{
    struct Case {
        const char* what;
        std::vector<KeysGroup> groups;
        bool want;
    };
    // Randomable plays no part here: statue is enough for stone. In the third case red has
    // carriers, but gold is found on coin alone, and that one group makes the data wrong.
    const Case cases[] = {
        {"no groups", {}, true},
        {"a non-randomable carrier is enough", {group("t", {"stone"}, 1)}, true},
        {"only an item carries the keys", {group("t", {"red"}, 1), group("t", {"gold"}, 1)}, false},
        {"nothing carries the keys", {group("t", {"plastic"}, 1)}, false},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so a message from one case cannot satisfy the next.
        korvo::test::LogCapture log;
        NecessaryObjectsKeys gen;
        gen.groups = c.groups;
        EXPECT_EQ(c.want, gen.is_data_correct(m.catalogue)) << c.what;
        // Ties the message to the result: it must appear when the data is wrong and must be absent
        // when it is right.
        EXPECT_EQ(!c.want, log.text().find("Не найден объект c item = false и keys = ") != std::string::npos)
            << c.what;
    }
}

// Turns groups into text so that a failed comparison prints readable values. Each key is followed
// by a comma: two keys give "t/two 3 round,soft," and a group without keys ends in a space, as in
// "t/m 4 ".
std::vector<std::string> describe(const std::vector<KeysGroup>& groups)
{
    std::vector<std::string> out;
    for (const KeysGroup& g : groups) {
        std::string keys;
        for (const auto& k : g.keys.keys())
            keys += k + ",";
        out.push_back(g.title_key + " " + std::to_string(g.num) + " " + keys);
    }
    return out;
}

TEST(KeysGeneratorData, ReadsGroupsFromTheLevelAndKeepsThemThroughAStream)
{
    korvo::test::TempDir dir;
    // Each child tests one reading rule. A group lacking title_key or num is skipped, and another
    // tag is ignored. The num 3x is read as 3, its leading digits, and key3 is lost because key2
    // is absent.
    dir.write_file("level.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                   "<necessary_objects output_group=\"2\">"
                   "<group title_key=\"t/red\" num=\"2\" key0=\"red\"/>"
                   "<group num=\"1\" key0=\"x\"/>"
                   "<group title_key=\"t/none\" key0=\"x\"/>"
                   "<other title_key=\"t/other\" num=\"1\"/>"
                   "<group title_key=\"t/two\" num=\"3x\" key0=\"round\" key1=\"soft\" key3=\"gap\"/>"
                   "</necessary_objects></play_params></level></root>\n");
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load((dir / "level.xml").string()));
    NecessaryObjectsKeys gen;
    // Put in beforehand to show that loading replaces the groups instead of adding to them.
    gen.groups = {group("stale", {"x"}, 1)};
    gen.load_xml(document, "root/level/play_params/necessary_objects");
    EXPECT_EQ(-1, gen.num) << "no num on the node";
    EXPECT_EQ(2, gen.output_group);
    const std::vector<std::string> want{"t/red 2 red,", "t/two 3 round,soft,"};
    EXPECT_EQ(want, describe(gen.groups)) << "groups without title or num and other children are skipped";

    korvo::io::MemStream out;
    gen.save(out);
    korvo::io::MemStream in(out.str());
    NecessaryObjectsKeys back;
    back.load(in);
    EXPECT_FALSE(in.fail());
    // The -1 for a missing num must survive the stream as well, so the field has to keep its sign.
    EXPECT_EQ(-1, back.num);
    EXPECT_EQ(2, back.output_group);
    EXPECT_EQ(want, describe(back.groups));

    // The -2 marker before the real group count, and a count the bytes cannot hold.
    korvo::io::MemStream marked;
    // The calls must follow the order in which load reads. The first four write the same ten-byte
    // head as the other generators: a byte, num 5, output_group 1 and a byte.
    rec::put_u8(marked, 0);
    rec::put_i32(marked, 5);
    rec::put_i32(marked, 1);
    rec::put_u8(marked, 0);
    // A negative number where the group count is expected announces that the count follows, here
    // 1. A plain count without the marker is accepted too, as the next stream shows.
    rec::put_i32(marked, -2);
    rec::put_i32(marked, 1);
    rec::put_u8(marked, 0);
    rec::put_string(marked, "t/m");
    rec::put_i32(marked, 4);
    rec::put_u8(marked, 0);
    // The number of keys: zero, so the group ends here and its description has nothing after the
    // num.
    rec::put_i32(marked, 0);
    korvo::io::MemStream marked_in(marked.str());
    NecessaryObjectsKeys from_marked;
    from_marked.load(marked_in);
    EXPECT_EQ(std::vector<std::string>{"t/m 4 "}, describe(from_marked.groups));

    korvo::io::MemStream huge;
    rec::put_u8(huge, 0);
    rec::put_i32(huge, 0);
    rec::put_i32(huge, 0);
    rec::put_u8(huge, 0);
    // Claims 1073741824 groups and then ends. load has to notice that the remaining bytes cannot
    // hold them, instead of reserving memory for the claimed count.
    rec::put_i32(huge, 1 << 30);
    korvo::io::MemStream huge_in(huge.str());
    korvo::test::LogCapture log;
    NecessaryObjectsKeys none;
    none.load(huge_in);
    // The failure is reported through the stream's state, and no partly read group is left behind.
    EXPECT_TRUE(huge_in.fail());
    EXPECT_TRUE(none.groups.empty());

    EXPECT_THROW(gen.save_xml(document, "root/level/play_params/necessary_objects"), korvo::Exception);
}

TEST(KeysGeneratorData, IsMadeByItsPlayMode)
{
    // Registers the generator before it is requested by play mode; the cast then confirms which
    // type the mode produces.
    install_keys_generator();
    auto made = make_generator(play_mode_by_keys, 0);
    EXPECT_NE(nullptr, dynamic_cast<NecessaryObjectsKeys*>(made.get()));
}

} // namespace
