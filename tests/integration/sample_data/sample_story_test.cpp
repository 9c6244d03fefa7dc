// The shipped comics and diary read the way their screens read them: every story (the
// opening one and each comics of the campaign) has a picture for each place on the page
// and a text for each picture; the pictures' places stay on the page apart from each
// other and from the "next" button, a picture shown alone stays above the text, and every
// text fits the text's box. Every chapter opens with a scene animation whose file, texts
// and boxes are there and whose texts fit their boxes, and every dialog's background
// level has its level files. The diary has its book, a chapter button for each chapter of
// the campaign and its page's font, and every level a page of its own in it.
#include "engine/gui/skin.h"
#include "engine/gui/text_spot.h"
#include "framework/font.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/level_actions.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/a3d/scene.h"
#include "game/flow/comics_screen.h"
#include "game/flow/story/animation_a3d_screen.h"
#include "game/menu/diary_screen.h"
#include "imaging/images/image.h"
#include "sample_campaign.h"
#include "sample_gui_fixture.h"
#include "png_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace engine = korvo::engine;
namespace flow = korvo::game::flow;
namespace menu = korvo::game::menu;

using korvo::test::SampleGui;

// Measures the data instead of drawing it: node positions and sizes become boxes that are compared
// with each other and with the page, and texts are laid out in their font to see how tall they
// come out. The first test takes its stories from a flat list gathered from the campaign, while
// the other two walk the campaign graph themselves. Each test loads a skin resource group before
// it asks for fonts or images, and the campaign XML is loaded before a graph is built from it.
// Numbered nodes are probed from 0 up to the first missing one.
constexpr int page_width = 1024, page_height = 768;

// Right and bottom lie just past the box, so boxes that share an edge do not overlap: {0, 0, 100,
// 50} and {100, 0, 200, 50} give 100 < 100, which is false. For the same reason a box whose right
// is 1024 is still inside the page.
struct Box {
    int left, top, right, bottom;
    bool overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    bool inside_page() const { return left >= 0 && top >= 0 && right <= page_width && bottom <= page_height; }
};

// Turns a position and a size into edges: (10, 20) with 300 by 40 gives {10, 20, 310, 60}. The
// caller picks the skin, because the texts' boxes come from the main one and the pictures' places
// from the common one.
Box box_of(const engine::Skin& skin, const std::string& node)
{
    const auto at = skin.position(node);
    const auto size = skin.dimensions(node);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// The opening comics and every comics action of the campaign: pictures' folder and the
// node of their places and texts.
std::vector<std::pair<std::string, std::string>> sample_stories()
{
    // The opening story is no campaign action, so the walk below would not find it; it is put in
    // by hand and stays first.
    std::vector<std::pair<std::string, std::string>> stories = {
        {flow::ComicsScreen::start_images_folder, flow::ComicsScreen::start_fragments_path}};
    core::load_campaign_xml(std::string(sample::levels_dir) + "/campaign.xml");
    core::CampaignGraph campaign(core::campaign_xml());
    // The cast gives null for an action of another kind, so only comics are added, in campaign
    // order and with repeats kept.
    for (const auto& chapter : campaign.chapters())
        for (const core::GraphLevel& level : chapter->levels)
            for (const core::LevelActionDescriptor& action : level.actions)
                if (auto* comics = dynamic_cast<const core::LevelActionData_Comics*>(action.data.get()))
                    stories.emplace_back(comics->images_folder, comics->fragments_skin_path);
    return stories;
}

// The places found in the common skin set the count for each story, and the pictures and texts
// under the same number are then looked up in the main skin.
TEST_F(SampleGui, EveryComicsHasAPictureAndATextForEachPlaceAndItsTextsFitTheirBox)
{
    const engine::Skin& skin = *engine::skin();
    const engine::Skin& common = *engine::common_skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const std::string node = flow::ComicsScreen::node;
    const Box text = box_of(skin, node + "/text");
    const auto font = skin.font_by_node(node + "/text/font");
    ASSERT_TRUE(font) << "the comics' text has its font";
    // The button's node gives only its position; its size comes from the shared small button
    // style, so box_of cannot build this box from one node.
    const Box next = {skin.position(node + "/next").x, skin.position(node + "/next").y,
                      skin.position(node + "/next").x + skin.dimensions("menu/buttons/small").x,
                      skin.position(node + "/next").y + skin.dimensions("menu/buttons/small").y};
    EXPECT_TRUE(next.inside_page());
    EXPECT_TRUE(skin.text_exist("menu/buttons/" + skin.string(node + "/next", "text_path", "")));
    // The top edge of a picture shown alone, cut down to a whole pixel.
    const int shown_y = int(common.float_value(node, "position_y"));
    EXPECT_GT(common.float_value(node + "/text", "char_appear_speed"), 0.0f);

    const auto stories = sample_stories();
    // The number is fixed on purpose: without it a comics lost from the campaign would just
    // shorten the loop. Adding a comics to the campaign means raising it.
    ASSERT_EQ(2u, stories.size()) << "the opening comics and the garden's";
    for (const auto& [folder, fragments] : stories) {
        SCOPED_TRACE(fragments);
        EXPECT_TRUE(flow::ComicsScreen::has_comics(folder, fragments));
        std::vector<Box> places;
        // Counting ends at the first number without a position: with fragment0, fragment1 and
        // fragment3 only two places are visited.
        for (int i = 0; common.value_exist(fragments + "/fragment" + std::to_string(i), "position"); ++i) {
            SCOPED_TRACE(i);
            const std::string number = std::to_string(i);
            const auto picture = skin.get_image(folder + "/image" + number);
            ASSERT_TRUE(picture) << "a picture for each place";
            const Box place = box_of(common, fragments + "/fragment" + number);
            EXPECT_TRUE(place.inside_page());
            EXPECT_FALSE(place.overlaps(next)) << "the button stays clear of the page's pictures";
            // Comparing with the earlier places alone covers each pair once, and adding the place
            // afterwards keeps it from being compared with itself.
            for (const Box& other : places)
                EXPECT_FALSE(place.overlaps(other)) << "the pictures lie side by side";
            places.push_back(place);
            // Centred across the page: a picture 600 wide runs from 212 to 812. An odd width keeps
            // its size too, as 601 runs from 211 to 812.
            const Box shown = {(page_width - picture->GetWidth()) / 2, shown_y, (page_width + picture->GetWidth()) / 2,
                               shown_y + picture->GetHeight()};
            EXPECT_FALSE(shown.overlaps(text)) << "the text stays under the picture shown alone";

            std::vector<std::string> keys;
            // A picture's text may be a single key such as "@text0", a series "@text0_0",
            // "@text0_1" and so on, or both; each key found is measured on its own.
            const std::string key = fragments + "/@text" + number;
            if (skin.text_exist(key))
                keys.push_back(key);
            for (int j = 0; skin.text_exist(key + "_" + std::to_string(j)); ++j)
                keys.push_back(key + "_" + std::to_string(j));
            EXPECT_FALSE(keys.empty()) << "a text for each picture";
            for (const std::string& shown_key : keys) {
                engine::TextSpot spot;
                spot.set_font(font);
                // The rectangle is given as a corner and a size, so the edges are turned back into
                // width and height. Only the height of the laid out text is compared below.
                spot.set_rect({text.left, text.top}, {text.right - text.left, text.bottom - text.top});
                spot.set_text(skin.text(shown_key));
                EXPECT_LE(spot.text_extent().y, text.bottom - text.top) << shown_key;
            }
        }
        // The number of places is also the first unused number: after places 0 to 3 there must be
        // no image4.
        EXPECT_FALSE(skin.get_image(folder + "/image" + std::to_string(places.size()))) << "no picture without a place";
    }
}

// Goes through every action of every level once and tries it as a dialog and then as a scene;
// other kinds fall through both casts.
TEST_F(SampleGui, EveryChapterOpensWithAWholeSceneAnimationAndEveryDialogsLevelIsThere)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const std::string node = flow::AnimationA3D_Screen::node;
    const auto font = skin.font_by_node(node + "/text/font");
    ASSERT_TRUE(font) << "the scenes' text has its font";
    EXPECT_TRUE(skin.text_exist("menu/buttons/" + skin.string(node + "/close", "text_path", "")));

    core::load_campaign_xml(std::string(sample::levels_dir) + "/campaign.xml");
    core::CampaignGraph campaign(core::campaign_xml());
    // Counted so that the file checks for dialogs cannot pass merely because no dialog names a
    // level.
    int background_levels = 0;
    for (const auto& chapter : campaign.chapters()) {
        // These two checks must stop the test, since front() on an empty container is undefined.
        ASSERT_FALSE(chapter->levels.empty());
        const core::LevelActions& opening = chapter->levels.front().actions;
        ASSERT_FALSE(opening.empty());
        EXPECT_EQ(opening.front().type, core::LevelActionDescriptor::animation_a3d) << "a chapter opens with a scene";
        for (const core::GraphLevel& level : chapter->levels)
            for (const core::LevelActionDescriptor& action : level.actions) {
                // A dialog without a background level is allowed and skipped.
                if (auto* dialog = dynamic_cast<const core::LevelActionData_Dialog*>(action.data.get());
                    dialog && !dialog->background_level.empty()) {
                    ++background_levels;
                    const std::string base = core::level_file_path(dialog->background_level);
                    // The endings are appended as they are, so a base "x" needs "x.xml", "x.dat"
                    // and "x_objs.xml".
                    for (const char* file : {".xml", ".dat", "_objs.xml"})
                        EXPECT_TRUE(engine::data_file_exists(engine::resolve_data_path(base + file))) << base << file;
                }
                auto* scene = dynamic_cast<const core::LevelActionData_animation_a3d*>(action.data.get());
                if (!scene)
                    continue;
                SCOPED_TRACE(scene->id);
                const auto animation = skin.get_a3d_animation(std::string(flow::AnimationA3D_Screen::animations_folder) +
                                                              scene->id + "/animation.a3d");
                ASSERT_TRUE(animation) << "its animation file";
                EXPECT_GT(animation->play_time(), 0.0f);
                const std::string scene_node = std::string(flow::AnimationA3D_Screen::animations_node) + "/" + scene->id;
                // Declared outside the loop because the final count is checked after it; a scene
                // with no fragments would otherwise pass unnoticed.
                int fragments = 0;
                for (; skin.value_exist(scene_node + "/text_fragment_" + std::to_string(fragments), "life_time");
                     ++fragments) {
                    const std::string fragment = scene_node + "/text_fragment_" + std::to_string(fragments);
                    // The same path names the fragment's node, with its box and life time, and its
                    // text.
                    ASSERT_TRUE(skin.text_exist(fragment)) << fragment << ": its text";
                    const Box box = box_of(skin, fragment);
                    EXPECT_TRUE(box.inside_page()) << fragment;
                    engine::TextSpot spot;
                    spot.set_font(font);
                    spot.set_rect({box.left, box.top}, {box.right - box.left, box.bottom - box.top});
                    spot.set_text(skin.text(fragment));
                    EXPECT_LE(spot.text_extent().y, box.bottom - box.top) << fragment << " fits its box";
                    // A fragment must stay longer than the second within which a click leaves the scene.
                    EXPECT_GT(skin.float_value(fragment, "life_time"), flow::AnimationA3D_Screen::skip_window_seconds);
                }
                EXPECT_GT(fragments, 0) << "its first text fragment";
            }
    }
    EXPECT_EQ(background_levels, 1) << "one dialog plays over its level";
}

TEST_F(SampleGui, TheDiaryHasItsBookAChapterButtonForEachChapterAndItsPagesFont)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources(menu::DiaryScreen::resource_group_name));
    const std::string node = menu::DiaryScreen::node;
    // The stored path has no extension: the skin loads it as it stands, while the PNG reader
    // further down needs ".png" added.
    const auto book = skin.get_image(engine::data_path() + skin.string(node + "/background-image", "path", ""));
    ASSERT_TRUE(book);
    // The exact size matters beyond looks: the rules are sampled below with page coordinates used
    // directly as pixel coordinates.
    EXPECT_EQ(page_width, book->GetWidth());
    EXPECT_EQ(page_height, book->GetHeight());
    const auto font = skin.font_by_node(node + "/page_text/font");
    ASSERT_TRUE(font);
    EXPECT_GT(font->height(), 8);

    // The page's lines of text stand on the book's ruled lines: a rule just under each
    // line's baseline, none through the letters.
    const auto pixels = korvo::game::logic::objs_from_images::load_png_file(
        engine::data_path() + skin.string(node + "/background-image", "path", "") + ".png");
    ASSERT_TRUE(pixels);
    const Box page = box_of(skin, node + "/page_text");
    // One column through the middle of the text box stands for the whole width of the rules.
    const int x = (page.left + page.right) / 2;
    // Adds red, green and blue and leaves alpha out, giving 0 to 765: 0xFFF0E0C0 gives 240 + 224 +
    // 192 = 656.
    const auto brightness = [&](int y) {
        const std::uint32_t p = pixels->GetPixel(x, y);
        return int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255);
    };
    const int line = font->line_spacing();
    // A spacing of zero would keep the loop below from ever ending.
    ASSERT_GT(line, 0);
    int lines = 0;
    // Only whole lines count: a box 400 high with a spacing of 30 holds 13, and the last 10 rows
    // are not looked at.
    for (int top = page.top; top + line <= page.bottom; top += line, ++lines) {
        SCOPED_TRACE(top);
        const int baseline = top + font->ascent();
        // Paper is sampled afresh near the top of each line, so the limits follow the page's
        // shading instead of one fixed brightness.
        const int paper = brightness(top + 2);
        int darkest_under = paper;
        // With a spacing of 30 and an ascent of 22 the baseline is top + 22, and rows top + 23 to
        // top + 27 are searched for the rule.
        for (int y = baseline + 1; y <= baseline + (line - font->ascent()) / 2 + 1; ++y)
            darkest_under = std::min(darkest_under, brightness(y));
        EXPECT_LT(darkest_under, paper - 20) << "a rule under the line's baseline";
        // In the same example rows top + 2 to top + 20 must stay light; the two rows at the
        // baseline are left out.
        for (int y = top + 2; y < baseline - 1; ++y)
            EXPECT_GT(brightness(y), paper - 20) << "no rule through the letters at " << y;
    }
    EXPECT_GE(lines, 10);

    core::load_campaign_xml(std::string(sample::levels_dir) + "/campaign.xml");
    core::CampaignGraph campaign(core::campaign_xml());
    int buttons = 0;
    while (skin.value_exist(node + "/chapter_" + std::to_string(buttons) + "_button", "position"))
        ++buttons;
    EXPECT_EQ(int(campaign.chapters_count()), buttons);
    // Every level of the campaign leaves a page of its own in its chapter of the diary, and
    // the page has its words: the words alone, on a page of the book, fit it.
    std::set<std::string> pages;
    for (const auto& chapter : campaign.chapters()) {
        // The index is the distance between addresses, so the loop must bind chapters by
        // reference; a copy would have an unrelated address.
        const int index = int(&chapter - &campaign.chapters().front());
        for (const core::GraphLevel& level : chapter->levels) {
            int games = 0;
            for (const core::LevelActionDescriptor& action : level.actions) {
                const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
                if (!game)
                    continue;
                ++games;
                SCOPED_TRACE(game->fname);
                const core::DiaryRecord& record = game->diary_record;
                // Stops the test here, as the record's chapter and text path mean nothing when it
                // is empty.
                ASSERT_FALSE(record.empty()) << "the level's diary page";
                EXPECT_EQ(index, record.diary_chapter) << "filed under the level's own chapter";
                EXPECT_TRUE(pages.insert(record.lang_xml_path).second) << "a page of its own";
                ASSERT_TRUE(skin.text_exist(record.lang_xml_path)) << record.lang_xml_path;
                engine::TextSpot spot;
                spot.set_font(font);
                spot.set_rect({page.left, page.top}, {page.right - page.left, page.bottom - page.top});
                spot.set_text(skin.text(record.lang_xml_path));
                EXPECT_LE(spot.text_extent().y, page.bottom - page.top) << "the page fits the book";
            }
            EXPECT_EQ(1, games) << "one game in each level";
        }
    }
    for (const char* button : {"/back", "/prev_page", "/next_page", "/chapter_0_button"}) {
        SCOPED_TRACE(button);
        const std::string key = "menu/buttons/" + skin.string(node + button, "text_path", "");
        EXPECT_TRUE(skin.text_exist(key)) << key;
        // The buttons are taken as 200 by 48 from their positions, not measured from the skin.
        EXPECT_FALSE(box_of(skin, node + "/page_text")
                         .overlaps({skin.position(node + button).x, skin.position(node + button).y,
                                    skin.position(node + button).x + 200, skin.position(node + button).y + 48}))
            << "the page's text stays clear of the buttons";
    }
}

} // namespace
