#pragma once
// The framework's single-column list: lines of text, one highlighted under the
// mouse and one selected, scrolled by a scroll bar of its own (a child it is
// given), the wheel and the keyboard.
//
// A click on a line selects it and tells the listener (click count 1, 2 for a
// double click). With the keyboard focus (a click gives it), Up/Down, Home/End and
// PageUp/PageDown move the selection and keep it in view, each move told as a
// click; Enter tells the selected line as a double click; Tab passes the keyboard on.
// The wheel scrolls three lines a notch.
#include "imaging/images/color.h"
#include "framework/scrollbar_widget.h"
#include "framework/widget.h"

#include <memory>
#include <string>
#include <vector>

namespace fw {

class Font;

class ListListener {
public:
    virtual ~ListListener() = default;
    virtual void ListClicked(int id, int line, int click_count) {}
    virtual void ListClosed(int id) {}
    virtual void ListHiliteChanged(int id, int old_line, int new_line) {}
};

class ListWidget : public Widget, public ScrollListener {
public:
    // The colour slots.
    enum ColorSlot { COLOR_BKG = 0, COLOR_OUTLINE, COLOR_TEXT, COLOR_HILITE, COLOR_SELECT, COLOR_SELECT_TEXT, NUM_COLORS };
    static constexpr int wheel_lines = ScrollbarWidget::wheel_lines;
    // Pixels between the left edge and the text.
    static constexpr int indent = 4;

    ListWidget(int id, std::shared_ptr<Font> font, ListListener* listener);
    ~ListWidget() override;

    int id() const { return m_id; }
    void SetFont(std::shared_ptr<Font> font);
    const std::shared_ptr<Font>& font() const { return m_font; }
    void SetColor(int slot, const Color& color);
    const Color& color(int slot) const;

    // ---- lines ----
    // Appended, or put in order among the others when sorted; answers its index.
    virtual int AddLine(const std::wstring& text, bool sorted);
    virtual void SetLine(int index, const std::wstring& text);
    virtual std::wstring GetStringAt(int index) const;
    virtual void RemoveLine(int index);
    virtual void RemoveAll();
    virtual void Sort(bool ascending);
    int GetLineCount() const { return int(m_lines.size()); }
    // The first line with the text, or -1.
    int GetLineIdx(const std::wstring& text) const;

    // ---- selection and highlight (-1 for none) ----
    void SetSelect(int index);
    int selected() const { return m_select_idx; }
    int hilited() const { return m_hilite_idx; }
    void SetHilite(int index, bool notify = false);

    // ---- geometry and scrolling ----
    int line_height() const;
    // The height that shows every line.
    int GetOptimalHeight() const;
    // Whole lines that fit the height.
    int page_size() const;
    // The line at a point of the widget, or -1.
    int line_at(int y) const;
    // The first line shown (may be fractional while the scroll bar is dragged).
    double position() const { return m_position; }
    void set_position(double first_line);
    // Scrolls the least so that the line is shown whole.
    void ensure_visible(int index);
    void SetScrollbar(ScrollbarWidget* bar) { m_scrollbar = bar; }
    ScrollbarWidget* scrollbar() const { return m_scrollbar; }
    // The scroll bar's side of the list.
    void ScrollPosition(int id, double position) override;

    // ---- the widget ----
    void Draw(Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int click_code) override;
    void MouseWheel(int notches) override;
    void KeyDown(int key) override;

protected:
    // Moves the selection by the keyboard and tells it as a click.
    void key_select(int index);
    void fit_scroll();

    int m_id;
    ListListener* m_listener;
    std::shared_ptr<Font> m_font;
    std::vector<std::wstring> m_lines;
    Color m_colors[NUM_COLORS];
    int m_select_idx = -1;
    int m_hilite_idx = -1;
    double m_position = 0;
    ScrollbarWidget* m_scrollbar = nullptr;
};

} // namespace fw
