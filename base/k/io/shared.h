#pragma once
// Shared objects across a stream: std::shared_ptr, std::weak_ptr and counted holders
// of io::Object classes are written so that an object several holders share is
// written once and comes back as one object held by as many holders.
//
//   write_ptr(out, m_plane);       // or out << m_plane;
//   read_ptr(in, m_plane);         // or in >> m_plane;
//
// A holder is two records: the object record, then the count record (plain data "long",
// always 0 in the file) that tells holders of one count block apart.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "k/holder.h"
#include "k/io/address_table.h"
#include "k/io/block_pool.h"
#include "k/io/registry.h"
#include "k/io/stream.h"

namespace korvo::io {
namespace stream {

// The kind of holder that owns an object read from a stream.
enum class HolderKind : std::uint8_t { counted, shared };

// The count block that owns an object a holder took, and that holder's kind; no block
// when nothing owns it.
struct HolderOwner {
    PtrRefs* block = nullptr;
    HolderKind kind = HolderKind::counted;
};

// A count block whose room came from a RefsPool.
template <class T>
class PooledRefs final : public PtrRefs {
public:
    explicit PooledRefs(T* p) : m_ptr(p) {}
    void dispose() override
    {
        CheckedDeleter<T>()(m_ptr);
        m_ptr = nullptr;
    }
    void destroy_block() override
    {
        void* slot = this;
        this->~PooledRefs();
        RefsPool::free_slot(slot);
    }
    const void* pointee() const override { return m_ptr; }
    // The same as a T.
    T* get() const { return m_ptr; }

private:
    T* m_ptr;
};

// The factory of a shared holder's count block: as RefsIoFactory, the block cut from
// the stream's pool.
template <class T>
class PooledRefsFactory : public RefsIoFactory<T> {
public:
    using Block = PooledRefs<T>;
    static_assert(sizeof(Block) <= RefsPool::slot_bytes && alignof(Block) <= alignof(std::max_align_t));

    PooledRefsFactory(T* object, RefsPool& pool) : RefsIoFactory<T>(object), m_object(object), m_pool(pool) {}

    void* allocate() override { return m_pool.try_allocate(); }
    void* create() override
    {
        Block* block = ::new (m_pool.allocate()) Block(m_object);
        return &static_cast<PtrRefsData*>(block)->use_count;
    }

private:
    T* m_object;
    RefsPool& m_pool;
};

// One shared pointer per object that went through the stream, and for objects read,
// their count block. Written objects stay alive until the stream ends, so that no
// object made meanwhile can take the address of one written before.
//
// The owners that the stream's holder set keeps (HolderKeepAliveSet) live in the same
// entries, so that everything the reader asks about one object is one lookup away.
class BoostRegistry {
    struct Entry;

public:
    BoostRegistry() = default;
    BoostRegistry(const BoostRegistry&) = delete;
    BoostRegistry& operator=(const BoostRegistry&) = delete;
    // Each entry gives back only its unit of the weak count, so the object is never
    // deleted through these blocks; the shared pointers, which own the objects, go then.
    ~BoostRegistry();

    std::shared_ptr<Object> find_shared(const Object* raw) const;
    std::shared_ptr<Object> find(const Object* raw) const { return find_shared(raw); }
    // Whether the object has an entry (a shared pointer or a count block).
    bool contains(const Object* raw) const
    {
        const Entry* entry = m_entries.find(raw);
        return entry && entry->registered();
    }
    // Asks for the object's entry ahead of a lookup (a new object is looked up once its
    // record has been read).
    void prefetch(const void* raw) const { m_entries.prefetch(raw); }
    // Whether the stream holds the object: it has an entry here or an owner. An owner
    // whose object is gone holds nothing: an object made later at that address is new.
    bool holds(const void* raw) const
    {
        const Entry* entry = m_entries.find(raw);
        if (!entry)
            return false;
        const PtrRefs* owner = entry->owner_block();
        return entry->registered() || (owner && owner->pointee());
    }
    // The count block registered for the object, or none.
    PtrRefs* find_holder(const Object* raw) const;
    // Replaces the entry of the object; the entry takes one unit of both counts of refs.
    // Given neither a shared pointer nor refs, the entry holds nothing (as one never filled).
    void insert(const Object* raw, std::shared_ptr<Object> shared, PtrRefs* refs);
    // The entry of an object, made empty when it has none: find_shared, find_holder and
    // insert in one lookup. Good until the next entry is made.
    class Place {
    public:
        Place() = default;
        // Whether there is an entry (a place lookup answers none for an object without).
        explicit operator bool() const { return m_entry != nullptr; }
        // The owner in the entry, or no block (as owner_of).
        HolderOwner owner() const;
        const std::shared_ptr<Object>& shared() const;
        PtrRefs* refs() const;
        // As insert.
        void fill(std::shared_ptr<Object> shared, PtrRefs* refs);

    private:
        friend class BoostRegistry;
        Place(Entry* entry, BoostRegistry* table, const void* key) : m_entry(entry), m_table(table), m_key(key) {}
        Entry* m_entry = nullptr;
        BoostRegistry* m_table = nullptr;
        const void* m_key = nullptr;
    };
    Place place(const Object* raw);
    // The entry of an object, or none; nothing is made.
    Place lookup(const void* raw) { return Place(m_entries.find(raw), this, raw); }
    // Keeps a written object: on its first write, the entry takes the shared pointer
    // that owner() answers. One lookup per write.
    template <class Owner>
    void keep_written(const Object* raw, Owner owner)
    {
        Entry* entry = m_entries.try_emplace(raw).first;
        if (!entry->registered())
            entry->shared = owner();
    }
    // Keeps a written object that the stream's registry found new (OStream::keep_once):
    // no lookup here.
    void keep(std::shared_ptr<Object> shared)
    {
        if (m_written.capacity() == 0)
            take_spare_written();
        m_written.push_back(std::move(shared));
    }

    // The owner of an object, or no block (HolderKeepAliveSet::owner_of).
    HolderOwner owner_of(const void* object) const
    {
        const Entry* entry = m_entries.find(object);
        return entry ? entry->owner() : HolderOwner{};
    }
    // HolderKeepAliveSet::set_owner: the entry keeps one unit of the block's weak count.
    // Answers the object's entry. Every new object read comes here once, nearly always
    // with an entry made for it: that case is made where the reader calls.
    Place set_owner(const void* object, PtrRefs* block, HolderKind kind)
    {
        // Counted once nothing else can fail: when the table cannot grow, nothing changed.
        Entry& entry = *m_entries.try_emplace(object).first;
        if (entry.owner_bits != 0)
            return change_owner(object, entry, block, kind);
        ++block->weak_count;
        entry.owner_bits = reinterpret_cast<std::uintptr_t>(block) | owner_kind_bit(kind);
        return Place(&entry, this, object);
    }
    // The bytes of the stream left to read as the table starts. Each object it comes to
    // hold was read from a record of its own, and one that makes an object is rarely
    // shorter than its header (tag, id, reserved word, factory): that bounds the entries,
    // so that the table does not spread a few over the room a far larger one left.
    void expect_within(std::int64_t bytes)
    {
        constexpr std::int64_t object_record_bytes = 16;
        if (bytes >= 0)
            m_entries.expect_at_most(static_cast<std::size_t>(bytes / object_record_bytes) + 16);
    }
    // Where the count blocks of the stream's shared holders are cut from.
    RefsPool& refs_pool() { return m_refs_pool; }
    // Where the control blocks of the shared pointers to objects read are cut from.
    SharedBlockPool& shared_pool() { return m_shared_pool; }

private:
    // An object's shared pointer and, in one word, its owner's block, the owner's kind and
    // where the entry's count block is: none, the owner's (as every holder read makes
    // it), or one of its own kept aside (only ever asked for by a caller of insert). With
    // the key, an entry fills 32 bytes: two slots to a line, none across two, and a large
    // stream's table takes a third less room than with the three held apart.
    struct Entry {
        static constexpr std::uintptr_t shared_kind = 1; // the owner is a shared holder
        static constexpr std::uintptr_t refs_owners = 2; // the count block is the owner's
        static constexpr std::uintptr_t refs_aside = 4;  // the count block is in m_refs_aside
        static constexpr std::uintptr_t flag_bits = 7;
        static_assert(alignof(PtrRefs) > flag_bits);

        std::shared_ptr<Object> shared;
        std::uintptr_t owner_bits = 0;

        PtrRefs* owner_block() const { return reinterpret_cast<PtrRefs*>(owner_bits & ~flag_bits); }
        HolderOwner owner() const
        {
            return {owner_block(), owner_bits & shared_kind ? HolderKind::shared : HolderKind::counted};
        }
        // Whether a shared pointer or count block was entered.
        bool registered() const { return shared || (owner_bits & (refs_owners | refs_aside)); }
    };
    static_assert(sizeof(Entry) + sizeof(void*) == 32, "a slot of the table is half a line");
    static std::uintptr_t owner_kind_bit(HolderKind kind) { return kind == HolderKind::shared ? Entry::shared_kind : 0; }
    // set_owner for an entry that has an owner or a count block already.
    Place change_owner(const void* object, Entry& entry, PtrRefs* block, HolderKind kind);
    // The entry's count block, or none.
    PtrRefs* refs_of(const void* key, const Entry& entry) const
    {
        if (entry.owner_bits & Entry::refs_owners)
            return entry.owner_block();
        return entry.owner_bits & Entry::refs_aside ? refs_aside(key) : nullptr;
    }
    PtrRefs* refs_aside(const void* key) const;
    // Makes refs the entry's count block; nothing is counted. Throws only before anything changed.
    void set_refs(const void* key, Entry& entry, PtrRefs* refs)
    {
        if ((!refs || refs == entry.owner_block()) && !(entry.owner_bits & Entry::refs_aside)) {
            entry.owner_bits = (entry.owner_bits & ~Entry::refs_owners) | (refs ? Entry::refs_owners : 0);
            return;
        }
        set_refs_aside(key, entry, refs);
    }
    void set_refs_aside(const void* key, Entry& entry, PtrRefs* refs);
    RefsPool m_refs_pool;
    SharedBlockPool m_shared_pool;
    OrderedAddressTable<Entry> m_entries;
    // The count blocks of entries whose block is not their owner's, by key.
    std::unordered_map<const void*, PtrRefs*> m_refs_aside;
    std::vector<std::shared_ptr<Object>> m_written;
    // The list of written objects starts in the room the last such list on the thread
    // left, and leaves its own there: a stream saved again and again grows it once.
    void take_spare_written();
    void release_written();
};

inline BoostRegistry::Place BoostRegistry::place(const Object* raw)
{
    return Place(m_entries.try_emplace(raw).first, this, raw);
}
inline HolderOwner BoostRegistry::Place::owner() const { return m_entry ? m_entry->owner() : HolderOwner{}; }
inline const std::shared_ptr<Object>& BoostRegistry::Place::shared() const { return m_entry->shared; }
inline PtrRefs* BoostRegistry::Place::refs() const { return m_table->refs_of(m_key, *m_entry); }
inline void BoostRegistry::Place::fill(std::shared_ptr<Object> shared, PtrRefs* refs)
{
    Entry& entry = *m_entry;
    PtrRefs* before = m_table->refs_of(m_key, entry);
    m_table->set_refs(m_key, entry, refs);
    if (refs)
        refs->add_ref();
    if (before)
        before->release_weak();
    entry.shared = std::move(shared);
}

// Objects read for weak pointers stay alive until the stream ends.
class KeepAliveSet {
public:
    void insert(std::shared_ptr<Object> object) { m_set.insert(std::move(object)); }
    std::size_t size() const { return m_set.size(); }

private:
    std::set<std::shared_ptr<Object>, std::owner_less<std::shared_ptr<Object>>> m_set;
};

// Counted holders kept until the stream ends, and the block that owns each object a
// holder took: every later holder of that object must share that block, whatever
// count record a damaged stream gives it, or the object would have two owners.
class HolderKeepAliveSet {
public:
    using Owner = HolderOwner;

    // The owners go in a table of the set's own.
    HolderKeepAliveSet();
    // The owners go in the stream's shared-pointer table, which must outlive the set
    // and gives their units back when it goes.
    explicit HolderKeepAliveSet(BoostRegistry& table) : m_table(&table) {}
    HolderKeepAliveSet(const HolderKeepAliveSet&) = delete;
    HolderKeepAliveSet& operator=(const HolderKeepAliveSet&) = delete;
    ~HolderKeepAliveSet();
    template <class T>
    void insert(const CountedPtr<T>& holder)
    {
        if (holder.refs()) {
            holder.refs()->add_ref();
            m_blocks.push_back(holder.refs());
        }
    }
    // A count block read for a holder that did not take it (its object was skipped, so
    // the holder stays empty). The stream's record table still lists it and a later
    // record may refer to it, so it lives until the stream ends. The set holds one unit
    // of the weak count only: the block never owned its object and must not delete it.
    void keep_untaken(PtrRefs* block);
    // The owner of an object, or no block. Only the address is looked at: the object may
    // be gone (its block then has no pointee).
    Owner owner_of(const void* object) const;
    // Makes block the owner of the object (replacing an owner whose object is gone);
    // the table keeps one unit of the block's weak count, so it can tell a dead object.
    void set_owner(const void* object, PtrRefs* block, HolderKind kind);
    // The stream's table that holds the owners, or none when the set has a table of its own.
    BoostRegistry* stream_table() const { return m_own_table ? nullptr : m_table; }

private:
    std::vector<PtrRefs*> m_blocks;
    std::vector<PtrRefs*> m_untaken;
    std::unique_ptr<BoostRegistry> m_own_table;
    BoostRegistry* m_table = nullptr;
};

} // namespace stream

namespace detail {
// The count record of a holder: the block's use count, written as 0.
void write_count_record(OStream& out, PtrRefs* refs);
// The count record of a shared object: the stream gives each object one count record
// (its use count, written as 0), as it would a counted holder's block, without making
// a block for it.
void write_shared_count_record(OStream& out, const Object* object);
// A holder without an object (whatever its class, its records name none).
inline void write_null_holder(OStream& out) { out.ensure_registry().write_null_holder(out); }
// Checks the block read for an object (it must be that object's) and clears a count
// that came from the file; answers the block to take, or none.
// The object is given by the address its holder's blocks answer as their pointee (the
// start of the holder's class, which need not be where its Object part lies).
PtrRefs* accept_count_block(IStream& in, const void* object, PtrRefs* block);
// Fails the stream for a holder record that cannot be taken (logged with why).
void refuse_holder(IStream& in, const char* why);
// An object a holder record made but no holder took (the record failed later): the
// stream owns it as that kind of holder would, so later records that refer to it share
// it and it goes with the stream when nothing else holds it. An object made inside its
// shared pointer's block comes with that pointer (made), which the stream then keeps.
void keep_unheld(IStream& in, Object* object, stream::HolderKind kind, std::shared_ptr<Object>* made = nullptr);

// The cast of object_cast for an object (not null) of a class other than T itself: the
// answer depends only on the object's own class and where the Object part lies in it,
// so the last such answer on the thread is kept and reused for the next object of that
// class and shape (a stream's records are mostly of a few classes).
template <class T>
T* object_cast_by_shape(Object* object)
{
    struct LastCast {
        const std::type_info* type = nullptr;
        std::ptrdiff_t from = 0; // the Object part, from the whole object's start
        std::ptrdiff_t to = 0;   // the T part, from the same start
    };
    static thread_local LastCast last;
    const std::type_info* type = &typeid(*object);
    char* whole = static_cast<char*>(dynamic_cast<void*>(object));
    const std::ptrdiff_t from = reinterpret_cast<char*>(object) - whole;
    if (type == last.type && from == last.from)
        return std::launder(reinterpret_cast<T*>(whole + last.to));
    T* cast = dynamic_cast<T*>(object);
    if (cast)
        last = {type, from, reinterpret_cast<char*>(cast) - whole};
    return cast;
}

// The object as a T, or none: an object of class T itself is known by its type alone,
// without walking the class tree, and inline (every holder read asks); any other goes
// through object_cast_by_shape.
template <class T>
inline T* object_cast(Object* object)
{
    if constexpr (requires(Object* o) { static_cast<T*>(o); }) {
        if (object && typeid(*object) == typeid(T))
            return static_cast<T*>(object);
    }
    return object ? object_cast_by_shape<T>(object) : nullptr;
}

// Whether a holder keeps its object alive (shared and counted holders) or only looks at
// it (weak pointers, which go through a shared holder the stream keeps).
enum class Hold : std::uint8_t { strong, weak };

// The 24 bytes of a holder's two records (the object's, then the count's), when the
// stream is good and its buffer holds them whole; else null, and the general way reads
// them. buffer is set to the stream's buffer.
inline const char* peek_holder_records(IStream& in, StreamBufEx*& buffer)
{
    buffer = in.named_buffer();
    if (!buffer || !in.good())
        return nullptr;
    return buffer->peek_bytes(24);
}

// A holder with no object is two null records in a row (the object's, then the count's),
// each this writer's tag, id 0 and the reserved word. When the buffer's area holds those
// very bytes they are taken at once, and the stream's tables are made as the general way
// would make them; anything else (an older form, a short or failed stream) is left whole
// for the general way.
inline bool are_null_holder_records(const std::uint32_t (&words)[6])
{
    return ((words[0] ^ BasicRegistry::tag_current) | words[1] | words[2] | (words[3] ^ BasicRegistry::tag_current) |
            words[4] | words[5]) == 0;
}
// Takes the two null records peeked in the buffer.
inline void take_null_holder_records(IStream& in, StreamBufEx* buffer)
{
    // In the general way's order: the table is made between the two records, and sized
    // by the bytes left there.
    in.ensure_registry();
    buffer->skip_peeked(12);
    in.holder_keep_alive_set();
    buffer->skip_peeked(12);
}
inline bool skip_null_holder(IStream& in)
{
    StreamBufEx* buffer = nullptr;
    const char* bytes = peek_holder_records(in, buffer);
    if (!bytes)
        return false;
    std::uint32_t words[6];
    std::memcpy(words, bytes, sizeof words);
    if (!are_null_holder_records(words))
        return false;
    take_null_holder_records(in, buffer);
    return true;
}

// Reads a holder. The first holder of a new object owns it through the block it takes;
// a reference to an object read before gets its owner's block, whatever count record
// follows, and one whose owner is gone or of the other kind reads as none. A strong
// reference to an object whose own record is still being read reads as none too: the
// object would own itself and never go.
//
// With place given, a holder that took an object answers there that object's entry in the
// stream's table, when it looked it up or made it (good until the next entry is made).
// A caller that found the records are no null holder says so by null_seen, and they are
// not looked at again. With made given (a shared holder's), a new object may be made
// inside its shared pointer's block, which comes there: the caller makes that pointer
// the object's owner, and the holder's block never deletes it.
template <class T>
void read_holder(IStream& in, CountedPtr<T>& holder, stream::HolderKind kind, Hold hold = Hold::strong,
                 stream::BoostRegistry::Place* place = nullptr, bool null_seen = false,
                 std::shared_ptr<Object>* made = nullptr)
{
    static_assert(std::is_base_of_v<Object, T>, "holders in streams hold io::Object classes");
    if (!null_seen && skip_null_holder(in)) {
        holder.reset();
        return;
    }
    bool created = false;
    Object* read = made ? in.read_object(nullptr, created, *made) : in.read_object(nullptr, created);
    stream::HolderKeepAliveSet& holders = in.holder_keep_alive_set();
    stream::BoostRegistry* table = place ? holders.stream_table() : nullptr;
    PtrRefs* owner = nullptr;
    if (read && !created && in.being_read(read)) {
        if (hold == Hold::strong) {
            refuse_holder(in, "Record holds the object whose record it is part of.");
            read = nullptr;
        } else {
            in.note_taken_while_read();
        }
    }
    if (read && !created) {
        // Looked up by address before anything touches the object: it may be gone.
        stream::HolderKeepAliveSet::Owner entry;
        if (table) {
            *place = table->lookup(read);
            entry = place->owner();
        } else {
            entry = holders.owner_of(read);
        }
        if (entry.block) {
            if (!entry.block->pointee()) {
                refuse_holder(in, "Record refers to an object that no longer exists.");
                read = nullptr;
            } else if (entry.kind != kind) {
                refuse_holder(in, "Record refers to an object owned by another kind of holder.");
                read = nullptr;
            } else {
                owner = entry.block;
            }
        }
    }
    T* object = object_cast<T>(read);
    PtrRefs* read_block = nullptr;
    bool mismatch = false;
    try {
        if (read && !object)
            in.setstate(Stream::failbit); // the record holds an object of another class
        void* use_count = nullptr;
        bool accepted = false; // a block made here for the object, counts 0: nothing to check
        if (kind == stream::HolderKind::shared) {
            stream::RefsPool& pool = in.boost_registry().refs_pool();
            Registry& registry = in.ensure_registry();
            if (const std::uint32_t id = object ? registry.take_new_plain_header(in, sizeof(std::int32_t)) : 0) {
                // The object's first count record, read as read_pod_object would with the
                // pool's factory. The block's counts start at 0, whatever the file holds
                // (the value is in the buffer's area: the registry saw it).
                in.read_in_place(sizeof(std::int32_t));
                PtrRefs* block = ::new (pool.allocate()) stream::PooledRefs<T>(object);
                use_count = &static_cast<PtrRefsData*>(block)->use_count;
                accepted = true;
                registry.register_record(use_count, id, RecordKind::plain);
            } else {
                stream::PooledRefsFactory<T> factory(object, pool);
                use_count = in.read_pod_object(&factory);
            }
        } else {
            RefsIoFactory<T> factory(object);
            use_count = in.read_pod_object(&factory);
        }
        read_block = accepted ? RefsIoFactory<T>::block_of(use_count)
                              : accept_count_block(in, static_cast<const void*>(object),
                                                   RefsIoFactory<T>::block_of(use_count));
        mismatch = object && owner && read_block != owner;
        holder.take(object, owner ? owner : read_block);
    } catch (...) {
        if (created)
            keep_unheld(in, read, kind, made);
        throw;
    }
    if (created && !object)
        keep_unheld(in, read, kind, made);
    if (object && !owner) {
        // Keyed by the Object part, as every other lookup of the object is.
        const Object* key = object;
        if (table)
            *place = table->set_owner(key, holder.refs(), kind);
        else
            holders.set_owner(key, holder.refs(), kind);
    }
    // No unit of the weak count: nothing owns the block yet, not even the record table.
    if (read_block && read_block->weak_count == 0)
        holders.keep_untaken(read_block);
    if (mismatch)
        refuse_holder(in, "Count record does not match the object's earlier holders.");
}
} // namespace detail

// ---- Counted holders -------------------------------------------------------------------

template <class T>
void write_holder(OStream& out, const T* object, PtrRefs* refs)
{
    static_assert(std::is_base_of_v<Object, T>, "holders in streams hold io::Object classes");
    if (!object) {
        detail::write_null_holder(out);
        return;
    }
    out.write_object(object);
    detail::write_count_record(out, refs);
}

// The same with the factory named by the caller (classes whose stored names differ
// from their type names).
template <class T>
void write_holder(OStream& out, const T* object, PtrRefs* refs, std::string_view factory_name)
{
    static_assert(std::is_base_of_v<Object, T>, "holders in streams hold io::Object classes");
    if (!object) {
        detail::write_null_holder(out);
        return;
    }
    out.write_object(object, factory_name);
    detail::write_count_record(out, refs);
}

template <class T>
void write_holder(OStream& out, const CountedPtr<T>& holder)
{
    write_holder(out, holder.get(), holder.refs());
}

template <class T>
void read_holder(IStream& in, CountedPtr<T>& holder)
{
    detail::read_holder(in, holder, stream::HolderKind::counted);
}

template <class T>
OStream& operator<<(OStream& out, const CountedPtr<T>& holder)
{
    write_holder(out, holder);
    return out;
}
template <class T>
IStream& operator>>(IStream& in, CountedPtr<T>& holder)
{
    read_holder(in, holder);
    return in;
}

// ---- Shared and weak pointers ------------------------------------------------------------

namespace detail {
// The shared pointer to an io::Object that the stream's tables keep for a holder.
template <class T>
std::shared_ptr<Object> shared_object_of(const void* holder)
{
    const auto& ptr = *static_cast<const std::shared_ptr<T>*>(holder);
    return std::const_pointer_cast<Object>(std::static_pointer_cast<const Object>(ptr));
}

template <class T>
const Object* keep_written(OStream& out, const std::shared_ptr<T>& ptr)
{
    static_assert(std::is_base_of_v<Object, T>, "shared objects in streams are io::Object classes");
    const Object* raw = ptr.get();
    if (raw && out.keep_once(raw))
        out.boost_registry().keep(shared_object_of<T>(&ptr));
    return raw;
}
} // namespace detail

template <class T>
void write_ptr(OStream& out, const std::shared_ptr<T>& ptr)
{
    static_assert(std::is_base_of_v<Object, T>, "shared objects in streams are io::Object classes");
    if (!ptr) {
        detail::write_null_holder(out);
        return;
    }
    out.ensure_registry().write_shared(out, ptr.get(), &detail::shared_object_of<T>, &ptr);
}

// The same with the factory named by the caller.
template <class T>
void write_ptr(OStream& out, const std::shared_ptr<T>& ptr, std::string_view factory_name)
{
    if (!ptr) {
        detail::write_null_holder(out);
        return;
    }
    const Object* raw = detail::keep_written(out, ptr);
    out.write_object(raw, factory_name);
    detail::write_shared_count_record(out, raw);
}

template <class T>
void write_ptr(OStream& out, const std::weak_ptr<T>& ptr)
{
    write_ptr(out, ptr.lock());
}

namespace detail {
// A shared or weak pointer to an object read before is two references in a row: to the
// object's record and to its count record. When both name records read before, and the
// object's owner is the shared holder whose block that count record made, the answer
// is the table's shared pointer, taken at once: the general way would have a holder take
// the block and give it back, and end with that copy. Anything else (a new or skipped
// record, another kind of record or holder, another block, an object gone, of another
// class or whose own record is still being read for a strong pointer, a stream without
// its holders yet, a short or failed stream) is left whole for the general way, whose
// checks tell it apart.
//
// The caller peeked the records (their words, from the buffer's area).
template <class T>
bool take_shared_reference(IStream& in, StreamBufEx* buffer, const std::uint32_t (&words)[6], std::shared_ptr<T>& ptr,
                           Hold hold)
{
    if (words[0] != BasicRegistry::tag_current || words[3] != BasicRegistry::tag_current || words[1] < 2 ||
        words[4] < 2)
        return false;
    const Registry* registry = in.registry();
    const stream::HolderKeepAliveSet* holders = in.holder_keep_alive_set_if_made();
    const RecordTable* records = registry && holders ? registry->records_read() : nullptr;
    stream::BoostRegistry* table = holders ? holders->stream_table() : nullptr;
    if (!records || !table)
        return false;
    const RecordTable::Entry* object_record = records->find(words[1]);
    const RecordTable::Entry* count_record = records->find(words[4]);
    if (!object_record || !count_record || !object_record->object || !count_record->object ||
        object_record->kind != RecordKind::object || count_record->kind != RecordKind::plain)
        return false;
    auto* read = static_cast<Object*>(object_record->object);
    if (hold == Hold::strong && in.being_read(read))
        return false;
    // Looked up by address before anything touches the object: it may be gone.
    const stream::BoostRegistry::Place place = table->lookup(read);
    const stream::HolderOwner owner = place.owner();
    if (!owner.block || owner.kind != stream::HolderKind::shared || !place.shared())
        return false;
    // Compared before the block is touched: a count record of another object may name anything.
    PtrRefs* block = owner.block;
    if (RefsIoFactory<T>::block_of(count_record->object) != block || block != place.refs())
        return false;
    T* object = nullptr;
    if (typeid(*block) == typeid(stream::PooledRefs<T>)) {
        // The block a holder of this very class made for the object: its pointee is the
        // object as a T (none once gone), so the object itself, whose line nothing else
        // here needs, is not touched.
        object = static_cast<stream::PooledRefs<T>*>(block)->get();
        if (!object)
            return false;
    } else {
        const void* pointee = block->pointee();
        if (!pointee)
            return false;
        object = object_cast<T>(read);
        if (!object || pointee != static_cast<const void*>(object))
            return false;
    }
    buffer->skip_peeked(24);
    ptr = std::shared_ptr<T>(place.shared(), object);
    return true;
}

template <class T>
void read_shared(IStream& in, std::shared_ptr<T>& ptr, Hold hold)
{
    // The two records are peeked once, for both ways that take them whole.
    StreamBufEx* buffer = nullptr;
    if (const char* bytes = peek_holder_records(in, buffer)) {
        std::uint32_t words[6];
        std::memcpy(words, bytes, sizeof words);
        if (are_null_holder_records(words)) {
            take_null_holder_records(in, buffer);
            ptr.reset();
            return;
        }
        if (take_shared_reference(in, buffer, words, ptr, hold))
            return;
    }
    CountedPtr<T> holder;
    stream::BoostRegistry::Place place;
    std::shared_ptr<Object> made;
    // Neither way above took anything: the records are no null holder.
    read_holder(in, holder, stream::HolderKind::shared, hold, &place, true, &made);
    T* raw = holder.get();
    if (!raw) {
        ptr.reset();
        return;
    }
    // The holder found or made the object's entry already (as its owner).
    stream::BoostRegistry& table = in.boost_registry();
    if (!place)
        place = table.place(raw);
    if (!place.shared()) {
        // An object made inside its shared pointer's block (here, or by the record that
        // holds this one and is still being read) has that pointer for its owner.
        if (!made)
            if (const std::shared_ptr<Object>* outer = in.shared_made_while_read(raw))
                made = *outer;
        if (made) {
            place.fill(made, holder.refs());
            ptr = std::shared_ptr<T>(std::move(made), raw);
            return;
        }
        // Room for the control block first: a shared pointer that cannot get it deletes
        // the object, which the holder still owns.
        stream::SharedBlockPool& pool = table.shared_pool();
        if (!pool.ready())
            throw std::bad_alloc();
        std::shared_ptr<T> owner(raw, std::default_delete<T>(), stream::SharedBlockAllocator<T>(pool));
        place.fill(owner, holder.refs());
        ptr = std::move(owner);
        return;
    }
    // A damaged stream may give the object a second count block: that block must not
    // delete the object the shared pointers own, and it stays until the stream ends,
    // since the record table refers to it.
    if (PtrRefs* block = holder.refs(); block && block != place.refs()) {
        ++block->use_count;
        in.holder_keep_alive_set().keep_untaken(block);
    }
    // The table's entry for raw owns that very object: no second cast is needed.
    ptr = std::shared_ptr<T>(place.shared(), raw);
}
} // namespace detail

template <class T>
void read_ptr(IStream& in, std::shared_ptr<T>& ptr)
{
    detail::read_shared(in, ptr, detail::Hold::strong);
}

// The shared owner of an object read from the stream by a plain object record: the one
// made before for that object, else a new one that the stream's table remembers (so an
// unshared object nobody takes goes with the stream). None, failing the stream, for an
// object whose own record is still being read.
inline std::shared_ptr<Object> adopt_shared(IStream& in, Object* raw)
{
    if (!raw)
        return {};
    if (in.being_read(raw)) {
        detail::refuse_holder(in, "Record holds the object whose record it is part of.");
        return {};
    }
    stream::BoostRegistry& table = in.boost_registry();
    if (std::shared_ptr<Object> shared = table.find_shared(raw))
        return shared;
    std::shared_ptr<Object> owner(raw);
    table.insert(raw, owner, nullptr);
    return owner;
}

template <class T>
void read_ptr(IStream& in, std::weak_ptr<T>& ptr)
{
    std::shared_ptr<T> shared;
    detail::read_shared(in, shared, detail::Hold::weak);
    if (shared)
        in.keep_alive_set().insert(shared);
    ptr = shared;
}

template <class T>
std::shared_ptr<T> read_ptr(IStream& in)
{
    std::shared_ptr<T> ptr;
    read_ptr(in, ptr);
    return ptr;
}

template <class T>
OStream& operator<<(OStream& out, const std::shared_ptr<T>& ptr)
{
    write_ptr(out, ptr);
    return out;
}
template <class T>
IStream& operator>>(IStream& in, std::shared_ptr<T>& ptr)
{
    read_ptr(in, ptr);
    return in;
}
template <class T>
OStream& operator<<(OStream& out, const std::weak_ptr<T>& ptr)
{
    write_ptr(out, ptr);
    return out;
}
template <class T>
IStream& operator>>(IStream& in, std::weak_ptr<T>& ptr)
{
    read_ptr(in, ptr);
    return in;
}

// An int32 count, then each pointer (as write_sequence). The objects of a list lie at
// random, and so do their entries in the stream's table: both are asked for a few
// pointers ahead, so that their lines come while the ones before are written. The table
// makes room for the list's objects at once.
template <class T>
void write_ptr_vector(OStream& out, const std::vector<std::shared_ptr<T>>& v)
{
    constexpr std::size_t ahead = 4;
    write_count(out, v.size());
    const std::size_t n = v.size();
    if (n && out.good())
        out.ensure_registry().expect_written(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (out.fail())
            break;
        if (i + ahead < n)
            if (const T* next = v[i + ahead].get()) {
                if (const Registry* registry = out.registry())
                    registry->prefetch_written(next);
                __builtin_prefetch(next);
            }
        write_ptr(out, v[i]);
    }
}
template <class T>
bool read_ptr_vector(IStream& in, std::vector<std::shared_ptr<T>>& v)
{
    return read_sequence(in, v);
}

} // namespace korvo::io
