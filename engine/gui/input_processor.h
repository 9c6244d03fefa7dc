#pragma once
// The input processor: turns each raw input of the framework's widget manager (after
// the widgets handled it) into a typed event on the stack and hands it to the screen
// system, keeping the live Input (cursor and key table) the events read.
//
// Click codes are the framework's: 1 left, 2 left double click, 3 middle, -1 right,
// -2 right double click. A left double click sends an open event instead of a second
// select press; a right double click sends a context press and then an open event.
// While the layout-editing overlay takes the input nothing is sent and the Input does
// not change (hover and leave still go to the screen system).
#include "framework/widget_manager.h"
#include "engine/gui/events.h"

namespace korvo::engine {

class ScreenSystem;

// Whether the layout-editing overlay takes the input (process-wide, off by default).
bool layout_editing_active();
void set_layout_editing_active(bool active);

class FwInputProcessor : public fw::InputProcessorBase {
public:
    explicit FwInputProcessor(ScreenSystem& receiver);
    ~FwInputProcessor() override;

    Input& input() { return m_input; }
    const Input& input() const { return m_input; }

    void on_mouse_move(int x, int y) override;
    void on_mouse_down(int x, int y, int click_code) override;
    void on_mouse_up(int x, int y, int click_code) override;
    void on_mouse_wheel(int notches) override;
    void on_mouse_hover(int x, int y) override;
    void on_mouse_leave() override;
    void on_key_up(int key) override;
    void on_key_down(int key) override;
    void on_key_char(std::uint16_t character) override;

private:
    void send(const events::Event& event);

    ScreenSystem& m_receiver;
    Input m_input;
};

} // namespace korvo::engine
