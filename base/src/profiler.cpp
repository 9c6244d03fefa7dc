// Per-thread scope trees with call counts and times, and their report.
#include "k/profiler.h"

#include "k/ticks.h"
#include "platform/os/cpu_counter.h"
#include "platform/os/thread.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

namespace korvo {
namespace {

constinit std::mutex g_profiler_lock; // guards the list of thread records

// Never destroyed: threads may still close scopes while the process ends.
std::vector<ProfileThread*>& thread_records()
{
    static auto* records = new std::vector<ProfileThread*>();
    return *records;
}

// Where the clock is the time-stamp counter, the scopes read it in place: the same ticks
// as ticks_now() gives, without its calls and its choice of source on every reading.
bool g_read_counter = false; // decided before the first record exists

using namespace profiler_detail;

// Held by the report (under the profiler lock, so one at a time) while it walks a record.
class ReportHold {
public:
    explicit ReportHold(ProfileThread& thread) : m_thread(thread)
    {
        m_thread.wanted.store(true, std::memory_order_relaxed);
        if (g_settings.owner_fences)
            std::atomic_thread_fence(std::memory_order_seq_cst);
        else
            platform::process_barrier();
        while (m_thread.busy.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~ReportHold() { m_thread.wanted.store(false, std::memory_order_release); }
    ReportHold(const ReportHold&) = delete;
    ReportHold& operator=(const ReportHold&) = delete;

private:
    ProfileThread& m_thread;
};

volatile std::uint64_t g_probe_sink;

// A small piece of work for the measurement below, opaque to the optimiser.
__attribute__((noinline)) std::uint64_t probe_work(std::uint64_t x)
{
    for (int i = 0; i < 24; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    return x;
}

std::int64_t median(std::vector<std::int64_t>& values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The cost of one scope as the real path runs it, on a record of its own. The clock
// reads overlap with the code around them, so an empty scope would overstate the
// cost: the same work is timed bare and inside scopes, and the differences, the
// median of several rounds, are the cost as the caller sees it and the part of it
// that lands inside the scope's interval (below zero when the reads overlap so much
// with the work that the interval comes out shorter than the work).
Profiler::ScopeCost measure_scope_cost()
{
    static const char outer_name[] = "outer";
    static const char inner_name[] = "inner";
    constexpr int rounds = 31;
    constexpr int pairs = 64;
    ProfileThread probe;
    std::vector<std::int64_t> whole, inside;
    std::uint64_t x = 0x9e3779b97f4a7c15ull;
    ProfileNode* outer = open_node(probe, outer_name, false, false);
    for (int round = 0; round < rounds; ++round) {
        ProfileNode* inner = nullptr;
        const std::int64_t t0 = now();
        for (int i = 0; i < pairs; ++i)
            x = probe_work(x);
        const std::int64_t t1 = now();
        for (int i = 0; i < pairs; ++i) {
            inner = open_node(probe, inner_name, false, false);
            x = probe_work(x);
            close_node(probe, inner);
        }
        const std::int64_t t2 = now();
        whole.push_back((t2 - t1) - (t1 - t0));
        inside.push_back(inner->elapsed - (t1 - t0));
        inner->elapsed = 0;
    }
    close_node(probe, outer);
    const std::int64_t w = median(whole) / pairs;
    const std::int64_t in = median(inside) / pairs;
    Profiler::ScopeCost cost;
    cost.whole = w > 0 ? w : 0;
    cost.inside = in < cost.whole ? in : cost.whole;
    g_probe_sink = x; // keeps the work from being thrown away
    return cost;
}

void prepare_profiler()
{
    g_settings.owner_fences = !platform::process_barrier_available();
    g_read_counter = clock_choice().source == ClockSource::cpu_counter;
    const Profiler::ScopeCost cost = measure_scope_cost();
    g_settings.cost_whole = cost.whole;
    g_settings.cost_outside = cost.whole - cost.inside;
}

// Counts a running node's time up to now and lets it run on.
void settle(ProfileNode& node)
{
    if (node.start == 0)
        return;
    const std::int64_t s = now();
    node.elapsed += s - node.start;
    node.start = s;
    for (auto& child : node.children)
        settle(*child);
    node.own_overhead += now() - s;
}

void correct(ProfileNode& node)
{
    std::int64_t overhead = node.own_overhead;
    for (auto& child : node.children) {
        correct(*child);
        overhead += child->subtree_overhead;
    }
    node.subtree_overhead = overhead;
    node.elapsed = node.elapsed > overhead ? node.elapsed - overhead : 0;
}

void set_percent(ProfileNode& node, std::int64_t total)
{
    node.percent = total > 0 ? static_cast<double>(node.elapsed) * 100.0 / static_cast<double>(total) : 0.0;
    for (auto& child : node.children)
        set_percent(*child, total);
}

double seconds(std::int64_t ticks)
{
    return static_cast<double>(ticks_to_ms(static_cast<std::uint64_t>(ticks > 0 ? ticks : 0))) / 1000.0;
}

void write_node(std::ostream& out, const std::string& prefix, const char* name, const ProfileNode& node,
                float threshold)
{
    const bool shown = threshold <= node.percent;
    if (shown) {
        char text[256];
        const double time = seconds(node.elapsed);
        int n = 0;
        if (node.children.empty()) {
            n = std::snprintf(text, sizeof text, "%0.2f%%. time: %0.2f", node.percent, time);
        } else {
            double children_time = 0;
            for (const auto& child : node.children)
                children_time += seconds(child->elapsed);
            const double share = time > 0 ? children_time / time * 100.0 : 0.0;
            n = std::snprintf(text, sizeof text, "%0.2f%%[%0.2f]. time: %0.2f", node.percent, share, time);
        }
        if (node.calls > 0 && n >= 0 && static_cast<std::size_t>(n) < sizeof text)
            std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ". n: %d. average: %0.2f", node.calls,
                          time * 1000.0 / node.calls);
        out << prefix << (name ? name : "") << ": " << text << '\n';
    }
    if (shown || node.expand)
        for (const auto& child : node.children)
            write_node(out, prefix + "  ", child->name, *child, threshold);
}

void reset_node(ProfileNode& node, std::int64_t clock)
{
    node.elapsed = 0;
    node.subtree_overhead = 0;
    node.own_overhead = 0;
    node.percent = 0;
    node.calls = 0;
    if (node.start != 0) {
        node.calls = 1;
        node.start = clock;
    }
    for (auto& child : node.children)
        reset_node(*child, clock);
}

} // namespace

namespace profiler_detail {

constinit Settings g_settings;
constinit thread_local ProfileThread* t_record = nullptr;

[[gnu::noinline]] std::int64_t now()
{
    if (g_read_counter) [[likely]]
        return static_cast<std::int64_t>(platform::read_cpu_counter());
    return static_cast<std::int64_t>(ticks_now());
}

// The owner steps aside while a report walks its record (busy is set on entry and on return).
void wait_for_report(ProfileThread& thread)
{
    do {
        thread.busy.store(false, std::memory_order_release);
        while (thread.wanted.load(std::memory_order_acquire))
            std::this_thread::yield();
        thread.busy.store(true, std::memory_order_relaxed);
        owner_fence();
    } while (thread.wanted.load(std::memory_order_acquire));
}

// Past the child found last, the search goes on from the one after it.
ProfileNode* other_child_named(ProfileNode& parent, const char* name)
{
    const auto& children = parent.children;
    const std::size_t n = children.size();
    std::size_t i = parent.last_found + 1 < n ? parent.last_found + 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (children[i]->name == name) {
            parent.last_found = i;
            return children[i].get();
        }
        if (++i == n)
            i = 0;
    }
    return nullptr;
}

ProfileNode* add_child(ProfileNode& parent, const char* name)
{
    parent.children.push_back(std::make_unique<ProfileNode>());
    ProfileNode* node = parent.children.back().get();
    node->name = name;
    parent.last_found = parent.children.size() - 1;
    return node;
}

void mark_with_callers(ProfileNode* node)
{
    for (ProfileNode* n = node; n; n = n->caller)
        n->expand = true;
}

ProfileThread& new_thread_record()
{
    static const bool prepared = (prepare_profiler(), true); // before any record exists
    (void)prepared;
    auto* record = new ProfileThread();
    record->root.name = "all";
    std::lock_guard<std::mutex> lock(g_profiler_lock);
    thread_records().push_back(record);
    t_record = record;
    return *record;
}

} // namespace profiler_detail

ProfileNode* ProfileNode::find_child(const char* child_name) const
{
    for (const auto& child : children)
        if (child->name == child_name)
            return child.get();
    return nullptr;
}

Profiler::ScopeCost Profiler::scope_cost()
{
    this_thread();
    return {g_settings.cost_whole, g_settings.cost_whole - g_settings.cost_outside};
}

void Profiler::write_thread(std::ostream& out, ProfileThread& thread, float threshold)
{
    ProfileNode& root = thread.root;
    std::int64_t total = 0;
    for (auto& top : root.children) {
        settle(*top);
        total += top->elapsed;
    }
    std::int64_t overhead = root.own_overhead;
    for (auto& top : root.children) {
        correct(*top);
        overhead += top->subtree_overhead;
    }
    total = total > overhead ? total - overhead : 0;
    root.elapsed = total;
    root.subtree_overhead = overhead;
    set_percent(root, total);
    out << "Time lost on profile: " << seconds(overhead) << '\n';
    write_node(out, "", "all", root, threshold);
}

void Profiler::write_report(std::ostream& out, float threshold)
{
    std::lock_guard<std::mutex> lock(g_profiler_lock);
    for (ProfileThread* record : thread_records()) {
        ReportHold hold(*record);
        write_thread(out, *record, threshold);
    }
}

void Profiler::write_report(float threshold)
{
    std::ofstream file("profile.log", std::ios_base::out | std::ios_base::trunc);
    if (file.is_open()) {
        write_report(file, threshold);
        return;
    }
    // Nothing can be written, but the times are corrected all the same, so the
    // reset that follows starts from the same state as after a written report.
    std::ofstream none;
    none.setstate(std::ios_base::badbit);
    write_report(none, threshold);
}

void Profiler::reset()
{
    std::lock_guard<std::mutex> lock(g_profiler_lock);
    for (ProfileThread* record : thread_records()) {
        ReportHold hold(*record);
        reset_node(record->root, now());
    }
}

} // namespace korvo
