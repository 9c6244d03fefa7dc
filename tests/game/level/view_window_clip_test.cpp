// A level of two windows (the differences mode's two pictures, side by side) draws each
// object only inside its own window, so both pictures show whole; a level of one window
// draws as it always did.
#include "desktop_fixture.h"

#include "framework/graphics.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/kinds.h"
#include "game/scene/renderers.h"
#include "imaging/images/memory_image.h"

#include <memory>
#include <vector>

namespace {

using namespace korvo::test;

// An object of one window whose drawing covers the whole desktop in one colour.
struct CoveringRenderer : scene::BasicGameRenderer {
    CoveringRenderer(scene::GameInterface& desktop, std::shared_ptr<logic::Obj> of, fw::Color colour, int level)
        : BasicGameRenderer(desktop, 0, level), m_obj(std::move(of)), m_colour(colour)
    {
    }
    bool expired() const override { return false; }
    std::weak_ptr<logic::Obj> obj() const override { return m_obj; }
    void draw(fw::Graphics& g) override
    {
        g.SetColor(m_colour);
        g.FillRect(0, 0, 1024, 768);
    }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    std::shared_ptr<logic::Obj> m_obj;
    fw::Color m_colour;
};

std::shared_ptr<logic::StaticObj> obj_in_window(int window)
{
    auto obj = std::make_shared<logic::StaticObj>();
    logic::ObjPlaceData place;
    place.positions.push_back(logic::Position(window, 0, {10.f, 10.f}, 1, true));
    obj->set_from_place_data(place, nullptr);
    return obj;
}

class WindowClip : public LevelDesktop {};

TEST_F(WindowClip, EachObjectDrawsOnlyInsideItsWindowWhenTheLevelHasTwo)
{
    const fw::Color left(200, 0, 0), right(0, 0, 200), beside(0, 200, 0);
    struct Case {
        const char* what;
        logic::WindowBoxes windows;
        // What shows at x 100, 700 and 1000 of row 300.
        fw::Color at_100, at_700, at_1000;
    };
    const std::vector<Case> cases = {
        {"two halves side by side",
         {logic::WindowBox({0, 0}, {512, 768}), logic::WindowBox({512, 0}, {512, 768})},
         left,
         right,
         right},
        {"a narrower second window leaves the rest to the renderers of no object",
         {logic::WindowBox({0, 0}, {512, 768}), logic::WindowBox({600, 0}, {200, 768})},
         left,
         right,
         beside},
        {"one window: nothing is cut, the last drawn covers everything",
         {logic::WindowBox({0, 0}, {1024, 768})},
         right,
         right,
         right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        desktop->game().set_windows(c.windows);
        // Drawn in this order: a backdrop of no object, then window 0's and window 1's
        // objects (levels 1 and 2).
        desktop->add_renderer(std::make_shared<CoveringRenderer>(desktop->scene(), nullptr, beside, 0));
        desktop->add_renderer(std::make_shared<CoveringRenderer>(desktop->scene(), obj_in_window(0), left, 1));
        desktop->add_renderer(std::make_shared<CoveringRenderer>(desktop->scene(), obj_in_window(1), right, 2));
        fw::MemoryImage target(1024, 768);
        {
            fw::Graphics g(&target);
            desktop->draw_renderers(g);
            EXPECT_EQ(0, g.clip.x) << "the clip comes back";
            EXPECT_EQ(1024, g.clip.width) << "the clip comes back";
        }
        EXPECT_EQ(c.at_100.ToInt(), target.GetPixel(100, 300) | 0xFF000000u);
        EXPECT_EQ(c.at_700.ToInt(), target.GetPixel(700, 300) | 0xFF000000u);
        EXPECT_EQ(c.at_1000.ToInt(), target.GetPixel(1000, 300) | 0xFF000000u);
        if (c.windows.size() == 2) {
            EXPECT_EQ(left.ToInt(), target.GetPixel(511, 10) | 0xFF000000u) << "the left picture's last column";
            EXPECT_EQ(right.ToInt(), target.GetPixel(c.windows[1].position().x, 10) | 0xFF000000u)
                << "the right picture's first column";
        }
    }
}

} // namespace
