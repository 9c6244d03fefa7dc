// The tip's loupe on the GL device: the scene around the object is taken into a render
// target and the lens shows it enlarged, centred on the object, the right way round.
#include "game/scene/stars/tip_loupe.h"

#include "a3d_source.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/tip_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace korvo::test;

struct PaintedScene : scene::TipLoupeHost {
    // Left of x = 70 red, right of it blue, with a green stripe at x = 72 and 73.
    void draw_scene(fw::Graphics& g) override
    {
        g.SetColor(fw::Color(255, 0, 0, 255));
        g.FillRect(0, 0, 70, H);
        g.SetColor(fw::Color(0, 0, 255, 255));
        g.FillRect(70, 0, W - 70, H);
        g.SetColor(fw::Color(0, 255, 0, 255));
        g.FillRect(72, 0, 2, H);
    }
    bool enable_click_on_objs() const override { return true; }
    void set_enable_click_on_objs(bool) override {}
    korvo::game::gui::CursorManager* cursor_manager() const override { return nullptr; }
};

class TipLoupeGl : public GlRendererTest {
protected:
    ObjectImages images;
    VisibleThreshold threshold{128u};
};

std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xFFFFFFu; }

TEST_F(TipLoupeGl, TheLensShowsTheSceneAroundTheObjectTwiceAsLarge)
{
    SceneDesktop desktop;
    const auto renderer =
        show_object(desktop, images, "key", image_of(20, 10, [](int, int) { return 0xFFFFFFFFu; }), {60, 50}).renderer;

    // A 64-pixel lens over a 32-pixel fragment: twice the scene's size.
    std::string error;
    auto animation = korvo::tools::animation_from_source(
        R"(<animation><object name="lens" texture="PRINTSCREEN" width="64" height="64">)"
        R"(<position time="0" x="0" y="0"/><position time="5" x="0" y="0"/></object></animation>)",
        error);
    ASSERT_TRUE(animation) << error;
    scene::TipLoupeSettings settings;
    settings.fragment_size = {32, 32};
    auto host = std::make_shared<PaintedScene>();
    scene::TipLoupeRenderer loupe(desktop, host, renderer, animation, settings);
    ASSERT_FALSE(loupe.expired());
    ASSERT_TRUE(dynamic_cast<fw::RTImage*>(loupe.fragment().get())) << "the device's render target";
    loupe.update(0.1f);

    const std::uint32_t background = 0xFF000000u;
    const std::vector<std::uint32_t> frame = draw_frame(background, [&](fw::Graphics& g) { loupe.draw(g); });
    const auto at = [&](int x, int y) { return rgb(frame[std::size_t(y) * W + std::size_t(x)]); };
    // The object's middle is (70, 55); the lens spans 38..101 across and 23..86 down.
    struct Probe {
        const char* name;
        int x, y;
        std::uint32_t colour;
    };
    const Probe probes[] = {
        {"outside the lens", 20, 10, 0x000000u},
        {"left inside the lens: the scene left of the middle", 46, 55, 0xFF0000u},
        {"right inside the lens", 96, 55, 0x0000FFu},
        {"the stripe 2 px right of the middle lands 4 px right", 75, 55, 0x00FF00u},
        {"where the stripe lies in the scene, the lens shows what is left of it", 72, 55, 0x0000FFu},
        {"the lens reaches up", 60, 27, 0xFF0000u},
        {"and down", 84, 82, 0x0000FFu},
        {"below the lens", 70, 100, 0x000000u},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(at(p.x, p.y), p.colour) << std::hex << at(p.x, p.y);
    }
}

} // namespace
