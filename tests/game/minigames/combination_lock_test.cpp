// Combination lock: the settings an entry gives, what a click turns, what a check finds,
// the submit animations and the check button, the colour pulse after the win, and the
// symbols cut into strips on the cylinder.
#include "game/minigames/combination_lock/combination_lock.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <numbers>
#include <vector>

namespace cl = korvo::combination_lock;
using korvo::math::Vector2I;

namespace {

// Three rollers of four symbols each unless a test says otherwise.
struct Entry {
    // Each string becomes the language text of the roller with that number. An empty string sets
    // no text at all, which is how a roller without symbols is made.
    std::vector<std::string> rollers = {"ABCD", "ABCD", "ABCD"};
    // Against the default rollers "ABCD" this answer means symbol indices 1, 2, 0, the code that
    // the winning tests hand to set_code.
    std::string answer = "BCA";
    bool hide_check_button = true;
    // Kept as text because it is pasted into the XML. A test can thus give 100, more than the
    // diameter of 80 that the radius of 40 allows.
    std::string chord = "12"; // between two symbols on the cylinder
    std::string frame_rows = "4";
};

// These constants repeat numbers that entry_xml writes as literal text, so a change to either side
// must be made in both or the expected times and angles no longer match the lock under test.
constexpr float rotation_time = 0.4f;
constexpr float success_time = 0.5f;
constexpr float failure_time = 0.3f;
constexpr float radius = 40;
constexpr float chord = 12;
const Vector2I roller_size{60, 60};

// Rollers stand 100 pixels apart and are 60 wide, which leaves a gap of 40 between neighbours:
// roller 0 covers x from 100 to 159 and roller 1 begins at 200.
Vector2I roller_place(int n) { return {100 + 100 * n, 100}; }

std::string entry_xml(const Entry& entry, const std::string& lang_path)
{
    std::string rollers;
    // Numbers run from 0 without a hole, since the loader stops its list of rollers at the first
    // missing number.
    for (std::size_t n = 0; n < entry.rollers.size(); ++n) {
        const Vector2I at = roller_place(int(n));
        rollers +=
            "<roller" + std::to_string(n) + " position='" + std::to_string(at.x) + ";" + std::to_string(at.y) + "'/>";
    }
    return "<root><lock_0 graphics_dir='lock' background='lock/background' lang_xml_path='" + lang_path +
           "' hide_test_button_when_submit_animation='" + (entry.hide_check_button ? "true" : "false") +
           "'><rollers image_fname='lock/roller' image_num_rows='" + entry.frame_rows +
           "' font_id='box' rotation_time='0.4' radius='40' "
           "symbol_ly_for_init_pos='" +
           entry.chord + "' symbol_drawing_num_rows='16'>" + rollers +
           "</rollers><submit_success_animation image_path='lock/open' play_time='0.5' position='400;300'/>"
           "<submit_unsuccess_animation image_path='lock/shake' play_time='0.3' position='400;300'/>"
           "<complete_animation color='0;0;0'><key_0 time='0' value='0'/><key_1 time='0.5' value='1'/>"
           "<key_2 time='1' value='0'/></complete_animation></lock_0></root>";
}

// A lock on the fixture's skin, its cursor where the test puts it, its check button a
// record of what the lock asked of it.
class CombinationLockGame : public korvo::test::ButtonScreen {
protected:
    // The roller image is four frames high, 240 pixels for frames of 60, to agree with the default
    // of four image rows. The shadow and reflex images have the size of a single frame.
    CombinationLockGame()
    {
        manifest.add_font("box", std::make_shared<korvo::test::BoxFont>(6, 10, 8));
        make_skin("<menu/>", "<menu><title>Lock</title></menu>");
        images.add("lock/roller", roller_size.x, roller_size.y * 4);
        images.add("lock/roller_shadow", roller_size.x, roller_size.y);
        images.add("lock/roller_reflex", roller_size.x, roller_size.y);
        images.add("lock/open", 100, 100);
        images.add("lock/shake", 100, 100);
    }

    // Each start reads its texts from a language node of its own, so that the texts of
    // an earlier case are not there to be found.
    void start(const Entry& entry = {}, bool with_button_hook = true)
    {
        // The counter is raised before use, so the first start reads from menu/lock_texts_1 and a
        // second start in the same test from menu/lock_texts_2.
        const std::string node = "menu/lock_texts_" + std::to_string(++starts);
        // The text is widened character by character, which holds for the plain ASCII symbols used
        // here. An empty answer leaves the node unset.
        if (!entry.answer.empty())
            korvo::engine::skin()->set_text(node, std::wstring(entry.answer.begin(), entry.answer.end()));
        for (std::size_t n = 0; n < entry.rollers.size(); ++n)
            if (!entry.rollers[n].empty())
                korvo::engine::skin()->set_text(node + "/rollers/roller" + std::to_string(n),
                                                std::wstring(entry.rollers[n].begin(), entry.rollers[n].end()));
        korvo::engine::XmlReader reader;
        reader.load_from_text(entry_xml(entry, node));
        settings = std::make_shared<cl::CombinationLockSettings>();
        // Without the hook the settings keep no way to show or hide the check button, a state that
        // one test asks for on purpose.
        if (with_button_hook)
            settings->set_test_button_hook([this](bool shown) { button_calls.push_back(shown); });
        // The cursor hook reads the member at the time of the call, so a test moves the mouse just
        // by assigning cursor. The second hook does nothing but count its calls in packets_20.
        settings->set_host_hooks([this] { return cursor; }, [this] { ++packets_20; }, [] {});
        settings->load(reader, "lock_0");
        game.create(settings, nullptr);
    }

    // Uses at(), so a wrong number or a lock with too few rollers throws instead of reading past
    // the end of the list.
    cl::CombinationLockRoller& roller(int n) { return *game.rollers().at(std::size_t(n)); }
    void click_at(const Vector2I& point)
    {
        // The press carries no coordinates: the lock asks the cursor hook for them, so the point
        // has to be stored before select_press.
        cursor = point;
        game.select_press();
        game.select_release();
    }
    // The offset of 30;30 is the middle of a frame of 60 by 60, far from the edges that
    // WhatAClickReaches probes.
    void click(int n) { click_at(roller_place(n) + Vector2I{30, 30}); }
    // Time passes in steps of 0.02, and the last step may go past the requested end. Callers that
    // need an animation to be over therefore add a margin, and none of them relies on an exact
    // stop.
    void run(float seconds)
    {
        for (float played = 0; played < seconds; played += 0.02f)
            game.update(0.02f);
    }
    void settle_rollers()
    {
        // The limit is 1000 updates, about 20 seconds of play against a roll of 0.4, so a roller
        // that hangs ends in a reported failure instead of an endless loop. Rollers already at
        // rest cost no update.
        for (int updates = 0; updates < 1000; ++updates) {
            bool rolling = false;
            for (const auto& r : game.rollers())
                rolling = rolling || !r->idle();
            if (!rolling)
                return;
            game.update(0.02f);
        }
        ADD_FAILURE() << "a roller never came to rest";
    }
    // Each roller turned on to the symbol of its place, one roll at a time.
    void set_code(const std::vector<int>& symbols)
    {
        // A click only moves a roller forward, so going from symbol 3 to 0 works by wrapping. Each
        // roll must settle before the next click, as a rolling roller ignores it. The wanted index
        // must exist on the roller and the lock must accept clicks, or this loop does not end.
        for (std::size_t n = 0; n < symbols.size(); ++n)
            while (roller(int(n)).symbol_index() != symbols[n]) {
                click(int(n));
                settle_rollers();
            }
    }

    korvo::test::MiniGameImages images;
    std::shared_ptr<cl::CombinationLockSettings> settings;
    cl::CombinationLock game;
    Vector2I cursor{0, 0};
    int packets_20 = 0;
    int starts = 0;
    // Holds the visibility values in the order the lock sent them, so tests can compare both how
    // often the hook was called and with what.
    std::vector<bool> button_calls;
};

} // namespace

TEST(CombinationLockSettings, AnEntryGivesEveryValueAndAMissingOneIsLoggedWithItsDefault)
{
    // The first entry leaves out some optional parts and has holes in its numbered lists, while
    // the second is an element with nothing in it. Together they separate defaults that are taken
    // silently from those that are logged.
    korvo::engine::XmlReader reader;
    reader.load_from_text(
        "<root><full graphics_dir='g' background='g/back' lang_xml_path='menu/lock' "
        "hide_test_button_when_submit_animation='true'>"
        "<rollers image_fname='g/roller' image_num_rows='4' font_id='f' rotation_time='0.25' radius='30.5' "
        "symbol_ly_for_init_pos='11' symbol_drawing_num_rows='200'>"
        "<roller0 position='12.9;-3.7'/><roller1 position='40'/><roller3 position='1;1'/></rollers>"
        "<submit_success_animation image_path='g/open' play_time='0.75' position='5;6'/>"
        "<submit_unsuccess_animation image_path='g/shake' position='7'/>"
        "<complete_animation color='10;20'><key_0 time='0' value='0'/><key_1 time='0.5' value='1'/>"
        "<key_3 time='1' value='0'/></complete_animation></full><empty/></root>");

    cl::CombinationLockSettings full;
    {
        // The capture lives in its own block, so it has ended before the second one starts for the
        // empty entry.
        korvo::test::LogCapture log;
        full.load(reader, "full");
        // The missing play_time, y values and third colour part must be filled in without a
        // complaint. Only the lack of a whole value, as in the empty entry below, is logged.
        EXPECT_EQ(log.text().find("EXPECT"), std::string::npos) << log.text();
    }
    EXPECT_EQ(full.graphics_dir, "g");
    EXPECT_EQ(full.background, "g/back");
    EXPECT_EQ(full.lang_xml_path, "menu/lock");
    EXPECT_EQ(full.roller_image, "g/roller");
    EXPECT_EQ(full.roller_image_rows, 4);
    EXPECT_EQ(full.font_id, "f");
    EXPECT_FLOAT_EQ(full.rotation_time, 0.25f);
    EXPECT_FLOAT_EQ(full.radius, 30.5f);
    EXPECT_FLOAT_EQ(full.symbol_chord, 11);
    // Loading keeps the 200 as written. The limit of 128 strips belongs to cylinder_strips, which
    // applies it when the symbol is cut.
    EXPECT_EQ(full.symbol_strips, 200);
    EXPECT_TRUE(full.hide_test_button_when_submit_animation);
    // Truncated toward zero, a missing y is 0, and a gap ends the list.
    EXPECT_EQ(full.roller_positions, (std::vector<Vector2I>{{12, -3}, {40, 0}}));
    EXPECT_EQ(full.submit_success_animation.image_path, "g/open");
    EXPECT_FLOAT_EQ(full.submit_success_animation.play_time, 0.75f);
    EXPECT_EQ(full.submit_success_animation.position, (Vector2I{5, 6}));
    // This animation has no play_time in the entry, so its length is 0.
    EXPECT_FLOAT_EQ(full.submit_unsuccess_animation.play_time, 0);
    EXPECT_EQ(full.submit_unsuccess_animation.position, (Vector2I{7, 0}));
    // The third key is named key_3, and with key_2 absent the reading stops after two keys, just
    // as it does with the rollers.
    EXPECT_EQ(full.complete_animation.keys, (std::vector<std::pair<float, float>>{{0, 0}, {0.5f, 1}}));
    // Only red and green are given: blue becomes 0 and the colour is opaque.
    EXPECT_EQ(full.complete_animation.color, fw::Color(10, 20, 0, 255));

    cl::CombinationLockSettings empty;
    korvo::test::LogCapture log;
    empty.load(reader, "empty");
    const std::string text = log.text();
    // Each key is the full path of an attribute below the entry, and the log must name every one
    // of them. SCOPED_TRACE tells which path was missing when a check fails.
    for (const char* key :
         {"empty/@graphics_dir", "empty/@background", "empty/@lang_xml_path", "empty/rollers/@image_fname",
          "empty/rollers/@image_num_rows", "empty/rollers/@font_id", "empty/rollers/@rotation_time",
          "empty/rollers/@radius", "empty/rollers/@symbol_ly_for_init_pos", "empty/rollers/@symbol_drawing_num_rows",
          "empty/submit_success_animation/@image_path", "empty/submit_unsuccess_animation/@image_path",
          "empty/@hide_test_button_when_submit_animation", "empty/complete_animation/@color"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(text.find(std::string("Not exists value for: ") + key), std::string::npos);
    }
    // A list of keys has no single attribute to miss, so its lack is reported as a failed
    // condition instead of a missing value.
    EXPECT_NE(text.find("!complete_animation.keys.empty()"), std::string::npos);
    EXPECT_TRUE(empty.roller_positions.empty());
    EXPECT_FALSE(empty.hide_test_button_when_submit_animation);
    EXPECT_EQ(empty.symbol_strips, 0);
}

TEST_F(CombinationLockGame, CreateSetsEveryRollerOnItsFirstSymbolUnderItsFrame)
{
    start();
    ASSERT_EQ(game.rollers().size(), 3u);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(roller(n).idle());
        EXPECT_EQ(roller(n).symbol_index(), 0);
        EXPECT_EQ(roller(n).symbol_count(), 4);
        const Vector2I at = roller_place(n);
        // The frame takes its size from one row of the image, 240 / 4 = 60 high, and not from the
        // whole image.
        EXPECT_EQ(roller(n).frame_rect(), (korvo::math::RectI{at.x, at.y, at.x + roller_size.x, at.y + roller_size.y}));
        // The shown symbol sits in the middle of the front: half of it above the axis.
        EXPECT_FLOAT_EQ(roller(n).angle(), std::numbers::pi_v<float> / 2 - 10 / radius * 0.5f);
        EXPECT_FALSE(roller(n).frame_spot().is_playing());
    }
    // The chord between two symbols is turned into the angle that spans it: 2 * asin(6 / 40) is
    // about 0.301 radians, some 17 degrees per step.
    EXPECT_FLOAT_EQ(roller(0).step_angle(), 2 * std::asin(chord * 0.5f / radius));
    EXPECT_FALSE(game.success_drawer().visible());
    EXPECT_FALSE(game.failure_drawer().visible());
    EXPECT_FALSE(game.submit_playing());
    // The period is the time of the last pulse key, which entry_xml puts at 1.
    EXPECT_FLOAT_EQ(game.pulse_period(), 1);
    EXPECT_FALSE(game.complete());
}

TEST_F(CombinationLockGame, BrokenSettingsAreLoggedAndGiveALockThatNeverCrashes)
{
    struct Case {
        const char* what;
        Entry entry;
        const char* logged;
    };
    // The first two cases break the lock in the same way, as one missing roller text causes two
    // different complaints. Where the last value is left out, Entry's own default of "4" rows
    // applies. In the last case two billion rows are asked of an image 240 pixels high.
    const std::vector<Case> cases = {
        {"a roller without symbols", {{"ABCD", "", "ABCD"}, "BCA", true, "12", "4"}, "!str.empty()"},
        {"a shown symbol the roller does not have",
         {{"ABCD", "", "ABCD"}, "BCA", true, "12"},
         "(UInt)char_index < roller_chars_.size()"},
        {"no answer", {{"ABCD", "ABCD", "ABCD"}, "", true, "12", "4"}, "!str_dst.empty()"},
        {"a chord longer than the diameter", {{"ABCD"}, "A", true, "100", "4"}, "ly <= 2*m_roller_radius"},
        {"more frame rows than the frame has pixels",
         {{"ABCD"}, "B", true, "12", "2000000000"},
         "image_num_rows <= image height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        start(c.entry);
        // The count is taken from the game because some cases have one roller and others three.
        // Clicks are sent even to broken rollers, which must survive them.
        for (int n = 0; n < int(game.rollers().size()); ++n) {
            click(n);
            run(rotation_time + 0.1f);
        }
        game.on_test_button();
        run(failure_time + 0.1f);
        // Drawing goes to an image in memory, so the drawing code also runs on the broken lock
        // without a window.
        fw::MemoryImage screen(1024, 768);
        fw::Graphics graphics(&screen);
        game.draw(graphics);
        // The log is read last, so the complaint may come from loading, creating, clicking,
        // checking or drawing.
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
    }

    // Settings of another game: logged, and a lock without rollers, whose empty code the
    // check finds right, so that the player is not held up by it.
    korvo::test::LogCapture log;
    // The same game object is created anew with settings of the base class, so the rollers of the
    // last case must be gone as well.
    game.create(std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(), nullptr);
    EXPECT_NE(log.text().find("dynamic_pointer_cast<CombinationLockSettings>(settings)"), std::string::npos);
    EXPECT_TRUE(game.rollers().empty());
    game.select_press();
    game.update(0.02f);
    // An empty code does not win by itself: updates alone leave the lock open to play until the
    // check is asked for.
    EXPECT_FALSE(game.complete());
    game.on_test_button();
    game.update(0.02f);
    EXPECT_TRUE(game.complete());
}

TEST_F(CombinationLockGame, AClickTurnsTheRollerUnderItOnBySymbolAndWrapsAfterTheLast)
{
    struct Case {
        const char* what;
        int clicks;
        int symbol;
    };
    // The expected symbol is the number of clicks modulo the four symbols, so six clicks give 6 %
    // 4 = 2.
    const std::vector<Case> cases = {
        {"one click", 1, 1}, {"three clicks", 3, 3}, {"four clicks wrap", 4, 0}, {"six clicks", 6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        // start() does not reset this counter, so each case has to begin from zero itself.
        packets_20 = 0;
        for (int k = 0; k < c.clicks; ++k) {
            click(1);
            // No update has run since the click, so the roll must begin with the click itself and
            // not with the next frame.
            EXPECT_FALSE(roller(1).idle());
            settle_rollers();
        }
        EXPECT_EQ(roller(1).symbol_index(), c.symbol);
        // The neighbours are checked too, since a click must turn no roller but the one under the
        // cursor.
        EXPECT_EQ(roller(0).symbol_index(), 0);
        EXPECT_EQ(roller(2).symbol_index(), 0);
        EXPECT_EQ(packets_20, c.clicks);
    }
}

TEST_F(CombinationLockGame, WhatAClickReaches)
{
    struct Case {
        const char* what;
        Vector2I point;
        int roller; // -1: none
    };
    const Vector2I first = roller_place(0);
    // The frame includes its left and top edges but not its right and bottom ones: for the first
    // roller 100 and 159 are hits and 160 is a miss. The point between two rollers is 180;110, at
    // a height where both frames reach, so only x makes it miss.
    const std::vector<Case> cases = {
        {"the frame's top-left corner", first, 0},
        {"its bottom-right pixel", first + roller_size - Vector2I{1, 1}, 0},
        {"just right of the frame", first + Vector2I{roller_size.x, 10}, -1},
        {"just below the frame", first + Vector2I{10, roller_size.y}, -1},
        {"just above the frame", first + Vector2I{10, -1}, -1},
        {"the last roller", roller_place(2) + Vector2I{5, 5}, 2},
        {"between two rollers", roller_place(1) - Vector2I{20, -10}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        packets_20 = 0;
        click_at(c.point);
        // With -1 as the expected roller the comparison holds for every n, so all three must stay
        // idle.
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(roller(n).idle(), n != c.roller);
        EXPECT_EQ(packets_20, c.roller >= 0 ? 1 : 0);
    }
}

TEST_F(CombinationLockGame, AClickOnARollingRollerDoesNotRestartItButStillCounts)
{
    start();
    packets_20 = 0;
    click(0);
    run(rotation_time / 2);
    // Time and angle are taken halfway through the roll, and no update runs before they are
    // compared, so any difference would come from the second click.
    const int time_ms = roller(0).frame_spot().time_ms();
    const float angle = roller(0).angle();
    click(0);
    EXPECT_EQ(roller(0).frame_spot().time_ms(), time_ms);
    EXPECT_FLOAT_EQ(roller(0).angle(), angle);
    EXPECT_EQ(packets_20, 2);
    settle_rollers();
    // The second click is not kept for later either: the roller moves one symbol, not two.
    EXPECT_EQ(roller(0).symbol_index(), 1);
}

TEST_F(CombinationLockGame, DuringARollTheAngleGrowsTowardOneStep)
{
    start();
    const float rest = roller(0).angle();
    click(0);
    // One update of exactly half the rotation time shows that the angle grows evenly, as half of
    // the step must be reached.
    game.update(rotation_time / 2);
    EXPECT_NEAR(roller(0).angle(), rest + roller(0).step_angle() / 2, 1e-4f);
    EXPECT_FALSE(roller(0).idle());
    // The extra 0.01 keeps rounding from leaving the roll just short of its end.
    game.update(rotation_time / 2 + 0.01f);
    EXPECT_TRUE(roller(0).idle());
    // At the end the angle returns to its resting value instead of staying one step further,
    // because the turn is now held by the symbol index.
    EXPECT_FLOAT_EQ(roller(0).angle(), rest);
}

TEST_F(CombinationLockGame, TheCheckFindsTheRightCodeOnlyWithEveryRollerAtRestOnIt)
{
    struct Case {
        const char* what;
        std::vector<std::string> rollers;
        std::string answer;
        std::vector<int> code;
        bool keep_rolling; // the last roller is clicked once more before the check
        bool right;
    };
    // The rolling case is set to 1, 2, 3 and clicked once more, so its last roller is on the way
    // from 3 to 0, the right symbol, and fails only because it moves. In the case of differing
    // symbols "Y3Q" is found at 1, 2 and 0, as 3 is the third symbol of "7531". An answer that is
    // too short leaves the third roller without a match.
    const std::vector<Case> cases = {
        {"the right code", {"ABCD", "ABCD", "ABCD"}, "BCA", {1, 2, 0}, false, true},
        {"one roller wrong", {"ABCD", "ABCD", "ABCD"}, "BCA", {1, 2, 1}, false, false},
        {"all at their first symbols", {"ABCD", "ABCD", "ABCD"}, "BCA", {0, 0, 0}, false, false},
        {"right but one still rolling", {"ABCD", "ABCD", "ABCD"}, "BCA", {1, 2, 3}, true, false},
        {"rollers of their own symbols", {"XY", "7531", "QRS"}, "Y3Q", {1, 2, 0}, false, true},
        {"an answer shorter than the rollers", {"ABCD", "ABCD", "ABCD"}, "BC", {1, 2, 0}, false, false},
        {"a longer answer matches its first symbols", {"ABCD", "ABCD"}, "BCA", {1, 2}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.rollers = c.rollers;
        entry.answer = c.answer;
        start(entry);
        set_code(c.code);
        if (c.keep_rolling)
            click(int(c.code.size()) - 1);
        // The check is asked directly before the button is pressed. With no update in between, the
        // button must come to the same result.
        EXPECT_EQ(game.check_combination(), c.right);
        game.on_test_button();
        EXPECT_EQ(game.solved(), c.right);
        EXPECT_EQ(game.success_drawer().is_playing(), c.right);
        // Exactly one of the two animations plays after a check, so a failed check starts the
        // failure one.
        EXPECT_EQ(game.failure_drawer().is_playing(), !c.right);
    }
}

TEST_F(CombinationLockGame, AWrongCheckReplaysTheFailureAndBlocksClicksAndChecksWhileItPlays)
{
    start();
    game.on_test_button();
    ASSERT_TRUE(game.failure_drawer().is_playing());
    run(failure_time / 2);
    // Neither a click nor a check reaches the lock while the failure plays.
    const float halfway = game.failure_drawer().time();
    // The animation must have moved on from 0, or the comparison below could not tell a restart
    // from an untouched one.
    EXPECT_GT(halfway, 0);
    packets_20 = 0;
    click(0);
    game.on_test_button();
    EXPECT_TRUE(roller(0).idle());
    EXPECT_EQ(packets_20, 0);
    EXPECT_FLOAT_EQ(game.failure_drawer().time(), halfway);

    // Half was already played, so another full length is sure to go past the end.
    run(failure_time);
    EXPECT_FALSE(game.failure_drawer().is_playing());
    game.on_test_button();
    EXPECT_TRUE(game.failure_drawer().is_playing());
    // A later check starts the animation from its beginning and does not go on from where it had
    // stopped.
    EXPECT_FLOAT_EQ(game.failure_drawer().time(), 0);
    EXPECT_FALSE(game.solved());
}

// A check while a roller still turns tests a combination that is not set yet: it fails
// (the failure plays, nothing is solved), the roll goes on to its symbol meanwhile, and
// once the roller rests on the right one the next check opens the lock.
TEST_F(CombinationLockGame, ACheckWhileARollerTurnsFailsAndTheRollGoesOnToTheRightCode)
{
    start();
    set_code({1, 2, 3});
    click(2); // 3 on to 0, the right code once it rests
    ASSERT_FALSE(roller(2).idle());
    game.on_test_button();
    EXPECT_FALSE(game.solved());
    EXPECT_TRUE(game.failure_drawer().is_playing());
    EXPECT_FALSE(game.success_drawer().is_playing());
    // The longer of the two times is awaited, 0.4 for the roll against 0.3 for the failure, plus a
    // margin, so that both are over.
    run(std::max(rotation_time, failure_time) + 0.1f);
    EXPECT_TRUE(roller(2).idle()) << "the check did not stop the roll";
    EXPECT_EQ(roller(2).symbol_index(), 0);
    EXPECT_FALSE(game.failure_drawer().is_playing());
    game.on_test_button();
    EXPECT_TRUE(game.solved());
    EXPECT_TRUE(game.success_drawer().is_playing());
}

TEST_F(CombinationLockGame, ARightCheckIsWonOnlyOnceTheSuccessHasPlayed)
{
    start();
    set_code({1, 2, 0});
    game.on_test_button();
    EXPECT_TRUE(game.solved());
    // Solved and complete are two states: the first comes with the right check, the second after
    // the success animation has ended.
    EXPECT_FALSE(game.complete());
    run(success_time / 2);
    EXPECT_FALSE(game.complete());
    // Solved: the rollers take no clicks and a further check changes nothing.
    click(0);
    EXPECT_TRUE(roller(0).idle());
    game.on_test_button();
    EXPECT_FALSE(game.failure_drawer().is_playing());
    run(success_time);
    EXPECT_TRUE(game.complete());
    click(0);
    EXPECT_TRUE(roller(0).idle());
    // The first roller still shows index 1, the symbol that set_code gave it, so the clicks after
    // the solution did not reach it.
    EXPECT_EQ(roller(0).symbol_index(), 1);
}

TEST_F(CombinationLockGame, TheCheckButtonHidesWhileASubmitAnimationPlaysWhenTheSettingsAskIt)
{
    struct Case {
        const char* what;
        bool hide;
        bool right;
        std::vector<bool> during, after; // the hook's calls while the animation plays, and once it ended
    };
    const std::vector<Case> cases = {
        {"wrong code, hiding", true, false, {false}, {true}},
        {"right code, hiding: it stays hidden", true, true, {false}, {}},
        {"wrong code, not hiding", false, false, {}, {}},
        {"right code, not hiding", false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.hide_check_button = c.hide;
        start(entry);
        if (c.right)
            set_code({1, 2, 0});
        // Calls made while the code was being set are dropped, so the list holds only what follows
        // the check.
        button_calls.clear();
        game.on_test_button();
        // A tenth of a second is shorter than either animation. The comparison is exact here: one
        // call when hiding is asked for, and no call at all otherwise.
        run(0.1f);
        EXPECT_EQ(button_calls, c.during);
        button_calls.clear();
        // Long enough for both kinds of case, as the success lasts 0.5 and the failure 0.3.
        run(success_time + 0.1f);
        // Shown again in every update after the animation, but for the first one only
        // the first call matters here.
        ASSERT_GE(button_calls.size(), c.after.size());
        button_calls.resize(c.after.size());
        EXPECT_EQ(button_calls, c.after);
    }

    // Without the host's hook the lack is logged and the lock plays on.
    korvo::test::LogCapture log;
    start({}, false);
    game.on_test_button();
    run(0.1f);
    EXPECT_NE(log.text().find("settings().test_button_set_visibility"), std::string::npos);
    EXPECT_TRUE(game.failure_drawer().is_playing());
}

TEST_F(CombinationLockGame, AfterTheWinTheSymbolsPulseToTheColourAndBackEverySecond)
{
    start();
    set_code({1, 2, 0});
    // Until the check the symbols are drawn in plain white, the colour that a pulse value of 0
    // also stands for.
    EXPECT_EQ(roller(0).color(), fw::Color(255, 255, 255, 255));
    game.on_test_button();
    struct Case {
        float played; // since the win, in updates of a quarter second
        int part;     // of red, green and blue
    };
    // The keys go 0 at 0, 1 at half a second, 0 at one second; the colour is black.
    const std::vector<Case> cases = {{0.25f, 127}, {0.5f, 0}, {0.75f, 127}, {1.0f, 255}, {1.5f, 0}, {2.25f, 127}};
    // Declared outside the loop because the cases share one running clock: each plays only the
    // time still lacking up to its own moment.
    float played = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played);
        // The small tolerance keeps a sum that has already reached the target from being given one
        // more update.
        for (; played < c.played - 1e-4f; played += 0.25f)
            game.update(0.25f);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(roller(n).color(), fw::Color(c.part, c.part, c.part, 255));
    }
}

TEST_F(CombinationLockGame, WithoutPulseKeysOrSubmitAnimationsTheRightCodeWinsAtOnceAndStaysWhite)
{
    // The texts are set by hand because start() would build a full entry. The only roller shows
    // "A" first, which is already the answer.
    korvo::engine::skin()->set_text("menu/bare", L"A");
    korvo::engine::skin()->set_text("menu/bare/rollers/roller0", L"AB");
    korvo::engine::XmlReader reader;
    reader.load_from_text("<root><lock_0 lang_xml_path='menu/bare'><rollers><roller0 position='100;100'/></rollers>"
                          "<complete_animation color='0;0;0'/></lock_0></root>");
    auto bare = std::make_shared<cl::CombinationLockSettings>();
    korvo::test::LogCapture log;
    bare->load(reader, "lock_0");
    game.create(bare, nullptr);
    EXPECT_NE(log.text().find("!m->settings->complete_animation.keys.empty()"), std::string::npos);
    // With no keys there is no last time, so the period is 0 and the update below must cope with
    // that.
    EXPECT_FLOAT_EQ(game.pulse_period(), 0);
    // Animations that did not load never play, so they block no check.
    game.on_test_button();
    EXPECT_TRUE(game.solved());
    // No update has run since the check: with no success animation to wait for, the lock is
    // complete at once.
    EXPECT_TRUE(game.complete());
    game.update(0.5f);
    ASSERT_EQ(game.rollers().size(), 1u);
    EXPECT_EQ(roller(0).color(), fw::Color(255, 255, 255, 255));
    // Its frame did not load: no click reaches it, and neither a click nor a frame drawn
    // logs the lack again.
    click_at({100, 100});
    EXPECT_TRUE(roller(0).idle());
    fw::MemoryImage screen(1024, 768);
    fw::Graphics graphics(&screen);
    game.draw(graphics);
    EXPECT_EQ(log.text().find("m_roller_drawer.animation_data()"), std::string::npos);
}

TEST(CombinationLockCylinder, TheSymbolIsCutIntoAtMostTheMostStripsAndCutToTheFrame)
{
    // The middle of this frame is 130;130, which the positions expected below are measured from.
    const korvo::math::RectF frame{100, 100, 160, 160};
    const float height = 10, width = 26;
    // The angle belongs to the top edge of the symbol. A height of 10 on a radius of 40 covers
    // 0.25 radians, so half of that is taken off a quarter turn to centre it.
    const float rest = std::numbers::pi_v<float> / 2 - height / radius * 0.5f;
    struct Case {
        const char* what;
        float angle;
        int strips;
        std::size_t count;
        std::size_t visible;
    };
    // Too large a count is held at 128, and zero or less gives no strips. On the far side the
    // strips are still returned, all 16 of them, but none counts as visible.
    const std::vector<Case> cases = {
        {"at rest", rest, 16, 16, 16},
        {"asked for more than the most", rest, 200, 128, 128},
        {"asked for none", rest, 0, 0, 0},
        {"asked for fewer than none", rest, -3, 0, 0},
        {"on the far side", rest + std::numbers::pi_v<float>, 16, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto strips = cl::cylinder_strips(width, height, c.angle, radius, frame, c.strips);
        EXPECT_EQ(strips.size(), c.count);
        std::size_t visible = 0;
        for (const cl::CylinderStrip& strip : strips)
            visible += strip.visible() ? 1 : 0;
        EXPECT_EQ(visible, c.visible);
    }

    // At rest the symbol lies across the middle of the frame, its strips one under the
    // other, the texture top to bottom.
    const auto at_rest = cl::cylinder_strips(width, height, rest, radius, frame, 4);
    // Top and bottom add up to twice the middle, 2 * 130, which holds only if the symbol is
    // centred. It lies from about 125 to 135.
    EXPECT_NEAR(at_rest.front().place.top + at_rest.back().place.bottom, 260, 1e-3f);
    EXPECT_FLOAT_EQ(at_rest.front().place.left, 130 - width / 2);
    // Each strip must begin just where the one above ends, or lines would show through the symbol.
    for (std::size_t k = 1; k < at_rest.size(); ++k)
        EXPECT_FLOAT_EQ(at_rest[k].place.top, at_rest[k - 1].place.bottom);
    EXPECT_FLOAT_EQ(at_rest.front().v_top, 0);
    EXPECT_FLOAT_EQ(at_rest.back().v_bottom, 1);

    // A symbol wider than the frame reaching over its top edge (the frame's middle at
    // 130, the symbol from 95 to about 101): cut, the texture with it.
    const float over_top = std::acos(0.875f);
    const korvo::math::RectF narrow{110, 100, 150, 160};
    // Asking for one strip leaves the whole symbol in a single piece, so the cut can be checked on
    // it alone.
    const auto cut = cl::cylinder_strips(80, height, over_top, radius, narrow, 1);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_FLOAT_EQ(cut[0].place.left, 110);
    EXPECT_FLOAT_EQ(cut[0].place.right, 150);
    // A width of 80 around 130 reaches from 90 to 170. The frame begins at 110, so (110 - 90) / 80
    // = 0.25 of the texture is cut off on the left, and as much on the right.
    EXPECT_FLOAT_EQ(cut[0].u_left, 0.25f);
    EXPECT_FLOAT_EQ(cut[0].u_right, 0.75f);
    EXPECT_FLOAT_EQ(cut[0].place.top, 100);
    const float whole_top = 130 - radius * 0.875f;
    const float whole_bottom = 130 - radius * std::cos(over_top + height / radius);
    // The texture loses the same share as the strip: of a height of about 5.9 the upper 5 are
    // outside the frame, so v starts near 0.85.
    EXPECT_NEAR(cut[0].v_top, (100 - whole_top) / (whole_bottom - whole_top), 1e-4f);
    EXPECT_FLOAT_EQ(cut[0].v_bottom, 1);
}

TEST(CombinationLockCylinder, TheDrawnSymbolStaysInsideTheFrameAndTakesTheColour)
{
    struct Case {
        const char* what;
        int strips;
        bool drawn;
    };
    const std::vector<Case> cases = {{"strips", 16, true}, {"no strips", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The symbol is solid white, so that tinting it gives the requested colour itself. The
        // Graphics that fills it ends with its block, before the image is used as a source.
        fw::MemoryImage symbol(26, 10);
        {
            fw::Graphics g(&symbol);
            g.SetColor(fw::Color(255, 255, 255, 255));
            g.FillRect(0, 0, 26, 10);
        }
        fw::MemoryImage screen(300, 300);
        screen.Clear();
        fw::Graphics g(&screen);
        // A frame smaller than the symbol: nothing may spill out of it.
        const korvo::math::RectF frame{100, 100, 120, 160};
        const float rest = std::numbers::pi_v<float> / 2 - 10 / radius * 0.5f;
        cl::draw_on_cylinder(g, symbol, fw::Color(0, 255, 0, 255), rest, radius, frame, c.strips);
        int inside = 0, outside = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const fw::Color pixel = screen.do_get_pixel(x, y);
                // The screen was cleared first, so an alpha of 0 marks a pixel that nothing was
                // drawn on.
                if (pixel.m_alpha == 0)
                    continue;
                const bool in = x >= 100 && x < 120 && y >= 100 && y < 160;
                (in ? inside : outside) += 1;
                if (in) {
                    EXPECT_EQ(pixel.m_red, 0);
                    // The limit of 200 leaves some room below the full 255 for blending at the
                    // edges of strips.
                    EXPECT_GT(pixel.m_green, 200);
                }
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside > 0, c.drawn);
        // The symbol's rows lie across the middle of the frame.
        if (c.drawn) {
            EXPECT_NE(screen.do_get_pixel(110, 130).m_alpha, 0);
        }
        // The tint must be switched off again afterwards, or later images drawn through the same
        // Graphics would be coloured too.
        EXPECT_EQ(g.GetColorizeImages(), false);
    }
}
