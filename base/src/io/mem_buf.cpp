// The growable memory buffer and the opener of readable paths.
#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "k/io/stream_buf.h"
#include "k/profiler.h"
#include "k/thread_spare.h"

namespace korvo::io {

namespace {

// The blocks the last memory buffers of this thread left behind. A buffer that grows
// takes the smallest one large enough: a save made again and again then writes into
// memory that is already there, instead of fresh pages the kernel supplies one fault at
// a time. Two are kept because a saved game is often read back from a second buffer
// while the first still holds it; with one, the second block went back to the heap on
// every round, and a free that large makes the heap sort all its small free chunks.
struct SpareBlocks {
    // An empty place has null data and capacity 0; give_spare_block counts on that zero to find it
    // as the smallest.
    struct Block {
        char* data = nullptr;
        std::size_t capacity = 0;
    };
    Block blocks[2];
    ~SpareBlocks()
    {
        for (Block& b : blocks) {
            delete[] b.data;
            b = Block{};
        }
    }
};

// The most the spares hold together.
constexpr std::size_t max_spare_bytes = std::size_t(64) << 20;

// On entry capacity is the least that will do, on return the block's real size: asked for 16384
// with spares of 8192 and 65536, it hands out the second and sets 65536. The caller then owns the
// block, whose old bytes are still in it. On null, capacity is unchanged.
char* take_spare_block(std::size_t& capacity)
{
    SpareBlocks* spare = ThreadSpare<SpareBlocks>::get();
    if (!spare)
        return nullptr;
    SpareBlocks::Block* best = nullptr;
    for (SpareBlocks::Block& b : spare->blocks)
        if (b.data && b.capacity >= capacity && (!best || b.capacity < best->capacity))
            best = &b;
    if (!best)
        return nullptr;
    char* block = best->data;
    capacity = best->capacity;
    *best = SpareBlocks::Block{};
    return block;
}

// Answers whether a spare took the block. An empty place takes it while the total stays
// within the bound; else it replaces the smallest spare when it is larger (that one goes
// back to the heap).
bool give_spare_block(char* block, std::size_t capacity)
{
    // One block above the bound is refused at once, whatever the spares hold. After a false answer
    // the block still belongs to the caller.
    if (!block || capacity > max_spare_bytes)
        return false;
    SpareBlocks* spare = ThreadSpare<SpareBlocks>::get();
    if (!spare)
        return false;
    SpareBlocks::Block* smallest = nullptr;
    std::size_t held = 0;
    for (SpareBlocks::Block& b : spare->blocks) {
        held += b.capacity;
        if (!smallest || b.capacity < smallest->capacity)
            smallest = &b;
    }
    if (!smallest->data && held + capacity <= max_spare_bytes) {
        *smallest = {block, capacity};
        return true;
    }
    // With spares of 8 and 40 MiB, a 20 MiB block replaces the smaller one (48 - 8 + 20 = 60),
    // while a 30 MiB block is refused (70). When a place is empty but the total would pass the
    // bound, nothing is evicted.
    if (!smallest->data || capacity <= smallest->capacity || held - smallest->capacity + capacity > max_spare_bytes)
        return false;
    delete[] smallest->data;
    *smallest = {block, capacity};
    return true;
}

} // namespace

MemBuf::MemBuf()
{
    m_in_memory = true;
}

// Copies the bytes. Reading starts at the first one and writing goes on after the last. If no
// memory can be had, the buffer stays empty.
MemBuf::MemBuf(const void* data, std::size_t size)
{
    m_in_memory = true;
    if (size > 0 && grow(size)) {
        std::memcpy(m_data, data, size);
        m_high = size;
        setg(m_data, m_data, m_data + m_high);
        setp(m_data, m_data + m_capacity);
        pbump(static_cast<int>(size));
    }
}

// Takes over the string's memory instead of copying it. The capacity equals the size, so the first
// write past the end moves the bytes to a block of the buffer's own.
MemBuf::MemBuf(std::string&& bytes)
{
    m_in_memory = true;
    if (bytes.empty())
        return;
    m_taken = std::move(bytes);
    // Asked for after the move: a short string keeps its characters inside the object, so its
    // address changes when it is moved.
    m_data = m_taken.data();
    m_capacity = m_high = m_taken.size();
    setg(m_data, m_data, m_data + m_high);
    setp(m_data, m_data + m_capacity);
    pbump(static_cast<int>(m_high));
}

MemBuf::~MemBuf()
{
    // Memory that belongs to m_taken is freed by the string itself and must reach neither the
    // spares nor delete[].
    if (m_data != m_taken.data() && !give_spare_block(m_data, m_capacity))
        delete[] m_data;
}

// Leaves m_data pointing at freed memory, so the caller must set it anew. Swapping with a fresh
// string releases the memory, which clear() need not do.
void MemBuf::free_block()
{
    if (m_data == m_taken.data())
        std::string().swap(m_taken);
    else
        delete[] m_data;
}

// Writing through the put area moves only pptr(), so m_high lags behind until this is called. It
// must run before the put position moves back or the size is used: after 10 bytes and a seek to 2,
// the size is still 10.
void MemBuf::note_high() const
{
    if (pptr()) {
        std::size_t at = static_cast<std::size_t>(pptr() - m_data);
        if (at > m_high)
            m_high = at;
    }
}

std::size_t MemBuf::size() const
{
    note_high();
    return m_high;
}

// The block is kept, so filling the buffer again up to the same size allocates nothing.
void MemBuf::clear()
{
    m_high = 0;
    setg(m_data, m_data, m_data);
    setp(m_data, m_data + m_capacity);
}

bool MemBuf::grow(std::size_t needed)
{
    if (needed <= m_capacity)
        return true;
    note_high();
    // Doubling keeps the number of copies low when many small writes follow each other. An empty
    // buffer asked for 10000 bytes goes 4096, 8192, 16384.
    std::size_t capacity = std::max<std::size_t>(m_capacity * 2, 4096);
    while (capacity < needed)
        capacity *= 2;
    char* block = take_spare_block(capacity);
    if (!block)
        block = new (std::nothrow) char[capacity];
    // Both positions are kept as offsets, because the pointers mean nothing once the block
    // changes.
    std::size_t get_at = eback() ? static_cast<std::size_t>(gptr() - m_data) : 0;
    std::size_t put_at = pptr() ? static_cast<std::size_t>(pptr() - m_data) : 0;
    if (!block) {
        // Out of memory: the buffer empties and the write fails.
        free_block();
        m_data = nullptr;
        m_capacity = 0;
        m_high = 0;
        setg(nullptr, nullptr, nullptr);
        setp(nullptr, nullptr);
        return false;
    }
    if (m_high > 0)
        std::memcpy(block, m_data, m_high);
    // Only after the copy above, which still reads the old block.
    free_block();
    m_data = block;
    m_capacity = capacity;
    setg(m_data, m_data + get_at, m_data + m_high);
    // setp puts the write position back at the start; the bump below restores it.
    setp(m_data, m_data + m_capacity);
    pbump(static_cast<int>(put_at));
    return true;
}

// Called with eof there is nothing to store, and the answer is a value other than eof, which means
// success.
MemBuf::int_type MemBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    std::size_t at = pptr() ? static_cast<std::size_t>(pptr() - m_data) : 0;
    if (!grow(at + 1))
        return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

// Writes everything or nothing. The need is counted from the put position, so overwriting bytes in
// the middle does not grow the buffer.
std::streamsize MemBuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    std::size_t at = pptr() ? static_cast<std::size_t>(pptr() - m_data) : 0;
    if (!grow(at + static_cast<std::size_t>(n)))
        return 0;
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

MemBuf::int_type MemBuf::underflow()
{
    note_high();
    if (!m_data)
        return traits_type::eof();
    // Bytes written since the get area was last set become readable here. After writing 4, reading
    // 4 and writing 4 more, the area's end moves from 4 to 8 and the read position stays at 4.
    setg(m_data, gptr() ? gptr() : m_data, m_data + m_high);
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize MemBuf::xsgetn(char* s, std::streamsize n)
{
    // Called only to stretch the get area over the newest bytes; its answer is not needed, since
    // the count below shows whether there are any.
    underflow();
    std::streamsize avail = egptr() - gptr();
    std::streamsize take = std::min(avail, n);
    if (take <= 0)
        return 0;
    std::memcpy(s, gptr(), static_cast<std::size_t>(take));
    gbump(static_cast<int>(take));
    return take;
}

std::streamsize MemBuf::showmanyc()
{
    std::int64_t left = remaining();
    // For a stream buffer, -1 says that the end is reached, whereas 0 would only mean that nothing
    // is known.
    return left > 0 ? static_cast<std::streamsize>(left) : -1;
}

std::int64_t MemBuf::remaining()
{
    note_high();
    std::size_t at = gptr() ? static_cast<std::size_t>(gptr() - m_data) : 0;
    // The smaller value is subtracted, so the unsigned difference cannot wrap round to a huge
    // number.
    return static_cast<std::int64_t>(m_high - std::min(at, m_high));
}

MemBuf::pos_type MemBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    const pos_type failed(off_type(-1));
    // Must come before the put pointer moves, or bytes written beyond the new position would drop
    // out of the size.
    note_high();
    bool in = (which & std::ios_base::in) != 0;
    bool out = (which & std::ios_base::out) != 0;
    if (!in && !out)
        return failed;
    std::int64_t base = 0;
    if (dir == std::ios_base::cur) {
        // The read and write positions can differ, so a move relative to both has no single
        // starting point. From the beginning or the end both can be set together.
        if (in && out)
            return failed;
        base = in ? (gptr() ? gptr() - m_data : 0) : (pptr() ? pptr() - m_data : 0);
    } else if (dir == std::ios_base::end) {
        base = static_cast<std::int64_t>(m_high);
    }
    std::int64_t target = base + off;
    // The end itself is a valid target, anything past it is not: with 10 bytes, -4 from the end
    // gives 6 and +1 fails.
    if (target < 0 || target > static_cast<std::int64_t>(m_high))
        return failed;
    if (in)
        setg(m_data, m_data + target, m_data + m_high);
    if (out) {
        setp(m_data, m_data + m_capacity);
        pbump(static_cast<int>(target));
    }
    return pos_type(target);
}

MemBuf::pos_type MemBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// ---- ArcFormatsManager ---------------------------------------------------------------

struct ArcFormatsManager::Impl {
    struct Entry {
        int kind = 0; // 1 plain file, 2 archive entry
        std::string file_path;
        std::string format;
        std::uint32_t a = 0, b = 0, c = 0;
    };
    std::unordered_map<std::string, Entry> paths;
    std::unordered_map<std::string, std::shared_ptr<ArcFormat>> formats;
    bool registered = false;
};

ArcFormatsManager::ArcFormatsManager() : m_impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
ArcFormatsManager::~ArcFormatsManager() = default;

ArcFormatsManager& ArcFormatsManager::instance()
{
    static ArcFormatsManager manager;
    return manager;
}

// Makes the key under which paths are stored and looked up, so different spellings meet:
// "C:\Data\..\Maps\\A.txt" becomes "c:/maps/a.txt". Only ASCII letters are lowered, and the disk
// is not consulted.
std::string ArcFormatsManager::normalize(std::string_view path)
{
    std::string text(path);
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    std::string prefix;
    std::size_t pos = 0;
    if (text.size() >= 2 && text[1] == ':' && text[0] >= 'a' && text[0] <= 'z') {
        prefix = text.substr(0, 2);
        pos = 2;
    }
    if (pos < text.size() && text[pos] == '/') {
        prefix.push_back('/');
        ++pos;
    }
    std::vector<std::string> segments;
    while (pos <= text.size()) {
        std::size_t slash = text.find('/', pos);
        if (slash == std::string::npos)
            slash = text.size();
        std::string segment = text.substr(pos, slash - pos);
        pos = slash + 1;
        if (segment.empty())
            continue;
        // A ".." with no folder before it is kept, so "../../a" stays as it is.
        if (segment == ".." && !segments.empty() && segments.back() != "..")
            segments.pop_back();
        else
            segments.push_back(std::move(segment));
    }
    std::string out;
    out.reserve(text.size() + 1);
    out.append(prefix);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out.push_back('/');
        out.append(segments[i]);
    }
    // A path that cancels itself out, such as "a/..", becomes "." and not an empty key.
    if (out.empty())
        out.push_back('.');
    return out;
}

void ArcFormatsManager::register_file(const std::string& path, const std::string& file_path)
{
    Impl::Entry& e = m_impl->paths[normalize(path)];
    // Registering a path again replaces the earlier entry whole, so no archive fields survive in a
    // plain one.
    e = Impl::Entry{};
    e.kind = 1;
    e.file_path = file_path;
    m_impl->registered = true;
}

void ArcFormatsManager::register_entry(const std::string& path, const std::string& format, std::uint32_t a,
                                       std::uint32_t b, std::uint32_t c)
{
    Impl::Entry& e = m_impl->paths[normalize(path)];
    e = Impl::Entry{2, {}, format, a, b, c};
    m_impl->registered = true;
}

// An entry's format is looked up by this exact name when the path is opened, so formats and
// entries may be registered in either order.
void ArcFormatsManager::register_format(const std::string& name, std::shared_ptr<ArcFormat> format)
{
    m_impl->formats[name] = std::move(format);
    m_impl->registered = true;
}

namespace {
// Answers null rather than a buffer without a file, so callers need only one test.
StreamBufEx* open_plain(const std::string& path)
{
    auto* buffer = new FileBuf(path, open_mode::in | open_mode::binary);
    if (buffer->is_open())
        return buffer;
    delete buffer;
    return nullptr;
}
} // namespace

StreamBufEx* ArcFormatsManager::open(const std::string& path)
{
    ProfileScope scope("ArcFormatsManager::open");
    // Until something is registered, paths go to the disk as given. After the first registration,
    // even of a format alone, a path that is not in the table is not found.
    if (!m_impl->registered)
        return open_plain(path);
    auto it = m_impl->paths.find(normalize(path));
    if (it == m_impl->paths.end())
        return nullptr;
    const Impl::Entry& e = it->second;
    if (e.kind == 1)
        return open_plain(e.file_path);
    if (e.kind == 2) {
        auto f = m_impl->formats.find(e.format);
        if (f == m_impl->formats.end() || !f->second)
            return nullptr;
        // The caller owns the result here as on the plain path; IArcStream::open puts it in a
        // unique_ptr at once.
        return f->second->open(e.a, e.b, e.c);
    }
    return nullptr;
}

} // namespace korvo::io
