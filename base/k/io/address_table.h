#pragma once
// The identity tables of an object stream: a value per object address, in one flat
// array probed linearly, so that a lookup costs one or two cache lines whatever the
// number of objects (a node-based table costs an allocation per entry and a cache miss
// per step of its chains).
//
//   AddressTable<Entry> table;
//   auto [entry, inserted] = table.try_emplace(object);   // object is never null
//   if (Entry* e = table.find(object)) ...
//
// Entries are never removed one by one; pointers to values stay good until the next
// insertion. A slot is empty when its key is none or one of the small marks that keys
// taken on their way out leave (see take): no object lies in the first page, and a table
// emptied so is clean again by a count alone, without a pass over its slots. Keys within
// one 16-byte step (an object and a byte inside it) start their probe at the same slot,
// so a lookup of the one after the other finds a warm line.
//
// A table that goes leaves its slot array to the next table of its kind on the same
// thread: a stream saved again and again would otherwise ask the kernel for fresh pages
// (zeroed, faulted in one by one) every time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "k/thread_spare.h"

namespace korvo::io {

template <class Value>
class AddressTable {
public:
    AddressTable() = default;
    AddressTable(const AddressTable&) = delete;
    AddressTable& operator=(const AddressTable&) = delete;
    ~AddressTable()
    {
        clear();
        give_back();
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // Changes whenever the values move: the address of a value found before stays good
    // for as long as this answers the same.
    std::size_t layout() const { return m_moves; }
    // The most keys this table can come to hold, as far as its user can tell. A slot
    // array left on the thread by a table much larger than that is not taken: keys spread
    // over all of its slots, so a small table in a large array would miss the cache on
    // nearly every lookup. Such a table grows by itself, and the spare stays for a larger one.
    void expect_at_most(std::size_t max_keys) { m_max_keys = max_keys; }

    Value* find(const void* key)
    {
        if (m_size == 0)
            return nullptr;
        Slot* slot = find_slot(key);
        return slot ? slot->value() : nullptr;
    }
    const Value* find(const void* key) const { return const_cast<AddressTable*>(this)->find(key); }
    // As find, for a key on its way out with every other: its slot keeps a mark that no
    // key matches, so the keys after it in its probe run are still found, and once each
    // key has been taken forget_taken empties the table without touching a slot. The
    // lines a lookup loads are the ones the mark goes to: emptying costs no pass over a
    // table whose keys are spread over far more room than they fill.
    Value* take(const void* key)
    {
        Slot* slot = find_slot(key);
        if (!slot)
            return nullptr;
        slot->key = reinterpret_cast<const void*>(m_vacant_max + 1);
        return slot->value();
    }
    // Forgets every key, each one taken and its value destroyed by the caller.
    void forget_taken()
    {
        if (m_size == 0)
            return; // nothing was taken, so no mark was left
        if (m_vacant_max + 1 < max_vacant_mark) {
            ++m_vacant_max; // the marks just left are empty from here on
        } else {
            // Every mark is used: the keys are cleared once, and marking starts again.
            for (std::size_t i = 0; i < m_capacity; ++i)
                m_slots[i].key = nullptr;
            m_vacant_max = 0;
        }
        m_size = 0;
        ++m_moves;
    }
    // Asks for the line where the key's lookup starts, ahead of the lookup.
    void prefetch(const void* key) const
    {
        if (!m_capacity)
            return;
        const char* line = reinterpret_cast<const char*>(m_slots.get() + slot_of(key));
#if defined(__x86_64__) || defined(__i386__)
        // GCC drops __builtin_prefetch of an address it computed from a hash.
        asm volatile("prefetcht0 %0" : : "m"(*line));
#else
        __builtin_prefetch(line);
#endif
    }

    // The value of the key, made by its default constructor when the key is new.
    std::pair<Value*, bool> try_emplace(const void* key)
    {
        if (m_size + 1 > m_most_keys)
            grow();
        for (std::size_t i = slot_of(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.key == key)
                return {slot.value(), false};
            if (vacant(slot)) {
                ::new (static_cast<void*>(slot.storage)) Value();
                slot.key = key;
                ++m_size;
                return {slot.value(), true};
            }
        }
    }
    Value& operator[](const void* key) { return *try_emplace(key).first; }

    // Room for that many keys more, so that the table does not grow (and move every key)
    // step by step on the way there. A hint: when memory is short, nothing changes.
    void reserve(std::size_t keys)
    {
        constexpr std::size_t max_reserved = std::size_t(1) << 26;
        if (keys > max_reserved)
            return;
        const std::size_t want = m_size + keys;
        if (!over_load(want, m_capacity))
            return;
        std::size_t capacity = m_capacity ? m_capacity : 16;
        while (over_load(want, capacity))
            capacity *= 2;
        grow_to(capacity, true);
    }

    // Calls f(key, value) for every entry, in no particular order.
    template <class F>
    void for_each(F f)
    {
        for (std::size_t i = 0; i < m_capacity; ++i)
            if (!vacant(m_slots[i]))
                f(m_slots[i].key, *m_slots[i].value());
    }

    void clear()
    {
        if (m_size == 0)
            return;
        if constexpr (std::is_trivially_destructible_v<Value>) {
            // Nothing to destroy: one sweep over the slots, without a branch per slot on
            // whether it holds a key (they lie at random, so that branch is a coin toss).
            std::memset(static_cast<void*>(m_slots.get()), 0, m_capacity * sizeof(Slot));
            m_vacant_max = 0;
        } else {
            for (std::size_t i = 0; i < m_capacity; ++i)
                if (!vacant(m_slots[i])) {
                    m_slots[i].value()->~Value();
                    m_slots[i].key = nullptr;
                }
        }
        m_size = 0;
        ++m_moves;
    }
    // Takes the slot array the last table of this kind left, whatever its size, when this
    // one has none yet (a table whose keys are taken and forgotten never scans it);
    // unless it is far larger than the keys expected need (see expect_at_most).
    void take_any_spare()
    {
        if (m_capacity)
            return;
        std::size_t capacity = 16;
        std::uintptr_t vacant_max = 0;
        if (std::unique_ptr<Slot[]> kept = take_spare(capacity, vacant_max, true)) {
            m_slots = std::move(kept);
            set_capacity(capacity);
            m_vacant_max = vacant_max;
        }
    }

private:
    struct Slot {
        const void* key = nullptr;
        alignas(Value) unsigned char storage[sizeof(Value)];
        Value* value() { return std::launder(reinterpret_cast<Value*>(storage)); }
    };
    // Whether that many keys fill more than 4 in 5 slots, the most a table holds. At the
    // fullest a lookup's probe run is then about two lines. A lower bound doubles the room
    // sooner: where the slots outgrow the caches, the lines of the larger array cost more
    // misses than the longer runs do.
    static bool over_load(std::size_t keys, std::size_t capacity) { return keys > most_keys(capacity); }
    static std::size_t most_keys(std::size_t capacity) { return capacity - capacity / 5; }
    void set_capacity(std::size_t capacity)
    {
        m_capacity = capacity;
        m_mask = capacity ? capacity - 1 : 0;
        m_most_keys = most_keys(capacity);
    }
    // The marks of taken keys are 1 up to this (object addresses lie far above).
    static constexpr std::uintptr_t max_vacant_mark = 1024;
    static bool vacant_below(const Slot& slot, std::uintptr_t vacant_max)
    {
        return reinterpret_cast<std::uintptr_t>(slot.key) <= vacant_max;
    }
    bool vacant(const Slot& slot) const { return vacant_below(slot, m_vacant_max); }
    Slot* find_slot(const void* key)
    {
        if (m_size == 0)
            return nullptr;
        for (std::size_t i = slot_of(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.key == key)
                return &slot;
            if (vacant(slot))
                return nullptr;
        }
    }

    // Addresses are aligned and close together: every bit of the key reaches the low
    // bits that pick the slot. One multiply spreads each bit over the bits above it, and
    // the upper half folded onto the lower brings them down (every lookup pays this).
    static std::size_t spread(const void* key)
    {
        const std::uint64_t x = (reinterpret_cast<std::uintptr_t>(key) >> 4) * 0x9e3779b97f4a7c15ULL;
        return static_cast<std::size_t>(x ^ (x >> 32));
    }
    std::size_t slot_of(const void* key) const { return spread(key) & m_mask; }

    void grow() { grow_to(m_capacity ? m_capacity * 2 : 16, false); }
    void grow_to(std::size_t capacity, bool no_throw)
    {
        // Allocated first: when that fails, the table is as it was.
        std::uintptr_t fresh_vacant_max = 0;
        std::unique_ptr<Slot[]> fresh = take_spare(capacity, fresh_vacant_max, false);
        if (!fresh) {
            fresh.reset(no_throw ? new (std::nothrow) Slot[capacity] : new Slot[capacity]); // keys empty
            if (!fresh)
                return;
        }
        const std::size_t mask = capacity - 1;
        for (std::size_t i = 0; i < m_capacity; ++i) {
            Slot& from = m_slots[i];
            if (vacant(from))
                continue;
            std::size_t j = spread(from.key) & mask;
            while (!vacant_below(fresh[j], fresh_vacant_max))
                j = (j + 1) & mask;
            ::new (static_cast<void*>(fresh[j].storage)) Value(std::move(*from.value()));
            fresh[j].key = from.key;
            from.value()->~Value();
            from.key = nullptr;
        }
        m_slots = std::move(fresh);
        set_capacity(capacity);
        m_vacant_max = fresh_vacant_max;
        ++m_moves;
    }

    // The slot arrays tables of this kind left on this thread (every slot empty): the
    // largest one, and the last one smaller than that, so that streams of two sizes in
    // turn each find room of their own size. A growing table takes one once it needs a
    // quarter of it, so a small table never scans a large one.
    struct Room {
        std::unique_ptr<Slot[]> slots;
        std::size_t capacity = 0;
        std::uintptr_t vacant_max = 0; // the marks its slots may hold
    };
    struct Spare {
        Room largest;
        Room last;
    };
    static constexpr std::size_t max_spare_bytes = std::size_t(16) << 20;

    // Whether a table that needs capacity slots may take the room.
    bool fits(const Room& room, std::size_t capacity, bool any_larger) const
    {
        if (!room.slots || room.capacity < capacity || (!any_larger && room.capacity > capacity * 4))
            return false;
        // Too large when larger than asked for and half of it would still hold the keys
        // expected within the load bound.
        return room.capacity == capacity || over_load(m_max_keys, room.capacity / 2);
    }
    std::unique_ptr<Slot[]> take_spare(std::size_t& capacity, std::uintptr_t& vacant_max, bool any_larger) const
    {
        Spare* kept = ThreadSpare<Spare>::get();
        if (!kept)
            return nullptr;
        Room* room = fits(kept->largest, capacity, any_larger) ? &kept->largest
                     : fits(kept->last, capacity, any_larger) ? &kept->last
                                                               : nullptr;
        if (!room)
            return nullptr;
        capacity = room->capacity;
        vacant_max = room->vacant_max;
        room->capacity = 0;
        return std::move(room->slots);
    }
    void give_back()
    {
        if (!m_slots || m_capacity * sizeof(Slot) > max_spare_bytes)
            return;
        Spare* kept = ThreadSpare<Spare>::get();
        if (!kept)
            return;
        Room mine{std::move(m_slots), m_capacity, m_vacant_max};
        set_capacity(0);
        m_vacant_max = 0;
        if (mine.capacity >= kept->largest.capacity) {
            if (kept->largest.slots)
                kept->last = std::move(kept->largest);
            kept->largest = std::move(mine);
        } else {
            kept->last = std::move(mine);
        }
    }

    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_capacity = 0;
    std::size_t m_mask = 0;
    std::size_t m_most_keys = 0; // the keys the slots hold before the table grows
    std::size_t m_size = 0;
    std::size_t m_moves = 0;
    std::size_t m_max_keys = SIZE_MAX;
    std::uintptr_t m_vacant_max = 0; // keys up to this are empty slots
};

namespace detail {

// The list of keys an ordered table left on this thread (empty, its room kept), for the
// next one to start in: a stream read again and again would otherwise grow a fresh list
// from a few keys by doubling, copying every key each time.
struct SpareOrder {
    std::vector<const void*> keys;
    static std::vector<const void*>* get()
    {
        SpareOrder* kept = ThreadSpare<SpareOrder>::get();
        return kept ? &kept->keys : nullptr;
    }
    static constexpr std::size_t max_keys = std::size_t(1) << 20;
};

} // namespace detail

// The same, with the entries visited and destroyed in the order they were made: objects
// read from a stream were allocated in that order, so a table that lets them go in it
// walks memory forward instead of hopping at random.
template <class Value>
class OrderedAddressTable {
public:
    OrderedAddressTable() = default;
    OrderedAddressTable(const OrderedAddressTable&) = delete;
    OrderedAddressTable& operator=(const OrderedAddressTable&) = delete;
    ~OrderedAddressTable()
    {
        clear();
        give_back_order();
    }

    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }

    Value* find(const void* key) { return m_table.find(key); }
    const Value* find(const void* key) const { return m_table.find(key); }
    // Asks for the line where the key's lookup starts, ahead of the lookup.
    void prefetch(const void* key) const { m_table.prefetch(key); }

    // As AddressTable's.
    void expect_at_most(std::size_t max_keys) { m_table.expect_at_most(max_keys); }

    std::pair<Value*, bool> try_emplace(const void* key)
    {
        // Room for the key first: once the entry is made, listing it cannot fail.
        if (m_order.size() == m_order.capacity()) {
            if (m_order.empty()) {
                m_table.take_any_spare(); // drain forgets the keys without a scan of it
                if (!m_order.capacity())
                    take_spare_order();
            }
            if (m_order.size() == m_order.capacity())
                m_order.reserve(m_order.capacity() ? m_order.capacity() * 2 : 16);
        }
        auto made = m_table.try_emplace(key);
        if (made.second)
            m_order.push_back(key);
        return made;
    }
    Value& operator[](const void* key) { return *try_emplace(key).first; }

    // Calls f(key, value) for every entry, oldest first.
    template <class F>
    void for_each(F f)
    {
        // The slots are asked for a few keys ahead: in this order they lie at random.
        const std::size_t n = m_order.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + lookahead < n)
                m_table.prefetch(m_order[i + lookahead]);
            f(m_order[i], *m_table.find(m_order[i]));
        }
    }

    // Calls f(key, value) for every entry, oldest first, destroying each value right
    // after its call, and empties the table: one visit per entry where a for_each and a
    // clear would make two.
    template <class F>
    void drain(F f)
    {
        const std::size_t n = m_order.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + lookahead < n)
                m_table.prefetch(m_order[i + lookahead]);
            Value& value = *m_table.take(m_order[i]);
            f(m_order[i], value);
            value.~Value();
        }
        m_table.forget_taken();
        m_order.clear();
    }

    // Destroys the values oldest first.
    void clear()
    {
        drain([](const void*, Value&) {});
    }

private:
    void take_spare_order()
    {
        if (std::vector<const void*>* spare = detail::SpareOrder::get())
            m_order.swap(*spare);
    }
    // Called with the list empty; the spare keeps the larger room of the two.
    void give_back_order()
    {
        std::vector<const void*>* spare = detail::SpareOrder::get();
        if (spare && m_order.capacity() > spare->capacity() && m_order.capacity() <= detail::SpareOrder::max_keys)
            spare->swap(m_order);
    }

    static constexpr std::size_t lookahead = 8;
    AddressTable<Value> m_table;
    std::vector<const void*> m_order;
};

} // namespace korvo::io
