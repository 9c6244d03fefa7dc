#pragma once
// Room for the nodes of one node-based container, taken at once: a container filled
// with a known number of entries makes them one after the other in one allocation,
// instead of a heap search for each wherever the heap finds room. The nodes then lie
// side by side in the order they were made, so a walk in that order steps through
// memory. Nodes past the room planned, and nodes of another size, come from the heap.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace korvo::game::lib {

class NodeBlock {
public:
    // Room for `count` nodes, made when the first is asked for (its size is the
    // container's to know).
    explicit NodeBlock(std::size_t count) noexcept : m_count(count) {}
    NodeBlock(const NodeBlock&) = delete;
    NodeBlock& operator=(const NodeBlock&) = delete;
    ~NodeBlock() { ::operator delete(m_memory, std::align_val_t{m_align}); }

    // A node's room, or null when none is left for it (nor for its size).
    void* take(std::size_t bytes, std::size_t align)
    {
        if (!m_memory) {
            if (m_count == 0)
                return nullptr;
            m_stride = (bytes + align - 1) / align * align;
            m_align = align;
            m_memory = static_cast<unsigned char*>(::operator new(m_stride * m_count, std::align_val_t{align}));
        }
        if (bytes > m_stride || align > m_align || m_taken == m_count)
            return nullptr;
        return m_memory + m_stride * m_taken++;
    }
    // Whether the room is this block's. A node given back is not made again: a block
    // is for a container filled once, and its room goes with it.
    bool holds(const void* at) const noexcept
    {
        const auto* byte = static_cast<const unsigned char*>(at);
        return m_memory && byte >= m_memory && byte < m_memory + m_stride * m_count;
    }

private:
    std::size_t m_count;
    std::size_t m_taken = 0;
    std::size_t m_stride = 0;
    std::size_t m_align = alignof(std::max_align_t);
    unsigned char* m_memory = nullptr;
};

// An allocator that makes single nodes in a NodeBlock while it has room, else on the
// heap. A default one (and the copy a container copied from another makes) has no
// block. The block goes with the last container (or allocator) holding it; a
// container moved or swapped takes its block along.
template <class T>
class NodeBlockAllocator {
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using propagate_on_container_copy_assignment = std::false_type;
    using is_always_equal = std::false_type;

    NodeBlockAllocator() noexcept = default;
    explicit NodeBlockAllocator(std::shared_ptr<NodeBlock> block) noexcept : m_block(std::move(block)) {}
    template <class U>
    NodeBlockAllocator(const NodeBlockAllocator<U>& other) noexcept : m_block(other.block())
    {
    }

    T* allocate(std::size_t count)
    {
        if (m_block && count == 1)
            if (void* at = m_block->take(sizeof(T), alignof(T)))
                return static_cast<T*>(at);
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* at, std::size_t count) noexcept
    {
        if (m_block && m_block->holds(at))
            return;
        std::allocator<T>().deallocate(at, count);
    }
    // A copy of a container starts on the heap: a block is sized for its own container.
    NodeBlockAllocator select_on_container_copy_construction() const noexcept { return {}; }

    const std::shared_ptr<NodeBlock>& block() const noexcept { return m_block; }
    template <class U>
    friend bool operator==(const NodeBlockAllocator& a, const NodeBlockAllocator<U>& b) noexcept
    {
        return a.m_block == b.block();
    }

private:
    std::shared_ptr<NodeBlock> m_block;
};

} // namespace korvo::game::lib
