#pragma once
// The file system as the base library's file layer sees it: descriptors, paths, folders
// and processes, with the system's error code left in platform::last_error() on failure.
// Every write of a save passes here, so this is also where tests inject I/O faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::fs {

using Handle = int; // -1 is none

enum OpenFlags : unsigned {
    for_reading = 1,
    for_writing = 2,
    create = 4,    // make the file when it is missing
    exclusive = 8, // with create: fail when it exists
    truncate = 16,
};

// -1 on failure.
Handle open(const std::string& path, unsigned flags);
// One transfer: the bytes moved (0 at the end of a file), -1 on failure. Interrupted
// calls are retried.
std::ptrdiff_t read(Handle handle, void* buffer, std::size_t n);
std::ptrdiff_t write(Handle handle, const void* data, std::size_t n);
// origin 0 begin, 1 current, 2 end; the new position or -1.
std::int64_t seek(Handle handle, std::int64_t offset, int origin);
bool truncate_to(Handle handle, std::int64_t size);
// Forces the file's data to the disk.
bool sync(Handle handle);
bool close(Handle handle);
// True for a descriptor the process has open.
bool is_open_handle(Handle handle);

struct Status {
    bool is_directory = false;
    bool is_link = false; // only from status_of with follow_links false
    bool is_regular = false;
    bool writable = false; // by its owner
    std::int64_t size = 0;
    std::int64_t write_time_ns = 0; // since 1970
    // Which file it is: two paths name one file when both are equal.
    std::uint64_t device = 0;
    std::uint64_t file_id = 0;
};
bool status_of(const std::string& path, Status& status, bool follow_links = true);
bool status_of(Handle handle, Status& status);

// Replaces to when it exists (one step, one file system).
bool rename(const std::string& from, const std::string& to);
// A second name for a file; fails when to exists.
bool link(const std::string& from, const std::string& to);
bool remove_file(const std::string& path);
bool make_directory(const std::string& path); // fails with EEXIST when it is there
bool remove_directory(const std::string& path); // an empty one
// Makes a rename in the folder survive a crash of the system.
bool sync_directory(const std::string& path);

// The names in a folder, "." and ".." left out.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& path);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    bool is_open() const { return m_dir != nullptr; }
    // False at the end.
    bool next(std::string& name);
    // The same, telling also whether the entry is surely there as it is listed: a plain
    // file or a folder. A link (its target may be missing) or an entry of a kind the file
    // system does not tell leaves it false, and only a status lookup can answer.
    bool next(std::string& name, bool& surely_there);

private:
    void* m_dir = nullptr;
};

// Shell wildcards ("*", "?", "[...]"), without regard to ASCII case.
bool matches_pattern(const std::string& pattern, const std::string& name);
// ASCII comparison without regard to case.
bool equal_ignoring_case(const std::string& a, const std::string& b);

// ---- Saves -------------------------------------------------------------------------------
// A temporary name beside target that no other writer uses: target + ".tmp" + the process
// id + "_" + a counter.
std::string temporary_path_for(const std::string& target);
// Removes the temporary files beside target that saves killed half-way left behind (their
// writer no longer runs; also the plain "target.tmp" of older writers). Answers their paths.
std::vector<std::string> remove_stale_temporaries(const std::string& target);
// Where a save failed, for its log line.
enum class SaveStep { none, open, write, sync, close, rename };
// Writes the bytes into a temporary file beside target, forces them to the disk, renames
// the file over target and syncs the folder; on failure the temporary file goes and
// target is untouched. folder_synced tells whether the last step worked (the file is in
// place either way).
SaveStep write_atomically(const std::string& target, const void* data, std::size_t size, bool& folder_synced);

std::string current_directory(); // empty when it cannot be told
int process_id();
// False only when the system says no such process exists.
bool process_may_be_running(int pid);

// ---- Fault injection (tests) ------------------------------------------------------------
// The operations of a save that a fault can hit. Opens count only when they write.
enum class Operation { open, write, sync, close, rename };
enum class Fault {
    io_error,   // the call fails with EIO
    disk_full,  // the call fails with ENOSPC
    short_write // a write moves half its bytes, then the disk is full
};

// Counts the operations above from 1 and makes the nth one (whatever its kind) fail;
// a persistent fault fails every one after it too, as a disk that stays full.
// Process-wide; no two tests arm it at once.
void arm_fault(std::uint64_t nth, Fault fault, bool persistent = false);
void disarm_fault();
// Whether the fault armed last was met.
bool fault_fired();

} // namespace platform::fs
