/*
 * Checks the generator that turns some objects into differences between two pictures, along with
 * its marking check, stream form and registration. The fixture fills a small catalogue; a
 * generating test then seeds the random state, calls generate on a list of places, and reads back
 * result.objs and result.task_list. An object shown in both pictures leaves two records for its
 * place and a difference leaves one, so differences are recognised by counting windows per place.
 * Picks are random, so the main rules are repeated over 25 seeds.
 */
#include "game/logic/gen/gen_differences.h"
#include "support/random_guard.h"

#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;

class DifferencesGeneration : public ::testing::Test {
protected:
    // Cup, ball, brick and vase may become differences. Glass cannot be taken and coin is an item,
    // so both must stay in the two pictures. Box is the one kind with the key square. Adding a
    // plain kind here also changes what random filling can choose from.
    void SetUp() override
    {
        m.add("cup", {});
        m.add("ball", {});
        m.add("brick", {});
        m.add("vase", {});
        m.add("glass", {}, {.takeable = false});
        m.add("coin", {}, {.item = true});
        m.add("box", {"square"});
    }
    // Takes the object before the keys, the reverse of ModesCatalogue::place, because few places
    // here need keys.
    static Place place(int id, const char* obj = "", std::set<std::string> keys = {})
    {
        return ModesCatalogue::place(id, std::move(keys), obj);
    }
    ModesCatalogue m;
};

TEST_F(DifferencesGeneration, DifferencesStandInOnePictureAndTheRestInBoth)
{
    struct Case {
        const char* what;
        Places places;
        int num;
        float filling;
        float keep;
        int want_differences;
        int want_records;
        std::set<std::string> never_differences;
    };
    const Places marked{place(1, "cup"), place(2, "ball"), place(3, "brick"), place(4, "glass"), place(5, "coin"),
                        place(6)};
    // want_records adds one record per difference and two per object shown in both pictures. In
    // the first case cup, ball and brick are candidates and 2 are asked: 2 single records, 2 for
    // the candidate left over, 2 for glass and 2 for coin, 8 in all. With keep 0 the leftover
    // candidate goes and 6 remain. Asking 5 uses up all three candidates, so 3 + 2 + 2 = 7.
    const Case cases[] = {
        {"every candidate shown", marked, 2, 0, 100, 2, 2 + 2 + 2 + 2, {"glass", "coin"}},
        {"keeping none shows exactly the differences", marked, 2, 0, 0, 2, 2 + 2 + 2, {"glass", "coin"}},
        {"fewer candidates than asked", marked, 5, 0, 100, 3, 3 + 2 + 2, {"glass", "coin"}},
        {"random filling fills every place", {place(1), place(2), place(3), place(4)}, 2, 100, 100, 2, 2 + 2 + 2,
         {"glass", "coin"}},
        {"an unknown object is left out", {place(1, "ghost"), place(2, "cup")}, 1, 0, 100, 1, 1, {}},
        {"no places", {}, 3, 100, 100, 0, 0, {}},
    };
    for (const Case& c : cases) {
        NecessaryObjectsDifferences gen;
        gen.num = c.num;
        gen.output_group = 4;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            // Lives for one pass, so each seed starts its own sequence and a failure can be
            // repeated from the seed named in the message.
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, c.filling, c.keep);
            const std::string context = std::string(c.what) + ", seed " + std::to_string(seed);
            auto* list = dynamic_cast<TasksListDifferences*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << context;
            EXPECT_EQ(4, list->output_group_0_size()) << context;
            EXPECT_EQ(c.want_differences, list->num_left()) << context;
            EXPECT_EQ(c.want_records, static_cast<int>(result.objs.size())) << context;
            EXPECT_EQ("", m.placement_fault(c.places, result.objs, 2)) << context;

            // Groups the records by place: the set of windows tells a difference (one window) from
            // an object present in both.
            std::map<int, std::set<int>> windows;
            std::map<int, std::string> names;
            for (const ObjPlaceData& record : result.objs) {
                windows[ModesCatalogue::place_id(record)].insert(ModesCatalogue::window(record));
                names[ModesCatalogue::place_id(record)] = record.obj_name.str();
            }
            int single = 0;
            for (const auto& [id, in] : windows) {
                if (in.size() == 1) {
                    ++single;
                    EXPECT_TRUE(*in.begin() == 0 || *in.begin() == 1) << context << ", place " << id;
                    EXPECT_EQ(0u, c.never_differences.count(names[id])) << context << ": " << names[id];
                } else {
                    EXPECT_EQ((std::set<int>{0, 1}), in) << context << ", place " << id;
                }
            }
            // A task list counting more than the single-window places would leave the player
            // searching for a difference that does not exist.
            EXPECT_EQ(list->num_left(), single) << context << ": the task counts what the pictures hold";
        }
    }
}

TEST_F(DifferencesGeneration, BothPicturesGetDifferences)
{
    // Three of four marked objects become differences, and keep 0 drops the fourth. That matters:
    // an object left in both pictures would put 0 and 1 into seen by itself and hide a generator
    // that uses one picture only.
    NecessaryObjectsDifferences gen;
    gen.num = 3;
    const Places places{place(1, "cup"), place(2, "ball"), place(3, "brick"), place(4, "vase")};
    std::set<int> seen;
    for (std::uint32_t seed = 1; seed <= 25; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        GeneratedObjs result;
        gen.generate(result, m.catalogue, places, 0, 0);
        for (const ObjPlaceData& record : result.objs)
            seen.insert(ModesCatalogue::window(record));
    }
    EXPECT_EQ((std::set<int>{0, 1}), seen);
}

TEST_F(DifferencesGeneration, NegativeOrMissingCountAsksForNone)
{
    NecessaryObjectsDifferences gen;
    // The negative count must act as zero: no differences, and cup and ball each recorded twice.
    gen.num = -1; // "num" absent from the level description
    const Places places{place(1, "cup"), place(2, "ball")};
    korvo::test::LogCapture log;
    korvo::test::RandomStateGuard seeded(3);
    GeneratedObjs result;
    gen.generate(result, m.catalogue, places, 0, 100);
    auto* list = dynamic_cast<TasksListDifferences*>(result.task_list.get());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, list->num_left());
    EXPECT_EQ(4u, result.objs.size()) << "both objects in both pictures";
    EXPECT_TRUE(gen.check_marking(m.catalogue, places));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_list_elements_need() >= 0")) << log.text();
}

TEST_F(DifferencesGeneration, MarkingCheckCountsMarkedObjectsAndWhatFitsTheFreePlaces)
{
    struct Case {
        const char* what;
        Places places;
        int num;
        bool want;
    };
    // Marked candidates count first, then what the free places can take. One marked cup and two
    // free places satisfy 3, while in the last case both free places want the key square, which
    // only box has, so cup and one box give 2 of 3.
    const Case cases[] = {
        {"enough marked objects", {place(1, "cup"), place(2, "ball"), place(3, "brick")}, 2, true},
        {"more asked than places", {place(1, "cup"), place(2, "ball"), place(3)}, 5, false},
        {"free places make up the rest", {place(1, "cup"), place(2), place(3)}, 3, true},
        {"one kind cannot fill two places", {place(1, "cup"), place(2, "", {"square"}), place(3, "", {"square"})}, 3,
         false},
    };
    for (const Case& c : cases) {
        NecessaryObjectsDifferences gen;
        gen.num = c.num;
        EXPECT_EQ(c.want, gen.check_marking(m.catalogue, c.places)) << c.what;
    }
}

TEST(DifferencesGeneratorData, StreamFormAndRegistration)
{
    NecessaryObjectsDifferences gen;
    gen.num = 7;
    gen.output_group = 2;
    korvo::io::MemStream out;
    gen.save(out);
    // One byte, two four-byte integers and one more byte make 1 + 4 + 4 + 1 = 10.
    EXPECT_EQ(10u, out.str().size()) << "version, num, output_group, byte 0";
    korvo::io::MemStream in(out.str());
    NecessaryObjectsDifferences back;
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(7, back.num);
    EXPECT_EQ(2, back.output_group);
    // An empty catalogue is enough here, since this generator's data names no objects or keys that
    // would have to exist.
    EXPECT_TRUE(back.is_data_correct(ObjsDataManager(std::make_shared<ObjsDataManager::Data>())));

    install_differences_generator();
    auto made = make_generator(play_mode_search_differences, 0);
    EXPECT_NE(nullptr, dynamic_cast<NecessaryObjectsDifferences*>(made.get()));
}

} // namespace
