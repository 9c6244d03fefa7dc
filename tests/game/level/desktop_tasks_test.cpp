// The task list's work given a stand-in for the desktop: the mission may complete only
// while the scene's subscribers are idle, and objects that are no group element's
// manager get no items.
#include "game/level/desktop/desktop_tasks.h"

#include "game/logic/objects/game_action.h"
#include "game/scene/scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

namespace {

// Has no HUD and keeps the id of each action put to the subscribers, in order, so a test can tell
// whether they were asked and about what. The scene member brings its own logic game, which
// tasks_game() hands out.
struct FakeDesktop : level::DesktopTasksHost {
    scene::GameInterface& tasks_scene() override { return scene; }
    logic::Game& tasks_game() override { return scene.logic_game; }
    level::Interface* tasks_hud() const override { return nullptr; }
    // The reply travels back inside the action: the payload is shared with the asker, so writing
    // idle->value is the answer. Any other action is noted in asked and left unanswered.
    void ask_subscribers(const logic::GameAction& action) override
    {
        asked.push_back(action.id());
        if (action.id() == logic::game_action_scene_idle_query)
            if (auto* idle = action.data<logic::GameActionData_Bool>())
                idle->value = scene_idle;
    }

    korvo::test::SceneDesktop scene;
    bool scene_idle = true;
    std::vector<int> asked;
};

TEST(DesktopTasks, TheMissionMayCompleteOnlyWhileTheSceneIsIdle)
{
    struct Case {
        bool may;
        bool idle;
        bool may_after;
        bool asked;
    };
    // The outcome is may AND idle, and the subscribers matter only while may is still true, so
    // asked follows the first column and not the second.
    const std::vector<Case> cases = {
        {true, true, true, true},
        {true, false, false, true},
        {false, true, false, false}, // already refused: nobody is asked
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "may " << c.may << ", idle " << c.idle);
        FakeDesktop desktop;
        desktop.scene_idle = c.idle;
        level::DesktopTasks tasks(desktop);
        auto may = std::make_shared<logic::GameActionData_Bool>(c.may);
        // The verdict is written into the payload, which is why the test keeps its own pointer to
        // it and reads may->value after the call.
        tasks.answer_may_complete_mission(logic::GameAction(logic::game_action_may_complete_mission, may));
        EXPECT_EQ(c.may_after, may->value);
        EXPECT_EQ(c.asked, desktop.asked == std::vector<int>{logic::game_action_scene_idle_query});
    }
}

TEST(DesktopTasks, AnObjectThatIsNoGroupManagerGetsNoItemsAndATakeWithoutARendererDoesNotFly)
{
    FakeDesktop desktop;
    level::DesktopTasks tasks(desktop);
    desktop.scene.add_presentation("p", "");
    // The box is a plain static object in presentation p, with no task group set up around it,
    // which is the case both refusals below rely on.
    const auto box = desktop.scene.add_static("box", "p", {0.f, 0.f});
    EXPECT_FALSE(tasks.add_task_group_renderer(box));
    auto take = std::make_shared<logic::GameActionTakeObj>(box.get());
    EXPECT_FALSE(tasks.start_take_flight(logic::GameAction(logic::game_action_take_obj, take)));
    // Both refusals must leave no trace: nothing is added to the scene and no action goes out to
    // the subscribers.
    EXPECT_TRUE(desktop.scene.added.empty());
    EXPECT_TRUE(desktop.asked.empty());
}

} // namespace
