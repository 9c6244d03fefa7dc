// Files and folders as wholes: existence, copying, moving, folder creation and removal,
// atomic writes and directory listing.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "k/io/file.h"
#include "korvo/io/io_log.h"

namespace korvo {

using io::detail::log_error;
using io::detail::log_warning;

namespace {

std::string error_text(int code)
{
    SystemErrorInfo info(code);
    return io::detail::describe(info);
}

// stat follows symbolic links, so a link whose target is gone counts as missing for the callers
// here.
bool stat_path(const std::string& resolved, struct stat& st)
{
    return ::stat(resolved.c_str(), &st) == 0;
}

// A name beside the target that no other writer of this process or another one uses.
std::string temp_name_for(const std::string& target)
{
    // The process id separates processes and the atomic counter separates threads: in process 41
    // the first call for "a.txt" gives "a.txt.tmp41_0". Keeping the name in the target's folder
    // lets the later rename stay within one file system.
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// One write may take only part of the data, so p and n move on by what was accepted. A zero result
// counts as failure; otherwise the loop might not end.
bool write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Copies source into a temporary file beside target, then renames it into place.
bool copy_contents(const std::string& source, const std::string& target, bool replace)
{
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        log_error().entry() << "'" << source << "' copy failed: " << error_text(errno) << std::endl;
        return false;
    }
    std::string temp = temp_name_for(target);
    // O_EXCL makes the open fail if the name is taken, rather than write into an existing file.
    // The new file gets default permissions less the umask, so those of the source are not carried
    // over.
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        int code = errno;
        ::close(in);
        log_error().entry() << "'" << target << "' copy failed: " << error_text(code) << std::endl;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t r = ::read(in, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (r > 0 && !write_all(out, buffer, static_cast<std::size_t>(r)))) {
            ok = false;
            break;
        }
        if (r == 0)
            break;
    }
    // Read before the close calls below, which may change errno.
    int code = ok ? 0 : errno;
    ::close(in);
    // Some write errors surface only at close, so a failure here also stops the temporary file
    // from being put in place.
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok) {
        if (!replace) {
            // link() refuses an existing target, which rename() would replace.
            ok = ::link(temp.c_str(), target.c_str()) == 0;
            if (!ok)
                code = errno;
            ::unlink(temp.c_str());
        } else if (::rename(temp.c_str(), target.c_str()) != 0) {
            ok = false;
            code = errno;
        }
    }
    // On failure the temporary file goes away and the target keeps whatever it had. After a failed
    // link the file is already gone, and this second unlink has no effect.
    if (!ok) {
        ::unlink(temp.c_str());
        log_error().entry() << "'" << source << "' copy to '" << target << "' failed: " << error_text(code)
                            << std::endl;
    }
    return ok;
}

} // namespace

// Folders count as existing too; an empty path is answered without being resolved.
bool file_exists(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat_path(resolve_path(path), st);
}

// A missing path or a folder gives false without a log entry; only a failed unlink is logged.
bool delete_file(const std::string& path)
{
    std::string resolved = resolve_path(path);
    struct stat st;
    if (!stat_path(resolved, st) || S_ISDIR(st.st_mode))
        return false;
    if (::unlink(resolved.c_str()) != 0) {
        log_error().entry() << "'" << path << "' delete failed: " << error_text(errno) << std::endl;
        return false;
    }
    return true;
}

// Counts 100-nanosecond steps since 1601. A file changed 1 second and 500 nanoseconds after the
// start of 1970 gives (1 + 11644473600) * 10000000 + 5 = 116444736010000005. Zero means the path
// could not be examined.
std::int64_t file_write_time(const std::string& path)
{
    struct stat st;
    if (!stat_path(resolve_path(path), st))
        return 0;
    constexpr std::int64_t seconds_1601_to_1970 = 11644473600LL;
    return (static_cast<std::int64_t>(st.st_mtim.tv_sec) + seconds_1601_to_1970) * 10000000LL +
           st.st_mtim.tv_nsec / 100;
}

bool copy_file(const std::string& source, const std::string& target, bool overwrite)
{
    // The target's folders are created first, so they can remain even if the copy is then refused
    // or fails.
    if (!create_directories_for(target))
        return false;
    std::string from = resolve_path(source);
    std::string to = resolve_path(target);
    struct stat st;
    // This early test spares a pointless copy. A target that appears later is still caught,
    // because copy_contents then uses link() when overwriting is off.
    if (stat_path(to, st) && !overwrite)
        return false;
    return copy_contents(from, to, overwrite);
}

bool move_file(const std::string& source, const std::string& target)
{
    if (!create_directories_for(target))
        return false;
    std::string from = resolve_path(source);
    std::string to = resolve_path(target);
    struct stat st;
    if (!stat_path(from, st)) {
        log_error().entry() << "'" << source << "' move failed: " << error_text(ENOENT) << std::endl;
        return false;
    }
    // rename() would silently replace an existing file, so a target that is already there is
    // refused first.
    if (stat_path(to, st)) {
        log_error().entry() << "'" << source << "' move failed: '" << target << "' exists" << std::endl;
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // rename() cannot cross file systems and reports EXDEV. The file is then copied, and the
    // source is deleted only after the copy is in place.
    if (errno == EXDEV && copy_contents(from, to, false))
        return ::unlink(from.c_str()) == 0;
    log_error().entry() << "'" << source << "' move failed: " << error_text(errno) << std::endl;
    return false;
}

// Makes every folder leading to the path, outermost first: "a/b/c.txt" needs "a" and "a/b", while
// "a/b/" needs the same two because its last part is a folder. A path without a folder part, or
// the root itself, succeeds at once.
bool create_directories_for(const std::string& path)
{
    std::string norm = normalize_path(path);
    // The last component is a file name (a path ending in a separator names a folder).
    bool ends_with_separator = !path.empty() && (path.back() == '/' || path.back() == '\\');
    std::string folder = ends_with_separator ? norm : std::string(split_path(norm).folder);
    if (folder.empty() || folder == "/")
        return true;
    folder = resolve_path(folder);
    std::string current;
    std::size_t pos = 0;
    if (folder[0] == '/') {
        current = "/";
        pos = 1;
    }
    // Each round cuts one part and adds it to current. For "/a//b" the parts are "a", an empty one
    // that is skipped, and "b", so current grows from "/" to "/a" and then "/a/b".
    while (pos < folder.size()) {
        std::size_t slash = folder.find('/', pos);
        if (slash == std::string::npos)
            slash = folder.size();
        std::string part = folder.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty())
            continue;
        if (!current.empty() && current.back() != '/')
            current.push_back('/');
        current += part;
        // These parts stay in current, so later parts resolve correctly, but there is nothing to
        // create for them.
        if (part == "." || part == "..")
            continue;
        struct stat st;
        if (::stat(current.c_str(), &st) == 0)
            continue;
        // EEXIST is accepted because another thread or process may create the folder between the
        // stat and this call.
        if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST) {
            log_error().entry() << "'" << current << "' folder creation failed: " << error_text(errno)
                                << std::endl;
            return false;
        }
    }
    return true;
}

namespace {

// Empties the folder depth first, then removes it. An entry that cannot be deleted does not stop
// the others, so a false result may leave the tree partly deleted.
bool remove_tree(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool all = true;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string child = folder + "/" + e->d_name;
        struct stat st;
        // lstat looks at the link itself, so a symbolic link to a folder is unlinked as an entry
        // and the contents behind it are left alone.
        if (::lstat(child.c_str(), &st) != 0) {
            all = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // The result can be ignored: a subfolder that could not be removed is still there, so
            // the rmdir of this folder fails and reports it.
            remove_tree(child);
        } else if (::unlink(child.c_str()) != 0) {
            all = false;
        }
    }
    ::closedir(dir);
    if (!all)
        return false;
    return ::rmdir(folder.c_str()) == 0;
}

} // namespace

// lstat also applies to the top folder: a symbolic link to a folder is refused, as are files and
// missing paths.
bool remove_directory(const std::string& path)
{
    std::string folder = resolve_path(path);
    struct stat st;
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return remove_tree(folder);
}

// The data goes to a temporary file that is renamed over the target at the end, so a reader
// opening the path finds either the old contents or the complete new ones.
bool write_file_atomic(const std::string& path, const void* data, std::size_t size)
{
    if (!create_directories_for(path))
        return false;
    std::string target = resolve_path(path);
    std::string temp = temp_name_for(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        log_error().entry() << "'" << path << "' open failed: " << error_text(errno) << std::endl;
        return false;
    }
    // fsync comes before the rename so that the target's name is not given to data that has yet to
    // reach the device.
    bool ok = write_all(fd, static_cast<const char*>(data), size) && ::fsync(fd) == 0;
    int code = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    // The target has not been replaced at this point, so removing the temporary file is all the
    // cleanup needed.
    if (!ok) {
        ::unlink(temp.c_str());
        log_error().entry() << "'" << path << "' writing failed: " << error_text(code) << std::endl;
        return false;
    }
    return true;
}

bool write_file_atomic(const std::string& path, std::string_view bytes)
{
    return write_file_atomic(path, bytes.data(), bytes.size());
}

// An empty file gives true with empty bytes; a failure gives false, also with empty bytes, so
// callers must check the result to tell them apart.
bool read_file(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::string resolved = resolve_path(path);
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log_warning().entry() << "'" << path << "' open failed: " << error_text(errno) << std::endl;
        return false;
    }
    char buffer[65536];
    for (;;) {
        ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            int code = errno;
            ::close(fd);
            // Blocks read before the error are discarded, so no partial contents reach the caller.
            bytes.clear();
            log_error().entry() << "'" << path << "' reading failed: " << error_text(code) << std::endl;
            return false;
        }
        if (r == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(r));
    }
    ::close(fd);
    return true;
}

// Moves the file out of the way and returns its new resolved name. An empty result means that it
// was missing, the rename failed or no name was free.
std::string keep_aside(const std::string& path)
{
    std::string from = resolve_path(path);
    struct stat st;
    if (!stat_path(from, st))
        return {};
    // For "x.cfg" the names tried are "x.cfg.bad", "x.cfg.bad1" and so on up to "x.cfg.bad999";
    // copies kept earlier are passed over, not replaced.
    for (int i = 0; i < 1000; ++i) {
        std::string to = from + ".bad" + (i == 0 ? std::string() : std::to_string(i));
        if (stat_path(to, st))
            continue;
        if (::rename(from.c_str(), to.c_str()) != 0)
            break;
        log_warning().entry() << "'" << path << "' cannot be read; kept as '" << to << "'." << std::endl;
        return to;
    }
    log_error().entry() << "'" << path << "' cannot be read and could not be kept aside." << std::endl;
    return {};
}

// ---- Directory iteration -------------------------------------------------------------

DirectoryIterator::DirectoryIterator() = default;

// Splits the pattern at the last slash into a folder and a name pattern, opens the folder and
// moves to the first match, so a new iterator needs no increment before it is read.
DirectoryIterator::DirectoryIterator(const std::string& pattern, int filter) : m_filter(filter)
{
    std::string norm = normalize_path(pattern);
    std::size_t sep = norm.find_last_of('/');
    // For "/x" the slash is at position 0 and is kept as the folder "/"; cutting it would turn the
    // root into the current folder.
    std::string folder = sep == std::string::npos ? std::string() : norm.substr(0, sep == 0 ? 1 : sep);
    m_pattern = sep == std::string::npos ? norm : norm.substr(sep + 1);
    // "*.*" names every entry, with or without a dot, as the data files expect.
    if (m_pattern == "*.*")
        m_pattern = "*";
    std::string resolved = folder.empty() ? std::string() : resolve_path(folder);
    // A pattern without a folder, such as "*.txt", searches the current one, and the entry's
    // folder stays empty.
    m_search = ::opendir(resolved.empty() ? "." : resolved.c_str());
    if (m_search) {
        m_entry.folder = resolved;
        increment();
    }
}

DirectoryIterator::~DirectoryIterator()
{
    close();
}

DirectoryIterator::DirectoryIterator(DirectoryIterator&& other) noexcept
    : m_pattern(std::move(other.m_pattern)), m_filter(other.m_filter), m_search(other.m_search),
      m_entry(std::move(other.m_entry)), m_on_entry(other.m_on_entry)
{
    // The directory handle now belongs to the new object; left in place, it would be closed a
    // second time by the other's destructor.
    other.m_search = nullptr;
    other.m_on_entry = false;
}

DirectoryIterator& DirectoryIterator::operator=(DirectoryIterator&& other) noexcept
{
    // Without this test a self-move would close the handle and then go on using it.
    if (this != &other) {
        close();
        m_pattern = std::move(other.m_pattern);
        m_filter = other.m_filter;
        m_search = other.m_search;
        m_entry = std::move(other.m_entry);
        m_on_entry = other.m_on_entry;
        other.m_search = nullptr;
        other.m_on_entry = false;
    }
    return *this;
}

// Can be called repeatedly, since the handle is cleared. The last entry's data stays, but
// m_on_entry no longer marks it as current.
void DirectoryIterator::close()
{
    if (m_search)
        ::closedir(static_cast<DIR*>(m_search));
    m_search = nullptr;
    m_on_entry = false;
}

// Reads on until an entry passes the name pattern, the stat and the filter. Entries come in the
// order readdir gives them, unsorted.
DirectoryIterator& DirectoryIterator::increment()
{
    m_on_entry = false;
    if (!m_search)
        return *this;
    while (dirent* e = ::readdir(static_cast<DIR*>(m_search))) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        // Letter case is ignored, so "*.txt" finds "A.TXT". Without FNM_PERIOD, "*" also matches
        // names that begin with a dot.
        if (::fnmatch(m_pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0)
            continue;
        std::string full = make_path(m_entry.folder, e->d_name);
        struct stat st;
        // stat follows links: a link to a folder is listed as a folder, and one whose target is
        // gone is skipped.
        if (::stat(full.c_str(), &st) != 0)
            continue;
        int attributes = 0;
        if (S_ISDIR(st.st_mode))
            attributes |= FileInfo::directory;
        else
            attributes |= FileInfo::archive;
        if (e->d_name[0] == '.')
            attributes |= FileInfo::hidden;
        // Only the owner's write bit is tested, not whether this process may write to the file.
        if ((st.st_mode & S_IWUSR) == 0)
            attributes |= FileInfo::read_only;
        // Devices, sockets and pipes get this mark on top of archive, so the filter below treats
        // them as files.
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
            attributes |= FileInfo::system;
        bool accepted = (attributes & FileInfo::directory) ? (m_filter & folders) : (m_filter & files);
        if (!accepted)
            continue;
        m_entry.attributes = attributes;
        m_entry.name = e->d_name;
        m_on_entry = true;
        return *this;
    }
    // The end of the listing releases the handle at once; further increments then return early
    // with no current entry.
    close();
    return *this;
}

} // namespace korvo

namespace korvo {

// A single rename puts source in the place of target. Unlike move_file, it accepts an existing
// target, creates no folders and has no copying fallback, so both paths must be on the same file
// system.
bool replace_file(const std::string& source, const std::string& target)
{
    std::string from = resolve_path(source);
    std::string to = resolve_path(target);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        log_error().entry() << "'" << source << "' replacing '" << target << "' failed: " << error_text(errno)
                            << std::endl;
        return false;
    }
    return true;
}

} // namespace korvo
