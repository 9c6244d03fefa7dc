// The tips given a stand-in for the desktop: a spent tip plays its sound and scrolls the
// middle of the targets that have a shape to the middle of the screen, and asks the task
// list for the place of each object to move.
#include "game/level/desktop/desktop_tips.h"

#include "base/log_capture.h"
#include "engine/gui/control.h"
#include "game/logic/level/plane.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/scene_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

namespace {

// Reports exactly the rectangle it was built with, so a case can fix a target's extent without any
// picture or object data behind it.
struct BoxShape : logic::Shape {
    explicit BoxShape(korvo::math::RectF box) : box(box) {}
    korvo::math::RectF bounding_rect() const override { return box; }
    korvo::math::RectF box;
};

// Counts the sounds and records the scroll distances and the names whose places were asked for.
// The drawing, click and packet calls do nothing, and there is never an object under the cursor.
struct FakeDesktop : level::DesktopTipsHost {
    scene::GameInterface& tips_scene() override { return scene; }
    void draw_renderers(fw::Graphics&) override {}
    bool enable_click_on_objs() const override { return true; }
    void set_enable_click_on_objs(bool) override {}
    std::shared_ptr<logic::MaterialObj> obj_under_cursor() const override { return nullptr; }
    korvo::math::Point2<int> cursor_pos() const override { return {0, 0}; }
    korvo::engine::Control& hint_parent() override { return parent; }
    void play_tip_sound() override { ++sounds; }
    void scroll_by(float distance) override { scrolls.push_back(distance); }
    // Picks out the query by the type of its payload rather than by the action's id. The payload
    // is only read, so the tips get no renderer back for the place.
    void ask_subscribers(const logic::GameAction& action) override
    {
        if (const auto* query = action.data<scene::GameAction_GetTaskPlaceObjRenderer>())
            places_asked.push_back(query->second_obj_name.str());
    }
    void send_tip_packet(const logic::GameAction&) override {}

    korvo::test::SceneDesktop scene;
    korvo::engine::Control parent;
    int sounds = 0;
    std::vector<float> scrolls;
    std::vector<std::string> places_asked;
};

TEST(DesktopTips, ATipScrollsTheMiddleOfItsShapedTargetsToTheMiddleOfTheScreen)
{
    struct Target {
        std::optional<korvo::math::RectF> box; // none: the object has no shape
        std::int32_t action = logic::take_obj_action;
    };
    struct Case {
        const char* name;
        std::vector<Target> targets;
        int sounds;
        std::optional<float> middle; // of the targets, when the view scrolls
        int places_asked;
    };
    // The middle is that of the box around all shaped targets, not the mean of their middles: for
    // 100..200 and 600..900 it is (100 + 900) / 2 = 500, where the mean would be 450. The sound is
    // per tip, not per target, and plays even when no target has a shape and nothing scrolls.
    const std::vector<Case> cases = {
        {"no target", {}, 0, std::nullopt, 0},
        {"one", {{korvo::math::RectF{100, 0, 300, 50}}}, 1, 200.f, 0},
        {"two apart", {{korvo::math::RectF{100, 0, 200, 50}}, {korvo::math::RectF{600, 10, 900, 40}}}, 1, 500.f, 0},
        {"one without a shape", {{std::nullopt}, {korvo::math::RectF{1500, 0, 1700, 50}}}, 1, 1600.f, 0},
        {"none with a shape", {{std::nullopt}}, 1, std::nullopt, 0},
        {"to move", {{korvo::math::RectF{0, 0, 40, 40}, logic::move_obj_action}}, 1, 20.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        // One entry per target, in target order, with an empty entry for a target that has no
        // shape.
        std::deque<std::optional<korvo::math::RectF>> shapes;
        for (const Target& t : c.targets)
            shapes.push_back(t.box);
        // The object passed in is ignored: shapes are handed out purely by call order, and each
        // call uses one up. The cases therefore count on one request per target, in the order of
        // targets; a further request would read the front of an empty queue. The queue is captured
        // by reference and must live as long as the tips ask for shapes.
        desktop.scene.logic_game.set_shape_function([&shapes](logic::MaterialObj&) -> std::shared_ptr<logic::Shape> {
            const std::optional<korvo::math::RectF> box = shapes.front();
            shapes.pop_front();
            return box ? std::make_shared<BoxShape>(*box) : nullptr;
        });
        level::DesktopTips::Targets targets;
        for (const Target& t : c.targets) {
            desktop.scene.add_presentation("p", "");
            targets.emplace_back(desktop.scene.add_static("box", "p", {0.f, 0.f}), t.action);
        }
        korvo::test::LogCapture log; // the stand-in scene draws none of the targets
        level::DesktopTips tips(desktop);
        tips.show_tip_on_objs(targets);
        EXPECT_EQ(c.sounds, desktop.sounds);
        // The distance is the middle less half the screen width, so it is negative for targets
        // left of the centre: with a width of 1024, a middle of 200 would give 200 - 512 = -312.
        // Comparing the whole vector also demands a single scroll per tip.
        if (c.middle)
            EXPECT_EQ(std::vector<float>{*c.middle - logic::logical_screen_width() * 0.5f}, desktop.scrolls);
        else
            EXPECT_TRUE(desktop.scrolls.empty());
        // The expected names are read from the objects themselves, so the check does not depend on
        // how the scene names them. The first comparison holds the table to its own targets, the
        // second holds the tips to asking once per object to move, in target order.
        std::vector<std::string> to_move;
        for (const auto& [obj, action] : targets)
            if (action == logic::move_obj_action)
                to_move.push_back(obj->name().str());
        EXPECT_EQ(std::size_t(c.places_asked), to_move.size());
        EXPECT_EQ(to_move, desktop.places_asked) << "the place of each object to move";
    }
}

} // namespace
