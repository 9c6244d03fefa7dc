// The outlines of an object's visible pixels, which every sparkle effect traces when it
// starts, against OpenCV's border following (findContours, outer borders only, every
// border pixel kept) on the same masks. Before timing, each mask's outlines are checked to
// hold the same border pixels as OpenCV's, region by region.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "game/logic/level/contour.h"
#include "game/scene/stars/contour_paths.h"
#include "imaging/images/memory_image.h"

namespace {

using korvo::game::scene::build_contour_paths;

// An object-sized mask: a few overlapping discs, a ring and some specks, the kind of
// shapes object images have.
fw::MemoryImage object_mask(int size)
{
    fw::MemoryImage image(size, size);
    image.Fill(0);
    const float s = static_cast<float>(size);
    struct Disc { float x, y, outer, inner; };
    const Disc discs[] = {{0.35f, 0.4f, 0.25f, 0.f}, {0.55f, 0.5f, 0.2f, 0.f}, {0.78f, 0.22f, 0.12f, 0.07f},
                          {0.2f, 0.82f, 0.1f, 0.f},  {0.7f, 0.8f, 0.14f, 0.05f}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            bool on = (x * 7 + y * 13) % 997 == 0; // specks
            for (const Disc& d : discs) {
                const float dx = x - d.x * s, dy = y - d.y * s;
                const float r2 = dx * dx + dy * dy;
                if (r2 <= d.outer * s * d.outer * s && r2 >= d.inner * s * d.inner * s)
                    on = true;
            }
            if (on)
                image.SetPixel(x, y, 0xFF336699u);
        }
    return image;
}

cv::Mat binary_of(const fw::MemoryImage& image, int threshold)
{
    cv::Mat mat(image.GetHeight(), image.GetWidth(), CV_8UC1);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            mat.at<std::uint8_t>(y, x) = (image.GetPixel(x, y) >> 24) >= std::uint32_t(threshold) ? 255 : 0;
    return mat;
}

// The outer border of every 8-connected region, a region inside another's hole too: the
// borders without a parent in OpenCV's two-level hierarchy.
std::vector<std::vector<cv::Point>> opencv_outer_borders(const cv::Mat& binary)
{
    std::vector<std::vector<cv::Point>> contours;
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(binary, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_NONE);
    std::vector<std::vector<cv::Point>> outer;
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (hierarchy[i][3] < 0)
            outer.push_back(std::move(contours[i]));
    return outer;
}

using PointSet = std::set<std::pair<int, int>>;

std::vector<PointSet> sorted_regions(std::vector<PointSet> regions)
{
    std::sort(regions.begin(), regions.end());
    return regions;
}

bool same_outlines(const fw::MemoryImage& image)
{
    std::vector<PointSet> ours, theirs;
    const auto paths = build_contour_paths(image, 0.f);
    for (const auto& line : paths.polylines()) {
        PointSet set;
        for (const auto& p : line)
            set.insert({p.x, p.y});
        ours.push_back(std::move(set));
    }
    for (const auto& contour : opencv_outer_borders(binary_of(image, 128))) {
        PointSet set;
        for (const auto& p : contour)
            set.insert({p.x, p.y});
        theirs.push_back(std::move(set));
    }
    return sorted_regions(ours) == sorted_regions(theirs);
}

struct AlphaScope {
    AlphaScope() { korvo::game::logic::set_visible_pixel_alpha(128.f); }
    ~AlphaScope() { korvo::game::logic::set_visible_pixel_alpha(-1.f); }
};

void BM_ContourPaths(benchmark::State& state)
{
    AlphaScope alpha;
    const fw::MemoryImage image = object_mask(static_cast<int>(state.range(0)));
    if (!same_outlines(image)) {
        state.SkipWithError("the outlines differ from OpenCV's");
        return;
    }
    for (auto _ : state) {
        auto paths = build_contour_paths(image, 0.f);
        benchmark::DoNotOptimize(paths);
    }
}

// OpenCV is given the mask it needs, made from the image's alpha inside the loop as our
// tracer reads the alpha itself; its own copy for the tracing is its business.
void BM_OpenCvFindContours(benchmark::State& state)
{
    const fw::MemoryImage image = object_mask(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto contours = opencv_outer_borders(binary_of(image, 128));
        benchmark::DoNotOptimize(contours);
    }
}

BENCHMARK(BM_ContourPaths)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenCvFindContours)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
