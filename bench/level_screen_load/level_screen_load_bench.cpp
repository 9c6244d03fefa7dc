// A level's screen loaded as the game loads it: the screen made from its data, pushed,
// its group "game_screen_" + name loaded behind its loading screen, the desktop made
// with its Game, renderers, prepared drawers and lighting, up to the first frame drawn
// with the level on top. The references in the same run decode every image of the
// level's group (what the load itself decodes: the objects, the scene's layers, the
// HUD's and the effects' pictures), and, the figure kept from before, only the images
// that the level's objects show. The load's CPU time is the whole process's
// (the group loaders and the device's threads work beside the main thread).
//
// To profile the timed load alone, run it under perf with its events off and the
// control FIFOs named (bench/support/perf_control.h): only the loads are recorded.
//
//   mkfifo /tmp/ctl /tmp/ack
//   export KORVO_BENCH_PERF_CONTROL=/tmp/ctl KORVO_BENCH_PERF_ACK=/tmp/ack
//   taskset -c 13 perf record --control=fifo:/tmp/ctl,/tmp/ack -D -1 [--call-graph dwarf]
//     -- bench_level_screen_load --benchmark_filter=LevelScreenLoad/kitchen
//   perf report --sort dso,sym
#include "imaging/images/image_loader.h"
#include "imaging/images/memory_image.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"
#include "game/menu/menu_screens.h"
#include "game/scene/obj_shape.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "framework/resource_image.h"
#include "data_access/pak_interface.h"
#include "engine/sound.h"
#include "platform/audio/sound_buffer.h"
#include "resources/group_resource_manager.h"
#include "level_screen_game.h"
#include "perf_control.h"
#include "sample_program.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace core = korvo::game::core;

using korvo::bench::SteppedGame;

fs::path g_root;

std::unique_ptr<SteppedGame> start_game() { return korvo::bench::start_level_game(g_root); }

// The steps (frames) the last load took. While its loaders are busy the loading screen
// leaves them up to 10 ms of each step; once they are idle its bar runs out at the pace
// of the frames, so frames beyond the loaders' own time cost only a frame's work.
int g_load_steps = 0;

bool load_level_screen(SteppedGame& game, const std::string& name)
{
    return korvo::bench::load_level_screen(game, name, g_load_steps);
}

using korvo::bench::leave_level_screen;

std::set<std::string> shown_images(SteppedGame& game)
{
    std::set<std::string> files;
    if (level::GameScreen* shown = game.level_on_top())
        for (const auto& obj : shown->desktop()->game().objs())
            if (auto* material = dynamic_cast<korvo::game::logic::MaterialObj*>(obj.get()))
                if (const auto presentation = material->presentation_data_curr())
                    files.insert(scene::obj_image_path(*presentation));
    return files;
}

// Each load in a game started afresh (not timed), so that its images are decoded as at
// the level's first load in a session.
void BM_LevelScreenLoad(benchmark::State& state, const std::string& name)
{
    std::size_t objs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = start_game();
        state.ResumeTiming();
        korvo::bench::PerfControl::instance().enable();
        const bool loaded = game && load_level_screen(*game, name);
        korvo::bench::PerfControl::instance().disable();
        if (!loaded) {
            state.SkipWithError("the level's screen did not come up");
            break;
        }
        state.PauseTiming();
        objs = game->level_on_top()->desktop()->game().objs().size();
        leave_level_screen(*game, name);
        game.reset();
        state.ResumeTiming();
    }
    state.counters["objs"] = static_cast<double>(objs);
    state.counters["frames"] = static_cast<double>(g_load_steps);
}

// Decodes every one of the files in each iteration, as the loaders do (with the alpha image,
// where a file has one, the image taking the decoder's buffer as its bits), and reports how
// many decoded.
void decode_files(benchmark::State& state, const std::set<std::string>& files)
{
    std::size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        for (const std::string& file : files)
            if (auto bits = fw::load_image_file(file, true)) {
                fw::MemoryImage image;
                decoded += fw::set_image_bits(image, std::move(*bits), true) ? 1 : 0;
                benchmark::DoNotOptimize(image.GetWidth());
            }
    }
    state.counters["images"] = static_cast<double>(decoded);
    state.counters["files"] = static_cast<double>(files.size());
}

void BM_DecodeLevelObjectImages(benchmark::State& state, const std::string& name)
{
    auto game = start_game();
    if (!game || !load_level_screen(*game, name)) {
        state.SkipWithError("the level's screen did not come up");
        return;
    }
    const std::set<std::string> files = shown_images(*game);
    leave_level_screen(*game, name);
    game.reset();
    decode_files(state, files);
}

// The image files of the level's resource group, as its loaders find them.
std::set<std::string> group_images(SteppedGame& game, const std::string& name)
{
    std::set<std::string> files;
    korvo::resources::GroupResourceManager* grm = game.group_resource_manager();
    const auto group = grm ? grm->existing_group(shell::GameScreenData::resource_group_prefix + name) : nullptr;
    if (group)
        for (const korvo::resources::ResourceDesc& desc : group->resources())
            if (desc.type == fw::image_type())
                files.insert(desc.file);
    return files;
}

// Every image of the level's group decoded (with its alpha image, where it has one),
// and nothing else: the honest floor of the load's image work.
void BM_DecodeLevelGroupImages(benchmark::State& state, const std::string& name)
{
    auto game = start_game();
    if (!game || !load_level_screen(*game, name)) {
        state.SkipWithError("the level's screen did not come up");
        return;
    }
    const std::set<std::string> files = group_images(*game, name);
    leave_level_screen(*game, name);
    game.reset();
    if (files.empty()) {
        state.SkipWithError("the level's group lists no images");
        return;
    }
    decode_files(state, files);
}

// The sound files of the level's group, decoded as the sound manager decodes them at the
// group's load (the file as named, else with ".ogg", else with ".wav"): the share of the
// load that its sounds take.
void BM_DecodeLevelGroupSounds(benchmark::State& state, const std::string& name)
{
    auto game = start_game();
    if (!game || !load_level_screen(*game, name)) {
        state.SkipWithError("the level's screen did not come up");
        return;
    }
    std::vector<std::string> files;
    korvo::resources::GroupResourceManager* grm = game->group_resource_manager();
    if (const auto group = grm ? grm->existing_group(shell::GameScreenData::resource_group_prefix + name) : nullptr)
        for (const korvo::resources::ResourceDesc& desc : group->resources())
            if (desc.type == korvo::engine::sound_type())
                for (const char* ext : {"", ".ogg", ".wav"}) {
                    std::string bytes;
                    if (paklib::p_read_file(desc.file + ext, bytes)) {
                        files.push_back(std::move(bytes));
                        break;
                    }
                }
    leave_level_screen(*game, name);
    game.reset();
    if (files.empty()) {
        state.SkipWithError("the level's group lists no sounds");
        return;
    }
    std::size_t decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        for (const std::string& bytes : files)
            decoded += platform::audio::decode_sound(bytes.data(), bytes.size(), "sound") ? 1 : 0;
    }
    state.counters["sounds"] = static_cast<double>(decoded);
}

// What one frame of the game costs with nothing loading: the share of a load's time
// that its frames take.
void BM_IdleFrame(benchmark::State& state)
{
    auto game = start_game();
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state)
        game->step();
}

} // namespace

int main(int argc, char** argv)
{
    g_root = korvo::bench::sample_program_folder("korvo_bench_level_screen_load", "program", SAMPLE_DATA_ROOT, false);
    korvo::game::menu::install_game_screens();
    {
        for (const char* name : korvo::bench::sample_scene_levels) {
            benchmark::RegisterBenchmark((std::string("BM_LevelScreenLoad/") + name).c_str(), BM_LevelScreenLoad,
                                         std::string(name))
                ->Iterations(3)
                ->MeasureProcessCPUTime()
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("BM_DecodeLevelGroupImages/") + name).c_str(),
                                         BM_DecodeLevelGroupImages, std::string(name))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("BM_DecodeLevelObjectImages/") + name).c_str(),
                                         BM_DecodeLevelObjectImages, std::string(name))
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("BM_DecodeLevelGroupSounds/") + name).c_str(),
                                         BM_DecodeLevelGroupSounds, std::string(name))
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark("BM_IdleFrame", BM_IdleFrame)->MeasureProcessCPUTime()->UseRealTime()->Unit(
            benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    korvo::bench::reset_engine_globals();
    return 0;
}
