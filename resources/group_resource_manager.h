#pragma once
// The resource cache the program runs with: every resource loads once by its key and
// is shared; named groups learn which resources a screen uses while the program runs
// and are kept from run to run in the cache file ("grm.dat", docs/formats/grm-dat.md);
// a ruler thread and loader threads load requested groups in the background, and
// preloading gives loading screens a progress value weighted by recorded load times.
//
//   grm.set_thread_count(4);
//   grm.start(cache_path, second_path, stamp);
//   grm.register_loader("korvo::engine::sound", loader);
//   grm.push_group("menu");                 // requests are recorded into "menu"
//   auto r = grm.get("korvo::engine::sound", "data/sound/click", "");
//   grm.wait_group("game"); grm.preload_groups(&info);
//   while (!grm.is_idle()) show(grm.progress());
//   grm.prefetch_group("menu");             // decoded ahead on the loaders, nothing recorded
//
// Threads: the main thread, the ruler and the loaders. A key being loaded by one thread
// is waited for by any other thread that asks for it, so each key loads once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "resources/resource.h"

namespace paklib {
class DiskListingScope;
}

namespace korvo::resources {

enum RequestKind : std::int32_t { request_unload = 0, request_load = 1, request_preload = 3 };

class Group {
public:
    static constexpr std::int64_t no_delay = 3600000;

    explicit Group(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    void add_resource(const std::string& type, const std::string& file, const std::string& options);
    void add_resource(const ResourceDesc& desc);
    void clear();
    // The group clock's reading when the key was first added; no_delay when never.
    std::int64_t delay(const std::string& key) const;
    bool is_excluded(const std::string& key) const;
    void exclude(const std::string& key);
    // Restarts the clock at zero and lets it run (when the group's screen is shown).
    void resume_timer();

    // Copies taken under the group's lock.
    std::set<ResourceDesc> resources() const;
    std::map<std::string, std::int64_t> delays() const;
    std::size_t size() const;
    void set_delay(const std::string& key, std::int64_t delay);
    void clear_delays();

private:
    std::int64_t clock_ms() const;

    std::string m_name;
    mutable std::mutex m_lock;
    std::set<ResourceDesc> m_resources;
    std::map<std::string, std::int64_t> m_delays;
    std::set<std::string> m_excluded;
    bool m_clock_running = false;
    std::chrono::steady_clock::time_point m_clock_start{};
};
using GroupPtr = std::shared_ptr<Group>;

struct ThreadState {
    bool busy = false;
    bool preload = false;
    std::string current_group;
};

struct PreloadInfo {
    bool has_work = false;
    std::uint64_t estimate_ms = 0;
    std::int32_t count = 0;
};

struct MemoryTotals {
    std::int64_t total = 0;
    std::int64_t in_use = 0;
};

class GroupResourceManager : public ResourceManager {
public:
    static constexpr const char* on_demand_group_name = "#not_load#";
    // The shortest time between two of the ruler's looks at its work (a rebuild of the
    // background jobs, a cleaning pass).
    static constexpr int ruler_pass_ms = 10;

    GroupResourceManager();
    ~GroupResourceManager() override;

    void set_thread_count(int n) { m_thread_count = n; }
    // Reads the cache file (or the second one when the first holds no group), starts the
    // threads and puts the bottom group "" on the stack.
    void start(const std::string& cache_path, const std::string& second_path, std::int32_t stamp);

    ResourcePtr get(const std::string& type, const std::string& file, const std::string& options) override;
    // Hands resources to the loader threads, after any preload and before the background
    // requests, in the order given; keys loaded or in flight are left out. They count
    // for no progress and no idleness: a loading screen's preload is not held up by them.
    void prefetch(const std::vector<ResourceDesc>& resources) override;
    // Prefetches what a group recorded (its resources but the excluded ones), with a
    // type only those of that type.
    void prefetch_group(const std::string& name, const std::string& only_type = {});
    // The prefetched resources no loader has taken yet.
    std::size_t prefetch_pending() const;

    GroupPtr find_group(const std::string& name);
    GroupPtr existing_group(const std::string& name) const;
    std::vector<std::string> group_names() const;
    void push_group(const std::string& name);
    void pop_group();

    void request_group(const std::string& name, std::int32_t kind);
    void unload_group(const std::string& name);
    // Drops at once what the group loaded that nothing holds any more and no group still
    // requested for loading wants, however far below its thresholds the cache is: for a
    // screen that will not come back soon (a level), whose pictures would otherwise stay.
    // What those resources loaded for themselves goes with them once nothing holds it.
    // Returns how many resources went.
    std::size_t release_group(const std::string& name);
    void wait_group(const std::string& name);
    void preload_groups(PreloadInfo* info = nullptr);
    float progress() const;
    bool is_idle() const;
    bool check_group(const std::string& name) const;

    bool is_loaded(const std::string& key) const;
    bool is_loading(const std::string& key) const;
    bool is_nested(const std::string& key) const;
    std::int64_t recorded_load_time(const std::string& key) const;

    // Memory and reports.
    MemoryTotals total_memory() const;
    // How many resources the cache holds.
    std::size_t loaded_count() const;
    void clean_memory();
    void check_and_reload();
    void report_statistics();
    void stop();
    void set_threshold(std::int32_t kind, std::int64_t bytes) { m_thresholds[kind & 3] = bytes; }

    // The cache file. save_cache writes through a temporary file and a rename and
    // answers whether the file was written (a failure is logged).
    bool read_cache(const std::string& path);
    bool save_cache();
    const std::string& cache_path() const { return m_cache_path; }

private:
    ResourcePtr get_or_load(const ResourceDesc& desc);
    void set_current_group(const std::string& name);
    std::string current_group();
    std::int64_t weight(const std::string& key);
    // Takes and does one job; with listings, keeps the disk's folder listings from the
    // first job it does until the caller ends them.
    bool load_step(std::optional<paklib::DiskListingScope>* listings = nullptr);
    void ruler_func(std::stop_token stop);
    void loader_func(std::stop_token stop);
    void rebuild_jobs();
    void raise_loading_priority(const std::string& key);
    bool sleep_for(std::stop_token& stop, int ms);
    // Waits for new work (a preload, a prefetch or background jobs) handed over since
    // the wake count was `seen`, or the stop; false when stopped.
    std::uint64_t wake_count() const;
    bool wait_for_work(std::stop_token& stop, std::uint64_t seen);
    void wake_loaders();
    // Waits until the rebuild flag is set or the load count differs from seen_count, or
    // the stop; false when stopped.
    bool wait_for_ruler_work(std::stop_token& stop, std::int32_t seen_count);
    void wake_ruler();

    // Recorded and measured load times, by key.
    std::map<std::string, std::int64_t> m_recorded_times;
    std::map<std::string, std::int64_t> m_measured_times;
    std::deque<GroupPtr> m_group_stack;
    GroupPtr m_active_group;
    GroupPtr m_on_demand_group;
    std::map<std::string, ResourcePtr> m_loaded;
    std::map<std::string, GroupPtr> m_groups;
    std::set<std::string> m_nested_keys;
    std::vector<GroupPtr> m_waited_groups;
    std::atomic<std::int64_t> m_progress_total{0};
    std::atomic<std::int64_t> m_progress_done{0};
    std::multimap<std::int32_t, GroupPtr> m_requests;
    std::string m_cache_path;
    std::atomic<std::int32_t> m_load_count{0};
    std::map<std::thread::id, ThreadState> m_thread_states;
    std::vector<std::jthread> m_threads;
    std::list<ResourceDesc> m_background_jobs;
    std::list<ResourceDesc> m_preload_jobs;
    std::list<ResourceDesc> m_prefetch_jobs;
    std::map<std::string, std::thread::id> m_loading;
    std::atomic<bool> m_rebuild{false};
    std::int64_t m_thresholds[4];
    int m_thread_count = 4;
    std::thread::id m_main_thread;
    std::int32_t m_stamp = 0;

    // The locks, outermost first: preload, then the others; loading before thread states.
    mutable std::shared_mutex m_requests_lock;
    mutable std::shared_mutex m_states_lock;
    mutable std::shared_mutex m_background_lock;
    mutable std::shared_mutex m_preload_lock;
    mutable std::shared_mutex m_prefetch_lock;
    mutable std::shared_mutex m_loaded_lock;
    mutable std::shared_mutex m_loading_lock;
    mutable std::shared_mutex m_nested_lock;
    mutable std::shared_mutex m_times_lock;
    // Signalled whenever a load in flight ends, for threads waiting on that key.
    std::condition_variable_any m_load_done;
    // Signalled when work is handed to the loaders, so that an idle loader starts at once.
    mutable std::mutex m_wake_lock;
    std::condition_variable_any m_wake;
    std::uint64_t m_wake_count = 0;
    // Signalled when a request sets the rebuild flag or a load changes the load count.
    mutable std::mutex m_ruler_lock;
    std::condition_variable_any m_ruler_wake;
};

} // namespace korvo::resources
