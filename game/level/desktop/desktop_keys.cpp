/*
 * Turns keyboard events into calls on the host. A release can only end an arrow's scroll, while a
 * press is offered to the editor first and reaches the player's and the developer's keys only when
 * the editor declines it.
 */
#include "game/level/desktop/desktop_keys.h"

#include "engine/gui/events.h"
#include "platform/window/keys.h"

namespace korvo::game::level {

namespace vk = platform::os::vk;

bool DesktopKeys::on_key_event(const engine::events::Event& event)
{
    if (event.is_consumed())
        return false;
    if (const auto* release = dynamic_cast<const engine::KeyReleaseEvent*>(&event)) {
        // The editor is not asked about releases, so a scroll already under way ends even if the
        // editor has since begun taking keys.
        if (release->key() == vk::left || release->key() == vk::right)
            m_host.hold_scroll_key(release->key() == vk::left, false);
        return false;
    }
    const auto* press = dynamic_cast<const engine::KeyPressEvent*>(&event);
    // An event that is neither a release nor a press leaves the pointer null and is not taken.
    return press && on_key_press(press->key(), press->is_key_down(vk::control));
}

bool DesktopKeys::on_key_press(int key, bool control_down)
{
    if (m_host.editor_key(key))
        return true;
    switch (key) {
    case vk::escape:
        return m_host.show_break();
    case vk::space:
        m_host.show_pause();
        return false;
    case vk::left:
    case vk::right:
        m_host.hold_scroll_key(key == vk::left, true);
        return false;
    default:
        m_host.developer_key(key, control_down);
        return false;
    }
}

} // namespace korvo::game::level
