// The pipe game: its settings as the data writes them, the water's way through resting
// pieces and the win test, the rise, turn and settle of a piece with its queued turns,
// what a press reaches, the activation of the pieces the water reaches, the reshuffle of
// a board that starts solved, and bad settings.
#include "game/minigames/pipe/pipe_connection.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace pp = korvo::pipe;
using korvo::math::Vector2I;
using Element = pp::PipeElement;

namespace {

// The kinds of piece, by the letter a board's text gives them.
struct Kind {
    char letter;
    const char* id;
    // Each string becomes one connection attribute: a single letter is an opening, where water
    // starts or ends, and two letters are a passage joining two sides. The sides are those of the
    // unturned piece.
    std::vector<const char*> connections;
};
// The order matters: a kind's place here becomes its element number, and the loader gives a cell
// without a known id the first kind, the source.
const std::vector<Kind> kinds = {
    {'S', "source", {"R"}},     // water leaves to the right
    {'K', "sink", {"L"}},       // water arrives from the left
    {'I', "straight", {"UD"}},  // up to down, unturned
    {'C', "corner", {"UR"}},    // up to right, unturned
    {'X', "cross", {"UD", "RL"}},
};

// The two images share no colour channel, so one pixel of the drawn board tells a dark piece (blue
// 255) from a fully lit one (green 255, blue 0).
constexpr std::uint32_t down_colour = 0xFF0000FFu;       // blue
constexpr std::uint32_t activation_colour = 0xFF00FF00u; // green

// A board of 20-pixel cells at (100, 50). Each cell of a row's text is a kind letter and
// its fixed rotation, or '?' for a free cell: "S0 I? K0".
struct Board {
    // Cells are split at blanks, and each needs both characters, since board_entry reads the
    // letter and the rotation without checking the length. The rows should be equally long, as the
    // first one gives the column count.
    std::vector<std::string> rows;
    // (column, row) of the first and the second cell of each pair.
    std::vector<std::pair<Vector2I, Vector2I>> pairs;
    // Seconds for a reached piece to go from dark to fully lit, that is from 0 to 255.
    float time_activation = 0.5f;
};

// Writes the shared element entry. The rise and the settling take 0.1 s each, so the tests' steps
// of 0.01 and 0.02 s land inside a phase instead of jumping over it.
std::string element_definitions(float time_activation)
{
    std::ostringstream xml;
    xml << "<pipe><elements size='20;20' time_up='0.1' time_down='0.1' time_activation='" << time_activation << "'>";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The fixture's turn images are 40 by 160 pixels, so four rows give frames of 40 by 40.
        xml << "<element" << i << " id='" << kinds[i].id << "' rows_in_animations='4' animation_time='0.1'";
        for (std::size_t k = 0; k < kinds[i].connections.size(); ++k)
            xml << " connection" << k << "='" << kinds[i].connections[k] << "'";
        xml << "/>";
    }
    xml << "</elements></pipe>";
    return xml.str();
}

// Writes the board entry that the loader reads back. It splits the text into cells first, because
// the size has to stand in the board tag before any cell is written.
std::string board_entry(const Board& board)
{
    std::ostringstream xml;
    std::vector<std::vector<std::string>> cells;
    for (const std::string& row : board.rows) {
        std::istringstream words(row);
        cells.emplace_back();
        for (std::string cell; words >> cell;)
            cells.back().push_back(cell);
    }
    // Only the first row is measured; a board without rows gets zero columns rather than a read
    // past the end.
    const std::size_t columns = cells.empty() ? 0 : cells[0].size();
    xml << "<pipe_0><board pos='100;50' rows_cols='" << cells.size() << ";" << columns << "' cells_images_dir='pp'>";
    for (std::size_t k = 0; k < board.pairs.size(); ++k) {
        const auto& [from, to] = board.pairs[k];
        // The test's pairs are (column, row) but the data is row;column, so y goes first: the cell
        // {2, 0} is written '0;2'.
        xml << "<need_connect" << k << " cell0='" << from.y << ";" << from.x << "' cell1='" << to.y << ";" << to.x
            << "'/>";
    }
    for (std::size_t row = 0; row < cells.size(); ++row)
        for (std::size_t column = 0; column < cells[row].size(); ++column) {
            const std::string& cell = cells[row][column];
            // Stays empty for a letter that no kind has, which the loader then treats like any
            // unknown id.
            std::string id;
            for (const Kind& kind : kinds)
                if (kind.letter == cell[0])
                    id = kind.id;
            xml << "<cell_" << row << "_" << column << " element_id='" << id << "'";
            // A free cell is one whose situation is left out, so '?' writes no attribute; any
            // other character goes out as it stands.
            if (cell[1] != '?')
                xml << " situation='" << cell[1] << "'";
            xml << "/>";
        }
    xml << "</board></pipe_0>";
    return xml.str();
}

class PipeFixture {
public:
    // Builds a playable board in the order the game needs: images first, since a piece that lacks
    // them is logged and turns at once, then the settings, then the host hooks, and the game last.
    explicit PipeFixture(const Board& board)
    {
        for (const Kind& kind : kinds) {
            // The prefix has to match cells_images_dir in board_entry, and the rest of the name is
            // the kind's id and a suffix.
            const std::string base = std::string("pp/") + kind.id;
            images.add(base + "_down", 20, 20, down_colour);
            images.add(base + "_activation", 20, 20, activation_colour);
            // Twice the cell's side, which makes the lifted piece start at a scale of 20 / 40 =
            // 0.5.
            images.add(base + "_up", 40, 40, 0xFFFF0000u);
            // One turn animation for each of the four rotations a piece can start from.
            for (int i = 0; i < 4; ++i)
                images.add(base + "_" + std::to_string(i), 40, 160, 0xFFFFFF00u, 4);
        }
        korvo::engine::XmlReader reader;
        reader.load_from_text("<root>" + element_definitions(board.time_activation) + board_entry(board) + "</root>");
        settings->load(reader, "pipe_0");
        // The hooks hold this fixture's address, so it must stay where it was built. The first
        // reports the cursor, the second counts packets, and the third is of no interest here.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        game.create(settings, nullptr);
    }

    // Takes column and row. The result is dereferenced unchecked, so the cell has to be on the
    // board.
    Element& cell(int x, int y) { return *game.element_at({x, y}); }
    // Aims at the middle of the cell: column 1, row 0 gives (130, 60).
    void point_at(int x, int y) { cursor = {100 + 20 * x + 10, 50 + 20 * y + 10}; }
    // A whole press and release on the cell without any update between them. Select turns
    // clockwise, context counter-clockwise.
    void click(int x, int y, bool select)
    {
        point_at(x, y);
        if (select) {
            game.select_press();
            game.select_release();
        } else {
            game.context_press();
            game.context_release();
        }
    }
    // Updates until the piece rests again; the number of updates it took.
    int settle(const Element& element, float dt = 0.02f)
    {
        // The state is looked at after the update, so even a piece already at rest gets one. The
        // limit makes a piece that never settles fail the test instead of hanging it.
        int updates = 0;
        do {
            game.update(dt);
            ++updates;
        } while (element.state() != Element::at_rest && updates < 10000);
        return updates;
    }
    // Updates until the piece turns, for the clicks that only count then.
    void until_turning(const Element& element)
    {
        // The limit only ends the loop; it reports nothing, so a test that depends on the state
        // has to check it afterwards.
        for (int n = 0; n < 1000 && element.state() != Element::turning; ++n)
            game.update(0.02f);
    }

    // The board's random turns leave the process's random numbers as they were.
    korvo::test::RandomStateGuard random_kept;
    // Members are destroyed in reverse order, so the game goes first, then the settings, then
    // these images.
    korvo::test::MiniGameImages images;
    std::shared_ptr<pp::PipeSettings> settings = std::make_shared<pp::PipeSettings>();
    pp::PipeConnection game;
    Vector2I cursor{0, 0};
    // Raised by the second host hook, which fires for a click that starts a turn and not for one
    // that is queued or ignored.
    int packets_20 = 0;
};

// Only the middle piece is free, so its rotation alone decides the board: 1 and 3 lie across and
// join the pair, 0 and 2 stand and do not.
const Board straight_line{{"S0 I? K0"}, {{{0, 0}, {2, 0}}}};

TEST(Pipe, SidesTurnClockwiseAndFaceTheirOpposites)
{
    struct Case {
        int side, turns, turned, opposite;
        Vector2I offset;
    };
    // The sides run clockwise as up, right, down, left, and turns wrap at four in both directions:
    // left by 6 is left by 2, which is right, and down by -1 is right too. Offsets have y growing
    // downward, so up is {0, -1}.
    const std::vector<Case> cases = {
        {pp::side_up, 1, pp::side_right, pp::side_down, {0, -1}},
        {pp::side_right, 3, pp::side_up, pp::side_left, {1, 0}},
        {pp::side_down, -1, pp::side_right, pp::side_up, {0, 1}},
        {pp::side_left, 6, pp::side_right, pp::side_right, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(pp::turned_side(c.side, c.turns), c.turned);
        EXPECT_EQ(pp::opposite_side(c.side), c.opposite);
        EXPECT_EQ(pp::side_offset(c.side), c.offset);
    }
    EXPECT_EQ(pp::side_of_letter('U'), pp::side_up);
    EXPECT_EQ(pp::side_of_letter('L'), pp::side_left);
    EXPECT_EQ(pp::side_of_letter('u'), -1) << "capital letters only";
}

TEST(Pipe, SettingsFromTheEntryAndTheSharedElements)
{
    // Has to exist before the load, because the complaint about the unknown side is written while
    // the entry is read.
    korvo::test::LogCapture log;
    korvo::engine::XmlReader reader;
    // Each oddity in this text has its check below: fractions in whole-number fields, a missing
    // time_down, an id used twice, an unknown side, an unknown id, a rotation above three and a
    // pair with one cell.
    reader.load_from_text(
        "<root><pipe><elements size='30.9;20' time_up='0.25' time_activation='2'>"
        "<element0 id='a' rows_in_animations='8' animation_time='0.4' connection0='UD' connection1='R'/>"
        "<element1 id='b' connection0='L' connection1='LR' connection2='Q'/>"
        "<element2 id='a' connection0='D'/>"
        "</elements></pipe>"
        "<p_0><board pos='12;-7.8' rows_cols='2;3' cells_images_dir='dir'>"
        "<need_connect0 cell0='1;2' cell1='0;0'/><need_connect1 cell0='0;1'/>"
        "<cell_0_1 element_id='b' situation='2'/><cell_1_2 element_id='a'/><cell_1_0 element_id='zz' situation='5'/>"
        "</board></p_0></root>");
    pp::PipeSettings s;
    s.load(reader, "p_0");
    // Fractions are cut toward zero, not rounded down: -7.8 gives -7, and the 30.9 of the size
    // gives 30.
    EXPECT_EQ(s.board_pos, (Vector2I{12, -7}));
    EXPECT_EQ(s.rows, 2);
    EXPECT_EQ(s.cols, 3);
    EXPECT_EQ(s.cells_images_dir, "dir");
    EXPECT_EQ(s.element_size, (Vector2I{30, 20}));
    EXPECT_FLOAT_EQ(s.time_up, 0.25f);
    // The attribute is missing from the entry, and a missing time reads as zero.
    EXPECT_FLOAT_EQ(s.time_down, 0);
    EXPECT_FLOAT_EQ(s.time_activation, 2);
    ASSERT_EQ(s.need_connect.size(), 1u) << "the pairs end at the first without both cells";
    EXPECT_EQ(s.need_connect[0].cell0, (Vector2I{2, 1})) << "written row;column";
    EXPECT_EQ(s.need_connect[0].cell1, (Vector2I{0, 0}));

    ASSERT_EQ(s.elements.size(), 3u);
    EXPECT_EQ(s.elements[0].rows_in_animations, 8u);
    EXPECT_FLOAT_EQ(s.elements[0].animation_time, 0.4f);
    // The same element shows both forms: 'UD' has two letters and lands among the passages, 'R'
    // has one and lands among the openings.
    EXPECT_EQ(s.elements[0].passages, (std::vector<std::pair<int, int>>{{pp::side_up, pp::side_down}}));
    EXPECT_EQ(s.elements[0].openings, (std::vector<int>{pp::side_right}));
    EXPECT_EQ(s.elements[1].openings, (std::vector<int>{pp::side_left}));
    EXPECT_EQ(s.elements[1].passages, (std::vector<std::pair<int, int>>{{pp::side_left, pp::side_right}}));
    EXPECT_NE(log.text().find("connection2 = Q"), std::string::npos) << "an unknown side is logged and left out";

    struct Case {
        Vector2I cell;
        int element, situation;
    };
    // The cells are (column, row) while the names in the data are row first, so cell_0_1 is {1, 0}
    // here and cell_1_2 is {2, 1}.
    const std::vector<Case> cases = {
        {{0, 0}, 0, pp::PipeSettings::free_cell}, // no id: the first kind
        {{1, 0}, 1, 2},
        {{2, 1}, 2, pp::PipeSettings::free_cell}, // the later "a" wins
        {{0, 1}, 0, 1},                           // an unknown id; five quarters are one
    };
    // Two rows of three. It stops the test on a mismatch, as the loop below indexes the vector
    // directly.
    ASSERT_EQ(s.cells.size(), 6u);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y);
        const pp::PipeCell& cell = s.cells[std::size_t(s.cell_index(c.cell))];
        EXPECT_EQ(cell.element, c.element);
        EXPECT_EQ(cell.situation, c.situation);
    }
}

TEST(Pipe, TheWaterRunsThroughRestingPiecesToAnOpening)
{
    struct Case {
        const char* what;
        Board board;
        bool complete;
    };
    // Rotations are fixed, so chance plays no part. In the first detour C2 turns up-right into
    // down-left, so water from the left goes down; C3 is left-up and sends it on to the left,
    // where K2 has its opening on the right. K0 there opens to the left, and the water meets its
    // back.
    const std::vector<Case> cases = {
        {"a straight piece turned across", {{"S0 I1 K0"}, {{{0, 0}, {2, 0}}}}, true},
        {"turned the other way across", {{"S0 I3 K0"}, {{{0, 0}, {2, 0}}}}, true},
        {"a straight piece standing", {{"S0 I0 K0"}, {{{0, 0}, {2, 0}}}}, false},
        {"the sink turned away", {{"S0 I1 K1"}, {{{0, 0}, {2, 0}}}}, false},
        {"arriving at a passage, not an opening", {{"S0 I1 I1"}, {{{0, 0}, {2, 0}}}}, false},
        {"the source pointing off the board", {{"S3 I1 K0"}, {{{0, 0}, {2, 0}}}}, false},
        {"round two corners to the sink", {{"S0 C2 I0", "K2 C3 I0"}, {{{0, 0}, {0, 1}}}}, true},
        {"round two corners to the sink's back", {{"S0 C2 I0", "K0 C3 I0"}, {{{0, 0}, {0, 1}}}}, false},
        {"across a cross and round", {{"S0 X0 C2", "K2 I1 C3"}, {{{0, 0}, {0, 1}}}}, true},
        {"two pairs, both joined", {{"S0 I1 K0", "S0 X0 K0"}, {{{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}}}, true},
        {"two pairs, one joined", {{"S0 I1 K0", "S0 C0 K0"}, {{{0, 0}, {2, 0}}, {{0, 1}, {2, 1}}}}, false},
        {"no pairs at all (refused: nothing to join)", {{"S0 I0 K0"}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is asked for without any update, so it has to be right as soon as the board
        // is created.
        PipeFixture f(c.board);
        EXPECT_EQ(f.game.complete(), c.complete);
    }
}

TEST(Pipe, APieceThatMovesBlocksTheWaterUntilItRestsAgain)
{
    // The cross lets the water through in every rotation; only its moving stops it.
    Board board{{"S0 X? K0"}, {{{0, 0}, {2, 0}}}};
    PipeFixture f(board);
    // A cross turned by a quarter swaps its two passages and still has both, so the random
    // rotation cannot make this fail.
    ASSERT_TRUE(f.game.complete());
    Element& cross = f.cell(1, 0);
    f.click(1, 0, true);
    // The states are listed in the order a turn passes through them, as each inner loop only moves
    // time forward. The click has already set the first one, so that round makes no update.
    for (Element::State state : {Element::lifting, Element::turning, Element::lowering}) {
        SCOPED_TRACE(state);
        for (int n = 0; n < 1000 && cross.state() != state; ++n)
            f.game.update(0.01f);
        ASSERT_EQ(cross.state(), state);
        EXPECT_FALSE(f.game.complete());
    }
    f.settle(cross);
    EXPECT_TRUE(f.game.complete());
}

TEST(Pipe, TurnsQueueInTheirDirectionAndClearTheOtherWay)
{
    struct Case {
        const char* what;
        bool first;                        // true: select (clockwise)
        std::vector<bool> while_turning;   // further clicks once the piece turns
        int turns;                         // quarter turns clockwise in the end
    };
    // The total is the running turn plus what is left in the queue. Five further clicks leave
    // three, so 1 + 3 = 4 and the piece ends where it began. A click the other way empties the
    // queue and adds nothing itself, while the running turn still finishes: in the last case -1,
    // one queued, cleared, one queued again gives -2.
    const std::vector<Case> cases = {
        {"clockwise once", true, {}, 1},
        {"counter-clockwise once", false, {}, -1},
        {"two more clockwise", true, {true, true}, 3},
        {"the queue holds three", true, {true, true, true, true, true}, 4},
        {"counter-clockwise queued", false, {false, false}, -3},
        {"the other way clears the queue", true, {true, true, false}, 1},
        {"cleared, then queued again", false, {false, true, false}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeFixture f(straight_line);
        Element& piece = f.cell(1, 0);
        // The piece is free and starts at a random rotation, so results are measured from here.
        const int start = piece.rotation();
        f.click(1, 0, c.first);
        f.until_turning(piece);
        // No time passes between these clicks, so all of them reach the piece in the same turn.
        for (bool select : c.while_turning)
            f.click(1, 0, select);
        EXPECT_LE(piece.pending_turns(), Element::pending_turns_max);
        f.settle(piece);
        // turned_side wraps at four, which suits rotations as well as sides and copes with
        // negative turns.
        EXPECT_EQ(piece.rotation(), pp::turned_side(start, c.turns));
        EXPECT_EQ(f.packets_20, 1) << "only the click that starts a turn";
    }

    // Clicks while the piece rises or settles are ignored.
    PipeFixture f(straight_line);
    Element& piece = f.cell(1, 0);
    const int start = piece.rotation();
    f.click(1, 0, true);
    // One step is 0.02 s of the 0.1 s rise, so the piece is still lifting when the next clicks
    // come.
    f.game.update(0.02f);
    ASSERT_EQ(piece.state(), Element::lifting);
    f.click(1, 0, true);
    f.click(1, 0, false);
    // The opposite click did not reverse the turn that is about to begin.
    EXPECT_EQ(piece.turn_direction(), Element::clockwise);
    f.until_turning(piece);
    for (int n = 0; n < 1000 && piece.state() != Element::lowering; ++n)
        f.game.update(0.02f);
    f.click(1, 0, true);
    f.settle(piece);
    // Four clicks were made in all, and only the first one counted.
    EXPECT_EQ(piece.rotation(), pp::turned_side(start, 1));
}

TEST(Pipe, ATurnRisesTurnsAndSettles)
{
    PipeFixture f(straight_line);
    Element& piece = f.cell(1, 0);
    // The 20-pixel resting image over the 40-pixel lifted one. The rise therefore begins at the
    // size the piece already had, with no jump.
    ASSERT_FLOAT_EQ(piece.lift_scale(), 0.5f) << "the lifted image covers the resting one's area";
    const int start = piece.rotation();

    // Clockwise the rotation changes once the piece has settled.
    f.click(1, 0, true);
    // The press itself changes the state; no update is needed.
    EXPECT_EQ(piece.state(), Element::lifting);
    EXPECT_FLOAT_EQ(piece.lift(), 0.5f);
    // Half of the 0.1 s rise, so the scale is halfway from 0.5 to 1, at 0.75.
    f.game.update(0.05f);
    EXPECT_FLOAT_EQ(piece.lift(), 0.75f);
    EXPECT_FLOAT_EQ(piece.lifted_spot()->scale(), 0.75f);
    f.until_turning(piece);
    ASSERT_EQ(piece.state(), Element::turning);
    EXPECT_EQ(piece.rotation(), start);
    // Animation n shows the way from rotation n to the next one clockwise, so a clockwise turn
    // plays the one of the rotation it leaves.
    EXPECT_TRUE(piece.turn_animation(start)->is_playing());
    EXPECT_EQ(piece.turn_animation(start)->direction(), korvo::engine::AnimationSpot::forward);
    // The cell starts at (120, 50) and has its middle at (130, 60); half a frame is 20 pixels,
    // which gives (110, 40).
    EXPECT_EQ(piece.turn_animation(start)->position(), (korvo::math::Point2<int>{110, 40}))
        << "the 40-pixel frame centred on the cell";
    for (int n = 0; n < 100 && piece.state() == Element::turning; ++n)
        f.game.update(0.02f);
    ASSERT_EQ(piece.state(), Element::lowering);
    EXPECT_EQ(piece.rotation(), start);
    f.settle(piece);
    EXPECT_EQ(piece.rotation(), pp::turned_side(start, 1));
    // Settling brings the scale back to where the rise began, ready for the next turn.
    EXPECT_FLOAT_EQ(piece.lift(), 0.5f);

    // Counter-clockwise it changes as the turn starts, and the animation runs backward.
    const int now = piece.rotation();
    f.click(1, 0, false);
    f.until_turning(piece);
    // The rotation has to change first here, because the animation that joins the two rotations
    // belongs to the lower one and is played backward from its end.
    EXPECT_EQ(piece.rotation(), pp::turned_side(now, -1));
    EXPECT_EQ(piece.turn_animation(piece.rotation())->direction(), korvo::engine::AnimationSpot::backward);
    EXPECT_LT(f.settle(piece), 100);
    // Settling must not change the rotation a second time, as it does after a clockwise turn.
    EXPECT_EQ(piece.rotation(), pp::turned_side(now, -1));
}

TEST(Pipe, WhatAPressReaches)
{
    struct Case {
        const char* what;
        Vector2I cursor;
        bool starts;
    };
    // The free cell covers x from 120 to 139 and y from 50 to 69, and the board ends before x 160
    // and y 70. The points one pixel left and above matter because integer division cuts toward
    // zero: (99 - 100) / 20 is 0, which would pass for the first column without a check of the
    // sign.
    const std::vector<Case> cases = {
        {"the free piece", {120, 50}, true},
        {"its last pixel", {139, 69}, true},
        {"the fixed piece beside it", {119, 60}, false},
        {"above the board", {130, 49}, false},
        {"left of the board", {99, 60}, false},
        {"right of the last column", {160, 60}, false},
        {"below the only row", {130, 70}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeFixture f(straight_line);
        // Set in pixels, since point_at only reaches the middle of a cell.
        f.cursor = c.cursor;
        // The press alone starts the turn; the release is left out on purpose here.
        f.game.select_press();
        EXPECT_EQ(f.cell(1, 0).state() == Element::lifting, c.starts);
        EXPECT_EQ(f.packets_20, c.starts ? 1 : 0);
        EXPECT_EQ(f.cell(0, 0).state(), Element::at_rest) << "a fixed piece never moves";
    }
}

TEST(Pipe, TheHandOnlyOverAFreePieceAtRest)
{
    struct Case {
        const char* what;
        Vector2I cell;
        bool moving;
        const char* cursor;
    };
    const std::vector<Case> cases = {
        {"a free piece at rest", {1, 0}, false, "hand"},
        {"a free piece turning", {1, 0}, true, ""},
        {"a fixed piece", {0, 0}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipeFixture f(straight_line);
        // The click leaves the piece rising, and the single update below is too short to bring it
        // back to rest.
        if (c.moving)
            f.click(1, 0, true);
        f.point_at(c.cell.x, c.cell.y);
        // The cursor's name is read after an update has seen the new position.
        f.game.update(0.02f);
        EXPECT_EQ(f.game.cursor_id(), c.cursor);
    }
}

TEST(Pipe, TheWaterLightsTheRestingPiecesItReaches)
{
    // The source's water runs through the cross, round two corners and back along the
    // straight piece to the sink; the bottom row lies beside the way.
    Board board{{"S0 X0 C2", "K2 I1 C3", "I0 I0 I0"}, {{{0, 0}, {0, 1}}}, 0.5f};
    PipeFixture f(board);
    ASSERT_TRUE(f.game.complete());
    // Half of the 0.5 s activation time, so a piece on the way stands at 255 / 2 = 127.5.
    f.game.update(0.25f);
    struct Case {
        Vector2I cell;
        float activation;
    };
    const std::vector<Case> cases = {
        {{0, 0}, 0},   // the source is where the water starts, not where it arrives
        {{1, 0}, 127.5f},
        {{2, 0}, 127.5f},
        {{2, 1}, 127.5f},
        {{1, 1}, 127.5f},
        {{0, 1}, 255}, // the pair's end lights at once
        {{1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y);
        EXPECT_FLOAT_EQ(f.cell(c.cell.x, c.cell.y).activation(), c.activation);
    }
    // Far more than the 0.25 s still missing, to show that the value stops at 255.
    f.game.update(1);
    EXPECT_FLOAT_EQ(f.cell(1, 0).activation(), 255) << "full, and no more";

    // A lit piece drawn shows its activation image over its resting one; once its way is
    // broken the piece goes dark at once.
    auto centre_pixel = [&](int x, int y) {
        // Large enough for the board, which reaches from (100, 50) to (160, 110).
        fw::MemoryImage screen(300, 200);
        screen.Clear();
        fw::Graphics graphics(&screen);
        f.game.draw(graphics);
        // The middle of the cell, by the same sum as point_at.
        return screen.do_get_pixel(100 + 20 * x + 10, 50 + 20 * y + 10);
    };
    // The piece is fully lit by now, so the activation image covers the blue one entirely.
    EXPECT_EQ(centre_pixel(2, 1).m_green, 255);
    EXPECT_EQ(centre_pixel(2, 1).m_blue, 0);
    EXPECT_EQ(centre_pixel(0, 0).m_blue, 255) << "the source, dark";

    Board broken = board;
    // The corner has to be free for the click to lift it. Its random rotation does not matter, as
    // a moving piece stops the water either way.
    broken.rows[1] = "K2 I1 C?";
    PipeFixture g(broken);
    g.click(2, 1, true);
    // Had the water still come through, this step would have given the corner 0.02 / 0.5 of 255,
    // about 10, and the sink its full 255, so zeros prove the break.
    g.game.update(0.02f);
    EXPECT_FLOAT_EQ(g.cell(2, 1).activation(), 0) << "not at rest";
    EXPECT_FLOAT_EQ(g.cell(0, 1).activation(), 0) << "cut off";
}

TEST(Pipe, ABoardThatStartsSolvedIsTurnedAgain)
{
    // A straight piece joins the pair in two of its four rotations, so a board that stays
    // solved through ten reshuffles is about one in two thousand.
    int solved = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // Seeded before the fixture is built, because the board draws its rotations during
        // creation.
        korvo::test::RandomStateGuard seeded(seed);
        PipeFixture f(straight_line);
        solved += f.game.complete() ? 1 : 0;
    }
    // Without the reshuffle about a hundred of the 200 boards would start solved. With it, eleven
    // draws must all join the pair, one chance in 2048, so about 0.1 is expected and one is
    // allowed for.
    EXPECT_LE(solved, 1);

    // A cross joins it in every rotation: the board stays solved and the game ends at once.
    PipeFixture f(Board{{"S0 X? K0"}, {{{0, 0}, {2, 0}}}});
    EXPECT_TRUE(f.game.complete());
}

TEST(Pipe, BadSettingsAreLoggedAndGiveAPlayableOrRefusedBoard)
{
    // These games are made without the fixture, so the test itself has to restore the random
    // numbers.
    korvo::test::RandomStateGuard random_kept;
    struct Case {
        const char* what;
        std::shared_ptr<korvo::game::minigames::MiniGameSettingsBase> settings;
    };
    // Both fail the cast to the pipe's own settings: one has the wrong type, the other is null.
    const std::vector<Case> cases = {
        {"settings of another game", std::make_shared<korvo::game::minigames::MiniGameSettingsBase>()},
        {"no settings", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        pp::PipeConnection game;
        game.create(c.settings, nullptr);
        // A press and an update have to pass on a board that has no cells.
        game.select_press();
        game.update(0.02f);
        EXPECT_TRUE(game.elements().empty());
        EXPECT_TRUE(game.refused()) << "a board without cells is never won";
        EXPECT_FALSE(game.complete());
        EXPECT_NE(log.text().find("dynamic_pointer_cast<PipeSettings>(settings)"), std::string::npos);
    }

    struct DataCase {
        const char* what;
        std::string xml;
        const char* logged;
        std::size_t cells;
        // Pairs still in the settings once the game has been created, not those written in the
        // data.
        std::size_t pairs;
    };
    // The first board has one row and two columns, so column 5 is outside and the pair is dropped.
    // The last has its rows cut to 64, which leaves 64 * 2 = 128 cells.
    const std::vector<DataCase> data_cases = {
        {"a pair off the board",
         "<p_0><board rows_cols='1;2'><need_connect0 cell0='0;0' cell1='0;5'/></board></p_0>", "pipe pair off the board",
         2, 0},
        {"a board without kinds", "<p_0><board rows_cols='2;2'><need_connect0 cell0='0;0' cell1='1;1'/></board></p_0>",
         "pipe board without element definitions", 4, 1},
        {"a board far too large", "<p_0><board rows_cols='100000;2'/></p_0>", "pipe rows above 64", 128, 0},
    };
    for (const DataCase& c : data_cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        korvo::engine::XmlReader reader;
        reader.load_from_text("<root>" + c.xml + "</root>");
        auto settings = std::make_shared<pp::PipeSettings>();
        settings->load(reader, "p_0");
        // Checked before the game exists, so the bounds have to be applied while loading.
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        pp::PipeConnection game;
        game.create(settings, nullptr);
        EXPECT_EQ(game.elements().size(), c.cells);
        EXPECT_EQ(settings->need_connect.size(), c.pairs);
        // No host hooks were set for these boards, so the press has to do without them too.
        game.select_press();
        game.update(0.05f);
        fw::MemoryImage screen(64, 64);
        fw::Graphics graphics(&screen);
        game.draw(graphics);
        EXPECT_FALSE(game.complete());
        EXPECT_EQ(game.refused(), c.pairs == 0) << "nothing left to join: refused, not won";
    }

    // A free piece without any image is logged, yet turns at once and settles.
    korvo::test::LogCapture log;
    korvo::engine::XmlReader reader;
    // The board lists no cell, so its single one takes the first kind, the source, and is free. No
    // images are registered for it.
    reader.load_from_text("<root>" + element_definitions(0.5f) + "<p_0><board rows_cols='1;1'/></p_0></root>");
    auto settings = std::make_shared<pp::PipeSettings>();
    settings->load(reader, "p_0");
    // A fixed cursor that lies inside the only cell.
    settings->set_host_hooks([] { return Vector2I{5, 5}; }, [] {}, [] {});
    pp::PipeConnection game;
    game.create(settings, nullptr);
    EXPECT_NE(log.text().find("pipe turn animation missing: /source_0"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("pipe lifted image missing: /source_up"), std::string::npos);
    const Element& piece = *game.elements().at(0);
    const int start = piece.rotation();
    game.select_press();
    // Three steps are 0.06 s, less than the 0.1 s the rise alone takes with images, so the phases
    // really were cut short.
    for (int n = 0; n < 3; ++n)
        game.update(0.02f);
    EXPECT_EQ(piece.state(), Element::at_rest);
    EXPECT_EQ(piece.rotation(), pp::turned_side(start, 1));
}

} // namespace
