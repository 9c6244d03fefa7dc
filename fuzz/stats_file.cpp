// The statistics file "saves/stats.dat" read as the game reads it at its start: whatever
// it holds, it is read or set aside whole (never left half in place), and what was read
// is saved, reads back and saves again to the very same bytes.
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/shell/stats_file.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;

std::string read_all(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A session of its own for each input: a damaged file keeps what was read before it.
struct Sessions {
    core::ProfilesList profiles;
    core::SingleSession first{profiles, (fuzz::scratch_dir() / "first").string()};
    core::SingleSession second{profiles, (fuzz::scratch_dir() / "second").string()};
};

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    Sessions sessions;
    const std::filesystem::path file = fuzz::scratch_dir() / "seed_stats.dat";
    game::shell::save_stats(sessions.first, file.string());
    seeds.add("empty statistics", read_all(file));
    io::MemStream header;
    header.write_header();
    seeds.add("only the header", header.str());
    seeds.add("no header", "\x00\x00\x01");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const std::filesystem::path folder = fuzz::scratch_dir() / "saves";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "stats.dat";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    Sessions sessions;
    if (!game::shell::load_stats(sessions.first, file.string())) {
        fuzz::check(!std::filesystem::exists(file), "a damaged statistics file stays in place");
        fuzz::check(read_all(folder / "stats.dat.bad") == std::string(reinterpret_cast<const char*>(data), size),
                    "the damaged statistics file is not kept aside as it was");
    }
    const std::filesystem::path again = folder / "stats_again.dat";
    fuzz::check(game::shell::save_stats(sessions.first, file.string()), "what was read cannot be saved");
    fuzz::check(game::shell::load_stats(sessions.second, file.string()), "the saved statistics do not read back");
    fuzz::check(game::shell::save_stats(sessions.second, again.string()), "what was read back cannot be saved");
    fuzz::check(read_all(file) == read_all(again), "the statistics read back save other bytes");
    return 0;
}
