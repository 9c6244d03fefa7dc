// The tip's loupe: which objects it fits, the scene fragment it takes for its lens, its
// dismissal by a click and its fade, the cursor and object clicks it holds while it
// lives, following its object, and what it does without its object or its animation.
#include "game/scene/stars/tip_loupe.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "a3d_source.h"
#include "base/log_capture.h"
#include "engine/a3d/scene.h"
#include "framework/graphics.h"
#include "game/gui/cursor_manager.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/obj_renderer.h"
#include "scene_fixture.h"
#include "skin_files.h"
#include "tip_objects.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
namespace a3d = korvo::engine::a3d;

// A quad drawn from the named texture, playing for the given seconds.
std::shared_ptr<a3d::Animation> lens_animation(const std::string& texture = scene::tip_loupe_texture_name,
                                               float seconds = 5.f)
{
    // Both position keys hold the same place, so the quad stands still; the second key is there to
    // give the animation its length.
    const std::string xml = R"(<animation><object name="lens" texture=")" + texture +
                            R"(" width="32" height="32"><position time="0" x="0" y="0"/><position time=")" +
                            std::to_string(seconds) + R"(" x="0" y="0"/></object></animation>)";
    std::string error;
    auto animation = korvo::tools::animation_from_source(xml, error);
    // An ASSERT cannot be used in a function that returns a value, so on failure the message is
    // recorded and the caller receives the null animation.
    EXPECT_TRUE(animation) << error;
    return animation;
}

// Stands in for the scene behind the loupe: `paint` supplies the picture, and the counters and
// flags record what the loupe asks of its host.
struct Host : scene::TipLoupeHost {
    void draw_scene(fw::Graphics& g) override
    {
        // Counted before `paint` is looked at, so a host without a picture still records that it
        // was asked to draw.
        ++draws;
        if (paint)
            paint(g);
    }
    bool enable_click_on_objs() const override { return clicks_on; }
    void set_enable_click_on_objs(bool enable) override
    {
        clicks_on = enable;
        ++click_switches;
    }
    korvo::game::gui::CursorManager* cursor_manager() const override { return cursors; }

    std::function<void(fw::Graphics&)> paint;
    int draws = 0;
    bool clicks_on = true;
    int click_switches = 0;
    // Null means that the host has no cursor manager. The host does not own the pointer, so a test
    // that lends a local manager has to take it back before that manager dies.
    korvo::game::gui::CursorManager* cursors = nullptr;
};

TEST(TipLoupe, AnObjectGetsTheLoupeOnlyWhenItFitsTheFragment)
{
    struct Case {
        const char* name;
        korvo::math::RectF box;
        bool usable;
        bool logs_empty;
    };
    // Boxes are given as left, top, right, bottom. The second is 138 - 10 = 128 on each side and
    // still fits, so the limit itself is allowed, while 129 is already too much.
    const Case cases[] = {
        {"130 wide", {0.f, 0.f, 130.f, 10.f}, false, false},
        {"exactly the fragment", {10.f, 10.f, 138.f, 138.f}, true, false},
        {"one pixel too high", {0.f, 0.f, 128.f, 129.f}, false, false},
        {"an empty box is logged and fits", {5.f, 5.f, 5.f, 5.f}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so that a message logged by one cannot satisfy or spoil
        // the check of the next.
        LogCapture log;
        EXPECT_EQ(scene::tip_target_box_usable(c.box, {128, 128}), c.usable);
        // Compares two truths, so the message must appear for the empty box and must be absent for
        // the others.
        EXPECT_EQ(log.text().find("!obj_box.empty()") != std::string::npos, c.logs_empty);
    }

    // A fragment wider than it is high measures each side against its own: a box that
    // fits on its side does not fit standing up.
    const korvo::math::Vector2I wide{80, 64};
    // The 70 x 70 square would pass if both sides were measured against the 80 of the width; it
    // fails because 70 is more than the height of 64.
    const Case wide_cases[] = {
        {"the wide fragment itself", {0.f, 0.f, 80.f, 64.f}, true, false},
        {"the same box standing up", {0.f, 0.f, 64.f, 80.f}, false, false},
        {"a square as high as the fragment is wide", {0.f, 0.f, 70.f, 70.f}, false, false},
        {"a square within both sides", {0.f, 0.f, 64.f, 64.f}, true, false},
    };
    for (const Case& c : wide_cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(scene::tip_target_box_usable(c.box, wide), c.usable);
        EXPECT_EQ(log.text().find("!obj_box.empty()") != std::string::npos, c.logs_empty);
    }
}

TEST(TipLoupe, TheSkinsValuesAndTheirBounds)
{
    struct Case {
        const char* name;
        const char* loupe_node;
        float hiding_time;
        float click_time_min;
        korvo::math::Vector2I fragment;
        bool hide_cursor;
        bool logs_bound;
    };
    // Each side falls back on its own: "100000;64" becomes 128 x 64 and keeps its good height,
    // while "0;-5" loses both sides and becomes 128 x 128.
    const Case cases[] = {
        {"defaults", "", 1.f, 0.25f, {128, 128}, false, false},
        {"all given",
         R"(<loupe hiding_time="0.5" cancel_by_click_time_min="0.1" increasing_fragment_size="80;64" hide_cursor="true"/>)",
         0.5f,
         0.1f,
         {80, 64},
         true,
         false},
        {"a side too large for a texture falls back",
         R"(<loupe increasing_fragment_size="100000;64"/>)",
         1.f,
         0.25f,
         {128, 64},
         false,
         true},
        {"a side of 0 falls back", R"(<loupe increasing_fragment_size="0;-5"/>)", 1.f, 0.25f, {128, 128}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinFileScope skin(SkinFileScope::common,
                           std::string("<menu><game><tip>") + c.loupe_node + "</tip></game></menu>");
        LogCapture log;
        const scene::TipLoupeSettings settings = scene::tip_loupe_settings();
        EXPECT_FLOAT_EQ(settings.hiding_time, c.hiding_time);
        EXPECT_FLOAT_EQ(settings.cancel_by_click_time_min, c.click_time_min);
        EXPECT_EQ(settings.fragment_size, c.fragment);
        EXPECT_EQ(settings.hide_cursor, c.hide_cursor);
        EXPECT_EQ(log.text().find("fragment side") != std::string::npos, c.logs_bound) << log.text();
    }
}

TEST(TipLoupe, TheFragmentIsTheScenePutWithItsCentreInTheMiddle)
{
    struct Case {
        const char* name;
        korvo::math::Vector2I size;
        korvo::math::Point2I centre_pixel; // where the scene's centre lands
    };
    // The centre lands at half of each side in whole numbers: 8 x 6 gives (4, 3), and 7 x 5 gives
    // (3, 2).
    const Case cases[] = {
        {"even sides", {8, 6}, {4, 3}},
        {"odd sides: the halves rounded down", {7, 5}, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        // One red pixel marks the scene's centre. For the 8 x 6 fragment the scene has to be
        // shifted by (4 - 100, 3 - 50) = (-96, -47) to bring it to (4, 3).
        host.paint = [](fw::Graphics& g) {
            g.SetColor(fw::Color(255, 0, 0, 255));
            g.FillRect(100, 50, 1, 1); // the scene's pixel at the centre
        };
        const auto fragment = scene::capture_scene_fragment(host, {100, 50}, c.size);
        ASSERT_TRUE(fragment);
        ASSERT_EQ(fragment->GetWidth(), c.size.x);
        ASSERT_EQ(fragment->GetHeight(), c.size.y);
        auto* memory = dynamic_cast<fw::MemoryImage*>(fragment.get());
        ASSERT_TRUE(memory) << "no device: a picture in memory";
        // Each pixel is checked both ways: red at the centre and not red anywhere else, so a
        // smeared or doubled mark fails too.
        for (int y = 0; y < c.size.y; ++y)
            for (int x = 0; x < c.size.x; ++x)
                EXPECT_EQ(memory->GetPixel(x, y) == 0xFFFF0000u, x == c.centre_pixel.x && y == c.centre_pixel.y)
                    << x << ", " << y;
    }
    Host host;
    // A width of 0 is turned down before the host is asked to draw, which the count of 0 below
    // confirms.
    EXPECT_FALSE(scene::capture_scene_fragment(host, {0, 0}, {0, 16})) << "nothing to draw into";
    EXPECT_EQ(host.draws, 0);
}

// Shows a 20 x 10 object at (50, 60), so its middle is (60, 65), in front of a plain green scene.
// Members go in reverse order of declaration, so the fixture lets go of the renderer and the
// object before the desktop they were shown on.
class TipLoupeOnObject : public ::testing::Test {
protected:
    TipLoupeOnObject()
    {
        ShownObject key =
            show_object(desktop, images, "key", image_of(20, 10, [](int, int) { return 0xFFFFFFFFu; }), {50, 60});
        obj = key.obj;
        renderer = key.renderer;
        host->paint = [](fw::Graphics& g) {
            g.SetColor(fw::Color(0, 255, 0, 255));
            g.FillRect(0, 0, 1024, 768);
        };
    }

    // The flag is written into the fixture's settings on each call, so a value from an earlier
    // call never carries over to the next loupe made here.
    std::shared_ptr<scene::TipLoupeRenderer> make(std::shared_ptr<a3d::Animation> animation, bool hide_cursor = false)
    {
        settings.hide_cursor = hide_cursor;
        return std::make_shared<scene::TipLoupeRenderer>(desktop, host, renderer, std::move(animation), settings);
    }
    // Sends the click through the desktop's own sender, so it reaches the loupe the way a packet
    // does and not by a direct call.
    void click()
    {
        desktop.sender->send_packet(korvo::game::logic::GameAction(korvo::game::logic::game_action_scene_click));
    }

    ObjectImages images;
    VisibleThreshold threshold{128u};
    SceneDesktop desktop;
    std::shared_ptr<korvo::game::logic::StaticObj> obj;
    std::shared_ptr<scene::ObjRenderer> renderer;
    std::shared_ptr<Host> host = std::make_shared<Host>();
    scene::TipLoupeSettings settings;
};

TEST_F(TipLoupeOnObject, TheLensShowsTheSceneAroundTheObjectOverIt)
{
    const auto animation = lens_animation();
    const auto loupe = make(animation);
    EXPECT_FALSE(loupe->expired());
    EXPECT_EQ(loupe->plane, renderer->plane);
    EXPECT_EQ(loupe->level, scene::levels_drawing::tip_loupe);
    EXPECT_TRUE(loupe->visible_while_paused());
    ASSERT_TRUE(loupe->fragment());
    EXPECT_EQ(loupe->fragment()->GetWidth(), 128);
    auto* fragment = dynamic_cast<fw::MemoryImage*>(loupe->fragment().get());
    ASSERT_TRUE(fragment);
    // The 128 px fragment around (60, 65) begins at scene x = 60 - 64 = -4, left of the painted
    // area, so the test looks at the middle, which is sure to be green.
    EXPECT_EQ(fragment->GetPixel(64, 64), 0xFF00FF00u) << "the scene as the host drew it";
    EXPECT_EQ(loupe->render().position(), (Point2F{60.f, 65.f})) << "the middle of (50, 60)-(70, 70)";
    // The fragment is put into the material of the very animation that was passed in, which is why
    // the test keeps its own pointer to it.
    EXPECT_EQ(animation->objects().front()->material().diffuse_map().image(), loupe->fragment());
}

TEST_F(TipLoupeOnObject, AClickAfterTheMinimumStartsTheFadeThatEndsTheLoupe)
{
    struct Case {
        const char* name;
        float click_at;
        bool hides;
    };
    // The two clicks lie on either side of the default minimum of 0.25 s.
    const Case cases[] = {
        {"a click at 0.1 s does nothing", 0.1f, false},
        {"a click at 0.3 s starts the fade", 0.3f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto loupe = make(lens_animation());
        loupe->update(c.click_at);
        click();
        EXPECT_EQ(loupe->hiding(), c.hides);
        // Half of the default hiding time of 1 s, so a fade that has begun stands at 0.5 and the
        // alpha at 255 * 0.5 = 127.5; the tolerance of 1 allows rounding either way.
        loupe->update(0.5f);
        if (!c.hides) {
            EXPECT_EQ(loupe->render().color().GetAlpha(), 255);
            continue;
        }
        EXPECT_FLOAT_EQ(loupe->hide_progress(), 0.5f);
        EXPECT_NEAR(loupe->render().color().GetAlpha(), 127, 1);
        // The fade starts over from 0, so 0.9 s later it is still running although 1.4 s have
        // passed since the first click.
        click();
        EXPECT_FLOAT_EQ(loupe->hide_progress(), 0.f) << "a later click starts the fade again";
        loupe->update(0.9f);
        EXPECT_FALSE(loupe->expired());
        // The restarted fade reaches 1.1 s and is over, while the animation has played only 0.3 +
        // 0.5 + 0.9 + 0.2 = 1.9 s of its 5.
        loupe->update(0.2f);
        EXPECT_TRUE(loupe->expired()) << "faded out while its 5-second animation still plays";
        EXPECT_FALSE(loupe->render().is_finished());
    }
}

TEST_F(TipLoupeOnObject, TheLoupeEndsWithItsAnimation)
{
    // No click is sent here, so the end at 1 s can come only from the animation itself.
    const auto loupe = make(lens_animation(scene::tip_loupe_texture_name, 1.f));
    loupe->update(0.9f);
    EXPECT_FALSE(loupe->expired());
    loupe->update(0.2f);
    EXPECT_TRUE(loupe->expired());
}

TEST_F(TipLoupeOnObject, HidingTheCursorHoldsItAndTheObjectClicksExactlyWhileTheLoupeLives)
{
    struct Case {
        const char* name;
        bool hide_cursor;
        bool clicks_before;
        bool cursor_before;
        bool clicks_while, cursor_while;
    };
    // The last case shows that the loupe puts back the state it found: clicks and a cursor that
    // were off before must not be switched on when it goes.
    const Case cases[] = {
        {"with hide_cursor", true, true, true, false, false},
        {"without it nothing is touched", false, true, true, true, true},
        {"clicks already off and the cursor already hidden stay so", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvo::game::gui::CursorManager cursors;
        // Done before the log capture begins, so the checks on the log below cover only the
        // loupe's own calls.
        if (!c.cursor_before)
            cursors.hide();
        host->cursors = &cursors;
        host->clicks_on = c.clicks_before;
        LogCapture log;
        {
            // The loupe lives just for this block. Its destruction at the closing brace gives back
            // the clicks and the cursor, which the lines after the block check.
            const auto loupe = make(lens_animation(), c.hide_cursor);
            EXPECT_EQ(host->clicks_on, c.clicks_while);
            EXPECT_EQ(cursors.is_visible(), c.cursor_while);
        }
        EXPECT_EQ(host->clicks_on, c.clicks_before);
        EXPECT_EQ(cursors.is_visible(), c.cursor_before);
        EXPECT_EQ(log.text().find("m->enable_click_on_objs"), std::string::npos);
        EXPECT_EQ(log.text().find("m.visible"), std::string::npos) << "never hidden or shown twice";
        // Undoes the test's own hide, so that hiding and showing stay balanced on this manager.
        if (!c.cursor_before)
            cursors.show();
        // The host outlives this pass of the loop but the manager does not, so the pointer must
        // not be left behind.
        host->cursors = nullptr;
    }
}

TEST_F(TipLoupeOnObject, TheLoupeFollowsItsObjectButKeepsThePictureItTook)
{
    const auto loupe = make(lens_animation());
    const auto fragment = loupe->fragment();
    obj->edit_position().point = {150.f, 80.f};
    // The renderer is updated before the loupe, so that the loupe finds the object's new place in
    // the same step. The object moved by (100, 20), which takes its middle from (60, 65) to (160,
    // 85).
    renderer->update(0.1f);
    loupe->update(0.1f);
    EXPECT_EQ(loupe->render().position(), (Point2F{160.f, 85.f}));
    // The very same picture object, not just an equal one.
    EXPECT_EQ(loupe->fragment(), fragment);
    EXPECT_EQ(host->draws, 1) << "the scene is taken once";
}

TEST_F(TipLoupeOnObject, WithoutItsObjectOrItsAnimationTheLoupeGoesOrShowsItsOwnPicture)
{
    struct Case {
        const char* name;
        bool object_gone;
        bool with_animation;
        const char* texture;
        const char* check;
        bool expired;
    };
    const Case cases[] = {
        {"no animation", false, false, "", "animation && texture", true},
        {"no lens map: its own texture", false, true, "glass", "texture_changed", false},
        {"the object's renderer is gone", true, true, scene::tip_loupe_texture_name, "!m_obj_renderer.expired()", true},
    };
    for (const Case& c : cases) { // the object goes last
        SCOPED_TRACE(c.name);
        // Weak, so that the target can already be gone when the loupe is built.
        std::weak_ptr<scene::ObjRenderer> target = renderer;
        std::shared_ptr<scene::ObjRenderer> kept = renderer;
        if (c.object_gone) {
            // The desktop, the fixture and the local `kept` each hold the renderer; all of them
            // have to let go before `target` expires. Nothing brings the renderer back, so a case
            // added after this one would find no object.
            desktop.shown.clear();
            renderer.reset();
            kept.reset();
        }
        LogCapture log;
        // Built directly and not with make(), because the target here has to be the weak pointer
        // taken above.
        auto loupe = std::make_shared<scene::TipLoupeRenderer>(
            desktop, host, target, c.with_animation ? lens_animation(c.texture) : nullptr, settings);
        EXPECT_NE(log.text().find(c.check), std::string::npos) << log.text();
        EXPECT_EQ(loupe->expired(), c.expired);
        // Run for the expired loupes as well: a missing animation or object must not make a late
        // update or draw crash.
        loupe->update(0.1f); // and it stays safe to step and draw
        fw::MemoryImage target_image(16, 16);
        fw::Graphics g(&target_image);
        loupe->draw(g);
    }
}

} // namespace
