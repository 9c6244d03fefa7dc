/*
 * Loads resources by key, keeps them in a shared map and drops them again when memory runs high or
 * a group is released. A call to get records the key in a group and then loads it on the calling
 * thread, while loader threads take jobs from three queues: preload, prefetch and background. One
 * ruler thread turns the group requests into the background queue and trims the map after loads.
 * Callers and loaders meet in get_or_load, which keeps two threads from loading one key at the
 * same time. start has to run first, on the thread that is to count as the main one, and stop
 * joins the threads before it empties the shared state.
 */
#include "resources/group_resource_manager.h"

#include <optional>
#include <typeinfo>

#include "k/exception.h"
#include "k/log.h"
#include "k/profiler.h"
#include "data_access/pak_interface.h"
#include "platform/os/thread.h"

namespace korvo::resources {

namespace {

LogChannel log_grm("korvo.resources", log_kind_info);

// Whole milliseconds, cut off rather than rounded: 2.9 ms gives 2, and anything under one gives 0.
std::int64_t elapsed_ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Takes the resource out of the loaded map when nothing but the cache holds it and its
// data are not shared; the caller destroys what it gets outside the lock.
ResourcePtr take_unheld(std::map<std::string, ResourcePtr>& loaded, const std::string& key)
{
    // The caller must hold m_loaded_lock exclusively. A use count of 1 is the map's own reference,
    // and under that lock no one can copy a new one out of the map.
    auto it = loaded.find(key);
    if (it == loaded.end() || it->second.use_count() != 1 || it->second->is_data_shared())
        return nullptr;
    // Moved out before the erase, so the erase destroys an empty pointer and the resource itself
    // lives on until the caller lets it go.
    ResourcePtr taken = std::move(it->second);
    loaded.erase(it);
    return taken;
}

} // namespace

// ---- Group -------------------------------------------------------------------------------

std::int64_t Group::clock_ms() const
{
    // Reads 0 until resume_timer has been called. add_resource calls this with m_lock already
    // held, so it must not take the lock itself.
    return m_clock_running ? elapsed_ms(m_clock_start) : 0;
}

void Group::add_resource(const std::string& type, const std::string& file, const std::string& options)
{
    add_resource(ResourceDesc(type, file, options));
}

void Group::add_resource(const ResourceDesc& desc)
{
    std::lock_guard lock(m_lock);
    m_resources.insert(desc);
    // A key keeps the reading of its first addition: how soon after the screen showed
    // it was first needed.
    m_delays.emplace(desc.key, clock_ms());
}

// The delays and the exclusions stay. A key added again after this keeps the reading of its first
// addition.
void Group::clear()
{
    std::lock_guard lock(m_lock);
    m_resources.clear();
}

// no_delay means the key has no reading; 0 is a real one, taken when the clock was not running.
std::int64_t Group::delay(const std::string& key) const
{
    std::lock_guard lock(m_lock);
    auto it = m_delays.find(key);
    return it == m_delays.end() ? no_delay : it->second;
}

bool Group::is_excluded(const std::string& key) const
{
    std::lock_guard lock(m_lock);
    return m_excluded.count(key) != 0;
}

// The key stays in resources(), so whoever walks a group to load or check it has to ask
// is_excluded as well.
void Group::exclude(const std::string& key)
{
    std::lock_guard lock(m_lock);
    m_excluded.insert(key);
}

// Starts again from zero at each call: time that ran before is not carried over, and delays
// already recorded do not change.
void Group::resume_timer()
{
    std::lock_guard lock(m_lock);
    m_clock_running = true;
    m_clock_start = std::chrono::steady_clock::now();
}

// Returns a copy, so callers can walk it without m_lock while other threads go on adding.
std::set<ResourceDesc> Group::resources() const
{
    std::lock_guard lock(m_lock);
    return m_resources;
}

std::map<std::string, std::int64_t> Group::delays() const
{
    std::lock_guard lock(m_lock);
    return m_delays;
}

std::size_t Group::size() const
{
    std::lock_guard lock(m_lock);
    return m_resources.size();
}

void Group::clear_delays()
{
    std::lock_guard lock(m_lock);
    m_delays.clear();
}

// Overwrites a reading, where add_resource keeps the first one.
void Group::set_delay(const std::string& key, std::int64_t delay)
{
    std::lock_guard lock(m_lock);
    m_delays[key] = delay;
}

// ---- The manager -------------------------------------------------------------------------

GroupResourceManager::GroupResourceManager()
    : m_thresholds{209715200, 471859200, 524288000, 629145600}
{
}

// The threads use the members, so they have to be joined before those are destroyed. After an
// earlier stop this finds nothing left to do.
GroupResourceManager::~GroupResourceManager()
{
    stop();
}

// The order matters: the stamp must be set before read_cache compares it, and the groups are read
// before any thread runs.
void GroupResourceManager::start(const std::string& cache_path, const std::string& second_path, std::int32_t stamp)
{
    m_main_thread = std::this_thread::get_id();
    m_stamp = stamp;
    // save_cache writes here even when the groups came from the second path.
    m_cache_path = cache_path;
    read_cache(cache_path);
    // The second file is tried only if the first left no group at all. A first file that broke off
    // after one group is kept as it is.
    if (m_groups.empty() && !second_path.empty())
        read_cache(second_path);
    m_threads.emplace_back([this](std::stop_token s) { ruler_func(s); });
    for (int i = 0; i < m_thread_count; ++i)
        m_threads.emplace_back([this](std::stop_token s) { loader_func(s); });
    // The group may have come from the cache file with contents, so it is emptied: it has to list
    // what this run asks for.
    m_on_demand_group = find_group(on_demand_group_name);
    m_on_demand_group->clear();
    // The unnamed group lies at the bottom of the stack, so get has an active group to record in
    // before anyone pushes one.
    push_group("");
    // Puts the keys of this group before clean_memory as the first to go. As get adds every key it
    // is asked for to the group, resources no other group names can be trimmed too.
    request_group(on_demand_group_name, request_unload);
}

// Creates the group when it is missing and so does not return null. Use existing_group to ask
// without creating.
GroupPtr GroupResourceManager::find_group(const std::string& name)
{
    auto& g = m_groups[name];
    if (!g)
        g = std::make_shared<Group>(name);
    return g;
}

GroupPtr GroupResourceManager::existing_group(const std::string& name) const
{
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second;
}

std::vector<std::string> GroupResourceManager::group_names() const
{
    std::vector<std::string> names;
    for (auto& [name, g] : m_groups)
        names.push_back(name);
    return names;
}

// m_active_group mirrors the top of the stack; pushing and popping must keep the two in step.
void GroupResourceManager::push_group(const std::string& name)
{
    m_group_stack.push_back(find_group(name));
    m_active_group = m_group_stack.back();
}

// With the stack empty the active group is null, and get then records in the on-demand group
// alone.
void GroupResourceManager::pop_group()
{
    if (!m_group_stack.empty())
        m_group_stack.pop_back();
    m_active_group = m_group_stack.empty() ? nullptr : m_group_stack.back();
}

// Kept per thread. A name that is not empty tells get that this thread is in the middle of loading
// that resource.
void GroupResourceManager::set_current_group(const std::string& name)
{
    std::unique_lock lock(m_states_lock);
    m_thread_states[std::this_thread::get_id()].current_group = name;
}

// The lookup adds a state for a thread not seen before, so it needs the exclusive lock although it
// only reads.
std::string GroupResourceManager::current_group()
{
    std::unique_lock lock(m_states_lock);
    return m_thread_states[std::this_thread::get_id()].current_group;
}

// Where the key is recorded depends on who asks. Inside another load it goes to the nested keys: a
// picture asked for while an animation loads is the animation's business, not the screen's.
// Otherwise it goes to the active group, but only from the main thread. The on-demand group gets
// it in both cases.
ResourcePtr GroupResourceManager::get(const std::string& type, const std::string& file, const std::string& options)
{
    ResourceDesc desc(type, file, options);
    if (!current_group().empty()) {
        std::unique_lock lock(m_nested_lock);
        m_nested_keys.insert(desc.key);
    } else if (m_active_group && std::this_thread::get_id() == m_main_thread) {
        m_active_group->add_resource(desc);
    }
    if (m_on_demand_group)
        m_on_demand_group->add_resource(desc);
    return get_or_load(desc);
}

// The check for loaded keys only saves queue space. A key listed twice, or loaded by someone else
// before its turn, is sorted out by load_step when it takes the job.
void GroupResourceManager::prefetch(const std::vector<ResourceDesc>& resources)
{
    if (m_threads.empty() || m_thread_count <= 0)
        return; // not started, stopped or without loaders: nothing would take the jobs
    std::size_t added = 0;
    {
        std::unique_lock lock(m_prefetch_lock);
        for (const ResourceDesc& desc : resources)
            if (!is_loaded(desc.key) && !is_loading(desc.key)) {
                m_prefetch_jobs.push_back(desc);
                ++added;
            }
    }
    // Done after the queue lock is released, so a woken loader does not run straight into it.
    if (added != 0)
        wake_loaders();
}

// An unknown name does nothing and creates no group. An empty only_type lets all types through.
void GroupResourceManager::prefetch_group(const std::string& name, const std::string& only_type)
{
    GroupPtr group = existing_group(name);
    if (!group)
        return;
    std::vector<ResourceDesc> wanted;
    for (const ResourceDesc& desc : group->resources())
        if (!group->is_excluded(desc.key) && (only_type.empty() || desc.type == only_type))
            wanted.push_back(desc);
    prefetch(wanted);
}

std::size_t GroupResourceManager::prefetch_pending() const
{
    std::shared_lock lock(m_prefetch_lock);
    return m_prefetch_jobs.size();
}

// Looks in the map, then waits or claims the key in m_loading, then loads with no lock held, so
// that nested calls to get can come back in here on the same thread. An exception from the load
// reaches the caller after the claim is withdrawn.
ResourcePtr GroupResourceManager::get_or_load(const ResourceDesc& desc)
{
    const auto me = std::this_thread::get_id();
    {
        std::shared_lock lock(m_loaded_lock);
        auto it = m_loaded.find(desc.key);
        if (it != m_loaded.end())
            return it->second;
    }
    {
        // A key in flight on another thread is waited for, not loaded a second time.
        // The same thread asking again (a loader asking for itself) loads it anyway.
        std::unique_lock lock(m_loading_lock);
        for (;;) {
            auto it = m_loading.find(desc.key);
            if (it == m_loading.end() || it->second == me)
                break;
            // Gives up m_loading_lock while it sleeps. Every finished load wakes all waiters,
            // whatever its key, so the key is looked up again each time.
            m_load_done.wait(lock);
        }
        {
            // A second look is needed: another thread may have finished this key since the first
            // one. It stores the resource before it gives up its claim, so a key no longer in
            // flight is already in the map if its load succeeded.
            std::shared_lock loaded(m_loaded_lock);
            auto it = m_loaded.find(desc.key);
            if (it != m_loaded.end())
                return it->second;
        }
        // Claimed under the same hold of the lock as the checks above; with a gap between them two
        // threads could both start the load.
        m_loading[desc.key] = me;
    }
    // Loads nest on one thread, so the outer key is kept and put back afterwards. Otherwise what
    // the outer load asks for next would not be recorded as nested.
    const std::string previous = current_group();
    set_current_group(desc.key);
    const auto started = std::chrono::steady_clock::now();
    ResourcePtr resource;
    try {
        resource = do_load(desc);
    } catch (...) {
        set_current_group(previous);
        {
            // Without this the waiters would sleep on. Once woken they find the key neither in
            // flight nor in the map, and try the load themselves.
            std::unique_lock lock(m_loading_lock);
            m_loading.erase(desc.key);
        }
        m_load_done.notify_all();
        throw;
    }
    const std::int64_t ms = elapsed_ms(started);
    bool counted = false;
    {
        std::unique_lock lock(m_loaded_lock);
        // Must come before the key leaves m_loading, or a waiter could miss both and load it
        // again. If a load of the same key inside this one has already stored a resource, this one
        // replaces it and the count does not move.
        auto [it, inserted] = m_loaded.insert_or_assign(desc.key, resource);
        if (inserted)
            ++m_load_count;
        counted = inserted;
    }
    if (counted)
        wake_ruler();
    {
        std::unique_lock lock(m_times_lock);
        // The time includes the resources loaded from inside this one. It reaches the recorded
        // times, which weight reads, through save_cache.
        m_measured_times[desc.key] = ms;
    }
    set_current_group(previous);
    {
        std::unique_lock lock(m_loading_lock);
        m_loading.erase(desc.key);
    }
    {
        std::unique_lock lock(m_states_lock);
        m_thread_states[me].preload = false;
    }
    m_load_done.notify_all();
    return resource;
}

// A group has one request at a time. Asking for the kind it already has changes nothing and wakes
// no one; another kind takes the place of the old one. A group asked to preload and then to unload
// is left with the unload entry alone.
void GroupResourceManager::request_group(const std::string& name, std::int32_t kind)
{
    GroupPtr group = find_group(name);
    log_grm.open_entry("grm") << (kind != 0 ? "load: " : "unload: ") << name << ", " << group->size() << std::endl;
    std::unique_lock lock(m_requests_lock);
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if (it->second->name() != name)
            continue;
        if (it->first == kind)
            return;
        m_requests.erase(it);
        break;
    }
    m_requests.emplace(kind, group); // after the entries of the same kind
    // Set before the ruler is woken, since this flag is what it checks on waking.
    m_rebuild = true;
    lock.unlock();
    wake_ruler();
}

// Drops nothing by itself. Moving m_load_count makes the ruler run clean_memory although no load
// has finished, and that trims only above the memory limits. release_group drops at once.
void GroupResourceManager::unload_group(const std::string& name)
{
    request_group(name, request_unload);
    ++m_load_count;
    wake_ruler();
}

// Returns how many resources went, nested ones included, and 0 for an unknown group. Resources
// still held elsewhere, or listed by another group with a request other than unload, stay loaded.
std::size_t GroupResourceManager::release_group(const std::string& name)
{
    GroupPtr group = existing_group(name);
    if (!group)
        return 0;
    std::set<std::string> wanted;
    {
        // Collected before m_loaded_lock is taken, so the walk over the other groups does not hold
        // up lookups.
        std::shared_lock lock(m_requests_lock);
        for (auto& [kind, other] : m_requests)
            if (kind != request_unload && other != group)
                for (const ResourceDesc& desc : other->resources())
                    wanted.insert(desc.key);
    }
    std::vector<ResourcePtr> dropped; // destroyed outside the lock
    {
        std::unique_lock lock(m_loaded_lock);
        for (const ResourceDesc& desc : group->resources()) {
            if (wanted.contains(desc.key))
                continue;
            if (ResourcePtr taken = take_unheld(m_loaded, desc.key))
                dropped.push_back(std::move(taken));
        }
    }
    // What the dropped resources loaded for themselves (an animation's pictures) is held
    // by nothing once they are gone, and no group lists it to drop it later: it goes too,
    // and so on down, unless something else still holds it or a wanted group lists it.
    std::size_t count = dropped.size();
    while (!dropped.empty()) {
        // Each round destroys the last catch and looks for what that left unheld, until a round
        // finds nothing. An animation with two pictures gives 1, then 2, then 0, and a count of 3.
        dropped.clear(); // outside the lock: their going is what leaves the nested unheld
        std::set<std::string> nested;
        {
            std::shared_lock lock(m_nested_lock);
            nested = m_nested_keys;
        }
        std::unique_lock lock(m_loaded_lock);
        for (const std::string& key : nested)
            if (!wanted.contains(key))
                if (ResourcePtr taken = take_unheld(m_loaded, key))
                    dropped.push_back(std::move(taken));
        count += dropped.size();
    }
    log_grm.open_entry("grm") << "release: " << name << ", " << count << std::endl;
    return count;
}

// Only notes the group. Nothing is queued until preload_groups runs, though is_idle reports work
// from here on.
void GroupResourceManager::wait_group(const std::string& name)
{
    GroupPtr group = find_group(name);
    log_grm.open_entry("grm") << "wait: " << name << ", " << group->size() << std::endl;
    m_waited_groups.push_back(group);
}

std::int64_t GroupResourceManager::weight(const std::string& key)
{
    std::unique_lock lock(m_times_lock);
    // The lookup adds a zero entry for an unknown key, hence the exclusive lock. Zero counts as 1,
    // so a resource never timed still moves the progress.
    std::int64_t& t = m_recorded_times[key];
    return t == 0 ? 1 : t;
}

// Turns the groups noted by wait_group into preload jobs and empties that list. The lock is held
// to the end, so no loader can take a job before the totals and the estimate are complete.
void GroupResourceManager::preload_groups(PreloadInfo* info)
{
    std::unique_lock preload(m_preload_lock);
    m_progress_total = 0;
    m_progress_done = 0;
    std::set<std::string> counted;
    std::int32_t count = 0;
    for (const GroupPtr& group : m_waited_groups) {
        for (const ResourceDesc& desc : group->resources()) {
            // A key listed by two waited groups is queued and weighed once.
            if (group->is_excluded(desc.key) || !counted.insert(desc.key).second)
                continue;
            if (is_loaded(desc.key))
                continue;
            m_preload_jobs.push_back(desc);
            m_progress_total += weight(desc.key);
            ++count;
        }
    }
    // The request stays after the jobs are done. It lets release_group and clean_memory know that
    // the group is wanted.
    for (const GroupPtr& group : m_waited_groups)
        request_group(group->name(), request_preload);
    m_waited_groups.clear();
    if (!m_preload_jobs.empty())
        wake_loaders();
    if (info) {
        if (!m_preload_jobs.empty()) {
            info->has_work = true;
            // The recorded times shared out among the loaders: 900 ms over 3 threads gives 300.
            // Without loaders the divisor is 1.
            info->estimate_ms = std::uint64_t(m_progress_total.load()) / std::uint64_t(m_thread_count > 0 ? m_thread_count : 1);
            info->count = count;
        } else {
            *info = PreloadInfo{};
        }
    }
}

// A job counts when a loader takes it, not when it is loaded, so this can reach 1 while the last
// loads still run; is_idle tells when they are over. With a total of 120 and 30 taken it gives
// 0.25, and with no work 1.
float GroupResourceManager::progress() const
{
    const std::int64_t total = m_progress_total;
    return total == 0 ? 1.0f : float(m_progress_done.load()) / float(total);
}

bool GroupResourceManager::is_idle() const
{
    if (!m_waited_groups.empty())
        return false;
    {
        // The queue has to be looked at before the thread states. A loader sets its preload mark
        // while it still holds m_preload_lock, so a job gone from the queue already shows in the
        // states.
        std::shared_lock lock(m_preload_lock);
        if (!m_preload_jobs.empty())
            return false;
    }
    std::shared_lock lock(m_states_lock);
    for (auto& [id, state] : m_thread_states)
        if (state.preload)
            return false;
    return true;
}

// An unknown group is not ready, while an empty one is. Excluded resources are not waited for.
bool GroupResourceManager::check_group(const std::string& name) const
{
    GroupPtr group = existing_group(name);
    if (!group)
        return false;
    for (const ResourceDesc& desc : group->resources())
        if (!group->is_excluded(desc.key) && !is_loaded(desc.key))
            return false;
    return true;
}

// The answer can be out of date as soon as the lock is released. Use it to skip work; get_or_load
// makes the binding check.
bool GroupResourceManager::is_loaded(const std::string& key) const
{
    std::shared_lock lock(m_loaded_lock);
    return m_loaded.count(key) != 0;
}

bool GroupResourceManager::is_loading(const std::string& key) const
{
    std::shared_lock lock(m_loading_lock);
    return m_loading.count(key) != 0;
}

bool GroupResourceManager::is_nested(const std::string& key) const
{
    std::shared_lock lock(m_nested_lock);
    return m_nested_keys.count(key) != 0;
}

// Gives 0 for an unknown key and, unlike weight, adds no entry.
std::int64_t GroupResourceManager::recorded_load_time(const std::string& key) const
{
    std::shared_lock lock(m_times_lock);
    auto it = m_recorded_times.find(key);
    return it == m_recorded_times.end() ? 0 : it->second;
}

// ---- Threads -----------------------------------------------------------------------------

bool GroupResourceManager::sleep_for(std::stop_token& stop, int ms)
{
    // The mutex and the condition are local, so no one can notify them: only the time running out
    // or a stop request ends the wait. False means stop.
    std::mutex m;
    std::unique_lock lock(m);
    std::condition_variable_any cv;
    cv.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; });
    return !stop.stop_requested();
}

// A loader has to take this number before it looks for work and hand it to wait_for_work
// afterwards.
std::uint64_t GroupResourceManager::wake_count() const
{
    std::lock_guard lock(m_wake_lock);
    return m_wake_count;
}

bool GroupResourceManager::wait_for_work(std::stop_token& stop, std::uint64_t seen)
{
    std::unique_lock lock(m_wake_lock);
    // A count rather than a flag, because several loaders wait here: each compares with the number
    // it saw, and none can use up a wake-up meant for another. If the count has moved already, it
    // does not sleep at all.
    m_wake.wait(lock, stop, [&] { return m_wake_count != seen; });
    return !stop.stop_requested();
}

void GroupResourceManager::wake_loaders()
{
    {
        std::lock_guard lock(m_wake_lock);
        ++m_wake_count;
    }
    m_wake.notify_all();
}

bool GroupResourceManager::wait_for_ruler_work(std::stop_token& stop, std::int32_t seen_count)
{
    std::unique_lock lock(m_ruler_lock);
    // Both conditions are state and not signals, so a change made while the ruler was busy or in
    // its pause is found here at once.
    m_ruler_wake.wait(lock, stop, [&] { return m_rebuild || m_load_count != seen_count; });
    return !stop.stop_requested();
}

void GroupResourceManager::wake_ruler()
{
    // Taking the lock orders this after a ruler's look at the flags that has not yet
    // gone to sleep: either it saw the change or it is asleep and hears this.
    { std::lock_guard lock(m_ruler_lock); }
    // One is enough, as start creates a single ruler.
    m_ruler_wake.notify_one();
}

void GroupResourceManager::rebuild_jobs()
{
    ProfileScope scope("grm_ruler_func.rebuild_jobs");
    // Cleared before the requests are copied. A request that comes during the pass sets it again
    // and gets a pass of its own; cleared at the end, that request could be lost.
    m_rebuild = false;
    std::multimap<std::int32_t, GroupPtr> requests;
    {
        std::shared_lock lock(m_requests_lock);
        requests = m_requests;
    }
    std::list<ResourceDesc> jobs;
    std::set<std::string> seen;
    // The map is ordered by kind, so jobs of lower kinds come first, and a key listed by several
    // groups keeps its earliest place.
    for (auto& [kind, group] : requests) {
        if (kind == request_unload)
            continue;
        for (const ResourceDesc& desc : group->resources()) {
            if (group->is_excluded(desc.key) || !seen.insert(desc.key).second)
                continue;
            if (!is_loaded(desc.key) && !is_loading(desc.key))
                jobs.push_back(desc);
        }
    }
    // Has to be read before the list is moved away.
    const bool any = !jobs.empty();
    {
        std::unique_lock lock(m_background_lock);
        // The whole queue is replaced, even by an empty one, so jobs of requests since withdrawn
        // vanish with it.
        m_background_jobs = std::move(jobs);
    }
    if (any)
        wake_loaders();
}

void GroupResourceManager::ruler_func(std::stop_token stop)
{
    platform::set_current_thread_priority(platform::ThreadPriority::below_normal);
    // The ruler rests until a request or a finished load gives it something to look at,
    // and then looks at most once every ruler_pass_ms, so that a run of loads is cleaned
    // after in a few passes rather than one pass per load: each pass weighs every cached
    // resource, and a level's hundred loads would otherwise pay for one pass each
    // millisecond, beside the loaders on the same processor.
    std::int32_t seen_count = m_load_count;
    while (wait_for_ruler_work(stop, seen_count)) {
        if (m_rebuild)
            rebuild_jobs();
        if (m_load_count != seen_count) {
            // Taken before the cleaning, so a load that finishes during it brings another pass.
            seen_count = m_load_count;
            clean_memory();
        }
        if (!sleep_for(stop, ruler_pass_ms))
            break;
    }
}

void GroupResourceManager::loader_func(std::stop_token stop)
{
    platform::set_current_thread_priority(platform::ThreadPriority::below_normal);
    // While the loaders work through a run of jobs, the disk folders their files are
    // looked for in are listed once; the listings go when every loader rests. A loader
    // takes them up only with a job in hand: one that merely looks for work would keep
    // stale listings for every other thread for as long as it is held up there.
    std::optional<paklib::DiskListingScope> listings;
    while (!stop.stop_requested()) {
        // Work handed over while this step looks finds the count moved: no wake-up is lost.
        const std::uint64_t seen = wake_count();
        // True means a job was taken, and there may be more, so the loader looks again without
        // resting.
        if (load_step(&listings))
            continue;
        // Every hand-over of work (a preload, a prefetch, a rebuild of the background
        // jobs) wakes the loaders, so a resting loader sleeps until then.
        listings.reset();
        if (!wait_for_work(stop, seen))
            break;
    }
}

// Sets a mark, not the priority of a thread: is_idle stays false while the thread that has the key
// in hand still loads it. A key no longer in flight, or one the main thread loads, is left alone.
void GroupResourceManager::raise_loading_priority(const std::string& key)
{
    std::shared_lock loading(m_loading_lock);
    auto it = m_loading.find(key);
    if (it == m_loading.end() || it->second == m_main_thread)
        return;
    std::unique_lock states(m_states_lock);
    m_thread_states[it->second].preload = true;
}

// True when a job was taken (done, or dropped as done elsewhere); false when none waits.
bool GroupResourceManager::load_step(std::optional<paklib::DiskListingScope>* listings)
{
    const auto me = std::this_thread::get_id();
    {
        // Wipes the marks of the previous job. After a load that threw this is what clears the
        // preload mark, since get_or_load clears it only on success.
        std::unique_lock lock(m_states_lock);
        auto& s = m_thread_states[me];
        s.busy = false;
        s.preload = false;
    }
    ResourceDesc job;
    bool preload = false;
    {
        ProfileScope scope("load_step.find_job");
        // The queues are tried in a fixed order: preload, then prefetch, then background. A lower
        // one is reached only when those above it are empty.
        std::unique_lock lock(m_preload_lock);
        if (!m_preload_jobs.empty()) {
            job = std::move(m_preload_jobs.front());
            m_preload_jobs.pop_front();
            preload = true;
            // Set before m_preload_lock is released; is_idle would otherwise find the queue empty
            // and no one at work on the job just taken.
            std::unique_lock states(m_states_lock);
            auto& s = m_thread_states[me];
            s.busy = s.preload = true;
        }
        if (preload) {
            lock.unlock();
            // Counted even if the job is dropped below as already done, because its weight is in
            // the total.
            m_progress_done += weight(job.key);
        }
    }
    bool prefetched = false;
    if (!preload) {
        std::unique_lock lock(m_prefetch_lock);
        if (!m_prefetch_jobs.empty()) {
            job = std::move(m_prefetch_jobs.front());
            m_prefetch_jobs.pop_front();
            prefetched = true;
            std::unique_lock states(m_states_lock);
            m_thread_states[me].busy = true;
        }
    }
    if (!preload && !prefetched) {
        std::unique_lock lock(m_background_lock);
        // The only way to return false: all three queues were empty when looked at.
        if (m_background_jobs.empty())
            return false;
        job = std::move(m_background_jobs.front());
        m_background_jobs.pop_front();
        std::unique_lock states(m_states_lock);
        m_thread_states[me].busy = true;
    }
    // A job another thread has done or is doing is dropped, and the loader goes on to
    // the next at once rather than resting as if there were no work.
    if (is_loaded(job.key)) {
        std::unique_lock states(m_states_lock);
        m_thread_states[me].preload = false;
        return true;
    }
    if (is_loading(job.key)) {
        // The thread that really loads the key must be marked before this one clears its own mark,
        // or is_idle could see neither.
        if (preload)
            raise_loading_priority(job.key);
        std::unique_lock states(m_states_lock);
        m_thread_states[me].preload = false;
        return true;
    }
    ProfileScope scope("load_step.do_job");
    if (listings && !*listings)
        listings->emplace();
    try {
        // get_or_load has withdrawn its claim by the time an exception arrives here, so the loader
        // can simply go on.
        get_or_load(job);
    } catch (...) {
        // An unknown type: nothing is cached; the job is dropped.
    }
    return true;
}

// ---- Memory and reports ------------------------------------------------------------------

MemoryTotals GroupResourceManager::total_memory() const
{
    MemoryTotals totals;
    std::shared_lock lock(m_loaded_lock);
    for (auto& [key, r] : m_loaded) {
        const std::int64_t size = r->memory_size();
        totals.total += size;
        // In use means held beyond the map's own reference or with shared data, the same test by
        // which take_unheld leaves a resource in place.
        if (r->is_data_shared() || r.use_count() > 1)
            totals.in_use += size;
    }
    return totals;
}

std::size_t GroupResourceManager::loaded_count() const
{
    std::shared_lock lock(m_loaded_lock);
    return m_loaded.size();
}

// Each request kind has its own limit, and its resources go only while the total is above it. The
// limits rise from 200 MiB through 450 and 500 to 600, so at 480 MiB kinds 0 and 1 are open to
// trimming and kinds 2 and 3 are not.
void GroupResourceManager::clean_memory()
{
    MemoryTotals totals = total_memory();
    if (totals.total == totals.in_use || totals.total <= m_thresholds[0])
        return;
    std::vector<std::string> lists[4];
    {
        ProfileScope scope("grm_ruler_func.prepare_clean");
        std::multimap<std::int32_t, GroupPtr> requests;
        {
            std::shared_lock lock(m_requests_lock);
            requests = m_requests;
        }
        std::set<std::string> seen;
        for (auto& [kind, group] : requests)
            for (const ResourceDesc& desc : group->resources()) {
                // Requests come in order of kind, so a key named by several groups is listed under
                // the lowest kind that does not exclude it.
                if (group->is_excluded(desc.key) || !seen.insert(desc.key).second)
                    continue;
                // The mask keeps the index within the four limits and lists.
                if (totals.total > m_thresholds[kind & 3] && is_loaded(desc.key))
                    lists[kind & 3].push_back(desc.key);
            }
    }
    ProfileScope scope("clean_memory");
    for (int i = 0; i < 4; ++i) {
        if (totals.total <= m_thresholds[i])
            continue;
        for (const std::string& key : lists[i]) {
            // The totals are those of the start, less what was dropped here. A resource taken into
            // use since then is still spared, as take_unheld looks at it again.
            if (totals.total < m_thresholds[i] || totals.total == totals.in_use)
                break;
            ResourcePtr dropped; // destroyed outside the lock
            // Declared after the pointer and so destroyed before it: the lock is gone when the
            // resource is.
            std::unique_lock lock(m_loaded_lock);
            dropped = take_unheld(m_loaded, key);
            if (dropped)
                totals.total -= dropped->memory_size();
        }
        if (totals.total == totals.in_use)
            break;
    }
}

void GroupResourceManager::check_and_reload()
{
    ProfileScope scope("GroupResourceManager::check_and_reload");
    std::map<std::string, ResourcePtr> copy;
    {
        std::unique_lock lock(m_loaded_lock);
        for (auto it = m_loaded.begin(); it != m_loaded.end();)
            it = it->second->is_empty() ? m_loaded.erase(it) : std::next(it);
        // The copy keeps the resources alive, so check_file can run without m_loaded_lock and may
        // load others. While it exists nothing can be trimmed, since each use count is above 1.
        copy = m_loaded;
    }
    for (auto& [key, r] : copy) {
        // What check_file asks for is recorded as nested in this resource, as during its first
        // load.
        set_current_group(key);
        r->check_file();
    }
    // Leaves the thread with no current group instead of the one it had, so call this outside any
    // load.
    set_current_group("");
}

void GroupResourceManager::report_statistics()
{
    for (auto& [name, group] : m_groups) {
        // This group repeats what the others list.
        if (name == on_demand_group_name)
            continue;
        default_info_channel.entry() << name << std::endl;
        for (const ResourceDesc& desc : group->resources()) {
            ResourcePtr r;
            {
                std::shared_lock lock(m_loaded_lock);
                auto it = m_loaded.find(desc.key);
                if (it != m_loaded.end())
                    r = it->second;
            }
            // An empty resource is left out, but one that is not loaded is listed, without its
            // memory.
            if (r && r->is_empty())
                continue;
            std::int64_t load_time = recorded_load_time(desc.key);
            auto entry = default_info_channel.entry();
            entry << "  " << desc.type << ": " << desc.file << ", delay:" << group->delay(desc.key)
                  << ", load_time: " << (load_time == 0 ? 1 : load_time);
            if (r && r->memory_size() != 0)
                entry << ", mem: " << r->memory_size();
            entry << std::endl;
        }
    }
}

// Threads first, then the state they use. The groups are cleared here, so save_cache has to run
// earlier or it writes a file without them.
void GroupResourceManager::stop()
{
    while (!m_group_stack.empty())
        pop_group();
    // All are asked before any is joined, so they wind down side by side. The request also wakes
    // those asleep in their waits.
    for (auto& t : m_threads)
        t.request_stop();
    {
        // After the stop is asked: a loader ends with the load it holds.
        std::unique_lock lock(m_prefetch_lock);
        m_prefetch_jobs.clear();
    }
    // A loader may still be inside a load that reads the groups and the map, so nothing below may
    // be cleared before this.
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
    m_active_group.reset();
    m_on_demand_group.reset();
    m_groups.clear();
    {
        std::unique_lock lock(m_requests_lock);
        m_requests.clear();
    }
    std::map<std::string, ResourcePtr> loaded;
    {
        std::unique_lock lock(m_loaded_lock);
        // Swapped out under the lock and destroyed when the function returns, with the lock long
        // released.
        loaded.swap(m_loaded);
    }
    std::map<std::string, std::int64_t> by_class;
    for (auto& [key, r] : loaded) {
        // The reference lets typeid see the actual class of the resource and not just the base.
        const Resource& res = *r;
        by_class[class_name(typeid(res))] += r->memory_size();
        // Nested resources are normally held by the one that loaded them, so a second reference to
        // them is no sign of a leak.
        if (is_nested(key) || r->is_empty())
            continue;
        // Shared data is reported first, then a use count above 1. With the map swapped out, 1 is
        // the reference held here, and anything more belongs to someone who has not let go.
        if (r->is_data_shared())
            default_error_channel.open_entry("resources")
                << r->path() << " data still using, size: " << r->memory_size() << std::endl;
        else if (r.use_count() > 1)
            default_error_channel.open_entry("resources") << r->path() << " ref counter: " << r.use_count()
                                                          << ", size: " << r->memory_size() << std::endl;
    }
    if (!loaded.empty())
        for (auto& [name, bytes] : by_class)
            default_info_channel.entry() << name << ":" << bytes << std::endl;
}

} // namespace korvo::resources
