// One frame of the closing picture while it shrinks (its placement for the frame's
// progress, then the picture drawn at that scale) against one plain
// stretched draw of the same picture into the same rectangle, in the same run, on a
// software destination of the game's logical size.
#include "framework/graphics.h"
#include "game/flow/scaling_game_screen.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int width = 1024, height = 768;
const korvo::game::flow::ScalingBox box{100, 50, 612, 434};

std::shared_ptr<fw::MemoryImage> picture()
{
    static const std::shared_ptr<fw::MemoryImage> image = [] {
        auto p = std::make_shared<fw::MemoryImage>(width, height);
        p->Fill(0xFF336699u);
        return p;
    }();
    return image;
}

void BM_ScalingFrame(benchmark::State& state)
{
    fw::MemoryImage screen(width, height);
    fw::Graphics g(&screen);
    const auto image = picture();
    const float progress = float(state.range(0)) / 100.0f;
    for (auto _ : state) {
        const auto frame = korvo::game::flow::scaling_frame(width, height, box, progress);
        korvo::game::flow::draw_scaling_frame(g, *image, frame);
        benchmark::DoNotOptimize(screen.GetBits());
    }
}

// The reference: the same picture stretched into the rectangle the frame covers.
void BM_StretchedDraw(benchmark::State& state)
{
    fw::MemoryImage screen(width, height);
    fw::Graphics g(&screen);
    const auto image = picture();
    const float progress = float(state.range(0)) / 100.0f;
    const auto frame = korvo::game::flow::scaling_frame(width, height, box, progress);
    const fw::Rect dest{int(frame.top_left.x + 0.5f), int(frame.top_left.y + 0.5f), int(width * frame.scale + 0.5f),
                        int(height * frame.scale + 0.5f)};
    for (auto _ : state) {
        g.DrawImage(image.get(), dest, fw::Rect{0, 0, width, height});
        benchmark::DoNotOptimize(screen.GetBits());
    }
}

} // namespace

// Each pair runs side by side, after a warm-up of the reference, so that neither side
// pays alone for a cold cache or a clock that has not risen yet.
int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("warm_up", BM_StretchedDraw)->Arg(0);
    for (int progress : {0, 50, 100}) {
        benchmark::RegisterBenchmark("BM_ScalingFrame", BM_ScalingFrame)->Arg(progress);
        benchmark::RegisterBenchmark("BM_StretchedDraw", BM_StretchedDraw)->Arg(progress);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
