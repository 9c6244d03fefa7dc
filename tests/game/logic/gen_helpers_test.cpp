#include "game/logic/gen/gen_helpers.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "tests/game/fixtures/gen/modes_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;

// A catalogue of objects with one presentation each, and places that ask for keys.
class GenHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_shared<ObjsDataManager::Data>();
        catalogue = ObjsDataManager(data);
        add("cup", {"red", "round"});
        add("ball", {"red", "round", "soft"});
        add("brick", {"red"});
        add("glass", {"round"}, true, false, false);   // not takeable
        add("coin", {"round"}, true, true);            // an item
        add("statue", {"round"}, false);               // not randomable
        add("ghost", {}, true, false, true, false);    // no existing presentation
    }

    void add(const std::string& name, std::set<std::string> keys, bool randomable = true, bool item = false,
             bool takeable = true, bool with_presentation = true)
    {
        korvo::test::gen::add_static_kind(*data, name, keys,
                                          {.randomable = randomable,
                                           .item = item,
                                           .takeable = takeable,
                                           .with_presentation = with_presentation});
    }
    ObjDataPtr obj(const char* name) const { return catalogue.obj_data(Name(name)); }
    static Place place(int id, std::set<std::string> keys, const char* obj_name = "", bool everpresent = false)
    {
        Place p;
        p.id = id;
        for (const auto& k : keys)
            p.keys.add(k);
        p.m_obj_creation_data.obj_name = Name(obj_name);
        p.everpresent = everpresent;
        return p;
    }
    static std::vector<std::string> names(const ObjsPool& pool)
    {
        std::vector<std::string> out;
        for (const auto& [name, o] : pool)
            out.push_back(name.str());
        return out;
    }
    static std::vector<int> ids(const Places& places)
    {
        std::vector<int> out;
        for (const Place& p : places)
            out.push_back(p.id);
        return out;
    }

    ObjsDataManager::DataPtr data;
    ObjsDataManager catalogue;
};

// The memo answers what obj_fits_place answers, for every kind against places whose
// key sets repeat, asked twice; equal sets share a number.
TEST_F(GenHelpers, TheFitMemoAnswersAsTheDirectTest)
{
    const Places places{place(1, {}), place(2, {"red"}), place(3, {"round", "red"}), place(4, {"red"}),
                        place(5, {"red", "round"}), place(6, {"soft"}), place(7, {"missing"})};
    FitMemo memo(catalogue);
    const std::vector<int> ids = memo.keys_ids(places);
    EXPECT_EQ(ids[1], ids[3]);
    EXPECT_EQ(ids[2], ids[4]) << "the order keys were added in does not matter";
    EXPECT_EQ(5u, std::set<int>(ids.begin(), ids.end()).size());
    for (const char* name : {"cup", "ball", "brick", "glass", "coin", "statue", "ghost"}) {
        for (std::size_t p = 0; p < places.size(); ++p) {
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(obj_fits_place(catalogue, *obj(name), places[p]), memo.fits(*obj(name), ids[p]))
                    << name << " on place " << places[p].id << ", round " << round;
            }
        }
    }
    EXPECT_EQ(memo.keys_id(places[2].keys), ids[2]);
}

// Key sets asked about one after another, each bringing words the memo has not met,
// while every kind is asked about after each: answers already given and answers for
// the new sets agree with the direct test, also past the sixty-fourth word, for sets
// of one new word, of many new words at once, and for a kind with two looks.
TEST_F(GenHelpers, TheFitMemoAnswersAsTheDirectTestAsNewWordsArrive)
{
    auto word = [](int i) { return "w" + std::to_string(i); };
    for (int i = 0; i < 80; ++i)
        add("many_" + std::to_string(i), {word(i), word((i * 7 + 3) % 80), "red"});
    // A second look with other keys: either look may give the fit.
    add("two_looks", {"red", word(70)});
    korvo::test::gen::add_static_kind(*data, "two_looks_other", {word(5), word(75), "round"});
    std::const_pointer_cast<ObjData>(obj("two_looks"))->states.emplace_back(Name("two_looks_other_look"));

    std::vector<std::set<std::string>> sets = {{}, {"red"}, {word(0)}, {word(1), word(8)}};
    for (int i = 2; i < 80; i += 3)
        sets.push_back({word(i), word((i * 7 + 3) % 80)}); // pairs that some kind carries
    sets.push_back({word(70), "red"});
    sets.push_back({word(5), word(75)});
    sets.push_back({word(70), word(75)}); // one word from each look: no fit
    std::set<std::string> wide;           // many new words at once
    for (int i = 40; i < 44; ++i)
        wide.insert(word(i));
    sets.push_back(wide);
    sets.push_back({word(79), "missing"});

    FitMemo memo(catalogue);
    Places places;
    std::vector<int> ids;
    const ObjDataList kinds = catalogue.all_objs_data(false, false);
    for (const std::set<std::string>& keys : sets) {
        places.push_back(place(static_cast<int>(places.size()), keys));
        ids.push_back(memo.keys_id(places.back().keys));
        for (const ObjDataPtr& kind : kinds)
            for (std::size_t p = 0; p < places.size(); ++p)
                ASSERT_EQ(obj_fits_place(catalogue, *kind, places[p]), memo.fits(*kind, ids[p]))
                    << kind->name.str() << " on set " << p << " once " << places.size() << " sets are known";
    }
    EXPECT_TRUE(memo.fits(*obj("two_looks"), ids[ids.size() - 4])) << "the second look carries both words";
    EXPECT_FALSE(memo.fits(*obj("two_looks"), ids[ids.size() - 3])) << "no look carries both words";
}

// A title's kinds through the memo are those the catalogue's own test finds, in
// catalogue order: a title several kinds share, a kind whose two looks carry two
// titles, and a title no look carries.
TEST_F(GenHelpers, AMemoFindsATitlesKindsAsTheCatalogueDoes)
{
    korvo::test::gen::add_static_kind(*data, "jug", {"red"}, {.title = "objs/shared"});
    korvo::test::gen::add_static_kind(*data, "vase", {"round"}, {.title = "objs/shared"});
    korvo::test::gen::add_static_kind(*data, "vase_side", {"round"}, {.title = "objs/side"});
    std::const_pointer_cast<ObjData>(obj("vase"))->states.emplace_back(Name("vase_side_look"));
    FitMemo memo(catalogue);
    for (const char* title : {"objs/shared", "objs/side", "objs/cup", "objs/coin", "objs/nothing"}) {
        std::vector<std::string> want;
        for (const ObjDataPtr& kind : catalogue.all_objs_data(false, false))
            if (obj_data_has_title_key(catalogue, *kind, title))
                want.push_back(kind->name.str());
        std::vector<std::string> got;
        Name pooled;
        if (Name::find(title, pooled))
            for (const FitMemo::TitledKind& entry : memo.kinds_titled(pooled))
                got.push_back((*entry.kind)->name.str());
        EXPECT_EQ(want, got) << title;
    }
    EXPECT_EQ(2u, memo.kinds_titled(Name("objs/shared")).size());
}

// The memo keeps what it found for a name; the answers stay the catalogue's while its
// table grows, for names it has and names it lacks, asked for again and again.
TEST_F(GenHelpers, AMemoFindsKindsByNameAsTheCatalogueDoes)
{
    std::vector<Name> names;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "named_" + std::to_string(i);
        if (i % 3 != 0)
            add(name, {"red"});
        names.push_back(Name(name)); // every third is not in the catalogue
    }
    // A kind filed under a name that is not its own is found under the file's name.
    data->objs[Name("alias")] = obj("cup");
    for (const char* name : {"cup", "statue", "ghost", "alias", "", "nothing"})
        names.push_back(Name(name));
    FitMemo memo(catalogue);
    for (int round = 0; round < 2; ++round)
        for (const Name& name : names)
            EXPECT_EQ(catalogue.obj_data(name).get(), memo.kind_named(name)) << name.str() << ", round " << round;
    EXPECT_EQ(obj("cup").get(), memo.kind_named(Name("alias")));
}

TEST_F(GenHelpers, PoolsHoldRandomableNonItemObjectsThatFit)
{
    Keys red;
    red.add("red");
    Keys round;
    round.add("round");
    struct Case {
        const char* what;
        ObjsPool pool;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"all", objs_pool(catalogue, false), {"ball", "brick", "cup", "glass"}},
        {"takeable", objs_pool(catalogue, true), {"ball", "brick", "cup"}},
        {"red", objs_pool_by_keys(catalogue, red, false), {"ball", "brick", "cup"}},
        {"round takeable", objs_pool_by_keys(catalogue, round, true), {"ball", "cup"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, names(c.pool)) << c.what;

    FitMemo memo(catalogue);
    const Case through_memo[] = {
        {"red", objs_pool_by_keys(memo, red, false), {"ball", "brick", "cup"}},
        {"round takeable", objs_pool_by_keys(memo, round, true), {"ball", "cup"}},
        {"no keys", objs_pool_by_keys(memo, Keys(), false), {"ball", "brick", "cup", "glass"}},
    };
    for (const Case& c : through_memo)
        EXPECT_EQ(c.want, names(c.pool)) << c.what << " through the memo";

    Keys soft;
    soft.add("soft");
    ObjsPool pool = objs_pool(catalogue, false);
    erase_objs_with_keys(catalogue, pool, soft);
    EXPECT_EQ((std::vector<std::string>{"brick", "cup", "glass"}), names(pool));
    pool = objs_pool(catalogue, false);
    erase_objs_with_keys(memo, pool, soft);
    EXPECT_EQ((std::vector<std::string>{"brick", "cup", "glass"}), names(pool)) << "through the memo";
}

// A pool by catalogue index holds the kinds of the pool by name, in its order, and a
// name is found among any ascending list of such indices exactly when the list holds
// its kind, also for names before, between and after the catalogue's own.
TEST_F(GenHelpers, PooledKindsAreThePoolsKindsByCatalogueIndex)
{
    Keys red;
    red.add("red");
    Keys round;
    round.add("round");
    Keys soft;
    soft.add("soft");
    struct Case {
        const char* what;
        const Keys* keys;
        bool takeable_only;
    };
    const Keys none;
    const Case cases[] = {
        {"all", &none, false}, {"takeable", &none, true}, {"red", &red, false},
        {"round takeable", &round, true}, {"soft", &soft, false},
    };
    FitMemo memo(catalogue);
    const auto entries = memo.catalogue_entries();
    RandomableKinds randomable = randomable_kinds(memo); // one list asked about every set in turn
    for (const Case& c : cases) {
        const std::vector<std::uint32_t> indices = pooled_kinds(memo, *c.keys, c.takeable_only);
        std::vector<std::string> got;
        for (std::uint32_t at : indices)
            got.push_back((*entries[at])->name.str());
        EXPECT_EQ(names(objs_pool_by_keys(memo, *c.keys, c.takeable_only)), got) << c.what;
        if (!c.takeable_only) {
            EXPECT_EQ(indices, pooled_kinds(memo, randomable, *c.keys)) << c.what << ", among the randomable";
        }
        for (const char* name : {"a_first", "ball", "brick", "coin", "cup", "d_between", "ghost", "glass", "statue",
                                 "zz_last"}) {
            const std::size_t k = find_pooled_kind(memo, indices, Name(name));
            const bool listed = std::find(got.begin(), got.end(), name) != got.end();
            ASSERT_EQ(listed, k < indices.size()) << c.what << ", " << name;
            if (listed) {
                EXPECT_EQ(Name(name), (*entries[indices[k]])->name) << c.what;
            }
        }
    }
}

// Placing candidates given as catalogue indices draws what placing the same kinds given
// as records draws, seed by seed, down to the last place: the same kinds on the same
// places, the same records, and the same candidates and places left after every step.
TEST_F(GenHelpers, PlacingByCatalogueIndexDrawsAsPlacingByKind)
{
    const std::set<std::string> key_sets[] = {{}, {"red"}, {"round"}, {"red", "round"}, {"soft"}, {"square"}};
    Places offered;
    for (int i = 0; i < 40; ++i)
        offered.push_back(place(i, key_sets[static_cast<std::size_t>(i * 5 % 6)]));
    struct Step {
        std::string kind;
        int place = -1;
        std::vector<std::string> records;
        std::vector<std::string> candidates;
        std::vector<int> places;
        bool operator==(const Step&) const = default;
    };
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        std::vector<Step> by_kind;
        std::vector<Step> by_index;
        for (int side = 0; side < 2; ++side) {
            korvo::test::RandomStateGuard seeded(seed);
            FitMemo memo(catalogue);
            const auto entries = memo.catalogue_entries();
            Places places = offered;
            FittingPlaces fitting(memo, places);
            ObjDataList kinds;
            std::vector<std::uint32_t> indices;
            for (std::uint32_t at = 0; at < entries.size(); ++at) {
                kinds.push_back(*entries[at]);
                indices.push_back(at);
            }
            std::vector<ObjPlaceData> objs;
            for (;;) {
                auto placed = side == 0 ? place_random_candidate(memo, fitting, objs, kinds, places, 2)
                                        : place_random_candidate(fitting, objs, indices, places, 2);
                if (!placed)
                    break;
                Step step{placed->obj->name.str(), placed->place.id, {}, {}, ids(places)};
                for (const ObjPlaceData& record : objs)
                    step.records.push_back(record.obj_name.str() + "@" + std::to_string(record.positions.size()));
                if (side == 0)
                    for (const ObjDataPtr& kind : kinds)
                        step.candidates.push_back(kind->name.str());
                else
                    for (std::uint32_t at : indices)
                        step.candidates.push_back((*entries[at])->name.str());
                EXPECT_EQ(step.kind, placed->place.obj_name().str()) << "seed " << seed;
                (side == 0 ? by_kind : by_index).push_back(std::move(step));
            }
        }
        ASSERT_FALSE(by_kind.empty());
        EXPECT_TRUE(by_kind == by_index) << "seed " << seed << ": " << by_kind.size() << " steps by kind, "
                                         << by_index.size() << " by index";
    }
}

// Choosing a place and a candidate with the places' key set ids known draws as choosing
// without them, for candidate lists with kinds that fit nowhere, repeat or are missing.
TEST_F(GenHelpers, ChoosingWithKnownPlaceKeysDrawsAsWithout)
{
    Places places;
    const std::set<std::string> key_sets[] = {{"red"}, {"round"}, {"soft"}, {"red", "round"}, {"square"}};
    for (int i = 0; i < 30; ++i)
        places.push_back(place(i, key_sets[static_cast<std::size_t>(i * 3 % 5)], i % 4 == 0 ? "cup" : ""));
    const ObjDataList lists[] = {
        {obj("brick")}, {obj("glass"), obj("ghost")}, {obj("ball"), obj("ball"), obj("brick")}, {nullptr, obj("cup")},
        {obj("ghost")}, {},
    };
    for (const ObjDataList& candidates : lists) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            PlaceAndObj plain;
            PlaceAndObj known;
            {
                korvo::test::RandomStateGuard seeded(seed);
                FitMemo memo(catalogue);
                plain = choose_place_and_obj(memo, candidates, places);
            }
            {
                korvo::test::RandomStateGuard seeded(seed);
                FitMemo memo(catalogue);
                known = choose_place_and_obj(memo, candidates, places, memo.keys_ids(places));
            }
            EXPECT_EQ(plain.found, known.found) << candidates.size() << " candidates, seed " << seed;
            EXPECT_EQ(plain.place_index, known.place_index) << candidates.size() << " candidates, seed " << seed;
            EXPECT_EQ(plain.obj_name, known.obj_name) << candidates.size() << " candidates, seed " << seed;
        }
    }
}

// A counted list with a memo of its own answers as the direct test does whichever key
// set it is first asked about: the empty set (which every look carries, and which needs
// no masks) and a set with a word no look carries each come first once, before the sets
// that are worked out through the looks' masks.
TEST_F(GenHelpers, ACountedListAnswersAsTheDirectTestWhicheverSetComesFirst)
{
    const std::vector<std::vector<std::set<std::string>>> orders{
        {{}, {"red"}, {"round", "red"}, {"soft"}},
        {{"missing"}, {"round"}, {}, {"red"}},
        {{"red"}, {}, {"soft"}, {"missing"}},
    };
    for (const auto& order : orders) {
        FitMemo memo(catalogue);
        FittingKinds counted(memo, catalogue.all_objs_data(false, false));
        for (const auto& keys : order) {
            const Place asked = place(1, keys);
            std::size_t want = 0;
            for (const ObjDataPtr& kind : catalogue.all_objs_data(false, false))
                want += obj_fits_place(catalogue, *kind, asked) ? 1 : 0;
            const std::string set = keys.empty() ? "{}" : "{" + *keys.begin() + (keys.size() > 1 ? ", ..}" : "}");
            EXPECT_EQ(want, counted.count(memo.keys_id(asked.keys))) << "set " << set << ", first asked "
                                                                     << (order.front().empty() ? "{}" : *order.front().begin());
        }
    }
}

// A counted list over the pooled kinds of the catalogue holds the kinds an ObjsPool of
// them holds, in its order, also when a kind is filed under a name not its own (it goes
// where its name sorts) or under two names (it is held once).
TEST_F(GenHelpers, ACatalogueListHoldsThePoolsKindsInThePoolsOrder)
{
    struct Case {
        const char* what;
        void (*file)(ObjsDataManager::Data&);
        bool filed_by_name;
    };
    const Case cases[] = {
        {"as the readers file them", [](ObjsDataManager::Data&) {}, true},
        {"a kind filed under another name",
         [](ObjsDataManager::Data& data) {
             const ObjDataPtr mug = data.objs[Name("mug")];
             data.objs.erase(Name("mug"));
             data.objs[Name("aaa")] = mug;
         },
         false},
        {"a kind filed twice", [](ObjsDataManager::Data& data) { data.objs[Name("zzz")] = data.objs[Name("ball")]; },
         false},
    };
    for (const Case& c : cases) {
        SetUp();
        add("mug", {"red"});
        c.file(*data);
        FitMemo memo(catalogue);
        const FittingKinds list = FittingKinds::catalogue_kinds(memo, pooled_kinds(memo, Keys(), false));
        std::vector<std::string> held;
        for (std::size_t i = 0; i < list.size(); ++i)
            held.push_back(list.at(i)->name.str());
        EXPECT_EQ(names(objs_pool(memo, false)), held) << c.what;
        EXPECT_EQ(c.filed_by_name, memo.kinds_filed_by_name()) << c.what;
    }
}

// The counted list answers as a pass over a plain copy would, after every removal of
// either kind, for key sets asked about from the start and for one first asked about
// after several removals (its counts are made from the list as it is then).
TEST_F(GenHelpers, FittingKindsFindTheNthFittingEntryAsAPassWould)
{
    for (int i = 0; i < 40; ++i)
        add("extra_" + std::to_string(i), i % 3 == 0 ? std::set<std::string>{"red"}
                                          : i % 3 == 1 ? std::set<std::string>{"round", "red"}
                                                       : std::set<std::string>{"soft"});
    ObjDataList plain = catalogue.all_objs_data(false, false);
    plain.insert(plain.begin() + 5, nullptr);
    FitMemo memo(catalogue);
    FittingKinds counted(memo, plain);
    std::vector<Keys> sets(5);
    sets[1].add("red");
    sets[2].add("round");
    sets[3].add("red");
    sets[3].add("round");
    sets[4].add("soft");
    const int late = 4; // first asked about once this many entries are gone
    std::vector<int> ids;
    for (const Keys& keys : sets)
        ids.push_back(memo.keys_id(keys));

    unsigned state = 12345;
    auto next = [&state](std::size_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<std::size_t>((state >> 8) % n);
    };
    for (int step = 0; !plain.empty(); ++step) {
        for (std::size_t s = 0; s < sets.size(); ++s) {
            if (static_cast<int>(s) == late && step < 10)
                continue;
            std::vector<ObjDataPtr> fitting;
            for (const ObjDataPtr& kind : plain)
                if (kind && memo.fits(*kind, ids[s]))
                    fitting.push_back(kind);
            ASSERT_EQ(fitting.size(), counted.count(ids[s])) << "set " << s << ", step " << step;
            for (std::size_t n = 0; n < fitting.size(); ++n)
                ASSERT_EQ(fitting[n], counted.nth(ids[s], n)) << "set " << s << ", step " << step << ", n " << n;
        }
        ASSERT_EQ(plain.size(), counted.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (plain[i]) {
                ASSERT_EQ(static_cast<std::ptrdiff_t>(i), counted.position(plain[i]->name)) << plain[i]->name.str();
            }
        }
        const std::size_t at = next(plain.size());
        if (step % 3 == 2 && plain[at]) {
            const Name gone = plain[at]->name;
            plain[at] = nullptr;
            counted.clear(at);
            EXPECT_EQ(-1, counted.position(gone)) << "an emptied slot is not found by name";
        } else {
            const Name gone = plain[at] ? plain[at]->name : Name();
            korvo::game::logic::erase_unordered(plain, at);
            counted.erase_unordered(at);
            if (!gone.empty()) {
                EXPECT_EQ(-1, counted.position(gone)) << "an erased entry is not found by name";
            }
        }
    }
    EXPECT_EQ(0u, counted.count(ids[0]));
}

// A pool answers as a tree of the same entries would through every change: entries
// added in order and out of order, erased by name and by position and by a test,
// erased twice, added again after their erasure; after each, the walk, the size and
// every name's search agree with the tree.
TEST_F(GenHelpers, APoolAnswersAsASortedTreeThroughEveryChange)
{
    std::vector<ObjDataPtr> kinds;
    for (int i = 0; i < 60; ++i) {
        add("k" + std::to_string(i * 7 % 60), {"red"});
        kinds.push_back(obj(("k" + std::to_string(i * 7 % 60)).c_str()));
    }
    using Tree = std::map<Name, ObjDataPtr, korvo::game::lib::StrDupLess>;
    ObjsPool pool;
    Tree tree;
    // The first twenty in name order, as a walk of the catalogue adds them.
    Tree sorted;
    for (const ObjDataPtr& kind : kinds)
        sorted.emplace(kind->name, kind);
    for (auto it = sorted.begin(); tree.size() < 20; ++it) {
        pool.insert(it->first, it->second);
        tree.insert(*it);
    }
    auto agree = [&](const std::string& step) {
        std::vector<std::string> walked, wanted;
        for (const auto& [name, kind] : pool)
            walked.push_back(name.str() + (kind && kind->name == name ? "" : "?"));
        for (const auto& [name, kind] : tree)
            wanted.push_back(name.str());
        ASSERT_EQ(wanted, walked) << step;
        ASSERT_EQ(tree.size(), pool.size()) << step;
        ASSERT_EQ(tree.empty(), pool.empty()) << step;
        for (const ObjDataPtr& kind : kinds) {
            const bool held = tree.count(kind->name) != 0;
            ASSERT_EQ(held, pool.contains(kind->name)) << step << ": " << kind->name.str();
            if (held) {
                ASSERT_EQ(kind, pool.find(kind->name)->second) << step;
            }
        }
    };
    agree("in order");

    unsigned state = 777;
    auto next = [&state](std::size_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<std::size_t>((state >> 8) % n);
    };
    for (int step = 0; step < 400; ++step) {
        const ObjDataPtr& kind = kinds[next(kinds.size())];
        const std::string what = "step " + std::to_string(step) + " ";
        switch (next(4)) {
        case 0:
            pool.insert(kind->name, kind);
            tree.emplace(kind->name, kind);
            agree(what + "insert " + kind->name.str());
            break;
        case 1:
            ASSERT_EQ(tree.erase(kind->name), pool.erase(kind->name)) << what;
            agree(what + "erase " + kind->name.str());
            break;
        case 2: {
            // Erasing by position answers the next entry in the walk.
            if (pool.empty())
                break;
            auto at = pool.begin();
            auto in_tree = tree.begin();
            for (std::size_t n = next(pool.size()); n > 0; --n, ++at, ++in_tree) {
            }
            const auto after = pool.erase(at);
            const auto tree_after = tree.erase(in_tree);
            ASSERT_EQ(tree_after == tree.end(), after == pool.end()) << what;
            if (tree_after != tree.end()) {
                ASSERT_EQ(tree_after->first, after->first) << what;
            }
            agree(what + "erase by position");
            break;
        }
        default: {
            const std::size_t modulus = 2 + next(5);
            auto test = [&](const ObjsPool::value_type& entry) {
                return entry.first.str().size() % modulus == 0 || entry.first.str().back() == '3';
            };
            const std::size_t erased = std::erase_if(tree, [&](const Tree::value_type& entry) {
                return test(ObjsPool::value_type(entry.first, entry.second));
            });
            ASSERT_EQ(erased, erase_if(pool, test)) << what;
            agree(what + "erase by test");
            break;
        }
        }
    }
}

// The places a kind fits, counted by position, must be those a pass over the places
// finds, in order, while places leave as erase_unordered moves them; kinds that fit the
// same key sets share their counts, and a kind first asked about late gets counts made
// from the places as they are then.
TEST_F(GenHelpers, FittingPlacesFindTheNthFittingPlaceAsAPassWould)
{
    const std::set<std::string> key_sets[] = {{}, {"red"}, {"round"}, {"red", "round"}, {"soft"}, {"square"}};
    Places plain;
    for (int i = 0; i < 60; ++i)
        plain.push_back(place(i, key_sets[static_cast<std::size_t>(i * 7 % 6)]));
    FitMemo memo(catalogue);
    FittingPlaces counted(memo, plain);
    const char* const early[] = {"cup", "ball", "brick", "glass", "statue", "ghost"};
    const char* const late = "coin"; // first asked about once places are gone

    unsigned state = 777;
    auto next = [&state](std::size_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<std::size_t>((state >> 8) % n);
    };
    for (int step = 0; !plain.empty(); ++step) {
        std::vector<const char*> asked(std::begin(early), std::end(early));
        if (step >= 20)
            asked.push_back(late);
        for (const char* name : asked) {
            const ObjData& kind = *obj(name);
            std::vector<std::size_t> fitting;
            for (std::size_t p = 0; p < plain.size(); ++p)
                if (obj_fits_place(catalogue, kind, plain[p]))
                    fitting.push_back(p);
            ASSERT_EQ(fitting.size(), counted.count(kind)) << name << ", step " << step;
            for (std::size_t n = 0; n < fitting.size(); ++n)
                ASSERT_EQ(fitting[n], counted.nth(kind, n)) << name << ", step " << step << ", n " << n;
        }
        ASSERT_EQ(plain.size(), counted.size());
        const std::size_t at = next(plain.size());
        korvo::game::logic::erase_unordered(plain, at);
        counted.erase_unordered(at);
    }
    EXPECT_EQ(0u, counted.count(*obj("cup")));
}

TEST_F(GenHelpers, CountsAndChoicesLookOnlyAtEmptyPlaces)
{
    Places places{place(1, {"red"}, "cup"), place(2, {"round"}), place(3, {"soft"}), place(4, {"red"})};
    EXPECT_EQ(3, count_empty_places(places));

    // Only place 2 (round) and place 4 (red) are empty places some candidate fits.
    ObjDataList candidates{obj("brick"), obj("glass")};
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        PlaceAndObj chosen = choose_place_and_obj(catalogue, candidates, places);
        ASSERT_TRUE(chosen.found);
        if (chosen.place_index == 1) {
            EXPECT_EQ(Name("glass"), chosen.obj_name);
        } else {
            EXPECT_EQ(3, chosen.place_index) << "place 0 holds an object, place 2 fits no candidate";
            EXPECT_EQ(Name("brick"), chosen.obj_name);
        }
    }
    EXPECT_EQ(Name("cup"), places[0].obj_name()) << "choosing changes no place";
    EXPECT_FALSE(choose_place_and_obj(catalogue, {obj("ghost")}, places).found);

    // For a presentation: non-item kinds with it, randomable or not.
    korvo::test::RandomStateGuard seeded(3);
    PlaceAndObj statue = choose_place_and_obj_for_presentation(catalogue, places, Name("statue_look"));
    EXPECT_TRUE(statue.found);
    EXPECT_EQ(Name("statue"), statue.obj_name);
    EXPECT_FALSE(choose_place_and_obj_for_presentation(catalogue, places, Name("coin_look")).found);
}

TEST_F(GenHelpers, PickingDiscardsCandidatesThatFitNowhere)
{
    // Candidates that fit no place are all removed, one draw each.
    {
        Places places{place(1, {"soft", "blue"})};
        ObjDataList candidates{obj("cup"), obj("brick"), obj("ghost")};
        korvo::test::RandomStateGuard seeded(5);
        EXPECT_EQ((std::pair<int, int>(-1, -1)), pick_random_obj_and_place(catalogue, candidates, places));
        EXPECT_TRUE(candidates.empty());
        korvo::Random probe(5);
        for (int i = 0; i < 3; ++i)
            probe.next();
        EXPECT_EQ(probe.next(), korvo::rand()) << "three candidates tried, three draws spent";
    }
    // A fitting candidate writes its name into the place, even over an object.
    {
        Places places{place(1, {"soft"}, "cup"), place(2, {"blue"})};
        ObjDataList candidates{obj("brick"), obj("ball")};
        korvo::test::RandomStateGuard seeded(9);
        auto [p, a] = pick_random_obj_and_place(catalogue, candidates, places);
        EXPECT_EQ(0, p);
        ASSERT_GE(a, 0);
        EXPECT_EQ(Name("ball"), candidates[static_cast<std::size_t>(a)]->name);
        EXPECT_EQ(Name("ball"), places[0].obj_name());
    }
}

TEST_F(GenHelpers, PlacingACandidateConsumesItAndItsPlace)
{
    Places places{place(1, {"blue"}), place(2, {"soft"}), place(3, {"green"})};
    ObjDataList candidates{obj("ball"), obj("brick")};
    std::vector<ObjPlaceData> objs;
    korvo::test::RandomStateGuard seeded(3);
    auto placed = place_random_candidate(catalogue, objs, candidates, places, 2);
    ASSERT_TRUE(placed.has_value());
    EXPECT_EQ(Name("ball"), placed->obj->name);
    EXPECT_EQ(2, placed->place.id);
    EXPECT_EQ(Name("ball"), placed->place.obj_name());
    ASSERT_EQ(2u, objs.size()) << "one record per copy";
    EXPECT_EQ(Name("ball"), objs[0].obj_name);
    EXPECT_EQ((std::vector<int>{1, 3}), ids(places)) << "the last place moved into the used slot";
    ASSERT_EQ(1u, candidates.size());
    EXPECT_EQ(Name("brick"), candidates[0]->name);

    EXPECT_EQ(nullptr, place_random_candidate_obj(catalogue, objs, candidates, places, 1));
    EXPECT_EQ(2u, objs.size());
    EXPECT_TRUE(candidates.empty()) << "the brick fits nowhere and is dropped";
}

TEST_F(GenHelpers, ErasingByPresentationKeepsTheOthers)
{
    ObjDataList candidates{obj("cup"), obj("ball"), obj("cup"), obj("brick")};
    erase_candidates_with_presentation(catalogue, candidates, Name("cup_look"));
    std::vector<std::string> left;
    for (const auto& c : candidates)
        left.push_back(c->name.str());
    EXPECT_EQ((std::vector<std::string>{"brick", "ball"}), left);
}

TEST_F(GenHelpers, DroppingKeepsEverpresentPlacesAndThePercentage)
{
    struct Case {
        float percentage;
        int droppable;
        int everpresent;
        std::size_t want_left;
    };
    const Case cases[] = {
        {100, 4, 1, 5}, {0, 4, 2, 2}, {50, 3, 0, 2}, {50, 3, 2, 4}, {25, 4, 0, 1}, {120, 3, 0, 3},
    };
    for (const Case& c : cases) {
        Places placements;
        int id = 0;
        for (int i = 0; i < c.everpresent; ++i)
            placements.push_back(place(id++, {}, "cup", true));
        for (int i = 0; i < c.droppable; ++i)
            placements.push_back(place(id++, {}, "ball", false));
        korvo::test::RandomStateGuard seeded(4);
        drop_not_everpresent(placements, c.percentage);
        EXPECT_EQ(c.want_left, placements.size()) << c.percentage << "% of " << c.droppable;
        int kept_everpresent = 0;
        for (const Place& p : placements)
            kept_everpresent += p.everpresent ? 1 : 0;
        EXPECT_EQ(c.everpresent, kept_everpresent) << c.percentage << "%";
    }
}

TEST_F(GenHelpers, PlacingAnUnknownObjectIsReported)
{
    // A candidate record that the catalogue does not hold (a stale pool) still places,
    // with the soft check in the log.
    auto stray = std::make_shared<StaticObjData>();
    stray->name = Name("stray_brick");
    stray->states.emplace_back(Name("brick_look"));
    Places places{place(1, {"red"})};
    ObjDataList candidates{stray};
    std::vector<ObjPlaceData> objs;
    korvo::test::LogCapture log;
    auto placed = place_random_candidate(catalogue, objs, candidates, places, 1);
    ASSERT_TRUE(placed.has_value());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: objs_data_manager.exist(place.obj_name())")) << log.text();
}

} // namespace
