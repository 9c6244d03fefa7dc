// The per-stream tables that keep shared objects shared.
#include "k/io/shared.h"

#include <cstdint>
#include <cstdlib>

#include <stdlib.h> // posix_memalign

#include "k/thread_spare.h"
#include "io_log.h"

namespace korvo::io {
namespace stream {

namespace {

std::int64_t add_to_balance(std::int64_t& balance, std::int64_t change) { return balance += change; }

std::int64_t add_to_balance(std::atomic<std::int64_t>& balance, std::int64_t change)
{
    return balance.fetch_add(change, std::memory_order_acq_rel) + change;
}

// Chunks whose blocks all came back, kept on the thread that gave the last one back for
// the next pool there: a stream read again and again cuts its blocks from the room the
// last one left, lines the caches still hold, instead of aligned room the heap must split
// off each time. Every pool's chunks have one size and alignment.
struct SpareChunks {
    static constexpr std::size_t most = 128; // 2 MiB of chunks per thread
    void* chunks[most];
    std::size_t count = 0;
    SpareChunks() = default;
    SpareChunks(const SpareChunks&) = delete;
    SpareChunks& operator=(const SpareChunks&) = delete;
    ~SpareChunks()
    {
        while (count)
            std::free(chunks[--count]);
    }
};

void* take_spare_chunk()
{
    SpareChunks* spare = ThreadSpare<SpareChunks>::get();
    return spare && spare->count ? spare->chunks[--spare->count] : nullptr;
}

void give_back_chunk(void* chunk)
{
    SpareChunks* spare = ThreadSpare<SpareChunks>::get();
    if (spare && spare->count < SpareChunks::most)
        spare->chunks[spare->count++] = chunk;
    else
        std::free(chunk);
}

} // namespace

template <class Count>
BlockPool<Count>::~BlockPool()
{
    if (m_chunk)
        close();
}

template <class Count>
bool BlockPool<Count>::next_chunk()
{
    // The room of every chunk is one aligned run, so a block finds its chunk by its address.
    void* memory = take_spare_chunk();
    // posix_memalign, since aligned_alloc may refuse a size that is not a whole number of
    // alignments (and the sanitizers' does).
    if (!memory && posix_memalign(&memory, chunk_bytes, chunk_room) != 0)
        memory = nullptr;
    if (!memory)
        return false;
    if (m_chunk)
        close();
    m_chunk = ::new (memory) Chunk();
    auto* base = static_cast<unsigned char*>(memory);
    m_next = base + ((sizeof(Chunk) + slot_bytes - 1) / slot_bytes) * slot_bytes;
    m_end = base + chunk_room;
    m_cut = 0;
    return true;
}

template <class Count>
void BlockPool<Count>::close()
{
    // Before this the balance is the negated number of blocks come back, never 0 after a
    // block came back; from here on whoever brings it to 0 frees the chunk.
    Chunk* chunk = m_chunk;
    m_chunk = nullptr;
    m_next = m_end = nullptr;
    if (add_to_balance(chunk->balance, m_cut) == 0) {
        chunk->~Chunk();
        give_back_chunk(chunk);
    }
}

template <class Count>
void BlockPool<Count>::free_slot(void* slot)
{
    auto* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) & ~(chunk_bytes - 1));
    if (add_to_balance(chunk->balance, -1) == 0) {
        chunk->~Chunk();
        give_back_chunk(chunk);
    }
}

template class BlockPool<std::int64_t>;
template class BlockPool<std::atomic<std::int64_t>>;

BoostRegistry::~BoostRegistry()
{
    // One visit per entry: its units go, then its shared pointer. An object's destructor
    // may drop other units of a block a later entry refers to; that entry's own unit
    // keeps the block until its turn, and a block given back earlier is no entry's.
    m_entries.drain([this](const void* key, Entry& entry) {
        if (PtrRefs* refs = refs_of(key, entry))
            refs->release_weak();
        if (PtrRefs* owner = entry.owner_block())
            owner->release_weak();
    });
    release_written();
}

namespace {

constexpr std::size_t max_spare_written = std::size_t(1) << 20; // shared pointers

struct SpareWritten {
    std::vector<std::shared_ptr<Object>> list;
};

std::vector<std::shared_ptr<Object>>* spare_written()
{
    SpareWritten* spare = ThreadSpare<SpareWritten>::get();
    return spare ? &spare->list : nullptr;
}

} // namespace

void BoostRegistry::take_spare_written()
{
    if (std::vector<std::shared_ptr<Object>>* spare = spare_written())
        m_written.swap(*spare);
}

void BoostRegistry::release_written()
{
    // In the order they were kept, as the list's own destructor would. The objects lie
    // at random: each is asked for a few ahead (make_shared puts the counts that a
    // release changes right before the object).
    constexpr std::size_t lookahead = 8;
    const std::size_t n = m_written.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + lookahead < n)
            __builtin_prefetch(static_cast<const char*>(static_cast<const void*>(m_written[i + lookahead].get())) - 8, 1);
        m_written[i].reset();
    }
    m_written.clear();
    std::vector<std::shared_ptr<Object>>* spare = spare_written();
    if (spare && m_written.capacity() > spare->capacity() && m_written.capacity() <= max_spare_written)
        spare->swap(m_written);
}

PtrRefs* BoostRegistry::refs_aside(const void* key) const
{
    auto it = m_refs_aside.find(key);
    return it == m_refs_aside.end() ? nullptr : it->second;
}

void BoostRegistry::set_refs_aside(const void* key, Entry& entry, PtrRefs* refs)
{
    if (refs && refs != entry.owner_block()) {
        m_refs_aside[key] = refs;
        entry.owner_bits = (entry.owner_bits & ~Entry::refs_owners) | Entry::refs_aside;
        return;
    }
    if (entry.owner_bits & Entry::refs_aside)
        m_refs_aside.erase(key);
    entry.owner_bits &= ~(Entry::refs_owners | Entry::refs_aside);
    if (refs)
        entry.owner_bits |= Entry::refs_owners;
}

BoostRegistry::Place BoostRegistry::change_owner(const void* object, Entry& entry, PtrRefs* block, HolderKind kind)
{
    PtrRefs* before = entry.owner_block();
    if ((entry.owner_bits & Entry::refs_owners) && before != block) {
        // The entry's count block was the owner's, and stays when the owner changes.
        m_refs_aside[object] = before;
        entry.owner_bits = (entry.owner_bits & ~Entry::refs_owners) | Entry::refs_aside;
    }
    ++block->weak_count;
    if (before)
        before->release_weak();
    entry.owner_bits =
        reinterpret_cast<std::uintptr_t>(block) | (entry.owner_bits & (Entry::refs_owners | Entry::refs_aside)) |
        owner_kind_bit(kind);
    return Place(&entry, this, object);
}

std::shared_ptr<Object> BoostRegistry::find_shared(const Object* raw) const
{
    const Entry* entry = m_entries.find(raw);
    return entry ? entry->shared : std::shared_ptr<Object>();
}

PtrRefs* BoostRegistry::find_holder(const Object* raw) const
{
    const Entry* entry = m_entries.find(raw);
    return entry ? refs_of(raw, *entry) : nullptr;
}

void BoostRegistry::insert(const Object* raw, std::shared_ptr<Object> shared, PtrRefs* refs)
{
    place(raw).fill(std::move(shared), refs);
}

HolderKeepAliveSet::HolderKeepAliveSet()
    : m_own_table(std::make_unique<BoostRegistry>()), m_table(m_own_table.get())
{
}

HolderKeepAliveSet::~HolderKeepAliveSet()
{
    for (PtrRefs* refs : m_blocks)
        refs->release();
    for (PtrRefs* refs : m_untaken)
        refs->release_weak();
}

HolderKeepAliveSet::Owner HolderKeepAliveSet::owner_of(const void* object) const
{
    return m_table->owner_of(object);
}

void HolderKeepAliveSet::set_owner(const void* object, PtrRefs* block, HolderKind kind)
{
    m_table->set_owner(object, block, kind);
}

void HolderKeepAliveSet::keep_untaken(PtrRefs* block)
{
    // Listed before counted: when the list cannot grow, the block stays as it was.
    m_untaken.push_back(block);
    ++block->weak_count;
}

} // namespace stream

namespace detail {

void write_shared_count_record(OStream& out, const Object* object)
{
    // The record's key is a byte inside the object: no object and no count block of a
    // counted holder can start there, so it names this object's count and nothing else.
    static constexpr std::int32_t zero = 0;
    out.write_count_record_of(object, &zero, sizeof zero, "long");
}

void write_count_record(OStream& out, PtrRefs* refs)
{
    if (!refs) {
        out.write_pod_object(nullptr, 4, "long");
        return;
    }
    // Every holder of a block refers to one record, whose value is always 0.
    std::int32_t saved = refs->use_count;
    refs->use_count = 0;
    try {
        out.write_pod_object(&refs->use_count, 4, "long");
    } catch (...) {
        refs->use_count = saved;
        throw;
    }
    refs->use_count = saved;
}

PtrRefs* accept_count_block(IStream& in, const void* object, PtrRefs* block)
{
    if (!block)
        return nullptr;
    if (block->pointee() != object) {
        log_error().entry() << "Count record belongs to another object." << std::endl;
        TextualErrorInfo info("Count record belongs to another object.");
        in.setstate(Stream::failbit, &info);
        return nullptr;
    }
    // A block no holder has taken yet: its count came from the file, where it is always
    // 0; any other value would delete the object while holders still use it. Both counts
    // are stored in one go (the weak count is 0 already): the holder that takes the block
    // next reads them as one word, which a store of the use count alone could not hand on
    // to it, stalling that load on every new object.
    if (block->weak_count == 0) {
        static_cast<PtrRefsData&>(*block) = PtrRefsData{};
    }
    return block;
}

void keep_unheld(IStream& in, Object* object, stream::HolderKind kind, std::shared_ptr<Object>* made)
{
    if (!object)
        return;
    if (kind == stream::HolderKind::shared) {
        // The table's shared pointer owns it; later shared holders find it there.
        std::shared_ptr<Object> owner = made && *made ? std::move(*made) : std::shared_ptr<Object>(object);
        in.boost_registry().insert(object, std::move(owner), nullptr);
        return;
    }
    CountedPtr<Object> holder;
    holder.take(object, nullptr);
    stream::HolderKeepAliveSet& holders = in.holder_keep_alive_set();
    holders.insert(holder);
    holders.set_owner(object, holder.refs(), kind);
}

void refuse_holder(IStream& in, const char* why)
{
    log_error().entry() << why << std::endl;
    TextualErrorInfo info(why);
    in.setstate(Stream::failbit, &info);
}

} // namespace detail
} // namespace korvo::io
