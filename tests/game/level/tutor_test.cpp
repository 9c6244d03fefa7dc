// The lesson manager on the game's screen system: which lesson it shows and when, the
// owner's pause while an overlay is up, the player's records that keep a taught lesson
// away for good, and the overlay itself: its darkening around the regions, its closing by
// the player and a lesson whose text is missing.
#include "game/shell/game_app_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/screen_control.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/session.h"
#include "game/flow/empty_screen.h"
#include "game/fixtures/level_desktop.h"
#include "game/gui/tooltips.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/level_saves.h"
#include "game/level/hud/interface.h"
#include "game/level/hud/task_list_interface.h"
#include "game/level/hud_lessons.h"
#include "game/level/lesson_looks.h"
#include "game/level/level_lessons.h"
#include "game/level/level_tutor.h"
#include "game/level/tutor_lesson.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/logic/tasks/task_element.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/ghosts/ghost.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace gui = korvo::game::gui;
namespace logic = korvo::game::logic;
namespace core = korvo::game::core;
using korvo::game::level::TutorContent;
using korvo::game::level::TutorLesson;
using korvo::test::LogCapture;

// What the fake owner reports and records. It lives outside FakeOwner because the tutor takes
// ownership of its owner, while the test must go on setting the clock and reading the pauses.
struct OwnerState {
    float clock = 0.0f;
    // The balance of pauses and resumes, not a count of calls: 0 means the owner runs, and 2 means
    // two holders still keep it stopped.
    int pauses = 0;
    bool on_top = true;
};

// Stands in for the level's desktop towards the tutor. It keeps a reference to the state and the
// control and a plain pointer to the session, so all three must outlive the tutor that owns it.
class FakeOwner : public level::TutorOwner {
public:
    FakeOwner(OwnerState& state, korvo::engine::Control& control, core::Session* session)
        : m_state(state), m_control(control), m_session(session)
    {
    }
    float clock() const override { return m_state.clock; }
    void pause() override { ++m_state.pauses; }
    void resume() override { --m_state.pauses; }
    bool on_top() const override { return m_state.on_top; }
    korvo::engine::Control* control() const override { return &m_control; }
    core::Session* session() const override { return m_session; }

private:
    OwnerState& m_state;
    korvo::engine::Control& m_control;
    core::Session* m_session;
};

// A lesson that shows one tooltip while it is due; taught when it shows, or never.
class DueLesson : public TutorLesson {
public:
    // With taught_when_shown false the lesson never finishes itself, so it can come back as often
    // as its interval allows. The tests of intervals and closing rely on that.
    DueLesson(int id, float interval, bool taught_when_shown) : TutorLesson(id), m_taught_when_shown(taught_when_shown)
    {
        set_interval_min(interval);
    }
    bool due = true;
    // Counts every call of content(), including those that return nothing, so a test can tell a
    // lesson that was skipped from one that was asked and had nothing to show.
    int asked = 0;

protected:
    TutorContent content() override
    {
        ++asked;
        if (!due)
            return {};
        // Finishing before the tooltip is returned marks the lesson as taught while its overlay is
        // still to come, so to_teach() is already false right after the tutor's update.
        if (m_taught_when_shown)
            finish();
        return {gui::make_tutor_tooltip(gui::TutorTooltip::plain_path, L"Look here", gui::TutorTooltip::close_tooltip)};
    }

private:
    bool m_taught_when_shown;
};

// A started game with a player's session and a bare screen on top that plays the owner's part.
// Tests call start_game first, then make_tutor, and drive the queued screen changes with steps.
struct TutorFixture : korvo::test::GameFixture {
    std::unique_ptr<korvo::test::TestGame> app;
    core::ProfilesList profiles;
    std::unique_ptr<core::SingleSession> session;
    std::shared_ptr<korvo::engine::BasicScreen> owner_screen;
    OwnerState owner;

    // The lesson texts go inside the tutor element of the language file, so a test chooses which
    // lessons have a text. The skins are written before start() so that the game finds them when
    // it loads.
    void start_game(const std::string& texts = {}, const std::string& common_skin = "<menu/>",
                    const std::string& app_skin_game = {})
    {
        write("data/en.xml", "<menu><window_name>Hidden en</window_name><tutor>" + texts + "</tutor></menu>");
        write("data/common_skin.xml", common_skin);
        // The lesson tooltips' OK button has a size to click.
        write("data/skin_en.xml", "<menu><confirm-close-game type=\"question\"/><tutor><tooltip>"
                                  "<button dimensions=\"80,24\"/></tooltip></tutor>" +
                                      app_skin_game + "</menu>");
        app = start();
        steps(2);
        session = korvo::test::start_level_session(profiles, (dir / "profiles.dat").string(),
                                                   (dir / "level_saves").string() + "/");
        // The owner's screen is pushed last, so it lies on top of the game's own screens. One step
        // follows because pushes go through the queue.
        owner_screen = std::make_shared<korvo::engine::BasicScreen>();
        shell::push_modal_screen(owner_screen);
        steps(1);
    }
    // Left to the members' own order, the app would be destroyed last, after the session and the
    // profiles. Here the screen is let go first, then the app, and the session outlives both.
    ~TutorFixture() override
    {
        owner_screen.reset();
        app.reset();
        session.reset();
    }
    void steps(int n) { app->steps(n); }
    // The tutor owns the fake owner, which refers to this fixture's state, screen and session. A
    // tutor made here must therefore be gone before the fixture is torn down, as a local of the
    // test body is.
    std::unique_ptr<level::Tutor> make_tutor(std::vector<std::shared_ptr<TutorLesson>> lessons)
    {
        return std::make_unique<level::Tutor>(
            std::make_unique<FakeOwner>(owner, owner_screen->control(), session.get()), std::move(lessons));
    }
    // Null whenever the top screen is not an EmptyScreen, for instance once the owner's screen is
    // on top again. The pointer is borrowed from the screen system and should be fetched afresh
    // after each step.
    flow::EmptyScreen* overlay() const
    {
        return dynamic_cast<flow::EmptyScreen*>(app->game_screen_system()->top().get());
    }
    // The overlay's tooltips closed as by their OK buttons; it goes at the next step.
    void close_overlay(level::Tutor& tutor)
    {
        // Closing goes over all the lessons because the one being shown need not be known here.
        // The overlay notices that its tooltips are closed during the step, which also resumes the
        // owner.
        for (const auto& lesson : tutor.lessons())
            lesson->close_tooltips();
        steps(1);
    }
    std::shared_ptr<core::CampaignPlayer> player() const { return session->current_player(); }
};

// The list order given to the tutor is the priority. Both lessons are due from the start and carry
// a 10 second interval, so only the order and the time since the last close decide what shows.
TEST_F(TutorFixture, OneLessonAFrameTheEarlierFirstAndTheNextAfterItsInterval)
{
    start_game();
    auto first = std::make_shared<DueLesson>(1, 10.0f, true);
    auto second = std::make_shared<DueLesson>(2, 10.0f, true);
    auto tutor = make_tutor({first, second});

    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 1) << "at the start the interval has passed";
    EXPECT_EQ(second->asked, 0) << "the lessons after the one shown are not asked that frame";
    EXPECT_TRUE(tutor->lesson_active());
    EXPECT_EQ(owner.pauses, 1);
    steps(1);
    ASSERT_NE(overlay(), nullptr) << "the overlay is pushed through the queue";
    EXPECT_FALSE(overlay()->closed());
    // The first lesson is already taught and the second is due, so it is the open overlay that
    // must hold the second one back here.
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 1) << "nothing starts while an overlay is up";

    // The overlay is closed at 4 seconds, which moves the start of the interval away from 0.
    // Counting from the moment of showing would give other results in the cases below.
    owner.clock = 4.0f;
    close_overlay(*tutor);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(tutor->lesson_active());
    EXPECT_EQ(owner.pauses, 0) << "the owner is resumed once";

    struct Case {
        float clock;
        bool shows;
    };
    // The interval is counted from the close (at 4 s) and must be passed strictly.
    for (const Case& c : {Case{9.0f, false}, Case{14.0f, false}, Case{14.5f, true}}) {
        owner.clock = c.clock;
        tutor->update();
        EXPECT_EQ(tutor->lessons_shown() == 2, c.shows) << "at " << c.clock << " s";
    }
}

// The lesson is never taught and its interval is 0, so the strict comparison is all that delays
// it: 3.0 - 3.0 is not above 0, while 3.01 - 3.0 is.
TEST_F(TutorFixture, ALessonWithoutIntervalWaitsOnlyForTheClockToMovePastTheClose)
{
    start_game();
    auto lesson = std::make_shared<DueLesson>(1, 0.0f, false);
    auto tutor = make_tutor({lesson});
    tutor->update();
    steps(1);
    owner.clock = 3.0f;
    close_overlay(*tutor);
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 1) << "no time has passed since the close";
    owner.clock = 3.01f;
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 2);
}

TEST_F(TutorFixture, NothingShowsWhileTheOwnerIsCoveredOrTheLessonHasNothingToShow)
{
    start_game();
    auto lesson = std::make_shared<DueLesson>(1, 0.0f, false);
    // The lesson is still to teach but gives empty content. The tutor must then neither pause the
    // owner nor count a show, or the level would stop with nothing on screen to release it.
    lesson->due = false;
    auto tutor = make_tutor({lesson});
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 0);
    EXPECT_EQ(owner.pauses, 0);
    EXPECT_EQ(player()->tutor_lesson_count(1), 0) << "a lesson without content is not counted";

    lesson->due = true;
    // Now the lesson has content and the owner is covered. Turning one condition at a time shows
    // that each of them blocks on its own.
    owner.on_top = false;
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 0) << "another screen lies over the owner";
    owner.on_top = true;
    tutor->update();
    EXPECT_EQ(tutor->lessons_shown(), 1) << "it shows on the first frame the owner is on top";
    EXPECT_EQ(player()->tutor_lesson_count(1), 1);
}

TEST_F(TutorFixture, ATaughtLessonIsNeverShownAgainToThatPlayer)
{
    start_game();
    {
        // The block destroys the first tutor before the second one is made, as happens between two
        // levels. What carries over is the player's record and nothing in the lesson objects.
        auto lesson = std::make_shared<DueLesson>(5, 0.0f, true);
        auto tutor = make_tutor({lesson});
        tutor->update();
        EXPECT_FALSE(lesson->to_teach());
        steps(1);
        owner.clock = 1.0f;
        close_overlay(*tutor);
        // One second after the close, past the lesson's interval of 0, so the interval cannot be
        // the reason why it stays away.
        owner.clock = 2.0f;
        tutor->update();
        EXPECT_EQ(tutor->lessons_shown(), 1);
    }
    EXPECT_TRUE(player()->tutor_lesson_done(5));
    EXPECT_EQ(player()->tutor_lesson_count(5), 1);

    // A new level's tutor reads the record.
    auto again = std::make_shared<DueLesson>(5, 0.0f, true);
    // A different id with an interval of 0 that is still to teach. It shows that the taught lesson
    // ahead of it is passed over and does not use up the frame.
    auto other = std::make_shared<DueLesson>(6, 0.0f, false);
    auto tutor = make_tutor({again, other});
    EXPECT_FALSE(again->to_teach());
    tutor->update();
    EXPECT_EQ(again->asked, 0);
    EXPECT_EQ(tutor->lessons_shown(), 1) << "the next lesson of the list takes the frame";
    EXPECT_EQ(player()->tutor_lesson_count(5), 1) << "the shows count grows only while the lesson shows";
}

TEST_F(TutorFixture, ATooltipHoldsTheOwnerUntilItClosesOnceWhateverClosesIt)
{
    start_game();
    auto lesson = std::make_shared<DueLesson>(1, 0.0f, true);
    auto tutor = make_tutor({lesson});
    tutor->update();
    ASSERT_EQ(lesson->tooltips().size(), 1u);
    const std::shared_ptr<gui::TutorTooltip> tooltip = lesson->tooltips().front();
    int closes = 0;
    // The counter shows how often the close callback runs, however many ways of closing are tried
    // on the one tooltip.
    tooltip->set_on_close([&] { ++closes; });
    // The hold pauses at once through its first callback and keeps the second for the close. With
    // the pause the tutor took for its overlay the balance is now 2.
    tooltip->hold_until_closed([&] { tutor->pause_owner(); }, [&] { tutor->resume_owner(); });
    EXPECT_EQ(owner.pauses, 2) << "the manager's pause and the tooltip's own";
    steps(1);
    // Three ways of closing in a row: the OK button, a direct close and the overlay closing all it
    // has. The first one does the work, and the others must not resume the owner again, or the
    // balance would fall below what is really held.
    tooltip->on_ok();
    tooltip->close();
    overlay()->close_tooltips();
    EXPECT_EQ(closes, 1);
    // The tooltip's hold is gone, but the manager's own pause stays until the next step takes the
    // overlay away.
    EXPECT_EQ(owner.pauses, 1) << "released once";
    steps(1);
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(owner.pauses, 0);
}

TEST_F(TutorFixture, TheOverlayClosesOnAClickOrKeyOnlyAfterTwoSeconds)
{
    namespace os = platform::os;
    struct Case {
        const char* how;
        // Input is posted to the window as system messages, so a press takes the route of a real
        // one through the screens and no handler is called directly.
        std::function<void(korvo::test::TestGame&)> press;
    };
    const Case cases[] = {
        {"click",
         [](korvo::test::TestGame& game) {
             // The move comes first so that the pointer is already at (900, 700) when the button
             // goes down.
             game.window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, 900, 700));
             game.window()->post_message(
                 korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, 900, 700));
             game.window()->post_message(
                 korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, 900, 700));
         }},
        {"enter",
         [](korvo::test::TestGame& game) {
             game.window()->post_message(korvo::test::key_message(os::MessageType::key_down, 13));
             game.window()->post_message(korvo::test::key_message(os::MessageType::key_up, 13));
         }},
    };
    start_game();
    // Both cases run in one game. Each has a fresh lesson and tutor, and the lesson is not taught
    // when shown, so the second case can show the same id again.
    for (const Case& c : cases) {
        auto lesson = std::make_shared<DueLesson>(1, 0.0f, false);
        auto tutor = make_tutor({lesson});
        tutor->update();
        steps(2);
        ASSERT_NE(overlay(), nullptr) << c.how;
        c.press(*app);
        // The early press must be wholly used up here. Were it remembered, the overlay would close
        // by itself during the long wait and the later press would prove nothing.
        steps(2);
        EXPECT_NE(overlay(), nullptr) << c.how << ": too early, the press does nothing";
        steps(130); // past the two seconds
        c.press(*app);
        steps(3);
        EXPECT_EQ(overlay(), nullptr) << c.how;
        EXPECT_FALSE(tutor->lesson_active()) << c.how;
        EXPECT_EQ(owner.pauses, 0) << c.how;
        // The press reaches the tooltips as well as the overlay, so a lesson taught by its close
        // learns of it in this way too.
        EXPECT_TRUE(lesson->tooltips().front()->closed()) << c.how;
    }
}

TEST_F(TutorFixture, AClickOnTheTooltipsOkClosesItAndTheOverlayAtOnce)
{
    namespace os = platform::os;
    start_game();
    auto lesson = std::make_shared<DueLesson>(1, 0.0f, false);
    auto tutor = make_tutor({lesson});
    tutor->update();
    steps(3);
    ASSERT_NE(overlay(), nullptr);
    // Used again after the click has closed the tooltip. That works because the lesson keeps its
    // closed tooltips in its list and the test holds the lesson.
    const gui::TutorTooltip& tooltip = *lesson->tooltips().front();
    const auto at = tooltip.button().absolute_position();
    const auto size = tooltip.button().dimensions();
    // A button without a size could not be hit, and the click would then fail for a reason that
    // has nothing to do with closing. The 80 x 24 in the fixture's skin gives it one.
    ASSERT_GT(size.x, 0);
    // The middle of the button, from its absolute position on the screen, since the posted
    // messages carry window coordinates and not the tooltip's own.
    const int x = at.x + size.x / 2, y = at.y + size.y / 2;
    app->window()->post_message(korvo::test::mouse_message(os::MessageType::mouse_move, x, y));
    // A step between the messages lets the button see the move, the press and the release in
    // separate frames.
    steps(1);
    app->window()->post_message(korvo::test::button_message(os::MessageType::button_down, os::MouseButton::left, 1, x, y));
    steps(1);
    app->window()->post_message(korvo::test::button_message(os::MessageType::button_up, os::MouseButton::left, 1, x, y));
    steps(3);
    EXPECT_TRUE(tooltip.closed()) << "no wait for the OK button";
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(owner.pauses, 0);
}

TEST_F(TutorFixture, TheOverlayDarkensAroundTheRegionsOfItsTooltips)
{
    start_game();
    auto tooltip = gui::make_tutor_tooltip(gui::TutorTooltip::plain_path, L"Here", gui::TutorTooltip::no_button);
    // Both tooltips stand at x = 600, to the right of every point sampled below, so their own
    // pictures do not disturb the measured darkness.
    tooltip->set_position({600, 600});
    auto mask = std::make_shared<fw::MemoryImage>(4, 2);
    mask->Fill(0xFFFFFFFFu);              // wholly spared
    mask->SetPixel(1, 0, 0x80FFFFFFu);    // half spared
    mask->SetPixel(2, 0, 0x00FFFFFFu);    // not spared
    // The mask's corner lies at (10, 20), so it covers x 10 to 13 and y 20 to 21. Its half-spared
    // pixel falls on (11, 20) and its unspared one on (12, 20).
    tooltip->set_region({{10, 20}, mask});
    // A second region half off the screen's left edge.
    auto edge = gui::make_tutor_tooltip(gui::TutorTooltip::plain_path, L"Edge", gui::TutorTooltip::no_button);
    edge->set_position({600, 300});
    // Two of the four columns fall off the screen. Screen x 0 shows mask column 2 and x 1 shows
    // column 3, so (0, 50) stays dark and (1, 51) is spared. Clipping that restarted at column 0
    // would swap them.
    edge->set_region({{-2, 50}, mask});
    // The overlay is made directly, without a tutor or a screen system, because only its picture
    // is of interest. Its close callback does nothing.
    flow::EmptyScreen overlay([] {}, 150);
    overlay.add_tooltip(tooltip);
    overlay.add_tooltip(edge);

    fw::MemoryImage target(1024, 768);
    target.Fill(0xFFFFFFFFu);
    {
        // The graphics object is confined to a block so that the drawing is finished before the
        // target's pixels are read.
        fw::Graphics g(&target);
        overlay.on_screen_control_draw(g);
    }
    // One channel is enough: black laid over white with alpha a leaves 255 - a in each channel, so
    // the difference from 255 gives the alpha back.
    const auto darkness = [&](int x, int y) { return 255 - int(target.GetPixel(x, y) & 0xFF); };
    struct Case {
        int x, y;
        int darkness; // 150 for the whole sheet; the mask spares by its alpha
    };
    // 150 × 127 / 255 rounds to 75; drawn over white, the sheet's alpha darkens by itself.
    for (const Case& c : {Case{10, 20, 0}, Case{11, 20, 75}, Case{12, 20, 150}, Case{13, 21, 0}, Case{500, 400, 150},
                          Case{0, 50, 150}, Case{1, 51, 0}, Case{14, 20, 150}}) {
        // The sheet's own alpha must match exactly, while the drawn result may be off by 1 because
        // blending rounds once more.
        EXPECT_EQ(int(overlay.darkening_image()->GetPixel(c.x, c.y) >> 24), c.darkness) << c.x << ", " << c.y;
        EXPECT_NEAR(darkness(c.x, c.y), c.darkness, 1) << "drawn at " << c.x << ", " << c.y;
    }
    // Tooltips without regions darken the whole screen.
    flow::EmptyScreen plain([] {}, 150);
    plain.add_tooltip(gui::make_tutor_tooltip(gui::TutorTooltip::plain_path, L"All", gui::TutorTooltip::no_button));
    EXPECT_EQ(plain.darkening_image()->GetPixel(10, 20) >> 24, 150u);
    // The last pixel of a 1024 x 768 screen, to show that the sheet reaches the far corner.
    EXPECT_EQ(plain.darkening_image()->GetPixel(1023, 767) >> 24, 150u);
}

// The spot a lesson leaves bright, a mask of the rectangle's size at its corner; a margin
// of spared-nothing pixels around it when margin is set.
gui::RegionWithoutDark spot_region(const korvo::math::RectI& spot, int margin = 0)
{
    // The mask grows by the margin on both sides. A spot of 120 x 60 with a margin of 40 gives a
    // mask of 200 x 140.
    auto mask = std::make_shared<fw::MemoryImage>(spot.width() + 2 * margin, spot.height() + 2 * margin);
    // Alpha 0 everywhere at first, so the margin spares nothing. The loop then makes the spot's
    // own pixels opaque.
    mask->Fill(0x00FFFFFFu);
    for (int y = 0; y < spot.height(); ++y)
        for (int x = 0; x < spot.width(); ++x)
            mask->SetPixel(x + margin, y + margin, 0xFFFFFFFFu);
    // The corner moves back by the margin, so that the opaque part still lies exactly on the spot:
    // for a spot at (300, 500) and a margin of 40 the mask starts at (260, 460).
    return {{spot.left - margin, spot.top - margin}, mask};
}

bool overlap(const korvo::math::RectI& a, const korvo::math::RectI& b)
{
    // The right and bottom edges count as outside, so rectangles that just touch do not overlap.
    // One ending at x = 100 and one starting at x = 100 give false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST_F(TutorFixture, ALessonsTooltipStandsBesideTheSpotItTeachesAndStaysOnTheScreen)
{
    start_game();
    const korvo::math::RectI screen{0, 0, 1024, 768};
    struct Case {
        const char* spot_of;
        korvo::math::RectI spot;
        int margin;
    };
    // The spots lie at edges and corners so that some sides have no room. The bar across the top
    // leaves only the space below it, and the one down the left only the space to its right.
    const Case cases[] = {
        {"the task list along the bottom", {60, 610, 700, 760}, 0},
        {"the clock at the top right", {880, 8, 1010, 60}, 0},
        {"a ghost in the middle", {440, 300, 580, 450}, 0},
        {"a spot at the left edge", {0, 300, 60, 420}, 0},
        {"a spot in the top left corner", {0, 0, 90, 90}, 0},
        {"a spot in the bottom right corner", {940, 690, 1024, 768}, 0},
        {"a wide bar across the top", {0, 0, 1024, 200}, 0},
        {"a tall bar down the left", {0, 0, 200, 768}, 0},
        {"a small spot near the bottom", {500, 740, 520, 760}, 0},
        {"a mask whose picture has a clear margin", {300, 500, 420, 560}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot_of);
        const korvo::math::Point2<int> middle{(c.spot.left + c.spot.right) / 2, (c.spot.top + c.spot.bottom) / 2};
        auto tooltip = gui::make_tooltip_with_pointer(L"This is your list: find the objects it names in the scene.",
                                                      middle, spot_region(c.spot, c.margin),
                                                      gui::TutorTooltip::close_tooltip);
        // The bright rectangle is found from the mask's pixels and not its outline. In the case
        // with a margin the two differ by 40 on each side, and the tooltip has to be placed by the
        // pixels.
        EXPECT_EQ(korvo::game::level::bright_rect(tooltip->region()), c.spot);
        korvo::game::level::stand_beside_region(*tooltip, screen);
        const korvo::math::Point2<int> p = tooltip->position();
        const korvo::math::Dimensions2<int> size = tooltip->dimensions();
        // The position is the tooltip's top left corner, and its size has to be known by now,
        // since it decides which side has room.
        const korvo::math::RectI placed{p.x, p.y, p.x + size.x, p.y + size.y};
        EXPECT_FALSE(overlap(placed, c.spot)) << "at " << p.x << ", " << p.y << " sized " << size.x << " x " << size.y;
        EXPECT_TRUE(placed.left >= 0 && placed.top >= 0 && placed.right <= 1024 && placed.bottom <= 768)
            << "at " << p.x << ", " << p.y << " sized " << size.x << " x " << size.y;
    }
}

TEST_F(TutorFixture, TheTutorShowsATooltipBesideItsSpot)
{
    start_game();
    const korvo::math::RectI spot{100, 600, 700, 760};
    // The lesson hands over a tooltip that was never placed beside its spot. The tutor's update
    // has to do that, as the test makes no placing call of its own.
    class SpotLesson : public TutorLesson {
    public:
        explicit SpotLesson(const korvo::math::RectI& spot) : TutorLesson(7), m_spot(spot) { set_interval_min(0.0f); }

    protected:
        TutorContent content() override
        {
            // The pointer goes to (400, 610), inside the spot, so a tooltip left at its pointer
            // would be apt to cover part of what it explains.
            return {gui::make_tooltip_with_pointer(L"Your list", {(m_spot.left + m_spot.right) / 2, m_spot.top + 10},
                                                   spot_region(m_spot), gui::TutorTooltip::close_tooltip)};
        }

    private:
        korvo::math::RectI m_spot;
    };
    auto lesson = std::make_shared<SpotLesson>(spot);
    auto tutor = make_tutor({lesson});
    tutor->update();
    ASSERT_EQ(lesson->tooltips().size(), 1u);
    const auto& tooltip = *lesson->tooltips().front();
    const korvo::math::RectI placed{tooltip.position().x, tooltip.position().y,
                                    tooltip.position().x + tooltip.dimensions().x,
                                    tooltip.position().y + tooltip.dimensions().y};
    EXPECT_FALSE(overlap(placed, spot));
    // Lets the overlay go and the owner resume before the local tutor is destroyed.
    close_overlay(*tutor);
}

TEST(TutorImages, TheGreyPictureTakesTheColoursBackInTheMeasureOfTheMask)
{
    // The mask is 3 wide and is laid at x = 1 of the 4-pixel pictures, so pixel 0 stays outside it
    // and pixels 1 to 3 take its three alphas in turn.
    fw::MemoryImage grey(4, 1), below(4, 1), small(2, 1);
    grey.Fill(0xFF808080u);
    below.Fill(0xFFFF0000u);
    fw::MemoryImage mask(3, 1);
    mask.SetPixel(0, 0, 0x00FFFFFFu);
    mask.SetPixel(1, 0, 0xFFFFFFFFu);
    mask.SetPixel(2, 0, 0x80FFFFFFu);
    LogCapture log;
    // The colour source is narrower than the grey picture. The call has to give up as a whole, so
    // even a pixel present in both keeps its grey.
    flow::copy_region_colours(grey, small, {0, 0}, mask);
    EXPECT_EQ(grey.GetPixel(1, 0), 0xFF808080u) << "pictures of different sizes are left";
    flow::copy_region_colours(grey, below, {1, 0}, mask);
    EXPECT_EQ(grey.GetPixel(0, 0), 0xFF808080u) << "outside the mask";
    EXPECT_EQ(grey.GetPixel(1, 0), 0xFF808080u) << "alpha 0 leaves the grey";
    EXPECT_EQ(grey.GetPixel(2, 0), 0xFFFF0000u) << "alpha 255 copies the colour";
    // (src × 128 + dst × 127) >> 8 per channel.
    EXPECT_EQ(grey.GetPixel(3, 0), 0xFEBF3F3Fu);
}

// ---- the level's lessons ----------------------------------------------------------------

struct LevelLessons : TutorFixture {
    // Built on the owner's screen control and the session without owning them. It has to be
    // destroyed before either is.
    std::unique_ptr<level::GameDesktop> desktop;

    void open_level()
    {
        // Gives texts to the lessons these tests expect to show. A lesson without a text logs that
        // and shows nothing, which would hide the behaviour being tested.
        start_game("<bad_clicks>Not so fast</bad_clicks><ghost>A ghost</ghost><fairy>A fairy</fairy>"
                   "<dyn_obj>Open it</dyn_obj><lighting_obj>Light it</lighting_obj>"
                   "<TutorLesson_DynObjInSeparateWindowClose>Close it</TutorLesson_DynObjInSeparateWindowClose>"
                   "<TutorLesson_BonusTask>A bonus</TutorLesson_BonusTask>");
        make_desktop();
    }
    // A desktop of the empty level on the owner's screen, its tutor made with it.
    void make_desktop()
    {
        // The old desktop has to go first. Plain assignment would build the new one while the old
        // one still sat on the same control and session.
        desktop.reset();
        korvo::test::write_empty_level("levels/empty");
        const shell::GameScreenData data = korvo::test::empty_level_data();
        desktop = std::make_unique<level::GameDesktop>(&owner_screen->control(), data, session.get());
        // The size is set before the level, so that whatever the level lays out already finds the
        // full 1024 x 768.
        desktop->set_dimensions({1024, 768});
        desktop->set_level(data);
        steps(1);
    }
    // Runs before the base destructor, which drops the screen and the session that the desktop
    // still refers to.
    ~LevelLessons() override { desktop.reset(); }
    template <class Lesson> Lesson* lesson() const
    {
        // Returns the first lesson of the type, or null. For a class used by several lessons it
        // cannot tell them apart, and then the id has to be used.
        for (const auto& l : desktop->tutor().lessons())
            if (auto* found = dynamic_cast<Lesson*>(l.get()))
                return found;
        return nullptr;
    }
    // Sent through the session's packet sender, because the lessons learn of events from packets.
    // This way their subscriptions are tested along with their answers.
    void send(const logic::GameAction& action) { session->packet_sender().send_packet(action); }
    // A frame of the desktop's tutor, then of the screens.
    void frame()
    {
        // The tutor runs first. An overlay it queues is then pushed by the step, so overlay()
        // finds it as soon as the frame returns.
        desktop->tutor().update();
        steps(1);
    }
};

TEST_F(LevelLessons, TheLevelsLessonsStandInTheirOrderWithTheirIds)
{
    open_level();
    std::vector<int> ids;
    for (const auto& l : desktop->tutor().lessons())
        ids.push_back(l->id());
    // The order is the priority and does not follow the ids: 29 stands between 20 and 21, and 44
    // after 22. The ids are also the keys of the player's saved record, so renumbering a lesson
    // would tie old profiles to the wrong one.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 20, 29, 21, 22, 44, 23, 24, 25, 26, 27, 28, 30, 31, 33, 41, 45, 46}));
}

TEST_F(LevelLessons, EachLessonIsDueAndTaughtAtItsOwnMoment)
{
    struct Case {
        const char* lesson;
        int id;
        std::function<void(LevelLessons&)> make_due;
        bool shows;                 // content right after make_due
        bool taught_when_shown;     // finished before its tooltip closes
        bool taught_after_make_due; // taught by the player's deed, shown or not
    };
    // Builds the packet of an object's state change from the old state to the new one. Opening
    // goes from plain to separate window and closing goes back, so the two packets differ just in
    // the order of the states.
    const auto separate_window_action = [](bool opened) {
        auto obj = std::make_shared<logic::DynamicObj>();
        logic::DynObjStateData window, plain;
        window.separate_window = true;
        return logic::GameAction(logic::game_action_dyn_obj_change_state,
                                 std::make_shared<logic::GameActionData_DynObjChangeState>(
                                     obj, opened ? plain : window, opened ? window : plain));
    };
    const Case cases[] = {
        {"wrong clicks below the limit", 0, [](LevelLessons& t) { t.desktop->game().bad_clicks.error = 2.9f; }, false,
         false, false},
        {"wrong clicks within a click of a foul", 0,
         [](LevelLessons& t) { t.desktop->game().bad_clicks.error = 3.0f; }, true, true, false},
        {"no ghost yet", 20, [](LevelLessons&) {}, false, false, false},
        {"a ghost has appeared", 20,
         [](LevelLessons& t) { t.send(logic::GameAction(logic::game_action_ghost_appeared)); }, true, true, false},
        {"the compound object", 23, [](LevelLessons&) {}, false, false, false},
        {"a dynamic object changed state", 22,
         [&](LevelLessons& t) { t.send(separate_window_action(true)); }, false, false, true},
        {"a separate window opened", 44, [&](LevelLessons& t) { t.send(separate_window_action(true)); }, false,
         false, false},
        {"a separate window closed", 44, [&](LevelLessons& t) { t.send(separate_window_action(false)); }, false,
         false, true},
        {"no fairy", 30, [](LevelLessons&) {}, false, false, false},
        {"no bonus task on the HUD", 33, [](LevelLessons&) {}, false, false, false},
    };
    open_level();
    for (const Case& c : cases) {
        LogCapture log;
        // The record is cleared before the desktop is made, because the lessons read it when the
        // tutor is built. The other way round, a lesson taught in one case would stay taught in
        // the next.
        player()->set_tutor_lessons({});
        make_desktop();
        TutorLesson* lesson = nullptr;
        for (const auto& l : desktop->tutor().lessons())
            if (l->id() == c.id)
                lesson = l.get();
        ASSERT_NE(lesson, nullptr) << c.lesson;
        c.make_due(*this);
        // Checked before the content is asked for, since asking may itself teach the lesson. This
        // tells a lesson learned from the player's deed from one learned by being shown.
        EXPECT_EQ(player()->tutor_lesson_done(std::size_t(c.id)), c.taught_after_make_due) << c.lesson;
        const TutorContent content = lesson->take_content();
        EXPECT_EQ(!content.empty(), c.shows) << c.lesson;
        if (c.shows) {
            EXPECT_EQ(player()->tutor_lesson_done(std::size_t(c.id)), c.taught_when_shown) << c.lesson;
        }
        // Closing releases whatever the tooltips hold on the desktop before the next case replaces
        // it.
        for (const auto& tooltip : content)
            tooltip->close();
    }
}

TEST_F(LevelLessons, TheGhostsLessonPointsAtTheHudsGhostsOnceTheirTimeHasCome)
{
    start_game("<ghosts>Your ghosts</ghosts>", "<menu><tutor><TutorLesson_Ghosts time_to_teach=\"5\"/></tutor></menu>",
               "<game><interface><fouls position=\"600;700\" dimensions=\"120;40\" p0=\"600;700\" p1=\"720;700\" "
               "p2=\"720;740\"><ghost speed_average=\"10\" scale_time=\"1\" wait_time_min=\"1\" wait_time_max=\"2\"/>"
               "</fouls></interface></game>");
    make_desktop();
    auto* ghosts = lesson<korvo::game::level::TutorLesson_Ghosts>();
    ASSERT_NE(ghosts, nullptr);
    ASSERT_NE(desktop->interface(), nullptr);
    // The rectangle comes from the three corners in the skin: (600, 700), (720, 700) and (720,
    // 740) give a box 120 wide and 40 high, the size expected of the mask below.
    EXPECT_EQ(desktop->interface()->ghosts_rect(), (level::HudRect{600, 700, 720, 740}));
    EXPECT_TRUE(ghosts->take_content().empty()) << "before its time";
    // The common skin sets the time to 5, so 0 is too early and 6 is past it.
    desktop->game().set_play_time(6.f);
    const TutorContent content = ghosts->take_content();
    ASSERT_EQ(content.size(), 1u);
    const gui::RegionWithoutDark& region = content.front()->region();
    EXPECT_EQ(region.position.x, 600);
    EXPECT_EQ(region.position.y, 700);
    ASSERT_NE(region.mask, nullptr);
    EXPECT_EQ(region.mask->GetWidth(), 120);
    EXPECT_EQ(region.mask->GetHeight(), 40);
    EXPECT_FALSE(player()->tutor_lesson_done(std::size_t(korvo::game::level::lesson_ghosts)))
        << "taught when it closes";
    // This lesson is taught by the close and not by being shown, so a level left with the tooltip
    // still open would not count it as learned.
    content.front()->close();
    EXPECT_TRUE(player()->tutor_lesson_done(std::size_t(korvo::game::level::lesson_ghosts)));
}

TEST_F(LevelLessons, AWrongClickWithinOneOfAFoulDoesNotCountWhileTheLessonIsToTeach)
{
    open_level();
    struct Case {
        float error;
        bool counts;
    };
    // The limit of 3.0 is inclusive: 2.9 still counts as a wrong click, while 3.0 is forgiven
    // because the lesson is about to explain it. A false argument switches this mercy off whatever
    // the error is.
    for (const Case& c : {Case{0.0f, true}, Case{2.9f, true}, Case{3.0f, false}, Case{4.5f, false}}) {
        desktop->game().bad_clicks.error = c.error;
        EXPECT_EQ(desktop->tutor().foul_allowed(true), c.counts) << c.error;
        EXPECT_TRUE(desktop->tutor().foul_allowed(false)) << "tutoring switched off on the desktop";
    }
    // Finished directly while the error still stands at 4.5 from the last case, so being taught is
    // the one thing that has changed.
    lesson<korvo::game::level::TutorLesson_BadClicks>()->finish();
    EXPECT_TRUE(desktop->tutor().foul_allowed(true)) << "once taught every wrong click counts";
}

TEST_F(LevelLessons, TheWrongClicksLessonShowsOverTheLevelAndTheLevelWaitsForIt)
{
    open_level();
    ASSERT_FALSE(desktop->game_paused());
    // Centred on the full 2048 the tooltip would stand around x = 1024, partly off the screen. The
    // limits below catch that.
    desktop->set_dimensions({2048, 768}); // a wide scene reaches past the screen
    desktop->game().bad_clicks.error = 3.5f;
    frame();
    ASSERT_NE(overlay(), nullptr) << "the desktop's tutor shows the due lesson";
    const gui::TutorTooltip& tooltip = *lesson<korvo::game::level::TutorLesson_BadClicks>()->tooltips().front();
    EXPECT_GE(tooltip.position().x, 0);
    EXPECT_LE(tooltip.position().x + tooltip.dimensions().x, 1024) << "centred on the screen's part of the desktop";
    EXPECT_TRUE(desktop->game_paused());
    EXPECT_TRUE(player()->tutor_lesson_done(korvo::game::level::lesson_bad_clicks));
    lesson<korvo::game::level::TutorLesson_BadClicks>()->close_tooltips();
    // Two frames give the closed overlay time to leave the queue and the desktop time to drop both
    // pauses.
    frame();
    frame();
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_FALSE(desktop->game_paused()) << "both the manager's pause and the tooltip's are let go";
}

// The ghost lesson is about the ghost: the overlay leaves it bright and the tooltip
// points at it from beside it, where it hides none of it.
TEST_F(LevelLessons, TheGhostLessonLeavesTheGhostBrightAndStandsBesideIt)
{
    // The least a ghost asks of its owner. The clock stands at 0, so the ghost stays where it is
    // put and its box can be compared exactly.
    struct Owner : scene::GhostOwner {
        float game_time() const override { return 0.f; }
        float step_seconds() const override { return 0.01f; }
        void send_packet(const logic::GameAction&) override {}
    } owner;
    open_level();
    auto ghost = std::make_shared<scene::Ghost>(owner, 0.f);
    auto picture = std::make_shared<fw::MemoryImage>(90, 70);
    picture->Fill(0xFFFFFFFFu);
    // The picture is 90 x 70 and is set into the rectangle from (300, 250) to (700, 550). The test
    // takes the box the ghost reports afterwards instead of assuming that it fills the rectangle.
    ghost->set_image_in_rect(picture, 0.f, 300.f, 250.f, 700.f, 550.f);
    const korvo::math::RectF box = ghost->box();
    ASSERT_FALSE(box.empty());
    // The packet carries the ghost itself, which is how the lesson knows what to leave bright. The
    // bare packet sent in the table of moments has no ghost to point at.
    send(logic::GameAction(logic::game_action_ghost_appeared, std::make_shared<scene::GameActionData_Ghost>(ghost)));
    frame();
    ASSERT_NE(overlay(), nullptr);
    const auto* lesson = this->lesson<korvo::game::level::TutorLesson_Ghost>();
    ASSERT_FALSE(lesson->tooltips().empty());
    const gui::TutorTooltip& tooltip = *lesson->tooltips().front();
    const korvo::math::RectI bright = korvo::game::level::bright_rect(tooltip.region());
    // The scene lies where the desktop lies on the screen.
    const auto at = desktop->absolute_position();
    // The box is in the scene's coordinates and the region in the screen's, so the desktop's place
    // on the screen is added. The box's fractions are cut off and not rounded.
    EXPECT_EQ(bright, (korvo::math::RectI{at.x + int(box.left), at.y + int(box.top), at.x + int(box.right),
                                          at.y + int(box.bottom)}));
    const korvo::math::RectI shown{tooltip.position().x, tooltip.position().y, tooltip.position().x + tooltip.dimensions().x,
                            tooltip.position().y + tooltip.dimensions().y};
    const bool overlaps = shown.left < bright.right && bright.left < shown.right && shown.top < bright.bottom &&
                          bright.top < shown.bottom;
    EXPECT_FALSE(overlaps) << "the tooltip stands beside the ghost";
    EXPECT_TRUE(player()->tutor_lesson_done(korvo::game::level::lesson_ghost));
}

TEST_F(LevelLessons, ALessonWithoutItsTextIsLoggedAndShowsNothing)
{
    start_game(); // no lesson texts at all
    // Capturing starts before the desktop is made, so messages from the making of the lessons are
    // caught as well.
    LogCapture log;
    make_desktop();
    // Well above the limit of 3.0, so the lesson is due and its missing text is the only thing in
    // its way. It is also a value at which a lesson able to teach would forgive the click.
    desktop->game().bad_clicks.error = 4.0f;
    frame();
    frame();
    EXPECT_EQ(overlay(), nullptr) << "no empty overlay waits for a click";
    EXPECT_FALSE(desktop->game_paused());
    EXPECT_FALSE(player()->tutor_lesson_done(korvo::game::level::lesson_bad_clicks))
        << "not taught: it was never shown";
    EXPECT_NE(log.text().find("menu/tutor/bad_clicks"), std::string::npos);
    EXPECT_TRUE(desktop->tutor().foul_allowed(true)) << "a lesson that cannot teach forgives nothing";
}

TEST_F(LevelLessons, AProfileWrittenBeforeAnyLessonLoadsWithEveryLessonToTeachAndKeepsWhatIsTaught)
{
    open_level();
    ASSERT_TRUE(player()->tutor_lessons().empty()) << "a player who was never taught, as every profile was before";
    ASSERT_TRUE(profiles.save());
    // Reads the file into a new list each time, so the checks see what was really written and not
    // the player still held in memory.
    const auto reread_player = [&] {
        auto reread = std::make_unique<core::ProfilesList>();
        EXPECT_TRUE(reread->load(profiles.path()));
        const core::ProfilePtr anna = reread->find("Anna");
        return anna ? anna->property<core::CampaignPlayer>() : nullptr;
    };
    const auto before = reread_player();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->tutor_lessons().empty());
    for (const auto& l : desktop->tutor().lessons())
        EXPECT_TRUE(l->to_teach()) << l->id();

    // What the level teaches is written with the profile and read back.
    desktop->game().bad_clicks.error = 3.0f;
    // Taking the content is what teaches this lesson and counts one show. No overlay is needed for
    // it.
    EXPECT_FALSE(lesson<korvo::game::level::TutorLesson_BadClicks>()->take_content().empty());
    ASSERT_TRUE(profiles.save());
    const auto after = reread_player();
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(after->tutor_lesson_done(korvo::game::level::lesson_bad_clicks));
    EXPECT_EQ(after->tutor_lesson_count(korvo::game::level::lesson_bad_clicks), 1);
    // A lesson that was not touched must stay untaught, or the saved record would be marking more
    // than the one id.
    EXPECT_FALSE(after->tutor_lesson_done(korvo::game::level::lesson_ghost));
    lesson<korvo::game::level::TutorLesson_BadClicks>()->close_tooltips();
}

TEST_F(LevelLessons, TheOverlayGoesWithTheLevelLeftUnderIt)
{
    open_level();
    desktop->game().bad_clicks.error = 3.5f;
    frame();
    ASSERT_NE(overlay(), nullptr);
    // The desktop is destroyed while the overlay is on top. Destroying its tutor closes the
    // tooltips, and the overlay then has nothing left to wait for. Otherwise it would stay and
    // call back into a level that is gone.
    desktop.reset();
    steps(2);
    EXPECT_EQ(overlay(), nullptr) << "its tooltips were closed with the tutor";
}

// ---- the lessons of the HUD ---------------------------------------------------------------

// The HUD's lessons on the empty level (played by title, no cell in its task list, no tip
// button), with a hint picture's box on the HUD and tips spent by a click on an element.
struct HudLessons : LevelLessons {
    // Gives the hint picture a box of 100 x 80 at (700, 600) and the score lesson a wait of 60
    // seconds. The expected regions and times below come from these numbers.
    static constexpr const char* hint_box_skin =
        "<menu><game tip_if_click_on_task_element=\"true\"><interface><tasks_list>"
        "<element_hint_image position=\"700,600\" dimensions=\"100,80\"/></tasks_list></interface></game>"
        "<tutor><TutorLesson_Score time_to_teach=\"60\"/></tutor></menu>";
    // The panel's grid: one column of cells 40 high from (100, 50), 200 wide and 300 high.
    static constexpr const char* panel_skin =
        "<game><interface><tasks_list appear_alpha_speed=\"255\">"
        "<joining acceleration=\"100000\" speed_max=\"100000\" back_acceleration=\"100000\"/>"
        "<task_list_common_params position=\"100;50\" dimensions=\"200;300\" rows_num=\"5\" "
        "cols_num=\"1\" element_ly_type=\"const\" element_ly_const=\"40\" "
        "elements_col_placing_type=\"with_interval\" elements_interval_y=\"10\"/>"
        "</tasks_list></interface></game>";
    static constexpr const char* texts =
        "<search_by_title>Find these</search_by_title><search_pairs>Find pairs</search_pairs><tip>A tip</tip>"
        "<candlestick>A holder</candlestick><candle>A candle</candle><match>A match</match><time>The clock</time>"
        "<score>The score</score><TutorLesson_TaskElementHintImage>Its picture</TutorLesson_TaskElementHintImage>"
        "<TutorLesson_TaskElementCompoundComplete>Parts</TutorLesson_TaskElementCompoundComplete>"
        "<TutorLesson_TaskElementPlaceObjects>Put it there<contour>Here</contour></TutorLesson_TaskElementPlaceObjects>";

    void open_hud_level(bool with_texts = true)
    {
        // Without texts the lessons stay silent, so a test can choose that state here while
        // keeping the same skin.
        start_game(with_texts ? texts : "", hint_box_skin);
        make_desktop();
    }
    // Moves the clock in one jump and runs no frame, so neither the tutor nor the panels see the
    // time in between.
    void play_until(float seconds) { desktop->game().set_play_time(seconds); }
    // The level's task list of titles with these elements, told to the HUD's panel.
    level::TaskListInterface& show_list(const std::vector<std::shared_ptr<logic::TaskElementBase>>& elements)
    {
        auto list = std::make_shared<logic::TaskListTitles>();
        for (const auto& element : elements)
            list->add_element(element);
        list->set_output_group_0_size(100);
        // Giving the list to the game is not enough for the panel, which is told separately just
        // below. A list set without that call sets the play mode but makes no cells.
        desktop->game().set_task_list(list, false);
        level::TaskListInterface& panel = desktop->interface()->task_list_interface();
        panel.on_task_list_set();
        return panel;
    }
    // The level gets a task list of titles, of this element: the level is played by title.
    void set_titles_list(std::shared_ptr<logic::TaskElementBase> element = nullptr)
    {
        auto list = std::make_shared<logic::TaskListTitles>();
        // With no element the list stays empty, and that is enough where only the play mode
        // matters.
        if (element)
            list->add_element(std::move(element));
        desktop->game().set_task_list(list, false);
    }
    void send_take()
    {
        // The packet holds a plain pointer to the object, so the member keeps the object alive
        // after the call has returned.
        taken = std::make_shared<logic::DynamicObj>();
        send(logic::GameAction(logic::game_action_take_obj, std::make_shared<logic::GameActionTakeObj>(taken.get())));
    }
    // Looks a lesson up by its id and not by its class, because several task list lessons share
    // one class and differ in their play mode.
    TutorLesson* lesson_of(int id) const
    {
        for (const auto& l : desktop->tutor().lessons())
            if (l->id() == id)
                return l.get();
        return nullptr;
    }
    std::shared_ptr<logic::DynamicObj> taken;
};

TEST_F(HudLessons, EachLessonOfTheHudIsDueAndTaughtAtItsOwnMoment)
{
    namespace game = korvo::game;
    // The record is checked at two moments. A lesson may be taught as soon as it is asked, when
    // its tooltip closes, or in neither case, as for a reminder that comes back.
    struct Case {
        const char* lesson;
        int id;
        std::function<void(HudLessons&)> make_due;
        bool shows;           // content right after make_due
        bool taught_shown;    // taught once its content was asked for
        bool taught_closed;   // taught once its tooltips closed
    };
    // The packet is sent at play time 0, so the lesson's wait is counted from there, and the clock
    // then jumps to the wanted second. Sent after the jump, it would start the wait too late.
    const auto objs_created_at = [](float seconds) {
        return [seconds](HudLessons& t) {
            t.play_until(0.0f);
            t.send(logic::GameAction(logic::game_action_level_objs_created));
            t.play_until(seconds);
        };
    };
    // Most moments are tested on both sides of their limit. The tip stays away at 1999 seconds and
    // shows at 2000, and the hint picture stays away at 29 and shows at 30.
    const Case cases[] = {
        // First: the levels after it are restored from the saved game with their task list.
        {"the task list: a take in a level without a play mode", game::level::lesson_tasks_list_by_title,
         [](HudLessons& t) { t.send_take(); }, false, false, false},
        {"the task list: the first take in its mode", game::level::lesson_tasks_list_by_title,
         [](HudLessons& t) {
             t.set_titles_list();
             t.send_take();
         },
         false, true, true},
        {"the task list of pairs: a take in another mode", game::level::lesson_tasks_list_pairs,
         [](HudLessons& t) {
             t.set_titles_list();
             t.send_take();
         },
         false, false, false},
        {"the task list: due, but no cell has appeared", game::level::lesson_tasks_list_by_title,
         [](HudLessons& t) { t.play_until(100.0f); }, false, false, false},
        {"the tip before its time", game::level::lesson_tip, objs_created_at(1999.0f), false, false, false},
        {"the tip at its time, centred without a button", game::level::lesson_tip, objs_created_at(2000.0f), true,
         false, false},
        {"the tip put off by an object taken", game::level::lesson_tip,
         [&](HudLessons& t) {
             // The lesson is due first and the take comes after it, so the empty content has to
             // come from the postponement and not from a wait still running.
             objs_created_at(2000.0f)(t);
             t.send_take();
         },
         false, false, false},
        {"the tip put off by a tip used", game::level::lesson_tip,
         [&](HudLessons& t) {
             objs_created_at(2000.0f)(t);
             t.send(logic::GameAction(logic::game_action_tip_used));
         },
         false, false, false},
        {"the tip shown its three times", game::level::lesson_tip,
         [&](HudLessons& t) {
             objs_created_at(2000.0f)(t);
             // Three shows are written straight into the player's record. When next asked, the
             // lesson finds its limit reached, gives nothing and marks itself as taught.
             for (int i = 0; i < 3; ++i)
                 t.player()->inc_tutor_lesson_count(game::level::lesson_tip);
         },
         false, true, true},
        {"the candle without a candle set in the catalogue", game::level::lesson_candle, objs_created_at(100.0f), false,
         false, false},
        {"the clock before its time", game::level::lesson_time, [](HudLessons& t) { t.play_until(29.0f); }, false,
         false, false},
        {"the score before the skin's time", game::level::lesson_score, [](HudLessons& t) { t.play_until(59.0f); },
         false, false, false},
        {"the hint picture before its time", game::level::lesson_task_element_hint_image,
         [](HudLessons& t) { t.play_until(29.0f); }, false, false, false},
        {"the hint picture at its time", game::level::lesson_task_element_hint_image,
         [](HudLessons& t) { t.play_until(30.0f); }, true, false, true},
        {"the hint picture put off by an object taken", game::level::lesson_task_element_hint_image,
         [](HudLessons& t) {
             t.play_until(30.0f);
             t.send_take();
         },
         false, false, false},
        {"a compound object's element never shown", game::level::lesson_task_element_compound_complete,
         [](HudLessons& t) { t.play_until(100.0f); }, false, false, false},
        {"a compound object's element shown, its cell gone already", game::level::lesson_task_element_compound_complete,
         [](HudLessons& t) {
             // The list is set in the game but the panel is not told of it, so the element is
             // announced while no cell exists to point at.
             t.set_titles_list(std::make_shared<logic::TaskElementCompoundComplete>());
             t.send(logic::GameAction(logic::game_action_task_element_shown,
                                      std::make_shared<logic::GameActionData_Value<int>>(0)));
         },
         false, false, false},
        {"an object put in place", game::level::lesson_task_element_place_objects,
         [](HudLessons& t) { t.send(logic::GameAction(logic::game_action_obj_placed)); }, false, true, true},
    };
    open_hud_level();
    for (const Case& c : cases) {
        LogCapture log;
        // Cleared before the new desktop is made, so that its lessons start with nothing taught.
        player()->set_tutor_lessons({});
        make_desktop();
        TutorLesson* lesson = lesson_of(c.id);
        ASSERT_NE(lesson, nullptr) << c.lesson;
        c.make_due(*this);
        const TutorContent content = lesson->take_content();
        EXPECT_EQ(!content.empty(), c.shows) << c.lesson;
        // Read between asking and closing. This is the only point where a lesson taught by its
        // show can be told from one taught by its close.
        EXPECT_EQ(player()->tutor_lesson_done(std::size_t(c.id)), c.taught_shown) << c.lesson;
        for (const auto& tooltip : content)
            tooltip->close();
        EXPECT_EQ(player()->tutor_lesson_done(std::size_t(c.id)), c.taught_closed) << c.lesson;
    }
}

TEST_F(HudLessons, TheTipComesBackAfterItsReminderIntervalOnceClosed)
{
    open_hud_level();
    TutorLesson* tip = lesson_of(korvo::game::level::lesson_tip);
    send(logic::GameAction(logic::game_action_level_objs_created));
    play_until(2000.0f);
    const TutorContent content = tip->take_content();
    ASSERT_EQ(content.size(), 1u);
    // The tooltip stays open for ten seconds, which separates the moment of showing from the
    // moment of closing.
    play_until(2010.0f);
    content.front()->close();
    struct Case {
        float at;
        bool shows;
    };
    // The reminder comes 180 seconds after the close: 2010 + 180 = 2190, and that second itself
    // counts. Counted from the show at 2000 it would already be back at 2189.
    for (const Case& c : {Case{2189.0f, false}, Case{2190.0f, true}}) {
        play_until(c.at);
        const TutorContent again = tip->take_content();
        EXPECT_EQ(!again.empty(), c.shows) << c.at;
        for (const auto& tooltip : again)
            tooltip->close();
    }
}

TEST_F(HudLessons, TheHintPictureLessonPointsAtItsBoxAndLeavesItBright)
{
    open_hud_level();
    play_until(30.0f);
    const TutorContent content = lesson_of(korvo::game::level::lesson_task_element_hint_image)->take_content();
    ASSERT_EQ(content.size(), 1u);
    const gui::RegionWithoutDark& region = content.front()->region();
    // Without a mask picture in the skin the whole box stays bright.
    EXPECT_EQ(region.position.x, 700);
    EXPECT_EQ(region.position.y, 600);
    ASSERT_NE(region.mask, nullptr);
    EXPECT_EQ(region.mask->GetWidth(), 100);
    EXPECT_EQ(region.mask->GetHeight(), 80);
    // The middle of the 100 x 80 mask. Full alpha there means that the overlay leaves the box
    // wholly bright.
    EXPECT_EQ(region.mask->GetPixel(50, 40) >> 24, 255u);
    // The tooltip's pointer sits above and to the left of the box's centre.
    const gui::TutorTooltip& tooltip = *content.front();
    // The centre of the box is (700 + 50, 600 + 40) = (750, 640). The tooltip must end above it
    // and may reach at most 20 pixels past it to the right.
    EXPECT_LE(tooltip.position().x + tooltip.dimensions().x, 750 + 20);
    EXPECT_LE(tooltip.position().y + tooltip.dimensions().y, 640);
    content.front()->close();
}

TEST_F(HudLessons, TheTaskListLessonsWaitForTheirPlayModeAndTheLevelsSetUp)
{
    open_hud_level();
    // Both lessons are of one class and are told apart by id here. The checks of the play mode
    // then show that each id got its own mode.
    const auto* by_title = dynamic_cast<korvo::game::level::TutorLesson_TasksList*>(
        lesson_of(korvo::game::level::lesson_tasks_list_by_title));
    const auto* pairs = dynamic_cast<korvo::game::level::TutorLesson_TasksList*>(
        lesson_of(korvo::game::level::lesson_tasks_list_pairs));
    ASSERT_NE(by_title, nullptr);
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(by_title->play_mode(), logic::Game::by_title);
    EXPECT_EQ(pairs->play_mode(), logic::Game::search_pairs);
    // The desktop's set-up of the level at play time 0 starts the wait.
    EXPECT_FLOAT_EQ(by_title->due(), 10.0f);
}

TEST_F(HudLessons, TheTaskListAndElementLessonsPointAtThePanelAndTheCellOnceTheyHaveAppeared)
{
    start_game(texts, hint_box_skin, panel_skin);
    make_desktop();
    LogCapture log;
    level::TaskListInterface& panel =
        show_list({logic::make_title_task_element("t/cup"), std::make_shared<logic::TaskElementCompoundComplete>()});
    TutorLesson* task_list = lesson_of(korvo::game::level::lesson_tasks_list_by_title);
    play_until(10.0f);
    // Half a second is too short for the fade. The cell exists but is not opaque yet, so the
    // lesson's time has come and the picture alone holds it back.
    desktop->interface()->update_panels(0.5f);
    ASSERT_GT(desktop->interface()->task_list_size(), 0);
    EXPECT_TRUE(task_list->take_content().empty()) << "the first cell is still fading in";
    // Two more seconds in small steps, so the cells can finish both their movement and their fade
    // before positions are read.
    for (int i = 0; i < 100; ++i)
        desktop->interface()->update_panels(0.02f);
    ASSERT_EQ(desktop->interface()->task_list_element_alpha(0), 255);

    const TutorContent on_list = task_list->take_content();
    ASSERT_EQ(on_list.size(), 1u);
    const gui::RegionWithoutDark& list_region = on_list.front()->region();
    // The region is the panel's whole area from the skin, 200 x 300 at (100, 50), and not just the
    // two cells that are filled.
    EXPECT_EQ(list_region.position.x, 100);
    EXPECT_EQ(list_region.position.y, 50);
    ASSERT_NE(list_region.mask, nullptr);
    EXPECT_EQ(list_region.mask->GetWidth(), 200);
    EXPECT_EQ(list_region.mask->GetHeight(), 300);
    on_list.front()->close();
    EXPECT_FALSE(player()->tutor_lesson_done(korvo::game::level::lesson_tasks_list_by_title)) << "it reminds later";

    // The compound element's cell: shown, the lesson points at it and is taught by its close.
    const auto cell = panel.find_element(1);
    ASSERT_NE(cell, nullptr) << log.text();
    send(logic::GameAction(logic::game_action_task_element_shown, std::make_shared<logic::GameActionData_Value<int>>(1)));
    TutorLesson* compound = lesson_of(korvo::game::level::lesson_task_element_compound_complete);
    const TutorContent on_cell = compound->take_content();
    ASSERT_EQ(on_cell.size(), 1u);
    const gui::RegionWithoutDark& cell_region = on_cell.front()->region();
    // The cell's place is read from the panel itself, so the test does not depend on how the grid
    // lays out its rows.
    EXPECT_EQ(cell_region.position.x, int(cell->position().x));
    EXPECT_EQ(cell_region.position.y, int(cell->position().y));
    ASSERT_NE(cell_region.mask, nullptr);
    EXPECT_EQ(cell_region.mask->GetWidth(), panel.element_size(*cell).x);
    EXPECT_EQ(cell_region.mask->GetHeight(), panel.element_size(*cell).y);
    on_cell.front()->close();
    EXPECT_TRUE(player()->tutor_lesson_done(korvo::game::level::lesson_task_element_compound_complete));
}

TEST_F(HudLessons, ThePlaceObjectsOverlayIsShownUntilSeenOnceAndAPlacedObjectEndsTheLesson)
{
    start_game(texts, hint_box_skin, panel_skin);
    make_desktop();
    LogCapture log;
    // An element without items: the overlay has only its cell's tooltip.
    show_list({std::make_shared<logic::TaskElementPlaceObjects>(), std::make_shared<logic::TaskElementPlaceObjects>()});
    // Sixty steps of 0.02 make 1.2 seconds, enough for the cells to appear. Until then there would
    // be no cell for the overlay to point at.
    for (int i = 0; i < 60; ++i)
        desktop->interface()->update_panels(0.02f);
    auto* lesson = dynamic_cast<korvo::game::level::TutorLesson_TaskElementPlaceObjects*>(
        lesson_of(korvo::game::level::lesson_task_element_place_objects));
    ASSERT_NE(lesson, nullptr);
    const auto shown = [&](int index) {
        send(logic::GameAction(logic::game_action_task_element_shown,
                               std::make_shared<logic::GameActionData_Value<int>>(index)));
    };
    shown(0);
    EXPECT_EQ(lesson->element_index(), 0);
    const TutorContent overlay = lesson->take_content();
    ASSERT_EQ(overlay.size(), 1u) << log.text();
    // With close_all one OK ends the whole overlay, which matters when the element has items and
    // the overlay carries more than one tooltip.
    EXPECT_EQ(overlay.front()->ok_mode(), gui::TutorTooltip::close_all);
    // The element without items is reported in the log, yet the tooltip for its cell is still
    // made.
    EXPECT_NE(log.text().find("task_element_data && !task_element_data->items.empty()"), std::string::npos);
    overlay.front()->close();
    EXPECT_TRUE(lesson->seen());
    EXPECT_FALSE(player()->tutor_lesson_done(korvo::game::level::lesson_task_element_place_objects))
        << "seen, but taught only by a placed object";

    shown(1);
    // The index stays at 0 although element 1 was announced, so a closed overlay does not open
    // again for each new element of this kind.
    EXPECT_EQ(lesson->element_index(), 0) << "once seen, a new element no longer arms the overlay";
    EXPECT_TRUE(lesson->take_content().empty());
    // The placed object teaches the lesson even though its content is now empty: being seen and
    // being taught are two separate states.
    send(logic::GameAction(logic::game_action_obj_placed));
    EXPECT_TRUE(player()->tutor_lesson_done(korvo::game::level::lesson_task_element_place_objects));
}

TEST_F(HudLessons, AHudLessonWithoutItsTextIsLoggedAndNothingWaitsForIt)
{
    start_game("", hint_box_skin);
    LogCapture log;
    make_desktop();
    // The hint picture's lesson becomes due at 30 seconds, so the tutor asks it in the next frame
    // and comes upon the missing text.
    play_until(30.0f);
    frame();
    frame();
    EXPECT_EQ(overlay(), nullptr) << "no empty overlay waits for a click";
    EXPECT_FALSE(desktop->game_paused());
    EXPECT_FALSE(player()->tutor_lesson_done(korvo::game::level::lesson_task_element_hint_image));
    EXPECT_NE(log.text().find("menu/tutor/TutorLesson_TaskElementHintImage"), std::string::npos);
    // The lesson is dropped for this level only. The player's record stays untouched, so a level
    // that has the text can still teach it.
    EXPECT_FALSE(lesson_of(korvo::game::level::lesson_task_element_hint_image)->to_teach())
        << "out of this level's rotation";
}

TEST_F(HudLessons, TheScoreLessonWithoutItsTimeIsDueAtOnceAndSaysSoOnce)
{
    // The default common skin is an empty menu, so the score lesson finds no time_to_teach and has
    // to do without it.
    start_game(texts);
    LogCapture log;
    make_desktop();
    const std::string text = log.text();
    const std::string said = "TutorLesson_Score/@time_to_teach";
    ASSERT_NE(text.find(said), std::string::npos);
    // The search starts one character after the first find, so any second mention would be found.
    EXPECT_EQ(text.find(said, text.find(said) + 1), std::string::npos) << "once, when the lesson is made";
    frame();
    EXPECT_EQ(log.text().find(said, text.find(said) + 1), std::string::npos) << "not again when it is asked";
}

// ---- what the player was taught, kept ------------------------------------------------------

struct KeptLessons;

// What happens to the level or the player after a lesson was taught.
struct AfterTeaching {
    const char* name;
    int lesson;
    // A plain function pointer, so the table can name free functions. The forward declaration
    // above is there for this signature.
    void (*then)(KeptLessons&);
};

// The player's lessons across what gives the level or the player back: a resumed level, a
// restart, a lost level, a new login and a program started again.
struct KeptLessons : HudLessons, ::testing::WithParamInterface<AfterTeaching> {
    // The profiles read back by start_program_again. The session made there refers to this list,
    // so the list must outlive it.
    std::unique_ptr<core::ProfilesList> reread;
    // The reread list belongs to this class and would be destroyed before the base class's session
    // that uses it. So the desktop goes first, then the session, and the list last.
    ~KeptLessons() override
    {
        desktop.reset();
        session.reset();
    }
    // The profiles as a program started again reads them from disk.
    core::CampaignPlayerPtr player_on_disk(const std::string& name) const
    {
        core::ProfilesList on_disk;
        EXPECT_TRUE(on_disk.load(profiles.path()));
        const core::ProfilePtr profile = on_disk.find(name);
        return profile ? profile->property<core::CampaignPlayer>() : nullptr;
    }
    // The program closed and started again: a new session on the profiles read from disk,
    // this player logged in, the level opened again (resumed when it was left in play).
    void start_program_again(const std::string& name)
    {
        // The desktop uses the session and the session uses the profiles, so they are taken down
        // in that order before the list is replaced.
        desktop.reset();
        session.reset();
        reread = std::make_unique<core::ProfilesList>();
        ASSERT_TRUE(reread->load(profiles.path()));
        session = std::make_unique<core::SingleSession>(*reread, (dir / "level_saves").string() + "/");
        session->packet_sender().send(logic::GameAction(core::packet_skins_ready));
        core::ProfilePtr profile = reread->find(name);
        // An unknown name gets a new profile, which is how a second player with nothing taught
        // comes into being.
        if (!profile) {
            profile = std::make_shared<core::Profile>(name);
            reread->add(profile);
        }
        session->set_current_profile(profile);
        // Made after the profile is set, because the tutor's lessons read the current player's
        // record when they are built.
        make_desktop();
    }
    // Taught at its own moment: the wrong-clicks lesson as it shows, the task list's by the
    // first object taken.
    void teach(int id)
    {
        // The wrong-clicks lesson is taken through a real overlay, so its show is counted. The
        // task list's is taught by the take alone and its count stays 0.
        if (id == korvo::game::level::lesson_bad_clicks) {
            desktop->game().bad_clicks.error = 3.0f;
            frame();
            ASSERT_NE(overlay(), nullptr);
            close_overlay(desktop->tutor());
        } else {
            send_take();
        }
        ASSERT_TRUE(player()->tutor_lesson_done(std::size_t(id)));
    }
};

TEST_P(KeptLessons, ATaughtLessonIsWrittenAtOnceAndNeverShownAgain)
{
    const AfterTeaching& c = GetParam();
    start_game(std::string(texts) + "<bad_clicks>Not so fast</bad_clicks>", hint_box_skin);
    make_desktop();
    // The task list lesson answers a take only in its own play mode, so the level must be played
    // by title before teaching.
    set_titles_list();
    teach(c.lesson);
    // The test has not saved anything itself. Finding the lesson in the file shows that teaching
    // writes the profile at once, so closing the program right after loses nothing.
    const core::CampaignPlayerPtr written = player_on_disk("Anna");
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(written->tutor_lesson_done(std::size_t(c.lesson))) << "in the profiles file the moment it is taught";

    c.then(*this);
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(player()->tutor_lesson_done(std::size_t(c.lesson)));
    EXPECT_EQ(player()->tutor_lesson_count(std::size_t(c.lesson)),
              c.lesson == korvo::game::level::lesson_bad_clicks ? 1 : 0)
        << "its shows count is kept with it";
    // Looked up only now, because the step just taken may have replaced the desktop and its
    // lessons.
    TutorLesson* lesson = lesson_of(c.lesson);
    ASSERT_NE(lesson, nullptr);
    EXPECT_FALSE(lesson->to_teach());
    // The list, the error of 3.0 and the 100 seconds make either lesson due again. Empty content
    // can then only come from the lesson having been taught.
    set_titles_list();
    desktop->game().bad_clicks.error = 3.0f;
    play_until(desktop->game().play_time() + 100.0f);
    EXPECT_TRUE(lesson->take_content().empty());
}

void resume_level(KeptLessons& t)
{
    // Saves the level in play first, so the desktop made next resumes it and brings back the
    // player's data from that save, which must not undo the lesson.
    ASSERT_TRUE(t.desktop->saves().save_level_state());
    t.make_desktop();
}
void restart_level(KeptLessons& t) { t.desktop->restart_level(); }
void restart_level_twice(KeptLessons& t)
{
    // The second restart begins from what the first one left behind, which would show a record
    // that survives just one return to the level's start.
    t.desktop->restart_level();
    t.desktop->restart_level();
}
// A lost level gives the player's data of the level's start back.
void lose_level(KeptLessons& t) { ASSERT_TRUE(t.desktop->saves().load_state_for_level_restart()); }
// Closed without anything else written, and the level resumed.
void start_program_again(KeptLessons& t)
{
    // Saves the level's state and nothing else. The profile is left as the teaching wrote it, and
    // the new session has to rely on that file.
    ASSERT_TRUE(t.desktop->saves().save_level_state());
    t.start_program_again("Anna");
}
void log_in_another_and_back(KeptLessons& t)
{
    const int id = t.GetParam().lesson;
    // Another player opens the level in between. His lessons must all be still to teach, and his
    // login must not disturb what is kept for the first one.
    t.start_program_again("Boris");
    EXPECT_TRUE(t.lesson_of(id)->to_teach()) << "Boris was taught nothing";
    t.start_program_again("Anna");
}

// Each row pairs a lesson with one way of getting the level or the player back. One lesson is
// taught by being shown and the other by a deed, so both routes into the record are covered.
const AfterTeaching after_teaching[] = {
    {"BadClicksResumed", korvo::game::level::lesson_bad_clicks, resume_level},
    {"BadClicksRestarted", korvo::game::level::lesson_bad_clicks, restart_level},
    {"BadClicksRestartedTwice", korvo::game::level::lesson_bad_clicks, restart_level_twice},
    {"BadClicksLevelLost", korvo::game::level::lesson_bad_clicks, lose_level},
    {"BadClicksProgramStartedAgain", korvo::game::level::lesson_bad_clicks, start_program_again},
    {"BadClicksRelogged", korvo::game::level::lesson_bad_clicks, log_in_another_and_back},
    {"TasksListResumed", korvo::game::level::lesson_tasks_list_by_title, resume_level},
    {"TasksListRestarted", korvo::game::level::lesson_tasks_list_by_title, restart_level},
    {"TasksListLevelLost", korvo::game::level::lesson_tasks_list_by_title, lose_level},
    {"TasksListProgramStartedAgain", korvo::game::level::lesson_tasks_list_by_title, start_program_again},
    {"TasksListRelogged", korvo::game::level::lesson_tasks_list_by_title, log_in_another_and_back},
};

// The row's name becomes part of the test's name, so names must differ from each other and hold
// only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Tutor, KeptLessons, ::testing::ValuesIn(after_teaching),
                         [](const ::testing::TestParamInfo<AfterTeaching>& info) { return std::string(info.param.name); });

} // namespace
