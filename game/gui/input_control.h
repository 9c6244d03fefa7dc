#pragma once
// Two invisible controls that let a screen or an owner react to raw input without a
// button. InputControl claims every input event in the capture pass, so it hears the
// input that reaches its parent even where it has no size of its own, and hands key
// presses and the select and context buttons' presses and releases that no other control
// consumed to its handlers; it never consumes anything, so the controls beside it see
// every event as usual.
// DummyAnyKeyScreenControl closes a message or the pause: a click anywhere on it or Space
// runs its notify and is consumed; other keys are claimed but left alone. It is the one
// "click anywhere to go on" control of the game's screens.
//
//   InputControl input;
//   input.set_on_key_press([this](int key) { on_key(key); });
//   input.attach_to(screen.control());
#include "engine/gui/control.h"
#include "k/math/vector2.h"

#include <functional>
#include <memory>

namespace korvo::game::gui {

class InputControl : public engine::Control {
public:
    using KeyHandler = std::function<void(int key)>;
    using Handler = std::function<void()>;

    InputControl();
    ~InputControl() override;

    void attach_to(engine::Control& parent) { parent.add_child(this); }
    void set_on_key_press(KeyHandler handler);
    void set_on_select_press(Handler handler);
    void set_on_select_release(Handler handler);
    void set_on_context_press(Handler handler);
    void set_on_context_release(Handler handler);

    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;

private:
    struct Handlers;
    std::unique_ptr<Handlers> m_handlers;
};

class DummyAnyKeyScreenControl : public engine::Control {
public:
    explicit DummyAnyKeyScreenControl(engine::Control& parent);
    ~DummyAnyKeyScreenControl() override;

    void set_notify(std::function<void()> notify) { m_notify = std::move(notify); }
    // Covers the parent from its top-left corner (call again when the parent's size changes).
    void cover_parent();

    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;

private:
    std::function<void()> m_notify;
};

// The screen system's cursor in the window's client area; (0, 0) without a screen system.
math::Point2<int> app_cursor_position();

// Whether the event is one of the input events (cursor, buttons, wheel, characters and
// keys) that a control watching all input claims in the capture pass.
bool is_input_event(const engine::events::Event& event);

} // namespace korvo::game::gui
