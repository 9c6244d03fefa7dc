// The node pool behind the packet sender's containers: nodes of every size stay apart,
// aligned and intact while others of their own and other sizes come and go. The
// thread's cache of object blocks hands each block out once and keeps within bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "game/logic/objects/node_pool.h"

namespace korvo::test {
namespace {

using game::logic::BlockCache;
using game::logic::NodePool;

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

} // namespace
} // namespace korvo::test
