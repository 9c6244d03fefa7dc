// The sound tool's note lists: a list that parses renders to as many frames as it says,
// every sample a number in -1..1; short ones also encode to Ogg Vorbis.
#include <cmath>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "sound_synth.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add_tree(korvo::fuzz::source_dir() / "data-src" / "sounds", {".txt"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    sound_synth::Source source;
    std::string error;
    if (!sound_synth::parse_source(std::string(reinterpret_cast<const char*>(data), size), source, error)) {
        korvo::fuzz::check(!error.empty(), "a note list is refused without a reason");
        return 0;
    }
    double length = source.length;
    double work = 0;
    for (const sound_synth::Note& note : source.notes) {
        if (source.length <= 0)
            length = std::max(length, note.start + note.duration);
        work += note.duration * source.rate;
    }
    // A minute of many notes is a valid source but too slow to render per input.
    if (work > 4e6)
        return 0;
    const std::vector<float> samples = sound_synth::render(source);
    const double frames = std::ceil(std::min(length, 60.0) * source.rate);
    korvo::fuzz::check(samples.size() == std::size_t(frames) * std::size_t(source.channels),
                       "the samples are not the length the list gives");
    for (float s : samples)
        korvo::fuzz::check(std::isfinite(s) && s >= -1.f && s <= 1.f, "a sample is not a number in -1..1");
    if (samples.size() <= 4096)
        sound_synth::encode_vorbis(samples, source.channels, source.rate, source.quality);
    return 0;
}
