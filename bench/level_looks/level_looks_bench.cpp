// What preparing every look of a level ahead costs and saves. The level's screen is
// loaded as the game loads it (made from its data, its group loaded behind its loading
// screen, the desktop set up, up to its first frame), once preparing every look that
// its marked places and objects can show, and once preparing only each object's
// current look (the reference, the load as it was), in the same run. Then the frame in
// which every object of the level that has another look changes to it: with every look
// prepared that frame reads and warps no picture; the reference frame does both. A
// frame is within its budget under 1/60 s.
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_looks.h"
#include "game/level/game_screen.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"
#include "game/menu/menu_screens.h"
#include "game/scene/presentation_drawer.h"
#include "level_screen_game.h"
#include "sample_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace level = korvo::game::level;
namespace logic = korvo::game::logic;

using korvo::bench::SteppedGame;

fs::path g_root;

// Puts the default back whatever a benchmark chose.
struct EveryLook {
    explicit EveryLook(bool every) { level::set_prepare_every_look(every); }
    ~EveryLook() { level::set_prepare_every_look(true); }
};

void BM_LevelLoad(benchmark::State& state, const std::string& name, bool every_look)
{
    const EveryLook looks(every_look);
    std::size_t records = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = korvo::bench::start_level_game(g_root);
        state.ResumeTiming();
        if (!game || !korvo::bench::load_level_screen(*game, name, steps)) {
            state.SkipWithError("the level's screen did not come up");
            break;
        }
        state.PauseTiming();
        records = game->level_on_top()->desktop()->looks().precompute_table().size();
        korvo::bench::leave_level_screen(*game, name);
        game.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["frames"] = static_cast<double>(steps);
}

// Every object with more than one look is sent to a look it does not show now; the
// number of objects changed.
std::size_t change_looks(logic::Game& game)
{
    std::size_t changed = 0;
    for (const auto& obj : game.objs()) {
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        if (!material || material->states_num() < 2)
            continue;
        const korvo::StrDup now = material->presentation_curr_name();
        const logic::ObjData* kind = material->obj_data();
        for (unsigned i = 0; kind && i < material->states_num() && i < kind->states.size(); ++i)
            if (kind->states[i].presentation_name != now) {
                changed += material->set_state(i, false) ? 1 : 0;
                break;
            }
    }
    return changed;
}

void BM_StateChangeFrame(benchmark::State& state, const std::string& name, bool every_look)
{
    const EveryLook looks(every_look);
    std::size_t changed = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = korvo::bench::start_level_game(g_root);
        if (!game || !korvo::bench::load_level_screen(*game, name, steps)) {
            state.SkipWithError("the level's screen did not come up");
            break;
        }
        changed = change_looks(game->level_on_top()->desktop()->game());
        state.ResumeTiming();
        game->step();
        state.PauseTiming();
        korvo::bench::leave_level_screen(*game, name);
        game.reset();
        state.ResumeTiming();
    }
    state.counters["objs_changed"] = static_cast<double>(changed);
    state.counters["budget_ms"] = 1000.0 / 60.0;
}

} // namespace

int main(int argc, char** argv)
{
    g_root = korvo::bench::sample_program_folder("korvo_bench_level_looks", "program", SAMPLE_DATA_ROOT, false);
    korvo::game::menu::install_game_screens();
    {
        for (const char* name : korvo::bench::sample_scene_levels)
            for (const bool every : {true, false}) {
                const std::string suffix = std::string(name) + (every ? "/every_look" : "/current_look");
                benchmark::RegisterBenchmark(("BM_LevelLoad/" + suffix).c_str(), BM_LevelLoad, std::string(name),
                                             every)
                    ->Iterations(3)
                    ->MeasureProcessCPUTime()
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
                benchmark::RegisterBenchmark(("BM_StateChangeFrame/" + suffix).c_str(), BM_StateChangeFrame,
                                             std::string(name), every)
                    ->Iterations(3)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    korvo::bench::reset_engine_globals();
    return 0;
}
