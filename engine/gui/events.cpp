// The live input state and the modifier queries of events.
#include "engine/gui/events.h"

#include "platform/window/keys.h"

namespace korvo::engine {

// Keeps the table of held keys and answers the modifier queries of events from its current state,
// not from a snapshot taken with the event.
Input::Input() = default;
Input::~Input() = default;

void Input::set_key(int key, bool down)
{
    if (key >= 0 && key < int(m_keys.size()))
        m_keys[std::size_t(key)] = down ? 1 : 0;
}

bool Input::is_key_down(int key) const
{
    return key >= 0 && key < int(m_keys.size()) && m_keys[std::size_t(key)] == 1;
}

events::Event::~Event() = default;

bool BasicEvent::any_modifier_down() const
{
    return modifier_down(true, true, true, true);
}

bool BasicEvent::modifier_down(bool shift, bool control, bool alt, bool windows) const
{
    namespace vk = platform::os::vk;
    // One chosen key is enough and unchosen ones are ignored: with only Control held, asking for
    // Shift gives false, for Shift or Control true.
    return (shift && is_key_down(vk::shift)) || (control && is_key_down(vk::control)) ||
           (alt && is_key_down(vk::alt)) || (windows && (is_key_down(vk::left_windows) || is_key_down(vk::right_windows)));
}

} // namespace korvo::engine
