/*
 * Counts failed saves and appends them, with reports of damaged files, to a journal as lines
 * stamped in UTC. Both kinds of note pass through append_line, which holds the mutex for the path
 * and the file work; the counters are atomic and stay outside it. An empty path turns the writing
 * off, but failures are still counted.
 */
#include "k/save_journal.h"

#include "k/io/file.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace korvo {

namespace {

std::mutex g_mutex;
std::string g_path; // under g_mutex
std::atomic<std::uint64_t> g_failures{0};
std::atomic<std::uint64_t> g_told{0};

std::string utc_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) ? text : "";
}

// Straight through the C library: the journal must not wait on, count in or fail with the
// file layer whose failures it records.
void append_line(std::string_view kind, std::string_view path, std::string_view what)
{
    std::lock_guard lock(g_mutex);
    if (g_path.empty())
        return;
    if (std::FILE* old = std::fopen(g_path.c_str(), "rb")) {
        // A full journal is moved aside, replacing an earlier ".prev", and the append below starts
        // a new file.
        const bool full = std::fseek(old, 0, SEEK_END) == 0 && std::ftell(old) >= save_journal_size_max;
        std::fclose(old);
        if (full)
            std::rename(g_path.c_str(), (g_path + ".prev").c_str());
    }
    create_directories_for(g_path);
    std::FILE* out = std::fopen(g_path.c_str(), "ab");
    if (!out)
        return;
    const std::string line =
        utc_now() + " " + std::string(kind) + ": " + std::string(path) + ": " + std::string(what) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fclose(out);
}

} // namespace

void set_save_journal_path(std::string path)
{
    std::lock_guard lock(g_mutex);
    g_path = std::move(path);
}

std::string save_journal_path()
{
    std::lock_guard lock(g_mutex);
    return g_path;
}

void note_save_failure(std::string_view path, std::string_view what)
{
    g_failures.fetch_add(1, std::memory_order_relaxed);
    append_line("save failed", path, what);
}

void note_damaged_file(std::string_view path, std::string_view what) { append_line("damaged", path, what); }

std::uint64_t save_failures_noted() { return g_failures.load(std::memory_order_relaxed); }

bool take_untold_save_failure()
{
    // g_told keeps the count seen at the last call: with 3 failures and 1 told, this returns true
    // and stores 3, and the next call returns false unless another save fails.
    const std::uint64_t failures = g_failures.load(std::memory_order_relaxed);
    return g_told.exchange(failures, std::memory_order_relaxed) != failures;
}

// Remembers the path and both counters; the destructor puts them back, dropping whatever was
// counted in between.
SaveJournalGuard::SaveJournalGuard() : m_path(save_journal_path()), m_failures(g_failures.load()), m_told(g_told.load())
{
}

SaveJournalGuard::~SaveJournalGuard()
{
    set_save_journal_path(m_path);
    g_failures.store(m_failures);
    g_told.store(m_told);
}

} // namespace korvo
