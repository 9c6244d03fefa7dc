// Shifter: the entry's settings, the boards it draws, the runs a slide forms and what
// they consume, the held line's marks and wrapping, the refill of the columns, the hint,
// the win and its sweep, the element's looks, and settings that give no board.
#include "game/minigames/shifter/shifter.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace sh = korvo::shifter;
using korvo::math::Vector2I;

namespace {

// Side of a square cell in pixels. A board of four is 80 wide, and a line dragged by that much
// looks the same again.
constexpr int cell = 20;
const Vector2I board_pos{100, 50};
// The sounds are observed through the log: the tests count how often these names occur in it.
constexpr const char* catch_sound = "user_catch_line";
constexpr const char* release_sound = "user_release_line";
constexpr const char* attach_sound = "line_attaching";
constexpr const char* disappear_sound = "elements_disappearing";

// A 4 x 4 board of 20-pixel cells at (100, 50) with four kinds and runs of three, unless
// a test says otherwise. Lines without speed land in their first update.
struct Entry {
    // Tests that need other sizes set them before building the fixture, since the game is created
    // from the entry in its constructor.
    int rows = 4, cols = 4;
    int kinds = 4;
    int consume = 3;
    // High enough that the few runs of an ordinary test do not win the game.
    int need = 100;
    // The marks light within the first distance and go out beyond the second. Their sum of 13
    // stays under the cell size of 20, which the settings check.
    int dist_start = 5, dist_finish = 8;
    // With zeros a line jumps to its place in one update. Tests about movement give a speed or an
    // acceleration so that there is something to see in between.
    float speed = 0, accel = 0, speed_max = 0, back_path = 0;
    // Frames of the rest, idle and disappearing looks; 0 for still images.
    int rest_frames = 0, idle_frames = 0, disappear_frames = 0;
    // False serves no images at all, for the test of missing looks.
    bool images = true;
};

std::string state_xml(const char* name, int frames)
{
    // The shift is always written, because an animated look without one is logged. The animation
    // attributes are added just for looks with frames; without them the look is a still image.
    std::string xml = std::string("<") + name + " pos_out_shift='-10;-10'";
    if (frames > 0)
        xml += " rows_in_animation='" + std::to_string(frames) + "' animation_time='0.2'";
    return xml + "/>";
}

std::string entry_xml(const Entry& e)
{
    // The board takes rows before columns, while places in the tests are written as column, row.
    // The wait of the idle look is set to 0;0 so that no random time enters the tests.
    std::string xml = "<root><shifter_0 cells_images_dir='sh' num_consume_for_complete='" + std::to_string(e.need) +
                      "'><board pos='100;50' rows_cols='" + std::to_string(e.rows) + ";" + std::to_string(e.cols) +
                      "'/><consume num='" + std::to_string(e.consume) + "' dist_start='" +
                      std::to_string(e.dist_start) + "' dist_finish='" + std::to_string(e.dist_finish) +
                      "'/><line initial_speed='" + std::to_string(e.speed) + "' acceleration='" +
                      std::to_string(e.accel) + "' speed_max='" + std::to_string(e.speed_max) + "' back_accel_path='" +
                      std::to_string(e.back_path) +
                      "'/><elements element_size='20;20'><states><normal1 time_interval='0;0'/></states>"
                      "</elements>";
    // Kinds are numbered from 0 without a gap, as reading stops at the first missing number.
    for (int k = 0; k < e.kinds; ++k)
        xml += "<element" + std::to_string(k) + " id='k" + std::to_string(k) + "'><states>" +
               state_xml("normal0", e.rest_frames) + state_xml("normal1", e.idle_frames) + state_xml("active", 0) +
               state_xml("disappear", e.disappear_frames) + state_xml("hint", 0) + "</states></element" +
               std::to_string(k) + ">";
    return xml + "</shifter_0></root>";
}

int count_of(const std::string& text, const std::string& what)
{
    // Moves on by one character after each find. The sound names do not overlap themselves, so
    // each mention counts once.
    int count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A game made from an entry, its cursor where the test puts it; every look of every kind
// has an image (animated looks one frame per row).
class ShifterFixture {
public:
    // Order matters here: the images are registered first, then the settings are loaded and given
    // their hooks, and the game is created last from all of it.
    explicit ShifterFixture(const Entry& entry = {}) : entry(entry)
    {
        for (int k = 0; k < (entry.images ? entry.kinds : 0); ++k)
            for (int look = 0; look < sh::look_count; ++look) {
                // The number of rows in the image must agree with the frames the entry declares
                // for the same look. The active and hint looks are always still.
                const int frames = look == sh::look_normal0     ? entry.rest_frames
                                   : look == sh::look_normal1   ? entry.idle_frames
                                   : look == sh::look_disappear ? entry.disappear_frames
                                                                : 0;
                // A look of two frames gets an image 20 wide and 40 high, a still one 20 by 20.
                // The path is the images folder, the kind's id and the look's name, as in
                // sh/k0_normal0.
                images.add("sh/k" + std::to_string(k) + "_" + sh::shifter_look_name(look), cell,
                           cell * std::max(1, frames));
            }
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_xml(entry));
        settings->load(reader, "shifter_0");
        // The cursor hook reads the member when called. The last hook counts its calls, so a test
        // can tell how often the game signalled the host.
        settings->set_host_hooks([this] { return cursor; }, [] {}, [this] { ++packets_21; });
        game.create(settings, nullptr);
    }

    // Rows of kind digits, top row first.
    void set_board(const std::vector<std::string>& rows)
    {
        // Digits are read row by row into one list, so the place (column, row) has the index
        // column + row * cols.
        std::vector<int> kinds;
        for (const std::string& row : rows)
            for (char kind : row)
                kinds.push_back(kind - '0');
        // A game that refused its settings, or a list it does not take, fails here; the ASSERT
        // leaves this helper and not the test.
        ASSERT_TRUE(game.set_board_kinds(kinds));
    }
    std::vector<std::string> board() const
    {
        // The reverse of set_board, with a dot for an empty place. Elements carried by a moving
        // line are not on the board, so their places show as dots too.
        std::vector<std::string> rows(std::size_t(entry.rows));
        const std::vector<int> kinds = game.board_kinds();
        for (std::size_t i = 0; i < kinds.size(); ++i)
            rows[i / std::size_t(entry.cols)] += kinds[i] < 0 ? '.' : char('0' + kinds[i]);
        return rows;
    }
    // The middle of a cell in screen pixels: column 0, row 3 gives (100 + 10, 50 + 60 + 10) =
    // (110, 120).
    Vector2I centre(int column, int row) const
    {
        return {board_pos.x + column * cell + cell / 2, board_pos.y + row * cell + cell / 2};
    }
    // Grabs the place and moves the cursor by the offset, one update after each.
    void grab(int column, int row, Vector2I offset)
    {
        // The update between press and movement lets the game see the grab at rest. The offset
        // then decides whether a row or a column is held, so it should not be zero when a line is
        // wanted.
        cursor = centre(column, row);
        game.select_press();
        game.update(0.02f);
        cursor = cursor + offset;
        game.update(0.02f);
    }
    void move_to(Vector2I offset_from_grab, int column, int row)
    {
        // The offset counts from the centre of the grabbed cell, not from the last cursor
        // position, so successive calls do not add up.
        cursor = centre(column, row) + offset_from_grab;
        game.update(0.02f);
    }
    // Updates until nothing moves or disappears; the number of updates it took.
    int settle(float dt = 0.02f)
    {
        // Chains are followed as well: a run formed by the refill starts disappearing and keeps
        // the loop going. The limit of 10000 stops a game that never comes to rest.
        int updates = 0;
        while ((game.lines_off_board() || game.disappearing()) && updates < 10000) {
            game.update(dt);
            ++updates;
        }
        return updates;
    }
    bool any_run() const
    {
        // Asks the game about each place of the board, so it finds runs in both directions
        // wherever they stand.
        for (int r = 0; r < entry.rows; ++r)
            for (int c = 0; c < entry.cols; ++c)
                if (game.in_run({c, r}))
                    return true;
        return false;
    }

    // Kept for the board's size, which the helpers need after the game has been created.
    Entry entry;
    korvo::test::MiniGameImages images;
    std::shared_ptr<sh::ShifterSettings> settings = std::make_shared<sh::ShifterSettings>();
    sh::Shifter game;
    // Assigned by the tests; the game sees the new value at its next look through the hook.
    Vector2I cursor{0, 0};
    int packets_21 = 0;
};

// Sliding row 3 one cell to the right stands its 0 under the two 0s of column 1.
const std::vector<std::string> run_of_three_by_row = {"1231", "2012", "3023", "0312"};

} // namespace

TEST(ShifterSettings, ReadsTheEntryAndLogsWhatCannotWork)
{
    struct Case {
        const char* what;
        std::string xml;
        unsigned rows, cols;
        std::size_t kinds;
        Vector2I element_size;
        const char* logged; // null: nothing logged
    };
    // Kept in variables because the cases store plain pointers to the text, which must live as
    // long as the table.
    const std::string x_message = "consume_dist_start + consume_dist_finish < element_size.x";
    const std::string y_message = "consume_dist_start + consume_dist_finish < element_size.y";
    // The loop wraps each text in a root element, so the first case cuts off the 6 characters of
    // the opening root tag and the 7 of the closing one.
    const std::vector<Case> cases = {
        {"a whole entry", entry_xml(Entry{}).substr(6, entry_xml(Entry{}).size() - 13), 4, 4, 4, {20, 20}, nullptr},
        {"rows without a column count",
         "<s><board rows_cols='8'/><elements element_size='60;60'/></s>",
         8,
         0,
         0,
         {60, 60},
         nullptr},
        {"fractions truncated",
         "<s><board rows_cols='5.9;-0.5'/><elements element_size='60.7;61'/></s>",
         5,
         0,
         0,
         {60, 61},
         nullptr},
        {"an empty first id ends the kinds",
         "<s><elements element_size='60;60'/><element0 id=''/>"
         "<element1 id='b'/></s>",
         0,
         0,
         0,
         {60, 60},
         nullptr},
        {"three kinds up to the first missing one",
         "<s><elements element_size='60;60'/><element0 id='a'/><element1 id='b'/><element2 id='c'/>"
         "<element4 id='e'/></s>",
         0,
         0,
         3,
         {60, 60},
         nullptr},
        {"marks that reach across a whole cell",
         "<s><consume dist_start='30' dist_finish='30'/><elements element_size='60;90'/></s>",
         0,
         0,
         0,
         {60, 90},
         x_message.c_str()},
        {"marks that reach across a cell's height",
         "<s><consume dist_start='30' dist_finish='30'/><elements element_size='90;60'/></s>",
         0,
         0,
         0,
         {90, 60},
         y_message.c_str()},
        {"an animation without a shift",
         "<s><elements element_size='60;60'/><element0 id='a'><states><active rows_in_animation='4'/>"
         "</states></element0></s>",
         0,
         0,
         1,
         {60, 60},
         "Похоже в mini_games.xml нужно задать параметр: s/element0/states/active/@pos_out_shift"},
        {"a board beyond the largest side",
         "<s><board rows_cols='100000;3'/><elements element_size='60;60'/></s>",
         sh::ShifterSettings::grid_side_max,
         3,
         0,
         {60, 60},
         "shifter rows above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        korvo::engine::XmlReader reader;
        ASSERT_TRUE(reader.load_from_text("<root>" + c.xml + "</root>"));
        // The entry's name is whatever stands between the first bracket and the next space or
        // closing bracket: "s" for the short cases and "shifter_0" for the whole one.
        const std::string entry = c.xml.substr(1, c.xml.find_first_of(" >") - 1);
        sh::ShifterSettings settings;
        settings.load(reader, entry);
        // Sizes are truncated toward zero, 5.9 to 5 and -0.5 to 0, and a side of 100000 is cut to
        // grid_side_max with a message.
        EXPECT_EQ(settings.rows, c.rows);
        EXPECT_EQ(settings.cols, c.cols);
        // The kinds end at the first missing or empty id. With 0, 1, 2 and 4 given, three are read
        // and the last is never reached.
        EXPECT_EQ(settings.elements.size(), c.kinds);
        EXPECT_EQ(settings.element_size, c.element_size);
        // The distances must add up to less than the element size: 30 and 30 on a size of 60 is
        // already too much. A null text means that no failed check may show up in the log.
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        else
            EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    }

    // The values of a whole entry, and a missing shift that is kept at (0, 0).
    ShifterFixture f;
    // Read through the fixture's settings, which were loaded from the default entry.
    const sh::ShifterSettings& s = *f.settings;
    EXPECT_EQ(s.board_pos, board_pos);
    EXPECT_EQ(s.cells_images_dir, "sh");
    EXPECT_EQ(s.consume_num, 3u);
    EXPECT_EQ(s.num_consume_for_complete, 100u);
    EXPECT_EQ(s.consume_dist_start, 5u);
    EXPECT_EQ(s.consume_dist_finish, 8u);
    EXPECT_EQ(s.elements[2].id, "k2");
    EXPECT_FLOAT_EQ(s.elements[2].states[sh::look_hint].pos_out_shift.x, -10);
}

TEST(Shifter, EveryNewBoardIsFullWithoutRunsAndHasAMove)
{
    // Boards are drawn at random, so forty seeds stand in for the many boards a player may get.
    // The seed is set before the fixture, whose constructor already draws the board.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        korvo::test::RandomStateGuard seeded(seed);
        // Three kinds make the forbidden kinds bite often.
        Entry entry;
        // Three is the smallest number of kinds the game accepts, which makes runs most likely to
        // appear by accident.
        entry.kinds = 3;
        // Rows and columns differ, so code that mixes up the two would fail.
        entry.rows = 5;
        entry.cols = 6;
        ShifterFixture f(entry);
        EXPECT_FALSE(f.any_run());
        EXPECT_FALSE(f.game.need_shuffle());
        for (int r = 0; r < entry.rows; ++r)
            for (int c = 0; c < entry.cols; ++c) {
                // Null would mean an empty place or one whose element is being carried by a line;
                // a new board has neither.
                const auto element = f.game.element_static({c, r});
                ASSERT_NE(element, nullptr);
                EXPECT_EQ(element->place(), (Vector2I{c, r}));
                EXPECT_FALSE(element->in_line());
            }
        EXPECT_EQ(f.game.consumed_count(), 0u);
        EXPECT_FALSE(f.game.complete());
    }
}

TEST(Shifter, NeedShuffleJudgesOnlyTheNeighboursAcrossASlide)
{
    struct Case {
        const char* what;
        std::vector<std::string> board;
        bool need;
    };
    // In the third board column 2 has a 3 in rows 1 and 3, and row 2 holds its 3 in column 1: one
    // step to the right completes the run.
    const std::vector<Case> cases = {
        {"every row and column of different kinds", {"0123", "1230", "2301", "3012"}, true},
        {"a row slide stands a kind under two of its own", run_of_three_by_row, false},
        {"a kind above and below a row that holds a third", {"0123", "1230", "0312", "2031"}, false},
        // Column 0 slid down one place would stand three 0s in it, but a slide is judged
        // only by what it brings next to the places across it.
        {"a run only along the slide itself", {"0223", "0013", "1211", "0320"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        f.set_board(c.board);
        EXPECT_EQ(f.game.need_shuffle(), c.need);
        // The shuffle must leave a board that can be played on: a move exists, and no run is
        // standing that would be consumed unasked.
        if (c.need) {
            f.game.shuffle();
            EXPECT_FALSE(f.game.need_shuffle());
            EXPECT_FALSE(f.any_run());
        }
    }

    // Never while a line is off the board, even when its places are empty.
    ShifterFixture f;
    // A board that does need a shuffle at rest, so the answer of false below comes from the held
    // line alone.
    f.set_board({"0123", "1230", "2301", "3012"});
    korvo::test::LogCapture log;
    // Seven pixels make a row line without reaching the next cell. Its four places are then empty.
    f.grab(0, 0, {7, 0});
    ASSERT_NE(f.game.current_line(), nullptr);
    EXPECT_FALSE(f.game.need_shuffle());
    // The test for moves expects an element on each place. The message would show that it looked
    // at the emptied row.
    EXPECT_EQ(log.text().find("m->element_static(place)"), std::string::npos);
}

TEST(Shifter, APressGrabsOnlyOnTheBoardAtRest)
{
    struct Case {
        const char* what;
        Vector2I cursor;
        bool grabs;
    };
    // The board covers x from 100 to 179 and y from 50 to 129. The first pixel past either end,
    // 180 or 130, is outside.
    const std::vector<Case> cases = {
        {"the top-left pixel", board_pos, true},
        {"the bottom-right pixel", board_pos + Vector2I{4 * cell - 1, 4 * cell - 1}, true},
        {"left of the board", board_pos + Vector2I{-1, 5}, false},
        {"above the board", board_pos + Vector2I{5, -1}, false},
        {"right of the board", board_pos + Vector2I{4 * cell, 5}, false},
        {"below the board", board_pos + Vector2I{5, 4 * cell}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        korvo::test::LogCapture log;
        f.cursor = c.cursor;
        // The grab and its sound happen in the press itself, before the next update.
        f.game.select_press();
        EXPECT_EQ(f.game.grabbing(), c.grabs);
        EXPECT_EQ(count_of(log.text(), catch_sound), c.grabs ? 1 : 0);
        f.game.update(0.02f);
        // The cursor's look is checked after an update. Outside the board it stays empty.
        EXPECT_EQ(f.game.cursor_id(), c.grabs ? "dragging" : "");
        // Released where it was pressed: no line, only the catch sound.
        f.game.select_release();
        // A press without movement never takes a line off the board, so there is nothing to let go
        // of and no release sound.
        f.game.update(0.02f);
        EXPECT_TRUE(f.game.lines().empty());
        EXPECT_EQ(count_of(log.text(), release_sound), 0);
    }

    // While a line glides back or elements disappear, a press does nothing.
    Entry gliding;
    // An acceleration makes the glide last several updates, and four disappearing frames make the
    // removal last, so a press can fall into the middle of either.
    gliding.accel = 400;
    gliding.speed_max = 200;
    gliding.back_path = 10;
    gliding.disappear_frames = 4;
    ShifterFixture f(gliding);
    f.set_board(run_of_three_by_row);
    // 50 pixels lie midway between two and three cells, 10 from both, which is outside the start
    // distance of 5. The row therefore has to glide back.
    f.grab(0, 0, {50, 0});
    f.game.select_release();
    f.game.update(0.02f);
    // If the row had landed already, the refused press below would prove nothing.
    ASSERT_TRUE(f.game.lines_off_board());
    korvo::test::LogCapture log;
    f.cursor = f.centre(2, 2);
    f.game.select_press();
    EXPECT_FALSE(f.game.grabbing());
    f.game.update(0.02f);
    EXPECT_EQ(f.game.cursor_id(), "") << "no hand while a line moves";
    f.game.select_release();
    // The row must be back in its place before the next grab, which would be refused otherwise.
    f.settle();
    // One cell to the right completes the run of 0s in column 1, which then takes time to
    // disappear.
    f.grab(0, 3, {cell, 0});
    f.game.select_release();
    f.game.update(0.02f);
    ASSERT_TRUE(f.game.disappearing());
    f.cursor = f.centre(2, 2);
    f.game.select_press();
    EXPECT_FALSE(f.game.grabbing());
    // The two refused presses made no sound; the one counted belongs to the grab of row 3.
    EXPECT_EQ(count_of(log.text(), catch_sound), 1) << "only the grab between the two";
}

TEST(Shifter, TheFirstMovementDecidesBetweenRowAndColumn)
{
    struct Case {
        const char* what;
        Vector2I offset;
        int orientation;
        int index;
    };
    // The larger part of the movement wins: (-3, -4) takes the column because 4 is more than 3. At
    // a tie, as with (5, -5), it is the row.
    const std::vector<Case> cases = {
        {"to the right", {6, 0}, sh::ShifterLine::row, 2},
        {"down", {0, 6}, sh::ShifterLine::column, 1},
        {"up and a little left", {-3, -4}, sh::ShifterLine::column, 1},
        {"as far across as along", {5, -5}, sh::ShifterLine::row, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        // Taken before the grab, which empties the places of the line.
        const std::vector<int> before = f.game.board_kinds();
        f.grab(1, 2, c.offset);
        const sh::ShifterLine* line = f.game.current_line();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->orientation(), c.orientation);
        // The index is the row number for a row and the column number for a column; the grabbed
        // cell was column 1, row 2.
        EXPECT_EQ(line->index(), c.index);
        EXPECT_TRUE(line->wraps());
        ASSERT_EQ(line->elements().size(), 4u);
        // The line's places are empty and its slots hold their elements in order.
        for (int k = 0; k < 4; ++k) {
            // Slot k of a row stands for column k, and slot k of a column for row k.
            const Vector2I place = c.orientation == sh::ShifterLine::row ? Vector2I{k, 2} : Vector2I{1, k};
            EXPECT_EQ(f.game.element_static(place), nullptr);
            EXPECT_EQ(line->elements()[std::size_t(k)]->kind(), before[std::size_t(place.x + place.y * 4)]);
            EXPECT_EQ(line->elements()[std::size_t(k)]->slot(), k);
        }
        // A line's position is the screen coordinate of its slot 0 along its direction. A row
        // dragged 6 to the right is at 106, and a column dragged 4 up is at 46.
        const float start = float(c.orientation == sh::ShifterLine::row ? board_pos.x : board_pos.y);
        const int along = c.orientation == sh::ShifterLine::row ? c.offset.x : c.offset.y;
        EXPECT_FLOAT_EQ(line->position(), start + float(along));
        // Further movement moves the same line, without limit.
        f.move_to({-300, -300}, 1, 2);
        // The movement is as large across as along, yet no second line appears: the direction is
        // fixed by the first movement until the release. The position follows the cursor beyond
        // the board, to -200 for a row or -250 for a column.
        EXPECT_EQ(f.game.lines().size(), 1u);
        EXPECT_FLOAT_EQ(line->position(), start - 300);
    }
}

TEST(Shifter, RunsAreMarkedWithinTheStartDistanceAndStayUpToTheFinishDistance)
{
    struct Step {
        // Measured from the grab, not from the step before.
        int offset; // pixels the row is dragged to the right
        bool marked;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // The grid position that makes the run is one cell (20 pixels) to the right; the
    // marks light within 5 pixels of it and go beyond 8.
    const std::vector<Case> cases = {
        {"coming nearer", {{10, false}, {14, false}, {15, true}, {20, true}}},
        {"leaving after they lit", {{20, true}, {12, true}, {11, false}, {14, false}, {15, true}}},
        {"from the far side", {{30, false}, {25, true}, {28, true}, {29, false}}},
        {"a whole board further", {{80 + 20, true}, {-60, true}, {-60 - 9, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        f.set_board(run_of_three_by_row);
        // One pixel is enough to take the row off the board without coming near the run.
        f.grab(0, 3, {1, 0});
        // The steps of a case run on one game, because whether the marks are lit depends on the
        // steps before.
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.offset);
            f.move_to({step.offset, 0}, 0, 3);
            EXPECT_EQ(!f.game.candidate_cells().empty(), step.marked);
            // The element above the row is lit together with the candidate cells, so both must
            // change in the same step.
            const auto above = f.game.element_static({1, 1});
            EXPECT_EQ(above->active(), step.marked);
            if (step.marked) {
                // The two resting 0s are listed starting from the one next to the row; the third
                // member is the 0 in slot 0 of the line.
                EXPECT_EQ(f.game.candidate_cells(), (std::vector<Vector2I>{{1, 2}, {1, 1}}));
                EXPECT_EQ(f.game.candidate_indices(), std::vector<int>{0});
                // The shift is counted within the board, so 100 and -60 pixels give 1 just as 20
                // does: they differ from it by whole boards of 80.
                EXPECT_EQ(f.game.candidate_shift(), 1);
                EXPECT_TRUE(f.game.current_line()->elements()[0]->active());
            }
        }
    }
}

TEST(Shifter, ADropOnARunConsumesItAndTheColumnsRefill)
{
    struct Case {
        const char* what;
        std::vector<std::string> board;
        Vector2I grab;
        Vector2I offset;
        unsigned consumed;
        std::vector<std::string> after_removal; // '.' for a removed place
    };
    // Dragging by 100 or by -60 pixels ends where 20 does. In the column case 0, 1, 2, 3 slides
    // down to 3, 0, 1, 2 and completes a row of four 0s. In the last, row 3 becomes 3020 and
    // closes runs in columns 1 and 3.
    const std::vector<Case> cases = {
        {"a run of three across a row", run_of_three_by_row, {0, 3}, {cell, 0}, 3, {"1.31", "2.12", "3.23", "2.31"}},
        {"the same row dragged a whole board further",
         run_of_three_by_row,
         {0, 3},
         {5 * cell, 0},
         3,
         {"1.31", "2.12", "3.23", "2.31"}},
        {"the same row dragged three cells back",
         run_of_three_by_row,
         {0, 3},
         {-3 * cell, 0},
         3,
         {"1.31", "2.12", "3.23", "2.31"}},
        {"a run of four across a column",
         {"1203", "0010", "2321", "3132"},
         {2, 0},
         {0, cell},
         4,
         {"....", "....", "2311", "3122"}},
        {"two runs at once", {"1231", "2030", "3010", "0203"}, {0, 3}, {cell, 0}, 6, {"1.3.", "2.3.", "3.1.", "3.2."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refill draws new kinds at random; the seed keeps the chains that may follow
        // repeatable.
        korvo::test::RandomStateGuard seeded(7);
        ShifterFixture f;
        f.set_board(c.board);
        korvo::test::LogCapture log;
        f.grab(c.grab.x, c.grab.y, c.offset);
        // The release sound belongs to the release itself and is logged before an update runs.
        f.game.select_release();
        EXPECT_EQ(count_of(log.text(), release_sound), 1);
        // Landed, disappeared (a still look is over at once) and removed in one update.
        f.game.update(0.02f);
        EXPECT_EQ(f.game.consumed_count(), c.consumed);
        // One sound and one signal to the host for the drop, even when two runs go at once.
        EXPECT_EQ(count_of(log.text(), disappear_sound), 1);
        EXPECT_EQ(count_of(log.text(), attach_sound), 0) << "the run's sound stands for the landing";
        EXPECT_EQ(f.packets_21, 1);
        // The falling lines took what stood above the gaps.
        EXPECT_EQ(f.board(), c.after_removal);
        // Elements on their way down belong to their line until it lands, both the old ones and
        // those newly made above the board.
        for (const auto& line : f.game.lines())
            for (const auto& element : line->elements())
                EXPECT_TRUE(element->in_line());
        f.settle();
        EXPECT_FALSE(f.any_run()) << "chains are consumed too";
        // Not an exact number, since the new elements may form further runs while the board
        // settles.
        EXPECT_GE(f.game.consumed_count(), c.consumed);
        const std::vector<int> kinds = f.game.board_kinds();
        // A kind of -1 stands for an empty place; after settling the columns must be full again.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), -1), 0);
    }
}

TEST(Shifter, AColumnWithKeptElementsBetweenItsGapsFallsInOneLinePerGap)
{
    // Column 0 slid down one place stands a 0 in row 1 and a 1 in row 3: two runs across
    // columns 0 to 2 with row 2 kept between them.
    korvo::test::RandomStateGuard seeded(5);
    ShifterFixture f;
    // Column 0 goes from 0, 2, 1, 3 to 3, 0, 2, 1. Row 1 then reads 0003 and row 3 reads 1112, so
    // columns 0 to 2 each lose two places and column 3 none.
    f.set_board({"0123", "2003", "1231", "3112"});
    f.grab(0, 0, {0, cell});
    f.game.select_release();
    f.game.update(0.02f);
    EXPECT_EQ(f.game.consumed_count(), 6u);
    // Two lines for each of the three columns. They are stored column by column with the lower one
    // first, which the indexing below depends on.
    ASSERT_EQ(f.game.lines().size(), 6u);
    const std::vector<std::string> kept = {"3123", "2231"}; // rows 0 and 2 after the slide
    for (int column = 0; column < 3; ++column) {
        SCOPED_TRACE(column);
        const sh::ShifterLine& lower = *f.game.lines()[std::size_t(2 * column)];
        const sh::ShifterLine& upper = *f.game.lines()[std::size_t(2 * column + 1)];
        EXPECT_EQ(lower.index(), column);
        // Unlike a line held by the player, a falling line does not come in again at the opposite
        // edge.
        EXPECT_FALSE(lower.wraps());
        // The kept element of row 2 falls to row 3; above it the old top element with
        // the two new ones over it, slot 0 the topmost.
        ASSERT_EQ(lower.elements().size(), 1u);
        EXPECT_EQ(lower.elements()[0]->kind(), kept[1][std::size_t(column)] - '0');
        // The target is the row where slot 0 comes to rest, while the position is where slot 0 is
        // now: still in row 2, at 50 + 40 = 90.
        EXPECT_EQ(lower.target(), 3);
        EXPECT_FLOAT_EQ(lower.position(), float(board_pos.y + 2 * cell));
        // Two new elements for the two gaps of the column, above the old top one.
        ASSERT_EQ(upper.elements().size(), 3u);
        EXPECT_EQ(upper.elements()[2]->kind(), kept[0][std::size_t(column)] - '0');
        EXPECT_EQ(upper.target(), 0);
        // Slot 0 starts two cells above the board at 50 - 40 = 10, which puts slot 2, the old top
        // element, exactly at row 0 where it stood.
        EXPECT_FLOAT_EQ(upper.position(), float(board_pos.y - 2 * cell));
        for (std::size_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(upper.elements()[slot]->slot(), int(slot));
    }
    f.settle();
    const std::vector<int> kinds = f.game.board_kinds();
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), -1), 0);
}

TEST(Shifter, ADropAwayFromARunGlidesBackTheWayItCame)
{
    struct Case {
        const char* what;
        Vector2I grab, offset;
    };
    // Half a cell off the grid is 10 pixels from the nearest grid positions, too far for a run to
    // be taken, whatever the board holds.
    const std::vector<Case> cases = {
        {"a row two and a half cells right", {0, 3}, {50, 0}},
        {"a column two and a half cells up", {2, 1}, {0, -50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        // Without these the line would land in its first update and its way back could not be
        // seen.
        entry.accel = 400;
        entry.speed_max = 200;
        entry.back_path = 10;
        ShifterFixture f(entry);
        f.set_board(run_of_three_by_row);
        const std::vector<std::string> before = f.board();
        korvo::test::LogCapture log;
        f.grab(c.grab.x, c.grab.y, c.offset);
        const sh::ShifterLine* line = f.game.current_line();
        ASSERT_NE(line, nullptr);
        // Read before the release, as the next update already moves the line.
        const float from = line->position();
        const float home = line->orientation() == sh::ShifterLine::row ? float(board_pos.x) : float(board_pos.y);
        f.game.select_release();
        f.game.update(0.02f);
        ASSERT_EQ(f.game.lines().size(), 1u);
        const float after_one = f.game.lines()[0]->position();
        // Straight toward its place, not round the board.
        EXPECT_LT(std::abs(after_one - home), std::abs(from - home));
        EXPECT_FLOAT_EQ(f.game.lines()[0]->goal(), home);
        // More than a few updates, so the line really glided.
        EXPECT_GT(f.settle(), 3);
        // The elements are back on their own places, not merely in the same order further along.
        EXPECT_EQ(f.board(), before);
        // Without a run the landing has its own sound, heard once for the line.
        EXPECT_EQ(count_of(log.text(), attach_sound), 1);
        EXPECT_EQ(f.game.consumed_count(), 0u);
    }
}

TEST(Shifter, TheHintShowsAMoveAfterTheWaitAndARemovalClearsIt)
{
    ShifterFixture f;
    f.set_board(run_of_three_by_row);
    // 29 updates of one second stay just under the wait of 30; the next one brings the hint.
    for (int i = 0; i < 29; ++i)
        f.game.update(1.0f);
    EXPECT_TRUE(f.game.hinted_elements().empty());
    f.game.update(1.0f);
    const auto hinted = f.game.hinted_elements();
    // The first move in reading order: the 2s above and below row 2 in column 3 and,
    // last, the 2 of row 2 whose slide to the right completes them.
    ASSERT_EQ(hinted.size(), 3u);
    EXPECT_EQ(hinted[0]->place(), (Vector2I{3, 1}));
    EXPECT_EQ(hinted[1]->place(), (Vector2I{3, 3}));
    EXPECT_EQ(hinted[2]->place(), (Vector2I{2, 2}));
    for (const auto& element : hinted)
        EXPECT_TRUE(element->hinted());

    // A different move from the hinted one, though it slides row 3, where one of the hinted
    // elements stands. The whole hint must go, not just the part that moved.
    f.grab(0, 3, {cell, 0});
    f.game.select_release();
    f.game.update(0.02f);
    EXPECT_TRUE(f.game.hinted_elements().empty());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const auto element = f.game.element_static({c, r});
            // Places emptied by the run or by the falling lines have no element and are passed
            // over.
            EXPECT_TRUE(element == nullptr || !element->hinted());
        }
    f.settle();
    // Just over a second since the removal. Had the old waiting time been kept, the hint would be
    // back by now.
    f.game.update(1.0f);
    EXPECT_TRUE(f.game.hinted_elements().empty()) << "the wait starts again at the removal";
}

TEST(Shifter, TheWinSweepsTheColumnsOffAndTakesNoFurtherPress)
{
    struct Case {
        const char* what;
        int need;
        bool slide_first;
    };
    // A need of 0 is won from the beginning; a need of 3 is met by the single run of three.
    const std::vector<Case> cases = {
        {"nothing to consume", 0, false},
        {"won by the last run", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.need = c.need;
        // Speed makes the sweep take time, so the lines can be looked at before they reach their
        // ends.
        entry.speed = 100;
        entry.speed_max = 100;
        ShifterFixture f(entry);
        f.set_board(run_of_three_by_row);
        if (c.slide_first) {
            EXPECT_FALSE(f.game.complete());
            f.grab(0, 3, {cell, 0});
            f.game.select_release();
            // The number of updates until the sweep is left open, as the run and the refill come
            // first.
            for (int i = 0; i < 200 && !f.game.completion_sweep_started(); ++i)
                f.game.update(0.02f);
        } else {
            EXPECT_TRUE(f.game.complete());
            // With nothing to consume there is nothing to wait for, and the first update starts
            // the sweep.
            f.game.update(0.02f);
        }
        EXPECT_TRUE(f.game.complete());
        EXPECT_FLOAT_EQ(f.game.progress_share(), 1.0f);
        ASSERT_TRUE(f.game.completion_sweep_started());
        ASSERT_EQ(f.game.lines().size(), 4u);
        for (int column = 0; column < 4; ++column) {
            const sh::ShifterLine& line = *f.game.lines()[std::size_t(column)];
            // One whole column per line, in the order of the columns. The target counts in rows: 4
            // is one board below and -4 one board above.
            EXPECT_EQ(line.index(), column);
            EXPECT_EQ(line.elements().size(), 4u);
            EXPECT_EQ(line.target(), column % 2 == 1 ? -4 : 4) << "odd columns up, even ones down";
        }
        // Four seconds, while 80 pixels at 100 a second need less than one. The lines must then
        // stand still at their ends.
        for (int i = 0; i < 200; ++i)
            f.game.update(0.02f);
        EXPECT_EQ(f.game.lines().size(), 4u) << "the sweep never lands";
        // Column 1 ends at 50 - 80 = -30 and column 2 at 50 + 80 = 130, both entirely off the
        // board.
        EXPECT_FLOAT_EQ(f.game.lines()[1]->position(), float(board_pos.y - 4 * cell));
        EXPECT_FLOAT_EQ(f.game.lines()[2]->position(), float(board_pos.y + 4 * cell));
        korvo::test::LogCapture log;
        // A point that would grab a line during play, so the refusal comes from the win.
        f.cursor = f.centre(1, 1);
        f.game.select_press();
        EXPECT_FALSE(f.game.grabbing());
        EXPECT_EQ(count_of(log.text(), catch_sound), 0);
    }
}

TEST(Shifter, SettingsWithoutABoardToPlayAreLoggedAndRefused)
{
    struct Case {
        const char* what;
        std::optional<Entry> entry; // none: settings of another game
        const char* logged;
    };
    // Builds an entry that differs from the playable default in the one value a case is about.
    auto with = [](auto change) {
        Entry entry;
        change(entry);
        return std::optional<Entry>(entry);
    };
    // The default board has four rows and four columns, so a run of five could never fit.
    const std::vector<Case> cases = {
        {"settings of another game", std::nullopt, "dynamic_pointer_cast<ShifterSettings>(settings)"},
        {"no rows", with([](Entry& e) { e.rows = 0; }), "no rows or no columns"},
        {"two kinds", with([](Entry& e) { e.kinds = 2; }), "fewer than three element kinds"},
        {"runs of one", with([](Entry& e) { e.consume = 1; }), "a run shorter than two"},
        {"runs longer than the board", with([](Entry& e) { e.consume = 5; }), "a run longer than the board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the game, because the settings are judged while it is created.
        korvo::test::LogCapture log;
        std::unique_ptr<ShifterFixture> fixture;
        sh::Shifter other;
        // Points to the plain game unless the case has an entry; then the fixture's game is used,
        // and the fixture outlives the checks.
        sh::Shifter* game = &other;
        if (c.entry) {
            fixture = std::make_unique<ShifterFixture>(*c.entry);
            game = &fixture->game;
        } else {
            other.create(std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(), nullptr);
        }
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // Refused: settings without a board to play are never counted as won.
        EXPECT_TRUE(game->refused());
        EXPECT_FALSE(game->complete());
        EXPECT_FALSE(game->need_shuffle());
        // Sixteen kinds would fill the default board, but a refused game takes none.
        EXPECT_FALSE(game->set_board_kinds(std::vector<int>(16, 0)));
        // The calls a host keeps making must pass without effect on a refused game, drawing
        // included.
        game->select_press();
        game->update(0.02f);
        game->select_release();
        fw::Graphics graphics;
        game->draw(graphics);
        EXPECT_TRUE(game->lines().empty());
    }
}

TEST(ShifterElement, TheIdleLookPlaysBetweenRunsOfTheRestLook)
{
    Entry entry;
    // Two frames make a look of 0.2 s, long enough to be caught before its end.
    entry.rest_frames = 2;
    entry.idle_frames = 2;
    ShifterFixture f(entry);
    // The element is updated directly and not through the game, so no other element's sound gets
    // into the log.
    sh::ShifterElement& element = *f.game.element_static({0, 0});
    EXPECT_EQ(element.state(), sh::ShifterElement::state_normal0);
    korvo::test::LogCapture log;
    // The rest look runs for 0.2 seconds; the wait (0 to 0 seconds) is over by then.
    element.update(0.1f);
    EXPECT_EQ(element.state(), sh::ShifterElement::state_normal0);
    // 0.25 s in total, past the 0.2 s of the rest look. The look is allowed to finish first, even
    // though the wait is already over.
    element.update(0.15f);
    EXPECT_EQ(element.state(), sh::ShifterElement::state_normal1);
    EXPECT_EQ(count_of(log.text(), "shifter//normal1"), 1);
    // The idle look plays once and hands back to the rest look; returning makes no sound.
    element.update(0.25f);
    EXPECT_EQ(element.state(), sh::ShifterElement::state_normal0);
    EXPECT_EQ(count_of(log.text(), "shifter//normal1"), 1);

    // Lit, it plays the active look with its sound once; unlit, back to rest silently.
    element.set_active(true);
    element.update(0.01f);
    // A second update shows that the sound comes with the change of state and not with each update
    // spent in it.
    element.update(0.01f);
    EXPECT_EQ(element.state(), sh::ShifterElement::state_active);
    element.set_active(false);
    element.update(0.01f);
    EXPECT_EQ(element.state(), sh::ShifterElement::state_normal0);
    EXPECT_EQ(count_of(log.text(), "shifter//active"), 1);
}

TEST(ShifterElement, AHintedElementAtRestShowsTheHintLook)
{
    struct Case {
        const char* what;
        int state;
        bool hinted;
        int look;
    };
    // The hint replaces the rest and idle looks. An element that is lit or disappearing keeps its
    // own look, as that tells the player something more urgent.
    const std::vector<Case> cases = {
        {"at rest", sh::ShifterElement::state_normal0, false, sh::look_normal0},
        {"hinted at rest", sh::ShifterElement::state_normal0, true, sh::look_hint},
        {"hinted while idle", sh::ShifterElement::state_normal1, true, sh::look_hint},
        {"hinted and lit", sh::ShifterElement::state_active, true, sh::look_active},
        {"hinted and disappearing", sh::ShifterElement::state_disappear, true, sh::look_disappear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        sh::ShifterElement& element = *f.game.element_static({1, 1});
        // Set directly and drawn without an update, so the state cannot change before it is
        // checked.
        element.set_state(c.state);
        element.set_hinted(c.hinted);
        fw::MemoryImage target(300, 200);
        fw::Graphics graphics(&target);
        element.draw(graphics);
        // Exactly one look: the hint is drawn in place of the other and not over it.
        EXPECT_EQ(element.drawn_looks(), std::vector<int>{c.look});
    }
}

TEST(ShifterElement, TheHeldLineIsDrawnAgainAcrossTheOppositeEdge)
{
    struct Case {
        const char* what;
        Vector2I offset;
        int slot;
        std::vector<korvo::math::Point2F> positions;
    };
    // The grabbed cell is column 1, row 2, which explains the fixed coordinate of the expected
    // places: top + 40 for a row, left + 20 for a column.
    const float left = float(board_pos.x), top = float(board_pos.y);
    // Copies are 80 pixels apart, one board. Slot 3 dragged 5 to the right spans 65 to 85, past
    // the edge at 80, so it is drawn again at -15. At -165 the copies go on by 80 until one
    // reaches 75.
    const std::vector<Case> cases = {
        {"the first slot out on the left", {-5, 0}, 0, {{left - 5, top + 40}, {left + 75, top + 40}}},
        {"the last slot out on the right", {5, 0}, 3, {{left + 65, top + 40}, {left - 15, top + 40}}},
        {"a slot inside", {5, 0}, 1, {{left + 25, top + 40}}},
        {"the first slot out at the top", {0, -7}, 0, {{left + 20, top - 7}, {left + 20, top + 73}}},
        {"two boards out on the left",
         {-165, 0},
         0,
         {{left - 165, top + 40}, {left - 85, top + 40}, {left - 5, top + 40}, {left + 75, top + 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShifterFixture f;
        f.grab(1, 2, c.offset);
        const sh::ShifterLine* line = f.game.current_line();
        ASSERT_NE(line, nullptr);
        const auto positions = line->elements()[std::size_t(c.slot)]->draw_positions();
        // Must hold before the positions are compared one by one, as the loop indexes both lists.
        ASSERT_EQ(positions.size(), c.positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            EXPECT_FLOAT_EQ(positions[i].x, c.positions[i].x);
            EXPECT_FLOAT_EQ(positions[i].y, c.positions[i].y);
        }
    }

    // Falling lines are drawn once, wherever they are.
    korvo::test::RandomStateGuard seeded(7);
    // The game is brought to a refill, whose lines do not wrap, though they start partly above the
    // board.
    ShifterFixture f;
    f.set_board(run_of_three_by_row);
    f.grab(0, 3, {cell, 0});
    f.game.select_release();
    f.game.update(0.02f);
    ASSERT_FALSE(f.game.lines().empty());
    for (const auto& element : f.game.lines()[0]->elements())
        EXPECT_EQ(element->draw_positions().size(), 1u);
}

TEST(ShifterElement, MissingLooksAreLoggedAndTheBoardStillPlays)
{
    // Made before the fixture, since the looks are loaded while the game is created.
    korvo::test::LogCapture log;
    Entry entry;
    entry.images = false;
    ShifterFixture f(entry);
    // The first look of the first kind and the hint of the last one, to see that loading goes on
    // after a failure.
    EXPECT_NE(log.text().find("data not loaded by path = sh/k0_normal0"), std::string::npos);
    EXPECT_NE(log.text().find("data not loaded by path = sh/k3_hint"), std::string::npos);
    f.set_board(run_of_three_by_row);
    f.grab(0, 3, {cell, 0});
    f.game.select_release();
    // Without a disappearing look to wait for, the run goes at once.
    f.game.update(0.02f);
    EXPECT_EQ(f.game.consumed_count(), 3u);
    // Drawn while the refill is on its way, so resting and falling elements both pass through
    // drawing without an image.
    fw::MemoryImage target(300, 200);
    fw::Graphics graphics(&target);
    f.game.draw(graphics);
    f.settle();
    EXPECT_FALSE(f.any_run());
}
