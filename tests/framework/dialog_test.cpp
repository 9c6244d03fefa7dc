// The framework's dialog: its buttons by mode, the default and cancel buttons under
// Enter and Esc, the focus walking the enabled buttons with Tab, Shift+Tab and the
// arrows, a click choosing a button, the lines wrapped to its width, and its texts drawn
// where the dialog and its buttons are.
#include "framework/dialog.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace vk = platform::os::vk;

// Every character is 6 pixels wide, lines 10 high.
class FixedFont : public fw::Font {
public:
    // Ascent and descent add up to the line height of 10, and the fixed 6 pixels a character let
    // the tests work out widths by counting letters.
    int ascent() const override { return 8; }
    int descent() const override { return 2; }
    int height() const override { return 10; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * 6; }
    int char_width(wchar_t) const override { return 6; }
    int char_width_kern(wchar_t, wchar_t) const override { return 6; }
    void DrawString(fw::Graphics*, int, int, std::wstring_view, const fw::Color&, const fw::Rect&) override {}
};

// The fixed font that notes where each text is drawn and the clip it is given.
class NotingFont : public FixedFont {
public:
    // y is the baseline, not the top of the text, so the ascent has to be taken off before
    // comparing it with a rectangle.
    struct Drawn {
        std::wstring text;
        int x, y;
        fw::Rect clip;
    };
    void DrawString(fw::Graphics*, int x, int y, std::wstring_view text, const fw::Color&, const fw::Rect& clip) override
    {
        // The view is copied into a string because the characters it refers to need not outlive
        // the call.
        drawn.push_back({std::wstring(text), x, y, clip});
    }
    std::vector<Drawn> drawn;
};

struct Chosen : fw::DialogListener {
    void DialogButtonDepress(int dialog, int button) override { picks.push_back({dialog, button}); }
    std::vector<std::pair<int, int>> picks;
};

// Holds a dialog with id 42 that is laid out, added to a manager and focused, so that keys sent to
// the manager reach it. The destructor takes the dialog out while both still exist.
struct Open {
    explicit Open(int mode) : dialog(nullptr, nullptr, 42, true, L"Quit", L"Leave the game?", L"Back", mode, &chosen)
    {
        dialog.Resize(100, 100, 300, 150);
        dialog.Layout();
        manager.AddWidget(&dialog);
        manager.SetFocus(&dialog);
    }
    ~Open() { manager.RemoveWidget(&dialog); }
    // Presses and releases each key before the next one. A modifier that must stay down, such as
    // Shift, has to be sent to the manager directly around this call.
    void keys(const std::vector<int>& codes)
    {
        for (int code : codes) {
            manager.KeyDown(code);
            manager.KeyUp(code);
        }
    }
    // The order matters: the dialog is given the listener's address, so the listener is declared
    // first and outlives it.
    Chosen chosen;
    fw::WidgetManager manager;
    fw::Dialog dialog;
};

TEST(Dialog, labels_its_buttons_by_mode_with_yes_ok_or_footer_as_default_and_no_or_cancel_as_cancel)
{
    struct Case {
        int mode;
        std::vector<std::wstring> labels;
    };
    const std::vector<Case> cases = {
        {fw::Dialog::BUTTONS_YES_NO, {L"YES", L"NO"}},
        {fw::Dialog::BUTTONS_OK_CANCEL, {L"OK", L"CANCEL"}},
        {fw::Dialog::BUTTONS_FOOTER, {L"Back"}},
        {fw::Dialog::BUTTONS_NONE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open open(c.mode);
        std::vector<std::wstring> labels;
        for (const fw::DialogButton* b : open.dialog.buttons())
            labels.push_back(b->m_label);
        EXPECT_EQ(c.labels, labels);
        // Both sides are compared as pointers, so a mode with no buttons passes when both are
        // null. The check below is needed before the button is used.
        EXPECT_EQ(open.dialog.yes_button(), open.dialog.default_button());
        EXPECT_EQ(open.dialog.no_button(), open.dialog.cancel_button());
        if (auto* yes = open.dialog.yes_button()) {
            EXPECT_TRUE(yes->m_is_default);
            EXPECT_EQ(fw::Dialog::ID_YES, yes->id());
        }
    }
}

TEST(Dialog, keys_choose_the_default_the_cancel_or_the_focused_button)
{
    using Pick = std::pair<int, int>;
    struct Case {
        const char* name;
        std::vector<int> keys;
        std::function<void(fw::Dialog&)> before;
        std::vector<Pick> picks;
    };
    const int yes = fw::Dialog::ID_YES, no = fw::Dialog::ID_NO;
    // Nothing has the focus at first, so Enter picks the default, the first Tab goes to YES, and
    // Left goes to NO, the last. Three Tabs go YES, NO, YES. With NO disabled, the second Tab
    // comes back to YES. Escape goes to the cancel button whatever has the focus, and a disabled
    // default gives no pick at all.
    const std::vector<Case> cases = {
        {"enter", {vk::enter}, nullptr, {{42, yes}}},
        {"escape", {vk::escape}, nullptr, {{42, no}}},
        {"tab to the first, enter", {vk::tab, vk::enter}, nullptr, {{42, yes}}},
        {"tab twice, enter", {vk::tab, vk::tab, vk::enter}, nullptr, {{42, no}}},
        {"tab wraps around", {vk::tab, vk::tab, vk::tab, vk::enter}, nullptr, {{42, yes}}},
        {"right arrow then space", {vk::right, vk::right, vk::space}, nullptr, {{42, no}}},
        {"left arrow from nothing takes the last", {vk::left, vk::enter}, nullptr, {{42, no}}},
        {"a disabled button is skipped",
         {vk::tab, vk::tab, vk::enter},
         [](fw::Dialog& d) { d.no_button()->SetDisabled(true); },
         {{42, yes}}},
        {"a disabled default ignores enter", {vk::enter}, [](fw::Dialog& d) { d.yes_button()->SetDisabled(true); }, {}},
        {"escape goes to the cancel button even from the focused one",
         {vk::tab, vk::escape},
         nullptr,
         {{42, no}}},
        {"without a cancel button escape does nothing",
         {vk::escape},
         [](fw::Dialog& d) { d.set_cancel_button(nullptr); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open open(fw::Dialog::BUTTONS_YES_NO);
        // Most cases have no preparation, and calling an empty std::function would throw.
        if (c.before)
            c.before(open.dialog);
        open.keys(c.keys);
        EXPECT_EQ(c.picks, open.chosen.picks);
        // The dialog keeps the button of the last pick, or no_result when nothing was chosen.
        EXPECT_EQ(c.picks.empty() ? fw::Dialog::no_result : c.picks.back().second, open.dialog.result());
    }
}

TEST(Dialog, shift_tab_walks_back_and_the_focus_follows_a_click)
{
    Open open(fw::Dialog::BUTTONS_OK_CANCEL);
    fw::DialogButton* ok = open.dialog.yes_button();
    fw::DialogButton* cancel = open.dialog.no_button();
    // Shift stays down over both Tabs: the first goes back from no focus to CANCEL, the last
    // button, and the second to OK.
    open.manager.KeyDown(vk::shift);
    open.keys({vk::tab});
    EXPECT_EQ(cancel, open.dialog.focused_button());
    open.keys({vk::tab});
    EXPECT_EQ(ok, open.dialog.focused_button());
    open.manager.KeyUp(vk::shift);

    // A click on CANCEL chooses it and leaves the focus there.
    int x = 0, y = 0;
    cancel->absolute_position(x, y);
    // The position is in manager coordinates, and 3 pixels further in is on the button's face. The
    // focus is on OK at this point, so the click has to move it.
    open.manager.MouseMove(x + 3, y + 3);
    open.manager.MouseDown(x + 3, y + 3, 1);
    open.manager.MouseUp(x + 3, y + 3, 1);
    EXPECT_EQ(cancel, open.dialog.focused_button());
    EXPECT_EQ(fw::Dialog::ID_CANCEL, open.dialog.result());
    // One pick in all: walking the focus with Tab chooses nothing.
    EXPECT_EQ(1u, open.chosen.picks.size());
}

TEST(Dialog, lines_wrap_at_spaces_to_the_width_and_break_at_new_lines)
{
    const FixedFont font;
    struct Case {
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    // At 6 pixels a character, "one two" is exactly 42 wide and still fits in 42. The space at a
    // break is dropped, a word wider than the limit stays whole on its own line, and empty text
    // gives no lines, not one empty line.
    const std::vector<Case> cases = {
        {L"one two three", 6 * 7, {L"one two", L"three"}},
        {L"one two three", 6 * 13, {L"one two three"}},
        {L"one\ntwo", 600, {L"one", L"two"}},
        {L"unbreakable words", 6 * 3, {L"unbreakable", L"words"}},
        {L"", 60, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, fw::Dialog::wrap_lines(font, c.text, c.width)) << c.width;

    fw::Dialog dialog(nullptr, nullptr, 1, false, L"Title", L"one two three", L"", fw::Dialog::BUTTONS_FOOTER);
    dialog.SetHeaderFont(std::make_shared<FixedFont>());
    dialog.SetLinesFont(std::make_shared<FixedFont>());
    // Margin, header, margin, two lines, margin, the button, margin.
    EXPECT_EQ(12 + 10 + 12 + 2 * 10 + 12 + 28 + 12, dialog.GetPreferredHeight(6 * 7 + 2 * 12));
}

TEST(Dialog, draws_its_texts_and_captions_inside_itself_and_its_buttons)
{
    Open open(fw::Dialog::BUTTONS_YES_NO);
    // One font serves the header, lines and buttons, so every text ends up in the same list.
    auto font = std::make_shared<NotingFont>();
    open.dialog.SetHeaderFont(font);
    open.dialog.SetLinesFont(font);
    open.dialog.SetButtonFont(font);
    // Large enough for the whole dialog, which covers x 100 to 399 and y 100 to 249.
    fw::MemoryImage screen(500, 300);
    fw::Graphics g(&screen);
    open.manager.DrawWidgets(&g);

    const auto on_screen = [](const fw::Widget& w) {
        int x = 0, y = 0;
        w.absolute_position(x, y);
        return fw::Rect{x, y, w.m_width, w.m_height};
    };
    // The right and bottom edges are outside: for the dialog, x 399 is in and 400 is not.
    const auto inside = [](const fw::Rect& r, int x, int y) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    };
    struct Case {
        std::wstring text;
        fw::Rect owner;
    };
    const Case cases[] = {{L"Quit", on_screen(open.dialog)},
                          {L"Leave the game?", on_screen(open.dialog)},
                          {L"YES", on_screen(*open.dialog.yes_button())},
                          {L"NO", on_screen(*open.dialog.no_button())}};
    for (const Case& c : cases) {
        auto it = std::find_if(font->drawn.begin(), font->drawn.end(), [&](const auto& d) { return d.text == c.text; });
        // Stops the test when a text was never drawn, since the iterator is used below.
        ASSERT_NE(font->drawn.end(), it) << std::string(c.text.begin(), c.text.end());
        // The text's top left corner (the baseline less the ascent) and its clip.
        const int top = it->y - font->ascent();
        EXPECT_TRUE(inside(c.owner, it->x, top)) << std::string(c.text.begin(), c.text.end()) << " at " << it->x << ","
                                                 << top;
        // A text can start inside its owner and still be invisible if its clip lies elsewhere, so
        // the clip is checked on its own.
        EXPECT_TRUE(inside(it->clip, it->x, top)) << std::string(c.text.begin(), c.text.end()) << " clipped away";
    }
}

} // namespace
