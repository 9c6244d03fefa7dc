// Pipe move: the entry's values and creation zones, the joints read from the marking
// mask, the pieces laid out at the start, dragging a piece into place and welding it,
// pulling one off and what falls with it, the water test with its leaks, and the drops.
#include "game/minigames/pipe_move/pipe_move.h"
#include "minigame_images.h"
#include "game/minigames/pipe_move/pipe_leak.h"
#include "game/minigames/pipe_move/pipe_move_element.h"
#include "game/minigames/pipe_move/pipe_move_precompute.h"
#include "game/minigames/pipe_move/pipe_move_settings.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pm = korvo::pipe_move;
namespace lib = korvo::game::lib;
namespace minigames = korvo::game::minigames;
using korvo::math::Point2I;
using korvo::math::Vector2I;
using Element = pm::PipeMoveElement;

namespace {

// Colours are written as 0xAARRGGBB. In the cutting mask white means no piece, red is the
// beginning and black is the end; in the marking mask white is the ground that the joints are
// painted on.
constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t black = 0xFF000000u;
// Fully opaque, so its alpha lies well above the visible_pixel_alpha of 20 that the entry sets.
constexpr std::uint32_t pipe_pixel = 0xFF8090A0u;
constexpr int cell_w = 20, cell_h = 10;
// Seconds per update. Waits are counted in these: 40 frames make 0.8 s, longer than the
// color_change_time of 0.5 s in the entry.
constexpr float frame = 0.02f;

std::shared_ptr<fw::MemoryImage> filled(int w, int h, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(argb);
    return image;
}

// Covers columns left to left + w - 1 and rows top to top + h - 1. Nothing is clipped here, so the
// caller keeps the rectangle inside the image.
void fill_rect(fw::MemoryImage& image, int left, int top, int w, int h, std::uint32_t argb)
{
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            image.SetPixel(x, y, argb);
}

// The colour of cell i of a row: the first is the beginning, the last the end.
std::uint32_t cell_colour(int i, int cells)
{
    if (i == 0)
        return red;
    if (i == cells - 1)
        return black;
    // The shift binds tighter than the or, so 40 * i lands in the green byte: cell 1 gets
    // 0xFF002810, cell 2 gets 0xFF005010. The fixed blue of 0x10 keeps an inner cell from ever
    // matching red, black or white. The product fits the green byte up to i = 6.
    return 0xFF000000u | std::uint32_t(40 * i) << 8 | 0x10u;
}

// The joint between cells i and i + 1: a band two pixels across the boundary, rows 3 to 6.
std::uint32_t joint_colour(int i) { return 0xFF0000A0u | std::uint32_t(30 + 20 * i) << 16; }

// What the tests vary about a row. It is an aggregate, so {4} changes only the number of cells,
// while {3, "", ""} also empties the zones. The default zone spans 200 to 300 both ways, well
// clear of the row itself, which lies in y 0 to 10 from x 0.
struct Row {
    int cells = 3;
    std::string extra;          // more attributes of the entry
    std::string zones = "<elements_creation_zone_0 position='200;200' dimensions='100;100'/>";
    std::string leak = "leak_spots_per_sec='10' leak_spot_play_time='0.3'";
};

std::string entry_text(const Row& row)
{
    // The leak and extra texts are pasted inside the still open pm tag, so they must be attributes
    // and must not repeat one already there; the zones go in as child elements after it. Tests
    // lean on these numbers: attach_radius 15, detach_radius 12, down_shadow_shift 2;3 and
    // up_scale 1.1.
    return "<root><pm graphics_dir='pm' pipe_relative_path='pipe' cutting_mask_relative_path='cut' "
           "marking_mask_relative_path='mark' visible_pixel_alpha='20' attach_radius='15' attaching_time='0.2' "
           "attaching_animation_play_time='0.5' attaching_animation_image_path='pm/spark' "
           "leak_spot_speed_interval='50;60' leak_image_path='pm/drop' " +
           row.leak + " " + row.extra +
           "><element down_shadow_shift='2;3' up_shadow_shift='6;8' detach_radius='12' up_scale='1.1' "
           "color_change_time='0.5' not_attached_color='255;255;255' connected_with_begin_color='200;255;200' "
           "connected_with_end_color='200;200;255' connected_with_begin_and_end_color='255;230;120'>"
           "<shift_mover_params accel_abs='2000' speed_max_abs='100' back_accel_abs='2000'/></element>" +
           row.zones + "</pm></root>";
}

// A straight pipe of cells in a row, each cell a piece, neighbours joined at mid height.
class PipeRow {
public:
    // Only prepares the pictures. The game starts in create(), so a test can repaint or remove a
    // served picture first, or compute the pieces without any game.
    explicit PipeRow(const Row& row = {}) : m_row(row)
    {
        const int w = cell_w * row.cells;
        served.serve("pm/pipe", filled(w, cell_h, pipe_pixel));
        // Both masks start white. The cells then cover the whole cutting mask, while the marking
        // mask stays white outside the joint bands.
        auto cut = filled(w, cell_h, white);
        auto mark = filled(w, cell_h, white);
        for (int i = 0; i < row.cells; ++i) {
            fill_rect(*cut, i * cell_w, 0, cell_w, cell_h, cell_colour(i, row.cells));
            // The last cell has no right neighbour and so no band. For i = 0 the band covers x 19
            // and 20, the last column of cell 0 and the first of cell 1, so each of the two pieces
            // gets its own side of the joint.
            if (i + 1 < row.cells)
                fill_rect(*mark, (i + 1) * cell_w - 1, 3, 2, 4, joint_colour(i));
        }
        served.serve("pm/cut", cut);
        served.serve("pm/mark", mark);
        served.serve("pm/spark", filled(4, 4, white));
        served.serve("pm/drop", filled(6, 4, white));
        // The entry never names this picture; its path follows from graphics_dir alone.
        served.serve("pm/background", filled(8, 8, white));
    }
    void create()
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_text(m_row));
        settings = std::make_shared<pm::PipeMoveSettings>();
        settings->load(reader, "pm");
        // The hooks capture this fixture and read its fields when called, so point_at() has only
        // to set the cursor. For the same reason a PipeRow must stay where it was built. The hooks
        // are in place before the game is created with these settings.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        game.create(settings, nullptr);
    }

    // Pieces are numbered as the cells are, from left to right: 0 is the beginning and the last
    // one is the end. An index out of range throws.
    Element& piece(int i) { return *game.elements().at(std::size_t(i)); }
    Point2I cut_position(int i) const { return {i * cell_w, 0}; }
    void point_at(const Point2I& p) { cursor = p; }
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            game.update(frame);
    }
    // Steps until nothing moves or welds.
    void settle()
    {
        // The limit of 500 frames, 10 s of game time, ends the loop if a piece never comes to
        // rest; the expectation after it then reports that. If nothing is busy at the call, no
        // frame is run.
        for (int i = 0; i < 500 && busy(); ++i)
            step();
        EXPECT_FALSE(busy());
    }
    // The effects are asked for apart from the state, because a piece that has already reached the
    // attached state may still be playing them.
    bool busy() const
    {
        for (const auto& e : game.elements())
            if (e->image_state() == Element::image_state_attaching || e->image_state() == Element::image_state_detaching
                || e->has_attaching_effects())
                return true;
        return false;
    }
    // Takes the piece at a pixel of it, carries it to lie at the place and lets it go.
    void carry(Element& piece, const Point2I& place)
    {
        // The same offset is added at both ends, so the piece's top left corner, not the cursor,
        // is aimed at the place: for (20; 0) the cursor goes to (25; 5). The offset must lie
        // within a piece of 20 by 10. Frames run between press and release so that the game sees
        // the cursor at its new point while the piece is still held.
        const Point2I grip{5, 5};
        point_at(piece.position() + grip);
        game.select_press();
        point_at(place + grip);
        step();
        step();
        game.select_release();
        settle();
    }

    // The loose pieces' places are drawn at random: each row starts from one sequence,
    // whatever ran before it, so that no piece lies over the one a test takes.
    korvo::test::RandomStateGuard seeded{1};
    // Declared before the game, so it is destroyed after it and the served pictures outlast their
    // user.
    korvo::test::MiniGameImages served;
    std::shared_ptr<pm::PipeMoveSettings> settings;
    pm::PipeMove game;
    Point2I cursor{0, 0};
    // How many times the game has called the second host hook.
    int packets_20 = 0;

private:
    // A copy, because create() reads it after the constructor has returned and the argument is
    // often a temporary such as {4}.
    Row m_row;
};

// True also for a piece without joints, since there is nothing to find unlinked.
bool linked_everywhere(Element& piece)
{
    for (const auto& side : piece.sides())
        for (const auto& joint : side.joints)
            if (!joint.linked())
                return false;
    return true;
}

} // namespace

TEST(PipeMoveSettings, TheEntrysValuesPairsAndColours)
{
    // Set up before the load, so that messages from the load are caught.
    korvo::test::LogCapture log;
    korvo::engine::XmlReader reader;
    reader.load_from_text(entry_text({3, "element_shadow_alpha='90'"}));
    pm::PipeMoveSettings s;
    s.load(reader, "pm");
    EXPECT_EQ(s.pipe_path(), "pm/pipe");
    EXPECT_EQ(s.cutting_mask_path(), "pm/cut");
    EXPECT_EQ(s.marking_mask_path(), "pm/mark");
    EXPECT_EQ(s.background_path(), "pm/background");
    EXPECT_EQ(s.attach_radius, 15u);
    EXPECT_EQ(s.visible_pixel_alpha, 20u);
    EXPECT_EQ(s.element_shadow_alpha, 90);
    EXPECT_EQ(s.down_shadow_shift, (Vector2I{2, 3}));
    EXPECT_EQ(s.up_shadow_shift, (Vector2I{6, 8}));
    // One attribute, '50;60', fills both the minimum and the maximum.
    EXPECT_FLOAT_EQ(s.leak_spot_speed_min, 50);
    EXPECT_FLOAT_EQ(s.leak_spot_speed_max, 60);
    EXPECT_FLOAT_EQ(s.shift_mover_params.speed_max_abs, 100);
    EXPECT_EQ(s.detach_radius, 12);
    // The entry gives three numbers, and the alpha comes out as 255.
    EXPECT_EQ(s.connected_with_begin_and_end_color, (fw::Color{255, 230, 120, 255}));
    ASSERT_EQ(s.elements_creation_zones.zones().size(), 1u);
    // A failed check in the game code is logged with a line holding "EXPECT: " and the condition,
    // so the absence of the word means that none failed.
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();

    // A colour of two numbers and a shift of one; a count that is no number.
    reader.load_from_text("<root><pm attach_radius='far'><element not_attached_color='255;128' "
                          "down_shadow_shift='7'/></pm></root>");
    // The same object is loaded again, so the new entry has to replace what the first one left:
    // the attach radius goes from 15 to 0, and the zone read before is gone, as the logged check
    // on the empty list shows.
    s.load(reader, "pm");
    EXPECT_EQ(s.not_attached_color, (fw::Color{255, 128, 0, 255}));
    EXPECT_EQ(s.down_shadow_shift, (Vector2I{7, 0}));
    EXPECT_EQ(s.attach_radius, 0u);
    EXPECT_NE(log.text().find("Cannot convert value to UInt"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Not exists value for: pm/element/shift_mover_params/@accel_abs"), std::string::npos);
    EXPECT_NE(log.text().find("EXPECT: !elements_creation_zones.zones().empty()"), std::string::npos);
}

TEST(PipeMoveSettings, CreationZonesAreReadUpToTheFirstIncompleteNumber)
{
    struct Case {
        const char* zones;
        std::size_t expected;
    };
    // Numbering has to start at 0 and run on without a gap. In the first case zone 0 is absent, so
    // zone 1 is never reached. In the second, zone 1 lacks its dimensions, so reading stops with
    // one zone although zone 2 is complete.
    const Case cases[] = {
        {"<elements_creation_zone_1 position='0;0' dimensions='5;5'/>", 0},
        {"<elements_creation_zone_0 position='0;0' dimensions='5;5'/><elements_creation_zone_1 position='9;9'/>"
         "<elements_creation_zone_2 position='0;0' dimensions='5;5'/>",
         1},
        {"<elements_creation_zone_0 position='0;0' dimensions='5;5'/>"
         "<elements_creation_zone_1 position='10;0' dimensions='5;5'/>",
         2},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        korvo::engine::XmlReader reader;
        reader.load_from_text(std::string("<root><pm>") + c.zones + "</pm></root>");
        pm::PipeMoveSettings s;
        s.load(reader, "pm");
        EXPECT_EQ(s.elements_creation_zones.zones().size(), c.expected) << c.zones;
        // Compares two truths: the complaint about empty zones must appear when no zone is
        // expected, and must not appear otherwise.
        EXPECT_EQ(log.text().find("zones().empty()") != std::string::npos, c.expected == 0) << c.zones;
    }
}

TEST(PipeMoveZones, BoxesAndACompoundOfThem)
{
    // The arguments are left, top, right and bottom, which makes the box 30 wide and 40 high. The
    // area is 30 * 40 = 1200, and the radius is half the diagonal: sqrt(900 + 1600) / 2 = 25.
    const minigames::ZoneBox box(10, 20, 40, 60);
    EXPECT_TRUE(box.contains(10, 20));
    EXPECT_FALSE(box.contains(40, 30)) << "the right edge is outside";
    EXPECT_FLOAT_EQ(box.area(), 1200);
    EXPECT_FLOAT_EQ(box.radius(), 25);
    EXPECT_EQ(box.center(), (korvo::math::Point2F{25, 40}));

    minigames::ZoneCompound compound;
    compound.add_zone(std::make_shared<minigames::ZoneBox>(0, 0, 10, 10));
    compound.add_zone(std::make_shared<minigames::ZoneBox>(20, 0, 30, 10));
    EXPECT_FLOAT_EQ(compound.area(), 200);
    // Halfway between the box centres (5; 5) and (25; 5). The point lies in the gap, so the
    // compound does not contain its own centre.
    EXPECT_EQ(compound.center(), (korvo::math::Point2F{15, 5}));
    // From the common centre to a box centre is 10, and half the diagonal of a box of 10 by 10 is
    // sqrt(50), so the circle reaches the far corners of the boxes, about 17.07 in all.
    EXPECT_FLOAT_EQ(compound.radius(), 10 + std::sqrt(50.f));
    EXPECT_TRUE(compound.contains(25, 5));
    EXPECT_FALSE(compound.contains(15, 5));
    // An empty compound must answer without a zone to draw from.
    EXPECT_EQ(minigames::ZoneCompound().random_zone(), nullptr);
    EXPECT_EQ(minigames::ZoneCompound().random_point(), (korvo::math::Point2F{0, 0})) << "no zone: the centre";
}

TEST(PipeMoveZones, AZoneIsChosenByItsShareOfTheArea)
{
    // A fixed sequence makes the measured share the same in every run.
    korvo::test::RandomStateGuard seeded(7);
    minigames::ZoneCompound compound;
    // The areas are 1 and 3, so the small zone's share is 1 / (1 + 3) = 0.25.
    auto small = std::make_shared<minigames::ZoneBox>(0, 0, 1, 1);
    auto large = std::make_shared<minigames::ZoneBox>(5, 0, 8, 1);
    compound.add_zone(small);
    compound.add_zone(large);
    int small_chosen = 0, large_chosen = 0;
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const auto zone = compound.random_zone();
        small_chosen += zone == small;
        large_chosen += zone == large;
        const auto point = compound.random_point();
        // contains() leaves out the right and bottom edges, so a point drawn exactly on one of
        // them is let through by its coordinate.
        ASSERT_TRUE(compound.contains(point.x, point.y) || point.x == 1 || point.x == 8 || point.y == 1);
    }
    EXPECT_EQ(small_chosen + large_chosen, draws);
    // The spread to expect from 20000 draws is sqrt(0.25 * 0.75 / 20000), about 0.003, so 0.02
    // leaves ample room while still telling an even choice of 0.5 apart.
    EXPECT_NEAR(double(small_chosen) / draws, 0.25, 0.02);
}

TEST(PipeMoveJoints, EachPieceOfARowHasItsJointsOnTheSidesTowardItsNeighbours)
{
    korvo::test::LogCapture log;
    // Here only for the pictures it serves: create() is not called, and the pieces are computed
    // straight from the settings.
    PipeRow row;
    pm::PipeMoveSettings settings;
    korvo::engine::XmlReader reader;
    reader.load_from_text(entry_text({}));
    auto s = std::make_shared<pm::PipeMoveSettings>();
    s->load(reader, "pm");
    pm::PipeMovePrecomputeData data;
    data.compute(s);
    ASSERT_EQ(data.pieces.size(), 3u);
    ASSERT_TRUE(data.background);
    const auto& first = data.pieces[0].joints;
    ASSERT_EQ(first.size(), 1u);
    // Joint points are counted from the piece's own corner, and both ends belong to the joint:
    // rows 3 to 6 are the four rows of the band. The normal points out of the piece, toward the
    // neighbour.
    EXPECT_EQ(first[0].p0, (Point2I{19, 3}));
    EXPECT_EQ(first[0].p1, (Point2I{19, 6}));
    EXPECT_EQ(first[0].normal, (Vector2I{1, 0}));
    EXPECT_EQ(first[0].colour, fw::Color::from_argb(joint_colour(0)));
    const auto& middle = data.pieces[1].joints;
    ASSERT_EQ(middle.size(), 2u);
    // Column 20 of the whole picture, less the middle piece's left edge at 20. Its right joint at
    // 19 is column 39 of the picture.
    EXPECT_EQ(middle[0].p0, (Point2I{0, 3}));
    EXPECT_EQ(middle[0].normal, (Vector2I{-1, 0}));
    EXPECT_EQ(middle[1].p0, (Point2I{19, 3}));
    EXPECT_EQ(middle[1].colour, fw::Color::from_argb(joint_colour(1)));
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
}

TEST(PipeMoveJoints, FaultyMarkingsAreLoggedAndWhatCanBeToldIsStillRecorded)
{
    // Two pieces 10 x 10 side by side (the left one at x 0 to 9); each case paints the
    // marking in one colour.
    struct Case {
        // The logged field is a part of the message that must appear; a null there means that no
        // failed check may be logged at all. The left_joints field counts only joints facing
        // right, toward the neighbour.
        const char* name;
        std::vector<Point2I> marked;
        const char* logged;
        std::size_t left_joints;
        int piece_left = 0; // the left piece's first column: 9 makes it one pixel wide
    };
    // Both end rows are included: 2 to 6 gives five points.
    auto column = [](int x, int y0, int y1) {
        std::vector<Point2I> points;
        for (int y = y0; y <= y1; ++y)
            points.push_back({x, y});
        return points;
    };
    // Column 9 is the last of the left piece and column 10 the first of the right one, so the band
    // has a line on each side of the boundary.
    auto both = [&](int y0, int y1) {
        auto points = column(9, y0, y1);
        for (const Point2I& p : column(10, y0, y1))
            points.push_back(p);
        return points;
    };
    // As wide as it is high and wholly inside the left piece, so its shape does not tell which way
    // a joint would run, and none is recorded.
    auto two_by_two = column(3, 3, 4);
    for (const Point2I& p : column(4, 3, 4))
        two_by_two.push_back(p);
    auto partial = both(2, 6);
    // The neighbour's line now has six points against five on the left piece. This is logged, but
    // the left piece keeps its joint.
    partial.push_back({10, 7});
    const Case cases[] = {
        {"a whole band", both(2, 6), nullptr, 1},
        {"a line one pixel wide on the piece", column(9, 2, 6), "connection_box_total.lx() == 1", 1},
        {"a square on one piece", two_by_two, "Неправильная разметка стыка", 0},
        {"a band longer on the neighbour", partial, "Не по всей длине точки вертикального стыка", 1},
        {"a line in the middle of the piece", column(4, 2, 6), "у обоих линий есть точки относящиеся к детали", 1},
        {"a line on a piece one pixel wide", column(9, 2, 6), "невозможно определить направление стыка", 0, 9},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        auto cut = filled(20, 10, white);
        // With piece_left at 9 only column 9 is painted, and columns 0 to 8 stay white, belonging
        // to no piece. Such a piece has its left and right edges in the same column, so the line
        // could face either way.
        fill_rect(*cut, c.piece_left, 0, 10 - c.piece_left, 10, 0xFF00FF00u);
        fill_rect(*cut, 10, 0, 10, 10, 0xFF0000FFu);
        auto mark = filled(20, 10, white);
        for (const Point2I& p : c.marked)
            mark->SetPixel(p.x, p.y, 0xFFAA5500u);
        // The piece's picture is cut to its own size, so the finder also needs its place in the
        // mask to match the two.
        auto piece = filled(10 - c.piece_left, 10, pipe_pixel);
        const pm::FinderElementConnections finder(piece, {c.piece_left, 0}, cut, 0xFF00FF00u, mark);
        std::size_t recorded = 0;
        for (const auto& joint : finder.joints())
            recorded += joint.normal == Vector2I{1, 0};
        EXPECT_EQ(recorded, c.left_joints) << c.name;
        if (c.logged)
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.name << "\n" << log.text();
        else
            EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << c.name << "\n" << log.text();
    }
}

TEST(PipeMoveJoints, WhiteIsNoPieceAndMissingPicturesMakeNone)
{
    korvo::test::LogCapture log;
    PipeRow row;
    // Two white columns in the middle cell: their pipe pixels belong to no piece, and the
    // part between them touches no joint.
    fill_rect(*row.served.served<fw::MemoryImage>("pm/cut"), 23, 0, 2, cell_h, white);
    // With columns 23, 24, 33 and 34 white, the middle cell, x 20 to 39, is left as 20 to 22, 25
    // to 32 and 35 to 39. These share one colour but do not touch, so they count as three pieces,
    // five with the two ends.
    fill_rect(*row.served.served<fw::MemoryImage>("pm/cut"), 33, 0, 2, cell_h, white);
    korvo::engine::XmlReader reader;
    reader.load_from_text(entry_text({}));
    auto s = std::make_shared<pm::PipeMoveSettings>();
    s->load(reader, "pm");
    pm::PipeMovePrecomputeData data;
    data.compute(s);
    // The middle cell falls in three pieces; the one between the columns has no joint.
    ASSERT_EQ(data.pieces.size(), 5u);
    for (const auto& piece : data.pieces)
        EXPECT_FALSE(piece.piece.red == 255 && piece.piece.green == 255 && piece.piece.blue == 255);
    EXPECT_TRUE(data.pieces[2].joints.empty());
    EXPECT_NE(log.text().find("(позиция: (25; 0), размер: (8; 10)) не найдены стыки"), std::string::npos) << log.text();

    // The same data is computed again, so the five pieces of the first run must be cleared even
    // though this run cannot go through.
    row.served.remove("pm/mark");
    data.compute(s);
    EXPECT_TRUE(data.pieces.empty());
    EXPECT_NE(log.text().find("EXPECT: pipe && cutting_mask && marking_mask"), std::string::npos);
}

TEST(PipeMove, TheEndsStayWhereTheyWereCutAndTheRestLieInTheZone)
{
    korvo::test::RandomStateGuard seeded(3);
    korvo::test::LogCapture log;
    PipeRow row({4});
    row.create();
    ASSERT_EQ(row.game.elements().size(), 4u);
    EXPECT_EQ(row.game.element_begin().get(), &row.piece(0));
    EXPECT_EQ(row.game.element_end().get(), &row.piece(3));
    for (int i : {0, 3}) {
        EXPECT_EQ(row.piece(i).position(), row.cut_position(i));
        EXPECT_EQ(row.piece(i).z(), 0);
        EXPECT_TRUE(row.piece(i).fixed());
        // The piece's place plus down_shadow_shift: for piece 3 that is 60 + 2 and 0 + 3.
        EXPECT_EQ(row.piece(i).shadow_position(), (korvo::math::Point2F{float(i * cell_w + 2), 3}));
    }
    for (int i : {1, 2}) {
        // The whole piece has to fit in the zone, not just its corner, so x may reach 280 and y
        // 290.
        const Point2I at = row.piece(i).position();
        EXPECT_TRUE(at.x >= 200 && at.x + cell_w <= 300 && at.y >= 200 && at.y + cell_h <= 300) << at.x << ";" << at.y;
        // Each loose piece gets a z of its own above the ends, which lie at 0: here 2 and 3.
        EXPECT_EQ(row.piece(i).z(), i + 1);
        EXPECT_EQ(row.piece(i).color(), (fw::Color{255, 255, 255, 255}));
    }
    EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
}

TEST(PipeMove, WithoutZonesTheLoosePiecesStayWhereTheyWereCut)
{
    korvo::test::LogCapture log;
    // Three cells, no extra attributes and no zones. The missing zones are logged, yet the game is
    // still created.
    PipeRow row({3, "", ""});
    row.create();
    ASSERT_EQ(row.game.elements().size(), 3u);
    EXPECT_EQ(row.piece(1).position(), row.cut_position(1));
    EXPECT_NE(log.text().find("EXPECT: !settings->elements_creation_zones.zones().empty()"), std::string::npos);
}

TEST(PipeMove, APieceCarriedNearItsPlaceSlidesInIsWeldedAndTheTestThenWins)
{
    korvo::test::LogCapture log;
    PipeRow row;
    row.create();
    Element& middle = row.piece(1);
    EXPECT_EQ(row.game.tutor_text_path("TutorLesson_Help"), "menu/tutor/TutorLesson_Help") << "a piece is loose";
    // Within the attach radius but not on the place: the piece slides the rest itself.
    row.carry(middle, row.cut_position(1) + Point2I{8, 6});
    // The piece was let go (8; 6) off its place, a distance of 10, which is under the attach
    // radius of 15. The position expected is the exact place, so the slide has to cover the rest.
    EXPECT_EQ(middle.image_state(), Element::image_state_attached);
    EXPECT_TRUE(middle.attached());
    EXPECT_EQ(middle.position(), row.cut_position(1));
    // Welding takes it from its loose z of 2 down to the level of the ends.
    EXPECT_EQ(middle.z(), 0);
    EXPECT_TRUE(linked_everywhere(row.piece(0)) && linked_everywhere(middle) && linked_everywhere(row.piece(2)));
    EXPECT_GE(row.packets_20, 1);
    // 0.8 s, enough for the colour change of 0.5 s to finish; before that the colour may still be
    // on its way.
    row.step(40);
    EXPECT_EQ(middle.color(), row.settings->connected_with_begin_and_end_color);
    EXPECT_EQ(row.game.tutor_text_path("TutorLesson_Help"), "menu/tutor/TutorLesson_PipeTest") << "the chain is closed";

    // No frame is run after this call, so the result must be ready when it returns.
    row.game.set_test_checked(true);
    EXPECT_TRUE(row.game.complete());
    EXPECT_TRUE(row.game.leaks().empty());
}

TEST(PipeMove, AHeldPieceStaysInPlaceUnweldedUntilPulledBeyondTheDetachRadius)
{
    PipeRow row;
    row.create();
    Element& middle = row.piece(1);
    const Point2I grip{5, 5};
    row.point_at(middle.position() + grip);
    row.game.select_press();
    // Four pixels beside the place, near enough for the piece to be drawn in while the button is
    // still down.
    row.point_at(row.cut_position(1) + grip + Point2I{4, 0});
    row.step(2);
    EXPECT_EQ(middle.image_state(), Element::image_state_attaching);
    row.settle();
    EXPECT_EQ(middle.image_state(), Element::image_state_attached);
    EXPECT_FALSE(middle.attached()) << "not welded while held";
    EXPECT_FALSE(middle.has_attaching_effects());
    // The cursor is now 11 pixels from where it stood while the piece slid in, one short of the
    // detach_radius of 12. The next move makes it 12, and the piece lets go.
    row.point_at(row.cursor + Point2I{11, 0});
    row.step();
    EXPECT_EQ(middle.image_state(), Element::image_state_attached) << "still within the radius";
    row.point_at(row.cursor + Point2I{1, 0});
    row.step();
    EXPECT_EQ(middle.image_state(), Element::image_state_detaching);
    row.game.select_release();
    row.settle();
    EXPECT_EQ(middle.image_state(), Element::image_state_not_attached);
    EXPECT_FALSE(row.piece(0).sides()[pm::side_right].joints[0].linked());
}

TEST(PipeMove, ATestWithOpenJointsLeaksAtEachAndIsNotWon)
{
    korvo::test::LogCapture log;
    PipeRow row({4});
    row.create();
    row.carry(row.piece(1), row.cut_position(1));
    row.game.set_test_mode(true);
    EXPECT_FALSE(row.game.complete());
    ASSERT_EQ(row.game.leaks().size(), 1u) << "the middle piece's right joint";
    // In the coordinates of the whole picture: the piece's left edge at 20 plus its joint's column
    // 19. The loose piece 2 and the end piece have open joints too, but no leak comes from them.
    EXPECT_EQ(row.game.leaks()[0]->p0(), (Point2I{39, 3}));
    EXPECT_EQ(row.game.leaks()[0]->direction(), (Vector2I{1, 0}));
    // Presses go nowhere while the water runs.
    row.point_at(row.piece(2).position() + Point2I{5, 5});
    row.game.select_press();
    EXPECT_FALSE(row.piece(2).is_catched());
    row.game.select_release();

    // Switching the test on while it already runs logs the failed check and adds the leaks once
    // more, 1 + 1 = 2. Switching it off clears them all.
    row.game.set_test_mode(true);
    EXPECT_NE(log.text().find("EXPECT: m->leaks.empty()"), std::string::npos);
    EXPECT_EQ(row.game.leaks().size(), 2u);
    row.game.set_test_mode(false);
    EXPECT_TRUE(row.game.leaks().empty());
    EXPECT_FALSE(row.game.complete());
}

TEST(PipeMove, PullingOffTheLinkToTheBeginningDropsTheBranchBehindIt)
{
    // Cell 3 is left loose, so piece 2 is joined to the beginning only through piece 1 and has no
    // way to the end.
    PipeRow row({5});
    row.create();
    row.carry(row.piece(1), row.cut_position(1));
    row.carry(row.piece(2), row.cut_position(2));
    ASSERT_TRUE(row.piece(2).attached());
    row.step(40);
    EXPECT_EQ(row.piece(2).color(), row.settings->connected_with_begin_color);
    // Pulls the first loose piece off the pipe.
    row.point_at(row.piece(1).position() + Point2I{5, 5});
    row.game.select_press();
    // 40 pixels down is beyond both the detach radius of 12 and the attach radius of 15, so the
    // piece comes off and is not drawn back in when released.
    row.point_at(row.cursor + Point2I{0, 40});
    row.step();
    row.game.select_release();
    row.settle();
    EXPECT_EQ(row.piece(1).image_state(), Element::image_state_not_attached);
    EXPECT_EQ(row.piece(2).image_state(), Element::image_state_not_attached) << "reaching neither end, it fell";
    EXPECT_FALSE(row.piece(2).attached());
    EXPECT_TRUE(row.piece(0).attached()) << "the beginning stays";
}

TEST(PipeMove, APieceLyingAtItsPlaceIsWeldedWhenANeighbourIs)
{
    PipeRow row({4});
    row.create();
    // Put there directly, without a press or a release, so nothing has welded it yet. Welding
    // piece 1 must then carry on through piece 2 to the end, which closes the chain.
    row.piece(2).set_position({float(row.cut_position(2).x), 0});
    row.carry(row.piece(1), row.cut_position(1));
    EXPECT_TRUE(row.piece(2).attached()) << "welded without being touched";
    row.game.set_test_mode(true);
    EXPECT_TRUE(row.game.complete());
}

TEST(PipeMove, TheTopPieceUnderTheCursorIsTakenAndTheEndsAreNever)
{
    PipeRow row({4});
    row.create();
    row.piece(1).set_position({200, 200});
    row.piece(2).set_position({205, 200});
    // The pieces cover x 200 to 219 and 205 to 224, so the point (210; 205) lies on both. Piece 2
    // would otherwise win by its higher z; making the two equal leaves the order in the list to
    // decide.
    row.piece(2).set_z(row.piece(1).z());
    row.point_at({210, 205});
    EXPECT_EQ(row.game.element_under_cursor().get(), &row.piece(1)) << "equal z: the earlier one";
    // A frame is run before the cursor's name is asked for, so that the game has taken in the new
    // point.
    row.step();
    EXPECT_EQ(row.game.cursor_id(), "hand");

    row.point_at(row.cut_position(0) + Point2I{5, 5});
    row.step();
    EXPECT_NE(row.game.cursor_id(), "hand");
    row.game.select_press();
    EXPECT_FALSE(row.piece(0).is_catched());
    row.game.select_release();
}

TEST(PipeMove, ADraggedPieceStopsAtTheScreensEdgeButStillMovesAlongIt)
{
    PipeRow row;
    row.create();
    Element& middle = row.piece(1);
    middle.set_position({990, 300});
    row.point_at({995, 305});
    row.game.select_press();
    // The piece is held 5 pixels from its left edge, so this would put its left edge at 1025, off
    // the screen.
    row.point_at({1030, 305});
    row.step();
    // Further right and 40 down at once: the sideways part is blocked, but the downward part must
    // not be lost with it.
    row.point_at({1060, 345});
    row.step();
    // Lifted, the piece reaches 1.1 pixels past each side: its right edge stops at 1024.
    EXPECT_NEAR(middle.exact_position().x, 1003, 0.01);
    // The cursor's 345 less the 5 at which the piece is held.
    EXPECT_FLOAT_EQ(middle.exact_position().y, 340) << "the move along the edge is whole";
    row.game.select_release();
}

TEST(PipeLeak, DropsAreSprayedAtTheirRateAndGoInTheUpdateTheirLifeRunsOut)
{
    struct Case {
        const char* leak;
        float dt;
        std::vector<std::size_t> drops_after_each_frame;
    };
    // The part of a drop left over from a frame is carried to the next. At 10 per second, frames
    // of 0.05 s add half a drop each, so the counts are 0, 1, 1, 2, 2, 3; frames of 0.25 s add
    // 2.5, giving 2, 5, 7, 10. The life of 100 s keeps any drop from going within these cases.
    const Case cases[] = {
        {"leak_spots_per_sec='10' leak_spot_play_time='100'", 0.05f, {0, 1, 1, 2, 2, 3}},
        {"leak_spots_per_sec='10' leak_spot_play_time='100'", 0.25f, {2, 5, 7, 10}},
        // Each drop lives two frames: the one sprayed a frame ago goes as the next comes.
        {"leak_spots_per_sec='4' leak_spot_play_time='0.5'", 0.25f, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // The zones are taken from a fresh Row, so only the leak attributes differ from the
        // default.
        PipeRow row({3, "", Row{}.zones, c.leak});
        row.create();
        // Built by hand rather than by the water test, with both ends at one point and spraying to
        // the right. Only this leak is updated below; the game itself is not stepped.
        pm::PipeLeak leak({10, 2}, {10, 2}, {1, 0}, row.game);
        std::vector<std::size_t> drops;
        for (std::size_t i = 0; i < c.drops_after_each_frame.size(); ++i) {
            leak.update(c.dt);
            drops.push_back(leak.drops().size());
        }
        EXPECT_EQ(drops, c.drops_after_each_frame) << c.leak << " every " << c.dt << " s";
        // The drops fly straight along the direction (1; 0), so their y stays that of the point
        // they came from.
        for (const auto& drop : leak.drops())
            EXPECT_FLOAT_EQ(drop.spot->position().y, 2) << "a joint of length 0 sprays from its one point";
    }
}
