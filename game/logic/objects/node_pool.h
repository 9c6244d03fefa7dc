#pragma once
// Small nodes for node-based containers that make and drop many nodes at once (the
// packet subscriptions of a level's objects come and go together): a freed node is kept
// for the next one of its size instead of going back to the heap, whose slow path a
// burst of hundreds of frees otherwise takes. Memory goes back when the pool does.
#include <cstddef>
#include <memory>
#include <vector>

#include "k/thread_spare.h"

namespace korvo::game::logic {

class NodePool {
public:
    NodePool() = default;
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;
    ~NodePool();

    // Room for one node; sizes above the pool's largest come from the heap.
    void* take(std::size_t bytes);
    // Gives back what take answered for the same size.
    void give(void* node, std::size_t bytes) noexcept;

    static constexpr std::size_t alignment = 16;

private:
    static constexpr std::size_t classes = 8; // nodes of up to 8 * alignment bytes
    static constexpr std::size_t chunk_bytes = 16 * 1024;
    struct Free {
        Free* next;
    };

    // Each size has chunks of its own, aligned to cache lines, so that nodes of one
    // container that a walk visits in order lie next to each other and never straddle
    // a line because a node of another size came between.
    struct Class {
        Free* free = nullptr;
        unsigned char* next = nullptr;
        unsigned char* end = nullptr;
    };
    Class m_classes[classes];
    std::vector<void*> m_chunks;
};

// The room of small emptied lists of a level's objects, kept per thread for the next
// objects read: a level's objects are dropped and read back a few hundred at a time, and
// each object's lists would otherwise give their heap blocks back and take new ones one
// by one on the heap's slow path. A list keeps its own type (a plain std::vector): only
// its room moves from the list given to the list that takes it. Rooms of up to
// max_room elements are kept, up to max_bytes together per element type; the rest goes
// back to the heap as before, and so does everything once the thread's store is gone.
template <class T>
class SpareRooms {
public:
    static constexpr std::size_t max_room = 4;
    static constexpr std::size_t max_bytes = std::size_t(4) << 20;

    // Empties the list; its room is kept when it is small and the store has space.
    static void give(std::vector<T>& list) noexcept
    {
        const std::size_t room = list.capacity();
        list.clear();
        Store* store = pooling() && room > 0 && room <= max_room ? ThreadSpare<Store>::get() : nullptr;
        if (!store || store->bytes + room * sizeof(T) > max_bytes)
            return;
        try {
            store->lists.push_back(std::move(list)); // a failed push leaves the list as it was
            store->bytes += room * sizeof(T);
        } catch (...) {
        }
    }
    // An empty list without room takes a kept room (of at least one element), if any.
    static void take(std::vector<T>& list) noexcept
    {
        if (list.capacity() > 0 || !list.empty())
            return;
        Store* store = pooling() ? ThreadSpare<Store>::get() : nullptr;
        if (!store || store->lists.empty())
            return;
        store->bytes -= store->lists.back().capacity() * sizeof(T);
        list = std::move(store->lists.back());
        store->lists.pop_back();
    }
    // The rooms the thread keeps now (for tests).
    static std::size_t kept() noexcept
    {
        Store* store = ThreadSpare<Store>::get();
        return store ? store->lists.size() : 0;
    }

private:
    // Under the address sanitizer every room goes back to the heap, so that a use of a
    // list's elements after its object is gone is still reported.
    static constexpr bool pooling()
    {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return true;
#endif
    }
    // The thread's store; none once it is destroyed (a list given back by an object
    // that outlives it goes to the heap).
    struct Store {
        std::vector<std::vector<T>> lists; // each empty, with room
        std::size_t bytes = 0;
    };
};

// The allocator of a container whose nodes come from a pool: single nodes from the pool,
// arrays (a hash table's buckets) from the heap.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(NodePool& pool) noexcept : m_pool(&pool) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) noexcept : m_pool(other.pool())
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= NodePool::alignment, "pooled nodes are aligned to the pool's alignment");
        if (n == 1)
            return static_cast<T*>(m_pool->take(sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            m_pool->give(p, sizeof(T));
        else
            std::allocator<T>().deallocate(p, n);
    }

    NodePool* pool() const noexcept { return m_pool; }
    template <class U>
    bool operator==(const PoolAllocator<U>& other) const noexcept
    {
        return m_pool == other.pool();
    }

private:
    NodePool* m_pool;
};

} // namespace korvo::game::logic
