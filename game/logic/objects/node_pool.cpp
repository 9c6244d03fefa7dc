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
} // namespace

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
