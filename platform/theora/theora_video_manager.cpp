// The manager: clip creation and the worker threads.
#include "platform/theora/theora_video_manager.h"

#include "platform/os/log_sink.h"
#include "platform/theora/theora_data_source.h"
#include "platform/theora/theora_video_clip.h"

#include <algorithm>
#include <chrono>

namespace platform::theora {

namespace {
// Keeps the clips and shares their decoding among worker threads. A worker scans the clips under
// m_mutex, marks one as busy, decodes it with the mutex released and then reports back, so a clip
// is in the hands of one worker at a time. Changes raise m_wakes and signal m_changed, which both
// idle workers and destroy_video_clip() wait on. The registry below has its own mutex and tracks
// the process-wide manager.
std::mutex g_registry_mutex;
TheoraVideoManager* g_instance = nullptr;
// Weak, so the registry does not keep the shared manager alive.
std::weak_ptr<TheoraVideoManager> g_shared;
} // namespace

TheoraVideoManager::TheoraVideoManager(int worker_threads)
{
    {
        std::lock_guard lock(g_registry_mutex);
        if (!g_instance)
            g_instance = this;
    }
    // Zero or a negative count still gives one worker. The threads start in the body, when all
    // members are initialised.
    for (int i = 0; i < std::max(worker_threads, 1); ++i)
        m_workers.emplace_back([this] { work(); });
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // Workers use plain clip pointers while decoding, so they must be gone before the clips are.
    for (std::thread& t : m_workers)
        t.join();
    m_clips.clear();
    std::lock_guard lock(g_registry_mutex);
    if (g_instance == this)
        g_instance = nullptr;
}

TheoraVideoManager* TheoraVideoManager::instance()
{
    std::lock_guard lock(g_registry_mutex);
    return g_instance;
}

std::shared_ptr<TheoraVideoManager> TheoraVideoManager::shared_instance(int worker_threads)
{
    {
        std::lock_guard lock(g_registry_mutex);
        if (auto shared = g_shared.lock())
            return shared;
        // A manager someone else owns: used, not owned.
        if (g_instance)
            return std::shared_ptr<TheoraVideoManager>(g_instance, [](TheoraVideoManager*) {});
    }
    // Built with the registry unlocked, because the constructor takes the same non-recursive
    // mutex.
    auto made = std::make_shared<TheoraVideoManager>(worker_threads);
    std::lock_guard lock(g_registry_mutex);
    g_shared = made;
    return made;
}

TheoraVideoClip* TheoraVideoManager::create_video_clip(std::unique_ptr<TheoraDataSource> source, int output_mode,
                                                       int precache, bool)
{
    if (!source)
        return nullptr;
    if (output_mode != output_xrgb && output_mode != output_bgrx && output_mode != output_yuvx) {
        platform::log(LogLevel::error, "platform.theora", "\"%s\": output mode %d is not offered",
                      source->repr().c_str(), output_mode);
        return nullptr;
    }
    // Opening and scanning the source happens before m_mutex is taken, so other clips go on
    // decoding meanwhile.
    std::unique_ptr<TheoraVideoClip> clip(
        new TheoraVideoClip(this, std::move(source), output_mode, precache > 0 ? precache : default_precache));
    if (!clip->m_decoder)
        return nullptr;
    TheoraVideoClip* raw = clip.get();
    {
        std::lock_guard lock(m_mutex);
        m_clips.push_back(std::move(clip));
        ++m_wakes;
    }
    m_changed.notify_all();
    return raw;
}

void TheoraVideoManager::destroy_video_clip(TheoraVideoClip* clip)
{
    std::unique_ptr<TheoraVideoClip> doomed;
    {
        std::unique_lock lock(m_mutex);
        auto it = std::find_if(m_clips.begin(), m_clips.end(), [&](const auto& c) { return c.get() == clip; });
        if (it == m_clips.end())
            return;
        // Out of the list first, so no worker can choose the clip again; then the wait lets a
        // worker that already has it finish. The clip is destroyed after the lock is released. A
        // pointer not in the list is ignored.
        doomed = std::move(*it);
        m_clips.erase(it);
        m_changed.wait(lock, [&] { return std::find(m_busy.begin(), m_busy.end(), clip) == m_busy.end(); });
    }
}

std::size_t TheoraVideoManager::clip_count()
{
    std::lock_guard lock(m_mutex);
    return m_clips.size();
}

void TheoraVideoManager::wake()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_wakes;
    }
    m_changed.notify_all();
}

void TheoraVideoManager::work()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        // Noted before the scan, so a wake that arrives between scan and wait ends the wait at
        // once.
        const uint64_t seen = m_wakes;
        // The next clip that needs a frame and that no other worker holds.
        TheoraVideoClip* chosen = nullptr;
        for (std::size_t i = 0; i < m_clips.size() && !chosen; ++i) {
            // With three clips and m_next at 2 the order is 2, 0, 1; if clip 0 is chosen, the next
            // scan starts at 1, so no clip is favoured.
            TheoraVideoClip* c = m_clips[(m_next + i) % m_clips.size()].get();
            if (std::find(m_busy.begin(), m_busy.end(), c) == m_busy.end() && c->needs_work()) {
                chosen = c;
                m_next = (m_next + i + 1) % m_clips.size();
            }
        }
        if (!chosen) {
            // Clips wake the workers when a frame is freed or a request is made; the
            // time-out covers anything that changes without a notice.
            m_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_stop || m_wakes != seen; });
            continue;
        }
        m_busy.push_back(chosen);
        lock.unlock();
        chosen->decode_step();
        lock.lock();
        // Looked up again, since other workers may have changed the list while the mutex was
        // released.
        m_busy.erase(std::find(m_busy.begin(), m_busy.end(), chosen));
        ++m_wakes; // what the step changed may be work for another worker
        m_changed.notify_all();
    }
}

} // namespace platform::theora
