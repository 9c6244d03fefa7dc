#pragma once
// The single-column list of the screens (the player list): the framework's list
// widget with a look from the skin, a background image, lines shortened with "..."
// to fit, select and double-click handlers, and a scroll bar that is there only
// while the lines do not fit. Like the edit box it is a framework widget, added to
// a widget container (in practice the widget of a screen's root control).
//
//   ListBox players(root.widget(), "select_player/list");
//   for (const auto& name : names) players.add_line(name);
//   players.set_on_select([&](int line) { show_player(line); });
//
// Skin entries under the node: "position" and "dimensions"; the font "/font"
// (required: without it the list is not built); the image "/background"; colours
// "/background" and "/border" (only without a background image), "/text",
// "/hilite", "/select", "/select_text"; the scroll bar "/scrollbar".
#include "framework/list_widget.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::engine {

class ListBox;
class ScrollBar;

namespace impl {

// The one list listener of every list box: each callback goes to the list of its id.
class LBListener : public fw::ListListener {
public:
    void ListClicked(int id, int line, int click_count) override;
    void ListClosed(int id) override {}
    void ListHiliteChanged(int id, int old_line, int new_line) override;
};

} // namespace impl

class ListBox : public fw::ListWidget {
public:
    // The text that ends a shortened line.
    static constexpr const wchar_t* ellipsis = L"...";
    // Pixels of the list's width a line leaves free.
    static constexpr int line_margin = 30;

    // Raises the skin's "Font resource not found" error when "/font" is missing.
    ListBox(fw::Widget* parent, const std::string& skin_path);
    ~ListBox() override;

    // Appended (shortened when it is too wide); answers its index.
    int add_line(const std::wstring& text);
    void remove_line(int index);
    void clear();
    // The line's text as it was added.
    std::wstring full_text(int index) const;
    int selected_index() const { return selected(); }
    // Stored without a redraw or a notice.
    void set_selected_index(int index) { m_select_idx = index >= -1 && index < GetLineCount() ? index : -1; }
    int line_count() const { return GetLineCount(); }
    void set_on_select(std::function<void(int)> handler);
    void set_on_double_click(std::function<void(int)> handler);
    // Makes the scroll bar when the lines do not fit, drops it when they do.
    void update_scroll_bar();
    ScrollBar* scroll_bar() const;
    const std::string& skin_path() const;
    const std::shared_ptr<fw::Image>& background() const;

    void Draw(fw::Graphics* g) override;
    void MouseLeave() override;
    void Sort(bool ascending) override { fw::ListWidget::Sort(ascending); }
    std::wstring GetStringAt(int index) const override { return fw::ListWidget::GetStringAt(index); }
    void RemoveLine(int index) override { fw::ListWidget::RemoveLine(index); }
    void RemoveAll() override { fw::ListWidget::RemoveAll(); }

    virtual void on_line_clicked(int index);
    virtual void on_line_double_clicked(int index);
    virtual void on_hilite_changed();
    virtual std::shared_ptr<ScrollBar> create_scroll_bar();

private:
    void configure(const std::string& skin_path);
    // The text as shown: cut to the longest start that fits with the ellipsis.
    std::wstring fitted(const std::wstring& text) const;

    struct Impl;
    std::unique_ptr<Impl> m;
};

namespace impl {
template <class Widget, class Listener>
class WidgetRegistry;
using ListBoxRegistry = WidgetRegistry<ListBox, LBListener>;
} // namespace impl

} // namespace korvo::engine
