// Pick lock: the angle arithmetic, the lock plane's projections, the settings read from
// an entry, the key dragged through its steps, its fouls and its warnings, the door
// handle's clicks and twitches, the win and what is drawn.
#include "game/minigames/pick_lock/pick_lock.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "engine/gui/text_spot.h"
#include "framework/graphics.h"
#include "game/lib/cursor_type.h"
#include "game/minigames/pick_lock/pick_lock_angles.h"
#include "game/minigames/pick_lock/pick_lock_door_handle.h"
#include "game/minigames/pick_lock/pick_lock_plane.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace pl = korvo::pick_lock;
using korvo::math::Vector2F;
using korvo::math::Vector2I;
using korvo::math::Vector3F;
using Key = pl::PickLockKey;
using Handle = pl::PickLockDoorHandle;

namespace {

// Plays the lock through its public calls, with a simulated cursor and short fixed updates. An
// Entry is turned into XML, start() loads it into fresh settings and creates the game from them,
// and the hooks write what the game reports into a list of events. Tests then move the key with
// grab() and drag() and look at the key, the door handle, the events and the log. The angle
// functions and the plane are checked on their own first, without a game.
constexpr double right = 0;
// Angles are in radians and the screen's y grows downwards, so a quarter turn from the right
// points down and three quarters point up.
constexpr double down = pl::full_turn / 4;
constexpr double up = 3 * pl::full_turn / 4;
// Has to agree with keyhole_pos in the XML that Entry writes, since the cursor positions are
// worked out from it.
const Vector2F keyhole{400, 300};
// With the initial depth of 30, 70 pixels of the key stay outside the lock.
constexpr int key_height = 100;
constexpr std::uint32_t key_green = 0xFF00FF00u;

// A configuration switch on for one test, back as it was afterwards.
struct ConfigSwitch {
    // The old value is read through this->key because the parameter of the same name has already
    // been moved from.
    ConfigSwitch(std::string key, bool on) : key(std::move(key)), was(korvo::engine::app_config().get_bool(this->key, false))
    {
        korvo::engine::app_config().set_bool(this->key, on);
        korvo::engine::app_config().sync_values();
    }
    ~ConfigSwitch()
    {
        korvo::engine::app_config().set_bool(key, was);
        korvo::engine::app_config().sync_values();
    }
    // Must stay declared before was: members are initialised in this order, and reading the old
    // value needs the key.
    std::string key;
    bool was;
};

std::string float_text(float value)
{
    char text[32];
    // Nine significant digits are enough to bring any float back exactly, which a test sitting
    // right on a threshold depends on.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}

std::string movement(const std::string& node)
{
    return "<" + node + " accel_abs='400' speed_max_abs='100' back_accel_abs='400'/>";
}

// Slow enough that a twitch takes many updates.
std::string twitch(const std::string& node)
{
    return "<" + node + " accel_abs='40' speed_max_abs='20' back_accel_abs='40'/>";
}

// Two iterations unless a test says otherwise: turn the key from up to the right, push it
// 10 deeper, turn it back up, pull it 5 out. The key starts 30 deep, its image 100 high.
struct Entry {
    // Angles are absolute and depths are relative to the depth before: from 30 the first push aims
    // at 40, and the pull of 5 then aims at 35.
    std::string iterations = "angle_xoy_0='0' depth_0='10' angle_xoy_1='4.712389' depth_1='-5'";
    // Half-width in radians of the band around the target angle in which a turn counts as done.
    // The warning and foul limits for the angle are fixed at 0.15 and 0.3 in xml().
    std::string angle_valid = "0.05";
    std::string depth_foul = "12";
    // Must not be below depth_foul, or loading logs an error; one of the flawed entries does this
    // on purpose.
    std::string key_depth_initial = "30";
    // The handle rests at the warning frames plus the success frames for each click made, so 2, 5,
    // 8, 11 and 14 here.
    std::string handle_frames = "success_click_frames='3' warning_click_frames='2'";
    std::string key_return = "<foul_angle_return_params accel_abs='40' speed_max_abs='8' back_accel_abs='40'/>"
                             "<foul_depth_return_params accel_abs='400' speed_max_abs='100' back_accel_abs='400'/>";

    std::string xml() const
    {
        // The angle interval 3.2;1.6 has its start above its end: it runs from 3.2 up through 0 to
        // 1.6 and leaves out only the lower left quarter or so. The plane faces the viewer and the
        // light comes straight along its normal.
        return "<root><pl_0 graphics_dir='pl' lang_xml_path='menu/PickLock' keyhole_pos='400;300' "
               "key_angle_initial='4.712389' key_depth_initial='" + key_depth_initial +
               "' key_angle_interval='3.2;1.6' key_catch_dist='10' background_1_pos='350;280'>"
               "<key>" + key_return + "</key>"
               "<door_handle position='600;100' " + handle_frames + ">" + twitch("warning_click_movement_0") +
               twitch("warning_click_movement_1") + movement("success_click_movement") +
               movement("foul_movement_params") + "</door_handle>"
               "<action_hint><image position='20;20'/><text font_id='box' color='255;255;255' position='60;20' "
               "dimensions='300;40'/></action_hint>"
               "<pick_lock_plane><plane normal='0;0;1'/><light_source axis='0;0;1'/><eye dist_to_screen='1000'/>"
               "</pick_lock_plane>"
               "<PickIterations angle_valid_threshold='" + angle_valid +
               "' angle_warning_threshold='0.15' angle_foul_threshold='0.3' depth_valid_threshold='3' "
               "depth_warning_threshold='6' depth_foul_threshold='" + depth_foul + "' " + iterations +
               "/></pl_0></root>";
    }
};

class PickLockGame : public korvo::test::ButtonScreen {
protected:
    PickLockGame()
    {
        manifest.add_font("box", std::make_shared<korvo::test::BoxFont>(6, 10, 8));
        make_skin("<menu><pick_lock/></menu>", "<menu><title>Pick lock</title></menu>");
        korvo::engine::skin()->set_text("menu/PickLock/action_rotation", L"Turn the key");
        korvo::engine::skin()->set_text("menu/PickLock/action_pushing", L"Push or pull the key");
        // One solid colour, so that a drawn pixel can be recognised as the key by comparing it
        // exactly.
        images.add("pl/key", 20, key_height, key_green);
        // Four clicks of three frames end at frame 14, which 16 frames can hold; a third iteration
        // would need frame 20.
        images.add("pl/door_handle", 40, 160, 0xFF808080u, 16); // 16 frames
        images.add("pl/action_rotation_hint", 30, 30);
        images.add("pl/action_pushing_hint", 30, 30);
    }

    // May be called again within a test: settings are made anew and the same game object is
    // created over. Events from earlier calls stay in the list, so a test that counts them clears
    // it first.
    void start(const Entry& entry = {})
    {
        korvo::engine::XmlReader reader;
        ASSERT_TRUE(reader.load_from_text(entry.xml()));
        settings = std::make_shared<pl::PickLockSettings>();
        // The hooks go in before load and create, because the first step is already reported by
        // the time start() returns.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        // Steps are recorded by number: 0 is turning the key, 1 is pushing or pulling it.
        settings->set_screen_hooks([this](Key::Action s) { events.push_back("started " + std::to_string(s)); },
                                   [this](Key::Action s) { events.push_back("warning " + std::to_string(s)); },
                                   [this] { events.push_back("success"); }, [this] { events.push_back("foul"); });
        settings->load(reader, "pl_0");
        game.create(settings, nullptr);
    }

    Key& key() { return game.key(); }
    Handle& handle() { return game.door_handle(); }
    void point(double angle, double distance)
    {
        // The cursor sits on whole pixels, so away from the four main directions the angle and
        // distance reached are slightly off those asked for.
        cursor = {int(std::lround(keyhole.x + std::cos(angle) * distance)),
                  int(std::lround(keyhole.y + std::sin(angle) * distance))};
    }
    // Takes the key on its axis, this far from the keyhole.
    void grab(double distance = 50)
    {
        point(key().angle(), distance);
        // While the key is held, cursor distance plus depth stays the same. Taken at 50 with the
        // key 30 deep the sum is 80, so drag() to a depth of 40 puts the cursor 40 pixels from the
        // keyhole.
        reach = float(distance) + key().depth();
        game.select_press();
    }
    // The held key to this angle and depth, one update.
    void drag(double angle, float depth)
    {
        // A negative depth is allowed here and simply moves the cursor beyond the reach, for
        // example to 120 pixels for -40.
        point(angle, reach - depth);
        game.update(0.02f);
    }
    void settle_handle()
    {
        // The cap on updates turns a handle that never comes to rest into a failed check instead
        // of an endless loop. The whole game is updated, so a held key goes on following the
        // cursor meanwhile.
        for (int updates = 0; handle().busy() && updates < 10000; ++updates)
            game.update(0.02f);
        EXPECT_FALSE(handle().busy());
    }
    int count(const std::string& event) const { return int(std::count(events.begin(), events.end(), event)); }

    korvo::test::MiniGameImages images;
    std::shared_ptr<pl::PickLockSettings> settings;
    pl::PickLock game;
    Vector2I cursor{0, 0};
    float reach = 0;
    int packets_20 = 0;
    std::vector<std::string> events;
};

} // namespace

TEST(PickLockAngles, WrapIntervalDistanceDifferenceAndClamp)
{
    const double pi = pl::half_turn;
    struct Case {
        double a, b;
        double wrapped_a, distance, difference;
    };
    // The difference is signed, from a to b by the shorter way, and the distance is its size. From
    // 0.2 to just under a full turn the way back through 0 is 0.4 long, hence -0.4.
    const std::vector<Case> cases = {
        {0.5, 1.0, 0.5, 0.5, 0.5},
        {-0.5, 0.5, pl::full_turn - 0.5, 1.0, 1.0},            // the short way passes 0
        {pl::full_turn + 1.0, 1.0, 1.0, 0, 0},                  // a whole turn more is the same
        {0.2, pl::full_turn - 0.2, 0.2, 0.4, -0.4},             // back through 0
        {pl::full_turn - 0.2, 0.2, pl::full_turn - 0.2, 0.4, 0.4},
        {1.0, 1.0 + pi, 1.0, pi, pi},                            // half a turn takes the direct way
        {-3 * pl::full_turn - 0.25, 0, pl::full_turn - 0.25, 0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " to " + std::to_string(c.b));
        EXPECT_NEAR(pl::wrap_angle(c.a), c.wrapped_a, 1e-9);
        EXPECT_NEAR(pl::angle_distance(c.a, c.b), c.distance, 1e-9);
        EXPECT_NEAR(pl::angle_difference(c.a, c.b), c.difference, 1e-9);
    }
    // Wrapped angles start at 0 and stop short of a full turn, so exactly one turn has to become
    // 0. Not-a-number also becomes 0.
    EXPECT_EQ(pl::wrap_angle(pl::full_turn), 0);
    EXPECT_EQ(pl::wrap_angle(std::nan("")), 0);

    struct Clamp {
        double min, max, a;
        bool inside;
        double clamped;
    };
    // An interval runs from min upwards to max, and passes 0 when min is the larger. In 5.5;0.5
    // the angle 5.0 is 0.5 away from the start and further from the end, so it is moved to 5.5.
    const std::vector<Clamp> clamps = {
        {1.0, 2.0, 1.5, true, 1.5},
        {1.0, 2.0, 1.0, true, 1.0},
        {1.0, 2.0, 2.5, false, 2.0},
        {1.0, 2.0, 0.2, false, 1.0},
        {1.0, 2.0, 1.5 + pi, false, 2.0}, // equally far from both ends: the max
        {5.5, 0.5, 0.1, true, 0.1},       // through 0
        {5.5, 0.5, 6.0, true, 6.0},
        {5.5, 0.5, 0.7, false, 0.5},
        {5.5, 0.5, 5.0, false, 5.5},
    };
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(std::to_string(c.min) + ";" + std::to_string(c.max) + " " + std::to_string(c.a));
        EXPECT_EQ(pl::angle_in_interval(c.min, c.max, c.a), c.inside);
        EXPECT_NEAR(pl::clamp_angle(c.min, c.max, c.a), c.clamped, 1e-9);
    }
}

TEST(PickLockPlane, ProjectionsThroughTheEyeAndAlongTheLight)
{
    korvo::test::LogCapture log;
    pl::PickLockPlane plane;
    plane.set_origin({400, 300});
    plane.set_eye_dist_to_screen(1000);
    // The screen's own plane: every shadow falls where its point is.
    plane.set_normal({0, 0, 1});
    // The light may slant any way here: a point that already lies on the plane is its own shadow.
    plane.set_light_axis(korvo::math::normalized(Vector3F{1, 1, 1}));
    for (const Vector2F& p : {Vector2F{400, 300}, Vector2F{10, 700}, Vector2F{-50, 20}}) {
        const Vector2F shadow = plane.shadow_project(p);
        EXPECT_NEAR(shadow.x, p.x, 1e-3);
        EXPECT_NEAR(shadow.y, p.y, 1e-3);
    }
    const Vector3F up_axis = plane.up_axis();
    EXPECT_NEAR(up_axis.x, 0, 1e-6);
    // Up is -1 because y grows downwards.
    EXPECT_NEAR(up_axis.y, -1, 1e-6);
    EXPECT_NEAR(up_axis.z, 0, 1e-6);
    EXPECT_TRUE(log.text().empty()) << log.text();

    // Tilted back, lit from straight ahead: a point above the keyhole lies behind the
    // screen and the eye sees it nearer the middle of the screen; the keyhole stays.
    plane.set_normal(korvo::math::normalized(Vector3F{0, -1, 1}));
    plane.set_light_axis({0, 0, 1});
    const Vector2F at_keyhole = plane.shadow_project({400, 300});
    EXPECT_NEAR(at_keyhole.x, 400, 1e-3);
    EXPECT_NEAR(at_keyhole.y, 300, 1e-3);
    const Vector2F above = plane.shadow_project({400, 200});
    EXPECT_GT(above.y, 200);
    // At y = 200 the point lies 100 behind the screen, so seen from 1000 in front its offset
    // shrinks by 1000/1100. The offset from the middle, 512, is -112 and x comes to about 410.2.
    EXPECT_NEAR(above.x, 400 - (400 - 512) * (1 - 1000.0f / 1100.0f), 0.5);
    EXPECT_TRUE(log.text().empty()) << log.text();

    struct Case {
        const char* what;
        Vector3F normal, light;
        bool up_axis_fails, shadow_fails;
    };
    // Edge-on, the normal has no part towards the viewer, so no up axis can be found, yet the
    // light still crosses the plane. In the second case the light is at right angles to the normal
    // (-1 + 1 = 0), so its rays never meet the plane.
    const std::vector<Case> cases = {
        {"seen edge-on", {0, 1, 0}, {0, 1, 1}, true, false},
        {"lit along the plane", korvo::math::normalized(Vector3F{0, -1, 1}), korvo::math::normalized(Vector3F{0, 1, 1}),
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plane.set_normal(c.normal);
        plane.set_light_axis(c.light);
        {
            // Has a scope of its own, so that the message from up_axis() is not mistaken for one
            // from shadow_project().
            korvo::test::LogCapture up_log;
            plane.up_axis();
            EXPECT_EQ(up_log.text().find("EXPECT: ok") != std::string::npos, c.up_axis_fails) << up_log.text();
        }
        korvo::test::LogCapture shadow_log;
        plane.shadow_project({400, 200});
        EXPECT_EQ(shadow_log.text().find("EXPECT: ok") != std::string::npos, c.shadow_fails) << shadow_log.text();
    }
}

TEST_F(PickLockGame, SettingsFromTheEntry)
{
    korvo::test::LogCapture log;
    start();
    const pl::PickLockSettings& s = *settings;
    EXPECT_EQ(s.graphics_dir, "pl");
    EXPECT_EQ(s.keyhole_pos, keyhole);
    EXPECT_FLOAT_EQ(s.key_angle_initial, 4.712389f);
    EXPECT_FLOAT_EQ(s.key_depth_initial, 30);
    EXPECT_EQ(s.key_angle_interval, (Vector2F{3.2f, 1.6f}));
    EXPECT_EQ(s.background_1_pos, (Vector2I{350, 280}));
    EXPECT_FLOAT_EQ(s.key_foul_angle_return_params.speed_max_abs, 8);
    EXPECT_EQ(s.door_handle_params.position, (Vector2I{600, 100}));
    EXPECT_EQ(s.door_handle_params.success_click_frames, 3u);
    EXPECT_EQ(s.door_handle_params.warning_click_frames, 2u);
    EXPECT_FLOAT_EQ(s.door_handle_params.foul_movement_params.accel_abs, 400);
    EXPECT_EQ(s.action_hint_image_pos, (Vector2I{20, 20}));
    EXPECT_EQ(s.action_hint_text.dimensions, (Vector2I{300, 40}));
    EXPECT_FLOAT_EQ(s.depth_foul_threshold, 12);
    EXPECT_EQ(s.pick_lock_plane.origin(), (Vector3F{400, 300, 0}));
    ASSERT_EQ(s.pick_iterations.size(), 2u);
    EXPECT_FLOAT_EQ(s.pick_iterations[1].angle_xoy, 4.712389f);
    EXPECT_FLOAT_EQ(s.pick_iterations[1].depth, -5);
    // A complete entry must load without a single message; the tests of flawed entries look for
    // theirs in the same log.
    EXPECT_TRUE(log.text().empty()) << log.text();
    // The key starts turning, its hint shown and the lesson's reminder put off.
    EXPECT_EQ(events, (std::vector<std::string>{"started 0"}));
    EXPECT_EQ(key().hint_text().text(), L"Turn the key");
    EXPECT_NE(key().hint_image(), nullptr);
    EXPECT_EQ(packets_20, 1);
    // Resting above frame 0 leaves the handle two frames to twitch back into before it has clicked
    // at all.
    EXPECT_EQ(handle().frame(), 2.0f); // the rest of no clicks
}

TEST_F(PickLockGame, TheIterationsEndAtTheFirstOneMissingAPart)
{
    struct Case {
        const char* what;
        std::string iterations;
        std::size_t count;
    };
    // Numbering starts at 0 and stops at the first index lacking either half; later complete pairs
    // are not picked up, as the gap shows.
    const std::vector<Case> cases = {
        {"none", "", 0},
        {"no first angle", "depth_0='5' angle_xoy_1='1' depth_1='5'", 0},
        {"two, then an angle without its depth", "angle_xoy_0='0' depth_0='10' angle_xoy_1='1' depth_1='2' "
                                                 "angle_xoy_2='2'", 2},
        {"a gap", "angle_xoy_0='0' depth_0='10' angle_xoy_2='1' depth_2='2'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.iterations = c.iterations;
        start(entry);
        EXPECT_EQ(settings->pick_iterations.size(), c.count);
        // Without iterations the lock is open from the start.
        EXPECT_EQ(game.complete(), c.count == 0);
    }
}

TEST_F(PickLockGame, FlawedDataIsLoggedAndTheGameStillRuns)
{
    struct Case {
        const char* what;
        Entry entry;
        const char* missing_image;
        std::string logged;
    };
    Entry shallow;
    shallow.key_depth_initial = "5";
    Entry no_movement;
    no_movement.key_return = "";
    Entry long_game;
    long_game.iterations = "angle_xoy_0='0' depth_0='1' angle_xoy_1='1' depth_1='1' angle_xoy_2='0' depth_2='1'";
    // Each flaw is paired with a piece of the message expected for it. The long game has three
    // iterations and so six clicks, which would end at frame 6 * 3 + 2 = 20 of a 16-frame handle.
    const std::vector<Case> cases = {
        {"a key that starts above the depth band", shallow, nullptr, "key_depth_initial >= depth_foul_threshold"},
        {"no return movement", no_movement, nullptr, "Not exists value for: pl_0/key/foul_angle_return_params/@accel_abs"},
        {"a handle animation too short", long_game, nullptr, "warning_click_frames + 1"},
        {"no key image", Entry{}, "pl/key", "EXPECT: m_image"},
        {"no handle image", Entry{}, "pl/door_handle", "EXPECT: animation_data"},
        {"no hint image", Entry{}, "pl/action_rotation_hint", "EXPECT: m_action_hint_image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the loader over from the fixture's images for this round. Its destructor removes
        // the loader altogether, so after the loop no test images are served.
        korvo::test::MiniGameImages own_images;
        auto add = [&](const std::string& path, int width, int height, std::uint32_t argb, int rows) {
            if (!c.missing_image || path != c.missing_image)
                own_images.add(path, width, height, argb, rows);
        };
        add("pl/door_handle", 40, 160, 0xFF808080u, 16);
        add("pl/key", 20, key_height, key_green, 1);
        add("pl/action_rotation_hint", 30, 30, 0, 1);
        add("pl/action_pushing_hint", 30, 30, 0, 1);
        korvo::test::LogCapture log;
        start(c.entry);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // The rest of the round takes, turns and releases the key, runs a second of updates and
        // draws; the point is that all of it gets through despite the flaw.
        grab();
        drag(right, 30);
        game.select_release();
        for (int i = 0; i < 50; ++i)
            game.update(0.02f);
        auto target = std::make_shared<fw::MemoryImage>(800, 600);
        fw::Graphics g(target.get());
        game.draw(g);
    }
    // Settings of another game: logged, and the game plays on settings of its own.
    korvo::test::LogCapture log;
    // The base settings cannot be cast to the lock's own type. The settings used in their place
    // have no iterations, so the game counts as complete at once.
    game.create(std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(), nullptr);
    EXPECT_NE(log.text().find("dynamic_pointer_cast<PickLockSettings>"), std::string::npos);
    game.update(0.02f);
    EXPECT_TRUE(game.complete());
}

TEST_F(PickLockGame, TheKeyIsTakenNearItsSegmentOnly)
{
    struct Case {
        Vector2I at;
        bool taken;
    };
    // The key points up from the keyhole, 70 pixels of it outside the lock.
    const std::vector<Case> cases = {
        {{409, 260}, true}, {{410, 260}, false}, {{400, 221}, true}, {{400, 220}, false},
        {{400, 309}, true}, {{400, 310}, false}, {{391, 300}, true}, {{600, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        start(); // a key taken below the keyhole turns to point down
        cursor = c.at;
        // The cursor's shape is looked at after an update, both before the press and while the key
        // is held.
        game.update(0.02f);
        EXPECT_EQ(game.cursor_id(), c.taken ? korvo::game::lib::cursor_type_name(1) : "");
        game.select_press();
        EXPECT_EQ(key().state(), c.taken ? Key::held : Key::idle);
        game.update(0.02f);
        EXPECT_EQ(game.cursor_id(), c.taken ? korvo::game::lib::cursor_type_name(2) : "");
        game.select_release();
        EXPECT_EQ(key().state(), Key::idle);
    }
}

TEST_F(PickLockGame, TheDraggedKeyFollowsTheCursorWithinItsInterval)
{
    start();
    // Taken 9 pixels beside its axis: the offset across the axis is kept.
    cursor = {409, 250};
    game.select_press();
    ASSERT_EQ(key().state(), Key::held);
    cursor = {409, 240};
    game.update(0.02f);
    EXPECT_NEAR(key().angle(), up, 1e-6);
    // Depth follows the cursor's distance from the keyhole: it grows from about 50.8 to 60.7, so
    // the key comes out by about 9.9 to a depth near 20.1. That is still within the foul threshold
    // of 12, so the key stays held.
    EXPECT_NEAR(key().depth(), 30 + std::hypot(9.0, 50.0) - std::hypot(9.0, 60.0), 1e-3);

    // A lock that never fouls, so that the key may go anywhere.
    Entry free_entry;
    // The target angle 2 lies in the gap between 1.6 and 3.2 where the key cannot go, so the turn
    // never completes and the step stays the same.
    free_entry.iterations = "angle_xoy_0='2' depth_0='10'";
    free_entry.depth_foul = "1000";
    struct Case {
        const char* what;
        Vector2I at;
        double angle;
    };
    // The interval runs from 3.2 through up and right to 1.6, near straight down.
    const std::vector<Case> cases = {
        {"from up through 0 to down right", {435, 335}, std::atan2(35.0, 35.0)},
        {"just past 1.6: to the nearer end", {394, 350}, 1.6},
        {"just short of 3.2: to the nearer end", {350, 302}, 3.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(free_entry);
        grab(50);
        cursor = c.at;
        game.update(0.02f);
        EXPECT_NEAR(key().angle(), c.angle, 1e-6);
    }
    // Pulled further out than it went in: the depth stops at 0.
    start(free_entry);
    grab(50);
    // Asks for 40 less than nothing by moving the cursor 120 pixels away.
    drag(up, -40);
    EXPECT_EQ(key().depth(), 0);
    EXPECT_EQ(key().state(), Key::held);
}

TEST_F(PickLockGame, TheHeldQuantityFoulsOnlyPastItsThreshold)
{
    struct Case {
        const char* what;
        double distance; // up from the keyhole, taken at 50 with the key 30 deep
        bool fouled, warning;
        float intensity;
    };
    // While the key is being turned, its depth is the held quantity; it is 80 less the distance,
    // and should stay at 30. Straying by exactly 6 is not yet a warning and by exactly 12 not yet
    // a foul, but at 12 the warning is already over. Straying counts in both directions: 37 means
    // a depth of 43, which is 13 too deep.
    const std::vector<Case> cases = {
        {"held", 50, false, false, 0},
        {"at the warning threshold", 56, false, false, 0},
        {"in the warning band", 57, false, true, 7.0f / 6},
        {"at the foul threshold", 62, false, false, 0},
        {"past the foul threshold", 63, true, false, 0},
        {"pushed in past it", 37, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        events.clear();
        grab(50);
        point(up, c.distance);
        game.update(0.02f);
        EXPECT_EQ(key().state(), c.fouled ? Key::returning : Key::held);
        EXPECT_EQ(key().in_warning(), c.warning);
        EXPECT_FLOAT_EQ(key().warning_intensity(), c.intensity);
        // A foul at the first step leaves the handle nothing to swing back.
        EXPECT_EQ(handle().state(), c.warning ? Handle::warning : Handle::idle);
    }

    // A turn exactly on the valid threshold completes the step, one pixel more does not.
    const float deviation = float(std::atan2(2.0, 50.0));
    for (const auto& [dy, done] : std::vector<std::pair<int, bool>>{{3, false}, {2, true}}) {
        SCOPED_TRACE(dy);
        Entry entry;
        entry.angle_valid = float_text(deviation);
        start(entry);
        grab(50);
        cursor = {450, 300 + dy};
        game.update(0.02f);
        EXPECT_EQ(key().step(), done ? Key::pushing : Key::rotation);
    }
    // While pushing the angle is held: at 0.32 from the target it fouls.
    start();
    grab(50);
    drag(right, 30);
    ASSERT_EQ(key().step(), Key::pushing);
    // 9 pixels down at 45 across is about 0.2, between warning and foul; 15 down is about 0.32,
    // past 0.3. Both positions leave the depth more than 3 short of the target 40, so the push
    // does not complete in between.
    cursor = {445, 300 + 9};
    game.update(0.02f);
    EXPECT_TRUE(key().in_warning());
    cursor = {445, 300 + 15};
    game.update(0.02f);
    EXPECT_EQ(key().state(), Key::returning);
}

TEST_F(PickLockGame, DraggedThroughEveryStepTheLockOpensOnceTheHandleRests)
{
    start();
    grab(50);
    drag(right, 30);
    EXPECT_EQ(key().step(), Key::pushing);
    EXPECT_EQ(key().hint_text().text(), L"Push or pull the key");
    EXPECT_FLOAT_EQ(key().target_depth(), 40);
    drag(right, 40);
    EXPECT_EQ(key().iteration(), 1u);
    EXPECT_EQ(key().step(), Key::rotation);
    // The second iteration: turned back up at the depth reached, then pulled out to 35. Every
    // finished step makes the handle click once.
    drag(up, 40);
    drag(up, 35);
    EXPECT_EQ(key().iteration(), 2u);
    // Four clicks forward; not open while the handle still moves.
    EXPECT_TRUE(handle().busy());
    // The last step alone does not open the lock; the handle has to finish its movement first.
    EXPECT_FALSE(game.complete());
    settle_handle();
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(handle().clicks(), 4u);
    EXPECT_EQ(int(handle().frame()), 3 * 4 + 2);
    game.update(0.02f);
    EXPECT_FALSE(key().hint_text().is_visible());
    EXPECT_EQ(key().hint_image(), nullptr);
    EXPECT_EQ(count("success"), 1); // the clicks in a row replace each other up to the last
    EXPECT_EQ(events.front(), "started 0");
    EXPECT_EQ(count("started 1"), 2);
    // The start, the second iteration, and once more after the last push, when the step goes back
    // to turning although no iteration is left.
    EXPECT_EQ(count("started 0"), 3);
    EXPECT_EQ(count("foul"), 0);
}

TEST_F(PickLockGame, AFoulLosesEverythingAndIsToldOnceKeyAndHandleRest)
{
    start();
    grab(50);
    drag(right, 30);
    drag(right, 40);
    // Lets the two clicks finish, so the handle rests at frame 8 and the foul has something to
    // swing back.
    settle_handle();
    ASSERT_EQ(key().iteration(), 1u);
    ASSERT_EQ(handle().clicks(), 2u);
    events.clear();
    // The second turn holds the depth at 40, so 53 strays by 13, one more than allowed.
    drag(right, 40 + 13); // too deep while turning
    ASSERT_EQ(key().state(), Key::returning);
    EXPECT_EQ(handle().state(), Handle::foul);
    EXPECT_EQ(handle().clicks(), 0u);
    game.select_release(); // changes nothing
    EXPECT_EQ(key().state(), Key::returning);
    double lowest = 0, highest = 0;
    int updates = 0;
    while (count("foul") == 0 && updates++ < 10000) {
        game.update(0.02f);
        // Checked again after the update, because the one that reports the foul also sets the
        // angle back to 4.712389, which would spoil the highest angle seen.
        if (count("foul") == 0) {
            EXPECT_EQ(key().state(), Key::returning);
            lowest = std::min(lowest, key().angle());
            highest = std::max(highest, key().angle());
        }
    }
    ASSERT_EQ(count("foul"), 1);
    // Back from the right to up by the shorter arc, through up-right.
    EXPECT_GE(lowest, -down - 0.01);
    EXPECT_LE(highest, 0.0);
    EXPECT_FALSE(handle().busy());
    EXPECT_EQ(int(handle().frame()), 2);
    EXPECT_EQ(key().state(), Key::idle);
    EXPECT_EQ(key().iteration(), 0u);
    EXPECT_EQ(key().step(), Key::rotation);
    EXPECT_FLOAT_EQ(float(key().angle()), 4.712389f);
    EXPECT_FLOAT_EQ(key().depth(), 30);
    // The first step is reported as started again before the foul is told.
    EXPECT_EQ(events, (std::vector<std::string>{"started 0", "foul"}));
}

TEST_F(PickLockGame, AKeyInTheWarningBandTwitchesTheHandleFasterTheFurtherItStrays)
{
    struct Case {
        std::string frames;
        double distance;
    };
    std::vector<int> updates_to_first_warning;
    // The first two differ only in how far the key strays, by 7 and by 11 pixels. The third has no
    // warning frames, so its rest is frame 0 and the twitch has no way to go.
    for (const Case& c : std::vector<Case>{{"success_click_frames='3' warning_click_frames='2'", 57},
                                           {"success_click_frames='3' warning_click_frames='2'", 61},
                                           {"success_click_frames='3' warning_click_frames='0'", 57}}) {
        SCOPED_TRACE(c.frames + " at " + std::to_string(c.distance));
        Entry entry;
        entry.handle_frames = c.frames;
        start(entry);
        events.clear();
        grab(50);
        point(up, c.distance);
        float lowest_frame = handle().frame();
        int first = 0;
        for (int update = 1; update <= 200; ++update) {
            game.update(0.02f);
            lowest_frame = std::min(lowest_frame, handle().frame());
            // Keeps the first update that brought a warning; updates count from 1, so 0 means none
            // came.
            if (!first && count("warning 0"))
                first = update;
        }
        updates_to_first_warning.push_back(first);
        EXPECT_GT(count("warning 0"), 2); // back to back while it stays
        EXPECT_EQ(count("warning 1"), 0);
        // Back from the rest (the warning frames) by the warning frames.
        EXPECT_EQ(int(lowest_frame), 0);
    }
    EXPECT_LT(updates_to_first_warning[1], updates_to_first_warning[0]);
    // With no frames to cover, the way back and the return each still take one update.
    EXPECT_EQ(updates_to_first_warning[2], 2); // nothing to play: two empty halves

    // A step done during a twitch replaces it and clicks on from the old rest.
    start();
    grab(50);
    point(up, 58);
    game.update(0.02f);
    game.update(0.02f);
    ASSERT_EQ(handle().state(), Handle::warning);
    // The cursor stays 58 pixels away, so the depth remains 22, in the warning band but no foul,
    // while the angle jumps to its target and completes the turn.
    drag(right, 22);
    EXPECT_EQ(key().step(), Key::pushing);
    EXPECT_EQ(handle().state(), Handle::success);
    EXPECT_GE(handle().frame(), 2.0f);
    // One click from the rest at 2 ends at 5; the upper limit leaves half a frame beyond that.
    EXPECT_LE(handle().frame(), 5.5f);
    settle_handle();
    EXPECT_EQ(int(handle().frame()), 5);
}

TEST_F(PickLockGame, WithIterationsDisabledTheKeyMovesFreelyAndNeverOpens)
{
    // Switched on before start(), so it holds while the entry is loaded as well as during play.
    ConfigSwitch disabled("debug/@pick_lock_disable_iterations", true);
    start();
    grab(50);
    drag(right, 30);
    drag(right, 40);
    // A depth of 75 is 45 away from the start, far past the foul threshold of 12, and the key is
    // still held.
    drag(up, 75);
    EXPECT_EQ(key().iteration(), 0u);
    EXPECT_EQ(key().state(), Key::held);
    EXPECT_FLOAT_EQ(key().depth(), 75);
    settle_handle();
    EXPECT_FALSE(game.complete());
}

TEST_F(PickLockGame, TheKeyIsDrawnAlongItsAngleAndDroppedWhenPaused)
{
    start();
    auto drawn = [this] {
        auto target = std::make_shared<fw::MemoryImage>(800, 600);
        target->Fill(0xFF000000u);
        {
            // The inner scope ends the drawing object before the picture is handed back and read.
            fw::Graphics g(target.get());
            game.draw(g);
        }
        return target;
    };
    auto green_at = [](const fw::MemoryImage& image, int x, int y) { return image.GetPixel(x, y) == key_green; };
    // Up from the keyhole 70 pixels, the other 30 inside the lock below it.
    auto upright = drawn();
    // The 100 pixels run from y = 230 to y = 330, so 240 and 320 are on the key and 220 is past
    // its end. Turned to the right, the same span lies from x = 370 to x = 470.
    EXPECT_TRUE(green_at(*upright, 400, 240));
    EXPECT_TRUE(green_at(*upright, 400, 320));
    EXPECT_FALSE(green_at(*upright, 400, 220));
    EXPECT_FALSE(green_at(*upright, 440, 300));
    grab(50);
    drag(right, 30);
    auto turned = drawn();
    EXPECT_TRUE(green_at(*turned, 460, 300));
    EXPECT_TRUE(green_at(*turned, 380, 300));
    EXPECT_FALSE(green_at(*turned, 400, 250));
    EXPECT_FALSE(green_at(*turned, 360, 300));

    ASSERT_EQ(key().state(), Key::held);
    game.pause();
    // No update runs between the pause and the check; only a draw does.
    drawn();
    EXPECT_EQ(key().state(), Key::idle);
}
