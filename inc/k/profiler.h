#pragma once
// Named profiling scopes per thread, and the report of all threads.
//
//   void Game::create() { korvo::ProfileScope scope("Game::create()"); ... }
//
// Scopes are matched by the address of their name literal. After a scope's first
// call, opening and closing take no lock, allocate nothing and read the clock once
// each. The profiler's own cost is measured once per process and counted as each
// node's own overhead per call, which the report takes off the times.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace korvo {

struct ProfileNode {
    std::vector<std::unique_ptr<ProfileNode>> children; // in order of creation
    const char* name = nullptr;
    std::int64_t elapsed = 0;
    std::int64_t subtree_overhead = 0;
    std::int64_t own_overhead = 0;
    std::int64_t start = 0; // 0 when not running
    double percent = 0;
    int calls = 0;
    bool expand = false;
    ProfileNode* caller = nullptr;
    std::size_t last_found = 0; // index of the child found last, where the next search starts

    ProfileNode* find_child(const char* child_name) const;
};

struct ProfileThread {
    ProfileNode* current = nullptr;
    ProfileNode root;
    // Set by the owning thread while it opens or closes a scope.
    std::atomic<bool> busy{false};
    // Set by the report while it walks the tree; the owner waits meanwhile.
    std::atomic<bool> wanted{false};
};

class ProfileScope {
public:
    explicit ProfileScope(const char* name, bool mark = false, bool at_root = false) { open(name, mark, at_root); }
    ~ProfileScope() { close(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    void open(const char* name, bool mark = false, bool at_root = false);
    void close();
    const ProfileNode* node() const { return m_node; }

private:
    ProfileNode* m_node = nullptr;
    ProfileThread* m_thread = nullptr;
};

class Profiler {
public:
    // Writes "profile.log" in the current folder; scopes below threshold percent of
    // their thread's time are left out (unless marked). The times are corrected in
    // place, so call reset() afterwards.
    static void write_report(float threshold);
    static void write_report(std::ostream& out, float threshold);
    static void reset();
    // One thread's part of the report: settles running scopes, corrects the times
    // for the profiler's own overhead, and writes the tree. The caller makes sure
    // the thread does not profile meanwhile (the report holds its record).
    static void write_thread(std::ostream& out, ProfileThread& thread, float threshold);
    // The calling thread's record (made when missing).
    static ProfileThread& this_thread();
    // What one scope's opening and closing cost in ticks, as measured once per
    // process: all of it as its caller sees it, and the part that falls inside the
    // scope's own interval (below zero when the interval comes out shorter than the
    // work in it, as the clock reads overlap with the work).
    struct ScopeCost {
        std::int64_t whole = 0;
        std::int64_t inside = 0;
    };
    static ScopeCost scope_cost();
};

} // namespace korvo
