// Per-thread scope trees with call counts and times, and their report.
#include "k/profiler.h"

#include "k/ticks.h"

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

thread_local ProfileThread* t_record = nullptr;

std::int64_t now() { return static_cast<std::int64_t>(ticks_now()); }

// The owner thread holds its record only for the few instructions of an open or a
// close; the report holds it while it walks the tree. Nobody else ever waits.
class Hold {
public:
    explicit Hold(std::atomic<bool>& flag) : m_flag(flag)
    {
        while (m_flag.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~Hold() { m_flag.store(false, std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::atomic<bool>& m_flag;
};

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

ProfileNode* ProfileNode::find_child(const char* child_name) const
{
    for (const auto& child : children)
        if (child->name == child_name)
            return child.get();
    return nullptr;
}

ProfileThread& Profiler::this_thread()
{
    if (!t_record) {
        auto* record = new ProfileThread();
        record->root.name = "all";
        std::lock_guard<std::mutex> lock(g_profiler_lock);
        thread_records().push_back(record);
        t_record = record;
    }
    return *t_record;
}

void ProfileScope::open(const char* name, bool mark, bool at_root)
{
    if (m_node && m_node->start != 0)
        return;
    const std::int64_t c = now();
    ProfileThread& thread = Profiler::this_thread();
    Hold hold(thread.busy);
    ProfileNode* parent = (!thread.current || at_root) ? &thread.root : thread.current;
    ProfileNode* node = parent->find_child(name);
    if (!node) {
        parent->children.push_back(std::make_unique<ProfileNode>());
        node = parent->children.back().get();
        node->name = name;
    } else if (node->start != 0) {
        // Only a scope placed at the top level can meet its own running node again;
        // re-opening it would make the node its own caller.
        m_node = nullptr;
        return;
    }
    m_thread = &thread;
    node->caller = thread.current;
    thread.current = node;
    m_node = node;
    if (mark)
        for (ProfileNode* n = node; n; n = n->caller)
            n->expand = true;
    ++node->calls;
    const std::int64_t started = now(); // one read ends the overhead and starts the interval
    node->own_overhead += started - c;
    node->start = started;
}

void ProfileScope::close()
{
    if (!m_node)
        return;
    Hold hold(m_thread->busy);
    ProfileNode* node = m_node;
    m_thread->current = node->caller;
    const std::int64_t v = now();
    if (node->start != 0) {
        node->elapsed += v - node->start;
        node->start = 0;
    }
    node->own_overhead += now() - v;
    m_node = nullptr;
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
        Hold hold(record->busy);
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
        Hold hold(record->busy);
        reset_node(record->root, now());
    }
}

} // namespace korvo
