// Preloading a group of 200 Ogg sounds: four loader threads against one, the one-thread
// run being the reference. Each resource reads its file through the pak layer and
// decodes it, as sound resources do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "data_access/pak_interface.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio_fixtures.h"
#include "resources/group_resource_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace korvo::resources;

// The number of files written, resources added per iteration and items reported all come from this
// constant, so items_per_second reads as sounds per second.
constexpr int sound_count = 200;

class DecodedSound : public Resource {
public:
    DecodedSound(const std::string& path, std::shared_ptr<platform::audio::SoundBuffer> sound)
        : Resource(path, ""), m_sound(std::move(sound))
    {
    }
    // Counts two bytes per decoded sample; a null m_sound gives 0 here and makes is_empty() true,
    // so both stay usable when decoding yields nothing.
    std::uint32_t memory_size() const override { return m_sound ? std::uint32_t(m_sound->samples.size() * 2) : 0; }
    bool is_empty() const override { return !m_sound; }

private:
    std::shared_ptr<platform::audio::SoundBuffer> m_sound;
};

class OggLoader : public ResourceLoader {
public:
    ResourcePtr load(const std::string& path, const std::string&) override
    {
        std::string bytes;
        paklib::p_read_file(path, bytes);
        return std::make_shared<DecodedSound>(path, platform::audio::decode_ogg(bytes.data(), bytes.size(), path));
    }
};

const fs::path& sound_folder()
{
    // The static's initializer runs once per process, so the 200 files are written on the first
    // call and later calls only return the path.
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / "korvo-bench-group-preload";
        fs::create_directories(dir);
        // One encoded sound is written under 200 names: every resource has its own path to read
        // but the same decoding work.
        const auto ogg = audio_fixtures::vorbis(audio_fixtures::sine(440.0, 44100, 22050, 2), 2, 44100);
        for (int i = 0; i < sound_count; ++i) {
            std::ofstream out(dir / ("s" + std::to_string(i) + ".ogg"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        }
        return dir;
    }();
    return folder;
}

void preload(benchmark::State& state)
{
    const int threads = int(state.range(0));
    // Called ahead of the timed loop so that encoding and writing the files stay out of the
    // figures.
    const fs::path& folder = sound_folder();
    for (auto _ : state) {
        // A new manager per iteration starts with no resources, so each pass has to load the whole
        // group again; its setup and stop() are timed too.
        GroupResourceManager grm;
        grm.set_thread_count(threads);
        grm.register_loader("bench::ogg", std::make_shared<OggLoader>());
        grm.start("", "", 0);
        auto group = grm.find_group("screen");
        for (int i = 0; i < sound_count; ++i)
            group->add_resource("bench::ogg", (folder / ("s" + std::to_string(i) + ".ogg")).string(), "");
        grm.wait_group("screen");
        grm.preload_groups();
        // Loading runs on other threads, so completion is polled; an iteration can overshoot the
        // real finish by one sleep, 200 microseconds or a little more.
        while (!grm.is_idle())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        benchmark::DoNotOptimize(grm.total_memory());
        grm.stop();
    }
    state.SetItemsProcessed(state.iterations() * sound_count);
}
// The argument is the thread count. Real time is needed because the benchmark's own thread mostly
// sleeps here, and its CPU time would miss the loaders' work.
BENCHMARK(preload)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
