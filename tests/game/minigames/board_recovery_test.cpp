// Board recovery: the settings an entry gives, what a press starts, the trace that
// reveals a line and completes it, the restarts on straying and early release, the
// brightness of the revealed stroke, the win a second after the last line, and what bad
// settings and missing images leave.
#include "game/minigames/board_recovery/board_recovery.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace br = korvo::board_recovery;
using korvo::math::Point2I;
using korvo::math::Vector2I;
using Line = br::BoardRecoveryLine;

namespace {

constexpr int picture_width = 100, picture_height = 60;
constexpr std::uint32_t transparent = 0x00000000u;
constexpr std::uint32_t copper = 0xFFC08040u;
constexpr float frame = 0.02f;

// The track of the first line: a bar along y from 20 to 29, x from 10 to 89; its ends are
// 10 by 10 markers at both ends of the bar, so the trace runs along the row of 25.
constexpr int bar_top = 20, bar_bottom = 29, bar_left = 10, bar_right = 89, track_y = 25;
// A marker placed at 10;20 and 10 by 10 in size covers x 10 to 19 and y 20 to 29, so {15, 25} lies
// inside it. The other covers x 80 to 89.
const Point2I end0_centre{15, track_y};
const Point2I end1_centre{85, track_y};

// The bar is painted first and the holes are cut afterwards, otherwise the bar would fill them
// again. With opaque set the copper covers the whole picture and only the holes and the picture's
// edges are left to stray on.
std::shared_ptr<fw::MemoryImage> bar_picture(std::vector<Point2I> holes = {}, bool opaque = false)
{
    auto image = std::make_shared<fw::MemoryImage>(picture_width, picture_height);
    image->Fill(opaque ? copper : transparent);
    for (int y = bar_top; y <= bar_bottom; ++y)
        for (int x = bar_left; x <= bar_right; ++x)
            image->GetBits()[y * picture_width + x] = copper;
    for (const Point2I& hole : holes)
        image->GetBits()[hole.y * picture_width + hole.x] = transparent;
    return image;
}

// Rows follow one another without padding, so the pixel {x, y} is at y * width + x.
std::uint32_t pixel(const fw::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
std::uint32_t alpha(std::uint32_t argb) { return argb >> 24; }

struct Board {
    // A width, not a radius: 6 reaches 3 pixels to each side of the path. Along row 25 that is
    // rows 22 to 28, which stay inside the bar's 20 to 29, so a straight trace does not stray.
    float brush_size = 6;
    std::vector<Point2I> holes;
    bool opaque_picture = false; // the whole picture is the line's
    bool end_images = true;
    bool line_picture = true;
    bool lamps = true;
    // Extra lines (as entry text) after the first.
    std::string more_lines;
};

class BoardRecoveryFixture {
public:
    explicit BoardRecoveryFixture(const Board& board = {})
    {
        if (board.line_picture)
            images.serve("br/line0", bar_picture(board.holes, board.opaque_picture));
        images.serve("br/line1", bar_picture());
        if (board.end_images)
            for (const char* state : {"-normal", "-selected", "-active", "-complete"})
                images.add(std::string("br/end") + state, 10, 10, 0xFF0000FFu);
        if (board.lamps)
            for (const char* lamp : {"br/indicator_0_off", "br/indicator_0_on", "br/indicator_1_off", "br/indicator_1_on"})
                images.add(lamp, 4, 4, 0xFF00FF00u);
        images.add("br/background", picture_width, picture_height, 0xFF202020u);
        // Attributes are joined as text, and more_lines lands inside the lines tag after line0, so
        // its first line has to be called line1.
        start("<br_0 graphics_dir='br' end_graphics_source='br/end' brush_size='" + std::to_string(board.brush_size) +
              "'><lines><line0 end0_position='10;20' end1_position='80;20' indicator_pos='2;2'/>" + board.more_lines +
              "</lines></br_0>");
    }

    // May be called again on the same fixture: it loads a new settings object and creates the game
    // anew from it, which is how tests replace the default board. The packet counters are not
    // reset.
    void start(const std::string& entry)
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text("<root>" + entry + "</root>");
        settings = std::make_shared<br::BoardRecoverySettings>();
        settings->load(reader, "br_0");
        // The cursor is read when the game asks for it, so assigning the member is enough to move
        // it. The two counters record how often the game calls each of the other hooks.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [this] { ++packets_21; });
        game.create(settings, nullptr);
    }

    Line& line(std::size_t index = 0) { return *game.lines()[index]; }
    // Presses without an update, so the state seen afterwards comes from the press alone.
    void press_at(Point2I at)
    {
        cursor = {at.x, at.y};
        game.select_press();
    }
    // The cursor goes to the point one pixel a frame, an update after each step.
    void move_to(Point2I to)
    {
        // Each comparison gives 1, 0 or -1, so the cursor goes diagonally while both coordinates
        // differ and straight afterwards. A trace that has to stay on the track first must
        // therefore be split into two moves. If the cursor is already there, no update runs.
        while (cursor.x != to.x || cursor.y != to.y) {
            cursor.x += (to.x > cursor.x) - (to.x < cursor.x);
            cursor.y += (to.y > cursor.y) - (to.y < cursor.y);
            game.update(frame);
        }
    }
    // One update for the whole distance, so the game itself has to examine the points between the
    // old place and the new one.
    void jump_to(Point2I to)
    {
        cursor = {to.x, to.y};
        game.update(frame);
    }
    const fw::MemoryImage& revealed(std::size_t index = 0) { return *line(index).brush_effect().image(); }
    std::shared_ptr<fw::MemoryImage> drawn()
    {
        auto screen = std::make_shared<fw::MemoryImage>(picture_width, picture_height);
        fw::Graphics graphics(screen.get());
        game.draw(graphics);
        return screen;
    }

    // Declared before the game, and members are destroyed in reverse order, so the images are
    // still registered while the game goes away.
    korvo::test::MiniGameImages images;
    std::shared_ptr<br::BoardRecoverySettings> settings;
    br::BoardRecovery game;
    Vector2I cursor{0, 0};
    int packets_20 = 0, packets_21 = 0;
};

TEST(BoardRecovery, SettingsFromTheEntry)
{
    struct Case {
        const char* what;
        std::string attributes;
        Point2I end0, indicator;
        bool logged;
    };
    // Truncation turns -3.7 into -3, where rounding down would give -4. A value without a
    // semicolon is taken as x with y left at 0, and is logged. 1e30 is held to 1000000 before it
    // becomes an int, since converting a float outside the int range is undefined.
    const std::vector<Case> cases = {
        {"whole numbers", "end0_position='10;20' indicator_pos='3;4'", {10, 20}, {3, 4}, false},
        {"fractions truncated toward zero", "end0_position='12.9;-3.7' indicator_pos='0.5;7.99'", {12, -3}, {0, 7}, false},
        {"no lamp position", "end0_position='1;2'", {1, 2}, {0, 0}, false},
        {"no semicolon", "end0_position='17' indicator_pos='5'", {17, 0}, {5, 0}, true},
        {"far beyond any screen", "end0_position='1e30;-1e30'", {1000000, -1000000}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        // The constructor loads the default board under the same capture, so that well-formed
        // entry must not produce the searched message either.
        BoardRecoveryFixture f;
        f.start("<br_0 graphics_dir='gd' end_graphics_source='gd/end' brush_size='12.5'><lines><line0 " +
                c.attributes + " end1_position='30;40'/></lines></br_0>");
        EXPECT_EQ(f.settings->graphics_dir, "gd");
        EXPECT_EQ(f.settings->end_graphics_source, "gd/end");
        EXPECT_FLOAT_EQ(f.settings->brush_size, 12.5f);
        ASSERT_EQ(f.settings->lines.size(), 1u);
        EXPECT_EQ(f.settings->lines[0].end0, c.end0);
        EXPECT_EQ(f.settings->lines[0].end1, (Point2I{30, 40}));
        EXPECT_EQ(f.settings->lines[0].indicator, c.indicator);
        EXPECT_EQ(log.text().find("incorrect string") != std::string::npos, c.logged) << log.text();
    }

    // The list ends at the first line without both ends; later lines are not read.
    BoardRecoveryFixture f;
    f.start("<br_0><lines><line0 end0_position='1;1' end1_position='2;2'/><line1 end0_position='3;3' "
            "end1_position='4;4'/><line2 end0_position='5;5'/><line3 end0_position='6;6' end1_position='7;7'/>"
            "</lines></br_0>");
    // line2 has no second end, so it and the complete line3 after it are dropped, and the game
    // makes as many lines as the settings hold.
    ASSERT_EQ(f.settings->lines.size(), 2u);
    EXPECT_EQ(f.settings->lines[1].end1, (Point2I{4, 4}));
    EXPECT_EQ(f.game.lines().size(), 2u);
    // The entry names no brush size, and zero is what remains.
    EXPECT_FLOAT_EQ(f.settings->brush_size, 0);
}

TEST(BoardRecovery, BadNumbersAreLoggedAndBounded)
{
    struct Case {
        const char* what;
        std::string entry;
        float brush_size;
        std::size_t lines;
        const char* logged;
    };
    std::string many_lines;
    // Five lines more than the limit, each with both ends, so that it is the limit that ends the
    // list and not an incomplete line.
    for (std::size_t i = 0; i < br::BoardRecoverySettings::lines_max + 5; ++i)
        many_lines += "<line" + std::to_string(i) + " end0_position='1;1' end1_position='2;2'/>";
    // What is not a number or is below zero becomes 0, and 1e9 is held to 1024. Every case must
    // also leave a message, so a corrected value does not pass silently.
    const std::vector<Case> cases = {
        {"a brush that is not a number", "<br_0 brush_size='nan'/>", 0, 0, "brush size is not a number"},
        {"a negative brush", "<br_0 brush_size='-4'/>", 0, 0, "brush size outside"},
        {"a brush beyond the largest", "<br_0 brush_size='1e9'/>", 1024, 0, "brush size outside"},
        {"too many lines", "<br_0><lines>" + many_lines + "</lines></br_0>", 0, br::BoardRecoverySettings::lines_max,
         "lines above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        BoardRecoveryFixture f;
        f.start(c.entry);
        EXPECT_FLOAT_EQ(f.settings->brush_size, c.brush_size);
        EXPECT_EQ(f.game.lines().size(), c.lines);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }
}

TEST(BoardRecovery, WhatAPressStarts)
{
    struct Case {
        const char* what;
        Point2I at;
        int state;
        // Compared only when a trace began; for the cases that stay at rest the 0 has no meaning.
        int pressed_end;
    };
    // A marker covers its first pixel up to its size less one: x 19 is the last column of end 0,
    // so {20, 25} misses it, and y 29 is the last row of end 1, so {85, 30} misses that. A press
    // on the track between the markers starts nothing.
    const std::vector<Case> cases = {
        {"the top-left pixel of end 0", {10, 20}, Line::state_process, 0},
        {"the bottom-right pixel of end 1", {89, 29}, Line::state_process, 1},
        {"between the ends, on the line", {50, track_y}, Line::state_normal, 0},
        {"just right of end 0", {20, track_y}, Line::state_normal, 0},
        {"just below end 1", {85, 30}, Line::state_normal, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRecoveryFixture f;
        f.press_at(c.at);
        EXPECT_EQ(f.line().state(), c.state);
        if (c.state == Line::state_process) {
            EXPECT_EQ(f.line().pressed_end(), c.pressed_end);
            EXPECT_EQ(f.line().end(c.pressed_end).state_suffix(), "-active");
            EXPECT_EQ(f.line().end(1 - c.pressed_end).state_suffix(), "-normal");
            EXPECT_TRUE(f.line().brush_effect().active());
        }
    }

    // The end under the cursor of a line at rest shows itself selected.
    BoardRecoveryFixture f;
    // No press or update follows, so the suffix is worked out from the cursor when it is asked
    // for.
    f.cursor = {15, 25};
    EXPECT_EQ(f.line().end(0).state_suffix(), "-selected");
    EXPECT_EQ(f.line().end(1).state_suffix(), "-normal");

    // A press that reaches a line already being traced is logged and changes nothing.
    f.press_at(end0_centre);
    korvo::test::LogCapture log;
    // The second press lands on the other end, so a restart would show itself as pressed end 1.
    f.press_at(end1_centre);
    EXPECT_EQ(f.line().pressed_end(), 0);
    EXPECT_NE(log.text().find("BoardRecoveryLine::on_lbutton_press(), state_process"), std::string::npos);
}

TEST(BoardRecovery, ATraceToTheFarEndCompletesTheLine)
{
    struct Case {
        const char* what;
        Point2I from, to;
        int frames_traced; // until the cursor enters the far end
    };
    // The counts differ because the markers are entered at different pixels: from x 15 the far end
    // begins at 80, which is 65 steps; from x 85 it begins at 19, which is 66. The steps from
    // there to the centre come after completion and must not add to packets_20.
    const std::vector<Case> cases = {
        {"from end 0 to end 1", end0_centre, end1_centre, 65},
        {"from end 1 to end 0", end1_centre, end0_centre, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRecoveryFixture f;
        f.press_at(c.from);
        f.move_to(c.to);
        EXPECT_EQ(f.line().state(), Line::state_complete);
        EXPECT_EQ(f.packets_21, 1);
        // Progress is told every frame of the trace.
        EXPECT_EQ(f.packets_20, c.frames_traced);
        EXPECT_EQ(f.line().end(0).state_suffix(), "-complete");
        // The revealed track shows the picture on the path and nothing away from it.
        EXPECT_EQ(pixel(f.revealed(), 50, track_y), copper);
        EXPECT_EQ(alpha(pixel(f.revealed(), 50, bar_top)), 0u);
        EXPECT_EQ(alpha(pixel(f.revealed(), 5, track_y)), 0u);
        // Drawn: the revealed track over the background, and the lamp lit.
        auto screen = f.drawn();
        EXPECT_EQ(pixel(*screen, 50, track_y), copper);
        EXPECT_EQ(pixel(*screen, 50, bar_top), 0xFF202020u);
        EXPECT_EQ(pixel(*screen, 3, 3), 0xFF00FF00u);
        // A completed line takes no more presses.
        f.press_at(c.from);
        // The line stays complete through a further press and update, and completion is not told a
        // second time.
        EXPECT_EQ(f.line().state(), Line::state_complete);
        f.game.update(frame);
        EXPECT_EQ(f.packets_21, 1);
    }
}

TEST(BoardRecovery, AnInterruptedTraceStartsOver)
{
    struct Case {
        const char* what;
        std::vector<Point2I> holes;
        bool opaque_picture;
        Point2I stop_at; // where the cursor goes after the press at end 0
        bool release;
    };
    // Row 20 is still copper, but there the brush reaches above the bar, and that strays the
    // trace. The hole at {60, 26} likewise lies beside the path of row 25 and not on it. With the
    // opaque picture there is no transparent pixel, which leaves the edge as the only cause.
    const std::vector<Case> cases = {
        {"the button let go halfway", {}, false, {50, track_y}, true},
        {"off the line's picture", {}, false, {50, bar_top}, false},
        {"past a transparent pixel on the line", {{60, track_y + 1}}, false, {70, track_y}, false},
        {"to the picture's edge", {}, true, {0, track_y}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.holes = c.holes;
        board.opaque_picture = c.opaque_picture;
        BoardRecoveryFixture f(board);
        f.press_at(end0_centre);
        // Along the track first and then off it; a single move would begin with diagonal steps and
        // leave the bar much too early. When the stop is on the track the second move takes no
        // step.
        f.move_to({c.stop_at.x, track_y});
        f.move_to(c.stop_at);
        if (c.release)
            f.game.select_release();
        EXPECT_EQ(f.line().state(), Line::state_normal);
        EXPECT_FALSE(f.line().brush_effect().active());
        EXPECT_EQ(f.packets_21, 0);
        // The lost trace is not drawn; a new press starts from a hidden picture.
        EXPECT_EQ(pixel(*f.drawn(), 30, track_y), 0xFF202020u);
        f.press_at(end0_centre);
        EXPECT_EQ(alpha(pixel(f.revealed(), 30, track_y)), 0u);
        f.move_to(end1_centre);
        // The hole is still in the picture, so the second trace strays on it again; the other
        // boards allow a full trace once the cursor keeps to the track.
        EXPECT_EQ(f.line().state(), c.holes.empty() ? Line::state_complete : Line::state_normal);
    }

    // Passing the hole strays, unless the same frame reaches the far end.
    Board board;
    board.holes = {{50, track_y}};
    BoardRecoveryFixture f(board);
    f.press_at(end0_centre);
    // The single update spans x 15 to 70 and must still notice the hole at 50, so looking at the
    // new cursor position alone would not do.
    f.jump_to({70, track_y});
    EXPECT_EQ(f.line().state(), Line::state_normal);
    f.press_at(end0_centre);
    f.jump_to(end1_centre);
    EXPECT_EQ(f.line().state(), Line::state_complete);
    EXPECT_EQ(f.packets_21, 1);

    // A jump far beyond the picture strays, though the walk reaches only its edge.
    Board opaque;
    opaque.opaque_picture = true;
    BoardRecoveryFixture g(opaque);
    g.press_at(end0_centre);
    g.jump_to({-50, track_y});
    EXPECT_EQ(g.line().state(), Line::state_normal);
}

TEST(BoardRecovery, TheStrokeIsBrightestAlongItsMiddle)
{
    struct Case {
        const char* what;
        float brush_size;
        int distance;     // from the traced row
        float brightness; // of the picture's pixel
    };
    const float third = 1 / 3.0f;
    // The brightness is sqrt(1 - (d / r)^2) with r half the brush size. For size 6, r is 3: one
    // pixel off gives sqrt(8/9) = 0.943 and two pixels sqrt(5/9) = 0.745. For size 2, r is 1, so
    // the neighbouring row is already at zero.
    const std::vector<Case> cases = {
        {"on the path", 6, 0, 1},
        {"one pixel off", 6, 1, std::sqrt(1 - third * third)},
        {"two pixels off", 6, 2, std::sqrt(1 - (2 * third) * (2 * third))},
        {"at the rim", 6, 3, 0},
        {"beyond the rim", 6, 4, 0},
        {"the narrowest brush, on the path", 2, 0, 1},
        {"the narrowest brush, next to the path", 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.brush_size = c.brush_size;
        BoardRecoveryFixture f(board);
        f.press_at(end0_centre);
        // Stops short of the far end, so the line is still being traced. The pixel examined at x
        // 40 is ten pixels behind the cursor, beyond the brush's reach from its tip, so only the
        // distance from the row counts.
        f.move_to({50, track_y});
        ASSERT_EQ(f.line().state(), Line::state_process);
        const std::uint32_t revealed = pixel(f.revealed(), 40, track_y + c.distance);
        // Alpha and colours are scaled alike and cut to whole numbers: one pixel off the path
        // alpha is 255 * 0.943 = 240.4, so 240, and the red of 192 becomes 181.
        EXPECT_EQ(alpha(revealed), std::uint32_t(255 * c.brightness));
        if (c.brightness > 0)
            for (int shift = 0; shift < 24; shift += 8) {
                const auto channel = (copper >> shift) & 0xFFu;
                EXPECT_EQ((revealed >> shift) & 0xFFu, std::uint32_t(float(channel) * c.brightness)) << shift;
            }
    }

    // With the narrowest brush a transparent pixel next to the path strays the trace.
    Board board;
    board.brush_size = 2;
    // Directly above the path at x 40, where this brush has zero brightness. The pixel would not
    // be visible in the stroke, yet it still counts for straying.
    board.holes = {{40, track_y - 1}};
    BoardRecoveryFixture f(board);
    f.press_at(end0_centre);
    f.move_to({39, track_y});
    EXPECT_EQ(f.line().state(), Line::state_process);
    f.move_to({41, track_y});
    EXPECT_EQ(f.line().state(), Line::state_normal);
}

TEST(BoardRecovery, WonASecondAfterTheLastLine)
{
    struct Case {
        const char* what;
        std::string entry;
    };
    // An empty entry keeps the default board of the fixture, whose single line is then traced in
    // the loop; the other board has no line to trace, and its second runs from the first update.
    const std::vector<Case> cases = {
        {"a board without lines", "<br_0 graphics_dir='br' end_graphics_source='br/end'/>"},
        {"a board whose lines are all traced", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardRecoveryFixture f;
        if (!c.entry.empty())
            f.start(c.entry);
        for (const auto& line : f.game.lines()) {
            f.press_at(end0_centre);
            // Stopping on the first pixel that completes the line keeps further frames from
            // running. Going on to the centre would add five updates of 0.02 to the waiting time
            // and upset the 0.9 below.
            f.move_to({80, track_y}); // the first pixel of the far end
            ASSERT_EQ(line->state(), Line::state_complete);
        }
        EXPECT_FALSE(f.game.complete());
        f.game.update(0.9f);
        EXPECT_FALSE(f.game.complete());
        f.game.update(0.2f);
        EXPECT_TRUE(f.game.complete());
    }

    // Exactly one second is not yet enough.
    BoardRecoveryFixture empty;
    empty.start("<br_0/>");
    // 0.5 and the sum 1 are exact in a float, so this hits the limit precisely and shows that the
    // time has to exceed it. One more frame is then enough.
    empty.game.update(0.5f);
    empty.game.update(0.5f);
    EXPECT_FALSE(empty.game.complete());
    empty.game.update(frame);
    EXPECT_TRUE(empty.game.complete());

    // Time spent before the last line is complete does not count.
    Board board;
    // A second track lower down that is never traced, so two seconds pass with one line complete
    // and the other not, and the waiting time must still be zero.
    board.more_lines = "<line1 end0_position='10;40' end1_position='80;40' indicator_pos='10;2'/>";
    BoardRecoveryFixture f(board);
    f.press_at(end0_centre);
    f.move_to(end1_centre);
    f.game.select_release();
    f.game.update(2);
    EXPECT_FALSE(f.game.complete());
    EXPECT_FLOAT_EQ(f.game.complete_time(), 0);
}

TEST(BoardRecovery, OnePressStartsEveryLineWithAnEndThere)
{
    Board board;
    // The same two places with the ends exchanged: the marker on the left is end 0 of the first
    // line and end 1 of the second. One press starts both, and each has its far end on the right,
    // so one move completes both and is told twice.
    board.more_lines = "<line1 end0_position='80;20' end1_position='10;20'/>";
    BoardRecoveryFixture f(board);
    f.press_at(end0_centre);
    EXPECT_EQ(f.line(0).state(), Line::state_process);
    EXPECT_EQ(f.line(0).pressed_end(), 0);
    EXPECT_EQ(f.line(1).state(), Line::state_process);
    EXPECT_EQ(f.line(1).pressed_end(), 1);
    f.move_to(end1_centre);
    EXPECT_EQ(f.line(0).state(), Line::state_complete);
    EXPECT_EQ(f.line(1).state(), Line::state_complete);
    EXPECT_EQ(f.packets_21, 2);
}

TEST(BoardRecovery, MissingImagesAndBadSettingsLeaveABoardThatCanBeWon)
{
    struct Case {
        const char* what;
        Board board;
        const char* logged;
        bool traceable;
    };
    // The fields not named keep their defaults, so each board lacks exactly one thing. Without
    // markers or a picture a line cannot be traced and counts as complete from the start,
    // otherwise the board could never be won; lamps are not needed for tracing.
    const std::vector<Case> cases = {
        {"no end markers", {.end_images = false}, "image_", false},
        {"no line picture", {.line_picture = false}, "cannot be traced", false},
        {"no lamps", {.lamps = false}, "image", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        BoardRecoveryFixture f(c.board);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_EQ(f.line().traceable(), c.traceable);
        EXPECT_EQ(f.line().state(), c.traceable ? Line::state_normal : Line::state_complete);
        f.press_at(end0_centre);
        f.move_to(end1_centre);
        // The returned picture is not looked at; drawing only has to get through with images
        // missing.
        f.drawn();
        f.game.update(1.5f);
        EXPECT_TRUE(f.game.complete());
    }

    // Settings of another game: logged, and a board without lines.
    korvo::test::LogCapture log;
    br::BoardRecovery game;
    // Settings of the base type fail the cast, and no host hooks were set on them. The press and
    // the update below must cope with that, and a board without lines is won once more than a
    // second has passed.
    game.create(std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(), nullptr);
    EXPECT_NE(log.text().find("dynamic_pointer_cast<BoardRecoverySettings>(settings)"), std::string::npos);
    EXPECT_TRUE(game.lines().empty());
    game.select_press();
    game.update(1.5f);
    EXPECT_TRUE(game.complete());
}

} // namespace
