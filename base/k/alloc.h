#pragma once
// The replaceable allocator through which object streams obtain memory for plain data.
//
// Allocators form a stack: constructing one makes it current (it remembers the one
// that was current before, its next); destroying it makes that one current again.
// Make and destroy them in nested order, on the main thread (there is no lock).
//
//   struct Arena : korvo::Allocator { ... };   // override do_allocate / do_free
//   {
//       Arena arena;                           // current from here on
//       void* p = korvo::Allocator::allocate(64);
//       korvo::Allocator::free(p);
//   }                                          // previous allocator current again
#include <cstddef>

namespace korvo {

class Allocator {
public:
    Allocator();
    virtual ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // Memory from the current allocator. Never answers null: an allocator that cannot
    // satisfy the request makes this throw korvo::Exception
    // ("Allocator: Memory allocation failed.") through the throw handler.
    static void* allocate(std::size_t size);
    // Gives memory back to the current allocator; null is ignored.
    static void free(void* memory);

    // The current allocator; the default one (the general heap) is made on first use.
    static Allocator& current();

    // The allocator that was current when this one was made (null for the default).
    Allocator* next() const { return m_next; }

protected:
    // The base class takes memory from the general heap; null means failure.
    virtual void* do_allocate(std::size_t size);
    virtual void do_free(void* memory);

private:
    struct DefaultTag {};
    explicit Allocator(DefaultTag);
    static Allocator& make_default();

    Allocator* m_next = nullptr;
};

} // namespace korvo
