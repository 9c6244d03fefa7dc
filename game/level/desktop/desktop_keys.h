#pragma once
// The keys pressed on a level's desktop, in the order they are asked: the level editor's
// first (in editor mode some letters are its own), then the player's (Escape asks for the
// break screen, Space for the pause, the arrows scroll the camera while held), and every
// other key goes to the developer's keys. A key another control has taken goes nowhere;
// only a break the level screen shows takes the key from the controls behind the desktop.
//
//   DesktopKeys keys(host);            // host: the desktop, or a test's stand-in
//   bool taken = keys.on_key_event(event);
namespace korvo::engine::events {
class Event;
}

namespace korvo::game::level {

// What the keys are given by the desktop.
class DesktopKeysHost {
public:
    virtual ~DesktopKeysHost() = default;
    // The level editor's keys; true when it took the key.
    virtual bool editor_key(int key) = 0;
    // The break screen asked for; false when nobody listens for it.
    virtual bool show_break() = 0;
    virtual void show_pause() = 0;
    // An arrow held down or let go, for the camera's scroll.
    virtual void hold_scroll_key(bool left, bool held) = 0;
    // The developer's keys (a virtual key code; Ctrl held or not).
    virtual void developer_key(int key, bool control_down) = 0;
};

class DesktopKeys {
public:
    explicit DesktopKeys(DesktopKeysHost& host) : m_host(host) {}

    // A keyboard event on the desktop; true when the desktop takes it.
    bool on_key_event(const engine::events::Event& event);

private:
    bool on_key_press(int key, bool control_down);

    DesktopKeysHost& m_host;
};

} // namespace korvo::game::level
