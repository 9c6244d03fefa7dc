#pragma once
// Game packets: the in-level screen delivers every game action, as a packet, to the
// handlers subscribed to its id, in subscription order, before it handles it itself.
//
// Delivery walks the live list of the id, no copy of it: a handler subscribed to the id
// during a delivery is called later in that delivery, a handler removed during it is not
// called afterwards (one that removes itself finishes its own call), and a handler may
// send further packets, each delivered in full before the outer delivery goes on.
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "game/logic/objects/game_action.h"
#include "game/logic/objects/node_pool.h"

namespace korvo::game::logic {

using GamePacketHandler = std::function<void(const GameAction&)>;

// One subscription on a sender: the id and the handler's serial number. The null
// connection of an id (serial 0) stands for "not connected".
struct GamePacketConnection {
    int id = 0;
    std::uint64_t serial = 0;
    bool connected() const { return serial != 0; }
    friend bool operator==(const GamePacketConnection&, const GamePacketConnection&) = default;
};

class GamePacketSender {
public:
    GamePacketSender();
    // Announces itself with game_action_sender_destroyed to whoever still listens.
    ~GamePacketSender();
    GamePacketSender(const GamePacketSender&) = delete;
    GamePacketSender& operator=(const GamePacketSender&) = delete;

    // Appends the handler to the list of the id. An id outside the catalogue, or an
    // empty handler (it could only fail every delivery), is refused (logged) with the
    // null connection.
    GamePacketConnection subscribe(int id, GamePacketHandler handler);
    // Removes the handler when it is still subscribed; anything else is ignored.
    void unsubscribe(const GamePacketConnection& connection);
    static GamePacketConnection null_connection(int id) { return {id, 0}; }

    // Calls every handler of the action's id, in subscription order. A handler that
    // throws leaves the sender as it was: the exception goes to the caller and later
    // sends deliver as usual.
    void send_packet(const GameAction& action);
    void send(const GameAction& action) { send_packet(action); }
    std::size_t subscribers(int id) const;

private:
    friend class GamePacketClient;

    struct Handler {
        std::uint64_t serial;
        GamePacketHandler function;
        int running = 0;      // calls of it under way
        bool removed = false; // unsubscribed during its own call: unlinked when it returns
        bool indexed = true;  // found by its serial (a client's end handler is not)
    };
    using List = std::list<Handler, PoolAllocator<Handler>>;

    // A client's handler of the sender's end: in that packet's list like any other, so it
    // is called in subscription order, but reached through the client's own link instead
    // of the index of serials. Every level object's client has one, made and dropped with
    // the level.
    using EndLink = List::iterator;
    EndLink subscribe_end(GamePacketHandler handler);
    void unsubscribe_end(EndLink link);

    // A call of the handler at has thrown: a handler removed during its own call is
    // unlinked once no call of it is under way, as after a call that returns.
    void end_thrown_call(List& list, List::iterator at);

    void erase(List& list, List::iterator at);

    template <std::size_t... Ids>
    static std::array<List, sizeof...(Ids)> make_lists(NodePool& pool, std::index_sequence<Ids...>)
    {
        return {{(static_cast<void>(Ids), List(PoolAllocator<Handler>(pool)))...}};
    }

    // The handlers' nodes and their index entries: a level's objects subscribe and
    // unsubscribe by the hundred at once.
    NodePool m_nodes;
    std::array<List, game_actions_num> m_lists = make_lists(m_nodes, std::make_index_sequence<game_actions_num>());
    // Every linked handler by serial: a level going away unsubscribes thousands of
    // handlers in any order, each found without a walk of its list. Open addressing
    // over serials, which are never 0 and count up: a lookup is a multiply and a probe
    // or two, where a node-based table took a division and a node per handler.
    struct Linked {
        int id;
        List::iterator at;
    };
    class SerialIndex {
    public:
        SerialIndex() = default;
        // Leaves its slot array, emptied, for the next index made on the thread: a
        // level's sender is made again with every level, and would otherwise grow its
        // table step by step to the same size each time.
        ~SerialIndex();
        SerialIndex(const SerialIndex&) = delete;
        SerialIndex& operator=(const SerialIndex&) = delete;

        // The serial must not be in the index yet.
        void insert(std::uint64_t serial, const Linked& linked);
        Linked* find(std::uint64_t serial);
        void erase(std::uint64_t serial);

    private:
        struct Slot {
            std::uint64_t serial = 0; // 0: empty
            Linked linked{};
        };
        std::size_t home(std::uint64_t serial) const
        {
            return static_cast<std::size_t>((serial * 0x9E3779B97F4A7C15ull) >> m_shift);
        }
        void grow();
        // The thread's spare slot array (every slot empty), or none once the thread's
        // spare is gone.
        static std::vector<Slot>* spare();

        std::vector<Slot> m_slots;
        std::size_t m_used = 0;
        unsigned m_shift = 64;
    };
    SerialIndex m_by_serial;
    std::uint64_t m_next_serial = 1;
};

// In the header so that a send costs no more than its calls where packets are sent
// often: the walk keeps its place in registers, and only the rare cases (a handler
// removed during its own call, a handler that throws) leave it.
inline void GamePacketSender::send_packet(const GameAction& action)
{
    const auto id = static_cast<unsigned>(action.id());
    if (id >= static_cast<unsigned>(game_actions_num))
        return;
    List& list = m_lists[id];
    // The next handler is read after each call returns, so the list may change under
    // the call: handlers appended meanwhile are reached, removed ones are passed over.
    // A handler stays linked (and alive) while it runs, so the walk can step to whatever
    // follows it once it returns, even if it was removed meanwhile.
    const List::iterator end = list.end();
    for (List::iterator at = list.begin(); at != end;) {
        Handler& handler = *at;
        if (handler.removed) [[unlikely]] {
            ++at;
            continue;
        }
        ++handler.running;
        try {
            handler.function(action);
        } catch (...) {
            end_thrown_call(list, at);
            throw;
        }
        const List::iterator next = std::next(at);
        if (--handler.running == 0 && handler.removed) [[unlikely]]
            erase(list, at);
        at = next;
    }
}

// A subscriber's handle on a packet sender; its destructor unsubscribes everything.
class GamePacketClient {
public:
    GamePacketClient() = default;
    explicit GamePacketClient(GamePacketSender* sender) { set_sender(sender); }
    ~GamePacketClient();
    // A copy starts enabled and unbound: subscriptions belong to the object that made them.
    GamePacketClient(const GamePacketClient&) {}
    GamePacketClient& operator=(const GamePacketClient&) { return *this; }

    // Binds the client; a different sender drops every registration first. The client
    // hears of the sender's end (game_action_sender_destroyed) and becomes unbound.
    void set_sender(GamePacketSender* sender);
    // The bound sender, or null (also once the sender is gone: its end unbinds every
    // client it has, disabled ones too).
    GamePacketSender* sender() const { return m_sender; }
    bool linked() const { return sender() != nullptr; }

    // Registers a handler for the id: connected while the client is enabled. Without a
    // sender it is logged and not registered; an empty handler is refused (logged).
    void subscribe(int id, GamePacketHandler handler);
    // Disconnects or reconnects every registration. Reconnected handlers come after
    // every handler subscribed meanwhile.
    void set_enabled(bool enabled);
    bool enabled() const { return m_enabled; }
    // Unsubscribes everything, forgets the sender and drops every registration.
    void clear();
    // Sends through the bound sender; a disabled but bound client still sends (logged).
    void send_packet(const GameAction& action);

private:
    void on_sender_end(const GameAction& action);

    struct Registration {
        int id = 0;
        GamePacketHandler handler;
        GamePacketConnection connection;
    };

    bool m_enabled = true;
    // Set only while the client's end handler is in the sender's list, so that the
    // sender's end always reaches the client before the sender is gone.
    GamePacketSender* m_sender = nullptr;
    // Packet 57, kept apart from the registrations so that a disabled client still
    // hears that its sender is gone; valid while m_sender_end_linked.
    GamePacketSender::EndLink m_sender_end{};
    bool m_sender_end_linked = false;
    // Most clients (one per level object) register one handler or two: those stay in
    // the client, the rest go to the heap. An element never moves when more are added,
    // so a walk by index goes on safely while a handler subscribes.
    class Registrations {
    public:
        std::size_t size() const { return m_inline_count + m_more.size(); }
        Registration& operator[](std::size_t i) { return i < inline_slots ? m_inline[i] : m_more[i - inline_slots]; }
        // Moves the handler straight into its place (a handler is moved more than once
        // otherwise, and every level object registers one or two).
        void add(int id, GamePacketHandler&& handler, const GamePacketConnection& connection)
        {
            if (m_inline_count < inline_slots) {
                Registration& r = m_inline[m_inline_count];
                r.id = id;
                r.handler = std::move(handler);
                r.connection = connection;
                ++m_inline_count;
            } else {
                m_more.push_back(Registration{id, std::move(handler), connection});
            }
        }
        void clear()
        {
            for (std::size_t i = 0; i < m_inline_count; ++i)
                m_inline[i] = Registration{};
            m_inline_count = 0;
            m_more.clear();
        }

    private:
        static constexpr std::size_t inline_slots = 2;
        std::array<Registration, inline_slots> m_inline{};
        std::size_t m_inline_count = 0;
        std::vector<Registration> m_more;
    };
    Registrations m_registrations;
};

} // namespace korvo::game::logic
