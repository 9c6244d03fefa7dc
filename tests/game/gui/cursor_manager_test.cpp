// The drawn cursors of the common skin: loading the numbered descriptions, switching
// by id and by type, drawing at the mouse position, the framework's hand cursor asked
// for by a widget, and the system cursor standing in for a cursor without a picture.
#include "game/gui/cursor_manager.h"

#include "framework/app_base.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/gui/events.h"
#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "base/log_capture.h"
#include "platform/window/window.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace engine = korvo::engine;
using korvo::game::gui::CursorManager;

using korvo::test::solid_tga;

constexpr std::uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u, white = 0xFFFFFFFFu;

// Puts the common skin slot back however the test ends.
struct CommonSkinGuard {
    ~CommonSkinGuard()
    {
        engine::destroy_common_skin();
        engine::set_common_skin_file(file);
    }
    std::string file = engine::common_skin_file();
};

// A data folder with cursor pictures, a common skin describing them (node 6 missing,
// so node 7 is never read), and an application whose framework cursor number the
// manager follows.
class Cursors : public ::testing::Test {
protected:
    Cursors() : here(dir.path()), cache_guard(&cache)
    {
        fw::register_resource_loaders(cache);
        std::filesystem::create_directories(dir / "data/gui/cursors");
        dir.write_file("data/gui/cursors/pointer.tga", solid_tga(4, 4, red));
        dir.write_file("data/gui/cursors/hand.tga", solid_tga(2, 2, blue));
        dir.write_file("data/gui/cursors/text.tga", solid_tga(2, 2, green));
        dir.write_file("common_skin.xml", R"(<menu><cursors>
  <cursor_0 id="pointer" fw_cursor="0" image_fname="pointer"/>
  <cursor_1 id="hand" fw_cursor="1" image_fname="hand" offset="0;0"/>
  <cursor_2 id="dragging" fw_cursor="2" image_fname="hand"/>
  <cursor_3 id="text" fw_cursor="3" image_fname="text"/>
  <cursor_4 id="candle" image_fname="candle"/>
  <cursor_5 id="hand" fw_cursor="1" image_fname="hand" offset="1;1"/>
  <cursor_7 id="match" image_fname="pointer"/>
</cursors></menu>)");
        selecter->register_property_manager(engine::common_property_manager_id, "");
        selecter->register_property_manager(engine::lang_property_manager_id, "");
        engine::set_common_skin_file((dir / "common_skin.xml").string());
        engine::create_common_skin();
    }

    // Draws a frame of the manager over white and gives the pixel at (x, y).
    std::uint32_t drawn_at(CursorManager& cursors, int x, int y)
    {
        target.Fill(white);
        fw::Graphics g(&target);
        cursors.draw(g);
        return target.GetPixel(x, y);
    }

    void move_mouse(CursorManager& cursors, int x, int y)
    {
        input.set_cursor_position({x, y});
        cursors.update(0.01f, input);
    }

    // First: the images made during the test register with it and outlive everything else.
    fw::AppBase app;
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here;
    korvo::resources::GroupResourceManager cache;
    korvo::resources::ApplicationCacheGuard cache_guard;
    std::shared_ptr<engine::PropertyManagerSelecter> selecter = std::make_shared<engine::PropertyManagerSelecter>();
    engine::PropertyManagerSelecterGuard guard{selecter};
    CommonSkinGuard skin_guard;
    engine::Input input;
    fw::MemoryImage target{32, 32};
    const int shown_before = platform::os::cursor_display_count();
};

TEST_F(Cursors, the_numbered_descriptions_load_up_to_the_first_gap_and_the_pointer_is_selected)
{
    korvo::test::LogCapture log;
    CursorManager cursors;
    cursors.init();
    EXPECT_EQ("pointer", cursors.current_id());
    std::vector<std::string> ids;
    for (const auto& data : cursors.cursor_ids())
        ids.push_back(data->id);
    EXPECT_EQ((std::vector<std::string>{"candle", "dragging", "hand", "pointer", "text"}), ids)
        << "node 7 lies after the gap; the later \"hand\" replaced the earlier";
    const auto find = [&](const std::string& id) {
        for (const auto& data : cursors.cursor_ids())
            if (data->id == id)
                return data;
        return std::shared_ptr<korvo::game::gui::CursorData>();
    };
    EXPECT_EQ(korvo::math::Point2<int>(2, 2), find("pointer")->offset) << "no offset: the picture's centre";
    EXPECT_EQ(korvo::math::Point2<int>(1, 1), find("hand")->offset);
    EXPECT_EQ(1, find("hand")->fw_cursor);
    EXPECT_TRUE(find("candle")->drawer.empty());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: Не загрузились ресурсы для курсора: id = candle"));

    // A second init reads the descriptions again and selects the pointer again.
    cursors.set_cursor("text");
    cursors.init();
    EXPECT_EQ("pointer", cursors.current_id());
    EXPECT_EQ(5u, cursors.cursor_ids().size());
}

TEST_F(Cursors, ids_and_types_select_cursors_and_unknown_ones_change_nothing)
{
    CursorManager cursors;
    cursors.init();
    struct Case {
        int type;
        const char* id;
        const char* expected;
    };
    const Case cases[] = {
        {1, nullptr, "hand"},  {2, nullptr, "dragging"}, {3, nullptr, "text"},   {0, nullptr, "pointer"},
        {-2, "match", "pointer"}, // never read: after the gap
        {-2, "text", "text"},  {-1, nullptr, "text"},    // type -1 asks for the empty id: unknown
    };
    for (const Case& c : cases) {
        if (c.id)
            cursors.set_cursor(c.id);
        else
            cursors.set_cursor_by_type(c.type);
        EXPECT_EQ(c.expected, cursors.current_id()) << "type " << c.type << " id " << (c.id ? c.id : "");
    }
    struct Mapping {
        int fw_cursor, type;
    };
    for (const Mapping m : {Mapping{0, 0}, Mapping{1, 1}, Mapping{3, 3}, Mapping{11, -1}, Mapping{7, 0}})
        EXPECT_EQ(m.type, korvo::game::gui::cursor_type_from_fw_cursor(m.fw_cursor)) << m.fw_cursor;
}

TEST_F(Cursors, without_custom_cursors_the_framework_shows_the_system_cursor_of_the_selected_kind)
{
    CursorManager cursors;
    cursors.init();
    cursors.set_cursor("hand");
    EXPECT_EQ(1, app.cursor());
    cursors.set_cursor("pointer");
    EXPECT_EQ(0, app.cursor());
    EXPECT_EQ(shown_before, platform::os::cursor_display_count());
    move_mouse(cursors, 10, 10);
    EXPECT_EQ(white, drawn_at(cursors, 10, 10)) << "nothing is drawn while custom cursors are off";
}

TEST_F(Cursors, custom_cursors_are_drawn_at_the_mouse_and_a_widget_asking_for_the_hand_gets_the_drawn_hand)
{
    CursorManager cursors;
    cursors.init();
    cursors.set_custom_cursor(true);
    EXPECT_EQ(shown_before - 1, platform::os::cursor_display_count()) << "the system cursor goes away";
    move_mouse(cursors, 10, 10);
    // The pointer, 4 x 4 about its centre: (8, 8) to (11, 11).
    EXPECT_EQ(red, drawn_at(cursors, 8, 8));
    EXPECT_EQ(red, drawn_at(cursors, 11, 11));
    EXPECT_EQ(white, drawn_at(cursors, 12, 12));

    // A widget with the hand-cursor flag under the mouse switches the framework to the
    // hand: the manager draws its hand (offset (1, 1)) whatever the current id.
    fw::Widget button;
    button.Resize(0, 0, 20, 20);
    button.set_hand_cursor(true);
    app.widget_manager()->AddWidget(&button);
    app.widget_manager()->MouseMove(10, 10);
    EXPECT_TRUE(app.hand_cursor());
    move_mouse(cursors, 10, 10);
    EXPECT_EQ("hand", cursors.cursor_to_draw()->id);
    EXPECT_EQ("pointer", cursors.current_id());
    EXPECT_EQ(blue, drawn_at(cursors, 9, 9));
    EXPECT_EQ(blue, drawn_at(cursors, 10, 10));
    EXPECT_EQ(white, drawn_at(cursors, 11, 11));

    // Leaving the widget gives the pointer back.
    app.widget_manager()->MouseMove(25, 25);
    EXPECT_EQ(0, app.cursor());
    move_mouse(cursors, 25, 25);
    EXPECT_EQ(red, drawn_at(cursors, 24, 24));

    // Opacity 0: drawn fully transparent, still visible.
    cursors.set_alpha(0);
    EXPECT_EQ(white, drawn_at(cursors, 24, 24));
    EXPECT_TRUE(cursors.is_visible());
    app.widget_manager()->RemoveWidget(&button);
}

TEST_F(Cursors, a_cursor_without_a_picture_leaves_the_system_cursor_shown_while_it_is_the_one_to_draw)
{
    {
        CursorManager cursors;
        cursors.init();
        cursors.set_custom_cursor(true);
        EXPECT_FALSE(cursors.system_cursor_shown());
        cursors.set_cursor("candle");
        EXPECT_TRUE(cursors.system_cursor_shown());
        EXPECT_EQ(shown_before, platform::os::cursor_display_count());
        move_mouse(cursors, 10, 10);
        EXPECT_EQ(white, drawn_at(cursors, 10, 10));
        cursors.set_cursor("pointer");
        EXPECT_FALSE(cursors.system_cursor_shown());
        EXPECT_EQ(shown_before - 1, platform::os::cursor_display_count());

        // Hiding twice logs once and keeps the count balanced; show brings it back.
        korvo::test::LogCapture log;
        cursors.set_custom_cursor(false);
        EXPECT_EQ(shown_before, platform::os::cursor_display_count());
        cursors.hide();
        cursors.hide();
        EXPECT_EQ(shown_before - 1, platform::os::cursor_display_count());
        EXPECT_NE(std::string::npos, log.text().find("EXPECT: m.visible"));
        cursors.show();
        EXPECT_EQ(shown_before, platform::os::cursor_display_count());
        cursors.set_custom_cursor(true);
    }
    EXPECT_EQ(shown_before, platform::os::cursor_display_count()) << "the manager gives back what it hid";
}

} // namespace
