// The skinned edit box with input through the window's queue: typing (Cyrillic and
// characters beyond the 16-bit range), the editing keys, selecting with keys and the
// mouse, the clipboard, limits and filters, its handlers, and its look from the skin.
#include "engine/gui/edit_box.h"
#include "engine/gui/widget_registry.h"

#include "engine/gui_widget_fixture.h"
#include "base/log_capture.h"

#include <functional>
#include <vector>

namespace {

using korvo::engine::EditBox;
namespace vk = platform::os::vk;

// Three boxes for three purposes: "name" carries a full set of colours, "plain" gets a background
// image in the fixture besides its colours, and "broken" holds a negative width and colour parts
// outside 0..255. The outer element is part of the path, so a box is asked for as
// "new_player/name".
const char* const skin_xml = R"(<new_player>
  <name position="100;50" dimensions="200;24">
    <text color="10;20;30"/><hilite color="0;0;255"/><hilite_text color="255;255;0"/>
    <background color="250;250;250"/><border color="1;2;3"/>
  </name>
  <plain position="100;100" dimensions="200;24"><background color="250;250;250"/><border color="1;2;3"/></plain>
  <broken position="0;0" dimensions="-20;24"><text color="300;-5;20"/></broken>
</new_player>)";

// A test queues clicks and keys with the inherited helpers and then calls step(), which lets the
// box handle them. Checks on the box belong after step(), since the input is still waiting before
// it.
class EditBoxInput : public korvo::test::WidgetQueue {
public:
    EditBoxInput()
    {
        // The font and the image go in under the skin paths of their boxes before any box is
        // built, because a box looks them up while it is constructed.
        resources.add_font("new_player/name/font", font);
        resources.add_image("new_player/plain", korvo::test::solid_image(200, 24, 0xFF808080u));
        make_skin(skin_xml);
        box = std::make_unique<EditBox>(&root, "new_player/name");
    }
    // The body of a destructor runs before members and bases go, so the box leaves while its
    // parent root, the resources and the clipboard guard still exist.
    ~EditBoxInput() override { box.reset(); }

    // The screen point of the caret place before character index i of the box.
    static int x_before(int i) { return 100 + fw::EditWidget::padding + i * korvo::test::FixedFont::advance; }
    // The click gives the box the keyboard and puts the caret at index 0, so the new text lands in
    // front of whatever the box already holds. Callers start from an empty box to get exactly
    // utf8.
    void focus_and_type(const std::string& utf8)
    {
        // The box covers y 50 to 73, so 60 is inside it.
        click(x_before(0), 60);
        type(utf8);
        step();
    }
    std::string text() const { return platform::wide_to_utf8(box->text()); }
    std::string selected() const { return platform::wide_to_utf8(box->selected_text()); }

    korvo::test::ClipboardGuard clipboard;
    std::unique_ptr<EditBox> box;
};

TEST_F(EditBoxInput, typed_cyrillic_and_surrogate_pairs_become_whole_characters)
{
    focus_and_type("Привет, мир 😀!");
    EXPECT_EQ("Привет, мир 😀!", text());
    // Six letters, a comma, a space, three letters, a space, the emoji and "!" make 14. The count
    // holds because the emoji takes one wchar_t, though it arrives as two 16-bit messages.
    EXPECT_EQ(14u, box->text().size()) << "the pair is one character";
    EXPECT_EQ(14, box->cursor());
    // A lone second half, and a first half followed by a plain character, leave nothing behind.
    Message m;
    m.type = MessageType::character;
    m.character = 0xDC00;
    post(m);
    // This is the first half of the emoji typed above (0xD83D 0xDE00). It has to wait for a second
    // half, and the "ё" that follows is none, so the half is dropped and the letter kept.
    m.character = 0xD83D;
    post(m);
    type("ё");
    step();
    EXPECT_EQ("Привет, мир 😀!ё", text());
}

TEST_F(EditBoxInput, editing_keys_move_select_and_delete)
{
    const int ctrl = vk::control, shift = vk::shift;
    struct Case {
        const char* name;
        // The keys get the fixture as an argument, and they only queue input; the loop runs step()
        // after them.
        std::function<void(EditBoxInput&)> keys;
        const char* text;
        int cursor;
        const char* selection;
    };
    // Each case starts with the caret at 12, the end of "один два три". The words begin at 0, 5
    // and 9, so control+left goes 12, 9, 5. Left twice gives 10, where delete takes the "р" and
    // the caret stays at 10. Control+delete from 0 takes "один" together with the space after it.
    const std::vector<Case> cases = {
        {"backspace", [](auto& t) { t.press(vk::back); }, "один два тр", 11, ""},
        {"left then delete", [](auto& t) { t.press(vk::left), t.press(vk::left), t.press(vk::del); }, "один два ти", 10, ""},
        {"home then delete", [](auto& t) { t.press(vk::home), t.press(vk::del); }, "дин два три", 0, ""},
        {"control+backspace takes a word", [&](auto& t) { t.chord({ctrl}, vk::back); }, "один два ", 9, ""},
        {"control+left stops at word starts", [&](auto& t) { t.chord({ctrl}, vk::left), t.chord({ctrl}, vk::left); },
         "один два три", 5, ""},
        {"shift+home selects to the start", [&](auto& t) { t.press(vk::left), t.chord({shift}, vk::home); },
         "один два три", 0, "один два тр"},
        {"shift+control+left selects a word", [&](auto& t) { t.chord({shift, ctrl}, vk::left); }, "один два три", 9,
         "три"},
        {"typing replaces the selection",
         [&](auto& t) { t.chord({shift, ctrl}, vk::left), t.type("four"); }, "один два four", 13, ""},
        {"left collapses a selection to its start", [&](auto& t) { t.chord({shift, ctrl}, vk::left), t.press(vk::left); },
         "один два три", 9, ""},
        {"control+a and delete empty it", [&](auto& t) { t.chord({ctrl}, 'A'), t.press(vk::del); }, "", 0, ""},
        {"control+delete takes the next word", [&](auto& t) { t.press(vk::home), t.chord({ctrl}, vk::del); }, "два три", 0, ""},
        {"right at the end stays", [](auto& t) { t.press(vk::right); }, "один два три", 12, ""},
        {"backspace at the start does nothing", [](auto& t) { t.press(vk::home), t.press(vk::back); }, "один два три", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the next case would type in front of what the last one left behind.
        box->set_text(L"");
        focus_and_type("один два три");
        c.keys(*this);
        step();
        EXPECT_EQ(c.text, text());
        EXPECT_EQ(c.cursor, box->cursor());
        EXPECT_EQ(c.selection, selected());
    }
}

TEST_F(EditBoxInput, copy_cut_and_paste_go_through_the_clipboard_as_utf8)
{
    focus_and_type("ёлка палка");
    // From the end at 10 this selects back to the word start at 5, which is "палка".
    chord({vk::shift, vk::control}, vk::left);
    chord({vk::control}, 'C');
    step();
    EXPECT_EQ("палка", platform::os::clipboard_text());
    // Home drops the selection, so the paste inserts at 0 instead of replacing the copied word.
    // The caret ends after the five pasted characters.
    press(vk::home);
    chord({vk::control}, 'V');
    step();
    EXPECT_EQ("палкаёлка палка", text());
    EXPECT_EQ(5, box->cursor());
    // Shift+Delete cuts, Shift+Insert pastes.
    chord({vk::shift}, vk::home);
    // The selection runs from the caret at 5 back to 0, so the cut takes the pasted "палка" out
    // again and leaves "ёлка палка" for the paste at its end.
    chord({vk::shift}, vk::del);
    press(vk::end);
    chord({vk::shift}, vk::insert);
    step();
    EXPECT_EQ("ёлка палкапалка", text());
    // Only the first line of a longer text is pasted.
    platform::os::set_clipboard_text("Ъ\tb\nsecond line");
    // With everything selected the paste replaces the whole text, so the result shows just what
    // survived of the clipboard.
    chord({vk::control}, 'A');
    chord({vk::control}, 'V');
    step();
    EXPECT_EQ("Ъb", text()) << "a tab is no text of a one-line box";
}

TEST_F(EditBoxInput, limits_and_the_character_filter_hold_for_typing_and_pasting)
{
    // The filter returns true for a character to keep. A refused one is skipped and the rest goes
    // on: "x9y" still pastes as "xy".
    box->set_char_filter([](wchar_t c) { return !(c >= L'0' && c <= L'9'); });
    focus_and_type("a1b2в3");
    EXPECT_EQ("abв", text());
    platform::os::set_clipboard_text("x9y");
    chord({vk::control}, 'V');
    step();
    EXPECT_EQ("abвxy", text());

    // The digits used below would all be refused if the filter stayed.
    box->set_char_filter(nullptr);
    box->set_text(L"");
    box->set_max_chars(4);
    platform::os::set_clipboard_text("123456");
    chord({vk::control}, 'V');
    // The paste has already filled the box to four characters, so this one finds no room.
    type("7");
    step();
    EXPECT_EQ("1234", text());

    // The pixel limit counts the font's widths: five characters of eight pixels fit in forty.
    box->set_max_chars(-1);
    // The count limit of 4 must be off here, or it would stop the text before the width does.
    box->set_max_width(5 * korvo::test::FixedFont::advance);
    box->set_text(L"");
    type("абвгдеж");
    step();
    EXPECT_EQ("абвгд", text());
    box->set_text(L"0123456789");
    EXPECT_EQ("01234", text()) << "a text set from code is cut to the limits too";
}

TEST_F(EditBoxInput, a_long_paste_is_measured_a_few_times_not_once_per_character)
{
    // Counts the characters the box has measured.
    struct CountingFont : korvo::test::FixedFont {
        int string_width(std::wstring_view text) const override
        {
            // Adds up lengths rather than calls, so one measurement of a long text weighs as much
            // as many short ones.
            measured += text.size();
            return FixedFont::string_width(text);
        }
        // Mutable because string_width() is const.
        mutable std::size_t measured = 0;
    };
    auto counting = std::make_shared<CountingFont>();
    resources.add_font("new_player/plain/font", counting);
    EditBox plain(&root, "new_player/plain");
    const std::size_t limit = 1000, pasted = 3000;
    plain.set_max_width(int(limit) * korvo::test::FixedFont::advance);
    // This box starts at x 100 like the fixture's, so x_before() fits it too; y 110 falls in its
    // rows 100 to 123.
    click(x_before(0), 110);
    step();
    platform::os::set_clipboard_text(std::string(pasted, 'x'));
    // Zeroed after the focusing click, so that just the paste is counted.
    counting->measured = 0;
    chord({vk::control}, 'V');
    step();
    EXPECT_EQ(limit, plain.text().size());
    EXPECT_EQ(int(limit), plain.cursor());
    // Once per character would measure about limit * limit / 2 characters.
    EXPECT_LT(counting->measured, 40 * pasted);
}

TEST_F(EditBoxInput, the_mouse_places_the_caret_drags_a_selection_and_double_clicks_a_word)
{
    focus_and_type("слово другое");
    // A click nearer the right of a character goes after it.
    click(x_before(2) + 5, 60);
    // A character is 8 pixels wide, so 5 pixels past place 2 is nearer to place 3.
    step();
    EXPECT_EQ(3, box->cursor());
    EXPECT_FALSE(box->has_selection());
    // Pressing at place 1 sets the anchor and the drag to place 4 selects characters 1 to 3. The
    // anchor stays at 1 for the shift+click below, which then covers 1 to 8.
    button(MessageType::button_down, 1, x_before(1), 60);
    move(x_before(4), 61);
    button(MessageType::button_up, 0, x_before(4), 61);
    step();
    EXPECT_EQ("лов", selected());
    // Shift+click grows the selection from its anchor.
    key(MessageType::key_down, vk::shift);
    click(x_before(9), 60);
    // Shift is let go before the double click, so that the word is selected afresh and not added
    // to the old selection.
    key(MessageType::key_up, vk::shift);
    step();
    EXPECT_EQ("лово дру", selected());
    double_click(x_before(8), 60);
    step();
    EXPECT_EQ("другое", selected());
    // A click elsewhere takes the keyboard away from the box.
    click(500, 500);
    // "другое" is still selected, so a box that kept the keyboard would replace it with this
    // letter.
    type("x");
    step();
    EXPECT_EQ("слово другое", text());
}

TEST_F(EditBoxInput, a_click_puts_the_caret_at_the_nearest_place_between_characters)
{
    focus_and_type("abcdef");
    const int half = korvo::test::FixedFont::advance / 2;
    // With half at 4 pixels, offsets of 3 and 4 past place 3 give 3, and 5 gives 4. Clicks left of
    // the text or beyond its end go to the first or last place.
    const struct {
        int x;
        int cursor;
    } clicks[] = {
        {x_before(0) - 1, 0}, {x_before(0), 0},        {x_before(3), 3},        {x_before(3) - 1, 3},
        {x_before(3) + 1, 3},  {x_before(3) + half - 1, 3}, {x_before(3) + half + 1, 4},
        // The middle of a character is as near to the place before it as to the one after
        // it: the caret goes before it.
        {x_before(3) + half, 3}, {x_before(6), 6},     {x_before(6) + 30, 6},
    };
    for (const auto& c : clicks) {
        click(c.x, 60);
        step();
        EXPECT_EQ(c.cursor, box->cursor()) << "click at " << c.x - x_before(0) << " pixels into the text";
    }
}

TEST_F(EditBoxInput, change_is_reported_once_per_update_and_enter_gives_the_whole_text)
{
    int changes = 0;
    std::vector<std::wstring> entered;
    box->set_on_change([&] { ++changes; });
    box->set_on_enter([&](const std::wstring& t) { entered.push_back(t); });
    click(x_before(0), 60);
    type("ab");
    step();
    // Two characters were typed but handled in one step, hence one report.
    EXPECT_EQ(1, changes);
    box->set_text(L"ab");
    step();
    EXPECT_EQ(1, changes) << "the same text again is no change";
    type("c");
    step();
    box->set_text(L"abcd");
    step();
    // The typed "c" is the second change and the different text set from code is the third.
    EXPECT_EQ(3, changes);
    // Enter must hand over the whole text wherever the caret stands, so it is moved away from the
    // end first.
    press(vk::home);
    press(vk::enter);
    step();
    EXPECT_EQ(std::vector<std::wstring>{L"abcd"}, entered);
}

TEST_F(EditBoxInput, look_from_the_skin_and_bad_values_fall_back_with_an_error)
{
    EXPECT_EQ(100, box->m_x);
    EXPECT_EQ(50, box->m_y);
    EXPECT_EQ(200, box->m_width);
    EXPECT_EQ(24, box->m_height);
    EXPECT_EQ(font, box->font());
    EXPECT_EQ(fw::Color(10, 20, 30), box->color(fw::EditWidget::COLOR_TEXT));
    EXPECT_EQ(fw::Color(0, 0, 255), box->color(fw::EditWidget::COLOR_HILITE));
    EXPECT_EQ(fw::Color(255, 255, 0), box->color(fw::EditWidget::COLOR_HILITE_TEXT));
    EXPECT_EQ(fw::Color(250, 250, 250), box->color(fw::EditWidget::COLOR_BKG));
    EXPECT_EQ(fw::Color(1, 2, 3), box->color(fw::EditWidget::COLOR_OUTLINE));

    // With a background image the background and border colours stay transparent.
    EditBox plain(&root, "new_player/plain");
    EXPECT_TRUE(plain.background());
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.color(fw::EditWidget::COLOR_BKG));
    EXPECT_EQ(fw::Color(0, 0, 0, 0), plain.color(fw::EditWidget::COLOR_OUTLINE));
    EXPECT_FALSE(plain.font()) << "no font: the box draws no text, and still takes it";

    // Capturing starts before the box is built, since the bad values are reported during
    // construction.
    korvo::test::LogCapture log;
    EditBox broken(&root, "new_player/broken");
    EXPECT_EQ(0, broken.m_width);
    // Each part is clamped on its own: 300 becomes 255, -5 becomes 0, and 20 stays.
    EXPECT_EQ(fw::Color(255, 0, 20), broken.color(fw::EditWidget::COLOR_TEXT));
    const std::string logged = log.text();
    EXPECT_NE(std::string::npos, logged.find("new_player/broken")) << logged;
    EXPECT_NE(std::string::npos, logged.find("outside 0..255")) << logged;
}

TEST_F(EditBoxInput, ids_count_up_and_callbacks_for_a_box_that_is_gone_are_ignored)
{
    auto& registry = korvo::engine::impl::EditBoxRegistry::instance();
    // The registry is shared by the whole process, so ids depend on the boxes made earlier and are
    // compared relative to this one.
    const int first = box->id();
    auto second = std::make_unique<EditBox>(&root);
    EXPECT_EQ(first + 1, second->id());
    const int gone = second->id();
    second.reset();
    EditBox third(&root);
    EXPECT_EQ(gone + 1, third.id()) << "an id is never given twice";
    EXPECT_EQ(nullptr, registry.find(gone));
    EXPECT_FALSE(registry.listener().AllowChar(gone, L'a'));
    EXPECT_FALSE(registry.listener().AllowKey(gone, 'A'));
    // A late text for a vanished id must simply come to nothing; the lookup after it shows that
    // the living box is still registered.
    registry.listener().EditWidgetText(gone, L"late");
    EXPECT_EQ(&third, registry.find(third.id()));
}

} // namespace

namespace {

TEST_F(EditBoxInput, the_selection_is_drawn_only_while_the_box_has_the_keyboard)
{
    focus_and_type("abcdef");
    press(vk::home);
    press(vk::right);
    chord({vk::shift}, vk::right);
    chord({vk::shift}, vk::right);
    step();
    ASSERT_EQ("bc", selected());
    auto draw = [&] {
        auto picture = std::make_unique<fw::MemoryImage>(200, 24);
        // Opaque black matches none of the colours checked below, so a pixel the box failed to
        // paint would show up.
        picture->Fill(0xFF000000u);
        fw::Graphics g(picture.get());
        box->DrawAll(&g);
        return picture;
    };
    // Two pixels into character 1, the selected "b"; the next point lies in character 4, the "e"
    // past the selection.
    const int inside = fw::EditWidget::padding + 1 * korvo::test::FixedFont::advance + 2;
    const int after = fw::EditWidget::padding + 4 * korvo::test::FixedFont::advance + 2;
    auto focused = draw();
    EXPECT_EQ(0xFF0000FFu, focused->GetPixel(inside, 12)) << "the highlight";
    EXPECT_EQ(0xFFFAFAFAu, focused->GetPixel(after, 12)) << "the background";
    EXPECT_EQ(0xFF010203u, focused->GetPixel(0, 0)) << "the border";
    click(500, 500);
    step();
    auto unfocused = draw();
    EXPECT_EQ(0xFFFAFAFAu, unfocused->GetPixel(inside, 12));
    EXPECT_EQ("bc", selected()) << "the selection itself stays";
}

} // namespace

namespace {

TEST_F(EditBoxInput, tab_passes_the_keyboard_on_in_drawing_order_past_hidden_boxes)
{
    EditBox second(&root);
    second.Resize(100, 100, 200, 24);
    EditBox hidden(&root);
    // It sits between the second and third boxes in creation order, so the second Tab has to step
    // over it.
    hidden.SetVisible(false);
    EditBox third(&root);
    third.Resize(100, 150, 200, 24);
    click(x_before(0), 60);
    press(vk::tab);
    type("2");
    press(vk::tab);
    type("3");
    press(vk::tab);
    type("1");
    // Going backwards from the first box wraps round to the last, which gets its second "3".
    chord({vk::shift}, vk::tab);
    type("3");
    // Control+Tab belongs to the application, not to the boxes.
    chord({vk::control}, vk::tab);
    // The keyboard has not moved, so the third box ends with "334".
    type("4");
    step();
    EXPECT_EQ("1", text()) << "the last one passes it round to the first";
    EXPECT_EQ(L"2", second.text());
    EXPECT_EQ(L"334", third.text());
    EXPECT_EQ(L"", hidden.text());
}

} // namespace
