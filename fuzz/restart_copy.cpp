// A level's restart copy as the game puts it back: whatever its "player_data.dat" and its
// "results.bin" hold, a copy is put back whole or not at all. Refused, the logged-in player,
// the player's files and the results are exactly as they were; put back, the player's data
// and the results are the copy's. An input is a 4-byte little-endian length, the player's
// data of that length, then the results.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/restart_copy.h"
#include "game/core/campaign/results.h"
#include "k/io/stream.h"

namespace {

using namespace korvo;
namespace core = game::core;
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so an absent file and an empty one
// compare equal.
std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Players are compared by the bytes they save, so a difference that save does not write goes
// unnoticed.
std::string state_of(const core::CampaignPlayer& player)
{
    io::MemStream out;
    player.save(out);
    return out.str();
}

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    fuzz::clear_scratch_dir();
    const fs::path player_folder = fuzz::scratch_dir() / "seed" / "player";
    fs::create_directories(player_folder);
    core::ResultsManager results((fuzz::scratch_dir() / "seed" / "results.bin").string(), 10);
    results.add(std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("1"), 100));
    core::CampaignPlayer player;
    player.set_carried_counters(3, 300);
    player.add_dialog_text("Anna");
    const core::RestartCopyPlaces places{player_folder.string(), (player_folder / "restart_for_1").string()};
    // Seeds come from a copy made by the game's own code; if none can be made, no seed is added.
    if (core::make_restart_copy(places, player, results)) {
        const std::string data = read_all(player_folder / "restart_for_1" / core::restart_player_data_file);
        const std::string stored = read_all(player_folder / "restart_for_1" / "results.bin");
        seeds.add("copy", fuzz::two_files_input(data, stored));
        seeds.add("copy without results", fuzz::two_files_input(data, ""));
        // Only the player's data is halved. The results stay whole, so the two parts of one copy
        // disagree about being intact.
        seeds.add("cut player data", fuzz::two_files_input(data.substr(0, data.size() / 2), stored));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    fuzz::clear_scratch_dir();
    const fuzz::TwoFiles files = fuzz::split_two_files(data, size);

    const fs::path saves = fuzz::scratch_dir() / "saves";
    const fs::path player_folder = saves / "player";
    const fs::path restart = player_folder / "restart_for_1";
    // The same file name with different text on each side shows later which of the two is in the
    // player's folder.
    fuzz::write_file(player_folder / "tasks.dat", "the player's own");
    fuzz::write_file(restart / "tasks.dat", "the copy's");
    fuzz::write_file(restart / core::restart_player_data_file, files.first);
    // Empty results write no file at all, so this input stands for a copy that has none.
    if (!files.second.empty())
        fuzz::write_file(restart / "results.bin", files.second);

    core::ResultsManager results((saves / "results.bin").string(), 10);
    results.add(std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("1"), 7));
    core::CampaignPlayer player;
    player.set_carried_counters(1, 2);
    // Both snapshots have to be taken before the copy is put back, since that call may change the
    // player and the results in place.
    const std::string player_before = state_of(player);
    const std::string results_before = read_all(results.path());

    const core::RestartCopyPlaces places{player_folder.string(), restart.string()};
    // A refusal must leave all three as they were: the player in memory, the results file and the
    // player's own tasks.dat. A copy that fails late, after one of them was replaced, is caught
    // here.
    if (!core::put_back_restart_copy(places, player, results)) {
        fuzz::check(state_of(player) == player_before, "a refused copy changed the player");
        fuzz::check(read_all(results.path()) == results_before, "a refused copy changed the results");
        fuzz::check(read_all(player_folder / "tasks.dat") == "the player's own", "a refused copy put a file back");
        return 0;
    }
    fuzz::check(read_all(player_folder / "tasks.dat") == "the copy's", "a copy put back left a file out");
    // Without results in the input nothing is asserted about the results file.
    if (!files.second.empty())
        fuzz::check(read_all(results.path()) == std::string(files.second), "the results are not the copy's");
    // The expected player is read from a fresh file holding the input's bytes, because the restart
    // folder should be gone by now. Both players then go through state_of, so the comparison does
    // not depend on the input being byte for byte what save would write.
    const fs::path check = saves / "check.dat";
    fuzz::write_file(check, files.first);
    core::CampaignPlayer copy;
    fuzz::check(core::read_player_data(check.string(), copy), "a copy put back whose data does not read");
    fuzz::check(state_of(player) == state_of(copy), "the player is not the copy's");
    fuzz::check(!fs::exists(restart), "a copy put back stays");
    return 0;
}
