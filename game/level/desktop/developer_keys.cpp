/*
 * Turns a pressed key into one call on the host, once the host has said that the developer's keys
 * are on.
 */
#include "game/level/desktop/developer_keys.h"

#include "platform/window/keys.h"

namespace korvo::game::level {

namespace {

namespace vk = platform::os::vk;

// Letters are counted from A, so C is letter_a + 2; this relies on key codes that run without
// gaps, as do F2 and F3 below.
constexpr int key_c = vk::letter_a + ('C' - 'A');
constexpr int key_r = vk::letter_a + ('R' - 'A');
constexpr int key_s = vk::letter_a + ('S' - 'A');
constexpr int key_x = vk::letter_a + ('X' - 'A');
constexpr int key_f2 = vk::f1 + 1;
constexpr int key_f3 = vk::f1 + 2;

} // namespace

void DeveloperKeys::on_key_press(int key, bool control_down)
{
    if (!m_host.developer_keys_on())
        return;
    switch (key) {
    case key_c: m_host.complete_level_now(); break;
    case key_r:
        if (m_host.has_level_info() && !m_host.editor_control_focused())
            m_host.restart_level();
        break;
    case key_x: m_host.fail_level_now(); break;
    case key_s:
        // S without Ctrl does nothing.
        if (control_down)
            m_host.save_texts();
        break;
    case key_f2: m_host.save_level_state(); break;
    case key_f3: m_host.load_saved_level(); break;
    default: break;
    }
}

} // namespace korvo::game::level
