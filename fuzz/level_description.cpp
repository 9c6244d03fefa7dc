// Level descriptions: a level whose description is the input is made and played for a
// few frames (damaged descriptions fail the load, never the program), then saved and
// restored.
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_level.h"
#include "k/exception.h"
#include "k/io/stream.h"

void fuzz_seeds(korvo::fuzz::Seeds& seeds)
{
    seeds.add("fuzz.xml", korvo::fuzz::fuzz_level_description());
    seeds.add_tree(korvo::fuzz::fixtures_dir() / "levels", {".xml"});
    seeds.add_tree(korvo::fuzz::sample_data_dir() / "Logic" / "levels", {".xml"});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korvo;
    fuzz::init_once();
    fuzz::FuzzLevelCreator creator;
    const std::string description = fuzz::make_fuzz_level(creator);
    std::ofstream(description, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    game::logic::Game game;
    try {
        game.create(creator);
        if (!game.created())
            return 0;
        fuzz::play_a_little(game, creator);
        io::MemStream record;
        game.save(record);
        fuzz::FuzzLevelCreator other;
        fuzz::make_fuzz_level(other);
        io::MemStream in(record.str());
        game::logic::Game restored;
        restored.create(other, &in);
    } catch (const std::exception&) {
        // A description the level cannot be made of is reported by throwing.
    }
    return 0;
}
