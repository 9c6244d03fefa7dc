// The jigsaw puzzle: the settings an entry gives, what missing media leave, where the
// pieces are scattered, which piece a press takes, when a released piece attaches, its
// flight into place, the cursor it asks for, how the pieces are drawn, and the win.
#include "game/minigames/frame/creation_zones.h"
#include "game/minigames/puzzle/piece.h"
#include "game/minigames/puzzle/puzzle.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pz = korvo::puzzle;
namespace minigames = korvo::game::minigames;
using korvo::math::Vector2I;

namespace {

constexpr int cell = 10; // the side of one square of the test masks
constexpr float frame = 0.05f;
const Vector2I board_corner{80, 60};

// The test masks' letters: a flat colour each; 'k' is opaque black (a fixed piece), 't'
// transparent black.
std::uint32_t colour_of(char letter)
{
    static const std::map<char, std::uint32_t> colours = {
        {'r', 0xFFFF0000u}, {'g', 0xFF00FF00u}, {'b', 0xFF0000FFu}, {'y', 0xFFFFFF00u}, {'c', 0xFF00FFFFu},
        {'m', 0xFFFF00FFu}, {'w', 0xFFFFFFFFu}, {'o', 0xFFFF8000u}, {'k', 0xFF000000u}, {'t', 0x00000000u}};
    return colours.at(letter);
}

unsigned red_of(std::uint32_t p) { return (p >> 16) & 255u; }
unsigned blue_of(std::uint32_t p) { return p & 255u; }

// Rows of letters, each a square of cell pixels.
std::shared_ptr<fw::MemoryImage> painted(const std::vector<std::string>& rows)
{
    auto image = std::make_shared<fw::MemoryImage>(int(rows[0].size()) * cell, int(rows.size()) * cell);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x)
            image->SetPixel(x, y, colour_of(rows[std::size_t(y / cell)][std::size_t(x / cell)]));
    image->BitsChanged();
    return image;
}

// The picture of a mask: its colours made opaque, the black ones grey, so that every
// drawn piece can be told apart from the board and the shadows.
std::shared_ptr<fw::MemoryImage> picture_of(const std::vector<std::string>& rows)
{
    auto image = painted(rows);
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            const std::uint32_t p = image->GetPixel(x, y);
            image->SetPixel(x, y, (p & 0xFFFFFFu) == 0 ? 0xFF808080u : (p | 0xFF000000u));
        }
    image->BitsChanged();
    return image;
}

// Eight movable pieces of one square each.
const std::vector<std::string> eight_squares = {"rgby", "cmwo"};
constexpr std::uint32_t board_colour = 0xFF000040u;

struct Entry {
    std::string screen_size = "200;150";
    std::string image_pos = "80;60";
    std::string shift = "3;4";
    std::string alpha = "128";
    std::string distance = "5";
    std::string initial_speed = "1";
    std::string acceleration = "2";
};

std::string entry_xml(const Entry& e)
{
    return "<root><pz image_fname='pz/picture' mask_fname='pz/mask' back_fname='pz/board' screen_size='" +
           e.screen_size + "' image_pos='" + e.image_pos + "'><piece><shadow shift='" + e.shift + "' alpha='" +
           e.alpha + "'/><attach distance='" + e.distance + "' initial_speed='" + e.initial_speed +
           "' acceleration='" + e.acceleration + "'/></piece></pz></root>";
}

std::shared_ptr<pz::PuzzleSettings> settings_of(const Entry& entry)
{
    korvo::engine::XmlReader reader;
    reader.load_from_text(entry_xml(entry));
    auto settings = std::make_shared<pz::PuzzleSettings>();
    settings->load(reader, "pz");
    return settings;
}

// A developer switch of the configuration for one test, back as it was afterwards.
class ConfigSwitch {
public:
    ConfigSwitch(std::string key, bool on) : m_key(std::move(key)), m_was(korvo::engine::app_config().get_bool(m_key, false))
    {
        korvo::engine::app_config().set_bool(m_key, on);
        korvo::engine::app_config().sync_values();
    }
    ~ConfigSwitch()
    {
        korvo::engine::app_config().set_bool(m_key, m_was);
        korvo::engine::app_config().sync_values();
    }
    ConfigSwitch(const ConfigSwitch&) = delete;
    ConfigSwitch& operator=(const ConfigSwitch&) = delete;

private:
    std::string m_key;
    bool m_was;
};

class PuzzleGame : public korvo::test::ButtonScreen {
protected:
    PuzzleGame() { serve(eight_squares); }

    void serve(const std::vector<std::string>& mask_rows)
    {
        const auto mask = painted(mask_rows);
        images.serve("pz/mask", mask);
        images.serve("pz/picture", picture_of(mask_rows));
        images.add("pz/board", mask->GetWidth(), mask->GetHeight(), board_colour);
    }
    void start(const Entry& entry = {},
               const std::shared_ptr<minigames::MiniGamePrecomputeDataBase>& precompute = nullptr)
    {
        settings = settings_of(entry);
        settings->set_host_hooks([this] { return cursor; }, [] {}, [this] { ++attached_notices; });
        game.create(settings, precompute);
    }
    pz::Piece& piece(std::size_t i) { return *game.pieces().at(i); }
    // The pieces in a row along the bottom, none over another.
    void spread()
    {
        for (std::size_t i = 0; i < game.pieces().size(); ++i)
            piece(i).set_position({2 + int(i) * (cell + 2), 135});
    }
    // Presses on the piece's corner pixel plus the offset and carries it so that its
    // corner ends at the point.
    void drag(pz::Piece& p, const Vector2I& corner)
    {
        cursor = {p.position().x + 1, p.position().y + 1};
        game.select_press();
        game.update(frame);
        cursor = {corner.x + 1, corner.y + 1};
        game.update(frame);
        game.select_release();
    }
    void settle()
    {
        for (int frames = 0; frames < 200 && !game.complete(); ++frames)
            game.update(frame);
    }

    korvo::test::MiniGameImages images;
    std::shared_ptr<pz::PuzzleSettings> settings;
    pz::Puzzle game;
    Vector2I cursor{0, 0};
    int attached_notices = 0;
};

} // namespace

TEST(PuzzleSettings, TheEntryAndItsMalformedValues)
{
    korvo::test::LogCapture log;
    const auto read = settings_of({"1024;768", "12.9;-3.7", "6;-2", "90", "25", "0.5", "3"});
    EXPECT_EQ(read->image_fname, "pz/picture");
    EXPECT_EQ(read->mask_fname, "pz/mask");
    EXPECT_EQ(read->back_fname, "pz/board");
    EXPECT_EQ(read->screen_size, (Vector2I{1024, 768}));
    EXPECT_EQ(read->image_pos, (Vector2I{12, -3})); // truncated toward zero
    EXPECT_EQ(read->piece_shadow_shift, (Vector2I{6, -2}));
    EXPECT_EQ(read->piece_shadow_alpha, 90);
    EXPECT_EQ(read->piece_attach_distance, 25);
    EXPECT_FLOAT_EQ(read->piece_attach_initial_speed, 0.5f);
    EXPECT_FLOAT_EQ(read->piece_attach_acceleration, 3);
    EXPECT_EQ(log.text().find("pz/"), std::string::npos) << log.text();

    // A malformed value is logged with its key, and its default stands; the others read on.
    struct Case {
        const char* what;
        Entry entry;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"an alpha with a fraction", {.alpha = "1.5"}, "Cannot convert value to UInt (pz/piece/shadow/@alpha"},
        {"a distance in words", {.distance = "near"}, "Cannot convert value to UInt (pz/piece/attach/@distance"},
        {"a speed with a unit", {.initial_speed = "2px"}, "Cannot convert value to float (pz/piece/attach/@initial"},
        {"an empty acceleration", {.acceleration = ""}, "Cannot convert value to float (pz/piece/attach/@accel"},
        {"a pair without its separator", {.image_pos = "80"}, "incorrect string for Vector2F: 80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture case_log;
        const auto bad = settings_of(c.entry);
        EXPECT_NE(case_log.text().find(c.logged), std::string::npos) << case_log.text();
        const Entry good;
        EXPECT_EQ(bad->piece_shadow_alpha, c.entry.alpha == good.alpha ? 128 : 0);
        EXPECT_EQ(bad->piece_attach_distance, c.entry.distance == good.distance ? 5 : 0);
        EXPECT_FLOAT_EQ(bad->piece_attach_initial_speed, c.entry.initial_speed == good.initial_speed ? 1.f : 0.f);
        EXPECT_FLOAT_EQ(bad->piece_attach_acceleration, c.entry.acceleration == good.acceleration ? 2.f : 0.f);
        EXPECT_EQ(bad->image_pos, (c.entry.image_pos == good.image_pos ? board_corner : Vector2I{80, 0}));
    }

    // An empty entry is a puzzle of nothing, and says nothing.
    korvo::test::LogCapture empty_log;
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><pz/></root>");
    pz::PuzzleSettings defaults;
    defaults.load(reader, "pz");
    EXPECT_EQ(defaults.screen_size, (Vector2I{0, 0}));
    EXPECT_EQ(defaults.piece_attach_distance, 0);
    EXPECT_TRUE(defaults.back_fname.empty());
    EXPECT_TRUE(empty_log.text().empty()) << empty_log.text();
}

TEST(PuzzleZones, ACompoundDrawsItsMembersByArea)
{
    minigames::ZoneCompound bands;
    EXPECT_EQ(bands.random_zone(), nullptr);
    const auto wide = std::make_shared<minigames::ZoneBox>(0.f, 0.f, 300.f, 10.f);   // 3000
    const auto empty = std::make_shared<minigames::ZoneBox>(0.f, 10.f, 300.f, 10.f); // 0
    const auto small = std::make_shared<minigames::ZoneBox>(0.f, 40.f, 100.f, 50.f); // 1000
    bands.add_zone(wide);
    bands.add_zone(empty);
    bands.add_zone(small);
    EXPECT_FLOAT_EQ(bands.area(), 4000);
    EXPECT_FLOAT_EQ(bands.center().x, 350.f / 3);
    EXPECT_FLOAT_EQ(bands.center().y, 20); // the mean of 5, 10 and 45
    EXPECT_TRUE(bands.contains(299, 9));
    EXPECT_FALSE(bands.contains(300, 9)); // right and bottom edges lie outside
    EXPECT_FALSE(bands.contains(150, 20));

    korvo::test::RandomStateGuard seeded(7);
    std::map<const minigames::Zone*, int> drawn;
    for (int i = 0; i < 4000; ++i)
        ++drawn[bands.random_zone().get()];
    EXPECT_EQ(drawn[empty.get()], 0);
    EXPECT_NEAR(drawn[wide.get()], 3000, 150);
    EXPECT_NEAR(drawn[small.get()], 1000, 150);
    // A drawn point may reach a box's far edges.
    auto on = [](const minigames::ZoneBox& box, const korvo::math::Point2F& p) {
        return box.left <= p.x && p.x <= box.right && box.top <= p.y && p.y <= box.bottom;
    };
    for (int i = 0; i < 100; ++i) {
        const auto p = bands.random_point();
        EXPECT_TRUE(on(*wide, p) || on(*small, p)) << p.x << ";" << p.y;
    }
}

TEST_F(PuzzleGame, PiecesLieAroundTheBoardUntilPlaced)
{
    // Over many starts every piece lies wholly in a band round the board, and each band
    // is used.
    std::map<std::string, int> bands_used;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        korvo::test::RandomStateGuard seeded(seed);
        start();
        ASSERT_EQ(game.pieces().size(), 8u);
        for (const auto& p : game.pieces()) {
            const Vector2I at = p->position();
            const int right = at.x + cell, bottom = at.y + cell;
            ASSERT_TRUE(at.x >= 0 && at.y >= 0 && right <= 200 && bottom <= 150) << at.x << ";" << at.y;
            const bool above = bottom <= 60, below = at.y >= 80, left = right <= 80, right_of = at.x >= 120;
            EXPECT_TRUE(above || below || left || right_of) << at.x << ";" << at.y;
            ++bands_used[above ? "above" : below ? "below" : left ? "left" : "right"];
            EXPECT_FALSE(p->attached());
        }
    }
    EXPECT_EQ(bands_used.size(), 4u);
    EXPECT_FALSE(game.complete());
    // Its place is the board's corner and its square in the picture; the cut goes by columns.
    EXPECT_EQ(piece(1).target(), (Vector2I{80, 70}));
    EXPECT_EQ(piece(2).target(), (Vector2I{90, 60}));

    struct Case {
        const char* what;
        Entry entry;
        std::vector<std::string> mask;
        Vector2I first_at; // -1: any in that axis
    };
    const std::vector<Case> cases = {
        {"a board over the whole screen leaves the pieces on its top edge",
         {.screen_size = "40;20", .image_pos = "0;0"},
         eight_squares,
         {-1, 0}},
        {"a band narrower than the piece puts it at the band's corner",
         {.screen_size = "50;20", .image_pos = "10;0"},
         {"rrrr", "rrrr"},
         {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.mask);
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            korvo::test::RandomStateGuard seeded(seed);
            start(c.entry);
            ASSERT_FALSE(game.pieces().empty());
            for (const auto& p : game.pieces()) {
                if (c.first_at.x >= 0)
                    EXPECT_EQ(p->position().x, c.first_at.x);
                else
                    EXPECT_LE(p->position().x, 40 - cell);
                EXPECT_EQ(p->position().y, c.first_at.y);
            }
        }
    }

    // The developer's switch starts every piece at its offset in the picture.
    serve(eight_squares);
    ConfigSwitch in_place("debug/@puzzle__pieces_set_orig_positions", true);
    start();
    for (const auto& p : game.pieces())
        EXPECT_EQ(p->position(), p->target_offset());
}

TEST_F(PuzzleGame, OpaqueBlackRegionsAreFixedInPlace)
{
    // Two black squares that do not touch are two fixed pieces; a transparent black one
    // is an ordinary piece.
    serve({"kgk", "ttt"});
    start();
    ASSERT_EQ(game.pieces().size(), 4u);
    const std::vector<bool> fixed = {true, false, false, true}; // k, t, g, k by columns
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(piece(i).attached(), fixed[i]);
        EXPECT_EQ(piece(i).placed(), fixed[i]);
        EXPECT_FLOAT_EQ(piece(i).progress(), fixed[i] ? 1.f : 0.f);
    }
    // A fixed piece cannot be taken, even where it is drawn.
    cursor = {piece(0).target().x + 2, piece(0).target().y + 2};
    piece(0).set_position(piece(0).target());
    game.select_press();
    game.update(frame);
    EXPECT_FALSE(piece(0).dragging());

    // A puzzle of fixed pieces alone is won at once.
    serve({"kk", "kk"});
    start();
    ASSERT_EQ(game.pieces().size(), 1u);
    EXPECT_TRUE(game.complete());
}

TEST_F(PuzzleGame, APressTakesTheTopmostLoosePieceWhereItIsOpaque)
{
    // Pieces 0 and 1 lie on one spot, piece 1 above; the press lands on their corner pixel.
    struct Case {
        const char* what;
        std::uint32_t top_alpha; // of piece 1's pixel under the press
        bool top_attached;
        bool press_beside;
        int taken; // -1: none
    };
    const std::vector<Case> cases = {
        {"the later piece lies above", 255, false, false, 1},
        {"a nearly transparent pixel lets the press through", pz::Piece::opaque_alpha_min - 1, false, false, 0},
        {"the least opaque pixel that takes it", pz::Piece::opaque_alpha_min, false, false, 1},
        {"an attached piece is passed over", 255, true, false, 0},
        {"beside the pieces", 255, false, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        spread();
        const Vector2I spot{5, 100};
        piece(0).set_position(spot);
        piece(1).set_position(spot);
        fw::MemoryImage& top = *piece(1).image();
        top.SetPixel(3, 3, (c.top_alpha << 24) | (top.GetPixel(3, 3) & 0xFFFFFFu));
        if (c.top_attached) {
            piece(1).set_position(piece(1).target());
            drag(piece(1), piece(1).target());
            ASSERT_TRUE(piece(1).attached());
            piece(1).set_position(spot);
        }
        cursor = c.press_beside ? Vector2I{spot.x + cell, spot.y + 3} : Vector2I{spot.x + 3, spot.y + 3};
        game.select_press();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(piece(std::size_t(i)).dragging(), c.taken == i) << i;
        game.select_release();
    }
}

TEST_F(PuzzleGame, AReleasedPieceAttachesWithinTheDistanceAndFliesIn)
{
    struct Case {
        const char* what;
        Vector2I from_target;
        bool attaches;
    };
    const std::vector<Case> cases = {
        {"exactly at the distance", {5, 0}, true}, {"one pixel beyond it", {0, -6}, false},
        {"on the diagonal within", {3, -4}, true}, {"on the diagonal beyond", {4, 4}, false},
        {"on its place", {0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        spread();
        attached_notices = 0;
        pz::Piece& p = piece(3);
        const Vector2I to = p.target();
        drag(p, {to.x + c.from_target.x, to.y + c.from_target.y});
        EXPECT_FALSE(p.dragging());
        EXPECT_EQ(p.attached(), c.attaches);
        EXPECT_EQ(attached_notices, c.attaches ? 1 : 0);
        EXPECT_FALSE(p.placed());
        // Attached, it is no longer taken; loose, it is.
        cursor = {p.position().x + 1, p.position().y + 1};
        game.select_press();
        EXPECT_EQ(p.dragging(), !c.attaches);
        game.select_release();
    }

    // The flight speeds up from the initial speed by the acceleration each second.
    start();
    spread();
    pz::Piece& p = piece(0);
    drag(p, p.target());
    ASSERT_TRUE(p.attached());
    EXPECT_FLOAT_EQ(p.progress(), 0);
    game.update(0.25f);
    EXPECT_FLOAT_EQ(p.speed(), 1.5f);
    EXPECT_FLOAT_EQ(p.progress(), 0.375f);
    game.update(0.25f);
    EXPECT_FLOAT_EQ(p.progress(), 0.875f);
    EXPECT_FALSE(p.placed());
    game.update(0.25f);
    EXPECT_FLOAT_EQ(p.progress(), 1);
    EXPECT_TRUE(p.placed());

    // Without speed and acceleration an attached piece never arrives.
    start({.initial_speed = "0", .acceleration = "0"});
    spread();
    for (const auto& each : game.pieces())
        drag(*each, each->target());
    for (int frames = 0; frames < 400; ++frames)
        game.update(frame);
    EXPECT_TRUE(piece(0).attached());
    EXPECT_FALSE(piece(0).placed());
    EXPECT_FALSE(game.complete());
}

TEST_F(PuzzleGame, TheCursorSaysWhatAPressOrAReleaseWouldDo)
{
    start();
    spread();
    piece(0).set_position({5, 100});
    piece(1).set_position({30, 100});
    struct Step {
        const char* what;
        Vector2I cursor;
        int press; // 1 press, -1 release, 0 neither
        const char* cursor_id;
    };
    const Vector2I near_place{piece(0).target().x + 4, piece(0).target().y + 1};
    const std::vector<Step> steps = {
        {"over a loose piece", {8, 103}, 0, "hand"},
        {"over nothing", {150, 20}, 0, ""},
        {"carrying it", {8, 103}, 1, "dragging"},
        {"carrying it over another loose piece", {33, 103}, 0, "dragging"},
        {"carrying it near its place", {near_place.x + 1, near_place.y + 1}, 0, "attach"},
        {"over the attached piece", {near_place.x + 1, near_place.y + 1}, -1, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        cursor = s.cursor;
        if (s.press > 0)
            game.select_press();
        if (s.press < 0)
            game.select_release();
        game.update(frame);
        EXPECT_EQ(game.cursor_id(), s.cursor_id);
    }
}

TEST_F(PuzzleGame, LoosePiecesAreDrawnAboveTheBoardAndTheShadowSlidesUnder)
{
    start({.distance = "60", .initial_speed = "2", .acceleration = "0"});
    fw::MemoryImage canvas(200, 150);
    auto draw = [&] {
        canvas.Fill(0xFFFFFFFFu);
        fw::Graphics graphics(&canvas);
        game.draw(graphics);
    };
    for (const auto& p : game.pieces())
        p->set_position({0, 0});
    // Piece 2 (green) goes to its place; piece 0 (red), earlier in the list, lies loose on it.
    pz::Piece& green = piece(2);
    const Vector2I to = green.target();
    green.set_position({to.x + 40, to.y});
    drag(green, {to.x + 40, to.y});
    ASSERT_TRUE(green.attached());
    game.update(0.25f); // half-way
    ASSERT_FLOAT_EQ(green.progress(), 0.5f);
    draw();
    EXPECT_EQ(canvas.GetPixel(to.x + 20, to.y + 1), colour_of('g'));
    EXPECT_EQ(canvas.GetPixel(to.x + 19, to.y + 1), board_colour);
    // The shadow is half-way in too, (3;4) shifted by half: it darkens the board below
    // the piece.
    const std::uint32_t shadowed = canvas.GetPixel(to.x + 25, to.y + cell + 1);
    EXPECT_EQ(red_of(shadowed), 0u);
    EXPECT_LT(blue_of(shadowed), blue_of(board_colour));
    EXPECT_EQ(canvas.GetPixel(to.x + 25, to.y + cell + 3), board_colour);

    game.update(1);
    ASSERT_TRUE(green.placed());
    piece(0).set_position(to);
    draw();
    EXPECT_EQ(canvas.GetPixel(to.x + 1, to.y + 1), colour_of('r'));
    // The loose piece's shadow lies at its full shift.
    EXPECT_EQ(canvas.GetPixel(to.x + cell + 1, to.y + 1), board_colour);
    const std::uint32_t loose_shadow = canvas.GetPixel(to.x + cell + 2, to.y + cell + 3);
    EXPECT_LT(blue_of(loose_shadow), blue_of(board_colour));
}

TEST_F(PuzzleGame, DraggingEveryPieceHomeWinsAndTheHostsPreparedDataIsUsed)
{
    const auto settings_for_host = settings_of({});
    auto prepared = std::make_shared<pz::PuzzlePrecomputeData>();
    prepared->compute(settings_for_host);
    ASSERT_EQ(prepared->pieces.size(), 8u);
    start({}, prepared);
    ASSERT_EQ(game.pieces().size(), 8u);
    EXPECT_EQ(piece(5).image(), prepared->pieces[5].image);
    EXPECT_EQ(game.back_image(), prepared->back_image);
    ASSERT_NE(piece(5).shadow(), nullptr);
    spread();

    for (std::size_t i = 0; i < game.pieces().size(); ++i) {
        pz::Piece& p = piece(i);
        drag(p, {p.target().x + 2, p.target().y - 2});
        EXPECT_TRUE(p.attached()) << i;
        EXPECT_EQ(game.complete(), false);
    }
    EXPECT_EQ(attached_notices, 8);
    settle();
    EXPECT_TRUE(game.complete());
}

TEST_F(PuzzleGame, MissingMediaOrSettingsGiveAPuzzleWithoutPieces)
{
    struct Case {
        const char* what;
        const char* missing;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"no board", "pz/board", "Could not load: pz/board"},
        {"no picture", "pz/picture", "image && cutting_mask"},
        {"no mask", "pz/mask", "image && cutting_mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve(eight_squares);
        images.remove(c.missing);
        korvo::test::LogCapture log;
        start();
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        EXPECT_TRUE(game.pieces().empty());
        cursor = {100, 70};
        game.select_press();
        game.update(frame);
        game.select_release();
        fw::MemoryImage canvas(200, 150);
        fw::Graphics graphics(&canvas);
        game.draw(graphics);
        EXPECT_TRUE(game.complete()); // nothing stands in the player's way
    }

    // A mask of another size cuts nothing.
    serve(eight_squares);
    images.serve("pz/mask", painted({"rg", "by"}));
    start();
    EXPECT_TRUE(game.pieces().empty());

    // Settings of another game, or none: logged, and a game with nothing to play.
    for (const auto& wrong :
         {std::make_shared<minigames::MiniGameSettingsBase>(), std::shared_ptr<minigames::MiniGameSettingsBase>()}) {
        korvo::test::LogCapture log;
        pz::Puzzle other;
        other.create(wrong, std::make_shared<minigames::MiniGamePrecomputeDataBase>());
        other.update(frame);
        other.select_press();
        other.select_release();
        EXPECT_NE(log.text().find("dynamic_pointer_cast<PuzzleSettings>(settings)"), std::string::npos);
        EXPECT_TRUE(other.pieces().empty());
        pz::PuzzlePrecomputeData data;
        data.compute(wrong);
        EXPECT_NE(log.text().find("EXPECT: settings"), std::string::npos) << log.text();
    }
}
