// The galleries: which of the player's completed actions are pictures, each picture's
// image (the object on the level's lowest place with the scenery over it), the menu's gallery button, the chooser
// of chapters, and the gallery's zoom and its slides from picture to picture.
#include "game/menu/gallery_pictures.h"
#include "game/menu/gallery_screens.h"
#include "game/menu/menu_screens.h"
#include "game/menu/menu_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/logic/level/level_marking_data.h"
#include "game/shell/game_app_fixture.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/io/stream.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace shell = korvo::game::shell;
namespace logic = korvo::game::logic;
namespace menu = korvo::game::menu;
using korvo::StrDup;

// The search goes on after the end of each match, so matches do not overlap: "aa" is found twice
// in "aaaa". The part must not be empty, or the search would never move on. Tests use it to check
// that a message is logged exactly once.
int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Two chapters: the first has a one-screen level with a mini-game after it, a level
// twice as wide as the screen and a level whose files are gone; the second has two
// one-screen levels.
constexpr const char* two_chapters = R"(<root><campaign type="graph" num_fouls_for_level="3">
    <chapter0 background="map.png" start_level_auto="0">
      <level0 level_button_id="a"><action0 type="game" fname="room/a"/>
        <action1 type="mini_game" mini_game_type="puzzle_rotation" id="puzzle"/></level0>
      <level1 level_button_id="wide"><action0 type="game" fname="room/wide"/></level1>
      <level2 level_button_id="gone"><action0 type="game" fname="room/gone"/></level2>
    </chapter0>
    <chapter1 background="map.png" start_level_auto="0">
      <level0 level_button_id="b"><action0 type="game" fname="room/b"/></level0>
      <level1 level_button_id="c"><action0 type="game" fname="room/c"/></level1>
    </chapter1></campaign></root>)";

// The campaign for the test's scope, an empty one after it (the campaign file is the
// process's).
struct CampaignScope {
    // Outlives the destructor's body, so the empty campaign can still be read from it there. The
    // tests declare this scope before their game, which makes the game end first.
    korvo::test::TempDir dir;
    explicit CampaignScope(const char* campaign)
    {
        dir.write_file("campaign.xml", campaign);
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~CampaignScope()
    {
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }
};

struct PlacedObject {
    const char* name;
    int plane;
    int level;
};

// Makes a place with one position at the point 0,0. Tests that need the object elsewhere change
// that position afterwards through positions.front().
logic::Place place_of(int id, const PlacedObject& object)
{
    logic::Place place(id, logic::Position(0, object.plane, korvo::math::Point2F(0, 0), object.level, true));
    place.m_obj_creation_data.obj_name = StrDup(object.name);
    return place;
}

// Gives the bytes of a level's .dat file. Ids run from 1 in the order of the list and the next
// free id is one past the last: two objects get 1 and 2, and 3 is stored as the next. The header
// has to be written before the marking.
std::string marking_file(const std::vector<PlacedObject>& objects)
{
    logic::LevelMarkingData marking;
    int id = 1;
    for (const PlacedObject& object : objects)
        marking.places().push_back(place_of(id++, object));
    marking.set_next_place_id(id);
    korvo::io::MemStream out;
    out.write_header();
    marking.write_user_marking(out);
    return out.str();
}

// Each image has its own opaque colour, so reading a single pixel tells which image lies on top
// there.
constexpr std::uint32_t wall_colour = 0xFF804020u;
constexpr std::uint32_t other_wall_colour = 0xFF2040A0u;
constexpr std::uint32_t room_left_colour = 0xFF10A010u;
constexpr std::uint32_t room_right_colour = 0xFFA0A010u;

// An uncompressed 32-bit TGA, top row first, of one colour on its left half and another
// on its right: the room, whose mirrored copy shows the other colour on the left.
std::string two_halves_tga(int width, int height, std::uint32_t left, std::uint32_t right)
{
    // Starts as a file of the left colour and overwrites the right half. The pixels follow the
    // 18-byte TGA header at 4 bytes each, row by row: with a width of 1024 the first one changed
    // is x = 512 of row 0, at byte 18 + 4 * 512 = 2066. Four bytes replace four, so the size stays
    // right.
    std::string out = korvo::test::solid_tga(width, height, left);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            out.replace(18 + 4 * (static_cast<std::size_t>(y) * width + x), 4, reinterpret_cast<const char*>(&right),
                        4);
    return out;
}

// The colour the gallery draws at the point.
std::uint32_t drawn_colour(menu::GalleryScreen& gallery, int x, int y)
{
    // The gallery is drawn into an image of its own, without the window, and cleared first so that
    // a point the gallery leaves undrawn has a known value. The inner block ends the Graphics
    // before the pixels are read. The point must lie inside 1024 by 768.
    fw::MemoryImage frame(1024, 768);
    frame.Clear();
    {
        fw::Graphics graphics(&frame);
        gallery.on_screen_control_draw(graphics);
    }
    return frame.GetBits()[static_cast<std::size_t>(y) * 1024 + x];
}

struct GalleryFixture : korvo::test::MenuFixture {
    // A level of one window of that size, with its own objects (a wall, a second wall
    // and a vase, each its own colour of image) standing at the places given.
    void write_level(const std::string& name, int width, int height, const std::vector<PlacedObject>& objects)
    {
        // The level's three files share this base: the .xml with its window and plane, _objs.xml
        // with the objects it knows, and .dat with the places where they stand. A test makes a
        // level incomplete by removing one of them.
        const std::string base = "data/logic/levels/" + name;
        write(base + ".xml", "<root><level><window0 position=\"0;0\" dimensions=\"" + std::to_string(width) + ";" +
                                 std::to_string(height) + "\"/><plane0 dimensions=\"" + std::to_string(width) + ";" +
                                 std::to_string(height) + "\"/></level></root>");
        // None of these objects is marked takeable="false", and still the wall becomes the
        // picture: for the background it counts that it stands on the lowest place. For scenery
        // drawn over it the mark does matter, as the furnished room shows.
        write(base + "_objs.xml", R"(<root>
            <obj0><name value="wall"/><state_0><presentation id="wall" file_name="wall"/></state_0></obj0>
            <obj1><name value="other_wall"/><state_0><presentation id="other_wall" file_name="other_wall"/></state_0></obj1>
            <obj2><name value="vase"/><state_0><presentation id="vase" file_name="vase"/></state_0></obj2>
            </root>)");
        write(base + ".dat", marking_file(objects));
    }
    void write_object_images()
    {
        // The walls have the size of the screen. The vase is 8 by 8 on purpose: a level with
        // nothing else gives a picture whose size does not match the screen and is logged.
        write("data/Gui/Objects/wall.tga", korvo::test::solid_tga(1024, 768, wall_colour));
        write("data/Gui/Objects/other_wall.tga", korvo::test::solid_tga(1024, 768, other_wall_colour));
        write("data/Gui/Objects/vase.tga", korvo::test::solid_tga(8, 8, 0xFFFFFFFFu));
    }
    // The campaign's one-screen levels, the wide one and their images.
    void write_campaign_levels()
    {
        // The wall is on plane 1, further than the vase's plane 0, so it is the background
        // although the vase is listed first. The levels share this scene, so tests tell their
        // pictures apart by level name and title, not by colour.
        const std::vector<PlacedObject> scene{{"vase", 0, 5}, {"wall", 1, 0}};
        for (const char* level : {"room/a", "room/b", "room/c"})
            write_level(level, 1024, 768, scene);
        // 2048 by 768 is two screens wide, so this level makes no picture. No files are written
        // for room/gone, which the campaign names too.
        write_level("room/wide", 2048, 768, scene);
        write_object_images();
    }
    void write_titles()
    {
        // The title's path repeats the level's name: room/a is found under room and then a. The
        // wide level has no title, as it never hangs in the gallery.
        write("data/en.xml", "<menu><ScalingGameScreen><room><a>Room A</a><b>Room B</b><c>Room C</c></room>"
                             "</ScalingGameScreen></menu>");
    }

    // Starts the game past its logo with a first player named; the menu on top.
    std::unique_ptr<korvo::test::TestGame> start_with_player()
    {
        // The caller owns the game and keeps it until the end of its scope. Level files and skins
        // are written before this call.
        auto app = start_past_logo();
        name_first_player(*app, L"Ann");
        return app;
    }
    static core::CampaignProgressBase& progress()
    {
        // Goes through the running game's session, so it needs a game started with a player.
        return *shell::session_controller()->session().current_player()->campaign_progress();
    }
    static void complete(const std::vector<core::LevelActionID>& actions)
    {
        // Replaces the list of completed actions and does not add to it; the order given here is
        // the order of completion that the gallery follows.
        progress().set_completed_level_actions(actions);
    }
};

core::LevelActionID action(int chapter, int level, int index)
{
    // The index is the action's place inside its level: action(0, 0, 0) is the game of the first
    // level and action(0, 0, 1) the mini-game after it.
    return core::LevelActionID(core::make_level_id(chapter, level), index);
}

TEST_F(GalleryFixture, ThePicturesAreTheCompletedGameActionsOfOneScreenInTheOrderOfCompletion)
{
    CampaignScope campaign(two_chapters);
    write_campaign_levels();
    auto app = start_with_player();
    EXPECT_FALSE(menu::galleries_have_pictures()) << "nothing played yet";
    // Walking this list: room/a is a picture, the mini-game and the wide level are not, room/c is,
    // room/gone has no files, index 7 is past a level with two actions, and room/b is a picture.
    // That leaves a, c, b, with c before b because it was completed first.
    complete({action(0, 0, 0), action(0, 0, 1), action(0, 1, 0), action(1, 1, 0), action(0, 2, 0), action(0, 0, 7),
              action(1, 0, 0)});

    struct Case {
        const char* what;
        int chapter;
        int index;
        const char* level; // empty: no picture
    };
    // A chapter of -1 stands for the whole campaign. The index counts pictures and not completed
    // actions, and starts from 0 again in each chapter: room/c is number 1 of the whole campaign
    // but number 0 of the second chapter.
    const Case cases[] = {
        {"every chapter: the first one-screen game", -1, 0, "room/a"},
        {"the mini-game and the wide level are skipped", -1, 1, "room/c"},
        {"the lost level and the action past the list too, in the order of completion", -1, 2, "room/b"},
        {"past the last picture", -1, 3, ""},
        {"a negative number", -1, -1, ""},
        {"the first chapter has one picture", 0, 0, "room/a"},
        {"and no second", 0, 1, ""},
        {"the second chapter's first", 1, 0, "room/c"},
        {"the second chapter's second", 1, 1, "room/b"},
        {"a chapter the campaign does not have", 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.level, menu::gallery_picture_level_name(c.chapter, c.index));
        // The two lookups must agree: an empty level name exactly where there is no action.
        EXPECT_EQ(*c.level == '\0', !menu::gallery_picture_action(c.chapter, c.index).has_value());
    }
    EXPECT_EQ(action(1, 1, 0), menu::gallery_picture_action(-1, 1));
    EXPECT_FALSE(menu::gallery_chapter_empty(0));
    EXPECT_TRUE(menu::gallery_chapter_empty(2));
    EXPECT_TRUE(menu::galleries_have_pictures());

    // Asking for a fourth picture walks the whole list without finding it, so it passes both bad
    // entries. With a fresh capture each must be logged once in that one walk.
    korvo::test::LogCapture log;
    EXPECT_FALSE(menu::gallery_picture_action(-1, 3));
    const std::string text = log.text();
    EXPECT_EQ(1, count_of(text, "EXPECT: level_action_index < campaign().level(level_id).actions.size()"));
    EXPECT_EQ(1, count_of(text, "EXPECT: Отсутствует файл пройденного уровня level_path = "
                                "data/logic/levels/room/gone.xml"));

    // The earlier pictures are gone from the list, and the two entries left are both of kinds that
    // are skipped.
    complete({action(0, 0, 1), action(0, 1, 0)});
    EXPECT_FALSE(menu::galleries_have_pictures()) << "a mini-game and a wide level make no picture";
}

// Needs no game and no files: the marking is built in memory and handed straight to the function.
TEST(GalleryLowestPlace, IsOnTheFurthestPlaneAtItsLowestLevelAndTheFirstOnTies)
{
    struct Case {
        const char* what;
        std::vector<PlacedObject> places;
        std::optional<std::size_t> lowest;
    };
    // The plane decides before the level: a wall on plane 2 at level 40 beats objects at level 0
    // on nearer planes. Levels are compared inside the furthest plane alone, so the vase at -5 on
    // plane 0 does not count against level 3 on plane 1.
    const Case cases[] = {
        {"no places", {}, std::nullopt},
        {"one place", {{"vase", 0, 5}}, 0},
        {"the furthest plane wins over a lower level", {{"vase", 0, 0}, {"wall", 2, 40}, {"other_wall", 1, 0}}, 1},
        {"inside a plane the lowest level", {{"wall", 1, 9}, {"other_wall", 1, 3}, {"vase", 0, -5}}, 1},
        {"the first of equal places", {{"vase", 0, 1}, {"wall", 1, 0}, {"other_wall", 1, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic::LevelMarkingData marking;
        int id = 1;
        for (const PlacedObject& object : c.places)
            marking.places().push_back(place_of(id++, object));
        // The answer is an index into the list, from 0, and not the place's id, which starts from
        // 1 here. No places give no index.
        EXPECT_EQ(c.lowest, menu::lowest_place_index(marking));
    }
}

TEST_F(GalleryFixture, APicturesImageIsTheObjectOnTheLowestPlaceAndAMissingOneIsLogged)
{
    write_object_images();
    // The two walls tie on plane and level and differ in colour, so a pixel shows which one was
    // chosen.
    write_level("room/tie", 1024, 768, {{"vase", 0, 0}, {"wall", 1, 0}, {"other_wall", 1, 0}});
    write_level("room/empty", 1024, 768, {});
    write_level("room/unmarked", 1024, 768, {{"wall", 1, 0}});
    // Just the marking goes; the level's other two files stay, so what fails is the step that
    // reads the places.
    std::filesystem::remove(program / "data/logic/levels/room/unmarked.dat");
    write_level("room/strange", 1024, 768, {{"vase", 1, 0}});
    auto app = start_with_player();

    const std::shared_ptr<fw::Image> picture = menu::load_level_picture("room/tie");
    // The picture comes as a general image; its pixels can be read only through the class that
    // keeps them in memory.
    auto* pixels = dynamic_cast<fw::MemoryImage*>(picture.get());
    ASSERT_NE(nullptr, pixels) << "the wall's image";
    EXPECT_EQ(1024, pixels->GetWidth());
    EXPECT_EQ(768, pixels->GetHeight());
    // The point 100,100 is far from the 8 by 8 vase in the corner, so nothing but the background
    // can be seen there.
    EXPECT_EQ(wall_colour, pixels->GetBits()[100 * 1024 + 100]) << "the first wall of the two, not the other";

    struct Case {
        const char* level;
        const char* logged; // empty: a picture
    };
    // The first two have no background to start from and give no image. The third gives its 8 by 8
    // image although the size is logged: a wrong size is reported but does not refuse the picture.
    const Case cases[] = {
        {"room/empty", "EXPECT: lowest_place"},
        {"room/unmarked", "EXPECT: paklib::p_FileExists(level_data_files.level_marking_file_path.c_str())"},
        {"room/strange", "EXPECT: размер подложки уровня не равен размеру экрана: level = room/strange width = 8 "
                         "height = 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        korvo::test::LogCapture log;
        const std::shared_ptr<fw::Image> image = menu::load_level_picture(c.level);
        EXPECT_EQ(std::string(c.level) == "room/strange", image != nullptr) << "a small picture is still one";
        EXPECT_EQ(1, count_of(log.text(), c.logged));
    }
}

// The picture is the scene as it was played: the background with its scenery drawn over
// it where the level draws it (the box's scale sizing the image, the higher level over the
// lower, the nearer plane over the further) and the level's own dynamic objects in the
// state the level starts in, while the objects a player takes are left out and a piece of
// scenery without an image leaves only its own spot bare.
TEST_F(GalleryFixture, APicturesImageShowsTheScenesSceneryOverItsBackground)
{
    // Every look needs its own colour, the cupboard's two states included, as the cases below read
    // one pixel each.
    constexpr std::uint32_t shelf_colour = 0xFF603010u, lamp_colour = 0xFFE0E040u, fern_colour = 0xFF207020u,
                            far_colour = 0xFF505050u, closed_colour = 0xFF8040C0u, open_colour = 0xFF40C0C0u;
    write_object_images();
    write("data/Gui/Objects/shelf.tga", korvo::test::solid_tga(100, 20, shelf_colour));
    write("data/Gui/Objects/lamp.tga", korvo::test::solid_tga(20, 40, lamp_colour));
    write("data/Gui/Objects/fern.tga", korvo::test::solid_tga(40, 40, fern_colour));
    write("data/Gui/Objects/far.tga", korvo::test::solid_tga(60, 60, far_colour));
    // Both looks would stand at 800,100, closed to 840,140 and open to 880,180. A point between
    // those corners, such as 860,160, therefore tells the two states apart.
    write("data/Gui/Objects/cupboard_closed.tga", korvo::test::solid_tga(40, 40, closed_colour));
    write("data/Gui/Objects/cupboard_open.tga", korvo::test::solid_tga(80, 80, open_colour));
    const std::string base = "data/logic/levels/room/furnished";
    // The level's cupboard, closed; opened it would be twice as large.
    write(base + ".xml", R"(<root><level><window0 position="0;0" dimensions="1024;768"/>
        <plane0 dimensions="1024;768"/><plane1 dimensions="1024;768"/>
        <dyn_obj0 id="cupboard1"><name value="cupboard"/>
          <state0 plane_index="0" position="800;100" level="1"><presentation id="cupboard_closed" file_name="cupboard_closed" takeable="false"/></state0>
          <state1 plane_index="0" position="800;100" level="1"><presentation id="cupboard_open" file_name="cupboard_open" takeable="false"/></state1>
        </dyn_obj0></level></root>)");
    // The vase is the one object without takeable="false", so it is the one a player can take. The
    // object named lost is declared here but no image is written for it. The cupboard is missing
    // from this list because the level's own file describes it.
    write(base + "_objs.xml", R"(<root>
        <obj0><name value="wall"/><state_0><presentation id="wall" file_name="wall" takeable="false"/></state_0></obj0>
        <obj1><name value="shelf"/><state_0><presentation id="shelf" file_name="shelf" takeable="false"/></state_0></obj1>
        <obj2><name value="lamp"/><state_0><presentation id="lamp" file_name="lamp" takeable="false"/></state_0></obj2>
        <obj3><name value="fern"/><state_0><presentation id="fern" file_name="fern" takeable="false"/></state_0></obj3>
        <obj4><name value="far"/><state_0><presentation id="far" file_name="far" takeable="false"/></state_0></obj4>
        <obj5><name value="vase"/><state_0><presentation id="vase" file_name="vase"/></state_0></obj5>
        <obj6><name value="lost"/><state_0><presentation id="lost" file_name="lost" takeable="false"/></state_0></obj6>
        </root>)");
    struct Spot {
        const char* name;
        int plane, level;
        float x, y, scale;
    };
    // The lamp is listed before the shelf it stands over, the far piece after the shelf it
    // lies behind: the drawing follows planes and levels, not the list.
    const Spot spots[] = {
        {"lamp", 0, 2, 210, 290, 1},   {"wall", 1, 0, 0, 0, 1},    {"shelf", 0, 1, 200, 300, 1},
        {"far", 1, 4, 280, 280, 1},    {"fern", 0, 3, 600, 100, 0.5f}, {"vase", 0, 5, 400, 400, 1},
        {"lost", 0, 6, 700, 500, 1},
    };
    logic::LevelMarkingData marking;
    int id = 1;
    for (const Spot& spot : spots) {
        logic::Place place = place_of(id++, {spot.name, spot.plane, spot.level});
        // A reference into the place, so the changes below are in the copy that goes into the
        // marking. It has to be done before push_back.
        logic::Position& at = place.m_obj_creation_data.positions.front();
        // The current point and the initial one are set alike, so the object stands at the same
        // spot whichever of them is read.
        at.point = at.initial_point = {spot.x, spot.y};
        // With the pivot at 0,0 the position is the image's top left corner, which the cases'
        // points count on. The box's size of 128 does not stretch the images: the shelf is still
        // 100 by 20. Its scale does: 0.5 makes the 40-pixel fern 20 wide.
        at.image_box.set_size_pivot({128, 128}, {0, 0});
        at.image_box.set_scale(spot.scale);
        marking.places().push_back(place);
    }
    marking.set_next_place_id(id);
    korvo::io::MemStream out;
    out.write_header();
    marking.write_user_marking(out);
    // The third of the room's files, written here directly because write_level places its objects
    // at 0,0 and knows no scale.
    write(base + ".dat", out.str());
    auto app = start_with_player();

    const std::shared_ptr<fw::Image> picture = menu::load_level_picture("room/furnished");
    auto* pixels = dynamic_cast<fw::MemoryImage*>(picture.get());
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(1024, pixels->GetWidth());
    ASSERT_EQ(768, pixels->GetHeight());
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t colour;
    };
    // The shelf covers 200 to 300 by 300 to 320 and the lamp 210 to 230 by 290 to 330, so 215,305
    // lies in both and the higher level wins. The far piece has level 4 against the shelf's 1 but
    // is on the further plane, so at 290,310 the shelf hides it. The halved fern ends at 620; at
    // full size it would reach 640 and cover 625,125.
    const Case cases[] = {
        {"the background away from everything", 50, 50, wall_colour},
        {"the shelf", 250, 310, shelf_colour},
        {"the lamp over the shelf, listed before it", 215, 305, lamp_colour},
        {"the lamp's top above the shelf", 215, 295, lamp_colour},
        {"the far piece behind the shelf", 290, 310, shelf_colour},
        {"the far piece where the shelf does not cover it", 290, 290, far_colour},
        {"the fern at half its size", 610, 110, fern_colour},
        {"and not past that half", 625, 125, wall_colour},
        {"no takeable vase", 404, 404, wall_colour},
        {"a piece without its image leaves the background", 710, 510, wall_colour},
        {"the cupboard closed, as the level starts", 820, 120, closed_colour},
        {"not its open look", 860, 160, wall_colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.colour, pixels->GetBits()[static_cast<std::size_t>(c.y) * 1024 + c.x]);
    }
}

// The menu's gallery button follows whether there is a picture; it opens the gallery of
// every chapter, or the chooser of chapters when the common skin enables it, whose
// chapters without pictures are disabled and whose buttons open their chapter's gallery.
TEST_F(GalleryFixture, TheMenusGalleryButtonOpensTheGalleryOrTheChooserByTheCommonSkin)
{
    namespace vk = ::platform::os::vk;
    CampaignScope campaign(two_chapters);
    write_campaign_levels();
    // Three chapter buttons against the campaign's two chapters: the third has nothing to open and
    // must be made but disabled.
    write("data/skin_en.xml", "<menu><confirm-close-game type=\"question\"/>"
                              "<main><gallery position=\"412,660\" dimensions=\"200,48\"/></main>"
                              "<GalleriesManagerScreen>"
                              "<chapter_0_button position=\"412,300\" dimensions=\"200,48\"/>"
                              "<chapter_1_button position=\"412,360\" dimensions=\"200,48\"/>"
                              "<chapter_2_button position=\"412,420\" dimensions=\"200,48\"/>"
                              "</GalleriesManagerScreen></menu>");
    // The two rounds differ in the common skin alone. Each has its own game, which ends with the
    // loop's body, before the next round clears the saves.
    for (const bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "the chooser enabled" : "the chooser off");
        std::filesystem::remove_all(save_root()); // a new player, who has played nothing
        write("data/common_skin.xml",
              std::string("<menu><GalleriesManagerScreen enable=\"") + (chooser ? "true" : "false") + "\"/></menu>");
        auto app = start_with_player();
        auto* main_menu = top_as<menu::MainMenuScreen>(*app);
        ASSERT_NE(nullptr, main_menu);
        ASSERT_NE(nullptr, main_menu->gallery_button());
        EXPECT_FALSE(main_menu->gallery_button()->is_enabled()) << "nothing to look at yet";

        // The menu is already open when the picture appears, so the test leaves for the records
        // and comes back by Esc; the button is checked again once the menu has returned.
        complete({action(1, 0, 0)});
        korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 2};
        main_menu->open_records();
        app->step();
        input.key(vk::escape);
        ASSERT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app));
        EXPECT_TRUE(main_menu->gallery_button()->is_enabled()) << "the menu came back with a picture";

        main_menu->open_galleries();
        app->step();
        if (!chooser) {
            auto* gallery = top_as<menu::GalleryScreen>(*app);
            ASSERT_NE(nullptr, gallery);
            // Without the chooser the gallery is opened for the whole campaign, and its one
            // picture is the completed level of the second chapter.
            EXPECT_EQ(-1, gallery->chapter());
            EXPECT_EQ("room/b", gallery->level_name());
            continue;
        }
        auto* chooser_screen = top_as<menu::GalleriesManagerScreen>(*app);
        ASSERT_NE(nullptr, chooser_screen);
        // The count comes from the skin's nodes and not from the campaign. Chapter 0 is disabled
        // because nothing in it was completed, and 2 because the campaign does not have it.
        ASSERT_EQ(3u, chooser_screen->chapter_count()) << "a button per chapter node";
        EXPECT_FALSE(chooser_screen->chapter_button(0)->is_enabled());
        EXPECT_TRUE(chooser_screen->chapter_button(1)->is_enabled());
        EXPECT_FALSE(chooser_screen->chapter_button(2)->is_enabled());
        // Opened by its number, and the gallery must then show that chapter, 1, instead of the -1
        // of the other round.
        chooser_screen->open_chapter(1);
        app->step();
        auto* gallery = top_as<menu::GalleryScreen>(*app);
        ASSERT_NE(nullptr, gallery);
        EXPECT_EQ(1, gallery->chapter());
        input.key(vk::escape);
        EXPECT_EQ(chooser_screen, top_as<menu::GalleriesManagerScreen>(*app)) << "Esc goes back to the chooser";
        input.key(vk::escape);
        EXPECT_EQ(main_menu, top_as<menu::MainMenuScreen>(*app)) << "and on to the menu";
    }
}

// A click in the box zooms the picture out to the whole screen and the arrows step
// aside; a click zooms it back, and a click during a zoom ends it at once. The arrows
// slide from picture to picture and are disabled past either end.
TEST_F(GalleryFixture, TheGalleryZoomsItsPictureAndSlidesToTheNextAndThePrevious)
{
    CampaignScope campaign(two_chapters);
    write_campaign_levels();
    write_titles();
    // The second position of each arrow is where it stands while the picture fills the screen. The
    // mover carries the arrow between the two, so the checks below compare the button's position
    // with these numbers.
    write("data/skin_en.xml",
          "<menu><confirm-close-game type=\"question\"/><GalleryScreen>"
          "<next position=\"824,276\" dimensions=\"80,80\" position_when_picture_by_screen=\"940;684\"/>"
          "<prev position=\"120,276\" dimensions=\"80,80\" position_when_picture_by_screen=\"4;684\"/>"
          "</GalleryScreen></menu>");
    // The room's halves differ so that a mirrored room can be told from a plain one by the pixel
    // at 10,10, which lies outside the picture's box.
    write("data/Gui/Gallery/room.tga", two_halves_tga(1024, 768, room_left_colour, room_right_colour));
    write("data/common_skin.xml", "<menu><GalleryScreen background_image=\"data/Gui/Gallery/room\">"
                                  "<picture_box_dst position=\"272,136\" dimensions=\"480,360\"/>"
                                  "<text position=\"332,556\" dimensions=\"360,32\"/>"
                                  "<room_movement><MovementLineParams accel_abs=\"6\" speed_max_abs=\"2.5\" "
                                  "back_accel_abs=\"6\"/></room_movement></GalleryScreen></menu>");
    auto app = start_with_player();
    // The completion order gives the titles Room A, Room C, Room B, which the steps below expect.
    complete({action(0, 0, 0), action(1, 1, 0), action(1, 0, 0)});
    shell::push_screen(menu::create_gallery_screen(-1));
    app->step();
    auto* gallery = top_as<menu::GalleryScreen>(*app);
    ASSERT_NE(nullptr, gallery);
    using State = menu::GalleryScreen::PictureState;
    // Steps the game until the condition holds, 600 times at most, so an animation that never ends
    // fails the test and does not hang it. The last call gives the answer after the final step.
    const auto run_until = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i)
            app->step();
        return done();
    };
    EXPECT_EQ(L"Room A", gallery->title_text());
    EXPECT_NE(nullptr, gallery->picture());
    EXPECT_FALSE(gallery->prev_button()->is_enabled()) << "at the first picture";
    EXPECT_TRUE(gallery->next_button()->is_enabled());
    EXPECT_EQ(room_left_colour, drawn_colour(*gallery, 10, 10)) << "the room";
    // The centre of the box: 272 + 480 / 2 = 512 and 136 + 360 / 2 = 316.
    EXPECT_EQ(wall_colour, drawn_colour(*gallery, 512, 316)) << "the picture in its box";

    korvo::test::WindowInput input{[&] { return app->window(); }, [&] { app->step(); }, 1};
    // The box covers 272 to 752 by 136 to 496: 100,100 is outside it and 400,300 inside.
    input.click(100, 100);
    EXPECT_EQ(State::by_box, gallery->picture_state()) << "a click beside the box does nothing";
    input.click(400, 300);
    EXPECT_EQ(State::from_box_to_screen, gallery->picture_state());
    EXPECT_TRUE(gallery->next_mover().is_moving());
    EXPECT_FALSE(gallery->next_button()->is_visible()) << "the mover draws the arrow on its way";
    // Checked right after the click, while the picture is still far from the corner.
    EXPECT_EQ(room_left_colour, drawn_colour(*gallery, 10, 10)) << "the room stays while the picture grows";
    ASSERT_TRUE(run_until([&] { return gallery->picture_state() == State::by_screen; }));
    EXPECT_EQ(wall_colour, drawn_colour(*gallery, 10, 10)) << "the picture covers the screen";
    EXPECT_TRUE(gallery->next_button()->is_visible());
    EXPECT_EQ(korvo::math::Point2<int>(940, 684), gallery->next_button()->position()) << "the arrows stand aside";
    EXPECT_EQ(korvo::math::Point2<int>(4, 684), gallery->prev_button()->position());

    // The same point did not belong to the picture while it was in its box; now the picture covers
    // it, so the click counts.
    input.click(10, 10);
    EXPECT_EQ(State::from_screen_to_box, gallery->picture_state()) << "anywhere on the whole-screen picture";
    input.click(10, 10);
    EXPECT_EQ(State::by_box, gallery->picture_state()) << "a click during the zoom ends it";
    // The click that ends the zoom must also bring the arrows all the way, back to their first
    // positions and visible, and not leave them where the movers were.
    EXPECT_EQ(korvo::math::Point2<int>(824, 276), gallery->next_button()->position());
    EXPECT_TRUE(gallery->next_button()->is_visible());

    struct Step {
        int direction;
        int index;
        const wchar_t* title;
        bool prev_enabled, next_enabled;
    };
    // Forward to the last picture and back to the first. At an end the arrow leading outward is
    // disabled; at index 1 both work.
    const Step steps[] = {
        {+1, 1, L"Room C", true, true},
        {+1, 2, L"Room B", true, false},
        {-1, 1, L"Room C", true, true},
        {-1, 0, L"Room A", false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        if (s.direction > 0)
            gallery->on_next();
        else
            gallery->on_prev();
        EXPECT_TRUE(gallery->is_sliding());
        EXPECT_FALSE(gallery->next_button()->is_enabled()) << "no arrow while the room slides";
        EXPECT_FALSE(gallery->prev_button()->is_enabled());
        // The point lies in the box and would start a zoom at rest. During the slide the click is
        // dropped and the state stays by_box.
        input.click(400, 300);
        EXPECT_EQ(State::by_box, gallery->picture_state()) << "clicks wait for the slide";
        ASSERT_TRUE(run_until([&] { return !gallery->is_sliding(); }));
        EXPECT_EQ(s.index, gallery->picture_index());
        EXPECT_EQ(s.title, gallery->title_text());
        EXPECT_EQ(s.prev_enabled, gallery->prev_button()->is_enabled());
        EXPECT_EQ(s.next_enabled, gallery->next_button()->is_enabled());
        // At an odd index the room is mirrored, so its right half's colour appears at the left
        // edge: index 1 shows room_right_colour at 10,10, indexes 0 and 2 show room_left_colour.
        EXPECT_EQ(s.index % 2 ? room_right_colour : room_left_colour, drawn_colour(*gallery, 10, 10))
            << "odd pictures hang in the mirrored room";
    }
    // Called directly, past the disabled button, so the method itself has to refuse to go below
    // the first picture.
    gallery->on_prev();
    EXPECT_FALSE(gallery->is_sliding()) << "nothing before the first picture";
    EXPECT_EQ(0, gallery->picture_index());

    gallery->on_next();
    ASSERT_TRUE(run_until([&] { return !gallery->is_sliding(); }));
    ASSERT_EQ(room_right_colour, drawn_colour(*gallery, 10, 10)) << "the second picture's mirrored room";
    input.click(400, 300);
    ASSERT_EQ(State::from_box_to_screen, gallery->picture_state());
    // The picture is at index 1, whose room was mirrored a moment ago. Once the zoom begins the
    // same point shows the left half's colour again.
    EXPECT_EQ(room_left_colour, drawn_colour(*gallery, 10, 10)) << "a zoom shows the room as it is";

    // Esc takes a growing picture back into its box, and leaves only from there.
    input.key(platform::os::vk::escape);
    // The gallery must still be on top: Esc during a zoom turns the picture round and does not
    // close the screen.
    ASSERT_EQ(gallery, top_as<menu::GalleryScreen>(*app));
    EXPECT_EQ(State::from_screen_to_box, gallery->picture_state());
    ASSERT_TRUE(run_until([&] { return gallery->picture_state() == State::by_box; }));
    // Now the zoom runs to its end first, so that Esc is also tried from the whole-screen picture.
    // It goes the same way, back to the box, before a further Esc may leave.
    input.click(400, 300);
    ASSERT_TRUE(run_until([&] { return gallery->picture_state() == State::by_screen; }));
    input.key(platform::os::vk::escape);
    ASSERT_EQ(gallery, top_as<menu::GalleryScreen>(*app)) << "the whole-screen picture goes back first";
    EXPECT_EQ(State::from_screen_to_box, gallery->picture_state());
    ASSERT_TRUE(run_until([&] { return gallery->picture_state() == State::by_box; }));
    input.key(platform::os::vk::escape);
    app->step();
    EXPECT_EQ(nullptr, top_as<menu::GalleryScreen>(*app)) << "from the box Esc leaves the gallery";
}

// A picture that cannot be made (its level's marking is gone) is logged; the box keeps
// the picture before it, under the title of the level it stands for now.
TEST_F(GalleryFixture, APictureThatCannotBeMadeLeavesTheOneBeforeInTheBox)
{
    CampaignScope campaign(two_chapters);
    write_campaign_levels();
    write_titles();
    // The level's .xml stays, so it still counts as a picture and the gallery slides to it. What
    // fails is making its image.
    std::filesystem::remove(program / "data/logic/levels/room/c.dat");
    write("data/common_skin.xml", "<menu><GalleryScreen><picture_box_dst position=\"272,136\" dimensions=\"480,360\"/>"
                                  "<room_movement><MovementLineParams accel_abs=\"6\" speed_max_abs=\"2.5\" "
                                  "back_accel_abs=\"6\"/></room_movement></GalleryScreen></menu>");
    auto app = start_with_player();
    complete({action(0, 0, 0), action(1, 1, 0)});
    shell::push_screen(menu::create_gallery_screen(-1));
    app->step();
    auto* gallery = top_as<menu::GalleryScreen>(*app);
    ASSERT_NE(nullptr, gallery);
    // The test's own pointer keeps the first image alive, so the comparison after the slide cannot
    // be met by a new image at the same address.
    const std::shared_ptr<fw::Image> first = gallery->picture();
    ASSERT_NE(nullptr, first);

    korvo::test::LogCapture log;
    gallery->on_next();
    for (int i = 0; i < 600 && gallery->is_sliding(); ++i)
        app->step();
    // The slide is completed even so: the index and the title belong to room/c, while the image is
    // still that of room/a.
    EXPECT_EQ(1, gallery->picture_index());
    EXPECT_EQ(L"Room C", gallery->title_text());
    EXPECT_EQ(first, gallery->picture()) << "the picture before stays";
    EXPECT_EQ(wall_colour, drawn_colour(*gallery, 512, 316)) << "and so does its box";
    const std::string text = log.text();
    // Two messages, once each: the marking that could not be read, and the gallery's own about the
    // picture it did not get.
    EXPECT_EQ(1, count_of(text, "EXPECT: paklib::p_FileExists(level_data_files.level_marking_file_path.c_str())"));
    EXPECT_EQ(1, count_of(text, "EXPECT: m_picture"));
}

// A mover takes its button along the straight way to the target and back, the button
// hidden on the way: over the way in a time of its own when linear, else at a speed in
// pixels, so that the same slow parameters take the linear mover all the way and move
// the other only a few pixels.
TEST_F(GalleryFixture, APictureMoverTakesItsButtonAlongTheWayAndBack)
{
    CampaignScope campaign(two_chapters);
    write_campaign_levels();
    write("data/skin_en.xml", "<menu><confirm-close-game type=\"question\"/><GalleryScreen>"
                              "<next position=\"824,276\" dimensions=\"80,80\"/></GalleryScreen></menu>");
    auto app = start_with_player();
    complete({action(0, 0, 0)});
    shell::push_screen(menu::create_gallery_screen(-1));
    app->step();
    auto* gallery = top_as<menu::GalleryScreen>(*app);
    ASSERT_NE(nullptr, gallery);
    // The gallery's real button, borrowed for movers of the test's own. The game is not stepped
    // from here on, so nothing but these movers changes it.
    korvo::engine::ImageTextPushButton& button = *gallery->next_button();
    // The offset of 300 by 400 makes a way of exactly 500 pixels, which turns a part of the way
    // into pixels by a simple product.
    const korvo::math::Point2<int> start(824, 276), target(824 + 300, 276 + 400);
    for (const bool linear : {true, false}) {
        SCOPED_TRACE(linear ? "linear" : "by pixels");
        menu::PictureMover mover;
        // The parameters are the same in both rounds, and the last argument alone decides whether
        // they act on the whole way or on pixels.
        mover.setup(&button, target, {2.0f, 1.0f, 2.0f}, linear);
        mover.move_next();
        EXPECT_TRUE(mover.is_moving());
        EXPECT_FALSE(button.is_visible());
        // 20 updates of 0.05 make one second of movement.
        for (int i = 0; i < 20; ++i)
            mover.update(0.05f);
        const korvo::math::Point2F at = mover.drawn_position();
        // The part of the way covered, from 0 to 1. On the straight line x and y give the same
        // part: 75 pixels across go with 100 down, both a quarter.
        const float along = (at.x - start.x) / 300.0f;
        EXPECT_NEAR(along, (at.y - start.y) / 400.0f, 1e-4f) << "on the straight way";
        // In the same second the linear mover must be past a fifth of the way, over 100 pixels,
        // while the other has gone less than 2 of the 500.
        if (linear)
            EXPECT_GT(along, 0.2f) << "a good part of the way in a second";
        else
            EXPECT_LT(along * 500.0f, 2.0f) << "a pixel a second at most";
        // The mover by pixels is not followed to its end: at a pixel a second the way would take
        // some 500 seconds, or 10000 updates.
        if (!linear)
            continue;
        // At most 400 updates, 20 seconds of movement, so a mover that never arrives fails the
        // checks below and does not hang the test.
        for (int i = 0; i < 400 && mover.is_moving(); ++i)
            mover.update(0.05f);
        EXPECT_TRUE(button.is_visible());
        EXPECT_EQ(target, button.position());
        // From the last place the next one is the first again, so the same call that took the
        // button out brings it back.
        mover.move_next();
        EXPECT_EQ(0, mover.place_index()) << "the places form a ring";
        mover.stop();
        EXPECT_TRUE(button.is_visible());
        // No update runs between the move and the stop, so the button gets here by stop alone. It
        // is also back where the second round expects to begin.
        EXPECT_EQ(start, button.position()) << "stopped at once at the place it headed for";
    }
}

} // namespace
