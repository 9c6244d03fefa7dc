#include "game/logic/objects/game_packets.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "game/logic/data/xml_values.h"
#include "k/log.h"
#include "k/thread_spare.h"

namespace korvo::game::logic {
namespace {

bool valid_id(int id) { return id >= 0 && id < game_actions_num; }

std::size_t old_size_doubled(std::size_t size) { return size == 0 ? 64 : size * 2; }

} // namespace

GamePacketSender::GamePacketSender() = default;

GamePacketSender::~GamePacketSender() { send_packet(GameAction(game_action_sender_destroyed)); }

GamePacketConnection GamePacketSender::subscribe(int id, GamePacketHandler handler)
{
    if (!soft_check(valid_id(id), "id < game_actions_num") || !soft_check(static_cast<bool>(handler), "handler"))
        return null_connection(id);
    const std::uint64_t serial = m_next_serial++;
    List& list = m_lists[static_cast<std::size_t>(id)];
    list.emplace_back(serial, std::move(handler));
    try {
        m_by_serial.insert(serial, Linked{id, std::prev(list.end())});
    } catch (...) {
        list.pop_back(); // never linked where no unsubscribe could find it
        throw;
    }
    return {id, serial};
}

GamePacketSender::EndLink GamePacketSender::subscribe_end(GamePacketHandler handler)
{
    // Takes a serial like any subscription, so that the others' serials stay as they were.
    const std::uint64_t serial = m_next_serial++;
    List& list = m_lists[game_action_sender_destroyed];
    list.emplace_back(serial, std::move(handler), 0, false, false);
    return std::prev(list.end());
}

void GamePacketSender::unsubscribe_end(EndLink link)
{
    if (link->removed)
        return;
    if (link->running > 0)
        link->removed = true; // its call finishes; the delivery unlinks it then
    else
        erase(m_lists[game_action_sender_destroyed], link);
}

void GamePacketSender::end_thrown_call(List& list, List::iterator at)
{
    if (--at->running == 0 && at->removed) [[unlikely]]
        erase(list, at);
}

void GamePacketSender::erase(List& list, List::iterator at)
{
    if (at->indexed)
        m_by_serial.erase(at->serial);
    list.erase(at);
}

void GamePacketSender::unsubscribe(const GamePacketConnection& connection)
{
    if (!connection.connected() || !valid_id(connection.id))
        return;
    const Linked* found = m_by_serial.find(connection.serial);
    // A connection whose id is not its handler's removes nothing.
    if (!found || found->id != connection.id)
        return;
    const List::iterator it = found->at;
    if (it->removed)
        return;
    List& list = m_lists[static_cast<std::size_t>(connection.id)];
    if (it->running > 0)
        it->removed = true; // its call finishes; the delivery unlinks it then
    else
        erase(list, it);
}

// ---- the index of serials: linear probing, kept at most half full; an erase moves the
// entries after it back, so that a probe never needs to pass over holes.

void GamePacketSender::SerialIndex::insert(std::uint64_t serial, const Linked& linked)
{
    if ((m_used + 1) * 2 > m_slots.size())
        grow();
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = home(serial);
    while (m_slots[at].serial != 0)
        at = (at + 1) & mask;
    m_slots[at] = {serial, linked};
    ++m_used;
}

GamePacketSender::Linked* GamePacketSender::SerialIndex::find(std::uint64_t serial)
{
    if (m_used == 0 || serial == 0)
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = home(serial);; at = (at + 1) & mask) {
        if (m_slots[at].serial == serial)
            return &m_slots[at].linked;
        if (m_slots[at].serial == 0)
            return nullptr;
    }
}

void GamePacketSender::SerialIndex::erase(std::uint64_t serial)
{
    if (m_used == 0 || serial == 0)
        return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = home(serial);
    while (m_slots[hole].serial != serial) {
        if (m_slots[hole].serial == 0)
            return;
        hole = (hole + 1) & mask;
    }
    // Each entry after the hole, up to the next empty slot, moves into it when the
    // hole lies on its way from its home slot.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].serial != 0; next = (next + 1) & mask) {
        const std::size_t want = home(m_slots[next].serial);
        if (((next - want) & mask) >= ((next - hole) & mask)) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot{};
    --m_used;
}

std::vector<GamePacketSender::SerialIndex::Slot>* GamePacketSender::SerialIndex::spare()
{
    struct Kept {
        std::vector<Slot> slots;
    };
    Kept* kept = korvo::ThreadSpare<Kept>::get();
    return kept ? &kept->slots : nullptr;
}

GamePacketSender::SerialIndex::~SerialIndex()
{
    constexpr std::size_t max_spare_bytes = std::size_t(1) << 20;
    std::vector<Slot>* kept = m_slots.empty() ? nullptr : spare();
    if (!kept || m_slots.size() <= kept->size() || m_slots.size() * sizeof(Slot) > max_spare_bytes)
        return;
    if (m_used > 0)
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    kept->swap(m_slots);
}

void GamePacketSender::SerialIndex::grow()
{
    std::vector<Slot> fresh;
    if (m_slots.empty())
        if (std::vector<Slot>* kept = spare(); kept && !kept->empty())
            fresh.swap(*kept);
    if (fresh.empty())
        fresh.resize(old_size_doubled(m_slots.size())); // may throw: the index stays as it was
    std::vector<Slot> old = std::exchange(m_slots, std::move(fresh));
    m_shift = 64 - static_cast<unsigned>(std::countr_zero(m_slots.size()));
    m_used = 0;
    for (const Slot& slot : old)
        if (slot.serial != 0)
            insert(slot.serial, slot.linked);
}

std::size_t GamePacketSender::subscribers(int id) const
{
    if (!valid_id(id))
        return 0;
    const List& list = m_lists[static_cast<std::size_t>(id)];
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const Handler& h) { return !h.removed; }));
}

// ---- the client -----------------------------------------------------------------------------------

GamePacketClient::~GamePacketClient() { clear(); }


void GamePacketClient::set_sender(GamePacketSender* sender)
{
    if (sender == this->sender())
        return;
    clear();
    if (!soft_check(sender != nullptr, "m.sender"))
        return;
    // Bound once the end handler is in place (if that throws, the client stays unbound).
    m_sender_end = sender->subscribe_end([this](const GameAction& action) { on_sender_end(action); });
    m_sender_end_linked = true;
    m_sender = sender;
}

// The sender's last packet: this client's own handlers of it hear it first (the clear
// below would take them off the list before their turn), then the client lets go.
void GamePacketClient::on_sender_end(const GameAction& action)
{
    if (m_enabled) {
        for (std::size_t i = 0; i < m_registrations.size(); ++i) {
            if (m_registrations[i].id != game_action_sender_destroyed)
                continue;
            const GamePacketHandler handler = m_registrations[i].handler; // it may clear the client
            GamePacketSender* bound = sender();
            if (bound)
                bound->unsubscribe(m_registrations[i].connection);
            m_registrations[i].connection = GamePacketSender::null_connection(m_registrations[i].id);
            handler(action);
        }
    }
    clear();
}

void GamePacketClient::subscribe(int id, GamePacketHandler handler)
{
    if (!soft_check(static_cast<bool>(handler), "handler"))
        return;
    GamePacketSender* bound = sender();
    if (!soft_check(bound != nullptr, "m.sender"))
        return;
    const GamePacketConnection connection =
        m_enabled ? bound->subscribe(id, handler) : GamePacketSender::null_connection(id);
    m_registrations.add(id, std::move(handler), connection);
}

void GamePacketClient::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    GamePacketSender* bound = sender();
    if (!soft_check(bound != nullptr, "m.sender"))
        return;
    for (std::size_t i = 0; i < m_registrations.size(); ++i) {
        Registration& r = m_registrations[i];
        if (enabled) {
            r.connection = bound->subscribe(r.id, r.handler);
        } else {
            bound->unsubscribe(r.connection);
            r.connection = GamePacketSender::null_connection(r.id);
        }
    }
    m_enabled = enabled;
}

void GamePacketClient::clear()
{
    if (GamePacketSender* bound = sender()) {
        for (std::size_t i = 0; i < m_registrations.size(); ++i)
            bound->unsubscribe(m_registrations[i].connection);
        if (m_sender_end_linked)
            bound->unsubscribe_end(m_sender_end);
    }
    m_sender = nullptr;
    m_sender_end_linked = false;
    m_registrations.clear();
}

void GamePacketClient::send_packet(const GameAction& action)
{
    soft_check(m_enabled, "m.enabled");
    if (GamePacketSender* bound = sender(); soft_check(bound != nullptr, "m.sender"))
        bound->send_packet(action);
}

} // namespace korvo::game::logic
