// The mirror cursor of the differences mode: the cursor's place in one picture shown in
// the other, only with exactly two pictures and only while clicks reach the level; and
// the upper control that draws above its parent.
#include "game/level/view/mirror_cursor.h"

#include "framework/graphics.h"
#include "game/logic/game/game.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using korvo::game::level::MirrorCursor;
using korvo::math::Point2;
namespace logic = korvo::game::logic;

// By default it answers so that a mirrored cursor may be drawn: the differences mode, two boxes,
// no editor, clicks reaching the objects and the level's screen on top. A test therefore changes
// only the answer it is about.
struct FakeLevel : MirrorCursor::Source {
    int play_mode() const override { return mode; }
    const logic::WindowBoxes& picture_boxes() const override { return boxes; }
    bool editor() const override { return in_editor; }
    bool clicks_reach_objs() const override { return clicks; }
    bool screen_on_top() const override { return on_top; }
    Point2<float> cursor() const override { return at; }
    // Records the point and ignores the Graphics, so the tests can use a 4 x 4 target although the
    // points lie far outside it. The size of the list is the number of draw calls.
    void draw_cursor(fw::Graphics&, const Point2<int>& p) override { drawn.push_back(p); }

    int mode = logic::Game::search_differences;
    // The boxes are equal in size and differ only in x, so mirroring shifts a point by 500 pixels
    // to one side and keeps its y.
    logic::WindowBoxes boxes{logic::WindowBox({10, 20}, {400, 300}), logic::WindowBox({510, 20}, {400, 300})};
    bool in_editor = false, clicks = true, on_top = true;
    Point2<float> at{0, 0};
    std::vector<Point2<int>> drawn;
};

TEST(MirrorCursor, maps_a_place_in_one_picture_to_the_other)
{
    struct Row {
        Point2<float> cursor;
        bool active;
        Point2<float> mirrored;
    };
    const Row rows[] = {
        {{40, 60}, true, {540, 60}},    // 30 right and 40 below the left picture's origin
        {{540, 60}, true, {40, 60}},    // and back
        {{10, 20}, true, {510, 20}},    // the corner belongs to the picture
        {{450, 60}, false, {0, 0}},     // between the pictures
        {{40, 400}, false, {0, 0}},     // below them
    };
    for (const Row& row : rows) {
        FakeLevel level;
        level.at = row.cursor;
        MirrorCursor mirror(level);
        EXPECT_EQ(row.active, mirror.is_active()) << row.cursor.x << "," << row.cursor.y;
        EXPECT_EQ(row.mirrored, mirror.mirrored_point()) << row.cursor.x << "," << row.cursor.y;
    }
}

TEST(MirrorCursor, stays_inactive_unless_there_are_exactly_two_pictures)
{
    for (std::size_t count : {0u, 1u, 3u}) {
        FakeLevel level;
        // For 0 and 1 the list is cut and the given box goes unused; for 3 a copy of the first box
        // is appended. The cursor at (40, 60) is inside the first box, so with one or three
        // pictures it is the count that must make the mirror inactive.
        level.boxes.resize(count, logic::WindowBox({10, 20}, {400, 300}));
        level.at = {40, 60};
        MirrorCursor mirror(level);
        fw::MemoryImage target(4, 4);
        fw::Graphics graphics(&target);
        EXPECT_FALSE(mirror.is_active()) << count;
        EXPECT_EQ((Point2<float>{0, 0}), mirror.mirrored_point()) << count;
        mirror.draw(graphics);
        EXPECT_TRUE(level.drawn.empty()) << count;
    }
}

TEST(MirrorCursor, draws_the_second_cursor_only_when_the_level_lets_it)
{
    struct Row {
        const char* what;
        void (*change)(FakeLevel&);
        bool drawn;
    };
    const Row rows[] = {
        {"playing the differences", [](FakeLevel&) {}, true},
        {"another play mode", [](FakeLevel& l) { l.mode = logic::Game::by_title; }, false},
        {"in the editor", [](FakeLevel& l) { l.in_editor = true; }, false},
        {"clicks blocked", [](FakeLevel& l) { l.clicks = false; }, false},
        {"a screen on top", [](FakeLevel& l) { l.on_top = false; }, false},
        {"outside the pictures", [](FakeLevel& l) { l.at = {450, 60}; }, false},
    };
    for (const Row& row : rows) {
        FakeLevel level;
        // Mirrored, x is 540.7: rounding would give 541, truncation gives 540. The place is set
        // before the row's change runs, so that the last row can move it out of the pictures.
        level.at = {40.7f, 60.2f};
        row.change(level);
        MirrorCursor mirror(level);
        fw::MemoryImage target(4, 4);
        fw::Graphics graphics(&target);
        mirror.draw(graphics);
        // An ASSERT, since a wrong count must end the test before drawn[0] is read from an empty
        // list.
        ASSERT_EQ(row.drawn ? 1u : 0u, level.drawn.size()) << row.what;
        if (row.drawn) {
            EXPECT_EQ((Point2<int>{540, 60}), level.drawn[0]) << "truncated toward zero";
        }
    }
}

} // namespace
