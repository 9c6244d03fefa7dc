#pragma once
// Files and folders: the base library's one seam to the file system.
//
// Every function here answers success or failure and logs what went wrong on the
// "korvo.io" channel; none of them throws. Paths may arrive the way data files write
// them ("Data\\Logic\\\\Objects\\Static.XML"): backslashes become slashes, repeated
// slashes collapse, and when the exact path does not exist each component is matched
// case-insensitively against what is on disk (resolve_path).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "k/exception.h"

namespace platform::fs {
struct Status;
}

namespace korvo {

// Open-mode bits (the standard open-mode values).
namespace open_mode {
constexpr int in = 1;
constexpr int out = 2;
constexpr int ate = 4;
constexpr int app = 8;
constexpr int trunc = 16;
constexpr int binary = 32;
} // namespace open_mode

// The system's memory page size, read once (4096 when the system reports 0).
std::size_t page_size();

using FileHandle = int; // a file descriptor; -1 is none
constexpr FileHandle invalid_file_handle = -1;

class AbstractFile {
public:
    AbstractFile();
    virtual ~AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;

    // Opens and records the mode on success. attributes are accepted for the callers'
    // sake; this platform has no file attributes to give a new file.
    bool open(const std::string& path, int mode, int attributes = 0);
    // Closes when open; the mode becomes 0 only when the close succeeded.
    bool close();

    virtual std::int64_t size() = 0;              // 0 when it cannot be told
    virtual bool flush() = 0;
    virtual std::size_t read(void* buffer, std::size_t n) = 0;   // bytes stored
    virtual std::size_t write(const void* data, std::size_t n) = 0; // bytes written
    virtual std::int64_t seek(std::int64_t offset, int origin) = 0; // 0 begin, 1 current, 2 end; -1 fails
    virtual const ErrorInfo& error_info() const = 0;

    int mode() const { return m_mode; }
    bool is_open() const { return m_mode != 0; }
    bool is_text() const { return m_mode != 0 && (m_mode & open_mode::binary) == 0; }
    // The bytes the text occupies in the file: its length, plus one per line feed in text mode.
    std::int64_t external_length(const char* begin, const char* end) const;

protected:
    virtual bool do_open(const std::string& path, int mode, int attributes) = 0;
    virtual bool do_close() = 0;
    void set_mode(int mode) { m_mode = mode; }

private:
    int m_mode = 0;
};

class File : public AbstractFile {
public:
    File() = default;
    ~File() override;

    // Takes an existing handle without owning it; only when this file has none.
    bool attach(FileHandle handle, int mode);
    FileHandle handle() const { return m_handle; }
    bool owns_handle() const { return m_owns; }

    std::int64_t size() override;
    // Hands written data to the system (there is no user-space buffer here).
    bool flush() override;
    // Also forces the data to the disk: for files that must survive a crash.
    bool sync();
    std::size_t read(void* buffer, std::size_t n) override;
    std::size_t write(const void* data, std::size_t n) override;
    std::int64_t seek(std::int64_t offset, int origin) override;
    const ErrorInfo& error_info() const override { return m_error; }

protected:
    bool do_open(const std::string& path, int mode, int attributes) override;
    bool do_close() override;

private:
    void record_error(int code);
    void log_failure(const char* what);
    std::size_t translate_text(char* data, std::size_t n);

    FileHandle m_handle = invalid_file_handle;
    bool m_owns = false;
    SystemErrorInfo m_error;
};

// ---- Paths -------------------------------------------------------------------------

// "\\" becomes "/", runs of "/" collapse to one, a trailing "/" goes (except a lone "/").
std::string normalize_path(std::string_view path);
// Whether a path from a data file stays below the folder it is taken from: not empty,
// relative (no leading '/', '\\', '~' or drive letter), and no ".." that climbs above its start.
bool path_stays_in_root(std::string_view path);
// normalize_path, then, when that path does not exist, every component that is missing
// is looked up case-insensitively in its folder. Components that match nothing are kept
// as written (so a file about to be created keeps the name it was given).
std::string resolve_path(std::string_view path);
// resolve_path, telling as well whether the resolved path names a file or folder on disk
// and, when it does, its status: the lookups of the resolution answer that, so a caller
// that needs both asks the file system once rather than again for the same path.
std::string resolve_path(std::string_view path, platform::fs::Status& status, bool& exists);

// The fixed path buffer of the library's path functions.
struct PathBuffer {
    static constexpr std::size_t capacity = 260;
    char data[capacity] = {};
    std::size_t end = 0;

    std::string_view view() const { return {data, end}; }
    std::string str() const { return std::string(data, end); }
    // Fails (and leaves the buffer empty) for a text that does not fit.
    bool assign(std::string_view text);
};

bool current_directory(PathBuffer& out);
bool temp_directory(PathBuffer& out);
bool module_path(PathBuffer& out); // the running executable's full path
std::string current_directory();
std::string temp_directory();
std::string module_path();         // empty when it cannot be told
// There are no short path forms here: the path comes back as narrow text.
bool short_path(std::wstring_view path, PathBuffer& out);

// folder + "/" (unless empty or already ending in a separator) + name + extension.
bool make_path(PathBuffer& out, std::string_view folder, std::string_view name,
               std::string_view extension = {});
std::string make_path(std::string_view folder, std::string_view name, std::string_view extension = {});

struct SplitPath {
    std::string_view folder;    // before the last "\\" or "/", empty when there is none
    std::string_view name;      // without the extension
    std::string_view extension; // from the last "." of the file name, with the dot; may be empty
};
SplitPath split_path(std::string_view path);

// ASCII lower-casing in the C locale (names in data files are compared this way).
void to_lower(std::string& text);
std::string to_lower_copy(std::string_view text);

// ---- Text conversion (the system's narrow text is UTF-8 here) ------------------------
constexpr int code_page_ansi = 0;
constexpr int code_page_utf8 = 65001;
// Bytes written (target may be null to measure), or -1. Only UTF-8 (0 and 65001) is known.
int to_narrow(const wchar_t* text, int length, char* target, int target_size, int code_page = code_page_ansi);
int to_narrow(const wchar_t* text, char* target, int target_size, int code_page = code_page_ansi);
int to_wide(const char* text, int length, wchar_t* target, int target_size);
std::string narrow(std::wstring_view text);
std::wstring to_wide(std::string_view text);

// ---- Files and folders ---------------------------------------------------------------
bool file_exists(const std::string& path); // a file or a folder
bool delete_file(const std::string& path);
// Last-write time in 100-ns units since 1601 (the file-time scale saves were made with);
// 0 when the file is not found.
std::int64_t file_write_time(const std::string& path);
// Both create the missing folders of the target first.
bool copy_file(const std::string& source, const std::string& target, bool overwrite);
bool move_file(const std::string& source, const std::string& target); // never replaces a target
// Creates the folders of the path; the last component is a file name and is not created.
bool create_directories_for(const std::string& path);
// Removes the folder with everything in it.
bool remove_directory(const std::string& path);

// Whole-file helpers for files that matter. write_file_atomic writes a temporary file
// beside the target, forces it to disk and renames it over the target, so a crash leaves
// either the old file or the new one, never half of one. The folders are created.
bool write_file_atomic(const std::string& path, const void* data, std::size_t size);
bool write_file_atomic(const std::string& path, std::string_view bytes);
// write_file_atomic, except that a file that holds exactly these bytes already is left
// as it is: nothing is written, forced to disk or renamed (a start-up that saves settings
// it did not change then waits for no disk). Temporary files of killed saves still go.
bool write_file_atomic_unless_same(const std::string& path, std::string_view bytes);
bool read_file(const std::string& path, std::string& bytes);
// Renames source over target, replacing it in one step (both on one file system), and
// syncs the folder so that the rename survives a crash of the system.
bool replace_file(const std::string& source, const std::string& target);
// A temporary name beside target that no other writer uses: target + ".tmp" + the
// process id + "_" + a counter.
std::string temporary_path_for(const std::string& target);
// Removes the temporary files beside path that saves killed half-way left behind (their
// writer no longer runs; also the plain "path.tmp" of older writers). Answers how many.
int remove_stale_temporaries(const std::string& path);
// Renames a file that cannot be read out of the way ("name.bad", "name.bad1", ...) and
// logs it, so that it is kept for inspection and not overwritten. Answers the new path,
// empty when it could not be moved.
std::string keep_aside(const std::string& path);

// ---- Directory iteration -------------------------------------------------------------
struct FileInfo {
    enum Attributes : int { archive = 1, hidden = 2, read_only = 4, directory = 8, system = 16 };
    int attributes = 0;
    std::string folder;
    std::string name;

    bool is_directory() const { return (attributes & directory) != 0; }
    std::string path() const { return make_path(folder, name); }
};

// Iterates the entries that match a pattern ("folder/*.*", "folder/name.*"); the
// wildcards are "*" and "?", matched without regard to case, "*.*" matches every name.
// The filter is a bit set: 1 visits folders, 2 visits everything else.
class DirectoryIterator {
public:
    enum Filter : int { folders = 1, files = 2, all = 3 };

    DirectoryIterator(); // the end position
    explicit DirectoryIterator(const std::string& pattern, int filter = all);
    ~DirectoryIterator();
    DirectoryIterator(DirectoryIterator&& other) noexcept;
    DirectoryIterator& operator=(DirectoryIterator&& other) noexcept;
    DirectoryIterator(const DirectoryIterator&) = delete;
    DirectoryIterator& operator=(const DirectoryIterator&) = delete;

    const FileInfo& entry() const { return m_entry; }
    const FileInfo& operator*() const { return m_entry; }
    const FileInfo* operator->() const { return &m_entry; }
    DirectoryIterator& increment();
    DirectoryIterator& operator++() { return increment(); }
    bool at_end() const { return !m_on_entry; }
    // Two positions are equal when both are on an entry or both are at the end.
    bool operator==(const DirectoryIterator& other) const { return m_on_entry == other.m_on_entry; }

private:
    void close();

    std::string m_pattern; // the name part of the pattern
    int m_filter = all;
    void* m_search = nullptr;
    FileInfo m_entry;
    bool m_on_entry = false;
};

} // namespace korvo
