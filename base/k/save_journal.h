#pragma once
// Failed saves and damaged files, kept apart from the log: a player's run turns every log
// channel off, and then these are the only trace of lost progress. Each is a line in a
// short file of its own (once set; it starts over, keeping its previous part as ".prev",
// when it grows past save_journal_size_max) whatever the log's settings, and each failed
// save is counted so that the game can tell the player once that progress was not saved.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

inline constexpr std::int64_t save_journal_size_max = 64 * 1024;

// Where the lines go; empty: they are only counted. Process-wide.
void set_save_journal_path(std::string path);
std::string save_journal_path();

// A save of the file that failed; the file it was to replace is as it was.
void note_save_failure(std::string_view path, std::string_view what);
// A file that could not be read and was set aside or refused.
void note_damaged_file(std::string_view path, std::string_view what);

// The failed saves noted since the start.
std::uint64_t save_failures_noted();
// True once after one or more failed saves that the player has not been told of yet.
bool take_untold_save_failure();

// Restores the journal's path and counts as they were when it was made (tests).
class SaveJournalGuard {
public:
    SaveJournalGuard();
    ~SaveJournalGuard();
    SaveJournalGuard(const SaveJournalGuard&) = delete;
    SaveJournalGuard& operator=(const SaveJournalGuard&) = delete;

private:
    std::string m_path;
    std::uint64_t m_failures;
    std::uint64_t m_told;
};

} // namespace korvo
