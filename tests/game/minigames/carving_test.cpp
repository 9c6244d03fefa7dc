// Carving: the settings an entry gives, the target points read from their images, what
// a stamp does to the layers, the clicks that leave no mark, the win test's pairing of
// marks with targets, the cursor over the surface, and what missing settings and images
// leave.
#include "game/minigames/carving/carving.h"
#include "minigame_images.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cv = korvo::carving;
namespace minigames = korvo::game::minigames;
using korvo::math::Vector2I;

namespace {

// The surface: an upper layer twice the original's size, at layers_pos.
constexpr int original_width = 20, original_height = 15;
constexpr int layer_width = 40, layer_height = 30;
const Vector2I layers_pos{100, 50};
const Vector2I original_pos{10, 10};
constexpr std::uint32_t opaque_red = 0xFFFF0000u, opaque_blue = 0xFF0000FFu;
constexpr std::uint32_t white = 0xFFFFFFFFu, grey = 0xFF808080u;

std::shared_ptr<fw::MemoryImage> filled(int width, int height, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(width, height);
    image->Fill(argb);
    return image;
}

// A transparent image of the original's size with opaque pixels at the points.
std::shared_ptr<fw::MemoryImage> targets_image(const std::vector<Vector2I>& points, int width = original_width,
                                               int height = original_height)
{
    auto image = filled(width, height, 0);
    for (const Vector2I& p : points)
        image->SetPixel(p.x, p.y, white);
    return image;
}

// A 3 by 3 mask: full in the centre, half on its edges, nothing at its corners.
std::shared_ptr<fw::MemoryImage> cross_mask(std::uint32_t centre = 255, std::uint32_t edge = 128)
{
    auto image = filled(3, 3, 0);
    for (const Vector2I& p : std::vector<Vector2I>{{1, 0}, {0, 1}, {2, 1}, {1, 2}})
        image->SetPixel(p.x, p.y, edge << 24);
    image->SetPixel(1, 1, centre << 24);
    return image;
}

class CarvingGame : public korvo::test::ButtonScreen {
protected:
    CarvingGame()
    {
        make_skin("<menu><carving><instrument_0 position='10,700' dimensions='40,40'/>"
                  "<instrument_1 position='60,700' dimensions='40,40'/></carving></menu>");
        media.serve("cv/original", filled(original_width, original_height, white));
        media.serve("cv/upper", filled(layer_width, layer_height, opaque_red));
        media.serve("cv/lower", filled(layer_width, layer_height, opaque_blue));
        for (const char* n : {"0", "1"}) {
            media.serve(std::string("cv/Instrument_") + n + "/mark_mask", cross_mask());
            media.serve(std::string("cv/Instrument_") + n + "/mark_shadow", filled(3, 3, grey));
            media.serve(std::string("cv/instrument_") + n + "_marks_orig", targets_image({}));
        }
    }

    static std::string entry_xml(float error_dist_max, const std::string& instruments)
    {
        return "<root><cv_0 graphics_dir='cv' layer_upper_relative_path='upper' layer_lower_relative_path='lower' "
               "layers_pos='100;50' original_pos='10;10' error_dist_max='" +
               std::to_string(error_dist_max) + "'><instruments>" + instruments + "</instruments></cv_0></root>";
    }
    static constexpr const char* two_instruments =
        "<instrument_0 cursor_shift='-5;-5'/><instrument_1 cursor_shift='0;0'/>";

    void start(float error_dist_max = 2, const std::string& instruments = two_instruments)
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_xml(error_dist_max, instruments));
        settings = std::make_shared<cv::CarvingSettings>();
        settings->set_owner_screen(screen.get());
        settings->set_screen_hooks([this] { return cursor_visible; },
                                   [this](bool shown) {
                                       cursor_visible = shown;
                                       ++cursor_switches;
                                   });
        settings->load(reader, "cv_0");
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        game = std::make_unique<cv::Carving>();
        game->create(settings, nullptr);
    }
    void set_targets(int instrument, const std::vector<Vector2I>& points)
    {
        media.serve("cv/instrument_" + std::to_string(instrument) + "_marks_orig", targets_image(points));
    }
    // A click at a point of the upper layer (its own pixels).
    void carve(const Vector2I& layer_point)
    {
        cursor = {layers_pos.x + layer_point.x, layers_pos.y + layer_point.y};
        game->select_press();
        game->select_release();
    }
    std::uint32_t upper_alpha(int x, int y) const { return game->layer_upper()->GetPixel(x, y) >> 24; }
    std::uint32_t shadow(int x, int y) const { return game->layer_shadow()->GetPixel(x, y); }

    korvo::test::MiniGameImages media;
    std::shared_ptr<cv::CarvingSettings> settings;
    std::unique_ptr<cv::Carving> game;
    Vector2I cursor{0, 0};
    bool cursor_visible = true;
    int cursor_switches = 0;
    int packets_20 = 0;
};

TEST_F(CarvingGame, SettingsFromTheEntry)
{
    korvo::test::LogCapture log;
    start(3.5f,
          "<instrument_0 cursor_shift='4;-6'/><instrument_1 cursor_shift='7'/><instrument_3 cursor_shift='1;1'/>");
    EXPECT_EQ(settings->graphics_dir, "cv");
    EXPECT_EQ(settings->layer_upper_relative_path, "upper");
    EXPECT_EQ(settings->layer_lower_relative_path, "lower");
    EXPECT_EQ(settings->layers_pos, layers_pos);
    EXPECT_EQ(settings->original_pos, original_pos);
    EXPECT_FLOAT_EQ(settings->error_dist_max, 3.5f);
    // The list ends at the first gap; a pair without its second number gives 0 there.
    ASSERT_EQ(settings->instruments.size(), 2u);
    EXPECT_EQ(settings->instruments[0].cursor_shift, (Vector2I{4, -6}));
    EXPECT_EQ(settings->instruments[1].cursor_shift, (Vector2I{7, 0}));
    EXPECT_EQ(game->instrument_count(), 2u);
    EXPECT_EQ(game->current_instrument(), 0);
    EXPECT_EQ(log.text().find("cv_0"), std::string::npos) << log.text();

    // Every key is optional and silent.
    korvo::test::LogCapture empty_log;
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><cv_0/></root>");
    cv::CarvingSettings defaults;
    defaults.load(reader, "cv_0");
    EXPECT_TRUE(defaults.graphics_dir.empty());
    EXPECT_EQ(defaults.layers_pos, (Vector2I{0, 0}));
    EXPECT_EQ(defaults.original_pos, (Vector2I{0, 0}));
    EXPECT_FLOAT_EQ(defaults.error_dist_max, 0);
    EXPECT_TRUE(defaults.instruments.empty());
    EXPECT_EQ(empty_log.text().find("cv_0"), std::string::npos) << empty_log.text();
}

TEST_F(CarvingGame, TargetPointsAreTheOpaquePixelsOfEachInstrumentsImageColumnByColumn)
{
    // Alpha 100 is not enough, 101 is; the points come column by column.
    auto image = targets_image({{5, 1}, {2, 9}, {2, 3}});
    image->SetPixel(7, 7, 100u << 24);
    image->SetPixel(8, 7, 101u << 24);
    media.serve("cv/instrument_0_marks_orig", image);
    media.remove("cv/instrument_1_marks_orig");
    korvo::test::LogCapture log;
    start();
    EXPECT_EQ(game->target_points(0), (std::vector<Vector2I>{{2, 3}, {2, 9}, {5, 1}, {8, 7}}));
    // A missing image leaves its instrument without targets, logged with its path.
    EXPECT_TRUE(game->target_points(1).empty());
    EXPECT_NE(log.text().find("Could not load: cv/instrument_1_marks_orig"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("image_size(*image) == image_size(*m->original)"), std::string::npos);

    // An image of another size than the original's is logged and still read whole.
    media.serve("cv/instrument_1_marks_orig", targets_image({{30, 20}}, 40, 30));
    korvo::test::LogCapture size_log;
    start();
    EXPECT_EQ(game->target_points(1), (std::vector<Vector2I>{{30, 20}}));
    EXPECT_NE(size_log.text().find("image_size(*image) == image_size(*m->original)"), std::string::npos);
}

TEST_F(CarvingGame, AStampCutsTheUpperLayerAndDarkensTheShadowInTheMarksShape)
{
    start();
    const auto upper_version = game->layer_upper()->BitsVersion();
    const auto shadow_version = game->layer_shadow()->BitsVersion();
    carve({10, 10});
    EXPECT_EQ(game->mark_count(0), 1u);
    EXPECT_EQ(packets_20, 1);
    EXPECT_EQ(upper_alpha(10, 10), 0u);
    EXPECT_EQ(upper_alpha(10, 9), 127u);
    EXPECT_EQ(upper_alpha(11, 10), 127u);
    EXPECT_EQ(upper_alpha(9, 9), 255u); // the mask's corner is empty
    EXPECT_EQ(game->layer_upper()->GetPixel(10, 9) & 0x00FFFFFFu, opaque_red & 0x00FFFFFFu);
    // The shadow darkens over the whole mask, its corners included, and keeps its alpha.
    EXPECT_EQ(shadow(9, 9), grey);
    EXPECT_EQ(shadow(10, 10), grey);
    EXPECT_EQ(shadow(12, 10), white);
    EXPECT_GT(game->layer_upper()->BitsVersion(), upper_version);
    EXPECT_GT(game->layer_shadow()->BitsVersion(), shadow_version);

    // A weaker mask and a lighter shadow beside the cut never undo it.
    media.serve("cv/Instrument_1/mark_mask", cross_mask(40, 40));
    media.serve("cv/Instrument_1/mark_shadow", filled(3, 3, 0xFFC0A000u));
    game->select_instrument(1);
    carve({10, 11});
    EXPECT_EQ(game->mark_count(1), 1u);
    EXPECT_EQ(upper_alpha(10, 10), 0u);     // its edge over the full cut
    EXPECT_EQ(upper_alpha(10, 11), 127u);   // its centre over the half cut
    EXPECT_EQ(upper_alpha(10, 12), 215u);   // its edge on the untouched layer
    EXPECT_EQ(shadow(10, 10), 0xFF808000u); // the smaller of each channel
    EXPECT_EQ(shadow(10, 12), 0xFFC0A000u);

    // The first stamp once more, by the other instrument, changes nothing more.
    media.serve("cv/Instrument_1/mark_mask", cross_mask());
    media.serve("cv/Instrument_1/mark_shadow", filled(3, 3, grey));
    const auto upper_before = game->layer_upper()->BitsVersion();
    const auto shadow_before = game->layer_shadow()->BitsVersion();
    carve({10, 10});
    EXPECT_EQ(game->mark_count(1), 2u);
    EXPECT_EQ(game->layer_upper()->BitsVersion(), upper_before);
    EXPECT_EQ(game->layer_shadow()->BitsVersion(), shadow_before);
}

TEST_F(CarvingGame, AMaskOverTheLayersEdgeChangesOnlyThePixelsInside)
{
    start();
    carve({0, 0});
    EXPECT_EQ(upper_alpha(0, 0), 0u);
    EXPECT_EQ(upper_alpha(1, 0), 127u);
    EXPECT_EQ(upper_alpha(0, 1), 127u);
    carve({layer_width - 1, layer_height - 1});
    EXPECT_EQ(upper_alpha(layer_width - 1, layer_height - 1), 0u);
    EXPECT_EQ(upper_alpha(layer_width - 2, layer_height - 1), 127u);
    EXPECT_EQ(game->mark_count(0), 2u);
}

TEST_F(CarvingGame, ClicksThatLeaveNoMark)
{
    start();
    struct Case {
        const char* what;
        Vector2I cursor;
        int instrument;
    };
    const std::vector<Case> cases = {
        {"left of the layer", {layers_pos.x - 1, layers_pos.y + 5}, 0},
        {"above the layer", {layers_pos.x + 5, layers_pos.y - 1}, 0},
        {"right of the layer", {layers_pos.x + layer_width, layers_pos.y + 5}, 0},
        {"below the layer", {layers_pos.x + 5, layers_pos.y + layer_height}, 0},
        {"no such instrument", {layers_pos.x + 5, layers_pos.y + 5}, 2},
        {"no instrument at all", {layers_pos.x + 5, layers_pos.y + 5}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->select_instrument(c.instrument);
        cursor = c.cursor;
        game->select_press();
        EXPECT_EQ(game->mark_count(0) + game->mark_count(1), 0u);
        EXPECT_EQ(packets_20, 0);
    }
    // A pixel the instrument has marked takes no second mark of it; another instrument
    // may mark it.
    game->select_instrument(0);
    carve({5, 5});
    carve({5, 5});
    EXPECT_EQ(game->mark_count(0), 1u);
    game->select_instrument(1);
    carve({5, 5});
    EXPECT_EQ(game->mark_count(1), 1u);
    EXPECT_EQ(packets_20, 2);
}

TEST_F(CarvingGame, TheWinTestPairsEveryTargetWithAMarkOfItsOwnNearIt)
{
    // Targets in pixels of the original lie twice as far in the upper layer.
    struct Case {
        const char* what;
        float error_dist_max;
        std::vector<Vector2I> targets_0, targets_1;
        std::vector<Vector2I> marks_0, marks_1; // layer pixels
        bool won;
    };
    const std::vector<Case> cases = {
        {"every target marked where it lies, scaled", 2, {{5, 5}}, {{10, 2}}, {{10, 10}}, {{20, 4}}, true},
        {"marks within the distance on both sides", 2, {{5, 5}}, {{10, 2}}, {{8, 11}}, {{21, 5}}, true},
        {"a mark at the distance is too far", 2, {{5, 5}}, {}, {{12, 10}}, {}, false},
        {"a mark at the unscaled place", 2, {{5, 5}}, {}, {{5, 5}}, {}, false},
        {"a target still to carve", 2, {{5, 5}}, {{10, 2}}, {{10, 10}}, {}, false},
        {"one mark too many", 2, {{5, 5}}, {}, {{10, 10}, {30, 25}}, {}, false},
        {"the other instrument's mark does not count", 2, {{5, 5}}, {}, {}, {{10, 10}}, false},
        {"two close targets with two marks", 2, {{5, 5}, {6, 5}}, {}, {{11, 10}, {10, 10}}, {}, true},
        {"two close targets and two marks near only one", 2, {{5, 5}, {6, 5}}, {}, {{8, 10}, {9, 10}}, {}, false},
        {"no distance allowed", 0, {{5, 5}}, {}, {{10, 10}}, {}, false},
        {"no targets and no marks", 2, {}, {}, {}, {}, true},
        {"a mark where there are no targets", 2, {}, {}, {{10, 10}}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_targets(0, c.targets_0);
        set_targets(1, c.targets_1);
        start(c.error_dist_max);
        for (int instrument : {0, 1}) {
            game->select_instrument(instrument);
            for (const Vector2I& mark : instrument == 0 ? c.marks_0 : c.marks_1)
                carve(mark);
        }
        EXPECT_EQ(game->complete(), c.won);
    }
}

TEST_F(CarvingGame, TheLayersShowThroughTheCutsUnderTheShadow)
{
    start();
    carve({10, 10});
    cursor = {0, 0}; // away from the surface: no instrument is drawn
    auto canvas = filled(200, 150, 0xFF000000u);
    fw::Graphics graphics(canvas.get());
    game->draw(graphics);
    EXPECT_EQ(canvas->GetPixel(original_pos.x, original_pos.y), white);
    EXPECT_EQ(canvas->GetPixel(layers_pos.x + 20, layers_pos.y + 20), opaque_red);
    // The cut shows the lower layer, darkened by the shadow.
    const std::uint32_t cut = canvas->GetPixel(layers_pos.x + 10, layers_pos.y + 10);
    EXPECT_EQ(cut & 0x00FFFF00u, 0u);
    EXPECT_NEAR(int(cut & 0xFFu), 0x80, 2);
    EXPECT_EQ(graphics.GetDrawMode(), fw::DRAWMODE_NORMAL);
}

TEST_F(CarvingGame, TheInstrumentTakesThePointersPlaceOverTheSurface)
{
    media.serve("cv/Instrument_0/cursor", filled(2, 2, 0xFF00FF00u));
    start();
    auto canvas = filled(200, 150, 0xFF000000u);
    fw::Graphics graphics(canvas.get());

    cursor = {layers_pos.x + 20, layers_pos.y + 10};
    game->draw(graphics);
    EXPECT_FALSE(cursor_visible);
    // The cursor image lies back from the pointer by its shift (-5, -5).
    EXPECT_EQ(canvas->GetPixel(cursor.x + 5, cursor.y + 5), 0xFF00FF00u);
    game->draw(graphics);
    EXPECT_EQ(cursor_switches, 1); // hidden once

    cursor = {layers_pos.x - 1, layers_pos.y + 10};
    game->draw(graphics);
    EXPECT_TRUE(cursor_visible);
    EXPECT_EQ(cursor_switches, 2);

    // An inactive screen keeps the system cursor.
    cursor = {layers_pos.x + 20, layers_pos.y + 10};
    screen->deactivate();
    game->draw(graphics);
    EXPECT_TRUE(cursor_visible);
    screen->activate();
    game->draw(graphics);
    EXPECT_FALSE(cursor_visible);

    // The end of the game gives the pointer back.
    game.reset();
    EXPECT_TRUE(cursor_visible);
    EXPECT_EQ(cursor_switches, 4);
}

TEST_F(CarvingGame, WithoutAnOwnerScreenTheCursorIsOnlyShown)
{
    start();
    settings->set_owner_screen(nullptr);
    cursor_visible = false;
    cursor = {layers_pos.x + 20, layers_pos.y + 10};
    korvo::test::LogCapture log;
    const auto canvas = filled(200, 150, 0);
    fw::Graphics graphics(canvas.get());
    game->draw(graphics);
    EXPECT_TRUE(cursor_visible);
    EXPECT_NE(log.text().find("settings().owner_screen"), std::string::npos);
}

TEST_F(CarvingGame, EachInstrumentHasAButtonThatMakesItCurrent)
{
    start();
    game->create_instrument_buttons(screen->control(), "menu/carving");
    const auto& buttons = game->instrument_buttons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->skin_path(), "menu/carving/instrument_1");
    EXPECT_EQ(buttons[1]->parent(), &screen->control());
    buttons[1]->set_pressed(true);
    buttons[1]->release();
    EXPECT_EQ(game->current_instrument(), 1);
    buttons[0]->set_pressed(true);
    buttons[0]->release();
    EXPECT_EQ(game->current_instrument(), 0);
}

TEST_F(CarvingGame, EachRunCarvesItsOwnCopyOfTheLayers)
{
    start();
    carve({10, 10});
    start();
    EXPECT_EQ(upper_alpha(10, 10), 255u);
    EXPECT_EQ(shadow(10, 10), white);
    EXPECT_EQ(media.served<fw::MemoryImage>("cv/upper")->GetPixel(10, 10), opaque_red);
}

TEST_F(CarvingGame, MissingImagesAndSettingsAreLoggedAndLeaveAPlayableOrEmptyGame)
{
    struct Case {
        const char* what;
        std::vector<std::string> missing;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no original", {"cv/original"}, "m->original"},
        {"no upper layer", {"cv/upper"}, "m->layer_upper && m->layer_lower"},
        {"no lower layer", {"cv/lower"}, "m->layer_upper && m->layer_lower"},
        {"no mark mask", {"cv/Instrument_0/mark_mask"}, "mark_mask && mark_shadow"},
        {"no mark shadow", {"cv/Instrument_0/mark_shadow"}, "mark_mask && mark_shadow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::MiniGameImages own;
        own.serve_all_of(media);
        own.serve("cv/instrument_0_marks_orig", targets_image({{5, 5}}));
        for (const std::string& path : c.missing)
            own.remove(path);
        korvo::test::LogCapture log;
        start();
        carve({10, 10});
        const auto canvas = filled(200, 150, 0);
        fw::Graphics graphics(canvas.get());
        game->draw(graphics);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // The game goes on; without the original or the upper layer it cannot be won.
        (void)game->complete();
    }

    // Settings of another kind: nothing drawn, nothing carved, never won.
    korvo::test::LogCapture log;
    cv::Carving lost;
    lost.create(std::make_shared<minigames::MiniGameSettingsBase>(), nullptr);
    lost.select_press();
    const auto canvas = filled(200, 150, 0);
    fw::Graphics graphics(canvas.get());
    lost.draw(graphics);
    EXPECT_FALSE(lost.complete());
    EXPECT_EQ(lost.instrument_count(), 0u);
    EXPECT_NE(log.text().find("EXPECT: settings"), std::string::npos);
}

TEST(CarvingMarkIndex, FindsTheMarksARectangleOverlaps)
{
    cv::MarkIndex index;
    index.add({5, 5, 6, 6}, 0);
    index.add({5, 5, 6, 6}, 1); // a second mark on the same key
    index.add({10, 2, 14, 8}, 2);
    index.add({0, 20, 1, 21}, 3);
    struct Case {
        cv::MarkIndex::Rect rect;
        std::vector<std::int32_t> found;
    };
    const std::vector<Case> cases = {
        {{5, 5, 6, 6}, {0, 1}},
        {{6, 5, 7, 6}, {}}, // half-open: touching is no overlap
        {{4, 4, 5, 5}, {}},
        {{13, 7, 20, 20}, {2}},
        {{0, 0, 30, 30}, {2, 0, 1, 3}}, // in key order: by row, then column
        {{12, 6, 13, 7}, {2}},          // inside the wide mark, whose corner lies up and left
        {{0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x0 << "," << c.rect.y0 << "," << c.rect.x1 << "," << c.rect.y1);
        EXPECT_EQ(index.search(c.rect), c.found);
    }
    EXPECT_TRUE(index.hit({13, 7}));
    EXPECT_FALSE(index.hit({14, 7}));
    EXPECT_FALSE(cv::MarkIndex{}.hit({0, 0}));
}

} // namespace
