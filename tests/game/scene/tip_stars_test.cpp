// A tip's star burst: how many stars an outline gets and how far apart, how each star
// flies out from the picture's middle, the burst staying on its object or place while
// the level moves under it, and the bursts that cannot be made.
#include "game/scene/stars/tip_stars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/log_capture.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "scene_fixture.h"
#include "scene_test_support.h"
#include "tip_objects.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using korvo::math::Vector2F;

// A bar one pixel high across the image's row y: its outline runs right along it and
// back, 2 x width - 3 pixels long.
std::shared_ptr<fw::MemoryImage> bar(int width, int height = 1, int y = 0)
{
    // The x argument is ignored, so row y is opaque white from edge to edge and the other rows are
    // fully transparent. Alphas of 255 and 0 lie well on either side of the 128 threshold the
    // tests set.
    return image_of(width, height, [y](int, int row) { return row == y ? 0xFFFFFFFFu : 0u; });
}

// Drops what else an entry holds and keeps the order, so an index into the result is the star's
// place along the outline. The tests below rely on that when they pick stars by number.
std::vector<std::shared_ptr<scene::SpotRenderer>> stars_of(const scene::StarEntries& entries)
{
    std::vector<std::shared_ptr<scene::SpotRenderer>> stars;
    for (const scene::StarEntry& entry : entries)
        stars.push_back(entry.star);
    return stars;
}

// The number of stars follows the outline's length until it reaches 200; from there the length is
// divided by 200 to give the spacing.
TEST(TipStars, AnOutlineGetsAStarEveryPixelUpToTheLimitThenSpreadsThemOut)
{
    struct Case {
        const char* name;
        int bar_width;
        float outline_length;
        std::size_t stars;
        float spacing;
    };
    // By the bar's rule 51 pixels of width give 2 x 51 - 3 = 99 and 502 give 2 x 502 - 3 = 1001.
    // The first stays under the limit and gets 99 stars; the second gets 200 stars, 1001 / 200 =
    // 5.005 pixels apart.
    const Case cases[] = {
        {"under 200 pixels: one pixel apart", 51, 99.f, 99u, 1.f},
        {"over 200 pixels: 200 stars share it", 502, 1001.f, 200u, 1001.f / 200.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VisibleAlphaScope alpha{128.f};
        const auto image = bar(c.bar_width);
        // The length is settled first: if the outline itself were measured differently, the counts
        // and spacings below would fail for a reason that has nothing to do with the stars.
        ASSERT_FLOAT_EQ(scene::build_contour_paths(*image, 0.f).total_length(), c.outline_length);
        const auto entries = scene::build_tip_stars(*image, 0.f, {0.f, 0.f}, nullptr, {});
        ASSERT_EQ(entries.size(), c.stars);
        const auto stars = stars_of(entries);
        EXPECT_FLOAT_EQ(stars[0]->position().x, 0.f) << "the first star on the outline's first point";
        // The outline sets out along the bar's single row, so the distance between its first two
        // stars is purely horizontal and x alone measures the spacing.
        EXPECT_NEAR(stars[1]->position().x - stars[0]->position().x, c.spacing, 1e-3f);
        for (const auto& star : stars)
            EXPECT_FLOAT_EQ(star->life(), 1.f) << "the configuration's life";
    }
}

// A star's flight adds three quarters of its starting distance from the picture's middle, so it
// ends at 1.75 times that distance in the same direction. Dividing by the life makes the end point
// independent of how long the flight takes.
TEST(TipStars, EachStarFliesFromTheMiddleToOneAndThreeQuartersItsDistance)
{
    VisibleAlphaScope alpha{128.f};
    // 82 x 2 with the bar on row 1: the middle (41, 1) lies on the outline.
    const auto image = bar(82, 2, 1);
    const Point2F pos{300.f, 200.f};
    scene::TipStarsSettings settings;
    // Two seconds instead of the usual one: with a life of 1 a velocity that forgot to divide by
    // the life would look the same.
    settings.star_life_time = 2.f;
    const auto stars = stars_of(scene::build_tip_stars(*image, 0.f, pos, nullptr, settings));
    // The outline is 2 x 82 - 3 = 161 pixels long, under the limit of 200, so stars stand one
    // pixel apart and index d is column d on the way out. Index 81 is read below, hence at least
    // 82.
    ASSERT_GE(stars.size(), 82u);

    struct Case {
        const char* name;
        std::size_t star;   // index: the outline's first 82 stars lie on (d, 1)
        float end_offset_x; // from the middle, after its life
    };
    // Traced from the middle column 41: star 81 starts 40 to the right and ends at 40 x 1.75 = 70;
    // star 0 starts 41 to the left and ends at -41 x 1.75 = -71.75; star 41 has no distance to
    // multiply and stands still.
    const Case cases[] = {
        {"born at the middle: it stays", 41, 0.f},
        {"born 40 right of the middle: it ends 70 right", 81, 70.f},
        {"born 41 left of the middle: 71.75 left", 0, -71.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& star = stars[c.star];
        const Point2F start = star->position();
        EXPECT_FLOAT_EQ(start.y, pos.y + 1.f);
        const Point2F end = start + star->velocity() * settings.star_life_time;
        EXPECT_NEAR(end.x - (pos.x + 41.f), c.end_offset_x, 1e-3f);
        EXPECT_FLOAT_EQ(end.y, start.y) << "the bar lies on the middle's row";
    }
    // Every star, whatever its point: velocity = 0.75 (p - middle) / life.
    for (const auto& star : stars) {
        // Star positions are in scene coordinates, so the picture's middle has to be moved by pos
        // as well before the two can be subtracted.
        const Vector2F from_middle = star->position() - (pos + Vector2F{41.f, 1.f});
        EXPECT_NEAR(star->velocity().x, 0.75f * from_middle.x / 2.f, 1e-4f);
        EXPECT_NEAR(star->velocity().y, 0.75f * from_middle.y / 2.f, 1e-4f);
    }
}

// Having no stars is not a failure: the burst is still created, and it removes itself through the
// ordinary expiry.
TEST(TipStars, AnOutlinelessPictureMakesNoStarsAndTheBurstEndsAtItsFirstUpdate)
{
    VisibleAlphaScope alpha{128.f};
    const auto empty = image_of(16, 16, [](int, int) { return 0u; });
    // One visible pixel is a different case from none: there is something to see, but its outline
    // has no length to spread stars along.
    const auto lone = image_of(16, 16, [](int x, int y) { return x == 3 && y == 3 ? 0xFFFFFFFFu : 0u; });
    EXPECT_TRUE(scene::build_tip_stars(*empty, 0.f, {0.f, 0.f}, nullptr, {}).empty());
    EXPECT_TRUE(scene::build_tip_stars(*lone, 0.f, {0.f, 0.f}, nullptr, {}).empty()) << "an outline of length 0";

    SceneDesktop desktop;
    const auto burst = scene::create_tip_stars(desktop, empty, 0, 0, {0.f, 0.f}, 0.f);
    ASSERT_TRUE(burst);
    EXPECT_FALSE(burst->for_object());
    EXPECT_EQ(burst->level, scene::levels_drawing::tip_stars);
    // A step of zero seconds is enough, so the end comes from the burst having no stars and not
    // from time passing.
    burst->update(0.f);
    EXPECT_TRUE(burst->expired());
}

// Sets up a vase whose picture is 20 x 4 with its bar on row 2, standing at (50, 60). The object
// and its renderer are declared after the desktop, so they are released before it.
class TipStarsOnObject : public ::testing::Test {
protected:
    TipStarsOnObject()
    {
        // The renderer ends up with two owners, the desktop's shown list and the fixture's member.
        // A test that wants it gone has to release both.
        ShownObject vase = show_object(desktop, images, "vase", bar(20, 4, 2), {50, 60});
        obj = vase.obj;
        renderer = vase.renderer;
    }

    ObjectImages images;
    VisibleThreshold threshold{128u};
    VisibleAlphaScope alpha{128.f};
    SeededRandom random{7};
    SceneDesktop desktop;
    std::shared_ptr<korvo::game::logic::StaticObj> obj;
    std::shared_ptr<scene::ObjRenderer> renderer;
};

TEST_F(TipStarsOnObject, TheStarsStartOnTheObjectsOutlineAtItsScenePlace)
{
    const auto burst = scene::create_tip_stars_for_obj(desktop, renderer, 0.f);
    ASSERT_TRUE(burst);
    EXPECT_TRUE(burst->for_object());
    EXPECT_EQ(burst->plane, renderer->plane);
    EXPECT_EQ(burst->level, scene::levels_drawing::tip_stars);
    EXPECT_FALSE(burst->visible_while_paused());
    // The ASSERT also guards the next step, since front() on an empty list is undefined.
    ASSERT_EQ(burst->star_count(), 37u) << "a 20-pixel bar: 37 pixels of outline";
    const Point2F first = burst->entries().front().star->position();
    EXPECT_FLOAT_EQ(first.x, 50.f);
    EXPECT_FLOAT_EQ(first.y, 62.f) << "row 2 of the picture standing at (50, 60)";
}

// The star's own flight and the object's movement are added separately. The first star starts at x
// 50, ten left of the middle, so its velocity is -7.5; after 0.25 s it stands at 50 - 1.875 + 20 =
// 68.125.
TEST_F(TipStarsOnObject, StarsKeepToTheObjectWhenItMovesAndTheirOwnFlightIsUnchanged)
{
    const auto burst = scene::create_tip_stars_for_obj(desktop, renderer, 0.f);
    ASSERT_TRUE(burst);
    std::vector<Point2F> before;
    std::vector<Vector2F> velocities;
    for (const auto& entry : burst->entries()) {
        before.push_back(entry.star->position());
        velocities.push_back(entry.star->velocity());
    }
    // The object's point is changed directly and its renderer is not updated in between; the burst
    // has to notice the move in its own update.
    obj->edit_position().point = {70.f, 55.f}; // the level scrolled under it: +20, -5
    burst->update(0.25f);
    // A quarter of a second is well within the life of 1 s, so no star may have gone. Equal counts
    // also keep the index i within the saved vectors.
    ASSERT_EQ(burst->star_count(), before.size());
    std::size_t i = 0;
    for (const auto& entry : burst->entries()) {
        EXPECT_NEAR(entry.star->position().x, before[i].x + velocities[i].x * 0.25f + 20.f, 1e-3f);
        EXPECT_NEAR(entry.star->position().y, before[i].y + velocities[i].y * 0.25f - 5.f, 1e-3f);
        EXPECT_EQ(entry.star->velocity(), velocities[i]);
        ++i;
    }
    EXPECT_EQ(burst->anchor(), (Point2F{70.f, 55.f}));
}

TEST_F(TipStarsOnObject, TheBurstEndsWithItsLastStarOrAtOnceWhenTheObjectsRendererGoes)
{
    const auto burst = scene::create_tip_stars_for_obj(desktop, renderer, 0.f);
    ASSERT_TRUE(burst);
    burst->update(0.5f);
    EXPECT_FALSE(burst->expired());
    // The two steps add up to 1.1 s, just past the life, while the first alone left the burst
    // halfway.
    burst->update(0.6f);
    EXPECT_TRUE(burst->expired()) << "a life of 1 s";

    const auto second = scene::create_tip_stars_for_obj(desktop, renderer, 0.f);
    ASSERT_TRUE(second);
    // With both owners released the renderer is destroyed. The burst must therefore not own it,
    // and it reports its end before another update.
    desktop.shown.clear();
    renderer.reset();
    EXPECT_TRUE(second->expired());
    LogCapture log;
    second->update(0.1f);
    EXPECT_TRUE(second->expired());
    EXPECT_EQ(log.text().find("m_obj_renderer"), std::string::npos) << "no anchor is asked of a gone object";
}

TEST_F(TipStarsOnObject, NoBurstWithoutARendererOrAPicture)
{
    struct Case {
        const char* name;
        bool renderer_gone;
        const char* check;
    };
    const Case cases[] = {
        {"the renderer is gone", true, "!obj_renderer.expired()"},
        {"the object shows no picture", false, "obj_image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left empty, a weak pointer counts as expired, which is the first case. In the second,
        // bare has to stay in scope, because target alone would not keep the renderer alive.
        std::weak_ptr<scene::ObjRenderer> target;
        std::shared_ptr<scene::ObjRenderer> bare;
        if (!c.renderer_gone) {
            auto hidden = desktop.add_static("ghost_kind", "nothing", {0, 0}, 1);
            bare = std::make_shared<scene::ObjRenderer>(desktop, hidden);
            target = bare;
        }
        LogCapture log;
        EXPECT_FALSE(scene::create_tip_stars_for_obj(desktop, target, 0.f));
        EXPECT_NE(log.text().find(c.check), std::string::npos) << log.text();
    }
    LogCapture log;
    // A burst at a place takes its picture directly, so a null one is refused there too, with a
    // logged check and an empty result.
    EXPECT_FALSE(scene::create_tip_stars(desktop, nullptr, 0, 0, {0.f, 0.f}, 0.f));
    EXPECT_NE(log.text().find("image"), std::string::npos);
}

TEST_F(TipStarsOnObject, APlaceBurstFollowsItsPointOnThePlane)
{
    const auto picture = bar(10, 1);
    const auto burst = scene::create_tip_stars(desktop, picture, 0, 0, {100.f, 100.f}, 0.f);
    ASSERT_TRUE(burst);
    EXPECT_FALSE(burst->for_object());
    EXPECT_EQ(burst->anchor(), (Point2F{100.f, 100.f})) << "plane 0 of window 0 at the level's origin";
    // The bar's first outline point is its left end, so x 100 shows that the given point is the
    // picture's left edge and not its middle.
    EXPECT_FLOAT_EQ(burst->entries().front().star->position().x, 100.f);
}

} // namespace
