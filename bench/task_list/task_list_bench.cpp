// The HUD's task list at rest: a panel of 12 shown cells (3 columns of 4) updated and
// drawn each frame, against blitting the same 12 pictures at the same places; and the
// panel's hit test of the cursor against its cells. Both draw into a software image of
// the screen's size. The counter "rebuilds" must stay 0: a panel at rest makes no picture.
#include "engine/gui/control.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/logic/objects/game_packets.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "imaging/images/memory_image.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace logic = korvo::game::logic;

// The HUD's root control and the target image both take this size, so the panel is laid out for
// the same area it is drawn into.
constexpr int screen_width = 1024, screen_height = 768;

// Every character a filled box: text images with real pixels and known sizes.
class BoxFont : public fw::Font {
public:
    int ascent() const override { return 14; }
    int descent() const override { return 4; }
    int height() const override { return 18; }
    int string_width(std::wstring_view text) const override { return int(text.size()) * 9; }
    int char_width(wchar_t) const override { return 9; }
    int char_width_kern(wchar_t, wchar_t) const override { return 9; }
    // The baseline is y: each box starts 14 above it and is 18 high, which matches ascent plus
    // descent. Boxes are 8 wide on a 9 pixel advance, so neighbours stay one pixel apart. The
    // rectangle argument is ignored.
    void DrawString(fw::Graphics* g, int x, int y, std::wstring_view text, const fw::Color& color,
                    const fw::Rect&) override
    {
        // The caller's colour is put back afterwards, so drawing text leaves the graphics state as
        // it was.
        const fw::Color old = g->GetColor();
        g->SetColor(color);
        for (std::size_t i = 0; i < text.size(); ++i)
            g->FillRect(x + int(i) * 9, y - 14, 8, 18);
        g->SetColor(old);
    }
};

// Puts a single BoxFont straight into the manager's font table. The id has to equal the one the
// skin names in elements_font, here "cells".
class Fonts : public korvo::engine::ResourceManager {
public:
    explicit Fonts(const std::string& id)
    {
        auto entry = std::make_unique<FontRes>();
        entry->type = ResType::font;
        entry->id = id;
        entry->font = std::make_shared<BoxFont>();
        m_fonts[id] = std::move(entry);
    }
};

// Gives the HUD fixed answers and drops what it sends, so nothing outside the panel changes
// between frames. The cursor stays off the screen at -10, -10.
struct Host : level::InterfaceHost {
    korvo::engine::Control& control() override { return root; }
    logic::Game& game() override { return the_game; }
    std::string level_id() const override { return "study"; }
    float play_time() const override { return 0.0f; }
    int level_score() const override { return 0; }
    korvo::math::Point2<int> cursor_pos() const override { return cursor; }
    bool game_paused() const override { return false; }
    bool may_leave_level() const override { return true; }
    bool owner_screen_on_top() const override { return true; }
    void send_packet(const logic::GameAction&) override {}
    void show_tip_on_objs(const logic::TipActions&) override {}
    void save_if_in_progress() override {}
    void confirm_restart() override {}

    korvo::engine::Control root;
    logic::Game the_game;
    korvo::math::Point2<int> cursor{-10, -10};
};

struct Scene {
    Scene()
    {
        selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
        // The stream is a temporary that closes at the end of its statement, so the skin is
        // completely written before its path is handed on.
        const auto skin_file = std::filesystem::temp_directory_path() / "bench_task_list_skin.xml";
        // Three columns of four rows give the 12 cells. Four cells of 36 with three gaps of 4 take
        // 156 of the panel's 160 height. The very large speeds let appearing and joining finish
        // during the set-up steps.
        std::ofstream(skin_file)
            << "<menu><game><interface><tasks_list appear_alpha_speed=\"100000\"><elements_font id=\"cells\"/>"
               "<joining acceleration=\"1000\" speed_max=\"1000\" back_acceleration=\"1000\"/>"
               "<task_list_common_params position=\"40;600\" dimensions=\"600;160\" rows_num=\"4\" cols_num=\"3\" "
               "element_ly_type=\"const\" element_ly_const=\"36\" elements_col_placing_type=\"with_interval\" "
               "elements_interval_y=\"4\"/></tasks_list></interface></game></menu>";
        korvo::engine::set_skin_file(skin_file.string());
        korvo::engine::create_skin(&fonts);
        host.root.set_dimensions({screen_width, screen_height});
        hud = std::make_unique<level::Interface>(host, &sender);
        auto list = std::make_shared<logic::TasksListGroups>();
        // Numbering from 10 to 21 keeps the ids equally long, so their text order is also their
        // numeric order.
        for (int i = 0; i < 12; ++i)
            list->set_group_keys("group_" + std::to_string(10 + i), {}, 1 + i % 3);
        list->set_output_group_0_size(12);
        host.the_game.set_task_list(list, false);
        hud->task_list_interface().on_task_list_set();
        // One second of panel time in 50 steps brings the cells to rest. The pictures are noted
        // only after that, or those made while settling would count as rebuilds.
        for (int i = 0; i < 50; ++i)
            hud->update_panels(0.02f);
        for (const auto& cell : hud->task_list_interface().elements())
            pictures.push_back(cell->images().image.get());
    }
    ~Scene()
    {
        // As a member, the HUD would otherwise outlive this body and be destroyed after the skin
        // it was built with.
        hud.reset();
        korvo::engine::destroy_skin();
    }
    // Counts cells whose picture is no longer the object noted at set-up. A cell adds at most one,
    // however often its picture changed, and the cells must keep their number and order since both
    // lists share an index.
    int rebuilds() const
    {
        int n = 0;
        const auto& cells = hud->task_list_interface().elements();
        for (std::size_t i = 0; i < cells.size(); ++i)
            n += cells[i]->images().image.get() != pictures[i];
        return n;
    }

    // Declaration order matters here: the HUD takes the host and the sender, so they come before
    // it and go after it.
    Fonts fonts{"cells"};
    std::shared_ptr<korvo::engine::PropertyManagerSelecter> selecter = std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard guard{selecter};
    logic::GamePacketSender sender;
    Host host;
    std::unique_ptr<level::Interface> hud;
    std::vector<fw::Image*> pictures;
    fw::MemoryImage target{screen_width, screen_height};
};

Scene& scene()
{
    // Built on the first call, which each benchmark makes before its timed loop, and then shared
    // by them all.
    static Scene s;
    return s;
}

void TaskListSteadyPanel(benchmark::State& state)
{
    Scene& s = scene();
    level::TaskListInterface& panel = s.hud->task_list_interface();
    // After this error the timed loop below runs no iterations.
    if (panel.element_count() != 12)
        state.SkipWithError("the panel does not show 12 cells");
    fw::Graphics g(&s.target);
    for (auto _ : state) {
        panel.update(0.016f);
        panel.draw(g);
        benchmark::DoNotOptimize(s.target.GetBits());
    }
    state.counters["rebuilds"] = s.rebuilds();
}
BENCHMARK(TaskListSteadyPanel)->Unit(benchmark::kMicrosecond);

// The reference: the same pictures blitted where the cells stand.
void TaskListPlainBlits(benchmark::State& state)
{
    Scene& s = scene();
    const auto& cells = s.hud->task_list_interface().elements();
    // Places are worked out before timing, so the loop pays for the blits alone. The image
    // pointers are borrowed from the cells.
    std::vector<std::pair<fw::Image*, korvo::math::Point2<float>>> blits;
    for (const auto& cell : cells) {
        const auto size = cell->size();
        fw::Image* image = cell->images().image.get();
        // Centres the picture in its cell: one 18 high in a cell of 36 starts 9 below the cell's
        // top.
        blits.push_back({image, {cell->position().x + float((size.x - image->GetWidth()) / 2),
                                 cell->position().y + float((size.y - image->GetHeight()) / 2)}});
    }
    fw::Graphics g(&s.target);
    for (auto _ : state) {
        for (const auto& [image, at] : blits)
            g.DrawImage(image, at.x, at.y);
        benchmark::DoNotOptimize(s.target.GetBits());
    }
}
BENCHMARK(TaskListPlainBlits)->Unit(benchmark::kMicrosecond);

// 256 cursor points over and around the panel.
void TaskListHitTest(benchmark::State& state)
{
    Scene& s = scene();
    const level::TaskListInterface& panel = s.hud->task_list_interface();
    std::vector<korvo::math::Point2<float>> points;
    for (int i = 0; i < 256; ++i)
        points.push_back({float((i * 37) % 700), float(560 + (i * 13) % 208)});
    for (auto _ : state) {
        int hits = 0;
        for (const auto& p : points)
            hits += panel.element_at(p) != nullptr;
        // Using the sum keeps the compiler from dropping the lookups.
        benchmark::DoNotOptimize(hits);
    }
    // The reported time covers a pass over all 256 points, so divide by this for one lookup.
    state.counters["points"] = 256;
}
BENCHMARK(TaskListHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
