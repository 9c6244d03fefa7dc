// Dynamic objects: their states, locks, movement between states and saved records.
#include <gtest/gtest.h>

#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::test {
namespace {

// Clicks dynamic objects, most of them placed in the game of a GameDouble, and follows their state
// index, disable counter, lock and pending flags. A click may change the state at once, start a
// movement, or wait for an outside answer. Those answers come through callbacks which the double
// holds and the tests call by hand, and game.update then carries out what is pending, so the order
// is click, callback, update, check. A kind has to be registered before an object of it is added,
// and a child finds its parent by id.
TEST(DynamicObj, CyclicStatesWrapAndFinalStateDisablesForGood)
{
    struct Case {
        bool cyclic;
        std::vector<int> states_after_clicks;
        bool enabled_at_end;
    };
    // With three states the cyclic object goes 0, 1, 2, 0, 1, which is four changes. The other
    // stops at 2 after two changes, and its last two clicks do nothing because reaching the final
    // state disabled it.
    const Case cases[] = {
        {true, {1, 2, 0, 1}, true},
        {false, {1, 2, 2, 2}, false},
    };
    for (const Case& c : cases) {
        GameDouble g;
        g.add_dynamic_kind("Drawer", c.cyclic);
        auto d = g.add_dynamic("Drawer", "d1", 3);
        for (std::size_t i = 0; i < c.states_after_clicks.size(); ++i) {
            d->on_click();
            EXPECT_EQ(c.states_after_clicks[i], d->dyn_state_index()) << "cyclic " << c.cyclic << " click " << i;
            // The object's own position must be that of the state it is now in, after refused
            // clicks as well.
            EXPECT_EQ(d->states()[static_cast<std::size_t>(d->dyn_state_index())].position.point, d->position().point);
        }
        EXPECT_EQ(c.enabled_at_end, d->is_enable()) << "cyclic " << c.cyclic;
        EXPECT_EQ(c.cyclic ? 4 : 2, g.count(game_action_dyn_obj_change_state)) << "cyclic " << c.cyclic;
        EXPECT_EQ(c.cyclic ? 4 : 2, g.count(game_action_dyn_obj_enabled))
            << "game_action_dyn_obj_enabled once per change, the final one included";
    }
}

TEST(DynamicObj, MovementRunsOverItsKeyFramesWhileDisabled)
{
    GameDouble g;
    g.add_dynamic_kind("Drawer", true);
    auto d = g.add_dynamic("Drawer", "d1", 2, true);
    EXPECT_TRUE(d->on_click());
    // Phase 2 is the running movement and 0 is rest; the new state index is checked only once the
    // phase is back at 0.
    EXPECT_EQ(2, d->move_phase());
    EXPECT_FALSE(d->is_enable());
    // Fails only if the click is accepted and the phase has left 2; a refused click passes
    // whatever the phase.
    EXPECT_FALSE(d->on_click() && d->move_phase() != 2);
    // At most 30 steps of 0.1, or 3 seconds of game time, so a movement that never ends fails the
    // next check instead of hanging the test.
    for (int i = 0; i < 30 && d->move_phase() == 2; ++i)
        g.game.update(0.1f);
    EXPECT_EQ(0, d->move_phase());
    EXPECT_EQ(1, d->dyn_state_index());
    EXPECT_TRUE(d->is_enable());
}

TEST(DynamicObj, KeyUnlocksAndTheNextStepAdvances)
{
    GameDouble g;
    g.add_dynamic_kind("Box", true);
    DynObjInfo info;
    info.name = Name("Box");
    info.id = "box";
    info.states.resize(2);
    info.locked = true;
    info.key_name = "Key";
    auto d = g.add_dynamic(info);

    // The inventory is still empty, so this click must leave the lock as it is.
    d->on_click();
    EXPECT_TRUE(d->locked()) << "no key";
    g.game.inventory_add(StrDup("Key"));
    EXPECT_TRUE(d->on_click());
    // The click opens the lock and uses up the key at once, but the object stays disabled until
    // the effect reports its end.
    EXPECT_FALSE(d->locked());
    EXPECT_TRUE(d->unlock_pending());
    EXPECT_FALSE(d->is_enable()) << "waiting for the unlock effect";
    EXPECT_FALSE(g.game.names_contain(StrDup("Key")));

    ASSERT_TRUE(g.unlock_callback);
    // Stands for the end of the effect. It only marks the step to the next state as pending; the
    // update below makes it, from 0 to 1.
    g.unlock_callback();
    EXPECT_TRUE(d->advance_pending());
    g.game.update(0.1f);
    EXPECT_EQ(1, d->dyn_state_index());
}

TEST(DynamicObj, MiniGameOpensOnlyWhenWonAndIsPreparedAgainAfterALoss)
{
    GameDouble g;
    g.add_dynamic_kind("Safe", true);
    DynObjInfo info;
    info.name = Name("Safe");
    info.id = "safe";
    info.states.resize(2);
    info.locked = true;
    // A key and a mini-game are both set, and the key is in the inventory, so the click has to
    // choose between them.
    info.key_name = "Key";
    info.mini_game_type = "lockpick";
    info.mini_game_id = "safe_lock";
    auto d = g.add_dynamic(info);
    g.game.inventory_add(StrDup("Key"));

    // The update, not a click, asks for the mini-game to be loaded, so it is ready before the
    // player clicks.
    g.game.update(0.1f);
    EXPECT_EQ(1, g.count(game_action_load_mini_game));
    g.game.update(0.1f);
    EXPECT_EQ(1, g.count(game_action_load_mini_game)) << "once while requested";

    EXPECT_TRUE(d->on_click());
    EXPECT_EQ(1, g.count(game_action_run_mini_game));
    EXPECT_TRUE(g.game.names_contain(StrDup("Key"))) << "the mini-game wins over the key";
    // A loss leaves the lock closed and ends the request, so the next update asks for a load again
    // and the count goes from 1 to 2.
    g.mini_game_callback(false);
    EXPECT_TRUE(d->locked());
    g.game.update(0.1f);
    EXPECT_EQ(2, g.count(game_action_load_mini_game));
    g.mini_game_callback(true);
    EXPECT_FALSE(d->locked());
}

TEST(DynamicObj, LockedObjectOutOfALevelStaysLockedWhenClicked)
{
    struct Case {
        const char* what;
        const char* mini_game_type;
        const char* mini_game_id;
    };
    const Case cases[] = {
        {"key lock", "", ""},
        {"mini-game lock", "lockpick", "safe_lock"},
    };
    for (const Case& c : cases) {
        DynObjInfo info;
        info.name = Name("Safe");
        info.id = "safe";
        info.states.resize(2);
        info.locked = true;
        info.key_name = "Key";
        info.mini_game_type = c.mini_game_type;
        info.mini_game_id = c.mini_game_id;
        // Never attached to a game, so neither the inventory nor a mini-game can be reached; the
        // click must refuse and log instead of opening the lock.
        DynamicObj d;
        d.set_from_info(info);
        LogCapture log;
        EXPECT_FALSE(d.on_click()) << c.what;
        EXPECT_TRUE(d.locked()) << c.what;
        EXPECT_EQ(0, d.dyn_state_index()) << c.what;
        EXPECT_NE(std::string::npos, log.text().find("game()")) << c.what << ": " << log.text();
    }
}

TEST(DynamicObj, RefusesToChangeWhileChildrenRemain)
{
    GameDouble g;
    auto kind = g.add_dynamic_kind("Shelf", true);
    // The rule belongs to the kind, so it holds for every object made from it.
    kind->change_state_only_if_no_child = true;
    auto d = g.add_dynamic("Shelf", "shelf", 2);
    g.add_kind("Cup", {"cup"});
    ObjPlaceData place;
    place.obj_name = Name("Cup");
    place.parent_id = "shelf";
    // One position for each of the parent's two states, in the order of the states.
    place.positions = {Position(0, 0, {1, 1}, 2, true), Position(0, 0, {2, 2}, 2, true)};
    auto cup = create_obj_by_place_data(g.game, place);
    ASSERT_TRUE(cup);
    EXPECT_EQ(d, cup->parent());
    d->on_click();
    EXPECT_EQ(0, d->dyn_state_index());
    g.game.remove_obj(*cup);
    // No time passes; the update gives the game its turn to finish the removal before the next
    // click looks for children.
    g.game.update(0.0f);
    d->on_click();
    EXPECT_EQ(1, d->dyn_state_index());
}

TEST(DynamicObj, ChildFollowsTheParentStateAndStaysWhenAnEntryIsMissing)
{
    GameDouble g;
    g.add_dynamic_kind("Shelf", true);
    auto d = g.add_dynamic("Shelf", "shelf", 3);
    g.add_kind("Cup", {"cup"});
    ObjPlaceData place;
    place.obj_name = Name("Cup");
    place.parent_id = "shelf";
    // Two positions for a parent with three states: entry 1 is used after the first click, and
    // state 2 has no entry.
    place.positions = {Position(0, 0, {1, 1}, 2, true), Position(0, 0, {2, 2}, 2, true)};
    auto cup = create_obj_by_place_data(g.game, place);
    d->on_click();
    // The child is looked at only after an update, even one of zero seconds, which lets it follow
    // the parent's new state.
    g.game.update(0.0f);
    EXPECT_EQ(math::Point2F(2, 2), cup->position().point);
    d->on_click();
    g.game.update(0.0f);
    EXPECT_EQ(math::Point2F(2, 2), cup->position().point) << "no position for state 2: it stays";
}

TEST(DynamicObj, NegativeDisableCounterIsLogged)
{
    GameDouble g;
    g.add_dynamic_kind("Drawer", true);
    auto d = g.add_dynamic("Drawer", "d1", 2);
    LogCapture log;
    // The object is already enabled with its counter at 0, so one more enable takes it to -1. That
    // is logged, and the object counts as enabled only at exactly 0.
    d->enable(true);
    EXPECT_EQ(-1, d->disable_count());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_disable >= 0")) << log.text();
    d->on_click();
    EXPECT_EQ(0, d->dyn_state_index()) << "no clicks until the counter is back at 0";
}

TEST(DynamicObj, SavedBetweenUnlockAndEffectCompletesTheUnlock)
{
    GameDouble g;
    g.add_dynamic_kind("Box", true);
    DynObjInfo info;
    info.name = Name("Box");
    info.id = "box";
    info.states.resize(2);
    info.locked = true;
    auto d = g.add_dynamic(info);
    // Unlocked directly, without a key or a click, and saved before the effect's callback has run.
    d->unlock();
    ASSERT_TRUE(d->unlock_pending());

    io::MemStream stream;
    io::write_ptr(stream, std::shared_ptr<DynamicObj>(d));
    auto back = io::read_ptr<DynamicObj>(stream);
    ASSERT_TRUE(back);
    EXPECT_FALSE(stream.fail());
    // The callback belongs to the first object, so the loaded one could wait for it forever. It
    // comes back with the effect treated as done: enabled, and with the next step pending.
    EXPECT_FALSE(back->unlock_pending());
    EXPECT_TRUE(back->advance_pending());
    EXPECT_TRUE(back->is_enable());
    EXPECT_EQ("box", back->id());
}

TEST(DynamicObj, VersionZeroRecordReadsItsOwnFieldOrder)
{
    // A version 0 block after a current MaterialObj block.
    GameDouble g;
    g.add_dynamic_kind("Box", true);
    auto d = g.add_dynamic("Box", "box", 2);
    io::MemStream full;
    d->save(full);
    // Cut the record after MaterialObj's block: the MaterialObj record alone.
    StaticObj material_only;
    io::MemStream probe;
    // The qualified name bypasses the virtual call; a plain save would write the whole DynamicObj
    // record again.
    static_cast<const MaterialObj&>(*d).MaterialObj::save(probe);
    // The stream puts a header before its data, and v0 brings its own, so this one is cut off
    // before the bytes are copied.
    const std::string base = probe.str().substr(static_cast<std::size_t>(probe.OStream::header_length()));

    for (std::uint8_t enabled : {std::uint8_t(0), std::uint8_t(1)}) {
        io::MemStream v0;
        v0.write(base.data(), base.size());
        v0.write_byte(0);
        v0 << std::string("box");
        io::write_count(v0, 0);
        v0.write_byte(9);                         // dropped
        v0 << std::int32_t(0) << std::int32_t(1); // move phase, state index
        // The old record holds a plain enabled flag where the object now keeps a counter, so load
        // has to turn 1 into 0 and 0 into 1.
        v0.write_byte(enabled);
        v0.write_byte(1); // locked
        v0 << std::string("Key") << std::string("") << std::string("");
        InterpolatorsManager().save(v0);
        v0.write_byte(0);
        v0.write_byte(0);
        DynamicObj read;
        read.load(v0);
        // A field read in the wrong order or width would shift everything after it, so the lock
        // and key name are checked as well as the stream.
        EXPECT_FALSE(v0.fail()) << int(enabled);
        EXPECT_EQ(enabled ? 0 : 1, read.disable_count()) << int(enabled);
        EXPECT_TRUE(read.locked());
        EXPECT_EQ("Key", read.key_name());
        EXPECT_TRUE(read.start_sound().empty());
    }
}

} // namespace
} // namespace korvo::test
