// Walk person: stepping toward the destination at the walking speed and through the
// walls, turning the shorter way at the rotation speed across 0 and a whole turn, the
// binding to a game, and drawing the image centred on the position.
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_geometry.h"
#include "game/minigames/walk/walk_person.h"

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace walk = korvo::walk;
using korvo::math::Point2F;
using korvo::math::SegmentF;

namespace {

// Takes degrees and returns radians, the unit the walk code works in: 90 gives pi / 2.
float degrees(float d) { return d * walk::pi / 180.f; }

// How far apart two headings are, the shorter way round.
float gap(float a, float b)
{
    // Both headings must already lie within one turn, or the difference could exceed two_pi and
    // the result turn negative. For 359 and 1 degrees d is 358, and the other way round gives 2.
    const float d = std::fabs(a - b);
    return std::min(d, walk::two_pi - d);
}

// A person drawn with a 6 by 8 image, so its collision radius is 5.
class Walker : public walk::WalkPerson {
public:
    Walker()
    {
        m_image = std::make_shared<fw::MemoryImage>(6, 8);
        m_image->Fill(0xFFFF0000u);
    }
    std::shared_ptr<fw::Image> image() override
    {
        // Asking for the image is itself recorded, so a test can tell whether an update needed the
        // image at all.
        calls.push_back("image");
        return m_image;
    }
    void reset() override { calls.push_back("reset"); }

    // Overridden calls in the order they came; tests compare the whole list or clear it first.
    std::vector<std::string> calls;

protected:
    void on_game_set() override { calls.push_back("on_game_set"); }

private:
    std::shared_ptr<fw::MemoryImage> m_image;
};

class WalkPersonStep : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Binding calls on_game_set, image and reset, so the record is cleared last and holds just
        // what a test causes itself.
        walker.set_game(nullptr, &collisions);
        // The first number is the walking speed and the last the rotation speed in radians. At 100
        // a second, an update of 0.1 covers 10 units.
        walker.set_speeds({100.f, 0.f, 0.f, walk::pi});
        walker.calls.clear();
    }

    walk::WalkCollisions collisions;
    Walker walker;
};

TEST_F(WalkPersonStep, ReachesADestinationOneStepAwayAndOtherwiseStepsTowardIt)
{
    struct Case {
        Point2F destination, expected;
        const char* what;
    };
    // With a step of 10: (6, 8) is exactly 10 away; (6.3, 8.4) is 10.5 away, so the walker stops
    // at 10 / 10.5 of the line, which is (6, 8); (-3, 4) is 5 away and must not be overshot.
    const Case cases[] = {
        {{6.f, 8.f}, {6.f, 8.f}, "exactly one step away: reached"},
        {{6.3f, 8.4f}, {6.f, 8.f}, "a little farther: one step along the line"},
        {{-3.f, 4.f}, {-3.f, 4.f}, "nearer than a step"},
    };
    for (const Case& c : cases) {
        walker.init({0.f, 0.f}, 0.f);
        walker.set_destination(c.destination);
        walker.update(0.1f);
        EXPECT_NEAR(c.expected.x, walker.position().x, 1e-5f) << c.what;
        EXPECT_NEAR(c.expected.y, walker.position().y, 1e-5f) << c.what;
        EXPECT_EQ(c.destination, walker.destination()) << c.what;
    }
}

TEST_F(WalkPersonStep, StandingOnItsDestinationAsksNoWall)
{
    // With no wall added, the list of grown walls would be empty whatever update did, and the last
    // check would prove nothing.
    collisions.add_segment({SegmentF{{0.f, 50.f}, {100.f, 50.f}}, 1});
    // init also makes the start the destination, so the update has no distance to cover.
    walker.init({10.f, 10.f}, 0.f);
    walker.update(0.1f);
    EXPECT_TRUE(walker.calls.empty()) << "no image asked for a collision query";
    EXPECT_TRUE(collisions.obstacles().empty()) << "and no walls grown";
}

TEST_F(WalkPersonStep, AWallStopsItAtItsRadiusAndItKeepsTryingStep)
{
    collisions.add_segment({SegmentF{{0.f, 50.f}, {100.f, 50.f}}, 1});
    // 300 a second over 0.05 is 15 a step, so y runs 15, 30, 45. The wall at 50 less the radius 5
    // gives 45, and the remaining updates all push against it.
    walker.set_speeds({300.f, 0.f, 0.f, 0.f});
    walker.init({50.f, 0.f}, 0.f);
    walker.set_destination({50.f, 100.f});
    for (int i = 0; i < 100; ++i) {
        const Point2F before = walker.position();
        walker.update(0.05f);
        // Tests the path walked in the step against the wall as added, not the grown one, so a
        // jump from one side to the other fails as well.
        ASSERT_FALSE(korvo::math::segments_intersect(SegmentF{before, walker.position()},
                                                     collisions.segments()[0].segment))
            << "step " << i;
        ASSERT_LE(walker.position().y, 45.f + 1e-3f) << "step " << i;
    }
    EXPECT_NEAR(45.f, walker.position().y, 1e-3f);
    EXPECT_EQ(Point2F(50.f, 100.f), walker.destination()) << "the destination stands";
}

TEST_F(WalkPersonStep, WithoutSpeedItNeverLeaves)
{
    walker.set_speeds({});
    walker.init({5.f, 5.f}, 0.f);
    walker.set_destination({50.f, 5.f});
    walker.set_destination_angle(1.f, 0.f);
    walker.update(1.f);
    EXPECT_EQ(Point2F(5.f, 5.f), walker.position());
    EXPECT_EQ(0.f, walker.angle());
}

TEST(WalkPersonTurn, TheShorterWayAtTheRotationSpeed)
{
    struct Case {
        float from, to, step, expected;
        const char* what;
    };
    // Crossing 0 wraps: 355 plus 10 is 365, kept as 5, and 5 less 10 is -5, kept as 355. At
    // exactly half a turn neither way is shorter, and the sign of to minus from decides.
    const Case cases[] = {
        {degrees(350.f), degrees(10.f), degrees(5.f), degrees(355.f), "forward toward 0"},
        {degrees(355.f), degrees(10.f), degrees(10.f), degrees(5.f), "forward through 0"},
        {degrees(10.f), degrees(350.f), degrees(5.f), degrees(5.f), "backward toward 0"},
        {degrees(5.f), degrees(350.f), degrees(10.f), degrees(355.f), "backward through 0"},
        {0.f, walk::pi, 0.5f, 0.5f, "half a turn ahead: forward"},
        {walk::pi, 0.f, 0.5f, walk::pi - 0.5f, "half a turn behind: backward"},
        {degrees(350.f), degrees(10.f), degrees(20.f), degrees(10.f), "the remaining angle in one step"},
        {degrees(350.f), degrees(10.f), degrees(90.f), degrees(10.f), "more than the remaining angle"},
        {1.f, 2.f, 0.f, 1.f, "no speed"},
        {1.f, 2.f, INFINITY, 2.f, "an endless speed lands at once"},
    };
    for (const Case& c : cases) {
        // The time is 1, so the speed equals the angle turned in this call.
        const float turned = walk::turn_toward(c.from, c.to, c.step, 1.f);
        EXPECT_NEAR(c.expected, turned, 1e-5f) << c.what;
        EXPECT_GE(turned, 0.f) << c.what;
        EXPECT_LT(turned, walk::two_pi) << c.what;
    }
}

TEST_F(WalkPersonStep, TurnsWhileItWalksAndStopsTurningOnRequest)
{
    walker.init({0.f, 0.f}, degrees(-10.f));
    EXPECT_NEAR(degrees(350.f), walker.angle(), 1e-5f) << "angles are kept in one turn";
    walker.set_destination({10.f, 0.f});
    // The second argument is the speed for this turn and replaces the pi set in the fixture: 10
    // degrees in one second brings 350 to 0, halfway to the destination.
    walker.set_destination_angle(degrees(370.f), degrees(10.f));
    EXPECT_NEAR(degrees(10.f), walker.destination_angle(), 1e-5f);
    walker.update(1.f);
    // Rounding may leave the angle just under a whole turn, where a plain difference from 0 would
    // be nearly two_pi.
    EXPECT_NEAR(0.f, gap(0.f, walker.angle()), 1e-5f);
    EXPECT_EQ(Point2F(10.f, 0.f), walker.position()) << "it walked in the same step";
    const float turned = walker.angle();
    // The current angle becomes the destination, so later updates have nothing left to turn.
    walker.set_destination_angle(walker.angle(), 0.f);
    walker.update(1.f);
    EXPECT_EQ(turned, walker.angle()) << "turning stopped";
    walker.update(1.f);
    EXPECT_EQ(walker.destination_angle(), walker.angle());
}

TEST(WalkPerson, SpeedsReadTheirFourKeysAndDefaultToNothing)
{
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><walk><hero_speed_params speed_max_abs='120' acceleration_abs='7' "
                          "rotation_speed_abs='3.5'/></walk></root>");
    walk::WalkSpeeds speeds;
    speeds.load(reader, "walk/hero_speed_params");
    EXPECT_EQ(120.f, speeds.speed_max_abs);
    EXPECT_EQ(7.f, speeds.acceleration_abs);
    EXPECT_EQ(0.f, speeds.back_acceleration_abs) << "absent";
    EXPECT_EQ(3.5f, speeds.rotation_speed_abs);
    // Starts from ones, so the zeros below show that loading from an absent element overwrites old
    // values.
    walk::WalkSpeeds none{1.f, 1.f, 1.f, 1.f};
    none.load(reader, "walk/enemy_speed_params");
    EXPECT_EQ(0.f, none.speed_max_abs);
    EXPECT_EQ(0.f, none.rotation_speed_abs);
}

TEST(WalkPerson, BindingLoadsTheImagesThenResets)
{
    korvo::test::LogCapture log;
    walk::WalkCollisions collisions;
    Walker walker;
    EXPECT_EQ(1.f, walker.scale());
    EXPECT_EQ(nullptr, walker.person_image());
    walker.set_game(nullptr, &collisions);
    // The image is fetched after on_game_set and before reset, so reset already runs with the hook
    // done. A null game is logged but does not stop the binding.
    EXPECT_EQ((std::vector<std::string>{"on_game_set", "image", "reset"}), walker.calls);
    EXPECT_NE(nullptr, walker.person_image());
    EXPECT_EQ(&collisions, walker.collisions());
    EXPECT_EQ(nullptr, walker.game());
    EXPECT_NE(std::string::npos, log.text().find("m_game"));
}

TEST(WalkPerson, DrawsItsImageUprightCentredOnItsPosition)
{
    Walker walker;
    auto canvas = std::make_shared<fw::MemoryImage>(40, 40);
    canvas->Fill(0xFF000000u);
    fw::Graphics graphics(canvas.get());
    {
        korvo::test::LogCapture log;
        walker.draw(graphics);
        EXPECT_NE(std::string::npos, log.text().find("m_walk_person_img")) << "nothing to draw before binding";
    }
    walk::WalkCollisions collisions;
    walker.set_game(nullptr, &collisions);
    walker.init({20.f, 20.f}, degrees(90.f));
    walker.draw(graphics);
    // The 6 by 8 image centred on (20, 20) starts at 20 - 3 = 17 and 20 - 4 = 16, and covers x 17
    // to 22 and y 16 to 23.
    EXPECT_EQ(0xFFFF0000u, canvas->GetPixel(17, 16)) << "the top left corner";
    EXPECT_EQ(0xFFFF0000u, canvas->GetPixel(22, 23)) << "the bottom right corner";
    // Turned by 90 degrees, the image would be 8 wide and cover x 16 to 23, painting this pixel
    // red.
    EXPECT_EQ(0xFF000000u, canvas->GetPixel(23, 20)) << "a heading does not turn the image";
    EXPECT_EQ(0xFF000000u, canvas->GetPixel(20, 24));
}

} // namespace
