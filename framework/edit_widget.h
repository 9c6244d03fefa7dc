#pragma once
// The one-line text input of the framework: caret and selection, the clipboard,
// horizontal scrolling to keep the caret in view, length and pixel-width limits,
// and a listener that may refuse keys, characters and pasted texts and that hears
// Enter.
//
// Text is wide (one wchar_t per code point). Characters arrive as UTF-16 units
// (KeyChar); a surrogate pair becomes one character. The clipboard and the
// *_utf8 accessors carry UTF-8.
//
// Keys (the widget must have the keyboard focus, which a click gives it):
//   Left/Right move the caret, by words with Control; Home/End; Shift extends the
//   selection; Backspace/Delete remove the selection or one character (a word with
//   Control); Control+A selects all; Control+C / Control+Insert copy; Control+X /
//   Shift+Delete cut; Control+V / Shift+Insert paste; Enter reports the text; Tab and
//   Shift+Tab pass the keyboard on (framework/tab_order.h).
// Mouse: a click places the caret (Shift+click extends), dragging selects, a
// double click selects the word under the mouse.
#include "imaging/images/color.h"
#include "framework/widget.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

class Font;

class EditListener {
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void EditWidgetText(int id, const std::wstring& text) {}
    virtual bool AllowKey(int id, int key) { return true; }
    virtual bool AllowChar(int id, wchar_t c) { return true; }
    // A text about to be pasted, whole.
    virtual bool AllowText(int id, const std::wstring& text) { return true; }
};

class EditWidget : public Widget {
public:
    // The colour slots.
    enum ColorSlot { COLOR_BKG = 0, COLOR_OUTLINE, COLOR_TEXT, COLOR_HILITE, COLOR_HILITE_TEXT, NUM_COLORS };

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    int id() const { return m_id; }

    // Replaces the text (cut to the length limit; no listener is asked) and clears the
    // selection; the caret goes to the end, or stays where it was when it still fits.
    virtual void SetText(const std::wstring& text, bool leave_cursor_at_end = true);
    const std::wstring& GetText() const { return m_string; }
    void set_text_utf8(std::string_view text) { SetText(utf8_to_text(text)); }

    // The font, and the fonts whose widths must stay within their pixel limits.
    void SetFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& font() const { return m_font; }
    void AddWidthCheckFont(std::shared_ptr<Font> font, int max_pixels);
    // The widest text in pixels with the widget's own font; -1 for no limit.
    void set_max_pixels(int pixels) { m_max_pixels = pixels; }
    // The most characters; -1 for no limit.
    void set_max_chars(int count) { m_max_chars = count; }
    int max_chars() const { return m_max_chars; }

    void SetColor(int slot, const Color& color);
    const Color& color(int slot) const;

    // ---- caret and selection (character indices) ----
    int cursor() const { return m_cursor; }
    // The caret goes to index; with extend the selection grows from its anchor.
    void set_cursor(int index, bool extend = false);
    bool has_selection() const { return m_anchor != m_cursor; }
    // [first, last) of the selection.
    std::pair<int, int> selection() const;
    void select(int anchor, int cursor);
    void select_all() { select(0, int(m_string.size())); }
    std::wstring selected_text() const;
    // The word (letters, digits, '_') around index as [first, last).
    std::pair<int, int> word_at(int index) const;

    // ---- editing ----
    // As typed: the selection goes first; each character is asked of the listener
    // and the limits; answers whether anything changed.
    bool insert_text(std::wstring_view text);
    void delete_selection();
    void copy() const;
    void cut();
    // The clipboard's first line, through the listener's AllowText.
    void paste();

    // The character index nearest to a point of the widget.
    int index_at(int x) const;
    // The widget's x of the caret before a character index.
    int x_of(int index) const;

    // ---- the widget ----
    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y, int click_code) override;
    void KeyDown(int key) override;
    void KeyChar(uint16_t character) override;
    void GotFocus() override;
    void LostFocus() override;

    static std::wstring utf8_to_text(std::string_view text);

    // Pixels between the border and the text.
    static constexpr int padding = 3;

protected:
    virtual bool IsPartOfWord(wchar_t c) const;
    // Whether text fits the limits.
    bool fits(const std::wstring& text) const;
    void scroll_to_cursor();
    bool is_key_down(int key) const;

    int m_id;
    EditListener* m_listener;
    std::wstring m_string;
    std::shared_ptr<Font> m_font;
    std::vector<std::pair<std::shared_ptr<Font>, int>> m_width_check_fonts;
    int m_max_pixels = -1;
    int m_max_chars = -1;
    Color m_colors[NUM_COLORS];
    int m_cursor = 0;
    int m_anchor = 0;
    int m_scroll_x = 0;           // pixels of text scrolled off at the left
    int m_blink_ticks = 0;
    bool m_show_cursor = false;
    bool m_dragging = false;
    uint16_t m_high_surrogate = 0; // the first half of a pair still waiting for its second
};

} // namespace fw
