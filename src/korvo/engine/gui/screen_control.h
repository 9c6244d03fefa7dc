#pragma once
// The root control of a basic screen. It covers the screen, lets the screen draw its
// content, and in the event pass turns input that reaches the top screen into the
// screen's on_escape (Esc), on_forward (Enter) and on_select (select press).
//
// It asks for every event in the capture pass; in the event pass the root of an
// active screen consumes it, so the controls of the screens below (which come later
// in the receiver list) find every event already consumed, and a child of the top
// screen that consumed first keeps the screen's own hooks quiet.
#include "korvo/engine/gui/control.h"

#include <functional>
#include <memory>

namespace fw {
class WidgetsFaderEffect;
}

namespace korvo::engine {

class BasicScreen;

class ScreenControl : public Control {
public:
    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    ~ScreenControl() override;

    BasicScreen* screen() const { return m_screen; }
    // Keeps the control centred on the design area (modal screens).
    void set_centered(bool centered);
    bool is_centered() const { return m_centered; }
    // With modal dimming on (the default), the root of a modal top screen becomes the
    // widget manager's modal widget, so everything below is drawn through a fader.
    void set_modal_dimming(bool on) { m_modal_dimming = on; }
    bool modal_dimming() const { return m_modal_dimming; }
    void set_fader_factory(std::function<std::shared_ptr<fw::WidgetsFaderEffect>()> factory);
    // The factory's fader, or a black one.
    virtual std::shared_ptr<fw::WidgetsFaderEffect> create_fader();

    EventResult on_pre_event(const events::Event& event) override;
    EventResult on_event(const events::Event& event) override;
    void on_draw(fw::Graphics& graphics) override;
    void on_cursor_move(int x, int y) override;

private:
    void sync_modal();

    BasicScreen* m_screen;
    bool m_centered = false;
    bool m_modal_dimming = true;
    std::function<std::shared_ptr<fw::WidgetsFaderEffect>()> m_fader_factory;
};

} // namespace korvo::engine
