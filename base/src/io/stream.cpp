// The common stream base, plain values, strings and the header.
#include "k/io/stream.h"

#include <unordered_map>

#include "k/io/registry.h"
#include "k/io/shared.h"
#include "io_log.h"

namespace korvo::io {

using detail::log_error;

// Definition outside the class of the constant whose address write_header and read_header hand to
// write and memcmp. Since C++17 the member is inline and this merely repeats it.
constexpr const char Stream::signature[];

Stream::Stream(std::streambuf* buffer, Registry* registry)
{
    // init reads m_registry and the ownership flag before it sets them, so both must already have
    // their initial values from the class.
    init(buffer, registry);
}

Stream::~Stream()
{
    delete_tables();
    release_owned_registry();
}

// Forgets what the stream knows of shared objects but leaves registry, buffer and state alone. The
// accessors make each table again on demand.
void Stream::delete_tables()
{
    // keep_once passes this number to the registry with each object, so objects kept before and
    // after this call carry different numbers. When the counter wraps it goes on at 1, and 0 is
    // skipped.
    if (++m_tables_generation == 0)
        m_tables_generation = 1;
    m_boost_registry.reset();
    m_keep_alive.reset();
    // This set was made over the boost registry, which is already gone here. That works because
    // its destructor releases its own two block lists and does not reach for the table.
    m_holder_keep_alive.reset();
}

// Deletes the registry only if make_registry made it; a caller's registry is just forgotten.
// Either way the stream has none afterwards.
void Stream::release_owned_registry()
{
    if (m_owns_registry)
        delete m_registry;
    m_owns_registry = false;
    m_registry = nullptr;
}

void Stream::init(std::streambuf* buffer, Registry* registry)
{
    delete_tables();
    // Passing the registry already in use keeps it together with its ownership flag. Releasing it
    // first would store a deleted pointer just below.
    if (registry != m_registry)
        release_owned_registry();
    m_registry = registry;
    m_buffer = buffer;
    // Null for a plain streambuf as well as for no buffer; the methods below then take the
    // standard streambuf calls.
    m_named_buffer = dynamic_cast<StreamBufEx*>(buffer);
    // The state is assigned, not set through setstate, so starting without a buffer leaves badbit
    // on but does not throw.
    m_state = buffer ? goodbit : badbit;
    m_exceptions = 0;
    m_flags = sized_objects;
}

// State, tables, registry and flags stay as they are: putting in a buffer does not lift badbit
// until clear is called, and taking it out does not set it. The previous buffer goes back to the
// caller undeleted.
std::streambuf* Stream::set_buffer(std::streambuf* buffer)
{
    std::streambuf* previous = m_buffer;
    m_buffer = buffer;
    m_named_buffer = dynamic_cast<StreamBufEx*>(buffer);
    return previous;
}

void Stream::set_registry(Registry* registry)
{
    // Setting the same registry again must do nothing: going on would delete an owned registry and
    // then store its address.
    if (registry == m_registry)
        return;
    delete_tables();
    release_owned_registry();
    m_registry = registry;
}

Registry& Stream::make_registry()
{
    // Made on first use, under tables that may already hold this stream's shared objects.
    if (!m_registry) {
        m_registry = new Registry2();
        m_owns_registry = true;
    }
    return *m_registry;
}

// Empties the registry rather than dropping it, so a caller's registry stays attached. The state
// bits, flags and position are not touched.
void Stream::reset()
{
    delete_tables();
    if (m_registry)
        m_registry->clear();
}

// Replaces the state instead of adding to it. Without a buffer badbit comes back whatever is
// passed, so clear() can itself throw when the mask holds badbit.
void Stream::clear(std::uint32_t bits)
{
    m_state = bits | (m_buffer ? 0u : std::uint32_t(badbit));
    if (m_state & m_exceptions)
        throw_failure_(nullptr);
}

void Stream::setstate(std::uint32_t bits, ErrorInfo* info)
{
    // Stored before the throw, so a handler finds the bits that caused it.
    m_state |= bits;
    if (m_state & m_exceptions)
        throw_failure_(info);
}

// Takes effect at once: a stream that has already failed throws here if the new mask covers one of
// its bits.
void Stream::exceptions(std::uint32_t mask)
{
    m_exceptions = mask;
    if (m_state & m_exceptions)
        throw_failure_(nullptr);
}

void Stream::throw_failure_(ErrorInfo* info)
{
    std::string context;
    // The context is the buffer's name if it has one that is not empty, else the class of the
    // buffer, else m_name.
    if (m_named_buffer && m_named_buffer->name() && *m_named_buffer->name())
        context = m_named_buffer->name();
    else if (m_buffer)
        context = class_name(typeid(*m_buffer));
    else
        context = m_name;
    if (!info) {
        TextualErrorInfo text("i/o error", context.empty() ? nullptr : context.c_str());
        raise(KORVO_HERE, Failure(text));
    }
    // A context the caller gave wins over the one found above. The info belongs to the caller, so
    // its old context, even a null one, is put back before the raise.
    const char* previous = info->context();
    if (!previous)
        info->set_context(context.c_str());
    Failure failure(*info);
    info->set_context(previous);
    raise(KORVO_HERE, failure);
}

bool Stream::read(void* data, std::size_t n)
{
    if (n == 0)
        return true;
    // A refusal falls through to sgetn for all n bytes, so get_bytes must not have consumed
    // anything when it returns false.
    if (m_named_buffer && m_named_buffer->get_bytes(data, n))
        return true;
    if (!m_buffer) {
        setstate(badbit | eofbit | failbit);
        return false;
    }
    std::streamsize got = m_buffer->sgetn(static_cast<char*>(data), static_cast<std::streamsize>(n));
    // A short read still leaves its bytes in data: if 8 are asked for and 5 arrive, the first 5
    // are overwritten. setstate may throw, so false is returned only when the mask lets it.
    if (got < static_cast<std::streamsize>(n)) {
        setstate(eofbit | failbit);
        return false;
    }
    return true;
}

bool Stream::write(const void* data, std::size_t n)
{
    if (n == 0)
        return true;
    // As in read, a refusal means the whole run goes to sputn, so put_bytes must not have stored a
    // part of it.
    if (m_named_buffer && m_named_buffer->put_bytes(data, n))
        return true;
    if (!m_buffer) {
        setstate(badbit | eofbit | failbit);
        return false;
    }
    std::streamsize put = m_buffer->sputn(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (put < static_cast<std::streamsize>(n)) {
        setstate(eofbit | failbit);
        return false;
    }
    return true;
}

std::int64_t Stream::tellg_slow()
{
    if (!m_buffer || fail())
        return -1;
    // A buffer in memory knows its offset, which spares the virtual seek.
    if (m_named_buffer && m_named_buffer->in_memory())
        return static_cast<std::int64_t>(m_named_buffer->get_offset());
    return std::int64_t(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
}

std::int64_t Stream::tellp()
{
    if (!m_buffer || fail())
        return -1;
    return std::int64_t(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::out));
}

// Reports failure only by returning -1; no state bit is set or cleared, so callers must check the
// result.
std::int64_t Stream::seekg(std::int64_t position)
{
    if (!m_buffer || position < 0)
        return -1;
    return std::int64_t(m_buffer->pubseekpos(position, std::ios_base::in));
}

std::int64_t Stream::seekp(std::int64_t position)
{
    if (!m_buffer || position < 0)
        return -1;
    return std::int64_t(m_buffer->pubseekpos(position, std::ios_base::out));
}

void Stream::step_back(std::size_t n)
{
    if (!m_buffer || bad())
        return;
    std::int64_t here = std::int64_t(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    // A failed tell gives -1, which is below every n, even 0, and so ends in failbit too. From
    // position 10 with n = 4 the stream goes to 6.
    if (here < static_cast<std::int64_t>(n) || seekg(here - static_cast<std::int64_t>(n)) < 0)
        setstate(failbit);
}

// Returns -1 when the number of bytes is unknown, which callers must keep apart from 0, the end of
// the data.
std::int64_t Stream::remaining()
{
    if (m_named_buffer)
        return m_named_buffer->remaining();
    if (!m_buffer)
        return -1;
    std::int64_t here = std::int64_t(m_buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    if (here < 0)
        return -1;
    std::int64_t end = std::int64_t(m_buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in));
    // The position is put back even when the seek to the end failed; end is then -1, below here,
    // and the answer is -1.
    m_buffer->pubseekpos(here, std::ios_base::in);
    return end < here ? -1 : end - here;
}

bool Stream::check_count_slow(std::int64_t count, std::size_t min_bytes)
{
    if (count < 0) {
        log_error().entry() << "Invalid count (" << count << ") in stream." << std::endl;
        TextualErrorInfo info("Invalid count in stream.");
        setstate(failbit, &info);
        return false;
    }
    std::int64_t left = remaining();
    // Dividing the bytes left avoids the overflow that count * min_bytes could have. With 100
    // bytes left and 8 per item, 100 / 8 = 12, so 12 passes and 13 fails. When the size is unknown
    // (-1), any count that is not negative passes.
    if (left >= 0 && count > 0 && static_cast<std::uint64_t>(count) > static_cast<std::uint64_t>(left) / (min_bytes ? min_bytes : 1)) {
        log_error().entry() << "Count (" << count << ") exceeds the " << left << " bytes left in the stream."
                            << std::endl;
        TextualErrorInfo info("Count exceeds the bytes left in the stream.");
        setstate(failbit, &info);
        return false;
    }
    return true;
}

stream::BoostRegistry& Stream::make_boost_registry()
{
    m_boost_registry = std::make_unique<stream::BoostRegistry>();
    // Made at the first record that needs it, so the bytes left are about the stream's.
    if (m_named_buffer)
        m_boost_registry->expect_within(m_named_buffer->remaining());
    return *m_boost_registry;
}

stream::KeepAliveSet& Stream::keep_alive_set()
{
    if (!m_keep_alive)
        m_keep_alive = std::make_unique<stream::KeepAliveSet>();
    return *m_keep_alive;
}

stream::HolderKeepAliveSet& Stream::make_holder_keep_alive_set()
{
    // The set gets the stream's own registry instead of making a private one as its default
    // constructor does, so owners set through it land in the stream's table.
    m_holder_keep_alive = std::make_unique<stream::HolderKeepAliveSet>(boost_registry());
    return *m_holder_keep_alive;
}

// ---- OStream ---------------------------------------------------------------------------

OStream::OStream(std::streambuf* buffer, Registry* registry) : Stream(buffer, registry) {}

bool OStream::keep_once(const Object* object)
{
    return ensure_registry().keep_once(object, tables_generation());
}

void OStream::write_pod_bytes_slow(const void* data, std::size_t n)
{
    if (!good())
        return;
    if (!buffer()) {
        setstate(badbit | failbit);
        return;
    }
    write(data, n);
}

void OStream::write_string_slow(const char* text, std::size_t n)
{
    // The length is written as a signed 32-bit number, and read_string takes 0xFFFFFFFF as an
    // empty string, so longer texts are refused before anything is written.
    if (n > 0x7FFFFFFFu) {
        TextualErrorInfo info("String too long for a stream.");
        setstate(failbit, &info);
        return;
    }
    write_pod(static_cast<std::int32_t>(n));
    if (good())
        write(text, n);
}

void OStream::write_header()
{
    std::int64_t start = tellp();
    // Without a known position the stream cannot promise object lengths. The flag has to go before
    // the flags are written below, since the reader takes it from there.
    if (start < 0)
        set_flags(flags() & ~std::uint32_t(sized_objects));
    if (good())
        write(signature, signature_length);
    write_pod(static_cast<std::int32_t>(flags()));
    std::int64_t end = tellp();
    m_header_length = start >= 0 && end >= 0 ? end - start : 0;
}

// ---- IStream ---------------------------------------------------------------------------

IStream::IStream(std::streambuf* buffer, Registry* registry) : Stream(buffer, registry) {}

IStream::~IStream()
{
    // The legacy registry is a member of this class and dies before ~Stream runs, so the base must
    // let go of it first. A registry set since then is left alone.
    if (m_legacy_registry && registry() == m_legacy_registry.get())
        set_registry(nullptr);
}

bool IStream::read_pod_bytes_slow(void* data, std::size_t n)
{
    // Reading on after the end counts as a failure: a stream with only eofbit set gets failbit
    // here.
    if (!good()) {
        setstate(failbit | (buffer() ? 0u : std::uint32_t(badbit)));
        return false;
    }
    if (!buffer()) {
        setstate(badbit | failbit);
        return false;
    }
    // A short read leaves the target as it was.
    char bytes[16];
    // Larger values are read straight into the target, so a short read can leave them partly
    // overwritten.
    if (n > sizeof bytes)
        return read(data, n);
    if (!read(bytes, n))
        return false;
    std::memcpy(data, bytes, n);
    return true;
}

bool IStream::read_string(std::string& text)
{
    if (std::string_view in_place; read_string_in_place(in_place)) {
        // Appended to the emptied text: the view never lies inside it, and appending
        // skips the checks an assignment makes for that.
        text.clear();
        text.append(in_place.data(), in_place.size());
        return true;
    }
    text.clear();
    std::uint32_t length = 0;
    if (!read_pod(length))
        return false;
    // A length of -1 stands for a string without bytes; it has to be caught before check_count,
    // which would refuse it as too long when the bytes left are known.
    if (length == 0xFFFFFFFFu)
        return true;
    if (!check_count(length, 1))
        return false;
    return append_text_bytes(text, length);
}

// Grows the text by at most 64 KiB ahead of the data, so a wrong length on a stream of unknown
// size fails at the first short piece instead of allocating everything. 150000 bytes come as
// 65536, 65536 and 18928. After a failure the text still has the full size of the last piece.
bool IStream::append_text_bytes(std::string& text, std::size_t n)
{
    constexpr std::size_t chunk = 1 << 16;
    for (std::size_t left = n; left > 0;) {
        const std::size_t part = left < chunk ? left : chunk;
        const std::size_t at = text.size();
        text.resize(at + part);
        if (!read(text.data() + at, part))
            return false;
        left -= part;
    }
    return true;
}

void IStream::read_header()
{
    std::int64_t start = tellg();
    if (start < 0)
        set_flags(flags() & ~std::uint32_t(sized_objects));
    if (m_legacy_registry) {
        // The stream must let go of the legacy registry before it is freed in the next step.
        if (registry() == m_legacy_registry.get())
            set_registry(nullptr);
        m_legacy_registry.reset();
    }
    set_registry(nullptr);

    // The probe runs on a cleared state, as a standard stream clears it, with bad
    // alone in the mask: a stream without a buffer throws here whatever its mask.
    std::uint32_t mask = exceptions();
    set_exceptions_quietly(badbit);
    clear();
    std::uint32_t word = 0;
    bool probed = false;
    if (good())
        probed = buffer()->sgetn(reinterpret_cast<char*>(&word), 4) == 4;
    set_state_quietly(buffer() ? goodbit : badbit);
    set_exceptions_quietly(mask);

    if (probed && std::memcmp(&word, signature, 4) == 0) {
        char rest[signature_length - 4];
        std::streamsize got = buffer()->sgetn(rest, sizeof rest);
        // These bits matter only if the mask makes them throw; otherwise the legacy path below
        // clears them.
        if (got < static_cast<std::streamsize>(sizeof rest))
            setstate(got == 0 ? (eofbit | failbit) : eofbit);
        else if (std::memcmp(rest, signature + 4, sizeof rest) == 0) {
            std::int32_t file_flags = 0;
            read_pod(file_flags);
            if (!fail()) {
                // The file alone decides whether objects have lengths: the reader's own
                // sized_objects is dropped, its other flags stay, and the file's are added without
                // flag_unused.
                set_flags((std::uint32_t(file_flags) & ~std::uint32_t(flag_unused)) |
                          (flags() & ~std::uint32_t(sized_objects)));
                std::int64_t end = tellg();
                m_header_length = start >= 0 && end >= 0 ? end - start : 0;
                return;
            }
        }
    }

    // A legacy stream: no header, factory references of the old form, no lengths.
    clear(buffer() ? goodbit : badbit);
    m_legacy_registry = std::make_unique<Registry1>();
    // set_registry does not take ownership; m_legacy_registry keeps it, which is why the
    // destructor and the next read_header detach it first.
    set_registry(m_legacy_registry.get());
    set_flags(flags() & ~std::uint32_t(sized_objects));
    m_header_length = 0;
    // The probe has consumed bytes that belong to the first object, so a legacy stream must be
    // able to seek back. An unknown start is -1, which seekg refuses.
    if (seekg(start) < 0) {
        TextualErrorInfo info("Failed to open legacy stream.");
        setstate(failbit, &info);
    }
}

bool IStream::skip_object()
{
    std::int32_t length = 0;
    if (!read_pod(length))
        return false;
    const char* problem = nullptr;
    if (!(flags() & sized_objects))
        problem = "Failed to skip object.";
    else if (length == -1)
        problem = "Data length is not available for skipping.";
    else {
        std::int64_t here = tellg();
        std::int64_t left = remaining();
        // The length is checked against the bytes left because some buffers allow a seek past the
        // end. It counts from behind the length itself: at position 104 with length 20 the stream
        // goes to 124.
        if (here < 0 || length < 0 || (left >= 0 && length > left) || seekg(here + length) < 0)
            problem = "Seek failed while skipping data.";
    }
    if (problem) {
        log_error().entry() << problem << std::endl;
        TextualErrorInfo info(problem);
        setstate(failbit, &info);
        return false;
    }
    return true;
}

// ---- Versioned blocks, counts, string sets ----------------------------------------------

void throw_newer_version(int version, int max_version, const char* block_name)
{
    // A null block name becomes an empty one, since a std::string must not be built from null.
    throw IOVersionException("Attempt to load a newer version (" + std::to_string(version) + ") of io-block " +
                             std::string(block_name ? block_name : "") +
                             ". The maximum supported loadable version: " + std::to_string(max_version));
}

bool read_string_set(IStream& in, std::set<std::string>& set)
{
    in >> set;
    // The fail state stays set, so a stream that had failed before the call gives false as well.
    return !in.fail();
}

} // namespace korvo::io
