// The desktop's side of the level's saved games: when the level is saved, resumed, dropped
// and restarted. The files themselves are the saves part's (desktop/level_saves.cpp).
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_looks.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/level_end.h"
#include "game/logic/game/game.h"
#include "game/level/simple_game_creator.h"

#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/level/desktop/level_saves.h"
#include "game/level/desktop/mini_game_preparation.h"
#include "game/shell/screen_factory.h"
#include "game/logic/game/campaign_progress_data.h"
#include "game/logic/tasklist/mission.h"
#include "k/log.h"

namespace korvo::game::level {

bool GameDesktop::load_saved_level()
{
    // Without a saved game nothing changes; a saved game that cannot be read leaves the
    // level begun anew rather than empty.
    if (!m_saves->has_saved_game())
        return false;
    m_renderers->clear();
    m_game->reset();
    if (m_saves->load_level_state()) {
        m_new_level = false;
        m_looks->install_precomputed_drawers();
        m_looks->set_level_lighting();
        return true;
    }
    create_new_game();
    m_new_level = true;
    m_looks->install_precomputed_drawers();
    m_looks->set_level_lighting();
    return false;
}

bool GameDesktop::level_lost()
{
    const logic::Game::MissionPtr& mission = m_game->mission();
    if (!mission)
        return false;
    if (mission->state() == logic::Mission::failed)
        return true;
    // The mission looks at the player's fouls only when it next steps, and a level without
    // the player's campaign data counts none.
    const logic::CampaignProgressData* progress = m_game->created() ? m_creator->campaign_data() : nullptr;
    return mission->state() == logic::Mission::in_progress && progress &&
           progress->num_fouls(logic::CampaignProgressData::location_level) <= 0;
}

bool GameDesktop::level_in_progress()
{
    // A lost level saved in progress would be lost again at once when it is resumed; one
    // whose failure has given the player back the state of its start begins anew.
    return m_level_started && m_game->mission() && m_game->mission()->state() == logic::Mission::in_progress &&
           !level_lost() && !level_end().failure_handled();
}

void GameDesktop::save_if_in_progress()
{
    if (level_in_progress())
        m_saves->save_level_state();
}

void GameDesktop::keep_progress()
{
    m_progress_to_keep = false;
    if (!level_in_play() || !m_session || !level_in_progress())
        return;
    m_saves->save_level_state();
    // The player's score, fouls and current level live in the profiles file: without them
    // the resumed level would not be the one the next Play opens, or not as it was left.
    if (m_session->has_current_profile())
        m_session->profiles().save();
}

void GameDesktop::drop_saved_game()
{
    if (level_in_play())
        m_saves->remove_saved_game();
}

void GameDesktop::reset_level()
{
    m_game->reset();
    m_level_start_time = std::numeric_limits<float>::infinity();
    m_level_started = false;
    // What the level announced for later is not wanted any more.
    m_background_creator->cancel_all();
    m_mini_game->cancel_preloaded();
}

void GameDesktop::restart_level()
{
    soft_check(has_level_info(), "!m->level_info.level_id().empty()");
    // A handled failure has already put the player's data back from the restart copy and
    // used it up; the level's new start makes the next one.
    const bool restored_by_failure = level_end().failure_handled();
    reset_level();
    if (!restored_by_failure)
        m_saves->load_state_for_level_restart();
    // Through the saves, which refuse an id that would name a file outside the player's folder.
    m_saves->remove_saved_game();
    shell::GameScreenData data(std::make_shared<const shell::LevelPath>(m_level_info));
    data.load();
    set_level(data);
}

} // namespace korvo::game::level
