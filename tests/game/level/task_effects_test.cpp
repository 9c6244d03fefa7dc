// How a task-list picture comes and goes (fades, the pen crossing lines, the brush) and
// how object pictures are fitted and mirrored.
#include "game/level/tasks/element_effects.h"
#include "game/level/tasks/take_flights.h"
#include "game/level/tasks/task_contents.h"

#include "engine/gui_app_fixture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
using korvo::math::Point2;
using korvo::test::solid_image;

// The pair is the alpha at which a fade counts as finished and its speed per second. At 255 a
// second, 0.25 gives 63.75 and the next 0.26 brings it to 130.05, past 128.
TEST(TaskElementEffects, alpha_fades_finish_at_their_target_and_the_appearance_goes_on_to_255)
{
    auto image = solid_image(4, 4, 0xFFFFFFFFu);
    level::ElementAppearanceByAlpha appear(image, 0.0f, {128.0f, 255.0f});
    appear.update(0.25f);
    EXPECT_FALSE(appear.finished());
    appear.update(0.26f);
    EXPECT_TRUE(appear.finished()) << "in the frame its alpha passed 128";
    appear.update(1.0f);
    EXPECT_FLOAT_EQ(255.0f, appear.alpha()) << "kept updating, it goes on to 255 and stops there";

    level::DisappearanceByAlpha fade(image, 255.0f, {0.0f, 255.0f});
    // Nine steps take 229.5 off and leave 25.5, and the tenth takes the rest.
    for (int i = 0; i < 9; ++i)
        fade.update(0.1f);
    EXPECT_FALSE(fade.finished());
    fade.update(0.1f);
    EXPECT_TRUE(fade.finished()) << "the default fade takes one second";
    fade.update(1.0f);
    EXPECT_FLOAT_EQ(0.0f, fade.alpha()) << "floored at 0";
}

std::vector<std::shared_ptr<fw::Image>> lines(int n, int width, int height)
{
    std::vector<std::shared_ptr<fw::Image>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(solid_image(width, height, 0xFFFFFFFFu));
    return out;
}

TEST(TaskElementEffects, the_pen_crosses_lines_one_after_another_then_everything_fades)
{
    level::CrossParams params;
    params.cross_time = 1.5f;
    params.alpha_speed = 255.0f;
    params.instrument_alpha_speed = 510.0f;
    level::DisappearanceByCross cross({100, 60}, lines(3, 80, 10), solid_image(100, 10, 0xFFFF0000u),
                                    solid_image(4, 4, 0xFF00FF00u), params);
    cross.update(0.75f);
    EXPECT_FLOAT_EQ(0.5f, cross.progress());
    struct Row {
        int line;
        float share;
    };
    // A line's share is the progress times 3 less the line's index, held between 0 and 1: 1.5, 0.5
    // and -0.5 become 1, 0.5 and 0.
    for (const Row& row : {Row{0, 1.0f}, Row{1, 0.5f}, Row{2, 0.0f}})
        EXPECT_FLOAT_EQ(row.share, cross.line_share(row.line)) << "line " << row.line;

    auto target = solid_image(200, 200, 0);
    {
        fw::Graphics g(target.get());
        // The pen's position includes the point passed here, so it is checked after a draw: the
        // lines' left edge is 10 + (100 - 80) / 2 = 20.
        cross.draw(g, Point2<int>{10, 20});
    }
    // Lines of 80 centred in 100 from x 20; the three lines of 10 centred in 60 from y 35.
    EXPECT_NEAR(20.0f + 40.0f, cross.instrument_pos().x, 1.0f) << "the pen is half way along the second line";
    // The draw's 20, the 15 left free above the lines, the whole first line of 10 and half of the
    // second.
    EXPECT_FLOAT_EQ(20.0f + 15.0f + 10.0f + 5.0f, cross.instrument_pos().y);
    // Counted within the area, without the draw's offset: (60 - 30) / 2.
    EXPECT_EQ(15, cross.lines_top());

    // 0.75 and 1.0 together pass the crossing time of 1.5, which starts the fade.
    cross.update(1.0f);
    EXPECT_EQ(level::DisappearanceByCross::fading, cross.state());
    EXPECT_FALSE(cross.finished()) << "crossed but not faded";
    // Half a second at 510 takes the pen's whole 255 away, but at 255 the lines lose just 127.5
    // and need as long again.
    cross.update(0.5f);
    EXPECT_FLOAT_EQ(0.0f, cross.instrument_alpha());
    EXPECT_FALSE(cross.finished()) << "the lines fade slower than the pen";
    cross.update(0.5f);
    EXPECT_TRUE(cross.finished());
}

TEST(TaskElementEffects, lines_taller_than_their_area_start_at_its_top)
{
    // The offset of the first line is half the room left; with no room it is 0, never a
    // wrapped unsigned shift of a negative difference.
    level::DisappearanceByCross cross({100, 20}, lines(3, 50, 10), solid_image(100, 10, 0xFFFF0000u), nullptr, {});
    // The lines need 30 and the area has 20, so half the difference would be -5.
    EXPECT_EQ(0, cross.lines_top());
    auto target = solid_image(100, 100, 0);
    fw::Graphics g(target.get());
    cross.draw(g, Point2<int>{0, 0});
    // Lines of 50 centred in 100 begin at column 25. The target started clear, so any alpha there
    // comes from the draw.
    EXPECT_NE(0u, target->GetPixel(25, 0) >> 24) << "the first line is drawn at the top";
}

TEST(TaskElementEffects, a_cross_without_its_image_draws_the_lines_and_a_zero_time_crosses_at_once)
{
    level::CrossParams instant;
    // Dividing the elapsed time by this would be a division by zero; the expected result is a full
    // crossing on the first update, however short.
    instant.cross_time = 0.0f;
    level::DisappearanceByCross cross({50, 10}, lines(1, 50, 10), nullptr, nullptr, instant);
    cross.update(0.01f);
    EXPECT_EQ(level::DisappearanceByCross::fading, cross.state());
    EXPECT_FLOAT_EQ(1.0f, cross.progress());
}

TEST(TaskElementEffects, a_brush_without_a_picture_to_appear_brushes_at_once)
{
    auto base = solid_image(16, 16, 0xFFFFFFFFu);
    level::BrushParams params;
    params.playing_time = 0.0f;
    level::DisappearanceByBrush brush(base, nullptr, params);
    EXPECT_EQ(level::DisappearanceByBrush::brushing, brush.state());

    // With a picture to appear, the brush starts in the appearing state even for a time of 0, and
    // the first update moves it on.
    params.image1_appear_time = 0.0f;
    level::DisappearanceByBrush with_appear(solid_image(16, 16, 0xFFFFFFFFu), solid_image(16, 16, 0xFF0000FFu), params);
    EXPECT_EQ(level::DisappearanceByBrush::appearing, with_appear.state());
    with_appear.update(0.01f);
    EXPECT_EQ(level::DisappearanceByBrush::brushing, with_appear.state()) << "an appear time of 0 starts the brush";

    params.image1_appear_time = 0.5f;
    level::DisappearanceByBrush slow(solid_image(16, 16, 0xFFFFFFFFu), solid_image(16, 16, 0xFF0000FFu), params);
    // Half of the 0.5 has passed, so the alpha is half of 255.
    slow.update(0.25f);
    EXPECT_NEAR(127.5f, slow.appear_alpha(), 0.01f);
    EXPECT_FALSE(slow.finished());
    slow.update(0.3f);
    EXPECT_EQ(level::DisappearanceByBrush::brushing, slow.state());
}

// The scale is the smaller of the two side ratios and at most 1. 300 by 300 into 92 by 72 takes 72
// / 300 and gives 72 by 72; 10 by 1000 takes 0.1 and gives 1 by 100. An empty picture gives 0 by
// 0.
TEST(TaskElementContents, pictures_fit_without_growing)
{
    struct Row {
        int w, h, box_w, box_h;
        int out_w, out_h;
    };
    for (const Row& row : {Row{200, 100, 100, 100, 100, 50}, Row{50, 50, 100, 100, 50, 50},
                           Row{100, 200, 100, 100, 50, 100}, Row{300, 300, 92, 72, 72, 72},
                           Row{10, 1000, 100, 100, 1, 100}, Row{0, 10, 100, 100, 0, 0}}) {
        const auto fit = level::fitted_size(row.w, row.h, row.box_w, row.box_h);
        EXPECT_EQ(row.out_w, fit.x) << row.w << "x" << row.h << " into " << row.box_w << "x" << row.box_h;
        EXPECT_EQ(row.out_h, fit.y) << row.w << "x" << row.h << " into " << row.box_w << "x" << row.box_h;
    }
}

TEST(TaskElementContents, a_canvas_centres_a_small_picture_and_squeezes_a_large_one)
{
    auto small = solid_image(10, 10, 0xFFFFFFFFu);
    // No copy is made at the exact size, so writing into the result would change the source as
    // well.
    const auto same = level::fit_into_canvas(small, 10, 10);
    EXPECT_EQ(small, same) << "the picture itself when it has the size";
    // The margins are (20 - 10) / 2 = 5 and (30 - 10) / 2 = 10, so the picture covers columns 5 to
    // 14 and rows 10 to 19. The four pixels lie just inside and just outside that.
    const auto centred = level::fit_into_canvas(small, 20, 30);
    auto* memory = centred->as_memory_image();
    ASSERT_TRUE(memory);
    EXPECT_EQ(0u, memory->GetPixel(4, 14) >> 24);
    EXPECT_EQ(255u, memory->GetPixel(5, 10) >> 24);
    EXPECT_EQ(255u, memory->GetPixel(14, 19) >> 24);
    EXPECT_EQ(0u, memory->GetPixel(15, 20) >> 24);
    // Only the side that is too large shrinks: 40 becomes 20 while the height stays 10, so rows 5
    // to 14 are covered. Unlike fitted_size, this does not keep the proportions.
    const auto squeezed_image = level::fit_into_canvas(solid_image(40, 10, 0xFFFFFFFFu), 20, 20);
    auto* squeezed = squeezed_image->as_memory_image();
    EXPECT_EQ(255u, squeezed->GetPixel(0, 5) >> 24) << "squeezed to the canvas' width";
    EXPECT_EQ(255u, squeezed->GetPixel(19, 14) >> 24);
    EXPECT_EQ(0u, squeezed->GetPixel(10, 4) >> 24);
}

// The sides differ, 3 and 2, so mixed-up axes would show: a flip sends column 0 to column 2 and
// row 0 to row 1. Even with no flip a new image is expected.
TEST(TaskElementContents, mirroring_makes_a_copy_and_leaves_the_shared_picture_alone)
{
    auto shared = solid_image(3, 2, 0xFF000000u);
    shared->SetPixel(0, 0, 0xFFFF0000u);
    shared->BitsChanged();
    struct Row {
        bool x, y;
        int red_x, red_y;
    };
    for (const Row& row : {Row{false, false, 0, 0}, Row{true, false, 2, 0}, Row{false, true, 0, 1}, Row{true, true, 2, 1}}) {
        const auto copy = level::flipped_copy(*shared, row.x, row.y);
        ASSERT_NE(shared.get(), copy.get());
        EXPECT_EQ(0xFFFF0000u, copy->GetPixel(row.red_x, row.red_y)) << row.x << row.y;
        EXPECT_EQ(0xFFFF0000u, shared->GetPixel(0, 0)) << "the original is untouched";
    }
}

TEST(TaskElementFlight, long_flights_turn_whole_times_and_every_flight_shrinks_to_its_fit)
{
    // Without a common skin: speed_max_abs 100, rotation_speed 10, fit 20 by 20.
    struct Row {
        float distance;
        int turns;
    };
    // D / 100 * 10 / 2pi whole turns: none below about 62.8, one from there, ten at 628.4.
    for (const Row& row : {Row{50.0f, 0}, Row{70.0f, 1}, Row{130.0f, 2}, Row{630.0f, 10}}) {
        level::ObjMovingSpot spot;
        spot.init(solid_image(40, 80, 0xFFFFFFFFu), {0.0f, 0.0f}, {row.distance, 0.0f}, "menu/none");
        // 70 gives 7 radians, or 1.11 turns, and is cut to 1; 50 gives 0.8 turns and is cut to 0.
        // Whole turns bring the picture back to its starting angle at the landing.
        EXPECT_NEAR(6.2831853f * float(row.turns), spot.total_turn(), 1e-3f) << row.distance;
        // The cap on the steps makes a flight that never lands fail at the assertion instead of
        // looping for ever.
        for (int i = 0; i < 1000 && !spot.arrived(); ++i)
            spot.update({row.distance, 0.0f}, 0.001f);
        ASSERT_TRUE(spot.arrived());
        EXPECT_FLOAT_EQ(row.distance, spot.position().x) << "it lands on its target";
        EXPECT_FLOAT_EQ(0.25f, spot.scale()) << "80 high into 20: a quarter";
        EXPECT_FALSE(spot.finished()) << "then it fades";
        spot.update({row.distance, 0.0f}, 1.1f);
        EXPECT_TRUE(spot.finished());
    }
    level::ObjMovingSpot moving;
    moving.init(solid_image(10, 10, 0xFFFFFFFFu), {0.0f, 0.0f}, {100.0f, 0.0f}, "menu/none");
    // The target has moved down by 40 since init. The position is the way from the start to the
    // present target times the progress, so y is 40 times k.
    moving.update({100.0f, 40.0f}, 0.005f);
    const float k = moving.progress();
    // At a progress of 0 or 1 the check below would say nothing about a flight under way.
    ASSERT_GT(k, 0.0f);
    ASSERT_LT(k, 1.0f);
    EXPECT_FLOAT_EQ(k * 40.0f, moving.position().y) << "a target that moves is followed";
}

} // namespace
