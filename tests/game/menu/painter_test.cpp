// The main menu's paint board: the soft stroke laid on the mask's light pixels, the
// eraser measured against the board as the stroke began, the folder names of the
// players' pictures, the stored picture read as outside data, and the picture saved
// and loaded with the player's log-out and log-in.
#include "menu_fixture.h"

#include "base/log_capture.h"
#include "data_access/user_paths.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/menu/painter.h"
#include "game/gui/cursor_manager.h"
#include "game/shell/game_screens.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"
#include "k/io/plain_name.h"
#include "support/window_input.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace menu = korvo::game::menu;
using korvo::game::lib::SoftEdgeParams;

// Alpha sits in the top byte of a pixel, so the shift gives an unsigned value from 0 to 255 that
// the tests compare with u-suffixed numbers.
std::uint32_t alpha(const fw::MemoryImage& image, int x, int y) { return image.GetPixel(x, y) >> 24; }

// A mask whose pixels are light where light(x, y) says so.
fw::MemoryImage mask_of(int width, int height, const std::function<bool(int, int)>& light)
{
    // Both colours are opaque and differ in brightness alone, so a mask that were judged by its
    // alpha would take paint everywhere and fail the dark-pixel cases.
    fw::MemoryImage mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.SetPixel(x, y, light(x, y) ? 0xFFFFFFFFu : 0xFF202020u);
    return mask;
}

// The two images a segment works on, kept at one size because the same coordinates are read from
// both. They are cleared on construction, so any alpha found later came from the call under test.
struct Layers {
    fw::MemoryImage stroke{32, 16};
    fw::MemoryImage board{32, 16};
    Layers()
    {
        stroke.Clear();
        board.Clear();
    }
};

// The first member marks an eraser and the other three are the red, green and blue laid by a
// brush. The eraser's zeros must never reach the board, which keeps its own colour while losing
// alpha.
const menu::PaintRule red{false, 255, 0, 0};
const menu::PaintRule eraser{true, 0, 0, 0};

TEST(PaintSegment, TheShapeLandsOnLightMaskPixelsWithinItsRadius)
{
    const fw::MemoryImage left_half = mask_of(32, 16, [](int x, int) { return x < 16; });
    // With this shape a disc at (8, 8) is full at two pixels from its centre, 191 at three and 0
    // at four, which is what the first four cases pin down.
    const SoftEdgeParams hard{7, 255, 1};
    struct Case {
        const char* what;
        korvo::math::Point2<int> a, b;
        int x, y;
        std::uint32_t expected_alpha;
    };
    // Each case checks one pixel after one segment. The steep one runs from (5, 14) to (6, 1) and
    // passes x = 5.46 at y = 8, so (5, 8) is under half a pixel away. Pixel (12, 2) is about 7
    // from the slanted line, well out of reach. The last two start far off the board: 90008
    // squared is about 8.1 billion, more than a 32-bit int holds, so lengths and products need a
    // wider type there.
    const Case cases[] = {
        {"a disc: its centre", {8, 8}, {8, 8}, 8, 8, 255},
        {"a disc: inside the hard part", {8, 8}, {8, 8}, 10, 8, 255},
        {"a disc: beyond the radius", {8, 8}, {8, 8}, 12, 8, 0},
        {"a disc: the soft edge is fainter", {8, 8}, {8, 8}, 11, 8, 191},
        {"a level segment: between its ends", {2, 8}, {14, 8}, 9, 10, 255},
        {"a level segment: past its end", {2, 8}, {10, 8}, 14, 8, 0},
        {"a slanted segment: on its middle", {2, 2}, {12, 12}, 7, 7, 255},
        {"a slanted segment: beside it", {2, 2}, {12, 12}, 12, 2, 0},
        {"a steep segment upwards: on it", {5, 14}, {6, 1}, 5, 8, 255},
        {"a dark mask pixel takes nothing", {18, 8}, {18, 8}, 18, 8, 0},
        {"a segment crossing into the dark half stops there", {10, 8}, {24, 8}, 15, 8, 255},
        {"... and paints nothing behind", {10, 8}, {24, 8}, 16, 8, 0},
        {"from far outside the board in", {-40000, 8}, {4, 8}, 0, 8, 255},
        {"from far above the board in", {4, -90000}, {4, 8}, 4, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh layers for each case, since paint left by an earlier segment could satisfy or
        // spoil a later check.
        Layers layers;
        menu::lay_paint_segment(layers.stroke, layers.board, &left_half, c.a, c.b, hard, red);
        EXPECT_EQ(c.expected_alpha, alpha(layers.stroke, c.x, c.y));
        if (c.expected_alpha) {
            EXPECT_EQ(0xFF0000u, layers.stroke.GetPixel(c.x, c.y) & 0xFFFFFFu) << "the tube's colour";
        }
        EXPECT_EQ(0u, alpha(layers.board, c.x, c.y)) << "a brush paints on the stroke layer only";
    }
}

TEST(PaintSegment, DabsOfOneStrokeDoNotBuildUpButTheEraserMeasuresAgainstTheCopy)
{
    const SoftEdgeParams faint{6, 100, 1};
    Layers layers;
    // The same dab is laid five times, as when the pointer rests with the button down. The layer
    // keeps the larger alpha, so the result is 100 and not a sum climbing towards 255.
    for (int frame = 0; frame < 5; ++frame)
        menu::lay_paint_segment(layers.stroke, layers.board, nullptr, {8, 8}, {8, 8}, faint, red);
    EXPECT_EQ(100u, alpha(layers.stroke, 8, 8)) << "holding still does not darken";

    // The board at 200 and the stroke layer holding its copy, as when an eraser stroke begins.
    layers.board.Fill(0xC8112233u);
    // The eraser reads the starting alpha from this copy and writes to the board, so both must
    // hold the same picture before its first dab.
    layers.stroke.Fill(0xC8112233u);
    for (int frame = 0; frame < 5; ++frame)
        menu::lay_paint_segment(layers.stroke, layers.board, nullptr, {8, 8}, {8, 8}, faint, eraser);
    // The copy's 200 less the eraser's 100 gives 100 on every frame. Subtracting from the board
    // itself would give 100 after the first frame and 0 after the second.
    EXPECT_EQ(100u, alpha(layers.board, 8, 8)) << "one stroke lowers by at most its largest alpha";
    EXPECT_EQ(0x112233u, layers.board.GetPixel(8, 8) & 0xFFFFFFu) << "the colour stays";
    EXPECT_EQ(200u, alpha(layers.board, 20, 8)) << "out of reach";

    // Here 200 less 255 is negative: the result has to stop at 0, as a wrapped byte would leave
    // the pixel visible.
    const SoftEdgeParams strong{6, 255, 1};
    menu::lay_paint_segment(layers.stroke, layers.board, nullptr, {8, 8}, {8, 8}, strong, eraser);
    EXPECT_EQ(0u, alpha(layers.board, 8, 8));
}

TEST(PaintSegment, AMaskSmallerThanTheBoardIsReadOnlyWithinItsPixels)
{
    const fw::MemoryImage small = mask_of(8, 8, [](int, int) { return true; });
    Layers layers;
    // The capture has to exist before the segment is laid, because the size mismatch is logged
    // during that call. The mismatch is reported and painting still goes on within the mask.
    korvo::test::LogCapture log;
    menu::lay_paint_segment(layers.stroke, layers.board, &small, {0, 4}, {31, 4}, SoftEdgeParams{4, 255, 1}, red);
    EXPECT_EQ(255u, alpha(layers.stroke, 6, 4));
    EXPECT_EQ(0u, alpha(layers.stroke, 9, 4));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: paint_curr.GetWidth() == mask.GetWidth()"));
    // Column 8 is on the 32 by 16 board but one past the small mask's last column, so it is
    // refused. With no mask only the board's own edges count: -1 is outside and (31, 15) is the
    // last pixel.
    EXPECT_FALSE(menu::paintable_pixel(&small, 8, 0, 32, 16));
    EXPECT_FALSE(menu::paintable_pixel(nullptr, -1, 0, 32, 16));
    EXPECT_TRUE(menu::paintable_pixel(nullptr, 31, 15, 32, 16)) << "without a mask the whole board takes paint";
}

TEST(PainterFolderName, NamesThatCannotNameAFolderAreEncodedAndNeverMeetAnother)
{
    struct Case {
        const char* name;
        const char* folder;
    };
    // Bytes that are not allowed become a percent sign and two upper-case hex digits, so a
    // two-byte UTF-8 letter gives two groups. A space is encoded at the ends of a name but kept
    // inside it. For a device name such as CON, encoding the first letter is enough, while Console
    // merely begins like one and stays. The empty name gives a lone percent sign, which no other
    // name can yield because a typed percent sign becomes %25.
    const Case cases[] = {
        {"Anna", "Anna"},
        {"Anna Lee-2_b", "Anna Lee-2_b"},
        {"..", "%2E%2E"},
        {"../../etc", "%2E%2E%2F%2E%2E%2Fetc"},
        {"a\\b:c", "a%5Cb%3Ac"},
        {"100%", "100%25"},
        {"a%25", "a%2525"},
        {"", "%"},
        {"CON", "%43ON"},
        {"lpt1", "%6Cpt1"},
        {"Console", "Console"},
        {" Bob ", "%20Bob%20"},
        {"\xd0\x9e", "%D0%9E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = menu::painter_folder_name(c.name);
        EXPECT_EQ(c.folder, folder);
        EXPECT_TRUE(korvo::is_plain_name(folder));
    }
    // The first name becomes a%2Fb and the second a%252Fb. Were the percent sign left alone, both
    // players would share one folder and overwrite each other's picture.
    EXPECT_NE(menu::painter_folder_name("a/b"), menu::painter_folder_name("a%2Fb"));
}

TEST(PainterPicture, OnlyAWholePngOfTheBoardsSizeIsTaken)
{
    fw::MemoryImage picture(4, 2);
    picture.Fill(0x80FF0000u);
    // The decoder takes bytes while the writer takes a path, so the picture goes through a
    // temporary file that is removed once its bytes are in memory.
    const std::string path = (std::filesystem::temp_directory_path() / "painter_picture_test.png").string();
    std::string error;
    ASSERT_TRUE(fw::write_png_file(path, picture, error)) << error;
    std::string png;
    ASSERT_TRUE(korvo::read_file(path, png));
    std::filesystem::remove(path);

    struct Case {
        const char* what;
        std::string bytes;
        int width, height;
        menu::PictureRead expected;
    };
    const Case cases[] = {
        {"the board's size", png, 4, 2, menu::PictureRead::ok},
        {"another size", png, 4, 3, menu::PictureRead::wrong_size},
        {"cut short", png.substr(0, png.size() / 2), 4, 2, menu::PictureRead::undecodable},
        {"not a picture", "hello", 4, 2, menu::PictureRead::undecodable},
        {"empty", "", 4, 2, menu::PictureRead::undecodable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The output starts with three stray values, so the checks show that a good picture
        // replaces them and a refused one leaves the vector empty, never stale or half filled.
        std::vector<std::uint32_t> pixels{1, 2, 3};
        EXPECT_EQ(c.expected, menu::decode_painter_picture(c.bytes, c.width, c.height, pixels));
        if (c.expected == menu::PictureRead::ok)
            EXPECT_EQ(std::vector<std::uint32_t>(8, 0x80FF0000u), pixels);
        else
            EXPECT_TRUE(pixels.empty());
    }
}

// The menu with a board of 40 by 20 at (100, 100) whose left half takes paint, a red
// tube and an eraser.
struct PainterOnMenu : korvo::test::MenuFixture {
    // Created by start_with and not by the constructor, because the constructor first has to write
    // the data files the game reads at its start.
    std::unique_ptr<korvo::test::TestGame> app;

    PainterOnMenu()
    {
        std::string mask(18, '\0');
        // An 18-byte TGA header for uncompressed true colour, 40 by 20, 32 bits a pixel, with rows
        // from the top and 8 alpha bits. Only the low bytes of the sizes are set, so neither can
        // pass 255 here.
        mask[2] = 2, mask[12] = 40, mask[14] = 20, mask[16] = 32, mask[17] = char(0x28);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t p = x < 20 ? 0xFFFFFFFFu : 0xFF000000u;
                mask.append(reinterpret_cast<const char*>(&p), 4);
            }
        write("data/painter/mask.tga", mask);
        write("data/painter/light.tga", korvo::test::solid_tga(40, 20, 0xFFFFFFFFu));
        write("data/painter/tube.tga", korvo::test::solid_tga(8, 8, 0xFF808080u));
        write("data/painter/cursor.tga", korvo::test::solid_tga(4, 4, 0xFF00FF00u));
        // The brush leaves out alpha_max, and the test of the built board relies on that to see
        // the default. Image names carry no extension, though the files are written as .tga.
        write("data/common_skin.xml", R"(<menu><main>
            <Painter position="100,100" dimensions="40,20" board_mask_fname="data/painter/mask"
                     surface_lighting_fname="data/painter/light">
              <button_clear position="100,130" dimensions="20,10"/>
              <Brush_BrushParams size="6" smooth_len="1"/>
              <Eraser_BrushParams size="10" alpha_max="255" smooth_len="1"/>
              <ColoursTubes>
                <ColourTube_0 color="255,0,0,255" position="150,130" dimensions="8,8" cursor_shift="1;2"
                              tube_mask_fname="data/painter/tube" cursor_image_fname="data/painter/cursor"/>
                <ColourTube_1 color="0,0,0,255" eraser="true" position="170,130" dimensions="8,8" cursor_shift="0;0"
                              tube_mask_fname="data/painter/tube" cursor_image_fname="data/painter/cursor"/>
              </ColoursTubes>
            </Painter></main></menu>)");
    }
    // The callbacks look up app each time they run, so the helper can be made afresh for every
    // event but needs a started game.
    korvo::test::WindowInput input()
    {
        return {[this] { return app->window(); }, [this] { app->step(); }, 1};
    }
    core::Session& session() { return korvo::game::shell::session_controller()->session(); }
    // Returns null when the main menu was not reached, so each test asserts the pointer before
    // use. The named player is the one logged in from here on.
    menu::Painter* start_with(const wchar_t* player)
    {
        app = start_past_logo();
        menu::MainMenuScreen* main = name_first_player(*app, player);
        return main ? main->painter() : nullptr;
    }
    // A stroke from a to b, board pixels, the button let go at the end unless held.
    void stroke(korvo::math::Point2<int> a, korvo::math::Point2<int> b, bool hold = false)
    {
        using platform::os::MessageType;
        // The pointer moves to a before the press so that the stroke begins there. The extra step
        // runs a frame with the button down at b, which lets a caller passing hold look at the
        // unfinished stroke. Such a caller must end the stroke itself.
        input().move_mouse(100 + a.x, 100 + a.y);
        input().mouse(MessageType::button_down, 100 + a.x, 100 + a.y);
        input().move_mouse(100 + b.x, 100 + b.y);
        app->step();
        if (!hold)
            input().mouse(MessageType::button_up, 100 + b.x, 100 + b.y);
    }
    // Switches players by setting the current profile, adding a new one if the name is unknown.
    // There is no separate log-out: the change itself makes the board save the old player's
    // picture and load the new one's.
    void log_in(const std::string& name)
    {
        core::ProfilePtr profile = session().profiles().find(name);
        if (!profile) {
            profile = std::make_shared<core::Profile>(name);
            session().profiles().add(profile);
        }
        session().set_current_profile(profile);
    }
};

TEST_F(PainterOnMenu, TheBoardIsBuiltFromTheCommonSkin)
{
    menu::Painter* painter = start_with(L"Anna");
    ASSERT_NE(nullptr, painter);
    EXPECT_EQ(100, painter->box().left);
    EXPECT_EQ(120, painter->box().bottom);
    ASSERT_EQ(2u, painter->tubes().size());
    EXPECT_FALSE(painter->tubes()[0].eraser);
    EXPECT_TRUE(painter->tubes()[1].eraser);
    EXPECT_EQ(1, painter->tubes()[0].cursor_shift.x);
    EXPECT_EQ(2, painter->tubes()[0].cursor_shift.y);
    EXPECT_EQ(2u, painter->tube_buttons().size());
    EXPECT_EQ(255.f, painter->brush_params().alpha_max) << "the default alpha";
    EXPECT_EQ(40, painter->board_layer().GetWidth());
    EXPECT_EQ(0u, painter->current_tube());
}

TEST_F(PainterOnMenu, AStrokeIsAppliedOnReleaseAndTheEraserTakesItAway)
{
    menu::Painter* painter = start_with(L"Anna");
    ASSERT_NE(nullptr, painter);
    // The stroke runs across the mask's edge at x = 20, so one stroke gives both a painted pixel
    // at 10 and a refused one at 25.
    stroke({4, 10}, {30, 10}, true);
    EXPECT_TRUE(painter->painting());
    EXPECT_EQ(255u, alpha(painter->stroke_layer(), 10, 10));
    EXPECT_EQ(0u, alpha(painter->board_layer(), 10, 10)) << "not applied while held";
    input().mouse(platform::os::MessageType::button_up, 130, 110);
    EXPECT_FALSE(painter->painting());
    EXPECT_EQ(255u, alpha(painter->board_layer(), 10, 10));
    EXPECT_EQ(0xFF0000u, painter->board_layer().GetPixel(10, 10) & 0xFFFFFFu);
    EXPECT_EQ(0u, alpha(painter->board_layer(), 25, 10)) << "the mask's dark half takes no paint";
    EXPECT_EQ(0u, alpha(painter->stroke_layer(), 10, 10)) << "the stroke layer is empty between strokes";

    // Choosing the eraser copies the board to the stroke layer at once, before any press, as its
    // dabs are measured against that copy.
    painter->select_tube(1);
    EXPECT_EQ(255u, alpha(painter->stroke_layer(), 10, 10)) << "the eraser's copy of the board";
    stroke({10, 10}, {10, 10});
    EXPECT_EQ(0u, alpha(painter->board_layer(), 10, 10));
    EXPECT_EQ(255u, alpha(painter->board_layer(), 2, 10)) << "beyond the eraser";
    // Going back to a brush has to empty the stroke layer. The board still holds paint at (2, 10),
    // so a copy left behind would show there, and applying it later could bring erased paint back.
    painter->select_tube(0);
    EXPECT_EQ(0u, alpha(painter->board_layer(), 10, 10)) << "erased stays erased";
    EXPECT_EQ(0u, alpha(painter->stroke_layer(), 2, 10));
}

TEST_F(PainterOnMenu, TheSystemCursorHidesOverPaintablePixelsWhileTheMenuIsActive)
{
    menu::Painter* painter = start_with(L"Anna");
    ASSERT_NE(nullptr, painter);
    korvo::game::gui::CursorManager& cursor = korvo::game::shell::screen_system()->cursor_manager();
    struct Step {
        const char* what;
        int x, y;
        bool visible;
    };
    const Step steps[] = {
        {"over the canvas", 105, 105, false},
        {"over the mask's dark half", 130, 105, true},
        {"outside the board", 300, 300, true},
        {"back over the canvas", 110, 115, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        input().move_mouse(s.x, s.y);
        // A new frame for each step keeps the cursor drawn in the last one from being found again.
        // The 4 by 4 image starts at (x - 1, y - 2), so the pixel sampled at (x, y - 1) is its (1,
        // 1).
        fw::MemoryImage frame(1024, 768);
        frame.Clear();
        fw::Graphics g(&frame);
        painter->draw(g);
        EXPECT_EQ(s.visible, cursor.is_visible());
        // The red tube's cursor, drawn where the pointer is less its shift of (1, 2).
        EXPECT_EQ(s.visible ? 0u : 0xFF00FF00u, s.x < 1023 ? frame.GetPixel(s.x, s.y - 1) & 0xFF00FF00u : 0u);
    }
    // A dialog over the menu takes the board's cursor away.
    korvo::game::shell::push_modal_screen(std::make_shared<korvo::game::shell::ConfirmCloseGameScreen>());
    app->steps(3);
    EXPECT_TRUE(cursor.is_visible());
    // Drawing the covered menu by hand shows that draw itself checks for the active screen and
    // does not hide the cursor again.
    fw::MemoryImage frame(1024, 768);
    fw::Graphics g(&frame);
    painter->draw(g);
    EXPECT_TRUE(cursor.is_visible()) << "the menu under a dialog is not active";
}

TEST_F(PainterOnMenu, ThePictureFollowsItsPlayerAcrossLogOutAndLogIn)
{
    menu::Painter* painter = start_with(L"Anna");
    ASSERT_NE(nullptr, painter);
    // Nothing is written on release: the file appears only when the player changes, which the next
    // check and the one after the log-in show together.
    stroke({4, 10}, {8, 10});
    ASSERT_EQ(255u, alpha(painter->board_layer(), 6, 10));
    const std::string anna_file = menu::painter_picture_path("Anna");
    EXPECT_FALSE(korvo::file_exists(anna_file));

    log_in("../Bob");
    EXPECT_TRUE(korvo::file_exists(anna_file)) << "saved as Anna left";
    EXPECT_EQ(0u, alpha(painter->board_layer(), 6, 10)) << "Bob has painted nothing";
    stroke({12, 4}, {12, 4});
    log_in("Anna");
    EXPECT_EQ(255u, alpha(painter->board_layer(), 6, 10)) << "Anna's picture is back";
    EXPECT_EQ(0u, alpha(painter->board_layer(), 12, 4)) << "without Bob's stroke";
    const std::string bob_file = menu::painter_picture_path("../Bob");
    EXPECT_TRUE(korvo::file_exists(bob_file));
    // A result of 0 means the path begins with the Painter folder. The name's dots and slash are
    // encoded, so they cannot climb out of it.
    EXPECT_EQ(0u, bob_file.find(korvo::engine::user_path("Painter/"))) << "the name stays inside the folder";

    // Leaving the game while the button is held keeps the stroke so far.
    stroke({14, 14}, {14, 14}, true);
    korvo::test::LogCapture log;
    // The exit action arrives with the button still down. The painter logs the broken expectation
    // but applies the stroke, and logging Bob and then Anna in proves that it also reached her
    // file.
    session().packet_sender().send(korvo::game::logic::GameAction(korvo::game::logic::game_action_app_exit));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !m_lbutton_pushed"));
    log_in("../Bob");
    log_in("Anna");
    EXPECT_EQ(255u, alpha(painter->board_layer(), 14, 14));
}

TEST_F(PainterOnMenu, ADamagedOrMisSizedPictureIsKeptAsideAndTheBoardStartsEmpty)
{
    menu::Painter* painter = start_with(L"Anna");
    ASSERT_NE(nullptr, painter);
    const std::string file = menu::painter_picture_path("Anna");
    for (const bool damaged : {true, false}) {
        SCOPED_TRACE(damaged ? "damaged" : "another size");
        // Anna has to be logged out before her file is replaced, since leaving saves her board to
        // the same path and could overwrite the planted one.
        log_in("Bob");
        if (damaged) {
            ASSERT_TRUE(korvo::write_file_atomic(file, std::string_view("\x89PNG not really")));
        } else {
            // A valid PNG of 10 by 10 for a 40 by 20 board: it decodes, so only the size check can
            // refuse it, and the log line differs from the damaged case.
            fw::MemoryImage other(10, 10);
            other.Fill(0xFFFFFFFFu);
            std::string error;
            ASSERT_TRUE(fw::write_png_file(file, other, error));
        }
        // Bob's paint makes the board non-empty, so the zero seen after Anna's log-in shows that a
        // refused picture still clears it.
        stroke({6, 10}, {6, 10});
        korvo::test::LogCapture log;
        log_in("Anna");
        EXPECT_EQ(0u, alpha(painter->board_layer(), 6, 10)) << "Bob's stroke is not Anna's";
        EXPECT_NE(std::string::npos, log.text().find(damaged ? "is damaged" : "EXPECT: image->GetWidth()"));
        EXPECT_FALSE(korvo::file_exists(file));
        EXPECT_TRUE(korvo::file_exists(file + ".bad")) << "the player's file is not overwritten";
        // Removed so that the next round's check cannot pass on the file set aside in this one.
        std::filesystem::remove(file + ".bad");
    }
}

} // namespace
