#pragma once
// The registry of one object stream: writes and reads record headers, keeps the
// objects already written or read, and turns factory names into short indexes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "k/exception.h"
#include "k/factory.h"
#include "k/io/address_table.h"

namespace korvo::io {

class OStream;
class IStream;
class Object;

// Addresses of objects are aligned and close together; spreading them keeps the
// chains of the identity tables short.
struct PointerHash {
    std::size_t operator()(const void* p) const noexcept
    {
        std::uint64_t x = reinterpret_cast<std::uintptr_t>(p);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<std::size_t>(x);
    }
};

// What a record id stands for: an object record or a plain-data record. A damaged
// stream cannot make the one read as the other.
enum class RecordKind : std::uint8_t { object = 1, plain = 2 };

// The records read so far, by id. Writers hand ids out from 2 upwards, so the ids of a
// stream index an array; an id far beyond the records read so far (only a damaged
// stream has one) goes to a side table instead, so that no id makes the array huge.
//
// An entry of the array belongs to the table's present generation only: a table that
// forgets its records, or takes the array another one left, starts a new generation
// instead of clearing every entry.
class RecordTable {
public:
    struct Entry {
        void* object = nullptr;
        RecordKind kind = RecordKind::object;
        std::uint32_t generation = 0; // of the table that made it; never 0 for an entry
    };

    RecordTable() = default;
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;
    // Leaves its array to the next table on the thread (see set).
    ~RecordTable();

    const Entry* find(std::uint32_t id) const
    {
        if (id < m_dense.size() && m_dense[id].generation == m_generation)
            return &m_dense[id];
        if (m_sparse.empty())
            return nullptr;
        auto it = m_sparse.find(id);
        return it == m_sparse.end() ? nullptr : &it->second;
    }
    void set(std::uint32_t id, void* object, RecordKind kind)
    {
        // The common case: an id the array holds already, no side table to clear.
        if (id < m_dense.size() && m_sparse.empty()) {
            ++m_set;
            m_dense[id] = Entry{object, kind, m_generation};
            return;
        }
        set_slow(id, object, kind);
    }
    void erase(std::uint32_t id);
    void clear();

private:
    void set_slow(std::uint32_t id, void* object, RecordKind kind);
    // Starts the generation after the given one: none of the array's entries is in it.
    void start_generation_after(std::uint32_t generation);
    std::vector<Entry> m_dense;
    std::unordered_map<std::uint32_t, Entry> m_sparse;
    std::size_t m_set = 0; // entries made so far: bounds the array
    std::uint32_t m_generation = 1;
};

class Registry {
public:
    virtual ~Registry() = default;
    virtual void clear()
    {
        clear_objects();
        clear_factories();
    }
    virtual void clear_objects() = 0;
    virtual void clear_factories() = 0;
    // Tag, id, reserved word and, for a new object, the factory reference.
    // Answers whether a payload follows.
    virtual bool write_header(OStream& out, const void* object, std::string_view factory_name, bool unshared) = 0;
    // Answers whether a payload follows. On false, result is the answer (none, or the
    // object read earlier under the id). On true, factory is the one to make it with:
    // the caller's when given, else the one the record names (possibly none).
    virtual bool read_header(IStream& in, void*& result, AbstractFactory*& factory, std::uint32_t& id,
                             RecordKind kind) = 0;
    virtual void register_object(void* object, std::uint32_t id, RecordKind kind) = 0;
    // The same for a record just read, inline where register_object does no more than
    // fill a record table (every record read registers one, most of them in a row).
    void register_record(void* object, std::uint32_t id, RecordKind kind)
    {
        if (!m_record_table) {
            register_object(object, id, kind);
            return;
        }
        if (id != 1)
            m_record_table->set(id, object, kind);
    }
    virtual void unregister_object(std::uint32_t id) = 0;
    virtual bool skip_header(IStream& in) = 0;
    // Whether a shared object about to be written is new to the stream's keep list of
    // this generation of its tables (then the stream keeps it alive until they go). A
    // registry that cannot tell answers true every time.
    // The header of a shared object's count record, whose key is a byte inside the object
    // (see write_shared_count_record); answers whether a payload follows.
    virtual bool write_count_header(OStream& out, const void* object, std::string_view type_name)
    {
        return write_header(out, static_cast<const char*>(object) + 1, type_name, false);
    }
    virtual bool keep_once(const void* object, std::uint16_t tables_generation)
    {
        (void)object;
        (void)tables_generation;
        return true;
    }
    // A shared holder's two records: keep_once and the stream's keeping of the object
    // (through the shared pointer keep makes of holder), the object record (the factory
    // named by the object's dynamic type), then the count record.
    virtual void write_shared(OStream& out, const Object* object, std::shared_ptr<Object> (*keep)(const void*),
                              const void* holder);
    // A holder without an object: the null object record, then the null count record.
    virtual void write_null_holder(OStream& out);
    // Asks for the object's entry among those written, ahead of writing it.
    virtual void prefetch_written(const void* object) const { (void)object; }
    // Up to that many objects are about to be written (a list of them): room for their
    // entries can be made at once.
    virtual void expect_written(std::size_t objects) { (void)objects; }
    // The records read so far by id, as read_header resolves a reference of this
    // writer's tag to them; none from a registry that resolves references otherwise.
    virtual const RecordTable* records_read() const { return nullptr; }
    // A new plain-data record of the given size whose factory was named before, with its
    // data in the buffer's area: the header and size word are taken at once, the data is
    // left to read, and the answer is the record's id. Anything else is left whole for
    // read_header and answers 0; so does a registry that cannot tell.
    virtual std::uint32_t take_new_plain_header(IStream& in, std::uint32_t size)
    {
        (void)in;
        (void)size;
        return 0;
    }

protected:
    // The table that register_object fills and does nothing else with (the records of an
    // unshared record, id 1, are not kept), or none: register_record then calls it.
    RecordTable* m_record_table = nullptr;
};

class BasicRegistry : public Registry {
public:
    static constexpr std::uint32_t tag_untagged = 0xFFFFFF00u;
    static constexpr std::uint32_t tag_current = 0xFFFFFF01u;
    static constexpr std::uint32_t tag_other = 0xFFFFFF02u;
    static constexpr std::uint32_t max_factory_name = 4096;

    BasicRegistry() { m_record_table = &m_read_objects; }
    void clear_objects() override;
    void clear_factories() override;
    bool write_header(OStream& out, const void* object, std::string_view factory_name, bool unshared) override;
    bool read_header(IStream& in, void*& result, AbstractFactory*& factory, std::uint32_t& id,
                     RecordKind kind) override;
    // Final: register_record does the same inline.
    void register_object(void* object, std::uint32_t id, RecordKind kind) final;
    void unregister_object(std::uint32_t id) override;
    bool skip_header(IStream& in) override;
    bool keep_once(const void* object, std::uint16_t tables_generation) override;
    bool write_count_header(OStream& out, const void* object, std::string_view type_name) override;
    // The same records, with one lookup of the object's entry where the buffer has room
    // at hand for them (the bytes are those of the calls it stands for).
    void write_shared(OStream& out, const Object* object, std::shared_ptr<Object> (*keep)(const void*),
                      const void* holder) override;
    // The same 24 bytes, put straight into the buffer where it has the room at hand.
    void write_null_holder(OStream& out) override;
    void prefetch_written(const void* object) const override { m_written.prefetch(object); }
    void expect_written(std::size_t objects) override { m_written.reserve(objects); }
    const RecordTable* records_read() const override { return &m_read_objects; }

    virtual bool write_factory(OStream& out, std::string_view name) = 0;
    virtual AbstractFactory* read_factory(IStream& in, bool required) = 0;

protected:
    // Tag and id (and reserved word); false when the stream failed.
    bool read_tag_and_id(IStream& in, std::uint32_t& id);
    AbstractFactory* read_factory_name(IStream& in, std::uint32_t length, bool required);
    AbstractFactory* factory_by_index(IStream& in, std::int32_t index);
    // The index of a name written before, 0 for a new one.
    std::int32_t factory_index(std::string_view name) const;
    void add_factory_index(std::string_view name);

    // One entry per address written: the record id (0 until its header is written),
    // whether its payload went out, and the generation of the stream's tables that keeps
    // the object alive; for a shared object, the same of its count record.
    struct Written {
        std::uint32_t id = 0;
        std::uint32_t count_id = 0;
        std::uint16_t kept = 0;
        bool payload_written = false;
        bool count_written = false;
    };
    // The next id (never 0 or 1, which mean none and unshared).
    std::uint32_t take_id()
    {
        const std::uint32_t id = m_next_id++;
        if (m_next_id < 2)
            m_next_id = 2;
        return id;
    }
    RecordTable m_read_objects;
    std::vector<AbstractFactory*> m_factories_read;
    // Ids are handed out by this counter, once per object and stream, so that they
    // stay unique whatever the width of an address.
    AddressTable<Written> m_written;
    std::uint32_t m_next_id = 2;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::int32_t, NameHash, std::equal_to<>> m_factory_indexes;
    // The two names looked up last (a class and the count records' "long", in turn, in a
    // graph of one class), compared before the table is hashed.
    struct RecentName {
        std::string name;
        std::int32_t index = 0;
    };
    mutable RecentName m_recent_names[2];
    mutable unsigned m_recent_next = 0;
    // This form writes a name written before as its index alone (one int32).
    bool m_index_alone = false;

private:
    // The index of the name of an object's dynamic type, 0 while the name is new.
    std::int32_t type_index(const std::type_info& type)
    {
        const TypeIndex& last = m_type_indexes[m_type_last];
        return last.type == &type ? last.index : type_index_slow(type);
    }
    std::int32_t type_index_slow(const std::type_info& type);
    // The last few types whose names have an index, and the index of "long" (the name of
    // every count record), until the factories are forgotten.
    struct TypeIndex {
        const std::type_info* type = nullptr;
        std::int32_t index = 0;
    };
    TypeIndex m_type_indexes[4];
    unsigned m_type_next = 0;
    unsigned m_type_last = 0; // the one answered last
    std::int32_t m_count_name_index = 0;
};

// The registry of streams with a header.
class Registry2 : public BasicRegistry {
public:
    Registry2() { m_index_alone = true; }
    bool write_factory(OStream& out, std::string_view name) override;
    AbstractFactory* read_factory(IStream& in, bool required) override;
    // As BasicRegistry's, with the common headers of this form taken straight from the
    // buffer's area: a reference to a record read before, or a new record whose factory
    // was named before.
    bool read_header(IStream& in, void*& result, AbstractFactory*& factory, std::uint32_t& id,
                     RecordKind kind) override;
    std::uint32_t take_new_plain_header(IStream& in, std::uint32_t size) override;
};

// The registry of legacy streams (no header, no object lengths).
class Registry1 : public BasicRegistry {
public:
    bool write_factory(OStream& out, std::string_view name) override;
    AbstractFactory* read_factory(IStream& in, bool required) override;
};

class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(std::uint32_t length, const char* context = nullptr,
                                           const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), m_length(length) {}
    std::size_t format(char* buffer, std::size_t length) const override;
    std::uint32_t length() const { return m_length; }

private:
    std::uint32_t m_length;
};

class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(std::int32_t id, std::size_t count, const char* context = nullptr,
                          const ErrorInfo* inner = nullptr)
        : ErrorInfo(context, inner), m_id(id), m_count(count) {}
    std::size_t format(char* buffer, std::size_t length) const override;

private:
    std::int32_t m_id;
    std::size_t m_count;
};

} // namespace korvo::io
