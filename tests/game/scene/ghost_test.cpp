// A ghost wanders its area on paths timed by length, rests between them, grows into a
// new picture (announcing its full size once), speeds up without rests and fades out.
#include "game/scene/ghosts/ghost.h"

#include "game/logic/objects/game_action.h"
#include "imaging/images/memory_image.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using korvo::game::scene::Ghost;
using korvo::math::Point2F;

// The owner's step length matches the 10 ms by which the tests move the ghost. Sent packets are
// kept by id in the order they came, so a test can check both which were sent and how often.
struct FakeOwner : korvo::game::scene::GhostOwner {
    float game_time() const override { return now; }
    float step_seconds() const override { return 0.01f; }
    void send_packet(const korvo::game::logic::GameAction& action) override { sent.push_back(action.id()); }
    float now = 0.f;
    std::vector<int> sent;
};

std::shared_ptr<fw::MemoryImage> picture(int width, int height)
{
    auto image = std::make_shared<fw::MemoryImage>(width, height);
    image->Fill(0xFFFFFFFFu);
    return image;
}

// Runs the ghost for that many seconds in steps of 10 ms on the owner's clock.
void fly(Ghost& ghost, FakeOwner& owner, float seconds)
{
    // The added 0.5 rounds to the nearest whole step. Clock and ghost advance by the same amount,
    // as a ghost is given both a time and a step.
    for (int i = 0; i < static_cast<int>(seconds * 100.f + 0.5f); ++i) {
        owner.now += 0.01f;
        ghost.update(0.01f);
    }
}

bool inside(const Point2F& p, float left, float top, float right, float bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

TEST(Ghost, WandersInsideItsAreaKeepingThePictureInside)
{
    korvo::test::SeededRandom seed(7);
    FakeOwner owner;
    Ghost ghost(owner, 1.f);
    ghost.set_motion(200.f, 0.f, 0.f, 5);
    ghost.set_image_in_rect(picture(40, 40), 0.f, 100.f, 100.f, 500.f, 400.f);
    // The ghost's position is the middle of its picture. Half of 40 is 20, so the area from 100 to
    // 500 leaves 120 to 480 across, and 100 to 400 leaves 120 to 380 down.
    EXPECT_TRUE(inside(ghost.position(), 120.f, 120.f, 480.f, 380.f)) << "first placed at random, picture inside";
    Point2F previous = ghost.position();
    float travelled = 0.f;
    for (int i = 0; i < 1000; ++i) {
        owner.now += 0.01f;
        ghost.update(0.01f);
        // In flight the limits are 10 pixels wider than for the first placing, because a curved
        // path may swing a little past the points it is drawn through.
        ASSERT_TRUE(inside(ghost.position(), 110.f, 110.f, 490.f, 390.f)) << "step " << i;
        travelled += korvo::math::length(ghost.position() - previous);
        previous = ghost.position();
    }
    // 10 s at 200 px/s along the curve; the straight chords of the steps are a little shorter.
    EXPECT_GT(travelled, 1500.f);
    // Ten seconds at 200 px/s make 2000, so the upper limit leaves 50 for uneven steps along the
    // curve.
    EXPECT_LT(travelled, 2050.f);
}

TEST(Ghost, RestsBetweenPathsUntilSpedUpAndRestsAgainWhenTheSpeedUpEnds)
{
    korvo::test::SeededRandom seed(3);
    FakeOwner owner;
    Ghost ghost(owner, 1.f);
    // Both ends of the rest are 5 s, so its length is not random. The path ends within the first
    // half second, and the checks at 2 s and 3 s both fall inside the rest that follows.
    ghost.set_motion(1000.f, 5.f, 5.f, 2);
    ghost.set_image_in_rect(picture(10, 10), 0.f, 0.f, 0.f, 300.f, 300.f);
    fly(ghost, owner, 2.f); // a path of at most 400 px takes under half a second
    ASSERT_TRUE(ghost.resting());
    const Point2F rest_point = ghost.position();
    fly(ghost, owner, 1.f);
    EXPECT_EQ(ghost.position(), rest_point) << "a resting ghost stays put";

    ghost.set_speed_up(1.f);
    // Speeding up ends a rest that is already running, without waiting for the next update. The 3
    // s that follow are long enough for several paths, so the gaps between them are tested as
    // well.
    EXPECT_FALSE(ghost.resting());
    for (int i = 0; i < 300; ++i) {
        owner.now += 0.01f;
        ghost.update(0.01f);
        ASSERT_FALSE(ghost.resting()) << "no rests while sped up, step " << i;
    }
    ghost.set_speed_up(0.f);
    // The path under way is finished first, and then the 5 s rest is taken again. Two seconds are
    // enough to reach it and too short to sit it out.
    fly(ghost, owner, 2.f);
    EXPECT_TRUE(ghost.resting()) << "the rests of set_motion come back";
}

TEST(Ghost, ANewPictureStartsAtTheOldOnesSizeAndAnnouncesFullSizeOnce)
{
    korvo::test::SeededRandom seed(11);
    FakeOwner owner;
    Ghost ghost(owner, 2.f);
    ghost.set_motion(100.f, 0.f, 0.f, 3);
    ghost.set_image_in_rect(picture(40, 40), 0.f, 0.f, 0.f, 1000.f, 1000.f);
    // The first picture has no older one to grow from, so it starts at full scale. It is not
    // announced either, as the empty list further down shows.
    EXPECT_EQ(ghost.scale(), 1.f);
    fly(ghost, owner, 0.5f);
    const Point2F before = ghost.position();
    ghost.set_image_in_rect(picture(200, 200), 0.f, 0.f, 0.f, 1000.f, 1000.f);
    EXPECT_EQ(ghost.position(), before) << "later pictures keep the position";
    // The old picture was shown 40 wide and the new one is 200, so 40 / 200 = 0.2 keeps the size
    // on screen unchanged at the swap.
    EXPECT_FLOAT_EQ(ghost.scale(), 0.2f);
    fly(ghost, owner, 1.f);
    // The scale runs evenly from 0.2 to 1 over the 2 s given to the constructor, so after one
    // second it is 0.2 + 0.8 / 2 = 0.6.
    EXPECT_NEAR(ghost.scale(), 0.6f, 0.01f) << "0.8 of growth over 2 s";
    EXPECT_TRUE(owner.sent.empty());
    fly(ghost, owner, 1.5f);
    EXPECT_EQ(ghost.scale(), 1.f);
    EXPECT_EQ(owner.sent, (std::vector<int>{korvo::game::logic::game_action_ghost_appeared}));
    fly(ghost, owner, 1.f);
    EXPECT_EQ(owner.sent.size(), 1u) << "announced once";
}

TEST(Ghost, APictureTooBigForItsRectangleIsShrunkToHalfOfIt)
{
    FakeOwner owner;
    Ghost ghost(owner, 1.f);
    // The picture is as wide as the rectangle, which leaves no room to move. It is shrunk to half
    // the rectangle's width, 50, and its height follows in proportion from 60 to 30.
    ghost.set_image_in_rect(picture(100, 60), 0.f, 0.f, 0.f, 100.f, 200.f);
    ASSERT_TRUE(ghost.picture());
    EXPECT_EQ(ghost.picture()->GetWidth(), 50);
    EXPECT_EQ(ghost.picture()->GetHeight(), 30);
    auto fits = picture(10, 10);
    ghost.set_image_in_rect(fits, 0.f, 0.f, 0.f, 100.f, 200.f);
    // The pointers are compared, so a picture that fits must be taken without making a copy.
    EXPECT_EQ(ghost.picture(), fits) << "a picture with room to spare is used as it is";
}

TEST(Ghost, FadingEndsAtExactlyZeroAndAGhostWithoutPictureIsFinished)
{
    FakeOwner owner;
    Ghost ghost(owner, 1.f);
    // Without a picture there is nothing to fade, so an owner that removes finished ghosts would
    // remove this one at once. A picture has to be set first.
    EXPECT_TRUE(ghost.finished());
    ghost.set_motion(10.f, 0.f, 0.f, 3);
    ghost.set_image_in_rect(picture(8, 8), 0.f, 0.f, 0.f, 100.f, 100.f);
    EXPECT_FALSE(ghost.finished());
    ghost.start_disappearing();
    fly(ghost, owner, 0.5f);
    // Alpha falls evenly from 255 to 0 in one second, so half a second leaves 127.5.
    EXPECT_NEAR(ghost.alpha(), 127.5f, 1.f);
    EXPECT_FALSE(ghost.finished());
    fly(ghost, owner, 0.6f);
    // The comparison is exact on purpose: the last step would overshoot zero and must be held
    // there for the ghost to count as finished.
    EXPECT_EQ(ghost.alpha(), 0.f);
    EXPECT_TRUE(ghost.finished());
}

// Keeping half the picture, 15 pixels, away from both sides of a strip 20 wide would put the left
// limit at 15 and the right one at 5. Such crossed limits have to fall back to the middle, 10, and
// not be used as a range.
TEST(Ghost, AnAreaNarrowerThanThePictureKeepsItOnTheMiddleLine)
{
    korvo::test::SeededRandom seed(5);
    FakeOwner owner;
    Ghost ghost(owner, 1.f);
    ghost.set_motion(300.f, 0.f, 0.f, 4);
    // 20 px wide for a 30 px picture: every point on x = 10.
    ghost.set_image(picture(30, 30), 0.f, {0.f, 0.f}, {20.f, 0.f}, {20.f, 400.f}, {0.f, 400.f});
    for (int i = 0; i < 300; ++i) {
        owner.now += 0.01f;
        ghost.update(0.01f);
        ASSERT_NEAR(ghost.position().x, 10.f, 1e-3f) << "step " << i;
    }
}

} // namespace
