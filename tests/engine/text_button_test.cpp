// The image-and-text push button: its look read from a shared style with the button's
// own colours, caption and size, fonts per state, sizing itself around a fixed centre, the
// caption drawn centred in the state's colour, a caption without a font reported once,
// and hit tests through the state's scene animation.
#include "engine/gui/text_button.h"

#include "a3d_fixtures.h"
#include "a3d_media.h"
#include "button_fixture.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/scene.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korvo::engine;
using korvo::math::Dimensions2;
using korvo::math::Point2;
using korvo::test::BoxFont;
using korvo::test::solid_image;

class TextButtons : public korvo::test::ButtonScreen {
protected:
    // The root is larger than the buttons placed in these tests, and so takes in the mouse
    // positions used both on them and beside them.
    TextButtons() { root().set_dimensions({400, 300}); }
    // Builds a skin with two shared styles, "ok" with size, sound and colours, and "grow" with
    // nothing set. The argument is put after the closing tag of the styles, so its nodes are
    // siblings of "buttons", and their "type" attribute refers back to a style.
    void skin_with(const std::string& buttons)
    {
        make_skin("<menu><buttons><ok dimensions=\"80;30\" sound_path=\"sfx/ok_%state%\">"
                  "<normal color=\"10;20;30\"/><active color=\"40;50;60\"/>"
                  "<selected color=\"70;80;90\"/><disabled color=\"1;2;3;4\"/></ok>"
                  "<grow/></buttons>" +
                      buttons + "</menu>",
                  "<menu><buttons><ok_caption>Fine</ok_caption></buttons></menu>");
    }
};

// For each property the button's own node is asked before the shared style. Here the button sets
// the active colour, so that one differs while the other three come from the style.
TEST_F(TextButtons, a_styled_button_takes_the_style_but_its_own_colours_caption_and_size)
{
    manifest.add_image("menu/buttons/ok/normal", solid_image(80, 30, 0xFF102030u));
    manifest.add_image("menu/buttons/ok/active", solid_image(80, 30, 0xFF405060u));
    auto common = std::make_shared<BoxFont>(6);
    auto pressed = std::make_shared<BoxFont>(7);
    // The first font serves the whole style, while the one below belongs to the selected state and
    // wins there. The other states fall back to the common font.
    manifest.add_font("menu/buttons/ok/font", common);
    manifest.add_font("menu/buttons/ok/selected/font", pressed);
    skin_with("<dialog><ok type=\"ok\" text_path=\"ok_caption\"><active color=\"200;100;50\"/></ok>"
              "<tip type=\"ok\" dimensions=\"60;60\"/></dialog>");
    ImageTextPushButton button(&root(), "menu/dialog/ok");

    EXPECT_EQ((Dimensions2<int>{80, 30}), button.dimensions());
    // A size of the button's own wins over its style's: its pictures would be stretched.
    ImageTextPushButton own_size(&root(), "menu/dialog/tip");
    EXPECT_EQ((Dimensions2<int>{60, 60}), own_size.dimensions());
    EXPECT_FALSE(button.is_auto_sized());
    // The sound path is returned as written, with the "%state%" part still in it.
    EXPECT_EQ("sfx/ok_%state%", button.sound());
    // The name "ok_caption" leads to the text beside the style, under "menu/buttons", although the
    // button itself stands in "menu/dialog".
    EXPECT_EQ(L"Fine", button.caption());
    struct Row {
        int state;
        bool image;
        fw::Font* font;
        fw::Color colour;
    };
    // Pictures were registered for the normal and active states alone; the other two report none
    // instead of borrowing the normal one.
    const std::vector<Row> rows = {
        {BasicButton::state_normal, true, common.get(), fw::Color(10, 20, 30)},
        {BasicButton::state_active, true, common.get(), fw::Color(200, 100, 50)},
        {BasicButton::state_selected, false, pressed.get(), fw::Color(70, 80, 90)},
        {BasicButton::state_disabled, false, common.get(), fw::Color(1, 2, 3, 4)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(BasicButton::state_name(r.state));
        const auto& look = button.state_look(r.state);
        EXPECT_EQ(r.image, look.image != nullptr);
        EXPECT_EQ(r.font, look.font.get());
        EXPECT_EQ(r.colour, look.colour);
        EXPECT_FALSE(look.animation);
    }
    // State numbers outside the four states are tolerated: reading gives an empty image or look,
    // and setting an image is ignored.
    EXPECT_FALSE(button.state_image(4));
    button.set_state_image(solid_image(5, 5, 0xFFFFFFFFu), 7);
    EXPECT_FALSE(button.state_image(7));
    EXPECT_FALSE(button.state_look(-1).image);
}

// The font's numbers are letter width, line height and the offset from the top of the line to the
// drawing height. For the normal state, x is 20 + (80 - 24) / 2 = 48 and y is 20 + (30 - 10) / 2 +
// 8 = 38.
TEST_F(TextButtons, the_caption_is_drawn_centred_in_the_colour_and_font_of_the_state)
{
    auto common = std::make_shared<BoxFont>(6, 10, 8);
    auto hovered = std::make_shared<BoxFont>(8, 12, 9);
    manifest.add_font("menu/buttons/ok/font", common);
    manifest.add_font("menu/buttons/ok/active/font", hovered);
    skin_with("<dialog><ok type=\"ok\" text_path=\"ok_caption\"/></dialog>");
    ImageTextPushButton button(&root(), "menu/dialog/ok");
    // Hovering changes the state, for which the style names a sound; the empty player keeps the
    // test from playing one.
    button.set_sound_player([](const std::string&) {});
    button.set_position({20, 20});
    draw_offscreen(200, 100);
    // Fonts draw in destination pixels: the button's place on the screen is added.
    EXPECT_EQ(1, common->draws);
    EXPECT_EQ(L"Fine", common->last_text);
    EXPECT_EQ(20 + (80 - 4 * 6) / 2, common->last_x);
    EXPECT_EQ(20 + (30 - 10) / 2 + 8, common->last_y);
    EXPECT_EQ(fw::Color(10, 20, 30), common->last_color);
    // The point (30, 30) lies on the button, which covers 20 to 100 by 20 to 50, so the next frame
    // uses the active font and colour. With the wider letters x becomes 20 + (80 - 32) / 2 = 44.
    move(30, 30);
    draw_offscreen(200, 100);
    EXPECT_EQ(1, hovered->draws);
    EXPECT_EQ(20 + (80 - 4 * 8) / 2, hovered->last_x);
    EXPECT_EQ(20 + (30 - 12) / 2 + 9, hovered->last_y);
    EXPECT_EQ(fw::Color(40, 50, 60), hovered->last_color);
}

// With no size in the skin, the button takes that of the current state's picture and keeps its
// centre fixed. At (10, 10) and 100 by 40 the centre is (60, 30); the 120 by 50 picture then has
// its corner at (60 - 60, 30 - 25) = (0, 5).
TEST_F(TextButtons, a_button_without_a_size_grows_and_shrinks_around_its_centre)
{
    manifest.add_image("menu/buttons/grow/normal", solid_image(100, 40, 0xFF0000FFu));
    manifest.add_image("menu/buttons/grow/active", solid_image(120, 50, 0xFF00FF00u));
    skin_with("<panel><grow type=\"grow\"/></panel>");
    ImageTextPushButton button(&root(), "menu/panel/grow");
    button.set_sound_player([](const std::string&) {});
    ASSERT_TRUE(button.is_auto_sized());
    button.set_position({10, 10});
    EXPECT_EQ((Point2<int>{60, 30}), button.centre());
    draw_offscreen(200, 100);
    EXPECT_EQ((Dimensions2<int>{100, 40}), button.dimensions());
    EXPECT_EQ((Point2<int>{10, 10}), button.position());
    move(60, 30);
    draw_offscreen(200, 100);
    EXPECT_EQ((Dimensions2<int>{120, 50}), button.dimensions());
    EXPECT_EQ((Point2<int>{0, 5}), button.position());
    EXPECT_EQ((Point2<int>{60, 30}), button.centre());
    // Outside even the enlarged button, so the state returns to normal. Getting back to exactly
    // (10, 10) shows that the centre does not drift over a round trip.
    move(190, 90);
    draw_offscreen(200, 100);
    EXPECT_EQ((Point2<int>{10, 10}), button.position());
}

// With no picture in any state, the caption gives the size: four letters of 7 pixels by the line
// height of 13. It is known right after construction, before any drawing.
TEST_F(TextButtons, a_caption_alone_sizes_the_button_by_its_font)
{
    manifest.add_font("menu/buttons/grow/font", std::make_shared<BoxFont>(7, 13, 10));
    skin_with("<panel><grow type=\"grow\" text_path=\"ok_caption\"/></panel>");
    ImageTextPushButton button(&root(), "menu/panel/grow");
    EXPECT_EQ((Dimensions2<int>{4 * 7, 13}), button.dimensions());
}

TEST_F(TextButtons, a_caption_without_a_font_is_reported_once_and_not_drawn)
{
    skin_with("<dialog><ok type=\"ok\"/></dialog>");
    ImageTextPushButton button(&root(), "menu/dialog/ok");
    button.set_caption(L"Lost");
    // Started after the caption is set, so the message looked for below has to come from drawing.
    korvo::test::LogCapture log;
    for (int frame = 0; frame < 5; ++frame)
        draw_offscreen(100, 60);
    const std::string line = "EXPECT: !m->state_curr().font, base = menu/dialog/ok";
    const std::string text = log.text();
    const auto first = text.find(line);
    ASSERT_NE(std::string::npos, first) << text;
    // Searching again from just behind the first hit finds a second copy if there is one; five
    // frames must leave exactly one.
    EXPECT_EQ(std::string::npos, text.find(line, first + 1)) << text;
}

// The hit test follows the opaque pixels of the animation and not the button's rectangle, which
// gives different answers in both directions for a picture centred on the button's corner.
TEST_F(TextButtons, with_a_scene_animation_the_hit_test_is_the_animation_s_pixels)
{
    // A 16 by 16 quad whose scene origin is its centre: opaque over (-8, -8) .. (8, 8)
    // around the button's corner, so partly outside the button's rectangle.
    std::string error;
    auto scene = korvo::tools::animation_from_source(
        R"(<animation><object name="q" texture="red" width="16" height="16"/></animation>)", error);
    ASSERT_TRUE(scene) << error;
    std::filesystem::create_directories(dir / "program/data/anim");
    dir.write_file("program/data/anim/ring.a3d", korvo::test_a3d::file_bytes(*scene));
    skin_with("<dialog><ok type=\"ring\"/></dialog>");
    // Replaces the skin file written by skin_with, since the shared styles have no animation, and
    // the skin is created again below to read it. The button has to be made after that.
    dir.write_file("program/skin.xml",
                   "<menu><buttons><ring dimensions=\"40;40\"><normal animation_3d_path=\"data/anim/ring.a3d\"/>"
                   "</ring></buttons><dialog><ring type=\"ring\" position=\"100;100\"/></dialog></menu>");
    korvo::engine::create_skin(&manifest);
    ImageTextPushButton button(&root(), "menu/dialog/ring");
    const auto& look = button.state_look(BasicButton::state_normal);
    ASSERT_TRUE(look.animation);
    // The texture "red" exists as a name in the scene source, so an image is supplied in memory.
    // It is fully opaque, which makes the whole quad count as hit.
    for (const auto& object : look.animation->animation()->objects())
        object->material().diffuse_map().set_texture("red", korvo::test_a3d::plain_image(16, 0xFFFF0000u));
    EXPECT_EQ((Point2<int>{100, 100}), button.absolute_position());
    struct Case {
        Point2<int> at;
        bool inside;
    };
    // Relative to the corner at (100, 100), the point (97, 97) is (-3, -3): outside the rectangle
    // but on the quad, so it hits. The point (120, 120) is inside the 40 by 40 rectangle but
    // beyond the quad's edge at 8, so it misses, as does (130, 101).
    for (const Case& c : std::vector<Case>{{{102, 102}, true}, {{97, 97}, true}, {{120, 120}, false}, {{130, 101}, false}})
        EXPECT_EQ(c.inside, button.is_point_inside(c.at)) << c.at.x << "," << c.at.y;
}

} // namespace
