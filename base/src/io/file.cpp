// The file object over POSIX descriptors.
#include "k/io/file.h"

#include <cerrno>

#include "io_log.h"
#include "platform/os/file_system.h"
#include "platform/os/system.h"

namespace korvo {

using io::detail::describe;
using io::detail::log_error;
using io::detail::log_info;
using io::detail::log_warning;

// Asked from the platform once; later calls return the stored value.
std::size_t page_size()
{
    static const std::size_t size = platform::page_size();
    return size;
}

AbstractFile::AbstractFile()
{
    (void)page_size();
}

bool AbstractFile::open(const std::string& path, int mode, int attributes)
{
    if (!do_open(path, mode, attributes))
        return false;
    // The mode is stored only after do_open succeeds, because a nonzero m_mode is what close()
    // takes as the sign of an open file.
    m_mode = mode;
    return true;
}

bool AbstractFile::close()
{
    if (m_mode == 0)
        return false;
    if (!do_close())
        return false;
    m_mode = 0;
    return true;
}

// Number of file bytes that stand for the buffered characters. In text mode a line feed counts
// twice, for the carriage return that translate_text dropped: "a\nb\n" is 4 characters and 6
// bytes. BasicFileBuf uses this to step back over unread text.
std::int64_t AbstractFile::external_length(const char* begin, const char* end) const
{
    std::int64_t n = end - begin;
    if (is_text()) {
        for (const char* p = begin; p != end; ++p)
            if (*p == '\n')
                ++n;
    }
    return n;
}

File::~File()
{
    if (m_handle != invalid_file_handle && m_owns)
        platform::fs::close(m_handle);
}

// Borrows a descriptor opened elsewhere: with m_owns false neither do_close nor the destructor
// closes it. Refused when this object already holds a handle or the descriptor is not open.
bool File::attach(FileHandle handle, int mode)
{
    if (m_handle != invalid_file_handle || handle < 0)
        return false;
    if (!platform::fs::is_open_handle(handle))
        return false;
    m_handle = handle;
    m_owns = false;
    set_mode(mode);
    return true;
}

void File::record_error(int code)
{
    // A failure must not be stored as code 0, so an unknown cause becomes EIO.
    m_error.set_code(code != 0 ? code : EIO);
}

void File::log_failure(const char* what)
{
    log_error().entry() << what << describe(m_error) << std::endl;
}

bool File::do_open(const std::string& path, int mode, int)
{
    // An object can be opened again without closing it first; the earlier handle is given up here.
    if (m_handle != invalid_file_handle)
        do_close();
    using namespace open_mode;
    namespace fs = platform::fs;
    unsigned flags = 0;
    bool cut = false;
    // ate and binary do not affect how the descriptor is opened, so they are masked out. A
    // combination not listed, such as app without out, leaves flags at 0 and ends in EINVAL
    // without touching the file system. Only the trunc forms set cut: plain out keeps the old
    // contents.
    switch (mode & ~(ate | binary)) {
    case in: flags = fs::for_reading; break;
    case out:
    case out | app: flags = fs::for_writing | fs::create; break;
    case out | trunc: flags = fs::for_writing | fs::create; cut = true; break;
    case in | out: flags = fs::for_reading | fs::for_writing | fs::create; break;
    case in | out | trunc: flags = fs::for_reading | fs::for_writing | fs::create; cut = true; break;
    default: break;
    }
    std::string resolved = resolve_path(path);
    int fd = -1;
    int code = 0;
    if (flags == 0) {
        code = EINVAL;
    } else {
        fd = fs::open(resolved, flags);
        if (fd < 0)
            code = platform::last_error();
        // Opening a folder for reading succeeds on POSIX; a folder is not a file here.
        fs::Status st;
        if (fd >= 0 && fs::status_of(fd, st) && st.is_directory)
            code = EISDIR;
        else if (fd >= 0 && cut && !fs::truncate_to(fd, 0))
            code = platform::last_error();
        else if (fd >= 0 && (mode & ate) && fs::seek(fd, 0, 2) < 0)
            code = platform::last_error();
    }
    // All failures meet here. The code was taken right after the failing call, since closing the
    // descriptor may change the last error.
    if (code != 0) {
        if (fd >= 0)
            fs::close(fd);
        record_error(code);
        // A failed open that includes reading is logged as a warning, a write-only one as an
        // error.
        const LogChannel& channel = (mode & in) ? log_warning() : log_error();
        channel.entry(1) << "'" << path << "' open failed: " << describe(m_error) << std::endl;
        return false;
    }
    m_handle = fd;
    m_owns = true;
    log_info().entry(5) << "'" << path << "' file opened." << std::endl;
    return true;
}

bool File::do_close()
{
    if (m_handle == invalid_file_handle)
        return true;
    bool closed = true;
    if (m_owns)
        closed = platform::fs::close(m_handle);
    // The handle is forgotten even when closing failed: the number may already belong to another
    // file, so it must not be closed a second time.
    m_handle = invalid_file_handle;
    m_owns = false;
    if (!closed) {
        record_error(platform::last_error());
        log_failure("closing failed: ");
        return false;
    }
    return true;
}

std::int64_t File::size()
{
    platform::fs::Status st;
    if (m_handle == invalid_file_handle || !platform::fs::status_of(m_handle, st))
        return 0;
    return st.size;
}

// This class buffers nothing, since write() goes straight to the descriptor, so there is only the
// handle to check. sync() is the call that goes on to the platform's sync.
bool File::flush()
{
    if (m_handle == invalid_file_handle) {
        record_error(EBADF);
        log_failure("flush failed: ");
        return false;
    }
    return true;
}

bool File::sync()
{
    if (m_handle == invalid_file_handle || !platform::fs::sync(m_handle)) {
        record_error(m_handle == invalid_file_handle ? EBADF : platform::last_error());
        log_failure("flush failed: ");
        return false;
    }
    return true;
}

// Carriage return + line feed becomes a line feed; a lone carriage return stays; the
// byte 26 ends the data (the file is left positioned on it, so it keeps reading as the end).
std::size_t File::translate_text(char* data, std::size_t n)
{
    std::size_t out = 0;
    // Works in place: out never passes i, so no unread byte is overwritten. "a\r\nb" shrinks from
    // 4 bytes to 3.
    for (std::size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (c == 26) {
            // Steps back over byte 26 and all that follows it. With n = 10 and the byte at i = 4
            // the file moves back 6 bytes, and the next read starts on byte 26 and returns 0.
            platform::fs::seek(m_handle, -static_cast<std::int64_t>(n - i), 1);
            return out;
        }
        if (c == '\r') {
            if (i + 1 < n) {
                if (data[i + 1] == '\n') {
                    data[out++] = '\n';
                    ++i;
                    continue;
                }
            } else {
                // A carriage return came as the last byte, so its partner may still be in the
                // file. One more byte is read to decide, and given back below unless it is a line
                // feed.
                char next = 0;
                std::ptrdiff_t got = platform::fs::read(m_handle, &next, 1);
                if (got == 1) {
                    if (next == '\n') {
                        data[out++] = '\n';
                        continue;
                    }
                    platform::fs::seek(m_handle, -1, 1);
                }
            }
        }
        data[out++] = c;
    }
    return out;
}

// Loops over short reads until n bytes or the end of the file. A failure returns 0 even if earlier
// rounds brought bytes. In text mode the result can be below n with more data still to come,
// because translation shrinks it.
std::size_t File::read(void* buffer, std::size_t n)
{
    if (m_handle == invalid_file_handle) {
        record_error(EBADF);
        log_failure("reading failed: ");
        return 0;
    }
    char* p = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < n) {
        std::ptrdiff_t r = platform::fs::read(m_handle, p + got, n - got);
        if (r < 0) {
            record_error(platform::last_error());
            log_failure("reading failed: ");
            return 0;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    if (is_text() && got > 0)
        return translate_text(p, got);
    return got;
}

std::size_t File::write(const void* data, std::size_t n)
{
    if (m_handle == invalid_file_handle) {
        record_error(EBADF);
        log_failure("writing failed: ");
        return 0;
    }
    // do_open passes no append flag to the platform, so each write in app mode moves to the end
    // itself.
    if (mode() & open_mode::app)
        platform::fs::seek(m_handle, 0, 2);
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        std::ptrdiff_t w = platform::fs::write(m_handle, p + done, n - done);
        // A write that takes nothing counts as a full disk; without this the loop would never end.
        if (w <= 0) {
            record_error(w < 0 ? platform::last_error() : ENOSPC);
            log_failure("writing failed: ");
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    return done;
}

// Origins 0, 1 and 2 are the start, the current position and the end. A target before the start is
// refused here for 0 and 2, without recording an error: size 100 with offset -120 gives -20. For
// origin 1 that is left to the system call.
std::int64_t File::seek(std::int64_t offset, int origin)
{
    if (m_handle == invalid_file_handle)
        return -1;
    switch (origin) {
    case 0:
        if (offset < 0)
            return -1;
        break;
    case 1: break;
    case 2:
        if (size() + offset < 0)
            return -1;
        break;
    default: return -1;
    }
    std::int64_t r = platform::fs::seek(m_handle, offset, origin);
    if (r < 0) {
        record_error(platform::last_error());
        return -1;
    }
    return r;
}

} // namespace korvo
