// The stream buffer over a file.
#include <algorithm>
#include <cstring>

#include "k/io/stream_buf.h"

namespace korvo::io {

// Measures by seeking to the end and back, so it needs a seekable buffer; -1 means the amount is
// unknown. The old position is restored before the end is checked, so a failed seek to the end
// does not skip that step.
std::int64_t StreamBufEx::remaining()
{
    pos_type here = pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == pos_type(off_type(-1)))
        return -1;
    pos_type end = pubseekoff(0, std::ios_base::end, std::ios_base::in);
    pubseekpos(here, std::ios_base::in);
    if (end == pos_type(off_type(-1)))
        return -1;
    return std::max<std::int64_t>(0, off_type(end) - off_type(here));
}

BasicFileBuf::BasicFileBuf(AbstractFile* file) : m_file(file) {}

// Writes out what is still buffered, but cannot report a failure. A caller that needs the result
// has to flush or close first.
BasicFileBuf::~BasicFileBuf()
{
    if (m_file && m_file->is_open())
        flush_pending();
}

void BasicFileBuf::set_file(AbstractFile* file)
{
    // Pending bytes belong to the old file, so they go out before the areas are reset and the
    // pointer changes.
    flush_pending();
    reset_areas();
    m_file = file;
}

const ErrorInfo* BasicFileBuf::error_info() const
{
    return m_file ? &m_file->error_info() : nullptr;
}

// Forgets all state tied to one file, while the memory of the area stays for the next one. -1 in
// m_file_pos and m_read_only_size means "not known, ask the file".
void BasicFileBuf::reset_areas()
{
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    m_reading = false;
    m_writing = false;
    m_put_high = nullptr;
    m_file_pos = -1;
    m_write_failed = false;
    m_read_only_size = -1;
}

bool BasicFileBuf::make_area()
{
    if (m_area_made)
        return true;
    std::size_t page = page_size();
    // Rounds 4096 up to whole pages: a 4096 byte page gives 4096, a 16384 byte page gives 16384.
    // The putback room comes on top, in front of the bytes that are read.
    std::size_t size = (4096 + page - 1) / page * page;
    m_own.reset(new (std::nothrow) char[putback_size + size]);
    if (!m_own)
        return false;
    m_area = m_own.get();
    m_area_size = size;
    m_area_made = true;
    return true;
}

std::streambuf* BasicFileBuf::setbuf(char* s, std::streamsize n)
{
    // The area cannot be changed once it exists; a later call has no effect yet still returns
    // this.
    if (m_area_made)
        return this;
    if (s && n > putback_size) {
        m_area = s;
        m_area_size = static_cast<std::size_t>(n) - putback_size;
    } else {
        // No caller's area (or one too small to be useful): one character at a time.
        m_own.reset(new char[putback_size + 1]);
        m_area = m_own.get();
        m_area_size = 1;
    }
    m_area_made = true;
    return this;
}

// m_file_pos is where the file itself stands: at egptr() while reading, at pbase() while writing.
// With the file at 4096 and 4000 unread bytes, the reader is at 96.
std::int64_t BasicFileBuf::logical_position()
{
    if (!m_file || !m_file->is_open())
        return -1;
    if (m_file_pos < 0)
        m_file_pos = m_file->seek(0, 1);
    if (m_file_pos < 0)
        return -1;
    if (m_reading)
        return m_file_pos - m_file->external_length(gptr(), egptr());
    if (m_writing)
        return m_file_pos + (pptr() - pbase());
    return m_file_pos;
}

// The file stands behind the whole buffered block, so it is moved back over the unread part.
// Otherwise the next write would land after data the caller has not read yet.
bool BasicFileBuf::leave_reading()
{
    if (!m_reading)
        return true;
    bool ok = true;
    if (gptr() < egptr()) {
        std::int64_t back = m_file->external_length(gptr(), egptr());
        m_file_pos = m_file->seek(-back, 1);
        ok = m_file_pos >= 0;
    }
    setg(nullptr, nullptr, nullptr);
    m_reading = false;
    return ok;
}

bool BasicFileBuf::write_out()
{
    if (!m_writing)
        return true;
    // After a seek back inside the area, pptr() is below the furthest byte put. m_put_high
    // remembers that point, so the bytes behind pptr() are written as well.
    char* high = std::max(pptr(), m_put_high ? m_put_high : pbase());
    std::size_t n = static_cast<std::size_t>(high - pbase());
    std::int64_t start = m_file_pos;
    std::size_t at = static_cast<std::size_t>(pptr() - pbase());
    bool ok = true;
    if (n > 0) {
        std::size_t written = m_file->write(pbase(), n);
        ok = written == n;
        // In app mode the write went to the end of the file, and after a short write the place is
        // uncertain; -1 makes the next user ask again.
        if ((m_file->mode() & open_mode::app) || start < 0 || !ok)
            m_file_pos = -1;
        else
            m_file_pos = start + static_cast<std::int64_t>(n);
        // A seek inside the area left the position short of what was written.
        if (ok && at < n && m_file_pos >= 0) {
            // Example: start 100, 50 bytes in the area, pptr() moved back to 10. The write leaves
            // the file at 150, and this seek brings it to 110.
            m_file_pos = m_file->seek(start + static_cast<std::int64_t>(at), 0);
            ok = m_file_pos >= 0;
        }
    }
    setp(m_area, m_area + putback_size + m_area_size);
    m_put_high = pbase();
    // Stays set until reset_areas(), so a failure inside overflow() still shows up in the result
    // of flush_pending() and FileBuf::close().
    if (!ok)
        m_write_failed = true;
    return ok;
}

// Also leaves write mode, which frees the shared area for reading. Without an open file it
// succeeds only if nothing is pending and no earlier write failed.
bool BasicFileBuf::flush_pending()
{
    if (!m_file || !m_file->is_open())
        return !m_writing && !m_write_failed;
    bool ok = !m_write_failed;
    if (m_writing) {
        ok = write_out() && ok;
        setp(nullptr, nullptr);
        m_writing = false;
        m_put_high = nullptr;
    }
    return ok;
}

BasicFileBuf::int_type BasicFileBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_file || !m_file->is_open() || !(m_file->mode() & open_mode::in))
        return traits_type::eof();
    // Reading and writing share one area, so pending output must be in the file before the area is
    // filled.
    if (m_writing && !flush_pending())
        return traits_type::eof();
    if (!make_area())
        return traits_type::eof();
    std::size_t keep = 0;
    if (m_reading && eback()) {
        keep = std::min<std::size_t>(putback_size, static_cast<std::size_t>(gptr() - eback()));
        // The last characters read move in front of the new block, so that unget works across a
        // refill. Source and destination may overlap, hence memmove.
        std::memmove(m_area + putback_size - keep, gptr() - keep, keep);
    }
    if (m_file_pos < 0)
        m_file_pos = m_file->seek(0, 1);
    std::size_t got = m_file->read(m_area + putback_size, m_area_size);
    m_reading = true;
    if (m_file->is_text())
        m_file_pos = -1; // translated bytes no longer count file bytes
    else if (m_file_pos >= 0)
        m_file_pos += static_cast<std::int64_t>(got);
    setg(m_area + putback_size - keep, m_area + putback_size, m_area + putback_size + got);
    if (got == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

// Steps back one character, and a differing c is stored in the buffer only, never in the file. At
// the start of the area there is nothing to give back.
BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c)
{
    if (!m_reading || gptr() == eback())
        return traits_type::eof();
    gbump(-1);
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        *gptr() = traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

// Switches to writing if needed and makes room. With eof as c it stores nothing and still reports
// success, which is how xsputn() asks for an area.
BasicFileBuf::int_type BasicFileBuf::overflow(int_type c)
{
    if (!m_file || !m_file->is_open() || !(m_file->mode() & (open_mode::out | open_mode::app)))
        return traits_type::eof();
    if (m_reading && !leave_reading())
        return traits_type::eof();
    if (!make_area())
        return traits_type::eof();
    if (!m_writing) {
        if (m_file_pos < 0)
            m_file_pos = m_file->seek(0, 1);
        setp(m_area, m_area + putback_size + m_area_size);
        m_put_high = pbase();
        m_writing = true;
    }
    if (pptr() == epptr() && !write_out())
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

// Write mode stays on, with an empty area. While reading there is nothing to do.
int BasicFileBuf::sync()
{
    if (!m_file || !m_file->is_open())
        return 0;
    bool ok = true;
    if (m_writing) {
        ok = write_out();
        ok = m_file->flush() && ok;
    }
    return ok ? 0 : -1;
}

std::streamsize BasicFileBuf::showmanyc()
{
    std::int64_t left = remaining();
    if (left < 0)
        return 0;
    // remaining() counts from the reader's place, so bytes already in the area are taken off.
    // Nothing left gives -1, the stream library's sign for a certain end; an unknown amount gives
    // 0.
    left -= egptr() - gptr();
    return left > 0 ? static_cast<std::streamsize>(left) : -1;
}

std::int64_t BasicFileBuf::remaining()
{
    // In text mode the file size does not tell how many characters will come out, so no amount is
    // given.
    if (!m_file || !m_file->is_open() || m_file->is_text())
        return -1;
    std::int64_t here = logical_position();
    if (here < 0)
        return -1;
    std::int64_t size = m_read_only_size;
    if (size < 0) {
        size = m_file->size();
        // The size is kept only when the file is not open for writing; otherwise each call asks
        // again, as writes can change it.
        if (!(m_file->mode() & (open_mode::out | open_mode::app)))
            m_read_only_size = size;
    }
    return std::max<std::int64_t>(0, size - here);
}

// Copies block by block and calls underflow() whenever the area runs dry. A result below n means
// the end or a failure.
std::streamsize BasicFileBuf::xsgetn(char* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        std::streamsize avail = egptr() - gptr();
        if (avail <= 0) {
            if (traits_type::eq_int_type(underflow(), traits_type::eof()))
                break;
            continue;
        }
        std::streamsize take = std::min(avail, n - done);
        std::memcpy(s + done, gptr(), static_cast<std::size_t>(take));
        gbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

std::streamsize BasicFileBuf::xsputn(const char* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        std::streamsize room = epptr() - pptr();
        if (room <= 0 || !m_writing) {
            if (traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
                break;
            continue;
        }
        std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

// There is one position for reading and writing, so the openmode argument is not used. Asking for
// the position (cur with 0) returns early and leaves the buffers alone.
BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    const pos_type failed(off_type(-1));
    if (!m_file || !m_file->is_open())
        return failed;
    std::int64_t here = logical_position();
    if (dir == std::ios_base::cur && off == 0)
        return here < 0 ? failed : pos_type(here);
    std::int64_t target = -1;
    if (dir == std::ios_base::beg)
        target = off;
    else if (dir == std::ios_base::cur && here >= 0)
        target = here + off;
    // Seeks that stay inside the buffered bytes move the buffer's pointers only, so
    // going back to patch a length (or to give back a word) costs no system call.
    if (target >= 0 && m_file_pos >= 0 && !m_file->is_text()) {
        if (m_writing && !(m_file->mode() & open_mode::app)) {
            // The furthest byte is noted before pptr() moves back. With m_file_pos 200 and 40
            // bytes buffered, a seek to 204 sets pptr() to 4, and write_out() still writes all 40.
            char* high = std::max(pptr(), m_put_high);
            if (target >= m_file_pos && target <= m_file_pos + (high - pbase())) {
                m_put_high = high;
                setp(pbase(), epptr());
                pbump(static_cast<int>(target - m_file_pos));
                return pos_type(target);
            }
        } else if (m_reading) {
            // The get area covers the file from first up to m_file_pos, putback included. With the
            // file at 4096 and 4096 bytes in the area, first is 0.
            std::int64_t first = m_file_pos - (egptr() - eback());
            if (target >= first && target <= m_file_pos) {
                setg(eback(), eback() + (target - first), egptr());
                return pos_type(target);
            }
        }
    }
    // Pending output goes first, so a seek from the end counts it too.
    if (!flush_pending() || !leave_reading())
        return failed;
    std::int64_t result = dir == std::ios_base::end ? m_file->seek(off, 2) : target < 0 ? -1 : m_file->seek(target, 0);
    m_file_pos = result;
    return result < 0 ? failed : pos_type(result);
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// ---- FileBuf -------------------------------------------------------------------------

FileBuf::FileBuf() : BasicFileBuf(nullptr)
{
    // The base is built before m_own_file exists, so the file is handed over only here.
    set_file(&m_own_file);
}

FileBuf::FileBuf(FileHandle handle, int mode) : FileBuf()
{
    m_own_file.attach(handle, mode);
}

FileBuf::FileBuf(const std::string& path, int mode) : FileBuf()
{
    open(path, mode);
}

FileBuf::~FileBuf()
{
    if (is_open())
        close();
    set_file(nullptr); // the file is a member: it goes before the base buffer does
}

FileBuf* FileBuf::open(const std::string& path, int mode)
{
    if (is_open())
        return nullptr;
    // Clears a write failure left over from earlier use, which would otherwise make the flush of
    // the new file fail.
    reset_areas();
    if (!m_own_file.open(path, mode))
        return nullptr;
    set_name(path);
    return this;
}

bool FileBuf::close()
{
    if (!is_open())
        return false;
    // Must precede reset_areas(), which drops the buffered bytes. The file is closed even if the
    // flush failed, and both results count.
    bool flushed = flush_pending();
    reset_areas();
    bool closed = m_own_file.close();
    return flushed && closed;
}

} // namespace korvo::io
