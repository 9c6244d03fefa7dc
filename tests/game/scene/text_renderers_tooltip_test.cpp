// Tooltips the logic asks for: one without a text, or one the skin cannot make, goes at
// once and tells nobody; one with
// a text shows at once without fade parameters, is not closed by the click of the frame
// that made it but by any later one, and tells the logic when it has gone.
#include "game/scene/effects/tooltip_renderer.h"

#include "effects_test_support.h"
#include "engine/gui_skin_fixture.h"
#include "game/logic/objects/tooltips.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;
using korvo::test::EffectsDesktop;

// Builds tooltips straight from a request and drives them with time steps, with clicks sent
// through the desktop's packet sender, and with the handle that construction leaves in the
// request. The clock is set by hand, so a test can put a click at the very time of creation or
// later. The owner's callback counts how often the logic is told that a tooltip has gone.
struct ClockedDesktop : EffectsDesktop {
    float now = 0.f;
    float game_time() const override { return now; }
};

TEST(TextRenderersTooltip, WithoutATextItGoesAtOnceAndTellsNobody)
{
    EffectsDesktop desktop;
    int told = 0;
    // The local pointer keeps the owner alive for the whole test, so a count of 0 cannot come from
    // an owner that went early.
    auto owner = std::make_shared<logic::TooltipManagerInterface>([&] { ++told; });
    logic::GameActionCreateTooltip request;
    request.skin_path = "menu/tooltip";
    request.owner = owner;
    gui::TooltipRenderer tooltip(desktop, request);
    // Construction fills in the handle even for a tooltip that has already expired.
    EXPECT_FALSE(request.tooltip_interface.expired()) << "the logic gets its handle";
    EXPECT_TRUE(tooltip.expired());
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(tooltip.visible_while_paused());
}

const char* const tooltip_skin_xml = "<menu><tooltip color=\"0;0;0\"/></menu>";

TEST(TextRenderersTooltip, ALaterClickClosesItAndTheLogicIsToldWhenItHasGone)
{
    korvo::test::GuiSkin skin{tooltip_skin_xml, "<menu/>", ""};
    ClockedDesktop desktop;
    desktop.now = 4.f;
    int told = 0;
    auto owner = std::make_shared<logic::TooltipManagerInterface>([&] { ++told; });
    logic::GameActionCreateTooltip request;
    request.skin_path = "menu/tooltip";
    request.text = L"A brass key";
    request.owner = owner;
    // The count is shared by all tooltips, so the test compares it with the value from before
    // instead of a fixed number.
    const int before = gui::TooltipRenderer::living();
    {
        gui::TooltipRenderer tooltip(desktop, request);
        EXPECT_EQ(gui::TooltipRenderer::living(), before + 1);
        ASSERT_TRUE(tooltip.image());
        tooltip.update(0.f);
        EXPECT_FLOAT_EQ(tooltip.alpha(), 255.f) << "no fade parameters: shown at once";
        EXPECT_FLOAT_EQ(tooltip.life(), 10.f);

        // The clock still reads 4.0, the time of creation, so this click must leave the life
        // alone.
        desktop.sender.send(logic::GameAction(logic::game_action_select_press, nullptr));
        EXPECT_FLOAT_EQ(tooltip.life(), 10.f) << "the click of the frame that made it";
        desktop.now = 4.5f;
        desktop.sender.send(logic::GameAction(logic::game_action_select_press, nullptr));
        // A click uses up the life but does not expire the tooltip; that takes a further update,
        // which lets a fade run first.
        EXPECT_LE(tooltip.life(), 0.f);
        EXPECT_FALSE(tooltip.expired()) << "it still fades out";
        tooltip.update(0.1f);
        EXPECT_TRUE(tooltip.expired());
        // Asked a second time on purpose: the count below must still be 1 after repeated
        // questions.
        EXPECT_TRUE(tooltip.expired());
        EXPECT_EQ(told, 1) << "told once";
    }
    EXPECT_EQ(gui::TooltipRenderer::living(), before);
}

TEST(TextRenderersTooltip, TheLogicCanCloseItThroughItsHandle)
{
    korvo::test::GuiSkin skin{tooltip_skin_xml, "<menu/>", ""};
    EffectsDesktop desktop;
    logic::GameActionCreateTooltip request;
    request.skin_path = "menu/tooltip";
    request.text = L"A lamp";
    gui::TooltipRenderer tooltip(desktop, request);
    // The request does not keep the handle alive, so it has to be locked before use; that works
    // here because the tooltip still lives.
    auto handle = request.tooltip_interface.lock();
    ASSERT_TRUE(handle);
    // This ends the life just as a late click does, but with no packet sent and no clock involved.
    handle->hide_tooltip_handler();
    EXPECT_LE(tooltip.life(), 0.f);
}

TEST(TextRenderersTooltip, OneTheSkinCannotMakeGoesAtOnceInsteadOfThrowing)
{
    // No skin is set up in this test, so the tooltip cannot be made. The failure has to end in an
    // expired tooltip, since an exception leaving the constructor would fail the test here.
    EffectsDesktop desktop;
    logic::GameActionCreateTooltip request;
    request.skin_path = "menu/tooltip";
    request.text = L"No skin loaded";
    gui::TooltipRenderer tooltip(desktop, request);
    EXPECT_TRUE(tooltip.expired());
}

} // namespace
