// The showcase's start-up and frame against references in the same run:
//   - start-up to the first frame drawn of the showcase screen (logos skipped at once),
//     from "main.pak" against the loose data folder; the resident memory after it;
//   - one frame of the showcase screen (its controls, animations, clip and cursor)
//     against one frame of an empty screen on the same device.
#include "showcase_app.h"

#include "data_access/config.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_system.h"
#include "data_access/user_paths.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Bench : korvo::showcase::ShowcaseApp {
    explicit Bench(const std::string& root) : ShowcaseApp(root)
    {
        m_command_line = {"-norecord"};
        set_clock([this] { return clock; }, [this](int ms) { clock += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    void step()
    {
        clock += 16;
        UpdateApp();
    }
    bool shown(const char* name) const
    {
        return std::find(screens_shown().begin(), screens_shown().end(), name) != screens_shown().end();
    }
    // Skips the logos and runs until the showcase screen has drawn once.
    bool start_up()
    {
        if (!Init())
            return false;
        bool skipped = false;
        for (int i = 0; i < 5000 && !is_shutdown(); ++i) {
            if (!skipped && shown("logo")) {
                platform::os::Message key;
                key.type = platform::os::MessageType::key_down;
                key.key = platform::os::vk::space;
                window()->post_message(key);
                skipped = true;
            }
            if (shown("showcase")) {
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

fs::path folder(bool pak)
{
    static const bool env = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }();
    (void)env;
    const fs::path base = fs::temp_directory_path() / "korvo_bench_showcase";
    const fs::path dir = base / (pak ? "pak" : "loose");
    if (!fs::exists(dir)) {
        fs::create_directories(dir);
        fs::create_directories(base / "home");
        fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "fsdata", dir / "fsdata");
        if (pak)
            fs::create_symlink(fs::path(SAMPLE_DATA_ROOT) / "main.pak", dir / "main.pak");
        else
            fs::create_directory_symlink(fs::path(SAMPLE_DATA_ROOT) / "data", dir / "data");
    }
    setenv("XDG_DATA_HOME", (base / "home").c_str(), 1);
    return dir;
}

void reset_globals()
{
    korvo::engine::reset_paths_for_test();
    korvo::engine::set_root_path("");
    korvo::engine::reset_paths_for_test();
    korvo::engine::app_config().clear();
    korvo::engine::user_config().clear();
}

double resident_mb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_StartupToFirstShowcaseFrame(benchmark::State& state)
{
    const bool pak = state.range(0) != 0;
    const fs::path root = folder(pak);
    const fs::path here = fs::current_path();
    double rss = 0;
    for (auto _ : state) {
        reset_globals();
        auto app = std::make_unique<Bench>(root.string());
        if (!app->start_up()) {
            state.SkipWithError("the showcase did not start");
            break;
        }
        state.PauseTiming();
        rss = resident_mb();
        app.reset();
        fs::current_path(here);
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = rss;
    state.SetLabel(pak ? "main.pak" : "loose folder");
}
BENCHMARK(BM_StartupToFirstShowcaseFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// A screen that draws nothing: the reference frame on the same device.
struct EmptyScreen : korvo::engine::BasicScreen {};

void BM_Frame(benchmark::State& state)
{
    const bool showcase = state.range(0) != 0;
    reset_globals();
    const fs::path here = fs::current_path();
    auto app = std::make_unique<Bench>(folder(true).string());
    if (!app->start_up()) {
        state.SkipWithError("the showcase did not start");
        return;
    }
    if (!showcase) {
        app->screen_system()->push(std::make_shared<EmptyScreen>());
        for (int i = 0; i < 10; ++i)
            app->step();
    }
    const auto drawn = app->frames_drawn();
    for (auto _ : state)
        app->step();
    state.counters["frames_drawn"] = double(app->frames_drawn() - drawn);
    state.SetLabel(showcase ? "showcase screen" : "empty screen");
    app.reset();
    fs::current_path(here);
}
BENCHMARK(BM_Frame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
