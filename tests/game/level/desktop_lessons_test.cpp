// The level's lessons given a stand-in for the desktop they teach on: a lesson of the
// level waits while clicks on the level's objects are off (an object being moved), and
// an owner without a desktop takes its lessons out of the rotation.
#include "game/level/desktop/lessons_desktop.h"

#include "base/log_capture.h"
#include "engine/gui/control.h"
#include "game/level/level_tutor.h"
#include "game/level/tutor_lesson.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;
using korvo::math::Point2;

struct FakeDesktop : gui::LessonsDesktop {
    logic::Game& game() override { return scene.logic_game; }
    gui::Interface* interface() const override { return nullptr; }
    gui::Lighting* lighting() const override { return nullptr; }
    bool enable_click_on_objs() const override { return clicks_on_objs; }
    Point2<int> cursor_pos() const override { return {0, 0}; }
    korvo::math::Point2F cursor_pos_f() const override { return {0.f, 0.f}; }
    gui::ViewRect view() const override { return {}; }
    Point2<int> view_origin() const override { return {0, 0}; }
    void send_packet(const logic::GameAction&) override {}

    korvo::test::SceneDesktop scene;
    bool clicks_on_objs = true;
};

class FakeOwner : public gui::TutorOwner {
public:
    FakeOwner(korvo::engine::Control& control, gui::LessonsDesktop* desktop) : m_control(control), m_desktop(desktop) {}
    float clock() const override { return 0.f; }
    void pause() override {}
    void resume() override {}
    bool on_top() const override { return true; }
    korvo::engine::Control* control() const override { return &m_control; }
    korvo::game::core::Session* session() const override { return nullptr; }
    gui::LessonsDesktop* game_desktop() const override { return m_desktop; }

private:
    korvo::engine::Control& m_control;
    gui::LessonsDesktop* m_desktop;
};

struct LevelLesson : korvo::game::TutorLessonGameBasic {
    LevelLesson() : TutorLessonGameBasic(0) {}

protected:
    korvo::game::TutorContent content() override { return {}; }
};

TEST(LessonsDesktop, ALevelsLessonWaitsWhileClicksOnObjectsAreOff)
{
    for (const bool clicks : {true, false}) {
        SCOPED_TRACE(clicks ? "clicks on" : "clicks off");
        FakeDesktop desktop;
        desktop.clicks_on_objs = clicks;
        korvo::engine::Control control;
        auto lesson = std::make_shared<LevelLesson>();
        gui::Tutor tutor(std::make_unique<FakeOwner>(control, &desktop), {lesson});
        EXPECT_TRUE(lesson->to_teach());
        EXPECT_EQ(clicks, lesson->is_ready());
        EXPECT_EQ(&desktop.scene.logic_game, &lesson->game());
    }
}

TEST(LessonsDesktop, AnOwnerWithoutADesktopTakesTheLevelsLessonsOutOfTheRotation)
{
    korvo::test::LogCapture log;
    korvo::engine::Control control;
    auto lesson = std::make_shared<LevelLesson>();
    gui::Tutor tutor(std::make_unique<FakeOwner>(control, nullptr), {lesson});
    EXPECT_FALSE(lesson->to_teach());
    EXPECT_FALSE(lesson->is_ready());
}

} // namespace
