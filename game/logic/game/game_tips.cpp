// Tips: the progress that rations them, their use and their price.
#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

#include "game/logic/game/game.h"
#include "game/logic/game/game_impl.h"
#include "game/logic/tasklist/task_list.h"
#include "game/logic/tasklist/task_list_choice.h"
#include "game/logic/tasks/task_analysis.h"
#include "k/profiler.h"
#include "k/random.h"
#include "data_access/config.h"

namespace korvo::game::logic {
namespace {

engine::ConfigValueReadOnly<bool> tips_infinity("debug/@tips_infinity", false);

struct SkinCache {
    std::mutex mutex;
    SkinFloatReader reader;
    std::optional<float> restore_time;
    std::optional<std::vector<std::int32_t>> prices;
};

SkinCache& skin_cache()
{
    static SkinCache cache;
    return cache;
}

// Far more prices than any skin lists: a reader that answers every key must not hang.
constexpr std::uint32_t tip_prices_max = 1000;

} // namespace

void set_game_skin_reader(SkinFloatReader reader)
{
    SkinCache& cache = skin_cache();
    std::lock_guard lock(cache.mutex);
    cache.reader = std::move(reader);
    cache.restore_time.reset();
    cache.prices.reset();
}

float Game::tip_restore_time()
{
    ProfileScope scope("Game::tip_restore_time()");
    SkinCache& cache = skin_cache();
    std::lock_guard lock(cache.mutex);
    if (!cache.restore_time) {
        std::optional<float> value;
        if (cache.reader)
            value = cache.reader("menu/game", "tip_restore_time");
        // A non-positive time would make the recharge step infinite or negative.
        cache.restore_time = value && *value > 0.0f ? *value : std::numeric_limits<float>::infinity();
    }
    return *cache.restore_time;
}

std::int32_t Game::tip_price(std::uint32_t tips_used)
{
    SkinCache& cache = skin_cache();
    std::lock_guard lock(cache.mutex);
    if (!cache.prices) {
        std::vector<std::int32_t> prices;
        for (std::uint32_t k = 0; cache.reader && k < tip_prices_max; ++k) {
            const std::optional<float> cost = cache.reader("menu/game/tips/buy", "cost" + std::to_string(k));
            if (!cost)
                break;
            prices.push_back(static_cast<std::int32_t>(*cost));
        }
        cache.prices = std::move(prices);
    }
    const std::vector<std::int32_t>& prices = *cache.prices;
    if (prices.empty())
        return 0;
    return prices[std::min<std::size_t>(tips_used, prices.size() - 1)];
}

void Game::add_tip_progress(float value) { m_tip_progress = std::min(1.0f, m_tip_progress + value); }

void Game::use_tip()
{
    ++m_tips_used;
    if (!tips_infinity.get())
        m_tip_progress = 0.0f;
    send_action(GameAction(game_action_tip_used));
}

TipActions Game::use_tip_for_element(const TaskElementBase& element)
{
    if (!tip_charged())
        return {};
    remove_expired_objs();
    TipActions actions = random_actions_for_task_element(*this, element);
    if (!actions.empty())
        use_tip();
    return actions;
}

TipActions Game::use_tip_for_index(int element_index)
{
    if (element_index < 0 || !m_task_list || !tip_charged())
        return {};
    remove_expired_objs();
    // By the list's kind: the entries of most kinds have no element definition to ask.
    TipActions actions =
        random_actions_for_task_list_element(*this, *m_task_list, static_cast<std::uint32_t>(element_index));
    if (!actions.empty())
        use_tip();
    return actions;
}

namespace {

// The elements of the three output groups, group 0 first, each in ascending order.
std::vector<std::uint32_t> listed_elements(const TaskList& list)
{
    std::vector<std::uint32_t> indexes;
    for (std::uint32_t group = 0; group < output_groups_num; ++group)
        for (std::uint32_t index : list.output_group(group))
            indexes.push_back(index);
    return indexes;
}

std::size_t random_pick(std::size_t count) { return static_cast<std::size_t>(korvo::rand()) % count; }

} // namespace

int Game::tip_random_index() const
{
    if (!m_task_list)
        return task_element_id_none;
    const TaskList::OutputGroup& bonus = m_task_list->output_group(1);
    if (!bonus.empty())
        return static_cast<int>(*bonus.begin());
    const std::vector<std::uint32_t> indexes = listed_elements(*m_task_list);
    if (indexes.empty())
        return task_element_id_none;
    return static_cast<int>(indexes[random_pick(indexes.size())]);
}

TipActions Game::use_tip_random()
{
    // The first choice is tip_random_index's, with its one draw. An element that nothing in
    // the scene can complete now would spend nothing and show nothing, so the tip goes on
    // to the others: the rest of the bonus group in ascending order, then the listed
    // elements, rotating from the pick (drawn here only when the bonus group came first).
    if (!m_task_list)
        return {};
    const TaskList::OutputGroup bonus = m_task_list->output_group(1);
    const std::vector<std::uint32_t> listed = listed_elements(*m_task_list);
    std::size_t pick = 0;
    if (bonus.empty()) {
        if (listed.empty())
            return {};
        pick = random_pick(listed.size());
    }
    if (!tip_charged())
        return {};
    for (std::uint32_t index : bonus)
        if (TipActions actions = use_tip_for_index(static_cast<int>(index)); !actions.empty())
            return actions;
    if (listed.empty())
        return {};
    if (!bonus.empty())
        pick = random_pick(listed.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const std::uint32_t index = listed[(pick + k) % listed.size()];
        if (bonus.count(index))
            continue;
        if (TipActions actions = use_tip_for_index(static_cast<int>(index)); !actions.empty())
            return actions;
    }
    return {};
}

} // namespace korvo::game::logic
