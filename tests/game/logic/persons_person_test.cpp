/*
 * Follows a Person from its arrival to its removal, in both of its forms. An image person slides
 * in, hands out its task on a click and slides out; a dialog person starts a dialog when added and
 * moves on when the dialog's callback runs. The GameDouble records the dialogs, and the tests play
 * the screen by calling those callbacks themselves. Further tests cover a person that lends the
 * level its own task list while the mission is held, saving and restoring in the middle of a
 * visit, and the movement that drives the sliding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "game/logic/persons/movement.h"
#include "game/logic/persons/person.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// The skin as the person sees it: image sizes by path and the texts that exist.
class FakeSkin : public PersonSkin {
public:
    // One path is known, with a size of 120 by 300, from which the expected positions below are
    // computed. Any other path gives no size, which stands for a missing image.
    std::optional<math::Vector2I> image_size(const std::string& path) const override
    {
        if (path == "persons/granny.png")
            return math::Vector2I{120, 300};
        return std::nullopt;
    }
    bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
    std::set<std::string> texts;
};

class PersonTest : public ::testing::Test {
protected:
    // The skin is installed through a free function and not handed to a person, so it is state
    // shared between tests. The destructor takes it out again to keep it from leaking into the
    // next one.
    PersonTest() { set_person_skin(skin); }
    ~PersonTest() override { set_person_skin({}); }

    static Person::Params image_params()
    {
        Person::Params p;
        p.image_path = "persons/granny.png";
        p.lang_xml_path = "persons/granny";
        // The first two numbers are the acceleration and the speed limit, in units of the path's
        // share per second. At a limit of 2 the slide from 0 to 1 takes at least half a second, or
        // about 50 updates of 0.01.
        p.move_params = {400.0f, 2.0f, 400.0f};
        return p;
    }
    static Person::Params dialog_params()
    {
        Person::Params p;
        p.dialog_before_task_id = "granny_hello";
        p.dialog_after_task_success_id = "granny_thanks";
        p.dialog_after_task_fail_id = "granny_sorry";
        return p;
    }
    std::shared_ptr<Person> add(const Person::Params& params)
    {
        auto person = std::make_shared<Person>(params);
        g.game.add_obj(person);
        return person;
    }
    // The dialog ids started so far and the callback of the last one.
    std::vector<std::string> dialogs() const
    {
        std::vector<std::string> ids;
        for (const GameAction& a : g.actions)
            if (a.id() == game_action_start_dialog)
                ids.push_back(a.data<GameActionData_StartDialog>()->dialog_id);
        return ids;
    }
    // Plays the dialog screen closing. The callback is what advances a dialog person, so without
    // this call it stays in its current dialog however many updates run.
    void end_last_dialog() const
    {
        const GameAction* a = g.last(game_action_start_dialog);
        ASSERT_TRUE(a);
        a->data<GameActionData_StartDialog>()->on_complete();
    }
    // Also stops when the person is removed, as its state may then not change any more. The cap of
    // 10000 updates (100 seconds of game time) ends a stuck run silently, so callers check the
    // state afterwards.
    void run_until_state_changes(Person& person)
    {
        const Person::State state = person.state();
        for (int i = 0; i < 10000 && person.state() == state && !g.game.is_removed(person); ++i)
            g.game.update(0.01f);
    }

    std::shared_ptr<FakeSkin> skin = std::make_shared<FakeSkin>();
    test::GameDouble g;
};

TEST_F(PersonTest, BonusPacketsSetTheirFlagsForGood)
{
    struct Case {
        const char* what;
        std::vector<int> packets;
        bool fail, complete;
    };
    const Case cases[] = {
        {"failed", {game_action_bonus_task_fail}, true, false},
        {"completed", {game_action_bonus_task_complete}, false, true},
        {"both", {game_action_bonus_task_complete, game_action_bonus_task_fail}, true, true},
        {"an unrelated packet", {game_action_obj_click}, false, false},
    };
    // A new game and person per case keep the flags of one case out of the next.
    for (const Case& c : cases) {
        test::GameDouble other;
        auto person = std::make_shared<Person>(image_params());
        other.game.add_obj(person);
        for (int id : c.packets)
            other.sender->send(GameAction(id));
        // A later unrelated packet must leave the flags as they are.
        other.sender->send(GameAction(game_action_obj_click));
        EXPECT_EQ(c.fail, person->bonus_task_fail()) << c.what;
        EXPECT_EQ(c.complete, person->bonus_task_complete()) << c.what;
    }
}

TEST_F(PersonTest, WithoutAPacketSenderNothingIsSubscribed)
{
    // Has to be set before the person is added, because that is when it looks for a sender to
    // subscribe to.
    g.give_sender = false;
    test::LogCapture log;
    auto person = add(image_params());
    // Sent straight through the double's sender: the packet does go out, but the person never
    // subscribed and keeps its flag unset.
    g.sender->send(GameAction(game_action_bonus_task_fail));
    EXPECT_FALSE(person->bonus_task_fail());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: game_packet_sender_")) << log.text();
}

TEST_F(PersonTest, AnImagePersonStartsBehindTheLeftEdgeOnTheScreenBottom)
{
    auto person = add(image_params());
    // The start is one image width left of the screen, x = -120, and the image's bottom edge rests
    // on the screen's at y = 768 - 300 = 468. The target differs in x alone.
    EXPECT_EQ((math::Point2I{-120, 768 - 300}), person->start_position());
    EXPECT_EQ((math::Point2I{0, 768 - 300}), person->target_position());
    EXPECT_EQ(Person::coming_in, person->state());
    EXPECT_EQ((math::Point2F{-120.0f, 468.0f}), person->position());
    EXPECT_FALSE(person->check_params());
}

TEST_F(PersonTest, AMissingImageLeavesThePositionsAtZero)
{
    Person::Params p = image_params();
    p.image_path = "persons/nobody.png";
    test::LogCapture log;
    auto person = add(p);
    EXPECT_EQ((math::Point2I{0, 0}), person->start_position());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: image")) << log.text();
}

TEST_F(PersonTest, AnImagePersonWithoutACompleteTextLeavesAfterItsTask)
{
    auto person = add(image_params());
    // Updates the person directly and once, so that it is caught part of the way in. With a value
    // of 0.25, for example, x would be -120 + 120 * 0.25 = -90.
    person->on_update(0.01f);
    const float v = person->movement().value();
    ASSERT_GT(v, 0.0f);
    EXPECT_FLOAT_EQ(-120.0f + 120.0f * v, person->position().x) << "start + (target - start) * value";
    run_until_state_changes(*person);
    ASSERT_EQ(Person::standing, person->state());
    // Compared exactly, which works because a movement ends on its target value itself and not
    // merely close to it.
    EXPECT_EQ((math::Point2F{0.0f, 468.0f}), person->position());

    person->on_click();
    EXPECT_TRUE(person->is_task_given());
    EXPECT_FALSE(person->finished());
    EXPECT_EQ(Person::going_out, person->state());
    run_until_state_changes(*person);
    ASSERT_EQ(Person::away, person->state());
    EXPECT_EQ((math::Point2F{-120.0f, 468.0f}), person->position());

    g.game.update(0.01f);
    // Either answer will do: the person may be marked for removal and still be in the game, or the
    // removal pass may already have dropped it.
    EXPECT_TRUE(g.game.is_removed(*person) || !g.game.shared_obj(*person))
        << "a task without list or bonus is finished at once; no \"/complete_task\" text: the person leaves";
}

TEST_F(PersonTest, AnImagePersonWithACompleteTextComesBackToBeClickedOnceMore)
{
    // The key is the person's lang_xml_path followed by "/complete_task". Its mere existence
    // decides that the person returns once the task is done, where the previous test's person
    // left.
    skin->texts.insert("persons/granny/complete_task");
    auto person = add(image_params());
    run_until_state_changes(*person);
    person->on_click();
    run_until_state_changes(*person);
    ASSERT_EQ(Person::away, person->state());

    g.game.update(0.01f);
    EXPECT_EQ(Person::coming_in, person->state()) << "it slides in anew";
    run_until_state_changes(*person);
    ASSERT_EQ(Person::standing, person->state());
    person->on_click();
    EXPECT_TRUE(person->finished());
    // The first run ends when the person has slid out, the second when the game has removed it.
    run_until_state_changes(*person);
    run_until_state_changes(*person);
    EXPECT_FALSE(g.game.shared_obj(*person)) << "a finished person leaves the level";
}

TEST_F(PersonTest, ADialogPersonHandsOutItsTaskWhenTheFirstDialogEnds)
{
    auto person = add(dialog_params());
    EXPECT_TRUE(person->check_params());
    // The dialog is requested while the person is being added; no update has run yet.
    ASSERT_EQ(std::vector<std::string>{"granny_hello"}, dialogs());
    EXPECT_TRUE(person->dialog_before_started());
    EXPECT_FALSE(person->is_task_given());

    g.game.update(0.01f);
    EXPECT_EQ(1u, dialogs().size()) << "nothing more before the task is given";
    end_last_dialog();
    EXPECT_TRUE(person->is_task_given());
}

// The outcome is read when the task is over. With no list and a bonus size of 0 that is the first
// update after the opening dialog, so a failure packet has to arrive before that update to pick
// the fail dialog.
TEST_F(PersonTest, ADialogPersonEndsWithTheDialogOfItsOutcome)
{
    struct Case {
        const char* what;
        bool bonus_failed;
        bool with_fail_dialog;
        const char* after; // none: leaves at once
    };
    const Case cases[] = {
        {"success", false, true, "granny_thanks"},
        {"bonus failed", true, true, "granny_sorry"},
        {"bonus failed, no fail dialog", true, false, nullptr},
    };
    for (const Case& c : cases) {
        test::GameDouble other;
        Person::Params p = dialog_params();
        p.bonus_task_size = 0;
        if (!c.with_fail_dialog)
            p.dialog_after_task_fail_id.clear();
        auto person = std::make_shared<Person>(p);
        other.game.add_obj(person);
        if (c.bonus_failed)
            other.sender->send(GameAction(game_action_bonus_task_fail));
        other.last(game_action_start_dialog)->data<GameActionData_StartDialog>()->on_complete();
        other.game.update(0.01f);
        const GameAction* after = other.last(game_action_start_dialog);
        ASSERT_TRUE(after) << c.what;
        if (!c.after) {
            // The last dialog started is still the opening one, which shows that no success dialog
            // was put in place of the missing fail dialog.
            EXPECT_EQ("granny_hello", after->data<GameActionData_StartDialog>()->dialog_id) << c.what;
            EXPECT_FALSE(other.game.shared_obj(*person)) << c.what << ": the person leaves at once";
            continue;
        }
        EXPECT_EQ(c.after, after->data<GameActionData_StartDialog>()->dialog_id) << c.what;
        EXPECT_TRUE(person->dialog_after_started()) << c.what;
        // Copied out of the recorded action, because the next update may record more actions and
        // the pointer into the record could then no longer be relied on.
        const std::function<void()> done = after->data<GameActionData_StartDialog>()->on_complete;
        other.game.update(0.01f);
        EXPECT_EQ(2, other.count(game_action_start_dialog)) << c.what << ": the after-dialog starts once";
        done();
        EXPECT_TRUE(person->finished()) << c.what;
        other.game.update(0.01f);
        EXPECT_FALSE(other.game.shared_obj(*person)) << c.what;
    }
}

// Before its closing dialog the person sends a query, and a subscriber may answer by writing false
// into the payload. If nobody objects the value stays true and the dialog starts, so a refusal
// merely delays it to a later update.
TEST_F(PersonTest, ABusySceneHoldsTheAfterDialogBack)
{
    auto person = add(dialog_params());
    end_last_dialog();
    bool busy = true;
    GamePacketClient renderer;
    renderer.set_sender(g.sender.get());
    renderer.subscribe(game_action_scene_idle_query, [&busy](const GameAction& a) {
        if (busy)
            a.data<GameActionData_Bool>()->value = false;
    });
    g.game.update(0.01f);
    EXPECT_EQ(1u, dialogs().size()) << "no dialog while a renderer is busy";
    busy = false;
    g.game.update(0.01f);
    EXPECT_EQ((std::vector<std::string>{"granny_hello", "granny_thanks"}), dialogs());
}

TEST_F(PersonTest, ADialogEndingAfterThePersonLeftDoesNothing)
{
    auto person = add(dialog_params());
    const GameAction* hello = g.last(game_action_start_dialog);
    ASSERT_TRUE(hello);
    // The copy keeps the callback callable after the recorded actions are cleared further down.
    const std::function<void()> done = hello->data<GameActionData_StartDialog>()->on_complete;
    g.game.remove_obj(*person);
    g.game.update(0.01f);
    // The weak pointer shows that the callback does not own the person: it expires although the
    // callback still exists. Calling the callback then has to be harmless.
    std::weak_ptr<Person> weak = person;
    person.reset();
    g.actions.clear();
    done();
    EXPECT_TRUE(weak.expired());
}

TEST_F(PersonTest, ARestoredPersonCountsARunningDialogAsFinished)
{
    auto person = add(dialog_params());
    io::MemStream stream;
    g.game.save_objs(stream);
    ASSERT_FALSE(stream.fail());

    test::GameDouble other;
    other.game.load_objs(stream);
    ASSERT_FALSE(stream.fail());
    std::shared_ptr<Person> back;
    for (const auto& obj : other.game.objs())
        if (auto p = std::dynamic_pointer_cast<Person>(obj))
            back = p;
    ASSERT_TRUE(back);
    EXPECT_EQ(0, other.count(game_action_start_dialog)) << "the dialog already started is not started again";
    EXPECT_EQ("granny_hello", back->params().dialog_before_task_id);
    EXPECT_TRUE(back->dialog_before_started());
    EXPECT_FALSE(back->is_task_given());
    // Loading the objects alone leaves the task not given. This call treats the interrupted dialog
    // as ended, since the screen that would have called back does not exist in the restored game.
    back->reset_runtime();
    EXPECT_TRUE(back->is_task_given());
}

TEST_F(PersonTest, TheRecordKeepsStatePositionsMovementAndFlags)
{
    auto person = add(image_params());
    // Five updates make 0.05 seconds, at most 0.1 of the path at a speed limit of 2, so the record
    // is taken in mid-movement with a speed and a value worth comparing.
    for (int i = 0; i < 5; ++i)
        g.game.update(0.01f);
    g.sender->send(GameAction(game_action_bonus_task_complete));
    io::MemStream stream;
    person->save(stream);
    Person back;
    back.load(stream);
    ASSERT_FALSE(stream.fail());
    EXPECT_EQ(person->state(), back.state());
    EXPECT_EQ(person->position(), back.position());
    EXPECT_EQ(person->start_position(), back.start_position());
    EXPECT_EQ(person->target_position(), back.target_position());
    EXPECT_EQ(person->movement().value(), back.movement().value());
    EXPECT_EQ(person->movement().speed(), back.movement().speed());
    EXPECT_EQ(person->movement().complete(), back.movement().complete());
    // Just one of the two flags was set, so a record that swapped them would be noticed.
    EXPECT_TRUE(back.bonus_task_complete());
    EXPECT_FALSE(back.bonus_task_fail());
    EXPECT_EQ("persons/granny", back.params().lang_xml_path);
}

// ---- a person's own task list ---------------------------------------------------

// A level that asks for a vase and a dialog person who asks for a cup while the
// level waits.
class PersonTaskListTest : public PersonTest {
protected:
    PersonTaskListTest()
    {
        // Each title gets a kind, a presentation carrying the title key and one object in the
        // level. The level's list asks for "vase" and the person's for "cup", so the two can be
        // told apart by title alone.
        for (const char* kind : {"cup", "vase"}) {
            g.add_kind(kind, {std::string(kind) + "_p"});
            g.data->presentations[Name(std::string(kind) + "_p")]->title_key = Name(kind);
            g.add_static(kind, {100.0f, 100.0f});
        }
        level_list->add_element(make_title_task_element("vase"));
        person_list->add_element(make_title_task_element("cup"));
        g.game.set_mission(mission);
        g.game.set_task_list(level_list, true);
        EXPECT_EQ(1u, level_list->num_not_expired_elements());
    }
    Person::Params with_list() const
    {
        Person::Params p = dialog_params();
        p.task_list = person_list;
        return p;
    }
    // A restored game creates its own objects, so the person has to be looked up by type; the
    // pointers of the saved game say nothing about it.
    static std::shared_ptr<Person> person_of(Game& game)
    {
        for (const auto& obj : game.objs())
            if (auto p = std::dynamic_pointer_cast<Person>(obj))
                return p;
        return nullptr;
    }

    std::shared_ptr<Mission> mission = std::make_shared<Mission>();
    std::shared_ptr<TaskListTitles> level_list = std::make_shared<TaskListTitles>();
    std::shared_ptr<TaskListTitles> person_list = std::make_shared<TaskListTitles>();
};

// Taking the task swaps the lists: the person keeps the level's list and puts its own in place,
// with the mission on hold. Finishing the person's list must therefore not complete the mission.
// The end of the closing dialog reverses the swap and lifts the hold, after which the level's own
// list decides.
TEST_F(PersonTaskListTest, ThePersonsListHoldsTheMissionUntilTheLevelsListIsBack)
{
    auto person = add(with_list());
    end_last_dialog();
    ASSERT_EQ(person_list, g.game.task_list()) << "the person lends the level its list";
    EXPECT_EQ(level_list, person->task_list_orig());
    EXPECT_TRUE(mission->hold());

    person_list->expire_element(0);
    g.game.update(0.01f);
    EXPECT_EQ(Mission::in_progress, mission->state()) << "the person's list is done, the level's is not";
    EXPECT_EQ((std::vector<std::string>{"granny_hello", "granny_thanks"}), dialogs());

    end_last_dialog();
    EXPECT_EQ(level_list, g.game.task_list());
    EXPECT_FALSE(mission->hold());
    g.game.update(0.01f);
    EXPECT_EQ(Mission::in_progress, mission->state());

    level_list->expire_element(0);
    g.game.update(0.01f);
    EXPECT_EQ(Mission::complete, mission->state());
}

// The hold has to be set up again from the restored person. If it were lost, expiring the one
// element of the person's list would complete the mission with the vase still to be found.
TEST_F(PersonTaskListTest, ARestoredLevelWithThePersonsListInstalledStaysHeld)
{
    add(with_list());
    end_last_dialog();
    io::MemStream stream;
    g.game.save(stream);

    test::GameDouble other;
    other.game.restore(stream, true);
    ASSERT_FALSE(stream.fail());
    std::shared_ptr<Person> back = person_of(other.game);
    ASSERT_TRUE(back);
    ASSERT_TRUE(other.game.mission());
    ASSERT_TRUE(back->task_list_orig()) << "the level's list waits with the person";
    EXPECT_NE(back->task_list_orig(), other.game.task_list());
    EXPECT_TRUE(other.game.mission()->hold()) << "the mission's own record does not keep the hold";

    other.game.task_list()->expire_element(0);
    other.game.update(0.01f);
    EXPECT_EQ(Mission::in_progress, other.game.mission()->state());
}

TEST_F(PersonTaskListTest, ALevelSavedDuringTheFirstDialogHandsOutTheTaskWhenRestored)
{
    add(with_list());
    io::MemStream stream;
    g.game.save(stream);

    test::GameDouble other;
    other.game.restore(stream, true);
    ASSERT_FALSE(stream.fail());
    std::shared_ptr<Person> back = person_of(other.game);
    ASSERT_TRUE(back);
    EXPECT_EQ(0, other.count(game_action_start_dialog)) << "the dialog screen of the saved level is gone";
    EXPECT_TRUE(back->is_task_given()) << "the running dialog counts as finished";
    EXPECT_TRUE(other.game.mission()->hold());
    ASSERT_TRUE(other.game.task_list());
    ASSERT_TRUE(back->task_list_orig());
    // The restored lists are new objects and cannot be compared by pointer with the fixture's, so
    // the title that is asked for identifies the list.
    auto asked = std::dynamic_pointer_cast<TaskElementObjByTitle>(other.game.task_list()->element_data(0));
    ASSERT_TRUE(asked);
    EXPECT_EQ("cup", asked->title_key) << "the person's list is installed";
}

// ---- the movement ----------------------------------------------------------------

TEST(MovementTest, EndsExactlyOnTheTargetWithinTheSpeedLimit)
{
    struct Case {
        float from, to;
        MovementParams params;
    };
    const Case cases[] = {
        {0.0f, 1.0f, {400.0f, 2.0f, 400.0f}},
        {0.0f, 1.0f, {1.0f, 100.0f, 1.0f}},
        {5.0f, -3.0f, {10.0f, 4.0f, 20.0f}},
        {0.0f, 1.0f, {3.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        logic::PersonMovement m;
        m.start(c.from, c.to, c.params);
        ASSERT_FALSE(m.complete());
        int steps = 0;
        for (; steps < 100000 && !m.complete(); ++steps) {
            const float before = m.value();
            m.update(0.01f);
            // The small margin allows for float rounding at the limit.
            EXPECT_LE(std::fabs(m.speed()), c.params.speed_max_abs + 1e-4f) << c.from << " -> " << c.to;
            EXPECT_LE(std::fabs(c.to - m.value()), std::fabs(c.to - before)) << "never moves away";
        }
        EXPECT_TRUE(m.complete()) << c.from << " -> " << c.to << " after " << steps << " steps";
        EXPECT_EQ(c.to, m.value());
    }
}

TEST(MovementTest, DegenerateMovementsFinishAtOnce)
{
    logic::PersonMovement same;
    same.start(0.5f, 0.5f, {1.0f, 1.0f, 1.0f});
    // A path of no length is complete straight from start(), without an update.
    EXPECT_TRUE(same.complete());

    // With no acceleration or no permitted speed the value could not change, and a person would
    // stay in its sliding state for good. The first update therefore jumps to the target.
    for (const MovementParams& p : {MovementParams{0.0f, 1.0f, 1.0f}, MovementParams{1.0f, 0.0f, 1.0f}}) {
        logic::PersonMovement m;
        m.start(0.0f, 1.0f, p);
        m.update(0.01f);
        EXPECT_TRUE(m.complete()) << "accel " << p.accel_abs << " speed " << p.speed_max_abs;
        EXPECT_EQ(1.0f, m.value());
    }
}

} // namespace
} // namespace korvo::game::logic
