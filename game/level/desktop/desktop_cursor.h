#pragma once
// The cursor's shape on a level. Every frame of play it picks one name, the later
// choices outranking the earlier: the logic's cursor for what lies under the pointer
// (only while clicks reach the objects), the HUD's when the pointer is over it, the
// location change's arrow near an edge, and the ghosts' while a big ghost flies (the
// kicking one for a moment after each hit, wherever the pointer is, the aiming one over
// a ghost that can be hit). The screen's own cursor is kept when the level first asks
// for one and given back when the level asks for none or stops (a paused frame). Under
// the cursor-hide foul the cursor fades as bad clicks gather towards the foul.
//
//   DesktopCursor cursor(host);       // host: the desktop, or a test's stand-in
//   cursor.update(level_running);     // every frame, after the view
//   cursor.restore();                 // the screen deactivated
#include <string>

namespace korvo::game::gui {
class CursorManager;
}

namespace korvo::game::level {

// What the cursor's choice is given by the desktop.
class DesktopCursorHost {
public:
    virtual ~DesktopCursorHost() = default;
    // The cursors to choose from; none without a screen system.
    virtual gui::CursorManager* cursor_manager() const = 0;
    // The framework's cursor number shown now, to give back when the level is done.
    virtual int screen_cursor_number() const = 0;
    virtual bool enable_click_on_objs() const = 0;
    // The logic's cursor name for the pointer's place (empty: none).
    virtual std::string logic_cursor() const = 0;
    // The cursor kind of the HUD's control under the pointer, or no_cursor_type.
    virtual int hud_cursor_type() const = 0;
    // The location change's arrow near an edge, or no_cursor_type.
    virtual int location_cursor_type() const = 0;
    // The ghosts: whether a big ghost flies, whether one that can be hit lies under
    // the pointer, and the level's clock against the last hit.
    virtual bool ghosts_flying() const = 0;
    virtual bool hittable_ghost_under_cursor() const = 0;
    virtual float game_time() const = 0;
    virtual float last_ghost_hit_time() const = 0;
    // Whether the fouls hide the cursor, and the bad clicks gathered towards the foul.
    virtual bool fouls_hide_cursor() const = 0;
    virtual float bad_clicks_error() const = 0;
};

class DesktopCursor {
public:
    explicit DesktopCursor(DesktopCursorHost& host) : m_host(host) {}

    // One frame: active while the level runs; an inactive frame gives the cursor back.
    void update(bool active);
    // The screen's cursor back, and nothing asked for.
    void restore();
    // The cursor asked for now; empty while the level gives the cursor back.
    const std::string& chosen() const { return m_asked; }
    // The cursors chosen from instead of the host's (tests).
    void set_cursor_manager(gui::CursorManager* manager) { m_override = manager; }
    // The host's cursors unless a test gave others.
    gui::CursorManager* cursors() const;

private:
    std::string ghost_cursor() const;

    DesktopCursorHost& m_host;
    gui::CursorManager* m_override = nullptr;
    bool m_restore_pending = false;
    int m_restore_number = 0;
    std::string m_asked;
};

} // namespace korvo::game::level
