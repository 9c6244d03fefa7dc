// Reactions in a running level: they wait for their conditions, fire once, and keep
// the mission from completing while they wait.
#include "game/logic/reactions/game_reaction.h"

#include "game/logic/tasks/task_element_manager.h"
#include "base/log_capture.h"
#include "level_objects_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korvo;
using namespace korvo::game::logic;

// Holds from the first update (a group without elements), then waits its delay.
AvailabilityConditionPtr after(float delay)
{
    // The group has no elements and so nothing left to do, which makes the delay the one thing
    // that sets when a reaction fires.
    auto condition = std::make_shared<ConditionByTaskElementsGroupProgress>();
    condition->group_id = StrDup("nobody");
    condition->delay_time = delay;
    return condition;
}

GameReactionDialogData dialog(const std::string& id, AvailabilityConditions conditions)
{
    GameReactionDialogData data;
    data.dialog_id = id;
    data.m_availability_conditions = std::move(conditions);
    return data;
}

// The message is held by a shared pointer, so copies of this data refer to the same message, and a
// test can compare pointers to see which one was sent.
GameReactionMessageData message(const std::string& text, AvailabilityConditions conditions)
{
    GameReactionMessageData data;
    data.message = std::make_shared<GameMessage>();
    data.message->text_skin_path = text;
    data.m_availability_conditions = std::move(conditions);
    return data;
}

// What the screen was asked to show, in order: "dialog <id>" or "message <text>".
std::vector<std::string> shown(const test::LevelObjectsFixture& level)
{
    std::vector<std::string> out;
    for (const GameAction& a : level.actions) {
        if (a.id() == game_action_start_dialog)
            out.push_back("dialog " + a.data<GameActionData_StartDialog>()->dialog_id);
        if (a.id() == game_action_show_message)
            out.push_back("message " + a.data<GameActionData_ShowMessage>()->value->text_skin_path);
    }
    return out;
}

class Reactions : public ::testing::Test {
protected:
    // make_game_reactions() fixes the order of the reactions, and they join the game in that
    // order.
    void add(const std::vector<GameReactionDialogData>& dialogs, const std::vector<GameReactionMessageData>& messages)
    {
        for (auto& reaction : make_game_reactions(dialogs, messages))
            level.game.add_obj(reaction);
    }
    bool complete() const { return level.mission->state() == Mission::complete; }

    test::LevelObjectsFixture level;
};

TEST_F(Reactions, WaitingReactionsHoldTheLevelUntilTheLastHasFired)
{
    level.set_task_list(0); // nothing to find: only the reactions keep the level open
    add({dialog("d1", {after(1.0f)})}, {message("m1", {after(2.0f)})});
    ASSERT_EQ(2u, level.objs_of<GameReactionWithCondition>());

    std::vector<std::string> seen;
    int frame_of_last_reaction = -1;
    int frame_of_completion = -1;
    // Ten frames of half a second cover the longer delay of 2 seconds with room to spare. The loop
    // notes the first frame by which both reactions have been shown and the first in which the
    // mission is complete, so the two can be compared without relying on exact frame numbers.
    for (int frame = 1; frame <= 10 && frame_of_completion < 0; ++frame) {
        level.frame(0.5f);
        if (shown(level).size() == 2 && frame_of_last_reaction < 0)
            frame_of_last_reaction = frame;
        if (complete())
            frame_of_completion = frame;
    }
    EXPECT_EQ((std::vector<std::string>{"dialog d1", "message m1"}), shown(level));
    ASSERT_GT(frame_of_last_reaction, 0);
    // In the frame in which it fires, the last reaction is still there to refuse, so completion
    // follows one frame later.
    EXPECT_EQ(frame_of_last_reaction + 1, frame_of_completion)
        << "the reaction that fired still refuses the mission in its own update";
    EXPECT_EQ(0u, level.objs_of<GameReactionWithCondition>()) << "fired reactions leave the Game";
    EXPECT_EQ(1, level.count(game_action_mission_complete));

    // Once gone, nothing refuses any more.
    auto ask = std::make_shared<GameActionData_Bool>(true);
    // The question is sent with true, and a waiting reaction would turn it to false.
    level.send_packet(game_action_may_complete_mission, ask);
    EXPECT_TRUE(ask->value);
}

TEST_F(Reactions, FireOnTheFirstUpdateWhenNothingMakesThemWait)
{
    struct Case {
        const char* what;
        AvailabilityConditions conditions;
        const char* logged;
    };
    const Case cases[] = {
        {"conditions that hold at once", {after(0.0f), after(0.0f)}, nullptr},
        {"no conditions at all", {}, "EXPECT: GameReactionWithCondition не заданы conditions"},
    };
    for (const Case& c : cases) {
        test::LevelObjectsFixture fresh;
        test::LogCapture log;
        auto reaction = std::make_shared<GameReactionDialog>();
        reaction->set_data(dialog("d", c.conditions));
        fresh.game.add_obj(reaction);
        fresh.frame(0.02f);
        EXPECT_EQ(1, fresh.count(game_action_start_dialog)) << c.what;
        EXPECT_EQ(0u, fresh.objs_of<GameReactionDialog>()) << c.what;
        if (c.logged) {
            EXPECT_NE(std::string::npos, log.text().find(c.logged)) << c.what << ": " << log.text();
        }
        fresh.frame(0.02f);
        EXPECT_EQ(1, fresh.count(game_action_start_dialog)) << c.what << ": fires once";
    }
}

TEST_F(Reactions, DialogsFireBeforeMessagesEachInTheOrderOfTheDescription)
{
    // Kept in a variable so that the message sent later can be compared with the one described
    // here. The delays are all 0, so the four reactions fire in the same frame and their order is
    // that of the reactions in the game.
    const std::vector<GameReactionMessageData> messages = {message("m1", {after(0)}), message("m2", {after(0)})};
    add({dialog("d1", {after(0)}), dialog("d2", {after(0)})}, messages);
    level.frame(0.1f);
    EXPECT_EQ((std::vector<std::string>{"dialog d1", "dialog d2", "message m1", "message m2"}), shown(level));

    // The screen gets the very message of the level description, not a copy.
    const GameAction* sent = level.last(game_action_show_message);
    ASSERT_TRUE(sent);
    EXPECT_EQ(messages[1].message, sent->data<GameActionData_ShowMessage>()->value);
    const auto* start = level.last(game_action_start_dialog)->data<GameActionData_StartDialog>();
    EXPECT_FALSE(start->on_complete) << "a reaction's dialog has no completion callback";
}

// Refusing needs a subscription and firing does not. After half a second the dialog's delay of 1
// second is still running, yet the mission completes; three more frames bring the time to 2
// seconds, and the dialog is shown in the completed level.
TEST_F(Reactions, WithoutPacketSenderTheyDoNotRefuseButStillFire)
{
    level.give_sender = false;
    level.set_task_list(0);
    test::LogCapture log;
    add({dialog("d1", {after(1.0f)})}, {});
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: game_packet_sender_")) << log.text();
    level.frame(0.5f);
    EXPECT_TRUE(complete()) << "nothing could refuse the mission";
    EXPECT_TRUE(shown(level).empty());
    for (int i = 0; i < 3; ++i)
        level.frame(0.5f);
    EXPECT_EQ(std::vector<std::string>{"dialog d1"}, shown(level));
}

// The payload is checked for its type before it is written to. An integer payload is logged and
// otherwise ignored, and the reaction goes on refusing when a proper question follows.
TEST_F(Reactions, RefusalIgnoresAForeignPayload)
{
    add({dialog("d1", {after(5.0f)})}, {});
    test::LogCapture log;
    level.send_packet(game_action_may_complete_mission, std::make_shared<GameActionData_Int>(1));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: data")) << log.text();
    auto ask = std::make_shared<GameActionData_Bool>(true);
    level.send_packet(game_action_may_complete_mission, ask);
    EXPECT_FALSE(ask->value);
}

// A reaction is never told of take attempts; a condition waiting for one used to
// keep the reaction, and so the level, waiting for good.
TEST_F(Reactions, ATakeAttemptConditionNoLongerHoldsTheLevelOpenForever)
{
    XmlNode node("dialog");
    node.set_value("dialog_id", std::string_view("after_key"));
    XmlNodePtr condition = node.add_child("availability_condition");
    condition->set_value("type", std::string_view("by_take_obj_attempt"));
    condition->set_value("obj_data_id", std::string_view("key"));
    test::LogCapture log;
    GameReactionDialogData data;
    // The load reports failure because of the unsupported condition, but the dialog id has been
    // read and the data stays usable without that condition.
    EXPECT_FALSE(data.load_xml(node));
    EXPECT_NE(std::string::npos, log.text().find("by_take_obj_attempt")) << log.text();

    level.set_task_list(0);
    add({data}, {});
    // The first frame fires the dialog, since no condition is left to wait for. The second is
    // needed because a reaction still refuses completion in the frame in which it fires.
    level.frame(0.1f);
    level.frame(0.1f);
    EXPECT_EQ(std::vector<std::string>{"dialog after_key"}, shown(level));
    EXPECT_TRUE(complete());
}

} // namespace
