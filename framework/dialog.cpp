// The framework's dialog and its buttons.
#include "framework/dialog.h"

#include "framework/font.h"
#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <algorithm>

namespace fw {

namespace vk = platform::os::vk;

namespace {

// These keys go from a focused button to its dialog. Enter and space are not among them, so a
// button handles those two itself.
bool is_navigation_key(int key)
{
    return key == vk::tab || key == vk::escape || key == vk::left || key == vk::right || key == vk::up ||
           key == vk::down;
}

// Text through the context, so it lands where the dialog is drawn and stays inside
// the context's clip.
void draw_text(Graphics& g, const std::shared_ptr<Font>& font, const Color& color, std::wstring_view text, int x,
               int baseline)
{
    // The push and pop keep the font and colour set here from leaking into whatever the caller
    // draws next.
    g.PushState();
    g.SetFont(font);
    g.SetColor(color);
    g.DrawString(text, x, baseline);
    g.PopState();
}

} // namespace

// ---- the dialog's button ----

DialogButton::DialogButton(std::shared_ptr<Image> component_image, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), m_component_image(std::move(component_image))
{
}

// With a widget manager the focus sits on the button, so the button gets the key first. Without
// this detour Tab, the arrows and Esc would stop here and the dialog could not move the focus or
// cancel. A button whose parent is not a Dialog treats them like other keys.
void DialogButton::KeyDown(int key)
{
    if (auto* dialog = dynamic_cast<Dialog*>(parent()); dialog && is_navigation_key(key)) {
        dialog->KeyDown(key);
        return;
    }
    ButtonWidget::KeyDown(key);
}

// Without a usable component image the plain ButtonWidget face is drawn. The frame of the default
// button goes on last, over either face, so the image cannot cover it.
void DialogButton::draw_face(Graphics* g, Look which)
{
    Image* image = m_component_image.get();
    if (!image || image->GetWidth() <= 0) {
        ButtonWidget::draw_face(g, which);
    } else {
        // The look's number picks the column. An image 90 wide with 3 columns has columns of 30,
        // so look number 2 takes the source from x 60 to 90. The outer min keeps the column inside
        // images with fewer columns than looks: a one-column image serves them all with column 0.
        const int columns = std::max(1, int(image->m_num_cols));
        const int column_width = image->GetWidth() / columns;
        // A disabled look without a column of its own is the normal one.
        const int column = std::min(which == look_disabled && columns < 4 ? 0 : int(which), columns - 1);
        g->DrawImage(image, Rect{0, 0, m_width, m_height},
                     Rect{column * column_width, 0, column_width, image->GetHeight()});
    }
    if (m_is_default) {
        g->SetColor(m_text_color);
        g->DrawRect(0, 0, m_width - 1, m_height - 1);
    }
}

// ---- the dialog ----

Dialog::Dialog(std::shared_ptr<Image> component_image, std::shared_ptr<Image> button_component_image, int id,
               bool is_modal, std::wstring header, std::wstring lines, std::wstring footer, int button_mode,
               DialogListener* listener)
    : m_header(std::move(header)), m_lines(std::move(lines)), m_component_image(std::move(component_image)),
      m_id(id), m_is_modal(is_modal), m_button_mode(button_mode), m_listener(listener)
{
    // Creates a button that reports to this dialog, and enters it both as a child widget and in
    // m_buttons, which sets the Tab and layout order. The raw pointers stay valid when the
    // unique_ptr moves into its member, because the button itself does not move.
    const auto make = [&](int button_id, const wchar_t* label) {
        auto button = std::make_unique<DialogButton>(button_component_image, button_id, this);
        button->m_label = label;
        AddWidget(button.get());
        m_buttons.push_back(button.get());
        return button;
    };
    // The first button of a mode has the id 1000 and the second 1001, so YES, OK and the footer
    // give the same result value. Code that reads the result has to know the mode to tell them
    // apart.
    switch (button_mode) {
    case BUTTONS_YES_NO:
        m_yes_button = make(ID_YES, L"YES");
        m_no_button = make(ID_NO, L"NO");
        break;
    case BUTTONS_OK_CANCEL:
        m_yes_button = make(ID_OK, L"OK");
        m_no_button = make(ID_CANCEL, L"CANCEL");
        break;
    case BUTTONS_FOOTER:
        m_yes_button = make(ID_FOOTER, L"");
        m_yes_button->m_label = footer;
        break;
    default: break;
    }
    // Both setters accept null, which is what they get in a mode that has no such button.
    set_default_button(m_yes_button.get());
    set_cancel_button(m_no_button.get());
}

// The members, and with them the owned buttons, are destroyed before the Widget base. The children
// are therefore detached here, while they still exist. Buttons from AddButton are detached too but
// not deleted, so they must still be alive at this point.
Dialog::~Dialog()
{
    for (DialogButton* button : m_buttons)
        RemoveWidget(button);
}

void Dialog::SetHeaderFont(std::shared_ptr<Font> font)
{
    m_header_font = std::move(font);
    MarkDirty();
}

void Dialog::SetLinesFont(std::shared_ptr<Font> font)
{
    m_lines_font = std::move(font);
    MarkDirty();
}

// Reaches the buttons present now; one added later needs its font set separately.
void Dialog::SetButtonFont(std::shared_ptr<Font> font)
{
    for (DialogButton* button : m_buttons)
        button->SetFont(font);
}

// Null and a button already in the row are ignored, so no button gets two places in the Tab order.
// The dialog keeps just the pointer, and the caller must keep the button alive as long as the
// dialog uses it.
void Dialog::AddButton(DialogButton* button)
{
    if (!button || std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end())
        return;
    AddWidget(button);
    m_buttons.push_back(button);
}

// The old default loses its mark before the new one gets it, so that one button at most is drawn
// with the default frame. Passing the current default again is harmless, since the mark is cleared
// and then set.
void Dialog::set_default_button(DialogButton* button)
{
    if (m_default)
        m_default->m_is_default = false;
    m_default = button;
    if (m_default)
        m_default->m_is_default = true;
    MarkDirty();
}

void Dialog::set_cancel_button(DialogButton* button) { m_cancel = button; }

// In a widget manager the manager's focus is the truth and m_focused is not consulted. The result
// is null when the focus is on the dialog itself or on a widget outside m_buttons.
DialogButton* Dialog::focused_button() const
{
    if (const WidgetManager* manager = widget_manager()) {
        for (DialogButton* button : m_buttons)
            if (manager->focus() == button)
                return button;
        return nullptr;
    }
    return m_focused;
}

void Dialog::FocusButton(DialogButton* button)
{
    if (WidgetManager* manager = widget_manager()) {
        // The cast gives both branches the common type Widget*; DialogButton* and Dialog* do not
        // convert to each other.
        manager->SetFocus(button ? static_cast<Widget*>(button) : this);
        return;
    }
    // Outside a widget manager the dialog keeps the focus flags itself.
    if (m_focused) {
        m_focused->m_has_focus = false;
        m_focused->LostFocus();
    }
    m_focused = button;
    if (button)
        button->m_has_focus = true;
    MarkDirty();
}

// Tries every button once, starting beside the focused one, and leaves the focus alone when none
// is enabled and visible. The last step comes back to the starting button, so a lone usable button
// gets the focus again.
void Dialog::FocusNext(bool backwards)
{
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    DialogButton* from = focused_button();
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (m_buttons[std::size_t(i)] == from)
            at = i;
    // Without a focused button the walk starts just before the first (or after the last).
    if (at < 0)
        at = backwards ? 0 : count - 1;
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, hence the added count and the
        // second remainder. With 3 buttons, going backwards from 0 gives -1, then 2, the last
        // button.
        const int i = ((at + (backwards ? -step : step)) % count + count) % count;
        DialogButton* candidate = m_buttons[std::size_t(i)];
        if (!candidate->m_disabled && candidate->m_visible) {
            FocusButton(candidate);
            return;
        }
    }
}

// Builds lines word by word and starts a new one when the next word would make the current one too
// wide. If 5 equally wide characters fit, "aa bb cc" becomes "aa bb" and "cc". GetPreferredHeight
// and Draw both call this with the same width, so the measured height matches the lines drawn.
std::vector<std::wstring> Dialog::wrap_lines(const Font& font, const std::wstring& text, int width)
{
    std::vector<std::wstring> lines;
    std::wstring line;
    std::size_t at = 0;
    const auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    // The pass at the very end of the text stores an unfinished last line. A final '\n' therefore
    // adds no blank line, while "a\n\nb" gives three lines with an empty one in the middle.
    while (at <= text.size()) {
        if (at == text.size()) {
            if (!line.empty())
                flush();
            break;
        }
        if (text[at] == L'\n') {
            flush();
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && text[end] != L' ' && text[end] != L'\n')
            ++end;
        const std::wstring word = text.substr(at, end - at);
        const std::wstring joined = line.empty() ? word : line + L' ' + word;
        // A word wider than the whole width keeps a line of its own.
        if (!line.empty() && font.string_width(joined) > width) {
            flush();
            line = word;
        } else {
            line = joined;
        }
        // One space is consumed as the separator; a '\n' is left for the next pass, which ends the
        // line. With two spaces in a row the second gives an empty word, so the extra space is
        // kept in the line.
        at = end;
        if (at < text.size() && text[at] == L' ')
            ++at;
    }
    return lines;
}

// Adds up the same blocks that Draw and Layout place, so a change to one needs the others to
// follow. With the default margin 12 and button height 28, a header font 20 high and two lines
// spaced 18 give 12 + 32 + 48 + 40 = 132.
int Dialog::GetPreferredHeight(int width) const
{
    int height = m_margin;
    if (m_header_font && !m_header.empty())
        height += m_header_font->height() + m_margin;
    if (m_lines_font && !m_lines.empty()) {
        const auto lines = wrap_lines(*m_lines_font, m_lines, width - 2 * m_margin);
        height += int(lines.size()) * m_lines_font->line_spacing() + m_margin;
    }
    if (!m_buttons.empty())
        height += m_button_height + m_margin;
    return height;
}

void Dialog::Layout()
{
    // The size is recorded before the early return, so a dialog without buttons does not ask for a
    // layout again on every update.
    m_laid_out_width = m_width;
    m_laid_out_height = m_height;
    const int count = int(m_buttons.size());
    if (count == 0)
        return;
    const int top = m_height - m_margin - m_button_height;
    // A margin goes before, between and after the buttons, and the rest is shared equally. At
    // width 300 with margin 12, two buttons get (300 - 36) / 2 = 132 each, at x 12 and 156. A
    // dialog too narrow for its margins gives width 0 instead of a negative one.
    const int each = std::max(0, (m_width - m_margin * (count + 1)) / count);
    for (int i = 0; i < count; ++i)
        m_buttons[std::size_t(i)]->Resize(m_margin + i * (each + m_margin), top, each, m_button_height);
}

void Dialog::Update()
{
    if (m_width != m_laid_out_width || m_height != m_laid_out_height)
        Layout();
}

void Dialog::Draw(Graphics* g)
{
    // Repeats the check from Update, so a resize between an update and a draw does not show the
    // buttons in their old places.
    if (m_width != m_laid_out_width || m_height != m_laid_out_height)
        Layout();
    if (Image* image = m_component_image.get()) {
        g->DrawImage(image, Rect{0, 0, m_width, m_height}, Rect{0, 0, image->GetWidth(), image->GetHeight()});
    } else {
        g->SetColor(m_background_color);
        g->FillRect(0, 0, m_width, m_height);
        g->SetColor(m_frame_color);
        g->DrawRect(0, 0, m_width - 1, m_height - 1);
    }
    int y = m_margin;
    if (m_header_font && !m_header.empty()) {
        const int x = (m_width - m_header_font->string_width(m_header)) / 2;
        draw_text(*g, m_header_font, m_header_color, m_header, x, y + m_header_font->ascent());
        y += m_header_font->height() + m_margin;
    }
    if (m_lines_font && !m_lines.empty()) {
        for (const std::wstring& line : wrap_lines(*m_lines_font, m_lines, m_width - 2 * m_margin)) {
            const int x = (m_width - m_lines_font->string_width(line)) / 2;
            draw_text(*g, m_lines_font, m_lines_color, line, x, y + m_lines_font->ascent());
            y += m_lines_font->line_spacing();
        }
    }
}

void Dialog::KeyDown(int key)
{
    const WidgetManager* manager = widget_manager();
    switch (key) {
    // Shift is known through the manager; without one, Tab goes forwards.
    case vk::tab: FocusNext(manager && manager->is_key_down(vk::shift)); break;
    case vk::left:
    case vk::up: FocusNext(true); break;
    case vk::right:
    case vk::down: FocusNext(false); break;
    case vk::escape:
        if (m_cancel && !m_cancel->m_disabled)
            m_cancel->Press();
        break;
    case vk::enter:
        // The focused button wins over the default one. If the focused one is disabled, Enter
        // falls through to the default button.
        if (DialogButton* focused = focused_button(); focused && !focused->m_disabled)
            focused->Press();
        else if (m_default && !m_default->m_disabled)
            m_default->Press();
        break;
    // In a manager the focused button gets its own space key, so the dialog passes it on just when
    // there is none. KeyUp has the same condition, which keeps the press and the release paired.
    case vk::space:
        if (DialogButton* focused = focused_button(); focused && !manager)
            focused->ButtonWidget::KeyDown(key);
        break;
    default: break;
    }
}

void Dialog::KeyUp(int key)
{
    if (key == vk::space && !widget_manager())
        if (DialogButton* focused = focused_button())
            focused->KeyUp(key);
}

void Dialog::ButtonPress(int id)
{
    if (m_listener)
        m_listener->DialogButtonPress(m_id, id);
}

void Dialog::ButtonDepress(int id)
{
    // The result is stored before the listener is told, so the listener can already read it
    // through result().
    m_result = id;
    if (m_listener)
        m_listener->DialogButtonDepress(m_id, id);
}

} // namespace fw
