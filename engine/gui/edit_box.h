#pragma once
// The one-line text input of the screens (the player-name field): the framework's
// edit widget with a look from the skin, a background image, and change, Enter and
// character-filter handlers. It is a framework widget itself, not a control: it is
// added to a widget container, in practice the widget of a screen's root control.
//
//   EditBox name(root.widget(), "new_player/name");
//   name.set_max_chars(16);
//   name.set_on_enter([&](const std::wstring& text) { create_player(text); });
//
// Skin entries under the node: its "position" and "dimensions"; the font "/font";
// the background image registered under the node itself; colours "/background",
// "/border" (only without a background image), "/text", "/hilite", "/hilite_text".
#include "framework/edit_widget.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Font;
class Image;
} // namespace fw

namespace korvo::engine {

class EditBox;

namespace impl {

// The one edit listener of every edit box: each callback goes to the box of its id.
class EBListener : public fw::EditListener {
public:
    void EditWidgetText(int id, const std::wstring& text) override;
    bool AllowKey(int id, int key) override;
    bool AllowChar(int id, wchar_t c) override;
    bool AllowText(int id, const std::wstring& text) override;
};

} // namespace impl

class EditBox : public fw::EditWidget {
public:
    EditBox(fw::Widget* parent, const std::string& skin_path);
    explicit EditBox(fw::Widget* parent);
    ~EditBox() override;

    // The caret goes to the end; the change is reported at the next update.
    void set_text(const std::wstring& text);
    const std::wstring& text() const { return GetText(); }
    const std::string& skin_path() const;

    // Called once per update in which the text changed.
    void set_on_change(std::function<void()> handler);
    // Called with the whole text when Enter is pressed.
    void set_on_enter(std::function<void(const std::wstring&)> handler);
    // Decides which typed or pasted characters are taken.
    void set_char_filter(std::function<bool(wchar_t)> filter);
    void set_max_width(int pixels) { set_max_pixels(pixels); }
    void set_max_chars(int count) { fw::EditWidget::set_max_chars(count); }

    void set_font(std::shared_ptr<fw::Font> font) { SetFont(std::move(font)); }
    void set_background(std::shared_ptr<fw::Image> image);
    const std::shared_ptr<fw::Image>& background() const;
    void set_background_color(const fw::Color& c) { SetColor(COLOR_BKG, c); }
    void set_border_color(const fw::Color& c) { SetColor(COLOR_OUTLINE, c); }
    void set_text_color(const fw::Color& c) { SetColor(COLOR_TEXT, c); }
    void set_hilite_color(const fw::Color& c) { SetColor(COLOR_HILITE, c); }
    void set_hilite_text_color(const fw::Color& c) { SetColor(COLOR_HILITE_TEXT, c); }

    void Update() override;
    void Draw(fw::Graphics* g) override;
    void KeyChar(uint16_t character) override;

    virtual bool allow_key(int key) { return true; }
    virtual bool allow_char(wchar_t c);
    virtual bool allow_text(const std::wstring& text) { return true; }

    // Enter: the enter handler with the current text.
    void notify_enter();

private:
    void configure(const std::string& skin_path);

    struct Impl;
    std::unique_ptr<Impl> m;
};

namespace impl {
template <class Widget, class Listener>
class WidgetRegistry;
using EditBoxRegistry = WidgetRegistry<EditBox, EBListener>;
} // namespace impl

} // namespace korvo::engine
