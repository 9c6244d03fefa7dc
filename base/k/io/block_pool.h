#pragma once
// The pools a stream cuts the small blocks of the objects it reads from: count blocks,
// shared pointers' control blocks, and the objects made inside those.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace korvo::io::stream {

// Small blocks cut in a row from chunks of memory instead of one allocation each. A block
// may outlive the pool that cut it, so a chunk goes once the pool has left it and every
// block it gave out has come back. `Count` keeps that balance: a plain integer where
// blocks come back on the pool's thread, an atomic one where they may come back on any.
template <class Count>
class BlockPool {
public:
    static constexpr std::size_t slot_bytes = 32; // the size of a block unless asked otherwise
    // Blocks are cut at the heap's own alignment, up to this size.
    static constexpr std::size_t block_step = alignof(std::max_align_t);
    static constexpr std::size_t max_block_bytes = 256;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();
    // Whether the next allocation has room: asked before a shared pointer is made, so
    // that making it cannot fail (a failed one deletes the object it was to own).
    bool ready(std::size_t bytes = slot_bytes)
    {
        return static_cast<std::size_t>(m_end - m_next) >= step_up(bytes) || next_chunk();
    }
    // Room for one block of up to max_block_bytes, or none when no chunk can be had.
    void* try_allocate(std::size_t bytes = slot_bytes)
    {
        if (!ready(bytes))
            return nullptr;
        void* slot = m_next;
        m_next += step_up(bytes);
        ++m_cut;
        return slot;
    }
    // Room for one block; throws std::bad_alloc when no chunk can be had.
    void* allocate(std::size_t bytes = slot_bytes)
    {
        if (void* slot = try_allocate(bytes))
            return slot;
        throw std::bad_alloc();
    }
    // Gives back the room of a block a pool of this kind answered, gone or not.
    static void free_slot(void* slot);

private:
    static constexpr std::size_t step_up(std::size_t bytes) { return (bytes + block_step - 1) & ~(block_step - 1); }
    struct Chunk {
        // Blocks given out (added when the pool leaves the chunk) less blocks come back.
        Count balance{0};
    };
    static constexpr std::size_t chunk_bytes = std::size_t(16) << 10;
    // A chunk's room ends short of the next aligned address, so that the heap can put its
    // own header and the least block it splits off there and set the next chunk right
    // after it. Room of the whole run would leave a run's worth of free space before each
    // chunk, which only small blocks from elsewhere could fill.
    static constexpr std::size_t chunk_room = chunk_bytes - 64;
    bool next_chunk();
    void close();

    Chunk* m_chunk = nullptr;
    unsigned char* m_next = nullptr;
    unsigned char* m_end = nullptr;
    std::int64_t m_cut = 0; // blocks cut from the present chunk
};

// The count blocks of shared holders read from one stream. A damaged stream can hand
// one to a holder it keeps until the end, and the holder set goes after the table, so
// blocks outlive the stream, on its thread.
using RefsPool = BlockPool<std::int64_t>;

// The control blocks of the shared pointers made for objects read from one stream, and
// the blocks of the small objects made inside theirs. Those objects outlive the stream
// and may go on any thread, and a block goes with the last shared or weak pointer of its
// object.
using SharedBlockPool = BlockPool<std::atomic<std::int64_t>>;

// The allocator of a shared pointer's control block (with the object, when made inside
// it) from a SharedBlockPool; larger or over-aligned blocks go to the heap. A block keeps
// its allocator until it goes, after the pool perhaps: giving room back never touches the
// pool.
template <class U>
class SharedBlockAllocator {
public:
    using value_type = U;

    explicit SharedBlockAllocator(SharedBlockPool& pool) : m_pool(&pool) {}
    template <class V>
    SharedBlockAllocator(const SharedBlockAllocator<V>& other) noexcept : m_pool(other.m_pool)
    {
    }
    U* allocate(std::size_t n)
    {
        if (n == 1 && pooled)
            return static_cast<U*>(m_pool->allocate(sizeof(U)));
        return std::allocator<U>().allocate(n);
    }
    void deallocate(U* p, std::size_t n) noexcept
    {
        if (n == 1 && pooled)
            SharedBlockPool::free_slot(p);
        else
            std::allocator<U>().deallocate(p, n);
    }
    template <class V>
    bool operator==(const SharedBlockAllocator<V>& other) const noexcept
    {
        return m_pool == other.m_pool;
    }

private:
    template <class V>
    friend class SharedBlockAllocator;
    static constexpr bool pooled =
        sizeof(U) <= SharedBlockPool::max_block_bytes && alignof(U) <= SharedBlockPool::block_step;
    SharedBlockPool* m_pool;
};

} // namespace korvo::io::stream
