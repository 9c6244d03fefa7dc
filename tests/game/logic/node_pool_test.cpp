// The node pool behind the packet sender's containers: nodes of every size stay apart,
// aligned and intact while others of their own and other sizes come and go.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/logic/objects/node_pool.h"

namespace korvo::test {
namespace {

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

} // namespace
} // namespace korvo::test
