// The ".snd" sound-cue file of scene animations: any bytes read into cues without fault;
// cues read from a whole file are written again, and that copy reads back the same.
#include <cstdint>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "k/io/stream.h"
#include "engine/a3d/scene.h"

namespace {

using korvo::engine::a3d::Animation;

// Feeds arbitrary bytes to the sound-cue reader and, when they read, checks that writing and
// reading again keeps the cues. cue_file makes the bytes for both the seeds and the second pass,
// and describe turns an animation into text so that two can be compared. The seeds give the fuzzer
// well-formed files to start from.
std::string cue_file(const Animation& animation)
{
    korvo::io::MemStream out;
    out.write_header();
    animation.write_sound_cues(out);
    return out.str();
}

std::string describe(const Animation& animation)
{
    // The loop flag comes first, then one line per cue in order. The second seed cue gives
    // "cue_1|0.500000|0.000000|10": looping, no fade-in.
    std::string out = animation.sound_loop() ? "loop\n" : "once\n";
    for (const auto& cue : animation.sound_cues())
        out += cue->name + "|" + std::to_string(cue->time) + "|" + std::to_string(cue->stop_time) + "|" +
               std::to_string(cue->loop) + std::to_string(cue->fade_in) + "\n";
    return out;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    Animation animation;
    animation.set_sound_loop(true);
    // Start times are 0, 0.5 and 1. The second cue loops; the third fades in and stops at 3, so
    // each field has a non-default value somewhere.
    for (int i = 0; i < 3; ++i) {
        auto cue = std::make_shared<Animation::SoundInfo>();
        cue->name = "cue_" + std::to_string(i);
        cue->time = float(i) * 0.5f;
        cue->loop = i == 1;
        cue->fade_in = i == 2;
        cue->stop_time = i == 2 ? 3.f : 0.f;
        animation.sound_cues().push_back(cue);
    }
    seeds.add("three.snd", cue_file(animation));
    // An old file: version 0, entries of a start time and a name.
    korvo::io::MemStream old;
    old.write_header();
    old.write_pod(std::int32_t(0));
    old.write_pod(std::int32_t(2));
    old.write_pod(2.f);
    old.write_string("door");
    old.write_pod(1.f);
    old.write_string("bell");
    old.write_byte(0);
    seeds.add("old.snd", old.str());
    seeds.add_tree(korvo::fuzz::sample_data_dir(), {".snd"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    korvo::io::MemStream in(bytes);
    in.read_header();
    Animation animation;
    animation.read_sound_cues(in);
    // Input that does not read is an ordinary result, not a finding. Past this point a failure is
    // the writer's or the reader's.
    if (in.fail())
        return 0;
    Animation again;
    korvo::io::MemStream copy(cue_file(animation));
    copy.read_header();
    again.read_sound_cues(copy);
    korvo::fuzz::check(!copy.fail(), "written cues do not read back");
    korvo::fuzz::check(describe(animation) == describe(again), "written cues read back different");
    return 0;
}
