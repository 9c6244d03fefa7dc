// Scene animations: setting the time of 200 animated objects once per frame, and projecting
// and sorting them; drawing an animation in software against drawing its triangles
// directly; the pixel test of a mouse move against a bounds test; and loading a file of
// about 1 MB from disk against reading the same bytes.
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
#include "imaging/images/memory_image.h"
#include "framework/graphics.h"
#include "engine/a3d/render_chunks.h"
#include "engine/a3d/scene.h"
#include "engine/a3d/texture_controllers.h"
#include "engine/a3d/value_bindings.h"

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

// Setting the time, projecting every vertex and sorting the objects: a frame's preparation.
void BM_ProjectAndSort200Objects(benchmark::State& state)
{
    auto a = scene(200, 4);
    float t = 0.f;
    for (auto _ : state) {
        t += 0.016f;
        a->get_render_chunks(t);
        benchmark::DoNotOptimize(a->render_chunks().data());
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ProjectAndSort200Objects);

// A small animation as the sample data has them: 12 textured quads of 32 x 32 pixels.
std::shared_ptr<Animation> quads()
{
    auto a = scene(12, 4);
    auto texture = std::make_shared<Texture>(32, 32);
    texture->Fill(0xC0FF8040);
    for (std::size_t i = 0; i < a->objects().size(); ++i) {
        Object& o = *a->objects()[i];
        Vertex v[4];
        const float x = float(i % 4) * 40.f, y = float(i / 4) * 40.f;
        const float corners[4][4] = {{0, 0, 0, 0}, {32, 0, 1, 0}, {32, -32, 1, 1}, {0, -32, 0, 1}};
        for (int k = 0; k < 4; ++k) {
            v[k].position = math::Vector3F(x + corners[k][0], -y + corners[k][1], 0.f);
            v[k].u = corners[k][2];
            v[k].v = corners[k][3];
        }
        o.mesh().vertices().assign(v, v + 4);
        o.mesh().indices() = {0, 1, 2, 0, 2, 3};
        o.transformation() = g::TransformationController();
        o.material().diffuse_map() = Map();
        o.material().diffuse_map().set_image(texture);
        o.material().clear_controllers();
        o.material().set_color(fw::Color(255, 255, 255, 255));
        o.clear_controllers();
    }
    a->invalidate_bounds();
    return a;
}

// Drawing through the animation (evaluation cached, batching, state saving) into a
// software image.
void BM_DrawAnimationSoftware(benchmark::State& state)
{
    auto a = quads();
    fw::MemoryImage target(256, 256);
    fw::Graphics g(&target);
    for (auto _ : state) {
        a->render_at(g, 40.f, 40.f, 0.f, 1.f, fw::Color(255, 255, 255, 255));
        benchmark::DoNotOptimize(target.GetBits());
    }
}
BENCHMARK(BM_DrawAnimationSoftware);

// The reference: the same triangles handed straight to the triangle drawing.
void BM_DrawTrianglesSoftware(benchmark::State& state)
{
    auto a = quads();
    a->get_render_chunks(0.f);
    std::vector<fw::TriVertex> triangles;
    for (const auto& chunk : a->render_chunks())
        for (fw::TriVertex v : chunk->vertices) {
            v.x += 40.f;
            v.y += 40.f;
            triangles.push_back(v);
        }
    fw::Image* texture = a->objects()[0]->material().diffuse_map().image().get();
    fw::MemoryImage target(256, 256);
    fw::Graphics g(&target);
    g.SetColorizeImages(true);
    for (auto _ : state) {
        g.DrawTrianglesTex(texture, reinterpret_cast<const fw::TriVertex(*)[3]>(triangles.data()),
                           int(triangles.size() / 3));
        benchmark::DoNotOptimize(target.GetBits());
    }
}
BENCHMARK(BM_DrawTrianglesSoftware);

// A mouse move over a control showing the animation: the pixel probe draws the animation
// into a 2 x 2 image; the reference asks only whether the point is inside the bounds.
void BM_PixelTest(benchmark::State& state)
{
    auto a = quads();
    int i = 0;
    for (auto _ : state) {
        const float x = float(i++ % 150), y = float((i * 7) % 110);
        benchmark::DoNotOptimize(a->get_pixel(x, y, 0.f, 1.f));
    }
}
BENCHMARK(BM_PixelTest);

void BM_BoundsTest(benchmark::State& state)
{
    auto a = quads();
    int i = 0;
    for (auto _ : state) {
        const float x = float(i++ % 150), y = float((i * 7) % 110);
        const std::array<float, 4> r = a->dimensions(0.f);
        benchmark::DoNotOptimize(r[0] <= x && x < r[2] && r[1] <= y && y < r[3]);
    }
}
BENCHMARK(BM_BoundsTest);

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
