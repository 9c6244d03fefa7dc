/*
 * Checks the tree that nested profile scopes build for each thread, the text report made from it,
 * and the clock that times it. Scope tests open real scopes, mostly on a fresh thread, let them
 * close and then read the nodes under thread.root. Report tests mostly use a hand-made tree with
 * exact times, because real times vary from run to run. Writing a report also changes the tree: it
 * takes the overhead off the stored times, so raw values have to be read before it. The clock
 * tests cover the choice of source, the conversion to milliseconds and the processor on which the
 * frequency is measured.
 */
#include "k/profiler.h"

#include "k/ticks.h"
#include "platform/os/thread.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using korvo::ProfileNode;
using korvo::ProfileScope;
using korvo::ProfileThread;

// Runs f on a thread of its own, so that its scope tree starts empty.
template <class F>
void on_fresh_thread(F f)
{
    // this_thread() is called inside the new thread, so f gets that thread's tree and not the
    // test's. The join keeps f and whatever it captured by reference alive until the thread ends.
    // A failed ASSERT inside f leaves f alone, and the test body goes on.
    std::thread t([&] { f(korvo::Profiler::this_thread()); });
    t.join();
}

// Scopes are matched by the address of their name, so the tests share these pointers. Two equal
// literals written in different places need not have the same address.
const char* const kOuter = "outer";
const char* const kInner = "inner";

// Each level's scope stays open until the deeper calls return, so recurse(3) gives a chain of
// three nodes. All levels use the same literal, and so the same name address.
void recurse(int depth)
{
    ProfileScope scope("recurse");
    if (depth > 1)
        recurse(depth - 1);
}

TEST(ProfileScopes, RepeatedScopeIsOneNodeWithItsCalls)
{
    on_fresh_thread([](ProfileThread& thread) {
        {
            ProfileScope outer(kOuter);
            // The inner scope is the whole loop body, so it opens and closes on each pass: ten
            // calls on one node.
            for (int i = 0; i < 10; ++i)
                ProfileScope inner(kInner);
        }
        ASSERT_EQ(1u, thread.root.children.size());
        const ProfileNode& outer = *thread.root.children[0];
        // Compares the pointers and not the texts, as the profiler itself does.
        EXPECT_EQ(kOuter, outer.name);
        EXPECT_EQ(1, outer.calls);
        ASSERT_EQ(1u, outer.children.size());
        EXPECT_EQ(10, outer.children[0]->calls);
        EXPECT_EQ(0, outer.children[0]->start) << "closed";
        // With no scope open, current is null; it does not point at the root node.
        EXPECT_EQ(nullptr, thread.current);
    });
}

TEST(ProfileScopes, SiblingsOpenedInAnyOrderKeepTheirOwnNodesAndCounts)
{
    static const char a[] = "a";
    static const char b[] = "b";
    static const char c[] = "c";
    // Mixes switches between siblings with immediate repeats (b, b and c, c, c), so a lookup that
    // tries just the last or the next sibling would miscount. By name, a occurs 3 times, b 5 and c
    // 5.
    const char* const order[] = {a, b, c, a, b, c, b, b, a, c, c, c, b};
    on_fresh_thread([&](ProfileThread& thread) {
        {
            ProfileScope outer(kOuter);
            for (const char* name : order)
                ProfileScope scope(name);
        }
        const ProfileNode& outer = *thread.root.children.at(0);
        ASSERT_EQ(3u, outer.children.size());
        const struct {
            const char* name;
            int calls;
        } expected[] = {{a, 3}, {b, 5}, {c, 5}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(expected[i].name, outer.children[i]->name) << "in order of creation";
            EXPECT_EQ(expected[i].calls, outer.children[i]->calls) << expected[i].name;
        }
    });
}

// The profiler's cost is measured once; every opening counts it as the node's own
// overhead, so the report's time lost is that cost times the scopes opened, and a
// closed scope's time keeps it as its caller saw it until the report takes it off.
TEST(ProfileScopes, EachScopeCountsTheMeasuredCostAsItsOverhead)
{
    const korvo::Profiler::ScopeCost cost = korvo::Profiler::scope_cost();
    EXPECT_GE(cost.whole, 0);
    EXPECT_LE(cost.inside, cost.whole);
    on_fresh_thread([&](ProfileThread& thread) {
        {
            ProfileScope outer(kOuter);
            for (int i = 0; i < 10; ++i)
                ProfileScope inner(kInner);
        }
        const ProfileNode& outer = *thread.root.children.at(0);
        const ProfileNode& inner = *outer.children.at(0);
        EXPECT_EQ(cost.whole, outer.own_overhead);
        EXPECT_EQ(10 * cost.whole, inner.own_overhead);
        // A scope's own interval holds just the inside part of the cost, and closing is expected
        // to add the rest. With whole = 50 and inside = 30, a raw interval of 100 is kept as 120,
        // and taking off 50 then leaves 70.
        EXPECT_GE(inner.elapsed, 10 * (cost.whole - cost.inside)) << "each interval gains the cost outside it";

        std::ostringstream out;
        // Called for its effect on the nodes: it fills in subtree_overhead and takes the overhead
        // off elapsed. The text is not read, and the raw checks above must come first.
        korvo::Profiler::write_thread(out, thread, 0.0f);
        // One opening of outer and ten of inner make 11 costs.
        EXPECT_EQ(11 * cost.whole, thread.root.subtree_overhead);
        EXPECT_EQ(10 * cost.whole, outer.subtree_overhead - outer.own_overhead);
        EXPECT_GE(outer.elapsed, 0);
    });
}

TEST(ProfileScopes, NamesMatchByAddressRecursionNestsAndAtRootGoesToTheTop)
{
    // Two named arrays have different addresses, while the compiler may merge two equal literals
    // into one.
    static const char first[] = "same";
    static const char second[] = "same";
    on_fresh_thread([](ProfileThread& thread) {
        {
            ProfileScope a(first);
            ProfileScope b(second);
            // The third argument attaches the scope to the root although b is open, so the root
            // gets two children, a and global.
            ProfileScope global("global", false, true);
            recurse(3);
        }
        ASSERT_EQ(2u, thread.root.children.size());
        const ProfileNode& a = *thread.root.children[0];
        EXPECT_EQ(first, a.name);
        ASSERT_EQ(1u, a.children.size());
        EXPECT_EQ(second, a.children[0]->name) << "equal texts at other addresses are other scopes";
        const ProfileNode& global = *thread.root.children[1];
        EXPECT_STREQ("global", global.name);
        // recurse(3) nests three nodes of one name under the top-level scope.
        const ProfileNode* n = &global;
        // Walks down the chain, requiring a single child at each step. A recursive call merged
        // into its caller's node would end the walk early.
        for (int depth = 0; depth < 3; ++depth) {
            ASSERT_EQ(1u, n->children.size()) << "depth " << depth;
            n = n->children[0].get();
            EXPECT_STREQ("recurse", n->name);
        }
        EXPECT_TRUE(n->children.empty());
        EXPECT_EQ(nullptr, thread.current) << "closing restores the callers";
    });
}

TEST(ProfileScopes, AtRootScopeMeetingItsOwnRunningNodeKeepsTheTreeSound)
{
    on_fresh_thread([](ProfileThread& thread) {
        {
            ProfileScope a("global", false, true);
            ProfileScope b(kInner);
            // The global node is already running here, so this opening must neither count a call
            // nor move the current position. The next scope therefore lands under kInner.
            ProfileScope again("global", false, true);
            ProfileScope c(kOuter);
        }
        EXPECT_EQ(nullptr, thread.current);
        ASSERT_EQ(1u, thread.root.children.size());
        const ProfileNode& global = *thread.root.children[0];
        EXPECT_EQ(1, global.calls);
        // A caller link from global to kInner, its own descendant, would make a loop in the tree.
        EXPECT_EQ(nullptr, global.caller);
        ASSERT_EQ(1u, global.children.size());
        EXPECT_EQ(kInner, global.children[0]->name);
        ASSERT_EQ(1u, global.children[0]->children.size());
        EXPECT_EQ(kOuter, global.children[0]->children[0]->name);
    });
}

// The fewest ticks that the report counts as secs (whole milliseconds).
std::int64_t ticks_of(double secs)
{
    // Rounds to the nearest millisecond. The product below is taken in 128 bits, so a high
    // frequency cannot overflow it.
    const auto ms = static_cast<unsigned __int128>(secs * 1000.0 + 0.5);
    // Rounds up because the conversion back to milliseconds rounds down. At 1500 ticks a second, 1
    // ms gives (1500 + 999) / 1000 = 2 ticks, which reads back as 1 ms, while a single tick would
    // read as 0.
    return static_cast<std::int64_t>((ms * korvo::ticks_frequency() + 999) / 1000);
}

// A hand-made tree with exact times.
struct Tree {
    ProfileThread thread;
    // The returned pointer stays valid when more siblings are added: the vector may move its
    // unique_ptrs, but the nodes stay where they are.
    ProfileNode* add(ProfileNode& parent, const char* name, double secs, int calls)
    {
        parent.children.push_back(std::make_unique<ProfileNode>());
        ProfileNode* n = parent.children.back().get();
        n->name = name;
        n->elapsed = ticks_of(secs);
        n->calls = calls;
        return n;
    }
    // write_thread stores its corrected times in the tree, so a test can read the nodes after this
    // call to check the subtraction.
    std::string report(float threshold)
    {
        std::ostringstream out;
        korvo::Profiler::write_thread(out, thread, threshold);
        return out.str();
    }
};

TEST(ProfileReport, ThresholdAndMarkedScopes)
{
    Tree t;
    t.thread.root.name = "all";
    ProfileNode* game = t.add(t.thread.root, "Game::update", 99.5, 4);
    t.add(*game, "Gears::on_update()", 49.5, 10);
    ProfileNode* small = t.add(t.thread.root, "small", 0.5, 1);
    ProfileNode* hidden = t.add(*small, "hidden", 0.25, 1);
    // The total is the sum of the top-level nodes, 99.5 + 0.5 = 100 s. The bracket is the
    // children's share of the node's time, 49.5 / 99.5 = 49.75%, and a leaf has none. The average
    // is in milliseconds: 99.5 s / 4 = 24875. The node small, at 0.5%, is under the threshold of 1
    // and is left out.
    EXPECT_EQ("Time lost on profile: 0\n"
              "all: 100.00%[100.00]. time: 100.00\n"
              "  Game::update: 99.50%[49.75]. time: 99.50. n: 4. average: 24875.00\n"
              "    Gears::on_update(): 49.50%. time: 49.50. n: 10. average: 4950.00\n",
              t.report(1.0f));

    // A marked node makes the report descend to it through its callers.
    small->expand = true;
    hidden->elapsed = ticks_of(2); // above the threshold
    const std::string marked = t.report(1.0f);
    // Marking small opens the way to its children but does not print small itself, which is still
    // under the threshold. The line for hidden keeps the indentation of its real depth.
    EXPECT_EQ(std::string::npos, marked.find("  small:")) << marked;
    EXPECT_NE(std::string::npos, marked.find("    hidden: 2.00%. time: 2.00. n: 1. average: 2000.00\n")) << marked;

    EXPECT_NE(std::string::npos, t.report(0.0f).find("  small: 0.50%[")) << "threshold 0 shows everything";
}

TEST(ProfileReport, OverheadIsSubtractedChildrenFirst)
{
    Tree t;
    t.thread.root.name = "all";
    // The ticks of one second, so the sums below can be followed in seconds.
    const std::int64_t f = static_cast<std::int64_t>(korvo::ticks_frequency());
    ProfileNode* top = t.add(t.thread.root, "top", 10, 1);
    ProfileNode* child = t.add(*top, "child", 4, 1);
    top->own_overhead = f;        // 1 s
    child->own_overhead = 2 * f;  // 2 s
    t.thread.root.own_overhead = f;
    const std::string text = t.report(0.0f);
    // child: 4 - 2 = 2 s. top loses its own overhead and its child's: 10 - (1 + 2) = 7 s. The root
    // loses its own second as well, 7 - 1 = 6 s, and the time lost is 1 + 2 + 1 = 4 s.
    EXPECT_EQ(2 * f, child->elapsed);
    EXPECT_EQ(7 * f, top->elapsed) << "the subtree's overhead is taken off";
    EXPECT_EQ(3 * f, top->subtree_overhead);
    EXPECT_EQ(4 * f, t.thread.root.subtree_overhead);
    EXPECT_EQ(6 * f, t.thread.root.elapsed) << "the total loses all overhead";
    // With a start position of 0, rfind can match just at the beginning of the text.
    EXPECT_EQ(0u, text.rfind("Time lost on profile: 4\n", 0)) << text;
}

TEST(ProfileReport, OpenScopeCountsUpToTheReportAndResetLeavesItOneCall)
{
    on_fresh_thread([](ProfileThread& thread) {
        ProfileScope running("running");
        for (int i = 0; i < 3; ++i)
            ProfileScope done("done");
        // Gives the open scope a time well above the overhead that the report subtracts, so
        // elapsed stays positive.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ostringstream out;
        korvo::Profiler::write_thread(out, thread, 0.0f);
        const ProfileNode& node = *thread.root.children[0];
        EXPECT_GT(node.elapsed, 0) << "the open scope's time so far is counted";
        EXPECT_NE(0, node.start) << "and it keeps running";
        EXPECT_NE(std::string::npos, out.str().find("  running: ")) << out.str();

        // Reset clears the counts within the nodes and keeps the tree, so the reference to node
        // stays valid. The running scope keeps one call because its opening is still to be closed;
        // the finished one goes to 0.
        korvo::Profiler::reset();
        EXPECT_EQ(1, node.calls);
        EXPECT_EQ(0, node.elapsed);
        EXPECT_EQ(0, node.children[0]->calls);
        EXPECT_EQ(0, node.children[0]->own_overhead);
    });
}

TEST(ProfileReport, ReportWhileOtherThreadsProfile)
{
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&] {
            { ProfileScope first(kOuter); }
            // Signalled after the first scope has closed, so each worker already has a tree when
            // the reports begin.
            ++started;
            while (!stop.load()) {
                ProfileScope a(kOuter);
                ProfileScope b(kInner);
            }
        });
    while (started.load() < 3)
        std::this_thread::yield();
    for (int i = 0; i < 20; ++i) {
        std::ostringstream out;
        korvo::Profiler::write_report(out, 1.0f);
        korvo::Profiler::reset();
        // Just the heading is checked, since the times and counts depend on how the threads are
        // scheduled.
        EXPECT_NE(std::string::npos, out.str().find("Time lost on profile: "));
    }
    // Must be set before the joins, or the workers would loop forever.
    stop = true;
    for (auto& w : workers)
        w.join();
}

TEST(ProfileReport, WritesProfileLogInTheCurrentFolder)
{
    korvo::test::TempDir dir;
    {
        korvo::test::CurrentFolder folder(dir.path());
        dir.write_file("profile.log", "an old report that is replaced");
        // This thread has ended before the report is written, so the report must still include the
        // trees of finished threads.
        on_fresh_thread([](ProfileThread&) { ProfileScope scope("WritesProfileLog"); });
        korvo::Profiler::write_report(0.0f);
        korvo::Profiler::reset();
    }
    const std::string text = dir.read_file("profile.log");
    EXPECT_EQ(0u, text.find("Time lost on profile: ")) << text;
    // An indentation of two spaces marks a scope directly under the root.
    EXPECT_NE(std::string::npos, text.find("\n  WritesProfileLog: ")) << text;
    EXPECT_EQ(std::string::npos, text.find("old report"));
}

TEST(Clock, ChoiceFallsBackInOrder)
{
    using korvo::ClockSource;
    // The processor counter needs both a usable flag and a nonzero frequency; the third row has
    // the flag but a frequency of 0 and falls back. With neither counter, the tick count is used
    // at 1000 ticks a second.
    const struct {
        bool cpu_usable;
        std::uint64_t cpu, performance;
        ClockSource source;
        std::uint64_t frequency;
    } cases[] = {
        {true, 3000000000u, 1000000000u, ClockSource::cpu_counter, 3000000000u},
        {false, 3000000000u, 1000000000u, ClockSource::performance_counter, 1000000000u},
        {true, 0, 1000000000u, ClockSource::performance_counter, 1000000000u},
        {false, 0, 0, ClockSource::tick_count, 1000},
    };
    for (const auto& c : cases) {
        const korvo::ClockChoice choice = korvo::choose_clock(c.cpu_usable, c.cpu, c.performance);
        EXPECT_EQ(c.source, choice.source) << c.cpu_usable << " " << c.cpu << " " << c.performance;
        EXPECT_EQ(c.frequency, choice.frequency);
    }
}

TEST(Clock, TicksConvertToMilliseconds)
{
    const std::uint64_t f = korvo::ticks_frequency();
    ASSERT_GT(f, 0u);
    EXPECT_EQ(3000u, korvo::ticks_to_ms(3 * f));
    // Just under one millisecond must give 0, so the conversion rounds down.
    EXPECT_EQ(0u, korvo::ticks_to_ms(f / 1000 - 1));
    // Large counter values (weeks of uptime) do not wrap.
    const std::uint64_t big = 1ull << 62;
    // 2^62 * 1000 does not fit in 64 bits, so multiplying first in that width would give a wrong
    // result.
    EXPECT_NEAR(static_cast<double>(big) / static_cast<double>(f) * 1000.0,
                static_cast<double>(korvo::ticks_to_ms(big)), 1.0);

    // The clock runs forward at its stated rate (a loose check of the measurement).
    const std::uint64_t t0 = korvo::ticks_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::uint64_t ms = korvo::ticks_to_ms(korvo::ticks_now() - t0);
    // The lower bound leaves slack for an imprecise frequency. The upper one is wide because a
    // busy machine may wake the thread late.
    EXPECT_GE(ms, 40u);
    EXPECT_LT(ms, 5000u);
}

TEST(Clock, MeasurementOnTheCallingThreadAgreesWithTheChoice)
{
    // Passing -1 names no processor, so the measurement stays with the calling thread.
    const korvo::CpuTimer timer(-1, korvo::CpuTimer::measure_frequency);
    EXPECT_EQ(korvo::CpuTimer::counter_available(), timer.usable());
    EXPECT_GT(timer.frequency(), 0u);
    // The two rates can be compared just when the chosen clock is the processor counter; otherwise
    // they belong to different clocks.
    if (korvo::clock_choice().source == korvo::ClockSource::cpu_counter) {
        const double ratio = static_cast<double>(timer.frequency()) / static_cast<double>(korvo::ticks_frequency());
        EXPECT_NEAR(1.0, ratio, 0.05) << "two measurements of one counter";
    }
}

// Holds the calling thread on one processor and gives it back all it had.
class HeldOnProcessor {
public:
    // Pins the thread only once its old processor set has been saved, so a pin that cannot be
    // undone is not made. Callers must check held, which stays false if either step fails.
    explicit HeldOnProcessor(int processor)
    {
        CPU_ZERO(&m_saved);
        m_saved_ok = pthread_getaffinity_np(pthread_self(), sizeof m_saved, &m_saved) == 0;
        held = m_saved_ok && platform::pin_current_thread(processor);
    }
    // Restores the set for the thread that runs the destructor, so the object must be destroyed on
    // the thread that made it.
    ~HeldOnProcessor()
    {
        if (m_saved_ok)
            pthread_setaffinity_np(pthread_self(), sizeof m_saved, &m_saved);
    }
    // A copy would restore the saved set a second time, perhaps in the middle of another hold.
    HeldOnProcessor(const HeldOnProcessor&) = delete;
    HeldOnProcessor& operator=(const HeldOnProcessor&) = delete;
    bool held = false;

private:
    cpu_set_t m_saved;
    bool m_saved_ok = false;
};

// The measurement goes where its caller already runs, never to a processor the caller
// was not given (where the pin would be refused or the caller wait for others' work).
TEST(Clock, MeasuresOnTheProcessorItsCallerRunsOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed));
    std::vector<int> processors;
    for (int p = 0; p < 32; ++p)
        if (CPU_ISSET(p, &allowed))
            processors.push_back(p);
    ASSERT_FALSE(processors.empty());
    // The last one first: on most machines it is not processor 0.
    for (const int p : {processors.back(), processors.front()}) {
        SCOPED_TRACE(p);
        // Lives for one pass, so the original set is back before the next processor is tried, even
        // when an ASSERT leaves the test early.
        const HeldOnProcessor hold(p);
        ASSERT_TRUE(hold.held);
        EXPECT_EQ(p, platform::current_processor());
        // The thread is held on p, so it cannot move between the two queries and both must give p.
        EXPECT_EQ(p, korvo::clock_measurement_processor());
        const korvo::CpuTimer timer(korvo::clock_measurement_processor(), korvo::CpuTimer::measure_frequency);
        EXPECT_EQ(korvo::CpuTimer::counter_available(), timer.usable()) << "the pin to the caller's processor holds";
        EXPECT_GT(timer.frequency(), 0u);
    }
}

} // namespace
