/*
 * Checks how a person slides in from the left, stands and slides out, how bonus packets raise its
 * flags, and the movement behind the slide. A person added to a game gets its points and entering
 * phase on the way; one used alone needs set_image_size, set_points_from_image and reset_position,
 * in that order, before on_update. The movement runs a value from 0 to 1, and the position is
 * mixed from the start and target points with it. Ending exactly on 1 therefore puts the person
 * exactly on its point.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/logic/persons/movement.h"
#include "game/logic/persons/person.h"
#include "korvo/log_capture.h"
#include "support/objects_game_double.h"

namespace korvo::game::logic {
namespace {

// The speed limit of 2 applies to a value that runs from 0 to 1, so a slide takes about 50 steps
// of 0.01 whatever the image width. The image size is not set here; tests that need a place on the
// screen supply it.
std::shared_ptr<Person::Params> image_person()
{
    auto p = std::make_shared<Person::Params>();
    p->image_path = "persons/granny.png";
    p->move_params = {400.0f, 2.0f, 400.0f};
    return p;
}

// Runs the person until its phase changes (or a generous number of steps pass).
void run_until_phase_changes(Person& person)
{
    const int phase = person.phase();
    // The limit keeps a person that never arrives from hanging the test. Running out of steps is
    // not reported, so callers check the phase afterwards. A standing person would use up all the
    // steps.
    for (int i = 0; i < 10000 && person.phase() == phase; ++i)
        person.on_update(0.01f);
}

TEST(PersonTest, AFreshPersonHasEveryFlagDown)
{
    const Person person(image_person());
    EXPECT_FALSE(person.task_given());
    EXPECT_FALSE(person.left());
    EXPECT_FALSE(person.bonus_task_fail());
    EXPECT_FALSE(person.bonus_task_complete());
    EXPECT_FALSE(person.dialog_before_task_started());
    EXPECT_FALSE(person.dialog_after_task_started());
}

TEST(PersonTest, BonusPacketsSetTheirFlags)
{
    struct Case {
        const char* what;
        std::vector<int> packets;
        bool fail, complete;
    };
    const Case cases[] = {
        {"failed", {game_action_bonus_task_fail}, true, false},
        {"completed", {game_action_bonus_task_complete}, false, true},
        {"both, either order", {game_action_bonus_task_complete, game_action_bonus_task_fail}, true, true},
        {"an unrelated packet", {game_action_obj_click}, false, false},
    };
    for (const Case& c : cases) {
        // Flags stay up once raised, so each row needs its own game and person.
        test::GameDouble g;
        auto person = std::make_shared<Person>(image_person());
        // The person must be in the game before the packets are sent, or they would pass it by.
        g.game.add_obj(person);
        for (int id : c.packets)
            g.sender->send(GameAction(id));
        EXPECT_EQ(c.fail, person->bonus_task_fail()) << c.what;
        EXPECT_EQ(c.complete, person->bonus_task_complete()) << c.what;
        g.sender->send(GameAction(game_action_obj_click));
        EXPECT_EQ(c.fail, person->bonus_task_fail()) << c.what << ": flags are never cleared";
    }
}

TEST(PersonTest, WithoutAPacketSenderTheBonusFlagsStayDown)
{
    test::GameDouble g;
    // Has to be set before add_obj. The double's own sender still works and the packets below do
    // go out, but the person was never given it to listen to.
    g.give_sender = false;
    auto person = std::make_shared<Person>(image_person());
    test::LogCapture log;
    g.game.add_obj(person);
    g.sender->send(GameAction(game_action_bonus_task_fail));
    g.sender->send(GameAction(game_action_bonus_task_complete));
    EXPECT_FALSE(person->bonus_task_fail());
    EXPECT_FALSE(person->bonus_task_complete());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: game_packet_sender_")) << log.text();
}

TEST(PersonTest, AttachingAnImagePersonPlacesItBehindTheLeftEdge)
{
    test::GameDouble g;
    auto person = std::make_shared<Person>(image_person());
    // The size must be known before the person is added, as the points are worked out from it. A
    // 120 by 300 image starts at x = -120, just off the screen, and at y = 768 - 300 = 468, so its
    // lower edge lies at 768.
    person->set_image_size(math::Vector2I{120, 300});
    g.game.add_obj(person);
    EXPECT_EQ((math::Point2I{-120, 768 - 300}), person->start_point());
    EXPECT_EQ((math::Point2I{0, 768 - 300}), person->target_point());
    EXPECT_EQ(Person::phase_entering, person->phase());
    EXPECT_EQ((math::Point2F{-120.0f, 468.0f}), person->position());
}

TEST(PersonTest, WithoutAnImageThePointsStay)
{
    Person person(image_person());
    // This first size gives the start point -50, 768 - 100 = 668. The second call, with the size
    // taken away, must leave that point as it is and only log.
    person.set_image_size(math::Vector2I{50, 100});
    person.set_points_from_image();
    person.set_image_size(std::nullopt);
    test::LogCapture log;
    person.set_points_from_image();
    EXPECT_EQ((math::Point2I{-50, 668}), person.start_point());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: image")) << log.text();
}

TEST(PersonTest, ResetPositionRestartsTheEntranceFromAnyPhase)
{
    Person person(image_person());
    person.set_image_size(math::Vector2I{120, 300});
    person.set_points_from_image();
    // One person serves both rounds, so the second begins with a reset from the entering phase the
    // first one ended in.
    for (int phase_reached : {int(Person::phase_standing), int(Person::phase_gone)}) {
        person.reset_position();
        run_until_phase_changes(person);
        if (phase_reached == Person::phase_gone) {
            // Leaving is started from the standing phase, so reaching the gone phase takes two
            // runs.
            person.start_leaving();
            run_until_phase_changes(person);
        }
        ASSERT_EQ(phase_reached, person.phase());

        person.reset_position();
        EXPECT_EQ(Person::phase_entering, person.phase()) << "after phase " << phase_reached;
        EXPECT_EQ(0.0f, person.position().x + 120.0f) << "its right edge is on the screen's left edge";
        EXPECT_EQ(468.0f, person.position().y);
        EXPECT_EQ(0.0f, person.movement().value());
        EXPECT_EQ(0.0f, person.movement().speed());
        // The parameters are plain magnitudes. The movement gives them signs by direction: from 0
        // up to 1 the acceleration is positive and the braking negative.
        EXPECT_GT(person.movement().accel(), 0.0f);
        EXPECT_LT(person.movement().back_accel(), 0.0f);
        EXPECT_FALSE(person.movement().complete());
    }
}

TEST(PersonTest, SlidesInThenOut)
{
    Person person(image_person());
    person.set_image_size(math::Vector2I{100, 200});
    person.set_points_from_image();
    person.reset_position();

    // A single small step leaves the value between its ends, where the mixing formula can be
    // checked; at 0 or 1 a wrong formula could still give the right point.
    person.on_update(0.01f);
    const float v = person.movement().value();
    ASSERT_GT(v, 0.0f);
    EXPECT_FLOAT_EQ(-100.0f + 100.0f * v, person.position().x) << "start + (target - start) * value";

    run_until_phase_changes(person);
    EXPECT_EQ(Person::phase_standing, person.phase());
    EXPECT_EQ((math::Point2F{0.0f, 568.0f}), person.position());

    person.on_update(1.0f);
    EXPECT_EQ((math::Point2F{0.0f, 568.0f}), person.position()) << "a standing person stays";

    person.start_leaving();
    person.on_update(0.01f);
    // Leaving runs a new value from 0 to 1 with the two points swapped. At 0.25, for example, x
    // would be 0 + (-100 - 0) * 0.25 = -25.
    EXPECT_FLOAT_EQ(-100.0f * person.movement().value(), person.position().x) << "target + (start - target) * value";
    run_until_phase_changes(person);
    EXPECT_EQ(Person::phase_gone, person.phase());
    EXPECT_EQ((math::Point2F{-100.0f, 568.0f}), person.position());
}

// ---- the movement ----------------------------------------------------------------

TEST(MovementTest, EndsExactlyOnTheTargetWithinTheSpeedLimit)
{
    struct Case {
        float from, to;
        lib::MovementParams params;
    };
    // The first row soon reaches its speed limit, while the second covers too short a way to come
    // near 100. The third runs downwards with unequal accelerations, and the last has no braking
    // at all.
    const Case cases[] = {
        {0.0f, 1.0f, {400.0f, 2.0f, 400.0f}},
        {0.0f, 1.0f, {1.0f, 100.0f, 1.0f}},
        {5.0f, -3.0f, {10.0f, 4.0f, 20.0f}},
        {0.0f, 1.0f, {3.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        lib::Movement m;
        m.start(c.from, c.to, c.params);
        ASSERT_FALSE(m.complete());
        int steps = 0;
        for (; steps < 100000 && !m.complete(); ++steps) {
            const float before = m.value();
            m.update(0.01f);
            // Speed is negative on the way from 5 to -3, so its magnitude is compared; the small
            // margin allows for rounding.
            EXPECT_LE(std::fabs(m.speed()), c.params.speed_max_abs + 1e-4f) << c.from << " -> " << c.to;
            // Distances are compared instead of values, so the same rule fits both directions.
            EXPECT_LE(std::fabs(c.to - m.value()), std::fabs(c.to - before)) << "never moves away";
        }
        EXPECT_TRUE(m.complete()) << c.from << " -> " << c.to << " after " << steps << " steps";
        EXPECT_EQ(c.to, m.value());
    }
}

TEST(MovementTest, DegenerateMovementsFinishAtOnce)
{
    lib::Movement same;
    // With no way to go the movement is complete right after start, without an update.
    same.start(0.5f, 0.5f, {1.0f, 1.0f, 1.0f});
    EXPECT_TRUE(same.complete());

    // Without acceleration or with a speed limit of 0 the value could never get anywhere. One
    // update takes it straight to the target, so code waiting for complete() does not wait
    // forever.
    for (const lib::MovementParams& p : {lib::MovementParams{0.0f, 1.0f, 1.0f}, lib::MovementParams{1.0f, 0.0f, 1.0f}}) {
        lib::Movement m;
        m.start(0.0f, 1.0f, p);
        m.update(0.01f);
        EXPECT_TRUE(m.complete()) << "accel " << p.accel_abs << " speed " << p.speed_max_abs;
        EXPECT_EQ(1.0f, m.value());
    }
}

} // namespace
} // namespace korvo::game::logic
