// Cursor kinds by name, k of n indices with a seeded generator, and the fitting of a
// tooltip along one axis.
#include "game/lib/cursor_type.h"
#include "game/lib/random_sample.h"
#include "game/lib/tooltip_fit.h"

#include "lib_test_support.h"

#include "support/random_guard.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace lib = korvo::game::lib;
using lib::test::count_of;

namespace {

TEST(CursorTypes, NamesAndFrameworkCursors)
{
    // The capture gathers the log for the whole test, so the counts below add up: a later check
    // includes the lines that earlier calls wrote.
    korvo::test::LogCapture log;
    EXPECT_STREQ("pointer", korvo::game::lib::cursor_type_name(0));
    EXPECT_STREQ("blot_eraser", korvo::game::lib::cursor_type_name(18));
    EXPECT_STREQ("obj_items_hide", korvo::game::lib::cursor_type_name(23));
    EXPECT_STREQ("", korvo::game::lib::cursor_type_name(-1));
    EXPECT_EQ(0, count_of(log.text(), "EXPECT:")) << "no cursor kind is not a fault";
    EXPECT_STREQ("", korvo::game::lib::cursor_type_name(24));
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: Not exists enum value = 24"));

    // Pairs of a framework cursor and the kind expected for it. The last one, 11, has no kind and
    // gives -1.
    const std::pair<int, int> layers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {11, -1}};
    for (auto [framework, type] : layers)
        EXPECT_EQ(type, korvo::game::lib::cursor_layer(framework)) << framework;
    // Still the one line from the name lookup of 24, so none of the five lookups above logged
    // anything, not even the one that gave -1.
    EXPECT_EQ(1, count_of(log.text(), "EXPECT:"));
    EXPECT_EQ(0, korvo::game::lib::cursor_layer(4)) << "the circle-slash cursor";
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: false"));
}

TEST(RandomSample, DistinctDecreasingAndEvenlySpread)
{
    struct Case {
        int n, k;
        std::vector<int> exact; // when only one answer is possible
    };
    // Cases whose answer does not depend on the generator: k equal to n must give all indices from
    // n - 1 down to 0, and k of 0 gives an empty list even when n is 0.
    const Case whole[] = {{5, 5, {4, 3, 2, 1, 0}}, {5, 0, {}}, {1, 1, {0}}, {0, 0, {}}};
    korvo::Random random(7);
    for (const Case& c : whole)
        EXPECT_EQ(c.exact, korvo::game::lib::random_sample(c.n, c.k, random)) << c.n << " " << c.k;

    // Asking for more indices than there are gives an empty list and one log line, not a shortened
    // sample.
    korvo::test::LogCapture log;
    EXPECT_TRUE(korvo::game::lib::random_sample(3, 4, random).empty());
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: k <= n"));

    // Every 2-subset of 5 comes about equally often.
    std::map<std::vector<int>, int> seen;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const std::vector<int> s = korvo::game::lib::random_sample(5, 2, random);
        ASSERT_EQ(2u, s.size());
        // The strict decrease shows that the two indices differ and gives each subset a single
        // key: {3, 1} can never also be counted as {1, 3}. That is why exactly 10 keys are
        // expected, not 20.
        ASSERT_GT(s[0], s[1]);
        ++seen[s];
    }
    ASSERT_EQ(10u, seen.size());
    // 20000 draws over 10 subsets make 2000 each, and a fifth of that, 400, is allowed either way:
    // a count from 1600 to 2400 passes.
    for (const auto& [subset, count] : seen)
        EXPECT_NEAR(draws / 10, count, draws / 10 / 5) << subset[0] << "," << subset[1];

    // The process's generator serves when none is given, seeded it repeats.
    std::vector<int> first, second;
    {
        // Each guard has a block of its own, so the first is gone before the second seeds the
        // generator afresh.
        korvo::test::RandomStateGuard seeded(1234);
        first = korvo::game::lib::random_sample(100, 10);
    }
    {
        korvo::test::RandomStateGuard seeded(1234);
        second = korvo::game::lib::random_sample(100, 10);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(10u, std::set<int>(first.begin(), first.end()).size());
}

TEST(TooltipFit, OneAxis)
{
    struct Case {
        float a, k;
        int s, lo, hi;
        lib::AxisFit expected;
    };
    // The share k of size s lies before point a, and the mirror uses 1 - k. For a 30, k 0.8, s 100
    // the start is 30 - 80 = -50, which needs a push of 50; the mirror starts at 30 - 20 = 10 and
    // needs none, so it wins and the flag is true. The mirror must need a strictly smaller push to
    // be taken.
    const Case cases[] = {
        {500, 0.0f, 100, 0, 1024, {500, false}},
        {1000, 0.0f, 100, 0, 1024, {900, true}},   // pushed 76, the mirror not at all
        {1000, 0.5f, 100, 0, 1024, {924, false}},  // both choices alike: never flipped
        {10, 0.5f, 100, 0, 1024, {0, false}},
        {10, 1.0f, 100, 0, 1024, {10, true}},      // above the point does not fit, below does
        {60, 1.0f, 100, 0, 120, {0, false}},       // the mirror is pushed as far as the choice: kept
        {30, 0.8f, 100, 0, 1024, {10, true}},
        {600, 0.2f, 100, 100, 620, {520, true}},   // pushed 60, the mirror lands there unpushed
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, lib::fit_axis(c.a, c.k, c.s, c.lo, c.hi))
            << c.a << " k " << c.k << " s " << c.s << " [" << c.lo << "," << c.hi << ")";
    // A size of 200 cannot fit in a range of 100; only the log line is checked here, not the place
    // returned.
    korvo::test::LogCapture log;
    lib::fit_axis(10, 0, 200, 0, 100);
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: tooltip_size <= fit_size"));
}

TEST(RandomOffscreenPoint, LiesJustOutsideTheScreenOnTheTopRightOrBottomEdge)
{
    korvo::test::RandomStateGuard seed(12);
    std::set<int> sides;
    for (int i = 0; i < 300; ++i) {
        const korvo::math::Point2F p = korvo::game::lib::random_offscreen_point(40.f, 20.f);
        // The point is the centre of a 40 by 20 object on a 1024 by 768 screen: half its size
        // beyond the edges gives -10 and 778 in y, and 1044 in x.
        const bool top = p.y == -10.f && p.x >= -20.f && p.x <= 1044.f;
        const bool right = p.x == 1044.f && p.y >= -10.f && p.y <= 778.f;
        const bool bottom = p.y == 778.f && p.x >= -20.f && p.x <= 1044.f;
        ASSERT_TRUE(top || right || bottom) << p.x << "," << p.y;
        // The bounds in y are strict because x of -20 is allowed at the ends of the top and bottom
        // edges.
        EXPECT_FALSE(p.x == -20.f && p.y > -10.f && p.y < 778.f) << "never on the left side";
        // A corner belongs to two edges and is counted for the first that matches, top before
        // right before bottom.
        sides.insert(top ? 0 : right ? 1 : 2);
    }
    EXPECT_EQ(sides.size(), 3u);
}

} // namespace
