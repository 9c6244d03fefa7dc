/*
 * Turns the engine's input events into calls of handlers that screens supply. One control watches
 * keys and buttons and never reports an event as handled; the other covers its parent and answers
 * true once a press or the space key has run its notification. In both, on_pre_event() accepts a
 * wider set of events than on_event() acts on. A cursor query stands beside them.
 */
#include "game/gui/input_control.h"

#include "engine/app.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/events.h"

namespace korvo::game::gui {

namespace {

constexpr int key_space = 32;

template <class... Events>
bool is_one_of(const engine::events::Event& event)
{
    // dynamic_cast also matches classes derived from the listed ones.
    return (... || (dynamic_cast<const Events*>(&event) != nullptr));
}

// An unset handler is a valid state and does nothing.
void run(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

} // namespace

struct InputControl::Handlers {
    KeyHandler key_press;
    Handler select_press, select_release, context_press, context_release;
};

InputControl::InputControl() : m_handlers(std::make_unique<Handlers>()) {}

// Defaulted here, where Handlers is a complete type, which deleting it requires.
InputControl::~InputControl() = default;

// Each setter replaces the handler before it; an empty one switches the reaction off.
void InputControl::set_on_key_press(KeyHandler handler) { m_handlers->key_press = std::move(handler); }
void InputControl::set_on_select_press(Handler handler) { m_handlers->select_press = std::move(handler); }
void InputControl::set_on_select_release(Handler handler) { m_handlers->select_release = std::move(handler); }
void InputControl::set_on_context_press(Handler handler) { m_handlers->context_press = std::move(handler); }
void InputControl::set_on_context_release(Handler handler) { m_handlers->context_release = std::move(handler); }

bool is_input_event(const engine::events::Event& event)
{
    using namespace engine;
    return is_one_of<PositionEvent, SelectPressEvent, SelectReleaseEvent, ContextPressEvent, ContextReleaseEvent,
                     WheelEvent, MiddlePressEvent, MiddleReleaseEvent, CharEvent, KeyPressEvent, KeyReleaseEvent>(
        event);
}

engine::EventResult InputControl::on_pre_event(const engine::events::Event& event)
{
    return engine::EventResult(is_input_event(event));
}

engine::EventResult InputControl::on_event(const engine::events::Event& event)
{
    using namespace engine;
    // An event that something else has consumed runs no handler.
    if (event.is_consumed())
        return EventResult(false);
    // The first matching type wins and at most one handler runs. Wheel, middle button, character,
    // position and key release events pass on_pre_event() but have no handler here.
    if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
        if (m_handlers->key_press)
            m_handlers->key_press(key->key());
    } else if (dynamic_cast<const SelectPressEvent*>(&event)) {
        run(m_handlers->select_press);
    } else if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
        run(m_handlers->select_release);
    } else if (dynamic_cast<const ContextPressEvent*>(&event)) {
        run(m_handlers->context_press);
    } else if (dynamic_cast<const ContextReleaseEvent*>(&event)) {
        run(m_handlers->context_release);
    }
    // False even after a handler has run.
    return EventResult(false);
}

DummyAnyKeyScreenControl::DummyAnyKeyScreenControl(engine::Control& parent) { parent.add_child(this); }

DummyAnyKeyScreenControl::~DummyAnyKeyScreenControl() { m_notify = nullptr; }

void DummyAnyKeyScreenControl::cover_parent()
{
    // The size is copied at the time of the call, so call this again after the parent is resized.
    // Without a parent the old size stays.
    set_position({0, 0});
    if (const engine::Control* parent = this->parent())
        set_dimensions(parent->dimensions());
}

engine::EventResult DummyAnyKeyScreenControl::on_pre_event(const engine::events::Event& event)
{
    // Accepts key events of all kinds, though only a press of key_space leads to the notification.
    return engine::EventResult(is_one_of<engine::SelectPressEvent, engine::KeyEvent>(event));
}

engine::EventResult DummyAnyKeyScreenControl::on_event(const engine::events::Event& event)
{
    const auto* key = dynamic_cast<const engine::KeyPressEvent*>(&event);
    // The key test applies to KeyPressEvent alone: a press of key 13 is accepted above but
    // answered false here, without a notification.
    if (!dynamic_cast<const engine::SelectPressEvent*>(&event) && !(key && key->key() == key_space))
        return engine::EventResult(false);
    run(m_notify);
    return engine::EventResult(true);
}

math::Point2<int> app_cursor_position()
{
    const engine::App* app = engine::app();
    const auto* system = app ? dynamic_cast<const engine::ScreenSystem*>(app->screen_system()) : nullptr;
    // The cast of a null screen system is null too, so a missing application, a missing system and
    // one of another type all give {0, 0}. Callers can't tell that from a cursor really at that
    // point.
    return system ? system->input().cursor_position() : math::Point2<int>{0, 0};
}

} // namespace korvo::game::gui
