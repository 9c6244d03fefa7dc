// Twelve items settled around an object (a 32-pixel textured square each): the hit test
// of a point that only the last item covers, so that every item is asked, against
// asking the twelve renders for their visibility at the point directly (the least any
// hit test by pixels can do). The aim is well under a millisecond a test.
#include "a3d_source.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "game/gui/images_cache.h"
#include "game/gui/pixel_visibility.h"
#include "game/scene/items/obj_items_drawer.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace {

namespace scene = korvo::game::scene;
namespace gui = korvo::game::gui;
namespace a3d = korvo::engine::a3d;

constexpr int items_count = 12;

std::shared_ptr<a3d::Animation> from_source(const std::string& xml)
{
    std::string error;
    return korvo::tools::animation_from_source(xml, error);
}

// The colour is packed as alpha, red, green, blue, so 0xFFFFFFFF is opaque white and every pixel
// of the square can count as a hit.
std::shared_ptr<fw::MemoryImage> plain(int side, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(side, side);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// The order of the members matters: the drawer is built with a reference to images, so images must
// come before it. The loader and the items hold this, so a Scene must not be moved or copied.
struct Scene {
    std::map<std::string, std::shared_ptr<a3d::Animation>> files;
    gui::ImagesCache images;
    scene::ObjItemsDrawer drawer{images};
    std::shared_ptr<fw::MemoryImage> picture = plain(32, 0xFFFFFFFFu);
    std::vector<std::unique_ptr<a3d::AnimationRender>> renders;

    Scene()
    {
        // The two paths mirror each other: 80 along x in 0.5, and back.
        files["items/appearing.a3d"] = from_source(
            R"(<animation><point name="position"><position time="0" x="0" y="0"/><position time="0.5" x="80" y="0"/></point></animation>)");
        files["items/disappearing.a3d"] = from_source(
            R"(<animation><point name="position"><position time="0" x="80" y="0"/><position time="0.5" x="0" y="0"/></point></animation>)");
        // Every presentation state gets the same 32 x 32 look, so whichever state an item is in,
        // its file is found. Each parse gives a new animation, so the texture is set on each one.
        for (int s = 0; s < scene::obj_items::presentation_states_num; ++s) {
            auto look = from_source(
                R"(<animation><object name="q" texture="CONTENT" width="32" height="32"/><point name="content"/></animation>)");
            look->set_texture("CONTENT", picture);
            files[std::string("items/") + scene::obj_items::presentation_state_name(s) + ".a3d"] = look;
        }
        // Installed before the drawer is given any items, so that their animations can be found in
        // files.
        gui::ImagesCache::set_animation_loader([this](const std::string& path) -> gui::ImagesCache::AnimationPtr {
            auto it = files.find(path);
            return it == files.end() ? nullptr : it->second;
        });
        drawer.set_position({512.f, 384.f});
        // The step is a twelfth of the full circle, about 0.524 radians or 30 degrees.
        drawer.place_by_angle(0.f, 2.f * std::numbers::pi_v<float> / items_count);
        for (int i = 0; i < items_count; ++i)
            drawer.add_item({[this] { return picture; }, "items"}, true);
        // Each step of 1 is longer than the 0.5 of the appearing path. The positions are read only
        // after both updates, when the items have settled.
        drawer.update({0.f, 0.f}, 1.f);
        drawer.update({0.f, 0.f}, 1.f);
        for (int i = 0; i < items_count; ++i) {
            auto render = std::make_unique<a3d::AnimationRender>();
            // The key comes from the loop over the states. Indexing the map with a name it lacks
            // would insert a null animation instead of failing.
            render->set_animation(files["items/active.a3d"]);
            // The renders stand exactly where the drawer put its items, so both benchmarks ask
            // about the same layout.
            const auto p = drawer.item_position(i);
            render->set_position(p.x, p.y);
            renders.push_back(std::move(render));
        }
    }
    // The loader reads files through this, so it is removed before the members go.
    ~Scene() { gui::ImagesCache::set_animation_loader(nullptr); }

    korvo::math::Point2F last_item_only() const { return drawer.item_position(items_count - 1); }
};

void BM_ItemsDrawerHitTest(benchmark::State& state)
{
    Scene scene;
    const auto point = scene.last_item_only();
    // Checked once, outside the timing. If an earlier item also covered the point, the search
    // could end early and the figure would be too good; the error keeps the timed loop from
    // running.
    if (scene.drawer.item_at(point) != items_count - 1)
        state.SkipWithError("the point is not under the last item alone");
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.drawer.item_at(point));
}
BENCHMARK(BM_ItemsDrawerHitTest)->Unit(benchmark::kMicrosecond);

void BM_RendersVisibilityReference(benchmark::State& state)
{
    Scene scene;
    const auto point = scene.last_item_only();
    for (auto _ : state) {
        int hit = -1;
        // Stops at the first render that is visible at the point. With the point on the last item
        // alone, the first eleven miss and all twelve are asked.
        for (int i = 0; i < items_count && hit < 0; ++i)
            if (gui::pixel_visibility(*scene.renders[std::size_t(i)], point) > 0)
                hit = i;
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_RendersVisibilityReference)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
