// The level's view given a stand-in for the desktop: the mouse comes in screen
// coordinates and reaches the scene through the desktop's place and the view, and the
// camera's scrolling moves the host's planes only while the level runs.
#include "game/level/desktop/desktop_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace level = korvo::game::level;
using korvo::math::Point2;

namespace {

struct FakeDesktop : level::DesktopViewHost {
    Point2<int> view_origin() const override { return origin; }
    void move_planes(float dx) override { moves.push_back(dx); }
    level::ScrollArea scroll_area() const override { return {0, 0, 1024, 688}; }

    Point2<int> origin{0, 0};
    std::vector<float> moves;
};

TEST(DesktopView, TheMouseReachesTheSceneThroughTheDesktopsPlaceAndTheView)
{
    struct Case {
        const char* name;
        Point2<int> origin;
        Point2<int> mouse;
        level::ViewRect view;
        Point2<int> desktop;
        Point2<int> scene;
    };
    const std::vector<Case> cases = {
        {"as it is", {0, 0}, {100, 50}, {}, {100, 50}, {100, 50}},
        {"desktop moved", {10, 20}, {110, 70}, {}, {100, 50}, {100, 50}},
        {"panned and zoomed", {0, 0}, {100, 50}, {-100.f, 0.f, 2.f, 2.f}, {100, 50}, {100, 25}},
        {"half a pixel rounds away from zero", {0, 0}, {3, -3}, {0.f, 0.f, 2.f, 2.f}, {3, -3}, {2, -2}},
        {"left of the desktop", {50, 0}, {20, 0}, {}, {-30, 0}, {-30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktop desktop;
        desktop.origin = c.origin;
        level::DesktopView view(desktop);
        view.set_view(c.view);
        view.set_mouse_source([&c] { return c.mouse; });
        view.update_mouse_from_source();
        EXPECT_EQ(c.desktop, view.mouse_pos());
        EXPECT_EQ(c.scene, view.cursor_pos());
    }
}

TEST(DesktopView, TheCameraScrollsTheHostsPlanesOnlyWhileTheLevelRuns)
{
    FakeDesktop desktop;
    level::DesktopView view(desktop);
    view.set_mouse_source([] { return Point2<int>{512, 300}; }); // away from the edge zones
    view.start();

    view.set_left_key(true);
    view.update_scroll(true, 0.1f);
    ASSERT_EQ(1u, desktop.moves.size());
    EXPECT_LT(desktop.moves[0], 0.f);

    view.update_scroll(false, 0.1f); // paused: the key is let go
    EXPECT_FALSE(view.scroll_left_key());
    view.update_scroll(true, 0.1f);
    EXPECT_EQ(1u, desktop.moves.size());

    view.set_right_key(true);
    view.start(); // a level set up anew holds no key
    view.update_scroll(true, 0.1f);
    EXPECT_EQ(1u, desktop.moves.size());
}

} // namespace
