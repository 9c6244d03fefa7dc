/*
 * Runs the titles-mode generator over a small hand-made marking and checks what it selects, places
 * and logs. The fixture fills a catalogue of object kinds and a list of places, and each test
 * adjusts these before building a PlacesManager or calling the generator. Every place carries its
 * id in the x of its position, so a generated object can be traced back to its place. Tests with
 * random draws fix the seed first, and those that expect messages start a log capture before the
 * call. The order is selections for single elements, then whole generation, then the checks of a
 * marking without generating.
 */
#include "game/logic/gen/gen_titles.h"
#include "support/random_guard.h"

#include "game/logic/data/obj_reaction.h"
#include "game/logic/gen/bipartite_matching.h"
#include "k/random.h"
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
namespace mbm = korvo::game::logic::maximum_bipartite_matching;
using korvo::StrDup;
using Flags = korvo::game::logic::IndexedFlags;

// A small marking: fixed objects for every title of the task, three metal keys for
// a keys element, a few more fixed objects outside the task and empty places asking
// for small, tall or flat objects, with fillers for each.
class TitlesMarking : public ::testing::Test {
protected:
    // Indexes matter here, since tests name places by number: the nine fixed objects take 0 to 8
    // and the empty places 9 to 13, so the first place a test adds is 14, with id 114.
    void SetUp() override
    {
        // The catalogue is built on data that is still empty and the kinds are added through data
        // afterwards, so lookups depend on both sharing one Data object.
        data = std::make_shared<ObjsDataManager::Data>();
        catalogue = ObjsDataManager(data);
        kind("cup", {"small"});
        // A second kind with the title key of the cup: title("cup") is answered by cup and by
        // cup_blue, which is why a filler list loses two kinds for that title.
        kind("cup_blue", {"small"}, "objs/cup");
        kind("ball", {"small", "round"});
        kind("book", {"flat"});
        kind("lamp", {"tall"});
        kind("key1", {"metal"});
        kind("key2", {"metal"});
        kind("key3", {"metal"});
        kind("pen", {"small"});
        kind("hat", {"small"});
        for (const char* filler : {"spoon", "mug", "sock"})
            kind(filler, {"small"});
        for (const char* filler : {"vase", "candle"})
            kind(filler, {"tall"});
        for (const char* filler : {"plate", "tray"})
            kind(filler, {"flat"});
        // Two small kinds that differ from the fillers by flag only: statue is not randomable and
        // coin is an item.
        kind("statue", {"small"}, nullptr, false);
        kind("coin", {"small"}, nullptr, true, true);

        // index: object (everpresent *)
        for (const char* fixed : {"cup", "ball", "book", "key1", "key2", "key3", "lamp", "hat", "pen"})
            add_place(fixed, {}, fixed == std::string("ball") || fixed == std::string("key1") ||
                                     fixed == std::string("pen"));
        add_place("", {"small"});
        add_place("", {"tall"});
        add_place("", {"flat"});
        // The everpresent empty place asks for no keys, so any filler kind fits it. It is the one
        // still filled when the filling percentage is 0.
        add_place("", {}, true);
        add_place("", {"small"});
        auto lamp = title("lamp");
        after(lamp, "cup");
        // These five elements need six objects: one each for cup, ball, book and lamp, and two for
        // the keys.
        generator.task_elements = {title("cup"), title("ball"), title("book"), keys("metal", 2), lamp};
        // Equal to the number of elements, so a full list has to contain every one of them.
        generator.num = 5;
        generator.output_group = 3;
    }

    // Adds one kind to the shared data. Without a title_key an empty one is passed on; a kind that
    // should answer another kind's title names that key in full, as cup_blue does with objs/cup.
    void kind(const char* name, std::set<std::string> keys, const char* title_key = nullptr, bool randomable = true,
              bool item = false)
    {
        korvo::test::gen::add_static_kind(*data, name, keys,
                                          {.randomable = randomable,
                                           .item = item,
                                           .title = title_key ? title_key : ""});
    }
    // A compound "chest" of two parts, set by "lid" (part 0) and "lock" (part 1).
    void add_chest(bool with_lock_setter = true)
    {
        kind("chest", {});
        // The kind has to be added first, because that creates the chest_look presentation changed
        // here. Two parts give the valid part indexes 0 and 1.
        data->presentations[Name("chest_look")]->compound_out_data.parts.resize(2);
        kind("lid", {});
        kind("lock", {});
        // The lid always gets its reaction. With with_lock_setter false, part 1 still exists but
        // no kind sets it, which makes the compound impossible to complete.
        set_part("lid", 0);
        if (with_lock_setter)
            set_part("lock", 1);
    }
    // Gives the setter's first state a reaction that sets the given part of the chest. The
    // setter's kind must already be in the data, and part must be below the size given to parts in
    // add_chest.
    void set_part(const char* setter, int part)
    {
        ObjReaction r;
        r.action_type = obj_action_compound_set_part;
        auto action = std::make_shared<ObjActionDataCompoundSetPart>();
        action->compound_obj_name = Name("chest");
        action->part_index = part;
        r.action_data = action;
        data->objs[Name(setter)]->states[0].reactions.push_back(r);
    }
    // Builds a place without storing it. The id comes from the current size of places, so the
    // result is meant to be appended next: with 14 places present it gets id 114, and two calls
    // without an append in between would share an id. An empty obj makes an empty place, whose
    // keys say what a filler must have.
    Place place(const char* obj, std::set<std::string> keys = {}, bool everpresent = false) const
    {
        const int id = static_cast<int>(places.size()) + 100;
        Place p(id, Position(0, 0, {static_cast<float>(id), 0.f}, 0, true));
        for (const auto& k : keys)
            p.keys.add(k);
        p.m_obj_creation_data.obj_name = Name(obj);
        // This position travels into the generated object record, and its x is what source() reads
        // back.
        p.m_obj_creation_data.positions = {Position(0, 0, {static_cast<float>(id), 0.f}, 0, true)};
        p.everpresent = everpresent;
        return p;
    }
    void add_place(const char* obj, std::set<std::string> keys = {}, bool everpresent = false)
    {
        places.push_back(place(obj, keys, everpresent));
    }
    // The element's id is the bare name while its title key has the objs/ prefix. Conditions refer
    // to the id, and object matching uses the key. No place or kind has to exist for the name,
    // which the failing cases use.
    static TaskElementPtr title(const char* name)
    {
        auto e = std::make_shared<TaskElementObjByTitle>();
        e->id = StrDup(name);
        e->set_title_key(std::string("objs/") + name);
        return e;
    }
    static TaskElementPtr keys(const char* key, int num)
    {
        auto e = std::make_shared<TaskElementObjsByKeys>();
        e->id = StrDup(std::string("keys_") + key);
        e->keys.add(key);
        e->num = num;
        return e;
    }
    // Makes the element wait for another one, named by its element id and not by its title key:
    // for title("cup") that is cup, not objs/cup.
    static void after(const TaskElementPtr& element, const char* other)
    {
        auto c = std::make_shared<ConditionByTaskElementProgress>();
        c->task_element_id = StrDup(other);
        element->availability_conditions.push_back(c);
    }
    // The place an object record came from (its position's x is the place id).
    const Place& source(const ObjPlaceData& obj) const
    {
        // Reverses the numbering of place(): x = 107 gives index 7, the hat. It holds only while
        // places keeps its order and size from the generate call, and at() throws for an id
        // outside the list.
        const int id = static_cast<int>(obj.positions.at(0).point.x);
        return places.at(static_cast<std::size_t>(id - 100));
    }
    // Marks no place as taken. The flags are sized at the call, so places added by the test are
    // counted. Both percentages default to 100, which keeps all scenery and fills all empty
    // places.
    GeneratedObjs generate(float random_filling = 100, float not_everpresent = 100)
    {
        return generate_with(Flags(places.size(), false), random_filling, not_everpresent);
    }
    GeneratedObjs generate_with(const Flags& taken, float random_filling = 100, float not_everpresent = 100)
    {
        GeneratedObjs out;
        generator.generate(out, catalogue, places, taken, random_filling, not_everpresent);
        return out;
    }
    // The generated list's definitions in order and its group-0 size.
    struct ListView {
        std::vector<TaskElementPtr> elements;
        std::int32_t output_group = 0;
    };
    // Copies the element pointers and the group size out of the list, so the caller gets the same
    // element objects and can compare them by pointer. The cast to a reference throws
    // std::bad_cast if the generator produced another kind of list.
    static ListView list_of(const GeneratedObjs& out)
    {
        const auto& list = dynamic_cast<const TaskListTitles&>(*out.task_list);
        ListView view;
        for (const TaskListTitles::Element& e : list.elements())
            view.elements.push_back(e.data);
        view.output_group = list.output_group_0_size();
        return view;
    }

    // Whether the objects made can complete the listed task: one demand per object an
    // element needs, an edge to every made object that answers it, and a matching that
    // covers every demand; the matching is then checked pair by pair.
    void expect_completable(const GeneratedObjs& out, std::uint32_t seed) const
    {
        // A keys element with num = 2 adds two equal demands, so the default task gives six in
        // total. Elements of other types add none, so this says nothing about them. The lambdas
        // keep raw element pointers, so an owner other than the temporary view must keep the
        // elements alive.
        std::vector<std::function<bool(const ObjData&)>> demands;
        std::vector<std::string> what;
        for (const TaskElementPtr& e : list_of(out).elements) {
            if (const auto* t = dynamic_cast<const TaskElementObjByTitle*>(e.get())) {
                demands.push_back([this, t](const ObjData& k) {
                    return obj_data_has_title_key(catalogue, k, t->title_key);
                });
                what.push_back(t->title_key);
            } else if (const auto* k = dynamic_cast<const TaskElementObjsByKeys*>(e.get())) {
                for (int i = 0; i < k->num; ++i) {
                    demands.push_back([this, k](const ObjData& o) { return obj_data_has_keys(catalogue, o, k->keys); });
                    what.push_back(e->id.str());
                }
            }
        }
        // x is a demand and y an index into out.objs. A name the catalogue does not know fits
        // nothing.
        auto fits = [&](std::size_t x, std::size_t y) {
            const ObjDataPtr k = catalogue.obj_data(out.objs[y].obj_name);
            return k && demands[x](*k);
        };
        // Demands form the x side and made objects the y side. A matching is needed because one
        // object may answer several demands: checking each demand alone would accept a single key
        // for both key demands.
        auto graph = std::make_shared<mbm::Graph>(static_cast<std::uint32_t>(demands.size()),
                                                  static_cast<std::uint32_t>(out.objs.size()));
        for (std::size_t x = 0; x < demands.size(); ++x)
            for (std::size_t y = 0; y < out.objs.size(); ++y)
                if (fits(x, y))
                    graph->add_edge(static_cast<int>(x), static_cast<int>(y));
        mbm::Matching matching;
        matching.set_graph(graph);
        matching.compute();
        // A maximum matching as large as the demand list means every demand has its own object.
        // With an empty task list both sizes are 0 and the check passes.
        EXPECT_EQ(demands.size(), matching.matching_size()) << "seed " << seed << ": some demand has no object";
        std::set<int> objects_used;
        for (std::size_t x = 0; x < demands.size(); ++x) {
            const int y = matching.x_match(static_cast<int>(x));
            // A negative match means the demand stayed unmatched. It must be skipped before y is
            // cast to an unsigned index.
            if (y < 0) {
                ADD_FAILURE() << "seed " << seed << ": nothing for " << what[x];
                continue;
            }
            // Does not rely on the matching being right: the pair must really fit, no object may
            // serve twice, and the y side must point back to the same demand.
            EXPECT_TRUE(fits(x, static_cast<std::size_t>(y))) << "seed " << seed << ": " << what[x];
            EXPECT_TRUE(objects_used.insert(y).second) << "seed " << seed << ": object " << y << " used twice";
            EXPECT_EQ(static_cast<int>(x), matching.y_match(y)) << "seed " << seed;
        }
    }

    ObjsDataManager::DataPtr data;
    ObjsDataManager catalogue;
    // Index i holds the place with id i + 100. Tests may append, but inserting or reordering would
    // break source() and every index the tests expect.
    Places places;
    NecessaryObjectsTitles generator;
};

// ---- places selections --------------------------------------------------------------

std::vector<std::vector<int>> needed(const PlacesSelections& selections)
{
    // Keeps the order of the selections, since tests compare the order in which they are offered
    // as well as their contents.
    std::vector<std::vector<int>> out;
    for (const auto& s : selections)
        out.push_back(s.needed_places);
    return out;
}

TEST_F(TitlesMarking, TitleSelectionsOfferEverpresentPlacesFirstAndStrikeFillers)
{
    add_place("cup", {}, true); // 14
    add_place("cup_blue");      // 15
    ObjDataList fillers = catalogue.all_objs_data(true, true);
    const PlacesManager manager(places);
    const PlacesSelections s = get_places_selections(catalogue, manager, *title("cup"), &fillers);
    // Place 14 is everpresent and comes before 0 although it was added later; the two others
    // follow in place order, and 15 counts because cup_blue has the same title key.
    EXPECT_EQ((std::vector<std::vector<int>>{{14}, {0}, {15}}), needed(s));
    for (const auto& one : s)
        EXPECT_EQ(one.needed_places, one.taken_places);
    for (const auto& f : fillers)
        EXPECT_FALSE(obj_data_has_title_key(catalogue, *f, "objs/cup")) << f->name << " would answer the title";
    // Exactly cup and cup_blue are gone, so no unrelated kind was struck along with them.
    EXPECT_EQ(catalogue.all_objs_data(true, true).size() - 2, fillers.size());
}

TEST_F(TitlesMarking, KeysSelectionTakesEveryEverpresentCandidateFirst)
{
    add_place("key2", {}, true);
    for (const char* name : {"key3", "key1", "key2"})
        add_place(name);
    // Candidates: everpresent 3 and 14, others 4, 5, 15, 16, 17.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        // The third key is a random choice among five candidates, so several seeds are tried.
        // Places 3 and 14 must be in the result each time.
        korvo::test::RandomStateGuard seeded(seed);
        const PlacesManager manager(places);
        const PlacesSelections s = get_places_selections(catalogue, manager, *keys("metal", 3), nullptr);
        ASSERT_EQ(1u, s.size());
        std::vector<int> got = s[0].needed_places;
        ASSERT_EQ(3u, got.size()) << "seed " << seed;
        // binary_search needs a sorted range, and the order in which the places were picked is not
        // part of the expectation.
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), 3) && std::binary_search(got.begin(), got.end(), 14))
            << "seed " << seed;
        EXPECT_EQ(3u, std::set<int>(got.begin(), got.end()).size()) << "seed " << seed;
    }
}

TEST_F(TitlesMarking, ElementsThatTheMarkingCannotServeGiveNoSelection)
{
    // The chest becomes place 14 and the lid 15. The lock has no setting reaction, so part 0 can
    // be served and part 1 cannot.
    add_chest(false);
    add_place("chest");
    add_place("lid");
    auto moving = std::make_shared<TaskElementPlaceObjects>();
    // The first item can be served and the second cannot, which shows that one missing object
    // fails the whole element.
    moving->items = {{Name("lamp"), Name("book")}, {Name("hat"), Name("nothing")}};
    auto group = std::make_shared<TaskElementGroupElements>();
    group->base_obj_data_id = Name("nothing");
    auto state = std::make_shared<TaskElementChangeObjState>();
    state->obj_data_id = Name("nothing");
    auto compound = std::make_shared<TaskElementCompoundComplete>();
    compound->presentation_data_id = Name("chest_look");

    struct Case {
        const char* name;
        TaskElementPtr element;
        // Counts the returned selections, including unsuccessful ones: the state element gives one
        // whose success() is false, while the other cases give none.
        std::size_t selections;
        std::vector<std::string> log; // empty: nothing logged
        std::size_t fillers_struck = 0;
    };
    // Failures also differ in what they do to the filler list. The keys, title and compound cases
    // leave it untouched even where some objects were found, while the place-objects case has
    // already lost the lamp, so its list ends one shorter.
    const std::vector<Case> cases = {
        {"four keys of three", keys("metal", 4), 0,
         {"EXPECT: Для элемента задания не найдено нужное кол-во расставленных объектов"}},
        {"title without object", title("vase"), 0,
         {"EXPECT: Для элемента задания не найдено нужное кол-во расставленных объектов"}},
        {"second moving object missing", moving, 0,
         {"EXPECT: Нет свободного объекта для task_element_place_objects для item.obj_moving_data_id = nothing"},
         1}, // the first item's moving object was struck before the second failed
        {"group base missing", group, 0, {}},
        {"state object missing", state, 1, {}},
        {"compound part without setter", compound, 0,
         {"EXPECT: Не найден объект который выставит для compound_out presentation_data_id = chest_look part_index = 1",
          "EXPECT: В разметке не найдены объекты для task_element_compound_complete с presentation_data_id = "
          "chest_look"}},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, because a selection strikes kinds from the list it is given
        // and would distort the count of the next case.
        ObjDataList fillers = catalogue.all_objs_data(true, true);
        const std::size_t fillers_before = fillers.size();
        korvo::test::LogCapture log;
        const PlacesManager manager(places);
        const PlacesSelections s = get_places_selections(catalogue, manager, *c.element, &fillers);
        EXPECT_EQ(c.selections, s.size()) << c.name;
        for (const auto& one : s)
            EXPECT_FALSE(one.success()) << c.name;
        for (const std::string& line : c.log)
            EXPECT_NE(std::string::npos, log.text().find(line)) << c.name << "\n" << log.text();
        // A case without expected lines must be silent, so an unexpected message fails it too.
        if (c.log.empty()) {
            EXPECT_EQ(std::string::npos, log.text().find("EXPECT")) << c.name << "\n" << log.text();
        }
        EXPECT_EQ(fillers_before - c.fillers_struck, fillers.size()) << c.name;
    }
}

TEST_F(TitlesMarking, CompoundAndPlaceObjectsSelectionsNameEveryObjectTheyUse)
{
    add_chest();
    // The parts are placed around the chest and out of part order, so the expected 15, 16, 14
    // cannot come from plain place order.
    add_place("lock"); // 14
    add_place("chest"); // 15
    add_place("lid");   // 16
    auto compound = std::make_shared<TaskElementCompoundComplete>();
    compound->presentation_data_id = Name("chest_look");
    ObjDataList fillers = catalogue.all_objs_data(true, true);
    const PlacesManager manager(places);
    PlacesSelections s = get_places_selections(catalogue, manager, *compound, &fillers);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ((std::vector<int>{15, 16, 14}), s[0].needed_places) << "compound, then part 0, then part 1";
    // The chest itself is needed but not taken; only the two objects that set its parts are. It is
    // still struck from the fillers, as the loop below checks.
    EXPECT_EQ((std::vector<int>{16, 14}), s[0].taken_places);
    for (const auto& f : fillers)
        EXPECT_TRUE(f->name != Name("chest") && f->name != Name("lid") && f->name != Name("lock")) << f->name;

    auto moving = std::make_shared<TaskElementPlaceObjects>();
    moving->items = {{Name("lamp"), Name("book")}};
    s = get_places_selections(catalogue, manager, *moving, &fillers);
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ((std::vector<int>{6, 2}), s[0].needed_places);
    EXPECT_EQ((std::vector<int>{6, 2}), s[0].taken_places);
    // The first name of an item is the object to move and the second its target: both the lamp and
    // the book are needed and taken, but only the lamp starts hidden.
    EXPECT_EQ((std::vector<int>{6}), s[0].hidden_places);
}

// ---- generation ---------------------------------------------------------------------

TEST_F(TitlesMarking, EveryGeneratedTaskCanBeCompletedOnTheMarking)
{
    for (std::uint32_t seed = 1; seed <= 30; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        korvo::test::LogCapture log;
        const GeneratedObjs out = generate();
        const auto& list = list_of(out);
        EXPECT_EQ(3, list.output_group);
        // An ASSERT, because the order check below needs both the cup and the lamp in the list.
        ASSERT_EQ(5u, list.elements.size()) << "seed " << seed << "\n" << log.text();
        expect_completable(out, seed);

        // Conditions: the lamp waits for the cup.
        std::vector<std::string> order;
        for (const auto& e : list.elements)
            order.push_back(e->id.str());
        const auto cup = std::find(order.begin(), order.end(), "cup");
        const auto lamp = std::find(order.begin(), order.end(), "lamp");
        EXPECT_LT(cup, lamp) << "seed " << seed;

        // Random fillers never answer the task and never repeat.
        std::set<std::string> names;
        for (const ObjPlaceData& obj : out.objs) {
            // No kind may appear twice, fixed or filled. The marking allows that: even if the
            // keyless place takes a small filler, two of spoon, mug and sock remain for the two
            // small places.
            EXPECT_TRUE(names.insert(obj.obj_name.str()).second) << "seed " << seed << ": " << obj.obj_name;
            const Place& from = source(obj);
            // A fixed place must keep its own object. The checks after the continue are for
            // fillers only, since a task object would rightly answer a title or the metal key.
            if (!from.obj_name().empty()) {
                EXPECT_EQ(from.obj_name(), obj.obj_name) << "seed " << seed;
                continue;
            }
            const ObjDataPtr k = catalogue.obj_data(obj.obj_name);
            ASSERT_TRUE(k) << obj.obj_name;
            EXPECT_TRUE(obj_data_has_keys(catalogue, *k, from.keys)) << "seed " << seed << ": " << obj.obj_name;
            Keys metal;
            metal.add("metal");
            EXPECT_FALSE(obj_data_has_keys(catalogue, *k, metal)) << "seed " << seed << ": " << obj.obj_name;
            for (const char* t : {"objs/cup", "objs/ball", "objs/book", "objs/lamp"})
                EXPECT_FALSE(obj_data_has_title_key(catalogue, *k, t)) << "seed " << seed << ": " << obj.obj_name;
        }
        EXPECT_EQ(std::string::npos, log.text().find("EXPECT")) << "seed " << seed << "\n" << log.text();
    }
}

TEST_F(TitlesMarking, PercentagesDecideHowMuchSceneryStaysAndHowManyEmptyPlacesFill)
{
    struct Case {
        float not_everpresent;
        float random_filling;
        std::size_t fixed_kept; // fixed objects outside the task (pen is everpresent)
        std::size_t filled;     // empty places (one of five is everpresent)
    };
    // Outside the task stand pen, hat and the key left over, and only pen is everpresent. Of the
    // five empty places one is everpresent. So {100, 50} fills 1 + 4 * 0.5 = 3, and {50, 100}
    // keeps 1 + 2 * 0.5 = 2 fixed objects and fills 1 + 4 * 0.5 = 3, because the first percentage
    // also thins out the empty places.
    const std::vector<Case> cases = {
        {100, 100, 3, 5}, {0, 100, 1, 1}, {100, 0, 3, 1}, {100, 50, 3, 3}, {50, 100, 2, 3},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            korvo::test::LogCapture log;
            // The arguments are in the opposite order to the fields of Case; both are floats, so a
            // swap would compile.
            const GeneratedObjs out = generate(c.random_filling, c.not_everpresent);
            std::size_t task = 0, fixed = 0, filled = 0;
            for (const ObjPlaceData& obj : out.objs) {
                const Place& from = source(obj);
                // Key2 or key3 may serve the task or be scenery, and the name does not tell which.
                // The count treats such a key as scenery once six task objects have been seen, so
                // it relies on the task's objects coming first in out.objs; a leftover key listed
                // earlier would raise task to 7.
                if (from.obj_name().empty())
                    ++filled;
                else if (from.obj_name() == Name("pen") || from.obj_name() == Name("hat") ||
                         (task >= 6 && (from.obj_name() == Name("key2") || from.obj_name() == Name("key3"))))
                    ++fixed;
                else
                    ++task;
            }
            const std::string at = "not everpresent " + std::to_string(c.not_everpresent) + ", filling " +
                                   std::to_string(c.random_filling) + ", seed " + std::to_string(seed);
            EXPECT_EQ(6u, task) << at;
            EXPECT_EQ(c.fixed_kept, fixed) << at;
            EXPECT_EQ(c.filled, filled) << at;
        }
    }
}

TEST_F(TitlesMarking, ObjectsTakenInAnotherLevelStayAwayUnlessTheLevelNeedsThem)
{
    // Flags are indexed by place, not by id: flag 7 is the place with id 107.
    Flags taken(places.size(), false);
    taken.set(0, true); // the cup: needed by the task
    taken.set(7, true); // the hat: plain scenery
    taken.set(8, true); // the pen: everpresent scenery
    korvo::test::RandomStateGuard seeded(5);
    korvo::test::LogCapture log;
    // Both percentages are 100, so the hat would be kept if it were not flagged; its absence comes
    // from the flag alone.
    const GeneratedObjs out = generate_with(taken);
    std::set<int> from;
    for (const ObjPlaceData& obj : out.objs)
        from.insert(source(obj).id);
    EXPECT_EQ(1u, from.count(100)) << "the cup the task needs";
    EXPECT_EQ(1u, from.count(108)) << "the everpresent pen";
    EXPECT_EQ(0u, from.count(107)) << "the hat taken elsewhere";
    const std::string text = log.text();
    // The text must match the log letter by letter, including the spelling palce_id.
    EXPECT_NE(std::string::npos, text.find("(palce_id = 100, obj_data_id = cup) был взят ранее в другом уровне с этим "
                                           "level_objs.xml"))
        << text;
    EXPECT_NE(std::string::npos, text.find("А для этого уровня он нужен для элемента задания")) << text;
    EXPECT_NE(std::string::npos, text.find("(palce_id = 108, obj_data_id = pen) был взят ранее")) << text;
    EXPECT_NE(std::string::npos, text.find("А для этого уровня он everpresent")) << text;
    // Only a taken object that is used anyway is reported; one that simply stays away leaves no
    // message.
    EXPECT_EQ(std::string::npos, text.find("obj_data_id = hat")) << text;
}

TEST_F(TitlesMarking, AnElementWithoutObjectsEndsTheTaskListThere)
{
    auto vase = title("vase"); // a filler kind, on no place
    generator.task_elements = {title("cup"), title("book"), vase, title("ball")};
    generator.num = 4;
    for (std::uint32_t seed = 1; seed <= 15; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        korvo::test::LogCapture log;
        const GeneratedObjs out = generate(0, 0); // no scenery: only the task's objects and the everpresent ones
        const auto& list = list_of(out);
        // How many elements make the list can differ by seed, so the test fixes only that it is
        // shorter than four and never contains the vase.
        EXPECT_LT(list.elements.size(), 4u) << "seed " << seed;
        for (const auto& e : list.elements)
            EXPECT_NE(vase, e) << "seed " << seed;
        const std::string text = log.text();
        EXPECT_NE(std::string::npos, text.find("EXPECT: Не смог выбрать объекты для task_element, task_element_info: "))
            << "seed " << seed;
        EXPECT_NE(std::string::npos, text.find("все последующие задания не будут включены")) << "seed " << seed;
        // The elements that did make the list still get their objects.
        expect_completable(out, seed);
        // Elements after the failed one get no places: a title left out is not among the
        // objects taken from the task's places.
        std::set<std::string> listed;
        for (const auto& e : list.elements)
            listed.insert(e->id.str());
        for (const char* name : {"cup", "book", "ball"}) {
            // (A kind whose element was left out may still come as a random filler.)
            const bool placed = std::any_of(out.objs.begin(), out.objs.end(), [&](const ObjPlaceData& obj) {
                // Compares the name fixed on the source place, so a filler of the same kind on an
                // empty place does not count.
                return source(obj).obj_name() == Name(name);
            });
            // The ball is left out because its place is everpresent: it is placed even when its
            // element is not listed. Cup and book stand on ordinary places, which at 0 percent
            // appear only for the task.
            if (!listed.count(name) && std::string(name) != "ball") {
                EXPECT_FALSE(placed) << "seed " << seed << ": " << name << " is not listed but placed";
            }
        }
    }
}

TEST_F(TitlesMarking, BadPlaceInputIsLoggedAndGenerationGoesOn)
{
    add_place("", {"glass"}); // no filler fits
    // Three flags for fifteen places: the mismatch must be logged, yet the full list of five
    // elements is still expected.
    Flags short_flags(3, false);
    korvo::test::RandomStateGuard seeded(2);
    korvo::test::LogCapture log;
    const GeneratedObjs out = generate_with(short_flags);
    EXPECT_EQ(5u, list_of(out).elements.size());
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("EXPECT: places_.size() == place_objs_taken.num_elements()")) << text;
    EXPECT_NE(std::string::npos, text.find("EXPECT: Нет подходящих объектов для заполнения пустой точки с id = 114"))
        << text;
    // Reads the id straight from the position: 114 is the added place, index 14.
    for (const ObjPlaceData& obj : out.objs)
        EXPECT_NE(114, static_cast<int>(obj.positions.at(0).point.x)) << "the glass place stays empty";

    // Without any place at all the task list stays empty and nothing breaks.
    places.clear();
    // With places cleared, source() can no longer resolve any id, so this result is only checked
    // for being empty.
    const GeneratedObjs none = generate_with(Flags());
    EXPECT_TRUE(list_of(none).elements.empty());
    EXPECT_TRUE(none.objs.empty());
}

TEST_F(TitlesMarking, HiddenObjectsAndImageElementsTakeTheirPlacesState)
{
    auto moving = std::make_shared<TaskElementPlaceObjects>();
    moving->items = {{Name("hat"), Name("pen")}};
    auto image = std::make_shared<TaskElementObjByImage>();
    image->presentation_data_id = Name("book_look");
    // Set before generation, because the image element receives its angle and reflections from the
    // place of its object.
    places[2].m_obj_creation_data.positions[0].image_box.set_angle(30.f);
    places[2].m_obj_creation_data.positions[0].image_box.mirror_y = true;
    generator.task_elements = {moving, image};
    generator.num = 2;
    korvo::test::RandomStateGuard seeded(1);
    // With 0 for both percentages only the task's objects and the everpresent ones come out, and
    // the hat, as the moving object, is the only one expected to be inactive.
    const GeneratedObjs out = generate(0, 0);
    ASSERT_EQ(2u, list_of(out).elements.size());
    for (const ObjPlaceData& obj : out.objs) {
        const bool hidden = obj.obj_name == Name("hat");
        EXPECT_EQ(!hidden, obj.positions[0].active) << obj.obj_name;
    }
    // Hiding must act on the generated record only, so the same marking can be used for another
    // generation.
    EXPECT_TRUE(places[7].m_obj_creation_data.positions[0].active) << "the caller's places stay as they were";
    EXPECT_FLOAT_EQ(places[2].m_obj_creation_data.positions[0].image_box.angle(), image->representation_angle);
    // The two axes must not be mixed up: mirror_y on the place becomes the vertical reflection,
    // and the horizontal one stays off.
    EXPECT_FALSE(image->representation_reflected_hor);
    EXPECT_TRUE(image->representation_reflected_ver);
}

// ---- marking check ------------------------------------------------------------------

TEST_F(TitlesMarking, MarkingCheckProvesTheEmptyPlacesCanTakeWhatTheTaskNeeds)
{
    struct Case {
        const char* name;
        std::vector<TaskElementPtr> elements;
        int num;
        bool expected;
        std::vector<const char*> log; // lines that must be logged
    };
    // Free places are two small, one tall, one flat and one without keys. Plate and tray fit only
    // the flat and the keyless one, vase and candle only the tall and the keyless one, so four
    // titles compete for three places and fail, while two flat titles pass. With the cup on its
    // own place, num = 6 leaves 5 extra entries for 5 empty places; num = 7 leaves 6 and fails.
    const std::vector<Case> cases = {
        {"every title placed", {title("cup"), title("ball"), title("book")}, 3, true, {}},
        {"a title placed only by filling", {title("cup"), title("spoon")}, 2, true, {}},
        {"a title no randomable kind carries", {title("statue")}, 1, false,
         {"EXPECT: В разметке не найдена свободная точка с объектом для task_element_obj_by_title с title_key = "
          "objs/statue",
          "При попытке выставить подходящий объект в пустую точку возникла ошибка:",
          "Нет ObjData: randomable, !item, title_key = objs/statue"}},
        {"four flat or tall titles, three places that fit",
         {title("plate"), title("tray"), title("vase"), title("candle")}, 4, false, {}},
        {"two flat titles, a flat place and a free one", {title("plate"), title("tray")}, 2, true, {}},
        {"extra entries need more fitting places", {title("cup")}, 6, true, {}},
        {"too many extra entries", {title("cup")}, 7, false, {}},
    };
    for (const Case& c : cases) {
        generator.task_elements = c.elements;
        generator.num = c.num;
        korvo::test::RandomStateGuard seeded(1);
        korvo::test::LogCapture log;
        // The log is printed on failure, since some failing cases have no required line of their
        // own.
        EXPECT_EQ(c.expected, generator.check_marking(catalogue, places)) << c.name << "\n" << log.text();
        for (const char* line : c.log)
            EXPECT_NE(std::string::npos, log.text().find(line)) << c.name << "\n" << log.text();
    }
}

TEST_F(TitlesMarking, AvailabilityCheckReportsConflictsAndBrokenDependencies)
{
    // Two titles whose only object is the same place, available together; an element
    // waiting for a missing one.
    add_place("cup_blue"); // 14: the second cup-titled object
    // Three elements want the cup title and only places 100 and 114 carry it, so whichever way
    // they are shared out one element is left without an object.
    auto first = title("cup");
    auto second = title("cup");
    // title() would give all three the id cup. Distinct ids keep them apart as separate elements.
    second->id = StrDup("cup_again");
    auto third = title("cup");
    third->id = StrDup("cup_third");
    auto orphan = title("book");
    // No element in the list has this id, so the condition can never refer to anything.
    after(orphan, "missing");
    korvo::test::LogCapture log;
    check_task_elements_availability_conditions(catalogue, places, {first, second, third, orphan});
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("конфликтует с другими элементами задания по поводу объектов")) << text;
    EXPECT_NE(std::string::npos, text.find("точка (place_id = 100 place_obj_data_id = cup) уже выбрана")) << text;
    EXPECT_NE(std::string::npos, text.find("точка (place_id = 114 place_obj_data_id = cup_blue) уже выбрана")) << text;
    EXPECT_NE(std::string::npos, text.find("Ошибка в зависимостях появления элементов задания")) << text;
}

TEST_F(TitlesMarking, GeneratorTravelsThroughTheFrame)
{
    // The generator is installed before the mode is looked up, and the cast below confirms that
    // the lookup yields the titles generator.
    install_titles_generator();
    NecessaryObjectsPtr made = make_generator(play_mode_by_title, 0);
    ASSERT_TRUE(made);
    EXPECT_NE(nullptr, dynamic_cast<NecessaryObjectsTitles*>(made.get()));
    // Checks the fixture's own generator with its default task, not the one just made.
    EXPECT_TRUE(generator.is_data_correct(catalogue));
}

} // namespace
