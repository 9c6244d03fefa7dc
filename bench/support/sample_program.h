#pragma once
// Where the start-up benchmarks run a program: a folder of its own in the temporary
// folder that links the build's sample data (the pak, or the loose folder's files but
// for its property files, which are copied because the program writes them), with a
// per-user data folder beside it, headless video and sound, and the engine's global
// paths and settings reset between runs.
#include "data_access/config.h"
#include "data_access/user_paths.h"
#include "tests/support/sample_data_links.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace korvo::bench {

// The temporary folder of a benchmark that runs the build's sample program, one per build
// tree (named after the tree's sample data): benchmarks of two trees run at once on one
// machine neither read each other's files nor relink each other's folders.
inline std::filesystem::path sample_bench_folder(const std::string& bench, const std::filesystem::path& sample_root)
{
    char tree[9];
    std::snprintf(tree, sizeof tree, "%08x", unsigned(std::hash<std::string>{}(sample_root.string())));
    return std::filesystem::temp_directory_path() / (bench + "_" + tree);
}

// bench names the benchmark's temporary folder, program the program's folder in it.
inline std::filesystem::path sample_program_folder(const std::string& bench, const std::string& program,
                                                   const std::filesystem::path& sample_root, bool pak)
{
    namespace fs = std::filesystem;
    static const bool env = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }();
    (void)env;
    const fs::path base = sample_bench_folder(bench, sample_root);
    const fs::path dir = base / program;
    fs::create_directories(dir);
    fs::create_directories(base / "home");
    // Linked afresh when a folder left by another build tree points elsewhere, and left
    // as it is otherwise: a fresh process measured here makes this folder again, and a
    // folder changed just before a start-up is one no installed game starts in (its
    // listing is read anew for every name looked for in it, as a folder still changing).
    const auto link = [&](const char* name, bool folder) {
        std::error_code error;
        if (fs::is_symlink(dir / name, error) && fs::read_symlink(dir / name, error) == sample_root / name)
            return;
        fs::remove(dir / name);
        if (folder)
            fs::create_directory_symlink(sample_root / name, dir / name);
        else
            fs::create_symlink(sample_root / name, dir / name);
    };
    link("fsdata", true);
    if (pak) {
        link("main.pak", false);
    } else {
        korvo::test::link_sample_data(sample_root / "data", dir / "data");
    }
    setenv("XDG_DATA_HOME", (base / "home").c_str(), 1);
    return dir;
}

// The engine's global paths and both configurations, as a fresh process has them.
inline void reset_engine_globals()
{
    engine::reset_paths_for_test();
    engine::set_root_path("");
    engine::reset_paths_for_test();
    engine::app_config().clear();
    engine::user_config().clear();
}

// Runs one start-up untimed before a benchmark times its own: the first start-up of a
// process also loads the window's and the renderer's libraries, which every later one
// (the other side's, the reference's) finds loaded. `start` makes the program, starts
// it and lets it go; the current folder comes back to `here`.
inline bool start_once_untimed(benchmark::State& state, const std::filesystem::path& here,
                               const std::function<bool()>& start, const char* failure)
{
    const bool started = start();
    std::filesystem::current_path(here);
    if (!started)
        state.SkipWithError(failure);
    return started;
}

} // namespace korvo::bench
