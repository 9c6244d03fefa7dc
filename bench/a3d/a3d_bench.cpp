// Scene animations: setting the time of 200 animated objects once per frame, and loading a
// file of about 1 MB from disk against reading the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "k/io/stream.h"
#include "k/log.h"
#include "framework/memory_image.h"
#include "korvo/engine/a3d/scene.h"
#include "korvo/engine/a3d/texture_controllers.h"
#include "korvo/engine/a3d/value_bindings.h"

namespace korvo::bench {
namespace {

using namespace korvo::engine::a3d;

using Texture = fw::MemoryImage;

template <class Track, class Key>
std::shared_ptr<Track> keyed(int count, Key (*make)(int))
{
    auto t = std::make_shared<Track>();
    for (int i = 0; i < count; ++i)
        t->insert(make(i));
    t->set_first_time(t->key_at(0).time);
    t->set_last_time(t->key_at(t->key_count() - 1).time);
    return t;
}

// Objects of a typical scene animation: a textured quad (or a morph of frames) moved,
// turned and scaled along keyed tracks, fading, and switching its texture frames.
std::shared_ptr<Animation> scene(int objects, int vertices_per_object)
{
    auto a = std::make_shared<Animation>();
    for (int n = 0; n < objects; ++n) {
        auto o = std::make_shared<Object>();
        o->set_kind(Object::static_mesh);
        for (int v = 0; v < vertices_per_object; ++v) {
            Vertex vertex;
            vertex.position = math::Vector3F(static_cast<float>(v % 17), static_cast<float>(v / 17), 0.f);
            o->mesh().vertices().push_back(vertex);
        }
        for (int i = 0; i + 2 < vertices_per_object; ++i)
            o->mesh().indices().insert(o->mesh().indices().end(),
                                       {std::uint16_t(0), std::uint16_t(i + 1), std::uint16_t(i + 2)});
        auto& t = o->transformation();
        t.set_position(keyed<g::LinearVector3Track>(24, +[](int i) {
            return g::LinearKey<math::Vector3F>{{float(i) * 3.f, std::sin(float(i)), 0.f}, float(i) * 0.25f};
        }));
        t.set_rotation(keyed<g::LinearQuaternionTrack>(12, +[](int i) {
            float a = float(i) * 0.3f;
            return g::LinearKey<math::QuaternionF>{{0.f, 0.f, std::sin(a), std::cos(a)}, float(i) * 0.5f};
        }));
        t.set_scale(keyed<g::LinearVector3Track>(6, +[](int i) {
            return g::LinearKey<math::Vector3F>{{1.f + float(i) * 0.1f, 1.f, 1.f}, float(i)};
        }));
        t.update_time_range();
        Material& m = o->material();
        m.diffuse_map().set_image(std::make_shared<Texture>());
        m.diffuse_map().frames().resize(8);
        auto alpha = std::make_shared<MaterialAlphaController>();
        alpha->set_interpolator(keyed<g::LinearFloatTrack>(
            8, +[](int i) { return g::LinearKey<float>{0.5f + 0.05f * float(i), float(i) * 0.75f}; }));
        alpha->update_time_range();
        m.add_controller(alpha);
        auto frames = std::make_shared<TextureAnimationController>();
        auto sequence = std::make_shared<TextureSequence>();
        sequence->set(8, 0.1f, 0.f);
        frames->set_animation(sequence);
        frames->set_begin(sequence->begin_time());
        frames->set_end(sequence->end_time());
        m.diffuse_map().add_controller(frames);
        auto visibility = std::make_shared<VisibilityController>();
        visibility->set_interpolator(keyed<g::LinearVisibilityTrack>(
            4, +[](int i) { return g::LinearFloatKey{1.f, float(i)}; }));
        visibility->update_time_range();
        o->add_controller(visibility);
        a->objects().push_back(o);
    }
    return a;
}

void BM_SetTime200Objects(benchmark::State& state)
{
    auto a = scene(200, 4);
    float t = 0.f;
    for (auto _ : state) {
        t += 0.016f;
        a->set_time(t);
        benchmark::DoNotOptimize(a->objects().front()->transformation().matrix());
    }
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SetTime200Objects);

// A file of about 1 MB: 200 objects of 180 vertices with their tracks.
const std::string& megabyte_file()
{
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / ("bench_a3d_" + std::to_string(::getpid()) + ".a3d")).string();
        io::OFStream out;
        out.open(p);
        scene(200, 180)->write(out);
        out.close();
        return p;
    }();
    return path;
}

void BM_LoadMegabyteFile(benchmark::State& state)
{
    const std::string& path = megabyte_file();
    for (auto _ : state) {
        Animation a;
        io::IFStream in(path);
        bool ok = a.read(in);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadMegabyteFile)->Unit(benchmark::kMillisecond);

// The reference: the same file's bytes read into memory.
void BM_ReadMegabyteFileBytes(benchmark::State& state)
{
    const std::string& path = megabyte_file();
    std::string bytes(std::filesystem::file_size(path), '\0');
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadMegabyteFileBytes)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvo::bench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove(korvo::bench::megabyte_file());
    return 0;
}
