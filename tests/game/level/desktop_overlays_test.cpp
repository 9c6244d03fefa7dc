// The developer's overlays over a level: each shows only under its own switch, with its
// texts where they belong, and lines over the objects they describe.
#include "desktop_fixture.h"
#include "desktop_cup.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/level/desktop/desktop_overlays.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/level/obj_box.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/level/level_marking_data.h"
#include "game/gui/images_cache.h"
#include "game/scene/fire/obj_fire.h"
#include "game/scene/items/obj_items_drawer.h"
#include "game/scene/lamp_obj.h"
#include "game/scene/presentations/presentation_drawer_a3d.h"
#include "game/scene/obj_interface.h"
#include "game/scene/rain/rain_drawer.h"
#include "game/scene/scene_test_support.h"
#include "game/logic/level/position.h"
#include "game/logic/objects/shape.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/tooltip_renderer.h"
#include "imaging/images/memory_image.h"
#include "support/cheating_switch.h"

#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace korvo::test;

// A box font that keeps every text it writes, with its place.
class TextsFont : public BoxFont {
public:
    struct Written {
        std::wstring text;
        int x, y;
    };
    void DrawString(fw::Graphics* g, int x, int y, std::wstring_view text, const fw::Color& color,
                    const fw::Rect& clip) override
    {
        written.push_back({std::wstring(text), x, y});
        BoxFont::DrawString(g, x, y, text, color, clip);
    }
    const Written* find(const std::wstring& text) const
    {
        for (const Written& w : written)
            if (w.text == text)
                return &w;
        return nullptr;
    }
    std::vector<Written> written;
};

int count_pixels(const fw::MemoryImage& image, std::uint32_t argb, int left = 0, int top = 0, int right = 1 << 20,
                 int bottom = 1 << 20)
{
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.GetHeight()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.GetWidth()); ++x)
            n += image.GetPixel(x, y) == argb;
    return n;
}

constexpr std::uint32_t black = 0xFF000000u, blue = 0xFF0000FFu, red = 0xFFFF0000u;

class LevelOverlays : public LevelDesktop {
protected:
    LevelOverlays()
    {
        font = std::make_shared<TextsFont>();
        manifest.add_font("DebugFont", font);
        make_skin("<menu/>");
        images.images["cup.png"] = image_of(8, 8, [](int, int) { return red; });
    }
    // A red 8 x 8 cup with its top left corner at the point.
    std::shared_ptr<logic::StaticObj> add_cup(korvo::math::Point2F at) { return korvo::test::add_cup(*desktop, at); }
    // The desktop's whole draw into a fresh picture.
    std::unique_ptr<fw::MemoryImage> frame()
    {
        font->written.clear();
        auto target = std::make_unique<fw::MemoryImage>(1024, 768);
        target->Fill(0xFF808080u);
        fw::Graphics g(target.get());
        desktop->on_draw(g);
        return target;
    }

    std::shared_ptr<TextsFont> font;
    ObjectImages images;
};

TEST_F(LevelOverlays, EachTextOverlayWritesItsLinesOnlyUnderItsOwnSwitch)
{
    open();
    desktop->game().set_lifes(2);
    desktop->game().set_points(45);
    desktop->game().bad_clicks.error = 1.5f;
    const std::string folder = desktop->level_info().folder_path;
    ASSERT_FALSE(folder.empty());
    struct Line {
        std::wstring text;
        int x, y;
    };
    struct Case {
        const char* key;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {"debug/@draw_fps", {{L"Fps:", 0, 0}, {L"fps_min:", 0, 10}}},
        {"debug/@draw_stats", {{L"Lifes: 2", 30, 100}, {L"Points: 45", 30, 120}}},
        {"debug/@draw_level_name", {{std::wstring(folder.begin(), folder.end()), 0, 20}}},
        {"debug/@debug_out", {{L"bad_clicks.error = 1.50", 0, 160}}},
    };
    {
        frame();
        EXPECT_TRUE(font->written.empty()) << "every switch off: nothing written";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ConfigSwitch on(c.key, true);
        frame();
        for (const Line& line : c.lines) {
            bool found = false;
            for (const auto& w : font->written)
                found = found || (w.text == line.text && w.x == line.x && w.y == line.y);
            EXPECT_TRUE(found) << std::string(line.text.begin(), line.text.end()) << " at " << line.x << ", "
                               << line.y;
        }
        for (const Case& other : cases) {
            if (&other == &c)
                continue;
            for (const Line& line : other.lines)
                EXPECT_EQ(font->find(line.text), nullptr) << "belongs to " << other.key;
        }
        if (std::string(c.key) != "debug/@draw_fps")
            continue;
        // Each rate ends where "Fps: 999" and "fps_min: 999" would (six-pixel letters), so
        // that a changing count does not move the line.
        for (const auto& [label, y, end] : {std::tuple{L"Fps:", 0, 6 * 8}, std::tuple{L"fps_min:", 10, 6 * 12}}) {
            int ends = -1;
            for (const auto& w : font->written)
                if (w.y == y && w.text != label)
                    ends = w.x + 6 * int(w.text.size());
            EXPECT_EQ(ends, end) << "the rate after " << (y == 0 ? "Fps:" : "fps_min:");
        }
    }
}

TEST_F(LevelOverlays, ShapesBoxesAndMapBoundsAreDrawnOverTheObjectOnlyWhenAsked)
{
    open();
    add_cup({100, 200});
    desktop->update();
    desktop->game().objs_map().update(desktop->game()); // the map as a running frame leaves it
    struct Case {
        const char* key;
        std::uint32_t colour;
        // Where the colour must show: inside the cup, or on its outline.
        bool inside;
    };
    const Case cases[] = {
        {"debug/@draw_shapes", black, true},
        {"debug/@draw_shapes_rects", black, false},
        {"debug/@draw_objs_map_bounds", blue, false},
    };
    // The cup covers (100, 200) to (107, 207): its inner 6 x 6 pixels and its edge ring.
    const auto inside = [](const fw::MemoryImage& f, std::uint32_t c) { return count_pixels(f, c, 101, 201, 107, 207); };
    const auto edge = [](const fw::MemoryImage& f, std::uint32_t c) {
        return count_pixels(f, c, 100, 200, 108, 208) - count_pixels(f, c, 101, 201, 107, 207);
    };
    {
        const auto plain = frame();
        ASSERT_EQ(count_pixels(*plain, red, 100, 200, 108, 208), 64) << "the cup is drawn where it stands";
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ConfigSwitch on(c.key, true);
        const auto f = frame();
        if (c.inside) {
            EXPECT_EQ(inside(*f, c.colour) + edge(*f, c.colour), 64) << "every pixel the shape holds";
        } else {
            EXPECT_GE(edge(*f, c.colour), 14) << "an outline along the cup's box";
            EXPECT_EQ(inside(*f, c.colour), 0) << "the outline only";
        }
    }
}

TEST_F(LevelOverlays, ATooltipOnTheSceneCarriesTheLivingCountUnderTheDebugOutput)
{
    open();
    logic::GameActionCreateTooltip request;
    auto tooltip = std::make_shared<scene::TooltipRenderer>(
        desktop->scene(), request, scene::TooltipPicture{image_of(20, 10, [](int, int) { return black; }), {30, 40}});
    desktop->add_renderer(tooltip);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        ConfigSwitch debug_out("debug/@debug_out", on);
        frame();
        const TextsFont::Written* count = font->find(L"n = " + std::to_wstring(scene::TooltipRenderer::living()));
        ASSERT_EQ(count != nullptr, on);
        if (on) {
            EXPECT_EQ(count->x, 30);
            EXPECT_EQ(count->y, 40);
        }
    }
}

// Records the open-object stars the overlays ask for.
struct StarsHost : level::DesktopOverlaysHost {
    const logic::Game* overlays_game() const override { return &game; }
    const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& overlays_renderers() const override
    {
        return renderers;
    }
    std::string overlays_level_folder() const override { return {}; }
    level::ViewRect overlays_view() const override { return {}; }
    void play_open_obj_stars(const std::shared_ptr<logic::Obj>& obj) override { played.push_back(obj.get()); }

    logic::Game game;
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> renderers;
    std::vector<const logic::Obj*> played;
};

// Under "debug/@play_open_obj" a click plays the stars on each dynamic object the level
// marks, in order; a marked one the level no longer has is passed over.
TEST(DeveloperOverlays, AClickPlaysTheOpenObjectStarsOnEveryDynamicObjectOnlyUnderItsSwitch)
{
    StarsHost host;
    auto first = std::make_shared<logic::DynamicObj>(), second = std::make_shared<logic::DynamicObj>();
    {
        korvo::test::LogCapture quiet; // bare objects without their catalogue entries
        host.game.add_obj(first);
        host.game.add_obj(std::make_shared<logic::StaticObj>());
        host.game.add_obj(second);
    }
    host.game.level_marking().dyn_objs().resize(3);
    level::DesktopOverlays overlays(host);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        ConfigSwitch play("debug/@play_open_obj", on);
        host.played.clear();
        overlays.on_scene_click();
        const std::vector<const logic::Obj*> expected =
            on ? std::vector<const logic::Obj*>{first.get(), second.get()} : std::vector<const logic::Obj*>{};
        EXPECT_EQ(host.played, expected);
    }
}

// ---- the single overlays ----

TEST_F(LevelOverlays, AnA3dLooksTimeIsWrittenAtItsPlace)
{
    scene::PresentationDrawerA3D a3d;
    fw::MemoryImage target(200, 120);
    fw::Graphics g(&target);
    level::draw_a3d_time(g, a3d, {10, 10});
    EXPECT_TRUE(font->written.empty()) << "a look without its animation has no time";
    auto look = std::make_shared<logic::PresentationData>();
    look->file_name = "none";
    look->out_type = logic::presentation_data::out_animation_3d;
    a3d.presentation_data = look;
    scene::GameInterfaceDummy level;
    {
        korvo::test::LogCapture quiet; // the file is missing: the animation plays nothing
        a3d.on_update(level, 0.1f, nullptr);
    }
    if (!a3d.animation())
        GTEST_SKIP() << "no animation object for a missing file";
    level::draw_a3d_time(g, a3d, {10, 12});
    ASSERT_EQ(font->written.size(), 1u);
    EXPECT_EQ(font->written[0].text.rfind(L"animation_3d->time = ", 0), 0u);
    EXPECT_EQ(font->written[0].x, 10);
    EXPECT_EQ(font->written[0].y, 12);
}

// A lamp whose one flame has no picture: only the light's state is drawn.
class Lamp : public korvo::test::LampObj {
public:
    Lamp()
    {
        logic::LightSourceAnimation flame;
        flame.file_name = "no_such_flame";
        flame.play_time = 1;
        data->light_source_animations = {flame};
    }
};

// A lit light's state index, intensity and flame time, one under the other; a light
// switched off writes nothing.
TEST_F(LevelOverlays, ALightsStateIsWrittenOnlyWhileItIsLit)
{
    for (const bool lit : {true, false}) {
        SCOPED_TRACE(lit);
        Lamp lamp;
        lamp.on = lit;
        scene::ObjLightSourceDrawer light;
        {
            korvo::test::LogCapture quiet; // no flame picture: only the state counts
            light.update(lamp, 0.1f);
        }
        font->written.clear();
        fw::MemoryImage target(200, 120);
        fw::Graphics g(&target);
        level::draw_light_state(g, light, {5, 7});
        if (!lit) {
            EXPECT_TRUE(font->written.empty());
            continue;
        }
        ASSERT_EQ(font->written.size(), 3u);
        EXPECT_EQ(font->written[0].text, L"state_index = 0");
        EXPECT_EQ(font->written[1].text.rfind(L"intensity = ", 0), 0u);
        EXPECT_EQ(font->written[2].text.rfind(L"time = ", 0), 0u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(font->written[std::size_t(i)].x, 5);
            EXPECT_EQ(font->written[std::size_t(i)].y, 7 + 30 * i);
        }
    }
}

TEST_F(LevelOverlays, ARainsDarkeningLinesSayWhetherItExistsAndHowFarItIs)
{
    struct Case {
        const char* name;
        const char* darkening_image;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"no darkening", "", {L"Darkening exists: false"}},
        {"a darkening just made", "dark.png",
         {L"Darkening exists: true", L"Darkening state: darking_not_exists", L"Darkening intensity: 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<logic::presentation_data::RainData>();
        data->darkening_image_path = c.darkening_image;
        int registered = 0;
        scene::RainDrawer rain([&](std::weak_ptr<scene::lighting::Darkening>) { ++registered; }, nullptr, data);
        rain.create_darkening();
        font->written.clear();
        fw::MemoryImage target(300, 200);
        fw::Graphics g(&target);
        level::draw_rain_darkening(g, rain);
        ASSERT_EQ(font->written.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(font->written[i].text, c.lines[i]);
            EXPECT_EQ(font->written[i].x, 0);
            EXPECT_EQ(font->written[i].y, 100 + 20 * int(i));
        }
    }
}

} // namespace

namespace {

using korvo::test::ConfigText;

// The frame rate's two lines start at the configured "x;y", the second one font line
// lower; a setting that does not read puts them at the corner.
TEST_F(LevelOverlays, TheFrameRateIsWrittenWhereItsPositionSettingSays)
{
    open();
    ConfigSwitch fps("debug/@draw_fps", true);
    struct Case {
        const char* setting;
        int x, y;
    };
    const Case cases[] = {
        {"300;40", 300, 40},
        {" 12 ; 500 ", 12, 500},
        {"-5;7", -5, 7},
        {"nonsense", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        ConfigText at("debug/@fps_out_pos", c.setting);
        frame();
        const TextsFont::Written* rate = font->find(L"Fps:");
        const TextsFont::Written* lowest = font->find(L"fps_min:");
        ASSERT_NE(rate, nullptr);
        ASSERT_NE(lowest, nullptr);
        EXPECT_EQ(rate->x, c.x);
        EXPECT_EQ(rate->y, c.y);
        EXPECT_EQ(lowest->x, c.x);
        EXPECT_EQ(lowest->y, c.y + 10) << "one box-font line below";
    }
}

// A flame's box is outlined in black and each pixel it shows is a white dot there, placed
// through the view; a pixel the flame does not show leaves the frame alone.
TEST_F(LevelOverlays, AFlamesBoxAndVisiblePixelsAreDrawnThroughTheView)
{
    korvo::test::ServedImages served;
    // Opaque on the right half, see-through on the left.
    served.add("data\\Gui\\Objects/half_flame",
               image_of(8, 8, [](int x, int) { return x >= 4 ? 0xFFFFFFFFu : 0x00FFFFFFu; }));
    korvo::test::LampObj lamp;
    logic::LightSourceAnimation flame;
    flame.file_name = "half_flame";
    flame.play_time = 1;
    lamp.data->light_source_animations = {flame};
    scene::ObjLightSourceDrawer light;
    light.update(lamp, 0.1f);
    const scene::ObjFireDrawer& fire = light.fire();
    ASSERT_TRUE(fire.loaded());
    const korvo::math::RectF box = fire.box();
    ASSERT_EQ(box.right - box.left, 8.f);
    ASSERT_EQ(box.bottom - box.top, 8.f);
    // Two shifts that put the flame well inside the picture, at different places.
    const level::ViewRect views[] = {{20.f - box.left, 30.f - box.top, 1.f, 1.f},
                                   {150.f - box.left, 110.f - box.top, 1.f, 1.f}};
    for (const level::ViewRect& view : views) {
        SCOPED_TRACE(view.x);
        fw::MemoryImage target(200, 200);
        target.Fill(0xFF808080u);
        {
            fw::Graphics g(&target);
            level::draw_flame_pixels(g, fire, view);
        }
        const int left = int(view.x + box.left), top = int(view.y + box.top);
        // Inside the outline: the right half white, the left half untouched.
        EXPECT_EQ(count_pixels(target, 0xFFFFFFFFu, left + 4, top + 1, left + 8, top + 8), 4 * 7);
        EXPECT_EQ(count_pixels(target, 0xFF808080u, left + 1, top + 1, left + 4, top + 8), 3 * 7);
        EXPECT_EQ(count_pixels(target, 0xFFFFFFFFu, 0, 0, left + 4, 200), 0) << "nothing for unseen pixels";
        // A dot is a line one pixel long, which may touch the pixel after it, no further.
        EXPECT_EQ(count_pixels(target, 0xFFFFFFFFu, left + 9, 0, 200, 200), 0);
        // The outline's left side and its bottom (below the last row of pixels).
        EXPECT_GE(count_pixels(target, black, left, top + 1, left + 1, top + 8), 6);
        EXPECT_GE(count_pixels(target, black, left + 1, top + 8, left + 8, top + 9), 6);
    }
    // A light switched off has no flame: nothing is drawn.
    lamp.on = false;
    light.update(lamp, 0.1f);
    fw::MemoryImage target(200, 200);
    target.Fill(0xFF808080u);
    {
        fw::Graphics g(&target);
        level::draw_flame_pixels(g, light.fire(), {});
    }
    EXPECT_EQ(count_pixels(target, 0xFF808080u), 200 * 200);
}

// Each item's index is written at its place through the view, with a black cross on it.
TEST_F(LevelOverlays, ItemIndicesAndCrossesAreDrawnAtTheItemsThroughTheView)
{
    korvo::game::gui::ImagesCache cache;
    scene::ObjItemsDrawer items(cache);
    const auto picture = image_of(8, 8, [](int, int) { return red; });
    {
        korvo::test::LogCapture quiet; // the items' looks have no files: they stay at the origin
        items.set_position({40.f, 30.f});
        for (int i = 0; i < 3; ++i)
            items.add_item({[picture] { return picture; }, "no_items_folder"}, true);
        items.update({-1000.f, -1000.f}, 0.f);
    }
    ASSERT_EQ(items.items_num(), 3);
    const level::ViewRect view{100.f, 50.f, 2.f, 2.f};
    fw::MemoryImage target(400, 300);
    target.Fill(0xFF808080u);
    {
        fw::Graphics g(&target);
        level::draw_items_debug(g, items, view);
    }
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const korvo::math::Point2F p = items.item_position(i);
        const TextsFont::Written* index = font->find(std::to_wstring(i));
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(index->x, int(100.f + 2.f * p.x));
        EXPECT_EQ(index->y, int(50.f + 2.f * p.y));
    }
    // The cross's arms reach five pixels each way from the place; the index's letters lie
    // above it, so the lower arm is the cross's alone.
    const korvo::math::Point2F p = items.item_position(0);
    const int cx = int(100.f + 2.f * p.x), cy = int(50.f + 2.f * p.y);
    EXPECT_GE(count_pixels(target, black, cx, cy + 2, cx + 1, cy + 6), 4) << "the cross's lower arm";
}

// A complete item keeps its index but loses its cross.
TEST_F(LevelOverlays, ACompleteItemHasNoCross)
{
    korvo::game::gui::ImagesCache cache;
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete);
        scene::ObjItemsDrawer items(cache);
        const auto picture = image_of(8, 8, [](int, int) { return red; });
        {
            korvo::test::LogCapture quiet;
            items.set_position({40.f, 30.f});
            items.add_item({[picture] { return picture; }, "no_items_folder"}, true);
            if (complete)
                items.item_leave_state(0);
        }
        fw::MemoryImage target(400, 300);
        target.Fill(0xFF808080u);
        font->written.clear();
        {
            fw::Graphics g(&target);
            level::draw_items_debug(g, items, {100.f, 50.f, 1.f, 1.f});
        }
        ASSERT_NE(font->find(L"0"), nullptr);
        const korvo::math::Point2F p = items.item_position(0);
        const int cx = 100 + int(p.x), cy = 50 + int(p.y);
        // The lower arm: the index's letters do not reach there.
        EXPECT_EQ(count_pixels(target, black, cx, cy + 2, cx + 1, cy + 6) > 0, !complete);
    }
}

} // namespace
