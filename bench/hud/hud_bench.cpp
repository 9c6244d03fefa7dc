// The level HUD's drawing pass (its panel image, buttons, counters and the checks that
// enable them) against blitting the same panel image directly, and its hit test against
// reading the panel's alpha at the same points directly. Both draw into a software image
// of the screen's size, so the pixels dominate as they do in a frame.
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "game/level/hud/interface.h"
#include "game/logic/level/contour.h"
#include "game/logic/objects/game_packets.h"
#include "imaging/images/memory_image.h"
#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using korvo::game::level::Interface;
using korvo::game::level::InterfaceHost;
namespace logic = korvo::game::logic;

constexpr int screen_width = 1024, screen_height = 768;
constexpr int panel_width = 1024, panel_height = 110;

// A panel of a bar with a transparent strip above it, as the sample's.
std::shared_ptr<fw::MemoryImage> make_panel()
{
    auto image = std::make_shared<fw::MemoryImage>(panel_width, panel_height);
    for (int y = 0; y < panel_height; ++y)
        for (int x = 0; x < panel_width; ++x)
            image->SetPixel(x, y, y < 40 && (x < 400 || x > 624) ? 0x00000000u : 0xFF7A5230u);
    return image;
}

struct Host : InterfaceHost {
    korvo::engine::Control& control() override { return root; }
    logic::Game& game() override { return the_game; }
    std::string level_id() const override { return "garden"; }
    float play_time() const override { return 125.0f; }
    int level_score() const override { return 300; }
    korvo::math::Point2<int> cursor_pos() const override { return {0, 0}; }
    bool game_paused() const override { return false; }
    bool may_leave_level() const override { return true; }
    bool owner_screen_on_top() const override { return true; }
    void send_packet(const logic::GameAction&) override {}
    void show_tip_on_objs(const logic::TipActions&) override {}
    void save_if_in_progress() override {}
    void confirm_restart() override {}

    korvo::engine::Control root;
    logic::Game the_game;
};

struct Scene {
    Scene()
    {
        selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
        // The HUD's layout: its origin and its panel image.
        const auto skin_file = std::filesystem::temp_directory_path() / "bench_hud_skin.xml";
        std::ofstream(skin_file) << "<menu><game><interface position=\"0," << screen_height - panel_height
                                 << "\" background=\"hud/panel\"/></game></menu>";
        korvo::engine::set_skin_file(skin_file.string());
        korvo::engine::create_skin(nullptr);
        logic::set_visible_pixel_alpha(128.0f);
        korvo::game::gui::ImagesCache::set_image_loader(
            [this](const std::string& path, bool) -> korvo::game::gui::ImagesCache::ImagePtr {
                return path == "hud/panel" ? panel : nullptr;
            });
        host.root.set_dimensions({screen_width, screen_height});
        hud = std::make_unique<Interface>(host, &sender);
        for (int i = 0; i < 256; ++i)
            points.push_back({(i * 37) % panel_width, screen_height - panel_height + (i * 13) % panel_height});
    }
    ~Scene()
    {
        hud.reset();
        korvo::engine::destroy_skin();
        korvo::engine::set_skin_file("");
        korvo::game::gui::ImagesCache::set_image_loader(nullptr);
        logic::set_visible_pixel_alpha(-1.0f);
    }

    // The buttons bind their layout to the language property manager.
    std::shared_ptr<korvo::engine::PropertyManagerSelecter> selecter =
        std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard selecter_guard{selecter};

    std::shared_ptr<fw::MemoryImage> panel = make_panel();
    fw::MemoryImage pixels{screen_width, screen_height};
    logic::GamePacketSender sender;
    Host host;
    std::unique_ptr<Interface> hud;
    std::vector<korvo::math::Point2<int>> points;
};

void BM_HudDraw(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        fw::Graphics g(&scene.pixels);
        scene.hud->draw(g, 0.016f);
    }
}
BENCHMARK(BM_HudDraw);

void BM_PanelBlit(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        fw::Graphics g(&scene.pixels);
        g.DrawImage(scene.panel.get(), 0.0f, float(screen_height - panel_height));
    }
}
BENCHMARK(BM_PanelBlit);

void BM_HudHitTest(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        int taken = 0;
        for (const auto& p : scene.points)
            taken += scene.hud->contains_point(p) ? 1 : 0;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_HudHitTest);

void BM_PanelPixelReads(benchmark::State& state)
{
    Scene scene;
    const int origin_y = screen_height - panel_height;
    for (auto _ : state) {
        int taken = 0;
        for (const auto& p : scene.points)
            taken += (scene.panel->GetPixel(p.x, p.y - origin_y) >> 24) >= 128u ? 1 : 0;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_PanelPixelReads);

// The same reads through the image's own pixel query, which answers wherever the image
// keeps its pixels (the HUD's panel may live in a texture).
void BM_PanelImageReads(benchmark::State& state)
{
    Scene scene;
    const int origin_y = screen_height - panel_height;
    for (auto _ : state) {
        int taken = 0;
        for (const auto& p : scene.points)
            taken += scene.panel->do_get_pixel(p.x, p.y - origin_y).m_alpha >= 128 ? 1 : 0;
        benchmark::DoNotOptimize(taken);
    }
}
BENCHMARK(BM_PanelImageReads);

} // namespace

BENCHMARK_MAIN();
