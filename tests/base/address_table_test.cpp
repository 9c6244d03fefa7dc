// The identity tables of object streams, as streams of different sizes use them in turn
// on one thread: each table starts in the room one before it left, and must find exactly
// its own keys whatever room it got.
#include "k/io/address_table.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using korvo::io::AddressTable;
using korvo::io::OrderedAddressTable;

struct Value {
    std::uint64_t key_bits = 0;
    std::string text; // owns memory: a value destroyed twice or never shows up under a sanitizer
};

// A value with nothing to destroy: its table forgets its keys in one sweep of the room.
struct PlainValue {
    std::uint64_t key_bits = 0;
};

// Keys 16 bytes apart from a base of its own for each table, as heap objects are.
const void* key_of(std::uintptr_t base, std::size_t i) { return reinterpret_cast<const void*>(base + 16 * i); }

// reserve_at and reserved: room asked for (AddressTable::reserve) once that many keys are in.
template <class Table>
void fill_and_check(Table& table, std::uintptr_t base, std::size_t keys, std::size_t reserve_at = 0,
                    std::size_t reserved = 0)
{
    for (std::size_t i = 0; i < keys; ++i) {
        if constexpr (requires { table.reserve(reserved); }) {
            if (reserved && i == reserve_at)
                table.reserve(reserved);
        }
        auto [value, made] = table.try_emplace(key_of(base, i));
        ASSERT_TRUE(made) << "key " << i << " was in a table that never had it";
        value->key_bits = base + 16 * i;
        if constexpr (requires { value->text; })
            value->text = "value of a key far too long for the string's own room " + std::to_string(i);
    }
    ASSERT_EQ(table.size(), keys);
    for (std::size_t i = 0; i < keys; ++i) {
        const auto* value = table.find(key_of(base, i));
        ASSERT_NE(value, nullptr) << "key " << i;
        EXPECT_EQ(value->key_bits, base + 16 * i);
    }
    // Keys of the tables before (their ranges lie just below) and keys a byte off are not here.
    for (std::size_t i = 0; i < 40000; i += 7) {
        ASSERT_EQ(table.find(key_of(base - 0x800000, i)), nullptr) << "key " << i << " of an earlier table";
        ASSERT_EQ(table.find(key_of(base - 0x1000000, i)), nullptr) << "key " << i << " of an earlier table";
        ASSERT_EQ(table.find(key_of(base + 1, i)), nullptr) << "key " << i;
    }
}

struct Turn {
    std::size_t keys;
    std::size_t expected; // what the table is told to expect at most; 0 for nothing
    std::size_t reserve_at = 0;
    std::size_t reserved = 0; // room asked for once reserve_at keys are in; 0 for none
};

// Each run is a thread of its own, so it starts without rooms left by other tests.
template <class V>
void take_turns(const std::vector<std::vector<Turn>>& runs)
{
    for (std::size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE("run " + std::to_string(r));
        std::thread([&] {
            std::uintptr_t base = 0x10000000;
            for (const Turn& turn : runs[r]) {
                SCOPED_TRACE("table of " + std::to_string(turn.keys) + " keys");
                base += 0x1000000;
                AddressTable<V> plain;
                OrderedAddressTable<V> ordered;
                if (turn.expected) {
                    plain.expect_at_most(turn.expected);
                    ordered.expect_at_most(turn.expected);
                }
                fill_and_check(plain, base, turn.keys, turn.reserve_at, turn.reserved);
                fill_and_check(ordered, base + 0x800000, turn.keys);
                std::size_t visited = 0;
                ordered.for_each([&](const void* key, V& value) {
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(key), value.key_bits);
                    EXPECT_EQ(key, key_of(base + 0x800000, visited)) << "not in the order made";
                    ++visited;
                });
                EXPECT_EQ(visited, turn.keys);
            }
        }).join();
    }
}

TEST(AddressTables, TablesOfChangingSizesOnOneThreadFindOnlyTheirOwnKeys)
{
    const std::vector<std::vector<Turn>> runs = {
        {{20000, 0}, {10, 0}, {3000, 0}, {10, 0}, {20000, 0}, {3000, 0}},
        {{20000, 0}, {3000, 3000}, {3000, 3000}, {20000, 20000}, {100, 100}, {3000, 3000}},
        {{5, 0}, {40000, 40000}, {5, 5}, {0, 0}, {40000, 0}, {9000, 9000}},
        {{3000, 10}, {20000, 10}, {3000, 3000}},
        // Room asked for before the first key, part way, for fewer keys than come, for far
        // more, and for a few more once many are in (the room must hold those already in).
        {{20000, 0, 0, 20000}, {3000, 0, 1000, 2000}, {3000, 0, 0, 100}, {500, 0, 10, 60000}, {20000, 0, 0, 20000},
         {3100, 0, 3000, 100}},
        // As full as a table of 16,384 slots gets (4 in 5), one key past that, room asked
        // for exactly that many, and as many keys as slots: the longest probe runs, wrapping
        // past the end, and never a full table, where a lookup of a key not in it would
        // find no empty slot to stop at.
        {{13107, 0}, {13108, 0}, {13107, 13107}, {13107, 0, 0, 13107}, {16384, 0}, {26214, 0, 0, 26214}},
    };
    {
        SCOPED_TRACE("values that own memory");
        take_turns<Value>(runs);
    }
    {
        SCOPED_TRACE("values with nothing to destroy");
        take_turns<PlainValue>(runs);
    }
}

TEST(AddressTables, ATableThatOutlivesTheNextKeepsItsKeys)
{
    // Two tables alive at once, given back in either order: neither may end up in room
    // the other still uses.
    for (bool larger_first : {true, false}) {
        SCOPED_TRACE(larger_first ? "larger goes first" : "smaller goes first");
        std::thread([&] {
            {
                AddressTable<Value> warm;
                fill_and_check(warm, 0x50000000, 5000);
            }
            auto large = std::make_unique<OrderedAddressTable<Value>>();
            auto small = std::make_unique<OrderedAddressTable<Value>>();
            fill_and_check(*large, 0x20000000, 12000);
            fill_and_check(*small, 0x30000000, 700);
            if (larger_first)
                large.reset();
            else
                small.reset();
            OrderedAddressTable<Value> next;
            fill_and_check(next, 0x40000000, 3000);
            OrderedAddressTable<Value>& survivor = larger_first ? *small : *large;
            const std::uintptr_t base = larger_first ? 0x30000000 : 0x20000000;
            const std::size_t keys = larger_first ? 700 : 12000;
            EXPECT_EQ(survivor.size(), keys);
            for (std::size_t i = 0; i < keys; ++i)
                ASSERT_NE(survivor.find(key_of(base, i)), nullptr) << "key " << i;
            EXPECT_EQ(survivor.find(key_of(0x40000000, 1)), nullptr);
        }).join();
    }
}

TEST(AddressTables, AKeyLeftInADrainIsFoundAndADrainedTableTakesItsKeysAgain)
{
    // A drain takes the keys one by one: those still to come must be found past the ones
    // taken before them in their probe runs, and the table, emptied without a pass over
    // its room, must hold none of them, time after time (past the marks a drain can use).
    struct Case {
        std::size_t keys;
        int rounds;
    };
    const Case cases[] = {{20000, 3}, {3000, 4}, {13107, 3}, {50, 1100}, {1, 1100}, {0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys) + " keys, " + std::to_string(c.rounds) + " rounds");
        std::thread([&] {
            const std::uintptr_t base = 0x10000000;
            OrderedAddressTable<Value> kept; // one table drained and filled again
            for (int round = 0; round < c.rounds; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                OrderedAddressTable<Value> fresh; // a table in the room the last one left
                for (OrderedAddressTable<Value>* table : {&kept, &fresh}) {
                    fill_and_check(*table, base, c.keys);
                    if (::testing::Test::HasFatalFailure())
                        return;
                    std::size_t next = 0;
                    table->drain([&](const void* key, Value& value) {
                        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(key), value.key_bits);
                        EXPECT_EQ(table->find(key), nullptr) << "key " << next << " found once taken";
                        const std::size_t last = next % 97 == 0 ? c.keys : std::min(next + 2, c.keys);
                        for (std::size_t i = next + 1; i < last; ++i)
                            ASSERT_NE(table->find(key_of(base, i)), nullptr) << "key " << i << " lost in the drain";
                        ++next;
                    });
                    EXPECT_EQ(next, c.keys);
                    EXPECT_TRUE(table->empty());
                    for (std::size_t i = 0; i < c.keys; ++i)
                        ASSERT_EQ(table->find(key_of(base, i)), nullptr) << "key " << i << " outlived the drain";
                }
            }
        }).join();
    }
}

} // namespace
