// The level's cursor through pan and zoom, its smoothed speed, and the camera's
// scrolling by itself, by the arrow keys and by the edge zones.
#include "game/level/view/cursor_scroll.h"

#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using korvo::game::level::CameraScroll;
using korvo::game::level::CursorSpeed;
using korvo::game::level::ScrollArea;
using korvo::game::level::ViewRect;
using korvo::math::Point2;

// The mapping is (screen - view offset) / zoom, and a default view changes nothing. For the second
// row (0 - 5) / 2 = -2.5 becomes -3 and 5 / 2 = 2.5 becomes 3; a plain cast to int would give -2
// and 2. In the last row (100 + 512) / 2 = 306.
TEST(CursorMapping, goes_through_the_view_and_rounds_half_away_from_zero)
{
    struct Row {
        Point2<int> screen;
        ViewRect view;
        Point2<int> scene;
    };
    const Row rows[] = {
        {{300, 200}, {}, {300, 200}},
        {{0, 5}, {5.0f, 0.0f, 2.0f, 2.0f}, {-3, 3}},   // -2.5 and 2.5
        {{1, 4}, {0.0f, 0.0f, 2.0f, 2.0f}, {1, 2}},    // 0.5 and 2
        {{100, 100}, {-512.0f, -344.0f, 2.0f, 2.0f}, {306, 222}},
    };
    for (const Row& row : rows) {
        const Point2<int> scene = korvo::game::level::scene_pixel(row.screen, row.view);
        EXPECT_EQ(row.scene.x, scene.x) << row.screen.x;
        EXPECT_EQ(row.scene.y, scene.y) << row.screen.y;
    }
}

TEST(CursorSpeed, is_a_mean_weighted_by_frame_time)
{
    CursorSpeed speed;
    // update() takes a position, not a movement, and the first one is measured from (0, 0). The
    // new speed is (dt * current + old) / (dt + 1), here 50 / 1.5, about 33.3.
    speed.update({30, 40}, 0.5f); // 50 pixels in 0.5 s: 100 per second
    EXPECT_FLOAT_EQ((0.5f * 100.0f + 0.0f) / 1.5f, speed.speed());
    const float moving = speed.speed();
    speed.update({30, 40}, 0.25f);
    EXPECT_FLOAT_EQ(moving / 1.25f, speed.speed()) << "a still cursor decays by 1 / (dt + 1)";
    const float still = speed.speed();
    speed.update({30, 40}, 0.0f);
    EXPECT_FLOAT_EQ(still, speed.speed()) << "no time and no movement change nothing";
}

TEST(CursorSpeed, a_movement_in_no_time_counts_as_a_hundredth_of_a_second)
{
    CursorSpeed speed;
    korvo::test::LogCapture log;
    // Five pixels in no time would divide by zero; with 0.01 s in its place the current speed is
    // 500. The case is also logged, hence the capture made beforehand.
    speed.update({3, 4}, 0.0f);
    EXPECT_FLOAT_EQ((0.01f * 500.0f) / 1.01f, speed.speed());
    EXPECT_NE(std::string::npos, log.text().find("cursor_path == 0 || cursor_path_dt != 0"));
}

struct Scrolls {
    // The camera moves at 100 pixels per second and its edge zones are 200 pixels wide. The
    // callback writes to this object's steps, so a Scrolls must not be copied or moved.
    CameraScroll camera{{100.0f, 200}, [this](float dx) { steps.push_back(dx); }};
    std::vector<float> steps;
    float total() const
    {
        float sum = 0;
        for (float s : steps)
            sum += s;
        return sum;
    }
};

const ScrollArea playfield{0, 0, 1024, 688};

TEST(CameraScroll, reaches_a_tips_target_with_one_last_partial_step)
{
    // A frame of 0.125 s covers 12.5 pixels. Three of them leave 7.5 of the 45, which the fourth
    // takes without overshooting. The cursor at x = 0 would add its own steps if the edge zone
    // weren't held back meanwhile.
    Scrolls s;
    s.camera.scroll_by(-45.0f);
    for (int frame = 0; frame < 3; ++frame)
        s.camera.update(true, 0.125f, {0, 300}, playfield); // the cursor in the left zone waits
    EXPECT_TRUE(s.camera.scrolling_by_itself());
    s.camera.update(true, 0.125f, {0, 300}, playfield);
    EXPECT_FALSE(s.camera.scrolling_by_itself());
    EXPECT_EQ((std::vector<float>{-12.5f, -12.5f, -12.5f, -7.5f}), s.steps);
}

TEST(CameraScroll, scrolls_by_keys_and_edge_zones)
{
    struct Row {
        const char* what;
        bool left_key, right_key;
        Point2<int> cursor;
        float total;
    };
    // A frame of 0.1 s gives 10 pixels. The left zone ends before x = 200 and the right one starts
    // at 1024 - 200 = 824. Totals are compared, so opposite directions may cancel with or without
    // calls.
    const Row rows[] = {
        {"middle", false, false, {512, 300}, 0.0f},
        {"left zone", false, false, {199, 300}, -10.0f},
        {"just right of the left zone", false, false, {200, 300}, 0.0f},
        {"right zone", false, false, {824, 300}, 10.0f},
        {"just left of the right zone", false, false, {823, 300}, 0.0f},
        {"right zone below the playfield", false, false, {1000, 700}, 0.0f},
        {"left arrow", true, false, {512, 300}, -10.0f},
        {"both arrows cancel", true, true, {512, 300}, 0.0f},
        {"left zone and right arrow cancel", false, true, {10, 300}, 0.0f},
    };
    for (const Row& row : rows) {
        Scrolls s;
        s.camera.set_left_key(row.left_key);
        s.camera.set_right_key(row.right_key);
        s.camera.update(true, 0.1f, row.cursor, playfield);
        EXPECT_FLOAT_EQ(row.total, s.total()) << row.what;
    }
}

TEST(CameraScroll, an_inactive_frame_lets_go_of_the_keys)
{
    Scrolls s;
    s.camera.set_left_key(true);
    // Both the held key and the cursor in the left zone ask for scrolling, yet nothing moves. The
    // key is also forgotten, so it can't go on scrolling once the level is active again.
    s.camera.update(false, 0.1f, {10, 300}, playfield);
    EXPECT_TRUE(s.steps.empty());
    EXPECT_FALSE(s.camera.left_key());
}

} // namespace
