// The game's start-up, frames and memory against references measured in the same run:
//   - start-up to the first frame of the first level (the logo clicked away, the first
//     player's name typed, Play, the frames spent reading the opening comics left out),
//     from "main.pak" and from the loose data folder, against
//     the showcase's start-up to its first frame plus decoding the level's images (the
//     objects, the study scene's layers and the HUD's panel); each side starts once
//     untimed first, so that the first side does not also carry the process's first
//     loading of the window's and renderer's libraries;
//   - the 99th percentile of a level's frames against that of the main menu's frames,
//     the screen of the game with the least on it, and the showcase screen's;
//   - the resident memory over the whole campaign played through the window;
//   - the peak and resident memory of a fresh process of this program that starts the
//     game up to the main menu, or to the first level, against the image files its images
//     cache holds there, decoded, and against a program that holds those images decoded
//     and draws them through the same GL; the bytes the cache counts stay beside them,
//     and the parts of the game's memory the reference has little of: the freed memory
//     its heap keeps, its own program file's pages and the archive's.
#include "scripted_player.h"
#include "showcase_app.h"

#include "game/level/game_desktop.h"
#include "game/level/game_screen.h"
#include "game/logic/game/game.h"
#include "game/menu/menu_screens.h"
#include "game/menu/player_screens.h"
#include "game/flow/level_complete_screen.h"
#include "framework/d3d_interface.h"
#include "k/g/d3d/device.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/image_loader.h"
#include "resources/group_resource_manager.h"
#include "platform/d3d9/backend.h"
#include "platform/window/keys.h"
#include "benchmark_main.h"
#include "fresh_process.h"
#include "held_images.h"
#include "sample_program.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>


namespace {

namespace fs = std::filesystem;
namespace gui = korvo::game::gui;
namespace flow = korvo::game::flow;
using korvo::test::ScriptedGame;
using namespace korvo::bench;

// The packed program holds the pak alone (a data folder an earlier run left goes).
fs::path game_folder(bool pak)
{
    const fs::path folder =
        korvo::bench::sample_program_folder("korvo_bench_game_run", pak ? "pak" : "loose", SAMPLE_DATA_ROOT, pak);
    if (pak)
        fs::remove_all(folder / "data");
    return folder;
}

double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// From Init to the first frame drawn with the first level's screen and its objects on
// the stack (the comics read on the way; the level's opening story may stand over it).
// reading, when given, is told whether each step of the way is one of reading. Without
// read_frame the frame is only waited for, not read back: a read gives the back buffer a
// copy in memory, which the memory measures would count as the game's.
std::unique_ptr<ScriptedGame> start_to_level(const fs::path& folder, const std::function<void(bool)>& reading = {},
                                             bool read_frame = true)
{
    korvo::bench::reset_engine_globals();
    korvo::game::menu::install_game_screens();
    korvo::game::menu::MainMenuScreen::reset_debug_start_for_tests();
    auto app = std::make_unique<ScriptedGame>(folder.string());
    if (!app->Init() || !to_menu(*app))
        return nullptr;
    app->input.key(platform::os::vk::enter);
    if (!step_reading(*app, [&] { return level_in_stack(*app) != nullptr; }, 4000, reading))
        return nullptr;
    if (read_frame) {
        if (!app->frame())
            return nullptr;
    } else {
        const auto drawn = app->draw_count();
        for (int i = 0; i < 50 && app->draw_count() == drawn; ++i)
            app->step();
        if (app->draw_count() == drawn)
            return nullptr;
    }
    return app;
}

// On to the level's screen on top, its opening story read.
std::unique_ptr<ScriptedGame> start_to_level_on_top(const fs::path& folder)
{
    auto app = start_to_level(folder, {}, false);
    if (app && !step_reading(*app, [&] { return level_on_top(*app) != nullptr; }, 4000))
        return nullptr;
    return app;
}

// A fresh per-user folder, so that every start-up names its first player.
void forget_players()
{
    const fs::path home = korvo::bench::sample_bench_folder("korvo_bench_game_run", SAMPLE_DATA_ROOT) / "home";
    fs::remove_all(home);
    fs::create_directories(home);
}

void BM_GameStartupToFirstLevelFrame(benchmark::State& state)
{
    const bool pak = state.range(0) != 0;
    const fs::path folder = game_folder(pak);
    const fs::path here = fs::current_path();
    const auto start = [&] {
        forget_players();
        return start_to_level(folder) != nullptr;
    };
    if (!korvo::bench::start_once_untimed(state, here, start, "the game did not reach its first level"))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        forget_players();
        state.ResumeTiming();
        // The frames a player spends reading the opening comics are not start-up.
        bool paused = false;
        auto app = start_to_level(folder, [&](bool reading) {
            if (reading && !paused)
                state.PauseTiming();
            else if (!reading && paused)
                state.ResumeTiming();
            paused = reading;
        });
        if (paused)
            state.ResumeTiming();
        if (!app) {
            state.SkipWithError("the game did not reach its first level");
            break;
        }
        state.PauseTiming();
        app.reset();
        fs::current_path(here);
        state.ResumeTiming();
    }
    state.SetLabel(pak ? "main.pak alone" : "loose folder");
}
BENCHMARK(BM_GameStartupToFirstLevelFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// The showcase on its own clock, to the first frame of its showcase screen.
struct Showcase : korvo::showcase::ShowcaseApp {
    explicit Showcase(const std::string& root) : ShowcaseApp(root)
    {
        set_command_line({"-norecord"});
        set_clock([this] { return clock; }, [this](int ms) { clock += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        clock += 16;
        UpdateApp();
    }
    bool start_up()
    {
        if (!Init())
            return false;
        bool skipped = false;
        for (int i = 0; i < 5000 && !is_shutdown(); ++i) {
            const auto& shown = screens_shown();
            if (!skipped && std::find(shown.begin(), shown.end(), "logo") != shown.end()) {
                platform::os::Message key;
                key.type = platform::os::MessageType::key_down;
                key.key = platform::os::vk::space;
                window()->post_message(key);
                skipped = true;
            }
            if (std::find(shown.begin(), shown.end(), "showcase") != shown.end()) {
                const auto drawn = frames_drawn();
                while (frames_drawn() == drawn && !is_shutdown())
                    step();
                return true;
            }
            step();
        }
        return false;
    }
    std::uint64_t clock = 100000;
};

// The pictures the first level decodes: the objects, the study's layers, the HUD's panel.
std::vector<std::string> level_image_files()
{
    const fs::path data = fs::path(SAMPLE_DATA_ROOT) / "data" / "Gui";
    std::vector<std::string> files;
    for (const fs::path& dir : {data / "Objects", data / "Objects" / "study", data / "Hud"})
        if (fs::is_directory(dir))
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".png")
                    files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

void BM_ShowcaseStartupPlusLevelImages(benchmark::State& state)
{
    const fs::path folder =
        korvo::bench::sample_program_folder("korvo_bench_game_run", "showcase", SAMPLE_DATA_ROOT, true);
    const std::vector<std::string> files = level_image_files();
    const fs::path here = fs::current_path();
    const auto start = [&] {
        korvo::bench::reset_engine_globals();
        return std::make_unique<Showcase>(folder.string())->start_up();
    };
    if (!korvo::bench::start_once_untimed(state, here, start, "the showcase did not start"))
        return;
    for (auto _ : state) {
        korvo::bench::reset_engine_globals();
        auto app = std::make_unique<Showcase>(folder.string());
        if (!app->start_up()) {
            state.SkipWithError("the showcase did not start");
            break;
        }
        std::vector<ImageLib::ImagePtr> held;
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            held.push_back(fw::decode_image(fw::ImageFormat::png, bytes));
        }
        benchmark::DoNotOptimize(held.data());
        state.PauseTiming();
        app.reset();
        fs::current_path(here);
        state.ResumeTiming();
    }
    state.counters["images"] = double(files.size());
    state.SetLabel("main.pak, then the level's images decoded");
}
BENCHMARK(BM_ShowcaseStartupPlusLevelImages)->Iterations(3)->Unit(benchmark::kMillisecond);

// The 99th percentile of n frames' times, in microseconds.
double p99_of_steps(ScriptedGame& app, int n)
{
    std::vector<double> us;
    us.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const auto start = std::chrono::steady_clock::now();
        app.step();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    return us[std::size_t(double(us.size() - 1) * 0.99)];
}

void BM_FrameP99(benchmark::State& state)
{
    const bool level = state.range(0) != 0;
    forget_players();
    const fs::path here = fs::current_path();
    double p99 = 0;
    for (auto _ : state) {
        std::unique_ptr<ScriptedGame> app;
        if (level) {
            app = start_to_level_on_top(game_folder(true));
        } else {
            korvo::bench::reset_engine_globals();
            korvo::game::menu::install_game_screens();
            korvo::game::menu::MainMenuScreen::reset_debug_start_for_tests();
            app = std::make_unique<ScriptedGame>(game_folder(true).string());
            if (!app->Init() || !to_menu(*app))
                app.reset();
        }
        if (!app) {
            state.SkipWithError("the game did not reach its screen");
            break;
        }
        app->steps(60);
        p99 = p99_of_steps(*app, 600);
        state.SetIterationTime(p99 / 1e6);
        app.reset();
        fs::current_path(here);
    }
    state.counters["p99_us"] = p99;
    state.SetLabel(level ? "the first level" : "the main menu");
}
BENCHMARK(BM_FrameP99)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same percentile of the showcase screen's frames, for the ratio the game's is held to.
void BM_ShowcaseFrameP99(benchmark::State& state)
{
    const fs::path folder =
        korvo::bench::sample_program_folder("korvo_bench_game_run", "showcase", SAMPLE_DATA_ROOT, true);
    const fs::path here = fs::current_path();
    double p99 = 0;
    for (auto _ : state) {
        korvo::bench::reset_engine_globals();
        auto app = std::make_unique<Showcase>(folder.string());
        if (!app->start_up()) {
            state.SkipWithError("the showcase did not start");
            break;
        }
        std::vector<double> us;
        for (int i = 0; i < 660; ++i) {
            const auto start = std::chrono::steady_clock::now();
            app->step();
            if (i >= 60)
                us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(us.begin(), us.end());
        p99 = us[std::size_t(double(us.size() - 1) * 0.99)];
        state.SetIterationTime(p99 / 1e6);
        app.reset();
        fs::current_path(here);
    }
    state.counters["p99_us"] = p99;
    state.SetLabel("the showcase screen");
}
BENCHMARK(BM_ShowcaseFrameP99)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ResidentOverTheCampaign(benchmark::State& state)
{
    forget_players();
    const fs::path here = fs::current_path();
    double first = 0, last = 0, levels = 0;
    for (auto _ : state) {
        auto app = start_to_level_on_top(game_folder(true));
        if (!app) {
            state.SkipWithError("the game did not reach its first level");
            break;
        }
        let_mini_games_be_skipped();
        first = resident_mb();
        korvo::test::LevelDriver driver(*app, 7);
        for (int index = 0; index < 12; ++index) {
            if (!step_reading(
                    *app, [&] { return level_on_top(*app) || app->top<korvo::game::menu::MainMenuScreen>(); }, 8000) ||
                !level_on_top(*app))
                break;
            korvo::test::DriveOptions options;
            options.check_pixels = false;
            if (!driver.play(options).complete)
                break;
            ++levels;
            last = resident_mb();
            if (auto* complete = app->top<flow::LevelCompleteScreen>())
                complete->click("continue");
        }
        app.reset();
        fs::current_path(here);
    }
    if (levels < 2)
        state.SkipWithError("the campaign stopped before its second level");
    state.counters["first_level_MB"] = first;
    state.counters["last_level_MB"] = last;
    state.counters["growth_percent"] = first > 0 ? (last - first) / first * 100.0 : 0.0;
    state.counters["levels"] = levels;
}
BENCHMARK(BM_ResidentOverTheCampaign)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Peak memory, each screen in a fresh process ----------------------------------------

constexpr const char* peak_variable = "KORVO_BENCH_GAME_RUN_PEAK";

// The reference each screen's memory is set against, written by the fresh process that
// reached it: its window size and the image files behind what its images cache holds.
fs::path reference_table(const std::string& screen)
{
    return korvo::bench::sample_bench_folder("korvo_bench_game_run", SAMPLE_DATA_ROOT) / ("reference_" + screen + ".txt");
}

// In the fresh process: the game started up to the screen, then what it measured.
int measure_peak(const std::string& screen)
{
    forget_players();
    const fs::path folder = game_folder(true);
    std::unique_ptr<ScriptedGame> app;
    if (screen == "level") {
        app = start_to_level_on_top(folder);
    } else {
        korvo::bench::reset_engine_globals();
        korvo::game::menu::install_game_screens();
        app = std::make_unique<ScriptedGame>(folder.string());
        if (!app->Init() || !to_menu(*app))
            app.reset();
    }
    if (!app)
        return 1;
    // A player's screen after a while on it: past the device's warming, which begins
    // about a second in and at its slowest pace warms one set of states a frame.
    app->steps(int(platform::d3d9::gl_warming_over_by_present));
    if (app->renderer() && app->renderer()->device())
        app->renderer()->device()->wait_idle(); // its frames drawn, as the reference's are
    const auto* grm = app->group_resource_manager();
    std::printf("peak_MB=%f\nresident_MB=%f\nresources_MB=%f\n", showcase::status_mb("VmHWM:"),
                showcase::status_mb("VmRSS:"), grm ? double(grm->total_memory().total) / (1024.0 * 1024.0) : -1.0);
    // Where the resident memory beyond the reference's lies: the freed memory the heap
    // keeps for the next load, the program's own code and data, the archive's pages.
    double heap_free = -1;
#if defined(__GLIBC__)
    heap_free = double(mallinfo2().fordblks) / (1024.0 * 1024.0);
#endif
    char self[4096] = {};
    const ssize_t self_length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::printf("heap_free_MB=%f\nprogram_MB=%f\npak_MB=%f\n", heap_free,
                self_length > 0 ? showcase::mapped_resident_mb(std::string(self, std::size_t(self_length))) : -1.0,
                showcase::mapped_resident_mb("main.pak"));
    std::fflush(stdout);
    showcase::print_resident_owners();
    std::ofstream table(reference_table(screen));
    int width = 1024, height = 768;
    if (app->window()) {
        const auto size = app->window()->client_size();
        width = size.x;
        height = size.y;
    }
    table << width << ' ' << height << '\n';
    for (const showcase::ImageFile& image : korvo::bench::held_image_files(grm))
        table << int(image.format) << ' ' << image.name << '\n';
    table.close();
    std::_Exit(table ? 0 : 1); // the measure is taken; tearing the game down is not
}

// The peak and resident memory of the game started in a fresh process up to the main menu
// or to the first level, against the image files its images cache holds there, decoded
// (images_MB), and against a program that holds those images decoded and draws each once
// through the same GL: a window, its context, one texture per image (the reference
// program of the showcase's start-up, run in a fresh process of its own right after),
// and the part of each above that window's own memory with no images at all.
void BM_PeakResidentInFreshProcess(benchmark::State& state)
{
    const std::string screen = state.range(0) != 0 ? "level" : "menu";
    double peak = 0, resident = 0, resources = 0, images = 0, reference_peak = 0, reference_resident = 0, window_peak = 0;
    double heap_free = 0, program = 0, pak = 0;
    for (auto _ : state) {
        const std::string answer = run_this_program_again({{peak_variable, screen}});
        peak = answer_field(answer, "peak_MB=");
        resident = answer_field(answer, "resident_MB=");
        resources = answer_field(answer, "resources_MB=");
        heap_free = answer_field(answer, "heap_free_MB=");
        program = answer_field(answer, "program_MB=");
        pak = answer_field(answer, "pak_MB=");
        if (answer.empty() || peak <= 0 || resources <= 0) {
            state.SkipWithError("the fresh process did not reach its screen");
            break;
        }
        const std::string reference =
            run_program(REFERENCE_PROGRAM, {{"KORVO_BENCH_SHOWCASE_RESIDENT", "reference drawn"},
                                            {"KORVO_BENCH_SHOWCASE_PAK", (game_folder(true) / "main.pak").string()},
                                            {"KORVO_BENCH_SHOWCASE_REFERENCE", reference_table(screen).string()}});
        reference_peak = answer_field(reference, "peak_MB=");
        reference_resident = answer_field(reference, "resident_MB=");
        images = answer_field(reference, "images_MB=");
        if (reference.empty() || reference_peak <= 0 || images <= 0) {
            state.SkipWithError("the reference did not draw the screen's images");
            break;
        }
        // The same window with no images: what the GL and the window take whatever is drawn.
        const fs::path bare = reference_table(screen + "_window");
        {
            std::ifstream in(reference_table(screen));
            std::string size;
            std::getline(in, size);
            std::ofstream(bare) << size << '\n';
        }
        window_peak = answer_field(run_program(REFERENCE_PROGRAM,
                                               {{"KORVO_BENCH_SHOWCASE_RESIDENT", "reference drawn"},
                                                {"KORVO_BENCH_SHOWCASE_PAK", (game_folder(true) / "main.pak").string()},
                                                {"KORVO_BENCH_SHOWCASE_REFERENCE", bare.string()}}),
                                   "peak_MB=");
    }
    state.counters["peak_MB"] = peak;
    state.counters["resident_MB"] = resident;
    state.counters["cache_MB"] = resources;
    state.counters["peak_per_cache"] = resources > 0 ? peak / resources : 0.0;
    state.counters["images_MB"] = images;
    state.counters["peak_per_images"] = images > 0 ? peak / images : 0.0;
    state.counters["resident_per_images"] = images > 0 ? resident / images : 0.0;
    state.counters["reference_peak_MB"] = reference_peak;
    state.counters["reference_resident_MB"] = reference_resident;
    state.counters["peak_per_reference"] = reference_peak > 0 ? peak / reference_peak : 0.0;
    state.counters["resident_per_reference"] = reference_resident > 0 ? resident / reference_resident : 0.0;
    // Above the bare window's own memory, the part that grows with the images.
    state.counters["window_peak_MB"] = window_peak;
    state.counters["above_window_per_images"] = images > 0 && window_peak > 0 ? (peak - window_peak) / images : 0.0;
    state.counters["reference_above_window_per_images"] =
        images > 0 && window_peak > 0 ? (reference_peak - window_peak) / images : 0.0;
    // Parts of the game's resident memory that the reference has (almost) none of.
    state.counters["heap_free_MB"] = heap_free;
    state.counters["program_MB"] = program;
    state.counters["pak_MB"] = pak;
    state.SetLabel(screen == "level" ? "the first level" : "the main menu");
}
BENCHMARK(BM_PeakResidentInFreshProcess)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (const char* screen = std::getenv(peak_variable))
        return measure_peak(screen);
    return korvo::bench::run_benchmarks(argc, argv);
}
