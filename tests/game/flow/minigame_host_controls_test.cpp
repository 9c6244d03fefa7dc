// The mini-game screen's buttons, keys and decorations with games of the test's own: the
// developer keys reach only a game with an editor and only while cheating, the check
// button and switch only the games that have them, the combination lock's hook shows
// the check button, a game whose goal fills a bar completes once the bar is full, a board
// out of moves waits for the player's word before it is shuffled, and the completion texts
// fade in, shrink and slide.
#include "game/flow/minigame_host_fixture.h"

#include "engine/gui/check_button.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/minigame_host/minigame_completion_texts.h"
#include "game/flow/minigame_host/minigame_decorations.h"
#include "game/flow/minigame_host/minigame_tutor.h"
#include "game/gui/images_cache.h"
#include "game/gui/input_control.h"
#include "base/log_capture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "imaging/images/png_writer.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace korvo::test::mini_host;
namespace gui = korvo::game::gui;
namespace vk = platform::os::vk;

namespace {

// A game with every extra the host knows of; it records what reached it.
class GameWithExtras : public FakeGame,
                       public minigames::MiniGameDeveloperKeys,
                       public minigames::MiniGameCheckButton,
                       public minigames::MiniGameTestSwitch,
                       public minigames::MiniGameProgress,
                       public minigames::MiniGameShuffle {
public:
    // The lists, the record and the share belong to the fixture and are held by reference, so a
    // test can change them or read them after the screen has made its game.
    GameWithExtras(FakeRecord& record, std::vector<std::string>& heard, const float& share)
        : FakeGame(record), m_heard(heard), m_share(share)
    {
    }
    // Out of moves while the test says so; a shuffle gives moves again.
    void set_out_of_moves(const bool* out_of_moves) { m_out_of_moves = out_of_moves; }
    // Asks for a shuffle when a flag was given, the flag is true and no shuffle has happened yet.
    // A game given no flag never asks, and the null check comes first so the pointer isn't read
    // then.
    bool need_shuffle() const override { return m_out_of_moves && *m_out_of_moves && !m_shuffled; }
    void shuffle() override
    {
        m_heard.push_back("shuffle");
        // Latches the answer of need_shuffle() at false. The test leaves its own flag true, so
        // without this the same board would ask again after the player has confirmed.
        m_shuffled = true;
    }
    void on_developer_key_e() override { m_heard.push_back("edit"); }
    void on_developer_key_g() override { m_heard.push_back("debug drawing"); }
    void on_developer_key_p() override { m_heard.push_back("play"); }
    void on_developer_key_s() override { m_heard.push_back("save"); }
    void on_developer_key_f4() override { m_heard.push_back("editor window"); }
    void on_check_button() override { m_heard.push_back("check"); }
    void set_test_checked(bool checked) override { m_heard.push_back(checked ? "test on" : "test off"); }
    // Read through the reference at each call, so a test moves the goal by assigning to its own
    // variable. The value is passed on unclamped, even above 1.
    float progress_share() const override { return m_share; }

private:
    std::vector<std::string>& m_heard;
    const float& m_share;
    // Null until set_out_of_moves() is called; games registered under extras_type keep it null.
    const bool* m_out_of_moves = nullptr;
    bool m_shuffled = false;
};

// Settings that ask for the check button to be shown or hidden when the game is made.
class SettingsShowingTheCheckButton : public FakeSettings {
public:
    // Keeps a reference to the flag, which is read in load() and not here, so the value at loading
    // time decides.
    SettingsShowingTheCheckButton(FakeRecord& record, const bool& shown) : FakeSettings(record), m_shown(shown) {}
    void load(const korvo::engine::XmlReader& reader, const std::string& entry) override
    {
        FakeSettings::load(reader, entry);
        // Runs after the base class has loaded its part, and calls the hook for true and for false
        // alike, so both showing and hiding go through it.
        show_test_button(m_shown);
    }

private:
    const bool& m_shown;
};

// The test game takes the place of this built-in type, so opening a screen of the type makes a
// GameWithExtras.
constexpr int extras_type = minigames::mini_game_gears;

// Registers three test games for the life of one test. The factories capture this and run later,
// when a screen is opened, so they see the fields as they are then. The registrations stand after
// the fields they use and are therefore destroyed before them.
struct MiniGameHostControls : MiniGameHostFixture {
    std::vector<std::string> heard;
    float share = 0;
    bool test_button_shown = true;
    minigames::MiniGameTypeRegistration extras{
        extras_type, [this] { return std::make_unique<GameWithExtras>(record, heard, share); },
        [this] { return std::make_shared<FakeSettings>(record); }};
    bool out_of_moves = false;
    minigames::MiniGameTypeRegistration shifter{minigames::mini_game_shifter,
                                                [this] {
                                                    // Built under its concrete type, because
                                                    // set_out_of_moves() is not part of the interface
                                                    // the factory returns. The pointer is in place
                                                    // before the host sees the game.
                                                    auto game = std::make_unique<GameWithExtras>(record, heard, share);
                                                    game->set_out_of_moves(&out_of_moves);
                                                    return game;
                                                },
                                                [this] { return std::make_shared<FakeSettings>(record); }};
    // Pairs a plain FakeGame with the settings that call the button hook, so a change in the
    // button's visibility comes from the settings and not from the game.
    minigames::MiniGameTypeRegistration lock{
        minigames::mini_game_combination_lock, [this] { return std::make_unique<FakeGame>(record); },
        [this] { return std::make_shared<SettingsShowingTheCheckButton>(record, test_button_shown); }};

    // Writes the configuration with the cheating flag, then starts the game. Files a test needs at
    // start, such as skins, must be written before this call.
    void start_with_cheating(bool cheating)
    {
        write("config/config.cfg.xml", std::string(R"(<root><data path="data/" music_playlist="data/playlist.txt"/>)") +
                                           "<debug cheating=\"" + (cheating ? "1" : "0") + "\"/></root>");
        start_game();
    }
    // Posts the key going down and up, then runs one step so that the window's messages are
    // handled before the caller looks at the result.
    void press(int key)
    {
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_down, key));
        app->window()->post_message(korvo::test::key_message(platform::os::MessageType::key_up, key));
        steps(1);
    }
    // What the developer keys E, G, P, S and F4 did to a game of the type.
    std::vector<std::string> developer_keys_heard(int type)
    {
        auto screen = open(type, "fake_0");
        // Drops whatever opening the screen put in the list, so the result holds the answers to
        // the key presses alone.
        heard.clear();
        // F4 is spelled as three keys after F1. X is a key GameWithExtras has no handler for, so
        // six presses should give five entries.
        for (int key : {int('E'), int('G'), int('P'), int('S'), vk::f1 + 3, int('X')})
            press(key);
        // The screen is removed and two steps are run, so a test can call this again with another
        // type and start without the earlier screen.
        shell::pop_screen();
        steps(2);
        return heard;
    }
};

TEST_F(MiniGameHostControls, DeveloperKeysReachAGameWithAnEditorWhileCheating)
{
    start_with_cheating(true);
    // In the order the keys are pressed, since the whole list is compared: E, G, P, S, then F4.
    const std::vector<std::string> all = {"edit", "debug drawing", "play", "save", "editor window"};
    EXPECT_EQ(developer_keys_heard(extras_type), all);
    EXPECT_TRUE(developer_keys_heard(fake_type).empty()) << "a game without an editor hears none of them";
}

TEST_F(MiniGameHostControls, WithoutCheatingNoDeveloperKeyActsAndCDoesNotComplete)
{
    start_with_cheating(false);
    EXPECT_TRUE(developer_keys_heard(extras_type).empty());
    auto screen = open(extras_type, "fake_0");
    press('C');
    steps(1);
    EXPECT_FALSE(screen->completed());
    // Checks the packet as well as the flag: a completion that was announced without marking the
    // screen would show here.
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 0);
}

TEST_F(MiniGameHostControls, CForcesCompletionOnceWhileCheating)
{
    start_with_cheating(true);
    auto screen = open(extras_type, "fake_0");
    int completes = 0;
    screen->set_complete_notify([&] { ++completes; });
    press('C');
    // The second press comes when completion has already been forced, and must not send the
    // completion packet again: the count below stays at 1.
    press('C');
    steps(1);
    EXPECT_TRUE(screen->complete_handled());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1) << "the completion step runs once";
}

TEST_F(MiniGameHostControls, TheCheckButtonAndSwitchReachOnlyTheGamesThatHaveThem)
{
    start_with_cheating(false);
    struct Case {
        const char* what;
        int type;
        bool won;
        std::vector<std::string> heard;
        int pipe_test_packets;
    };
    // In the first case switching the test on and off sends one packet each time, which makes 2.
    // When the game's test finds it won, the switch still reaches the game but no packet goes out.
    // The plain game hears nothing and sends nothing.
    const std::vector<Case> cases = {
        {"a game with both, not won", extras_type, false, {"check", "test on", "test off"}, 2},
        {"a game with both, won by the test", extras_type, true, {"check", "test on", "test off"}, 0},
        {"a game with neither", fake_type, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.type, "fake_0");
        heard.clear();
        // The packet counts add up over the whole test, so they are emptied for each case along
        // with the heard list.
        packets.clear();
        record.won = c.won; // answered by the game's win test right away, before the next step
        screen->on_check_button();
        // The state is changed on the control itself, so the path from the control through the
        // host to the game is covered too.
        screen->test_check_button().set_checked(true);
        screen->test_check_button().set_checked(false);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(packets[korvo::game::logic::game_action_pipe_tutor_event], c.pipe_test_packets);
        // Taken back before the steps below, so the closing screen and the next case do not run
        // with a game that counts as won.
        record.won = false;
        shell::pop_screen();
        steps(2);
    }
}

TEST_F(MiniGameHostControls, TheCombinationLocksHookShowsAndHidesTheCheckButton)
{
    start_with_cheating(false);
    // Shown again after being hidden, so a button left hidden by the screen before would be
    // noticed.
    for (bool shown : {true, false, true}) {
        // Must come before open(), because the settings read the flag while they load.
        test_button_shown = shown;
        auto screen = open(minigames::mini_game_combination_lock, "fake_0");
        EXPECT_EQ(screen->test_button().is_visible(), shown) << shown;
        shell::pop_screen();
        steps(2);
    }
    // The hook is given to that game's settings only: another game's leaves the button
    // as its skin made it.
    test_button_shown = false;
    auto other = open(fake_type, "fake_0");
    EXPECT_TRUE(other->test_button().is_visible());
}

TEST_F(MiniGameHostControls, AllFiveButtonsAreDisabledOnceTheGameIsWon)
{
    // Switches the complete screen off, so the win is handled on the mini-game screen whose
    // buttons are checked.
    write("data/common_skin.xml", "<menu><MiniGameScreen mini_game_complete_screen_enabled='false'/></menu>");
    start_with_cheating(false);
    auto screen = open(extras_type, "fake_0");
    record.won = true;
    steps(1);
    // The list's type is written out because a braced list of pointers to different control
    // classes gives the compiler no single type to deduce.
    for (korvo::engine::Control* button :
         std::initializer_list<korvo::engine::Control*>{&screen->test_button(), &screen->test_check_button(),
                                                         &screen->help_button(), &screen->close_button(),
                                                         &screen->skip_button()})
        EXPECT_FALSE(button->is_enabled());
}

TEST_F(MiniGameHostControls, AGoalBarCompletesOnlyWhenFullAndStopsAtOne)
{
    // The bar's movement values go into one skin file and its position into the other; both use
    // the same FakeScreen path, and the bar needs what the two give together.
    write("data/skin_en.xml", "<menu><FakeScreen><progress speed_max='2' accel='10' back_accel_path='0.05'/>"
                              "</FakeScreen></menu>");
    write("data/common_skin.xml", "<menu><FakeScreen><progress position='400,20'/></FakeScreen></menu>");
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_shifter, "fake_0");
    const flow::MiniGameDecorations& decorations = screen->decorations();
    ASSERT_TRUE(decorations.has_progress_bar());
    share = 0.5f;
    // Enough steps for the bar to travel from 0 to the share and stop there; the bar moves over
    // time and does not jump to a new share.
    steps(30);
    EXPECT_FLOAT_EQ(decorations.progress(), 0.5f);
    // Won with the bar at half: the completion waits for the bar.
    share = 3.0f; // more consumed than needed
    record.won = true;
    // One step is enough to notice the win but too short for the bar to get from 0.5 to 1. This is
    // the state where completed() is already true and complete_handled() still false.
    steps(1);
    EXPECT_TRUE(screen->completed());
    EXPECT_LT(decorations.progress(), 1.0f);
    EXPECT_FALSE(screen->complete_handled());
    steps(30);
    // The share of 3 is cut to a full bar: progress ends at 1, and reaching it lets the completion
    // go on.
    EXPECT_FLOAT_EQ(decorations.progress(), 1.0f);
    EXPECT_TRUE(screen->complete_handled());
}

// The goal bar's outline stands from the start, and the bar fills it from its left edge:
// nothing of the bar is drawn left of its place, however little is reached.
TEST_F(MiniGameHostControls, TheGoalBarShowsItsOutlineAtOnceAndFillsItFromTheLeft)
{
    constexpr std::uint32_t bar = 0xFF20C020u, outline = 0xFFC0A040u;
    // Writes an image of one colour where the bar's pictures are looked up. It returns nothing
    // because ASSERT_TRUE returns from the function it stands in, here the lambda and not the
    // whole test.
    const auto png = [&](const char* name, int w, int h, std::uint32_t colour) {
        fw::MemoryImage image(w, h);
        image.Fill(colour);
        std::filesystem::create_directories(program / "data/Gui/MiniGames");
        std::string error;
        ASSERT_TRUE(fw::write_png_file((program / "data/Gui/MiniGames" / name).string(), image, error)) << error;
    };
    png("progress.png", 100, 10, bar);
    png("progress_patch.png", 4, 4, outline); // a corner mark of the outline at (0, 0)
    // With these values at zero there is no travel to wait for: two steps after the share changes,
    // the bar is expected to stand at it.
    write("data/skin_en.xml", "<menu><FakeScreen><progress speed_max='0' accel='0' back_accel_path='0'/>"
                              "</FakeScreen></menu>");
    write("data/common_skin.xml", "<menu><FakeScreen><progress position='50,20'/></FakeScreen></menu>");
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_shifter, "fake_0");
    const flow::MiniGameDecorations& decorations = screen->decorations();
    ASSERT_TRUE(decorations.has_progress_bar());
    const auto drawn = [&] {
        // A fresh black image for each call, so pixels of a longer bar from an earlier case cannot
        // remain.
        auto target = std::make_shared<fw::MemoryImage>(300, 60);
        target->Fill(0xFF000000u);
        {
            // The inner block ends the Graphics, which holds a plain pointer to the image, before
            // the image is handed to the caller.
            fw::Graphics g(target.get());
            // Both layers go onto one image, so the checks do not depend on which of them holds
            // the outline and which the bar.
            decorations.draw_above_frame(g);
            decorations.draw_below_frame(g);
        }
        return target;
    };
    struct Case {
        float share;
        // The bar is 100 pixels wide and starts at x = 50, so this is 50 + 100 * share: a share of
        // 0.3 ends at 80, and a share of 0 leaves an empty range.
        int filled_to; // the bar's pixels end here (exclusive); none before x = 50
    };
    for (const Case c : {Case{0.0f, 50}, Case{0.3f, 80}, Case{1.0f, 150}}) {
        SCOPED_TRACE(c.share);
        share = c.share;
        steps(2);
        const auto image = drawn();
        EXPECT_EQ(image->GetPixel(1, 1), outline) << "the outline stands whatever the share";
        // Row 25 lies inside the bar, which covers rows 20 to 29. Comparing two truth values
        // catches a missing bar pixel as well as one drawn outside its range.
        for (int x = 4; x < 300; ++x)
            EXPECT_EQ(image->GetPixel(x, 25) == bar, x >= 50 && x < c.filled_to) << x;
    }
}

TEST_F(MiniGameHostControls, ABoardOutOfMovesIsPausedUntilThePlayerConfirmsTheShuffle)
{
    start_with_cheating(false);
    auto screen = open(minigames::mini_game_shifter, "fake_0");
    steps(2);
    EXPECT_EQ(screens().top(), screen);
    // Seen by the running game through its pointer. It stays true to the end of the test; the
    // shuffle itself is what stops the asking.
    out_of_moves = true;
    steps(3);
    auto question = std::dynamic_pointer_cast<flow::ShifterNeedShuffleScreen>(screens().top());
    ASSERT_NE(question, nullptr);
    ASSERT_NE(screen->mini_game(), nullptr);
    EXPECT_TRUE(screen->mini_game()->paused());
    // Taken while the game is paused, so the equal time after five more steps shows that the
    // game's clock stands still and not merely that a flag is set.
    const float played = screen->mini_game()->total_time();
    steps(5);
    EXPECT_EQ(screens().top(), question) << "one question, however long it stands";
    EXPECT_FLOAT_EQ(screen->mini_game()->total_time(), played);
    EXPECT_TRUE(heard.empty());
    question->click("ok");
    steps(3);
    // Exactly one entry: confirming shuffles once, and the steps that follow do not shuffle again.
    EXPECT_EQ(heard, std::vector<std::string>{"shuffle"});
    EXPECT_EQ(screens().top(), screen);
    EXPECT_FALSE(screen->mini_game()->paused());
    steps(2);
    EXPECT_GT(screen->mini_game()->total_time(), played);
}

TEST_F(MiniGameHostControls, AGameWithoutAGoalBarNeverMovesTheProgress)
{
    start_with_cheating(false);
    // The game reports a full share, so the zero below comes from the missing bar and not from a
    // game that has nothing to report.
    share = 1.0f;
    auto screen = open(extras_type, "fake_0");
    steps(10);
    EXPECT_FALSE(screen->decorations().has_progress_bar());
    EXPECT_EQ(screen->decorations().progress(), 0.0f);
}

// The host makes its lessons through the tutorial's maker and updates them only while
// its game plays: not under another screen, not once the game is won.
TEST_F(MiniGameHostControls, TheLessonsAreMadeByTheTutorialsMakerAndUpdatedWhileTheGamePlays)
{
    start_with_cheating(false);
    // Counts into a variable of the test, since the lessons object itself belongs to the screen.
    struct CountingLessons : flow::MiniGameLessons {
        explicit CountingLessons(int& updates) : updates(updates) {}
        void update() override { ++updates; }
        int& updates;
    };
    int updates = 0;
    flow::MiniGameScreen* made_for = nullptr;
    // Puts the earlier maker back when the test ends, also when an ASSERT leaves it early. The
    // maker installed here refers to local variables and must not stay behind for later tests.
    struct MakerGuard {
        flow::MiniGameLessonsMaker previous;
        ~MakerGuard() { flow::set_mini_game_lessons_maker(std::move(previous)); }
    } guard{flow::set_mini_game_lessons_maker([&](flow::MiniGameScreen& screen) {
        made_for = &screen;
        return std::make_unique<CountingLessons>(updates);
    })};
    // Opened after the maker is installed, because the lessons are made while the screen opens;
    // the checks below find them made and already updated.
    auto screen = open(extras_type, "fake_0");
    EXPECT_EQ(made_for, screen.get());
    ASSERT_NE(screen->lessons(), nullptr);
    EXPECT_GT(updates, 0);

    shell::push_modal_screen(shell::create_confirm_close_game_screen());
    // Lets the new screen settle on top before the count is taken; an update during the change
    // would otherwise spoil the comparison.
    steps(2);
    const int covered = updates;
    steps(3);
    EXPECT_EQ(updates, covered) << "the game is paused under another screen";
    shell::pop_screen();
    steps(2);
    EXPECT_GT(updates, covered);
    record.won = true;
    // This step lets the host notice the win. The count is taken after it, so an update within the
    // step itself is allowed.
    steps(1);
    const int won = updates;
    steps(3);
    EXPECT_EQ(updates, won) << "a won game teaches nothing more";
}

TEST_F(MiniGameHostControls, WithoutTheTutorialTheHostTeachesNothing)
{
    start_with_cheating(false);
    auto screen = open(extras_type, "fake_0");
    EXPECT_EQ(screen->lessons(), nullptr);
    steps(3);
    EXPECT_EQ(screens().top(), screen);
}

// The scene's editors listen through the same control: with no size of its own, put on
// a screen's root, it hears the keys and clicks the window delivers.
TEST_F(MiniGameHostControls, AnInputControlOnAScreenHearsTheWindowsKeysAndClicks)
{
    start_with_cheating(false);
    auto screen = open(fake_type, "fake_0");
    std::vector<std::string> got;
    // Declared after the screen, so it is destroyed first and can still leave its parent.
    gui::InputControl listener; // leaves its parent when it goes
    listener.set_on_key_press([&](int key) { got.push_back("key " + std::to_string(key)); });
    listener.set_on_select_press([&] { got.push_back("press"); });
    listener.attach_to(screen->control());
    press('K');
    // Mouse messages carry window coordinates, so the point is worked out from where the root
    // really stands.
    const auto at = screen->control().absolute_position();
    using platform::os::MessageType;
    // The pointer is moved to the point before the button goes down there. No release is posted:
    // the press alone must be heard.
    app->window()->post_message(korvo::test::mouse_message(MessageType::mouse_move, at.x + 100, at.y + 100));
    app->window()->post_message(korvo::test::button_message(MessageType::button_down, platform::os::MouseButton::left,
                                                            1, at.x + 100, at.y + 100));
    steps(2);
    EXPECT_EQ(got, (std::vector<std::string>{"key " + std::to_string('K'), "press"}));
}

// ---- the completion texts ----

struct CompletionTextsAnimation : MiniGameHostFixture {
    void SetUp() override
    {
        start_game();
        screen = open(fake_type, "fake_0");
    }
    std::shared_ptr<flow::MiniGameScreen> screen;
};

TEST_F(CompletionTextsAnimation, FadeInShrinkThenSlideAboveThePlainText)
{
    flow::MiniGameCompletionTexts texts(&screen->control());
    // Starts from the skin's values and then fixes the ones the checks depend on, so the numbers
    // below follow from this test.
    auto params = flow::MiniGameCompletionTexts::params_from_skin("menu/FakeScreen");
    params.appearing_time = 1.0f;
    params.scale_src = 2.0f;
    params.texts_distance_dst = 6;
    params.moving = {400.0f, 200.0f, 400.0f};
    texts.prepare(params);
    texts.plain().set_rect({100, 400}, {200, 30});
    texts.with_effect().set_rect({100, 500}, {200, 40});
    // Comes after both rectangles are set, because the slide is worked out from them, and before
    // show().
    texts.take_layout();
    EXPECT_FALSE(texts.visible());
    texts.update(0.5f);
    EXPECT_EQ(texts.alpha(), 0.0f) << "hidden texts do not animate";
    ASSERT_NE(texts.effect_image(), nullptr);
    EXPECT_EQ(texts.effect_image()->GetWidth(), 200);
    EXPECT_EQ(texts.effect_image()->GetHeight(), 42) << "two pixels taller than the text";

    texts.show();
    struct Step {
        float dt;
        int alpha;
        float scale;
        bool sliding_moved;
    };
    // With one second to appear and a starting scale of 2, half a second gives an alpha of 127.5,
    // cut to 127, and a scale of 2 - 0.5 = 1.5. The next half second completes both, and the third
    // shows that they stay at their ends.
    const std::vector<Step> steps_table = {
        {0.5f, 127, 1.5f, false},
        {0.5f, 255, 1.0f, true}, // opaque on this step: the slide starts at once
        {0.5f, 255, 1.0f, true},
    };
    for (const Step& s : steps_table) {
        texts.update(s.dt);
        EXPECT_EQ(texts.plain().color().m_alpha, s.alpha);
        EXPECT_EQ(texts.with_effect().color().m_alpha, s.alpha);
        EXPECT_FLOAT_EQ(texts.effect_scale(), s.scale);
        // The text starts at y = 500 and slides upwards, so any smaller y means that the slide has
        // begun.
        EXPECT_EQ(texts.with_effect().position().y < 500, s.sliding_moved);
    }
    // Ten seconds in small steps, ample for the slide to finish; it must then rest at its end and
    // not run past it.
    for (int i = 0; i < 200; ++i)
        texts.update(0.05f);
    // The second text's bottom edge ends the gap above the plain text's top edge.
    EXPECT_EQ(texts.with_effect().position().y, 400 - 40 - 6);
    EXPECT_EQ(texts.with_effect().position().x, 100);
}

TEST_F(CompletionTextsAnimation, NoAppearingTimeShowsThemWholeAtOnce)
{
    flow::MiniGameCompletionTexts texts(&screen->control());
    auto params = flow::MiniGameCompletionTexts::params_from_skin("menu/FakeScreen");
    params.appearing_time = 0.0f;
    params.scale_src = 1.0f; // (scale_src - 1) / time would be 0 / 0
    texts.prepare(params);
    texts.show();
    // One short update is enough to reach the end values. A result of 0 / 0 would be NaN, which
    // equals nothing, so both checks below would fail.
    texts.update(0.016f);
    EXPECT_EQ(texts.alpha(), 255.0f);
    EXPECT_EQ(texts.effect_scale(), 1.0f);
}

TEST_F(CompletionTextsAnimation, TheHostShowsThemOnlyWhenTheCompleteScreenIsOff)
{
    EXPECT_FALSE(screen->completion_texts().visible());
    record.won = true;
    steps(2);
    ASSERT_TRUE(screen->complete_handled());
    EXPECT_FALSE(screen->completion_texts().visible()) << "the complete screen is on by default";
}

} // namespace

namespace {

// A destination that keeps where images were drawn.
class BlitRecorder : public fw::MemoryImage {
public:
    BlitRecorder() : fw::MemoryImage(64, 64) {}
    std::vector<std::pair<float, float>> blits;
    // Notes the position and draws nothing; the image, source rectangle and state are ignored, so
    // the tests check how often and where something is drawn.
    void Blt(fw::Image*, float x, float y, const fw::Rect&, const fw::DrawState&, bool) override
    {
        blits.emplace_back(x, y);
    }
};

struct Decorations : MiniGameHostFixture {
    korvo::game::gui::ImagesCache cache;
    // Returns where one draw of the background puts images. The first text is placed among the
    // attributes of the FakeScreen tag, the second between its opening and closing tags, so a test
    // can describe the background in either form.
    std::vector<std::pair<float, float>> background_blits(const std::string& skin, const std::string& common)
    {
        // Written even when no skin names it, so an empty result means that no background was
        // asked for and not that its file was absent.
        write("data/bg.tga", korvo::test::solid_tga(4, 4, 0xFF102030u));
        write("data/skin_en.xml", "<menu><FakeScreen " + skin + "/></menu>");
        write("data/common_skin.xml", "<menu><FakeScreen>" + common + "</FakeScreen></menu>");
        start_game();
        flow::MiniGameDecorations decorations;
        decorations.load("menu/FakeScreen", cache);
        BlitRecorder target;
        fw::Graphics g(&target);
        decorations.draw_background(g);
        return target.blits;
    }
};

TEST_F(Decorations, TheSkinsBackgroundImageAtTheTopLeftAndNothingWithoutOne)
{
    EXPECT_EQ(background_blits("background='data/bg'", ""), (std::vector<std::pair<float, float>>{{0.0f, 0.0f}}));
}

TEST_F(Decorations, WithoutABackgroundNothingIsDrawn) { EXPECT_TRUE(background_blits("", "").empty()); }

TEST_F(Decorations, ABackgroundFollowingAProgressThatNeverComesStaysAtItsStart)
{
    write("data/bg.tga", korvo::test::solid_tga(4, 4, 0xFF102030u));
    write("data/common_skin.xml", "<menu><FakeScreen><background file_path='data/bg' position='10,20' "
                                  "synchronize_with_progress='true'/></FakeScreen></menu>");
    start_game();
    flow::MiniGameDecorations decorations;
    decorations.load("menu/FakeScreen", cache);
    // Starts after loading, so the text checked below was logged by update().
    korvo::test::LogCapture log;
    decorations.update(0.5f, false);
    // The background is tied to a progress that this skin does not define, so half a second passes
    // without moving its time.
    EXPECT_EQ(decorations.background().time(), 0.0f);
    EXPECT_NE(log.text().find("m->progress_a3d.animation()"), std::string::npos) << log.text();
    BlitRecorder target;
    fw::Graphics g(&target);
    decorations.draw_background(g);
    EXPECT_EQ(target.blits, (std::vector<std::pair<float, float>>{{10.0f, 20.0f}})) << "the loaded one, placed";
}

} // namespace
