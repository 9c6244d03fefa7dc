/*
 * Checks the searches of the object catalogue and the key sets they compare. The fixture fills a
 * small catalogue of looks and kinds, chosen so that each filter has something to keep and
 * something to drop. The key tests run KeyList beside a std::set with the same input, which serves
 * as the model for content, order and comparison, and then read and write Keys as numbered XML
 * attributes.
 */
#include "game/logic/data/objs_data_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;

// The catalogue shared by the search tests. q_red_cup is a state of both q_cup and q_door, and
// q_cup also names q_missing, which has no presentation, so searches must cope with shared and
// with absent looks.
class CatalogueQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        data = std::make_shared<ObjsDataManager::Data>();
        // The manager is made while the data is still empty. The entries added below are found all
        // the same, because it works on the shared data and not on a snapshot.
        catalogue = ObjsDataManager(data);
        look("q_red_cup", "objs/cup", {"red", "round"}, true);
        look("q_blue_cup", "objs/cup", {"blue", "round"}, true);
        look("q_glued_cup", "objs/glued", {"red"}, false);
        look("q_key_look", "objs/key", {"metal"}, true);
        // The order of the states matters to the tests: an absent one first, then one that cannot
        // be taken, then two takeable ones with the same title.
        kind("q_cup", obj_kind_static, {"q_missing", "q_glued_cup", "q_red_cup", "q_blue_cup"}, true, false);
        kind("q_key", obj_kind_static, {"q_key_look"}, true, true);
        kind("q_door", obj_kind_dynamic, {"q_red_cup"}, false, false);
        kind("q_empty", obj_kind_static, {}, true, false);
    }

    void look(const char* id, const char* title, std::set<std::string> keys, bool takeable)
    {
        auto p = std::make_shared<PresentationData>();
        p->id = Name(id);
        p->title_key = Name(title);
        p->takeable = takeable;
        for (const auto& k : keys)
            p->keys.add(k);
        data->presentations[p->id] = p;
    }
    void kind(const char* name, int kind_number, std::vector<const char*> states, bool randomable, bool item)
    {
        std::shared_ptr<ObjData> k;
        // The concrete class has to agree with the kind number, since a search by kind is tested
        // too; any number but the dynamic one gives a static kind here.
        if (kind_number == obj_kind_dynamic)
            k = std::make_shared<DynamicObjData>();
        else
            k = std::make_shared<StaticObjData>();
        k->name = Name(name);
        k->randomable = randomable;
        k->item = item;
        for (const char* s : states)
            k->states.emplace_back(Name(s));
        data->objs[k->name] = k;
    }
    // Turns a search result into a set of names, so the tests do not depend on the order in which
    // a search returns its kinds.
    static std::set<std::string> names(const ObjsDataManager::ObjDataList& list)
    {
        std::set<std::string> out;
        for (const auto& k : list)
            out.insert(k->name.str());
        return out;
    }
    static Keys keys(std::initializer_list<const char*> list)
    {
        Keys k;
        for (const char* key : list)
            k.add(key);
        return k;
    }

    ObjsDataManager::DataPtr data;
    ObjsDataManager catalogue;
};

TEST_F(CatalogueQueries, SearchesApplyTheirFilters)
{
    using Set = std::set<std::string>;
    EXPECT_EQ((Set{"q_cup", "q_key", "q_door", "q_empty"}), names(catalogue.all_objs_data(false, false)));
    // With both filters on, q_door drops out because it is not randomable and q_key because it is
    // an item. q_empty stays, so having no states is no reason to be left out.
    EXPECT_EQ((Set{"q_cup", "q_empty"}), names(catalogue.all_objs_data(true, true)));
    EXPECT_EQ((Set{"q_cup", "q_door"}), names(catalogue.objs_data_by_presentation(Name("q_red_cup"), false, false)));
    EXPECT_EQ((Set{"q_cup"}), names(catalogue.objs_data_by_presentation(Name("q_red_cup"), true, true)));
    EXPECT_EQ((Set{"q_cup", "q_door"}), names(catalogue.objs_data_by_keys(keys({"red"}), false, false)));
    // q_blue_cup holds both keys. q_door fails although it has "round", because its only look
    // lacks "blue".
    EXPECT_EQ((Set{"q_cup"}), names(catalogue.objs_data_by_keys(keys({"blue", "round"}), false, false)));
    EXPECT_EQ((Set{"q_key"}), names(catalogue.objs_data_by_title_key("objs/key", false, false)));
    EXPECT_EQ((Set{"q_door"}), names(catalogue.objs_data_of_kind(obj_kind_dynamic)));
}

TEST_F(CatalogueQueries, PresentationSearchesWithinOneKind)
{
    const ObjData& cup = *catalogue.obj_data(Name("q_cup"));
    EXPECT_TRUE(obj_data_has_presentation(cup, Name("q_missing"))) << "found through its id even when absent";
    EXPECT_EQ(Name("q_glued_cup"), presentation_id_by_keys(catalogue, cup, keys({"red"})))
        << "the missing presentation is skipped; takeable or not, the first match wins";
    EXPECT_EQ(Name("q_blue_cup"), presentation_id_by_keys(catalogue, cup, keys({"blue"})));
    EXPECT_EQ(Name("q_glued_cup"), presentation_id_by_title_key(catalogue, cup, "objs/glued"));
    // The red and the blue cup share this title, so the earlier state wins.
    EXPECT_EQ(Name("q_red_cup"), presentation_id_by_title_key(catalogue, cup, "objs/cup"));
    EXPECT_EQ(Name(), presentation_id_by_title_key(catalogue, cup, "objs/CUP")) << "exact, case-sensitive";
    EXPECT_EQ(Name("q_glued_cup"), presentation_id_by_keys(catalogue, cup, Keys())) << "an empty set matches the first present one";
    // Passes over two states, the first for having no presentation and the second for not being
    // takeable.
    EXPECT_EQ(Name("q_red_cup"), first_takeable_presentation(catalogue, cup)->id);
    EXPECT_EQ(Name("q_missing"), first_presentation_name(cup));
    // The name comes straight from the state list, but the data for that same first state is null;
    // the search does not move on to the next state.
    EXPECT_EQ(nullptr, first_presentation_data(catalogue, cup));

    EXPECT_EQ(Name(), first_presentation_name(*catalogue.obj_data(Name("q_empty"))));
    EXPECT_FALSE(obj_has_presentation(catalogue, Name("q_nobody"), Name("q_red_cup")));
    // An empty key set would match any present look, so false can only come from the unknown kind.
    EXPECT_FALSE(is_any_state_contain_keys(catalogue, Name("q_nobody"), Keys()));
    EXPECT_TRUE(is_any_state_contain_title_key(catalogue, Name("q_key"), "objs/key"));
    EXPECT_EQ("objs/key", obj_first_presentation_title_key(catalogue, Name("q_key")));
    EXPECT_EQ("", presentation_title_key(catalogue, Name("q_missing")));
    EXPECT_TRUE(presentation_keys(catalogue, Name("q_missing")).empty());
    EXPECT_TRUE(presentation_keys(catalogue, Name("q_red_cup")).keys().count("round"));
}

TEST(Keys, SubsetsAndEquality)
{
    Keys empty, a, ab, case_a;
    a.add("a");
    ab.add("a");
    ab.add("b");
    // Adding "a" again must not make a second entry; the size below stays 2.
    ab.add("a");
    case_a.add("A");
    EXPECT_EQ(2u, ab.size());
    EXPECT_TRUE(ab.contains_all(a));
    EXPECT_TRUE(ab.contains_all(ab));
    EXPECT_TRUE(a.contains_all(empty));
    EXPECT_FALSE(empty.contains_all(a));
    EXPECT_FALSE(a.contains_all(case_a)) << "keys are case-sensitive";
    Keys copy = ab;
    copy.add("c");
    EXPECT_NE(copy, ab) << "copies are independent";
}

// A key list holds what an ordered set of the same keys holds, in its order, and
// compares and orders as such sets do (the generator numbers key sets by that order).
TEST(Keys, ListHoldsAndOrdersAsAnOrderedSet)
{
    // Lists 2 and 3 hold the same keys inserted in different orders and must compare equal. Order
    // is by text, so "k10" comes before "k2", and bytes above 0x7f sort after "z". The last two
    // lists hold twelve keys each and agree on the first four, k0, k1, k10 and k11; then "k12"
    // stands against "k2", so the last list is the smaller.
    const std::vector<std::vector<std::string>> inserted = {
        {},
        {"a"},
        {"b", "a", "c"},
        {"a", "b", "c"},
        {"c", "c", "a", "c"},
        {"ab", "a", "b"},
        {"a", "ab"},
        {"k10", "k2", "k1", "k0"},
        {"a", "B"},
        {"\xe9t\xe9", "z", "\x7f"},
        {"a_very_long_key_word_beyond_inline_text", "a_very_long_key_word", "b"},
        {"k9", "k3", "k11", "k0", "k7", "k5", "k10", "k1", "k8", "k2", "k6", "k4", "k3"},
        {"k9", "k3", "k11", "k0", "k7", "k5", "k10", "k1", "k8", "k2", "k6", "k12"},
    };
    std::vector<KeyList> lists;
    std::vector<std::set<std::string>> sets;
    for (const auto& keys : inserted) {
        KeyList list;
        std::set<std::string> set;
        std::string what;
        for (const std::string& key : keys) {
            what += key + " ";
            // Both inserts must report the same thing: true for a new key, false for a repeated
            // one. For "c", "c", "a", "c" that is true, false, true, false.
            EXPECT_EQ(set.insert(key).second, list.insert(key)) << what << ": added only when new";
        }
        EXPECT_EQ(std::vector<std::string>(set.begin(), set.end()), std::vector<std::string>(list.begin(), list.end()))
            << what;
        EXPECT_EQ(set.size(), list.size()) << what;
        EXPECT_EQ(set.empty(), list.empty()) << what;
        // The probes mix present and absent keys, among them "k13", which is in no list, and a
        // long key that is a prefix of a longer one, so a match on the beginning alone would show.
        for (const char* probe : {"", "a", "ab", "b", "c", "k1", "k3", "k4", "k11", "k12", "k13", "z", "B", "\xe9t\xe9",
                                  "a_very_long_key_word"}) {
            EXPECT_EQ(set.count(probe), list.count(probe)) << what << ": " << probe;
            EXPECT_EQ(set.count(probe) != 0, list.find(probe) != list.end()) << what << ": " << probe;
            // The key is read only when the lookup found one, because the end iterator must not be
            // dereferenced.
            if (list.find(probe) != list.end()) {
                EXPECT_EQ(probe, *list.find(probe)) << what;
            }
        }
        lists.push_back(list);
        sets.push_back(set);
    }
    // Compares every list with every other in both directions and with itself, so equality and
    // order are checked against the sets for all pairs.
    for (std::size_t i = 0; i < lists.size(); ++i)
        for (std::size_t j = 0; j < lists.size(); ++j) {
            EXPECT_EQ(sets[i] == sets[j], lists[i] == lists[j]) << i << " and " << j;
            EXPECT_EQ(sets[i] < sets[j], lists[i] < lists[j]) << i << " and " << j;
        }
    KeyList emptied = lists[2];
    emptied.clear();
    EXPECT_TRUE(emptied.empty());
    // List 0 was built from no keys, so a cleared list must equal one that never held any.
    EXPECT_EQ(lists[0], emptied);
    EXPECT_EQ(3u, lists[2].size()) << "a copy cleared leaves its source";
}

TEST(Keys, XmlAttributesNumberedFromZero)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const wchar_t*>> attributes;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {"the list ends at the missing key2", {{"key0", L"a"}, {"key1", L"b"}, {"key3", L"d"}}, {"a", "b"}},
        {"no key0, no keys", {{"key1", L"b"}}, {}},
        {"equal values make one key", {{"key0", L"x"}, {"key1", L"x"}}, {"x"}},
    };
    for (const Case& c : cases) {
        korvo::engine::xml::Node node("p");
        for (const auto& [name, value] : c.attributes)
            node.add_attribute(name, value);
        Keys keys;
        // A key from before the load appears in no expected set, so loading must replace the old
        // content and not add to it.
        keys.add("stale");
        keys.load_xml(node);
        EXPECT_EQ(std::vector<std::string>(c.expected.begin(), c.expected.end()),
                  std::vector<std::string>(keys.keys().begin(), keys.keys().end()))
            << c.what;
    }
    Keys keys;
    // Added in reverse, so that key0 holding "alpha" shows the numbering follows the sorted order
    // and not the order of adding.
    keys.add("zeta");
    keys.add("alpha");
    korvo::engine::xml::Node node("p");
    keys.save_xml(node);
    // Asserted before its value is read, as the lookup yields a null pointer when the attribute
    // was not written.
    ASSERT_TRUE(node.attribute("key0"));
    EXPECT_EQ(L"alpha", node.attribute("key0")->value()) << "written in ascending order";
    EXPECT_EQ(L"zeta", node.attribute("key1")->value());
}

} // namespace
