// IVF clips with VP8 frames: an image opens the clip or refuses it with its error, then
// plays it forward, back and looping; the picture keeps the clip's size and updates end.
#include <fstream>
#include <stdexcept>
#include <string>

#include "framework/vp8_video_image.h"
#include "fuzz/support/fuzz_support.h"
#include "video_clip_writer.h"

namespace {

// Writes the input to a scratch file and opens it four times, in two play modes, each with and
// without alpha only, stepping every clip that opens through a fixed list of times. A new video
// object serves each combination, so no playback state carries over. The seeds are encoded from
// one set of demo frames.
void play(fw::VP8VideoImage& video)
{
    // The times go backwards (0.5 to 0.3), below zero and far ahead, so seeking is tried as well
    // as steady play.
    static const float times[] = {0.f, 0.04f, 0.5f, 0.3f, 2.f, 2.5f, -1.f, 0.1f, 9.f};
    for (float t : times) {
        video.set_time(t);
        // VP8 stores each dimension in 14 bits, so 16383 is the largest.
        korvo::fuzz::check(video.GetWidth() <= 16383 && video.GetHeight() <= 16383, "an image beyond VP8's sizes");
    }
    video.refresh();
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    using namespace video_clip;
    const auto frames = demo_frames(24, 16, 6);
    std::vector<I420> colour, alpha;
    for (const Frame& f : frames) {
        colour.push_back(colour_of(f));
        alpha.push_back(alpha_of(f));
    }
    IvfHeader h;
    h.width = 24;
    h.height = 16;
    h.rate = 50;
    h.frame_count = 6;
    seeds.add("colour.ivf", ivf_bytes(h, encode_vp8(colour, 25)));
    seeds.add("alpha.ivf", ivf_bytes(h, encode_vp8(alpha, 25)));
    auto stamped = encode_vp8(colour, 25);
    // Stamps become 0, 40, up to 200, while the header's frame count of 0 disagrees with the six
    // frames that follow.
    for (std::size_t i = 0; i < stamped.size(); ++i)
        stamped[i].time_stamp = i * 40;
    h.rate = 1000;
    h.frame_count = 0;
    seeds.add("milliseconds-uncounted.ivf", ivf_bytes(h, stamped));
    seeds.add("header-only.ivf", ivf_bytes(h, {}));
    seeds.add("not-ivf", "RIFF....WAVE");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    korvo::fuzz::clear_scratch_dir();
    const std::string input = (korvo::fuzz::scratch_dir() / "input.ivf").string();
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // open reads them.
    std::ofstream(input, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    for (int mode : {fw::VideoImage::play_once, fw::VideoImage::play_looping}) {
        for (bool alpha_only : {false, true}) {
            fw::VP8VideoImage video;
            video.set_play_mode(mode);
            video.set_alpha_only(alpha_only);
            try {
                // Only std::runtime_error counts as a refusal; an exception of another kind leaves
                // the function and ends the run.
                video.open(input);
            } catch (const std::runtime_error&) {
                continue; // refused with its error: nothing more to play
            }
            play(video);
        }
    }
    return 0;
}
