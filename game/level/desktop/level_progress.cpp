#include "game/level/desktop/level_progress.h"

#include "game/logic/tasklist/mission.h"
#include "k/log.h"

namespace korvo::game::level {

bool LevelProgress::resume_or_begin()
{
    bool resumed = false;
    if (m_host.level_in_play() && m_host.saved_game_exists()) {
        m_host.reset_game();
        resumed = m_host.load_level_state();
        // A saved game read back goes (the level saves itself again when left); one that
        // could not be read is set aside or, when the level's own file is at fault, waits.
        if (resumed)
            m_host.remove_saved_game();
        else
            m_host.reset_game();
    }
    if (!resumed) {
        if (m_host.has_level_info())
            m_host.save_state_for_level_restart();
        m_host.create_new_game();
    }
    return resumed;
}

void LevelProgress::note_started(float play_time)
{
    m_started = true;
    m_start_time = play_time;
}

bool LevelProgress::level_lost() const
{
    const std::optional<std::int32_t> state = m_host.mission_state();
    if (!state)
        return false;
    if (*state == logic::Mission::failed)
        return true;
    // The mission looks at the player's fouls only when it next steps, and a level without
    // the player's campaign data counts none.
    const std::optional<int> fouls = m_host.level_fouls_left();
    return *state == logic::Mission::in_progress && fouls && *fouls <= 0;
}

bool LevelProgress::level_in_progress() const
{
    // A lost level saved in progress would be lost again at once when it is resumed; one
    // whose failure has given the player back the state of its start begins anew.
    return m_started && m_host.mission_state() == logic::Mission::in_progress && !level_lost() &&
           !m_host.failure_handled();
}

void LevelProgress::save_if_in_progress()
{
    if (level_in_progress())
        m_host.save_level_state();
}

void LevelProgress::keep_progress()
{
    m_keep_due = false;
    if (!m_host.level_in_play() || !m_host.has_session() || !level_in_progress())
        return;
    m_host.save_level_state();
    // The player's score, fouls and current level live in the profiles file: without them
    // the resumed level would not be the one the next Play opens, or not as it was left.
    m_host.save_profiles();
}

void LevelProgress::keep_if_due()
{
    if (m_keep_due)
        keep_progress();
}

void LevelProgress::drop_saved_game()
{
    if (m_host.level_in_play())
        m_host.remove_saved_game();
}

bool LevelProgress::load_saved_level()
{
    // Without a saved game nothing changes; a saved game that cannot be read leaves the
    // level begun anew rather than empty.
    if (!m_host.has_saved_game())
        return false;
    m_host.clear_renderers();
    m_host.reset_game();
    const bool resumed = m_host.load_level_state();
    if (!resumed)
        m_host.create_new_game();
    m_host.game_replaced(resumed);
    return resumed;
}

void LevelProgress::reset_level()
{
    m_host.reset_game();
    m_start_time = std::numeric_limits<float>::infinity();
    m_started = false;
    m_host.cancel_announced();
}

void LevelProgress::restore_level_start()
{
    if (m_host.has_level_info())
        m_host.load_state_for_level_restart();
}

void LevelProgress::restart_level()
{
    soft_check(m_host.has_level_info(), "!m->level_info.level_id().empty()");
    // A handled failure has already put the player's data back from the restart copy and
    // used it up; the level's new start makes the next one.
    const bool restored_by_failure = m_host.failure_handled();
    reset_level();
    if (!restored_by_failure)
        m_host.load_state_for_level_restart();
    // Through the saves, which refuse an id that would name a file outside the player's folder.
    m_host.remove_saved_game();
    m_host.set_level_anew();
}

void LevelProgress::leave()
{
    if (m_host.level_in_play() && level_in_progress())
        m_host.save_level_state();
    else if (m_started)
        drop_saved_game();
    reset_level();
}

} // namespace korvo::game::level
