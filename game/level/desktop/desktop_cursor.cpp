/*
 * Turns one frame's answers from the host into a single cursor name and passes it to the cursor
 * manager. update() overwrites the name source by source, and restore() undoes the request. They
 * share m_asked, the last name asked for, and the saved screen cursor with its pending flag.
 */
#include "game/level/desktop/desktop_cursor.h"

#include "data_access/config.h"
#include "game/gui/cursor_manager.h"
#include "game/lib/cursor_type.h"

namespace korvo::game::level {

namespace {

engine::ConfigValueReadOnly<float> cfg_error_for_foul("bad_clicks/@error_for_foul", 5.0f);
engine::ConfigValueReadOnly<float> cfg_ghost_kick_time("game/@ghost_kick_time", 0.5f);

} // namespace

gui::CursorManager* DesktopCursor::cursors() const { return m_override ? m_override : m_host.cursor_manager(); }

void DesktopCursor::restore()
{
    // Cleared even with nothing pending, so the next name differs from m_asked and is sent again.
    m_asked.clear();
    if (!m_restore_pending)
        return;
    m_restore_pending = false;
    if (gui::CursorManager* manager = cursors())
        manager->set_cursor_by_type(lib::cursor_layer(m_restore_number));
}

std::string DesktopCursor::ghost_cursor() const
{
    if (!m_host.ghosts_flying())
        return {};
    // After a hit at 10.0 with the default 0.5, the kick shows through 10.5. A last hit of minus
    // infinity fails this test at any finite time.
    if (m_host.game_time() <= m_host.last_ghost_hit_time() + cfg_ghost_kick_time.get())
        return lib::cursor_type_name(lib::cursor_type_ghost_kicking);
    if (m_host.hittable_ghost_under_cursor())
        return lib::cursor_type_name(lib::cursor_type_ghost_aiming);
    return {};
}

void DesktopCursor::update(bool active)
{
    if (!active) {
        restore();
        return;
    }
    std::string name;
    if (m_host.enable_click_on_objs()) {
        name = m_host.logic_cursor();
        if (const int hud = m_host.hud_cursor_type(); hud != lib::no_cursor_type)
            name = lib::cursor_type_name(hud);
    }
    if (const int location = m_host.location_cursor_type(); location != lib::no_cursor_type)
        name = lib::cursor_type_name(location);
    if (const std::string ghost = ghost_cursor(); !ghost.empty())
        name = ghost;
    gui::CursorManager* manager = cursors();
    if (!name.empty()) {
        // Saved only on the first request; a later save would record the level's own cursor.
        if (!m_restore_pending) {
            m_restore_number = m_host.screen_cursor_number();
            m_restore_pending = true;
        }
        // Asked again only when it changes: a name the skin has no cursor for is logged
        // once, not on every frame.
        if (manager && name != m_asked)
            manager->set_cursor(name);
        m_asked = name;
    } else {
        restore();
    }
    if (manager && m_host.fouls_hide_cursor()) {
        const float limit = cfg_error_for_foul.get();
        // With a limit of 5.0, an error of 2.5 gives alpha 127; a zero limit counts as a full
        // share.
        const float share = limit != 0.0f ? m_host.bad_clicks_error() / limit : 1.0f;
        manager->set_alpha(static_cast<int>((1.0f - share) * 255.0f));
    }
}

} // namespace korvo::game::level
