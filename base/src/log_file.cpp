// Placing the log on disk: its name after the executable, the folders it may go
// to, the previous run's log under ".prev", and the process's main log stream.
#include "k/log_file.h"
#include "k/log_levels.h"
#include "platform/os/paths.h"
#include "k/recursive_mutex.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace korvo {
namespace {

namespace fs = std::filesystem;

struct SplitPath {
    std::string folder; // empty when the path has none; no trailing separator added
    std::string stem;
    std::string extension; // with its dot
};

// Cuts at the last slash of either kind, then at the last dot of the name: "logs/run.1.txt" gives
// "logs/", "run.1" and ".txt". A dot in first place starts no extension, so ".log" is all stem.
// The three parts put together give the path again.
SplitPath split_path(const std::string& path)
{
    SplitPath out;
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = path;
    if (slash != std::string::npos) {
        out.folder = path.substr(0, slash + 1);
        name = path.substr(slash + 1);
    }
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        out.stem = name.substr(0, dot);
        out.extension = name.substr(dot);
    } else {
        out.stem = name;
    }
    return out;
}

std::string join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

const std::string& executable_stem()
{
    static const std::string stem = [] {
        const std::string exe = platform::executable_path();
        if (exe.empty())
            return std::string("_korvo");
        SplitPath parts = split_path(exe);
        return parts.stem.empty() ? std::string("_korvo") : parts.stem;
    }();
    return stem;
}

// Moves an existing file aside to stem.prev.ext, replacing an older one.
void keep_previous(const std::string& folder, const SplitPath& parts, const std::string& full)
{
    std::error_code ec;
    if (!fs::exists(full, ec))
        return;
    // "app.log" becomes "app.prev.log". Errors land in ec instead of being thrown, so a failed
    // move does not stop the opening.
    const std::string previous = join(folder, parts.stem + ".prev" + parts.extension);
    fs::remove(previous, ec);
    fs::rename(full, previous, ec); // on failure the open below replaces the old file
}

// Tries the plain name first, then up to 101 numbered ones, "app_1.log" to "app_2t.log", for a
// file that cannot be opened under its own name. A read stops after the plain name, since a
// numbered file would be a different one.
bool try_folder(const std::string& folder, const SplitPath& parts, std::ios_base::openmode mode,
                const FileOpener& open, std::string* opened)
{
    const bool output = (mode & (std::ios_base::out | std::ios_base::trunc)) != 0;
    const std::string full = join(folder, parts.stem + parts.extension);
    // Appending keeps adding to the file itself.
    if (output && !(mode & std::ios_base::app))
        keep_previous(folder, parts, full);
    if (open(full)) {
        if (opened)
            *opened = full;
        return true;
    }
    if (mode & std::ios_base::in)
        return false;
    for (unsigned counter = 1; counter <= 101; ++counter) {
        if (counter > 1)
            default_info_channel.entry() << "can't create unique file, trying again" << std::endl;
        const std::string unique = join(folder, parts.stem + "_" + base36(counter) + parts.extension);
        if (open(unique)) {
            if (opened)
                *opened = unique;
            return true;
        }
    }
    return false;
}

} // namespace

// Digits come out lowest first and are put in front: 101 gives "t" (29), then "2", so "2t". The
// loop runs at least once, which makes 0 come out as "0".
std::string base36(unsigned value)
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % 36]);
        value /= 36;
    } while (value);
    return out;
}

// A bare name without a folder, so that open_in_folders() begins at the executable's folder.
const std::string& log_file_path()
{
    static const std::string name = executable_stem() + ".log";
    return name;
}

const std::string& log_settings_path()
{
    static const std::string name = executable_stem() + ".log.ini";
    return name;
}

std::string app_data_path() { return platform::app_data_folder(); }

FolderSearch default_folder_search()
{
    FolderSearch search;
    const std::string exe = platform::executable_path();
    if (!exe.empty())
        search.executable_folder = split_path(exe).folder;
    // A function rather than a finished path: the folder is created only when the search gets this
    // far.
    search.make_app_data_folder = [](const std::string& stem) -> std::string {
        const std::string base = platform::app_data_folder();
        if (base.empty() || stem.empty())
            return {};
        const std::string folder = join(base, stem);
        return platform::create_folder(folder) ? folder : std::string();
    };
    search.temp_folder = platform::temp_folder();
    return search;
}

// The order is the path's own folder, the executable's folder, the application data folder, the
// temporary folder and the current one. A write goes on to the next folder after a failure, taking
// only the file name along. A read ends after the path's own folder or, for a bare name, after the
// executable's folder if that is known.
bool open_in_folders(const std::string& path, std::ios_base::openmode mode, const FileOpener& open,
                     std::string* opened, const FolderSearch* search)
{
    if (!open)
        return false;
    const SplitPath parts = split_path(path);
    // A path that ends in a separator, such as "logs/", names no file.
    if (parts.stem.empty() && parts.extension.empty())
        return false;
    FolderSearch defaults;
    if (!search) {
        defaults = default_folder_search();
        search = &defaults;
    }
    const bool reading = (mode & std::ios_base::in) != 0;

    if (!parts.folder.empty()) {
        if (try_folder(parts.folder, parts, mode, open, opened))
            return true;
        if (reading)
            return false;
    }
    if (!search->executable_folder.empty()) {
        if (try_folder(search->executable_folder, parts, mode, open, opened))
            return true;
        if (reading)
            return false;
    }
    // A failed read in one of the next two folders goes on to the following one.
    if (search->make_app_data_folder) {
        const std::string folder = search->make_app_data_folder(parts.stem);
        if (!folder.empty() && try_folder(folder, parts, mode, open, opened))
            return true;
    }
    if (!search->temp_folder.empty() && try_folder(search->temp_folder, parts, mode, open, opened))
        return true;
    return try_folder(search->current_folder.empty() ? "." : search->current_folder, parts, mode, open,
                      opened);
}

// LogChannel::open() calls this with the log lock already held, which works because the lock is
// recursive. Other callers take it here, so the order is the same for all: first the log lock,
// then the guard of the static.
LogStream* main_log_stream()
{
    std::lock_guard<korvo::RecursiveMutex> lock(log_lock());
    // Never destroyed: entries made by static destructors still find their stream.
    static LogStream* stream = [] {
        // This only stores the name. The file is opened, and the previous log moved aside, when
        // the first text is written, so this stream leaves the old log in place if nothing is
        // logged.
        auto* buffer = new LogFileBuf(log_file_path(), std::ios_base::out | std::ios_base::trunc);
        return new LogStream(buffer);
    }();
    return stream;
}

} // namespace korvo
