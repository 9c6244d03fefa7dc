#pragma once
// Game packets: the in-level screen delivers every game action, as a packet, to the
// handlers subscribed to its id, in subscription order, before it handles it itself.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "game/logic/objects/game_action.h"

namespace korvo::game::logic {

using GamePacketHandler = std::function<void(const GameAction&)>;

class GamePacketSender {
public:
    GamePacketSender();
    // Announces itself with packet 57 to whoever still listens.
    ~GamePacketSender();
    GamePacketSender(const GamePacketSender&) = delete;
    GamePacketSender& operator=(const GamePacketSender&) = delete;

    // Calls every handler of the action's id. Handlers may subscribe, unsubscribe or
    // destroy clients while it runs: a handler cancelled meanwhile is not called.
    // A handler that throws leaves the sender as it was: the exception goes to the
    // caller and later sends deliver as usual.
    void send(const GameAction& action);
    void send_packet(const GameAction& action) { send(action); }
    std::size_t subscribers(int id) const;

    struct Entry {
        int client = 0;
        std::shared_ptr<bool> alive;
        std::shared_ptr<GamePacketHandler> handler;
    };
    struct State {
        std::map<int, std::vector<Entry>> handlers;
        int next_client = 1;
    };
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

// A subscriber's handle on a packet sender; its destructor unsubscribes everything.
class GamePacketClient {
public:
    GamePacketClient() = default;
    ~GamePacketClient();
    // A copy starts unlinked: subscriptions belong to the object that made them.
    GamePacketClient(const GamePacketClient&) {}
    GamePacketClient& operator=(const GamePacketClient&) { return *this; }

    // Links the client; a different sender drops the old subscriptions first.
    void set_sender(GamePacketSender* sender);
    // An empty handler is refused (logged): it could only fail every delivery.
    void subscribe(int id, GamePacketHandler handler);
    void unsubscribe_all();
    bool linked() const { return !m_state.expired(); }

private:
    std::weak_ptr<GamePacketSender::State> m_state;
    int m_client = 0;
    std::vector<std::shared_ptr<bool>> m_alive;
};

} // namespace korvo::game::logic
