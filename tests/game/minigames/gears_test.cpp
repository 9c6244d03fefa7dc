// Gears: the entry's values, the column of loose gears, when two gears mesh, where a
// dropped gear may land, the win test, the turn passed on with the teeth ratio, what a
// broken entry gives, and the layout editor's axes and file.
#include "game/minigames/gears/gears.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gr = korvo::gears;
using korvo::math::Point2F;
using korvo::math::Vector2I;

namespace {

constexpr std::uint32_t opaque = 0xFF808080;
// The same digits as l0 and d in entry_text(), so the angles computed here agree with the radii
// that the settings derive.
constexpr float pi = 3.1415927f;

// Teeth as wide as their gaps, pi each, make a root radius of the teeth count (exactly,
// for counts that are powers of two); teeth 4 high. The big kind (0) has 16 teeth: root
// 16, tip 20; the small kind (1) 8: root 8, tip 12. Two big gears mesh from 36 to 40
// apart, a big and a small one from 28 to 32, two small ones from 20 to 24.
constexpr int big = 0, small = 1;

// The default board. Neighbouring axes are 38 apart, inside the 36 to 40 in which two big gears
// mesh, while start and finish are 76 apart and need a gear on axis 1 to link them.
struct Board {
    // Start (big) on axis 0, finish (big) on axis 2; axis 1 lies between them where a
    // big gear meshes with both.
    std::string points = "point0='100;300' point1='138;300' point2='176;300'";
    std::string ends = "<start point='0' gear='0' speed='1'/><finish point='2' gear='0'/>";
    // How many loose gears of each kind lie in the field; they become the num attributes of the
    // entry.
    int big_loose = 1, small_loose = 1;
    std::string extra; // more attributes of the entry
};

// Builds the entry as XML text. Several tests cut or replace exact pieces of it, such as "n='8'
// num='1'", and take the first match, so a change in spelling, spacing or attribute order here has
// to be carried into their tables.
std::string entry_text(const Board& board)
{
    return "<root><gears_0 gears_images_dir='g' catch_gears_by_out_box='false' game_field_border='g/border' " +
           board.extra +
           ">"
           "<gear_attach distance='30' initial_speed='1' speed_max='4' acceleration='8' back_acceleration='8'/>"
           "<gear_shadow_shift free='6;8' attached='2;3'/>"
           "<gears alpha_min='100'><tooth h='4' l0='3.1415927' l1='2' d='3.1415927'/>"
           "<gear0 image='big' n='16' num='" +
           std::to_string(board.big_loose) + "'/><gear1 image='small' n='8' num='" + std::to_string(board.small_loose) +
           "'/></gears>"
           "<game_field min='800;100' max='900;500'/>"
           "<points " +
           board.points + "/><ends>" + board.ends + "</ends></gears_0></root>";
}

// A board with its host: it serves the images, plays the cursor and counts the packets. The hooks
// capture this, so a fixture must stay where it was built and not be copied or moved.
class GearsFixture {
public:
    explicit GearsFixture(const Board& board = {}, bool with_images = true)
    {
        // The pictures have to be registered before load(), because creating the game is what asks
        // for them. The gear pictures are two tip radii wide: 40 for the big kind, 24 for the
        // small one.
        if (with_images) {
            images.add("g/axis", 10, 10);
            images.add("g/axis_busy", 10, 10);
            images.add("g/big", 40, 40, opaque);
            images.add("g/small", 24, 24, opaque);
        }
        load(entry_text(board));
    }
    // Can be called again on the same fixture: it makes new settings and creates the game from
    // them once more. Tests with a damaged entry rely on this, as the constructor has already
    // loaded a whole one. The hooks are set before create(), so the game has a cursor from the
    // start.
    void load(const std::string& text)
    {
        korvo::engine::XmlReader reader;
        reader.load_from_text(text);
        settings = std::make_shared<gr::GearsSettings>();
        settings->load(reader, "gears_0");
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        game.create(settings, nullptr);
    }

    // The order of gears() is start, finish, then the loose ones with the big kind first. On a
    // refused board the list is empty and at() throws, so tests of refused boards use the game
    // directly.
    gr::Gear& start() { return *game.gears().at(0); }
    gr::Gear& finish() { return *game.gears().at(1); }
    gr::Gear& loose(int n) { return *game.gears().at(std::size_t(2 + n)); }
    // The host's cursor is in whole pixels, so fractions are cut off: a gear at y 120.7 would be
    // pointed at with 120.
    void point_at(const Point2F& p) { cursor = {int(p.x), int(p.y)}; }
    // Takes the gear under its centre, carries it to the point and lets it go.
    void drop(gr::Gear& gear, const Point2F& at)
    {
        point_at(gear.position());
        game.select_press();
        point_at(at);
        // The game learns of the cursor through the hook alone, so moving it sends no event. This
        // update gives the game a frame with the cursor at the destination before the button goes
        // up.
        game.update(0.01f);
        game.select_release();
    }
    void settle()
    {
        // At most 2000 steps of 0.02, or 40 seconds of play. A gear that never arrives ends as a
        // failed expectation instead of a test that hangs.
        for (int updates = 0; updates < 2000 && moving(); ++updates)
            game.update(0.02f);
        EXPECT_FALSE(moving());
    }
    bool moving() const
    {
        // Landing and lifting are the states a gear passes through by itself; free and attached
        // gears stay as they are until a press, so they count as settled.
        for (const auto& gear : game.gears())
            if (gear->state() == gr::GearState::landing || gear->state() == gr::GearState::lifting)
                return true;
        return false;
    }

    // Declared before the game and therefore destroyed after it, so the images outlast the game
    // that uses them.
    korvo::test::MiniGameImages images;
    std::shared_ptr<gr::GearsSettings> settings;
    gr::Gears game;
    Vector2I cursor{0, 0};
    int packets_20 = 0;
};

// Brings an angle into the range from -pi up to pi, so that two angles a whole turn apart compare
// as equal. For 6.3: floor((6.3 + 3.1416) / 6.2832) is 1, and 6.3 - 6.2832 leaves about 0.017.
float wrapped(float angle) { return angle - 2 * pi * std::floor((angle + pi) / (2 * pi)); }

} // namespace

TEST(Gears, SettingsFromTheEntry)
{
    korvo::test::LogCapture log;
    GearsFixture f;
    const gr::GearsSettings& s = *f.settings;
    EXPECT_EQ(s.gears_images_dir, "g");
    EXPECT_FLOAT_EQ(s.attach_distance, 30);
    EXPECT_FLOAT_EQ(s.attach_back_acceleration, 8);
    EXPECT_FLOAT_EQ(s.shadow_shift_free.y, 8);
    EXPECT_FLOAT_EQ(s.shadow_shift_attached.x, 2);
    EXPECT_EQ(s.field_max, (Vector2I{900, 500}));
    ASSERT_EQ(s.kinds.size(), 2u);
    EXPECT_EQ(s.kinds[1].image, "small");
    EXPECT_EQ(s.kinds[1].n, 8u);
    // Runs parallel to kinds: num[i] is the number of loose gears of kinds[i].
    EXPECT_EQ(s.num, (std::vector<unsigned>{1, 1}));
    ASSERT_EQ(s.points.size(), 3u);
    EXPECT_FLOAT_EQ(s.points[2].x, 176);
    EXPECT_EQ(s.finish_point, 2);
    EXPECT_FLOAT_EQ(s.start_speed, 1);
    EXPECT_FALSE(s.cover_params.inited);
    // Teeth times the length of a tooth and its gap, divided by 2 pi: 16 * 2 pi / 2 pi = 16. The
    // small kind has a root of 8, and the tooth height of 4 takes its tip to 12.
    EXPECT_FLOAT_EQ(s.root_radius(big), 16);
    EXPECT_FLOAT_EQ(s.tip_radius(small), 12);
    // A whole entry must load without a warning. The tests that look for warnings lean on this,
    // since their fixtures load a whole entry first.
    EXPECT_EQ(log.text().find("Not exists value"), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("incorrect string"), std::string::npos) << log.text();
}

TEST(Gears, EachMissingRequiredKeyIsLoggedAndTakesItsDefault)
{
    struct Case {
        const char* removed; // text taken out of the entry
        const char* key;
        // A lambda without captures converts to this plain function pointer. Each one turns its
        // setting into a float, a string into its length and a flag into 0 or 1, so that one
        // comparison with 0 serves for every type.
        float (*value)(const gr::GearsSettings&);
    };
    const std::vector<Case> cases = {
        {"gears_images_dir='g'", "gears_0/@gears_images_dir", [](auto& s) { return float(s.gears_images_dir.size()); }},
        {"distance='30'", "gears_0/gear_attach/@distance", [](auto& s) { return s.attach_distance; }},
        {"speed_max='4'", "gears_0/gear_attach/@speed_max", [](auto& s) { return s.attach_speed_max; }},
        {"free='6;8'", "gears_0/gear_shadow_shift/@free", [](auto& s) { return s.shadow_shift_free.y; }},
        {"alpha_min='100'", "gears_0/gears/@alpha_min", [](auto& s) { return s.alpha_min; }},
        {"catch_gears_by_out_box='false'", "gears_0/@catch_gears_by_out_box",
         [](auto& s) { return float(s.catch_by_out_box); }},
        {"max='900;500'", "gears_0/game_field/@max", [](auto& s) { return float(s.field_max.x); }},
        {"game_field_border='g/border'", "gears_0/@game_field_border",
         [](auto& s) { return float(s.border_image_path.size()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        std::string text = entry_text({});
        const std::size_t at = text.find(c.removed);
        ASSERT_NE(at, std::string::npos);
        text.erase(at, std::string(c.removed).size());
        korvo::test::LogCapture log;
        // This loads the whole entry, which reports no missing key; the message looked for comes
        // from the second load() with the damaged text.
        GearsFixture f;
        f.load(text);
        EXPECT_NE(log.text().find(std::string("Not exists value for: ") + c.key), std::string::npos) << log.text();
        // The default is zero in each row: 0 for a number, false for the flag and an empty string
        // for a path.
        EXPECT_EQ(c.value(*f.settings), 0);
    }
}

TEST(Gears, KindsAndPointsRunToTheFirstIncompleteOne)
{
    struct Case {
        const char* what;
        std::string from, to; // one replacement in the entry
        std::size_t kinds, points;
    };
    // Reading stops at the first gap, and later items are not pulled forward. With point1 renamed
    // to point9, point0 is the one point left although point2 is still there; without gear0's
    // image the complete gear1 is lost too.
    const std::vector<Case> cases = {
        {"whole", "", "", 2, 3},
        {"the second kind without its count", "n='8' num='1'", "n='8'", 1, 3},
        {"the first kind without its image", "gear0 image='big'", "gear0", 0, 3},
        {"a gap in the points", "point1='138;300'", "point9='138;300'", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = entry_text({});
        // The "whole" row replaces nothing and gives the counts the other rows are measured
        // against.
        if (!c.from.empty())
            text.replace(text.find(c.from), c.from.size(), c.to);
        korvo::engine::XmlReader reader;
        reader.load_from_text(text);
        gr::GearsSettings s;
        s.load(reader, "gears_0");
        EXPECT_EQ(s.kinds.size(), c.kinds);
        // A kind that is refused must not leave its count behind, or num would no longer line up
        // with kinds.
        EXPECT_EQ(s.num.size(), c.kinds);
        EXPECT_EQ(s.points.size(), c.points);
    }
}

TEST(Gears, TheLooseGearsFillTheFieldBigOnesFirst)
{
    struct Case {
        const char* what;
        int big, small;
        std::vector<int> kinds;
        std::vector<float> ys;
    };
    // The field runs from y 100 to 500, x 800 to 900.
    const std::vector<Case> cases = {
        {"none", 0, 0, {}, {}},
        {"a single gear sits its tip radius below the top", 0, 1, {small}, {112}},
        {"one of each: top and bottom edges", 1, 1, {big, small}, {120, 488}},
        {"two big and one small", 2, 1, {big, big, small}, {120, 304, 488}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.big_loose = c.big;
        board.small_loose = c.small;
        GearsFixture f(board);
        // The two end gears come on top of the loose ones.
        ASSERT_EQ(f.game.gears().size(), 2 + c.kinds.size());
        for (std::size_t n = 0; n < c.kinds.size(); ++n) {
            const gr::Gear& gear = f.loose(int(n));
            EXPECT_EQ(gear.kind(), c.kinds[n]);
            EXPECT_TRUE(gear.is_free());
            // Halfway across the field, between 800 and 900.
            EXPECT_FLOAT_EQ(gear.position().x, 850);
            EXPECT_NEAR(gear.position().y, c.ys[n], 1e-3);
        }
        EXPECT_TRUE(f.start().is_attached());
        EXPECT_EQ(f.start().position(), (Point2F{100, 300}));
        EXPECT_EQ(f.finish().position(), (Point2F{176, 300}));
    }
}

TEST(Gears, TwoGearsMeshFromRootToTipContactToTipToTip)
{
    struct Case {
        int a, b;
        float distance;
        bool meshes;
    };
    // The range runs from one gear's root plus the other's tip to the sum of both tips, with both
    // limits included. For a big and a small gear that is 16 + 12 = 28, the same as 20 + 8, up to
    // 20 + 12 = 32, so the order of the two does not matter.
    const std::vector<Case> cases = {
        {big, big, 35.9f, false},   {big, big, 36, true},     {big, big, 40, true},
        {big, big, 40.1f, false},   {big, small, 28, true},   {small, big, 32, true},
        {big, small, 27.9f, false}, {small, small, 20, true}, {small, small, 24.1f, false},
    };
    GearsFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " and " << c.b << " at " << c.distance);
        EXPECT_EQ(f.game.meshes(c.a, c.b, {0, 0}, {c.distance, 0}), c.meshes);
        // The same distance along the other direction and away from the origin: the distance
        // between the centres decides, not where they lie.
        EXPECT_EQ(f.game.meshes(c.a, c.b, {10, 10}, {10, 10 + c.distance}), c.meshes);
    }
}

TEST(Gears, WhereADroppedGearMayLand)
{
    struct Case {
        const char* what;
        std::string points, ends;
        int loose; // 0: the big loose gear, 1: the small one
        Point2F at;
        int axis;
    };
    const std::string line = "point0='100;300' point1='138;300' point2='176;300'";
    const std::string ends = "<start point='0' gear='0' speed='1'/><finish point='2' gear='0'/>";
    // Reach is the entry's 30, measured from the gear or from its shadow, which lies 6;8 further
    // on. At y 335 the gear is 35 away and its shadow about 43, so it finds nothing. At y 265 the
    // gear is again 35 away, but the shadow at 144;273 is about 28 away, and the axis is found.
    const std::vector<Case> cases = {
        {"right on the free axis, linking two gears that are not linked yet", line, ends, 0, {138, 300}, 1},
        {"within reach", line, ends, 0, {138, 275}, 1},
        {"out of reach, the shadow too", line, ends, 0, {138, 335}, -1},
        {"out of reach, but the shadow within it", line, ends, 0, {138, 265}, 1},
        {"two free axes in reach: the lower index, not the nearer",
         "point0='100;300' point1='400;322' point2='176;300' point3='400;300'",
         ends,
         1,
         {400, 300},
         1},
        {"free axes under each other's tip circle block each other",
         "point0='100;300' point1='400;300' point2='176;300' point3='415;300'",
         ends,
         0,
         {400, 300},
         -1},
        {"overlapping the gear on an axis",
         "point0='100;300' point1='132;300' point2='176;300'",
         ends,
         0,
         {132, 300},
         -1},
        {"it would close a ring with two gears that are already linked",
         "point0='100;300' point1='138;300' point2='119;333'",
         "<start point='0' gear='0' speed='1'/><finish point='1' gear='0'/>",
         0,
         {119, 333},
         -1},
    };
    // In the blocked rows the axes stand 15 apart, less than a big gear's tip radius of 20; in the
    // overlap row 32 apart, less than the 36 that two big gears need. In the ring row each pair of
    // axes is about 38 apart, so the gear would mesh with two ends that already mesh with each
    // other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.points = c.points;
        board.ends = c.ends;
        GearsFixture f(board);
        gr::Gear& gear = f.loose(c.loose);
        // The gear is placed directly, without a press or a drop: find_axis_for() is a question
        // about a position and does not put the gear on the axis.
        gear.set_position(c.at);
        EXPECT_EQ(f.game.find_axis_for(gear), c.axis);
    }

    // A square of axes: the start and the finish on opposite corners, linked by a gear on
    // a third; the fourth would close the ring, however far the ring lies from the start.
    Board board;
    // The sides are 38 long, so neighbours mesh. The diagonal is about 54, more than the 40 at
    // which two big tips still touch, so start and finish are linked only through a gear on
    // another corner.
    board.points = "point0='100;300' point1='138;300' point2='138;338' point3='100;338'";
    board.ends = "<start point='0' gear='0' speed='1'/><finish point='2' gear='0'/>";
    board.big_loose = 2;
    GearsFixture f(board);
    f.drop(f.loose(0), {138, 300});
    f.settle();
    // Must hold before the last question is asked: without this gear start and finish would not be
    // linked, and the fourth corner would close no ring.
    ASSERT_TRUE(f.loose(0).is_attached());
    f.loose(1).set_position({100, 338});
    EXPECT_EQ(f.game.find_axis_for(f.loose(1)), -1);
}

TEST(Gears, AGearCarriedOntoTheMiddleAxisWinsWhileItIsStillLanding)
{
    GearsFixture f;
    f.game.update(0.02f);
    EXPECT_FALSE(f.game.complete());
    gr::Gear& gear = f.loose(0);
    // About 9 from the axis, well within reach, yet off it, so the gear has a way to go and can be
    // seen landing.
    f.drop(gear, {142, 292});
    EXPECT_EQ(gear.state(), gr::GearState::landing);
    // A landing gear already counts as linked: the win does not wait for it to arrive.
    EXPECT_TRUE(f.game.complete());
    EXPECT_EQ(f.packets_20, 1);
    f.game.update(0.02f);
    // On its way the alpha lies strictly between the entry's alpha_min of 100 and full 255, which
    // it has again once attached.
    EXPECT_GT(gear.alpha(), 100);
    EXPECT_LT(gear.alpha(), 255);
    f.settle();
    EXPECT_TRUE(gear.is_attached());
    // Compared exactly: the landing has to end on the axis point itself and not merely near it, as
    // meshing depends on the distance between centres.
    EXPECT_EQ(gear.position(), (Point2F{138, 300}));
    EXPECT_FLOAT_EQ(gear.alpha(), 255);
    EXPECT_EQ(f.game.axis_of(gear), 1);
    EXPECT_TRUE(f.game.complete());
}

TEST(Gears, AGearDroppedOutOfReachStaysWhereItWasDropped)
{
    GearsFixture f;
    gr::Gear& gear = f.loose(1);
    // Far from axis 1 and also below the field's lower edge at y 500: the gear is neither sent
    // back to its column nor kept inside the field.
    f.drop(gear, {500, 600});
    f.game.update(0.02f);
    EXPECT_TRUE(gear.is_free());
    EXPECT_FALSE(gear.is_caught());
    EXPECT_EQ(gear.position(), (Point2F{500, 600}));
    EXPECT_FLOAT_EQ(gear.alpha(), 255);
    EXPECT_FALSE(f.game.complete());

    // Within its tip radius of a free axis it fades toward the minimum alpha there.
    gear.set_position({138, 307});
    // The alpha follows from the position during an update, so moving the gear alone would leave
    // the old value.
    f.game.update(0.02f);
    // The alpha grows in a straight line with the distance: 100 right on the axis, 255 at the
    // small gear's tip radius of 12. At 7 away that makes 100 + 7 * 155 / 12, about 190.4.
    EXPECT_NEAR(gear.alpha(), 100 + 7 * 155.0f / 12, 1e-2);
}

TEST(Gears, PressesOnGearsOnAxes)
{
    // The end gears stay where they are; any other gear lifts off, freeing its axis, and
    // hangs on the cursor until it is let go.
    GearsFixture f;
    for (gr::Gear* end : {&f.start(), &f.finish()}) {
        f.point_at(end->position());
        f.game.select_press();
        f.game.update(0.02f);
        f.game.select_release();
        EXPECT_TRUE(end->is_attached());
        EXPECT_FALSE(end->is_caught());
    }
    EXPECT_EQ(f.game.axis_of(f.start()), 0);
    EXPECT_EQ(f.game.axis_of(f.finish()), 2);

    gr::Gear& gear = f.loose(0);
    f.drop(gear, {138, 300});
    f.settle();
    ASSERT_TRUE(gear.is_attached());
    // Shows that the finish did have a neighbour, so that its empty list at the end of the test
    // means something.
    EXPECT_FALSE(f.finish().engagements().empty());
    f.point_at({138, 300});
    f.game.select_press();
    // The press takes effect at once, with no update between: the gear's own engagements are
    // dropped, the axis is free again and the win is lost while the gear is still lifting.
    EXPECT_EQ(gear.state(), gr::GearState::lifting);
    EXPECT_TRUE(gear.engagements().empty());
    EXPECT_TRUE(f.game.axes()[1].is_free());
    EXPECT_FALSE(f.game.complete());
    f.point_at({300, 400});
    // Lifting runs to its end with the cursor already elsewhere. The gear is then free but still
    // caught, because the button has not been released.
    f.settle();
    EXPECT_TRUE(gear.is_free());
    EXPECT_TRUE(gear.is_caught());
    f.game.update(0.02f);
    EXPECT_EQ(f.game.cursor_id(), "dragging");
    f.point_at({310, 420});
    f.game.update(0.02f);
    // Lifted by the free shadow's shift, then carried with the cursor.
    EXPECT_EQ(gear.position(), (Point2F{310 - 6, 420 - 8}));
    f.game.select_release();
    EXPECT_TRUE(gear.is_free());
    // Its former neighbours let go of it once it has moved.
    EXPECT_TRUE(f.finish().engagements().empty());
}

TEST(Gears, TurnsPassOnWithTheTeethRatio)
{
    // A small gear between two big ones, the start not turning by itself: the landing
    // turns the idle neighbours into mesh and engages them.
    Board board;
    // The axes are 30 apart, within the 28 to 32 of a big and a small gear. Start and finish, 60
    // apart, are linked through the small gear alone.
    board.points = "point0='100;300' point1='130;300' point2='160;300'";
    board.ends = "<start point='0' gear='0' speed='0'/><finish point='2' gear='0'/>";
    GearsFixture f(board);
    gr::Gear& gear = f.loose(1);
    ASSERT_EQ(gear.kind(), small);
    f.drop(gear, {130, 300});
    f.settle();
    ASSERT_TRUE(gear.is_attached());
    EXPECT_TRUE(f.game.complete());
    for (gr::Gear* end : {&f.start(), &f.finish()}) {
        // The end's gap faces the small gear's nearest tooth.
        EXPECT_NEAR(
            wrapped(end->gap_offset(gear.position()) - gear.tooth_target_offset(gear.position(), gear.angle(), *end)),
            0, 1e-3);
        ASSERT_EQ(gear.engagements().size(), 2u);
        // Being listed as a neighbour is not enough: a turn is passed on once engaged is set,
        // which the landing has to do here as no gear turns by itself.
        EXPECT_TRUE(gear.engagements()[0].engaged && gear.engagements()[1].engaged);
    }

    // Taken after the landing has turned the ends into mesh, so the differences below hold nothing
    // but the turn made by rotate().
    const float start = f.start().angle(), middle = gear.angle(), finish = f.finish().angle();
    f.start().rotate(0.1f);
    EXPECT_NEAR(wrapped(f.start().angle() - start), 0.1f, 1e-5);
    // Each contact reverses the direction and scales by the ratio of teeth: -0.1 * 16 / 8 = -0.2
    // for the small gear, then 0.2 * 8 / 16 = 0.1 for the finish, back in the direction of the
    // start.
    EXPECT_NEAR(wrapped(gear.angle() - middle), -0.2f, 1e-5) << "sixteen teeth turn eight twice as far";
    EXPECT_NEAR(wrapped(f.finish().angle() - finish), 0.1f, 1e-5);
}

TEST(Gears, TheDrivenStartTurnsALandedGearOnceItsTeethReachIt)
{
    GearsFixture f;
    gr::Gear& gear = f.loose(0);
    f.drop(gear, {138, 300});
    f.settle();
    ASSERT_TRUE(gear.is_attached());
    EXPECT_TRUE(f.game.is_driven(f.start()));
    EXPECT_TRUE(f.game.is_driven(gear));
    // Still lying in its column, it has no chain of gears to the start.
    EXPECT_FALSE(f.game.is_driven(f.loose(1)));
    // Within a few frames the start's turn engages the middle gear, which from then on
    // turns the other way at the same speed (equal teeth).
    for (int n = 0; n < 200; ++n)
        f.game.update(0.02f);
    // The 200 updates make 4 seconds at speed 1, so the start has turned by about 4 radians. One
    // tooth and its gap take 2 pi / 16, about 0.39, so its teeth have had ample turn to reach the
    // middle gear.
    const float start = f.start().angle(), middle = gear.angle();
    f.game.update(0.02f);
    // Speed 1 over 0.02 seconds gives 0.02, which shows that the entry's speed is in radians per
    // second.
    EXPECT_NEAR(wrapped(f.start().angle() - start), 0.02f, 1e-4);
    EXPECT_NEAR(wrapped(gear.angle() - middle), -0.02f, 1e-4);
}

TEST(Gears, BoardsThatWinAtOnce)
{
    struct Case {
        const char* what;
        std::string points, ends;
        int loose;
    };
    // Sharing an axis counts as linked, even for two kinds of different size. In the second row
    // the ends are 38 apart and mesh directly; their speed of 0 shows that the win asks for the
    // link and not for motion.
    const std::vector<Case> cases = {
        {"start and finish on one axis", "point0='100;300' point1='138;300'",
         "<start point='1' gear='0' speed='1'/><finish point='1' gear='1'/>", 1},
        {"start and finish mesh without loose gears", "point0='100;300' point1='138;300'",
         "<start point='0' gear='0' speed='0'/><finish point='1' gear='0'/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.points = c.points;
        board.ends = c.ends;
        board.big_loose = c.loose;
        board.small_loose = 0;
        GearsFixture f(board);
        EXPECT_EQ(f.game.gears().size(), std::size_t(2 + c.loose));
        // Asked without a single update: the links have to be known as soon as create() returns.
        EXPECT_TRUE(f.game.complete());
    }
}

TEST(Gears, ABrokenEntryIsLoggedAndRefusedNeverWon)
{
    struct Case {
        const char* what;
        std::string ends;
        const char* logged;
    };
    // An index has to lie from 0 up to the number of points or kinds: 7 and -1 miss the three
    // axes, and 5 misses the two kinds.
    const std::vector<Case> cases = {
        {"start point beyond the points", "<start point='7' gear='0'/><finish point='2' gear='0'/>",
         "gears: no axis 7 among 3 points"},
        {"negative finish point", "<start point='0' gear='0'/><finish point='-1' gear='0'/>",
         "gears: no axis -1 among 3 points"},
        {"finish gear of no kind", "<start point='0' gear='0'/><finish point='2' gear='5'/>",
         "Неверный тип шестеренки: 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        Board board;
        board.ends = c.ends;
        GearsFixture f(board);
        // Refused: a board that could never be won must not count as won.
        EXPECT_TRUE(f.game.refused());
        EXPECT_FALSE(f.game.complete());
        EXPECT_TRUE(f.game.gears().empty());
        // Input and updates may still reach a refused board, which has no gears to work on; the
        // calls have to pass without effect.
        f.game.select_press();
        f.game.update(0.02f);
        f.game.select_release();
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }

    // No settings at all and settings of the base type fail the same cast, so both are refused
    // with the same message.
    for (auto settings : {std::shared_ptr<korvo::game::minigames::MiniGameSettingsBase>(),
                          std::make_shared<korvo::game::minigames::MiniGameSettingsBase>()}) {
        korvo::test::LogCapture log;
        gr::Gears game;
        game.create(settings, nullptr);
        EXPECT_TRUE(game.refused());
        EXPECT_FALSE(game.complete());
        game.update(0.02f);
        EXPECT_NE(log.text().find("dynamic_pointer_cast<GearsSettings>(settings)"), std::string::npos);
    }
}

// Numbers of an entry that no board can use: each is logged and brought inside its
// bounds before any picture is made for it, and the board is drawn and played.
TEST(Gears, NumbersBeyondTheirBoundsAreLoggedAndBroughtInside)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        const char* logged;
        // Each check looks at the value after it was brought inside its bounds. A value that is no
        // number becomes 0, while one that is too large becomes the nearest limit and keeps its
        // sign, as with 1e30;-1e30 giving 100000;-100000.
        void (*check)(const gr::GearsSettings&);
    };
    const std::vector<Case> cases = {
        {"a huge tooth length", "l0='3.1415927'", "l0='1e30'", "gears/tooth/@l0",
         [](const gr::GearsSettings& s) {
             EXPECT_EQ(s.tooth_l0, gr::GearsSettings::tooth_length_max);
             EXPECT_LE(s.tip_radius(big), gr::GearsSettings::tip_radius_max);
             EXPECT_GE(s.teeth(big), 1u);
         }},
        {"a tooth length a little too large for its teeth", "l0='3.1415927'", "l0='400'", "is larger than",
         [](const gr::GearsSettings& s) {
             // Each value can be within its own limit and still make too large a gear: 16 teeth of
             // 400 with gaps of about 3.14 give a root radius near 1027. The last check wants the
             // result above half the limit, so the correction may not shrink the gear to almost
             // nothing.
             EXPECT_LE(s.tip_radius(big), gr::GearsSettings::tip_radius_max);
             EXPECT_LE(s.tip_radius(small), gr::GearsSettings::tip_radius_max);
             EXPECT_GT(s.tip_radius(big), gr::GearsSettings::tip_radius_max / 2);
         }},
        {"a tooth height that is no number", "h='4'", "h='nan'", "gears/tooth/@h is not a number",
         [](const gr::GearsSettings& s) { EXPECT_EQ(s.tooth_h, 0); }},
        {"teeth beyond count", "n='16'", "n='2000000000'", "has 2000000000 teeth",
         [](const gr::GearsSettings& s) { EXPECT_LE(s.tip_radius(big), gr::GearsSettings::tip_radius_max); }},
        {"a field beyond the int range", "min='800;100'", "min='1e30;-1e30'", "game_field/@min",
         [](const gr::GearsSettings& s) {
             EXPECT_EQ(s.field_min, (Vector2I{100000, -100000}));
         }},
        {"a point far off", "point1='138;300'", "point1='3e38;nan'", "points/@point1",
         [](const gr::GearsSettings& s) {
             EXPECT_EQ(s.points.at(1), (Point2F{100000, 0}));
         }},
        {"a start speed beyond bounds", "gear='0' speed='1'", "gear='0' speed='-1e20'", "ends/start/@speed",
         [](const gr::GearsSettings& s) { EXPECT_EQ(s.start_speed, -gr::GearsSettings::speed_max); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        std::string text = entry_text({});
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string_view(c.from).size(), c.to);
        // Without images every gear casts a drawn shadow of its own size.
        GearsFixture f({}, false);
        f.load(text);
        c.check(*f.settings);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        for (const auto& gear : f.game.gears())
            if (const fw::Image* shadow = gear->shadow_image()) {
                // A drawn shadow is two tip radii wide plus 2, so the bound on the radius is also
                // a bound on the picture.
                EXPECT_LE(shadow->GetWidth(), 2 * int(gr::GearsSettings::tip_radius_max) + 2);
            }
        // With the outlines on, draw() also makes the outline pictures from the corrected numbers.
        f.game.toggle_outlines();
        fw::MemoryImage canvas(1024, 768);
        fw::Graphics graphics(&canvas);
        for (int frame = 0; frame < 2; ++frame) {
            // The cursor stands at x 0 and then at x 100, where the default entry has its start
            // gear, so presses over empty space and over an axis are both tried.
            f.point_at({float(frame * 100), 300});
            f.game.select_press();
            f.game.update(0.05f);
            f.game.select_release();
            f.game.draw(graphics);
        }
        (void)f.game.complete();
    }
}

TEST(Gears, WithoutImagesTheBoardStillPlays)
{
    // The axes' images are logged; a gear without an image is hit on its root circle and
    // casts a drawn disc.
    korvo::test::LogCapture log;
    GearsFixture f({}, false);
    EXPECT_NE(log.text().find("Could not load image: g/axis"), std::string::npos);
    EXPECT_NE(log.text().find("Could not load image: g/axis_busy"), std::string::npos);
    gr::Gear& gear = f.loose(0);
    EXPECT_EQ(gear.image(), nullptr);
    ASSERT_NE(gear.shadow_image(), nullptr);
    // Twice the big gear's tip radius of 20, plus 2.
    EXPECT_EQ(gear.shadow_image()->GetWidth(), 2 * 20 + 2);
    // Just inside and just outside the root radius of 16: without a picture the teeth, which reach
    // out to 20, do not catch the press.
    EXPECT_TRUE(gear.hit(gear.position() + korvo::math::Vector2F{0, 15.9f}));
    EXPECT_FALSE(gear.hit(gear.position() + korvo::math::Vector2F{0, 16.1f}));
    f.drop(gear, {138, 300});
    f.settle();
    // The win depends on the gears' geometry, so the missing pictures take nothing from it.
    EXPECT_TRUE(f.game.complete());
    fw::MemoryImage canvas(1024, 768);
    fw::Graphics graphics(&canvas);
    f.game.draw(graphics);
}

TEST(GearsEditor, APressKeepsOnlyTheAxesThatHoldAGearAndTheEnds)
{
    struct Case {
        const char* what;
        std::string points, ends;
        bool gear_on_first; // a loose gear put on axis 0 first
        std::vector<Point2F> left;
        int start, finish;
    };
    // An axis is removed by moving the last one into its place, which is why the order changes and
    // the ends get new indices. In the third row axis 0 goes first and the finish at 176 takes its
    // place; then axis 1 goes and the start at 100 takes that one. That leaves 176, 100 with the
    // start at 1 and the finish at 0.
    const std::vector<Case> cases = {
        {"a free axis after the ends goes",
         "point0='300;300' point1='100;300' point2='176;300' point3='600;300'",
         "<start point='1' gear='0'/><finish point='2' gear='0'/>",
         true,
         {{300, 300}, {100, 300}, {176, 300}},
         1,
         2},
        {"the start on the last axis takes the freed first place",
         "point0='600;300' point1='176;300' point2='100;300'",
         "<start point='2' gear='0'/><finish point='1' gear='0'/>",
         false,
         {{100, 300}, {176, 300}},
         0,
         1},
        {"free axes one after the other",
         "point0='600;300' point1='650;400' point2='100;300' point3='176;300'",
         "<start point='2' gear='0'/><finish point='3' gear='0'/>",
         false,
         {{176, 300}, {100, 300}},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.points = c.points;
        board.ends = c.ends;
        GearsFixture f(board);
        if (c.gear_on_first) {
            // Done before edit mode is set. The gear need not settle first: its axis counts as
            // taken from the moment it starts to land.
            f.drop(f.loose(0), {300, 300});
            ASSERT_EQ(f.game.axis_of(f.loose(0)), 0);
        }
        f.game.set_mode(gr::Gears::edit_mode);
        // Far from the gears, so the press does nothing but clear the free axes.
        f.point_at({700, 700});
        f.game.select_press();
        f.game.select_release();
        ASSERT_EQ(f.game.axes().size(), c.left.size());
        for (std::size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(f.game.axes()[i].point, c.left[i]) << i;
        // The indices are kept twice, in the settings and in the game's axes. Both have to follow
        // a moved axis, or a saved layout would name the wrong point for an end.
        EXPECT_EQ(f.settings->start_point, c.start);
        EXPECT_EQ(f.settings->finish_point, c.finish);
        EXPECT_EQ(f.game.axis_of(f.start()), c.start);
        EXPECT_EQ(f.game.axis_of(f.finish()), c.finish);
    }
}

TEST(GearsEditor, AGearPutDownInEditModeMakesItsOwnAxis)
{
    GearsFixture f;
    f.game.set_mode(gr::Gears::edit_mode);
    gr::Gear& gear = f.loose(1);
    // The press clears the free middle axis (the finish's axis takes its place); the
    // release makes one where the gear is let go, and the gear lands on it.
    f.drop(gear, {500, 600});
    EXPECT_EQ(gear.state(), gr::GearState::landing);
    ASSERT_EQ(f.game.axes().size(), 3u);
    EXPECT_EQ(f.settings->finish_point, 1);
    EXPECT_EQ(f.game.axes()[2].point, (Point2F{500, 600}));
    EXPECT_EQ(f.game.axis_of(gear), 2);

    // Over the start gear the new axis is refused its gear, and the next press removes it.
    gr::Gear& other = f.loose(0);
    // 30 from the start gear, where two big gears need at least 36. The axis is made all the same,
    // the gear stays free beside it, and the axis remains empty until the next press.
    f.drop(other, {100, 330});
    EXPECT_TRUE(other.is_free());
    ASSERT_EQ(f.game.axes().size(), 4u);
    f.point_at({700, 700});
    f.game.select_press();
    f.game.select_release();
    EXPECT_EQ(f.game.axes().size(), 3u);
    // The removed axis was the last one, so no other had to move and the gear keeps its index.
    EXPECT_EQ(f.game.axis_of(gear), 2);

    // In play mode a drop over nothing makes no axis.
    f.game.set_mode(gr::Gears::play_mode);
    f.drop(other, {650, 650});
    EXPECT_EQ(f.game.axes().size(), 3u);
}

TEST(GearsEditor, TheSavedLayoutReadsBackExactlyAsTheEntrysPointsAndEnds)
{
    korvo::test::TempDir folder;
    // Declared after the folder and so destroyed before it: the test stops working inside the
    // folder before the folder object goes.
    korvo::test::CurrentFolder inside(folder.path());
    Board board;
    // Numbers with more digits than a float holds. Each is written with just enough digits to read
    // back as the same float: 176.123456789 becomes 176.12346, and the speed 1.1 stays 1.1.
    board.points = "point0='200.5;40' point1='0.33333333;1' point2='176.123456789;-300.000061'";
    board.ends = "<start point='0' gear='1' speed='1.1'/><finish point='2' gear='0'/>";
    GearsFixture f(board);
    ASSERT_TRUE(f.game.save_points("gears_points.xml"));
    std::ifstream in("gears_points.xml");
    std::stringstream text;
    text << in.rdbuf();
    // The text is compared to the letter, spaces and line breaks included, so a change in how the
    // layout is written has to be repeated here.
    EXPECT_EQ(text.str(), "<points\n"
                          "  point0 = \"200.5; 40\"\n"
                          "  point1 = \"0.33333334; 1\"\n"
                          "  point2 = \"176.12346; -300.00006\"\n"
                          "/>\n"
                          "\n"
                          "<ends>\n"
                          "  <start point=\"0\" gear=\"1\" speed = \"1.1\"/>\n"
                          "  <finish point=\"2\" gear=\"0\"/>\n"
                          "</ends>\n");

    // Every number comes back as the very float it was: a layout saved again is the same.
    korvo::engine::XmlReader reader;
    // The file holds two elements side by side and is no document by itself, so it is wrapped in
    // the root and entry names that load() expects.
    ASSERT_TRUE(reader.load_from_text("<root><gears_0>" + text.str() + "</gears_0></root>"));
    gr::GearsSettings again;
    again.load(reader, "gears_0");
    ASSERT_EQ(again.points.size(), f.game.axes().size());
    // Exact equality on purpose: a small rounding error in each save would let a layout drift when
    // it is saved again and again.
    for (std::size_t i = 0; i < again.points.size(); ++i)
        EXPECT_EQ(again.points[i], f.game.axes()[i].point) << i;
    EXPECT_EQ(again.start_gear, 1);
    EXPECT_EQ(again.start_speed, f.settings->start_speed);
    EXPECT_EQ(again.finish_point, 2);

    // A file that cannot be made is reported and left alone, and so is the old one.
    korvo::test::LogCapture log;
    EXPECT_FALSE(f.game.save_points("no_such_folder/gears_points.xml"));
    EXPECT_FALSE(std::filesystem::exists("no_such_folder"));
    EXPECT_NE(log.text().find("no_such_folder/gears_points.xml"), std::string::npos) << log.text();
    // A folder that already has the target's name makes the save fail in another way, with the
    // path there but not usable as a file.
    std::filesystem::create_directory("taken.xml");
    EXPECT_FALSE(f.game.save_points("taken.xml"));
    EXPECT_TRUE(std::filesystem::is_directory("taken.xml"));
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted. The comparison then
    // shows that the failed saves left no extra file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"gears_points.xml", "taken.xml"}));
}

TEST(GearsEditor, TheOutlinesAreMadeOnlyWhenShown)
{
    GearsFixture f;
    fw::MemoryImage canvas(1024, 768);
    fw::Graphics graphics(&canvas);
    f.game.draw(graphics);
    // Drawing with the outlines off must not make them; the picture first appears in the draw
    // after the toggle.
    EXPECT_EQ(f.start().outline_image(), nullptr);
    f.game.toggle_outlines();
    EXPECT_TRUE(f.game.outlines_shown());
    f.game.draw(graphics);
    const fw::Image* outline = f.start().outline_image();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->GetWidth(), 2 * 20 + 2);
    // White where the hub's mark sits, nothing far off the teeth.
    auto* pixels = const_cast<fw::Image*>(outline);
    EXPECT_EQ(pixels->do_get_pixel(21, 21).m_alpha, 255);
    // The picture is 42 wide with its centre at 21;21. The point 2;2 is about 27 from there,
    // beyond the tip radius of 20, so it stays transparent.
    EXPECT_EQ(pixels->do_get_pixel(2, 2).m_alpha, 0);
    f.game.toggle_outlines();
    EXPECT_FALSE(f.game.outlines_shown());
}
