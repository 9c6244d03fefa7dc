// The level's lessons given a stand-in for the desktop they teach on: a lesson of the
// level waits while clicks on the level's objects are off (an object being moved), and
// an owner without a desktop takes its lessons out of the rotation.
#include "game/level/desktop/lessons_desktop.h"

#include "base/log_capture.h"
#include "engine/gui/control.h"
#include "game/level/level_tutor.h"
#include "game/level/tutor_lesson.h"
#include "engine/gui/skin.h"
#include "game/gui/tooltips.h"
#include "game/level/level_lessons.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/shape.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/scene_fixture.h"
#include "engine/button_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::math::Point2;

// The game and the renderer lookup come from a real scene fixture, while the other answers are
// empty, null or zero. The one switch a test turns here is clicks_on_objs.
struct FakeDesktop : level::LessonsDesktop {
    logic::Game& game() override { return scene.logic_game; }
    level::Interface* interface() const override { return nullptr; }
    scene::Lighting* lighting() const override { return nullptr; }
    bool enable_click_on_objs() const override { return clicks_on_objs; }
    Point2<int> cursor_pos() const override { return {0, 0}; }
    korvo::math::Point2F cursor_pos_f() const override { return {0.f, 0.f}; }
    level::ViewRect view() const override { return {}; }
    Point2<int> view_origin() const override { return {0, 0}; }
    void send_packet(const logic::GameAction&) override {}
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const override
    {
        return scene.find_renderer(obj);
    }

    korvo::test::SceneDesktop scene;
    bool clicks_on_objs = true;
};

// Holds the control by reference and the desktop by plain pointer and owns neither, so both must
// outlive the tutor that owns this object; the tests declare them before the tutor for that
// reason.
class FakeOwner : public level::TutorOwner {
public:
    FakeOwner(korvo::engine::Control& control, level::LessonsDesktop* desktop) : m_control(control), m_desktop(desktop)
    {
    }
    float clock() const override { return 0.f; }
    void pause() override {}
    void resume() override {}
    bool on_top() const override { return true; }
    korvo::engine::Control* control() const override { return &m_control; }
    korvo::game::core::Session* session() const override { return nullptr; }
    // May be null: that is how a test says the owner has no desktop.
    level::LessonsDesktop* game_desktop() const override { return m_desktop; }

private:
    korvo::engine::Control& m_control;
    level::LessonsDesktop* m_desktop;
};

// The smallest lesson that can be made from the base: its content is empty, so the answers tested
// come from the base alone.
struct LevelLesson : korvo::game::level::TutorLessonGameBasic {
    LevelLesson() : TutorLessonGameBasic(0) {}

protected:
    korvo::game::level::TutorContent content() override { return {}; }
};

TEST(LessonsDesktop, ALevelsLessonWaitsWhileClicksOnObjectsAreOff)
{
    // The two passes differ in the clicks alone. With clicks off the lesson is still to be taught
    // and merely not ready, so it waits instead of dropping out.
    for (const bool clicks : {true, false}) {
        SCOPED_TRACE(clicks ? "clicks on" : "clicks off");
        FakeDesktop desktop;
        desktop.clicks_on_objs = clicks;
        korvo::engine::Control control;
        auto lesson = std::make_shared<LevelLesson>();
        // The tutor takes the owner for itself but shares the lesson, so the test can question it
        // afterwards. The lesson is asked only once the tutor is built, as it reaches the desktop
        // through it.
        level::Tutor tutor(std::make_unique<FakeOwner>(control, &desktop), {lesson});
        EXPECT_TRUE(lesson->to_teach());
        EXPECT_EQ(clicks, lesson->is_ready());
        // Compares addresses: the lesson must work on the desktop's own game, not on another one.
        EXPECT_EQ(&desktop.scene.logic_game, &lesson->game());
    }
}

TEST(LessonsDesktop, AnOwnerWithoutADesktopTakesTheLevelsLessonsOutOfTheRotation)
{
    // Declared first, so that it is already in place while the tutor is built with its null
    // desktop.
    korvo::test::LogCapture log;
    korvo::engine::Control control;
    auto lesson = std::make_shared<LevelLesson>();
    level::Tutor tutor(std::make_unique<FakeOwner>(control, nullptr), {lesson});
    // Here to_teach turns false as well, unlike the case of clicks being off, where only is_ready
    // does.
    EXPECT_FALSE(lesson->to_teach());
    EXPECT_FALSE(lesson->is_ready());
}

// The object lessons' tooltip at their target, asked for directly.
struct ObjLesson : korvo::game::level::TutorLessonDueObj {
    ObjLesson()
        : TutorLessonDueObj(korvo::game::level::lesson_dyn_obj, "menu/tutor/TutorLesson_DynObj", "menu/tutor/dyn_obj")
    {
    }
    // Calls the base's tooltip code straight away, so the test needs no tutor frame to bring the
    // lesson up.
    korvo::game::level::TutorContent at(const logic::MaterialObj& target)
    {
        return tooltip_at_target(target, m_text_key);
    }
};

// A ready shape of a fixed box.
struct BoxShape : logic::Shape {
    explicit BoxShape(korvo::math::RectF b) : box(b) {}
    korvo::math::RectF bounding_rect() const override { return box; }
    bool ready() const override { return true; }
    korvo::math::RectF box;
};

// Adds nothing to the button screen; it gives these tests a suite name of their own with that
// screen's skin and root control.
class ObjLessons : public korvo::test::ButtonScreen {};

TEST_F(ObjLessons, AnObjectLessonLeavesTheObjectsPictureBrightWhereItStandsNotItsBox)
{
    make_skin("<menu/>", "<menu><tutor><dyn_obj>Open it</dyn_obj></tutor></menu>");
    // The top byte of a pixel is its alpha: columns 0 to 9 are opaque and columns 10 to 19 fully
    // transparent, which the mask is checked against further down.
    korvo::test::ObjectImages images;
    // A 20 x 10 picture whose right half is transparent.
    images.images["cup"] = korvo::test::image_of(20, 10, [](int x, int) { return x < 10 ? 0xFFFF0000u : 0u; });
    FakeDesktop desktop;
    // The box is 100 x 100 around the cup's place (300, 200), far larger than the 20 x 10 picture,
    // so the region's size tells which of the two it was made from.
    desktop.scene.logic_game.set_shape_function(
        [](logic::MaterialObj&) { return std::make_shared<BoxShape>(korvo::math::RectF{250.f, 150.f, 350.f, 250.f}); });
    desktop.scene.add_presentation("cup0", "cup", {0, 0});
    auto cup = desktop.scene.add_static("Cup", "cup0", {300.f, 200.f});
    cup->edit_position().image_box = korvo::test::box_for(20, 10, 0, 0);
    auto renderer = std::make_shared<scene::ObjRenderer>(desktop.scene, cup);
    // Updated once, with no time passed, before its drawer is asked for a place or a snapshot.
    renderer->update(0.f);
    // The pass without a drawing falls back on the shape's box, so the test stops here if the cup
    // has no shape.
    ASSERT_TRUE(cup->shape());
    auto lesson = std::make_shared<ObjLesson>();
    level::Tutor tutor(std::make_unique<FakeOwner>(root(), &desktop), {lesson});

    struct Case {
        const char* what;
        bool drawn;
    };
    // Both passes use the same cup, renderer and lesson; what changes is whether the scene's shown
    // list holds the renderer.
    for (const Case c : {Case{"drawn", true}, Case{"not drawn", false}}) {
        SCOPED_TRACE(c.what);
        desktop.scene.shown.clear();
        if (c.drawn)
            desktop.scene.shown = {renderer};
        const korvo::game::level::TutorContent content = lesson->at(*cup);
        // Stops the test on an empty content, since front() below needs an element.
        ASSERT_EQ(content.size(), 1u);
        const korvo::game::gui::RegionWithoutDark& region = content.front()->region();
        ASSERT_NE(region.mask, nullptr);
        if (c.drawn) {
            const auto at = scene::scene_pos(renderer->drawer());
            EXPECT_EQ(region.position.x, int(at.x));
            EXPECT_EQ(region.position.y, int(at.y));
            const auto snapshot = scene::snapshot_image(renderer->drawer());
            ASSERT_NE(snapshot, nullptr);
            ASSERT_EQ(region.mask->GetWidth(), snapshot->GetWidth());
            ASSERT_EQ(region.mask->GetHeight(), snapshot->GetHeight());
            // Shifting by 24 leaves the alpha. Pixel (2, 5) lies in the opaque left half and gives
            // 255; (15, 5) lies in the transparent right half and gives 0.
            EXPECT_EQ(region.mask->GetPixel(2, 5) >> 24, 255u) << "the picture stays bright";
            EXPECT_EQ(region.mask->GetPixel(15, 5) >> 24, 0u) << "beside it the level darkens";
        } else {
            // 250 is the left edge of the box, and 350 - 250 gives the width of 100.
            EXPECT_EQ(region.position.x, 250) << "the box stands in";
            EXPECT_EQ(region.mask->GetWidth(), 100);
        }
        // Closed at the end of a pass, so that the next one does not start with the tooltip still
        // open.
        for (const auto& tooltip : content)
            tooltip->close();
    }
}

} // namespace
