/*
 * Checks the generator that lays out levels whose objects are found in pairs, from the choice of
 * titles to the filling of the places left over. A small fixture catalogue serves hand-written
 * cases and pinned results, while random catalogues are run through both the generator and a
 * second, plainer implementation. Both draw from one shared random state, so a guard sets the seed
 * before each generate call, and the two agree only if they make their draws in the same order.
 * The later tests cover a negative count, the marking and data checks, and reading the settings
 * from XML and back through a stream.
 */
#include "game/logic/gen/gen_pairs.h"

#include "k/io/stream.h"
#include "k/random.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/random_guard.h"
#include "support/temp_dir.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
using korvo::test::gen::ModesCatalogue;

class PairsGeneration : public ::testing::Test {
protected:
    void SetUp() override
    {
        // cup and cup_b share a title and have no keys, so they can form a pair of two different
        // kinds on the same places.
        m.add("cup", {}, {.title = "objs/cup"});
        m.add("cup_b", {}, {.title = "objs/cup"});
        m.add("ball", {});
        // The vases share a title but differ in keys: the pinned results below put vase on blue
        // places, vase_red on red ones, and either on places without keys.
        m.add("vase", {"blue"}, {.title = "objs/vase"});
        m.add("vase_red", {"red"}, {.title = "objs/vase"});
        // An item does not count as an object for a title, which the data check at the end relies
        // on, but it can still turn up in the random filling.
        m.add("coin", {}, {.item = true});
    }
    static Place place(int id, const char* obj = "") { return ModesCatalogue::place(id, {}, obj); }
    // Ids run from 1 to n, and n = 0 gives an empty list.
    static Places empty_places(int n)
    {
        Places out;
        for (int i = 1; i <= n; ++i)
            out.push_back(place(i));
        return out;
    }
    ModesCatalogue m;
};

TEST_F(PairsGeneration, EveryPairHasTwoObjectsOnPlaces)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        std::vector<std::string> keys;
        int num;
        Places places;
        int want_pairs;
        int want_objs;
        std::multiset<std::string> want_names; // checked when not empty
        bool short_logged;
    };
    // In the third case one pair takes two of the three places and the last place cannot hold a
    // pair, so 1 pair and 2 objects come out of 3 asked and the shortage is logged.
    const Case cases[] = {
        {"titles from the list", pairs_task_mode_titles, {"objs/cup", "objs/ball", "objs/vase"}, 2, empty_places(6), 2,
         4, {}, false},
        {"a marked pair is used as it stands", pairs_task_mode_titles, {"objs/ball"}, 1,
         {place(1, "ball"), place(2, "ball"), place(3), place(4)}, 1, 2, {"ball", "ball"}, false},
        {"more asked than places", pairs_task_mode_titles, {"objs/cup", "objs/ball", "objs/vase"}, 3,
         empty_places(3), 1, 2, {}, true},
        {"pairs by count", pairs_task_mode_num, {}, 2, empty_places(6), 2, 4, {}, false},
    };
    for (const Case& c : cases) {
        NecessaryObjectsPairs gen(c.mode);
        gen.num = c.num;
        gen.output_group = 6;
        gen.title_keys = c.keys;
        for (std::uint32_t seed = 1; seed <= 25; ++seed) {
            korvo::test::LogCapture log;
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            // Filling 0 adds no objects after the pairs, which is why the wanted object count is
            // exactly twice the pair count.
            gen.generate(result, m.catalogue, c.places, 0, 100, false);
            const std::string context = std::string(c.what) + ", seed " + std::to_string(seed);
            auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
            // Stops the test here, since the checks below dereference list.
            ASSERT_NE(nullptr, list) << context;
            EXPECT_EQ(6, list->output_group_0_size()) << context;
            EXPECT_EQ(c.mode, list->task_mode()) << context;
            EXPECT_EQ(c.want_pairs, list->pairs_left()) << context;
            EXPECT_EQ(c.want_objs, static_cast<int>(result.objs.size())) << context;
            EXPECT_EQ("", m.placement_fault(c.places, result.objs)) << context;
            if (!c.want_names.empty()) {
                EXPECT_EQ(c.want_names, m.names(result.objs)) << context;
            }
            std::set<std::string> titles;
            for (const std::string& title : list->titles()) {
                // Titles repeat only in the count mode, where a kind stays available after it has
                // made a pair.
                if (c.mode == pairs_task_mode_titles) {
                    EXPECT_TRUE(titles.insert(title).second) << context << ": two pairs titled " << title;
                }
                int showing = 0;
                for (const ObjPlaceData& record : result.objs)
                    showing += is_any_state_contain_title_key(m.catalogue, record.obj_name, title) ? 1 : 0;
                // A lower bound rather than an equality: when two pairs share a title in the count
                // mode, four objects show it.
                EXPECT_LE(2, showing) << context << ": objects titled " << title;
            }
            // Compares presence with the flag, so the message must also be absent in the cases
            // that get all their pairs.
            EXPECT_EQ(c.short_logged,
                      log.text().find("В задание не попало задаваемое число предметов") != std::string::npos)
                << context;
        }
    }
}

// What one seed makes, pinned: the records (kind@place) and the pair titles. The
// cases reach every way a pair is found: two marked objects of a group, one marked
// object and a fitting empty place, empty places of several key sets, and the random
// filling after the pairs. Kinds sharing a title are left out of the titles mode, so
// the catalogue's order of kinds cannot change the result.
TEST_F(PairsGeneration, TheSameSeedGivesTheSameLevel)
{
    auto keyed = [](int id, std::set<std::string> keys, const char* obj = "") {
        return ModesCatalogue::place(id, std::move(keys), obj);
    };
    // Places 1, 3, 6 and 8 have no keys, 2 and 5 are blue, 4 and 7 are red.
    const Places mixed{keyed(1, {}), keyed(2, {"blue"}), keyed(3, {}), keyed(4, {"red"}), keyed(5, {"blue"}),
                       keyed(6, {}), keyed(7, {"red"}), keyed(8, {})};
    const Places one_marked{keyed(1, {}), keyed(2, {}, "ball"), keyed(3, {"blue"}), keyed(4, {}),
                            keyed(5, {"blue"}), keyed(6, {}, "vase"), keyed(7, {})};
    const Places two_marked{keyed(1, {}, "ball"), keyed(2, {}), keyed(3, {}, "ball"), keyed(4, {}),
                            keyed(5, {}, "cup"), keyed(6, {"red"})};
    struct Case {
        const char* what;
        std::int32_t mode;
        std::vector<std::string> keys;
        int num;
        float filling;
        // A reference, so the place lists above must outlive the cases.
        const Places& places;
        std::vector<std::string> want; // by seed from 1
    };
    // The order of records is pinned too: pairs, then the remaining marked objects, then filling.
    // In the first case filling 80 of 8 places goes on at 6 objects (0.75) and stops at 7 (0.875),
    // as seed 1 shows. Seed 2 stops at 6 because only a blue and a red place are left and both
    // vases have already been used for filling.
    const Case cases[] = {
        {"count, empty places of three key sets", pairs_task_mode_num, {}, 2, 80.0f, mixed,
         {"vase_red@8 vase_red@7 vase@5 vase@3 vase_red@4 coin@6 vase@2 | objs/vase objs/vase",
          "cup_b@1 cup_b@3 ball@8 ball@6 vase@2 vase_red@4 | objs/cup objs/ball",
          "ball@1 ball@3 cup_b@8 cup_b@6 vase_red@4 vase@5 | objs/ball objs/cup",
          "cup_b@3 cup_b@1 ball@6 ball@8 vase_red@4 vase@2 | objs/cup objs/ball"}},
        {"count, one marked object of a pair", pairs_task_mode_num, {}, 2, 0.0f, one_marked,
         {"vase_red@7 vase_red@1 ball@2 ball@4 vase@6 | objs/vase objs/ball",
          "cup_b@7 cup_b@1 ball@2 ball@4 vase@6 | objs/cup objs/ball",
          "ball@2 ball@7 vase_red@4 vase_red@1 vase@6 | objs/ball objs/vase",
          "cup_b@7 cup_b@4 ball@2 ball@1 vase@6 | objs/cup objs/ball"}},
        {"count, a pair on the marking", pairs_task_mode_num, {}, 2, 100.0f, two_marked,
         {"ball@3 ball@1 vase@2 vase@4 cup@5 vase_red@6 | objs/ball objs/vase",
          "ball@1 ball@3 ball@2 ball@4 cup@5 vase_red@6 | objs/ball objs/ball",
          "ball@1 ball@3 cup_b@2 cup_b@4 cup@5 vase_red@6 | objs/ball objs/cup",
          "ball@3 ball@1 ball@4 ball@2 cup@5 vase_red@6 | objs/ball objs/ball"}},
        {"titles, a marked object and a title", pairs_task_mode_titles, {"objs/ball"}, 1, 60.0f, one_marked,
         {"ball@2 ball@4 vase@6 coin@1 vase_red@7 | objs/ball",
          "ball@2 ball@1 vase@6 cup_b@7 cup@4 | objs/ball",
          "ball@2 ball@1 vase@6 cup@7 vase_red@4 | objs/ball",
          "ball@2 ball@1 vase@6 coin@4 cup_b@7 | objs/ball"}},
    };
    for (const Case& c : cases) {
        NecessaryObjectsPairs gen(c.mode);
        gen.num = c.num;
        gen.title_keys = c.keys;
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            korvo::test::LogCapture log;
            korvo::test::RandomStateGuard seeded(seed);
            GeneratedObjs result;
            gen.generate(result, m.catalogue, c.places, c.filling, 100, false);
            std::string made;
            for (const ObjPlaceData& record : result.objs)
                made += record.obj_name.str() + "@" + std::to_string(ModesCatalogue::place_id(record)) + " ";
            auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
            ASSERT_NE(nullptr, list) << c.what;
            made += "|";
            for (const std::string& title : list->titles())
                made += " " + title;
            // Guards the index below, so raising the number of seeds without adding results fails
            // here instead of reading past the end.
            ASSERT_LE(seed, c.want.size()) << c.what;
            EXPECT_EQ(c.want[seed - 1], made) << c.what << ", seed " << seed;
        }
    }
}

// The generation as its steps read, kept plain: every pair looks at every group
// against every working place. The generator must make the same level from the same
// seed, however it keeps its counts.
class PlainPairs {
public:
    // Keeps a reference, so the catalogue must outlive this object.
    PlainPairs(const ObjsDataManager& catalogue, std::int32_t mode) : m_catalogue(catalogue), m_mode(mode) {}

    struct Made {
        std::string records; // kind@place in result order
        std::vector<std::string> titles;
    };

    // Works in stages: pairs for the drawn titles, pairs from the whole catalogue up to the wanted
    // count, marked objects left over, random filling, then thinning. A place leaves working as
    // soon as it goes into chosen, so no place is used twice. Adding, removing or moving a random
    // draw shifts the later ones and breaks the match with the generator.
    Made generate(const Places& places, const std::vector<std::string>& title_keys, int num, float filling,
                  float keep, bool ask_all)
    {
        Places working = places;
        // With ask_all the count mode asks for half the places, so 7 places give 3, and the titles
        // mode asks for the larger of num and the number of keys. The type is signed so that a
        // negative num compares as less than zero pairs.
        long long wanted = m_mode == pairs_task_mode_num
                               ? (ask_all ? static_cast<long long>(working.size() / 2) : num)
                               : (ask_all ? std::max<long long>(num, static_cast<long long>(title_keys.size())) : num);
        // Called in both modes although drawn is read only in the titles mode, so that any draws
        // it makes come before the first pair either way.
        const std::vector<std::string> drawn = korvo::game::logic::random_subset(title_keys, wanted);
        // Taken before working shrinks, as it is the base of the filling share.
        const std::size_t initial = working.size();
        std::vector<std::string> titles;
        Places chosen;
        // Ordered by name, so the order of groups does not depend on how the catalogue lists its
        // kinds. Since the key is obj->name, emplace drops a second filing of a kind that carries
        // the same name.
        std::map<Name, Entry, korvo::game::lib::StrDupLess> map;
        for (const ObjDataPtr& obj : m_catalogue.all_objs_data(false, false))
            map.emplace(obj->name, Entry{obj, first_presentation_data(m_catalogue, *obj)});
        // Takes all kinds with this title out of the map, so neither later pairs nor the filling
        // can use them.
        auto erase_title = [&](const std::string& title) {
            for (const ObjDataPtr& obj : m_catalogue.objs_data_by_title_key(title, false, false))
                map.erase(obj->name);
        };
        if (m_mode == pairs_task_mode_titles) {
            // A key that yields no pair is passed over, and the loop after this one makes up the
            // number from other titles.
            for (const std::string& key : drawn) {
                if (working.empty())
                    break;
                std::vector<Entry> entries;
                for (const ObjDataPtr& obj : m_catalogue.objs_data_by_title_key(key, false, true))
                    entries.push_back(Entry{obj, first_presentation_data(m_catalogue, *obj)});
                if (add_pair(groups_of(entries), working, chosen, titles))
                    erase_title(titles.back());
            }
        }
        // A pair needs two places. The entries are gathered anew each round because the titles
        // mode shrinks the map. A failed add_pair changes nothing, so trying again would be
        // pointless.
        while (working.size() > 1 && static_cast<long long>(titles.size()) < wanted) {
            std::vector<Entry> entries;
            for (const auto& entry : map)
                entries.push_back(entry.second);
            if (!add_pair(groups_of(entries), working, chosen, titles))
                break;
            if (m_mode == pairs_task_mode_titles)
                erase_title(titles.back());
        }
        // Marked objects that joined no pair still go into the level. The index stays put after an
        // erase because another place may now stand at p. Their kinds leave the map so that the
        // filling does not repeat them.
        for (std::size_t p = 0; p < working.size();) {
            if (working[p].obj_name().empty()) {
                ++p;
                continue;
            }
            chosen.push_back(working[p]);
            map.erase(working[p].obj_name());
            korvo::game::logic::erase_unordered(working, p);
        }
        // True while the share of used places is under the percentage. It is asked only after
        // working is known to hold a place, so initial is not zero.
        auto below = [&] {
            return static_cast<double>(filling) / 100.0 >
                   static_cast<double>(initial - working.size()) / static_cast<double>(initial);
        };
        if (!map.empty() && !working.empty() && below()) {
            ObjDataList fill;
            for (const auto& entry : map)
                fill.push_back(entry.second.obj);
            while (!fill.empty() && !working.empty() && below()) {
                // A negative index means that no remaining kind fits a remaining place, so filling
                // can end below the asked share. The place is stored as it stands, so the pick
                // must already have written the object's name into it. Erasing a from fill lets
                // each kind be used at most once here.
                const auto [p, a] = pick_random_obj_and_place(m_catalogue, fill, working);
                if (p < 0)
                    break;
                chosen.push_back(working[static_cast<std::size_t>(p)]);
                korvo::game::logic::erase_unordered(working, static_cast<std::size_t>(p));
                korvo::game::logic::erase_unordered(fill, static_cast<std::size_t>(a));
            }
        }
        // Comes before the records are written, so they show what is left after thinning. Members
        // of pairs were flagged everpresent in add_pair.
        drop_not_everpresent(chosen, keep);
        Made made;
        for (const Place& place : chosen)
            made.records += place.obj_name().str() + "@" + std::to_string(place.id) + " ";
        made.titles = titles;
        return made;
    }

private:
    // look is null for a kind without a presentation. Such a kind gets no partner but still forms
    // a group of its own.
    struct Entry {
        ObjDataPtr obj;
        std::shared_ptr<PresentationData> look;
    };
    using Group = std::vector<Entry>;

    // Groups each kind with every later kind that looks equal, and leaves it alone if there is
    // none. Three equal kinds A, B, C give {A,B}, {A,C}, {B,C} and {C}. The order and number of
    // groups matter, because add_pair picks among them by a random index.
    std::vector<Group> groups_of(const std::vector<Entry>& entries) const
    {
        std::vector<Group> groups;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            bool partnered = false;
            for (std::size_t j = i + 1; j < entries.size(); ++j) {
                if (entries[i].look && entries[j].look &&
                    are_presentations_equal(*entries[i].obj, *entries[i].look, *entries[j].obj, *entries[j].look,
                                            m_mode)) {
                    groups.push_back({entries[i], entries[j]});
                    partnered = true;
                }
            }
            if (!partnered)
                groups.push_back({entries[i]});
        }
        return groups;
    }

    // A place, as an index into working, with the kinds of one group that may stand there. The
    // index holds only until working is changed.
    struct Item {
        std::size_t place;
        std::vector<Entry> entries;
    };
    struct Option {
        std::vector<Item> items;
        // Index in items of the place that already holds an object of the group, or -1.
        int preferred = -1;
    };

    // Gives the group's entry that is marked on the place, or null if the place is empty or holds
    // another kind. The pointer goes into group and is valid only as long as it.
    static const Entry* holder(const Group& group, const Place& place)
    {
        for (const Entry& entry : group)
            if (!place.obj_name().empty() && entry.obj->name == place.obj_name())
                return &entry;
        return nullptr;
    }

    // Builds one option per group that has at least two usable places, picks one at random and
    // moves two of its places from working to chosen. Returns false with all the lists untouched
    // when no group qualifies.
    bool add_pair(const std::vector<Group>& groups, Places& working, Places& chosen, std::vector<std::string>& titles)
    {
        // First pass: groups with two or more marked objects. If there are any, only they compete,
        // so ready pairs are used up before empty places are touched.
        std::vector<Option> options;
        for (const Group& group : groups) {
            Option option;
            for (std::size_t p = 0; p < working.size(); ++p)
                if (const Entry* entry = holder(group, working[p]))
                    option.items.push_back({p, {*entry}});
            if (option.items.size() > 1)
                options.push_back(std::move(option));
        }
        if (options.empty()) {
            for (const Group& group : groups) {
                Option option;
                for (std::size_t p = 0; p < working.size(); ++p) {
                    if (const Entry* entry = holder(group, working[p])) {
                        // Set at most once per group, since a group with two held places would
                        // have been caught by the first pass.
                        option.preferred = static_cast<int>(option.items.size());
                        option.items.push_back({p, {*entry}});
                    } else if (working[p].obj_name().empty()) {
                        // Only empty places are checked for fit and randomable; a marked object is
                        // accepted where it stands. Places that hold a kind from outside the group
                        // are skipped.
                        Item item{p, {}};
                        for (const Entry& entry : group)
                            if (entry.obj->randomable && obj_fits_place(m_catalogue, *entry.obj, working[p]))
                                item.entries.push_back(entry);
                        if (!item.entries.empty())
                            option.items.push_back(std::move(item));
                    }
                }
                if (option.items.size() > 1)
                    options.push_back(std::move(option));
            }
        }
        if (options.empty())
            return false;
        // The draws go in a fixed order: option, first place, second place, then one kind for each
        // place.
        const Option& option = options[static_cast<std::size_t>(korvo::rand()) % options.size()];
        const std::size_t count = option.items.size();
        // A marked object must be in the pair, so it is taken as the first member without a draw.
        const std::size_t first = option.preferred >= 0 ? static_cast<std::size_t>(option.preferred)
                                                        : static_cast<std::size_t>(korvo::rand()) % count;
        // Draws from one fewer and steps over first, so the two places always differ. With count 4
        // and first 1, the draws 0, 1, 2 become 0, 2, 3. Options hold at least two items, so the
        // divisor is never zero.
        std::size_t second = static_cast<std::size_t>(korvo::rand()) % (count - 1);
        if (second >= first)
            ++second;
        for (std::size_t which : {first, second}) {
            const Item& item = option.items[which];
            // Draws even when there is only one entry, which keeps the number of draws per pair
            // independent of the group. The members are drawn separately, so a pair may be two
            // kinds or one kind twice.
            const Entry& entry = item.entries[static_cast<std::size_t>(korvo::rand()) % item.entries.size()];
            Place& place = working[item.place];
            place.m_obj_creation_data.obj_name = entry.obj->name;
            place.everpresent = true;
            chosen.push_back(place);
            // One title per pair, taken from the first member.
            if (which == first)
                titles.push_back(first_presentation_title_key(m_catalogue, *entry.obj));
        }
        const std::size_t a = option.items[first].place;
        const std::size_t b = option.items[second].place;
        // The larger index goes first, because erasing the smaller one could move the other place.
        // With 5 places and indices 1 and 4, erasing 1 first would leave index 4 past the end.
        korvo::game::logic::erase_unordered(working, std::max(a, b));
        korvo::game::logic::erase_unordered(working, std::min(a, b));
        return true;
    }

    const ObjsDataManager& m_catalogue;
    std::int32_t m_mode;
};

// Random catalogues where kinds share titles and keys (so kinds pair with kinds, some
// only in the title mode), some cannot be taken, placed at random or are items, some
// lack their presentation, and one is filed twice; markings that hold single kinds,
// kinds twice over and kinds the catalogue lacks, on places of several key sets.
TEST(PairsGenerationModel, MakesTheLevelThePlainStepsMake)
{
    // A fixed seed gives the same catalogues and markings on each run, so the world number in a
    // failure message is enough to find the case again. Adding a pick changes everything drawn
    // after it.
    std::mt19937 random(20261229);
    // n must be positive, as it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const std::vector<std::set<std::string>> key_sets{{}, {"red"}, {"blue"}, {"red", "big"}, {"big"}};
    int compared = 0;
    for (int world = 0; world < 60; ++world) {
        ModesCatalogue m;
        const int kinds = 3 + pick(40);
        // At most half as many titles as kinds, so some kinds have to share one.
        const int titles = 1 + pick(std::max(1, kinds / 2));
        std::vector<std::string> names;
        for (int i = 0; i < kinds; ++i) {
            // The index keeps names unique, while the random number in front mixes up their order
            // in the map.
            names.push_back("k" + std::to_string(pick(1000)) + "_" + std::to_string(i));
            korvo::test::gen::Look look;
            look.title = "objs/t" + std::to_string(pick(titles));
            look.randomable = pick(6) != 0;
            look.item = pick(8) == 0;
            look.takeable = pick(7) != 0;
            look.with_presentation = world % 4 != 3 || pick(10) != 0;
            // Kinds draw from the first four key sets and places from all five, so places with
            // only the big key occur but kinds with it alone do not.
            m.add(names.back(), key_sets[static_cast<std::size_t>(pick(4))], look);
        }
        if (world % 5 == 2) // a kind filed under a second name too
            m.data->objs[Name("aa_second_" + names[0])] = m.data->objs[Name(names[0])];
        Places places;
        const int place_count = 2 + pick(30);
        for (int p = 0; p < place_count; ++p) {
            std::string marked;
            // About a quarter of the places are marked, with names from the first six kinds at
            // most, so that the same kind often turns up twice.
            if (pick(4) == 0)
                marked = pick(12) == 0 ? "unknown" : names[static_cast<std::size_t>(pick(std::min(kinds, 6)))];
            places.push_back(ModesCatalogue::place(p, key_sets[static_cast<std::size_t>(pick(5))], marked.c_str()));
        }
        std::vector<std::string> title_keys;
        // One key more than there are titles in use: kinds get numbers below titles, so the last
        // key matches none of them.
        for (int t = 0; t < titles + 1; ++t)
            title_keys.push_back("objs/t" + std::to_string(t));
        for (std::int32_t mode : {pairs_task_mode_titles, pairs_task_mode_num}) {
            const int num = 1 + pick(6);
            const float filling = static_cast<float>(pick(4) * 30);
            const bool ask_all = pick(5) == 0;
            // One generator serves all six seeds, so anything it carried over from one call to the
            // next would show up as a mismatch.
            NecessaryObjectsPairs gen(mode);
            gen.num = num;
            gen.title_keys = title_keys;
            PlainPairs plain(m.catalogue, mode);
            for (std::uint32_t seed = 1; seed <= 6; ++seed) {
                korvo::test::LogCapture log;
                korvo::test::RandomStateGuard guard(seed);
                GeneratedObjs result;
                gen.generate(result, m.catalogue, places, filling, 50, ask_all);
                std::string records;
                for (const ObjPlaceData& record : result.objs)
                    records += record.obj_name.str() + "@" + std::to_string(ModesCatalogue::place_id(record)) + " ";
                auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
                ASSERT_NE(nullptr, list);
                // Sets the same seed again, so the plain version starts from the state the
                // generator started from and not from where it stopped.
                korvo::test::RandomStateGuard seeded(seed);
                const PlainPairs::Made want = plain.generate(places, title_keys, num, filling, 50, ask_all);
                const std::string context = "world " + std::to_string(world) + ", mode " + std::to_string(mode) +
                                            ", seed " + std::to_string(seed);
                EXPECT_EQ(want.records, records) << context;
                EXPECT_EQ(want.titles, list->titles()) << context;
                compared += list->titles().empty() ? 0 : 1;
            }
        }
    }
    // Of 60 worlds, 2 modes and 6 seeds, 720 levels in all, more than 300 must have a pair;
    // otherwise the comparisons above could pass on mostly empty levels.
    EXPECT_LT(300, compared) << "most levels should hold pairs";
}

// A negative count must give a task list with no pairs and a logged message, not a huge number
// from an unsigned conversion.
TEST_F(PairsGeneration, NegativeCountAsksForNoPairs)
{
    NecessaryObjectsPairs gen(pairs_task_mode_num);
    gen.num = -1;
    korvo::test::LogCapture log;
    korvo::test::RandomStateGuard seeded(4);
    GeneratedObjs result;
    gen.generate(result, m.catalogue, empty_places(4), 0, 100, false);
    auto* list = dynamic_cast<TasksListPairs*>(result.task_list.get());
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(0, list->pairs_left());
    EXPECT_TRUE(result.objs.empty());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_list_elements_need() >= 0")) << log.text();
}

TEST_F(PairsGeneration, MarkingCheckAndDataCheck)
{
    struct Case {
        const char* what;
        int num;
        int places;
        bool want;
    };
    // Each pair needs two places, so four places are enough for two pairs but not for three, which
    // would need six.
    for (const Case& c : {Case{"two pairs on four places", 2, 4, true}, Case{"three pairs on four places", 3, 4, false}}) {
        NecessaryObjectsPairs gen(pairs_task_mode_num);
        gen.num = c.num;
        korvo::test::LogCapture log;
        EXPECT_EQ(c.want, gen.check_marking(m.catalogue, empty_places(c.places))) << c.what;
    }
    NecessaryObjectsPairs gen(pairs_task_mode_titles);
    gen.title_keys = {"objs/cup", "objs/vase"};
    EXPECT_TRUE(gen.is_data_correct(m.catalogue));
    // Created after the passing check, so the message searched for below comes from the second
    // one.
    korvo::test::LogCapture log;
    gen.title_keys = {"objs/cup", "objs/coin"};
    EXPECT_FALSE(gen.is_data_correct(m.catalogue)) << "only an item has the title";
    EXPECT_NE(std::string::npos, log.text().find("Не найден объект c item = false и title = objs/coin"));
}

TEST(PairsGeneratorData, ReadsTitlesAndScoreGroupsAndKeepsThemThroughAStream)
{
    korvo::test::TempDir dir;
    // obj1 is missing, so reading the numbered attributes ends before obj2 and "gap" is not taken.
    // The obj elements come after the attributes, and the one without a title_key adds nothing.
    dir.write_file("level.xml",
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                   "<necessary_objects num=\"1\" output_group=\"3\" obj0=\"objs/cup\" obj2=\"gap\">"
                   "<obj title_key=\"objs/ball\" score_group=\"4\"/><obj/></necessary_objects>"
                   "</play_params></level></root>\n");
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load((dir / "level.xml").string()));
    const std::string path = "root/level/play_params/necessary_objects";
    NecessaryObjectsPairs gen(pairs_task_mode_num);
    gen.load_xml(document, path);
    const std::vector<std::string> want{"objs/cup", "objs/ball"};
    EXPECT_EQ(want, gen.title_keys);

    korvo::io::MemStream out;
    gen.save(out);
    korvo::io::MemStream in(out.str());
    // Built with the default mode, so task_mode too has to come from the stream.
    NecessaryObjectsPairs back;
    back.load(in);
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(pairs_task_mode_num, back.task_mode);
    EXPECT_EQ(want, back.title_keys);
    EXPECT_EQ(1, back.num);
    EXPECT_EQ(3, back.output_group);

    ModesCatalogue m;
    m.add("ball", {});
    m.add("cup", {});
    Places places{ModesCatalogue::place(1, {}, "ball"), ModesCatalogue::place(2, {}, "cup")};
    korvo::test::LogCapture log;
    // The score group 4 given for objs/ball goes into number on the place that holds the ball,
    // while the cup has no group and stays at 0. Only one ball is marked, hence the message about
    // fewer than 2 objects.
    gen.apply_to_marking(m.catalogue, document, path, places);
    EXPECT_EQ(4, places[0].m_obj_creation_data.number);
    EXPECT_EQ(0, places[1].m_obj_creation_data.number);
    EXPECT_NE(std::string::npos, log.text().find("На уровне меньше 2 предметов с title_key = objs/ball"));

    // Registers the generator before make_generator is asked for one.
    install_pairs_generator();
    auto made = std::dynamic_pointer_cast<NecessaryObjectsPairs>(make_generator(play_mode_search_pairs, 1));
    // Null if nothing was made or if it is of another type.
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(pairs_task_mode_num, made->task_mode);
    // Writing back to XML is refused with an exception; of the two ways to save, only the stream
    // is supported.
    EXPECT_THROW(gen.save_xml(document, path), korvo::Exception);
}

} // namespace
