// The game's shell against references in the same run:
//   - start-up to the first frame drawn with the logo on top, the game against the
//     showcase on the same sample data;
//   - 500 configuration values loaded and synchronised from their file, against pugixml
//     parsing the same text;
//   - the statistics file saved (temporary file, flush, rename) and loaded, against a raw
//     write and read of the same bytes.
#include "showcase_app.h"

#include "data_access/config.h"
#include "data_access/user_paths.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/skin.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/stats_file.h"
#include "k/io/stream.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include "sample_program.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path sample_folder()
{
    return korvo::bench::sample_program_folder("korvo_bench_game_shell", "program", SAMPLE_DATA_ROOT, false);
}

// Run before each application is built, so that engine state and the publisher folder remembered
// by the previous start do not shorten or alter the next one.
void reset_globals()
{
    korvo::bench::reset_engine_globals();
    korvo::game::shell::forget_publisher_folder();
}

// Both applications step on a clock of their own until a frame was drawn with the
// logo screen on top.
template <class Base>
struct Timed : Base {
    explicit Timed(const std::string& root) : Base(root)
    {
        this->set_command_line({"-norecord"});
        // Both in a window: the game's first start asks for full screen, which would
        // make its window and device twice.
        this->set_force_windowed(true);
        // Each lambda holds its own copy of the shared pointer, so the counter stays alive after
        // this struct's members are gone and only Base is left. The second one adds the requested
        // milliseconds instead of waiting, so simulated time costs no real time.
        this->set_clock([c = clock] { return *c; }, [c = clock](int ms) { *c += std::uint64_t(ms); });
    }
    void AlreadyRunning() override {}
    // The cast gives null for an empty top as well as for another kind of screen, so both count as
    // no logo.
    bool logo_on_top() const
    {
        const auto* screens = this->screen_system();
        return screens && dynamic_cast<korvo::engine::LogoFaderScreen*>(screens->top().get()) != nullptr;
    }
    // False covers three cases: Init failed, the application shut down early, or the step limit
    // ran out.
    bool start_up()
    {
        if (!this->Init())
            return false;
        // Caps the wait at 5000 steps of 16 ms, 80 seconds on the simulated clock besides what the
        // application adds itself, so a start that never shows the logo still ends.
        for (int i = 0; i < 5000 && !this->is_shutdown(); ++i) {
            *clock += 16;
            this->UpdateApp();
            if (logo_on_top() && this->draw_count() > 0)
                return true;
        }
        return false;
    }
    // Shared: the applications' own destructors still read it.
    std::shared_ptr<std::uint64_t> clock = std::make_shared<std::uint64_t>(100000);
};

void BM_StartupToFirstLogoFrame(benchmark::State& state)
{
    const bool game = state.range(0) != 0;
    const fs::path root = sample_folder();
    // Put back after every run, so a start that changes the working directory cannot affect the
    // next one.
    const fs::path here = fs::current_path();
    for (auto _ : state) {
        reset_globals();
        bool started = false;
        if (game) {
            auto app = std::make_unique<Timed<korvo::game::shell::GameApp>>(root.string());
            started = app->start_up();
            // Timing stops before the application is destroyed, so the result covers the reset,
            // construction and start-up but not the teardown.
            state.PauseTiming();
            app.reset();
        } else {
            auto app = std::make_unique<Timed<korvo::showcase::ShowcaseApp>>(root.string());
            started = app->start_up();
            state.PauseTiming();
            app.reset();
        }
        fs::current_path(here);
        state.ResumeTiming();
        if (!started) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("no logo frame");
            break;
        }
    }
    state.SetLabel(game ? "game" : "showcase (reference)");
}
// Argument 1 is the game and 0 the showcase. The iteration count is fixed because each one is a
// whole application start.
BENCHMARK(BM_StartupToFirstLogoFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr int value_count = 500;

// Ten neighbouring elements share a name and each carries one attribute: i = 237 gives node23 with
// v7="237". BM_ConfigSync builds its paths with the same division and remainder, so the two must
// change together.
std::string values_text()
{
    std::string text = "<root>\n";
    for (int i = 0; i < value_count; ++i)
        text += "  <node" + std::to_string(i / 10) + " v" + std::to_string(i % 10) + "=\"" + std::to_string(i) + "\"/>\n";
    return text + "</root>\n";
}

void BM_ConfigSync(benchmark::State& state)
{
    const std::string text = values_text();
    korvo::engine::Config& config = korvo::engine::app_config();
    std::vector<std::unique_ptr<korvo::engine::ConfigValueReadOnly<int>>> values;
    for (int i = 0; i < value_count; ++i)
        values.push_back(std::make_unique<korvo::engine::ConfigValueReadOnly<int>>(
            "node" + std::to_string(i / 10) + "/@v" + std::to_string(i % 10), -1));
    long sum = 0;
    for (auto _ : state) {
        config.load_from_text(text);
        config.sync_values();
        // Reading a value back after each sync and passing the sum to DoNotOptimize keeps the
        // result in use.
        sum += values.back()->get();
    }
    benchmark::DoNotOptimize(sum);
    // The configuration outlives this function, so the values and its contents are dropped here
    // rather than left for later benchmarks.
    values.clear();
    config.clear();
    state.SetLabel("load and sync 500 values");
}
BENCHMARK(BM_ConfigSync)->Unit(benchmark::kMicrosecond);

void BM_ConfigPugixmlReference(benchmark::State& state)
{
    const std::string text = values_text();
    for (auto _ : state) {
        // A fresh document per iteration, so building and freeing the tree are both timed.
        // load_buffer parses a private copy, which leaves the text intact for the next pass.
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
    }
    state.SetLabel("pugixml parse of the same text (reference)");
}
BENCHMARK(BM_ConfigPugixmlReference)->Unit(benchmark::kMicrosecond);

// A statistics file with 200 keyed records, as a long-played game has.
std::string stats_source(const fs::path& dir)
{
    const std::string path = (dir / "source.dat").string();
    korvo::io::OFStream out;
    out.open_creating_dirs(path);
    out.write_byte(0);
    out.write_byte(0);
    // Writes one record in place: two bytes, twelve entries, then two integers and a float. The
    // fields carry no names, so their order and widths must match what load_stats reads.
    auto record = [&out](int seed) {
        out.write_byte(0);
        out.write_byte(0);
        for (int i = 0; i < 12; ++i) {
            out.write_byte(0);
            out.write_pod(std::int32_t(seed + i));
            for (int k = 0; k < 3; ++k)
                out.write_pod(std::int32_t(k));
            out << std::string("entry");
        }
        out.write_pod(std::int32_t(1));
        out.write_pod(std::int32_t(2));
        out.write_pod(3.0f);
    };
    record(0);
    // The number of keyed records that follow; it must equal the loop's bound below.
    out.write_pod(std::int32_t(200));
    for (int i = 0; i < 200; ++i) {
        out << ("level_" + std::to_string(1000 + i));
        record(i);
    }
    // Closed before the path is returned, because the caller opens the file at once.
    out.close();
    return path;
}

void BM_StatsSaveLoad(benchmark::State& state)
{
    const bool raw = state.range(0) != 0;
    const fs::path dir = fs::temp_directory_path() / "korvo_bench_stats";
    fs::create_directories(dir);
    korvo::game::core::ProfilesList profiles;
    korvo::game::core::SingleSession session(profiles, dir.string());
    korvo::game::shell::load_stats(session, stats_source(dir));
    const std::string target = (dir / "stats.dat").string();
    // Saved once before timing, so the raw reference handles the bytes save_stats produces, not
    // those of the hand-written source.
    korvo::game::shell::save_stats(session, target);
    std::string bytes;
    {
        std::ifstream in(target, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (auto _ : state) {
        if (raw) {
            {
                // The inner scope closes the stream, so everything is written out before the file
                // is opened for reading.
                std::ofstream out(dir / "raw.dat", std::ios::binary | std::ios::trunc);
                out.write(bytes.data(), std::streamsize(bytes.size()));
            }
            std::ifstream in(dir / "raw.dat", std::ios::binary);
            // Sized in advance, because read fills existing storage and does not grow the string.
            std::string back(bytes.size(), '\0');
            in.read(back.data(), std::streamsize(back.size()));
            benchmark::DoNotOptimize(back);
        } else {
            korvo::game::shell::save_stats(session, target);
            // Loads into the same session that was just saved, so each iteration starts from the
            // previous one's result.
            korvo::game::shell::load_stats(session, target);
        }
    }
    state.counters["bytes"] = double(bytes.size());
    state.SetLabel(raw ? "raw write and read of the same bytes (reference)" : "save and load");
}
BENCHMARK(BM_StatsSaveLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
