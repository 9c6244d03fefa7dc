#include "game/logic/objects/node_pool.h"

#include <new>

namespace korvo::game::logic {

// Under the address sanitizer every node goes to the heap, so that a node used after
// its removal is still reported.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooling = false;
#else
constexpr bool pooling = true;
#endif

namespace {
constexpr std::align_val_t chunk_alignment{64};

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
        gone = true;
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
    static thread_local bool gone; // set once the thread's cache is destroyed
};
thread_local bool Kept::gone = false;
thread_local Kept kept_blocks;
} // namespace

void* BlockCache::take(std::size_t bytes)
{
    if (pooling && !Kept::gone && bytes >= sizeof(Kept::Free))
        if (Kept::Size* s = kept_blocks.find(bytes); s && s->free) {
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
    if (pooling && !Kept::gone && bytes >= sizeof(Kept::Free)) {
        Kept::Size* s = kept_blocks.find(bytes);
        if (!s) {
            // A free place, or one whose size has nothing kept at the moment.
            for (Kept::Size& other : kept_blocks.sizes)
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
    if (Kept::gone)
        return 0;
    const Kept::Size* s = kept_blocks.find(bytes);
    return s ? s->count : 0;
}

NodePool::~NodePool()
{
    for (void* chunk : m_chunks)
        ::operator delete(chunk, chunk_alignment);
}

void* NodePool::take(std::size_t bytes)
{
    const std::size_t c = bytes == 0 ? 0 : (bytes - 1) / alignment;
    if (!pooling || c >= classes)
        return ::operator new(bytes);
    Class& size_class = m_classes[c];
    if (Free* node = size_class.free) {
        size_class.free = node->next;
        return node;
    }
    const std::size_t size = (c + 1) * alignment;
    if (static_cast<std::size_t>(size_class.end - size_class.next) < size) {
        // What is left of the chunk before (less than one node) stays unused.
        m_chunks.reserve(m_chunks.size() + 1);
        auto* chunk = static_cast<unsigned char*>(::operator new(chunk_bytes, chunk_alignment));
        m_chunks.push_back(chunk);
        size_class.next = chunk;
        size_class.end = chunk + chunk_bytes;
    }
    void* node = size_class.next;
    size_class.next += size;
    return node;
}

void NodePool::give(void* node, std::size_t bytes) noexcept
{
    const std::size_t c = bytes == 0 ? 0 : (bytes - 1) / alignment;
    if (!pooling || c >= classes) {
        ::operator delete(node);
        return;
    }
    m_classes[c].free = new (node) Free{m_classes[c].free};
}

} // namespace korvo::game::logic
