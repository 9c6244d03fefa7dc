// The framework's push button under the widget manager: what its listener hears for
// mouse and keyboard sequences, and the look it shows while held and dragged off.
#include "framework/button_widget.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns each callback into one line of text, so a single vector comparison checks which callbacks
// came, in what order and with what arguments.
struct Journal : fw::ButtonListener {
    void ButtonPress(int id, int count) override { lines.push_back("press " + std::to_string(id) + "x" + std::to_string(count)); }
    void ButtonDepress(int id) override { lines.push_back("click " + std::to_string(id)); }
    void ButtonMouseEnter(int id) override { lines.push_back("enter " + std::to_string(id)); }
    void ButtonMouseLeave(int id) override { lines.push_back("leave " + std::to_string(id)); }
    std::vector<std::string> lines;
};

TEST(ButtonWidget, clicks_only_for_a_release_over_itself_after_a_press_on_itself)
{
    using Manager = fw::WidgetManager;
    namespace vk = platform::os::vk;
    struct Case {
        const char* name;
        std::function<void(Manager&)> input;
        std::vector<std::string> heard;
    };
    // MouseDown's last argument is the click count, with -1 for the right button, which adds
    // nothing to the enter. The keyboard cases never move the mouse, so they expect no enter line.
    // A repeated KeyDown of space adds no second press and the click waits for KeyUp, while Enter
    // gives both from its KeyDown.
    const std::vector<Case> cases = {
        {"click",
         [](Manager& m) { m.MouseMove(15, 15), m.MouseDown(15, 15, 1), m.MouseUp(15, 15, 1); },
         {"enter 7", "press 7x1", "click 7"}},
        {"dragged off",
         [](Manager& m) { m.MouseMove(15, 15), m.MouseDown(15, 15, 1), m.MouseMove(80, 80), m.MouseUp(80, 80, 1); },
         {"enter 7", "press 7x1"}},
        {"dragged off and back",
         [](Manager& m) {
             // Moving off and back with the button held is heard as neither a leave nor a second
             // enter.
             m.MouseMove(15, 15), m.MouseDown(15, 15, 1), m.MouseMove(80, 80), m.MouseMove(16, 16),
                 m.MouseUp(16, 16, 1);
         },
         {"enter 7", "press 7x1", "click 7"}},
        {"right button",
         [](Manager& m) { m.MouseMove(15, 15), m.MouseDown(15, 15, -1), m.MouseUp(15, 15, -1); },
         {"enter 7"}},
        {"double click",
         [](Manager& m) {
             m.MouseMove(15, 15), m.MouseDown(15, 15, 1), m.MouseUp(15, 15, 1), m.MouseDown(15, 15, 2),
                 m.MouseUp(15, 15, 1);
         },
         {"enter 7", "press 7x1", "click 7", "press 7x2", "click 7"}},
        {"space held and let go with the focus",
         [](Manager& m) { m.KeyDown(vk::space), m.KeyDown(vk::space), m.KeyUp(vk::space); },
         {"press 7x1", "click 7"}},
        {"enter with the focus", [](Manager& m) { m.KeyDown(vk::enter); }, {"press 7x1", "click 7"}},
        {"focus lost while space is held",
         [](Manager& m) { m.KeyDown(vk::space), m.SetFocus(nullptr), m.KeyUp(vk::space); },
         {"press 7x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        fw::WidgetManager manager;
        fw::ButtonWidget button(7, &journal);
        // The face covers x 10 to 49 and y 10 to 29, so (15, 15) and (16, 16) lie on it and (80,
        // 80) does not.
        button.Resize(10, 10, 40, 20);
        manager.AddWidget(&button);
        manager.SetFocus(&button);
        c.input(manager);
        EXPECT_EQ(c.heard, journal.lines);
        // The button is declared after the manager and so is destroyed first; it is taken out
        // while both still exist.
        manager.RemoveWidget(&button);
    }
}

TEST(ButtonWidget, shows_each_look_from_its_image_and_raised_while_held_off_its_face)
{
    Journal journal;
    fw::WidgetManager manager;
    fw::ButtonWidget button(1, &journal);
    button.Resize(0, 0, 8, 8);
    manager.AddWidget(&button);
    const auto image = [](std::uint32_t argb) {
        auto made = std::make_shared<fw::MemoryImage>(8, 8);
        made->Fill(argb);
        return made;
    };
    button.m_button_image = image(0xFF000010u);
    button.m_over_image = image(0xFF000020u);
    button.m_down_image = image(0xFF000030u);
    // Each call draws on a new target, so a pixel from an earlier look cannot satisfy a later
    // check. The inner scope ends the Graphics before the pixel is read.
    const auto drawn = [&] {
        fw::MemoryImage target(8, 8);
        {
            fw::Graphics g(&target);
            button.Draw(&g);
        }
        return target.GetPixel(4, 4);
    };
    EXPECT_EQ(0xFF000010u, drawn());
    manager.MouseMove(4, 4);
    EXPECT_EQ(0xFF000020u, drawn());
    manager.MouseDown(4, 4, 1);
    EXPECT_TRUE(button.IsButtonDown());
    EXPECT_EQ(0xFF000030u, drawn());
    manager.MouseMove(40, 40);
    // Held but off the face, the button counts as not down and shows the normal image, neither the
    // down nor the over one.
    EXPECT_FALSE(button.IsButtonDown());
    EXPECT_EQ(0xFF000010u, drawn());
    manager.MouseUp(40, 40, 1);
    button.SetDisabled(true);
    // The look is still reported as disabled although the image drawn for it is the normal one.
    EXPECT_EQ(fw::ButtonWidget::look_disabled, button.look());
    EXPECT_EQ(0xFF000010u, drawn()) << "without a disabled image the normal one stands in";
    manager.RemoveWidget(&button);
}

} // namespace
