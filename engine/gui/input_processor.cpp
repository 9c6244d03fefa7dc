// Raw framework input to typed events.
#include "engine/gui/input_processor.h"

#include "engine/gui/engine_screen_system.h"

namespace korvo::engine {

namespace {
// One flag for the whole process: each processor's handlers read it anew on every input, so a
// change takes effect with the next one.
bool g_layout_editing = false;
}

bool layout_editing_active() { return g_layout_editing; }
void set_layout_editing_active(bool active) { g_layout_editing = active; }

FwInputProcessor::FwInputProcessor(ScreenSystem& receiver) : m_receiver(receiver) {}
FwInputProcessor::~FwInputProcessor() = default;

// The handlers pass temporaries that die when the call returns, so a receiver must not keep a
// reference to the event.
void FwInputProcessor::send(const events::Event& event) { m_receiver.dispatch_event(event); }

void FwInputProcessor::on_mouse_move(int x, int y)
{
    if (layout_editing_active())
        return;
    // The old position is read before it is overwritten, and the Input is updated before the event
    // goes out, so handlers already see the new cursor. A move from (100, 50) to (110, 45) carries
    // the offset (10, -5). The screen system's own on_mouse_move() runs after the event's
    // handlers.
    const auto old = m_input.cursor_position();
    m_input.set_cursor_position({x, y});
    send(PositionEvent(m_input, {x - old.x, y - old.y}));
    m_receiver.on_mouse_move(x, y);
}

void FwInputProcessor::on_mouse_down(int, int, int click_code)
{
    // The button's position is the last mouse move's: the framework moves first.
    if (layout_editing_active())
        return;
    switch (click_code) {
    case 1: send(SelectPressEvent(m_input)); break;
    case 2: send(OpenEventA(m_input)); break;
    case 3: send(MiddlePressEvent(m_input)); break;
    case -1: send(ContextPressEvent(m_input)); break;
    case -2:
        send(ContextPressEvent(m_input));
        send(ContextOpenEvent(m_input));
        break;
    default: break;
    }
}

void FwInputProcessor::on_mouse_up(int, int, int click_code)
{
    if (layout_editing_active())
        return;
    // Only the single-click codes have a release event; a release reported with 2 or -2 falls to
    // the default and sends nothing.
    switch (click_code) {
    case 1: send(SelectReleaseEvent(m_input)); break;
    case -1: send(ContextReleaseEvent(m_input)); break;
    case 3: send(MiddleReleaseEvent(m_input)); break;
    default: break;
    }
}

void FwInputProcessor::on_mouse_wheel(int notches)
{
    if (layout_editing_active())
        return;
    // Notches keep their sign: -2 becomes -240.
    send(WheelEvent(m_input, notches * 120));
}

void FwInputProcessor::on_mouse_hover(int x, int y) { m_receiver.on_mouse_hover(x, y); }

void FwInputProcessor::on_mouse_leave() { m_receiver.track_mouse_hover(); }

void FwInputProcessor::on_key_up(int key)
{
    if (layout_editing_active())
        return;
    // During the release the key still reads down.
    send(KeyReleaseEvent(m_input, key));
    m_input.set_key(key, false);
}

void FwInputProcessor::on_key_down(int key)
{
    if (layout_editing_active())
        return;
    // During the press the key reads what it was before it.
    send(KeyPressEvent(m_input, key));
    m_input.set_key(key, true);
}

void FwInputProcessor::on_key_char(std::uint16_t character)
{
    if (layout_editing_active())
        return;
    // Characters leave the key table alone; only key down and key up change it.
    send(CharEvent(m_input, character));
}

} // namespace korvo::engine
