// The group elements manager: sub-elements that come as their conditions are met,
// the group's progress and completion, its base object, and its saved record.
#include "game/logic/tasks/group_elements_manager.h"

#include "game/logic/tasks/task_element_managers.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"

#include <gtest/gtest.h>

namespace korvo::test {
namespace {

using namespace korvo::game::logic;

// One word gives both the id and the title key: "fork" becomes id fork and key objs/fork.
// Conditions refer to the id, so the word used here must match the one given to task_element_id.
std::shared_ptr<TaskElementObjByTitle> title_element(const char* id)
{
    auto e = std::make_shared<TaskElementObjByTitle>();
    e->id = Name(id);
    e->set_title_key(std::string("objs/") + id);
    return e;
}

class Group : public ::testing::Test {
protected:
    void SetUp() override
    {
        listener.set_sender(g.sender.get());
        for (int id : {game_packet_group_element_available, game_packet_group_element_complete})
            listener.subscribe(id, [this, id](const GameAction& a) {
                // Only the second half of the action's value is kept. The tests read it as the
                // sub-element's index in the group.
                packets.emplace_back(id, a.data<GameActionData_GroupElement>()->value.second);
            });

        g.add_kind("Table", {"table0"});
        table = g.add_static("Table", {0, 0});
        // Hidden before any manager exists, because the manager looks at the base object's
        // visibility when it is set up.
        table->edit_position().active = false;

        element = std::make_shared<TaskElementGroupElements>();
        element->base_obj_data_id = Name("Table");
        element->hide_base_obj_and_appear_with_task_element = true;
        auto spoon = title_element("spoon");
        auto after_fork = std::make_shared<ConditionByTaskElementProgress>();
        after_fork->task_element_id = Name("fork");
        spoon->availability_conditions.push_back(after_fork);
        // This order fixes the indexes used with sub() and in the packets: 0 fork, 1 knife, 2
        // spoon. Only the spoon carries a condition, so only it has to wait.
        element->elements = {title_element("fork"), title_element("knife"), spoon};
    }

    // The manager is built from element as it stands at the call, then joins the Game. A test that
    // needs another element or table state must change it first.
    std::shared_ptr<TaskElementGroupElementsManager> attach()
    {
        auto m = std::dynamic_pointer_cast<TaskElementGroupElementsManager>(create_task_element_manager(element));
        EXPECT_TRUE(m);
        g.game.add_obj(m);
        return m;
    }
    // The query starts out as true and a handler may turn it to false, so true here means that
    // nobody objected.
    bool takeable(const MaterialObj& obj)
    {
        auto data = std::make_shared<GameActionData_IsObjTakeable>(std::make_pair(&obj, true));
        g.game.send_action(GameAction(game_action_is_obj_takeable, data));
        return data->value.second;
    }
    // An entry refers to its manager weakly, so the result is null once nothing else owns that
    // manager.
    std::shared_ptr<TaskElementManager> sub(const TaskElementGroupElementsManager& m, std::size_t i)
    {
        return m.elements_managers().at(i).manager.lock();
    }

    GameDouble g;
    GamePacketClient listener;
    std::vector<std::pair<int, std::uint32_t>> packets;
    std::shared_ptr<StaticObj> table;
    std::shared_ptr<TaskElementGroupElements> element;
};

TEST_F(Group, SubElementsComeAndCompleteTheGroup)
{
    auto m = attach();
    ASSERT_EQ(3u, m->elements_managers().size());
    // As the checks here use them, 0 is still waiting, 1 is available and 2 is done.
    const std::int32_t states[] = {1, 1, 0};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(states[i], m->elements_managers()[i].state) << i;
    EXPECT_TRUE(packets.empty()) << "no packet for sub-elements available from the start";
    EXPECT_TRUE(table->position().active) << "the base object shows up with the group";
    EXPECT_TRUE(m->base_obj_shown());
    EXPECT_FALSE(takeable(*table)) << "the base object waits for the group";

    sub(*m, 0)->complete_now();
    EXPECT_EQ(2, m->elements_managers()[0].state);
    EXPECT_FLOAT_EQ(1.0f / 3.0f, m->task_element_stats()->progress);
    m->on_update(0.1f);
    EXPECT_EQ(1, m->elements_managers()[2].state) << "the spoon comes once the fork is done";
    // Finishing the fork (index 0) gives the first packet. The spoon (index 2) becoming available
    // gives the second.
    EXPECT_EQ((std::vector<std::pair<int, std::uint32_t>>{{36, 0}, {37, 2}}), packets);

    sub(*m, 1)->complete_now();
    EXPECT_FLOAT_EQ(2.0f / 3.0f, m->task_element_stats()->progress);
    EXPECT_FALSE(m->completed());
    sub(*m, 2)->complete_now();
    // Compared exactly, unlike the thirds above, so a sum of rounded thirds that stops just below
    // 1 would fail here.
    EXPECT_EQ(1.0f, m->task_element_stats()->progress);
    EXPECT_TRUE(m->completed()) << "the last sub-element completes the group";
    EXPECT_TRUE(takeable(*table)) << "a finished group vetoes nothing";
}

TEST_F(Group, AlreadyVisibleBaseObjectIsLookedAtAgain)
{
    table->edit_position().active = true;
    // Capturing starts before attach() because the check is reported while the manager is being
    // set up.
    LogCapture log;
    auto m = attach();
    EXPECT_FALSE(m->base_obj_shown());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: obj && !obj->position().visible()")) << log.text();
}

TEST_F(Group, SavedGroupKeepsItsEntries)
{
    auto m = attach();
    sub(*m, 0)->complete_now();
    // The knife's manager goes into the stream ahead of the group and is read back in the same
    // order, so the group's entry can resolve to that same object.
    io::MemStream out;
    // The Game writes its objects, the sub-managers among them, with the group.
    io::write_ptr(out, std::static_pointer_cast<Obj>(sub(*m, 1)));
    m->save(out);
    io::MemStream in(out.str());
    // This pointer owns the restored manager. The entry in the group holds it only weakly, so it
    // must outlive the comparison below.
    std::shared_ptr<Obj> knife;
    io::read_ptr(in, knife);
    TaskElementGroupElementsManager back;
    back.load(in);
    ASSERT_FALSE(in.fail());
    ASSERT_EQ(3u, back.elements_managers().size());
    EXPECT_EQ(2, back.elements_managers()[0].state);
    EXPECT_EQ(1, back.elements_managers()[1].state);
    EXPECT_EQ(0, back.elements_managers()[2].state);
    EXPECT_EQ(knife, std::static_pointer_cast<Obj>(back.elements_managers()[1].manager.lock()));
    // The spoon was saved while waiting, so the record of its one condition has to come back too.
    EXPECT_EQ(1u, back.elements_managers()[2].conditions.stats().size());
    EXPECT_TRUE(back.base_obj_shown());
    EXPECT_FLOAT_EQ(1.0f / 3.0f, back.task_element_stats()->progress);
}

TEST_F(Group, EmptyGroupNeverCompletesByItself)
{
    element->elements.clear();
    auto m = attach();
    EXPECT_TRUE(m->elements_managers().empty());
    m->on_update(0.1f);
    // With no sub-elements there is nothing to divide by: progress has to stay a plain 0, as NaN
    // would fail this equality, and an update must not take "none left" for "all done".
    EXPECT_EQ(0.0f, m->task_element_stats()->progress);
    EXPECT_FALSE(m->completed());
}

} // namespace
} // namespace korvo::test
