// Building a ghost's path: five random points in a 1024 x 768 area joined by a cubic
// curve whose keys are re-timed by the curve's length, which samples it about a hundred
// thousand times. It must stay well under 2 ms, since it happens inside a frame. The
// reference samples a curve through the same number of points as often, and no more.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/logic/objects/game_action.h"
#include "game/scene/ghosts/ghost.h"
#include "imaging/images/memory_image.h"
#include "k/g/cubic_interpolator.h"

namespace {

struct Owner : korvo::game::scene::GhostOwner {
    float game_time() const override { return 0.f; }
    float step_seconds() const override { return 0.01f; }
    void send_packet(const korvo::game::logic::GameAction&) override {}
};

void BM_GhostNewPath(benchmark::State& state)
{
    Owner owner;
    korvo::game::scene::Ghost ghost(owner, 1.f);
    ghost.set_motion(300.f, 0.f, 0.f, 5);
    auto picture = std::make_shared<fw::MemoryImage>(64, 64);
    for (auto _ : state) {
        // A new picture drops the path; the next update builds one.
        ghost.set_image_in_rect(picture, 0.f, 0.f, 0.f, 1024.f, 768.f);
        ghost.update(0.01f);
        benchmark::DoNotOptimize(ghost.position());
    }
}

void BM_CurveSamples(benchmark::State& state)
{
    korvo::g::CubicInterpolator<korvo::math::Vector2F> curve;
    const korvo::math::Vector2F points[5] = {{100, 100}, {900, 200}, {500, 700}, {150, 400}, {800, 600}};
    float time = 0.f;
    for (int i = 0; i < 5; ++i, time += 700.f)
        curve.add_key(points[i], time);
    const float step = time / 100000.f;
    for (auto _ : state) {
        korvo::math::Vector2F sum{0.f, 0.f};
        for (std::size_t k = 1; k < 5; ++k)
            for (float t = curve.keys()[k - 1].time + step; t < curve.keys()[k].time; t += step)
                sum += curve.value_in_segment(k, t);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_GhostNewPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveSamples)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
