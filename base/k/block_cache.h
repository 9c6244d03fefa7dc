#pragma once
// Blocks of a few sizes, kept per thread when freed for the next object of the same size.
// Objects made and dropped by the thousand at once (a level's objects, the objects of a
// stream read again and again) pass the heap's small caches, and a burst of frees and
// makes then takes its slow path (sorting and merging free chunks) for every one. A kept
// block is one that ::operator new made for exactly that many bytes, so whatever frees it
// (this cache or ::operator delete) frees it rightly. A few sizes are kept, each up to a
// bound; the rest goes to the heap as before, and so does everything after the thread's
// cache is gone.
#include <cstddef>

namespace korvo {

class BlockCache {
public:
    static void* take(std::size_t bytes);
    // Gives back a block that ::operator new (or take) made for exactly bytes.
    static void give(void* block, std::size_t bytes) noexcept;
    // The blocks of that size the thread keeps now (for tests).
    static std::size_t kept(std::size_t bytes) noexcept;

    static constexpr std::size_t sizes = 8;
    static constexpr std::size_t max_bytes_per_size = std::size_t(4) << 20;
};

} // namespace korvo
