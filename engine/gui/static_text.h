#pragma once
// Static controls show something and take no input of their own. BasicStatic is
// their base; StaticText shows a laid-out text spot the size of the control and can
// reveal it like a typewriter, which the owning screen advances every frame.
//
//   StaticText caption(&panel, "menu/caption");     // text, font, colour from the skin
//   caption.set_typewriter(2, 0.05f);               // two letters every 50 ms
//   ... caption.update_typewriter(seconds);          // from the screen's update
//
// From a skin node p: the control's size from p, the language text whose key is p,
// the font named by p + "/font" (or registered under that name) and p's colour.
#include "engine/gui/control.h"

#include <memory>
#include <string>

namespace fw {
class Font;
struct Color;
} // namespace fw

namespace korvo::engine {

class TextSpot;

class BasicStatic : public Control {
public:
    BasicStatic();
    BasicStatic(Control* parent, const std::string& skin_path,
                const std::string& property_manager_id = default_property_manager_id);
    explicit BasicStatic(const std::string& skin_path,
                         const std::string& property_manager_id = default_property_manager_id);
    ~BasicStatic() override;

    // A mouse-transparent control lets the mouse through to what lies under it.
    void set_mouse_transparent(bool transparent);
};

class StaticText : public BasicStatic {
public:
    StaticText();
    explicit StaticText(Control* parent);
    StaticText(Control* parent, const std::string& skin_path);
    // The look of the skin node with a text of the caller's instead of the node's own,
    // which the language then need not have.
    StaticText(Control* parent, const std::string& skin_path, const std::wstring& text);
    explicit StaticText(const std::string& skin_path);
    ~StaticText() override;

    // Restarts a running typewriter from no letter.
    void set_text(const std::wstring& text);
    const std::wstring& text() const;
    void set_font(std::shared_ptr<fw::Font> font);
    void set_color(const fw::Color& color);
    TextSpot& spot();

    // The control takes the size of its text laid out in its current width.
    void fit_to_text();

    // ---- the typewriter ----
    // chars_per_step letters every step_seconds; a step of 0 (or less) turns the
    // reveal off and leaves what is shown as it is.
    void set_typewriter(int chars_per_step, float step_seconds);
    bool is_typewriter_on() const;
    void update_typewriter(float seconds);
    void restart_typewriter();
    int shown_chars() const;
    bool is_typewriter_finished() const;
    void finish_typewriter();

    void on_draw(fw::Graphics& graphics) override;
    // The text spot always has the control's size.
    void correct_dimensions(korvo::math::Dimensions2<int>& size) override;

private:
    struct Impl;
    // The node's own language text unless a text is given.
    void load(const std::string& skin_path, const std::wstring* text = nullptr);
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
