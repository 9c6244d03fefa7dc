// The logic's tooltips in the scene: a tooltip without text never shows, a click closes
// one unless it is the click that asked for it, the logic can close it through the
// interface it gets back, and the logic hears once that it has gone.
#include "game/scene/tooltip_renderer.h"

#include <gtest/gtest.h>

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/tooltips.h"
#include "scene_fixture.h"
#include "skin_files.h"
#include "support/cheating_switch.h"
#include "game/scene/presentations/presentation_drawer_a3d.h"
#include "game/logic/data/presentation_data.h"
#include "engine/button_fixture.h"
#include "engine/gui/skin.h"
#include "imaging/images/memory_image.h"

namespace {

using namespace korvo::test;

// An opaque block 20 wide and 10 high with its corner at (30, 40), so (30, 40) is its first pixel
// and (29, 40) lies just outside.
scene::TooltipPicture picture()
{
    return {image_of(20, 10, [](int, int) { return 0xFF20A040u; }), {30, 40}};
}

// The callback captures this, so an Expiry must stay where it was built and outlive the tooltip
// that holds its owner; a copy would still count into the original.
struct Expiry {
    int told = 0;
    std::shared_ptr<logic::TooltipManagerInterface> owner =
        std::make_shared<logic::TooltipManagerInterface>([this] { ++told; });
};

// The click travels as a packet through the desktop's sender, so a tooltip hears it without being
// called directly.
void click(SceneDesktop& desktop)
{
    desktop.sender->send_packet(logic::GameAction(logic::game_action_select_press));
}

// Two identical clicks are told apart by the desktop's clock: the first comes at 3 s, the moment
// of creation, and is ignored; the second comes at 3.5 s and closes the tooltip.
TEST(TooltipRenderer, ShowsOnTheForegroundUntilAClickThatIsNotItsOwn)
{
    SceneDesktop desktop;
    Expiry expiry;
    logic::GameActionCreateTooltip request;
    // Set before the tooltip is built, because the constructor receives the request then. It also
    // writes its own interface back into the same request, which is why the request is not const.
    request.owner = expiry.owner;
    desktop.time = 3.f;
    scene::TooltipRenderer tooltip(desktop, request, picture());
    EXPECT_EQ(tooltip.plane, scene::foreground_plane);
    EXPECT_EQ(tooltip.level, scene::levels_drawing::tooltip);
    EXPECT_FALSE(tooltip.visible_while_paused());
    EXPECT_FALSE(request.tooltip_interface.expired()) << "the logic gets its interface";

    click(desktop);
    tooltip.update(0.1f);
    EXPECT_FALSE(tooltip.expired()) << "the click that made it";
    fw::MemoryImage target(80, 80);
    // Cleared to zero so that the pixel beside the picture can show that nothing was drawn there.
    target.Clear();
    {
        fw::Graphics g(&target);
        tooltip.draw(g);
    }
    EXPECT_EQ(target.GetPixel(30, 40), 0xFF20A040u);
    EXPECT_EQ(target.GetPixel(29, 40), 0u);

    desktop.time = 3.5f;
    click(desktop);
    tooltip.update(0.1f);
    EXPECT_TRUE(tooltip.expired());
    // Asked a second time on purpose: repeating the question must not tell the owner again, so the
    // count below stays at 1.
    EXPECT_TRUE(tooltip.expired());
    EXPECT_EQ(expiry.told, 1) << "told once";
}

// Both ways to end are tried on fresh tooltips: the handler called through the interface, and the
// life running out at 10 seconds.
TEST(TooltipRenderer, TheLogicClosesItAndItsLifeEnds)
{
    SceneDesktop desktop;
    struct Case {
        const char* what;
        bool hide;
        float wait;
        bool expired;
    };
    // The wait runs in steps of 0.5 s, so 0.1 becomes one step, 5 becomes ten and 10.5 becomes 21.
    // Half a second is exact in floating point, so the sums do not drift near the limit.
    const Case cases[] = {
        {"hidden by the logic", true, 0.1f, true},
        {"still within its life", false, 5.f, false},
        {"past its life of 10 seconds", false, 10.5f, true},
    };
    for (const Case& c : cases) {
        // A new request for each case, since the interface in it belongs to the one tooltip built
        // from it.
        logic::GameActionCreateTooltip request;
        scene::TooltipRenderer tooltip(desktop, request, picture());
        tooltip.update(0.f); // the appearance, at once without skin values
        if (c.hide)
            request.tooltip_interface.lock()->hide_tooltip_handler();
        for (float t = 0; t < c.wait; t += 0.5f)
            tooltip.update(0.5f);
        tooltip.update(0.f);
        EXPECT_EQ(tooltip.expired(), c.expired) << c.what;
    }
}

// With nothing to say, the request yields an empty text, then a picture without an image, then a
// tooltip that is expired from the start.
TEST(TooltipRenderer, ARequestWithoutTextShowsNothing)
{
    SceneDesktop desktop;
    logic::GameActionCreateTooltip request;
    korvo::test::LogCapture log;
    EXPECT_TRUE(scene::tooltip_text(request).empty());
    // The logged condition is an exclusive or: exactly one of the two text sources should be
    // given. Here both are empty, which makes it false.
    EXPECT_NE(log.text().find("!data.text_skin_path.empty() ^ !data.obj_title_key.empty()"), std::string::npos);
    EXPECT_FALSE(scene::render_tooltip(request, {0, 0, 800, 600}).image);
    scene::TooltipRenderer tooltip(desktop, request, {});
    EXPECT_TRUE(tooltip.expired());
}

TEST(TooltipRenderer, TheLogicsHideAfterTheRendererWentDoesNothing)
{
    SceneDesktop desktop;
    logic::GameActionCreateTooltip request;
    auto tooltip = std::make_unique<scene::TooltipRenderer>(desktop, request, picture());
    // Locking keeps the interface alive past the renderer, as logic code holding on to it would.
    // The call below then reaches a living interface whose renderer is gone.
    const auto handle = request.tooltip_interface.lock();
    tooltip.reset();
    handle->hide_tooltip_handler(); // must not reach the destroyed renderer
    // Asked of the class, as there is no instance left to ask.
    EXPECT_EQ(scene::TooltipRenderer::living(), 0);
}

// The request has a text, so what fails here is the skin and not the missing-text check. The
// failure must arrive as a picture without an image, which the renderer turns into immediate
// expiry.
TEST(TooltipRenderer, OneTheSkinCannotMakeGoesAtOnceInsteadOfThrowing)
{
    scene::GameInterfaceDummy desktop;
    logic::GameActionCreateTooltip request;
    request.skin_path = "menu/tooltip";
    request.text = L"No skin loaded";
    // Declared outside the macro so the result can be used after it; within this test the name
    // hides the helper function picture().
    scene::TooltipPicture picture;
    EXPECT_NO_THROW(picture = scene::render_tooltip(request, {0, 0, 1024, 768}));
    scene::TooltipRenderer tooltip(desktop, request, picture);
    EXPECT_TRUE(tooltip.expired());
}

} // namespace

namespace {

// The logic's tooltips fit the part of the desktop the HUD's panel leaves unless the
// request says otherwise: one asked for at a point over the panel is moved up off it
// rather than covering it; one that may cover it stays by its point.
TEST(TooltipRenderer, ATooltipAskedToKeepToTheFreeAreaStaysOffTheHudPanel)
{
    const char* const tooltip_skin =
        R"(<menu><tt padding_left="6" padding_top="6" padding_right="6" padding_bottom="6"/></menu>)";
    // Declared before the two skin scopes, which are given its address, so that it is destroyed
    // after them.
    GivenResources resources;
    resources.add_font("menu/tt/font", std::make_shared<BoxFont>());
    korvo::test::SkinFileScope skin{korvo::test::SkinFileScope::application, tooltip_skin, &resources};
    korvo::test::SkinFileScope common{korvo::test::SkinFileScope::common, tooltip_skin, &resources};
    // The two boxes differ only at the bottom: rows 658 to 767 belong to the panel. The requested
    // point at y 700 lies in that band.
    const korvo::math::RectI whole{0, 0, 1024, 768}, free{0, 0, 1024, 658};
    struct Case {
        bool keep_to_free;
        korvo::math::RectI box;
    };
    for (const Case c : {Case{true, free}, Case{false, whole}}) {
        SCOPED_TRACE(c.keep_to_free);
        logic::GameActionCreateTooltip request;
        request.skin_path = "menu/tt";
        request.text = L"A brass key";
        request.position = {500, 700}; // over the panel
        // The value 1 selects the free area and 0 the whole desktop; tooltip_fit_box makes the
        // choice and render_tooltip then fits the picture into the box it is given.
        request.box = c.keep_to_free ? 1 : 0;
        EXPECT_EQ(scene::tooltip_fit_box(request, whole, free), c.box);
        korvo::test::LogCapture log;
        const scene::TooltipPicture shown =
            scene::render_tooltip(request, scene::tooltip_fit_box(request, whole, free));
        ASSERT_TRUE(shown.image) << log.text();
        const int bottom = shown.position.y + shown.image->GetHeight();
        EXPECT_LE(bottom, c.box.bottom);
        // The comparison works both ways: kept to the free area, the bottom edge must be at 658 or
        // above; allowed over the panel, it must be below 658, so a tooltip moved up without need
        // fails too.
        EXPECT_EQ(bottom <= free.bottom, c.keep_to_free) << "bottom " << bottom;
    }
    // An empty free rectangle stands for an unknown one; taken literally it would leave the
    // tooltip no room at all.
    logic::GameActionCreateTooltip anywhere;
    EXPECT_EQ(scene::tooltip_fit_box(anywhere, whole, {}), whole) << "no free area known: the whole desktop";
}

} // namespace
