// Record headers and factory references of the two stream forms.
#include "k/io/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "k/io/shared.h"
#include "k/io/stream.h"
#include "k/thread_spare.h"
#include "io_log.h"

namespace korvo::io {

using detail::log_error;
using detail::log_warning;

// Writes and reads the headers that stand before object records: a tag, an id and a reserved word,
// then, for a new object, a reference to its factory. The writing side remembers in m_written what
// each object has had written, so a later write gives only its id; the reading side looks ids up
// in m_read_objects. A factory is named in full once and by number afterwards, so both sides must
// number the names in the same order. Short ways work straight on the buffer when a whole header
// fits there, and otherwise leave the work to the general calls.
std::size_t InvalidFactoryNameLengthError::format(char* buffer, std::size_t length) const
{
    // With a length of 0 the clamp below would work out length - 1, which wraps to the largest
    // size_t, so an empty buffer leaves first.
    if (length == 0)
        return 0;
    int n = std::snprintf(buffer, length, "Invalid factory name length (%u).", m_length);
    // snprintf answers the length the whole text would have had, not what it stored. With a buffer
    // of 16 and m_length 0, n is 32 but only 15 characters are there, so written becomes 15; a
    // negative n counts as 0.
    std::size_t written = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), length - 1);
    return format_base(buffer, length, written);
}

std::size_t InvalidFactoryIdError::format(char* buffer, std::size_t length) const
{
    if (length == 0)
        return 0;
    int n = std::snprintf(buffer, length,
                          "Invalid factory id (%d) while loading object. There are %zu factories loaded at this time.",
                          m_id, m_count);
    // The same clamp as in the name length error: format_base is told how many characters really
    // stand in the buffer, without the closing zero.
    std::size_t written = n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), length - 1);
    return format_base(buffer, length, written);
}

namespace {

// The array the last record table on this thread left, with its entries and the
// generation they belong to: a stream read again and again would otherwise grow a fresh
// one, doubling, every time, and clear it.
constexpr std::size_t max_spare_record_bytes = std::size_t(16) << 20;

// The entries keep the stamps of the table that left them, so the generation has to travel with
// the array: the next owner starts above it.
struct SpareRecords {
    std::vector<RecordTable::Entry> entries;
    std::uint32_t generation = 0; // of the table that left them
};

SpareRecords* spare_records() { return ThreadSpare<SpareRecords>::get(); }

} // namespace

// The array is handed over only when it is larger than the spare one and within the byte limit, so
// the spare grows towards the largest table seen and one huge stream does not pin its memory to
// the thread. The smaller array comes back through the swap and is freed with this table.
RecordTable::~RecordTable()
{
    SpareRecords* spare = spare_records();
    if (!spare || m_dense.capacity() <= spare->entries.capacity() ||
        m_dense.capacity() * sizeof(Entry) > max_spare_record_bytes)
        return;
    spare->entries.swap(m_dense);
    spare->generation = m_generation;
}

// Moves the table to a generation that no entry in m_dense carries, which empties it without
// touching the entries. From 7 it goes to 8; from 4294967295 the sum wraps to 0, and only then are
// all entries reset and counting begins at 1.
void RecordTable::start_generation_after(std::uint32_t generation)
{
    m_generation = generation + 1;
    if (m_generation == 0) {
        // Every value has been used: the entries are cleared once, and counting starts again.
        for (Entry& entry : m_dense)
            entry = Entry{};
        m_generation = 1;
    }
}

// Small ids go to the array, ids far ahead of the number of records to the map, so that one stray
// large id cannot force a huge array. Id 5000 goes to the map at first, since 2 * 1 + 4096 is
// 4098; once m_set reaches 453 the limit is 5002 and the array may grow to hold it.
void RecordTable::set_slow(std::uint32_t id, void* object, RecordKind kind)
{
    ++m_set;
    if (id >= m_dense.size() && id < 2 * m_set + 4096) {
        // Grown a little past the id only: writers hand ids out in turn, so each entry
        // is made about once, shortly before its record comes, in room that doubles.
        if (m_dense.capacity() == 0)
            if (SpareRecords* spare = spare_records()) {
                // The swap comes before the new generation is chosen: should the number wrap,
                // start_generation_after must clear the entries just taken over. The larger of the
                // two generations is used so that neither the old owner's stamps nor this table's
                // match the new one.
                m_dense.swap(spare->entries);
                start_generation_after(std::max(spare->generation, m_generation));
            }
        const std::size_t want = std::size_t(id) + 1;
        // Doubling keeps the cost of moving entries low when ids rise one by one.
        if (want > m_dense.capacity())
            m_dense.reserve(std::max<std::size_t>(want, m_dense.capacity() * 2));
        // The size goes up by at least 256 entries where the capacity allows, and never beyond it,
        // so this resize does not allocate. It does not shrink an array taken from the spare
        // either, since both bounds are at least the present size.
        m_dense.resize(std::min(m_dense.capacity(), std::max<std::size_t>(want, m_dense.size() + 256)));
    }
    if (id < m_dense.size()) {
        m_dense[id] = Entry{object, kind, m_generation};
        // The id may have been put in the map before the array grew over it; the old entry must
        // go, or two would exist for one id.
        if (!m_sparse.empty())
            m_sparse.erase(id);
        return;
    }
    m_sparse[id] = Entry{object, kind, m_generation};
}

void RecordTable::erase(std::uint32_t id)
{
    if (id < m_dense.size())
        m_dense[id] = Entry{};
    if (!m_sparse.empty())
        m_sparse.erase(id);
}

// The array keeps its size and entries for the next use and is emptied by the generation alone;
// the map has to be cleared for real.
void RecordTable::clear()
{
    start_generation_after(m_generation);
    m_sparse.clear();
    m_set = 0;
}

void BasicRegistry::clear_objects()
{
    m_read_objects.clear();
    m_written.clear();
    // Ids 0 and 1 are never handed out: 0 stands for a null object and 1 for an unshared record.
    m_next_id = 2;
}

// The recent names, the type indexes and the index of the count's name are all copies of numbers
// from m_factory_indexes. They must be dropped together with it, or a writer would put out an
// index for a name that the stream has not carried since.
void BasicRegistry::clear_factories()
{
    m_factories_read.clear();
    m_factory_indexes.clear();
    for (RecentName& recent : m_recent_names)
        recent = RecentName{};
    for (TypeIndex& known : m_type_indexes)
        known = TypeIndex{};
    m_type_last = 0;
    m_count_name_index = 0;
}

void Registry::write_shared(OStream& out, const Object* object, std::shared_ptr<Object> (*keep)(const void*),
                            const void* holder)
{
    // The holder is turned into a shared_ptr only the first time an object is met in the stream's
    // present tables generation; later writes of it skip that work.
    if (keep_once(object, out.tables_generation()))
        out.boost_registry().keep(keep(holder));
    out.write_object(object);
    detail::write_shared_count_record(out, object);
}

namespace {

// Each word is stored straight into the buffer: words gathered in an array first go
// through the stack, and reading 8 bytes back from two 4-byte stores stalls the store
// buffer on every record.
void put_word(unsigned char* at, std::uint32_t word) { std::memcpy(at, &word, sizeof word); }

// A record's tag, id and reserved word.
void put_record_header(unsigned char* at, std::uint32_t id)
{
    put_word(at, BasicRegistry::tag_current);
    put_word(at + 4, id);
    put_word(at + 8, 0);
}

} // namespace

void Registry::write_null_holder(OStream& out)
{
    out.write_object(nullptr, std::string_view());
    detail::write_count_record(out, nullptr);
}

void BasicRegistry::write_null_holder(OStream& out)
{
    // What write_object and write_count_record write for no object: two headers of id 0,
    // no factory and no payload after either.
    if (unsigned char* room = out.put_room(24)) {
        put_record_header(room, 0);
        put_record_header(room + 12, 0);
        if (detail::trace_on())
            OStream::trace_reference();
        return;
    }
    // The qualified call reaches the general version; without the class name this function would
    // call itself.
    Registry::write_null_holder(out);
}

// Looks through four remembered types by the address of their type_info. A second type_info for
// the same type would only miss here and be found by name.
std::int32_t BasicRegistry::type_index_slow(const std::type_info& type)
{
    for (unsigned i = 0; i < 4; ++i)
        if (m_type_indexes[i].type == &type) {
            m_type_last = i;
            return m_type_indexes[i].index;
        }
    const std::int32_t index = factory_index(OStream::factory_name_of(type));
    // An index of 0 means that the name has not been written yet. It is not remembered, because
    // the type gets a real index as soon as its first record goes out.
    if (index) {
        // The slots are replaced in turn: 0, 1, 2, 3, then 0 again.
        m_type_last = m_type_next++ & 3u;
        m_type_indexes[m_type_last] = TypeIndex{&type, index};
    }
    return index;
}

void BasicRegistry::write_shared(OStream& out, const Object* object, std::shared_ptr<Object> (*keep)(const void*),
                                 const void* holder)
{
    // What keep_once, write_object and write_shared_count_record do, on one entry. Where
    // the buffer has no room at hand, or a name is new to the stream, a record takes the
    // way of those calls.
    Written* written = m_written.try_emplace(object).first;
    if (written->kept != out.tables_generation()) {
        written->kept = out.tables_generation();
        out.boost_registry().keep(keep(holder));
    }
    // An object written before, and its count record with it: two references, one put.
    if (written->payload_written && written->count_written) {
        if (unsigned char* room = out.put_room(24)) {
            put_record_header(room, written->id);
            put_record_header(room + 12, written->count_id);
            if (detail::trace_on())
                OStream::trace_reference();
            return;
        }
    }
    // Writing the payload may write further objects into m_written and so move its entries. The
    // layout value taken here tells afterwards whether the pointer still holds.
    const std::size_t layout = m_written.layout();
    if (written->payload_written) {
        if (unsigned char* room = out.put_room(12)) {
            if (written->id == 0)
                written->id = take_id();
            put_record_header(room, written->id);
            if (detail::trace_on())
                OStream::trace_reference();
        } else {
            out.write_object(object);
        }
    } else {
        const std::type_info& type = typeid(*object);
        // The 16 bytes are the header and one index word, as Registry2 writes a known factory.
        // Registry1 puts a zero word before the index, so that form needs the general way, which
        // an index of 0 selects.
        const std::int32_t index = m_index_alone ? type_index(type) : 0;
        if (unsigned char* room = index ? out.put_room(16) : nullptr) {
            if (written->id == 0)
                written->id = take_id();
            put_record_header(room, written->id);
            std::memcpy(room + 12, &index, 4);
            // Set before the payload is written, so that an object which refers back to itself,
            // directly or through others, is met as already written and gets a reference instead
            // of being written without end.
            written->payload_written = true;
            out.write_payload(object, detail::trace_on() ? std::string_view(OStream::factory_name_of(type))
                                                         : std::string_view());
        } else {
            out.write_object(object);
        }
    }

    // The count record. The object's payload may have added entries and moved this one.
    if (m_written.layout() != layout)
        written = m_written.find(object);
    if (written) {
        if (written->count_written) {
            if (unsigned char* room = out.put_room(12)) {
                put_record_header(room, written->count_id);
                return;
            }
        } else if (m_index_alone) {
            // The count's factory goes by the name "long". Its index stays 0 until a first count
            // record has carried the name through the general way, and is looked up again each
            // time until then.
            if (!m_count_name_index)
                m_count_name_index = factory_index("long");
            // Twenty-four bytes: 12 for the header, then the factory index, the size and the count
            // at 4 each.
            if (unsigned char* room = m_count_name_index ? out.put_room(24) : nullptr) {
                if (written->count_id == 0)
                    written->count_id = take_id();
                put_record_header(room, written->count_id);
                put_word(room + 12, static_cast<std::uint32_t>(m_count_name_index));
                put_word(room + 16, 4); // the size
                put_word(room + 20, 0); // the count
                written->count_written = true;
                return;
            }
        }
    }
    detail::write_shared_count_record(out, object);
}

// True means that the caller must write the payload next. False covers a null object, an object
// already written and a failed stream alike, so a caller that needs to tell them apart has to ask
// out.fail().
bool BasicRegistry::write_header(OStream& out, const void* object, std::string_view factory_name, bool unshared)
{
    out.write_pod(tag_current);
    std::uint32_t id = 0;
    Written* written = nullptr;
    if (unshared) {
        id = 1;
    } else if (object) {
        written = m_written.try_emplace(object).first;
        // The entry may exist without an id, since keep_once also creates entries.
        if (written->id == 0)
            written->id = take_id();
        id = written->id;
    }
    out.write_pod(id);
    if (out.fail())
        return false;
    out.write_pod(std::uint32_t(0));
    if (out.fail())
        return false;
    if (!unshared && (!object || written->payload_written))
        return false;
    if (!write_factory(out, factory_name))
        return false;
    // Marked only after the factory reference went out, but before the caller writes the payload,
    // so references from inside the payload find the object as written.
    if (written)
        written->payload_written = true;
    return true;
}

bool BasicRegistry::read_tag_and_id(IStream& in, std::uint32_t& id)
{
    // This writer's tag, the id and the reserved word, all in the buffer's area: taken
    // at once.
    if (StreamBufEx* buffer = in.named_buffer(); buffer && in.good()) {
        // Peeking takes nothing, so when the bytes are too few or the tag differs, the general way
        // below still starts at the record's first byte.
        if (const char* bytes = buffer->peek_bytes(12)) {
            std::uint32_t word = 0;
            std::memcpy(&word, bytes, 4);
            if (word == tag_current) {
                std::memcpy(&id, bytes + 4, 4);
                buffer->skip_peeked(12);
                return true;
            }
        }
    }
    std::uint32_t tag = 0;
    if (!in.read_pod(tag))
        return false;
    if (tag != tag_untagged && tag != tag_current && tag != tag_other) {
        // An older writer's record without a tag: the word was the id.
        if (in.buffer() && !in.fail()) {
            // The word has to be read again as an id, so the position goes back over its 4 bytes,
            // say from 104 to 100. If that is not possible the stream is failed, since reading on
            // would take the following word for the id.
            std::int64_t here = in.tellg();
            if (here < 4 || in.seekg(here - 4) < 0) {
                in.setstate(Stream::failbit);
                return false;
            }
        }
        tag = tag_untagged;
    }
    id = 0;
    if (!in.read_pod(id))
        return false;
    // Only the current tag is followed by a reserved word; reading one for the other forms would
    // eat into the factory reference.
    if (tag == tag_current) {
        std::uint32_t reserved = 0;
        if (!in.read_pod(reserved))
            return false;
    }
    return true;
}

// True means a new record whose payload follows and has to be read. False means a null record, a
// reference whose object is in result, or a failure, which in.fail() tells apart. With true the
// factory can still be null, when the caller gave none and the stream's name is not known here.
bool BasicRegistry::read_header(IStream& in, void*& result, AbstractFactory*& factory, std::uint32_t& id,
                                RecordKind kind)
{
    result = nullptr;
    id = 0;
    std::uint32_t record_id = 0;
    if (!read_tag_and_id(in, record_id) || record_id == 0)
        return false;
    id = record_id;
    if (record_id != 1) {
        if (const RecordTable::Entry* entry = m_read_objects.find(record_id)) {
            // The table holds bare pointers, so the kind is the only guard against using an object
            // as a different type. An entry with a null object passes for any kind and gives a
            // null result.
            if (entry->object && entry->kind != kind) {
                log_error().entry() << "Record " << record_id << " refers to a record of another kind." << std::endl;
                TextualErrorInfo info("Record refers to a record of another kind.");
                in.setstate(Stream::failbit, &info);
                return false;
            }
            result = entry->object;
            return false;
        }
    }
    // The reference is read even when the caller brings its own factory: its bytes must be
    // consumed, and a name in it must take its number in m_factories_read. Only the complaint
    // about an unknown name is left out then.
    AbstractFactory* named = read_factory(in, factory == nullptr);
    if (in.fail())
        return false;
    if (!factory)
        factory = named;
    return true;
}

// True for any record that is not null, known or new; false for a null record or a failed read. A
// new id is not registered here.
bool BasicRegistry::skip_header(IStream& in)
{
    std::uint32_t record_id = 0;
    if (!read_tag_and_id(in, record_id) || record_id == 0)
        return false;
    if (record_id != 1 && m_read_objects.find(record_id))
        return true;
    read_factory(in, false);
    return !in.fail();
}

// The count has an id of its own, apart from the object's, and its own written mark. True again
// asks the caller for the payload.
bool BasicRegistry::write_count_header(OStream& out, const void* object, std::string_view type_name)
{
    // As write_header for a shared record keyed by the byte after the object's start,
    // in the object's own entry.
    out.write_pod(tag_current);
    Written& written = *m_written.try_emplace(object).first;
    if (written.count_id == 0)
        written.count_id = take_id();
    out.write_pod(written.count_id);
    if (out.fail())
        return false;
    out.write_pod(std::uint32_t(0));
    if (out.fail() || written.count_written)
        return false;
    if (!write_factory(out, type_name))
        return false;
    written.count_written = true;
    return true;
}

bool BasicRegistry::keep_once(const void* object, std::uint16_t tables_generation)
{
    Written& written = *m_written.try_emplace(object).first;
    if (written.kept == tables_generation)
        return false;
    written.kept = tables_generation;
    return true;
}

void BasicRegistry::register_object(void* object, std::uint32_t id, RecordKind kind)
{
    // All unshared records carry id 1. Registering one would make the next look like a reference
    // to it.
    if (id == 1)
        return;
    m_read_objects.set(id, object, kind);
}

void BasicRegistry::unregister_object(std::uint32_t id)
{
    if (id == 1)
        return;
    m_read_objects.erase(id);
}

// Answers 0 for a name not yet written to this stream. Two recent names are tried before the map;
// the test of recent.index keeps an unused slot from matching an empty name.
std::int32_t BasicRegistry::factory_index(std::string_view name) const
{
    for (const RecentName& recent : m_recent_names)
        if (recent.index && recent.name == name)
            return recent.index;
    auto it = m_factory_indexes.find(name);
    if (it == m_factory_indexes.end())
        return 0;
    RecentName& slot = m_recent_names[m_recent_next++ & 1u];
    slot.name.assign(name);
    slot.index = it->second;
    return it->second;
}

// Numbers run from 1 in order of first writing, as the reader's m_factories_read fills, and leave
// 0 to mean unknown. The size is taken before the insertion, so the first name gets 1 and the
// second 2.
void BasicRegistry::add_factory_index(std::string_view name)
{
    m_factory_indexes.emplace(std::string(name), static_cast<std::int32_t>(m_factory_indexes.size() + 1));
}

// Index 1 is the first name read. With two names read, 0, 3 or a negative index fails the stream.
// A null answer without a failure means that the name was read but no factory was found for it.
AbstractFactory* BasicRegistry::factory_by_index(IStream& in, std::int32_t index)
{
    if (index >= 1 && static_cast<std::size_t>(index) <= m_factories_read.size())
        return m_factories_read[static_cast<std::size_t>(index) - 1];
    log_error().entry() << "Invalid factory id (" << index << ") while loading object. There are "
                        << m_factories_read.size() << " factories loaded at the time." << std::endl;
    InvalidFactoryIdError info(index, m_factories_read.size());
    in.setstate(Stream::failbit, &info);
    return nullptr;
}

AbstractFactory* BasicRegistry::read_factory_name(IStream& in, std::uint32_t length, bool required)
{
    // Checked before the string is made, so a damaged length cannot ask for a huge allocation.
    if (length < 1 || length > max_factory_name) {
        log_error().entry() << "Invalid factory name length (" << length << ")." << std::endl;
        InvalidFactoryNameLengthError info(length);
        in.setstate(Stream::failbit, &info);
        return nullptr;
    }
    std::string name(length, '\0');
    if (!in.read(name.data(), length)) {
        log_error().entry() << "Reading factory name failed." << std::endl;
        return nullptr;
    }
    AbstractFactory* factory = find_factory(name);
    // A name without a factory is stored as null all the same: leaving it out would shift the
    // number of every later name against the writer's.
    m_factories_read.push_back(factory);
    if (!factory && required)
        log_warning().entry() << "`" << name << "' factory not found." << std::endl;
    return factory;
}

// ---- Registry2: the form of streams with a header -----------------------------------------

bool Registry2::write_factory(OStream& out, std::string_view name)
{
    if (std::int32_t index = factory_index(name)) {
        out.write_pod(index);
        if (out.fail()) {
            log_error().entry() << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    if (name.empty())
        raise(SourceLocation{"src\\korvo\\Registry2", 45, "korvo::io::Registry2::write_factory"},
              Exception("Invalid attempt to store empty factory name."));
    out.write_pod(std::int32_t(0));
    out.write_string(name);
    if (out.fail()) {
        log_error().entry() << "Failed to write factory name." << std::endl;
        return false;
    }
    // Numbered only after the name has gone out whole, so a failed write leaves no index for a
    // name the reader never got.
    add_factory_index(name);
    return true;
}

bool Registry2::read_header(IStream& in, void*& result, AbstractFactory*& factory, std::uint32_t& id,
                            RecordKind kind)
{
    // Nothing is taken unless the header is one of these whole: anything else (another
    // tag, an unshared or null record, a record of another kind, a factory by name or a
    // bad index, a header cut short) goes the general way from its first byte.
    StreamBufEx* buffer = in.named_buffer();
    const char* bytes = buffer && in.good() ? buffer->peek_bytes(12) : nullptr;
    if (bytes) {
        std::uint32_t word = 0;
        std::uint32_t record_id = 0;
        std::memcpy(&word, bytes, 4);
        std::memcpy(&record_id, bytes + 4, 4);
        if (word == tag_current && record_id > 1) {
            // A known id needs no factory, so its record ends after 12 bytes; only a new one needs
            // the 4 bytes more that are peeked below.
            if (const RecordTable::Entry* entry = m_read_objects.find(record_id)) {
                if (!entry->object || entry->kind == kind) {
                    buffer->skip_peeked(12);
                    result = entry->object;
                    id = record_id;
                    return false;
                }
            } else if (buffer->peek_bytes(16)) {
                std::int32_t index = 0;
                // This still reads through the pointer of the first peek, so asking for 16 bytes
                // must not move the buffer's area.
                std::memcpy(&index, bytes + 12, 4);
                if (index >= 1 && static_cast<std::size_t>(index) <= m_factories_read.size()) {
                    buffer->skip_peeked(16);
                    result = nullptr;
                    id = record_id;
                    if (!factory)
                        factory = m_factories_read[static_cast<std::size_t>(index) - 1];
                    return true;
                }
            }
        }
    }
    return BasicRegistry::read_header(in, result, factory, id, kind);
}

// Answers the new record's id, or 0 with nothing taken; 0 is free for this because ids below 2 are
// refused. The five words are skipped and the payload is left next in the buffer, known to be
// there whole. Neither the id nor the factory is recorded, so registering the object is up to the
// caller.
std::uint32_t Registry2::take_new_plain_header(IStream& in, std::uint32_t size)
{
    // As read_header's way for a new record, and read_pod_object's size word after it.
    StreamBufEx* buffer = in.named_buffer();
    const char* bytes = buffer && in.good() ? buffer->peek_bytes(20 + std::size_t(size)) : nullptr;
    if (!bytes)
        return 0;
    std::uint32_t words[5];
    std::memcpy(words, bytes, sizeof words);
    const std::uint32_t index = words[3];
    // The index is compared unsigned, so a negative one becomes a very large number and is refused
    // by the same upper bound; 0, a factory given by name, goes the general way.
    if (words[0] != tag_current || words[1] < 2 || words[4] != size || index < 1 || index > m_factories_read.size() ||
        m_read_objects.find(words[1]))
        return 0;
    buffer->skip_peeked(20);
    return words[1];
}

// A first word of 0 announces a length and a name; any other is an index. So 0, 4 and four
// characters bring a new name, and a later 2 means the second name read.
AbstractFactory* Registry2::read_factory(IStream& in, bool required)
{
    std::int32_t x = 0;
    if (!in.read_pod(x))
        return nullptr;
    if (x != 0)
        return factory_by_index(in, x);
    std::uint32_t length = 0;
    if (!in.read_pod(length)) {
        log_error().entry() << "Failed to read factory name length." << std::endl;
        return nullptr;
    }
    return read_factory_name(in, length, required);
}

// ---- Registry1: the legacy form ---------------------------------------------------------------

bool Registry1::write_factory(OStream& out, std::string_view name)
{
    // The reverse of Registry2's order: a known factory is a zero word and then its index, while a
    // new name goes out with no word before it.
    if (std::int32_t index = factory_index(name)) {
        out.write_pod(std::int32_t(0));
        if (out.good())
            out.write_pod(index);
        if (out.fail()) {
            log_error().entry() << "Failed to write factory id." << std::endl;
            return false;
        }
        return true;
    }
    // The reader tells the two cases apart by whether the first word is 0, so a name of length 0
    // would be taken for an index.
    if (name.empty())
        raise(SourceLocation{"src\\korvo\\Registry1", 43, "korvo::io::Registry1::write_factory"},
              Failure("Invalid attempt to store empty factory name."));
    out.write_string(name);
    if (out.fail()) {
        log_error().entry() << "Failed to write factory name." << std::endl;
        return false;
    }
    add_factory_index(name);
    return true;
}

AbstractFactory* Registry1::read_factory(IStream& in, bool required)
{
    std::int32_t x = 0;
    if (!in.read_pod(x))
        return nullptr;
    // Here the first word is itself the name's length: 4 is followed by four characters, while 0
    // and then 2 means the second name read. A negative word turns into a length above two
    // billion, for read_factory_name to check.
    if (x != 0)
        return read_factory_name(in, static_cast<std::uint32_t>(x), required);
    std::int32_t index = 0;
    if (!in.read_pod(index)) {
        log_error().entry() << "Failed to read factory id." << std::endl;
        return nullptr;
    }
    return factory_by_index(in, index);
}

} // namespace korvo::io
