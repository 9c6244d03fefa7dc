// Rain lands on the visible pixels of its mask in proportion to their alpha, carries
// fractional drops from update to update, never piles up drops that cannot land, and
// fades its darkening in and out with the raining phases.
#include "game/scene/rain/rain_drawer.h"
#include "game/scene/lighting/darkening.h"

#include "game/logic/data/presentation_data.h"
#include "imaging/images/memory_image.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using korvo::game::scene::RainDrawer;
using RainData = korvo::game::logic::presentation_data::RainData;

// Both ends of each interval are equal, so speed and angle are fixed whatever the random numbers
// are. The angle is a quarter turn, which is straight down: 0 is horizontal and negative angles
// point up.
std::shared_ptr<RainData> rain(float per_second)
{
    auto data = std::make_shared<RainData>();
    data->num_per_sec = per_second;
    data->speed_interval = {1, 1};
    data->angle_interval = {1.5707964f, 1.5707964f};
    return data;
}

// Pixels not listed are fully transparent, so no drop may land on them.
fw::MemoryImage mask(int w, int h, const std::map<std::pair<int, int>, unsigned>& alphas)
{
    fw::MemoryImage image(w, h);
    image.Fill(0);
    for (const auto& [at, a] : alphas)
        image.SetPixel(at.first, at.second, fw::argb(a, 255, 255, 255));
    return image;
}

TEST(RainDrawer, DropsLandOnPixelsInProportionToTheirAlpha)
{
    korvo::test::SeededRandom seeded(12345);
    {
        // With one visible pixel the choice is forced, however low its alpha of 40 is.
        const auto single = mask(8, 8, {{{5, 3}, 40}});
        RainDrawer drawer(nullptr, &single, rain(1));
        for (int i = 0; i < 200; ++i) {
            const auto p = drawer.choose_landing_pixel();
            ASSERT_EQ(p.x, 5);
            ASSERT_EQ(p.y, 3);
        }
    }
    const auto two = mask(4, 4, {{{0, 0}, 200}, {{3, 2}, 100}});
    RainDrawer drawer(nullptr, &two, rain(1));
    ASSERT_EQ(drawer.landing_points().size(), 2u);
    int first = 0, second = 0;
    for (int i = 0; i < 30000; ++i) {
        const auto p = drawer.choose_landing_pixel();
        (p.x == 0 ? first : second)++;
    }
    // Alphas of 200 and 100 should give about 20000 and 10000 hits. Chance moves the ratio by
    // roughly 0.025, so the tolerance of 0.1 leaves ample room.
    EXPECT_NEAR(double(first) / double(second), 2.0, 0.1);
}

TEST(RainDrawer, FractionalDropsCarryOverToTheNextUpdate)
{
    korvo::test::SeededRandom seeded(7);
    // Far below the top and slow, so no drop lands during the test.
    const auto far = mask(4, 1, {{{1, 0}, 255}});
    RainDrawer drawer(nullptr, &far, rain(2.5f));
    std::vector<std::size_t> made;
    std::size_t before = 0;
    for (int i = 0; i < 4; ++i) {
        // At 2.5 drops a second the first update makes 2 and keeps 0.5; the next has 0.5 + 2.5 = 3
        // and keeps nothing. The count made is a difference of sizes, so it is right only while no
        // drop is removed.
        drawer.update({0, 100000}, 1.0f);
        made.push_back(drawer.drops().size() - before);
        before = drawer.drops().size();
    }
    EXPECT_EQ(made, (std::vector<std::size_t>{2, 3, 2, 3}));
    const auto& drop = *drawer.drops().front();
    // A landing point is the pixel's place in the mask added to the position given to update: (1,
    // 0) + (0, 100000).
    EXPECT_EQ(drop.landing.x, 1);
    EXPECT_EQ(drop.landing.y, 100000);
}

TEST(RainDrawer, DropsThatCouldNeverLandDoNotPileUp)
{
    korvo::test::SeededRandom seeded(99);
    const auto m = mask(2, 2, {{{0, 1}, 255}});
    struct Case {
        const char* name;
        float angle_min, angle_max, speed, acceleration;
    };
    // An angle past half a turn, about 3.14, points upwards again, so 3.2 to 4.0 never comes down.
    // The last case does point down, and only the lack of any speed keeps it from landing.
    const std::vector<Case> cases = {
        {"horizontal", 0, 0, 200, 0},
        {"upwards", -1.0f, -0.2f, 200, 0},
        {"beyond the far horizontal", 3.2f, 4.0f, 200, 0},
        {"no speed and no acceleration", 1.5f, 1.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = rain(1);
        data->angle_interval = {c.angle_min, c.angle_max};
        data->speed_interval = {c.speed, c.speed};
        data->acceleration = c.acceleration;
        RainDrawer drawer(nullptr, &m, data);
        // One drop a second for 600 seconds would leave hundreds in the list if those that cannot
        // land were kept.
        for (int i = 0; i < 600; ++i)
            drawer.update({0, 10}, 1.0f);
        EXPECT_LT(drawer.drops().size(), 30u);
        // A horizontal drop covers no height, so working out its path by dividing by the sine of
        // its angle would give an infinite length.
        for (const auto& d : drawer.drops())
            EXPECT_TRUE(std::isfinite(d->path_length) && d->path_length >= 0);
    }
}

TEST(RainDrawer, AStraightDropStartsJustAboveTheTopAndLandsWithItsLowerEnd)
{
    korvo::test::ServedImages images;
    images.add("data\\Gui\\Objects/drop", 10, 30, 0xFFFFFFFFu);
    auto data = rain(1);
    data->drop_image_path = "drop";
    data->speed_interval = {50, 50};
    const auto m = mask(1, 1, {{{0, 0}, 255}});
    RainDrawer drawer(nullptr, &m, data);
    // One second at one drop a second makes exactly one. At speed 50 it needs two seconds for its
    // path of 100, so it is still there to be looked at.
    drawer.update({20, 100}, 1.0f);
    ASSERT_EQ(drawer.drops().size(), 1u);
    const auto& d = *drawer.drops().front();
    EXPECT_FLOAT_EQ(d.path_length, 100);
    // The image is 30 high, so a start at -30 puts its lower end on the top edge; that end then
    // travels the 100 down to the landing point.
    EXPECT_NEAR(d.start.y, -30, 1e-3f);
    EXPECT_NEAR(d.start.x, 20, 1e-3f);
}

TEST(RainDrawer, TheDarkeningFadesInFollowsItsKeysAndFadesOut)
{
    auto data = rain(0);
    data->darkening_image_path = "rain_dark";
    // Each key is a time and an intensity: 0.5 at the start, rising to 1 after two seconds.
    data->darkening_animation_data = {{0, 0.5f}, {2, 1}};
    data->darkening_increasing_decreasing_speed = 1;
    data->raining_time_interval = {10, 10};
    data->between_rainings_time_interval = {5, 5};
    const auto m = mask(1, 1, {{{0, 0}, 255}});
    // Weak references keep the test from holding the darkening alive, so the check at the end
    // shows whether the drawer has let it go.
    std::vector<std::weak_ptr<korvo::game::scene::lighting::Darkening>> registered;
    RainDrawer drawer([&](auto d) { registered.push_back(d); }, &m, data);
    drawer.create_darkening();
    ASSERT_EQ(registered.size(), 1u);
    ASSERT_FLOAT_EQ(drawer.darkening()->intensity(), 0);

    drawer.update({}, 0.25f);
    EXPECT_FLOAT_EQ(drawer.darkening()->intensity(), 0.25f);
    // The fade-in rises by 1 per second up to the first key's 0.5, which it reaches here; only
    // then does the time of the keys begin. One second later the intensity is halfway to the
    // second key, at 0.75.
    drawer.update({}, 0.25f);
    EXPECT_EQ(drawer.darkening_state(), RainDrawer::darking_animation);
    EXPECT_FLOAT_EQ(drawer.darkening()->intensity(), 0.5f);
    drawer.update({}, 1.0f);
    EXPECT_FLOAT_EQ(drawer.darkening()->intensity(), 0.75f);
    drawer.update({}, 1.5f);  // 2.5 s into the keys: restarted at 0.5 and half a second on
    EXPECT_FLOAT_EQ(drawer.darkening()->intensity(), 0.625f);
    // Three seconds have passed, so the seventh step reaches 10 s and the eighth is left for the
    // fade-out. At 1 per second it is long enough for any intensity up to 1, and the dry phase of
    // 5 s has not ended yet.
    for (int i = 0; i < 8; ++i)  // the rain stops at 10 s
        drawer.update({}, 1.0f);
    EXPECT_FALSE(drawer.raining());
    EXPECT_EQ(drawer.darkening_state(), RainDrawer::darking_not_exists);
    EXPECT_FLOAT_EQ(drawer.darkening()->intensity(), 0);

    drawer.release_darkening();
    EXPECT_TRUE(registered.front().expired()) << "the lighting's reference goes with the rain";
}

TEST(RainDrawer, PhasesWithoutLengthRainForeverOrStayDryForOneUpdate)
{
    const auto m = mask(1, 1, {{{0, 0}, 255}});
    {
        // No raining time is set here, and a phase without length means rain without end, not rain
        // that stops at once.
        RainDrawer endless(nullptr, &m, rain(0));
        for (int i = 0; i < 100; ++i)
            endless.update({}, 1000.0f);
        EXPECT_TRUE(endless.raining());
    }
    auto data = rain(0);
    data->raining_time_interval = {1, 1};
    RainDrawer brief(nullptr, &m, data);
    // The raining second is used up exactly, which already ends the phase. The dry phase has no
    // length, so the next update, however short, brings the rain back.
    brief.update({}, 1.0f);
    EXPECT_FALSE(brief.raining());
    brief.update({}, 0.01f);
    EXPECT_TRUE(brief.raining());
}

TEST(RainDrawer, WithoutAMaskOrADarkeningImageNothingIsMadeOrRegistered)
{
    auto data = rain(10);
    int registered = 0;
    RainDrawer drawer([&](auto) { ++registered; }, nullptr, data);
    // Ten drops would be due after this second, but without a mask there is no pixel to land on.
    drawer.update({}, 1.0f);
    EXPECT_TRUE(drawer.drops().empty());
    drawer.create_darkening();
    EXPECT_EQ(registered, 0);
    // With no image path there is no darkening object at all, so a caller must be ready for an
    // empty pointer.
    EXPECT_FALSE(drawer.darkening());
}

} // namespace
