/*
 * Keeps the counters behind the level's bonuses and turns them into prizes or into the start of a
 * bonus task. Each object drops out on being attached to a level whose parameters lack its block
 * or have it inactive. The two prize objects count events from packets and, when a result packet
 * comes, write the prize into that packet's own data. The schedule object counts erased elements
 * and, on updates, asks BonusTaskManager to start a group whenever its share of the level is due.
 * The counters are saved, so a loaded level goes on from where it stood.
 */
#include "game/logic/bonus/level_bonuses.h"

#include "game/logic/bonus/bonus_task_manager.h"
#include "game/logic/level/level_context.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/level/play_params.h"
#include "game/logic/tasklist/task_list.h"
#include "k/factory.h"
#include "k/io/stream.h"
#include "k/log.h"

namespace korvo::game::logic {

KORVO_REGISTER_FACTORY(BonusWithoutTips);
KORVO_REGISTER_FACTORY(BonusGoodClicks);
KORVO_REGISTER_FACTORY(BonusTasksScheduleManager);

namespace {

// Links the client to the level's sender and returns null, after logging, when there is none;
// callers must then leave without subscribing.
GamePacketSender* linked_sender(LevelContext* game, GamePacketClient& client)
{
    GamePacketSender* sender = game ? game->packet_sender() : nullptr;
    if (!soft_check(sender != nullptr, "game_packet_sender_"))
        return nullptr;
    client.set_sender(sender);
    return sender;
}

// The counter goes through a signed 32-bit value and back in read_counter, which keeps its bits
// even above INT_MAX.
void write_counter(io::OStream& out, std::uint32_t value) { out.write_pod(static_cast<std::int32_t>(value)); }

void read_counter(io::IStream& in, std::uint32_t& value)
{
    std::int32_t raw = 0;
    // A failed read leaves the counter as it was.
    if (in.read_pod(raw))
        value = static_cast<std::uint32_t>(raw);
}

// Null stands for no game, no play parameters, no block or an inactive one, so callers need a
// single test. The two functions below work the same way.
const BonusWithoutTipsParams* without_tips_params(const LevelContext* game)
{
    const PlayParams* params = game ? game->play_params() : nullptr;
    const BonusWithoutTipsParams* block = params ? params->bonus_without_tips_params.get() : nullptr;
    return block && block->active ? block : nullptr;
}

const BonusGoodClicksParams* good_clicks_params(const LevelContext* game)
{
    const PlayParams* params = game ? game->play_params() : nullptr;
    const BonusGoodClicksParams* block = params ? params->bonus_good_clicks_params.get() : nullptr;
    return block && block->active ? block : nullptr;
}

const BonusGroupParams* group_params(const LevelContext* game)
{
    const PlayParams* params = game ? game->play_params() : nullptr;
    const BonusGroupParams* block = params ? params->bonus_group_params.get() : nullptr;
    return block && block->active ? block : nullptr;
}

// Once per run of the program, not per level.
bool g_short_of_elements_logged = false;

} // namespace

// ---- BonusWithoutTips ---------------------------------------------------------------------

void BonusWithoutTips::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
    write_counter(out, m_tips_used);
}

void BonusWithoutTips::load(io::IStream& in)
{
    Obj::load(in);
    io::skip_version(in);
    read_counter(in, m_tips_used);
}

void BonusWithoutTips::on_attached()
{
    // Without a game there is nothing to be removed from, so the object stays as it is.
    if (game() && !without_tips_params(game()))
        game()->remove_obj(*this);
}

void BonusWithoutTips::subscribe_packets()
{
    if (!linked_sender(game(), m_packet_client))
        return;
    m_packet_client.subscribe(game_action_tip_used, [this](const GameAction&) { ++m_tips_used; });
    m_packet_client.subscribe(game_action_bonus_without_tips_result,
                              [this](const GameAction& action) { on_result(action); });
}

void BonusWithoutTips::on_result(const GameAction& action) const
{
    auto* data = action.data<GameActionData_BonusWithoutTips>();
    if (!soft_check(data != nullptr, "action.data<GameActionData_BonusWithoutTips>()"))
        return;
    const BonusWithoutTipsParams* params = without_tips_params(game());
    // A single tip used loses the prize. The result is then left untouched, so whatever the asker
    // put there stands.
    if (params && m_tips_used == 0)
        data->result = params->score_prize;
}

// ---- BonusGoodClicks ------------------------------------------------------------------------

void BonusGoodClicks::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
    write_counter(out, m_bad_clicks);
}

void BonusGoodClicks::load(io::IStream& in)
{
    Obj::load(in);
    io::skip_version(in);
    read_counter(in, m_bad_clicks);
}

void BonusGoodClicks::on_attached()
{
    if (game() && !good_clicks_params(game()))
        game()->remove_obj(*this);
}

void BonusGoodClicks::subscribe_packets()
{
    if (!linked_sender(game(), m_packet_client))
        return;
    m_packet_client.subscribe(game_action_bad_click, [this](const GameAction&) { ++m_bad_clicks; });
    m_packet_client.subscribe(game_action_bonus_good_clicks_result,
                              [this](const GameAction& action) { on_result(action); });
}

void BonusGoodClicks::on_result(const GameAction& action) const
{
    auto* data = action.data<GameActionData_BonusGoodClicks>();
    if (!soft_check(data != nullptr, "action.data<GameActionData_BonusGoodClicks>()"))
        return;
    const BonusGoodClicksParams* params = good_clicks_params(game());
    if (!params)
        return;
    // The band of the fewest bad clicks that still covers the count.
    auto band = params->prizes.lower_bound(m_bad_clicks);
    // With prizes {2: 500, 5: 200}, 0 to 2 bad clicks give 500 and 3 to 5 give 200; at 6 no band
    // is left and the result stays as the asker set it.
    if (band != params->prizes.end())
        data->result = band->second;
}

// ---- BonusTasksScheduleManager ---------------------------------------------------------------

void BonusTasksScheduleManager::save(io::OStream& out) const
{
    Obj::save(out);
    io::write_version(out, 0);
    write_counter(out, m_bonus_tasks_started);
    write_counter(out, m_erased_elements);
}

void BonusTasksScheduleManager::load(io::IStream& in)
{
    Obj::load(in);
    io::skip_version(in);
    read_counter(in, m_bonus_tasks_started);
    read_counter(in, m_erased_elements);
}

void BonusTasksScheduleManager::on_attached()
{
    if (game() && (!game()->task_list() || !group_params(game())))
        game()->remove_obj(*this);
}

void BonusTasksScheduleManager::subscribe_packets()
{
    if (!linked_sender(game(), m_packet_client))
        return;
    // Counts erases from any output group, the bonus group's own included, as they all use up the
    // level's elements.
    m_packet_client.subscribe(game_action_after_erase_from_task, [this](const GameAction&) { ++m_erased_elements; });
}

void BonusTasksScheduleManager::on_update(float dt)
{
    Obj::on_update(dt);
    LevelContext* g = game();
    TaskList* list = g ? g->task_list().get() : nullptr;
    const BonusGroupParams* params = group_params(g);
    // A groups_num of 0 must stop here, as it divides the total below.
    if (!list || !params || params->groups_num == 0)
        return;
    // Erased and remaining elements together, so that the share holds steady while elements pass
    // from one count to the other. The sums are signed 64-bit, so the subtraction for the
    // threshold can go below zero without wrapping.
    const std::int64_t total = std::int64_t{m_erased_elements} + list->num_not_expired_elements();
    const std::int64_t share = total / params->groups_num;
    const std::int64_t visible = list->output_group_0_size();
    if (share < params->group_size + visible && !g_short_of_elements_logged) {
        g_short_of_elements_logged = true;
        soft_check_failed("Не хватает объектов в задании на все бонусные группы");
    }
    if (m_bonus_tasks_started >= params->groups_num)
        return;
    // Early enough that the rest of the share can still fill the bonus task beside
    // the entries the task list shows.
    const std::int64_t threshold = (std::int64_t{m_bonus_tasks_started} + 1) * share - params->group_size - visible;
    // With 30 elements, 3 groups of 3 and 2 visible entries, the share is 10 and the groups fall
    // due at 5, 15 and 25 erased; at 25 the 5 left are just the 2 visible and the 3 of the group.
    // Reaching or passing the threshold counts, so several erases between two updates do not miss
    // it.
    if (threshold < 0 || m_erased_elements < threshold)
        return;
    auto manager = g->bonus_task_manager();
    if (!manager)
        return;
    // Counted only when the start succeeds. A refusal, such as a bonus task still running, is
    // logged and tried again on the next update while the threshold is still met.
    if (soft_check(manager->start_bonus_task(params->group_size), "ok"))
        ++m_bonus_tasks_started;
}

// ---- creation -------------------------------------------------------------------------------

std::vector<std::shared_ptr<Obj>> make_level_bonus_objs()
{
    // One of each is made whatever the level's parameters say; the last three remove themselves in
    // on_attached when not wanted, while BonusTaskManager has no such test and stays.
    return {std::make_shared<BonusTaskManager>(), std::make_shared<BonusTasksScheduleManager>(),
            std::make_shared<BonusGoodClicks>(), std::make_shared<BonusWithoutTips>()};
}

} // namespace korvo::game::logic
