// Level points of a level with two locations and two planes: a point moved by its plane
// and its location, and where an image held at its anchor goes, mirrored or not.
#include "game/gui/level_points.h"

#include "game/logic/game/game.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/level/plane.h"
#include "game/logic/level/position.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;
using korvo::math::Point2F;

// Checks how a point of a plane becomes a point of the level, and where the top-left corner of an
// image held there lands. The fixture gives each test its own game, whose second window and second
// plane start away from the origin, so that a missed or doubled offset changes the result. The
// functions under test take that game by pointer together with a location and a plane index.
struct LevelPoints : ::testing::Test {
    logic::Game game;
    LevelPoints()
    {
        game.set_windows({logic::WindowBox({0.f, 0.f}, {512.f, 768.f}), logic::WindowBox({512.f, 10.f}, {512.f, 768.f})});
        game.planes().push_back(std::make_shared<logic::Plane>(Point2F(0, 0), Point2F(1024, 768)));
        // The positions (0, 0) and (-30, 5) are what moves a point; the sizes of planes and
        // windows do not enter the expected values.
        game.planes().push_back(std::make_shared<logic::Plane>(Point2F(-30, 5), Point2F(2048, 768)));
    }
};

TEST_F(LevelPoints, APointMovesByItsPlaneAndItsLocation)
{
    struct Case {
        const char* what;
        int location, plane;
        Point2F expected;
    };
    // The offsets of plane and window add up: on plane 1 of location 1, x is 100 - 30 + 512 = 582
    // and y is 50 + 5 + 10 = 65. An index outside its list adds nothing.
    const Case cases[] = {
        {"the first location, the still plane", 0, 0, {100, 50}},
        {"the scrolled plane", 0, 1, {70, 55}},
        {"the second location", 1, 1, {582, 65}},
        {"no plane: the point as it is", 1, -1, {612, 60}},
        {"a plane the level lacks", 0, 7, {100, 50}},
        {"a location the level lacks", 5, 0, {100, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::to_level_point(&game, c.location, c.plane, {100, 50}), c.expected) << c.what;
        const logic::Position placement(c.location, c.plane, {100, 50}, 0, true);
        EXPECT_EQ(gui::to_level_point_of(&game, placement), c.expected) << c.what;
    }
    EXPECT_EQ(gui::to_level_point(nullptr, 1, 1, {100, 50}), (Point2F{100, 50})) << "no level";
}

TEST_F(LevelPoints, AnImageIsHeldAtItsAnchorMirroredWithIt)
{
    struct Case {
        const char* what;
        bool mirror_x, mirror_y;
        Point2F extra;
        Point2F expected; // the image's top-left
    };
    // A 40 by 20 image held at (10, 4), placed at (100, 50) of the scrolled plane: (70, 55).
    const Case cases[] = {
        {"as it is", false, false, {}, {60, 51}},
        {"mirrored left to right", true, false, {}, {40, 51}},
        {"mirrored top to bottom", false, true, {}, {60, 39}},
        {"both", true, true, {}, {40, 39}},
        {"an extra offset", false, false, {3, -2}, {63, 49}},
    };
    // Mirroring an axis measures the anchor from the opposite edge: x goes from 70 - 10 = 60 to 70
    // - (40 - 10) = 40, and y from 55 - 4 = 51 to 55 - (20 - 4) = 39. The extra offset is simply
    // added: 60 + 3 and 51 - 2.
    for (const Case& c : cases) {
        logic::ObjBox box;
        box.mirror_x = c.mirror_x;
        box.mirror_y = c.mirror_y;
        const logic::Position placement(0, 1, {100, 50}, 0, true);
        EXPECT_EQ(gui::object_image_pos(&game, placement, box, 40, 20, {10, 4}, c.extra), c.expected) << c.what;
    }
}

} // namespace
