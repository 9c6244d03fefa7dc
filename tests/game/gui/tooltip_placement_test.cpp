// Tooltips placed beside a point inside a box, at its four corners and its middle, and
// fitted at anchor fractions.
#include "game/gui/tooltips.h"

#include "base/log_capture.h"
#include "engine/gui_skin_fixture.h"
#include "engine/properties/property_registry.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_spot.h"
#include "framework/sys_font.h"

#include <gtest/gtest.h>

namespace gui = korvo::game::gui;
namespace engine = korvo::engine;
using korvo::math::Point2I;

namespace {

// Places tooltips of known size with place_in_box and fit_tooltip and compares the position and
// the two flip flags, then lays out a tooltip with text and a button. The fixture supplies an
// almost empty skin and a factory for tooltips, so the expected numbers follow from the sizes
// given in the tests. The flags matter as much as the position, since a tooltip can be brought
// back into the box either by mirroring or by pushing.
struct Placement : ::testing::Test {
    // The member has the same name as the namespace alias. Before a double colon the lookup skips
    // variables, so gui::place_in_box in the tests still finds the namespace.
    korvo::test::GuiSkin gui{"<menu/>", "<menu/>", ""};
    std::unique_ptr<engine::Tooltip> tooltip(int w, int h)
    {
        auto content = std::make_shared<engine::Control>();
        content->set_dimensions({w, h});
        auto tip = std::make_unique<engine::Tooltip>("menu/tip", content, engine::common_property_manager_id);
        // The size is set on the tooltip as well as on its content, after construction, so that
        // placement works with exactly w by h.
        tip->set_dimensions({w, h});
        return tip;
    }
};

TEST_F(Placement, BesideThePointAtTheCornersOfTheBox)
{
    const korvo::math::RectI box{0, 0, 1024, 768};
    struct Case {
        const char* where;
        int x, y;
        Point2I placed;
        bool flipped_h, flipped_v;
    };
    const int w = 200, h = 60, offset = 20;
    // The tooltip normally ends offset to the right of the point and sits on top of it: (500 + 20
    // - 200, 400 - 60) = (320, 340). At x = 30 that would start at -150, so it is mirrored to 30 -
    // 20 = 10. At x = 1010 it would end at 1030, so it is pushed to 824 without a flip, and there
    // y stays 20 - 60 = -40 instead of being mirrored.
    const Case cases[] = {
        {"middle: above and to the left", 500, 400, {500 + offset - w, 400 - h}, false, false},
        {"top left: below and to the right", 30, 20, {30 - offset, 20}, true, true},
        {"top right: pushed left, kept above", 1010, 20, {1024 - w, 20 - h}, false, false},
        {"bottom left: mirrored to the right", 30, 760, {30 - offset, 760 - h}, true, false},
        {"bottom right: pushed left", 1020, 767, {1024 - w, 767 - h}, false, false},
        {"below the bottom: pushed up", 500, 790, {500 + offset - w, 768 - h}, false, false},
        {"near the top: mirrored below", 600, 10, {600 + offset - w, 10}, false, true},
    };
    for (const Case& c : cases) {
        auto tip = tooltip(w, h);
        gui::place_in_box(*tip, c.x, c.y, offset, box);
        EXPECT_EQ(c.placed, tip->position()) << c.where;
        EXPECT_EQ(c.flipped_h, tip->is_flipped_horizontal()) << c.where;
        EXPECT_EQ(c.flipped_v, tip->is_flipped_vertical()) << c.where;
    }
}

TEST_F(Placement, FittedAtAnchorFractionsEachAxisOnItsOwn)
{
    const korvo::math::RectI box{0, 0, 1024, 768};
    struct Case {
        korvo::math::Point2F p;
        float kx, ky;
        Point2I placed;
        bool flipped_h, flipped_v;
    };
    // kx and ky tell which fraction of the tooltip lies before the point. At 0 an overflow mirrors
    // it: 1000 + 100 passes 1024, so x becomes 1000 - 100 = 900. At 0.5 it is pushed instead: 1000
    // - 50 = 950 would end at 1050, so x becomes 1024 - 100 = 924, and y goes from 725 to 718 the
    // same way.
    const Case cases[] = {
        {{500, 400}, 0, 0, {500, 400}, false, false},
        {{1000, 400}, 0, 0, {900, 400}, true, false},
        {{1000, 750}, 0, 0, {900, 700}, true, true},
        {{1000, 750}, 0.5f, 0.5f, {924, 718}, false, false},
    };
    for (const Case& c : cases) {
        auto tip = tooltip(100, 50);
        gui::fit_tooltip(*tip, c.p, c.kx, c.ky, box);
        EXPECT_EQ(c.placed, tip->position()) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.flipped_h, tip->is_flipped_horizontal()) << c.p.x << "," << c.p.y;
        EXPECT_EQ(c.flipped_v, tip->is_flipped_vertical()) << c.p.x << "," << c.p.y;
    }
    // Fitted again where it fits unflipped, the frame turns back.
    auto tip = tooltip(100, 50);
    // The first fit flips both axes, which gives the second one something to undo on the same
    // tooltip.
    gui::fit_tooltip(*tip, {1000, 750}, 0, 0, box);
    gui::fit_tooltip(*tip, {100, 100}, 0, 0, box);
    EXPECT_FALSE(tip->is_flipped_horizontal());
    EXPECT_FALSE(tip->is_flipped_vertical());

    // Capturing starts here, so the message can come only from the fit whose point lies outside
    // the box.
    korvo::test::LogCapture log;
    gui::fit_tooltip(*tip, {2000, 100}, 0, 0, box);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: fit_box.contains(p)"));
}

TEST(TooltipWithButton, FallsBackToTheSystemFontAndWrapsAtAThirdOfTheScreen)
{
    korvo::test::GuiSkin gui{"<menu><tb><text color=\"10;20;30\"/></tb></menu>",
                             "<menu><tb><text>One two three four five six seven eight nine ten eleven twelve thirteen "
                             "fourteen fifteen sixteen seventeen eighteen nineteen twenty</text></tb></menu>",
                             ""};
    gui::Tooltip_Text_Button tip("menu/tb");
    const auto& text = const_cast<engine::StaticText&>(tip.text_control());
    // The rest of the test measures text, so it stops here if no system font was chosen.
    ASSERT_NE(nullptr, dynamic_cast<fw::SysFont*>(const_cast<engine::StaticText&>(text).spot().font().get()))
        << "no \"/font\" in the skin: the system font";
    // A 1024-wide application wraps at 341 pixels: the widest line is no wider.
    EXPECT_LE(text.dimensions().x, engine::application_width() / 3);
    // Lines break between words and fall short of the limit of 341; the lower bound of 241 shows
    // that the width was really used.
    EXPECT_GT(text.dimensions().x, engine::application_width() / 3 - 100);
    // Copied now because text refers to the live control, whose height changes with the new width
    // below.
    const int wrapped_height = text.dimensions().y;
    EXPECT_GT(wrapped_height, 20) << "several lines";
    tip.set_text_width(2000);
    EXPECT_LT(text.dimensions().y, wrapped_height) << "wider and lower";
    // The button lies centred below the text.
    const auto size = tip.dimensions();
    const auto button = tip.button().position();
    // Half of the space left beside the button, in integer division, as the layout rounds it.
    EXPECT_EQ((size.x - tip.button().dimensions().x) / 2, button.x);
    EXPECT_GE(button.y, text.position().y + text.dimensions().y);
    int clicks = 0;
    tip.set_notify([&] { ++clicks; });
    // Setting the handler must not call it.
    EXPECT_EQ(0, clicks);
}

} // namespace
