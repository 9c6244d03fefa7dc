// The object lookup by draw position: the spatial index against a brute-force scan,
// and the level's lookup over windows, planes, levels, taking regions and the
// frame cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/logic/map/hash_rangers_map.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

using Box = RangerBox<float>;

bool overlaps(const Box& q, const Box& b)
{
    if (q.x0 == q.x1 && q.y0 == q.y1)
        return b.x0 < q.x0 && q.x0 < b.x1 && b.y0 < q.y0 && q.y0 < b.y1;
    return q.x0 < b.x1 && b.x0 < q.x1 && q.y0 < b.y1 && b.y0 < q.y1;
}

// Every query visits what a scan of all boxes finds, in the map's order: band by band
// upward, row by row, by left edge, equal keys in the order they went in.
TEST(HashRangersMapTest, QueriesMatchABruteForceScanOfMixedBoxesInOrder)
{
    Random rng(7);
    auto uniform = [&rng](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng.next()) / 32767.0f; };
    HashRangersMap<float, int> map(1.0f);
    struct Stored {
        Box box;
        HashRangersMap<float, int>::Handle handle{};
        int inserted = 0;  // when it went in last
        bool in = false;
    };
    std::vector<Stored> boxes;
    int insertions = 0;
    for (int i = 0; i < 400; ++i) {
        // Heights from a fraction of a cell to hundreds, coordinates on both sides of 0;
        // every fifth box shares its left edge and row with the one before.
        const float h = i % 7 == 0 ? uniform(0.1f, 0.9f) : uniform(0.5f, 300.0f);
        const float w = uniform(0.5f, 200.0f);
        Box box{uniform(-300.0f, 700.0f), uniform(-300.0f, 700.0f), 0, 0};
        if (i % 5 == 4)
            box = boxes.back().box;
        else
            box = Box{box.x0, box.y0, box.x0 + w, box.y0 + h};
        boxes.push_back({box, map.insert(box, i), insertions++, true});
    }
    // Take every third box out, and every other of those back in: it goes in last.
    for (int i = 0; i < 400; i += 3) {
        Stored& s = boxes[static_cast<std::size_t>(i)];
        map.remove(s.handle, s.box);
        s.in = false;
        if (i % 2 == 0) {
            s.handle = map.insert(s.box, i);
            s.inserted = insertions++;
            s.in = true;
        }
    }
    // Move a third of the others: a little (mostly inside the row, its left edge kept),
    // to other rows, or to another band. A moved box goes after the entries of equal key,
    // as if taken out and put in again.
    for (int i = 1; i < 400; i += 3) {
        Stored& s = boxes[static_cast<std::size_t>(i)];
        Box to = s.box;
        if (i % 9 == 1) {
            to.y0 += 0.1f;
            to.y1 += 0.1f;
        } else if (i % 9 == 4) {
            to = Box{to.x0 - 15.0f, to.y0 + 37.0f, to.x1 + 5.0f, to.y1 + 37.0f};
        } else {
            to.y1 = to.y0 + 3.0f * to.height();
        }
        const auto handle = s.handle;
        s.handle = map.move(s.handle, s.box, to);
        EXPECT_EQ(handle, s.handle) << "box " << i << " keeps its handle";
        s.box = to;
        s.inserted = insertions++;
    }

    auto order_key = [&map](const Stored& s) {
        const float cell = map.cell_for(s.box.height());
        return std::make_tuple(cell, map.row_of(s.box.y0, cell), s.box.x0, s.inserted);
    };
    auto check = [&](const char* when) {
        const auto in_count = std::count_if(boxes.begin(), boxes.end(), [](const Stored& s) { return s.in; });
        ASSERT_EQ(static_cast<std::size_t>(in_count), map.size()) << when;
        for (int k = 0; k < 600; ++k) {
            const float x = uniform(-350.0f, 750.0f), y = uniform(-350.0f, 750.0f);
            const float side = k % 2 ? 0.0f : uniform(0.5f, 40.0f);
            const Box q{x - side / 2, y - side / 2, x - side / 2 + side, y - side / 2 + side};
            std::vector<int> got;
            map.query(q, [&got](int v) { got.push_back(v); });
            std::vector<int> want;
            for (int i = 0; i < 400; ++i)
                if (boxes[static_cast<std::size_t>(i)].in && overlaps(q, boxes[static_cast<std::size_t>(i)].box))
                    want.push_back(i);
            std::sort(want.begin(), want.end(), [&](int a, int b) {
                return order_key(boxes[static_cast<std::size_t>(a)]) < order_key(boxes[static_cast<std::size_t>(b)]);
            });
            ASSERT_EQ(want, got) << when << ", query (" << q.x0 << ", " << q.y0 << ", " << q.x1 << ", " << q.y1 << ")";
        }
    };
    check("after the moves");
    // A moved entry is found where it went: every other moved box is taken out again.
    for (int i = 1; i < 400; i += 6) {
        Stored& s = boxes[static_cast<std::size_t>(i)];
        map.remove(s.handle, s.box);
        s.in = false;
    }
    check("after taking moved boxes out");
}

TEST(HashRangersMapTest, BandsFollowHeightAndKeepInsertionOrderOfEqualKeys)
{
    HashRangersMap<float, int> map(1.0f);
    EXPECT_EQ(1.0f, map.cell_for(0.5f));
    EXPECT_EQ(1.0f, map.cell_for(1.0f));
    EXPECT_EQ(4.0f, map.cell_for(3.0f));
    EXPECT_EQ(4.0f, map.cell_for(4.0f));
    EXPECT_EQ(8.0f, map.cell_for(4.5f));
    EXPECT_EQ(0, map.row_of(-0.5f, 1.0f)) << "rows truncate toward zero";
    EXPECT_EQ(-1, map.row_of(-1.5f, 1.0f));
    EXPECT_EQ(INT32_MAX, map.row_of(1e30f, 1.0f)) << "huge coordinates stay inside the row range";

    const Box same{10, 10, 20, 20};
    for (int i = 0; i < 4; ++i)
        map.insert(same, i);
    std::vector<int> order;
    map.query({15, 15, 15, 15}, [&order](int v) { order.push_back(v); });
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), order);
}

// ---- the level's lookup ----

// A box with its top-left corner at the object's point; solid shapes show a pixel
// everywhere inside, hollow ones nowhere.
struct ShapeSpec {
    float w = 20, h = 20;
    bool solid = true;
};

class BoxShape : public Shape {
public:
    BoxShape(const MaterialObj& obj, ShapeSpec spec) : m_obj(obj), m_spec(spec) {}
    math::RectF bounding_rect() const override
    {
        const math::Point2F p = m_obj.position().point;
        return {p.x, p.y, p.x + m_spec.w, p.y + m_spec.h};
    }
    bool hit_test(const math::Point2F& p) const override
    {
        const math::RectF r = bounding_rect();
        // Edges included: only the index may exclude them.
        return m_spec.solid && r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
    }

private:
    const MaterialObj& m_obj;
    ShapeSpec m_spec;
};

class ObjsMapTest : public ::testing::Test {
protected:
    ObjsMapTest()
    {
        g.game.set_shape_function([this](MaterialObj& obj) {
            return std::make_shared<BoxShape>(obj, specs[obj.obj_data_id().str()]);
        });
        // Two windows side by side; planes shifted so that plane coordinates differ
        // from draw coordinates.
        map.set_windows({WindowBox({0, 0}, {100, 100}), WindowBox({100, 0}, {100, 100})});
        g.game.planes() = {std::make_shared<Plane>(Point2F(5, 0), Point2F(200, 200)),
                           std::make_shared<Plane>(Point2F(-3, 7), Point2F(200, 200))};
    }

    // A static object whose shape's top-left corner is at `at` (draw coordinates).
    std::shared_ptr<StaticObj> add(const std::string& name, math::Point2F at, int level, int window = 0, int plane = 0,
                                   ShapeSpec spec = {}, int region = presentation_data::take_by_image)
    {
        if (!g.data->objs.count(Name(name)))
            g.add_kind(name, {name});
        g.data->presentations[Name(name)]->taking_region_type = region;
        specs[name] = spec;
        auto obj = std::make_shared<StaticObj>();
        obj->set_obj_data_id(Name(name));
        obj->set_position(Position(window, plane, at, level, true));
        g.game.add_obj(obj);
        return obj;
    }

    std::string found_obj(math::Point2F p)
    {
        std::shared_ptr<MaterialObj> obj = map.find_obj(g.game, p);
        return obj ? obj->obj_data_id().str() : "";
    }
    std::vector<std::string> found(math::Point2F p)
    {
        std::vector<std::string> names;
        for (const auto& w : map.find(g.game, p))
            if (auto obj = w.lock())
                names.push_back(obj->obj_data_id().str());
        return names;
    }

    test::GameDouble g;
    LevelObjsMap map;
    std::map<std::string, ShapeSpec> specs;
};


TEST_F(ObjsMapTest, ExactSearchSeesOnlyPointsStrictlyInsideRegisteredBoxes)
{
    auto box = add("box", {20, 20}, 1);                        // covers (20..40, 20..40)
    auto flat = add("flat", {60, 20}, 1, 0, 0, ShapeSpec{20, 0}); // zero height
    add("thin", {60, 50}, 1, 0, 0, ShapeSpec{0, 20});            // zero width
    add("off_plane", {20, 60}, 1, 0, -1);                        // on no plane
    auto nan = add("nan", {20, 80}, 1, 0, 0, ShapeSpec{std::nanf(""), 10});
    auto hidden = add("hidden", {60, 70}, 1);
    hidden->edit_position().active = false;
    map.update(g.game);

    struct Case {
        math::Point2F p;
        const char* want;
    } cases[] = {
        {{30, 30}, "box"}, {{20, 30}, ""}, {{40, 30}, ""}, {{30, 20}, ""}, {{30, 40}, ""},
        {{20.01f, 39.99f}, "box"}, {{70, 20}, ""}, {{60, 60}, ""}, {{30, 70}, ""}, {{70, 80}, ""},
        {{-5, 30}, ""} /* outside every window */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.want), found_obj(c.p)) << "at (" << c.p.x << ", " << c.p.y << ")";
    EXPECT_EQ(LevelObjsMap::Box{}, map.obj_box(*flat)) << "a zero-height object is not registered";
    EXPECT_EQ(LevelObjsMap::Box{}, map.obj_box(*nan)) << "nor is one whose size is not a number";
    EXPECT_EQ(2u, map.registered_count()) << "box and hidden";
    // The registered box is in plane coordinates: draw minus window minus plane.
    EXPECT_EQ((LevelObjsMap::Box{15, 20, 35, 40}), map.obj_box(*box));
}

TEST_F(ObjsMapTest, HigherLevelWinsAndEqualLevelsKeepTheFirstVisited)
{
    add("low", {20, 20}, 1);
    add("high", {25, 25}, 3);
    add("mid", {22, 22}, 2);
    map.update(g.game);
    EXPECT_EQ("high", found_obj({30, 30}));
    EXPECT_EQ("low", found_obj({21, 21})) << "only low covers this point";

    // Equal levels: smaller x0 in the same row is visited first, and wins.
    add("right", {55, 50}, 5);
    add("left", {51, 50}, 5);
    map.update(g.game);
    EXPECT_EQ("left", found_obj({60, 60}));
    // A lower band (smaller height) is visited before a taller one.
    add("tall", {70, 70}, 6, 0, 0, ShapeSpec{20, 25});
    add("short", {71, 71}, 6, 0, 0, ShapeSpec{20, 10});
    map.update(g.game);
    EXPECT_EQ("short", found_obj({75, 75}));
}

TEST_F(ObjsMapTest, WindowsAndPlanesPickWhereTheSearchLooks)
{
    // Same plane position in both windows: (95..115) in window 0 is out of its
    // window, while the object in window 1 covers the shared edge x = 100.
    add("w1", {95, 40}, 1, 1, 0);
    map.update(g.game);
    EXPECT_EQ("", found_obj({100, 50})) << "the shared edge belongs to window 0";
    EXPECT_EQ("w1", found_obj({101, 50}));

    // A pixel on plane 0 ends the search: plane 1 objects are not listed.
    add("front", {20, 20}, 1, 0, 0);
    add("back", {20, 20}, 9, 0, 1);
    map.update(g.game);
    EXPECT_EQ((std::vector<std::string>{"front"}), found({30, 30}));
    EXPECT_EQ("front", found_obj({30, 30}));
    // A hollow object on plane 0 does not stop it.
    add("glass", {60, 60}, 1, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    add("behind", {60, 60}, 1, 0, 1);
    map.update(g.game);
    EXPECT_EQ((std::vector<std::string>{"glass", "behind"}), found({70, 70}));
}

TEST_F(ObjsMapTest, FindListsCandidatesByLevelAndDropsThoseBelowThePixelHit)
{
    add("hit", {20, 20}, 5);
    add("above", {21, 21}, 7, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    add("same", {22, 22}, 5, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_box);
    g.data->presentations[Name("same")]->taking_box = math::RectI(0, 0, 20, 20);
    add("below", {23, 23}, 4, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    map.update(g.game);
    EXPECT_EQ((std::vector<std::string>{"above", "same", "hit"}), found({30, 30}))
        << "the pixel hit comes after the candidates of its level; lower ones are dropped";

    // Without a pixel hit every candidate stays, highest first, later placed first.
    add("a", {60, 60}, 2, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    add("b", {61, 60}, 2, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    add("c", {62, 60}, 1, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_image_box);
    map.update(g.game);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), found({70, 70}));
    EXPECT_EQ("", found_obj({70, 70})) << "candidates without a pixel are not the exact answer";
}

TEST_F(ObjsMapTest, TakingRegionsDecideTheRegisteredBoxAndTheCandidates)
{
    // A take-by-box object: 10 x 6 box centred 4 right of the visible box's centre.
    auto boxed = add("boxed", {20, 20}, 1, 0, 0, ShapeSpec{20, 20, false}, presentation_data::take_by_box);
    g.data->presentations[Name("boxed")]->taking_box = math::RectI(4, 0, 14, 6);
    map.update(g.game);
    // Visible box on plane 0: (15..35, 20..40), centre (25, 30) + (4, 0).
    EXPECT_EQ((LevelObjsMap::Box{24, 27, 34, 33}), map.obj_box(*boxed));
    EXPECT_EQ((std::vector<std::string>{"boxed"}), found({38, 30})) << "inside the taking box (plane x 33)";
    EXPECT_TRUE(found({25, 30}).empty()) << "plane x 20 is too far left of the taking box";

    // Take by image: one of the search square's corners must show a pixel.
    add("pixel", {60, 60}, 1);
    map.update(g.game);
    EXPECT_EQ((std::vector<std::string>{"pixel"}), found({58.5f, 58.5f})) << "corner (61, 61) is inside";
    EXPECT_TRUE(found({57, 57}).empty()) << "the corners reach only (59.5, 59.5)";
}

TEST_F(ObjsMapTest, AnswersAreCachedForOneFrameAndBlockedPointsFindNothing)
{
    add("box", {20, 20}, 1);
    map.update(g.game);
    bool free = true;
    GamePacketClient client;
    client.set_sender(g.sender.get());
    client.subscribe(game_action_scene_point_free_query, [&free](const GameAction& a) {
        if (!free)
            a.data<GameActionData_ScenePointFree>()->value.second = false;
    });

    g.clear_actions();
    EXPECT_EQ("box", found_obj({30, 30}));
    EXPECT_EQ("box", found_obj({30, 30}));
    EXPECT_EQ(1u, found({30, 30}).size());
    EXPECT_EQ(1, g.count(game_action_scene_point_free_query)) << "one question per position and frame";

    free = false;
    EXPECT_EQ("box", found_obj({30, 30})) << "still the cached answer in this frame";
    map.update(g.game);
    EXPECT_EQ("", found_obj({30, 30})) << "a covered point finds nothing";
    EXPECT_TRUE(found({30, 30}).empty());
    EXPECT_EQ(2, g.count(game_action_scene_point_free_query));
}

TEST_F(ObjsMapTest, UpdateFollowsMovedRemovedAndRecycledObjects)
{
    auto obj = add("box", {20, 20}, 1);
    map.update(g.game);
    EXPECT_EQ("box", found_obj({30, 30}));
    const LevelObjsMap::Box before = map.obj_box(*obj);

    obj->edit_position().point = {60, 60};
    map.update(g.game);
    EXPECT_EQ("", found_obj({30, 30}));
    EXPECT_EQ("box", found_obj({70, 70}));
    EXPECT_NE(before, map.obj_box(*obj));
    EXPECT_EQ(1u, map.registered_count());

    obj->edit_position().plane = -1;
    map.update(g.game);
    EXPECT_EQ(0u, map.registered_count()) << "an object taken off its plane leaves the index";
    EXPECT_EQ("", found_obj({70, 70}));

    // An object that left the list is ignored even before its entry is reused.
    obj->edit_position().plane = 0;
    map.update(g.game);
    g.game.remove_obj(*obj);
    g.game.remove_expired_objs();
    g.clear_actions();
    obj.reset();
    map.update(g.game);
    EXPECT_EQ("", found_obj({70, 70}));
}

// Each way of changing what an object's box is made of raises its revision: with the
// check off the map trusts the revisions alone, and still follows every change.
TEST_F(ObjsMapTest, EveryWayOfChangingAnObjectIsMeasuredAgain)
{
    map.set_check_revisions(false);
    auto door = std::make_shared<DynamicObj>();
    g.add_dynamic_kind("door", true);
    door->set_obj_data_id(Name("door"));
    DynObjStateData shut, open;
    shut.position = open.position = Position(1, 1, {150, 80}, 0, true);
    door->set_states({shut, open});
    g.game.add_obj(door);
    struct Case {
        const char* what;
        std::function<void(StaticObj&)> change;
    } cases[] = {
        {"set_position", [](StaticObj& obj) { obj.set_position(Position(0, 0, {60, 60}, 1, true)); }},
        {"edit_position", [](StaticObj& obj) { obj.edit_position().point = {60, 60}; }},
        {"for_each_position", [](StaticObj& obj) { obj.for_each_position([](Position& p) { p.point = {60, 60}; }); }},
        {"a state that takes by its own box", [](StaticObj& obj) { obj.set_state(1, false); }},
        {"the dynamic parent's next state",
         [&door](StaticObj& obj) {
             obj.set_parent(door, {Position(0, 0, {20, 20}, 1, true), Position(0, 0, {60, 60}, 1, true)});
             door->finish_state_change();
             obj.on_update(0.0f);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string kind = "kind" + std::to_string(n++);
        g.add_kind(kind, {kind, kind + "_box"});
        g.data->presentations[Name(kind + "_box")]->taking_region_type = presentation_data::take_by_box;
        g.data->presentations[Name(kind + "_box")]->taking_box = math::RectI(30, 30, 40, 40);
        auto obj = add(kind, {20, 20}, 1);
        map.update(g.game);
        const LevelObjsMap::Box before = map.obj_box(*obj);
        c.change(*obj);
        map.update(g.game);
        LevelObjsMap fresh;
        fresh.set_windows(map.windows());
        fresh.update(g.game);
        EXPECT_NE(before, map.obj_box(*obj));
        EXPECT_EQ(fresh.obj_box(*obj), map.obj_box(*obj));
        g.game.remove_obj(*obj);
        g.game.remove_expired_objs();
    }
}

// The check compares every unchanged object with what its box was made of: a change
// that came without a revision is counted, logged and measured; without the check the
// map keeps the box the revision vouches for.
TEST_F(ObjsMapTest, TheCheckFindsAChangeThatCameWithoutARevision)
{
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        LevelObjsMap map;
        map.set_check_revisions(check);
        map.set_windows(this->map.windows());
        auto obj = add("box", {20, 20}, 1);
        map.update(g.game);
        const LevelObjsMap::Box before = map.obj_box(*obj);
        test::LogCapture log;
        const_cast<Position&>(obj->position()).point = {60, 60};
        map.update(g.game);
        EXPECT_EQ(check ? 1u : 0u, map.unannounced_changes());
        EXPECT_EQ(check, log.text().find("without its revision") != std::string::npos) << log.text();
        EXPECT_EQ(check, before != map.obj_box(*obj));
        EXPECT_EQ(check ? obj.get() : nullptr, map.find_obj(g.game, {70, 70}).get());
        g.game.remove_obj(*obj);
        g.game.remove_expired_objs();
    }
}

// An object taken out of the game but kept alive leaves the index, so searches do not
// meet it (nor log that it has no presentation); one left out of the list while still
// in the game keeps its entry. Back in the game, it is found again.
TEST_F(ObjsMapTest, AnObjectTakenOutButAliveLeavesTheIndex)
{
    auto obj = add("box", {20, 20}, 1);
    auto other = add("other", {60, 60}, 1);
    map.update(g.game);
    ASSERT_EQ(2u, map.registered_count());

    std::vector<std::shared_ptr<Obj>> without_other{obj};
    map.update(g.game, without_other);
    EXPECT_EQ(2u, map.registered_count()) << "still in the game";
    EXPECT_EQ("other", found_obj({70, 70}));

    g.game.remove_obj(*obj);
    g.game.remove_expired_objs();
    test::LogCapture log;
    map.update(g.game);
    EXPECT_EQ(1u, map.registered_count());
    EXPECT_EQ(LevelObjsMap::Box{}, map.obj_box(*obj));
    EXPECT_TRUE(found({30, 30}).empty());
    EXPECT_EQ(std::string::npos, log.text().find("presentation_data")) << log.text();

    g.game.add_obj(obj);
    map.update(g.game);
    EXPECT_EQ("box", found_obj({30, 30}));
    EXPECT_EQ(2u, map.registered_count());
}

TEST_F(ObjsMapTest, LoadReadsOneByteAndClearsSaveWritesVersionZero)
{
    add("box", {20, 20}, 1);
    map.update(g.game);
    ASSERT_EQ(1u, map.registered_count());
    io::MemStream out;
    map.save(out);
    EXPECT_EQ(std::string(1, '\0'), out.str());

    io::MemStream in(std::string("\x07\x55", 2));
    map.load(in);
    EXPECT_EQ(0u, map.registered_count());
    EXPECT_EQ(0u, map.grid_windows());
    std::uint8_t next = 0;
    in.read_byte(next);
    EXPECT_EQ(0x55, next) << "only the version byte is read";
    EXPECT_EQ("", found_obj({30, 30})) << "nothing until the next update";
    map.update(g.game);
    EXPECT_EQ("box", found_obj({30, 30}));
}

TEST_F(ObjsMapTest, ObjectsWithoutPresentationAreLoggedAndSkipped)
{
    test::LogCapture log;
    auto obj = std::make_shared<StaticObj>();
    obj->set_obj_data_id(Name("not_in_catalogue"));
    obj->set_position(Position(0, 0, {20, 20}, 1, true));
    specs["not_in_catalogue"] = ShapeSpec{};
    g.game.add_obj(obj);
    map.update(g.game);
    EXPECT_EQ(0u, map.registered_count());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: presentation_data")) << log.text();
}

// A shape whose bounds follow something the map does not see tells it by its revision.
class GrowingShape : public Shape {
public:
    explicit GrowingShape(const MaterialObj& obj) : m_obj(obj) {}
    math::RectF bounding_rect() const override
    {
        const math::Point2F p = m_obj.position().point;
        return {p.x, p.y, p.x + width, p.y + 20};
    }
    std::uint64_t bounds_revision() const override { return revision; }

    float width = 20;
    std::uint64_t revision = 0;

private:
    const MaterialObj& m_obj;
};

TEST_F(ObjsMapTest, AShapeThatRaisesItsRevisionIsMeasuredAgain)
{
    std::shared_ptr<GrowingShape> shape;
    g.game.set_shape_function([&shape](MaterialObj& obj) { return shape = std::make_shared<GrowingShape>(obj); });
    auto obj = add("grow", {20, 20}, 1);
    map.update(g.game);
    ASSERT_TRUE(shape);
    EXPECT_EQ("", found_obj({50, 30}));

    shape->width = 40;
    ++shape->revision;
    map.update(g.game);
    EXPECT_EQ((LevelObjsMap::Box{15, 20, 55, 40}), map.obj_box(*obj));
    EXPECT_EQ("grow", found_obj({50, 30}));
}

// The map as each frame leaves it against a map built from nothing in the same frame:
// every answer, in its order, and every registered box. The scenes move, hide and
// switch objects to a state with another taking box, take objects out (kept alive or
// dropped), bring them back and add new ones, and scroll a plane under them.
TEST_F(ObjsMapTest, AnswersMatchAMapBuiltFromNothingEveryFrame)
{
    const std::vector<WindowBox> windows = map.windows();
    enum Change : unsigned { moves = 1, hides = 2, restates = 4, leaves = 8, returns = 16, spawns = 32, scrolls = 64 };
    struct Scene {
        const char* what;
        unsigned seed;
        int objects;
        unsigned changes;
    } scenes[] = {
        {"a fifth of the objects move", 3, 60, moves},
        {"objects hide and show again", 5, 40, moves | hides},
        {"states switch to another taking box", 7, 40, moves | restates},
        {"objects leave, come back, die and are replaced", 11, 50, moves | leaves | returns | spawns},
        {"the back plane scrolls", 13, 40, moves | scrolls},
        {"everything at once", 17, 80, moves | hides | restates | leaves | returns | spawns | scrolls},
    };
    specs["two"] = ShapeSpec{18, 14};
    specs["glass"] = ShapeSpec{15, 25, false};
    specs["chip"] = ShapeSpec{6, 4};
    const char* kinds[] = {"two", "glass", "chip"};
    test::LogCapture quiet;

    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.what);
        test::GameDouble g;
        g.game.set_shape_function([this](MaterialObj& obj) {
            return std::make_shared<BoxShape>(obj, specs[obj.obj_data_id().str()]);
        });
        g.game.planes() = {std::make_shared<Plane>(Point2F(5, 0), Point2F(200, 200)),
                           std::make_shared<Plane>(Point2F(-3, 7), Point2F(200, 200))};
        // Two states with their own presentations: the second takes by a box of its own.
        g.add_kind("two", {"two_image", "two_box"});
        g.data->presentations[Name("two_box")]->taking_region_type = presentation_data::take_by_box;
        g.data->presentations[Name("two_box")]->taking_box = math::RectI(3, -2, 13, 10);
        g.add_kind("glass", {"glass"});
        g.data->presentations[Name("glass")]->taking_region_type = presentation_data::take_by_image_box;
        g.add_kind("chip", {"chip"});
        LevelObjsMap map;
        map.set_windows(windows);
        // Every unchanged object is compared with what its box was made of: a change
        // that came without a revision is counted.
        map.set_check_revisions(true);
        Random rng(scene.seed);
        auto uniform = [&rng](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng.next()) / 32767.0f; };
        auto place = [&](MaterialObj& obj) {
            const int window = static_cast<int>(rng.next() % 2);
            obj.edit_position().point = {uniform(-10.0f, 100.0f) + 100.0f * static_cast<float>(window), uniform(-10.0f, 100.0f)};
            obj.edit_position().window = window;
        };
        std::vector<std::shared_ptr<StaticObj>> objs;
        std::vector<bool> in_game;
        auto spawn = [&] {
            auto obj = std::make_shared<StaticObj>();
            obj->set_obj_data_id(Name(kinds[rng.next() % 3]));
            obj->set_position(Position(0, static_cast<int>(rng.next() % 2), {}, static_cast<int>(rng.next() % 4), true));
            place(*obj);
            g.game.add_obj(obj);
            objs.push_back(obj);
            in_game.push_back(true);
        };
        // One never-changing object on each window and plane, so that both maps hold
        // the same windows and planes.
        for (int window = 0; window < 2; ++window)
            for (int plane = 0; plane < 2; ++plane) {
                auto anchor = std::make_shared<StaticObj>();
                anchor->set_obj_data_id(Name("chip"));
                anchor->set_position(Position(window, plane, {100.0f * static_cast<float>(window) + 90.0f, 95.0f}, 0, true));
                g.game.add_obj(anchor);
            }
        for (int i = 0; i < scene.objects; ++i)
            spawn();

        std::size_t answers_seen = 0;
        for (int frame = 0; frame < 6; ++frame) {
            if (frame > 0) {
                for (std::size_t i = 0; i < objs.size(); ++i) {
                    if (!objs[i] || rng.next() % 5 != 0)
                        continue;
                    StaticObj& obj = *objs[i];
                    unsigned pick = 0;
                    while (!(scene.changes & pick))
                        pick = 1u << (rng.next() % 7);
                    if (pick == moves)
                        place(obj);
                    else if (pick == hides)
                        obj.edit_position().active = !obj.position().active;
                    else if (pick == restates && in_game[i] && obj.obj_data_id() == Name("two"))
                        obj.set_state(1 - obj.state_index(), false);
                    else if (pick == leaves && in_game[i]) {
                        g.game.remove_obj(obj);
                        in_game[i] = false;
                    } else if (pick == returns && !in_game[i]) {
                        g.game.add_obj(objs[i]);
                        in_game[i] = true;
                    } else if (pick == spawns && !in_game[i]) {
                        objs[i].reset();  // its address may serve the next one
                        spawn();
                    }
                }
                if (scene.changes & scrolls)
                    g.game.planes()[1]->set_position(Point2F(uniform(-20.0f, 20.0f), 7.0f));
                g.game.remove_expired_objs();
            }
            map.update(g.game);
            LevelObjsMap fresh;
            fresh.set_windows(map.windows());
            fresh.update(g.game);

            for (std::size_t i = 0; i < objs.size(); ++i) {
                if (objs[i] && in_game[i]) {
                    ASSERT_EQ(fresh.obj_box(*objs[i]), map.obj_box(*objs[i])) << "frame " << frame;
                }
            }
            for (float y = 0.5f; y < 100.0f; y += 2.9f) {
                for (float x = 0.5f; x < 200.0f; x += 2.9f) {
                    auto raw = [](const std::vector<LevelObjsMap::ObjWeak>& found) {
                        std::vector<const MaterialObj*> out;
                        for (const auto& w : found)
                            out.push_back(w.lock().get());
                        return out;
                    };
                    const std::vector<const MaterialObj*> want = raw(fresh.find(g.game, {x, y}));
                    ASSERT_EQ(want, raw(map.find(g.game, {x, y}))) << "frame " << frame << " at (" << x << ", " << y << ")";
                    ASSERT_EQ(fresh.find_obj(g.game, {x, y}), map.find_obj(g.game, {x, y}))
                        << "frame " << frame << " at (" << x << ", " << y << ")";
                    answers_seen += want.size();
                }
            }
        }
        EXPECT_GT(answers_seen, 1000u) << "the scene finds objects";
        EXPECT_EQ(0u, map.unannounced_changes());
    }
}

}  // namespace
}  // namespace korvo::game::logic
