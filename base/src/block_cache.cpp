#include "k/block_cache.h"

#include <new>

#include "k/thread_spare.h"

namespace korvo {

namespace {

// Under the address sanitizer every block goes to the heap, so that a block used after
// it was freed is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooling = false;
#else
constexpr bool pooling = true;
#endif

struct Kept {
    struct Free {
        Free* next;
    };
    struct Size {
        std::size_t bytes = 0; // 0: a free place
        std::size_t count = 0;
        Free* free = nullptr;
    };
    Size sizes[BlockCache::sizes];
    ~Kept()
    {
        for (Size& s : sizes) {
            while (Free* block = s.free) {
                s.free = block->next;
                ::operator delete(block);
            }
            s = Size{};
        }
    }
    Size* find(std::size_t bytes)
    {
        for (Size& s : sizes)
            if (s.bytes == bytes)
                return &s;
        return nullptr;
    }
    const Size* find(std::size_t bytes) const
    {
        for (const Size& s : sizes)
            if (s.bytes == bytes)
                return &s;
        return nullptr;
    }
};

// The thread's cache, or none once it is destroyed (a block freed after that goes to
// the heap).
Kept* kept_blocks() noexcept { return ThreadSpare<Kept>::get(); }

} // namespace

void* BlockCache::take(std::size_t bytes)
{
    if (Kept* kept = pooling && bytes >= sizeof(Kept::Free) ? kept_blocks() : nullptr)
        if (Kept::Size* s = kept->find(bytes); s && s->free) {
            Kept::Free* block = s->free;
            s->free = block->next;
            --s->count;
            return block;
        }
    return ::operator new(bytes);
}

void BlockCache::give(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (Kept* kept = pooling && bytes >= sizeof(Kept::Free) ? kept_blocks() : nullptr) {
        Kept::Size* s = kept->find(bytes);
        if (!s) {
            // A free place, or one whose size has nothing kept at the moment.
            for (Kept::Size& other : kept->sizes)
                if (other.count == 0) {
                    s = &other;
                    break;
                }
            if (s)
                s->bytes = bytes;
        }
        if (s && (s->count + 1) * bytes <= max_bytes_per_size) {
            s->free = new (block) Kept::Free{s->free};
            ++s->count;
            return;
        }
    }
    ::operator delete(block);
}

std::size_t BlockCache::kept(std::size_t bytes) noexcept
{
    const Kept* kept = kept_blocks();
    if (!kept)
        return 0;
    const Kept::Size* s = kept->find(bytes);
    return s ? s->count : 0;
}

} // namespace korvo
