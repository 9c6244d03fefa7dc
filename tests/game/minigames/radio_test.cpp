// The radio: its settings and alphabet, the wave buttons and their ranges, the target's
// changes, the match and its effect, the keying of the message with its fades and marks,
// what is drawn, and a game won through the panel's operations.
#include "game/minigames/radio/radio.h"
#include "support/random_guard.h"

#include "base/log_capture.h"
#include "data_access/config.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/button_fixture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "minigame_images.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace radio = korvo::radio;
using radio::Radio;

namespace {

// Durations of exact binary fractions, so that a press of two steps lasts exactly the
// dot's longest time.
constexpr float dt = 0.125f;
constexpr float click_short_time = 0.25f;
// These repeat the two step_abs values in Entry::xml(). tune() and the distance checks compute
// from them, so a step changed in one place must be changed in the other.
constexpr float length_step = 10, amplitude_step = 5;

// A configuration switch for one test, back as it was afterwards.
struct ConfigSwitch {
    // The parameter hides the member of the same name and has been moved from by the time was is
    // initialised, so the old value is looked up through this->key. A key that was absent counts
    // as false.
    ConfigSwitch(std::string key, bool on)
        : key(std::move(key)), was(korvo::engine::app_config().get_bool(this->key, false))
    {
        korvo::engine::app_config().set_bool(this->key, on);
        korvo::engine::app_config().sync_values();
    }
    // Runs on leaving the scope, also when a failed ASSERT returns early from the test, so the
    // switch does not leak into the next one. A key that was absent before is left set to false.
    ~ConfigSwitch()
    {
        korvo::engine::app_config().set_bool(key, was);
        korvo::engine::app_config().sync_values();
    }
    // Must stay declared before was: members are initialised in declaration order, and was is read
    // from the configuration with this key.
    std::string key;
    bool was;
};

// Every string drawn, with where and in what colour.
struct Drawn {
    std::wstring text;
    int x, y;
    fw::Color color;
};
// Stands in for the font named 'box' that the entry gives to each text. Glyphs are not painted: a
// test reads back the text, place and colour the game asked for, in drawing order.
class RecordingFont : public korvo::test::BoxFont {
public:
    // The first number is the width of a character, which the layout tests count on: "SOS" comes
    // out 18 pixels wide.
    explicit RecordingFont(std::vector<Drawn>& drawn) : BoxFont(6, 10, 8), m_drawn(drawn) {}
    void DrawString(fw::Graphics*, int x, int y, std::wstring_view text, const fw::Color& color,
                    const fw::Rect&) override
    {
        // The view is copied into a string of its own, since the characters behind it need not
        // outlive the call. The clip rectangle is not recorded.
        m_drawn.push_back({std::wstring(text), x, y, color});
    }

private:
    // Refers to the fixture's list instead of owning one, so the fixture can clear it and read it
    // while the manifest holds the font.
    std::vector<Drawn>& m_drawn;
};

// The parts of the radio's entry that tests vary. The defaults make a playable game; a test
// changes a field or two and hands the whole to start().
struct Entry {
    std::string message = "SOS";
    // Each letter is followed by its code, and a second character before the code is another form
    // of the letter. "Ee." is thus one entry for E, and the whole string gives four: S, O, E and
    // A.
    std::string alphabet = "S...O---Ee.Aa.-";
    std::string dst_speed = "50";
    std::string user_speed = "30";
    // The shortest and the longest time between target changes, in seconds. Equal ends, as in
    // "0.5;0.5", make the time of the next change exact.
    std::string interval = "2;4";
    std::string effect_time = "1";
    std::string appearing_time = "0.5";
    // When false, the complete_color_animation element is still there but empty, which is the case
    // of a sent text that does not pulse.
    bool with_keys = true;

    // Many expectations below are worked out from the literals here. The short click of 0.25 is
    // two steps of dt, the ranges are 40 to 160 and 10 to 80, and the keyed symbol takes 0.25 +
    // 0.5 + 0.25, one second in all.
    std::string xml() const
    {
        std::string keys;
        // The colour's share rises from 0 to 1 in the first second and falls back to 0 in the
        // next, so the pulse has a period of two seconds.
        if (with_keys)
            keys = "<key_0 time='0' value='0'/><key_1 time='1' value='1'/><key_2 time='2' value='0'/>";
        return "<root><radio_0 graphics_dir='radio' wave_dst_change_time_interval='" + interval +
               "' wave_matched_effect_time='" + effect_time +
               "' wave_matched_color='0;255;0' wave_vibration_speed_initial='40' wave_vibration_k='50'"
               " wave_vibration_friction_k='2' background_1_pos='10;20' background_1_appearing_time='" +
               appearing_time +
               "' click_short_time='0.25' lang_xml_path='menu/radio_texts'>"
               "<wave_dst_params length='100' amplitude='40' color='255;0;0' speed='" +
               dst_speed +
               "'><out_box position='100;100' dimensions='200;100'/></wave_dst_params>"
               "<wave_user_params length='60' amplitude='20' color='0;0;255' speed='" +
               user_speed +
               "'><out_box position='100;100' dimensions='200;100'/></wave_user_params>"
               "<changing_length value_min='40' value_max='160' step_abs='10' wave_dst_changing_speed='20'/>"
               "<changing_amplitude value_min='10' value_max='80' step_abs='5' wave_dst_changing_speed='10'/>"
               "<alphabet font_id='box' color='200;200;200' curr_char_color='255;0;0' pos='600;100'"
               " elements_interval='60;20' elements_num_in_col='2'/>"
               "<message font_id='box' color='10;10;10' curr_char_color='250;0;0' position='100;300'"
               " dimensions='400;40'/>"
               "<message_sent pos='100;400' font_id='box' color='0;0;0' complete_color='200;100;50'>"
               "<complete_color_animation>" +
               keys +
               "</complete_color_animation></message_sent>"
               "<dots_and_dashes_curr font_id='box' color='0;0;200' pos='300;450'/>"
               "<transmitting_indicator font_id='box' color='0;200;0' position='20;30'/>"
               "<dot_and_dash_inputed font_id='box' color='0;0;100' position='500;450' wrong_color='200;0;0'"
               " appearing_time='0.25' show_time='0.5' disappearing_time='0.25'/>"
               "<char_inputed font_id='box' color='0;100;0' position='500;500' appearing_time='0.25'"
               " show_time='0.5'/>"
               "<message_wrong_input font_id='box' color='255;0;0' position='400;550'/>"
               "</radio_0></root>";
    }
};

// Plays the radio without a window: start() builds a game from an Entry, run() and key() pass time
// in steps of dt, and draw() returns the texts the game drew. The order of the data members
// matters, as the random state and the vibration must be set before the game is constructed.
class RadioGame : public korvo::test::ButtonScreen {
protected:
    RadioGame()
    {
        // The font keeps a reference to drawn. The list is already constructed here, because
        // members are initialised before the constructor's body runs.
        manifest.add_font("box", std::make_shared<RecordingFont>(drawn));
        make_skin("<menu/>", "<menu><title>Radio</title></menu>");
        // The prefix is the entry's graphics_dir, so the two must change together.
        images.add("radio/background", 800, 600);
        images.add("radio/display", 200, 100);
        images.add("radio/background_1", 300, 200);
    }

    // May be called again within a test: the same Radio object is created anew from fresh
    // settings. The packet counters are not reset here, so a test that counts over several games
    // sets them to zero itself. A failed ASSERT leaves this function but not the test that called
    // it.
    void start(const Entry& entry = {})
    {
        // The texts go into the skin before load(), which looks them up under the entry's
        // lang_xml_path, 'menu/radio_texts'.
        korvo::engine::skin()->set_text("menu/radio_texts/alphabet", wide(entry.alphabet));
        korvo::engine::skin()->set_text("menu/radio_texts/message", wide(entry.message));
        korvo::engine::skin()->set_text("menu/radio_texts/transmitting_indicator", L"Transmitting");
        korvo::engine::skin()->set_text("menu/radio_texts/message_wrong_input", L"Wrong!");
        korvo::engine::XmlReader reader;
        ASSERT_TRUE(reader.load_from_text(entry.xml()));
        settings = std::make_shared<radio::RadioSettings>();
        // The first hook gives a fixed cursor. The second counts presses of the wave buttons and
        // the third counts matches, as the tests on packets_20 and packets_21 show.
        settings->set_host_hooks(
            [] {
                return korvo::math::Vector2I{0, 0};
            },
            [this] { ++packets_20; }, [this] { ++packets_21; });
        settings->load(reader, "radio_0");
        game.create(settings, nullptr);
    }
    // Widens character by character, which is right for the plain ASCII texts used here and for
    // nothing beyond them.
    static std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    // Steps of 0.125 add up without rounding, so run(0.5f) is exactly four updates. A time that is
    // not a multiple of dt is rounded up: 0.3 would take three updates.
    void run(float seconds)
    {
        for (float played = 0; played < seconds; played += dt)
            game.update(dt);
    }
    // Sets the player's wave onto the target's values with the buttons.
    void tune()
    {
        // Presses one step at a time towards the target, reading the value anew after each press.
        // With a target of 73 and a wave at 60 one press gives 70, which is 3 away and close
        // enough. No update runs in between, so the target stands still meanwhile.
        auto walk = [this](float target, auto value, auto inc, auto dec, float tolerance) {
            // The cap ends the loop when a button no longer changes the value, as at the end of a
            // range.
            for (int presses = 0; presses < 100 && std::abs(target - value()) >= tolerance; ++presses)
                (game.*(value() < target ? inc : dec))();
        };
        // The tolerance has to exceed half a step. A target midway between two steps is 5 from
        // both, which 5.1 accepts; below 5 the wave would hop to and fro until the presses run
        // out.
        walk(
            game.target_length(), [this] { return game.wave_user().params.length; }, &Radio::inc_wave_user_length,
            &Radio::dec_wave_user_length, 0.51f * length_step);
        walk(
            game.target_amplitude(), [this] { return game.wave_user().params.amplitude; },
            &Radio::inc_wave_user_amplitude, &Radio::dec_wave_user_amplitude, 0.51f * amplitude_step);
    }
    // Tuned, the effect shown and the transmitter in.
    void reach_transmitting()
    {
        // The buttons alone do not change the state; it is the next update that compares the waves
        // and finds the match.
        tune();
        game.update(dt);
        ASSERT_EQ(game.state(), Radio::wave_matched);
        // The cap turns a game that is stuck in the effect into a failed ASSERT below instead of
        // an endless loop.
        for (int updates = 0; updates < 1000 && game.state() == Radio::wave_matched; ++updates)
            game.update(dt);
        ASSERT_EQ(game.state(), Radio::transmitting);
    }
    // A press held for the number of steps.
    void key(int held_steps)
    {
        // The length of the press is the time of the updates between press and release. Two steps
        // are 0.25, still a dot; three are 0.375, a dash. No time passes after the release, so the
        // fades that it starts are at their beginning when this returns.
        game.transmitter_switch_press();
        for (int i = 0; i < held_steps; ++i)
            game.update(dt);
        game.transmitter_switch_release();
    }
    void dot() { key(2); }
    void dash() { key(3); }
    void key_code(const std::string& code)
    {
        for (char symbol : code)
            symbol == '.' ? dot() : dash();
    }
    // Returns a copy of the list, so that a result kept by a test survives the next draw().
    std::vector<Drawn> draw()
    {
        // The font only appends, so without this the texts of earlier frames would be found again.
        drawn.clear();
        fw::MemoryImage target(800, 600);
        fw::Graphics g(&target);
        game.draw(g);
        return drawn;
    }
    // Gives the first match in drawing order, or null. The pointer leads into the list passed in:
    // a test that reads through it must keep that list in a variable, while a bare draw() as the
    // argument will do for a comparison with null in the same expression.
    static const Drawn* find(const std::vector<Drawn>& all, const std::wstring& text)
    {
        for (const Drawn& d : all)
            if (d.text == text)
                return &d;
        return nullptr;
    }

    // Declared first, so the seed is set before the game below is constructed and the old state
    // comes back after it is destroyed. The fixed seed makes the target changes the same in each
    // run.
    korvo::test::RandomStateGuard random{7};
    korvo::test::MiniGameImages images;
    std::vector<Drawn> drawn;
    // Each test starts from a program that has played no radio game yet.
    radio::RadioVibrationGuard vibration_guard;
    // The comma expression runs an assignment as part of the member initialisation. Its place
    // matters: after the guard has been constructed, so that there is something to restore, and
    // before the game exists.
    bool vibration_cleared = (radio::radio_vibration() = {}, true);
    std::shared_ptr<radio::RadioSettings> settings;
    Radio game;
    int packets_20 = 0, packets_21 = 0;
};

// The map's key is the lower-case character, while display is what the panel shows. In "EF." both
// characters get the code, but E is the primary one and F is a second form, displayed by its
// lower-case key. In "Bb-..." the second form has the same key, so one entry remains.
TEST(RadioAlphabet, LettersTheirSecondFormsAndCodes)
{
    struct Expected {
        wchar_t key, display;
        std::string code;
        bool primary;
    };
    struct Case {
        const char* what;
        std::wstring text;
        std::vector<Expected> entries; // in key order
    };
    const std::vector<Case> cases = {
        {"letters one after another", L"A.-B-...", {{L'a', L'A', ".-", true}, {L'b', L'B', "-...", true}}},
        {"a second form", L"Bb-...", {{L'b', L'B', "-...", true}}},
        {"a second form that is another character", L"EF.", {{L'e', L'E', ".", true}, {L'f', L'f', ".", false}}},
        {"a letter met again replaces its entry", L"A.-a--", {{L'a', L'a', "--", true}}},
        {"a last letter without a code", L"S...T", {{L's', L'S', "...", true}, {L't', L'T', "", true}}},
        {"ordered by character code, not by the text",
         L"O---A.-",
         {{L'a', L'A', ".-", true}, {L'o', L'O', "---", true}}},
        {"empty", L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const radio::Alphabet alphabet = radio::parse_alphabet(c.text);
        // Has to be an ASSERT: the loop below advances the iterator once for each expected entry
        // and would run past the end of a shorter alphabet.
        ASSERT_EQ(alphabet.size(), c.entries.size());
        auto it = alphabet.begin();
        for (const Expected& e : c.entries) {
            EXPECT_EQ(it->first, e.key);
            EXPECT_EQ(it->second.display, e.display);
            EXPECT_EQ(it->second.code, e.code);
            EXPECT_EQ(it->second.primary, e.primary);
            ++it;
        }
    }
}

TEST_F(RadioGame, SettingsFromTheEntryAndItsTexts)
{
    start();
    const radio::RadioSettings& s = *settings;
    EXPECT_EQ(s.graphics_dir, "radio");
    EXPECT_FLOAT_EQ(s.wave_dst_change_time_interval.x, 2);
    EXPECT_FLOAT_EQ(s.wave_dst_change_time_interval.y, 4);
    EXPECT_EQ(s.wave_matched_color, (fw::Color{0, 255, 0, 255}));
    EXPECT_EQ(s.background_1_pos, (korvo::math::Vector2I{10, 20}));
    // The entry gives a position and dimensions, the settings hold edges: 100 + 200 is the right
    // edge and 100 + 100 the bottom. The message's rectangle below is made the same way, 100 + 400
    // by 300 + 40.
    EXPECT_EQ(s.wave_dst_params.out_box, (korvo::math::RectI{100, 100, 300, 200}));
    EXPECT_EQ(s.wave_dst_params.color, (fw::Color{255, 0, 0, 255}));
    EXPECT_FLOAT_EQ(s.wave_user_params.speed, 30);
    EXPECT_FLOAT_EQ(s.changing_amplitude.step_abs, amplitude_step);
    EXPECT_FLOAT_EQ(s.changing_length.wave_dst_changing_speed, 20);
    EXPECT_EQ(s.message, L"SOS");
    EXPECT_EQ(s.message_rect, (korvo::math::RectI{100, 300, 500, 340}));
    EXPECT_EQ(s.alphabet.size(), 4u);
    EXPECT_EQ(s.alphabet_elements_interval, (korvo::math::Vector2I{60, 20}));
    EXPECT_EQ(s.alphabet_elements_num_in_col, 2);
    EXPECT_EQ(s.message_sent_complete_color_animation.size(), 3u);
    EXPECT_EQ(s.transmitting_indicator.text, L"Transmitting");
    EXPECT_EQ(s.message_wrong_input.text, L"Wrong!");
    EXPECT_EQ(s.message_wrong_input.position, (korvo::math::Vector2I{400, 550}));
    EXPECT_FLOAT_EQ(s.dot_and_dash_inputed_disappearing_time, 0.25f);
    EXPECT_FLOAT_EQ(s.char_inputed_show_time, 0.5f);
    // The game starts tuning, on the entry's waves, the next change within the interval.
    EXPECT_EQ(game.state(), Radio::tuning);
    // The first target is the entry's own wave_dst_params, not a drawn one. Random values come in
    // with the first change.
    EXPECT_FLOAT_EQ(game.target_length(), 100);
    EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, 20);
    EXPECT_GE(game.next_change_time(), 2);
    EXPECT_LE(game.next_change_time(), 4);
}

// Missing values must be logged by name and leave defaults that the game can run on. start() is
// not used, since it would put the texts into the skin whose absence is part of the test.
TEST_F(RadioGame, AnEmptyEntryIsLoggedAndPlaysOnWithoutACrash)
{
    korvo::test::LogCapture log;
    korvo::engine::XmlReader reader;
    ASSERT_TRUE(reader.load_from_text("<root><radio_0/></root>"));
    settings = std::make_shared<radio::RadioSettings>();
    settings->load(reader, "radio_0");
    for (const char* expected :
         {"Not exists value for: radio_0/@click_short_time", "Not exists value for: radio_0/changing_length/@step_abs",
          "Not exists value for: radio_0/dot_and_dash_inputed/@show_time",
          "skin().text_exist(lang_xml_path + \"/alphabet\")", "skin().text_exist(lang_xml_path + \"/message\")",
          "!message_sent_complete_color_animation.keys.empty()", "elements_num_in_col below 1"})
        EXPECT_NE(log.text().find(expected), std::string::npos) << expected;
    // Nothing in the entry gives this second: it is the default that stands when the attribute is
    // missing.
    EXPECT_FLOAT_EQ(settings->dot_and_dash_inputed_show_time, 1.0f);
    // A column count below one is logged and raised to one, so that the panel still has a line to
    // each column.
    EXPECT_EQ(settings->alphabet_elements_num_in_col, 1);
    game.create(settings, nullptr);
    EXPECT_NE(log.text().find("wave lengths above 0"), std::string::npos);
    // With wave lengths of zero, updating and drawing must still come through. There is nothing to
    // compare; getting past these two calls is the check.
    run(1);
    draw();
    // No settings of the radio's kind at all: logged, and a radio without settings.
    Radio other;
    // The settings are of the base type, so the cast to RadioSettings gives null. Update, draw and
    // complete() must then cope with having no settings.
    other.create(std::make_shared<korvo::game::minigames::MiniGameSettingsBase>(), nullptr);
    EXPECT_NE(log.text().find("dynamic_pointer_cast<RadioSettings>"), std::string::npos);
    other.update(dt);
    fw::MemoryImage target(10, 10);
    fw::Graphics g(&target);
    other.draw(g);
    EXPECT_FALSE(other.complete());
}

// A step that would leave the range is refused, not cut to the edge: from 155 a step up would be
// 165, so the length stays 155 and does not become 160. From 150 the step lands exactly on 160 and
// is taken.
TEST_F(RadioGame, WaveButtonsChangeByAStepWithinTheirRangesAndAlwaysCount)
{
    start();
    struct Case {
        const char* what;
        void (Radio::*button)();
        float start_length, start_amplitude;
        float length, amplitude;
    };
    // Length 40 to 160 by 10, amplitude 10 to 80 by 5.
    const std::vector<Case> cases = {
        {"length up", &Radio::inc_wave_user_length, 60, 20, 70, 20},
        {"length down", &Radio::dec_wave_user_length, 60, 20, 50, 20},
        {"length up to the top", &Radio::inc_wave_user_length, 150, 20, 160, 20},
        {"length not past the top", &Radio::inc_wave_user_length, 155, 20, 155, 20},
        {"length not below the bottom", &Radio::dec_wave_user_length, 45, 20, 45, 20},
        {"amplitude up", &Radio::inc_wave_user_amplitude, 60, 20, 60, 25},
        {"amplitude down to the bottom", &Radio::dec_wave_user_amplitude, 60, 15, 60, 10},
        {"amplitude not past the top", &Radio::inc_wave_user_amplitude, 60, 78, 60, 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player's wave starts where the case says: walked there from the entry's.
        settings->wave_user_params.length = c.start_length;
        // A new game takes its wave from the settings, so the start values are written there and
        // the game is created again.
        settings->wave_user_params.amplitude = c.start_amplitude;
        game.create(settings, nullptr);
        packets_20 = 0;
        (game.*c.button)();
        EXPECT_FLOAT_EQ(game.wave_user().params.length, c.length);
        EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, c.amplitude);
        // The host is told of the press even when the range refused the step.
        EXPECT_EQ(packets_20, 1);
    }
}

// Both ends of the interval are 0.5, so each change falls at a known time and the loop can stop
// one update short of it.
TEST_F(RadioGame, ANewTargetLiesMoreThanAStepAwayAndTheTargetWaveFollowsIt)
{
    Entry entry;
    entry.interval = "0.5;0.5";
    start(entry);
    for (int change = 0; change < 50; ++change) {
        SCOPED_TRACE(change);
        // Read before the waiting loop, because the update that draws a new target also sets the
        // time of the next one.
        const float next = game.next_change_time();
        while (game.total_time() + dt < next)
            game.update(dt);
        // Only the update that reaches the change time draws the new target.
        const float length_before = game.wave_dst().params.length;
        game.update(dt);
        if (game.state() != Radio::tuning)
            break;
        // A new target keeps more than a whole step from the player's wave, while a match needs
        // about half a step. A change of target therefore cannot win the tuning by chance, and the
        // state checked above stays tuning.
        EXPECT_GT(std::abs(game.target_length() - game.wave_user().params.length), length_step);
        EXPECT_GT(std::abs(game.target_amplitude() - game.wave_user().params.amplitude), amplitude_step);
        EXPECT_GE(game.target_length(), 40);
        EXPECT_LE(game.target_length(), 160);
        EXPECT_FLOAT_EQ(game.next_change_time(), game.total_time() + 0.5f);
        // The drawn wave moves by its speed's share of the way, or lands on the target.
        const float moved = std::abs(game.wave_dst().params.length - length_before);
        // The target wave changes its length by 20 a second, so one update moves it 20 * 0.125 =
        // 2.5. When less than that is left, it stops on the target.
        EXPECT_TRUE(std::abs(moved - 20 * dt) < 1e-4f || game.wave_dst().params.length == game.target_length());
    }
    ASSERT_EQ(game.state(), Radio::tuning) << "the player never touched the buttons";
    // The match reads the target values, not the drawn wave that is still on its way.
    tune();
    game.update(dt);
    EXPECT_EQ(game.state(), Radio::wave_matched);
    // At least one of the two values must still be on its way. Otherwise the match would not show
    // which of the two, target or drawn wave, it was compared with.
    EXPECT_TRUE(game.wave_dst().params.length != game.target_length() ||
                game.wave_dst().params.amplitude != game.target_amplitude());
}

TEST_F(RadioGame, TheWavesMatchWithinHalfAStepOfTheTargetValues)
{
    struct Case {
        const char* what;
        float length_off, amplitude_off;
        bool match;
    };
    // The tolerance is 0.51 of a step: 5.1 for the length, 2.55 for the amplitude.
    const std::vector<Case> cases = {
        {"on the target", 0, 0, true},
        {"half a step off both", 5, 2.5f, true},
        {"just past the length's tolerance", 5.2f, 0, false},
        {"just past the amplitude's tolerance", 0, -2.6f, false},
        {"a whole step off", 10, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        // The first start() is there to learn the target's values. The game is then created again
        // with the player's wave set at an offset from them.
        start(entry);
        // The player's wave on the target's values plus the offsets.
        settings->wave_user_params.length = game.target_length() + c.length_off;
        settings->wave_user_params.amplitude = game.target_amplitude() + c.amplitude_off;
        game.create(settings, nullptr);
        packets_21 = 0;
        // A single update of 0.125 cannot reach the first target change, which comes after two
        // seconds at the earliest, so the offsets still hold when the waves are compared.
        game.update(dt);
        EXPECT_EQ(game.state() == Radio::wave_matched, c.match);
        EXPECT_EQ(packets_21, c.match ? 1 : 0);
    }

    // The developer's switch matches at the first update, wherever the waves are.
    ConfigSwitch match("debug/@radio_match_wave", true);
    start();
    game.update(dt);
    EXPECT_EQ(game.state(), Radio::wave_matched);
}

TEST_F(RadioGame, TheMatchColoursTheWaveFadesTheTargetAndBringsTheTransmitter)
{
    start();
    tune();
    game.update(dt);
    ASSERT_EQ(game.state(), Radio::wave_matched);
    EXPECT_EQ(game.tutor_text_path("radio"), "");
    // Speeds 50 and 30: the player's wave takes the target's speed and starts to vibrate.
    run(0.5f);
    // Four updates of an effect lasting one second. The update that found the match does not count
    // towards the progress, otherwise this would be 0.625.
    EXPECT_FLOAT_EQ(game.matched_progress(), 0.5f);
    EXPECT_FLOAT_EQ(game.wave_user().params.speed, 50);
    // Each part moves its share of the way, the share truncated: 127.5 up, 127.5 down.
    EXPECT_EQ(game.wave_user().params.color, (fw::Color{0, 127, 128, 255}));
    EXPECT_EQ(game.wave_dst().params.color.m_alpha, 127);
    EXPECT_NE(game.vibration_velocity(), 0);
    // The vibration is laid over the target wave's amplitude, so the player's own value no longer
    // counts during the effect.
    EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, game.wave_dst().params.amplitude + game.vibration_offset());
    EXPECT_FLOAT_EQ(game.background_1_alpha(), 0);
    // The wave buttons still reach the wave until the transmitter starts to appear.
    const float length = game.wave_user().params.length;
    game.inc_wave_user_length();
    EXPECT_FLOAT_EQ(game.wave_user().params.length, length + length_step);
    game.submit_wave_user();
    EXPECT_EQ(game.state(), Radio::wave_matched) << "not before the effect is over";
    run(0.5f);
    EXPECT_FLOAT_EQ(game.matched_progress(), 1);
    EXPECT_EQ(game.wave_user().params.color, (fw::Color{0, 255, 0, 255}));
    // The offset is left out once the effect is over, although the vibration itself has not come
    // to rest, as the check on left.velocity below shows.
    EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, game.wave_dst().params.amplitude);
    EXPECT_EQ(game.wave_dst().params.color.m_alpha, 0);
    // background_1 fades in over half a second from then on; then the radio transmits.
    EXPECT_FLOAT_EQ(game.background_1_alpha(), 255 * dt / 0.5f);
    EXPECT_EQ(game.state(), Radio::wave_matched);
    run(0.375f);
    EXPECT_FLOAT_EQ(game.background_1_alpha(), 255);
    EXPECT_EQ(game.state(), Radio::transmitting);
    EXPECT_EQ(game.tutor_text_path("radio"), "menu/tutor/TutorLesson_RadioTransmitting");

    // Waves of one speed do not start a vibration of their own: the next radio game goes
    // on with the vibration the last one left, one for the whole program.
    const radio::RadioVibration left = radio::radio_vibration();
    // With a velocity of zero the comparisons below would hold even for a game that cleared the
    // vibration.
    ASSERT_NE(left.velocity, 0);
    Entry same;
    same.user_speed = same.dst_speed;
    start(same);
    EXPECT_EQ(game.tutor_text_path("radio"), "menu/tutor/radio");
    EXPECT_FLOAT_EQ(game.vibration_offset(), left.offset) << "a new game keeps it";
    EXPECT_FLOAT_EQ(game.vibration_velocity(), left.velocity);
    tune();
    game.update(dt);
    game.update(0.25f);
    EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, game.wave_dst().params.amplitude + game.vibration_offset());
}

TEST_F(RadioGame, WavesOfOneSpeedInTheFirstRadioGameLieStill)
{
    // Equal speeds start no vibration, and the fixture has cleared what an earlier game may have
    // left. The player's wave then takes the target's amplitude with nothing added.
    Entry same;
    same.user_speed = same.dst_speed;
    start(same);
    tune();
    game.update(dt);
    ASSERT_EQ(game.state(), Radio::wave_matched);
    game.update(0.25f);
    EXPECT_FLOAT_EQ(game.vibration_velocity(), 0);
    EXPECT_FLOAT_EQ(game.wave_user().params.amplitude, game.wave_dst().params.amplitude);
}

TEST_F(RadioGame, EffectAndFadeWithoutTimeEndAtOnce)
{
    Entry entry;
    // With both durations at zero the first update finds the match, and the second finishes the
    // effect and the fade together.
    entry.effect_time = "0";
    entry.appearing_time = "0";
    start(entry);
    tune();
    game.update(dt);
    game.update(dt);
    EXPECT_EQ(game.state(), Radio::transmitting);
}

TEST_F(RadioGame, KeyingAMessage)
{
    struct Case {
        const char* what;
        std::string message;
        // Each number is one press handed to key(). The presses follow one another without a
        // pause, so a case also shows that keying does not have to wait for the fades.
        std::vector<int> presses; // steps held: 2 a dot (exactly the longest), 3 a dash
        int index, mistakes;
        std::wstring sent;
        bool complete;
    };
    // A wrong symbol drops what was keyed of the letter: in {2, 3, 2, 2, 2} the dash throws away
    // the first dot, three new dots send S, and sending it sets the mistakes back to zero.
    // Characters without a code are sent along the way. For "!E" the first release sends the mark
    // and then judges the dash against E, giving index 1 and one mistake.
    const std::vector<Case> cases = {
        {"a press of exactly the dot's time is a dot", "E", {2}, 1, 0, L"E", true},
        {"a longer one is a dash, wrong for E", "E", {3}, 0, 1, L"", false},
        {"a letter half keyed", "SOS", {2, 2}, 0, 0, L"", false},
        {"a letter keyed", "SOS", {2, 2, 2}, 1, 0, L"S", false},
        {"a wrong symbol starts the letter again", "SOS", {2, 3, 2, 2, 2}, 1, 0, L"S", false},
        {"mistakes add up on one letter", "SOS", {3, 3, 3}, 0, 3, L"", false},
        {"the message keyed", "SOS", {2, 2, 2, 3, 3, 3, 2, 2, 2}, 3, 0, L"SOS", true},
        {"a lower-case letter keys as its letter", "e", {2}, 1, 0, L"e", true},
        {"a space goes along with the letter before it", "E A", {2}, 2, 0, L"E ", false},
        {"and the letter after it is keyed", "E A", {2, 2, 3}, 3, 0, L"E A", true},
        {"punctuation at the end goes with the last letter", "E!?", {2}, 3, 0, L"E!?", true},
        {"punctuation at the start goes at the first release", "!E", {3}, 1, 1, L"!", false},
        {"an empty message is sent at the first release", "", {3}, 0, 0, L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.message = c.message;
        start(entry);
        reach_transmitting();
        for (int held : c.presses)
            key(held);
        const radio::Transmitter& t = game.transmitter();
        EXPECT_EQ(t.message_char_index(), c.index);
        EXPECT_EQ(t.mistakes(), c.mistakes);
        EXPECT_EQ(t.message_sent(), c.sent);
        EXPECT_EQ(game.complete(), c.complete);
        EXPECT_EQ(game.state(), c.complete ? Radio::complete_state : Radio::transmitting);
    }
}

TEST_F(RadioGame, TheSwitchWorksOnlyWhileTransmitting)
{
    // A press while tuning leaves no trace, not even a symbol that would turn up once the
    // transmitter is in.
    start();
    game.transmitter_switch_press();
    run(0.5f);
    game.transmitter_switch_release();
    EXPECT_EQ(game.transmitter().dots_line(), "");
    reach_transmitting();
    key_code("...---...");
    ASSERT_TRUE(game.complete());
    key(2);
    EXPECT_EQ(game.transmitter().message_sent(), L"SOS") << "nothing is keyed after the win";
    EXPECT_EQ(game.tutor_text_path("radio"), "");
}

TEST_F(RadioGame, AWrongSymbolShowsInTheDotsLineUntilItFadesOrTheSwitchIsPressed)
{
    start();
    reach_transmitting();
    const radio::Transmitter& t = game.transmitter();
    dot();
    dash(); // wrong: S is "..."
    // The wrong symbol stays in the line so that the player sees it, although the keying of the
    // letter has already started again.
    EXPECT_EQ(t.dots_line(), ".-");
    EXPECT_EQ(t.last_symbol(), '-');
    EXPECT_FALSE(t.last_symbol_right());
    // The wrong symbol appears in a quarter second with the wrong-input message, shows
    // half a second and fades in a quarter, taking the dots line with it.
    game.update(dt);
    // Half of the quarter second has passed, so the alpha is 255 * 0.125 / 0.25. In the colour
    // drawn below it is truncated to 127.
    EXPECT_FLOAT_EQ(t.wrong_input_alpha(), 127.5f);
    auto shown = draw();
    // The dots line is drawn in two parts, the earlier symbols and the last one, so that the last
    // can have its own colour and alpha. That is why "." and "-" are looked for apart and not as
    // ".-".
    const Drawn* line_body = find(shown, L".");
    const Drawn* wrong_symbol = find(shown, L"-");
    ASSERT_NE(line_body, nullptr);
    ASSERT_NE(wrong_symbol, nullptr);
    EXPECT_EQ(wrong_symbol->color, (fw::Color{200, 0, 0, 127})) << "the wrong colour, fading in";
    EXPECT_NE(find(shown, L"Wrong!"), nullptr);
    // With the update above this makes 1.125 seconds, past the one second that the symbol needs to
    // appear, show and fade.
    run(1);
    EXPECT_EQ(t.dots_line(), "") << "faded out";
    EXPECT_EQ(t.last_symbol(), 0);
    EXPECT_FLOAT_EQ(t.wrong_input_alpha(), 0);
    EXPECT_EQ(find(draw(), L"Wrong!"), nullptr);

    // Pressed again while the wrong symbol shows: the line empties at once.
    dash();
    game.update(dt);
    // The new symbol stands alone: the line does not go on from the letter that was given up.
    EXPECT_EQ(t.dots_line(), "-");
    game.transmitter_switch_press();
    // The line is emptied by the press itself, before the release decides which symbol was keyed.
    EXPECT_EQ(t.dots_line(), "");
    EXPECT_FLOAT_EQ(t.wrong_input_alpha(), 0);
    game.transmitter_switch_release();
}

TEST_F(RadioGame, AKeyedLetterShowsBigBeforeItJoinsTheSentText)
{
    start();
    reach_transmitting();
    const radio::Transmitter& t = game.transmitter();
    key_code("...");
    EXPECT_EQ(t.big_char(), L"S");
    // The letter counts as sent from the release on. It is only the drawing that holds it back
    // while it is shown big.
    EXPECT_EQ(t.message_sent(), L"S");
    EXPECT_FLOAT_EQ(t.last_sent_alpha(), 0);
    // Left out of the sent text while it is shown big.
    auto sent_at = [this] {
        for (const Drawn& d : draw())
            if (d.x == 100 && d.y == 400)
                return d.text;
        return std::wstring(L"(none)");
    };
    EXPECT_EQ(sent_at(), L"(none)");
    // The last symbol appears (a quarter second), then the big letter (a quarter), shows
    // for half a second, and goes with the dots line.
    run(0.75f);
    EXPECT_EQ(t.big_char(), L"S");
    EXPECT_EQ(t.dots_line(), "...");
    run(0.5f);
    EXPECT_EQ(t.big_char(), L"");
    EXPECT_EQ(t.dots_line(), "");
    EXPECT_EQ(sent_at(), L"S");

    // Pressing the switch brings it into the sent text at once.
    key_code("---");
    EXPECT_EQ(t.big_char(), L"O");
    game.transmitter_switch_press();
    EXPECT_EQ(t.big_char(), L"");
    EXPECT_EQ(t.dots_line(), "");
    EXPECT_EQ(sent_at(), L"SO");
    game.transmitter_switch_release();
}

// The mark is the character that the panel displays, not the one in the message: 's' marks S. F is
// a second form sharing a code with E and has no line of its own, so E is marked.
TEST_F(RadioGame, TheAlphabetPanelListsItsLettersInColumnsAndMarksOneAfterThreeMistakes)
{
    struct Case {
        const char* what;
        std::string message, alphabet;
        int mistakes;
        wchar_t marked;
    };
    const std::vector<Case> cases = {
        {"two mistakes mark nothing", "SOS", "S...O---Ee.Aa.-", 2, 0},
        {"three mark the letter", "SOS", "S...O---Ee.Aa.-", 3, L'S'},
        {"four still do", "SOS", "S...O---Ee.Aa.-", 4, L'S'},
        {"a lower-case letter marks its line", "sos", "S...O---Ee.Aa.-", 3, L'S'},
        {"a second form marks the first letter of its code", "FA", "EF.A.-", 3, L'E'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Entry entry;
        entry.message = c.message;
        entry.alphabet = c.alphabet;
        start(entry);
        reach_transmitting();
        // Dashes are wrong as the first symbol of each letter asked for here, S, E and F, so every
        // one of them is a mistake.
        for (int i = 0; i < c.mistakes; ++i)
            dash();
        EXPECT_EQ(game.transmitter().marked_char(), c.marked);
    }

    // A, E, O, S in key order, two to a column of 20-pixel lines from (600, 100), the
    // marked one in its own colour.
    start();
    reach_transmitting();
    // The three dashes are not an O here: S is current, so they are three mistakes on it and mark
    // its line.
    key_code("---");
    const auto shown = draw();
    struct Line {
        std::wstring text;
        int x, y;
        bool marked;
    };
    // The first column holds A and E at x 600, 20 pixels apart; the second starts at 600 + 60 with
    // O and S. Each line is the display character, a space and the code.
    for (const Line& line : {Line{L"A .-", 600, 100, false}, Line{L"E .", 600, 120, false},
                             Line{L"O ---", 660, 100, false}, Line{L"S ...", 660, 120, true}}) {
        SCOPED_TRACE(std::string(line.text.begin(), line.text.end()));
        const Drawn* d = find(shown, line.text);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->x, line.x);
        EXPECT_EQ(d->y, line.y);
        EXPECT_EQ(d->color, line.marked ? (fw::Color{255, 0, 0, 255}) : (fw::Color{200, 200, 200, 255}));
    }
    // Mistakes never end the game; the letter sent clears them.
    key_code("...");
    EXPECT_EQ(game.transmitter().mistakes(), 0);
    EXPECT_FALSE(game.complete());
}

TEST_F(RadioGame, TheMessageShowsItsCurrentCharacterApart)
{
    start();
    const auto tuning = draw();
    EXPECT_EQ(find(tuning, L"Transmitting"), nullptr) << "nothing of the transmitter while tuning";
    EXPECT_EQ(find(tuning, L"SOS"), nullptr);
    reach_transmitting();
    key_code("...");
    // "SOS" is 18 pixels wide, centred on (300, 320): left 291. O is current.
    const auto shown = draw();
    // find() gives the first "S" drawn, so this relies on the message's prefix being drawn before
    // the other texts that are also "S".
    const Drawn* prefix = find(shown, L"S");
    const Drawn* current = find(shown, L"O");
    ASSERT_NE(prefix, nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(prefix->x, 291);
    EXPECT_EQ(prefix->y, 320);
    EXPECT_EQ(prefix->color, (fw::Color{10, 10, 10, 255}));
    // One character of 6 pixels after the left edge at 291. The rest of the message follows at
    // 303.
    EXPECT_EQ(current->x, 297);
    EXPECT_EQ(current->color, (fw::Color{250, 0, 0, 255}));
    // Counted by place, because find() would stop at the prefix, which has the same text.
    int rests = 0;
    for (const Drawn& d : shown)
        if (d.text == L"S" && d.x == 303)
            ++rests;
    EXPECT_EQ(rests, 1) << "the rest after the current character";
    const Drawn* indicator = find(shown, L"Transmitting");
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->x, 20);
}

TEST_F(RadioGame, TheSentTextPulsesOnceTheMessageIsSent)
{
    start();
    reach_transmitting();
    key_code("...---...");
    ASSERT_TRUE(game.complete());
    const radio::Transmitter& t = game.transmitter();
    // Keys 0 at 0, 1 at 1, 0 at 2: linear between them, the ends held outside, a
    // period of two seconds.
    for (const auto& [time, value] :
         std::vector<std::pair<float, float>>{{-1, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {3, 0}})
        EXPECT_FLOAT_EQ(t.complete_color_value(time), value) << time;
    run(2.5f); // the big letter goes; the pulse goes round once and on
    EXPECT_EQ(t.big_char(), L"");
    const float time = t.complete_color_time();
    // The time runs round within the animation's length, so after more than one period it is back
    // between the first key and the last.
    EXPECT_GE(time, 0);
    EXPECT_LT(time, 2);
    const auto shown = draw();
    // The message and the sent text may both read "SOS"; the y of 400 from the entry picks out the
    // sent one.
    const Drawn* sent = nullptr;
    for (const Drawn& d : shown)
        if (d.text == L"SOS" && d.y == 400)
            sent = &d;
    ASSERT_NE(sent, nullptr);
    const float v = t.complete_color_value(time);
    // The colour goes from the entry's black to 200;100;50 by the share v, and each part is
    // truncated.
    EXPECT_EQ(sent->color.m_red, int(200 * v));
    EXPECT_EQ(sent->color.m_green, int(100 * v));

    // Without keys the sent text keeps its colour.
    korvo::test::LogCapture log;
    Entry entry;
    entry.with_keys = false;
    start(entry);
    // Creating the game logs the missing keys, in words of its own that name the settings; loading
    // an entry without keys logs a similar line without "settings->".
    EXPECT_NE(log.text().find("!settings->message_sent_complete_color_animation.keys.empty()"), std::string::npos);
    reach_transmitting();
    key_code("...---...");
    run(2.5f);
    for (const Drawn& d : draw()) {
        if (d.text == L"SOS" && d.y == 400) {
            EXPECT_EQ(d.color, (fw::Color{0, 0, 0, 255}));
        }
    }
}

// The phase is the distance travelled over the wave length, as a share of 2 pi with the whole
// turns taken off. 125 over 100 is 1.25 turns, which leaves a quarter; -0.25 turns becomes three
// quarters. 1000 * 1.005 over 10 is 100.5 turns, which leaves a half.
TEST(RadioWave, ThePhaseTurnsWithTheSpeedAndStaysInOnePeriod)
{
    constexpr float two_pi = 2 * 3.1415927f;
    struct Case {
        const char* what;
        float length, speed, seconds, phase;
    };
    const std::vector<Case> cases = {
        {"a quarter period", 100, 25, 1, two_pi / 4}, {"round once and a quarter", 100, 125, 1, two_pi / 4},
        {"backwards", 100, -25, 1, two_pi * 3 / 4},   {"many periods in one update", 10, 1000, 1.005f, two_pi / 2},
        {"no length: it stands", 0, 25, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        radio::Wave wave;
        wave.params.length = c.length;
        wave.params.speed = c.speed;
        wave.advance(c.seconds);
        EXPECT_NEAR(wave.phase, c.phase, 1e-3f);
        EXPECT_GE(wave.phase, 0);
        // Zero belongs to the period and 2 pi does not, so a full turn has one value.
        EXPECT_LT(wave.phase, two_pi);
    }
}

TEST(RadioWave, DrawnInsideItsBoxOnly)
{
    // A wave taller than its box: its crests and troughs are left out, the rest is drawn
    // in the wave's colour within the box's outline.
    radio::Wave wave;
    wave.params.length = 40;
    wave.params.amplitude = 60;
    wave.params.out_box = {10, 10, 90, 50};
    wave.params.color = {255, 0, 0, 255};
    fw::MemoryImage target(100, 60);
    target.Fill(0xFF000000u);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        fw::Graphics g(&target);
        // The outline takes the colour set on the graphics, the curve the one in the wave's
        // params. Blue and red keep the two apart in the count.
        g.SetColor({0, 0, 255, 255});
        wave.draw(g);
    }
    int red_inside = 0, red_outside = 0, blue = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const std::uint32_t pixel = target.GetPixel(x, y);
            // The right and bottom edges, 90 and 50, lie outside the box, so the last column
            // inside is 89 and the last row 49.
            const bool in_box = x >= 10 && x < 90 && y >= 10 && y < 50;
            // Pixels with more than half of the full red count, so faint ones do not.
            if ((pixel & 0x00FF0000u) > 0x00800000u)
                ++(in_box ? red_inside : red_outside);
            if ((pixel & 0x000000FFu) > 0x80u)
                ++blue;
        }
    EXPECT_GT(red_inside, 40);
    EXPECT_EQ(red_outside, 0);
    // The outline of a box 80 by 40 has about 240 pixels. The limit is lower because the red curve
    // may cover some of them.
    EXPECT_GT(blue, 200) << "the outline";
}

// The whole game from tuning to the win, read through increase_wave_length, decrease_wave_length,
// radio_state and radio_fade.
TEST_F(RadioGame, WonThroughThePanelsOperations)
{
    start();
    EXPECT_FALSE(game.complete());
    // A target change while tuning: the buttons follow it.
    run(5);
    // Up from 60 to 70 and back again, which leaves the length as it was for tune().
    game.increase_wave_length();
    game.decrease_wave_length();
    tune();
    game.update(dt);
    EXPECT_EQ(game.radio_state(), Radio::wave_matched);
    while (game.radio_state() == Radio::wave_matched)
        game.update(dt);
    EXPECT_FLOAT_EQ(game.radio_fade(), 255);
    // One step is 0.125 and four are 0.5, on either side of the short click's 0.25, so nothing
    // here depends on the exact limit.
    for (char symbol : std::string("...---..."))
        key(symbol == '.' ? 1 : 4);
    EXPECT_TRUE(game.complete());
    EXPECT_EQ(game.radio_state(), Radio::complete_state);
}

} // namespace
