#pragma once
// The base of every class written as an object record.
#include <cstddef>
#include <new>

#include "k/block_cache.h"

namespace korvo::io {

class OStream;
class IStream;

class Object {
public:
    // Writes the object's fields: each class writes its own version-numbered block
    // after its base class's block.
    virtual void save(OStream& out) const = 0;
    // Reads them back; readers accept every older version of their block.
    virtual void load(IStream& in) = 0;
    virtual ~Object() = default;

    // Objects read from a stream come and go by the thousand, a graph at a time: their
    // memory is kept per thread for the next object of the same size (see BlockCache).
    static void* operator new(std::size_t bytes) { return BlockCache::take(bytes); }
    static void operator delete(void* object, std::size_t bytes) noexcept { BlockCache::give(object, bytes); }
    // Over-aligned classes, and building in memory the caller already holds (a factory's
    // copy), go as they would without the cache.
    static void* operator new(std::size_t bytes, std::align_val_t alignment) { return ::operator new(bytes, alignment); }
    static void operator delete(void* object, std::size_t bytes, std::align_val_t alignment) noexcept
    {
        ::operator delete(object, bytes, alignment);
    }
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void*, void*) noexcept {}
};

} // namespace korvo::io
