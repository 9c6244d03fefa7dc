// The showcase's start-up and frame against references in the same run:
//   - start-up to the first frame drawn of the showcase screen (logos skipped at once),
//     from "main.pak" against the loose data folder, and against the least any start-up
//     does: an SDL window of the same size with the OpenGL context the device asks for,
//     the images loaded by then decoded from the same pak (their names resolved
//     beforehand), one after the other or on four threads beside the window's making,
//     as the showcase's loaders decode, and one frame presented: either only cleared,
//     or drawing every decoded image once from a texture of its own through one
//     textured-quad program, which is what a frame showing those images needs at least;
//     In one process only the first start-up loads the window's and the renderer's
//     libraries for the first time (the reference's table is taken from a showcase
//     start-up before it runs), so each side starts once untimed first; what the first
//     start-up of a process costs is timed in fresh processes below;
//   - the resident memory after each of those, and the time from starting the process
//     to that first frame, each measured in a fresh process (one start-up, nothing
//     before it), so that neither inherits the other's heap or libraries: the showcase's
//     in this program, the reference's in a program that links only SDL, the GL loader
//     and the image decoders; the reference's holds the decoded images;
//   - one frame of the showcase screen (its controls, animations, clip and cursor)
//     against one frame of an empty screen on the same device.
#include "benchmark_main.h"
#include "showcase_app.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/screen_system.h"
#include "data_access/user_paths.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "framework/d3d_interface.h"
#include "framework/resource_image.h"
#include "k/g/d3d/device.h"
#include "imaging/images/image_loader.h"
#include "resources/group_resource_manager.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <ctime>
#include "fresh_process.h"
#include "held_images.h"
#include "reference_window.h"
#include "sample_program.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;
using namespace korvo::bench::showcase;

struct Bench : korvo::showcase::ShowcaseApp {
    explicit Bench(const std::string& root) : ShowcaseApp(root)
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
    return korvo::bench::sample_program_folder("korvo_bench_showcase", pak ? "pak" : "loose", SAMPLE_DATA_ROOT, pak);
}

std::string pak_file() { return (folder(true) / "main.pak").string(); }

void reset_globals() { korvo::bench::reset_engine_globals(); }



// What the reference start-up opens and decodes, taken from one start-up of the showcase.
const Reference& reference()
{
    static const Reference r = [] {
        Reference out;
        const fs::path here = fs::current_path();
        reset_globals();
        auto app = std::make_unique<Bench>(folder(true).string());
        if (app->start_up()) {
            if (app->window()) {
                const auto size = app->window()->client_size();
                out.width = size.x;
                out.height = size.y;
            }
            out.images = korvo::bench::held_image_files(app->group_resource_manager());
        }
        app.reset();
        fs::current_path(here);
        return out;
    }();
    return r;
}



void BM_StartupToFirstShowcaseFrame(benchmark::State& state)
{
    const bool pak = state.range(0) != 0;
    const fs::path root = folder(pak);
    const fs::path here = fs::current_path();
    double rss = 0;
    const auto start = [&] {
        reset_globals();
        return std::make_unique<Bench>(root.string())->start_up();
    };
    if (!korvo::bench::start_once_untimed(state, here, start, "the showcase did not start"))
        return;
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
    // In this process, after the start-ups before: the figure taken before the fresh
    // processes measured it (BM_ResidentAfterStartup).
    state.counters["resident_MB_in_process"] = rss;
    state.SetLabel(pak ? "main.pak" : "loose folder");
}
BENCHMARK(BM_StartupToFirstShowcaseFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

// First argument 0: the images decoded one after the other on the starting thread; 4: on
// four threads of their own while the window is made, as the showcase's loaders decode
// its images beside its start-up. Second argument 1: the frame draws every image from a
// texture of its own; 0: the frame is only cleared.
void BM_ReferenceStartup(benchmark::State& state)
{
    const Reference& r = reference();
    const int decoders = int(state.range(0));
    const bool draw_images = state.range(1) != 0;
    std::size_t pixels = 0;
    {
        // Untimed, as the showcase's sides start once before they are timed.
        std::vector<ImageLib::ImagePtr> held;
        if (!reference_start_up(pak_file(), r, held, {}, decoders, draw_images)) {
            state.SkipWithError("no OpenGL 3.3 core window");
            return;
        }
    }
    for (auto _ : state) {
        std::vector<ImageLib::ImagePtr> held;
        bool paused = false;
        const bool started = reference_start_up(pak_file(), r, held, [&] {
            state.PauseTiming(); // closing the window is not part of the start-up
            paused = true;
        }, decoders, draw_images);
        if (paused)
            state.ResumeTiming();
        if (!started) {
            state.SkipWithError("no OpenGL 3.3 core window");
            break;
        }
        pixels = 0;
        for (const auto& image : held)
            pixels += image ? image->pixel_count() : 0;
    }
    state.counters["images"] = double(r.images.size());
    state.counters["decoded_MB"] = double(pixels) * 4 / (1024.0 * 1024.0);
    std::string label = "window, GL context, images decoded";
    label += decoders > 0 ? " on 4 threads" : "";
    label += draw_images ? ", one frame drawing them" : ", one frame cleared";
    state.SetLabel(label);
}
BENCHMARK(BM_ReferenceStartup)
    ->Args({0, 0})
    ->Args({4, 0})
    ->Args({0, 1})
    ->Args({4, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- Resident memory, each side in a fresh process ---------------------------------------

constexpr const char* resident_variable = "KORVO_BENCH_SHOWCASE_RESIDENT";
// The monotonic clock's reading (ns) when the measuring process was spawned.
constexpr const char* spawned_variable = "KORVO_BENCH_SHOWCASE_SPAWNED_NS";

// What a fresh process answers: its resident memory after start-up, the wall time from
// its spawning to its first frame and the processor time all its threads took by then.
struct FreshStartup {
    double resident_mb = -1;
    double wall_ms = -1;
    double cpu_ms = -1;
};

fs::path reference_file();

// Starts one side up in a fresh process and answers what it measured. The showcase's
// sides run this program again; the reference's run the reference program, which links
// only what a window that decodes and draws images needs, so that it does not map the
// libraries the game brings (its table of images comes in a file).
FreshStartup start_fresh_process(const char* side)
{
    const std::string reference_side = std::strncmp(side, "reference", 9) == 0 ? side : "";
    const std::string answer =
        reference_side.empty()
            ? korvo::bench::run_this_program_again({{resident_variable, side}}, spawned_variable)
            : korvo::bench::run_program(REFERENCE_PROGRAM,
                                        {{resident_variable, reference_side},
                                         {"KORVO_BENCH_SHOWCASE_PAK", (folder(true) / "main.pak").string()},
                                         {"KORVO_BENCH_SHOWCASE_REFERENCE", reference_file().string()}},
                                        spawned_variable);
    FreshStartup measured;
    if (answer.empty())
        return measured;
    measured.resident_mb = korvo::bench::answer_field(answer, "resident_MB=");
    measured.wall_ms = korvo::bench::answer_field(answer, "startup_ms=");
    measured.cpu_ms = korvo::bench::answer_field(answer, "cpu_ms=");
    return measured;
}

// The reference's window size and images, handed to the fresh process in a file so
// that it need not start the showcase to learn them.
fs::path reference_file()
{
    static const fs::path file = [] {
        const fs::path path = korvo::bench::sample_bench_folder("korvo_bench_showcase", SAMPLE_DATA_ROOT) / "reference.txt";
        const Reference& r = reference();
        std::ofstream out(path);
        out << r.width << ' ' << r.height << '\n';
        for (const ImageFile& image : r.images)
            out << int(image.format) << ' ' << image.name << '\n';
        return path;
    }();
    return file;
}

void BM_ResidentAfterStartup(benchmark::State& state)
{
    static const char* const sides[] = {"pak", "loose", "reference", "reference drawn"};
    const char* side = sides[state.range(0)];
    reference_file();
    double mb = 0;
    for (auto _ : state)
        mb = start_fresh_process(side).resident_mb;
    if (mb < 0)
        state.SkipWithError("the measuring process failed");
    state.counters["resident_MB"] = mb;
    state.SetLabel(side);
}
BENCHMARK(BM_ResidentAfterStartup)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start-up a player waits for: a fresh process, from its spawning to its first frame
// (the reference's: to its frame presented and its images decoded), with the libraries
// loaded for the first time. The time shown is that wall time; cpu_ms is the processor
// time of all the process's threads by then.
void BM_StartupInFreshProcess(benchmark::State& state)
{
    static const char* const sides[] = {"pak", "loose", "reference", "reference drawn"};
    const char* side = sides[state.range(0)];
    reference_file();
    double cpu = 0;
    for (auto _ : state) {
        const FreshStartup run = start_fresh_process(side);
        if (run.wall_ms < 0) {
            state.SkipWithError("the measuring process failed");
            break;
        }
        state.SetIterationTime(run.wall_ms / 1000.0);
        cpu += run.cpu_ms;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetLabel(side);
}
BENCHMARK(BM_StartupInFreshProcess)->DenseRange(0, 3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// The side a fresh process measures: prints its resident memory after start-up, with
// what the start-up made still held.
int measure_resident(const std::string& side)
{
    reset_globals();
    auto app = std::make_unique<Bench>(folder(side == "pak").string());
    if (!app->start_up())
        return 1;
    // The first frame counts once it is drawn, as the reference's counts after its
    // glFinish: handed to a renderer that draws it later, it has not been shown.
    if (app->renderer() && app->renderer()->device())
        app->renderer()->device()->wait_idle();
    print_startup_times(spawned_variable);
    std::printf("resident_MB=%f\n", resident_mb());
    std::fflush(stdout);
    print_resident_owners();
    std::_Exit(0); // the measure is taken; tearing the showcase down is not
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* side = std::getenv(resident_variable))
        return measure_resident(side);
    return korvo::bench::run_benchmarks(argc, argv);
}
