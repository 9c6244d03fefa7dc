// Files and folders as wholes: existence, copying, moving, folder creation and removal,
// atomic writes and directory listing.
#include <atomic>
#include <cerrno>
#include <cstring>

#include "k/io/file.h"
#include "k/save_journal.h"
#include "io_log.h"
#include "platform/os/file_system.h"
#include "platform/os/system.h"

namespace korvo {

using io::detail::log_error;
using io::detail::log_warning;

namespace {

// Words for a system error code. Callers that clean up first save the code beforehand, because a
// later system call can replace the last error.
std::string error_text(int code)
{
    SystemErrorInfo info(code);
    return io::detail::describe(info);
}

namespace fs = platform::fs;
using platform::last_error;

bool stat_path(const std::string& resolved, fs::Status& st)
{
    return fs::status_of(resolved, st);
}

// Repeats short writes until all n bytes are out. A write of 0 bytes sets no error itself, so
// ENOSPC is set for the caller to find.
bool write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        std::ptrdiff_t w = fs::write(fd, p, n);
        if (w == 0)
            platform::set_last_error(ENOSPC);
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
    int in = fs::open(source, fs::for_reading);
    if (in < 0) {
        log_error().entry() << "'" << source << "' copy failed: " << error_text(last_error()) << std::endl;
        return false;
    }
    // The temporary file lies beside the target, so the final link or rename stays within one
    // folder, and nobody sees a half-written target. The exclusive flag keeps an existing file of
    // that name from being reused.
    std::string temp = temporary_path_for(target);
    int out = fs::open(temp, fs::for_writing | fs::create | fs::exclusive);
    if (out < 0) {
        int code = last_error();
        fs::close(in);
        log_error().entry() << "'" << target << "' copy failed: " << error_text(code) << std::endl;
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        std::ptrdiff_t r = fs::read(in, buffer, sizeof buffer);
        if (r < 0 || (r > 0 && !write_all(out, buffer, static_cast<std::size_t>(r)))) {
            ok = false;
            break;
        }
        if (r == 0)
            break;
    }
    // Taken before the two closes below, which may change the last error.
    int code = ok ? 0 : last_error();
    fs::close(in);
    // Some file systems report a failed write only on close, so a close failure makes the whole
    // copy fail.
    if (!fs::close(out) && ok) {
        ok = false;
        code = last_error();
    }
    if (ok) {
        if (!replace) {
            // A link refuses an existing target, which a rename would replace.
            ok = fs::link(temp, target);
            if (!ok)
                code = last_error();
            // After the link both names lead to the same file; removing the temporary name leaves
            // the target in place.
            fs::remove_file(temp);
        } else if (!fs::rename(temp, target)) {
            ok = false;
            code = last_error();
        }
    }
    if (!ok) {
        fs::remove_file(temp);
        log_error().entry() << "'" << source << "' copy to '" << target << "' failed: " << error_text(code)
                            << std::endl;
    }
    return ok;
}

// Makes the rename of a file into its folder survive a crash of the system. The file is
// in place either way, so a failure is only worth a warning.
void sync_folder_of(const std::string& file)
{
    std::string folder(split_path(file).folder);
    if (!fs::sync_directory(folder))
        log_warning().entry() << "'" << file << "' is in place, but its folder could not be synced: "
                              << error_text(last_error()) << std::endl;
}

} // namespace

std::string temporary_path_for(const std::string& target)
{
    return fs::temporary_path_for(target);
}

// Clears what interrupted saves of this path left behind and returns how many files went, with a
// warning for each. An empty path gives 0.
int remove_stale_temporaries(const std::string& path)
{
    if (path.empty())
        return 0;
    const std::vector<std::string> removed = fs::remove_stale_temporaries(resolve_path(path));
    for (const std::string& stale : removed)
        log_warning().entry() << "'" << stale << "' left by an interrupted save was removed." << std::endl;
    return static_cast<int>(removed.size());
}

bool file_exists(const std::string& path)
{
    if (path.empty())
        return false;
    fs::Status st;
    bool exists = false;
    resolve_path(path, st, exists);
    return exists;
}

bool delete_file(const std::string& path)
{
    std::string resolved = resolve_path(path);
    fs::Status st;
    // A missing file or a folder gives a quiet false; only a removal that fails is logged.
    if (!stat_path(resolved, st) || st.is_directory)
        return false;
    if (!fs::remove_file(resolved)) {
        log_error().entry() << "'" << path << "' delete failed: " << error_text(last_error()) << std::endl;
        return false;
    }
    return true;
}

// Returns the time in units of 100 ns since 1601, or 0 if the path does not exist.
std::int64_t file_write_time(const std::string& path)
{
    fs::Status st;
    bool exists = false;
    resolve_path(path, st, exists);
    if (!exists)
        return 0;
    constexpr std::int64_t seconds_1601_to_1970 = 11644473600LL;
    // Whole seconds and the rest are converted separately. 1500000000 ns after 1970 gives (1 +
    // 11644473600) * 10000000 + 5000000 = 116444736015000000.
    return (st.write_time_ns / 1000000000 + seconds_1601_to_1970) * 10000000LL + st.write_time_ns % 1000000000 / 100;
}

bool copy_file(const std::string& source, const std::string& target, bool overwrite)
{
    if (!create_directories_for(target))
        return false;
    std::string from = resolve_path(source);
    std::string to = resolve_path(target);
    fs::Status st;
    // A cheap refusal before any data is copied. A target that appears after this check is still
    // refused by the link in copy_contents.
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
    fs::Status st;
    if (!stat_path(from, st)) {
        log_error().entry() << "'" << source << "' move failed: " << error_text(ENOENT) << std::endl;
        return false;
    }
    // A rename would replace an existing file, so the target is checked first. Use replace_file to
    // replace one.
    if (stat_path(to, st)) {
        log_error().entry() << "'" << source << "' move failed: '" << target << "' exists" << std::endl;
        return false;
    }
    if (fs::rename(from, to))
        return true;
    int code = last_error();
    // EXDEV means the two paths are on different file systems, where a rename cannot work. The
    // contents are copied instead, and the source is removed only after the copy succeeded.
    if (code == EXDEV && copy_contents(from, to, false))
        return fs::remove_file(from);
    log_error().entry() << "'" << source << "' move failed: " << error_text(code) << std::endl;
    return false;
}

// Makes the missing folders on the way to a file: "a/b/c.txt" needs a and a/b, and so does "a/b/".
// A path without a folder part has nothing to make and succeeds.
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
    // Adds one component per round: "/a/b" tries "/a", then "/a/b". Empty parts from doubled
    // slashes are skipped, and "." and ".." are added to the path but never created.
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
        if (part == "." || part == "..")
            continue;
        fs::Status st;
        if (fs::status_of(current, st))
            continue;
        // EEXIST is no failure: another thread or process may have made the folder since the check
        // above.
        if (!fs::make_directory(current) && last_error() != EEXIST) {
            log_error().entry() << "'" << current << "' folder creation failed: " << error_text(last_error())
                                << std::endl;
            return false;
        }
    }
    return true;
}

namespace {

// Deletes the contents depth first, then the folder itself. One entry that fails does not stop the
// others, so a false result can leave the tree partly removed.
bool remove_tree(const std::string& folder)
{
    bool all = true;
    {
        // The inner block closes the reader before the folder it lists is removed.
        fs::DirectoryReader dir(folder);
        if (!dir.is_open())
            return false;
        std::string name;
        while (dir.next(name)) {
            std::string child = folder + "/" + name;
            fs::Status st;
            if (!fs::status_of(child, st, false)) {
                all = false;
                continue;
            }
            if (st.is_directory) {
                // The result needs no check: a subfolder that remains keeps this folder from being
                // empty, and its removal below then fails.
                remove_tree(child);
            } else if (!fs::remove_file(child)) {
                all = false;
            }
        }
    }
    if (!all)
        return false;
    return fs::remove_directory(folder);
}

} // namespace

bool remove_directory(const std::string& path)
{
    std::string folder = resolve_path(path);
    fs::Status st;
    // A path that is missing or names something other than a folder is refused and left alone.
    if (folder.empty() || !fs::status_of(folder, st, false) || !st.is_directory)
        return false;
    return remove_tree(folder);
}

// Readers find either the old contents or the new ones at the path, never a mixture. Failures go
// to the log and also to note_save_failure().
bool write_file_atomic(const std::string& path, const void* data, std::size_t size)
{
    if (!create_directories_for(path)) {
        note_save_failure(path, "its folder could not be made");
        return false;
    }
    std::string target = resolve_path(path);
    // Leftovers go before the new temporary file is made, so this save cannot sweep away its own.
    remove_stale_temporaries(target);
    bool folder_synced = false;
    const fs::SaveStep failed = fs::write_atomically(target, data, size, folder_synced);
    if (failed != fs::SaveStep::none) {
        const char* step = failed == fs::SaveStep::open ? "open" : "writing";
        log_error().entry() << "'" << path << "' " << step << " failed: " << error_text(last_error()) << std::endl;
        note_save_failure(path, std::string(step) + " failed: " + error_text(last_error()));
        return false;
    }
    // The new file is already in place at this point, so an unsynced folder earns a warning and
    // the result stays true.
    if (!folder_synced)
        log_warning().entry() << "'" << path << "' is in place, but its folder could not be synced: "
                              << error_text(last_error()) << std::endl;
    return true;
}

bool write_file_atomic(const std::string& path, std::string_view bytes)
{
    return write_file_atomic(path, bytes.data(), bytes.size());
}

namespace {

// Whether the file holds exactly these bytes; false also when it cannot be read.
bool holds_bytes(const std::string& resolved, std::string_view bytes)
{
    fs::Status st;
    // Comparing sizes first avoids reading a file that cannot match.
    if (!fs::status_of(resolved, st) || !st.is_regular || st.size != std::int64_t(bytes.size()))
        return false;
    const int fd = fs::open(resolved, fs::for_reading);
    if (fd < 0)
        return false;
    char buffer[16384];
    std::size_t at = 0;
    bool same = true;
    for (;;) {
        const std::ptrdiff_t r = fs::read(fd, buffer, sizeof buffer);
        if (r <= 0) {
            // The end counts as a match only if every expected byte was seen; the file may have
            // become shorter since its size was taken. A read error gives false.
            same = same && r == 0 && at == bytes.size();
            break;
        }
        const std::size_t n = static_cast<std::size_t>(r);
        // The length test comes first and keeps memcmp inside bytes if the file has grown. For
        // 20000 bytes the reads bring 16384 and 3616, then 0 ends the loop with a match.
        if (n > bytes.size() - at || std::memcmp(buffer, bytes.data() + at, n) != 0) {
            same = false;
            break;
        }
        at += n;
    }
    fs::close(fd);
    return same;
}

} // namespace

// Equal contents are not written again, so the file keeps its write time. Leftover temporaries are
// removed in this case too, as write_file_atomic() would do.
bool write_file_atomic_unless_same(const std::string& path, std::string_view bytes)
{
    const std::string target = resolve_path(path);
    if (!target.empty() && holds_bytes(target, bytes)) {
        remove_stale_temporaries(target);
        return true;
    }
    return write_file_atomic(path, bytes);
}

// Reads the raw bytes without text translation. On failure bytes is empty, so a caller never sees
// part of a file. A failed open is only a warning, a failed read an error.
bool read_file(const std::string& path, std::string& bytes)
{
    bytes.clear();
    std::string resolved = resolve_path(path);
    int fd = fs::open(resolved, fs::for_reading);
    if (fd < 0) {
        log_warning().entry() << "'" << path << "' open failed: " << error_text(last_error()) << std::endl;
        return false;
    }
    char buffer[65536];
    for (;;) {
        std::ptrdiff_t r = fs::read(fd, buffer, sizeof buffer);
        if (r < 0) {
            int code = last_error();
            fs::close(fd);
            bytes.clear();
            log_error().entry() << "'" << path << "' reading failed: " << error_text(code) << std::endl;
            return false;
        }
        if (r == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(r));
    }
    fs::close(fd);
    return true;
}

// Renames an unreadable file so that a new one can take its place and the old data is kept.
// Returns the new path, or an empty string if the file is missing or cannot be renamed.
std::string keep_aside(const std::string& path)
{
    std::string from = resolve_path(path);
    fs::Status st;
    if (!stat_path(from, st))
        return {};
    for (int i = 0; i < 1000; ++i) {
        // The names tried are ".bad", ".bad1" and so on up to ".bad999". One already taken is
        // passed over, because the rename would replace it.
        std::string to = from + ".bad" + (i == 0 ? std::string() : std::to_string(i));
        if (stat_path(to, st))
            continue;
        // A failed rename ends the search and leads to the error below; further names are not
        // tried.
        if (!fs::rename(from, to))
            break;
        log_warning().entry() << "'" << path << "' cannot be read; kept as '" << to << "'." << std::endl;
        note_damaged_file(path, "kept aside as " + to);
        return to;
    }
    log_error().entry() << "'" << path << "' cannot be read and could not be kept aside." << std::endl;
    return {};
}

// ---- Directory iteration -------------------------------------------------------------

DirectoryIterator::DirectoryIterator() = default;

DirectoryIterator::DirectoryIterator(const std::string& pattern, int filter) : m_filter(filter)
{
    std::string norm = normalize_path(pattern);
    std::size_t sep = norm.find_last_of('/');
    std::string folder = sep == std::string::npos ? std::string() : norm.substr(0, sep == 0 ? 1 : sep);
    m_pattern = sep == std::string::npos ? norm : norm.substr(sep + 1);
    // "*.*" names every entry, with or without a dot, as the data files expect.
    if (m_pattern == "*.*")
        m_pattern = "*";
    std::string resolved = folder.empty() ? std::string() : resolve_path(folder);
    auto* reader = new fs::DirectoryReader(resolved);
    if (!reader->is_open()) {
        delete reader;
        reader = nullptr;
    }
    m_search = reader;
    if (m_search) {
        // increment() builds full paths from this folder, so it is set first. The call then moves
        // to the first match, or to the end if there is none.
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
    // The reader now belongs to this object; clearing the pointer keeps the other destructor from
    // deleting it too.
    other.m_search = nullptr;
    other.m_on_entry = false;
}

DirectoryIterator& DirectoryIterator::operator=(DirectoryIterator&& other) noexcept
{
    // On self-assignment close() would delete the very reader about to be taken over.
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

void DirectoryIterator::close()
{
    delete static_cast<fs::DirectoryReader*>(m_search);
    m_search = nullptr;
    m_on_entry = false;
}

// Moves to the next entry that fits both pattern and filter. At the end the reader is deleted, so
// further calls return at once.
DirectoryIterator& DirectoryIterator::increment()
{
    m_on_entry = false;
    if (!m_search)
        return *this;
    std::string name;
    while (static_cast<fs::DirectoryReader*>(m_search)->next(name)) {
        if (!fs::matches_pattern(m_pattern, name))
            continue;
        std::string full = make_path(m_entry.folder, name);
        fs::Status st;
        // An entry may vanish between listing and this call; it is left out.
        if (!fs::status_of(full, st))
            continue;
        int attributes = 0;
        if (st.is_directory)
            attributes |= FileInfo::directory;
        else
            attributes |= FileInfo::archive;
        // The attributes are derived from POSIX facts: a leading dot means hidden, and anything
        // neither folder nor regular file means system. A ".cfg" without write permission gets
        // archive, hidden and read_only.
        if (name[0] == '.')
            attributes |= FileInfo::hidden;
        if (!st.writable)
            attributes |= FileInfo::read_only;
        if (!st.is_directory && !st.is_regular)
            attributes |= FileInfo::system;
        // Only the folder attribute decides here, so devices and other special files pass as
        // files.
        bool accepted = (attributes & FileInfo::directory) ? (m_filter & folders) : (m_filter & files);
        if (!accepted)
            continue;
        m_entry.attributes = attributes;
        m_entry.name = name;
        m_on_entry = true;
        return *this;
    }
    close();
    return *this;
}

} // namespace korvo

namespace korvo {

// Puts source in the place of target, replacing a file that is there. Unlike move_file it has no
// fallback to copying, so both must be on one file system.
bool replace_file(const std::string& source, const std::string& target)
{
    std::string from = resolve_path(source);
    std::string to = resolve_path(target);
    if (!fs::rename(from, to)) {
        log_error().entry() << "'" << source << "' replacing '" << target << "' failed: "
                            << error_text(last_error()) << std::endl;
        return false;
    }
    // Comes after the rename, since it is the changed folder entry that must reach the disk. A
    // failure here does not change the result.
    sync_folder_of(to);
    return true;
}

} // namespace korvo
