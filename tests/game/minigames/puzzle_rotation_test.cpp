// Puzzle rotation: the quarter turns of a tile, what a press reaches, the phases of a
// turn with and without time, and a board solved by clicks.
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "k/random.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

namespace pr = korvo::puzzle_rotation;
using korvo::math::Vector2I;

namespace {

// The defaults give six tiles, a lift that takes ten updates of 0.02 s, and a base scale of 20 /
// 40 = 0.5. A test changes only the field it is about.
struct Board {
    int rows = 2, columns = 3;
    float time_up = 0.2f, time_down = 0.2f;
    int up_side = 40; // the down images are 20 by 20
};

// A game on a board of 20-pixel cells at (100, 50), its cursor where the test puts it.
class PuzzleRotationFixture {
public:
    // Registers the images before the game is created, then loads one entry with all its settings
    // and attaches the hooks. Those hold this fixture's address, so it must not be moved.
    explicit PuzzleRotationFixture(const Board& board = {})
    {
        for (int c = 0; c < board.columns; ++c)
            for (int r = 0; r < board.rows; ++r) {
                // The names put the column before the row, while board_rows_cols in the entry puts
                // the rows first.
                const std::string base = "pr/Elements/" + std::to_string(c) + "_" + std::to_string(r);
                images.add(base + "_down", 20, 20);
                images.add(base + "_down_active", 20, 20);
                images.add(base + "_up", board.up_side, board.up_side);
            }
        images.add("pr/background", 300, 200);
        korvo::engine::XmlReader reader;
        reader.load_from_text("<root><pr_0 graphics_dir='pr' board_pos='100;50' board_rows_cols='" +
                              std::to_string(board.rows) + ";" + std::to_string(board.columns) +
                              "' cell_size='20;20' time_up='" + std::to_string(board.time_up) + "' time_down='" +
                              std::to_string(board.time_down) +
                              "'><rotation accel_abs='200' speed_max_abs='20' back_accel_abs='200'/></pr_0></root>");
        settings->load(reader, "pr_0");
        // The cursor, then the two packet counters; the order of the arguments decides which
        // counter is which.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [this] { ++packets_21; });
        game.create(settings, nullptr);
    }

    pr::PuzzleRotationElement& tile(int column, int row)
    {
        // Tiles are stored row by row: column 2 of row 1 on a board of three columns is number 2 +
        // 1 * 3 = 5.
        return *game.elements()[std::size_t(column + row * settings->columns)];
    }
    void point_at(int column, int row) { cursor = {100 + 20 * column + 10, 50 + 20 * row + 10}; }
    // Updates until the tile rests again; the number of updates it took.
    int settle(pr::PuzzleRotationElement& element, float dt = 0.02f)
    {
        // Updates once before looking at the state, and gives up after 10000 so that a stalled
        // phase fails a test instead of hanging it.
        int updates = 0;
        do {
            game.update(dt);
            ++updates;
        } while (element.state() != pr::PuzzleRotationElement::at_rest && updates < 10000);
        return updates;
    }
    // Select turns the tile clockwise by one, context back by one. No time passes between press
    // and release.
    void click(int column, int row, bool select)
    {
        point_at(column, row);
        if (select) {
            game.select_press();
            game.select_release();
        } else {
            game.context_press();
            game.context_release();
        }
    }

    korvo::test::MiniGameImages images;
    std::shared_ptr<pr::PuzzleRotationSettings> settings = std::make_shared<pr::PuzzleRotationSettings>();
    pr::PuzzleRotation game;
    Vector2I cursor{0, 0};
    // A press on a resting tile raises the first counter by two, one on a moving tile by one, and
    // one outside the board leaves it alone.
    int packets_20 = 0, packets_21 = 0;
};

TEST(PuzzleRotation, SettingsFromTheEntry)
{
    PuzzleRotationFixture f;
    EXPECT_EQ(f.settings->graphics_dir, "pr");
    EXPECT_EQ(f.settings->board_pos, (Vector2I{100, 50}));
    EXPECT_EQ(f.settings->rows, 2);
    EXPECT_EQ(f.settings->columns, 3);
    EXPECT_FLOAT_EQ(f.settings->rotation.speed_max_abs, 20);
    ASSERT_EQ(f.game.elements().size(), 6u);
    EXPECT_EQ(f.tile(2, 1).column(), 2);
    EXPECT_EQ(f.tile(2, 1).row(), 1);
    // The 20-pixel down image over the 40-pixel up image.
    EXPECT_FLOAT_EQ(f.tile(0, 0).base_scale(), 0.5f);
}

TEST(PuzzleRotation, QuarterTurnsWrapBothWays)
{
    struct Case {
        const char* what;
        std::vector<bool> clicks; // true: select, false: context
        int turns;
    };
    // A context click takes one away, which modulo four is the same as adding three; two of them
    // add six, which is two.
    const std::vector<Case> cases = {
        {"select once", {true}, 1},
        {"select four times", {true, true, true, true}, 0},
        {"context once", {false}, 3},
        {"context twice", {false, false}, 2},
        {"there and back", {true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleRotationFixture f;
        auto& tile = f.tile(1, 1);
        const int start = tile.rotation();
        for (bool select : c.clicks) {
            f.click(1, 1, select);
            // Each turn has to finish before the next click, since a moving tile ignores a press.
            f.settle(tile);
        }
        EXPECT_EQ(tile.rotation(), (start + c.turns) % 4);
        // The remainder of a negative number is negative in C++, so a turn back from 0 has to be
        // wrapped to 3 explicitly.
        EXPECT_GE(tile.rotation(), 0);
    }
}

TEST(PuzzleRotation, WhatAPressReaches)
{
    struct Case {
        const char* what;
        Vector2I cursor;
        int packets;
        bool starts;
    };
    // The board covers x from 100 to 159 and y from 50 to 89, so 160 and 90 are the first pixels
    // outside it, and 99 and 49 the last ones before it.
    const std::vector<Case> cases = {
        {"a tile at rest", {110, 60}, 2, true},
        {"left of the corner", {99, 60}, 0, false},
        {"above the corner", {110, 49}, 0, false},
        {"right of the last column", {160, 60}, 0, false},
        {"below the last row", {110, 90}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleRotationFixture f;
        f.cursor = c.cursor;
        f.game.select_press();
        EXPECT_EQ(f.packets_20, c.packets);
        EXPECT_EQ(f.tile(0, 0).state() == pr::PuzzleRotationElement::lifting, c.starts);
        EXPECT_EQ(f.packets_21, 0);
    }

    // A press while the tile moves is ignored by it but still counted.
    PuzzleRotationFixture f;
    f.click(0, 0, true);
    f.game.update(0.02f);
    ASSERT_EQ(f.tile(0, 0).state(), pr::PuzzleRotationElement::lifting);
    const int start = f.tile(0, 0).rotation();
    f.click(0, 0, false);
    // Two from the press that started the turn and one from the press that the moving tile
    // ignored.
    EXPECT_EQ(f.packets_20, 3);
    f.settle(f.tile(0, 0));
    // One quarter clockwise: the context click did not undo or reverse the turn.
    EXPECT_EQ(f.tile(0, 0).rotation(), (start + 1) % 4);
}

TEST(PuzzleRotation, PhasesWithoutTimeEndInsteadOfStalling)
{
    struct Case {
        const char* what;
        float time_up, time_down;
        int up_side;
    };
    // The lift has nothing to do when it has no time or when the up image is not larger than the
    // down one. Either could leave a scale that never reaches its end, or a division by zero.
    const std::vector<Case> cases = {
        {"no time, larger up image", 0, 0, 40},
        {"no time, up image of the same size", 0, 0, 20},
        {"time, up image of the same size", 0.2f, 0.2f, 20},
        {"time, smaller up image", 0.2f, 0.2f, 10},
        {"negative times", -1, -1, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.time_up = c.time_up;
        board.time_down = c.time_down;
        board.up_side = c.up_side;
        PuzzleRotationFixture f(board);
        auto& tile = f.tile(0, 0);
        const int start = tile.rotation();
        f.click(0, 0, true);
        f.game.update(0.02f);
        // A single update has to be enough to pass through the lift, and negative times count as
        // none.
        EXPECT_EQ(tile.state(), pr::PuzzleRotationElement::turning);
        EXPECT_LT(f.settle(tile), 1000);
        EXPECT_EQ(tile.rotation(), (start + 1) % 4);
    }

    // With time, the lift grows the picture from the base scale to 1 over time_up.
    PuzzleRotationFixture f;
    auto& tile = f.tile(0, 0);
    f.click(0, 0, true);
    EXPECT_FLOAT_EQ(tile.scale(), 0.5f);
    // Half of time_up, so the scale is halfway between 0.5 and 1.
    f.game.update(0.1f);
    EXPECT_FLOAT_EQ(tile.scale(), 0.75f);
    EXPECT_EQ(tile.state(), pr::PuzzleRotationElement::lifting);
}

TEST(PuzzleRotation, ClicksSolveTheBoard)
{
    // A fixed seed, so the same starting rotations come up in each run and the board is known to
    // start unsolved.
    korvo::test::RandomStateGuard seeded(3);
    PuzzleRotationFixture f;
    f.game.update(0.02f);
    EXPECT_FALSE(f.game.complete());
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            auto& tile = f.tile(column, row);
            // The shorter way round.
            const bool select = tile.rotation() == 3;
            // The board is solved when all tiles are at 0. From 3 one select wraps round to it;
            // from 1 or 2 context counts down. The direction is chosen once, as counting down to 0
            // never passes 3.
            while (tile.rotation() != 0) {
                f.click(column, row, select);
                f.settle(tile);
            }
        }
    EXPECT_TRUE(f.game.complete());
}

TEST(PuzzleRotation, TheHandOverATileAtRest)
{
    PuzzleRotationFixture f;
    f.point_at(2, 0);
    f.game.update(0.02f);
    EXPECT_EQ(f.game.cursor_id(), "hand");
    // Outside the board, so the hand has to go away again after the next update.
    f.cursor = {0, 0};
    f.game.update(0.02f);
    EXPECT_EQ(f.game.cursor_id(), "");
}

TEST(PuzzleRotation, BadSettingsGiveABoardThatIsDone)
{
    struct Case {
        const char* what;
        std::shared_ptr<korvo::game::minigames::MiniGameSettingsBase> settings;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"settings of another game", std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(),
         "dynamic_pointer_cast<PuzzleRotationSettings>(settings)"},
        {"no settings", nullptr, "dynamic_pointer_cast<PuzzleRotationSettings>(settings)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        pr::PuzzleRotation game;
        game.create(c.settings, nullptr);
        EXPECT_TRUE(game.elements().empty());
        // With no tiles there is none out of place, so the board counts as solved and the player
        // is not held up.
        EXPECT_TRUE(game.complete());
        game.select_press();
        EXPECT_NE(log.text().find(c.logged), std::string::npos);
    }

    // A grid from data is bounded before any tile is made.
    korvo::test::LogCapture log;
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><big board_rows_cols='100000;3'/></root>");
    pr::PuzzleRotationSettings settings;
    settings.load(reader, "big");
    // The rows are cut to the limit rather than refused, and the cut is logged.
    EXPECT_EQ(settings.rows, pr::PuzzleRotationSettings::grid_side_max);
    EXPECT_NE(log.text().find("puzzle rotation rows above"), std::string::npos);
}

TEST(PuzzleRotation, AOneTileBoardIsRedrawnWhenItStartsSolved)
{
    // Over many seeds a 1 x 1 board starts solved only when 11 draws in a row give 0.
    int solved = 0;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // The seed has to be set before the fixture creates the board, which is when the rotation
        // is drawn.
        korvo::test::RandomStateGuard seeded(seed);
        Board board;
        board.rows = board.columns = 1;
        PuzzleRotationFixture f(board);
        solved += f.game.complete() ? 1 : 0;
    }
    // One draw in four gives 0, so without the redraw about 50 of the 200 boards would start
    // solved. Eleven zeros in a row are one chance in about four million.
    EXPECT_LE(solved, 1);
}

} // namespace
