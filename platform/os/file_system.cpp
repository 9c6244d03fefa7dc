#include "platform/os/file_system.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform::fs {
namespace {

// The armed fault: 0 is none. A short write leaves the next write of the file to fail.
std::atomic<std::uint64_t> g_fault_at{0};
std::atomic<int> g_fault_kind{0};
std::atomic<std::uint64_t> g_counted{0};
std::atomic<bool> g_fired{false};
std::atomic<bool> g_disk_full_after_short{false};
std::atomic<bool> g_persistent{false};
// Descriptors opened for writing: only their closes are a save's.
constexpr int tracked_handles = 4096;
std::atomic<bool> g_writing[tracked_handles];

void track(Handle handle, bool writing)
{
    if (handle >= 0 && handle < tracked_handles)
        g_writing[handle].store(writing, std::memory_order_relaxed);
}

bool opened_for_writing(Handle handle)
{
    return handle >= 0 && handle < tracked_handles && g_writing[handle].load(std::memory_order_relaxed);
}

// Counts one operation; true when it is the one to fail (errno is then set). A short
// write is answered by the caller, which still moves half of its bytes.
bool fault_here(Fault* kind = nullptr)
{
    const std::uint64_t at = g_fault_at.load(std::memory_order_relaxed);
    if (at == 0)
        return false;
    const std::uint64_t n = g_counted.fetch_add(1, std::memory_order_relaxed) + 1;
    if (n < at || (n > at && !g_persistent.load(std::memory_order_relaxed)))
        return false;
    g_fired.store(true, std::memory_order_relaxed);
    auto fault = static_cast<Fault>(g_fault_kind.load(std::memory_order_relaxed));
    if (n > at && fault == Fault::short_write)
        fault = Fault::disk_full;
    if (kind)
        *kind = fault;
    errno = fault == Fault::io_error ? EIO : ENOSPC;
    return true;
}

std::int64_t time_ns(const struct timespec& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void fill(const struct stat& st, Status& status)
{
    status.is_directory = S_ISDIR(st.st_mode);
    status.is_link = S_ISLNK(st.st_mode);
    status.is_regular = S_ISREG(st.st_mode);
    status.writable = (st.st_mode & S_IWUSR) != 0;
    status.size = st.st_size;
    status.write_time_ns = time_ns(st.st_mtim);
    status.device = std::uint64_t(st.st_dev);
    status.file_id = std::uint64_t(st.st_ino);
}

} // namespace

Handle open(const std::string& path, unsigned flags)
{
    int os_flags = O_CLOEXEC;
    if ((flags & for_reading) && (flags & for_writing))
        os_flags |= O_RDWR;
    else if (flags & for_writing)
        os_flags |= O_WRONLY;
    else
        os_flags |= O_RDONLY;
    if (flags & create)
        os_flags |= O_CREAT;
    if (flags & exclusive)
        os_flags |= O_EXCL;
    if (flags & truncate)
        os_flags |= O_TRUNC;
    if ((flags & for_writing) && fault_here())
        return -1;
    int fd = -1;
    do {
        fd = ::open(path.c_str(), os_flags, 0666);
    } while (fd < 0 && errno == EINTR);
    track(fd, (flags & for_writing) != 0);
    return fd;
}

std::ptrdiff_t read(Handle handle, void* buffer, std::size_t n)
{
    ssize_t r = 0;
    do {
        r = ::read(handle, buffer, n);
    } while (r < 0 && errno == EINTR);
    return r;
}

std::ptrdiff_t write(Handle handle, const void* data, std::size_t n)
{
    if (g_disk_full_after_short.exchange(false, std::memory_order_relaxed)) {
        errno = ENOSPC;
        return -1;
    }
    Fault kind{};
    if (fault_here(&kind)) {
        if (kind != Fault::short_write || n < 2)
            return -1;
        n /= 2;
        g_disk_full_after_short.store(true, std::memory_order_relaxed);
    }
    ssize_t w = 0;
    do {
        w = ::write(handle, data, n);
    } while (w < 0 && errno == EINTR);
    return w;
}

std::int64_t seek(Handle handle, std::int64_t offset, int origin)
{
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    return ::lseek(handle, static_cast<off_t>(offset), whence);
}

bool truncate_to(Handle handle, std::int64_t size)
{
    return ::ftruncate(handle, static_cast<off_t>(size)) == 0;
}

bool sync(Handle handle)
{
    if (fault_here())
        return false;
    return ::fsync(handle) == 0;
}

bool close(Handle handle)
{
    // A failed close still releases the descriptor: it is closed either way.
    const bool injected = opened_for_writing(handle) && fault_here();
    const int code = errno;
    track(handle, false);
    const bool closed = ::close(handle) == 0;
    if (injected) {
        errno = code;
        return false;
    }
    return closed;
}

bool is_open_handle(Handle handle)
{
    return handle >= 0 && ::fcntl(handle, F_GETFD) != -1;
}

bool status_of(const std::string& path, Status& status, bool follow_links)
{
    struct stat st;
    if ((follow_links ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return false;
    fill(st, status);
    return true;
}

bool status_of(Handle handle, Status& status)
{
    struct stat st;
    if (::fstat(handle, &st) != 0)
        return false;
    fill(st, status);
    return true;
}

bool rename(const std::string& from, const std::string& to)
{
    if (fault_here())
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool link(const std::string& from, const std::string& to) { return ::link(from.c_str(), to.c_str()) == 0; }

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool make_directory(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

bool remove_directory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool sync_directory(const std::string& path)
{
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    errno = code;
    return ok;
}

DirectoryReader::DirectoryReader(const std::string& path) : m_dir(::opendir(path.empty() ? "." : path.c_str())) {}

DirectoryReader::~DirectoryReader()
{
    if (m_dir)
        ::closedir(static_cast<DIR*>(m_dir));
}

bool DirectoryReader::next(std::string& name)
{
    bool surely_there = false;
    return next(name, surely_there);
}

bool DirectoryReader::next(std::string& name, bool& surely_there)
{
    if (!m_dir)
        return false;
    while (dirent* e = ::readdir(static_cast<DIR*>(m_dir))) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
            continue;
        name = e->d_name;
        surely_there = e->d_type == DT_REG || e->d_type == DT_DIR;
        return true;
    }
    return false;
}

bool matches_pattern(const std::string& pattern, const std::string& name)
{
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string temporary_path_for(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(process_id()) + "_" + std::to_string(counter++);
}

namespace {

// The writer's process id in a name made by temporary_path_for, from what follows
// ".tmp"; 0 when the name is not one.
int writer_of(const std::string& suffix)
{
    int pid = 0;
    std::size_t i = 0;
    while (i < suffix.size() && suffix[i] >= '0' && suffix[i] <= '9' && pid < 100000000)
        pid = pid * 10 + (suffix[i++] - '0');
    return i > 0 && i < suffix.size() && suffix[i] == '_' ? pid : 0;
}

bool write_all(Handle fd, const char* p, std::size_t n)
{
    while (n > 0) {
        std::ptrdiff_t w = write(fd, p, n);
        if (w == 0)
            errno = ENOSPC;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

std::vector<std::string> remove_stale_temporaries(const std::string& target)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
    const std::string prefix = (slash == std::string::npos ? target : target.substr(slash + 1)) + ".tmp";
    std::vector<std::string> removed;
    DirectoryReader dir(folder);
    std::string name;
    while (dir.next(name)) {
        if (name.size() < prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string suffix = name.substr(prefix.size());
        const int pid = writer_of(suffix);
        if (suffix.empty() ? false : pid == 0)
            continue; // not a name our writers make
        // Ours are being written now; another living writer's may be too.
        if (pid != 0 && (pid == process_id() || process_may_be_running(pid)))
            continue;
        const std::string stale = folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
        if (remove_file(stale))
            removed.push_back(stale);
    }
    return removed;
}

SaveStep write_atomically(const std::string& target, const void* data, std::size_t size, bool& folder_synced)
{
    folder_synced = false;
    const std::string temp = temporary_path_for(target);
    const Handle fd = open(temp, for_writing | create | exclusive);
    if (fd < 0)
        return SaveStep::open;
    SaveStep failed = SaveStep::none;
    if (!write_all(fd, static_cast<const char*>(data), size))
        failed = SaveStep::write;
    else if (!sync(fd))
        failed = SaveStep::sync;
    int code = errno;
    if (!close(fd) && failed == SaveStep::none) {
        failed = SaveStep::close;
        code = errno;
    }
    if (failed == SaveStep::none && !rename(temp, target)) {
        failed = SaveStep::rename;
        code = errno;
    }
    if (failed != SaveStep::none) {
        remove_file(temp);
        errno = code;
        return failed;
    }
    const std::size_t slash = target.find_last_of('/');
    folder_synced = sync_directory(slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash));
    return SaveStep::none;
}

std::string current_directory()
{
    char buffer[4096];
    if (!::getcwd(buffer, sizeof buffer))
        return {};
    return buffer;
}

int process_id() { return static_cast<int>(::getpid()); }

bool process_may_be_running(int pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void arm_fault(std::uint64_t nth, Fault fault, bool persistent)
{
    g_persistent.store(persistent, std::memory_order_relaxed);
    g_fault_kind.store(static_cast<int>(fault), std::memory_order_relaxed);
    g_counted.store(0, std::memory_order_relaxed);
    g_fired.store(false, std::memory_order_relaxed);
    g_disk_full_after_short.store(false, std::memory_order_relaxed);
    g_fault_at.store(nth, std::memory_order_relaxed);
}

void disarm_fault()
{
    g_fault_at.store(0, std::memory_order_relaxed);
    g_disk_full_after_short.store(false, std::memory_order_relaxed);
}

bool fault_fired() { return g_fired.load(std::memory_order_relaxed); }

} // namespace platform::fs
