// The shipped credits read the way their screen reads them: the options screen's Credits
// button has its caption, the background covers the screen, the slide show names its
// pictures without a gap, each slide has its English text, which fits the text rectangle
// without breaking a word, and a slide stays long enough to fade in whole.
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "framework/font.h"
#include "game/gui/drawing_utils.h"
#include "imaging/images/image.h"
#include "k/io/file.h"
#include "sample_gui_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace engine = korvo::engine;

using korvo::test::SampleGui;

constexpr const char* show_node = "menu/credits/slides";

// The lines a text is written in: its line breaks, as characters or as the escape.
int written_lines(const std::wstring& text)
{
    int lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == L'\n' || (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n'))
            ++lines;
    return lines;
}

TEST_F(SampleGui, TheOptionsCreditsButtonHasItsCaptionAndStyle)
{
    const engine::Skin& skin = *engine::skin();
    for (const char* node : {"menu/options-screen/credits", "menu/credits/ok"}) {
        SCOPED_TRACE(node);
        const std::string key = "menu/buttons/" + skin.string(node, "text_path", "");
        EXPECT_TRUE(skin.text_exist(key)) << key;
        EXPECT_TRUE(skin.value_exist("menu/buttons/" + skin.string(node, "type", ""), "dimensions"));
        EXPECT_TRUE(skin.value_exist(node, "position"));
    }
}

TEST_F(SampleGui, TheCreditsShowEverySlideWithItsTextInsideItsRectangle)
{
    const engine::Skin& skin = *engine::common_skin();
    ASSERT_NO_THROW(skin.load_resources("credits"));
    const auto background = skin.get_image("data/Gui/Backgrounds/credits-background");
    ASSERT_TRUE(background);
    EXPECT_EQ(1024, background->GetWidth());
    EXPECT_EQ(768, background->GetHeight());

    ASSERT_TRUE(skin.value_exist(show_node, "slide_time"));
    EXPECT_GT(skin.float_value(show_node, "alpha_inc_time"), 0.0f);
    EXPECT_GE(skin.float_value(show_node, "slide_time"), skin.float_value(show_node, "alpha_inc_time"))
        << "a slide fades in whole before the next one comes";
    const std::string folder = skin.string(show_node, "images_dir", "");
    const std::string text_node = std::string(show_node) + "/text";
    const auto font = skin.font_by_node(text_node);
    ASSERT_TRUE(font);
    const auto at = skin.position(std::string(show_node) + "/image");
    const auto rect_size = skin.dimensions(text_node);

    int slides = 0;
    for (; skin.get_image(folder + "/slide" + std::to_string(slides)); ++slides) {
        SCOPED_TRACE("slide " + std::to_string(slides));
        const auto picture = skin.get_image(folder + "/slide" + std::to_string(slides));
        EXPECT_LE(at.x + picture->GetWidth(), 1024);
        EXPECT_LE(at.y + picture->GetHeight(), skin.position(text_node).y) << "the picture stands above the text";
        const std::string key = std::string(show_node) + "/slide" + std::to_string(slides);
        ASSERT_TRUE(skin.text_exist(key)) << key;
        const std::wstring text = skin.text(key);
        const auto spot = korvo::game::gui::make_text_spot(text, font, skin.color(text_node), rect_size.x, false);
        EXPECT_LE(spot->dimensions().x, rect_size.x) << korvo::narrow(text);
        EXPECT_LE(spot->dimensions().y, rect_size.y) << korvo::narrow(text);
        // Each line as written stays one line: none is wrapped at a space.
        EXPECT_EQ(written_lines(text), spot->line_count()) << korvo::narrow(text);
    }
    EXPECT_GE(slides, 4) << "the game, its makers and what it stands on";
    EXPECT_FALSE(skin.text_exist(std::string(show_node) + "/slide" + std::to_string(slides)))
        << "a text without its picture is never shown";
}

} // namespace
