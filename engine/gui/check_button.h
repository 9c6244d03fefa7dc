#pragma once
// The check button of the options screens: a button that toggles on every completed
// click and shows one of eight skin images, one per visual state for each of its two
// checked states. The change handler hears every change, the program's too.
//
//   ImageCheckButton full_screen(&panel, "menu/options/full_screen");
//   full_screen.set_checked(!windowed);
//   full_screen.set_on_change([](bool on) { switch_screen_mode(on); });
//
// Skin images of the node: "/normal", "/active", "/selected", "/disabled" and
// "/checked-normal", "/checked-active", "/checked-selected", "/checked-disabled".
// The size comes from the node's layout, never from the images.
#include "engine/gui/button.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
}

namespace korvo::engine {

class ImageCheckButton : public BasicButton {
public:
    // The eight looks.
    enum Look {
        look_normal, look_active, look_selected, look_disabled,
        look_checked_normal, look_checked_active, look_checked_selected, look_checked_disabled,
        look_count
    };

    ImageCheckButton(Control* parent, const std::string& skin_path);
    ~ImageCheckButton() override;

    bool is_checked() const;
    // A change calls the change handler, exactly like a click.
    void set_checked(bool checked);
    void set_on_change(std::function<void(bool)> handler);

    // Replaces one of the eight images; the normal one also becomes current when there
    // is no current image.
    void set_image(Look look, std::shared_ptr<fw::Image> image);
    const std::shared_ptr<fw::Image>& image(Look look) const;
    const std::shared_ptr<fw::Image>& current_image() const;

    bool is_editable() override { return true; }
    void on_draw(fw::Graphics& graphics) override;
    void on_pressed() override;
    void on_unpressed() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    struct Impl;
    void show_checked();
    void show_unchecked();
    void show_current_state();
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
