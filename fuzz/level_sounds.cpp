// A level's ambient sounds file: whatever it holds, reading it ends without a fault,
// and the list it yields plays, pauses and stops on a clock of its own without a sound
// layer.
#include <cmath>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/xml_seeds.h"
#include "game/level/view/ambient_sounds.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    // Entries repeat one element name here and are numbered in the next seed, so inputs start from
    // both spellings.
    seeds.add("document_form", "<root><sounds><sound fname=\"river\" looped=\"true\"/>"
                               "<sound fname=\"bird\" looped=\"false\" time_interval=\"10;20\" start_time=\"1;2\"/>"
                               "</sounds></root>");
    seeds.add("flat_form", "<root><sounds><sound0 fname=\"a\" looped=\"1\"/>"
                           "<sound1 fname=\"b\" looped=\"0\" time_interval=\"3;4\"/></sounds></root>");
    // Covers a looped flag that is neither 0 nor 1, a pair holding nan and a negative number, a
    // lone huge number where a pair belongs, and a sound with no fname.
    seeds.add("bad_pairs", "<root><sounds><sound fname=\"x\" looped=\"2\" time_interval=\"nan;-5\" "
                           "start_time=\"1e40\"/><sound looped=\"true\"/></sounds></root>");
    korvo::fuzz::add_xml_seeds(seeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "sounds.xml").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const auto sounds = game::level::read_level_sounds_file(path, true);

    float now = 0;
    game::level::AmbientSounds::Services services;
    // The lambda captures now by reference, so adding to it in the loop is what moves this clock.
    services.clock = [&] { return now; };
    services.play = [](const std::string&, bool) { return 1u; };
    services.stop = [](std::uint32_t) {};
    services.is_playing = [](std::uint32_t) { return true; };
    services.random01 = [] { return 0.5f; };
    game::level::AmbientSounds ambient(services);
    ambient.set_sounds(sounds);
    for (int frame = 0; frame < 8; ++frame) {
        now += 30.0f;
        // Frame 4, when now is 150, passes false between frames that pass true, so the flag
        // changes both ways within one run.
        ambient.update(frame != 4);
    }
    return 0;
}
