// The radio's and the pick-lock's controls on the mini-game screen, with games of the
// test's own: the radio's wave buttons reach the game when clicked, hide as the switch
// fades in and are disabled once it has finished; the switch transmits while held; the
// fading images are drawn only while tuning. The pick-lock's buttons exist only while
// cheating and turn the plane's normal towards the axis of the one held last.
#include "game/flow/minigame_host_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/button.h"
#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/flow/minigame_host/minigame_game_panels.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace korvo::test::mini_host;
using korvo::game::flow::PickLockScreen;
using korvo::game::flow::RadioScreen;
using Vector3F = korvo::math::Vector3F;

namespace {

// The phase and the fade come through references to variables the test owns, so a test moves the
// game on by assigning to them. Each control appends its own word to the shared list, which shows
// both the order and the number of calls.
class FakeRadio : public FakeGame, public minigames::MiniGameRadioControls {
public:
    FakeRadio(FakeRecord& record, std::vector<std::string>& heard, const int& state, const float& fade)
        : FakeGame(record), m_heard(heard), m_state(state), m_fade(fade)
    {
    }
    int radio_state() const override { return m_state; }
    float radio_fade() const override { return m_fade; }
    void increase_wave_length() override { m_heard.push_back("length up"); }
    void decrease_wave_length() override { m_heard.push_back("length down"); }
    void increase_amplitude() override { m_heard.push_back("amplitude up"); }
    void decrease_amplitude() override { m_heard.push_back("amplitude down"); }
    void submit_wave() override { m_heard.push_back("submit"); }
    void transmitter_on() override { m_heard.push_back("on"); }
    void transmitter_off() override { m_heard.push_back("off"); }

private:
    std::vector<std::string>& m_heard;
    // Held by reference, not copied: a value the test assigns after the screen is open is what the
    // next radio_state() or radio_fade() call returns.
    const int& m_state;
    const float& m_fade;
};

// Reads and writes the plane's normal straight in the test's variable, so a test can set a
// starting normal and read the turned one back without reaching the game object.
class FakePickLock : public FakeGame, public minigames::MiniGamePickLockControls {
public:
    FakePickLock(FakeRecord& record, Vector3F& normal) : FakeGame(record), m_normal(normal) {}
    Vector3F plane_normal() const override { return m_normal; }
    void set_plane_normal(const Vector3F& normal) override { m_normal = normal; }
    // Fixed, whatever the normal is. A test that sets the normal to (1, 0, 0) therefore makes the
    // two coincide, which the last test relies on.
    Vector3F plane_first_axis() const override { return {1, 0, 0}; }

private:
    Vector3F& m_normal;
};

// Where and how opaque each image was drawn.
class BlitRecorder : public fw::MemoryImage {
public:
    BlitRecorder() : fw::MemoryImage(64, 64) {}
    std::vector<std::tuple<float, float, int>> blits;
    // Nothing is painted: the source image and its rectangle are ignored, and the position and
    // alpha are appended in drawing order. Comparing the whole list therefore checks the order and
    // the number of draws too.
    void Blt(fw::Image*, float x, float y, const fw::Rect&, const fw::DrawState& state, bool) override
    {
        blits.emplace_back(x, y, state.color.m_alpha);
    }
};

// The radio's buttons, 20 px squares in a row from (100, 100); the switch below them.
const char* radio_skin = "<menu><FakeScreen>"
                         "<inc_wave_user_length position='100;100' dimensions='20;20'/>"
                         "<dec_wave_user_length position='130;100' dimensions='20;20'/>"
                         "<inc_wave_user_amplitude position='160;100' dimensions='20;20'/>"
                         "<dec_wave_user_amplitude position='190;100' dimensions='20;20'/>"
                         "<submit_wave_user position='220;100' dimensions='20;20'/>"
                         "<transmitter_switch position='100;200' dimensions='20;20'/>"
                         "<plane_normal_inc_along_x position='100;300' dimensions='20;20'/>"
                         "<plane_normal_dec_along_x position='130;300' dimensions='20;20'/>"
                         "<plane_normal_inc_along_y position='160;300' dimensions='20;20'/>"
                         "<plane_normal_dec_along_y position='190;300' dimensions='20;20'/>"
                         "</FakeScreen></menu>";

// The variables the fakes refer to are declared before the two registrations, so they are built
// first and destroyed after them. The factories capture this and bind the fakes to these members,
// so the fixture must outlive any game they make.
struct MiniGamePanels : MiniGameHostFixture {
    std::vector<std::string> heard;
    // The tests below use 0 for before tuning, 1 for tuning, 2 for transmitting and 3 for
    // finished.
    int radio_state = 0;
    float fade = 0;
    Vector3F normal{0, 0, 1};
    minigames::MiniGameTypeRegistration radio{
        minigames::mini_game_radio, [this] { return std::make_unique<FakeRadio>(record, heard, radio_state, fade); },
        [this] { return std::make_shared<FakeSettings>(record); }};
    minigames::MiniGameTypeRegistration pick_lock{minigames::mini_game_pick_lock,
                                                  [this] { return std::make_unique<FakePickLock>(record, normal); },
                                                  [this] { return std::make_shared<FakeSettings>(record); }};

    // Each test calls this before it opens a screen. The skin and the configuration have to be on
    // disk before start_game() runs, so the two writes come first.
    void start_with_cheating(bool cheating)
    {
        write("data/skin_en.xml", radio_skin);
        // The first literal is wrapped in std::string because two plain literals cannot be joined
        // with +. The conditional needs its parentheses, as + binds tighter than ?:.
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug cheating=\"" + (cheating ? "1" : "0") + "\"/></root>");
        start_game();
    }
};

// Compares each component within 1e-5, since normalising rounds. A NaN component makes its
// comparison false, so a normal spoilt by a division by zero does not pass as near.
bool near(const Vector3F& a, const Vector3F& b)
{
    return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f && std::abs(a.z - b.z) < 1e-5f;
}

TEST_F(MiniGamePanels, OnlyTheGamesWithTheControlsGetThem)
{
    start_with_cheating(true);
    struct Case {
        int type;
        bool radio, pick_lock;
    };
    // With cheating on, the pick-lock's panel is expected for its own type alone; the plain fake
    // type, which is neither, must get a null pointer from both getters.
    for (const Case& c : {Case{minigames::mini_game_radio, true, false},
                          Case{minigames::mini_game_pick_lock, false, true}, Case{fake_type, false, false}}) {
        SCOPED_TRACE(c.type);
        auto screen = open(c.type, "fake_0");
        EXPECT_EQ(screen->radio_screen() != nullptr, c.radio);
        EXPECT_EQ(screen->pick_lock_screen() != nullptr, c.pick_lock);
        // The screen is popped and two steps are run before the next type is opened, so the cases
        // do not stack their screens.
        shell::pop_screen();
        steps(2);
    }
}

TEST_F(MiniGamePanels, EachRadioButtonReachesItsOwnActionOfTheGame)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_radio, "fake_0");
    ASSERT_NE(screen->radio_screen(), nullptr);
    RadioScreen& panel = *screen->radio_screen();
    // The expected value is a whole list, so a button that calls the right action twice, or a
    // second action as well, fails like one that calls nothing.
    const std::vector<std::pair<RadioScreen::Button, std::vector<std::string>>> cases = {
        {RadioScreen::inc_wave_length, {"length up"}},
        {RadioScreen::dec_wave_length, {"length down"}},
        {RadioScreen::inc_amplitude, {"amplitude up"}},
        {RadioScreen::dec_amplitude, {"amplitude down"}},
        {RadioScreen::submit_wave, {"submit"}},
        {RadioScreen::transmitter_switch, {}}, // transmits while held (below), not on a click
    };
    for (const auto& [which, expected] : cases) {
        SCOPED_TRACE(RadioScreen::button_nodes[which]);
        // Without this, the words from the buttons before would still be in the list and every
        // case after the first would fail.
        heard.clear();
        // Press and release follow each other with no step between them. That is a click for the
        // wave buttons, while the switch, which is expected to act when held through steps, must
        // stay silent.
        panel.button(which).set_pressed(true);
        panel.button(which).set_pressed(false);
        EXPECT_EQ(heard, expected);
    }
    EXPECT_EQ(record.presses, 0) << "a button's click is not the game's";
}

TEST_F(MiniGamePanels, TheRadiosButtonsFollowItsPhases)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_radio, "fake_0");
    RadioScreen& panel = *screen->radio_screen();
    auto& wave = panel.button(RadioScreen::inc_wave_length);
    auto& submit = panel.button(RadioScreen::submit_wave);
    auto& transmitter = panel.button(RadioScreen::transmitter_switch);
    struct Case {
        const char* what;
        int state;
        float fade;
        bool wave_shown, switch_shown, enabled;
    };
    // In this order: a hidden button is not shown again by a later phase.
    const std::vector<Case> cases = {
        {"before tuning", 0, 0, true, false, true},
        {"tuning, switch not fading in", 1, 0, true, false, true},
        {"not tuning, with a fade value", 0, 40, true, false, true},
        {"tuning, switch fading in", 1, 0.5f, false, false, true},
        {"transmitting", 2, 255, false, true, true},
        {"finished", 3, 255, false, true, false},
    };
    // Rows two to four show that hiding the wave buttons takes both conditions: state 1 with fade
    // 0 keeps them, state 0 with fade 40 keeps them, state 1 with fade 0.5 hides them. As 0.5
    // would be 0 in whole numbers, the fade must be tested before any rounding.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        radio_state = c.state;
        fade = c.fade;
        // The panel takes up the new phase during a step, so the checks have to come after one.
        steps(1);
        EXPECT_EQ(wave.is_visible(), c.wave_shown);
        EXPECT_EQ(transmitter.is_visible(), c.switch_shown);
        EXPECT_FALSE(submit.is_visible());
        // Hidden buttons are checked as well: finishing disables the whole set, not just the
        // switch still on show.
        for (int b = 0; b < RadioScreen::button_count; ++b)
            EXPECT_EQ(panel.button(RadioScreen::Button(b)).is_enabled(), c.enabled) << b;
    }
}

TEST_F(MiniGamePanels, TheSwitchTransmitsWhileHeldDown)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_radio, "fake_0");
    RadioScreen& panel = *screen->radio_screen();
    auto& transmitter = panel.button(RadioScreen::transmitter_switch);
    radio_state = 2;
    steps(1);
    // Drops anything heard while the screen was opening and changing phase, so the lists below
    // hold the switch's calls alone.
    heard.clear();
    transmitter.set_pressed(true);
    steps(3);
    EXPECT_EQ(heard, std::vector<std::string>{"on"}) << "once, however long it is held";
    transmitter.set_pressed(false);
    steps(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"on", "off"}));
    // Held again, then the game finishes and the switch is disabled under the finger.
    transmitter.set_pressed(true);
    steps(1);
    // The button is still pressed here. The second "off" must come from the change of phase,
    // otherwise the transmitter would be left on in a finished game.
    radio_state = 3;
    steps(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"on", "off", "on", "off"}));
    EXPECT_EQ(transmitter.state(), korvo::engine::BasicButton::state_disabled);
}

TEST_F(MiniGamePanels, WhileTuningTheSwitchFadesInOverTheWaveButtons)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_radio, "fake_0");
    RadioScreen& panel = *screen->radio_screen();
    auto image = std::make_shared<fw::MemoryImage>(4, 4);
    for (auto which : {RadioScreen::transmitter_switch, RadioScreen::inc_wave_length, RadioScreen::dec_wave_length,
                       RadioScreen::inc_amplitude})
        panel.button(which).set_state_image(image, korvo::engine::BasicButton::state_normal);
    // The amplitude-down button has no image: logged and left out.
    const auto drawn = [&](int state, float with_fade) {
        // Draws the panel directly, with no step in between, into a new recorder each time, so the
        // returned list belongs to this one call.
        radio_state = state;
        fade = with_fade;
        BlitRecorder target;
        fw::Graphics g(&target);
        panel.draw(g);
        return target.blits;
    };
    // Must exist before the first draw, which is the one expected to log the missing image.
    korvo::test::LogCapture log;
    using Blits = std::vector<std::tuple<float, float, int>>;
    // The fade 100.7 is cut to alpha 100 for the switch, and the wave buttons get 255 - 100 = 155.
    // Subtracting before cutting would give 154. The switch comes first in the list, and nothing
    // is drawn at x = 190, where the button without an image stands.
    EXPECT_EQ(drawn(1, 100.7f), (Blits{{100, 200, 100}, {100, 100, 155}, {130, 100, 155}, {160, 100, 155}}));
    EXPECT_NE(log.text().find("image"), std::string::npos) << log.text();
    // The fade is left at 100, so it is the state alone that stops the drawing here.
    for (int other : {0, 2, 3})
        EXPECT_TRUE(drawn(other, 100).empty()) << other;
}

TEST_F(MiniGamePanels, WithoutCheatingThePickLockButtonsAreHiddenAndThePlaneStays)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_pick_lock, "fake_0");
    PickLockScreen& panel = *screen->pick_lock_screen();
    for (int b = 0; b < PickLockScreen::button_count; ++b)
        EXPECT_FALSE(panel.button(PickLockScreen::Button(b)).is_visible()) << b;
    // Presses the hidden button from code, which no player could do with the mouse, to show that
    // hiding is not the sole guard: the normal stays put through three steps.
    panel.button(PickLockScreen::normal_inc_along_x).set_pressed(true);
    steps(3);
    EXPECT_TRUE(near(normal, {0, 0, 1}));
}

TEST_F(MiniGamePanels, AHeldPickLockButtonTurnsThePlaneTowardsItsAxis)
{
    start_with_cheating(true);
    auto screen = open(minigames::mini_game_pick_lock, "fake_0");
    PickLockScreen& panel = *screen->pick_lock_screen();
    // Normal (0, 0, 1), first axis (1, 0, 0): the second axis is (0, 1, 0). Half the way
    // from the normal to an axis, normalised, is 1/sqrt(2) of each.
    const float h = std::sqrt(0.5f);
    struct Case {
        const char* what;
        std::vector<PickLockScreen::Button> held;
        Vector3F expected;
    };
    // The expected values for one held button have the form (normal + axis) / 2, normalised: for
    // inc along x, (0, 0.5, 0.5) has length h, and dividing by it gives (0, h, h). With two held,
    // a blend would have all three components non-zero; (h, 0, h) shows that one axis is used.
    const std::vector<Case> cases = {
        {"none", {}, {0, 0, 1}},
        {"inc along x: the second axis", {PickLockScreen::normal_inc_along_x}, {0, h, h}},
        {"dec along x", {PickLockScreen::normal_dec_along_x}, {0, -h, h}},
        {"inc along y: the first axis", {PickLockScreen::normal_inc_along_y}, {h, 0, h}},
        {"dec along y", {PickLockScreen::normal_dec_along_y}, {-h, 0, h}},
        {"x and y together: the later wins",
         {PickLockScreen::normal_inc_along_x, PickLockScreen::normal_inc_along_y},
         {h, 0, h}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int b = 0; b < PickLockScreen::button_count; ++b)
            EXPECT_TRUE(panel.button(PickLockScreen::Button(b)).is_visible());
        // Each update writes its result into this variable, so without the reset a case would
        // start from the plane the previous one left.
        normal = {0, 0, 1};
        for (auto b : c.held)
            panel.button(b).set_pressed(true);
        // Called directly with 0.5 to make the turn exactly half way; steps() would bring its own
        // frame time.
        panel.update(0.5f);
        EXPECT_TRUE(near(normal, c.expected)) << normal.x << ", " << normal.y << ", " << normal.z;
        // A button left pressed would still count as held in the next case.
        for (auto b : c.held)
            panel.button(b).set_pressed(false);
    }
    // Held through the screen's frames, the normal stays a unit vector.
    normal = {0, 0, 1};
    panel.button(PickLockScreen::normal_dec_along_y).set_pressed(true);
    // The exact angle after five frames depends on the frame time, so the checks below ask just
    // for unit length and for a turn to the negative side of x.
    steps(5);
    EXPECT_NEAR(korvo::math::length(normal), 1.0f, 1e-5f);
    EXPECT_LT(normal.x, 0.0f);
}

} // namespace

namespace {

TEST_F(MiniGamePanels, AnAxisStraightBehindTheNormalLeavesThePlaneAsItWas)
{
    start_with_cheating(true);
    auto screen = open(minigames::mini_game_pick_lock, "fake_0");
    PickLockScreen& panel = *screen->pick_lock_screen();
    // The game's first axis (1, 0, 0) lies along the normal: half way towards its
    // negation is the zero vector, which no plane has for a normal.
    normal = {1, 0, 0};
    // Dec along y turns towards the negated first axis, here (-1, 0, 0), the exact opposite of the
    // normal set above.
    panel.button(PickLockScreen::normal_dec_along_y).set_pressed(true);
    // Half way is ((1, 0, 0) + (-1, 0, 0)) / 2 = (0, 0, 0). Its length is 0, so normalising it
    // would divide by zero; the panel is expected to keep the old normal instead.
    panel.update(0.5f);
    EXPECT_TRUE(near(normal, {1, 0, 0})) << normal.x << ", " << normal.y << ", " << normal.z;
}

} // namespace
