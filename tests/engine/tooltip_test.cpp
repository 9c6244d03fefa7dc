// Tooltips: the frame's size around its content with borders and paddings, the nine
// parts cut and stretched, mirroring with its swapped paddings and mirrored drawing,
// the tail offset, the text tooltip's wrapping and text; and the screen system
// showing a tooltip beside the resting cursor, kept on the screen at its edges, and
// taking it down, with hover and clicks coming through the window's message queue.
#include "engine/gui/tooltip.h"

#include "fake_font.h"
#include "gui_app_fixture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget_manager.h"
#include "gui_skin_fixture.h"
#include "engine/app.h"
#include "data_access/config.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/static_text.h"
#include "engine/properties/property_holders.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/visual_holders.h"
#include "data_access/user_paths.h"
#include "platform/window/window.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::math::Dimensions2;
using korvo::math::Point2;

constexpr std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;

// A 64 by 48 frame image: its first 10 columns red, the rest blue.
std::string frame_tga()
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = 64, out[14] = 48;
    out[16] = 32;
    out[17] = char(0x28);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t argb = x < 10 ? red : blue;
            out.append(reinterpret_cast<const char*>(&argb), 4);
        }
    return out;
}

// TooltipFrames "menu/tip0" .. "menu/tip4" over one image, and text tooltips "menu/tt".
struct TooltipFrames : ::testing::Test {
    korvo::test::GuiSkin gui{"<menu><tt color=\"0;0;0\"/><framed><border left=\"10\" top=\"12\" right=\"10\" "
                             "bottom=\"12\"/><padding left=\"6\" top=\"4\" right=\"8\" bottom=\"2\"/></framed></menu>",
                             "<menu><hint>Shown text</hint><tt><text>From the skin</text></tt></menu>",
                             "<Resources id=\"Menu\">" + images() + "</Resources>"};
    TooltipFrames() { gui.dir.write_file("data/gui/frame.tga", frame_tga()); }
    static std::string images()
    {
        std::string out;
        for (int i = 0; i < 5; ++i)
            out += "<Image id=\"menu/tip" + std::to_string(i) + "\" path=\"data/gui/frame\"/>";
        return out;
    }
    // Values the layout editor would hold for the node.
    static void set_properties(const std::string& node, const std::vector<std::pair<std::string, std::string>>& values)
    {
        EnginePropertyHolder holder(node, common_property_manager_id);
        for (const auto& [name, text] : values)
            holder.value(name, text);
    }
    static void edit(const std::string& node, const std::string& name, const std::string& text)
    {
        common_property_manager()->properties(node)->property(name)->set_value(text);
    }
    static std::shared_ptr<Control> content(int width, int height)
    {
        auto c = std::make_shared<Control>();
        c->set_dimensions({width, height});
        return c;
    }
};

TEST_F(TooltipFrames, size_to_the_content_and_paddings_never_below_the_borders)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> paddings; // none: from the borders
        Dimensions2<int> content;
        Point2<int> placed;
        Dimensions2<int> size;
    };
    const std::vector<Case> cases = {
        {"paddings from the borders", {}, {100, 20}, {10, 12}, {120, 44}},
        {"no paddings: the borders are the least size", {{"left", "0"}, {"top", "0"}, {"right", "0"}, {"bottom", "0"}},
         {5, 5}, {0, 0}, {20, 24}},
        {"uneven paddings", {{"left", "4"}, {"top", "3"}, {"right", "20"}, {"bottom", "5"}}, {50, 30}, {4, 3}, {74, 38}},
        {"negative paddings round toward zero", {{"left", "-3"}, {"top", "-3"}, {"right", "-3"}, {"bottom", "-3"}},
         {100, 30}, {-2, -2}, {95, 25}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string node = "menu/tip" + std::to_string(i);
        set_properties(node + "/border", {{"left", "10"}, {"top", "12"}, {"right", "10"}, {"bottom", "12"}});
        if (!c.paddings.empty())
            set_properties(node + "/padding", c.paddings);
        auto inside = content(c.content.x, c.content.y);
        Tooltip tip(node, inside, common_property_manager_id);
        tip.update_frame();
        EXPECT_EQ(c.placed, inside->position());
        EXPECT_EQ(c.size, tip.dimensions());
    }
}

// A frame whose borders and paddings only its manager's skin file gives takes them from
// there; what the layout editor holds for the node wins over the file.
TEST_F(TooltipFrames, take_their_borders_and_paddings_from_the_skin_file_until_the_editor_holds_others)
{
    EnginePropertyHolder held("menu/framed/padding", lang_property_manager_id);
    held.value("left", "1");
    Tooltip tip("menu/framed", content(100, 20), lang_property_manager_id);
    tip.update_frame();
    EXPECT_EQ(tip.border_left(), 10.f);
    EXPECT_EQ(tip.border_bottom(), 12.f);
    EXPECT_EQ((Point2<int>{1, 4}), tip.content()->position()) << "the editor's left, the file's top";
    EXPECT_EQ((Dimensions2<int>{109, 26}), tip.dimensions());
}

TEST_F(TooltipFrames, cut_nine_parts_and_stretch_the_edges_and_centre)
{
    set_properties("menu/tip0/border", {{"left", "10"}, {"top", "12"}, {"right", "10"}, {"bottom", "12"}});
    Tooltip tip("menu/tip0", content(100, 20), common_property_manager_id);
    tip.update_frame();
    struct Case {
        const char* part;
        Tooltip::PartRect cut;       // x, y, width, height in the image
        Tooltip::PartRect placement; // centre x, y and stretch factors in the 120 by 44 tooltip
    };
    const std::vector<Case> cases = {
        {"left_top", {0, 0, 10, 12}, {5, 6, 1, 1}},
        {"top", {10, 0, 44, 12}, {60, 6, 100.f / 44, 1}},
        {"right_top", {54, 0, 10, 12}, {115, 6, 1, 1}},
        {"left", {0, 12, 10, 24}, {5, 22, 1, 20.f / 24}},
        {"center", {10, 12, 44, 24}, {60, 22, 100.f / 44, 20.f / 24}},
        {"right", {54, 12, 10, 24}, {115, 22, 1, 20.f / 24}},
        {"left_bottom", {0, 36, 10, 12}, {5, 38, 1, 1}},
        {"bottom", {10, 36, 44, 12}, {60, 38, 100.f / 44, 1}},
        {"right_bottom", {54, 36, 10, 12}, {115, 38, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        const auto cut = tip.part_rect(c.part);
        EXPECT_FLOAT_EQ(c.cut.x, cut.x);
        EXPECT_FLOAT_EQ(c.cut.y, cut.y);
        EXPECT_FLOAT_EQ(c.cut.width, cut.width);
        EXPECT_FLOAT_EQ(c.cut.height, cut.height);
        const auto at = tip.part_placement(c.part);
        EXPECT_FLOAT_EQ(c.placement.x, at.x);
        EXPECT_FLOAT_EQ(c.placement.y, at.y);
        EXPECT_FLOAT_EQ(c.placement.width, at.width);
        EXPECT_FLOAT_EQ(c.placement.height, at.height);
    }
}

// The colours along the middle row of a tooltip drawn at (20, 30) into a 200 by 100
// target: one pixel left of it, its first and last columns, one past it.
std::vector<std::uint32_t> middle_row(Tooltip& tip)
{
    fw::MemoryImage target(200, 100);
    fw::Graphics g(&target);
    tip.draw_to(g, 20, 30);
    const int y = 30 + tip.dimensions().y / 2, right = 20 + tip.dimensions().x;
    return {target.GetPixel(19, y), target.GetPixel(20, y), target.GetPixel(25, y), target.GetPixel(70, y),
            target.GetPixel(right - 3, y), target.GetPixel(right - 1, y), target.GetPixel(right, y)};
}

TEST_F(TooltipFrames, cover_the_tooltip_and_mirror_the_drawn_frame_with_the_paddings)
{
    set_properties("menu/tip0/border", {{"left", "10"}, {"top", "12"}, {"right", "10"}, {"bottom", "12"}});
    set_properties("menu/tip0/padding", {{"left", "4"}, {"right", "20"}});
    auto inside = content(100, 20);
    Tooltip tip("menu/tip0", inside, common_property_manager_id);
    EXPECT_EQ(124, tip.dimensions().x);
    // The image's red left strip lies at the left edge, blue everywhere else.
    EXPECT_EQ((std::vector<std::uint32_t>{0, red, red, blue, blue, blue, 0}), middle_row(tip));
    // Above and below the frame nothing.
    {
        fw::MemoryImage target(200, 100);
        fw::Graphics g(&target);
        tip.draw_to(g, 20, 30);
        EXPECT_EQ(0u, target.GetPixel(70, 29));
        EXPECT_NE(0u, target.GetPixel(70, 30));
        EXPECT_NE(0u, target.GetPixel(70, 30 + 43));
        EXPECT_EQ(0u, target.GetPixel(70, 30 + 44));
    }

    tip.flip_horizontal();
    EXPECT_TRUE(tip.is_flipped_horizontal());
    EXPECT_EQ(20, tip.padding_left());
    EXPECT_EQ(4, tip.padding_right());
    EXPECT_EQ(20, inside->position().x);
    EXPECT_EQ((std::vector<std::uint32_t>{0, blue, blue, blue, red, red, 0}), middle_row(tip));

    // Mirrored top to bottom as well, the frame still covers exactly its rows.
    tip.flip_vertical();
    {
        fw::MemoryImage target(200, 100);
        fw::Graphics g(&target);
        tip.draw_to(g, 20, 30);
        EXPECT_EQ(0u, target.GetPixel(70, 29));
        EXPECT_NE(0u, target.GetPixel(70, 30));
        EXPECT_NE(0u, target.GetPixel(70, 30 + 43));
        EXPECT_EQ(0u, target.GetPixel(70, 30 + 44));
        EXPECT_EQ(red, target.GetPixel(20 + 123, 31));
    }
    tip.flip_vertical();

    // While flipped, the "left" property sets the right padding.
    edit("menu/tip0/padding", "left", "7");
    EXPECT_EQ(7, tip.padding_right());
    EXPECT_EQ(20, tip.padding_left());
    tip.update_frame();
    EXPECT_EQ(127, tip.dimensions().x);
}

TEST_F(TooltipFrames, a_border_edit_rebuilds_the_frame_and_no_image_draws_nothing)
{
    set_properties("menu/tip0/border", {{"left", "10"}, {"top", "12"}, {"right", "10"}, {"bottom", "12"}});
    set_properties("menu/tip0/padding", {{"left", "0"}, {"top", "0"}, {"right", "0"}, {"bottom", "0"}});
    Tooltip tip("menu/tip0", content(5, 5), common_property_manager_id);
    edit("menu/tip0/border", "left", "20");
    tip.update_frame();
    EXPECT_FLOAT_EQ(20, tip.part_rect("center").x);
    EXPECT_EQ((Dimensions2<int>{30, 24}), tip.dimensions());

    Tooltip bare("menu/none", content(30, 10), common_property_manager_id);
    EXPECT_FALSE(bare.frame_image());
    EXPECT_EQ((Dimensions2<int>{30, 10}), bare.dimensions());
    fw::MemoryImage target(50, 50);
    fw::Graphics g(&target);
    bare.draw_to(g, 0, 0);
    EXPECT_EQ(0u, target.GetPixel(5, 5));
}

TEST_F(TooltipFrames, place_their_tail_by_the_flips)
{
    Tooltip tip("menu/none", content(100, 40), common_property_manager_id);
    ASSERT_EQ((Dimensions2<int>{100, 40}), tip.dimensions());
    EXPECT_EQ((Point2<int>{-85, -40}), tip.tail_offset(15));
    tip.flip_horizontal();
    EXPECT_EQ((Point2<int>{-15, -40}), tip.tail_offset(15));
    tip.flip_vertical();
    EXPECT_EQ((Point2<int>{-15, 0}), tip.tail_offset(15));
    tip.place_tail_at({300, 200}, 15);
    EXPECT_EQ((Point2<int>{285, 200}), tip.position());
}

TEST_F(TooltipFrames, text_tooltips_wrap_at_a_third_of_the_width_and_take_key_texts)
{
    auto font = std::make_shared<korvo::test::FakeFont>();
    std::wstring words;
    for (int i = 0; i < 40; ++i)
        words += L"abcd ";
    words.pop_back();
    auto tip = make_text_tooltip("menu/tt", font, words);
    // 341 pixels hold seven 40-pixel words with their spaces: 310 wide, six lines.
    EXPECT_EQ((Dimensions2<int>{310, 130}), tip->static_text().dimensions());
    EXPECT_EQ((Dimensions2<int>{310, 130}), tip->dimensions());
    tip->set_text_width(100);
    EXPECT_EQ(85, tip->dimensions().x);

    struct Case {
        std::wstring given, shown;
    };
    const std::vector<Case> cases = {
        {L"menu/hint", L"Shown text"},
        {L"plain words", L"plain words"},
        {L"", L"From the skin"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, make_text_tooltip("menu/tt", font, c.given)->text());
}

// ---- the screen system's tooltips for the resting cursor ----

// A tooltip that counts its take-downs.
struct CountingTooltip : Tooltip {
    explicit CountingTooltip(std::shared_ptr<Control> content) : Tooltip("menu/plain", content, common_property_manager_id)
    {
    }
    void on_hide() override { ++hides; }
    int hides = 0;
};

struct TooltipHover : ::testing::Test {
    korvo::test::TempDir dir;
    korvo::test::EnvVar data_home{"XDG_DATA_HOME", (dir / "home").string().c_str()};
    korvo::test::CurrentFolder folder{(std::filesystem::create_directories(dir / "program"), dir / "program")};
    PropertyManagerSelecterGuard selecter{PropertyManagerSelecter::instance()};
    std::unique_ptr<korvo::test::HeadlessApp> app;
    std::shared_ptr<BasicScreen> screen = std::make_shared<BasicScreen>();
    Control left_half, right_half, bare;
    std::shared_ptr<CountingTooltip> left_tip, right_tip;

    TooltipHover()
    {
        korvo::test::reset_app_globals();
        app = std::make_unique<korvo::test::HeadlessApp>((dir / "program").string());
        EXPECT_TRUE(app->Init());
        // Three controls side by side: two with tooltips of 100 by 40, one without.
        screen->control().set_dimensions({1024, 768});
        left_half.set_dimensions({400, 768});
        right_half.set_position({400, 0});
        right_half.set_dimensions({624, 700});
        bare.set_position({400, 700});
        bare.set_dimensions({624, 68});
        for (Control* c : {&left_half, &right_half, &bare})
            screen->control().add_child(c);
        auto sized = [](int w, int h) {
            auto c = std::make_shared<Control>();
            c->set_dimensions({w, h});
            return c;
        };
        left_tip = std::make_shared<CountingTooltip>(sized(100, 40));
        right_tip = std::make_shared<CountingTooltip>(sized(100, 40));
        left_half.set_tooltip(left_tip);
        right_half.set_tooltip(right_tip);
        app->screen_system()->push(screen);
        step();
    }
    ~TooltipHover() override
    {
        left_half.set_tooltip(nullptr);
        right_half.set_tooltip(nullptr);
        left_tip.reset();
        right_tip.reset();
        app.reset();
        screen.reset();
        korvo::test::reset_app_globals();
    }
    ScreenSystem& system() { return *dynamic_cast<ScreenSystem*>(app->screen_system()); }
    fw::WidgetManager& widgets() { return *app->widget_manager(); }
    void step() { app->step(); }
    void post(platform::os::MessageType type, int x, int y)
    {
        platform::os::Message m = korvo::test::mouse_message(type, x, y);
        if (type == platform::os::MessageType::button_down) {
            m.button = platform::os::MouseButton::left;
            m.clicks = 1;
        } else if (type == platform::os::MessageType::button_up) {
            m.button = platform::os::MouseButton::left;
        }
        app->window()->post_message(m);
    }
    void rest_at(int x, int y)
    {
        post(platform::os::MessageType::mouse_move, x, y);
        post(platform::os::MessageType::hover, x, y);
        step();
    }
};

TEST_F(TooltipHover, shows_the_tooltip_above_the_cursor_and_keeps_it_on_the_screen)
{
    const int width = application_width();
    struct Case {
        const char* name;
        Point2<int> cursor;
        Point2<int> offset;
        Point2<int> placed;
    };
    const std::vector<Case> cases = {
        {"centred above the cursor, its bottom 2 pixels below it", {200, 300}, {0, 0}, {150, 262}},
        {"at the left edge", {10, 300}, {0, 0}, {0, 262}},
        {"at the right edge", {width - 10, 300}, {0, 0}, {width - 100, 262}},
        {"at the top", {200, 10}, {0, 0}, {150, 0}},
        {"less its offset", {200, 300}, {5, 7}, {145, 255}},
        {"at the left edge, its offset kept inside", {10, 300}, {5, 7}, {0, 255}},
        {"at the right edge, its offset kept inside", {width - 10, 300}, {-5, 0}, {width - 100, 262}},
        {"at the top, its offset kept inside", {200, 10}, {0, 5}, {150, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& tip = c.cursor.x < 400 ? *left_tip : *right_tip;
        tip.set_offset(c.offset);
        rest_at(c.cursor.x, c.cursor.y);
        EXPECT_EQ(&tip, system().shown_tooltip().get());
        EXPECT_EQ(tip.widget(), widgets().popup());
        EXPECT_TRUE(tip.is_shown());
        EXPECT_EQ(c.placed, tip.position());
        tip.set_offset({0, 0});
        rest_at(450, 740); // over the control without a tooltip: taken down
        EXPECT_FALSE(tip.is_shown());
    }
}

TEST_F(TooltipHover, keeps_it_while_the_cursor_is_inside_replaces_it_and_takes_it_down_with_on_hide)
{
    rest_at(200, 300);
    ASSERT_TRUE(left_tip->is_shown());
    rest_at(180, 280); // inside the tooltip (150..250, 262..302): it stays where it was
    EXPECT_EQ((Point2<int>{150, 262}), left_tip->position());
    EXPECT_EQ(0, left_tip->hides);

    // A move out of the tooltip takes it down at once, before any hover.
    post(platform::os::MessageType::mouse_move, 200, 500);
    step();
    EXPECT_FALSE(left_tip->is_shown());
    EXPECT_EQ(1, left_tip->hides);
    EXPECT_EQ(nullptr, system().shown_tooltip());
    rest_at(200, 500); // the same control's tooltip for the new point
    EXPECT_EQ((Point2<int>{150, 462}), left_tip->position());

    // A hover elsewhere without a move in between replaces it without on_hide.
    app->widget_manager()->MouseHover(600, 300);
    EXPECT_TRUE(right_tip->is_shown());
    EXPECT_FALSE(left_tip->is_shown());
    EXPECT_EQ(1, left_tip->hides);

    rest_at(600, 740);
    EXPECT_FALSE(right_tip->is_shown());
    EXPECT_EQ(1, right_tip->hides);
    EXPECT_EQ(nullptr, system().shown_tooltip());
    EXPECT_EQ(nullptr, widgets().popup());
    rest_at(610, 745); // nothing shown, nothing to take down
    EXPECT_EQ(1, right_tip->hides);

    // A click outside takes the pop-up down (here without a move first); the next
    // move forgets it quietly.
    rest_at(200, 300);
    widgets().MouseDown(390, 700, 1);
    widgets().MouseUp(390, 700, 1);
    EXPECT_FALSE(left_tip->is_shown());
    rest_at(600, 740);
    EXPECT_EQ(1, left_tip->hides);
}

// A disabled control shows no tooltip, and neither do its children; nothing below
// the topmost screen shows one, even where a modal screen's root does not reach.
TEST_F(TooltipHover, disabled_controls_and_screens_under_the_top_one_show_none)
{
    left_half.set_enabled(false);
    rest_at(200, 300);
    EXPECT_FALSE(left_tip->is_shown()) << "disabled";
    left_half.set_enabled(true);
    rest_at(200, 310);
    EXPECT_TRUE(left_tip->is_shown()) << "enabled again";
    rest_at(450, 740);
    ASSERT_FALSE(left_tip->is_shown());

    auto modal = std::make_shared<BasicScreen>();
    modal->control().set_modal_dimming(false);
    modal->control().set_dimensions({100, 100});
    app->screen_system()->push_modal(modal);
    step();
    ASSERT_EQ(modal, app->screen_system()->top());
    rest_at(200, 300); // far from the modal root in the middle of the screen
    EXPECT_FALSE(left_tip->is_shown()) << "under a modal screen";
    EXPECT_EQ(nullptr, system().shown_tooltip());
    modal->close();
    step();
    rest_at(200, 320);
    EXPECT_TRUE(left_tip->is_shown()) << "the modal screen gone";
}

TEST_F(TooltipHover, a_pointer_that_rests_gets_its_tooltip_after_the_default_hover_time)
{
    // No hover notice of the test's own: the window makes it from the posted move, on
    // the application's clock, once the pointer has rested the system's default time.
    post(platform::os::MessageType::mouse_move, 200, 300);
    const std::uint64_t start = app->clock;
    while (app->clock - start < 300) {
        step();
        ASSERT_FALSE(left_tip->is_shown()) << "too early, after " << app->clock - start << " ms";
    }
    for (int i = 0; i < 50 && !left_tip->is_shown(); ++i)
        step();
    EXPECT_TRUE(left_tip->is_shown());
    EXPECT_GE(app->clock - start, 400u);
}

TEST_F(TooltipHover, none_shows_while_the_layout_overlay_takes_the_input)
{
    EngineVisualHoldersManager overlay;
    struct InstanceGuard {
        EngineVisualHoldersManager* old = EngineVisualHoldersManager::instance();
        ~InstanceGuard() { EngineVisualHoldersManager::set_instance(old); }
    } guard;
    EngineVisualHoldersManager::set_instance(&overlay);
    overlay.show();
    rest_at(200, 300);
    EXPECT_EQ(nullptr, system().shown_tooltip());
    EXPECT_FALSE(left_tip->is_shown());
    overlay.hide();
    rest_at(200, 310);
    EXPECT_TRUE(left_tip->is_shown()) << "hidden, the overlay lets the tooltips back";
}

TEST_F(TooltipHover, a_text_tooltip_takes_a_click_inside_it)
{
    auto text = make_text_tooltip("menu/plain", std::make_shared<korvo::test::FakeFont>(), L"Open the chest");
    int clicks = 0;
    text->set_on_click([&] { ++clicks; });
    left_half.set_tooltip(text);
    rest_at(200, 300);
    ASSERT_TRUE(text->is_shown());
    const Point2<int> at = text->position() + Point2<int>{5, 5};
    post(platform::os::MessageType::button_down, at.x, at.y);
    post(platform::os::MessageType::button_up, at.x, at.y);
    step();
    EXPECT_EQ(1, clicks);
    text->set_on_click({});
    left_half.set_tooltip(nullptr);
}

} // namespace
