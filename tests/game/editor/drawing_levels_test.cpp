// The drawing levels the editor moves positions between: a raise lands directly above
// the lowest overlapping position above, a lower directly below the highest overlapping
// one below, the rest of the plane makes room, and a position with no neighbour on that
// side, or above the objects' range, stays.
#include "game/editor/drawing_levels.h"

#include "base/log_capture.h"
#include "game/logic/level/position.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

namespace levels = korvo::game::editor::levels_drawing;
namespace scene_levels = korvo::game::scene::levels_drawing;
namespace logic = korvo::game::logic;
using korvo::math::RectF;

TEST(DrawingLevels, ShapesOverlapOnlyWhenTheyShareAnInnerPoint)
{
    const RectF box{10.f, 10.f, 20.f, 20.f};
    struct OverlapCase {
        const char* what;
        RectF other;
        bool overlaps;
    };
    const OverlapCase cases[] = {
        {"crossing a corner", {15.f, 15.f, 25.f, 25.f}, true},
        {"inside", {12.f, 12.f, 13.f, 13.f}, true},
        {"around", {0.f, 0.f, 30.f, 30.f}, true},
        {"touching the right edge", {20.f, 10.f, 30.f, 20.f}, false},
        {"touching the left edge", {0.f, 10.f, 10.f, 20.f}, false},
        {"touching the bottom edge", {10.f, 20.f, 20.f, 30.f}, false},
        {"touching the top edge", {10.f, 0.f, 20.f, 10.f}, false},
        {"apart", {40.f, 40.f, 50.f, 50.f}, false},
        // What a missing shape gives: it meets nothing in a scene of positive points.
        {"the zero rectangle", {}, false},
    };
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(levels::rects_overlap(box, c.other), c.overlaps);
        EXPECT_EQ(levels::rects_overlap(c.other, box), c.overlaps) << "either way round";
    }
}

// A plane of positions at the given levels; `overlapping` names the indices whose shapes
// overlap the moved position's.
struct Plane {
    explicit Plane(std::vector<std::int32_t> levels)
    {
        for (std::int32_t level : levels)
            positions.emplace_back(0, 0, korvo::math::Point2F{}, level, true);
    }
    levels::PositionSet overlapping(std::set<std::size_t> indices)
    {
        return [this, indices](const levels::PositionVisitor& visit) {
            for (std::size_t i : indices)
                visit(positions[i]);
        };
    }
    levels::PositionSet all()
    {
        return [this](const levels::PositionVisitor& visit) {
            for (logic::Position& p : positions)
                visit(p);
        };
    }
    std::vector<std::int32_t> levels() const
    {
        std::vector<std::int32_t> result;
        for (const logic::Position& p : positions)
            result.push_back(p.level());
        return result;
    }
    std::vector<logic::Position> positions;
};

TEST(DrawingLevels, ARaiseOrLowerStepsOverTheNearestOverlappingNeighbour)
{
    struct StepCase {
        const char* what;
        std::vector<std::int32_t> levels; // the plane; position 0 is the one moved
        std::set<std::size_t> overlapping;
        bool up;
        bool moved;
        std::vector<std::int32_t> after;
    };
    const StepCase cases[] = {
        // 5 and 9 overlap; 12 and 3 lie elsewhere on the plane.
        {"raising 5 over 9 lifts what is above 9", {5, 9, 12, 3}, {1}, true, true, {10, 9, 13, 3}},
        {"lowering 9 under 5 lifts 5 and what is above it", {9, 5, 12, 3}, {1}, false, true, {5, 6, 13, 3}},
        {"the nearest neighbour above is the one stepped over", {5, 30, 9}, {1, 2}, true, true, {10, 31, 9}},
        {"the nearest neighbour below is the one stepped under", {30, 5, 9}, {1, 2}, false, true, {9, 5, 10}},
        {"the topmost of a stack stays", {9, 5, 12}, {1}, true, false, {9, 5, 12}},
        {"the bottom of a stack stays", {5, 9, 1}, {1}, false, false, {5, 9, 1}},
        {"a position overlapping nothing stays", {5, 9}, {}, true, false, {5, 9}},
        {"an equal level is no neighbour", {5, 5}, {1}, true, false, {5, 5}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        Plane plane(c.levels);
        // The moved position is also on the plane, as it is in the editor.
        const levels::PositionSet overlapping = plane.overlapping(c.overlapping);
        const bool moved = c.up ? levels::raise_position_level(plane.positions[0], overlapping, plane.all())
                                : levels::lower_position_level(plane.positions[0], overlapping, plane.all());
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(plane.levels(), c.after);
    }
}

TEST(DrawingLevels, APositionAboveTheObjectsRangeStaysAndIsLogged)
{
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "raise" : "lower");
        korvo::test::LogCapture log;
        Plane plane({scene_levels::caustic_lighting, 5, 600000000});
        const bool moved = up ? levels::raise_position_level(plane.positions[0], plane.overlapping({1, 2}), plane.all())
                              : levels::lower_position_level(plane.positions[0], plane.overlapping({1, 2}), plane.all());
        EXPECT_FALSE(moved);
        EXPECT_EQ(plane.levels(), (std::vector<std::int32_t>{scene_levels::caustic_lighting, 5, 600000000}));
        EXPECT_NE(log.text().find("position.level() <= levels_drawing::obj_max"), std::string::npos);
    }
}

TEST(DrawingLevels, TheLevelKindAndThePlaneCounter)
{
    EXPECT_EQ(levels::level_kind_of(scene_levels::caustic_lighting), levels::caustic_lighting_kind);
    EXPECT_EQ(levels::level_kind_of(scene_levels::caustic_lighting + 1), levels::game_objs);
    EXPECT_EQ(levels::level_kind_of(scene_levels::obj_max), levels::game_objs);
    EXPECT_EQ(levels::planes_info_text(0, 3), L"Plane: 1 of 3");
    EXPECT_EQ(levels::planes_info_text(11, 12), L"Plane: 12 of 12");
}

} // namespace
