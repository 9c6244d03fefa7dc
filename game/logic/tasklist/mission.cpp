/*
 * Decides on each update whether the level is won or lost. on_update asks the task list first:
 * when no element is left, subscribers may veto through a shared flag before do_complete changes
 * the state. Only afterwards does it look at the fouls, so a level completed in the same update is
 * not lost.
 */
#include "game/logic/tasklist/mission.h"

#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/task_list.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/config.h"

KORVO_REGISTER_FACTORY(korvo::game::logic::Mission);

namespace korvo::game::logic {

namespace {

engine::ConfigValueReadOnly<bool> g_disable_auto_mission_complete("debug/@disable_auto_mission_complete", false);

} // namespace

void Mission::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out.write_pod(m_state);
}

void Mission::load(io::IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
    // The record holds no Game, so set_game must follow; until then on_update returns at once.
    m_game = nullptr;
    in.read_pod(m_state);
}

void Mission::on_update()
{
    ProfileScope scope("Mission::on_update()");
    if (g_disable_auto_mission_complete.get() || !m_game)
        return;
    const TaskList* list = m_game->task_list().get();
    if (!m_hold && list && !list->broken() && list->num_not_expired_elements() == 0 &&
        !list->necessary_action_pending()) {
        auto may = std::make_shared<GameActionData_Bool>(true);
        // The flag starts true and is read right after the send, so a subscriber objects by
        // clearing it; the question comes again on the next update.
        m_game->send_action(GameAction(game_action_may_complete_mission, may));
        if (may->value)
            do_complete();
    }
    // Only a level still being played can be lost: a complete mission stays complete.
    if (m_state != in_progress)
        return;
    // Without campaign data nobody can tell that the player ran out of fouls.
    if (!m_game->campaign_data()) {
        if (!m_no_campaign_logged)
            default_error_channel.entry() << "The level runs without campaign data: its fouls are not counted"
                                          << std::endl;
        m_no_campaign_logged = true;
        return;
    }
    if (m_game->num_fouls() == 0)
        m_state = failed;
}

void Mission::do_complete()
{
    ProfileScope scope("Mission::do_complete()");
    if (m_state == complete)
        return;
    // Set before the send, so a subscriber that calls back finds the mission complete and nothing
    // goes out twice.
    m_state = complete;
    if (m_game)
        m_game->send_action(GameAction(game_action_mission_complete));
}

} // namespace korvo::game::logic
