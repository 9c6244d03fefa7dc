// The lessons of the mini-game screen on the host with games of the test's own: when
// each is due and when it is taught, help repeating the game's text, the reminder's
// clock that stands still while the game is paused, and a lesson without its text.
#include "game/flow/minigame_host_fixture.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/flow/empty_screen.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/minigame_host/minigame_tutor.h"
#include "engine/gui/static_text.h"
#include "game/gui/images_cache.h"
#include "game/gui/tooltips.h"
#include "game/level/level_tutor.h"
#include "game/level/minigame_lessons.h"
#include "game/level/tutor_lesson.h"
#include "game/minigames/walk/walk.h"
#include "game/minigames/walk/walk_settings.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::test::mini_host;
namespace core = korvo::game::core;
namespace level = korvo::game::level;
namespace logic = korvo::game::logic;
namespace lessons = korvo::game::level;
using korvo::test::LogCapture;

// Both the skin file and the tests' waits are built from this one number, so changing it moves
// them together. 0.5 has an exact binary form, so the trip through text in the constructor loses
// nothing.
constexpr float remind_interval = 0.5f;
// Inclusive upper bound of the ids that teach_all_but marks. A lesson with a higher id would stay
// untaught there and could show in place of the one under test.
constexpr int last_lesson_id = 46;

// The reminder lesson of a mini-game type.
int reminder_of(int type) { return int(lessons::lesson_first_mini_game) + type; }

// Shared setup: the games registered here report to the fixture's one record, so a test steers
// whichever fake game is running through it. The usual path is start_with_texts, then
// teach_all_but, then opening a screen, then frames by steps; the helpers below read the tutor and
// the screen stack back.
struct MiniGameLessons : MiniGameHostFixture {
    struct MakerGuard {
        flow::MiniGameLessonsMaker previous;
        ~MakerGuard() { flow::set_mini_game_lessons_maker(std::move(previous)); }
    };
    // Null until start_with_texts fills it, so a test that never starts the game leaves the maker
    // alone. Declared ahead of the registrations, it is destroyed after them.
    std::unique_ptr<MakerGuard> maker_guard;
    // The factories capture this and read record when a game is made, so the registrations are
    // members and end with the fixture.
    minigames::MiniGameTypeRegistration pipe_move{minigames::mini_game_pipe_move,
                                                  [this] { return std::make_unique<FakeGame>(record); },
                                                  [this] { return std::make_shared<FakeSettings>(record); }};
    minigames::MiniGameTypeRegistration pick_lock{minigames::mini_game_pick_lock,
                                                  [this] { return std::make_unique<FakeGame>(record); },
                                                  [this] { return std::make_shared<FakeSettings>(record); }};
    minigames::MiniGameTypeRegistration restore_places{minigames::mini_game_restore_places,
                                                       [this] { return std::make_unique<FakeGame>(record); },
                                                       [this] { return std::make_shared<FakeSettings>(record); }};

    MiniGameLessons()
    {
        // Written in the constructor so that the file is on disk before start_with_texts starts
        // the game. The interval goes in as the text 0.500000.
        write("data/common_skin.xml", "<menu><tutor teach_time_interval_min=\"0\"><TutorLesson_MiniGame "
                                      "remind_interval=\"" + std::to_string(remind_interval) + "\"/></tutor></menu>");
    }
    // Order matters: the session and the skin are used only after start_game, and the profile is
    // made current before a test calls player(). With texts false the profile and lessons are
    // still set up, but the function returns before the skin gets any lesson text.
    void start_with_texts(bool texts = true)
    {
        start_game();
        maker_guard = std::make_unique<MakerGuard>();
        lessons::install_mini_game_lessons();
        auto anna = std::make_shared<core::Profile>("Anna");
        session().profiles().add(anna);
        session().set_current_profile(anna);
        if (!texts)
            return;
        auto* skin = korvo::engine::skin();
        // The keys must match what the lessons ask for letter by letter. The pick lock ones are
        // spelt with a capital Tutor, the others with a small one, and the test without texts
        // looks for the same spellings in the log.
        skin->set_text("menu/tutor/walk", L"Walk the path.");
        skin->set_text("menu/tutor/pipe_move", L"Join the pipe.");
        skin->set_text("menu/tutor/pick_lock", L"Pick the lock.");
        skin->set_text("menu/tutor/restore_places", L"Put the scraps back.");
        skin->set_text("menu/tutor/TutorLesson_PipeTest", L"It leaks.");
        skin->set_text("menu/Tutor/TutorLesson_PickLock_foul", L"Too rough.");
        skin->set_text("menu/Tutor/TutorLesson_PickLock_warning_angle", L"Keep the angle.");
    }
    // Dereferences the current player unchecked, so it may be called only after start_with_texts
    // has set a current profile.
    core::CampaignPlayer& player() { return *session().current_player(); }
    // Every lesson but the one taught already, so that only it can show.
    void teach_all_but(int id)
    {
        // Clearing first resets the lesson under test too: it starts untaught and with no shows
        // counted. For id 6 the loop then marks 0 to 5 and 7 to 46.
        player().set_tutor_lessons({});
        for (int other = 0; other <= last_lesson_id; ++other)
            if (other != id)
                player().set_tutor_lesson_done(std::size_t(other));
    }
    level::Tutor& tutor(flow::MiniGameScreen& screen)
    {
        auto* made = dynamic_cast<lessons::MiniGameScreenLessons*>(screen.lessons());
        // An EXPECT, since gtest's ASSERT macros return without a value and this method has to
        // return a reference.
        EXPECT_NE(made, nullptr);
        return made->tutor();
    }
    // Finds a lesson by id rather than by place in the list. The pointer is borrowed from the
    // tutor, so it is good only while the screen lives; null when no lesson has the id.
    lessons::TutorLesson* lesson(flow::MiniGameScreen& screen, int id)
    {
        for (const auto& l : tutor(screen).lessons())
            if (l->id() == id)
                return l.get();
        return nullptr;
    }
    // Looks at the top of the stack alone: null means some other kind of screen is on top, which
    // the tests read as no lesson showing.
    flow::EmptyScreen* overlay() { return dynamic_cast<flow::EmptyScreen*>(screens().top().get()); }
    // The overlay's open tooltip, as the player sees it.
    std::shared_ptr<gui::TutorTooltip> open_tooltip(flow::MiniGameScreen& screen)
    {
        // Goes through the lessons in the tutor's order and returns the first tooltip still open.
        // The list may hold null entries and tooltips already closed, and both are passed over.
        for (const auto& l : tutor(screen).lessons())
            for (const auto& tooltip : l->tooltips())
                if (tooltip && !tooltip->closed())
                    return tooltip;
        return nullptr;
    }
    // The player's OK on the overlay's tooltip; the overlay goes at the next frames.
    void press_ok(flow::MiniGameScreen& screen)
    {
        const auto tooltip = open_tooltip(screen);
        // A failure here leaves press_ok but not the calling test, which runs on with the failure
        // recorded.
        ASSERT_NE(tooltip, nullptr);
        tooltip->on_ok();
        steps(3);
    }
    void send(int id) { session().packet_sender().send(logic::GameAction(id)); }
    // Frames until the game's clock has run the seconds (it runs only while it plays).
    void play_for(flow::MiniGameScreen& screen, float seconds)
    {
        // The target is set from the clock's present reading, and whole frames are run, so the
        // clock may end slightly past it. The loop also ends once an overlay is up, and after
        // 10000 frames, so that a clock standing still cannot hang the test. Callers therefore
        // check overlay() afterwards to learn which end it was.
        const float until = screen.mini_game()->total_time() + seconds;
        for (int i = 0; i < 10000 && screen.mini_game()->total_time() < until && !overlay(); ++i)
            steps(1);
    }
};

TEST_F(MiniGameLessons, TheScreensLessonsStandInTheirOrderWithTheirIds)
{
    start_with_texts();
    auto screen = open(fake_type, "fake_0");
    std::vector<int> ids;
    for (const auto& l : tutor(*screen).lessons())
        ids.push_back(l->id());
    // The comparison minds the order as well as the ids, and the order is not numeric: 42 and 43
    // come before 37 to 40. A new lesson has to be entered here at its place.
    EXPECT_EQ(ids, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 34, 42, 43, 37, 38, 39, 40}));
    // The last condition takes a whole range of ids, so it relies on the pick lock lessons being
    // numbered without a gap from the angle warning to the foul.
    for (const auto& l : tutor(*screen).lessons())
        if (l->id() == lessons::lesson_mini_game_help || l->id() == lessons::lesson_radio_transmitting ||
            (l->id() >= lessons::lesson_pick_lock_warning_angle && l->id() <= lessons::lesson_pick_lock_foul)) {
            EXPECT_EQ(l->interval_min(), 0.0f) << l->id();
        }
    LogCapture log;
    // An id below the first mini-game lesson breaks the function's own check, which is logged, yet
    // the plain difference still comes back. By the same sum an id of 2 would give 2 - 6 = -4.
    EXPECT_EQ(lessons::mini_game_type_of_lesson(lessons::lesson_trophy_room), lessons::lesson_trophy_room - 6);
    EXPECT_NE(log.text().find("tutor_lesson_id_first_mini_game <= lesson_id"), std::string::npos);
}

TEST_F(MiniGameLessons, EachLessonIsDueAndTaughtAtItsOwnMoment)
{
    struct Case {
        const char* name;
        int type; // of the game opened
        int id;
        // Runs on a screen that is built but not yet pushed; it gets the fixture for packets and
        // the record, and the screen for its help button.
        std::function<void(MiniGameLessons&, flow::MiniGameScreen&)> make_due;
        bool shows;
        bool taught_by_deed;  // before anything shows
        // Read only in rows where an overlay shows; in the rows taught by deed the value is never
        // compared.
        bool taught_by_close; // once its tooltip is closed
    };
    const auto nothing = [](MiniGameLessons&, flow::MiniGameScreen&) {};
    // The id is copied into the inner function, which is called long after packet has returned.
    const auto packet = [](int id) { return [id](MiniGameLessons& t, flow::MiniGameScreen&) { t.send(id); }; };
    const int walk_reminder = reminder_of(minigames::mini_game_walk);
    // The rows fall into three kinds. A reminder or help shows and stays untaught after OK; a pipe
    // or pick lock lesson shows and is taught by OK; a reminder whose game is learnt or won is
    // taught without showing. The remaining rows prove that nothing happens when the cause is
    // absent or the game is of another type.
    const Case cases[] = {
        {"the game's reminder at its start", fake_type, walk_reminder, nothing, true, false, false},
        {"another type's reminder", fake_type, reminder_of(minigames::mini_game_gears), nothing, false, false, false},
        {"the reminder once the game says it is learnt", fake_type, walk_reminder,
         packet(logic::game_action_mini_game_tutor_done), false, true, true},
        {"the reminder of a won game", fake_type, walk_reminder,
         [](MiniGameLessons& t, flow::MiniGameScreen&) { t.record.won = true; }, false, true, true},
        {"help not pressed", fake_type, lessons::lesson_mini_game_help, nothing, false, false, false},
        {"help pressed", fake_type, lessons::lesson_mini_game_help,
         [](MiniGameLessons&, flow::MiniGameScreen& s) { s.on_help_button(); }, true, false, false},
        {"a pipe move's failed test", minigames::mini_game_pipe_move, lessons::lesson_pipe_test,
         packet(logic::game_action_pipe_tutor_event), true, false, true},
        {"a pipe move not tested", minigames::mini_game_pipe_move, lessons::lesson_pipe_test, nothing, false, false,
         false},
        {"a failed test in another game", fake_type, lessons::lesson_pipe_test,
         packet(logic::game_action_pipe_tutor_event), false, false, false},
        {"a pick lock's foul", minigames::mini_game_pick_lock, lessons::lesson_pick_lock_foul,
         packet(logic::game_action_pick_lock_foul), true, false, true},
        {"a pick lock's warning", minigames::mini_game_pick_lock, lessons::lesson_pick_lock_warning_angle,
         packet(logic::game_action_pick_lock_warning_angle), true, false, true},
        {"a pick lock without a warning", minigames::mini_game_pick_lock, lessons::lesson_pick_lock_warning_depth,
         nothing, false, false, false},
        {"the radio's lesson in another game", fake_type, lessons::lesson_radio_transmitting, nothing, false, false,
         false},
    };
    start_with_texts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one session and one record, so the win set by an earlier row has to be
        // taken back before the next game opens.
        record.won = false;
        teach_all_but(c.id);
        // Remembered so that the end of the loop can return to exactly this depth, whatever the
        // row left on the stack.
        const std::size_t below = screens().stack().size();
        // What makes it due happens before the game's first frame, which asks the lessons.
        auto screen = std::make_shared<flow::MiniGameScreen>(*flow::make_mini_game_screen_data(c.type, "fake_0"));
        c.make_due(*this, *screen);
        shell::push_modal_screen(screen);
        steps(4);
        // Checked before OK is pressed, to tell a lesson taught by what the player did from one
        // taught by closing its tooltip.
        EXPECT_EQ(player().tutor_lesson_done(std::size_t(c.id)), c.taught_by_deed);
        EXPECT_EQ(overlay() != nullptr, c.shows);
        if (overlay()) {
            EXPECT_TRUE(screen->mini_game()->paused()) << "the game waits under its lesson";
            // The show is counted while the tooltip is still open, not when it is closed.
            EXPECT_EQ(player().tutor_lesson_count(std::size_t(c.id)), 1);
            press_ok(*screen);
            EXPECT_EQ(screens().top(), screen);
            EXPECT_FALSE(screen->mini_game()->paused());
            EXPECT_EQ(player().tutor_lesson_done(std::size_t(c.id)), c.taught_by_close);
        }
        // Pops by count rather than once, because a row that fails may leave an overlay above its
        // game. With 1 screen below and 3 now, it pops twice.
        for (std::size_t above = screens().stack().size(); above > below; --above)
            shell::pop_screen();
        steps(3);
    }
}

TEST_F(MiniGameLessons, HelpRepeatsTheRunningGamesTextAtEachPressAndIsNeverTaught)
{
    start_with_texts();
    struct Case {
        int type;
        const wchar_t* text;
    };
    // The restore-places game has no reminder of its own; its help speaks all the same.
    for (const Case& c :
         {Case{fake_type, L"Walk the path."}, Case{minigames::mini_game_restore_places, L"Put the scraps back."}}) {
        SCOPED_TRACE(c.type);
        // Marks the game's own reminder as taught, so the overlay that appears can come only from
        // the help button.
        teach_all_but(lessons::lesson_mini_game_help);
        auto screen = open(c.type, "fake_0");
        // The second press is the real check: were help marked taught by the first OK, no overlay
        // would come up again.
        for (int press = 1; press <= 2; ++press) {
            screen->on_help_button();
            steps(3);
            ASSERT_NE(overlay(), nullptr) << "press " << press;
            EXPECT_EQ(open_tooltip(*screen)->text_control().text(), c.text);
            press_ok(*screen);
            EXPECT_EQ(screens().top(), screen);
        }
        EXPECT_FALSE(player().tutor_lesson_done(lessons::lesson_mini_game_help));
        EXPECT_EQ(player().tutor_lesson_count(lessons::lesson_mini_game_help), 2);
        // The game has to go before the next type is opened, or the second case would run on top
        // of the first.
        shell::pop_screen();
        steps(3);
    }
}

TEST_F(MiniGameLessons, TheReminderComesBackOnTheGamesClockWhichStandsStillWhileItIsPaused)
{
    start_with_texts();
    const int reminder = reminder_of(minigames::mini_game_walk);
    teach_all_but(reminder);
    auto screen = open(fake_type, "fake_0");
    ASSERT_NE(overlay(), nullptr);
    // Read before press_ok, which runs three frames; the clock may move in those, and a later
    // reading would no longer be the moment of closing.
    const float closed_at = screen->mini_game()->total_time(); // standing while the overlay is up
    press_ok(*screen);
    auto* walk = dynamic_cast<lessons::TutorLesson_MiniGame*>(lesson(*screen, reminder));
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->due_time(), closed_at + remind_interval);

    // Paused under another screen, the game's clock stands still and the reminder stays
    // away, however long the pause.
    shell::push_modal_screen(shell::create_confirm_close_game_screen());
    steps(2);
    const float paused_at = screen->mini_game()->total_time();
    // The number of shows is kept as well as the clock, since it would also give away a reminder
    // that came and went during the pause.
    const int shown = tutor(*screen).lessons_shown();
    // 0.5 * 1000 / 5 makes 100 frames.
    steps(int(remind_interval * 1000) / 5);
    EXPECT_FLOAT_EQ(screen->mini_game()->total_time(), paused_at);
    EXPECT_EQ(tutor(*screen).lessons_shown(), shown);
    shell::pop_screen();
    steps(2);
    ASSERT_EQ(screens().top(), screen);

    // Progress puts it off by the interval from now.
    play_for(*screen, remind_interval / 2);
    ASSERT_EQ(overlay(), nullptr);
    send(logic::game_action_mini_game_tutor_start);
    // No frame runs between the packet and this reading, so both belong to the same moment of the
    // clock. If the overlay closed at 0.02 and progress came at 0.27, the due time moves from 0.52
    // to 0.77.
    const float progress_at = screen->mini_game()->total_time();
    EXPECT_FLOAT_EQ(walk->due_time(), progress_at + remind_interval);
    // Goes on for 0.45 s, past the old due time but short of the new one. The tenth left over
    // leaves room for the last frame's overshoot.
    play_for(*screen, remind_interval * 0.9f);
    EXPECT_EQ(overlay(), nullptr);
    // An upper limit only: play_for returns as soon as the overlay is up, well before a full
    // interval more.
    play_for(*screen, remind_interval);
    ASSERT_NE(overlay(), nullptr) << "due again an interval of play after the progress";
    EXPECT_GE(screen->mini_game()->total_time(), progress_at + remind_interval);
    press_ok(*screen);
    EXPECT_FALSE(player().tutor_lesson_done(std::size_t(reminder)));
    EXPECT_EQ(player().tutor_lesson_count(std::size_t(reminder)), 2);
}

// The walk's reminder points at the hero where it stands and leaves the hero's picture
// bright around it; a fake game of the same type has no hero and is centred as before.
TEST_F(MiniGameLessons, TheWalksReminderPointsAtTheHeroAndLeavesItsPictureBright)
{
    write("data/logic/levels/mini_games.xml",
          "<mini_games><walk_0 graphics_dir='walk'><hero_start position='120;410' angle='0'/>"
          "<hero_finish position='900;400' radius='30'/></walk_0></mini_games>");
    // Declared before the loader guard and the screen: the loader holds this map by reference, and
    // locals are destroyed in reverse order, so the loader is cleared before the pictures go.
    std::map<std::string, std::shared_ptr<fw::Image>> pictures{
        {"walk/hero", std::make_shared<fw::MemoryImage>(10, 14)},
        {"walk/enemy", std::make_shared<fw::MemoryImage>(10, 10)},
        {"walk/finish", std::make_shared<fw::MemoryImage>(20, 20)}};
    // Has to stand before the screen is opened, so that the walk type yields the real game; the
    // cast after opening confirms that no fake was made.
    minigames::MiniGameTypeRegistration real_walk{minigames::mini_game_walk,
                                                  [] { return std::make_unique<korvo::walk::Walk>(); },
                                                  [] { return std::make_shared<korvo::walk::WalkSettings>(); }};
    start_with_texts();
    // The game's start has set the skin's loader; the test's pictures stand in for it.
    struct LoaderGuard {
        ~LoaderGuard() { gui::ImagesCache::set_image_loader(nullptr); }
    } loader_guard;
    gui::ImagesCache::set_image_loader([&pictures](const std::string& path, bool) {
        const auto it = pictures.find(path);
        // A picture the test does not supply comes back as null.
        return it == pictures.end() ? nullptr : it->second;
    });
    teach_all_but(reminder_of(minigames::mini_game_walk));
    auto screen = open(minigames::mini_game_walk, "walk_0");
    ASSERT_NE(dynamic_cast<korvo::walk::Walk*>(screen->mini_game()), nullptr);
    ASSERT_NE(overlay(), nullptr);
    const auto tooltip = open_tooltip(*screen);
    ASSERT_NE(tooltip, nullptr);
    // A reference into the tooltip, kept alive by the shared pointer above.
    const gui::RegionWithoutDark& region = tooltip->region();
    ASSERT_NE(region.mask, nullptr);
    EXPECT_EQ(region.mask->GetWidth(), 10u);
    EXPECT_EQ(region.mask->GetHeight(), 14u);
    // The picture is centred on the hero's start: 120 - 10 / 2 = 115 and 410 - 14 / 2 = 403.
    // Changing the hero's picture size or start position changes this pair.
    EXPECT_EQ(region.position, (korvo::math::Point2<int>{115, 403}));
}

TEST_F(MiniGameLessons, HoldingTheSelectButtonKeepsTheReminderAwayHoweverLongTheGameRuns)
{
    start_with_texts();
    const int reminder = reminder_of(minigames::mini_game_walk);
    teach_all_but(reminder);
    auto screen = open(fake_type, "fake_0");
    ASSERT_NE(overlay(), nullptr);
    press_ok(*screen);
    screen->mini_game()->select_press();
    // Four intervals are 2 s of play, while the reminder falls due after 0.5 s. An overlay would
    // end the wait early and fail the next check.
    play_for(*screen, remind_interval * 4);
    EXPECT_EQ(overlay(), nullptr) << "a drag is not broken off by the reminder";
    screen->mini_game()->select_release();
    steps(2);
    EXPECT_NE(overlay(), nullptr) << "due since long, it shows once the button is let go";
    press_ok(*screen);
}

TEST_F(MiniGameLessons, ALessonWithoutItsTextIsLoggedAndNothingWaitsForIt)
{
    start_with_texts(false);
    // Capturing starts before the screen opens, as the reminder is already due in the game's first
    // frames.
    LogCapture log;
    // Leaves all lessons untaught, so a lesson's absence cannot be put down to its being taught
    // already.
    player().set_tutor_lessons({});
    auto screen = open(fake_type, "fake_0");
    screen->on_help_button();
    send(logic::game_action_pick_lock_foul);
    steps(5);
    EXPECT_EQ(screens().top(), screen) << "no empty overlay waits for a click";
    EXPECT_FALSE(screen->mini_game()->paused());
    EXPECT_NE(log.text().find("menu/tutor/walk"), std::string::npos);
    EXPECT_NE(log.text().find("menu/Tutor/TutorLesson_PickLock_foul"), std::string::npos);
    EXPECT_FALSE(player().tutor_lesson_done(std::size_t(reminder_of(minigames::mini_game_walk))));
    EXPECT_FALSE(player().tutor_lesson_done(lessons::lesson_pick_lock_foul)) << "never shown, never taught";
}

TEST_F(MiniGameLessons, TheLessonsTaughtAreWrittenWithTheProfileAndReadBackUnchanged)
{
    start_with_texts();
    player().set_tutor_lessons({});
    auto screen = open(minigames::mini_game_pick_lock, "fake_0");
    const int reminder = reminder_of(minigames::mini_game_pick_lock);
    ASSERT_NE(overlay(), nullptr);
    // The reminder has to be closed first; while its overlay is up the game is paused under it.
    press_ok(*screen);
    send(logic::game_action_pick_lock_foul);
    steps(3);
    ASSERT_NE(overlay(), nullptr);
    press_ok(*screen);
    // Winning is what teaches the reminder, since closing its tooltip does not. The profile thus
    // holds one lesson taught by deed and one by its tooltip.
    record.won = true;
    steps(3);
    const std::vector<core::TutorLessonInfo> taught = player().tutor_lessons();
    // Guards the look-ups by id that follow, the foul's id being the higher of the two expected.
    ASSERT_GT(taught.size(), std::size_t(lessons::lesson_pick_lock_foul));
    EXPECT_TRUE(player().tutor_lesson_done(std::size_t(reminder)));
    EXPECT_TRUE(player().tutor_lesson_done(lessons::lesson_pick_lock_foul));

    ASSERT_TRUE(session().profiles().save());
    // A fresh list loaded from the saved path, so the values compared come from the file and not
    // from objects still in memory.
    core::ProfilesList reread;
    ASSERT_TRUE(reread.load(session().profiles().path()));
    const core::ProfilePtr anna = reread.find("Anna");
    ASSERT_NE(anna, nullptr);
    const auto read = anna->property<core::CampaignPlayer>();
    ASSERT_NE(read, nullptr);
    // Equal sizes are required before the loop, which uses one index for both lists. It then
    // compares the taught flag and the show count of each id, the untouched ones included.
    ASSERT_EQ(read->tutor_lessons().size(), taught.size());
    for (std::size_t id = 0; id < taught.size(); ++id) {
        EXPECT_EQ(read->tutor_lesson_done(id), taught[id].taught) << id;
        EXPECT_EQ(read->tutor_lesson_count(id), taught[id].shows) << id;
    }
}

} // namespace
