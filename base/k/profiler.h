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
    [[gnu::always_inline]] explicit ProfileScope(const char* name, bool mark = false, bool at_root = false)
    {
        open(name, mark, at_root);
    }
    [[gnu::always_inline]] ~ProfileScope() { close(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    [[gnu::always_inline]] inline void open(const char* name, bool mark = false, bool at_root = false);
    [[gnu::always_inline]] inline void close();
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
    static inline ProfileThread& this_thread();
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

// What opening and closing a scope run in place, so that a scope costs its caller
// little more than its two clock reads. The rest lives in profiler.cpp.
namespace profiler_detail {

// Decided once, before the first thread record exists.
struct Settings {
    // Whether the owner of a record fences for itself (see OwnerHold).
    bool owner_fences = true;
    // What one scope costs its caller, and the part of it outside the scope's own
    // interval, which a closing adds; zero while they are being measured.
    std::int64_t cost_whole = 0;
    std::int64_t cost_outside = 0;
};
extern constinit Settings g_settings;
extern constinit thread_local ProfileThread* t_record;

// One clock read: the same ticks as ticks_now(). Never inlined, so the one-time
// measurement of a scope's cost runs the very path every scope runs.
std::int64_t now();
ProfileThread& new_thread_record();
void wait_for_report(ProfileThread& thread);
ProfileNode* other_child_named(ProfileNode& parent, const char* name);
ProfileNode* add_child(ProfileNode& parent, const char* name);
void mark_with_callers(ProfileNode* node);

// The owner of a record and the report keep out of each other's way with two flags:
// the owner sets busy while it opens or closes a scope, the report sets wanted while it
// walks the tree. Each sets its own flag and then reads the other's; the store must not
// pass the load. The owner does this for every scope, so it only keeps the compiler
// from reordering, and the report, rare, runs a barrier on every thread of the process
// that makes the owner's store visible (or lets the owner see the report's flag). Where
// the system has no such barrier the owner fences for itself.
inline void owner_fence()
{
    if (g_settings.owner_fences) [[unlikely]]
        std::atomic_thread_fence(std::memory_order_seq_cst);
    else
        std::atomic_signal_fence(std::memory_order_seq_cst);
}

class OwnerHold {
public:
    explicit OwnerHold(ProfileThread& thread) : m_thread(thread)
    {
        m_thread.busy.store(true, std::memory_order_relaxed);
        owner_fence();
        if (m_thread.wanted.load(std::memory_order_acquire)) [[unlikely]]
            wait_for_report(m_thread);
    }
    ~OwnerHold() { m_thread.busy.store(false, std::memory_order_release); }
    OwnerHold(const OwnerHold&) = delete;
    OwnerHold& operator=(const OwnerHold&) = delete;

private:
    ProfileThread& m_thread;
};

// Scopes under one parent mostly open in the order of the last time, or repeat the
// last one: the child found last is tried first.
inline ProfileNode* child_named(ProfileNode& parent, const char* name)
{
    const auto& children = parent.children;
    const std::size_t i = parent.last_found;
    if (i < children.size() && children[i]->name == name) [[likely]]
        return children[i].get();
    return other_child_named(parent, name);
}

// Opens the node of name under the thread's current node (or its root); null when the
// scope must not run (it meets its own running node).
[[gnu::always_inline]] inline ProfileNode* open_node(ProfileThread& thread, const char* name, bool mark,
                                                    bool at_root)
{
    OwnerHold hold(thread);
    ProfileNode* parent = (!thread.current || at_root) ? &thread.root : thread.current;
    ProfileNode* node = child_named(*parent, name);
    if (!node) [[unlikely]] {
        node = add_child(*parent, name);
    } else if (node->start != 0) [[unlikely]] {
        // Only a scope placed at the top level can meet its own running node again;
        // re-opening it would make the node its own caller.
        return nullptr;
    }
    node->caller = thread.current;
    thread.current = node;
    if (mark) [[unlikely]]
        mark_with_callers(node);
    ++node->calls;
    node->own_overhead += g_settings.cost_whole;
    node->start = now();
    return node;
}

[[gnu::always_inline]] inline void close_node(ProfileThread& thread, ProfileNode* node)
{
    OwnerHold hold(thread);
    const std::int64_t v = now();
    thread.current = node->caller;
    if (node->start != 0) {
        // The interval holds the part of the profiler's cost that falls inside it; the
        // rest is added so that the node's time is what its caller saw, and the whole
        // cost, its own overhead, comes off again in the report.
        node->elapsed += v - node->start + g_settings.cost_outside;
        node->start = 0;
    }
}

} // namespace profiler_detail

inline ProfileThread& Profiler::this_thread()
{
    if (ProfileThread* record = profiler_detail::t_record) [[likely]]
        return *record;
    return profiler_detail::new_thread_record();
}

inline void ProfileScope::open(const char* name, bool mark, bool at_root)
{
    if (m_node && m_node->start != 0)
        return;
    ProfileThread& thread = Profiler::this_thread();
    m_node = profiler_detail::open_node(thread, name, mark, at_root);
    m_thread = m_node ? &thread : nullptr;
}

inline void ProfileScope::close()
{
    if (!m_node)
        return;
    profiler_detail::close_node(*m_thread, m_node);
    m_node = nullptr;
}

} // namespace korvo
