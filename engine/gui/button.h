#pragma once
// Buttons. BasicButton is the base of every button: it follows the cursor and the
// select button through the routed input events, keeps a hovered and a pressed state,
// plays its skin sounds on the transitions, calls its click, open and hover handlers,
// may restrict its clickable area to the opaque pixels of a mask, and may switch the
// application's cursor to the hand itself (a masked button does: the widget under the
// cursor is a rectangle, the button is not). ImagePushButton draws one skin image per
// visual state.
//
//   ImagePushButton ok(&panel, "menu/options/ok");   // "/normal", "/active", ... images
//   ok.set_on_click([&] { close(); });
//
// Skin of a button node: "/input_mask" (an image whose transparent pixels do not take
// the cursor), "/sound" with a "path" whose "%state%" becomes "selected", "deselected",
// "activated" or "deactivated" as the button changes.
//
// A click is a select press and a select release both over the button; the click
// handler runs before the pressed state is cleared. Keyboard events are not taken.
#include "engine/gui/control.h"

#include <functional>
#include <memory>
#include <string>

namespace fw {
class Image;
class MemoryImage;
} // namespace fw

namespace korvo::engine {

class BasicButton : public Control {
public:
    // Visual states.
    enum State { state_normal = 0, state_active = 1, state_selected = 2, state_disabled = 3 };
    // "normal", "active", "selected", "disabled"; empty for any other number.
    static std::string state_name(int state);

    BasicButton();
    BasicButton(Control* parent, const std::string& skin_path,
                const std::string& property_manager_id = default_property_manager_id);
    ~BasicButton() override;

    void set_on_click(std::function<void()> handler);
    void set_on_open(std::function<void()> handler);
    void set_on_hover(std::function<void(bool)> handler);
    // Replaces playing the sound files: receives the sound's path (or bare name).
    void set_sound_player(std::function<void(const std::string&)> player);
    // A file path that may hold "%state%".
    void set_sound(const std::string& pattern);
    const std::string& sound() const;

    bool is_hovered() const;
    bool is_pressed() const;
    int state() const;

    // Pressing runs on_pressed and then on_click; unpressing runs on_unpressed.
    void set_pressed(bool pressed);
    void release();

    // With a mask the button switches the hand cursor itself; without one the widget's
    // own hand cursor comes back.
    void set_hit_mask(std::shared_ptr<fw::MemoryImage> mask);
    const std::shared_ptr<fw::MemoryImage>& hit_mask() const;
    void manage_hand_cursor();
    void use_widget_hand_cursor();
    bool manages_hand_cursor() const;
    // Whether this button has switched the application's cursor to the hand.
    bool hand_cursor_shown() const;

    void set_armed(bool armed);
    void clear_armed() { set_armed(false); }
    bool is_armed() const;

    bool is_point_inside(const korvo::math::Point2<int>& p) override;
    std::shared_ptr<Tooltip> tooltip() override;
    EventResult on_pre_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;
    void on_visibility_changed() override;
    void on_enabled_changed() override;

    // ---- the button's own hooks ----
    virtual void on_pressed();
    virtual void on_unpressed();
    virtual void on_activated();
    virtual void on_deactivated();
    virtual void on_click();
    virtual void on_open();

protected:
    // "selected", "deselected", "activated" or "deactivated".
    void play_state_sound(const std::string& name);

private:
    struct Data;
    void read_skin();
    void show_pointer_cursor();
    std::unique_ptr<Data> d;
};

class ImagePushButton : public BasicButton {
public:
    ImagePushButton();
    ImagePushButton(Control* parent, const std::string& skin_path,
                    const std::string& property_manager_id = default_property_manager_id);
    ~ImagePushButton() override;

    // Makes it the current image as well.
    void set_normal_image(std::shared_ptr<fw::Image> image);
    void set_active_image(std::shared_ptr<fw::Image> image);
    void set_selected_image(std::shared_ptr<fw::Image> image);
    void set_disabled_image(std::shared_ptr<fw::Image> image);
    const std::shared_ptr<fw::Image>& normal_image() const { return m_normal; }
    const std::shared_ptr<fw::Image>& active_image() const { return m_active; }
    const std::shared_ptr<fw::Image>& selected_image() const { return m_selected; }
    const std::shared_ptr<fw::Image>& disabled_image() const { return m_disabled; }
    const std::shared_ptr<fw::Image>& current_image() const { return m_current; }

    bool is_editable() override { return true; }
    void on_draw(fw::Graphics& graphics) override;
    void on_pressed() override;
    void on_unpressed() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    std::shared_ptr<fw::Image> m_normal, m_active, m_selected, m_disabled, m_current;
};

} // namespace korvo::engine
