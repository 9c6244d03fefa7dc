#include "k/alloc.h"

#include "k/exception.h"

#include <cstdlib>
#include <new>

namespace korvo {
namespace {

Allocator* g_current = nullptr;

} // namespace

Allocator::Allocator(DefaultTag) : m_next(nullptr) {}

Allocator& Allocator::make_default()
{
    // The default allocator lives until the process ends: static destructors that run
    // after ours may still free memory they took from it.
    alignas(Allocator) static unsigned char storage[sizeof(Allocator)];
    static Allocator* instance = new (storage) Allocator(DefaultTag{});
    return *instance;
}

Allocator& Allocator::current()
{
    if (!g_current)
        g_current = &make_default();
    return *g_current;
}

Allocator::Allocator() : m_next(&current())
{
    g_current = this;
}

Allocator::~Allocator()
{
    if (g_current == this) {
        g_current = m_next;
        return;
    }
    // Destroyed out of nested order: unlink it, so that no allocator made later is
    // left naming a dead one as its next.
    for (Allocator* a = g_current; a; a = a->m_next) {
        if (a->m_next == this) {
            a->m_next = m_next;
            break;
        }
    }
}

void* Allocator::allocate(std::size_t size)
{
    void* memory = current().do_allocate(size);
    if (!memory)
        raise(SourceLocation{__FILE__, __LINE__, "korvo::Allocator::allocate"},
              Exception("Allocator: Memory allocation failed."));
    return memory;
}

void Allocator::free(void* memory)
{
    if (memory)
        current().do_free(memory);
}

void* Allocator::do_allocate(std::size_t size)
{
    // malloc(0) may answer null, which would read as a failure.
    return std::malloc(size ? size : 1);
}

void Allocator::do_free(void* memory)
{
    std::free(memory);
}

} // namespace korvo
