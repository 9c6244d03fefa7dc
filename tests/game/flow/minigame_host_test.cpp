// The mini-game screen with a game of the test's own: the registry, the screen data,
// and the host's sequences (created twice, completion deferred under another screen,
// skip, close, a focus loss, no game at all).
#include "game/flow/minigame_host_fixture.h"

#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/flow/minigame_host/minigame_completion_texts.h"
#include "game/flow/minigame_host/minigame_tutor.h"

#include "base/log_capture.h"
#include "data_access/xml_attributes_reader.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "game/shell/game_app_fixture.h"
#include "framework/widget_manager.h"
#include "platform/window/window.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"

#include <gtest/gtest.h>

using namespace korvo::test::mini_host;

namespace {

// A skin name becomes a path under "menu/", so 'FakeScreen' gives "menu/FakeScreen". An id without
// a usable name gets the common "menu/MiniGameScreen" and a line in the log.
TEST_F(MiniGameHostFixture, TheRegistryIsReadOnceAndNamesTheScreenSkin)
{
    start_game();
    korvo::test::LogCapture log;
    struct Case {
        const char* id;
        const char* skin;
        bool logged;
    };
    // The three fallbacks differ in cause: bare_0 has a node without the attribute, walk_0 has no
    // node at all, and "../fake_0" must not find its way to the node of fake_0.
    const std::vector<Case> cases = {
        {"fake_0", "menu/FakeScreen", false},
        {"bare_0", "menu/MiniGameScreen", true},
        {"walk_0", "menu/MiniGameScreen", true},
        {"../fake_0", "menu/MiniGameScreen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The log grows over the cases, so the search starts where this case began and cannot find
        // a line left by an earlier one.
        const std::size_t before = log.text().size();
        EXPECT_EQ(flow::mini_games(c.id), c.skin);
        const bool logged = log.text().find(std::string("Not exists in mini_games.xml: ") + c.id + "/@screen_skin_name",
                                            before) != std::string::npos;
        EXPECT_EQ(logged, c.logged);
    }
    // Removing the file after the first read changes nothing.
    std::filesystem::remove(program / "data/logic/levels/mini_games.xml");
    // fake_0 is asked for because its answer differs from the fallback: a second read of the
    // removed file would give "menu/MiniGameScreen" here.
    EXPECT_EQ(flow::mini_games("fake_0"), "menu/FakeScreen");
}

// A failed read counts as the one read too. The second call answers with the same fallback and
// does not try the file again, so a missing file does not fill the log.
TEST_F(MiniGameHostFixture, AMissingRegistryIsLoggedOnce)
{
    std::filesystem::remove(program / "data/logic/levels/mini_games.xml");
    start_game();
    // The capture starts after the application is up and still sees the failure, so the registry
    // is read at the first question and not at the start.
    korvo::test::LogCapture log;
    EXPECT_EQ(flow::mini_games("fake_0"), "menu/MiniGameScreen");
    EXPECT_EQ(flow::mini_games("fake_0"), "menu/MiniGameScreen");
    const std::string text = log.text();
    const auto first = text.find("Could not load: data/logic/levels/mini_games.xml");
    ASSERT_NE(first, std::string::npos);
    // The search is for the bare prefix, from one character past the first hit, so a failed load
    // of any other file during the two calls would fail the test as well.
    EXPECT_EQ(text.find("Could not load:", first + 1), std::string::npos);
}

// An id goes into names of groups and nodes, so it has to be a single plain name. The check needs
// no application, hence no fixture.
TEST(MiniGameIds, SeparatorsAndParentsAreRefused)
{
    struct Case {
        const char* id;
        bool safe;
    };
    // One dot inside a name is allowed, two in a row are not, even in the middle:
    // "puzzle.rotation" passes and "a..b" fails. The empty id, both kinds of slash, the colon and
    // a line break are refused too.
    const std::vector<Case> cases = {
        {"walk_0", true}, {"puzzle.rotation", true}, {"", false},        {"..", false}, {"a/b", false},
        {"a\\b", false},  {"c:", false},             {"x\ny", false},    {"a..b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(flow::is_safe_mini_game_id(c.id), c.safe) << c.id;
}

// Equality looks at the type and the id, not at what has been loaded: the loaded data still equals
// its copy, and the same id under another type is a different screen.
TEST_F(MiniGameHostFixture, ScreenDataCompareByTypeAndIdAndShareWhatTheyLoaded)
{
    start_game();
    const auto a = flow::make_mini_game_screen_data(fake_type, "fake_0");
    const auto same = flow::make_mini_game_screen_data(fake_type, "fake_0");
    const auto other_type = flow::make_mini_game_screen_data(minigames::mini_game_painter, "fake_0");
    EXPECT_TRUE(a->is_equal(*same));
    EXPECT_FALSE(a->is_equal(*other_type));
    EXPECT_EQ(a->skin_path(), "menu/FakeScreen");
    EXPECT_EQ(a->name(), "MiniGameBasicScreenData(fake_0)");

    a->load();
    EXPECT_TRUE(a->settings());
    // The fake's registration has makers for a game and for settings but none for precomputed
    // data, so this stays null after a load.
    EXPECT_FALSE(a->precompute());
    // Without precomputed data the settings are made but not loaded.
    EXPECT_EQ(record.loaded_entry, "");
    // The copy holds the same settings object, as the pointers are compared, and counts as loaded,
    // so copying the data does not cost a second load.
    flow::MiniGameBasicScreenData copy(*a);
    EXPECT_EQ(copy.settings(), a->settings());
    EXPECT_TRUE(copy.mini_game_loaded());
    EXPECT_TRUE(copy.is_equal(*a));

    korvo::test::LogCapture log;
    // An unknown type name does not throw at this stage. Making the data and loading it together
    // log the refusal twice, and the loop counts those lines by searching on from one character
    // past each hit.
    flow::make_mini_game_screen_data("chess", "fake_0")->load();
    std::size_t count = 0;
    for (auto at = log.text().find("Incorrect mini-game type"); at != std::string::npos;
         at = log.text().find("Incorrect mini-game type", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
}

// The first game comes with the screen's constructor, the second once the screen is on the stack.
// Two created and one destroyed leave one alive, so a pointer to the game taken before the push
// would dangle afterwards.
TEST_F(MiniGameHostFixture, TheGameIsCreatedTwiceAndOnlyTheSecondRemains)
{
    start_game();
    auto data = flow::make_mini_game_screen_data(fake_type, "fake_0");
    auto screen = std::make_shared<flow::MiniGameScreen>(*data);
    EXPECT_EQ(record.created, 1);
    // The settings are already loaded by the constructor, before the screen has been pushed or
    // stepped.
    EXPECT_EQ(record.loaded_entry, "fake_0:red");
    // The group's name is "Mini_Game_" followed by the id, which is why the id has to pass the
    // check for plain names.
    EXPECT_EQ(screen->resource_group(), "Mini_Game_fake_0");
    shell::push_modal_screen(screen);
    steps(3);
    EXPECT_EQ(record.created, 2);
    EXPECT_EQ(record.destroyed, 1);
    ASSERT_TRUE(screen->mini_game());
    EXPECT_EQ(screen->data().mini_game_id(), "fake_0");
}

// Noticing a win and presenting it are two steps. completed() turns true even under another
// screen, while the packet, the won notify and the complete screen wait until the game's screen is
// on top again.
TEST_F(MiniGameHostFixture, CompletionUnderAnotherScreenWaitsForTheTop)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    int completes = 0, wins = 0;
    screen->set_complete_notify([&] { ++completes; });
    screen->set_won_notify([&] { ++wins; });
    auto dialog = shell::create_confirm_close_game_screen();
    shell::push_modal_screen(dialog);
    steps(2);
    EXPECT_TRUE(screen->mini_game()->paused());
    // The game is paused at this point and its win is still seen, so the host asks complete()
    // without regard to the pause.
    record.won = true;
    steps(2);
    EXPECT_TRUE(screen->completed());
    EXPECT_FALSE(screen->complete_handled());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 0);
    EXPECT_EQ(wins, 0);

    shell::pop_screen();
    steps(2);
    EXPECT_TRUE(screen->complete_handled());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1);
    auto complete_screen = std::dynamic_pointer_cast<flow::MiniGameCompleteScreen>(screens().top());
    // The order for an opener is the won notify first, then the complete notify after the
    // continue; work that must wait until the screens are gone belongs to the second.
    ASSERT_TRUE(complete_screen);
    // The opener hears of the win while the complete screen shows, before its continue.
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(completes, 0);
    // The continue closes both screens and reports the win once.
    complete_screen->on_continue();
    // The second call comes before any step, while the screens may still be closing, and must not
    // add another complete notify.
    complete_screen->on_continue();
    steps(2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(wins, 1);
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1);
}

// A skip before its time is ignored without a trace. After it, the skip takes the path of a win,
// down to the same packet.
TEST_F(MiniGameHostFixture, SkipOnlyOnceReadyAndThenAsAWin)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    EXPECT_FLOAT_EQ(screen->readiness_time(), 0.5f);
    screen->on_skip_button();
    EXPECT_FALSE(screen->completed());
    EXPECT_FALSE(screen->skip_button().is_visible());
    // Time under another screen does not count toward the readiness.
    shell::push_modal_screen(shell::create_confirm_close_game_screen());
    // The same number of steps is used under the dialog and on top of the stack. As 40 steps are
    // enough for the 0.5 seconds in the second case, the first can stay unready only because
    // covered time is left out.
    steps(40);
    EXPECT_FALSE(screen->skip_ready());
    shell::pop_screen();
    steps(40);
    ASSERT_TRUE(screen->skip_ready());
    EXPECT_TRUE(screen->skip_button().is_visible());
    screen->on_skip_button();
    steps(1);
    EXPECT_TRUE(screen->complete_handled());
    // Once the win is handled, the three buttons are disabled, so none of them can close or skip a
    // game that has already been reported.
    for (auto* button : {&screen->close_button(), &screen->help_button(), &screen->skip_button()})
        EXPECT_FALSE(button->is_enabled());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 1);
}

// Closing tells the close and remove notifies but neither the won nor the complete one, and sends
// no packet, so an opener can tell an abandoned game from a solved one.
TEST_F(MiniGameHostFixture, CloseLeavesTheGameUnfinished)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    int closes = 0, completes = 0, removes = 0, wins = 0;
    screen->set_close_notify([&] { ++closes; });
    screen->set_complete_notify([&] { ++completes; });
    screen->set_remove_notify([&] { ++removes; });
    screen->set_won_notify([&] { ++wins; });
    screen->on_escape();
    // Escape and the close button follow each other with no step between them: the second request
    // finds the screen already closing and must not run the notify again.
    screen->on_close_button();
    steps(2);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(wins, 0);
    EXPECT_EQ(removes, 1);
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_complete], 0);
}

// The pause and the pause screen come once per loss, not once per update: five steps without focus
// give one screen. Getting the focus back does not resume the game; the answer to the pause screen
// does.
TEST_F(MiniGameHostFixture, AFocusLossPausesOnceAndOpensOnePauseScreen)
{
    int pause_screens = 0;
    std::function<void(int)> answer;
    // This maker stands in for the real pause screen. It keeps the request's callback so that the
    // test can give the player's answer itself, and it returns another dialog merely to have
    // something on top of the stack.
    shell::NamedScreenRegistration pause{shell::screen_game_pause, [&](const shell::ScreenRequest& request) {
                                           ++pause_screens;
                                           answer = request.on_button;
                                           return shell::create_confirm_close_game_screen();
                                       }};
    start_game();
    auto screen = open(fake_type, "fake_0");
    screens().set_focus_lost(true);
    steps(5);
    EXPECT_EQ(pause_screens, 1);
    EXPECT_TRUE(screen->mini_game()->paused());
    screens().set_focus_lost(false);
    steps(3);
    EXPECT_TRUE(screen->mini_game()->paused()); // the pause screen is on top
    ASSERT_TRUE(answer);
    answer(shell::named_button_continue);
    steps(3);
    EXPECT_FALSE(screen->mini_game()->paused());
    // One more resume would have left the counter below 0: one pause is all it kept.
    screen->mini_game()->pause();
    EXPECT_TRUE(screen->mini_game()->paused());
    EXPECT_EQ(pause_screens, 1);
}

// A known type whose makers return null does not stop the screen from being built. It logs the
// failed expectation and then leaves by the close notify, so an opener waiting for an end still
// gets one.
TEST_F(MiniGameHostFixture, WithoutAGameTheScreenClosesThroughItsCloseNotify)
{
    // A type whose makers make nothing, whichever games are built.
    minigames::MiniGameTypeRegistration none{minigames::mini_game_carving,
                                             [] { return std::unique_ptr<minigames::MiniGameBase>(); },
                                             [] { return std::shared_ptr<minigames::MiniGameSettingsBase>(); }};
    start_game();
    korvo::test::LogCapture log;
    // The screen is built by hand instead of through open(), because the notify has to be set
    // before the push: the screen closes itself within the steps that follow.
    auto screen = std::make_shared<flow::MiniGameScreen>(
        *flow::make_mini_game_screen_data(minigames::mini_game_carving, "fake_0"));
    int closes = 0;
    screen->set_close_notify([&] { ++closes; });
    shell::push_modal_screen(screen);
    steps(4);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(screen->is_in_system());
    EXPECT_NE(log.text().find("EXPECT: mini_game && mini_game_settings"), std::string::npos);
}

TEST_F(MiniGameHostFixture, AnUnknownTypeNameIsRefused)
{
    start_game();
    // The exception comes from the screen's constructor, as the data for "chess" can be made and
    // loaded without one. Whoever builds a screen from a type name has to be ready for it.
    EXPECT_THROW(flow::MiniGameScreen(*flow::make_mini_game_screen_data("chess", "fake_0")), std::runtime_error);
}

// A refused id does not prevent the screen from being built. The group name stays empty and the
// refusal is logged with the id as it was given.
TEST_F(MiniGameHostFixture, AnUnsafeIdLoadsNoGroup)
{
    start_game();
    korvo::test::LogCapture log;
    flow::MiniGameScreen screen(*flow::make_mini_game_screen_data(fake_type, "../../saves"));
    EXPECT_EQ(screen.resource_group(), "");
    EXPECT_NE(log.text().find("mini-game id refused as a group name: ../../saves"), std::string::npos);
}

TEST_F(MiniGameHostFixture, HelpIsAnnounced)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    // The handler is called directly, so the packet is checked without regard to whether the
    // button is on offer.
    screen->on_help_button();
    EXPECT_EQ(packets[korvo::game::logic::game_action_mini_game_help], 1);
}

// Help repeats the lesson of the game's type, at the key the game gives for it; with no
// text there the button is not offered, as it would do nothing.
TEST_F(MiniGameHostFixture, HelpIsOfferedOnlyWhereTheLanguageHasTheGamesLesson)
{
    start_game();
    struct Case {
        const char* name;
        const char* text_added; // to the language before the game opens
        bool offered;
    };
    // The fake game has the walk's type, so its own lesson is "menu/tutor/walk". The texts of
    // another game or of an event must not count for it.
    const std::vector<Case> cases = {
        {"another game's lesson", "menu/tutor/gears", false},
        {"an event's lesson", "menu/Tutor/TutorLesson_PickLock_foul", false},
        {"the game's own lesson", "menu/tutor/walk", true},
    };
    // The order matters: nothing here takes an added text out again, so the case that offers help
    // has to stay last, or its text would still be there for the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvo::engine::skin()->set_text(c.text_added, L"Words.");
        auto screen = open(fake_type, "fake_0");
        EXPECT_EQ(screen->help_text_path().empty(), !c.offered);
        EXPECT_EQ(screen->help_button().is_visible(), c.offered);
        shell::pop_screen();
        steps(2);
    }
}

} // namespace

namespace {

// The input goes through the window's messages and not through the screen's methods, so the whole
// way from the window to the game is covered.
TEST_F(MiniGameHostFixture, SpacePausesOnceAndNothingReachesAWonGame)
{
    int pause_screens = 0;
    std::function<void(int)> answer;
    shell::NamedScreenRegistration pause{shell::screen_game_pause, [&](const shell::ScreenRequest& request) {
                                           ++pause_screens;
                                           answer = request.on_button;
                                           return shell::create_confirm_close_game_screen();
                                       }};
    start_game();
    auto screen = open(fake_type, "fake_0");
    auto post = [&](const platform::os::Message& m) { app->window()->post_message(m); };
    using platform::os::MessageType;
    post(korvo::test::key_message(MessageType::key_down, ' ', false));
    post(korvo::test::key_message(MessageType::key_up, ' ', false));
    steps(2);
    EXPECT_EQ(pause_screens, 1);
    EXPECT_TRUE(screen->mini_game()->paused());
    ASSERT_TRUE(answer);
    answer(shell::named_button_continue);
    steps(2);
    EXPECT_FALSE(screen->mini_game()->paused());

    // A click on the screen reaches the game; once it is won, neither clicks nor Space do.
    const auto at = screen->control().absolute_position();
    // The point is taken relative to the screen's own corner, so the click lands on the screen
    // wherever it is placed.
    post(korvo::test::mouse_message(MessageType::mouse_move, at.x + 300, at.y + 300));
    post(korvo::test::button_message(MessageType::button_down, platform::os::MouseButton::left, 1, at.x + 300,
                                     at.y + 300));
    post(korvo::test::button_message(MessageType::button_up, platform::os::MouseButton::left, 0, at.x + 300,
                                     at.y + 300));
    steps(2);
    EXPECT_EQ(record.presses, 1);
    record.won = true;
    steps(2);
    ASSERT_TRUE(screen->completed());
    // A press and a Space are posted together after the win, and both counters must keep the value
    // 1 they had before it.
    post(korvo::test::button_message(MessageType::button_down, platform::os::MouseButton::left, 1, at.x + 300,
                                     at.y + 300));
    post(korvo::test::key_message(MessageType::key_down, ' ', false));
    steps(2);
    EXPECT_EQ(pause_screens, 1);
    EXPECT_EQ(record.presses, 1);
}

} // namespace

namespace {

TEST_F(MiniGameHostFixture, TheFactoryMakesTheScreenFromItsData)
{
    start_game();
    // The registration ties the kind of data to the maker. It has to be alive when create_screen()
    // runs, which then picks the maker from the data alone.
    shell::ScreenMakerRegistration maker{shell::screen_data_mini_game, flow::minigame_screen_maker()};
    auto screen = shell::screens_background_creator().create_screen(flow::make_mini_game_screen_data(fake_type, "fake_0"));
    // The creator returns a general screen, so the cast is what proves that the mini-game's maker
    // was chosen.
    auto* mini = dynamic_cast<flow::MiniGameScreen*>(screen.get());
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->mini_game_type(), fake_type);
    EXPECT_EQ(mini->screen_skin_path(), "menu/FakeScreen");
}

} // namespace

namespace {

// The delay runs on the application's clock, so the tests take a delay that has surely
// passed (a negative one: the clock counts whole milliseconds) and one that surely has not.
struct CompletionTexts : MiniGameHostFixture {
    // The complete notifies a won game's screen ran after two clicks.
    int completes_after_clicks(const std::string& delay)
    {
        // The skin has to be in place before start_game(). It turns the complete screen off, which
        // leaves the click as the way out of a won game, after the given delay.
        write("data/common_skin.xml", "<menu><MiniGameScreen mini_game_complete_screen_enabled='false' "
                                      "close_screen_by_click_after_completion_delay='" + delay + "'/></menu>");
        start_game();
        auto screen = open(fake_type, "fake_0");
        int completes = 0;
        screen->set_complete_notify([&] { ++completes; });
        screen->on_select(); // before the win: nothing
        record.won = true;
        steps(1);
        EXPECT_TRUE(screen->complete_handled());
        EXPECT_EQ(screens().top(), screen); // no complete screen over it
        EXPECT_TRUE(screen->completion_texts().visible()) << "the texts stand in for it";
        screen->on_select();
        // The second click checks that an accepted one is not counted twice; with a delay still
        // running, both are ignored.
        screen->on_select();
        steps(1);
        // Both outcomes are covered by one line: with "-1" one complete notify and the screen
        // gone, with "100000" none and the screen still there.
        EXPECT_EQ(screen->is_in_system(), completes == 0);
        return completes;
    }
};

TEST_F(CompletionTexts, AClickAfterTheDelayClosesOnce) { EXPECT_EQ(completes_after_clicks("-1"), 1); }

TEST_F(CompletionTexts, AClickBeforeTheDelayDoesNothing) { EXPECT_EQ(completes_after_clicks("100000"), 0); }

} // namespace

namespace {

// The test never releases the buttons itself, so finding both up shows that the host let go of
// them when the game was covered. Otherwise a drag could go on after the other screen closes.
TEST_F(MiniGameHostFixture, AScreenAboveReleasesTheHeldButtons)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    screen->mini_game()->select_press();
    screen->mini_game()->context_press();
    shell::push_modal_screen(shell::create_confirm_close_game_screen());
    steps(2);
    EXPECT_FALSE(screen->mini_game()->select_down());
    EXPECT_FALSE(screen->mini_game()->context_down());
}

} // namespace

namespace {

// The game repeats its wish for a cursor in its updates, but the host follows it only while the
// game is on top and unfinished; otherwise the "pointer" cursor is back.
TEST_F(MiniGameHostFixture, TheGamesCursorShowsOnlyWhileItPlays)
{
    write("data/gui/cursors/pointer.tga", korvo::test::solid_tga(2, 2, 0xFFFF0000u));
    write("data/gui/cursors/hand.tga", korvo::test::solid_tga(2, 2, 0xFF0000FFu));
    write("data/common_skin.xml", "<menu><cursors><cursor_0 id='pointer' fw_cursor='0' image_fname='pointer'/>"
                                  "<cursor_1 id='hand' fw_cursor='1' image_fname='hand'/></cursors></menu>");
    start_game();
    auto screen = open(fake_type, "fake_0");
    auto& cursors = screens().cursor_manager();
    record.cursor = "hand";
    steps(1);
    EXPECT_EQ(cursors.current_id(), "hand");
    shell::push_modal_screen(shell::create_confirm_close_game_screen());
    steps(2);
    EXPECT_EQ(cursors.current_id(), "pointer");
    shell::pop_screen();
    steps(2);
    EXPECT_EQ(cursors.current_id(), "hand");
    // record.cursor still says "hand" here, so the return to "pointer" is the host's doing and not
    // the game's.
    record.won = true;
    steps(1);
    EXPECT_EQ(cursors.current_id(), "pointer");
}

} // namespace

namespace {

// The window's pixels are the screen's own: a pointer anywhere on a mini-game's screen,
// its right and lower halves too, reaches the widgets at that point, and a click there
// reaches the game; the screen itself spans the window, not a point at its centre.
TEST_F(MiniGameHostFixture, ThePointerReachesTheWholeScreenAtItsOwnPlace)
{
    start_game();
    auto screen = open(fake_type, "fake_0");
    // Its skin gives the screen no size: it covers the design size from the top left.
    EXPECT_EQ(screen->control().absolute_position(), (korvo::math::Point2<int>{0, 0}));
    EXPECT_EQ(screen->control().dimensions(), (korvo::math::Dimensions2<int>{1024, 768}));
    using platform::os::MessageType;
    // The client area has the same size as the screen, so a position in a message and a position
    // on the screen are the same number with no scaling between them.
    const platform::os::Point client = app->window()->client_size();
    EXPECT_EQ(client.x, 1024);
    EXPECT_EQ(client.y, 768);
    // The points run from the upper left through the exact centre, 512 by 384, to the last pixel,
    // 1023 by 767. A step follows each move so that it is handled before the next is posted.
    for (const platform::os::Point at : {platform::os::Point{100, 80}, platform::os::Point{512, 384},
                                         platform::os::Point{700, 500}, platform::os::Point{1023, 767}}) {
        app->window()->post_message(korvo::test::mouse_message(MessageType::mouse_move, at.x, at.y));
        steps(1);
        EXPECT_EQ(app->widget_manager()->last_mouse().x, at.x);
        EXPECT_EQ(app->widget_manager()->last_mouse().y, at.y);
    }
    const int presses = record.presses;
    // 900 is right of the middle at 512 and 700 is below the middle at 384, so a screen that
    // covered only its upper left part would miss this click.
    app->window()->post_message(
        korvo::test::button_message(MessageType::button_down, platform::os::MouseButton::left, 1, 900, 700));
    app->window()->post_message(
        korvo::test::button_message(MessageType::button_up, platform::os::MouseButton::left, 0, 900, 700));
    steps(2);
    EXPECT_EQ(record.presses, presses + 1) << "a click in the lower right quarter";
}

} // namespace
