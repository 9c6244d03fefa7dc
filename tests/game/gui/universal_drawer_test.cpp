// The universal drawer: which visual a path gives, how it draws and plays; and the
// visibility of a pixel of normal, additive and scene-animation drawables through the
// CPU drawing path.
#include "game/gui/universal_drawer.h"

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/gui/pixel_visibility.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <set>

namespace gui = korvo::game::gui;
namespace a3d = korvo::engine::a3d;
using korvo::math::Point2F;

namespace {

// Draws small generated images and scene animations into memory and reads single pixels back, so
// no files or window are needed. Images of one colour and a square scene object are the raw
// material; the Media fixture serves them by path through the loaders of ImagesCache, from which
// UniversalDrawer takes its visual. The pixel visibility tests skip the cache and build their
// drawables directly. The loaders are static, so the fixture must remove them after each test.
int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search goes on after the end of each match, so overlapping ones count once. The part
    // must not be empty, or the position would never advance.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

std::shared_ptr<fw::MemoryImage> plain(int w, int h, std::uint32_t argb)
{
    // A new image on each call, so a caller may change its pixels or its grid without touching
    // another's.
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// A square object of the texture "t" at the scene's origin.
std::shared_ptr<a3d::Animation> square_animation(std::uint32_t argb, bool additive, float seconds = 0)
{
    // The tag is left open so that the draw mode can still be added as an attribute.
    std::string xml = R"(<animation><object name="q" texture="t" width="16" height="16")";
    if (additive)
        xml += R"( draw_mode="1")";
    // Two keys at the same place give the animation a length without moving it; with seconds at 0
    // the object is closed without keys.
    xml += seconds > 0 ? "><position time=\"0\" x=\"0\" y=\"0\"/><position time=\"" + std::to_string(seconds)
                             + "\" x=\"0\" y=\"0\"/></object></animation>"
                       : "/></animation>";
    std::string error;
    auto animation = korvo::tools::animation_from_source(xml, error);
    EXPECT_TRUE(animation) << error;
    // The expectation above reports a failure but does not leave the function, so a null animation
    // must be kept from the loop and is returned as it is.
    if (animation)
        for (const a3d::ObjectPtr& o : animation->objects())
            o->material().diffuse_map().set_texture("t", plain(16, 16, argb));
    return animation;
}

// Media by path for one test: "still" and "both" are images, "moving" and "both" animations.
struct Media : ::testing::Test {
    // The loaders look these sets up at the time of the call, so a test can change them after the
    // fixture is built.
    std::set<std::string> images{"still", "both"};
    std::set<std::string> animations{"moving", "both"};
    Media()
    {
        // The loader captures the fixture itself and is stored beyond it, which ties it to the
        // destructor below.
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) -> gui::ImagesCache::ImagePtr {
            return images.count(path) ? plain(8, 4, 0xFFFF0000u) : nullptr;
        });
        gui::ImagesCache::set_animation_loader([this](const std::string& path) -> gui::ImagesCache::AnimationPtr {
            return animations.count(path) ? square_animation(0xFF00FF00u, false, 2) : nullptr;
        });
    }
    // Left in place, the loaders would be called with a pointer to a destroyed fixture in a later
    // test.
    ~Media() override
    {
        gui::ImagesCache::set_image_loader(nullptr);
        gui::ImagesCache::set_animation_loader(nullptr);
    }
    gui::ImagesCache cache;
};

TEST_F(Media, APathGivesItsImageElseItsAnimation)
{
    struct Case {
        const char* path;
        bool image, animation, loaded;
    };
    const Case cases[] = {
        {"still", true, false, true},
        {"both", true, false, true},
        {"moving", false, true, true},
        {"none", false, false, false},
    };
    gui::UniversalDrawer drawer;
    // One drawer goes through the whole table, so a load must also drop what the previous one
    // left: after "both" the image has to be gone for "moving", and after "moving" nothing may
    // remain for "none".
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        EXPECT_EQ(c.loaded, drawer.load(c.path, &cache, true)) << c.path;
        EXPECT_EQ(c.image, drawer.image() != nullptr) << c.path;
        EXPECT_EQ(c.animation, drawer.animation() != nullptr) << c.path;
        // A failed load that is required names its path in the log exactly once, and a successful
        // one does not.
        EXPECT_EQ(c.loaded ? 0 : 1,
                  count_of(log.text(), std::string("по пути = \"") + c.path + "\""))
            << c.path;
    }
    // This capture runs to the end of the test. The total of one message is therefore checked
    // before the parameters for the animation add theirs.
    korvo::test::LogCapture log;
    drawer.load("none", &cache, false);
    drawer.set_animation_params({});
    EXPECT_EQ(1, count_of(log.text(), "EXPECT: UniversalDrawer::set_animation_params: нет ни m_a3d, ни m_image"));
    EXPECT_EQ(1, count_of(log.text(), "EXPECT:")) << "not required: the failed load is silent";

    ASSERT_TRUE(drawer.load("moving", &cache, true));
    // A scene animation has its own length and no rows, so each of the three parameters is
    // reported and the duration stays at 2 seconds instead of 1.5.
    drawer.set_animation_params({1.5f, 2, true});
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "cycle_time for a3d"));
    EXPECT_EQ(1, count_of(text, "num_rows for a3d"));
    EXPECT_EQ(1, count_of(text, "looped for a3d"));
    EXPECT_EQ(2.f, drawer.duration());
    drawer.update(0.5f);
    EXPECT_EQ(0.5f, drawer.time());
    // Nobody called play(): the loaded animation runs by itself.
    EXPECT_TRUE(drawer.is_playing());
    // Stopping rewinds to 0 and hides the drawer, so the update after it has no effect until it is
    // played again.
    drawer.stop();
    EXPECT_EQ(0.f, drawer.time());
    EXPECT_FALSE(drawer.is_playing());
    drawer.update(0.5f);
    EXPECT_EQ(0.f, drawer.time()) << "a hidden drawer is not advanced";
}

TEST_F(Media, AStillImageDrawsWithItsColourAndLeavesTheContextsAsItWas)
{
    gui::UniversalDrawer drawer;
    ASSERT_TRUE(drawer.load("still", &cache, true));
    EXPECT_TRUE(drawer.is_looped()) << "a still image shows for ever";
    EXPECT_EQ(korvo::math::RectF(0, 0, 8, 4), drawer.bounds());
    struct Case {
        fw::Color colour;
        Point2F at;
        int red; // drawn over opaque black; -1: somewhere near
    };
    // At (10, 20) the image covers x from 10 to 17 and y from 20 to 23. Its red of 255 with alpha
    // 128 over black gives 255 * 128 / 255 = 128, and a colour without red gives 0. At 10.5 the
    // exact value depends on the sampling, so just some red is asked for.
    const Case cases[] = {
        {{255, 255, 255, 255}, {10, 20}, 255},
        {{255, 255, 255, 128}, {10, 20}, 128},
        {{0, 255, 255, 255}, {10, 20}, 0},
        {{255, 255, 255, 255}, {10.5f, 20}, -1},
    };
    for (const Case& c : cases) {
        fw::MemoryImage target(32, 32);
        target.Fill(0xFF000000u);
        fw::Graphics g(&target);
        // Unusual settings on purpose: the drawer has to use its own colour and mode for the
        // drawing and then hand these back unchanged.
        g.SetColor(fw::Color(1, 2, 3, 4));
        g.SetColorizeImages(false);
        g.SetDrawMode(fw::DRAWMODE_MULTIPLY);
        drawer.set_color(c.colour);
        drawer.set_draw_mode(fw::DRAWMODE_NORMAL);
        drawer.set_pos(c.at);
        drawer.draw(g);
        EXPECT_EQ(fw::Color(1, 2, 3, 4), g.GetColor());
        EXPECT_FALSE(g.GetColorizeImages());
        EXPECT_EQ(fw::DRAWMODE_MULTIPLY, g.GetDrawMode());
        // Pixel (12, 22) lies inside the image in each case and (9, 22) just left of it. The shift
        // binds tighter than the mask, so this takes bits 16 to 23, the red.
        const int red = int(target.GetPixel(12, 22) >> 16 & 255);
        if (c.red >= 0)
            EXPECT_NEAR(c.red, red, 1) << c.colour.m_red << "," << c.colour.m_alpha;
        else
            EXPECT_GT(red, 0) << "drawn at the sub-pixel place";
        EXPECT_EQ(0u, target.GetPixel(9, 22) >> 16 & 255) << "nothing left of the position";
    }
    drawer.stop();
    fw::MemoryImage hidden(32, 32);
    // Cleared rather than filled with black, so the whole pixel including its alpha can be
    // compared with 0.
    hidden.Clear();
    {
        fw::Graphics g(&hidden);
        drawer.draw(g);
    }
    EXPECT_EQ(0u, hidden.GetPixel(12, 22)) << "a stopped drawer is not drawn";
}

TEST_F(Media, AnImageWithAnimationParametersPlaysItsFrames)
{
    images.insert("strip");
    // Replaces the loader of the fixture, whose destructor removes this one too. It captures
    // nothing.
    gui::ImagesCache::set_image_loader([](const std::string& path, bool) -> gui::ImagesCache::ImagePtr {
        auto strip = plain(8, 32, 0xFF0000FFu);
        strip->m_num_cols = 1;
        strip->m_num_rows = 1;
        return path == "strip" ? strip : nullptr;
    });
    gui::UniversalDrawer drawer;
    ASSERT_TRUE(drawer.load("strip", &cache, true));
    // Set before the parameters turn the image into a spot, so the bounds below also show that the
    // position is carried over.
    drawer.set_pos(korvo::math::Point2I(3, 5));
    // The four rows split the height of 32 into frames of 8, and 0.4 seconds is the time of the
    // whole run, not of one frame.
    drawer.set_animation_params({0.4f, 4, false});
    ASSERT_TRUE(drawer.spot());
    EXPECT_EQ(4, drawer.spot()->frame_count());
    EXPECT_FLOAT_EQ(0.4f, drawer.duration());
    EXPECT_FALSE(drawer.is_looped());
    EXPECT_TRUE(drawer.is_playing());
    EXPECT_EQ(korvo::math::RectF(3, 5, 11, 13), drawer.bounds()) << "one 8 by 8 frame at the position";
    drawer.update(0.15f);
    EXPECT_NEAR(0.15f, drawer.time(), 1e-3f);
    // 0.15 + 0.5 passes the end at 0.4, and an unlooped run stops there instead of wrapping round.
    drawer.update(0.5f);
    EXPECT_FALSE(drawer.is_playing()) << "an unlooped run ends";
    // Playing after the end starts over from time 0.
    drawer.play();
    EXPECT_TRUE(drawer.is_playing());
    EXPECT_EQ(0.f, drawer.time());
    drawer.set_animation_cycle_time(0.8f);
    EXPECT_FLOAT_EQ(0.8f, drawer.duration());
}

// A spot playing one 8 by 8 frame of the colour at (x, y).
std::unique_ptr<korvo::engine::AnimationSpot> spot_of(std::uint32_t argb, bool additive, int x, int y)
{
    auto image = plain(8, 8, argb);
    auto spot = std::make_unique<korvo::engine::AnimationSpot>();
    // The image has no grid set, so the data made from it describes one frame of the full 8 by 8.
    spot->set_animation(image, std::make_shared<korvo::engine::AnimationRegularData>(*image));
    spot->set_additive(additive);
    spot->set_position({x, y});
    spot->play();
    return spot;
}

TEST(PixelVisibility, NormalAndAdditiveSpots)
{
    struct Case {
        std::uint32_t colour;
        bool additive;
        Point2F at;
        int visibility;
    };
    // The spot covers 10 up to but not including 18 on both axes, so 17 hits and 18 and 9.9 miss.
    // A normal draw counts by its alpha; an additive one by the mean of its channels, (48 + 96 +
    // 144) / 3 = 96, even though its alpha is full. In the first case 192 * 192 / 255 is 144 in
    // integers, and the 1 makes up for the rounding.
    const Case cases[] = {
        // The probe is drawn over transparent black with the ordinary blending, which
        // takes the alpha in twice: (0xC0 / 255)^2 of 255.
        {0xC0FFFFFFu, false, {12, 13}, 0xC0 * 0xC0 / 255 + 1},
        {0xFF306090u, false, {10, 10}, 255},
        {0xFF306090u, true, {10, 10}, (0x30 + 0x60 + 0x90) / 3},
        {0xFF306090u, false, {18, 13}, 0}, // the right edge
        {0xFF306090u, false, {12, 18}, 0}, // the bottom edge
        {0xFF306090u, false, {9.9f, 12}, 0},
        {0xFF306090u, false, {17, 17}, 255},
        {0x00306090u, false, {12, 12}, 0},
    };
    for (const Case& c : cases) {
        auto spot = spot_of(c.colour, c.additive, 10, 10);
        EXPECT_EQ(c.visibility, gui::pixel_visibility(*spot, c.at)) << c.at.x << "," << c.at.y;
    }
}

TEST(PixelVisibility, SceneAnimationsByTheirNormalAndAdditiveDraws)
{
    struct Case {
        std::uint32_t colour;
        bool additive;
    };
    const Case cases[] = {{0xFF306090u, false}, {0xFF306090u, true}, {0x00000000u, false}};
    for (const Case& c : cases) {
        a3d::AnimationRender render;
        EXPECT_EQ(0, gui::pixel_visibility(render, {0, 0})) << "no animation";
        render.set_animation(square_animation(c.colour, c.additive));
        render.set_position(100, 100);
        // Taken after the position is set, as left, top, right and bottom. The test derives its
        // points from it and so does not depend on where the scene's origin lies in the box.
        const auto box = render.out_box();
        const Point2F inside{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
        const int visibility = gui::pixel_visibility(render, inside);
        if (c.colour == 0)
            EXPECT_EQ(0, visibility);
        else if (c.additive)
            EXPECT_GE(visibility, (0x30 + 0x60 + 0x90) / 3 - 1) << "an additive draw shows by its brightness";
        else
            EXPECT_EQ(255, visibility);
        // The box is half open like that of the spots: its right and bottom coordinates already
        // lie outside.
        EXPECT_EQ(0, gui::pixel_visibility(render, {box[2], inside.y})) << "the right edge";
        EXPECT_EQ(0, gui::pixel_visibility(render, {inside.x, box[3]})) << "the bottom edge";
        EXPECT_EQ(-1, render.draw_mode()) << "the render's own mode comes back";
    }
}

} // namespace
