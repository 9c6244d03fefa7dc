#pragma once
// The log stream and its buffer (which formats entries into prefixed, indented
// lines and writes them), the log file beside the executable with the previous
// run's log kept under ".prev", and the ".log.ini" configuration reader.
#include <cstdio>
#include <functional>
#include <ios>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "k/log.h"
#include "k/recursive_mutex.h"

namespace korvo {

class LogFileBuf : public std::streambuf {
public:
    using DebugWriter = void (*)(const char* text);

    // A buffer without a path: it never writes, also with a debugger attached.
    LogFileBuf();
    // The file is opened by the first write, searching the folders of open_in_folders.
    LogFileBuf(std::string path, std::ios_base::openmode mode);
    // The same with the debugger flag given instead of sampled now.
    LogFileBuf(std::string path, std::ios_base::openmode mode, bool debugger_attached);
    ~LogFileBuf() override;
    LogFileBuf(const LogFileBuf&) = delete;
    LogFileBuf& operator=(const LogFileBuf&) = delete;

    // Points the buffer at another file (opened by the next write); an open file is
    // closed and held text is dropped; a stream that failed on the old file writes
    // again from its next entry. Used to move a log, and by tests.
    void set_file(std::string path, std::ios_base::openmode mode);
    // True once after set_file: the stream's failure state belongs to the old file.
    bool take_reset() { return std::exchange(m_reset, false); }
    // A file opened after hold_writes(true) keeps what each flush wrote in a buffer of
    // its own until flush_file (or the buffer fills), for a log of many routine lines
    // whose owner says when they must be on the disk. By default every flush writes.
    void hold_writes(bool hold);
    // Writes the held text and what the file holds.
    void flush_file();

    // The file's path: the one it was opened under once open; empty after a failed open.
    std::string path() const;
    bool is_open() const;
    bool debugger_attached() const { return m_debugger; }
    // Where error and warning text goes when a debugger was attached (default: stderr).
    void set_debug_writer(DebugWriter writer) { m_debug_writer = writer; }

    // Starts a new entry; text still held for an entry of another name or kind is
    // written first. Called with the buffer's lock held.
    void begin_entry(const char* name, int kind_index, int verbosity);
    korvo::RecursiveMutex& mutex() const { return m_mutex; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool write_held();
    void open_file();

    mutable korvo::RecursiveMutex m_mutex;
    bool m_debugger = false;
    DebugWriter m_debug_writer = nullptr;
    std::FILE* m_file = nullptr;
    std::string m_path;
    std::ios_base::openmode m_mode{};
    std::unique_ptr<char[]> m_area;
    std::size_t m_area_size = 0;
    std::string m_name;
    int m_kind = 2;
    int m_verbosity = 0;
    std::string m_prefix;
    bool m_started = true;
    bool m_line_ended = false;
    bool m_reset = false;
    bool m_hold_writes = false;
};

class LogStream : public std::ostream {
public:
    explicit LogStream(LogFileBuf* buffer) : std::ostream(buffer), m_buffer(buffer) {}
    LogFileBuf* buffer() const { return m_buffer; }

    // Keeps an entry's locks: the stream in the manner of the standard output
    // sentry, then the buffer's own lock, until the last copy of the entry goes.
    class Sentry {
    public:
        Sentry(LogStream& stream, const char* name, int kind_index, int verbosity);
        ~Sentry();
        Sentry(const Sentry&) = delete;
        Sentry& operator=(const Sentry&) = delete;

    private:
        LogStream& m_stream;
        std::optional<std::ostream::sentry> m_sentry;
    };

private:
    LogFileBuf* m_buffer;
};

// The stream a channel got with its first passing entry, or null before.
LogStream* log_stream_of(const LogChannel& channel);

// The log file's bare name: the executable's stem with ".log" ("_korvo" without one).
const std::string& log_file_path();
// The configuration file's bare name: the same stem with ".log.ini".
const std::string& log_settings_path();

// Reads a configuration text and applies it to the level records. Throws
// korvo::Exception "NOT IMPLEMENTED" on a sign directly followed by "=" (what was
// read before stays applied).
void load_log_settings(std::istream& in);

// Loads ".log.ini" once per process (the first log entry does this); also installs
// the forwarding of platform reports to log channels. True once the loading is done
// (false while this thread is inside the loading itself).
bool ensure_log_settings_loaded();

// The folders open_in_folders tries after the path's own one.
struct FolderSearch {
    std::string executable_folder;
    // Makes the per-user folder named after the stem; answers it only when it was
    // created now, else an empty text.
    std::function<std::string(const std::string& stem)> make_app_data_folder;
    std::string temp_folder;
    std::string current_folder = ".";
};
FolderSearch default_folder_search();

// Tries to open `path` in its own folder, the executable's, a new per-user folder, the
// temporary folder and the current one (for a mode with `in` only the first try counts).
// For an output mode an existing file is first moved to stem + ".prev" + extension, and a
// folder whose name cannot be opened gets unique names stem_1, stem_2 .. (base 36, 101 names).
// `open` is asked to open one full name; `opened` receives the name that opened.
using FileOpener = std::function<bool(const std::string& full_path)>;
bool open_in_folders(const std::string& path, std::ios_base::openmode mode, const FileOpener& open,
                     std::string* opened = nullptr, const FolderSearch* search = nullptr);

class AbstractFile;
// The same search for a file of the file layer, with its open-mode bits (k/io/file.h).
// Answers false at once when the file is already open.
bool open_in_folders(AbstractFile& file, const std::string& path, int mode);

// The user's application-data folder (no trailing '/'); empty when unknown.
std::string app_data_path();

// Base 36 with lower-case digits: 1..9, a..z, 10, 11 ...
std::string base36(unsigned value);

} // namespace korvo
