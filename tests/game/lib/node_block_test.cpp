#include "game/lib/node_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using korvo::game::lib::NodeBlock;
using korvo::game::lib::NodeBlockAllocator;
using Map = std::map<int, std::string, std::less<int>, NodeBlockAllocator<std::pair<const int, std::string>>>;

Map filled(std::size_t room, int count)
{
    Map map(std::less<int>(), Map::allocator_type(std::make_shared<NodeBlock>(room)));
    for (int i = 0; i < count; ++i)
        map.emplace_hint(map.end(), i, "entry number " + std::to_string(i) + " of the filled map");
    return map;
}

void expect_entries(const Map& map, int count)
{
    ASSERT_EQ(map.size(), static_cast<std::size_t>(count));
    int i = 0;
    for (const auto& [key, value] : map) {
        EXPECT_EQ(key, i);
        EXPECT_EQ(value, "entry number " + std::to_string(i) + " of the filled map");
        ++i;
    }
}

// A map whose nodes are made in a block holds its entries whatever becomes of it: filled
// within the room planned, past it, with no room at all; copied (the copy outliving the
// original, which it owes no memory), moved, swapped with a map on the heap, assigned
// over, and with entries erased and made again. The nodes made within the room lie in
// the block, one after the other in the order made.
TEST(NodeBlock, AMapKeepsItsEntriesWhereverItsNodesLie)
{
    struct Case {
        const char* what;
        std::size_t room;
        int count;
    };
    const Case cases[] = {
        {"within the room", 64, 40},
        {"just the room", 40, 40},
        {"past the room", 16, 40},
        {"no room", 0, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            Map map = filled(c.room, c.count);
            expect_entries(map, c.count);
            const std::shared_ptr<NodeBlock> block = map.get_allocator().block();
            ASSERT_NE(block, nullptr);
            std::size_t in_block = 0;
            const char* last = nullptr;
            for (const auto& entry : map) {
                const auto* at = reinterpret_cast<const char*>(&entry);
                if (!block->holds(at))
                    continue;
                ++in_block;
                if (last) {
                    EXPECT_GT(at, last) << "made in order, one after the other";
                }
                last = at;
            }
            EXPECT_EQ(in_block, std::min<std::size_t>(c.room, static_cast<std::size_t>(c.count)));
        }
        {
            std::unique_ptr<Map> original = std::make_unique<Map>(filled(c.room, c.count));
            const Map copy = *original;
            EXPECT_EQ(copy.get_allocator().block(), nullptr) << "a copy starts on the heap";
            original.reset();
            expect_entries(copy, c.count);
        }
        {
            Map map = filled(c.room, c.count);
            Map moved = std::move(map);
            expect_entries(moved, c.count);
            Map heap;
            heap.emplace(7, "on the heap");
            moved.swap(heap);
            expect_entries(heap, c.count);
            ASSERT_EQ(moved.size(), 1u);
            EXPECT_EQ(moved.at(7), "on the heap");
            Map assigned = filled(c.room, 3);
            assigned = heap;
            expect_entries(assigned, c.count);
            heap = Map();
            expect_entries(assigned, c.count);
        }
        {
            Map map = filled(c.room, c.count);
            for (int i = 0; i < c.count; i += 2)
                map.erase(i);
            for (int i = 0; i < c.count; i += 2)
                map.emplace(i, "entry number " + std::to_string(i) + " of the filled map");
            map.emplace(c.count, "entry number " + std::to_string(c.count) + " of the filled map");
            expect_entries(map, c.count + 1);
        }
    }
}

// Nodes of another size than the first one made, or several at once, come from the
// heap, and a block's room is handed out once.
TEST(NodeBlock, HandsOutItsRoomOnceAndOnlyForTheFirstSize)
{
    NodeBlock block(3);
    EXPECT_FALSE(block.holds(&block));
    void* first = block.take(24, 8);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(block.holds(first));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 8, 0u);
    EXPECT_EQ(block.take(32, 8), nullptr) << "larger than the first";
    EXPECT_EQ(block.take(24, 64), nullptr) << "aligned beyond the first";
    void* second = block.take(16, 8);
    void* third = block.take(24, 8);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 24);
    EXPECT_EQ(static_cast<char*>(third) - static_cast<char*>(second), 24);
    EXPECT_EQ(block.take(24, 8), nullptr) << "no room left";

    NodeBlockAllocator<std::uint64_t> allocator(std::make_shared<NodeBlock>(4));
    std::uint64_t* several = allocator.allocate(3);
    EXPECT_FALSE(allocator.block()->holds(several));
    std::uint64_t* one = allocator.allocate(1);
    EXPECT_TRUE(allocator.block()->holds(one));
    *one = 1;
    several[2] = 2;
    allocator.deallocate(several, 3);
    allocator.deallocate(one, 1);
    // Rebound for a list's nodes, larger than the words first made there.
    std::list<std::uint64_t, NodeBlockAllocator<std::uint64_t>> list(allocator);
    for (std::uint64_t i = 0; i < 6; ++i)
        list.push_back(i);
    EXPECT_EQ(list, (std::list<std::uint64_t, NodeBlockAllocator<std::uint64_t>>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(allocator.block()->holds(&list.front()));
}

} // namespace
