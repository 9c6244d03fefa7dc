// Pan and zoom of the level's scene: pinches, drags and the glide after a drag, and the
// clamp that keeps the magnified scene over the whole playfield.
#include "game/level/view/pan_zoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using korvo::game::level::PanZoom;
using korvo::game::level::ViewRect;
using PointF = PanZoom::PointF;

const PointF origin{0, 0};
const PointF playfield{1024, 688};

// Pinches from two pointers 100 pixels apart about (512, 344) to the given distance,
// spreading both alike so that their midpoint stays.
void pinch(PanZoom& view, float distance)
{
    view.pointer_pressed(0, {462, 344});
    view.pointer_pressed(1, {562, 344});
    view.pointer_moved(0, {512 - distance / 2, 344});
    view.pointer_moved(1, {512 + distance / 2, 344});
}

TEST(PanZoom, pinches_zoom_between_one_and_two)
{
    struct Row {
        float distance;
        float zoom;
    };
    const Row rows[] = {{100, 1.0f}, {150, 1.5f}, {200, 2.0f}, {300, 2.0f}, {50, 1.0f}, {0, 1.0f}};
    for (const Row& row : rows) {
        PanZoom view(origin, playfield);
        pinch(view, row.distance);
        EXPECT_FLOAT_EQ(row.zoom, view.zoom()) << row.distance;
        EXPECT_FLOAT_EQ(row.zoom, view.view().w);
        EXPECT_FLOAT_EQ(row.zoom, view.view().h);
    }
}

TEST(PanZoom, a_pinch_keeps_the_scene_point_under_the_pointers_midpoint)
{
    PanZoom view(origin, playfield);
    view.pointer_pressed(0, {300, 300});
    view.pointer_pressed(1, {400, 300});
    view.pointer_moved(1, {450, 300}); // distance 150, the midpoint moves to (375, 300)
    const ViewRect& v = view.view();
    // The scene point first under the midpoint (350, 300) is under the new midpoint.
    EXPECT_FLOAT_EQ(350.0f, (375.0f - v.x) / v.w);
    EXPECT_FLOAT_EQ(300.0f, (300.0f - v.y) / v.h);
}

TEST(PanZoom, drags_are_clamped_so_the_scene_covers_the_playfield)
{
    struct Row {
        float pinch_to;
        PointF drag;
        PointF offset;
    };
    const Row rows[] = {
        {100, {200, 50}, {0, 0}},        // at zoom 1 the view is pinned
        {100, {-300, -80}, {0, 0}},
        {200, {2000, 2000}, {0, 0}},     // zoom 2: never right of or below the origin
        {200, {-2000, -2000}, {-1024, -688}}, // nor past the scene's far edges
        {200, {100, 0}, {-412, -344}},
    };
    for (const Row& row : rows) {
        PanZoom view(origin, playfield);
        pinch(view, row.pinch_to);
        view.pointer_released(1);
        view.pointer_moved(0, PointF{512 - row.pinch_to / 2, 344} + row.drag);
        EXPECT_FLOAT_EQ(row.offset.x, view.view().x) << row.pinch_to << " " << row.drag.x;
        EXPECT_FLOAT_EQ(row.offset.y, view.view().y) << row.pinch_to << " " << row.drag.y;
    }
}

// A view at zoom 2 released after a drag of dx pixels in the frame of dt seconds.
PanZoom released_drag(float dx, float dt)
{
    PanZoom view(origin, playfield);
    pinch(view, 200); // offset (-512, -344)
    view.pointer_released(1);
    view.update(dt);
    view.pointer_moved(0, {412 + dx, 344});
    view.update(dt);
    view.pointer_released(0);
    return view;
}

TEST(PanZoom, a_released_drag_glides_for_half_a_second)
{
    PanZoom view = released_drag(10, 0.1f); // 90 pixels per second
    EXPECT_FLOAT_EQ(90.0f, view.velocity().x);
    const float released_at = view.view().x;
    float moved = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const float before = view.view().x;
        view.update(0.1f);
        EXPECT_GT(view.view().x, before) << "frame " << frame;
        moved = view.view().x - released_at;
    }
    EXPECT_FLOAT_EQ(0.0f, view.velocity().x) << "stopped after 0.5 s";
    view.update(0.1f);
    EXPECT_FLOAT_EQ(released_at + moved, view.view().x);
}

TEST(PanZoom, the_glide_starts_no_faster_than_its_limit)
{
    PanZoom view = released_drag(400, 0.1f);
    EXPECT_FLOAT_EQ(PanZoom::speed_max, std::hypot(view.velocity().x, view.velocity().y));
}

TEST(PanZoom, a_frame_without_time_gives_no_endless_speed)
{
    PanZoom view(origin, playfield);
    pinch(view, 200);
    view.pointer_released(1);
    view.pointer_moved(0, {422, 344});
    view.update(0.0f);
    EXPECT_TRUE(std::isfinite(view.velocity().x));
    EXPECT_TRUE(std::isfinite(view.view().x));
    view.update(0.1f);
    EXPECT_FLOAT_EQ(90.0f, view.velocity().x) << "the movement counts in the next timed frame";
}

TEST(PanZoom, a_press_pauses_the_glide_and_a_still_release_resumes_it)
{
    PanZoom view = released_drag(10, 0.1f);
    view.update(0.1f);
    const PointF speed = view.velocity();
    view.pointer_pressed(0, {600, 300});
    const float held_at = view.view().x;
    view.update(0.1f);
    view.update(0.1f);
    EXPECT_FLOAT_EQ(held_at, view.view().x) << "nothing glides while a pointer is down";
    view.pointer_released(0);
    EXPECT_FLOAT_EQ(speed.x, view.velocity().x);
    view.update(0.1f);
    EXPECT_GT(view.view().x, held_at) << "the old glide goes on";
}

TEST(PanZoom, a_third_pointer_or_an_unknown_release_changes_nothing)
{
    PanZoom view(origin, playfield);
    view.pointer_pressed(0, {100, 100});
    view.pointer_pressed(1, {200, 100});
    view.pointer_pressed(2, {300, 100});
    EXPECT_EQ(2, view.pointers_down());
    view.pointer_released(5);
    EXPECT_EQ(2, view.pointers_down());
    view.pointer_moved(5, {900, 900});
    EXPECT_EQ(ViewRect{}, view.view());
}

} // namespace
