#include "game/logic/objects/game_packets.h"

#include <algorithm>

#include "game/logic/data/xml_values.h"
#include "k/log.h"

namespace korvo::game::logic {

GamePacketSender::GamePacketSender() : m_state(std::make_shared<State>()) {}
GamePacketSender::~GamePacketSender() { send(GameAction(game_action_sender_destroyed)); }

void GamePacketSender::send(const GameAction& action)
{
    auto it = m_state->handlers.find(action.id());
    if (it == m_state->handlers.end())
        return;
    // A copy, so that handlers may change the subscriptions while they run.
    const std::vector<Entry> entries = it->second;
    for (const Entry& entry : entries)
        if (*entry.alive)
            (*entry.handler)(action);
}

std::size_t GamePacketSender::subscribers(int id) const
{
    auto it = m_state->handlers.find(id);
    return it == m_state->handlers.end() ? 0 : it->second.size();
}

GamePacketClient::~GamePacketClient() { unsubscribe_all(); }

void GamePacketClient::set_sender(GamePacketSender* sender)
{
    std::shared_ptr<GamePacketSender::State> current = m_state.lock();
    if (sender && current == sender->state())
        return;
    unsubscribe_all();
    if (!sender) {
        m_state.reset();
        return;
    }
    m_state = sender->state();
    m_client = sender->state()->next_client++;
}

void GamePacketClient::subscribe(int id, GamePacketHandler handler)
{
    if (!soft_check(static_cast<bool>(handler), "handler"))
        return;
    std::shared_ptr<GamePacketSender::State> state = m_state.lock();
    if (!state)
        return;
    auto alive = std::make_shared<bool>(true);
    m_alive.push_back(alive);
    state->handlers[id].push_back(
        {m_client, alive, std::make_shared<GamePacketHandler>(std::move(handler))});
}

void GamePacketClient::unsubscribe_all()
{
    for (auto& alive : m_alive)
        *alive = false;
    m_alive.clear();
    if (std::shared_ptr<GamePacketSender::State> state = m_state.lock()) {
        for (auto& [id, entries] : state->handlers)
            std::erase_if(entries, [this](const GamePacketSender::Entry& e) { return e.client == m_client; });
    }
}

} // namespace korvo::game::logic
