// Saved levels: every object kind through an object stream, shared objects kept shared.
#include <gtest/gtest.h>

#include "k/io/shared.h"
#include "game/logic/objects/ptr_record.h"
#include "game/logic/objects/task_element_manager_base.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// The smallest task element manager, for the level's list of managers.
class StubManager : public TaskElementManagerBase {
public:
    std::shared_ptr<TaskElementBase> element_data() const override { return {}; }
    std::optional<StrDup> element_id() const override { return StrDup(std::string("stub")); }
};
// RestoredLevelListsItsTaskElementManagers saves two of these and expects the load to build them
// as StubManager again, so the class has to be known to the factory.
KORVO_REGISTER_FACTORY(StubManager);

// Gives the first object in list order that casts to T, of whatever kind, and an empty pointer
// when there is none. Where several objects share a class, the caller has to check the kind as
// well.
template <class T>
std::shared_ptr<T> find(const Game& game)
{
    for (const auto& p : game.objs())
        if (auto t = std::dynamic_pointer_cast<T>(p))
            return t;
    return {};
}

// A level stopped in the middle of things, so that a save has something to lose: a shelf part-way
// through a move with a cup on it, a tree that has dropped its apple, a clock with one part
// placed, a box with a state change still waiting. The constructor depends on its order, as the
// updates and the veto act on what was set up before them.
struct Level {
    GameDouble g;
    std::shared_ptr<DynamicObj> shelf;
    std::shared_ptr<MaterialObj> cup;
    std::shared_ptr<AnimatedObj> tree;
    std::shared_ptr<CompoundObj> clock;
    std::shared_ptr<StaticObj> box;

    Level()
    {
        g.add_dynamic_kind("Shelf", true);
        g.add_kind("Cup", {"cup"});
        g.add_kind("Apple", {"apple"});
        g.add_kind("Box", {"box0", "box1"});
        auto p = g.add_presentation("clock0");
        p->out_type = presentation_data::out_compound;
        // Two parts, so that placing part 1 below leaves part 0 to come; the loaded clock is
        // checked against {false, true}.
        p->compound_out_data.parts.resize(2);
        auto clock_kind = std::static_pointer_cast<CompoundObjData>(g.add_kind("Clock", {"clock0"}, obj_kind_compound));
        clock_kind->first_presentation_id = Name("clock0");
        clock_kind->compound_states = {{Name("Hand"), Name("clock1")}};
        auto tree_kind = std::static_pointer_cast<AnimatedObjData>(g.add_kind("Tree", {"tree"}, obj_kind_animated));
        AnimatedObjState s;
        s.presentation_name = Name("tree");
        s.animation_file_name = "drop.anim";
        s.animation_time = 0.5f;
        s.obj_new_name = Name("Apple");
        tree_kind->animated_states.states = {s};
        tree_kind->animated_states.current = 0;

        shelf = g.add_dynamic("Shelf", "shelf", 3, true);
        ObjPlaceData cup_place;
        cup_place.obj_name = Name("Cup");
        cup_place.second_name = Name("cup_on_shelf");
        cup_place.point = {7, 8};
        cup_place.parent_id = "shelf";
        // Three different points, so that a lost or swapped entry shows when the parent positions
        // are compared after the load.
        cup_place.positions = {Position(0, 0, {1, 1}, 2, true), Position(0, 0, {2, 2}, 2, true),
                               Position(0, 0, {3, 3}, 2, true)};
        cup = create_obj_by_place_data(g.game, cup_place);

        ObjPlaceData tree_place;
        tree_place.obj_name = Name("Tree");
        tree_place.positions = {Position(0, 0, {300, 300}, 5, true)};
        tree = std::dynamic_pointer_cast<AnimatedObj>(create_obj_by_place_data(g.game, tree_place));
        tree->on_click();
        // The step is as long as the animation_time of the tree's state, 0.5, so the animation
        // started by the click has run its course and the object named by obj_new_name exists
        // before the save.
        g.game.update(0.5f); // the apple appears

        ObjPlaceData clock_place;
        clock_place.obj_name = Name("Clock");
        clock_place.positions = {Position(0, 0, {500, 500}, 1, true)};
        clock = std::dynamic_pointer_cast<CompoundObj>(create_obj_by_place_data(g.game, clock_place));
        clock->set_compound_part(1);

        box = g.add_static("Box", {700, 100});
        // The veto must be on before set_state, so that the change to state 1 is left pending
        // instead of being made, and must stay on through the update below. It is lifted with no
        // update after it, so the level is saved with the change still waiting.
        g.veto_state_changes = true;
        box->set_state(1, true);

        shelf->on_click(); // now moving
        // A quarter second leaves the shelf part-way, which gives its move phase and interpolator
        // time values worth comparing.
        g.game.update(0.25f);
        g.veto_state_changes = false;
        g.game.add_obj(std::make_shared<ObjsTooltipsManager>());
        g.game.bad_clicks.error = 1.5f;
    }
};

TEST(ObjectsStream, LevelRoundTripKeepsFieldsAndSharing)
{
    Level level;
    io::MemStream stream;
    level.g.game.save_objs(stream);
    ASSERT_FALSE(stream.fail());

    GameDouble other;
    other.data = level.g.data;
    other.game.set_objs_data_manager(ObjsDataManager(level.g.data));
    other.game.load_objs(stream);
    ASSERT_FALSE(stream.fail());
    ASSERT_EQ(level.g.game.objs().size(), other.game.objs().size());
    EXPECT_EQ(1.5f, other.game.bad_clicks.error);

    auto shelf = other.game.dyn_obj("shelf");
    ASSERT_TRUE(shelf);
    EXPECT_EQ(&other.game, shelf->game()) << "attached again after the load";
    EXPECT_EQ(level.shelf->move_phase(), shelf->move_phase());
    EXPECT_EQ(level.shelf->states(), shelf->states());
    // Attaching puts a dynamic object at its state's position; the movement goes on from there.
    EXPECT_EQ(shelf->states()[static_cast<std::size_t>(shelf->dyn_state_index())].position, shelf->position());
    EXPECT_EQ(level.shelf->dyn_state_index(), shelf->dyn_state_index());
    EXPECT_EQ(level.shelf->disable_count(), shelf->disable_count());
    EXPECT_EQ(level.shelf->interpolators().time(), shelf->interpolators().time());

    std::shared_ptr<MaterialObj> cup;
    for (const auto& p : other.game.objs())
        if (auto m = std::dynamic_pointer_cast<MaterialObj>(p); m && m->obj_data_id() == Name("Cup"))
            cup = m;
    ASSERT_TRUE(cup);
    EXPECT_EQ(shelf, cup->parent()) << "the parent is the shelf of the list, not a copy";
    EXPECT_EQ(level.cup->parent_positions(), cup->parent_positions());
    EXPECT_EQ(level.cup->creation_data(), cup->creation_data());
    EXPECT_EQ(level.cup->place_point(), cup->place_point());
    EXPECT_EQ(Name("cup_on_shelf"), cup->name());

    auto tree = find<AnimatedObj>(other.game);
    ASSERT_TRUE(tree);
    // The tree refers to its apple weakly, so the lock succeeds when another owner, the list of
    // objects, holds the loaded apple.
    auto apple = tree->new_objs().at(0).obj.lock();
    ASSERT_TRUE(apple);
    EXPECT_EQ(other.game.shared_obj(*apple), apple) << "the new object is the one in the list";
    EXPECT_EQ(1, tree->new_objs()[0].count);
    EXPECT_EQ(level.tree->steps().current, tree->steps().current);

    auto clock = find<CompoundObj>(other.game);
    ASSERT_TRUE(clock);
    EXPECT_EQ(level.clock->parts_to_come(), clock->parts_to_come());
    EXPECT_EQ(Name("clock0"), clock->compound_presentation());
    ASSERT_EQ(1u, clock->states_stats().size());
    EXPECT_EQ((std::vector<bool>{false, true}), clock->states_stats()[0].compound_parts_stats);

    // More than one static object may be in the list, so the first one found is replaced by the
    // one whose kind is Box.
    auto box = find<StaticObj>(other.game);
    for (const auto& p : other.game.objs())
        if (auto s = std::dynamic_pointer_cast<StaticObj>(p); s && s->obj_data_id() == Name("Box"))
            box = s;
    ASSERT_TRUE(box);
    ASSERT_EQ(1u, box->pending_state_changes());
    // No time needs to pass: the pending change to state 1 is tried again at the next update, and
    // nothing vetoes it in this game.
    other.game.update(0.0f);
    EXPECT_EQ(1u, box->state_index()) << "the saved pending change names the loaded object itself";

    ASSERT_TRUE(find<ObjsTooltipsManager>(other.game));
}

TEST(ObjectsStream, MaterialRecordVersionsLeaveLaterFieldsAlone)
{
    Level level;
    io::MemStream stream;
    // The qualified call skips virtual dispatch, so the bytes are MaterialObj's own record without
    // what a derived class may add. With the stream's header cut off below, positions count from
    // the start of the record.
    level.box->MaterialObj::save(stream);
    const std::string bytes = stream.str().substr(static_cast<std::size_t>(stream.OStream::header_length()));
    // Byte 1 is MaterialObj's version: rewrite it and cut the record after the
    // creation data, as older writers ended it.
    for (std::uint8_t version : {std::uint8_t(0), std::uint8_t(1), std::uint8_t(2)}) {
        StaticObj full;
        io::MemStream whole;
        whole.write(bytes.data(), bytes.size());
        full.MaterialObj::load(whole);
        ASSERT_FALSE(whole.fail());

        std::string old = bytes;
        // The bytes of the newer fields are still in the stream, so the load has to stop by the
        // version and not by running out of data. Version 0 leaves the state index at 0, version 1
        // reads it, version 2 adds the states' statistics, and the pending change of the box stays
        // out of all three.
        old[1] = static_cast<char>(version);
        io::MemStream in;
        in.write(old.data(), old.size());
        StaticObj read;
        read.MaterialObj::load(in);
        EXPECT_FALSE(in.fail()) << int(version);
        if (version == 0) {
            EXPECT_EQ(0u, read.state_index());
        } else {
            EXPECT_EQ(full.state_index(), read.state_index()) << int(version);
        }
        EXPECT_EQ(version >= 2 ? full.states_stats().size() : 0u, read.states_stats().size()) << int(version);
        EXPECT_EQ(version >= 3 ? 1u : 0u, read.pending_state_changes()) << int(version);
    }
}

// A restored level lists its task element managers, and only them, in the order of its
// objects; every object answers as a manager exactly when it is one.
TEST(ObjectsStream, RestoredLevelListsItsTaskElementManagers)
{
    Level level;
    auto first = std::make_shared<StubManager>();
    auto second = std::make_shared<StubManager>();
    level.g.game.add_obj(first);
    level.g.game.add_obj(second);
    io::MemStream stream;
    level.g.game.save_objs(stream);

    GameDouble other;
    other.game.set_objs_data_manager(ObjsDataManager(level.g.data));
    other.game.load_objs(stream);
    ASSERT_FALSE(stream.fail());
    std::vector<std::shared_ptr<Obj>> expected;
    for (const auto& obj : other.game.objs()) {
        // The dynamic_cast is the measure: as_task_element_manager has to give the same address
        // for a manager and null for other objects.
        EXPECT_EQ(dynamic_cast<TaskElementManagerBase*>(obj.get()), obj->as_task_element_manager())
            << class_name_of(*obj);
        if (std::dynamic_pointer_cast<StubManager>(obj))
            expected.push_back(obj);
    }
    ASSERT_EQ(2u, expected.size());
    const auto managers = other.game.managers();
    ASSERT_EQ(expected.size(), managers.size());
    for (std::size_t i = 0; i < managers.size(); ++i) {
        const auto manager = managers[i].lock();
        EXPECT_EQ(expected[i], std::static_pointer_cast<Obj>(manager)) << i;
        // Equal addresses are not enough, as two shared pointers can hold one address under
        // separate control blocks. When neither comes before the other in owner order, they share
        // one, and the weak entry expires together with the object.
        EXPECT_FALSE(manager.owner_before(expected[i]) || expected[i].owner_before(manager))
            << i << ": the entry shares the object's owner";
    }
}

// Parents, expired pending changes and new objects are often empty: their writer must
// give the bytes of the stream's own pointer writer, a name written in full the first
// time and by its index after that, also when full and empty pointers mix.
TEST(ObjectsStream, PointersOftenEmptyWriteTheStreamsOwnBytes)
{
    Level level;
    const std::shared_ptr<DynamicObj> no_parent;
    const std::shared_ptr<MaterialObj> no_obj;
    // Indices for the orders below: 0 an empty DynamicObj pointer, 1 the shelf, 2 an empty
    // MaterialObj pointer, 3 the cup.
    const std::vector<std::function<void(io::OStream&, bool)>> writes = {
        [&](io::OStream& out, bool often_empty) {
            often_empty ? write_ptr_often_empty(out, no_parent) : io::write_ptr(out, no_parent);
        },
        [&](io::OStream& out, bool often_empty) {
            often_empty ? write_ptr_often_empty(out, level.shelf) : io::write_ptr(out, level.shelf);
        },
        [&](io::OStream& out, bool often_empty) {
            often_empty ? write_ptr_often_empty(out, no_obj) : io::write_ptr(out, no_obj);
        },
        [&](io::OStream& out, bool often_empty) {
            often_empty ? write_ptr_often_empty(out, level.cup) : io::write_ptr(out, level.cup);
        },
    };
    // The last order writes nothing, cup, nothing, shelf, nothing, cup: the cup comes back after
    // other pointers were written in between, which is where an index could go wrong.
    const std::vector<std::vector<std::size_t>> orders = {{0, 0}, {2, 0, 2}, {1, 0, 1, 0}, {0, 3, 2, 1, 0, 3}};
    for (const auto& order : orders) {
        // New streams for each order, because what was written earlier in a stream changes the
        // bytes that follow.
        io::MemStream own;
        io::MemStream often_empty;
        for (std::size_t w : order) {
            writes[w](own, false);
            writes[w](often_empty, true);
        }
        ASSERT_FALSE(own.fail());
        EXPECT_EQ(own.str(), often_empty.str()) << "order of " << order.size() << " starting with " << order[0];
    }
}

} // namespace
} // namespace korvo::test
