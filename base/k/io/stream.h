#pragma once
// Binary object streams: plain values, strings, sequences and object records over a
// byte stream buffer (a file or a memory buffer).
//
//   korvo::io::OFStream out;
//   out.open("save.dat");                 // writes the "korvo::io::Stream" header
//   out << std::int32_t(3) << name;       // plain values and strings
//   out.write_object(obj);                // an object record, factory named by type
//   korvo::io::IFStream in("save.dat");
//   in >> count >> name;
//   if (in.fail()) ...                    // failures are state bits; no throw by default
//
// Format: docs/formats/object-stream.md.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "k/exception.h"
#include "k/factory.h"
#include "k/io/object.h"
#include "k/io/stream_buf.h"

namespace korvo::io {

class Registry;
class Registry1;

// The object-record trace ("<object tag=...>", "<reference/>", "</object>") goes to a log
// stream of its own that has no file, so it costs nothing, until a file is given here
// (an empty path switches it off again). Its lines still pass the "korvo.io" levels.
void set_stream_trace_file(const std::string& path);

namespace stream {
class BoostRegistry;
class KeepAliveSet;
class HolderKeepAliveSet;
} // namespace stream

class Stream {
public:
    enum State : std::uint32_t { goodbit = 0, badbit = 1, eofbit = 2, failbit = 4, incompletebit = 8 };
    enum Flags : std::uint32_t { flag_unused = 1, sized_objects = 2, no_header = 4 };
    static constexpr const char signature[] = "korvo::io::Stream";
    static constexpr std::size_t signature_length = 17;

    virtual std::string description() const { return {}; }
    virtual ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Attaches a buffer and a registry (neither owned) and starts afresh.
    void init(std::streambuf* buffer, Registry* registry = nullptr);
    std::streambuf* set_buffer(std::streambuf* buffer); // answers the previous one
    std::streambuf* buffer() const { return m_buffer; }
    StreamBufEx* named_buffer() const { return m_named_buffer; }
    Registry* registry() const { return m_registry; }
    void set_registry(Registry* registry);
    // Makes an owned Registry2 when there is none.
    Registry& ensure_registry() { return m_registry ? *m_registry : make_registry(); }
    // Forgets every object and factory identity (the three shared tables included).
    void reset();

    std::uint32_t state() const { return m_state; }
    bool good() const { return (m_state & ~std::uint32_t(incompletebit)) == 0; }
    bool fail() const { return (m_state & failbit) != 0; }
    bool bad() const { return (m_state & badbit) != 0; }
    bool eof() const { return (m_state & eofbit) != 0; }
    bool incomplete() const { return (m_state & incompletebit) != 0; }
    explicit operator bool() const { return !fail(); }
    // state := bits (plus bad without a buffer); throws for bits in the exception mask.
    void clear(std::uint32_t bits = goodbit);
    // Adds bits; throws korvo::io::Failure (with info) when they meet the exception mask.
    void setstate(std::uint32_t bits, ErrorInfo* info = nullptr);
    std::uint32_t exceptions() const { return m_exceptions; }
    void exceptions(std::uint32_t mask);

    std::uint32_t flags() const { return m_flags; }
    void set_flags(std::uint32_t flags) { m_flags = flags; }
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    // Raw bytes through the buffer; a short transfer sets eof and fail.
    bool read(void* data, std::size_t n);
    bool write(const void* data, std::size_t n);
    std::int64_t tellg()
    {
        // A memory buffer's read position is its offset.
        if (m_named_buffer && !fail() && m_named_buffer->in_memory())
            return static_cast<std::int64_t>(m_named_buffer->get_offset());
        return tellg_slow();
    }
    std::int64_t tellp();
    std::int64_t seekg(std::int64_t position);
    std::int64_t seekp(std::int64_t position);
    // The bytes left to read, or -1 when the buffer cannot tell.
    std::int64_t remaining();
    // Moves the read position back n bytes, to read again a word that turned out not to
    // be a version word or marker; nothing happens without a buffer or on a bad stream.
    void step_back(std::size_t n);
    // Checks a count read from the stream against the bytes that remain (each element
    // takes at least min_bytes); a count that cannot fit fails the stream, logged, so
    // that nothing is allocated for it.
    bool check_count(std::int64_t count, std::size_t min_bytes = 1)
    {
        // The bytes in the buffer's area are bytes left, so a count they hold passes
        // without asking the buffer.
        if (count >= 0 && m_named_buffer &&
            static_cast<std::uint64_t>(count) <= m_named_buffer->get_area_left() / (min_bytes ? min_bytes : 1))
            return true;
        return check_count_slow(count, min_bytes);
    }

    stream::BoostRegistry& boost_registry() { return m_boost_registry ? *m_boost_registry : make_boost_registry(); }
    // Counts the lives of the shared tables (never 0): a registry that outlives them
    // tells by it which objects the present tables already keep.
    std::uint16_t tables_generation() const { return m_tables_generation; }
    stream::KeepAliveSet& keep_alive_set();
    stream::HolderKeepAliveSet& holder_keep_alive_set()
    {
        return m_holder_keep_alive ? *m_holder_keep_alive : make_holder_keep_alive_set();
    }
    // The same, or none while no holder has been read (nothing is made).
    stream::HolderKeepAliveSet* holder_keep_alive_set_if_made() const { return m_holder_keep_alive.get(); }

    [[noreturn]] void throw_failure_(ErrorInfo* info);

private:
    bool check_count_slow(std::int64_t count, std::size_t min_bytes);
    std::int64_t tellg_slow();
    stream::BoostRegistry& make_boost_registry();
    stream::HolderKeepAliveSet& make_holder_keep_alive_set();
    Registry& make_registry();

public:

protected:
    explicit Stream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    void delete_tables();
    void release_owned_registry();
    // State and mask changes that never throw.
    void set_state_quietly(std::uint32_t state) { m_state = state; }
    void set_exceptions_quietly(std::uint32_t mask) { m_exceptions = mask; }

private:
    std::string m_name;
    std::streambuf* m_buffer = nullptr;
    StreamBufEx* m_named_buffer = nullptr;
    Registry* m_registry = nullptr;
    bool m_owns_registry = false;
    std::uint32_t m_state = badbit;
    std::uint32_t m_exceptions = 0;
    std::uint32_t m_flags = sized_objects;
    std::uint16_t m_tables_generation = 1;
    std::unique_ptr<stream::BoostRegistry> m_boost_registry;
    std::unique_ptr<stream::KeepAliveSet> m_keep_alive;
    std::unique_ptr<stream::HolderKeepAliveSet> m_holder_keep_alive;
};

class OStream : public virtual Stream {
public:
    explicit OStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);

    template <class T>
    void write_pod(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        write_pod_bytes(&value, sizeof(T));
    }
    void write_byte(std::uint8_t value) { write_pod_bytes(&value, 1); }
    // Its int32 length, then its bytes.
    void write_string(const char* text, std::size_t n)
    {
        // Length and bytes in one go when the buffer's area holds both.
        if (n <= max_text_in_place)
            if (unsigned char* room = put_room(4 + n)) {
                const auto length = static_cast<std::int32_t>(n);
                std::memcpy(room, &length, 4);
                if (n)
                    std::memcpy(room + 4, text, n);
                return;
            }
        write_string_slow(text, n);
    }
    void write_string(std::string_view text) { write_string(text.data(), text.size()); }
    void write_header();
    std::int64_t header_length() const { return m_header_length; }

    // One object record. A shared object (unshared false) is written in full once per
    // stream and as a 12-byte reference afterwards; none is the null record.
    void write_object(const Object* object, std::string_view factory_name, bool unshared = false);
    // The same, the factory named by the object's dynamic type.
    void write_object(const Object* object);
    void write_unshared_object(const Object* object);
    // Plain memory as a shared record (the count blocks of counted holders).
    void write_pod_object(const void* data, std::size_t size, std::string_view type_name, bool unshared = false);
    // The count record of a shared object: a plain-data record keyed by the byte after
    // the object's start, found in the object's own entry.
    void write_count_record_of(const Object* object, const void* data, std::size_t size, std::string_view type_name);
    // Whether a shared object about to be written is new to the stream's tables, which
    // then keep it alive (see BoostRegistry).
    bool keep_once(const Object* object);

    // Room for the next n bytes of a good stream right in its buffer, counted as written:
    // the caller fills all n, which saves building a record elsewhere and copying it.
    // None when the buffer has not that much room at hand (then write the bytes).
    unsigned char* put_room(std::size_t n)
    {
        if (!good() || !named_buffer())
            return nullptr;
        return reinterpret_cast<unsigned char*>(named_buffer()->take_put_room(n));
    }

private:
    friend class BasicRegistry;
    static constexpr std::size_t max_text_in_place = std::size_t(1) << 20;

    void write_pod_bytes(const void* data, std::size_t n)
    {
        if (good() && named_buffer() && named_buffer()->put_bytes(data, n))
            return;
        write_pod_bytes_slow(data, n);
    }
    void write_pod_bytes_slow(const void* data, std::size_t n);
    void write_string_slow(const char* text, std::size_t n);
    // What follows a record's header: its length (where lengths are stored) and the
    // object's own blocks.
    void write_payload(const Object* object, std::string_view factory_name);
    // The trace line of a record written as a reference.
    static void trace_reference();
    // The factory name of an object's dynamic type.
    static const std::string& factory_name_of(const std::type_info& type);
    std::int64_t m_header_length = 0;
};

class IStream : public virtual Stream {
public:
    explicit IStream(std::streambuf* buffer = nullptr, Registry* registry = nullptr);
    ~IStream() override;

    template <class T>
    bool read_pod(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        return read_pod_bytes(&value, sizeof(T));
    }
    bool read_byte(std::uint8_t& value) { return read_pod_bytes(&value, 1); }
    // A length of 0xFFFFFFFF reads as empty; a length beyond the bytes left fails.
    bool read_string(std::string& text);
    // Appends the next n bytes to text, grown as they arrive, so that a damaged length on
    // a buffer that cannot tell its size never allocates more than the data really there.
    // The caller checks n against the bytes left first; a failed read keeps what came.
    bool append_text_bytes(std::string& text, std::size_t n);
    // The same text seen in place, when the stream is good and the buffer's area holds its
    // length and all its bytes: they are taken and the view points into the buffer (valid
    // until the next read). Else nothing is taken and the answer is false: read_string
    // then reads it as usual.
    bool read_string_in_place(std::string_view& text)
    {
        StreamBufEx* buffer = named_buffer();
        if (!buffer || !good())
            return false;
        const std::size_t area = buffer->get_area_left();
        const char* bytes = buffer->peek_bytes(4);
        if (!bytes)
            return false;
        std::uint32_t length = 0;
        std::memcpy(&length, bytes, 4);
        if (length == 0xFFFFFFFFu)
            length = 0;
        else if (length > area - 4)
            return false;
        text = std::string_view(bytes + 4, length);
        buffer->skip_peeked(4 + std::size_t(length));
        return true;
    }
    // The next n bytes seen in place, when the stream is good and the buffer's area holds
    // them: they are taken and the answer points into the buffer (valid until the next
    // read). Else nothing is taken and the answer is none: read them with read().
    const unsigned char* read_in_place(std::size_t n)
    {
        StreamBufEx* buffer = named_buffer();
        if (!buffer || !good())
            return nullptr;
        const char* bytes = buffer->peek_bytes(n);
        if (bytes)
            buffer->skip_peeked(n);
        return reinterpret_cast<const unsigned char*>(bytes);
    }
    void read_header();
    std::int64_t header_length() const { return m_header_length; }

    // An object record: none for the null record, the object read earlier for a
    // reference, else a new object from the caller's factory or the one the record
    // names. An object whose factory is unknown is skipped (the stream keeps going
    // with incomplete set) and reads as none. The caller owns unshared objects.
    Object* read_object(AbstractFactory* factory = nullptr);
    // The same; created tells whether the object was made by this read (else it is
    // none or an object read earlier).
    Object* read_object(AbstractFactory* factory, bool& created);
    // The same for a shared holder, which owns what it makes through a shared pointer: an
    // object this read made inside its shared pointer's block comes with that pointer in
    // made, and that pointer alone owns it (else made is left none and the caller owns a
    // new object as above).
    Object* read_object(AbstractFactory* factory, bool& created, std::shared_ptr<Object>& made)
    {
        return read_object(factory, created, &made);
    }
    Object* read_object_or_skip() { return read_object(nullptr); }
    void* read_pod_object(AbstractFactory* factory = nullptr);
    bool skip_object();
    // Whether the object's own record is being read: a holder inside that record that
    // took it strongly would make the object own itself. Inline: every reference asks.
    bool being_read(const Object* object) const
    {
        // Innermost first: a back reference is most often to the record just opened.
        for (auto it = m_being_read.rbegin(); it != m_being_read.rend(); ++it)
            if (it->object == object)
                return true;
        return false;
    }
    // The shared pointer an object whose record is being read was made in (see
    // read_object), or none: a holder inside that record that takes the object must
    // share it, not make a second owner.
    const std::shared_ptr<Object>* shared_made_while_read(const Object* object) const
    {
        for (auto it = m_being_read.rbegin(); it != m_being_read.rend(); ++it)
            if (it->object == object)
                return it->made && *it->made ? it->made : nullptr;
        return nullptr;
    }
    // Told by a holder read inside an object's own records that may take that object (a
    // weak one: strong ones are refused). A new object is in none of the stream's tables
    // until a holder takes it, so unless one was told of while its record was read, the
    // object is still the caller's, without a lookup.
    void note_taken_while_read() { ++m_taken_while_read; }
    // Object records nested deeper than this fail the stream (the reader recurses).
    static constexpr std::size_t max_object_nesting = 1024;

private:
    // Whether a holder read from this stream owns the object.
    bool held_by_stream(const Object* object);
    Object* read_object(AbstractFactory* factory, bool& created, std::shared_ptr<Object>* made);
    bool read_pod_bytes(void* data, std::size_t n)
    {
        if (good() && named_buffer() && named_buffer()->get_bytes(data, n))
            return true;
        return read_pod_bytes_slow(data, n);
    }
    bool read_pod_bytes_slow(void* data, std::size_t n);
    std::unique_ptr<Registry1> m_legacy_registry;
    std::int64_t m_header_length = 0;
    struct BeingRead {
        const Object* object;
        const std::shared_ptr<Object>* made; // the shared pointer it was made in, or none
    };
    std::vector<BeingRead> m_being_read; // innermost last
    std::uint32_t m_taken_while_read = 0;    // see note_taken_while_read
};

// A stream over a memory buffer it owns: write, then read what was written.
class MemStream : public OStream, public IStream {
public:
    MemStream();
    explicit MemStream(const std::string& bytes);
    // Reads the bytes without a copy of them (MemBuf's taking constructor).
    explicit MemStream(std::string&& bytes);
    // Starts with a copy of the bytes: a record that lies in another buffer is read
    // back without a string made of it first.
    MemStream(const void* data, std::size_t size);
    using OStream::header_length; // of the header written; IStream::header_length for the one read
    MemBuf& mem_buf() { return m_buf; }
    std::string str() const { return m_buf.str(); }

private:
    MemBuf m_buf;
};

class IFStream : public IStream {
public:
    IFStream();
    explicit IFStream(const std::string& path, int mode = 0, std::uint32_t mask = 0);
    ~IFStream() override;
    // Always adds in and binary. Reads the header unless the flags have no_header.
    bool open(const std::string& path, int mode = 0, std::uint32_t mask = 0);
    bool close();
    bool is_open() const { return m_file_buf.is_open(); }
    FileBuf& file_buf() { return m_file_buf; }

private:
    FileBuf m_file_buf;
};

class OFStream : public OStream {
public:
    OFStream();
    explicit OFStream(const std::string& path, int mode = 0, std::uint32_t mask = 0);
    ~OFStream() override;
    // Always adds out and binary (and trunc unless app or in is asked for). Writes the
    // header unless the flags have no_header.
    bool open(const std::string& path, int mode = 0, std::uint32_t mask = 0);
    // Creates the missing folders first.
    bool open_creating_dirs(const std::string& path, int mode = 0, std::uint32_t mask = 0);
    // For files that matter: writes into a temporary file beside path; commit() puts
    // it in place when everything was written. Closing or destroying the stream without
    // commit() throws the temporary file away and leaves the old file untouched.
    bool open_replacing(const std::string& path, std::uint32_t mask = 0);
    bool commit();
    bool close();
    bool is_open() const { return m_file_buf.is_open(); }
    FileBuf& file_buf() { return m_file_buf; }

private:
    FileBuf m_file_buf;
    std::string m_target; // set while open_replacing
    std::string m_temp;
};

// Reads a path opened through ArcFormatsManager.
class IArcStream : public IStream {
public:
    IArcStream();
    ~IArcStream() override;
    bool open(const std::string& path, int mode = 0, std::uint32_t mask = 0);

private:
    std::unique_ptr<StreamBufEx> m_arc_buf;
};

// ---- Versioned blocks ----------------------------------------------------------------
// Each class writes its own block opened by its version byte, after its base's block.
inline void write_version(OStream& out, std::uint8_t version) { out.write_byte(version); }
// Throws IOVersionException for a block of a version above the newest one this reader knows.
[[noreturn]] void throw_newer_version(int version, int max_version, const char* block_name);
// Reads the version byte (-1 when the read failed); a version above max throws
// IOVersionException, since the block cannot be understood. Inline: every block of
// every object opens with one, and the call cost more than the byte.
inline int read_version(IStream& in, int max_version, const char* block_name)
{
    std::uint8_t version = 0;
    if (!in.read_byte(version))
        return -1;
    if (version > max_version)
        throw_newer_version(version, max_version, block_name);
    return version;
}
// Passes over the version byte of a block whose versions all hold the same fields.
inline void skip_version(IStream& in)
{
    std::uint8_t version = 0;
    in.read_byte(version);
}

// ---- Counts and sequences ------------------------------------------------------------
// An int32 count; -2 is a marker followed by the real count. Fails the stream (and
// answers false) for a negative count or one the remaining bytes cannot hold.
// Inline: lists are read by the thousand, and a call with its own division by the
// element size cost more than the count; inlined, the size is mostly a constant.
inline bool read_count(IStream& in, std::int32_t& count, std::size_t min_element_bytes = 1)
{
    count = 0;
    std::int32_t value = 0;
    if (!in.read_pod(value))
        return false;
    if (value == -2 && !in.read_pod(value))
        return false;
    if (!in.check_count(value, min_element_bytes))
        return false;
    count = value;
    return true;
}
inline void write_count(OStream& out, std::size_t count) { out.write_pod(static_cast<std::int32_t>(count)); }

template <class T>
struct is_pod_value : std::bool_constant<std::is_arithmetic_v<T> || std::is_enum_v<T>> {};

// Plain values.
template <class T, std::enable_if_t<is_pod_value<T>::value, int> = 0>
OStream& operator<<(OStream& out, const T& value)
{
    out.write_pod(value);
    return out;
}
template <class T, std::enable_if_t<is_pod_value<T>::value, int> = 0>
IStream& operator>>(IStream& in, T& value)
{
    in.read_pod(value);
    return in;
}

// Strings.
inline OStream& operator<<(OStream& out, const std::string& text)
{
    out.write_string(text);
    return out;
}
inline OStream& operator<<(OStream& out, std::string_view text)
{
    out.write_string(text);
    return out;
}
inline OStream& operator<<(OStream& out, const char* text)
{
    out.write_string(text, std::strlen(text));
    return out;
}
inline IStream& operator>>(IStream& in, std::string& text)
{
    in.read_string(text);
    return in;
}
inline bool read_string(IStream& in, std::string& text) { return in.read_string(text); }

// Objects by pointer: shared records named by the dynamic type.
inline OStream& operator<<(OStream& out, const Object* object)
{
    out.write_object(object);
    return out;
}
template <class T, std::enable_if_t<std::is_base_of_v<Object, T>, int> = 0>
IStream& operator>>(IStream& in, T*& object)
{
    Object* read = in.read_object();
    object = dynamic_cast<T*>(read);
    if (read && !object)
        in.setstate(Stream::failbit);
    return in;
}

template <class A, class B>
OStream& operator<<(OStream& out, const std::pair<A, B>& value);
template <class A, class B>
IStream& operator>>(IStream& in, std::pair<A, B>& value);

// Any range: an int32 count, then the elements in order; stops at the first failure.
template <class Range>
void write_sequence(OStream& out, const Range& range)
{
    write_count(out, static_cast<std::size_t>(std::distance(std::begin(range), std::end(range))));
    for (const auto& element : range) {
        if (out.fail())
            break;
        out << element;
    }
}

// Empties the container, reads the count (-2 marker accepted) and appends default-made
// elements read in place, up to the first failure.
template <class Container>
bool read_sequence(IStream& in, Container& container)
{
    container.clear();
    std::int32_t count = 0;
    if (!read_count(in, count))
        return false;
    // Room for the stored count at once, but never more room than the stream has bytes
    // left: a damaged count cannot make it allocate beyond the data really there.
    if constexpr (requires { container.reserve(std::size_t(1)); }) {
        if (count > 1) {
            const std::int64_t left = in.named_buffer() ? in.named_buffer()->remaining() : -1;
            constexpr std::size_t element = sizeof(typename Container::value_type);
            if (left > 0)
                container.reserve(std::min<std::size_t>(std::size_t(count), std::size_t(left) / element));
        }
    }
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        container.emplace_back();
        in >> container.back();
    }
    return !in.fail();
}

template <class T, class A>
OStream& operator<<(OStream& out, const std::vector<T, A>& v)
{
    write_sequence(out, v);
    return out;
}
template <class T, class A>
IStream& operator>>(IStream& in, std::vector<T, A>& v)
{
    read_sequence(in, v);
    return in;
}
template <class T, class A>
OStream& operator<<(OStream& out, const std::list<T, A>& v)
{
    write_sequence(out, v);
    return out;
}
template <class T, class A>
IStream& operator>>(IStream& in, std::list<T, A>& v)
{
    read_sequence(in, v);
    return in;
}
template <class T, class C, class A>
OStream& operator<<(OStream& out, const std::set<T, C, A>& v)
{
    write_sequence(out, v);
    return out;
}
template <class T, class C, class A>
IStream& operator>>(IStream& in, std::set<T, C, A>& v)
{
    v.clear();
    std::int32_t count = 0;
    if (!read_count(in, count))
        return in;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        T value{};
        in >> value;
        if (!in.fail())
            v.insert(std::move(value));
    }
    return in;
}
template <class K, class V, class C, class A>
OStream& operator<<(OStream& out, const std::map<K, V, C, A>& v)
{
    write_count(out, v.size());
    for (const auto& [key, value] : v) {
        if (out.fail())
            break;
        out << key << value;
    }
    return out;
}
template <class K, class V, class C, class A>
IStream& operator>>(IStream& in, std::map<K, V, C, A>& v)
{
    v.clear();
    std::int32_t count = 0;
    if (!read_count(in, count))
        return in;
    for (std::int32_t i = 0; i < count && !in.fail(); ++i) {
        K key{};
        V value{};
        in >> key >> value;
        if (!in.fail())
            v.emplace(std::move(key), std::move(value));
    }
    return in;
}
template <class A, class B>
OStream& operator<<(OStream& out, const std::pair<A, B>& value)
{
    return out << value.first << value.second;
}
template <class A, class B>
IStream& operator>>(IStream& in, std::pair<A, B>& value)
{
    return in >> value.first >> value.second;
}

// Texts of a range: an int32 count, then each text.
template <class Range>
void write_string_range(OStream& out, const Range& range)
{
    write_sequence(out, range);
}
inline bool read_string_vector(IStream& in, std::vector<std::string>& v) { return read_sequence(in, v); }
bool read_string_set(IStream& in, std::set<std::string>& set);
// 8 raw bytes (a pair of int32, for instance).
template <class T>
bool read_pod8(IStream& in, T& value)
{
    static_assert(sizeof(T) == 8, "an 8-byte value");
    return in.read_pod(value);
}

} // namespace korvo::io
