// headless_player: plays every level of the sample campaign through the level logic,
// as a fresh player in a temporary per-user folder, then many generations of one level
// of each play mode. Exit status 0 when everything was completed, 1 when a level could
// not be completed (or the campaign did not open all its levels, or the tips of a play
// mode never showed anything, or the game logged a soft check), 2 for wrong arguments.
//
//   headless_player [--data DIR] [--seeds N] [--tip-restore-time S] [--keep-folder]
//
// DIR holds the built "data" folder (default: the build's own). A table of the runs goes
// to the standard output; soft checks the game logged are listed after it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign_run.h"
#include "k/log.h"
#include "k/log_file.h"
#include "platform/os/system.h"

namespace {

namespace fs = std::filesystem;
using namespace korvo::game::headless;

#ifndef HEADLESS_PLAYER_DATA_ROOT
#define HEADLESS_PLAYER_DATA_ROOT "."
#endif

int usage(const char* why)
{
    std::cerr << "headless_player: " << why << "\n"
              << "usage: headless_player [--data DIR] [--seeds N] [--tip-restore-time S] [--keep-folder]\n";
    return 2;
}

bool parse_number(const char* text, long min, long max, long& out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end || end == text || value < min || value > max)
        return false;
    out = value;
    return true;
}

// The soft checks of the log, each once, with how often it came.
std::map<std::string, int> soft_checks(const std::string& log_path)
{
    std::map<std::string, int> out;
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t at = line.find("EXPECT:");
        if (at != std::string::npos)
            ++out[line.substr(at)];
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    platform::keep_freed_memory();
    RunOptions options;
    options.data_root = HEADLESS_PLAYER_DATA_ROOT;
    bool keep_folder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long n = 0;
        if (arg == "--data" && i + 1 < argc) {
            options.data_root = argv[++i];
        } else if (arg == "--seeds" && i + 1 < argc) {
            if (!parse_number(argv[++i], 0, 1000000, n))
                return usage("--seeds takes a number from 0 to 1000000");
            options.seeds = static_cast<int>(n);
        } else if (arg == "--tip-restore-time" && i + 1 < argc) {
            if (!parse_number(argv[++i], 1, 100000, n))
                return usage("--tip-restore-time takes a number of seconds from 1");
            options.tip_restore_time = static_cast<float>(n);
        } else if (arg == "--keep-folder") {
            keep_folder = true;
        } else {
            return usage(("unknown argument " + arg).c_str());
        }
    }
    if (!fs::is_directory(fs::path(options.data_root) / "data"))
        return usage(("no data folder in " + options.data_root).c_str());

    // A fresh player: the per-user folder is a new temporary one.
    std::string pattern = (fs::temp_directory_path() / "headless_player.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::cerr << "headless_player: cannot make a temporary folder\n";
        return 1;
    }
    const fs::path user_folder = pattern;
    setenv("XDG_DATA_HOME", user_folder.string().c_str(), 1);
    const std::string log_path = (user_folder / "headless_player.log").string();
    korvo::main_log_stream()->buffer()->set_file(log_path, std::ios_base::out | std::ios_base::trunc);

    const fs::path old = fs::current_path();
    fs::current_path(options.data_root);
    int status = 0;
    {
        CampaignRunner runner(options);
        status = runner.run(std::cout) ? 0 : 1;
    }
    fs::current_path(old);

    korvo::main_log_stream()->flush();
    const std::map<std::string, int> checks = soft_checks(log_path);
    // A soft check is a fault the game went on past: the run does not pass with one.
    if (!checks.empty()) {
        std::cout << "\nsoft checks logged:\n";
        for (const auto& [text, count] : checks)
            std::cout << "  " << count << " x " << text << "\n";
        status = 1;
    }
    if (keep_folder) {
        std::cout << "\nthe player's folder and the log stay in " << user_folder.string() << "\n";
    } else {
        std::error_code ignored;
        fs::remove_all(user_folder, ignored);
    }
    std::cout << (status == 0 ? "\nall levels completed\n" : "\nFAILED\n");
    return status;
}
