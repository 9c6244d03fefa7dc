// Ogg Theora clips through the playback kit: a clip the kit accepts is decoded on the
// worker to its end (frames keep their size and filler byte), seeks and restarts, and
// is destroyed while the worker may still hold it.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "fuzz/support/fuzz_support.h"
#include "platform/theora/theora_data_source.h"
#include "platform/theora/theora_video_clip.h"
#include "platform/theora/theora_video_manager.h"
#include "video_clip_writer.h"

namespace {

using namespace platform::theora;

TheoraVideoManager& manager()
{
    static TheoraVideoManager kit(1);
    return kit;
}

// Waits for the worker; a clip that never gets a frame nor ends is a hang.
bool wait_for_frame(TheoraVideoClip& clip)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (clip.ready_frame_count() == 0 && !clip.done()) {
        korvo::fuzz::check(std::chrono::steady_clock::now() < end, "the worker neither decodes nor ends");
        std::this_thread::yield();
    }
    return clip.ready_frame_count() > 0;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("demo.ogv", video_clip::theora_bytes(video_clip::demo_frames(32, 24, 8), 25));
    seeds.add("odd.ogv", video_clip::theora_bytes(video_clip::demo_frames(17, 9, 3), 10));
    seeds.add("not-ogg", "OggS");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    auto source = std::make_unique<TheoraMemoryDataSource>(std::vector<uint8_t>(data, data + size), "input");
    TheoraVideoClip* clip = manager().create_video_clip(std::move(source), output_bgrx, 3, false);
    if (!clip)
        return 0;
    korvo::fuzz::check(clip->width() > 0 && clip->width() <= TheoraVideoManager::max_side &&
                           clip->height() > 0 && clip->height() <= TheoraVideoManager::max_side,
                       "a clip of a size the kit refuses");
    const std::size_t bytes = std::size_t(clip->width()) * clip->height() * 4;
    for (int frames = 0; frames < 64 && wait_for_frame(*clip); ++frames) {
        clip->update(1.0);
        TheoraVideoFrame* frame = clip->next_frame();
        if (!frame)
            continue;
        // The filler byte: last in the blue-green-red layout, first in the other.
        const std::size_t filler = clip->output_mode() == output_bgrx ? 3 : 0;
        for (std::size_t i = filler; i < bytes; i += 4)
            korvo::fuzz::check(frame->buffer()[i] == 255, "a frame's filler byte is not 255");
        clip->pop_frame();
        if (frames == 2)
            clip->set_output_mode(output_xrgb);
    }
    clip->seek(0.1);
    clip->set_auto_restart(true);
    wait_for_frame(*clip);
    manager().destroy_video_clip(clip);
    return 0;
}
