// The file object over POSIX descriptors.
#include "k/io/file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvo/io/io_log.h"

namespace korvo {

using io::detail::describe;
using io::detail::log_error;
using io::detail::log_info;
using io::detail::log_warning;

std::size_t page_size()
{
    // The lambda runs once, on the first call, and its result is reused. If sysconf gives no
    // positive answer, 4096 is used.
    static const std::size_t size = [] {
        long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t(4096);
    }();
    return size;
}

AbstractFile::AbstractFile()
{
    (void)page_size();
}

// The mode is stored only after do_open succeeds, because close() takes a nonzero mode as the sign
// of an open file.
bool AbstractFile::open(const std::string& path, int mode, int attributes)
{
    if (!do_open(path, mode, attributes))
        return false;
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

// In text mode each line feed counts as two bytes: "a\nb" is 3 characters and gives 4. Otherwise
// the result is the plain distance.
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

// A descriptor taken over by attach() belongs to its caller and is left open.
File::~File()
{
    if (m_handle != invalid_file_handle && m_owns)
        ::close(m_handle);
}

bool File::attach(FileHandle handle, int mode)
{
    if (m_handle != invalid_file_handle || handle < 0)
        return false;
    // F_GETFD fails for a number that is not an open descriptor, so a bad handle is refused before
    // any member changes.
    if (::fcntl(handle, F_GETFD) == -1)
        return false;
    m_handle = handle;
    m_owns = false;
    set_mode(mode);
    return true;
}

// A zero code would read as success, so it is recorded as EIO.
void File::record_error(int code)
{
    m_error.set_code(code != 0 ? code : EIO);
}

void File::log_failure(const char* what)
{
    log_error().entry() << what << describe(m_error) << std::endl;
}

bool File::do_open(const std::string& path, int mode, int)
{
    if (m_handle != invalid_file_handle)
        do_close();
    using namespace open_mode;
    int flags = 0;
    bool cut = false;
    // The flags ate and binary do not affect how the file is opened, so they are masked out; ate
    // is handled by the seek below and app by write(). Combinations not listed, such as in with
    // app, end as EINVAL.
    switch (mode & ~(ate | binary)) {
    case in: flags = O_RDONLY; break;
    case out:
    case out | app: flags = O_WRONLY | O_CREAT; break;
    case out | trunc: flags = O_WRONLY | O_CREAT; cut = true; break;
    case in | out: flags = O_RDWR | O_CREAT; break;
    case in | out | trunc: flags = O_RDWR | O_CREAT; cut = true; break;
    default: flags = -1; break;
    }
    std::string resolved = resolve_path(path);
    int fd = -1;
    int code = 0;
    if (flags == -1) {
        code = EINVAL;
    } else {
        // Truncation is not requested here; ftruncate does it below, once the folder check has
        // passed.
        fd = ::open(resolved.c_str(), flags | O_CLOEXEC, 0666);
        if (fd < 0)
            code = errno;
        // Opening a folder for reading succeeds on POSIX; a folder is not a file here.
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
            code = EISDIR;
        else if (fd >= 0 && cut && ::ftruncate(fd, 0) != 0)
            code = errno;
        else if (fd >= 0 && (mode & ate) && ::lseek(fd, 0, SEEK_END) < 0)
            code = errno;
    }
    // The error is already held in code, so closing the descriptor cannot overwrite it. m_handle
    // is set only on success and stays invalid here.
    if (code != 0) {
        if (fd >= 0)
            ::close(fd);
        record_error(code);
        // A failed open that includes reading is logged as a warning, one for writing alone as an
        // error.
        const LogChannel& channel = (mode & in) ? log_warning() : log_error();
        channel.entry() << "'" << path << "' open failed: " << describe(m_error) << std::endl;
        return false;
    }
    m_handle = fd;
    m_owns = true;
    log_info().entry() << "'" << path << "' file opened." << std::endl;
    return true;
}

bool File::do_close()
{
    if (m_handle == invalid_file_handle)
        return true;
    int rc = 0;
    if (m_owns)
        rc = ::close(m_handle);
    // The handle is forgotten even if ::close failed: the number may already be reused, and
    // closing it again could hit another file.
    m_handle = invalid_file_handle;
    m_owns = false;
    if (rc != 0) {
        record_error(errno);
        return false;
    }
    return true;
}

// Zero can mean an empty file, no open file or a failed fstat.
std::int64_t File::size()
{
    struct stat st;
    if (m_handle == invalid_file_handle || ::fstat(m_handle, &st) != 0)
        return 0;
    return st.st_size;
}

// write() passes its bytes straight to the descriptor, so there is nothing to push out and only
// the handle is checked. Use sync() to have the system write the data to the device.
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
    if (m_handle == invalid_file_handle || ::fsync(m_handle) != 0) {
        record_error(m_handle == invalid_file_handle ? EBADF : errno);
        log_failure("flush failed: ");
        return false;
    }
    return true;
}

// Carriage return + line feed becomes a line feed; a lone carriage return stays; the
// byte 26 ends the data (the file is left positioned on it, so it keeps reading as the end).
std::size_t File::translate_text(char* data, std::size_t n)
{
    // Translation works in place because out never passes i: the 4 bytes "a\r\nb" become "a\nb"
    // and 3 is returned.
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        char c = data[i];
        // The file stands just after the n bytes, so going back n - i lands on this byte: with n =
        // 10 and i = 4 it moves back 6.
        if (c == 26) {
            ::lseek(m_handle, -static_cast<off_t>(n - i), SEEK_CUR);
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
                // The carriage return is the last byte of the block, so its line feed may still be
                // in the file. One byte is read ahead: a line feed is consumed with it, anything
                // else is given back by seeking.
                char next = 0;
                ssize_t got = ::read(m_handle, &next, 1);
                if (got == 1) {
                    if (next == '\n') {
                        data[out++] = '\n';
                        continue;
                    }
                    ::lseek(m_handle, -1, SEEK_CUR);
                }
            }
        }
        data[out++] = c;
    }
    return out;
}

std::size_t File::read(void* buffer, std::size_t n)
{
    if (m_handle == invalid_file_handle) {
        record_error(EBADF);
        log_failure("reading failed: ");
        return 0;
    }
    char* p = static_cast<char*>(buffer);
    std::size_t got = 0;
    // One ::read may deliver less than asked, so the loop goes on until n bytes have arrived or
    // the file ends.
    while (got < n) {
        ssize_t r = ::read(m_handle, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            // After an error the result is 0, even if earlier rounds already put bytes into the
            // buffer.
            record_error(errno);
            log_failure("reading failed: ");
            return 0;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    // Translation can shrink the count, so in text mode a result below n does not prove that the
    // file has ended.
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
    // Appending is done by seeking to the end once per call, so an earlier seek() does not decide
    // where the data goes.
    if (mode() & open_mode::app)
        ::lseek(m_handle, 0, SEEK_END);
    const char* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(m_handle, p + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        // A zero result is treated as a full device, which also keeps the loop from spinning. The
        // count returned covers what was written before the failure.
        if (w <= 0) {
            record_error(w < 0 ? errno : ENOSPC);
            log_failure("writing failed: ");
            break;
        }
        done += static_cast<std::size_t>(w);
    }
    return done;
}

std::int64_t File::seek(std::int64_t offset, int origin)
{
    if (m_handle == invalid_file_handle)
        return -1;
    int whence = SEEK_SET;
    switch (origin) {
    case 0:
        if (offset < 0)
            return -1;
        whence = SEEK_SET;
        break;
    case 1: whence = SEEK_CUR; break;
    case 2:
        // With a size of 100, an offset of -100 is accepted and -101 refused. Refusals made before
        // lseek record no error.
        if (size() + offset < 0)
            return -1;
        whence = SEEK_END;
        break;
    default: return -1;
    }
    off_t r = ::lseek(m_handle, static_cast<off_t>(offset), whence);
    if (r < 0) {
        record_error(errno);
        return -1;
    }
    return r;
}

} // namespace korvo
