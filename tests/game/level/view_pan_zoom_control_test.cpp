// The pan-and-zoom control on the window's input: the left button is the first pointer,
// the left button with Control held the second, and no event stops at the control, so
// the controls beneath it still get every click.
#include "game/level/view/pan_zoom.h"

#include "engine/button_fixture.h"
#include "engine/gui/button.h"
#include "platform/window/keys.h"

#include <gtest/gtest.h>

namespace {

using korvo::game::level::PanZoomControl;
using korvo::game::level::ViewRect;
using platform::os::MessageType;
namespace vk = platform::os::vk;

class PanZoomInput : public korvo::test::ButtonScreen {
protected:
    PanZoomInput() { root().set_dimensions({1024, 768}); }
};

TEST_F(PanZoomInput, a_control_held_press_pinches_and_every_click_goes_on)
{
    int clicks = 0;
    korvo::engine::BasicButton below(&root(), "");
    below.set_dimensions({1024, 768});
    below.set_on_click([&] { ++clicks; });
    PanZoomControl pan_zoom(&root());
    EXPECT_EQ(ViewRect{}, pan_zoom.view_rect());

    move(462, 344);
    press(462, 344);
    key(MessageType::key_down, vk::control);
    move(562, 344);
    press(562, 344); // the second pointer, 100 pixels from the first
    move(662, 344);  // spread to 200: twice as large
    EXPECT_FLOAT_EQ(2.0f, pan_zoom.view_rect().w);
    EXPECT_FLOAT_EQ(2.0f, pan_zoom.view_rect().h);
    release(662, 344);
    key(MessageType::key_up, vk::control);
    release(462, 344);
    EXPECT_EQ(0, pan_zoom.gestures().pointers_down());
    const int before = clicks;
    click(300, 300);
    EXPECT_EQ(before + 1, clicks) << "a click reaches the button beneath";
}

} // namespace
