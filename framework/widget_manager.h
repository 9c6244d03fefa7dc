#pragma once
// The widget manager: the top-level widgets on the logical screen (the last added is
// the topmost), the pop-up slot, the modal widget with its fader, the focus widget
// and the key table, the input processor, and the mapping between window client
// pixels and logical pixels.
//
// Input arrives in window terms (client positions) from the application's message
// stage, or already logical from a demo being played. Mouse input goes to the widget
// under the mouse (the widget that took a button keeps the mouse until every button
// is up), then to the input processor; a click gives the keyboard focus to the widget
// it lands on; the wheel goes to the widget under the mouse (the focus widget when
// there is none) and from a widget that does not scroll up to its parents; keys go
// to the focus widget (never one below a modal widget), then to the processor.
#include "framework/widget_flags.h"
#include "platform/window/window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace fw {

class D3DInterface;
class Graphics;
class Image;
class Widget;
class WidgetsFaderEffect;

// What the framework tells the application's input layer, after the widgets.
class InputProcessorBase {
public:
    virtual ~InputProcessorBase() = default;
    virtual void on_mouse_move(int x, int y) = 0;
    virtual void on_mouse_down(int x, int y, int click_code) = 0;
    virtual void on_mouse_up(int x, int y, int click_code) = 0;
    virtual void on_mouse_wheel(int notches) = 0;
    virtual void on_mouse_hover(int x, int y) = 0;
    virtual void on_mouse_leave() = 0;
    virtual void on_key_up(int key) = 0;
    virtual void on_key_down(int key) = 0;
    virtual void on_key_char(uint16_t character) = 0;
};

class WidgetManager {
public:
    WidgetManager();
    ~WidgetManager();
    WidgetManager(const WidgetManager&) = delete;
    WidgetManager& operator=(const WidgetManager&) = delete;

    // ---- the tree ----
    void AddWidget(Widget* widget);
    void RemoveWidget(Widget* widget);
    // Removes every top-level widget (the caller deletes them).
    std::vector<Widget*> RemoveAllWidgets();
    const std::vector<Widget*>& widgets() const { return m_widgets; }
    void BringToFront(Widget* widget);
    // Puts widget directly above reference (both top-level).
    void PutInfront(Widget* widget, Widget* reference);
    bool has_widget(const Widget* widget) const;

    // The pop-up slot: drawn above everything, closed by a click outside it.
    void SetPopup(Widget* widget);
    void RemovePopup();
    Widget* popup() const { return m_popup; }

    // The modal widget takes all input, the keyboard too (a focus widget below it gives
    // the focus to it); everything under it is drawn through the fader while the fader
    // is started. A null widget clears it.
    void SetModal(Widget* widget, std::shared_ptr<WidgetsFaderEffect> fader);
    Widget* modal_widget() const { return m_modal; }
    const std::shared_ptr<WidgetsFaderEffect>& fader() const { return m_fader; }

    // The flags every top-level widget starts from, and those a widget below the modal
    // widget has (drawn and updated, no mouse, no keyboard).
    int default_flags() const { return m_default_flags; }
    int modal_flags() const { return m_below_modal_flags; }

    void SetFocus(Widget* widget);
    Widget* focus() const { return m_focus; }
    bool is_key_down(int key) const { return key >= 0 && key < 256 && m_keys[key]; }

    void set_input_processor(std::shared_ptr<InputProcessorBase> processor) { m_processor = std::move(processor); }
    InputProcessorBase* input_processor() const { return m_processor.get(); }
    const std::shared_ptr<InputProcessorBase>& input_processor_handle() const { return m_processor; }

    // ---- window mapping ----
    void set_mapping(const platform::os::Rect& logical, const platform::os::Rect& presentation);
    const platform::os::Rect& logical_rect() const { return m_logical; }
    const platform::os::Rect& presentation_rect() const { return m_presentation; }
    platform::os::Point to_logical(platform::os::Point client) const;
    platform::os::Point to_client(platform::os::Point logical) const;
    // A point in logical pixels to the coordinates of a widget.
    platform::os::Point remap_to_widget(const Widget* widget, platform::os::Point logical) const;

    // ---- per frame ----
    // Updates every top-level widget (and the fader); true when any widget is dirty.
    bool UpdateFrame();
    void UpdateFFrame(float fraction);
    // Draws every top-level widget bottom first, through the fader below a modal widget,
    // then the pop-up.
    void DrawWidgets(Graphics* g);
    void MarkAllDirty();
    // Where the application draws (none while there is no window).
    void set_target_image(Image* image) { m_target = image; }
    Image* target_image() const { return m_target; }

    // ---- input (logical positions) ----
    void MouseMove(int x, int y);
    void MouseDown(int x, int y, int click_code);
    void MouseUp(int x, int y, int click_code);
    void MouseWheel(int notches);
    void MouseHover(int x, int y);
    void MouseHoverEnd();
    void MouseLeave();
    void KeyDown(int key);
    void KeyUp(int key);
    void KeyChar(uint16_t character);
    // The application lost the keyboard: every key still down goes up.
    void LostFocus();
    platform::os::Point last_mouse() const { return {m_last_x, m_last_y}; }

    // A widget is going away: forget every reference to it.
    void forget(Widget* widget);

    // Told whether the hand cursor is wanted each time that changes: the widget under
    // the mouse has the hand-cursor flag, or no longer has. The application installs it.
    void set_hand_cursor_hook(std::function<void(bool hand)> hook) { m_hand_hook = std::move(hook); }
    // Re-reads the flag of the widget under the mouse.
    void refresh_hand_cursor();

private:
    Widget* pick(int x, int y) const;
    void set_over(Widget* widget);
    bool blocked_by_modal(const Widget* widget) const;
    // Whether keys may reach the widget.
    bool takes_keys(const Widget* widget) const;

    std::vector<Widget*> m_widgets;
    Widget* m_popup = nullptr;
    Widget* m_modal = nullptr;
    std::shared_ptr<WidgetsFaderEffect> m_fader;
    int m_default_flags = all_widget_flags;
    int m_below_modal_flags = all_widget_flags & ~(widget_flag_mouse | widget_flag_focus);
    Widget* m_focus = nullptr;
    Widget* m_over = nullptr;
    Widget* m_captured = nullptr;
    int m_buttons_down = 0;
    std::array<bool, 256> m_keys{};
    std::shared_ptr<InputProcessorBase> m_processor;
    platform::os::Rect m_logical;
    platform::os::Rect m_presentation;
    Image* m_target = nullptr;
    int m_last_x = 0, m_last_y = 0;
    bool m_mouse_in = false;
    uint64_t m_last_frame_ms = 0;
    std::function<void(bool)> m_hand_hook;
    bool m_hand_wanted = false;
};

// Draws the widgets under a modal widget into a picture, then the picture darkened.
class WidgetsFaderEffect {
public:
    virtual ~WidgetsFaderEffect() = default;
    virtual bool is_started() const = 0;
    virtual void end(Graphics* g) = 0;
    virtual void draw_widget(Widget* widget) = 0;
    virtual void begin() = 0;
    virtual void update(float seconds) = 0;
};

// The plain fader: black of alpha 128 over the captured picture. An opaque one (alpha 255)
// covers everything below the modal widget and so never draws it.
class BlackWidgetsFaderEffect : public WidgetsFaderEffect {
public:
    BlackWidgetsFaderEffect();
    explicit BlackWidgetsFaderEffect(int alpha);
    ~BlackWidgetsFaderEffect() override;
    bool is_started() const override { return m_started; }
    void end(Graphics* g) override;
    void draw_widget(Widget* widget) override;
    void begin() override;
    void update(float seconds) override {}
    int alpha() const { return m_alpha; }

    // The picture the widgets below are drawn into, kept between frames.
    Image* target() const { return m_target.get(); }

private:
    bool target_fits(D3DInterface* renderer, int width, int height) const;

    bool m_started = false;
    int m_alpha = 128;
    std::shared_ptr<Image> m_target;
    std::shared_ptr<Graphics> m_graphics;
};

} // namespace fw
