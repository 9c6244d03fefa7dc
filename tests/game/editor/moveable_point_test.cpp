// The editor's drag handles on a level without windows or planes, where a position's
// point is its scene point: the place's point keeps its distance to the cursor, an edge
// middle slides its edge, and a corner waits for a clear movement before it stretches
// the edge it follows.
#include "game/editor/moveable_point.h"
#include "game/logic/game/game.h"
#include "game/logic/level/place.h"

#include <gtest/gtest.h>

namespace {

namespace editor = korvo::game::editor;
namespace logic = korvo::game::logic;
using korvo::math::Point2F;

logic::Place place_at(Point2F point) { return logic::Place(7, logic::Position(0, -1, point, 100, true)); }

const logic::ObjBox& box_of(const logic::Place& place) { return place.m_obj_creation_data.positions.front().image_box; }

TEST(MoveablePoint, ThePlacesPointKeepsItsDistanceToTheCursor)
{
    logic::Game game;
    logic::Place place = place_at({100.f, 50.f});
    editor::MoveablePoint_Place handle(game, place, {104.f, 53.f});
    EXPECT_EQ(handle.grab_offset(), (Point2F{4.f, 3.f}));
    handle.move({150.f, 80.f});
    EXPECT_EQ(place.m_obj_creation_data.positions.front().point, (Point2F{146.f, 77.f}));
    handle.move({150.f, 80.f});
    EXPECT_EQ(place.m_obj_creation_data.positions.front().point, (Point2F{146.f, 77.f}));
}

TEST(MoveablePoint, AnEdgeMiddleSlidesItsEdgeAlongItself)
{
    logic::Game game;
    logic::Place place = place_at({0.f, 0.f});
    const logic::ObjBox before = box_of(place);
    // Handle 4 lies between corners 0 and 1.
    const Point2F middle =
        editor::MoveablePoint_TextureCorner::handle_offset(place.m_obj_creation_data.positions.front(), 4);
    EXPECT_EQ(middle, (before.corner(0) + before.corner(1)) * 0.5f);
    editor::MoveablePoint_TextureCorner handle(game, place, 4, middle);
    const Point2F along = korvo::math::normalized(before.corner(1) - before.corner(0));
    handle.move(middle + along * 10.f + Point2F{along.y, -along.x} * 30.f);
    const logic::ObjBox& after = box_of(place);
    // Both corners moved by the movement's part along the edge; the others stayed.
    EXPECT_NEAR(after.corner(0).x, before.corner(0).x + along.x * 10.f, 1e-3f);
    EXPECT_NEAR(after.corner(0).y, before.corner(0).y + along.y * 10.f, 1e-3f);
    EXPECT_NEAR(after.corner(1).x, before.corner(1).x + along.x * 10.f, 1e-3f);
    EXPECT_NEAR(after.corner(1).y, before.corner(1).y + along.y * 10.f, 1e-3f);
    EXPECT_EQ(after.corner(2), before.corner(2));
    EXPECT_EQ(after.corner(3), before.corner(3));
}

TEST(MoveablePoint, ACornerChoosesItsEdgeByTheFirstClearMovement)
{
    logic::Game game;
    logic::Place place = place_at({0.f, 0.f});
    const logic::ObjBox before = box_of(place);
    const Point2F corner2 = before.corner(2);
    editor::MoveablePoint_TextureCorner handle(game, place, 2, corner2);
    // Away from corner 3, along the edge 2-3.
    const Point2F away_from_3 = korvo::math::normalized(before.corner(2) - before.corner(3));
    handle.move(corner2 + away_from_3 * 0.5f);
    EXPECT_EQ(handle.neighbour(), -1) << "half a pixel chooses nothing";
    EXPECT_EQ(box_of(place), before);
    handle.move(corner2 + away_from_3 * 2.5f);
    EXPECT_EQ(handle.neighbour(), 3);
    // The edge 2-3 grew by the movement at both ends; corners 0 and 1 stayed.
    const logic::ObjBox& after = box_of(place);
    EXPECT_NEAR(korvo::math::length(after.corner(2) - after.corner(3)),
                korvo::math::length(before.corner(2) - before.corner(3)) + 4.f, 1e-3f);
    EXPECT_EQ(after.corner(0), before.corner(0));
    EXPECT_EQ(after.corner(1), before.corner(1));
    // Once chosen, the neighbour stays for the drag, whatever the movement.
    handle.move(corner2 + away_from_3 * 2.5f + Point2F{0.f, 40.f});
    EXPECT_EQ(handle.neighbour(), 3);
}

} // namespace
