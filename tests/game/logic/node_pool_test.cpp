// The node pool behind the packet sender's containers: nodes of every size stay apart,
// aligned and intact while others of their own and other sizes come and go. The
// thread's cache of object blocks hands each block out once and keeps within bounds, and
// so do the kept rooms of emptied lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/objects/node_pool.h"
#include "k/block_cache.h"

namespace korvo::test {
namespace {

using game::logic::NodePool;
using game::logic::SpareRooms;

struct Live {
    unsigned char* node;
    std::size_t bytes;
    unsigned char mark;
};

bool intact(const Live& live)
{
    for (std::size_t i = 0; i < live.bytes; ++i)
        if (live.node[i] != live.mark)
            return false;
    return true;
}

TEST(NodePool, NodesOfEverySizeStayApartAlignedAndIntactWhileOthersComeAndGo)
{
    // Pooled sizes at and around the size steps, and sizes beyond the pool's largest.
    const std::vector<std::size_t> sizes = {1, 8, 16, 17, 32, 64, 96, 127, 128, 129, 1000};
    NodePool pool;
    std::vector<Live> live;
    unsigned char mark = 0;
    auto take = [&](std::size_t bytes) {
        auto* node = static_cast<unsigned char*>(pool.take(bytes));
        ++mark;
        std::memset(node, mark, bytes);
        live.push_back({node, bytes, mark});
    };
    // Enough nodes of each size to fill several chunks, sizes interleaved.
    for (int round = 0; round < 600; ++round)
        for (std::size_t bytes : sizes)
            take(bytes);
    for (const Live& l : live) {
        EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(l.node) % NodePool::alignment) << l.bytes;
        ASSERT_TRUE(intact(l)) << "a node of " << l.bytes << " bytes was written through another";
    }
    // Every other node back, then as many taken again: the new ones must not land on
    // the nodes still held.
    std::vector<Live> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (i % 2 == 0)
            pool.give(live[i].node, live[i].bytes);
        else
            kept.push_back(live[i]);
    }
    live = kept;
    for (int round = 0; round < 300; ++round)
        for (std::size_t bytes : sizes)
            take(bytes);
    for (const Live& l : live)
        ASSERT_TRUE(intact(l)) << "a node of " << l.bytes << " bytes was handed out twice";
    for (const Live& l : live)
        pool.give(l.node, l.bytes);
}

TEST(BlockCache, BlocksComeBackIntactOnceEachWithinTheBoundOfEverySize)
{
    // More sizes than the cache keeps, one past its bound in blocks, and tiny ones.
    const std::vector<std::size_t> sizes = {8, 24, 400, 1056, 1057, 1200, 2048, 4096, 9000, 3 << 20, 40, 16};
    std::vector<Live> live;
    unsigned char mark = 0;
    auto take = [&](std::size_t bytes) {
        auto* block = static_cast<unsigned char*>(BlockCache::take(bytes));
        ++mark;
        std::memset(block, mark, bytes);
        live.push_back({block, bytes, mark});
    };
    auto within_bounds = [&] {
        for (std::size_t bytes : sizes)
            if (BlockCache::kept(bytes) * bytes > BlockCache::max_bytes_per_size)
                return false;
        return true;
    };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            for (std::size_t bytes : sizes)
                if (bytes < (1u << 20) || i < 3)
                    take(bytes);
        // Two in three back, then as many taken again: none may land on a block still
        // held, and what is kept never passes the bound.
        std::vector<Live> held;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % 3 != 0) {
                BlockCache::give(live[i].node, live[i].bytes);
                ASSERT_TRUE(within_bounds()) << live[i].bytes;
            } else {
                held.push_back(live[i]);
            }
        }
        live = held;
        for (int i = 0; i < 30; ++i)
            for (std::size_t bytes : sizes)
                if (bytes < (1u << 20))
                    take(bytes);
        for (const Live& l : live)
            ASSERT_TRUE(intact(l)) << "a block of " << l.bytes << " bytes was handed out twice";
    }
    // Blocks given back on a thread that then ends are not left to this one.
    const std::size_t here = BlockCache::kept(1056);
    std::thread([] {
        std::vector<void*> blocks;
        for (int i = 0; i < 50; ++i)
            blocks.push_back(BlockCache::take(1056));
        for (void* b : blocks)
            BlockCache::give(b, 1056);
    }).join();
    EXPECT_EQ(here, BlockCache::kept(1056));
    for (const Live& l : live)
        BlockCache::give(l.node, l.bytes);
    EXPECT_TRUE(within_bounds());
}

TEST(SpareRooms, EachRoomGoesToOneListOnlyAndTheStoreKeepsWithinItsBounds)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under the address sanitizer every room goes back to the heap";
#endif
    using Rooms = SpareRooms<std::string>;
    const std::string text(40, 't'); // long enough to live on the heap: clearing must free it
    const std::size_t before = Rooms::kept();
    struct Case {
        std::size_t room;
        bool kept;
    };
    const Case cases[] = {{1, true}, {Rooms::max_room, true}, {Rooms::max_room + 1, false}, {0, false}, {2, true}};
    std::size_t kept = 0;
    for (const Case& c : cases) {
        std::vector<std::string> list;
        list.reserve(c.room);
        list.assign(c.room, text);
        Rooms::give(list);
        EXPECT_TRUE(list.empty()) << c.room;
        kept += c.kept ? 1 : 0;
        EXPECT_EQ(before + kept, Rooms::kept()) << c.room;
        if (!c.kept) {
            EXPECT_EQ(c.room, list.capacity()) << "a room not kept stays with its list";
        }
    }
    // A list with room or with elements takes none.
    std::vector<std::string> has_room;
    has_room.reserve(1);
    Rooms::take(has_room);
    EXPECT_EQ(before + kept, Rooms::kept());

    // Every kept room to one list, empty; then no more rooms. Each list then holds its own.
    std::vector<std::vector<std::string>> lists(before + kept + 2);
    std::set<const void*> rooms;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        Rooms::take(lists[i]);
        EXPECT_TRUE(lists[i].empty());
        if (i < before + kept) {
            ASSERT_GE(lists[i].capacity(), 1u);
            EXPECT_TRUE(rooms.insert(lists[i].data()).second) << "a room went to two lists";
        } else {
            EXPECT_EQ(0u, lists[i].capacity()) << "nothing is left to take";
        }
        lists[i].assign(1, std::to_string(i) + text);
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
        ASSERT_EQ(std::to_string(i) + text, lists[i].front());
    EXPECT_EQ(0u, Rooms::kept());

    // Rooms of the largest kept size, more than the bound holds: the store stops there.
    const std::size_t fit = Rooms::max_bytes / (Rooms::max_room * sizeof(std::string));
    for (std::size_t i = 0; i < fit + 10; ++i) {
        std::vector<std::string> list;
        list.reserve(Rooms::max_room);
        Rooms::give(list);
    }
    EXPECT_EQ(fit, Rooms::kept());

    // Rooms given back on a thread that then ends are not left to this one.
    std::thread([&] {
        for (int i = 0; i < 50; ++i) {
            std::vector<std::string> list(1, text);
            Rooms::give(list);
        }
    }).join();
    EXPECT_EQ(fit, Rooms::kept());
    for (std::size_t i = 0; i < fit; ++i) {
        std::vector<std::string> list;
        Rooms::take(list);
    }
    EXPECT_EQ(0u, Rooms::kept());
}

} // namespace
} // namespace korvo::test
