#pragma once
// The library's counted holder: an object pointer with a count block (a use count and
// a weak count). Plain integers: a holder and its copies belong to one thread.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "k/factory.h"

namespace korvo {

struct PtrRefsData {
    std::int32_t use_count = 0;
    std::int32_t weak_count = 0;
};

class PtrRefs : public PtrRefsData {
public:
    virtual void dispose() = 0;       // deletes the counted object
    virtual void destroy_block() = 0; // deletes the block itself
    virtual ~PtrRefs() = default;
    // The counted object (none once disposed of).
    virtual const void* pointee() const = 0;

    // One holder's unit of each count. Both counts go as one 8-byte word, loaded and
    // stored whole wherever this is inlined: a block is often taken by two holders in a
    // row, and a word loaded whole right after two 4-byte stores to it (or the other way
    // round, as the compiler fuses the two increments in some callers and not in others)
    // cannot be forwarded from them, which stalls the load.
    void add_ref()
    {
        using Counts = std::int32_t __attribute__((vector_size(8)));
        static_assert(sizeof(PtrRefsData) == sizeof(Counts) && offsetof(PtrRefsData, weak_count) == 4);
        void* both = static_cast<PtrRefsData*>(this);
        Counts counts;
        std::memcpy(&counts, both, sizeof counts);
        counts += Counts{1, 1};
        std::memcpy(both, &counts, sizeof counts);
    }
    // Gives back one holder's units: the object goes when the use count falls below 1,
    // the block when the weak count does.
    void release()
    {
        if (--use_count < 1)
            dispose();
        release_weak();
    }
    void release_weak()
    {
        if (--weak_count < 1)
            destroy_block();
    }
};

template <class T>
struct CheckedDeleter {
    static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
    void operator()(T* p) const { delete p; }
};

template <class P, class D>
class PtrRefsImpl;

template <class T>
class PtrRefsImpl<T*, CheckedDeleter<T>> : public PtrRefs {
public:
    explicit PtrRefsImpl(T* p) : m_ptr(p) {}
    void dispose() override
    {
        CheckedDeleter<T>()(m_ptr);
        m_ptr = nullptr;
    }
    void destroy_block() override { delete this; }
    const void* pointee() const override { return m_ptr; }
    T* get() const { return m_ptr; }

private:
    T* m_ptr;
};

// The counted holder: both parts none, or both set. Every holder owns one unit of the
// use count and one of the weak count of its block.
template <class T>
class CountedPtr {
public:
    CountedPtr() = default;
    explicit CountedPtr(T* p)
    {
        if (p) {
            m_ptr = p;
            m_refs = new PtrRefsImpl<T*, CheckedDeleter<T>>(p);
            m_refs->add_ref();
        }
    }
    CountedPtr(const CountedPtr& other) : m_ptr(other.m_ptr), m_refs(other.m_refs)
    {
        if (m_refs)
            m_refs->add_ref();
    }
    CountedPtr(CountedPtr&& other) noexcept : m_ptr(other.m_ptr), m_refs(other.m_refs)
    {
        other.m_ptr = nullptr;
        other.m_refs = nullptr;
    }
    CountedPtr& operator=(CountedPtr other) noexcept
    {
        swap(other);
        return *this;
    }
    ~CountedPtr() { reset(); }

    void reset()
    {
        PtrRefs* refs = m_refs;
        m_ptr = nullptr;
        m_refs = nullptr;
        if (refs)
            refs->release();
    }
    // Takes an object and its block: nothing when it already holds that object;
    // otherwise releases what it held and adds one unit to both counts of the block,
    // or makes a block of its own when none is given.
    void take(T* p, PtrRefs* refs)
    {
        if (p == m_ptr && p)
            return;
        reset();
        if (!p)
            return;
        m_ptr = p;
        m_refs = refs ? refs : new PtrRefsImpl<T*, CheckedDeleter<T>>(p);
        m_refs->add_ref();
    }
    void swap(CountedPtr& other) noexcept
    {
        std::swap(m_ptr, other.m_ptr);
        std::swap(m_refs, other.m_refs);
    }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }
    PtrRefs* refs() const { return m_refs; }
    std::int32_t use_count() const { return m_refs ? m_refs->use_count : 0; }

    bool operator==(const CountedPtr& other) const { return m_ptr == other.m_ptr; }
    bool operator<(const CountedPtr& other) const { return m_ptr < other.m_ptr; }

private:
    T* m_ptr = nullptr;
    PtrRefs* m_refs = nullptr;
};

// The factory of a holder's count block, made for one read and never registered:
// create makes a block for the object it was given (both counts 0) and answers the
// address of its use count.
template <class T>
class RefsIoFactory : public AbstractFactory {
public:
    using Block = PtrRefsImpl<T*, CheckedDeleter<T>>;

    explicit RefsIoFactory(T* object) : m_object(object) {}

    void* allocate() override { return ::operator new(sizeof(Block), std::nothrow); }
    std::size_t pod_size() const override { return sizeof(std::int32_t); }
    void* create() override
    {
        Block* block = new Block(m_object);
        return &static_cast<PtrRefsData*>(block)->use_count;
    }
    // A block that no holder has taken yet never owned its object (the stream may still
    // refer to it), so only the block goes; a taken block is released as a holder would.
    void destroy(void* use_count) override
    {
        PtrRefs* block = block_of(use_count);
        if (!block)
            return;
        if (block->use_count <= 0 && block->weak_count <= 0) {
            block->destroy_block();
            return;
        }
        block->release();
    }
    void* uninitialized_copy(void*, const void*) override
    {
        KORVO_THROW(FactoryExc("k::Factory::uninitialized_copy(): The factory does not support this method."));
    }

    // The block whose use count lies at the address.
    static PtrRefs* block_of(void* use_count)
    {
        if (!use_count)
            return nullptr;
        auto* data = reinterpret_cast<PtrRefsData*>(static_cast<char*>(use_count) -
                                                      offsetof(PtrRefsData, use_count));
        return static_cast<PtrRefs*>(data);
    }

private:
    T* m_object;
};

} // namespace korvo
