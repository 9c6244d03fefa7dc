// Ten level screens in a row, each loaded to its first frame and left again, as a player
// goes from level to level: the process's resident memory and what the resource cache
// holds after the first level was left, against the same after the tenth: the sample
// campaign's six levels in turn, and one level ten times (what a play leaves behind
// whatever the level). A level that kept what it loaded would add its share with every
// level; the growth counter is the tenth's excess over the first, in percent.
#include "game/menu/menu_screens.h"
#include "level_screen_game.h"
#include "resources/group_resource_manager.h"
#include "sample_program.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const level_names[] = {"garden/images", "kitchen/keys", "study/titles",
                                   "garden/differences", "kitchen/pairs", "study/evening"};
constexpr int levels_in_a_row = 10;

std::filesystem::path g_root;

double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Memory {
    double resident = 0;
    double cached = 0;
    std::size_t entries = 0;
};

Memory memory_now(korvo::bench::SteppedGame& game)
{
    Memory m;
    m.resident = resident_mb();
    if (korvo::resources::GroupResourceManager* cache = game.group_resource_manager()) {
        m.cached = double(cache->total_memory().total) / (1024.0 * 1024.0);
        m.entries = cache->loaded_count();
    }
    return m;
}

void BM_TenLevelsInARow(benchmark::State& state)
{
    const bool one_level = state.range(0) != 0;
    Memory first, tenth;
    for (auto _ : state) {
        auto game = korvo::bench::start_level_game(g_root);
        if (!game) {
            state.SkipWithError("the game did not start");
            return;
        }
        for (int i = 0; i < levels_in_a_row; ++i) {
            const std::string name = level_names[one_level ? 0 : i % std::size(level_names)];
            int steps = 0;
            if (!korvo::bench::load_level_screen(*game, name, steps)) {
                state.SkipWithError(("the level's screen did not come up: " + name).c_str());
                return;
            }
            korvo::bench::leave_level_screen(*game, name);
            // The frames after a level, in which the cache's own thread tidies up.
            for (int frame = 0; frame < 20; ++frame)
                game->step();
            if (i == 0)
                first = memory_now(*game);
            if (i == levels_in_a_row - 1)
                tenth = memory_now(*game);
        }
        game.reset();
    }
    state.counters["resident_first_MB"] = first.resident;
    state.counters["resident_tenth_MB"] = tenth.resident;
    state.counters["cache_first_MB"] = first.cached;
    state.counters["cache_tenth_MB"] = tenth.cached;
    state.counters["growth_pct"] = first.resident > 0 ? 100.0 * (tenth.resident - first.resident) / first.resident : 0;
    std::cout << (one_level ? "one level ten times\n" : "the campaign's levels in turn\n")
              << "after the first level: resident " << first.resident << " MB, cache " << first.cached << " MB in "
              << first.entries << " resources\n"
              << "after the tenth level: resident " << tenth.resident << " MB, cache " << tenth.cached << " MB in "
              << tenth.entries << " resources" << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    g_root = korvo::bench::sample_program_folder("korvo_bench_level_memory", "program", SAMPLE_DATA_ROOT, false);
    korvo::game::menu::install_game_screens();
    benchmark::RegisterBenchmark("BM_TenLevelsInARow", BM_TenLevelsInARow)
        ->ArgName("same_level")
        ->Arg(0)
        ->Arg(1)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    korvo::bench::reset_engine_globals();
    return 0;
}
