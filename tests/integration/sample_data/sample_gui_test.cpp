// The sample interface data read the way the screens read it: the common skin's drawn
// cursors, the English skin with every image, font and text its nodes name through the
// resource list, the button masks against their images, the frame animation's cells,
// the skin's files by path and the splash images.
#include "base/log_capture.h"
#include "framework/app_base.h"
#include "framework/font.h"
#include "imaging/images/image.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "framework/resource_image.h"
#include "k/io/file.h"
#include "k/math/rect.h"
#include "engine/a3d_resource.h"
#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "engine/gui/skin.h"
#include "engine/gui/static_text.h"
#include "engine/gui/text_spot.h"
#include "data_access/xml_document.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/menu/gallery_pictures.h"
#include "game/minigames/associations/associations.h"
#include "game/minigames/board_recovery/board_recovery.h"
#include "game/minigames/carving/carving.h"
#include "game/minigames/combination_lock/combination_lock.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/gears/gears.h"
#include "game/minigames/pick_lock/pick_lock.h"
#include "game/minigames/pick_lock/pick_lock_angles.h"
#include "game/minigames/pipe/pipe_connection.h"
#include "game/minigames/puzzle/piece.h"
#include "game/minigames/puzzle/puzzle.h"
#include "game/minigames/radio/radio.h"
#include "game/minigames/restore_places/restore_places.h"
#include "game/minigames/pipe_move/pipe_move.h"
#include "game/minigames/pipe_move/pipe_move_element.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "engine/sound.h"
#include "data_access/xml_attributes_reader.h"
#include "game/lib/cursor_type.h"
#include "data_access/lang_texts.h"
#include "engine/properties/property_registry.h"
#include "engine/resource_manager.h"
#include "resources/group_resource_manager.h"
#include "support/current_folder.h"
#include "png_file.h"
#include "sample_gui_fixture.h"

#include <gtest/gtest.h>

#include <utility>

#include <cwctype>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace engine = korvo::engine;
namespace fs = std::filesystem;

using korvo::test::SampleGui;

TEST_F(SampleGui, EveryDrawnCursorLoadsWithItsHotSpotInsideIt)
{
    const engine::Skin& common = *engine::common_skin();
    std::vector<std::string> ids;
    for (int n = 0;; ++n) {
        const std::string node = "menu/cursors/cursor_" + std::to_string(n);
        const std::string id = common.string(node, "id", "");
        if (id.empty())
            break;
        SCOPED_TRACE(id);
        ids.push_back(id);
        // The cursor manager asks for the lower-case folder; the data has it capitalised.
        const auto image = common.get_image("data/gui/cursors/" + common.string(node, "image_fname", ""));
        ASSERT_TRUE(image);
        EXPECT_EQ(32, image->GetWidth());
        EXPECT_EQ(32, image->GetHeight());
        if (common.value_exist(node, "offset")) {
            const auto hot = common.offset(node);
            EXPECT_TRUE(hot.x >= 0 && hot.x < 32 && hot.y >= 0 && hot.y < 32) << hot.x << "," << hot.y;
            // The hot spot lies on the drawn shape, not beside it.
            const auto bits = pixels(image);
            ASSERT_TRUE(bits);
            EXPECT_NE(0u, bits->GetPixel(hot.x, hot.y) >> 24) << "a transparent hot spot";
        }
    }
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ((std::vector<std::string>{"pointer", "hand", "dragging", "text"}),
              std::vector<std::string>(ids.begin(), ids.begin() + 4))
        << "the framework's four cursor numbers each have a drawn cursor, in their order";
    // The rest are the level's own, each under a name the level asks for.
    std::vector<std::string> known;
    for (int type = 0; type < korvo::game::lib::cursor_type_count; ++type)
        known.emplace_back(korvo::game::lib::cursor_type_name(type));
    for (const std::string& id : ids)
        EXPECT_NE(std::find(known.begin(), known.end(), id), known.end()) << id << " is no cursor the game asks for";
    for (const char* asked :
         {"dyn_obj_locked", "dyn_obj_change", "ghost_aiming", "ghost_kicking", "blot_eraser", "candle", "match"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), asked), ids.end()) << "the sample's levels ask for " << asked;
}

TEST_F(SampleGui, TheSkinsImagesFontsAndTextsAreAllThere)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    ASSERT_NO_THROW(skin.load_resources("Showcase"));

    // Every image and font the screens ask for by node path.
    const char* styles[] = {"menu/buttons/big", "menu/buttons/small"};
    for (const char* style : styles) {
        SCOPED_TRACE(style);
        for (const char* state : {"/normal", "/active", "/selected", "/disabled"})
            EXPECT_TRUE(skin.image_no_throw(std::string(style) + state)) << state;
        EXPECT_TRUE(skin.font_no_throw(std::string(style) + "/font"));
        EXPECT_NE(0, skin.dimensions(style).x);
    }
    const char* images[] = {"menu/showcase/music_on/normal",         "menu/showcase/music_on/checked-normal",
                            "menu/showcase/music_on/checked-disabled", "menu/showcase/volume/thumb",
                            "menu/showcase/volume/track",             "menu/showcase/name",
                            "menu/showcase/levels/background",        "menu/showcase/levels/scrollbar/thumb_normal",
                            "menu/showcase/levels/scrollbar/buttons/down/selected", "menu/showcase/story",
                            "menu/showcase/tooltip",                  "menu/showcase/juggler",
                            "menu/confirm"};
    for (const char* id : images)
        EXPECT_TRUE(skin.image_no_throw(id)) << id;

    // Fonts named by a node's "id" draw the characters the texts use.
    const char* font_nodes[] = {"menu/showcase/title/font", "menu/showcase/music_on_label/font",
                                "menu/showcase/story_text/font", "menu/confirm/title/font", "menu/loading/title/font"};
    for (const char* node : font_nodes) {
        SCOPED_TRACE(node);
        const auto font = skin.font_by_node(node);
        ASSERT_TRUE(font);
        EXPECT_GT(font->height(), 8);
        EXPECT_GT(font->string_width(L"Play, Quit!"), font->string_width(L"Play"));
    }

    // Captions and texts: every key a node points at has its English text.
    const char* buttons[] = {"menu/showcase/play", "menu/showcase/options", "menu/showcase/quit",
                             "menu/showcase/locked", "menu/confirm/yes", "menu/confirm/no"};
    for (const char* node : buttons) {
        const std::string key = "menu/buttons/" + skin.string(node, "text_path", "");
        EXPECT_TRUE(skin.text_exist(key)) << node << " -> " << key;
        EXPECT_TRUE(skin.value_exist(node, "type") && skin.value_exist("menu/buttons/" + skin.string(node, "type", ""),
                                                                        "dimensions"))
            << node << ": its style gives its size";
    }
    for (const char* key : {"menu/window_name", "menu/showcase/title", "menu/showcase/story_text", "menu/showcase/hint",
                            "menu/showcase/levels/level12", "menu/confirm/question", "menu/loading/title"}) {
        EXPECT_TRUE(skin.text_exist(key)) << key;
        EXPECT_NE(skin.text(key), korvo::to_wide(key)) << key;
    }
}

// A dialog of the skin (a node in a dialog style) takes its title from its node's
// "@title" text: a missing one shows the player the key.
TEST_F(SampleGui, EveryDialogOfTheSkinHasATitle)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load("data/skin_en.xml"));
    const korvo::engine::xml::NodePtr menu = document.find_node("menu");
    ASSERT_TRUE(menu);
    int dialogs = 0;
    for (const korvo::engine::xml::NodePtr& node : menu->children()) {
        const korvo::engine::XmlAttribute* type = node ? node->attribute("type") : nullptr;
        if (!type || (type->value() != L"question" && type->value() != L"results"))
            continue;
        ++dialogs;
        const std::string key = "menu/" + node->name() + "/@title";
        EXPECT_TRUE(skin.text_exist(key)) << key;
    }
    EXPECT_GT(dialogs, 10);
}

// A mini-game's Help shows the lesson of its type (the id without its number): without
// one the button would not be offered.
TEST_F(SampleGui, EveryMiniGameOfTheSampleHasItsOwnHelpLesson)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlDocument document;
    ASSERT_TRUE(document.load("data/Logic/levels/mini_games.xml"));
    const korvo::engine::xml::NodePtr games = document.find_node("mini_games");
    ASSERT_TRUE(games);
    int lessons = 0;
    for (const korvo::engine::xml::NodePtr& game : games->children()) {
        if (!game)
            continue;
        const std::string& id = game->name();
        const std::string type = id.substr(0, id.find_last_of('_'));
        const std::string key = "menu/tutor/" + type;
        EXPECT_TRUE(skin.text_exist(key)) << id << " -> " << key;
        EXPECT_NE(skin.text(key), korvo::to_wide(key)) << key;
        ++lessons;
    }
    EXPECT_GE(lessons, 2);
}

// The sample associations as the game reads them: as many right answers as questions,
// each naming an answer the language has, and the answers not already beside their
// questions in the order they start in.
TEST_F(SampleGui, TheSampleAssociationsPairEveryQuestionWithAnAnswerOfTheLanguage)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::associations::AssociationsSettings settings;
    settings.load(reader, "associations_0");
    ASSERT_FALSE(settings.lang_xml_path.empty());
    EXPECT_TRUE(skin.text_exist(settings.lang_xml_path + "/task_text"));
    auto count = [&](const std::string& key) {
        std::size_t n = 0;
        while (skin.text_exist(settings.lang_xml_path + key + std::to_string(n)))
            ++n;
        return n;
    };
    const std::size_t questions = count("/question_"), answers = count("/answer_");
    EXPECT_GE(questions, 3u);
    EXPECT_EQ(answers, questions);
    ASSERT_EQ(settings.answers_right.size(), questions);
    std::vector<std::int32_t> sorted = settings.answers_right;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t n = 0; n < sorted.size(); ++n)
        EXPECT_EQ(sorted[n], std::int32_t(n)) << "every answer belongs to one question";
    bool shuffled = false;
    for (std::size_t n = 0; n < questions; ++n)
        shuffled = shuffled || settings.answers_right[n] != std::int32_t(n);
    EXPECT_TRUE(shuffled);
    EXPECT_GT(settings.answers_movement.speed_max_abs, 0);
    EXPECT_TRUE(fs::exists(settings.graphics_dir + "/background.png")) << settings.graphics_dir;
}

// The sample pick lock as the game reads it: nothing missing, every step within the
// key's reach (its angle in the key's interval, its depth within the key), a key that
// cannot foul by being pulled out, and a door handle with a frame for every click.
TEST_F(SampleGui, TheSamplePickLockCanBeOpenedWithinTheKeysReach)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::pick_lock::PickLockSettings settings;
    {
        korvo::test::LogCapture log;
        settings.load(reader, "pick_lock_0");
        EXPECT_EQ("", log.text());
    }
    const std::string& dir = settings.graphics_dir;
    for (const char* image : {"key", "door_handle", "background", "background_1", "action_rotation_hint",
                              "action_pushing_hint"})
        EXPECT_TRUE(fs::exists(dir + "/" + image + ".png")) << image;
    for (const char* text : {"/action_rotation", "/action_pushing"})
        EXPECT_TRUE(skin.text_exist(settings.lang_xml_path + text)) << text;
    ASSERT_GE(settings.pick_iterations.size(), 2u);
    const auto key = skin.get_image(dir + "/key");
    ASSERT_TRUE(key);
    float depth = settings.key_depth_initial;
    EXPECT_GE(depth, settings.depth_foul_threshold);
    EXPECT_LT(settings.angle_valid_threshold, settings.angle_warning_threshold);
    EXPECT_LT(settings.angle_warning_threshold, settings.angle_foul_threshold);
    EXPECT_LT(settings.depth_valid_threshold, settings.depth_warning_threshold);
    EXPECT_LT(settings.depth_warning_threshold, settings.depth_foul_threshold);
    const auto& interval = settings.key_angle_interval;
    EXPECT_TRUE(korvo::pick_lock::angle_in_interval(interval.x, interval.y, settings.key_angle_initial));
    for (const korvo::pick_lock::PickIteration& step : settings.pick_iterations) {
        EXPECT_TRUE(korvo::pick_lock::angle_in_interval(interval.x, interval.y, step.angle_xoy)) << step.angle_xoy;
        depth += step.depth;
        EXPECT_GE(depth, 0);
        EXPECT_LT(depth, float(key->GetHeight()) / 2) << "most of the key stays outside the lock";
    }
    engine::AnimationOptimizedData frames;
    ASSERT_TRUE(frames.load(dir + "/door_handle_anim.dat"));
    const auto& handle = settings.door_handle_params;
    EXPECT_GE(std::uint32_t(frames.frame_count()),
              handle.warning_click_frames + 1 + 2 * handle.success_click_frames * settings.pick_iterations.size());
}

// The sample restore places as the game makes them: every file they name loads without a
// logged check, the marks' verdicts last as long as the marks, and the picture's places lie
// far enough apart that no mark can be near two of them.
TEST_F(SampleGui, TheSampleRestorePlacesLoadEveryFileAndKeepTheirPlacesApart)
{
    // The counter's font comes with the start-up group, as in the game.
    ASSERT_NO_THROW(engine::skin()->load_resources("Init"));
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::test::LogCapture log;
    auto settings = std::make_shared<korvo::restore_places::RestorePlacesSettings>();
    settings->load(reader, "restore_places_0");
    korvo::restore_places::RestorePlaces game;
    game.create(settings, nullptr);
    game.update(0.02f);
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    EXPECT_FALSE(settings->random_places());
    EXPECT_GT(settings->permissible_error, 0);
    EXPECT_FALSE(game.tries_text().text().empty());

    const auto& places = game.points_from_a3d();
    ASSERT_GE(places.size(), std::size_t(settings->items_num));
    for (std::size_t a = 0; a < places.size(); ++a) {
        EXPECT_TRUE(places[a].x > 0 && places[a].x < 1024 && places[a].y > 0 && places[a].y < 768) << a;
        for (std::size_t b = a + 1; b < places.size(); ++b)
            EXPECT_GT(std::hypot(places[a].x - places[b].x, places[a].y - places[b].y), 2 * settings->permissible_error)
                << a << " and " << b;
    }
    ASSERT_FALSE(game.items().empty());
    ASSERT_TRUE(game.items()[0]->drawer().animation());
    EXPECT_FALSE(game.items()[0]->drawer().animation()->is_cyclic()) << "the scraps fade out for the clicks";
    korvo::game::gui::ImagesCache cache;
    const auto mark = cache.load_a3d(settings->graphics_dir + "/user_mark.a3d", korvo::game::lib::check_existance);
    ASSERT_TRUE(mark);
    for (const char* verdict : {"/user_mark_success.a3d", "/user_mark_fail.a3d"}) {
        const auto animation = cache.load_a3d(settings->graphics_dir + verdict, korvo::game::lib::check_existance);
        ASSERT_TRUE(animation) << verdict;
        EXPECT_EQ(animation->play_time(), mark->play_time()) << verdict;
    }
}

// The sample carving as the game makes it: every image there, each instrument with its
// cuts, every cut on the surface and far enough from the others that one mark never
// lies within reach of two, and each instrument's button in the skin.
TEST_F(SampleGui, TheSampleCarvingHasEveryCutOnItsSurfaceApart)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::test::LogCapture log;
    auto settings = std::make_shared<korvo::carving::CarvingSettings>();
    settings->load(reader, "carving_0");
    korvo::carving::Carving game;
    game.create(settings, nullptr);
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    ASSERT_GE(game.instrument_count(), 2u);
    ASSERT_TRUE(game.layer_upper());
    const auto original = engine::skin()->get_image(settings->graphics_dir + "/original");
    ASSERT_TRUE(original);
    const float sx = float(game.layer_upper()->GetWidth()) / float(original->GetWidth());
    const float sy = float(game.layer_upper()->GetHeight()) / float(original->GetHeight());
    const float reach = settings->error_dist_max;
    EXPECT_GT(reach, 4);
    std::vector<korvo::math::Vector2F> cuts;
    for (int n = 0; n < int(game.instrument_count()); ++n) {
        EXPECT_GE(game.target_points(n).size(), 3u) << n;
        for (const auto& p : game.target_points(n))
            cuts.push_back({float(p.x) * sx, float(p.y) * sy});
        const std::string folder = settings->graphics_dir + "/Instrument_" + std::to_string(n);
        for (const char* image : {"/cursor", "/mark_mask", "/mark_shadow", "/button-normal", "/button-active",
                                  "/button-selected"})
            EXPECT_TRUE(fs::exists(folder + image + ".png")) << folder << image;
        EXPECT_TRUE(engine::skin()->value_exist("menu/CarvingScreen/instrument_" + std::to_string(n), "position")) << n;
    }
    for (std::size_t a = 0; a < cuts.size(); ++a) {
        EXPECT_TRUE(cuts[a].x >= reach && cuts[a].x < float(game.layer_upper()->GetWidth()) - reach) << a;
        EXPECT_TRUE(cuts[a].y >= reach && cuts[a].y < float(game.layer_upper()->GetHeight()) - reach) << a;
        for (std::size_t b = a + 1; b < cuts.size(); ++b)
            EXPECT_TRUE(std::abs(cuts[a].x - cuts[b].x) > 2 * reach || std::abs(cuts[a].y - cuts[b].y) > 2 * reach)
                << a << " and " << b;
    }
}

// The sample pipes as the game makes them: every image of every piece there without a
// logged check, the resting pieces as large as the cells, each turn animation a square
// frame per quarter of its turn, the pairs on the board and the board not joined as built.
TEST_F(SampleGui, TheSamplePipesLoadEveryPieceAndStartUnjoined)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::test::LogCapture log;
    auto settings = std::make_shared<korvo::pipe::PipeSettings>();
    settings->load(reader, "pipe_0");
    korvo::pipe::PipeConnection game;
    game.create(settings, nullptr);
    game.update(0.02f);
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("missing"), std::string::npos) << log.text();
    ASSERT_EQ(game.elements().size(), std::size_t(settings->rows * settings->cols));
    ASSERT_GE(settings->need_connect.size(), 2u) << "the well feeds both beds";
    EXPECT_FALSE(game.complete());
    int free_pieces = 0;
    for (const auto& piece : game.elements()) {
        SCOPED_TRACE(piece->desc().id);
        const std::string base = settings->cells_images_dir + "/" + piece->desc().id;
        const auto down = game.image(base + "_down");
        ASSERT_TRUE(down);
        EXPECT_EQ(down->GetWidth(), settings->element_size.x);
        EXPECT_EQ(down->GetHeight(), settings->element_size.y);
        if (!piece->rotatable())
            continue;
        ++free_pieces;
        EXPECT_TRUE(game.image(base + "_activation")) << "the water shows in a pipe that turns";
        EXPECT_LT(piece->lift_scale(), 1) << "the lifted piece is larger";
        for (int rotation = 0; rotation < 4; ++rotation) {
            const auto* turn = piece->turn_animation(rotation);
            ASSERT_TRUE(turn->frames()) << rotation;
            EXPECT_EQ(turn->frame_count(), int(piece->desc().rows_in_animations));
            EXPECT_EQ(turn->frames()->frame_size().width, turn->frames()->frame_size().height);
        }
    }
    EXPECT_GE(free_pieces, 6);
}

// The sample combination lock as the game reads it: every key there, a code the rollers
// can show (each roller's symbols hold the code's character of its place), and its art,
// font and roller sound in the data.
TEST_F(SampleGui, TheSampleCombinationLockCanBeOpenedWithItsOwnArt)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::combination_lock::CombinationLockSettings settings;
    {
        korvo::test::LogCapture log;
        settings.load(reader, "combination_lock_0");
        EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    }
    ASSERT_TRUE(skin.text_exist(settings.lang_xml_path));
    const std::wstring code = skin.text(settings.lang_xml_path);
    ASSERT_GE(settings.roller_positions.size(), 3u);
    ASSERT_EQ(code.size(), settings.roller_positions.size());
    for (std::size_t n = 0; n < code.size(); ++n) {
        const std::string key = settings.lang_xml_path + "/rollers/roller" + std::to_string(n);
        ASSERT_TRUE(skin.text_exist(key)) << key;
        EXPECT_NE(skin.text(key).find(code[n]), std::wstring::npos) << key;
    }
    EXPECT_LE(settings.symbol_chord, 2 * settings.radius);
    // Its font is one the game loads at its start.
    ASSERT_NO_THROW(skin.load_resources("Init"));
    EXPECT_NE(skin.font_no_throw(settings.font_id), nullptr) << settings.font_id;
    for (const std::string& image :
         {settings.background, settings.roller_image, settings.graphics_dir + "/roller_shadow",
          settings.graphics_dir + "/roller_reflex", settings.submit_success_animation.image_path,
          settings.submit_unsuccess_animation.image_path})
        EXPECT_TRUE(fs::exists(image + ".png")) << image;
    EXPECT_TRUE(fs::exists(std::string(korvo::combination_lock::CombinationLock::roll_sound) + ".ogg"));
}

// The sample radio as the game reads it: nothing missing, its message keyable letter by
// letter in its alphabet, its waves in one box that the target's range fits, with its
// fonts, art and sounds.
TEST_F(SampleGui, TheSampleRadioCanBeTunedAndItsMessageKeyed)
{
    const engine::Skin& skin = *engine::skin();
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::radio::RadioSettings settings;
    {
        korvo::test::LogCapture log;
        settings.load(reader, "radio_0");
        EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    }
    ASSERT_FALSE(settings.message.empty());
    for (const wchar_t character : settings.message)
        EXPECT_TRUE(character == L' ' || settings.alphabet.count(wchar_t(std::towlower(character))))
            << "no code for " << char(character);
    EXPECT_EQ(settings.alphabet.size(), 26u);
    const korvo::math::RectI& box = settings.wave_user_params.out_box;
    EXPECT_EQ(box, settings.wave_dst_params.out_box);
    EXPECT_LE(settings.changing_amplitude.value_max, float(box.bottom - box.top)) << "the highest wave fits its box";
    ASSERT_NO_THROW(skin.load_resources("Init"));
    for (const std::string& font :
         {settings.alphabet_font_id, settings.message_font_id, settings.message_sent_font_id,
          settings.dots_and_dashes_curr_font_id, settings.transmitting_indicator.font_id,
          settings.dot_and_dash_inputed.font_id, settings.char_inputed.font_id, settings.message_wrong_input.font_id})
        EXPECT_NE(skin.font_no_throw(font), nullptr) << font;
    for (const char* image : {"/background", "/display", "/background_1"})
        EXPECT_TRUE(fs::exists(settings.graphics_dir + image + ".png")) << image;
    for (const char* sound : {"wave_matched", "transmitter_switch", "message_char_add"})
        EXPECT_TRUE(fs::exists(std::string("data/sound/game/MiniGames/Radio/") + sound + ".ogg")) << sound;
}

// The sample gears board as the game reads it: whole, with its art, not won at the start
// and won by the medium gear and the small one in the middle of the fountain's chain,
// where the big loose gear fits nowhere.
TEST_F(SampleGui, TheSampleGearsBoardIsWholeAndCanBeWon)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    auto settings = std::make_shared<korvo::gears::GearsSettings>();
    settings->load(reader, "gears_0");
    const std::string& folder = settings->gears_images_dir;
    for (const char* name : {"axis", "axis_busy", "border", "background"})
        EXPECT_TRUE(fs::exists(folder + "/" + name + ".png")) << name;
    ASSERT_EQ(settings->kinds.size(), 3u);
    for (const korvo::gears::GearKind& kind : settings->kinds)
        EXPECT_TRUE(fs::exists(folder + "/" + kind.image + ".png")) << kind.image;
    EXPECT_GT(settings->start_speed, 0);

    // The game turns its gears to a sound of its own, which the cache loads as the
    // application's does.
    cache.register_loader(engine::sound_type(), std::make_shared<engine::ResourceSoundLoader>());
    korvo::gears::Gears game;
    game.create(settings, nullptr);
    EXPECT_NE(game.rotation_sound(), korvo::gears::Gears::incorrect_sound_instance_id());
    ASSERT_EQ(game.gears().size(), 5u);
    EXPECT_FALSE(game.complete());
    // The column holds the big gear, the medium one and the small one, from the top.
    korvo::gears::Gear& big = *game.gears()[2];
    korvo::gears::Gear& medium = *game.gears()[3];
    korvo::gears::Gear& small = *game.gears()[4];
    ASSERT_EQ(big.kind(), 0);
    ASSERT_EQ(medium.kind(), 1);
    ASSERT_EQ(small.kind(), 2);
    ASSERT_NE(big.image(), nullptr);
    big.set_position(game.axis_point(1));
    EXPECT_EQ(game.find_axis_for(big), -1) << "the big gear would overlap the crank's";
    medium.set_position(game.axis_point(1));
    ASSERT_EQ(game.find_axis_for(medium), 1);
    game.attach_to_axis(medium);
    EXPECT_FALSE(game.complete());
    big.set_position(game.axis_point(2));
    EXPECT_EQ(game.find_axis_for(big), -1) << "nor does it fit between the medium gear and the valve's";
    small.set_position(game.axis_point(2));
    ASSERT_EQ(game.find_axis_for(small), 2);
    game.attach_to_axis(small);
    EXPECT_TRUE(game.complete());
}

// The sample control board as the game reads it: every trace with its copper, pads and
// lamps, each pad on its own trace's copper and apart from the other traces' pads (a
// press on it starts that trace alone), and nothing restored at the start.
TEST_F(SampleGui, TheSampleBoardHasEveryTraceBetweenItsOwnPads)
{
    using Line = korvo::board_recovery::BoardRecoveryLine;
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    auto settings = std::make_shared<korvo::board_recovery::BoardRecoverySettings>();
    settings->load(reader, "board_recovery_0");
    EXPECT_TRUE(fs::exists(settings->graphics_dir + "/background.png"));
    ASSERT_EQ(settings->lines.size(), 3u);
    korvo::math::Vector2I cursor{0, 0};
    settings->set_host_hooks([&cursor] { return cursor; }, [] {}, [] {});
    korvo::test::LogCapture log;
    korvo::board_recovery::BoardRecovery game;
    game.create(settings, nullptr);
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT")) << "every picture of the board loads: " << log.text();
    const auto& pad = game.end_images().normal;
    ASSERT_NE(nullptr, pad);
    for (const auto& line : game.lines()) {
        SCOPED_TRACE(line->index());
        ASSERT_TRUE(line->traceable());
        EXPECT_EQ(Line::state_normal, line->state());
        const fw::MemoryImage& copper = *line->brush_effect().image_orig();
        for (int end = 0; end < 2; ++end) {
            const korvo::math::Point2I at = line->end(end).position();
            cursor = {at.x + pad->GetWidth() / 2, at.y + pad->GetHeight() / 2};
            EXPECT_GT(copper.GetBits()[cursor.y * copper.GetWidth() + cursor.x] >> 24, 0u) << "end " << end;
            for (const auto& other : game.lines()) {
                if (other != line) {
                    EXPECT_FALSE(other->end(0).under_cursor() || other->end(1).under_cursor()) << "end " << end;
                }
            }
        }
    }
    EXPECT_FALSE(game.complete());
}

// A new best-results table starts with made-up results to beat, each a score in the skin
// and a name in the language: without the scores the menu's Records showed an empty panel
// until someone had played the whole campaign.
TEST_F(SampleGui, TheBestResultsStartWithTenNamedScores)
{
    const engine::Skin& skin = *engine::skin();
    float previous = 0.0f;
    for (int n = 1; n <= 10; ++n) {
        const std::string node = "menu/best-results/default/player" + std::to_string(n);
        SCOPED_TRACE(node);
        ASSERT_TRUE(skin.value_exist(node, "score"));
        const float score = skin.float_value(node, "score", 0.0f);
        EXPECT_GT(score, previous) << "each made-up player scores above the one before";
        previous = score;
        EXPECT_TRUE(skin.text_exist(node));
        EXPECT_NE(skin.text(node), korvo::to_wide(node));
    }
}

TEST_F(SampleGui, AButtonsMaskCoversWhatItsImagesDraw)
{
    const engine::Skin& skin = *engine::skin();
    // The shared button styles come with what start-up loads: every screen draws them.
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const auto mask = pixels(skin.image_no_throw("menu/buttons/big/input_mask"));
    ASSERT_TRUE(mask);
    for (const char* state : {"normal", "active", "selected", "disabled"}) {
        SCOPED_TRACE(state);
        const auto image = pixels(skin.image_no_throw(std::string("menu/buttons/big/") + state));
        ASSERT_TRUE(image);
        ASSERT_EQ(mask->GetWidth(), image->GetWidth());
        ASSERT_EQ(mask->GetHeight(), image->GetHeight());
        // Inside the pill shape both are opaque; the rounded corners are open in the mask,
        // so a click beside the drawn button passes to what lies behind it.
        int mismatched = 0, inside = 0;
        for (int y = 0; y < mask->GetHeight(); ++y)
            for (int x = 0; x < mask->GetWidth(); ++x) {
                const bool in_mask = (mask->GetPixel(x, y) >> 24) > 128;
                const bool drawn = (image->GetPixel(x, y) >> 24) > 128;
                inside += in_mask;
                mismatched += in_mask != drawn;
            }
        EXPECT_EQ(0u, mask->GetPixel(0, 0) >> 24) << "the corner takes no clicks";
        EXPECT_GT(inside, mask->GetWidth() * mask->GetHeight() * 3 / 4);
        EXPECT_LT(mismatched, mask->GetWidth() + mask->GetHeight()) << "only the anti-aliased edge may differ";
    }
    // The hover and pressed looks differ from the normal one inside the shape.
    const auto normal = pixels(skin.image_no_throw("menu/buttons/big/normal"));
    for (const char* state : {"active", "selected", "disabled"}) {
        const auto other = pixels(skin.image_no_throw(std::string("menu/buttons/big/") + state));
        EXPECT_NE(normal->GetPixel(100, 30), other->GetPixel(100, 30)) << state;
    }
}

TEST_F(SampleGui, TheFrameAnimationIsCutIntoItsCells)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Showcase"));
    const auto sheet = skin.image_no_throw("menu/showcase/juggler");
    ASSERT_TRUE(sheet);
    const auto frames = skin.frame_animation(sheet);
    ASSERT_TRUE(frames);
    ASSERT_EQ(8, frames->frame_count());
    EXPECT_EQ((engine::FrameSize{64, 64}), frames->frame_size());
    // Every cell shows the ball, and the ball moves: no two neighbouring cells are equal.
    const auto bits = pixels(sheet);
    ASSERT_TRUE(bits);
    std::vector<std::vector<std::uint32_t>> cells;
    for (int i = 0; i < frames->frame_count(); ++i) {
        const auto& f = frames->frame(unsigned(i));
        EXPECT_EQ(64, f.right - f.left) << i;
        std::vector<std::uint32_t> cell;
        int opaque = 0;
        for (int y = f.top; y < f.bottom; ++y)
            for (int x = f.left; x < f.right; ++x) {
                cell.push_back(bits->GetPixel(x, y));
                opaque += (bits->GetPixel(x, y) >> 24) > 128;
            }
        EXPECT_GT(opaque, 300) << "cell " << i;
        if (!cells.empty()) {
            EXPECT_NE(cells.back(), cell) << "cells " << i - 1 << " and " << i;
        }
        cells.push_back(std::move(cell));
    }
}

TEST_F(SampleGui, TheSkinsFilesAndTheLogosLoad)
{
    const engine::Skin& skin = *engine::skin();
    const auto background = skin.image_by_node("menu/showcase/background");
    ASSERT_TRUE(background);
    EXPECT_EQ(skin.dimensions("menu/showcase/background").x, background->GetWidth());
    for (const char* node : {"menu/showcase/sun", "menu/showcase/bell"})
        EXPECT_TRUE(skin.get_a3d_animation(skin.path(node))) << node;
    EXPECT_TRUE(korvo::file_exists(skin.path("menu/showcase/clip")));
    EXPECT_TRUE(engine::common_skin()->get_a3d_animation(engine::common_skin()->path("menu/loading/animation")));

    // The logo screen's two splash images lie beside the data, outside the pak.
    for (const char* name : {"fsdata/splash1.png", "fsdata/splash2.png"}) {
        const auto image = skin.get_image(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(1024, image->GetWidth()) << name;
        EXPECT_EQ(768, image->GetHeight()) << name;
    }
}

// The lesson's English text is there, and its tooltip, wrapped at the tooltip's width,
// stays a small box on the screen rather than a wall of words.
void expect_lesson_text_fits(const engine::Skin& skin, const std::string& key)
{
    ASSERT_TRUE(skin.text_exist(key)) << key;
    const std::wstring text = skin.text(key);
    EXPECT_NE(text, korvo::to_wide(key)) << key;
    const auto tooltip = korvo::game::gui::make_tooltip_with_pointer(text, {512, 384}, {},
                                                                     korvo::game::gui::TutorTooltip::close_tooltip);
    const auto size = tooltip->dimensions();
    EXPECT_GT(size.x, 0) << key;
    EXPECT_LE(size.x, 1024 / 2) << key;
    EXPECT_LE(size.y, 768 / 3) << key;
    EXPECT_GE(tooltip->position().x, 0) << key;
    EXPECT_GE(tooltip->position().y, 0) << key;
    // The text stands inside the frame's paddings, not over its edges.
    const auto& shown = tooltip->text_control();
    const auto at = shown.absolute_position() - tooltip->absolute_position();
    EXPECT_GT(tooltip->padding_left(), 0) << key;
    EXPECT_GE(at.x, tooltip->padding_left()) << key;
    EXPECT_GE(at.y, tooltip->padding_top()) << key;
    EXPECT_LE(at.x + shown.dimensions().x, size.x - tooltip->padding_right()) << key;
}

// Every lesson a level teaches has its English text, and its tooltip, wrapped at the
// tooltip's width, stays a small box on the screen rather than a wall of words.
TEST_F(SampleGui, EveryLevelLessonHasItsTextAndItsTooltipFitsTheScreen)
{
    const engine::Skin& skin = *engine::skin();
    const char* const keys[] = {
        "bad_clicks", "ghost", "dyn_obj", "TutorLesson_DynObjInSeparateWindowClose", "lighting_obj", "fairy",
        "TutorLesson_BonusTask", "search_by_title", "search_pairs", "search_differences", "search_by_image",
        "tip", "candlestick", "candlestick_with_candle", "candle", "match", "time", "score",
        "TutorLesson_TaskElementHintImage", "TutorLesson_TaskElementCompoundComplete",
        "TutorLesson_TaskElementPlaceObjects", "TutorLesson_TaskElementPlaceObjects/contour"};
    for (const char* name : keys)
        expect_lesson_text_fits(skin, std::string("menu/tutor/") + name);
}

// The lessons of the mini-games, of the pick lock's events, of the radio's transmitting
// steps and of the trophy room, as the level's lessons; the radio's steps point inside
// the screen and leave a region of their own bright.
TEST_F(SampleGui, EveryMiniGameAndTrophyRoomLessonHasItsTextAndItsTooltipFitsTheScreen)
{
    const engine::Skin& skin = *engine::skin();
    for (int type = 0; type < korvo::game::minigames::mini_game_type_count; ++type)
        if (type != korvo::game::minigames::mini_game_walk) // the sample has no walk
            expect_lesson_text_fits(skin,
                                    std::string("menu/tutor/") + korvo::game::minigames::mini_game_type_name(type));
    for (const char* key :
         {"menu/tutor/TutorLesson_PipeTest", "menu/tutor/TutorLesson_RadioTransmitting",
          "menu/tutor/TutorLesson_TrophyRoom", "menu/Tutor/TutorLesson_PickLock_warning_angle",
          "menu/Tutor/TutorLesson_PickLock_warning_depth", "menu/Tutor/TutorLesson_PickLock_iteration_success",
          "menu/Tutor/TutorLesson_PickLock_foul"})
        expect_lesson_text_fits(skin, key);
    const engine::Skin& common = *engine::common_skin();
    for (const char* step : {"text", "alphabet", "switch"}) {
        const std::string key = std::string("menu/tutor/TutorLesson_RadioTransmitting/") + step;
        expect_lesson_text_fits(skin, key);
        const std::string region = key + "/region_without_dark";
        ASSERT_TRUE(common.value_exist(key, "position")) << key;
        ASSERT_TRUE(common.value_exist(region, "dimensions")) << region;
        const auto point = common.position(key);
        const auto corner = common.position(region);
        const auto size = common.dimensions(region);
        EXPECT_TRUE(point.x > 0 && point.x < 1024 && point.y > 0 && point.y < 768) << key;
        EXPECT_TRUE(size.x > 0 && size.y > 0 && corner.x >= 0 && corner.y >= 0 && corner.x + size.x <= 1024 &&
                    corner.y + size.y <= 768)
            << region;
    }
}

// Every lesson that leaves a part of the screen bright has its own region picture, as
// the lessons load it: a soft shape (clear at its corners, fully bright in its middle)
// that, from the corner the common skin gives it, covers the point the lesson's tooltip
// points at. The radio's pictures are the size the skin gives its regions.
TEST_F(SampleGui, EveryBrightRegionOfALessonHasItsPictureOverWhatItTeaches)
{
    const engine::Skin& skin = *engine::skin();
    const engine::Skin& common = *engine::common_skin();
    struct Region {
        std::string picture;
        std::string corner_node; // empty: the picture is centred on the point
        korvo::math::Point2<int> taught;
        bool sized_by_skin = false;
    };
    const std::string hud = "menu/game/interface";
    const auto hint = common.position(hud + "/tasks_list/element_hint_image");
    const auto hint_size = common.dimensions(hud + "/tasks_list/element_hint_image");
    const auto list = skin.position(hud + "/tasks_list/task_list_common_params");
    const auto list_size = skin.dimensions(hud + "/tasks_list/task_list_common_params");
    const auto fouls = skin.position(hud + "/fouls");
    const auto fouls_size = skin.dimensions(hud + "/fouls");
    // The score's and the clock's lines are centred on their position.
    const auto score = skin.position(hud + "/score");
    const auto time = skin.position(hud + "/time");
    const std::string images = "data\\Gui\\Images\\";
    std::vector<Region> regions = {
        {images + "tasks_list_region_without_dark", hud + "/tasks_list/region_without_dark",
         {list.x + list_size.x / 2, list.y + list_size.y / 2}},
        {images + "game_time_region_without_dark", hud + "/time/region_without_dark", {time.x, time.y + 8}},
        {images + "score_region_without_dark", hud + "/score/region_without_dark", {score.x, score.y + 8}},
        {images + "task_element_hint_image_region_without_dark",
         "menu/tutor/TutorLesson_TaskElementHintImage/region_without_dark",
         {hint.x + hint_size.x / 2, hint.y + hint_size.y / 2}},
        {images + "ghosts_region_without_dark", hud + "/ghosts/region_without_dark",
         {fouls.x + fouls_size.x / 2, fouls.y + fouls_size.y / 2}},
        // Centred on the first cell of the list.
        {"data/Gui/Game/Tutor/RegionsWithoutDark/task_element", "", {list.x + list_size.x / 2, list.y + 13}},
    };
    for (const char* step : {"text", "alphabet", "switch"}) {
        const std::string key = std::string("menu/tutor/TutorLesson_RadioTransmitting/") + step;
        regions.push_back({std::string("data/Gui/MiniGames/Radio/") + step + "_region_without_dark",
                           key + "/region_without_dark", common.position(key), true});
    }
    for (const Region& region : regions) {
        SCOPED_TRACE(region.picture);
        const auto mask = pixels(skin.get_image(region.picture, true));
        ASSERT_TRUE(mask);
        const int w = mask->GetWidth(), h = mask->GetHeight();
        EXPECT_EQ(0u, mask->GetPixel(0, 0) >> 24) << "a soft shape, not a plain rectangle";
        EXPECT_EQ(0xFFu, mask->GetPixel(w / 2, h / 2) >> 24) << "its middle stays fully bright";
        if (region.sized_by_skin) {
            const auto size = common.dimensions(region.corner_node);
            EXPECT_EQ(size.x, w);
            EXPECT_EQ(size.y, h);
        }
        korvo::math::Point2<int> corner{region.taught.x - w / 2, region.taught.y - h / 2};
        if (!region.corner_node.empty()) {
            ASSERT_TRUE(common.value_exist(region.corner_node, "position")) << region.corner_node;
            corner = common.position(region.corner_node);
        }
        const int x = region.taught.x - corner.x, y = region.taught.y - corner.y;
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "the picture misses " << region.taught.x << "," << region.taught.y;
        EXPECT_GE(mask->GetPixel(x, y) >> 24, 0xC0u) << "what the lesson points at stays bright";
        EXPECT_TRUE(corner.x >= 0 && corner.y >= 0 && corner.x + w <= 1024 && corner.y + h <= 768);
    }
}

} // namespace

// The level HUD's layout: its panel image is there and has both visible and clear
// pixels (clicks above the bar reach the scene), the tip's charge strip loads, the
// score text has its placeholder, the counters' fonts and the buttons' captions exist,
// and the common skin places the tip button.
TEST_F(SampleGui, TheHudsPanelStripTextsAndFontsAreThere)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const std::string hud = "menu/game/interface";
    const auto panel = pixels(skin.get_image(skin.string(hud, "background", "")));
    ASSERT_TRUE(panel);
    EXPECT_EQ(1024, panel->GetWidth());
    EXPECT_EQ(768, skin.position(hud).y + panel->GetHeight()) << "the panel ends at the screen's bottom";
    EXPECT_EQ(0u, panel->GetPixel(10, 5) >> 24) << "clear above the bar";
    EXPECT_EQ(255u, panel->GetPixel(10, 80) >> 24) << "solid in the bar";
    EXPECT_TRUE(skin.get_image("data\\Gui\\Buttons\\tip-progress"));
    EXPECT_NE(std::wstring::npos, skin.text(hud + "/score").find(L"%value%"));
    for (const char* node : {"/score/font", "/time/font"})
        EXPECT_TRUE(skin.font_by_node(hud + node)) << node;
    for (const char* button : {"/menu", "/campaign", "/restart", "/close_dyn_obj", "/task_element_dialog", "/tip"})
        EXPECT_TRUE(skin.text_exist("menu/buttons/" + skin.string(hud + button, "text_path", ""))) << button;
    EXPECT_TRUE(engine::common_skin()->value_exist(hud + "/tip", "position"));
    // A taken object's coins fly to the score; without a place of their own they would
    // fly to the panel's corner, far from it.
    const korvo::math::Point2<int> score = skin.position(hud + "/score");
    for (const char* corner : {"p0", "p1", "p2"}) {
        SCOPED_TRACE(corner);
        const std::string value = engine::common_skin()->string(hud + "/rectangle_for_coins", corner, "");
        float x = -1000.f, y = -1000.f;
        ASSERT_EQ(2, std::sscanf(value.c_str(), "%f;%f", &x, &y)) << "'" << value << "'";
        EXPECT_LT(std::abs(x - float(score.x)), 60.f);
        EXPECT_LT(std::abs(y - float(score.y)), 20.f);
    }
}

// The HUD's buttons that lead out of the level lie nowhere near the main menu's buttons:
// the menu comes up under a pointer that has not moved, and a click there must never
// meet Quit or Play on a button of the menu.
TEST_F(SampleGui, TheHudsWaysOutLieApartFromTheMainMenusButtons)
{
    const engine::Skin& skin = *engine::skin();
    const auto rect_of = [&](const std::string& node) {
        const std::string type = skin.string(node, "type", "");
        const auto at = skin.position(node);
        const auto size = type.empty() ? skin.dimensions(node) : skin.dimensions("menu/buttons/" + type);
        return korvo::math::RectI{at.x, at.y, at.x + size.x, at.y + size.y};
    };
    const std::string hud = "menu/game/interface";
    for (const char* way_out : {"/menu", "/campaign"}) {
        const korvo::math::RectI button = rect_of(hud + way_out);
        ASSERT_GT(button.width(), 0) << way_out;
        for (const char* menu_button :
             {"play", "players", "records", "options", "gallery", "diary", "trophy_room", "exit"}) {
            SCOPED_TRACE(std::string(way_out) + " and " + menu_button);
            const korvo::math::RectI other = rect_of(std::string("menu/main/") + menu_button);
            const bool apart = button.right <= other.left || other.right <= button.left ||
                               button.bottom <= other.top || other.bottom <= button.top;
            EXPECT_TRUE(apart);
        }
    }
    // The map's button stands on the panel, not over the scene.
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const auto panel = pixels(skin.get_image(skin.string(hud, "background", "")));
    ASSERT_TRUE(panel);
    const korvo::math::RectI map = rect_of(hud + "/campaign");
    const auto panel_at = skin.position(hud);
    for (const auto& [x, y] : {std::pair{map.left + 2, map.top + 2}, std::pair{map.right - 3, map.top + 2}})
        EXPECT_EQ(255u, panel->GetPixel(x - panel_at.x, y - panel_at.y) >> 24) << x << "," << y;
}

// The HUD's task list: each list's title stands on one line over the column, and each
// cell's text (a title, a counted group, what is left of the pairs or differences, with
// a two-digit count) fits the column on one line and the cell's constant height. A title
// that wraps pushes the cells down until the last picture cell no longer fits, and a
// text that wraps runs out of its cell over the one above.
TEST_F(SampleGui, TheTaskListsTitlesAndCellTextsFitTheColumnOnOneLine)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    const std::string list = "menu/game/interface/tasks_list";
    const int column_width = skin.dimensions(list + "/task_list_common_params").x;
    const int cell_height = skin.int_value(list + "/task_list_common_params", "element_ly_const", 0);
    ASSERT_GT(column_width, 0);
    ASSERT_GT(cell_height, 0);
    const auto title_font = skin.font_no_throw(skin.string(list + "/title_font", "id", ""));
    const auto cell_font = skin.font_no_throw(skin.string(list + "/elements_font", "id", ""));
    ASSERT_TRUE(title_font);
    ASSERT_TRUE(cell_font);
    const fw::Color white(255, 255, 255, 255);

    int title_height = 0;
    for (const char* kind : {"titles", "keys", "images", "pairs", "differences"}) {
        const std::wstring title = skin.text(std::string("menu/tasks_lists/") + kind);
        SCOPED_TRACE(korvo::narrow(title));
        EXPECT_EQ(1, korvo::game::gui::make_text_spot(title, title_font, white, column_width, false)->line_count());
        const auto image = korvo::game::gui::text_image(title, title_font, white, column_width, false);
        title_height = std::max(title_height, image->GetHeight());
    }
    // Every row of a picture list has room under the title: a picture that finds none
    // waits, and is tried again, until a cell above it has gone.
    const std::string pictures = list + "/task_list_images_params";
    const int picture_rows = skin.int_value(pictures, "rows_num", 0);
    const int picture_height = skin.int_value(pictures, "element_ly_const", 0);
    const int interval = skin.int_value(list + "/task_list_common_params", "elements_interval_y", 0);
    EXPECT_LE(picture_rows * picture_height + (picture_rows - 1) * interval,
              skin.dimensions(list + "/task_list_common_params").y - title_height);

    std::vector<std::wstring> cells;
    for (const char* counted : {"/pairs/left", "/differences/left"})
        cells.push_back(skin.text("menu/game/interface/tasks_list" + std::string(counted)) + L"12");
    korvo::engine::XmlDocument texts;
    ASSERT_TRUE(texts.load("data/en.xml"));
    const korvo::engine::xml::NodePtr groups = texts.find_node("menu/groups");
    ASSERT_TRUE(groups);
    for (const korvo::engine::xml::NodePtr& group : groups->children())
        if (group)
            cells.push_back(skin.text("menu/groups/" + group->name()) + L" 12");
    const korvo::engine::xml::NodePtr objects = texts.find_node("menu/objs");
    ASSERT_TRUE(objects);
    for (const korvo::engine::xml::NodePtr& object : objects->children()) {
        if (!object || object->text().empty())
            continue; // a scene's node, whose artwork no list asks for
        cells.push_back(skin.text("menu/objs/" + object->name()));
        if (skin.text_exist("menu/objs/" + object->name() + "/pair"))
            cells.push_back(skin.text("menu/objs/" + object->name() + "/pair"));
    }
    ASSERT_GT(cells.size(), 40u);
    for (const std::wstring& text : cells) {
        SCOPED_TRACE(korvo::narrow(text));
        EXPECT_EQ(1, korvo::game::gui::make_text_spot(text, cell_font, white, column_width, false)->line_count());
        EXPECT_LE(korvo::game::gui::text_image(text, cell_font, white, column_width, false)->GetHeight(), cell_height);
    }
}

// A dialog's title stands in the dark strip along the top of its panel, about its
// middle: a font taller than the strip runs its letters over the strip's edges.
TEST_F(SampleGui, EveryDialogStylesTitleStandsInsideItsTitleStrip)
{
    const engine::Skin& skin = *engine::skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    for (const char* style : {"menu/dialogs/question", "menu/dialogs/results"}) {
        SCOPED_TRACE(style);
        const auto panel = pixels(skin.image_no_throw(std::string(style) + "/background"));
        ASSERT_TRUE(panel);
        // The strip: the tallest run of rows whose middle pixel is dark (the frame's
        // edge above it is a thin one).
        int strip_top = -1, strip_bottom = -1;
        for (int y = 0, run_top = -1; y <= panel->GetHeight() / 2; ++y) {
            const std::uint32_t pixel = panel->GetPixel(panel->GetWidth() / 2, y);
            const bool dark = y < panel->GetHeight() / 2 && ((pixel >> 16) & 0xFF) < 140 && (pixel >> 24) > 128;
            if (dark && run_top < 0)
                run_top = y;
            if (!dark && run_top >= 0) {
                if (y - run_top > strip_bottom - strip_top)
                    strip_top = run_top, strip_bottom = y;
                run_top = -1;
            }
        }
        ASSERT_GT(strip_bottom - strip_top, 20);
        const auto font = skin.font_by_node(std::string(style) + "/title/font");
        ASSERT_TRUE(font);
        engine::TextSpot title;
        title.set_font(font);
        title.set_dimensions({panel->GetWidth(), 0});
        title.set_text(L"Level complete");
        const int top = skin.position(std::string(style) + "/title").y;
        const int bottom = top + title.text_extent().y;
        EXPECT_GE(top, strip_top);
        EXPECT_LE(bottom, strip_bottom);
        EXPECT_LE(std::abs((top + bottom) - (strip_top + strip_bottom)), 4) << "about the strip's middle";
    }
}

// The galleries as the sample ships them: the menu's button with its caption, the
// gallery's arrows in each state with their places aside, the room as large as the
// screen with the picture's box and the title inside it, the slide's movement, and a
// title for the scene of every level of the sample.
TEST_F(SampleGui, TheGalleriesRoomArrowsAndTitlesAreThere)
{
    const engine::Skin& skin = *engine::skin();
    const engine::Skin& common = *engine::common_skin();
    ASSERT_NO_THROW(skin.load_resources("Init"));
    for (const char* node : {"menu/main/gallery", "menu/GalleryScreen/back"}) {
        SCOPED_TRACE(node);
        EXPECT_TRUE(skin.value_exist(node, "position"));
        EXPECT_TRUE(skin.text_exist("menu/buttons/" + skin.string(node, "text_path", "")));
    }
    for (const char* arrow : {"menu/GalleryScreen/next", "menu/GalleryScreen/prev"}) {
        SCOPED_TRACE(arrow);
        EXPECT_TRUE(skin.value_exist(arrow, "position"));
        EXPECT_TRUE(skin.value_exist(arrow, "position_when_picture_by_screen"));
        for (const char* state : {"/normal", "/active", "/selected", "/disabled"}) {
            const auto image = skin.image_no_throw(std::string(arrow) + state);
            ASSERT_TRUE(image) << state;
            EXPECT_EQ(skin.dimensions(arrow).x, image->GetWidth()) << state;
        }
    }

    const std::string gallery = "menu/GalleryScreen";
    const auto room = pixels(common.get_image(common.string(gallery, "background_image", "")));
    ASSERT_TRUE(room);
    EXPECT_EQ(1024, room->GetWidth());
    EXPECT_EQ(768, room->GetHeight());
    ASSERT_TRUE(common.value_exist(gallery + "/picture_box_dst", "position"));
    ASSERT_TRUE(common.value_exist(gallery + "/picture_box_dst", "dimensions"));
    const auto box_at = common.position(gallery + "/picture_box_dst");
    const auto box_size = common.dimensions(gallery + "/picture_box_dst");
    EXPECT_EQ(1024, 2 * box_at.x + box_size.x) << "centred, so that the mirrored room keeps its frame round it";
    EXPECT_EQ(box_size.x * 768, box_size.y * 1024) << "a scene's shape";
    EXPECT_TRUE(common.font_by_node(gallery + "/text"));
    EXPECT_GT(common.position(gallery + "/text").y, box_at.y + box_size.y) << "the title under the picture";
    EXPECT_TRUE(common.value_exist(gallery + "/room_movement/MovementLineParams", "speed_max_abs"));

    for (const char* level : {"study/titles", "study/evening", "kitchen/keys", "kitchen/pairs", "garden/images"})
        EXPECT_TRUE(skin.text_exist(std::string("menu/ScalingGameScreen/") + level)) << level;
}

// Every level of the sample one screen large hangs in the gallery as its scene: as large
// as the screen, its back layer furnished with the scenery, not the bare back (a good
// share of the picture differs from the back layer alone).
TEST_F(SampleGui, EveryOneScreenLevelsPictureIsItsFurnishedScene)
{
    struct Case {
        const char* level;
        const char* back; // the scene's back layer
    };
    const Case cases[] = {
        {"study/titles", "study/study_room"},   {"study/evening", "study/study_room"},
        {"kitchen/keys", "kitchen/kitchen_room"}, {"kitchen/pairs", "kitchen/kitchen_room"},
        {"garden/images", "garden/garden_view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto picture = std::dynamic_pointer_cast<fw::MemoryImage>(korvo::game::menu::load_level_picture(c.level));
        ASSERT_TRUE(picture);
        ASSERT_EQ(1024, picture->GetWidth());
        ASSERT_EQ(768, picture->GetHeight());
        const auto back = korvo::game::logic::objs_from_images::load_png_file(std::string("data/Gui/Objects/") + c.back +
                                                                            ".png");
        ASSERT_TRUE(back);
        ASSERT_EQ(picture->PixelCount(), back->PixelCount());
        std::size_t furnished = 0;
        for (std::size_t i = 0; i < back->PixelCount(); ++i)
            furnished += picture->GetBits()[i] != back->GetBits()[i];
        EXPECT_GT(furnished, back->PixelCount() / 10) << "pixels the scenery covers";
    }
}

// The sample puzzle as the game makes it: its board, picture and mask load without a
// logged check, the mask cuts twelve pieces of a size a player can take, none of them
// fixed, and every piece fits the band above the board and the one below it, so that the
// scattered pieces keep clear of the buttons at the screen's foot.
TEST_F(SampleGui, TheSamplePuzzleCutsTwelvePiecesThatFitAroundItsBoard)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::test::LogCapture log;
    auto settings = std::make_shared<korvo::puzzle::PuzzleSettings>();
    settings->load(reader, "puzzle_0");
    korvo::puzzle::Puzzle game;
    game.create(settings, nullptr);
    game.update(0.02f);
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    ASSERT_TRUE(game.back_image());
    const int board_bottom = settings->image_pos.y + game.back_image()->GetHeight();
    ASSERT_EQ(game.pieces().size(), 12u);
    for (std::size_t i = 0; i < game.pieces().size(); ++i) {
        const korvo::puzzle::Piece& piece = *game.pieces()[i];
        EXPECT_FALSE(piece.attached()) << i;
        EXPECT_GE(piece.image()->GetWidth() * piece.image()->GetHeight(), 100 * 80) << i;
        EXPECT_LE(piece.image()->GetHeight(), settings->image_pos.y) << i;
        EXPECT_LE(piece.image()->GetHeight(), settings->screen_size.y - board_bottom) << i;
        EXPECT_LE(piece.position().y + piece.image()->GetHeight(), settings->screen_size.y) << i;
        ASSERT_TRUE(piece.shadow()) << i;
    }
    EXPECT_FALSE(game.complete());
}

// The sample pipe move as the game makes it: the masks cut the pipe into its pieces with a
// beginning and an end, every joint of a piece has one partner of its colour and length on
// a neighbouring piece, the loose pieces lie on the screen clear of the pipe's place, and
// the pipe laid piece by piece at its places closes, so the water test wins.
TEST_F(SampleGui, TheSamplePipeMoveCutsIntoPiecesThatLayAWholePipe)
{
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load("data/Logic/levels/mini_games.xml"));
    korvo::test::LogCapture log;
    auto settings = std::make_shared<korvo::pipe_move::PipeMoveSettings>();
    settings->load(reader, "pipe_move_0");
    // The pieces sound as they move, loaded as the application loads them.
    cache.register_loader(engine::sound_type(), std::make_shared<engine::ResourceSoundLoader>());
    korvo::pipe_move::PipeMove game;
    game.create(settings, nullptr);
    game.update(0.02f);
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << log.text();
    ASSERT_TRUE(game.element_begin() && game.element_end());
    ASSERT_GE(game.elements().size(), 5u);

    std::map<std::uint32_t, int> joints_of_colour;
    for (const auto& piece : game.elements())
        for (const auto& side : piece->sides())
            for (const auto& joint : side.joints)
                ++joints_of_colour[joint.colour.ToInt()];
    for (const auto& [colour, count] : joints_of_colour)
        EXPECT_EQ(count, 2) << "the joints of colour " << std::hex << colour;

    const korvo::math::RectI pipe_area{120, 200, 600, 520};
    for (const auto& piece : game.elements()) {
        if (piece->fixed())
            continue;
        const korvo::math::Point2I at = piece->position();
        EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + piece->width() <= 1024 && at.y + piece->height() <= 768);
        const bool clear = at.x >= pipe_area.right || at.y >= pipe_area.bottom || at.x + piece->width() <= pipe_area.left;
        EXPECT_TRUE(clear) << "a loose piece over the pipe's place at " << at.x << ";" << at.y;
    }
    // Every loose piece laid exactly at its place is welded on as soon as the pipe reaches it.
    for (const auto& piece : game.elements())
        if (!piece->fixed())
            piece->set_position({float(piece->cut_position().x), float(piece->cut_position().y)});
    game.attach_fitting_elements();
    for (int frame = 0; frame < 400; ++frame)
        game.update(0.02f);
    for (const auto& piece : game.elements())
        EXPECT_TRUE(piece->attached()) << piece->cut_position().x << ";" << piece->cut_position().y;
    game.set_test_mode(true);
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(log.text().find("EXPECT: "), std::string::npos) << "every sound and spark there: " << log.text();
}
