#pragma once
// The developer's keys on a level, on while "debug/@cheating" is: C completes the level
// in play, X fails it (with the level editor there), R restarts it unless a text field of
// the editor's panel holds the keyboard, Ctrl+S saves the skin's texts, F2 writes the level's saved
// game and F3 reads it back over the level in play. None of them takes the key from the
// controls behind the desktop.
//
//   DeveloperKeys keys(host);            // host: the desktop, or a test's stand-in
//   keys.on_key_press(key, control_down);
namespace korvo::game::level {

// What the developer's keys are given by the desktop.
class DeveloperKeysHost {
public:
    virtual ~DeveloperKeysHost() = default;
    // Whether the keys are on (the developer's configuration).
    virtual bool developer_keys_on() const = 0;
    virtual bool has_level_info() const = 0;
    // The level in play completed now, to end without asking; false when there is no
    // mission in play (editor mode: the letter is the editor's).
    virtual bool complete_level_now() = 0;
    // The level in play failed now; false without a level editor or a mission in play.
    virtual bool fail_level_now() = 0;
    // Whether a control of the level editor's panel holds the keyboard.
    virtual bool editor_control_focused() const = 0;
    virtual void restart_level() = 0;
    virtual bool save_level_state() = 0;
    virtual bool load_saved_level() = 0;
    // The skin's texts written back, with a message box saying so.
    virtual void save_texts() = 0;
};

class DeveloperKeys {
public:
    explicit DeveloperKeys(DeveloperKeysHost& host) : m_host(host) {}

    // A key pressed on the desktop (a virtual key code); Ctrl held or not.
    void on_key_press(int key, bool control_down);

private:
    DeveloperKeysHost& m_host;
};

} // namespace korvo::game::level
