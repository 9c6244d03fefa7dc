// Static texts: the typewriter's steps and what it draws, turning it off and
// finishing it, re-wrapping on resize, and the looks read from a skin node.
#include "engine/gui/static_text.h"

#include "fake_font.h"
#include "framework/font.h"
#include "framework/graphics.h"
#include "gui_skin_fixture.h"
#include "engine/gui/text_spot.h"

#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::engine::StaticText;
using korvo::test::FakeFont;

// The time that has built up is cut into steps, and what is left over gives the fraction of the
// group now fading in. For 0.625 s and steps of 0.25 s, two steps give 4 letters and the remaining
// 0.125 s is half a step, so the fraction is 0.5.
TEST(StaticTextTypewriter, steps_reveal_letters_and_fade_in_the_next_group)
{
    struct Case {
        const char* name;
        std::vector<float> updates;
        int shown;
        float fraction;
    };
    // Two letters every quarter second.
    const std::vector<Case> cases = {
        {"nothing before the first update", {}, 0, 0.0f},
        {"0.625 s: two steps, half of the third", {0.625f}, 4, 0.5f},
        {"a step ends only once the time has passed it", {0.625f, 0.125f}, 4, 1.0f},
        {"and then the next step begins", {0.625f, 0.125f, 0.0625f}, 6, 0.25f},
        {"no stop at the end of the text", {10.0f}, 78, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StaticText text;
        text.set_text(L"abcdefgh");
        text.set_typewriter(2, 0.25f);
        // Times are fed one by one because each update adds to what the last one left over; the
        // case without updates checks the state right after the set-up.
        for (float dt : c.updates)
            text.update_typewriter(dt);
        EXPECT_EQ(c.shown, text.shown_chars());
        EXPECT_EQ(c.shown, text.spot().shown_chars());
        // The size of the fading group is set with the typewriter, so it is 2 even before the
        // first update.
        EXPECT_EQ(2, text.spot().fading_chars());
        EXPECT_FLOAT_EQ(c.fraction, text.spot().fading_alpha());
    }
}

// The same 0.625 s seen from the drawing side: the 4 finished letters go out in one call at full
// alpha and the fading pair in a second one. The letters "gh" are not drawn at all, hence exactly
// two calls.
TEST(StaticTextTypewriter, draws_the_shown_letters_whole_and_the_group_at_its_fraction)
{
    auto font = std::make_shared<FakeFont>();
    StaticText text;
    text.set_font(font);
    text.set_color(fw::Color(0, 0, 0, 255));
    text.set_dimensions({200, 30});
    text.set_text(L"abcdefgh");
    text.set_typewriter(2, 0.25f);
    text.update_typewriter(0.625f);
    fw::Graphics g;
    text.on_draw(g);
    ASSERT_EQ(2u, font->drawn.size());
    EXPECT_EQ(L"abcd", font->drawn[0].text);
    EXPECT_EQ(255, font->drawn[0].color.m_alpha);
    EXPECT_EQ(L"ef", font->drawn[1].text);
    // Four letters of 10 pixels stand before the group, so it starts at 40.
    EXPECT_EQ(40, font->drawn[1].x);
    // Half of 255 is 127.5, cut down to 127.
    EXPECT_EQ(127, font->drawn[1].color.m_alpha);
}

// Walks one text through the typewriter's states: whole without it, empty when it is set, frozen
// when it is turned off midway, whole after finishing, and empty again with a new text.
TEST(StaticTextTypewriter, turning_off_keeps_the_reveal_finishing_shows_all_a_new_text_starts_again)
{
    StaticText text;
    text.set_text(L"abcdefgh");
    EXPECT_EQ(8, text.spot().shown_chars()) << "without the typewriter the whole text shows";
    text.set_typewriter(3, 0.1f);
    EXPECT_EQ(0, text.spot().shown_chars());
    // The times here, 0.15 and later 0.35, lie well between multiples of 0.1, which has no exact
    // float form; a time on a boundary could fall to either side.
    text.update_typewriter(0.15f);
    EXPECT_EQ(3, text.shown_chars());

    // A step of zero turns the typewriter off without finishing it: 3 letters stay, later updates
    // add nothing, and it still counts as unfinished until finish_typewriter().
    text.set_typewriter(3, 0.0f);
    EXPECT_FALSE(text.is_typewriter_on());
    text.update_typewriter(1.0f);
    EXPECT_EQ(3, text.spot().shown_chars()) << "off: the reveal stays where it was";
    EXPECT_FALSE(text.is_typewriter_finished());
    text.finish_typewriter();
    EXPECT_TRUE(text.is_typewriter_finished());
    EXPECT_EQ(8, text.spot().shown_chars());

    text.set_typewriter(3, 0.1f);
    text.update_typewriter(0.35f);
    // Setting the typewriter again starts from nothing: three steps of 3 letters make 9, one more
    // than the text has, as the count is not capped.
    EXPECT_EQ(9, text.shown_chars());
    text.set_text(L"a new page");
    EXPECT_EQ(0, text.shown_chars());
    EXPECT_EQ(0, text.spot().shown_chars());
    EXPECT_FALSE(text.is_typewriter_finished());
}

// Taking a negative step away from the time left would make that time grow, so a loop waiting for
// it to run out would not end. Here the typewriter was not on before, so the whole text shows,
// unlike a reveal that is switched off midway.
TEST(StaticTextTypewriter, a_negative_step_turns_it_off_instead_of_looping_for_ever)
{
    StaticText text;
    text.set_text(L"abc");
    text.set_typewriter(1, -0.25f);
    EXPECT_FALSE(text.is_typewriter_on());
    text.update_typewriter(1.0f); // returns
    EXPECT_EQ(3, text.spot().shown_chars());
}

// The fake font is 10 pixels per letter, so "abc defg" needs 80: a width of 50 breaks it at the
// space and 200 takes it on one line.
TEST(StaticTextLayout, resizing_wraps_again_and_fitting_takes_the_wrapped_size)
{
    StaticText text;
    text.set_font(std::make_shared<FakeFont>());
    text.set_text(L"abc defg");
    text.set_dimensions({50, 10});
    EXPECT_EQ((korvo::math::Dimensions2<int>{50, 10}), text.spot().dimensions());
    EXPECT_EQ(2, text.spot().line_count());
    text.set_dimensions({200, 10});
    EXPECT_EQ(1, text.spot().line_count());
    // The width decides the wrapping; the height of 0 is there to be replaced by fit_to_text().
    text.set_dimensions({50, 0});
    text.fit_to_text();
    // The wider of the two lines, "defg", is 4 * 10 = 40. The width thus shrinks from 50 to 40,
    // and the text must still fit in two lines afterwards.
    EXPECT_EQ((korvo::math::Dimensions2<int>{40, 42}), text.dimensions());
    EXPECT_EQ(text.dimensions(), text.spot().dimensions());
    EXPECT_EQ(2, text.spot().line_count());
}

// The three strings are the skin, the language texts and the resource list. The font is found in
// two ways: by the id in the node's font child, or, without such a child, by the node's own path
// followed by "/font".
TEST(StaticTextSkin, takes_its_text_by_its_own_path_its_font_from_the_font_node_and_its_colour)
{
    korvo::test::GuiSkin gui(R"(<menu>
  <caption dimensions="150;40" color="10;20;30"><font id="FONT_MAIN"/></caption>
  <other dimensions="60;20"/>
  <lost color="1;2;3;4"><font id="FONT_LOST"/></lost>
</menu>)",
                             "<menu><caption>Hello there</caption><other>By name</other><lost>Lost</lost></menu>",
                             R"(<Resources id="Menu"><Font id="FONT_MAIN" path="data/fonts/main.txt"/>
  <Font id="menu/other/font" path="data/fonts/main.txt"/></Resources>)");
    struct Case {
        const char* path;
        std::wstring text;
        korvo::math::Dimensions2<int> size;
        bool font;
        fw::Color color;
    };
    // A colour of three numbers is opaque, a fourth one is the alpha, and a node without a colour
    // gets opaque black. The last row shows that a font that is not found leaves text and colour
    // intact, and that a node without dimensions has size zero.
    const std::vector<Case> cases = {
        {"menu/caption", L"Hello there", {150, 40}, true, {10, 20, 30, 255}},
        {"menu/other", L"By name", {60, 20}, true, {0, 0, 0, 255}},
        {"menu/lost", L"Lost", {0, 0}, false, {1, 2, 3, 4}}, // a font id the list lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StaticText text(c.path);
        EXPECT_EQ(c.text, text.text());
        EXPECT_EQ(c.size, text.dimensions());
        EXPECT_EQ(c.size, text.spot().dimensions());
        EXPECT_EQ(c.font, text.spot().font() != nullptr);
        EXPECT_EQ(c.color, text.spot().color());
    }
    StaticText caption("menu/caption");
    EXPECT_EQ(gui.skin().font("FONT_MAIN"), caption.spot().font());
}

// A text passed by the caller replaces the look-up in the language file, while size, font and
// colour still come from the node. The language file here has no entry for "menu/untitled", so a
// look-up would have nothing to find.
TEST(StaticTextSkin, a_text_of_the_callers_takes_the_nodes_look_and_asks_the_language_for_nothing)
{
    korvo::test::GuiSkin gui(R"(<menu><untitled dimensions="150;40" color="10;20;30"><font id="FONT_MAIN"/></untitled>
</menu>)",
                             "<menu><caption>Hello there</caption></menu>",
                             R"(<Resources id="Menu"><Font id="FONT_MAIN" path="data/fonts/main.txt"/></Resources>)");
    // Started after the skin is built, so the log holds what the construction of the text writes
    // and not what loading the skin wrote.
    korvo::test::LogCapture log;
    StaticText text(nullptr, "menu/untitled", L"Given");
    EXPECT_EQ(L"Given", text.text());
    EXPECT_EQ((korvo::math::Dimensions2<int>{150, 40}), text.dimensions());
    EXPECT_EQ(gui.skin().font("FONT_MAIN"), text.spot().font());
    EXPECT_EQ((fw::Color{10, 20, 30, 255}), text.spot().color());
    EXPECT_EQ(log.text().find("menu/untitled"), std::string::npos) << log.text();
    EXPECT_FALSE(gui.skin().text_exist("menu/untitled"));
}

} // namespace

namespace {

// Puts the process-wide editing switch back.
struct StaticTextPropertiesGuard {
    // Reads the switch when the guard is built, so the guard has to be made before the test
    // changes the switch.
    bool was = korvo::engine::Control::static_text_properties();
    ~StaticTextPropertiesGuard() { korvo::engine::Control::set_static_text_properties(was); }
};

// In this mode the constructor leaves the text empty and registers a property group under the
// control's path. Setting a property there reaches the existing control at once, without building
// it again.
TEST(StaticTextSkin, in_the_editing_mode_takes_font_and_colour_from_properties_the_editor_changes)
{
    korvo::test::GuiSkin gui("<menu><caption dimensions=\"150;40\"/></menu>", "<menu><caption>Hello</caption></menu>",
                             R"(<Resources id="Menu"><Font id="FONT_MAIN" path="data/fonts/main.txt"/></Resources>)");
    StaticTextPropertiesGuard guard;
    korvo::engine::Control::set_static_text_properties(true);
    // Built after the guard and so destroyed before it: the mode stays on for the whole life of
    // the control.
    StaticText text("menu/caption");
    EXPECT_EQ(L"", text.text()) << "the editing mode sets no text";
    EXPECT_EQ(nullptr, text.spot().font());
    auto* group = korvo::engine::lang_property_manager()->properties("menu/caption");
    ASSERT_NE(nullptr, group);
    group->property("font")->set_value("FONT_MAIN");
    EXPECT_EQ(gui.skin().font("FONT_MAIN"), text.spot().font());
    group->property("color")->set_value("1; 2; 3; 4");
    EXPECT_EQ(fw::Color(1, 2, 3, 4), text.spot().color());
    EXPECT_EQ(text.dimensions(), text.spot().dimensions());
}

} // namespace
