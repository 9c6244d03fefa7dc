// What one seed makes, pinned for every catalogue-driven mode but pairs (whose own test
// pins it): the records (kind@place, with the picture for differences) and a hash of
// the task list's saved bytes. A change that only makes generation faster must keep
// every line; one that changes the order of the draws changes them.
#include "game/logic/gen/gen_differences.h"
#include "support/random_guard.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/gen/gen_keys.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasks/task_element.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::Look;
using korvo::test::gen::ModesCatalogue;

std::string kind(int i)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "k%02d", i);
    return buffer;
}
std::string shape(int i) { return "s" + std::to_string(i % 4); }
std::string colour(int i) { return "c" + std::to_string(i % 3); }

// Forty kinds with a title each, the keys shape (i % 4) and colour (i % 3); the last
// six are two untakeable, two never placed at random and two inventory items, so the
// generators' filters have work. Every third place admits anything, the others ask
// for a shape; places 1, 6 and 11 carry scenery.
class SeededGeneration : public ::testing::Test {
protected:
    static constexpr int kinds = 40;
    static constexpr int place_count = 24;

    void SetUp() override
    {
        for (int i = 0; i < kinds; ++i) {
            Look look;
            look.takeable = i < 34 || i >= 36;
            look.randomable = i < 36 || i >= 38;
            look.item = i >= 38;
            m.add(kind(i), {shape(i), colour(i)}, look);
        }
        for (int p = 0; p < place_count; ++p) {
            // A place asks for the shape of its own number: place 5 wants s1 (5 % 4), which k01,
            // k05 and k25 carry, while place 6 has no keys and takes any kind.
            std::set<std::string> keys;
            if (p % 3 != 0)
                keys.insert(shape(p));
            places.push_back(ModesCatalogue::place(p, keys));
        }
        for (int j = 0; j < 3; ++j)
            mark(5 * j + 1, 20 + j);
    }
    // The scenery goes in without a look at the place's keys: place 1 asks for s1 but receives
    // k20, whose shape is s0.
    void mark(int place, int k) { places[static_cast<std::size_t>(place)].m_obj_creation_data.obj_name = Name(kind(k)); }

    // seed -> "k03@5 k07@2 ... | 1a2b3c4d", seeds 1 to 4.
    static std::vector<std::string> by_seed(const std::function<GeneratedObjs()>& generate, bool with_window)
    {
        std::vector<std::string> out;
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            const GeneratedObjs result = generate();
            std::string line;
            for (const ObjPlaceData& record : result.objs) {
                line += record.obj_name.str() + "@" + std::to_string(ModesCatalogue::place_id(record));
                // Without the picture, the two records of a kind shown in both would read the
                // same, such as k17@17/0 and k17@17/1.
                if (with_window)
                    line += "/" + std::to_string(ModesCatalogue::window(record));
                line += " ";
            }
            // FNV-1a over the saved bytes. A result without a task list keeps the start value and
            // prints 811c9dc5.
            std::uint32_t hash = 2166136261u;
            if (result.task_list) {
                korvo::io::MemStream bytes;
                result.task_list->save(bytes);
                for (char c : bytes.str()) {
                    // Plain char may be signed; without the cast a byte of 0x80 or more would be
                    // extended with ones and change the upper 24 bits of the hash as well.
                    hash ^= static_cast<unsigned char>(c);
                    hash *= 16777619u;
                }
            }
            char tail[16];
            std::snprintf(tail, sizeof tail, "| %08x", hash);
            out.push_back(line + tail);
        }
        return out;
    }

    ModesCatalogue m;
    Places places;
};

// Prints what was made in a form that pastes into the table.
std::string quoted(const std::vector<std::string>& lines)
{
    std::string out = "\n";
    for (const std::string& line : lines)
        out += "\"" + line + "\",\n";
    return out;
}

TEST_F(SeededGeneration, EveryModeMakesThePinnedLevelForEachSeed)
{
    NecessaryObjectsTitles titles;
    for (int j = 0; j < 5; ++j) {
        auto element = std::make_shared<TaskElementObjByTitle>();
        element->id = korvo::StrDup(kind(j));
        element->set_title_key("objs/" + kind(j));
        titles.task_elements.push_back(element);
    }
    titles.num = 4; // one titled object stays scenery or goes
    Places titles_places = places;
    // The titled objects go to places 2, 7, 12, 17 and 22, clear of the scenery at 1, 6 and 11.
    // They go into a copy, since keys and differences use the plain places.
    for (int j = 0; j < 5; ++j)
        titles_places[static_cast<std::size_t>(5 * j + 2)].m_obj_creation_data.obj_name = Name(kind(j));
    const korvo::game::logic::IndexedFlags taken(titles_places.size(), false);

    NecessaryObjectsKeys keys;
    // Group 0 asks for s0 and c0, which k00, k12, k24 and k36 carry; group 1 for s1 and c1,
    // carried by k01, k13, k25 and k37. k36 and k37 are never placed at random, so the first four
    // kinds of a keys row come from the other six.
    for (int g = 0; g < 2; ++g) {
        KeysGroup group;
        group.title_key = "groups/" + std::to_string(g);
        group.keys.add(shape(g));
        group.keys.add(colour(g));
        group.num = 2;
        keys.groups.push_back(group);
    }

    NecessaryObjectsImages images(0);
    for (int j = 10; j < 14; ++j)
        images.presentation_names.emplace_back(kind(j) + "_look");
    images.num = 4;
    Places images_places = places;
    // k10 already stands at place 3, and the four rows keep it there as k10@3 while the other
    // three pictures change place with the seed.
    images_places[3].m_obj_creation_data.obj_name = Name(kind(10));

    NecessaryObjectsDifferences differences;
    differences.num = 4;

    struct Case {
        const char* what;
        std::function<GeneratedObjs()> generate;
        bool with_window;
        std::vector<std::string> want;
    };
    // Each lambda makes a fresh result but uses one generator for the four seeds, so state left
    // behind by one call could show in the next row.
    const Case cases[] = {
        {"titles",
         [&] {
             // Four of the five titled objects come first in a row. Seeds 1 and 2 drop k02, seed 3
             // keeps it as the fifth record k02@12, and seed 4 drops k01.
             GeneratedObjs out;
             titles.generate(out, m.catalogue, titles_places, taken, 50.0f, 50.0f);
             return out;
         },
         false,
         {"k00@2 k01@7 k03@17 k04@22 k21@6 k20@1 k22@14 k28@8 k27@3 k08@21 | 9de64903",
          "k00@2 k01@7 k03@17 k04@22 k22@11 k20@1 k23@15 k18@14 k34@10 k08@8 | b0ca7e43",
          "k00@2 k01@7 k03@17 k04@22 k02@12 k22@11 k07@19 k24@16 k34@14 k27@23 | 725884a3",
          "k00@2 k02@12 k03@17 k04@22 k22@11 k21@6 k31@18 k19@23 k33@5 k12@4 | daaacf07"}},
        {"keys",
         [&] {
             // The hash is the same in the four rows: the seed changes kinds and places, but not
             // the saved task list.
             GeneratedObjs out;
             keys.generate(out, m.catalogue, places, 50.0f, 50.0f);
             return out;
         },
         false,
         {"k24@20 k00@0 k25@5 k01@18 k20@1 k21@6 k22@11 k08@15 | 27869613",
          "k00@0 k24@15 k01@9 k25@21 k28@4 k21@6 k26@10 k17@12 | 27869613",
          "k00@4 k24@3 k25@17 k01@21 k20@1 k35@18 k32@20 k16@15 | 27869613",
          "k00@9 k12@16 k25@0 k13@3 k20@1 k21@6 k14@22 k34@10 | 27869613"}},
        {"images",
         [&] {
             // The hash goes with the order of the first four kinds: seeds 1 and 2 both give k11,
             // k12, k10, k13 and 884008f2, while seeds 3 and 4 have another order and another
             // hash.
             GeneratedObjs out;
             images.generate(out, m.catalogue, images_places, 50.0f, 50.0f, false);
             return out;
         },
         false,
         {"k11@23 k12@20 k10@3 k13@5 k08@21 k34@2 k05@18 | 884008f2",
          "k11@0 k12@8 k10@3 k13@13 k22@11 k15@7 | 884008f2",
          "k10@3 k12@18 k13@21 k11@7 k23@19 k21@6 k35@12 | c9fc65e2",
          "k13@9 k12@20 k11@0 k10@3 k20@1 k06@14 | 10238ee0"}},
        {"differences",
         [&] {
             // Four records that stand in one picture only come first, as num asks, then kinds
             // that stand in both at the same place.
             GeneratedObjs out;
             differences.generate(out, m.catalogue, places, 60.0f, 50.0f);
             return out;
         },
         true,
         {"k32@9/1 k28@16/0 k05@12/1 k16@20/0 k17@17/0 k17@17/1 k22@11/0 k22@11/1 k34@3/0 k34@3/1 k35@23/0 k35@23/1 | 2e686845",
          "k20@1/1 k27@7/0 k26@12/1 k04@21/1 k17@17/0 k17@17/1 k05@5/0 k05@5/1 k14@9/0 k14@9/1 | 2e686845",
          "k26@10/0 k22@11/1 k08@16/0 k13@17/1 k31@7/0 k31@7/1 k16@8/0 k16@8/1 k20@1/0 k20@1/1 | 2e686845",
          "k28@16/1 k07@23/0 k32@9/1 k00@20/1 k20@1/0 k20@1/1 k22@11/0 k22@11/1 k29@12/0 k29@12/1 | 2e686845"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> made = by_seed(c.generate, c.with_window);
        // EXPECT rather than ASSERT lets the loop go on, so one run prints the new rows of each
        // mode that changed.
        EXPECT_EQ(c.want, made) << c.what << quoted(made);
    }
}

} // namespace
