#pragma once
// The Theora playback kit's manager: it makes and destroys clips and runs the worker
// threads that decode them. The first manager made registers itself as the
// process-wide one until it is destroyed.
//
//   auto manager = platform::theora::TheoraVideoManager::shared_instance(1);
//   TheoraVideoClip* clip = manager->create_video_clip(std::move(source), output_bgrx, 0, false);
//   ... clip->update(dt); if (auto* f = clip->next_frame()) { copy f->buffer(); clip->pop_frame(); }
//   manager->destroy_video_clip(clip);
//
// Destroying the manager stops and joins its workers, then destroys its clips.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::theora {

class TheoraDataSource;
class TheoraVideoClip;

class TheoraVideoManager {
public:
    static constexpr int default_precache = 16;
    // Pictures larger than this on a side are refused.
    static constexpr int max_side = 4096;

    explicit TheoraVideoManager(int worker_threads = 1);
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // The registered manager, or null.
    static TheoraVideoManager* instance();
    // The manager the video images share: the one made here while it lives, else the
    // registered manager (used, not owned), else a new one with that many workers,
    // which registers itself. The last owner to let go of a manager made here shuts
    // it down.
    static std::shared_ptr<TheoraVideoManager> shared_instance(int worker_threads = 1);

    // A clip over the source, or null (logged) when the source holds no Theora stream
    // the kit can play. precache 0 takes the default; the row stride is always width × 4
    // (a power-of-two stride is not offered).
    TheoraVideoClip* create_video_clip(std::unique_ptr<TheoraDataSource> source, int output_mode, int precache = 0,
                                       bool power_of_two_stride = false);
    // Waits until no worker decodes the clip, then destroys it.
    void destroy_video_clip(TheoraVideoClip* clip);
    std::size_t clip_count();

    // Wakes the workers (a frame was released or a request made). Never called while
    // holding a clip's lock: the workers take the manager's lock before a clip's.
    void wake();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<TheoraVideoClip>> m_clips;
    std::vector<TheoraVideoClip*> m_busy; // clips a worker is decoding now
    std::vector<std::thread> m_workers;
    std::size_t m_next = 0; // round-robin position
    uint64_t m_wakes = 0;   // raised by every wake, so none is lost between a scan and a wait
    bool m_stop = false;
};

} // namespace platform::theora
