// The demo recording file: what loads plays to its end without a fault, and what is
// saved again loads back to the same commands.
#include <string>
#include <vector>

#include "framework/demo.h"
#include "fuzz/support/fuzz_support.h"

namespace {

// Reads until no command is left, which uses the recording up: its read position has moved to the
// end when this returns.
std::vector<fw::DemoCommand> play_all(fw::DemoRecording& demo)
{
    std::vector<fw::DemoCommand> commands;
    while (auto c = demo.read())
        commands.push_back(*c);
    return commands;
}

} // namespace

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    // The recording fills values, markers, blobs and commands of several kinds, so that mutation
    // starts from a file with something in each part.
    fw::DemoRecording demo;
    demo.values["app/@dt"] = "0.0320000015";
    demo.markers.emplace_back("start", 3);
    demo.blobs["block"] = "bytes";
    fw::DemoCommand sync = fw::DemoCommand::make(fw::DemoCommand::display_sync);
    sync.display.width = 1024, sync.display.height = 768, sync.display.refresh_rate = 60;
    demo.write(0, sync);
    demo.write(0, fw::DemoCommand::key(fw::DemoCommand::frame_time, 32));
    demo.write(0, fw::DemoCommand::make(fw::DemoCommand::update_tick));
    demo.write_mouse(2, 100, 100, 1, true);
    demo.write_mouse(2, 110, 90, 1, false);
    demo.write(40, fw::DemoCommand::key(fw::DemoCommand::key_down, 13));
    // 0x0416 does not fit in one byte, and the wheel step after it is negative, so the seed holds
    // both a wide and a signed operand.
    demo.write(41, fw::DemoCommand::key(fw::DemoCommand::character, 0x0416));
    demo.write(41, fw::DemoCommand::key(fw::DemoCommand::wheel, -2));
    // The length given, 42, lies just past the last command's time, 41. The version string is the
    // one load_bytes is given below.
    seeds.add("recording.dmo", demo.to_bytes("1.0", 42));
    seeds.add("empty.dmo", fw::DemoRecording().to_bytes("1.0", 0));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korvo::fuzz::init_once();
    fw::DemoRecording first;
    std::string error;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!first.load_bytes(bytes, "1.0", error)) {
        korvo::fuzz::check(!error.empty(), "a refused demo file has no message");
        return 0;
    }
    // Saved before play_all runs, because playing changes the recording's state. The length passed
    // on is the one that was loaded.
    const std::string saved = first.to_bytes("1.0", first.length);
    const auto commands = play_all(first);

    fw::DemoRecording second;
    korvo::fuzz::check(second.load_bytes(saved, "1.0", error), "a saved demo file does not load back");
    // Both recordings are played from a newly loaded state to the end, so the lists must agree in
    // order and number as well as in content.
    korvo::fuzz::check(play_all(second) == commands, "a saved demo file plays other commands");
    korvo::fuzz::check(second.values == first.values && second.markers == first.markers,
                       "a saved demo file loads other values");
    return 0;
}
