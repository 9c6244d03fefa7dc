// The level-marking tool's readable source: a source that reads becomes marking-file
// bytes, and those read back as a whole marking.
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/logic/level/level_marking_data.h"
#include "k/io/stream.h"
#include "marking_source.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add_tree(korvo::fuzz::source_dir() / "data-src" / "levels", {".xml"});
    seeds.add_tree(korvo::fuzz::sample_data_dir().parent_path() / "data-work", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::string path = (fuzz::scratch_dir() / "marking.xml").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    game::logic::LevelMarkingData marking;
    std::string error;
    // A source the reader refuses is a normal end of the run; just the accepted ones have to
    // survive the way to bytes and back.
    if (!tools::read_marking_source(path, marking, error))
        return 0;
    const std::string bytes = tools::marking_file_bytes(marking);
    io::MemStream in(bytes);
    // The header comes off first because load_user_marking continues from the stream's current
    // position.
    in.read_header();
    game::logic::LevelMarkingData back;
    back.load_user_marking(in);
    // The verdict rests on the stream's fail state after the load; back is not compared with
    // marking.
    fuzz::check(!in.fail(), "the marking made of a source does not read back");
    return 0;
}
