// A crash report the last run kept, offered in the game's windows over the logo: what the
// player chooses there decides what is posted (through a fake post, no network), and the
// kept report goes whatever the choice.
#include "game_app_fixture.h"

#include "engine/crash_upload.h"
#include "engine/gui/edit_box.h"
#include "engine/gui/logo_screen.h"
#include "engine/gui/text_button.h"
#include "k/io/file.h"
#include "game/shell/crash_report_screens.h"
#include "game/shell/game_screen_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using korvo::engine::CrashReport;
using korvo::engine::WebPostResult;
using korvo::game::shell::CrashReportHooks;
using korvo::game::shell::ScreenWithTextAndButtons;
using korvo::test::GameFixture;

// Installs hooks for its own lifetime and puts back the ones it replaced, which the setter
// returns. Guards may nest as long as they end in reverse order, as scoped objects do.
struct HooksGuard {
    explicit HooksGuard(CrashReportHooks hooks) : old(korvo::game::shell::set_crash_report_hooks(std::move(hooks))) {}
    ~HooksGuard() { korvo::game::shell::set_crash_report_hooks(std::move(old)); }
    CrashReportHooks old;
};

// Answers the posts from a script; a post past the script waits until it is aborted.
struct FakePost {
    // One answer per post, taken in order. When the script is empty, the first post already waits
    // for an abort.
    std::vector<WebPostResult> answers;
    std::mutex mutex;
    std::vector<std::string> user_texts;
    bool aborted = false;

    WebPostResult operator()(const CrashReport& report, const std::atomic<bool>& abort)
    {
        // The number of texts recorded so far is this post's place in the script. The text is
        // stored before any answer is given, so a post that is still waiting counts in posts()
        // too.
        std::size_t index = 0;
        {
            std::lock_guard lock(mutex);
            index = user_texts.size();
            user_texts.push_back(report.user_text);
        }
        if (index < answers.size())
            return answers[index];
        // The limit of ten seconds of real time keeps a post that nobody aborts from hanging the
        // test run.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!abort && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(mutex);
        // Copies the flag instead of setting true, so a wait that merely ran out of time is not
        // recorded as an abort, although the result returned is the same.
        aborted = abort;
        return {false, 0, "aborted"};
    }
    // Clearing the texts also sets the script back to its first answer, since their count is the
    // index.
    void reset(std::vector<WebPostResult> script)
    {
        std::lock_guard lock(mutex);
        answers = std::move(script);
        user_texts.clear();
        aborted = false;
    }
    std::size_t posts()
    {
        std::lock_guard lock(mutex);
        return user_texts.size();
    }
};

// Holds an element for each crash window. The lines="3" of the first one sets how much of the
// report its body shows, which the test of the first window relies on.
const char* const crash_skin = R"(<menu><confirm-close-game type="question"/>
<crash-report type="question" lines="3"/><crash-details type="question"/>
<crash-submit type="question"/><crash-failed type="question"/></menu>)";

struct CrashScreensFixture : GameFixture {
    // Declared before the hooks, whose lambda copies this pointer when it is initialised. The copy
    // also keeps the fake alive for as long as the hook exists.
    std::shared_ptr<FakePost> fake = std::make_shared<FakePost>();
    HooksGuard hooks{CrashReportHooks{[fake = fake](const CrashReport& report, const std::atomic<bool>& abort) {
                                          return (*fake)(report, abort);
                                      },
                                      [] { return true; }}};

    // The base constructor has already written a skin of this name without the crash windows; this
    // write replaces it.
    CrashScreensFixture() { write("data/skin_en.xml", crash_skin); }

    // Writes the configuration with the given crash host and leaves a pending report in the save
    // folder. Call it before start(), which reads both. The assertion at the end leaves only this
    // helper, so the calling test runs on after a failure.
    void keep_report(const char* host)
    {
        write("config/config.cfg.xml",
              std::string(R"(<root><data path="data/"/><web crash_host=")") + host + R"("/></root>)");
        std::filesystem::create_directories(save_root());
        CrashReport report;
        report.product = "Hidden";
        report.error_title = "Exception SIGSEGV at 0x0000000000000010";
        report.error_text = "Exception SIGSEGV at 0x0000000000000010 (signal 11)\nframe one\nframe two\nframe three\n";
        ASSERT_TRUE(korvo::engine::write_pending_crash_report(save_root().string(), report));
    }

    // Steps (while a post runs) until the crash window of that title is on top; null
    // when it does not come.
    static ScreenWithTextAndButtons* wait_for(korvo::test::TestGame& app, const std::wstring& title)
    {
        // At most 2000 steps of 16 ms game time, each with a real sleep that gives a running post
        // time to finish. A window counts only when no screen change is pending, so a button is
        // not pressed halfway through a change. The pointer returned is not owning: use it only
        // while the window is on the stack.
        for (int i = 0; i < 2000; ++i) {
            app.step();
            auto* top = dynamic_cast<ScreenWithTextAndButtons*>(app.game_screen_system()->top().get());
            if (top && top->title_text() == title && app.game_screen_system()->changes_empty())
                return top;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    // Steps until the logo is on top again and stays there: the crash windows have gone
    // (or never came).
    static bool logo_on_top(korvo::test::TestGame& app)
    {
        // Five sightings in a row are needed, and any other top screen or pending change starts
        // the count again. A single sighting could be just the gap between two crash windows.
        int seen = 0;
        for (int i = 0; i < 2000 && seen < 5; ++i) {
            app.step();
            const bool logo = dynamic_cast<korvo::engine::LogoFaderScreen*>(app.game_screen_system()->top().get()) &&
                              app.game_screen_system()->changes_empty();
            seen = logo ? seen + 1 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen >= 5;
    }

    static std::vector<std::wstring> captions(const ScreenWithTextAndButtons& window)
    {
        std::vector<std::wstring> out;
        for (std::size_t i = 0; i < window.button_count(); ++i)
            out.push_back(window.button(i)->caption());
        return out;
    }

    // Finds the button by its caption, so a case does not depend on the button order; false means
    // that the window has no such button.
    static bool press(ScreenWithTextAndButtons& window, const std::wstring& caption)
    {
        for (std::size_t i = 0; i < window.button_count(); ++i)
            if (window.button(i)->caption() == caption) {
                // The click may close the window, so nothing in it is touched afterwards.
                window.on_button_click(i);
                return true;
            }
        return false;
    }
};

// Each choice through the windows, with the windows it passes and the posts it makes.
TEST_F(CrashScreensFixture, the_players_choices_lead_through_the_windows_to_what_is_posted)
{
    const WebPostResult taken{true, 200, ""};
    // The server was reached here but answered 404; the cases below expect the same "Connection
    // Failed" window as for a failed connection.
    const WebPostResult refused{true, 404, ""};
    const WebPostResult unreachable{false, 0, "connect failed"};
    struct Step {
        const wchar_t* window;
        const wchar_t* press;
    };
    struct Case {
        const char* name;
        std::vector<WebPostResult> answers;
        std::vector<Step> steps;
        std::size_t posts;
        bool aborted_post;
    };
    // The posts column counts attempts, not successes: the retried case uses answer 0 and then
    // answer 1, which makes 2, and the aborted submission has no answer to take yet counts as 1.
    const Case cases[] = {
        {"close now", {}, {{L"Fatal Error!", L"Close Now"}}, 0, false},
        {"send and continue", {taken}, {{L"Fatal Error!", L"Send Report"}, {L"Error Details", L"Continue"}}, 1, false},
        {"abort at the details", {}, {{L"Fatal Error!", L"Send Report"}, {L"Error Details", L"Abort"}}, 0, false},
        {"abort while submitting",
         {},
         {{L"Fatal Error!", L"Send Report"}, {L"Error Details", L"Continue"}, {L"Submitting Report", L"Abort"}},
         1,
         true},
        {"failed, retried and taken",
         {unreachable, taken},
         {{L"Fatal Error!", L"Send Report"}, {L"Error Details", L"Continue"}, {L"Connection Failed", L"Retry"}},
         2,
         false},
        {"refused and cancelled",
         {refused},
         {{L"Fatal Error!", L"Send Report"}, {L"Error Details", L"Continue"}, {L"Connection Failed", L"Cancel"}},
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_globals();
        // The save folder lies under "home", so this drops whatever the previous case left. It has
        // to come before keep_report, which writes there.
        std::filesystem::remove_all(dir / "home");
        fake->reset(c.answers);
        keep_report("crash.example.com");
        auto app = start();
        for (const Step& step : c.steps) {
            ScreenWithTextAndButtons* window = wait_for(*app, step.window);
            ASSERT_NE(nullptr, window) << korvo::narrow(step.window);
            ASSERT_TRUE(press(*window, step.press)) << korvo::narrow(step.press);
        }
        // The windows have gone and the logo runs on.
        EXPECT_TRUE(logo_on_top(*app));
        EXPECT_EQ(c.posts, fake->posts());
        EXPECT_EQ(c.aborted_post, fake->aborted);
        EXPECT_FALSE(korvo::engine::has_pending_crash_report(save_root().string()));
        // The first game must be gone before the globals are cleared and a second one starts. No
        // new report is kept in between, so a crash window showing up now would keep the logo from
        // the top and fail the check.
        app.reset();
        reset_globals();
        // Offered once only.
        app = start();
        EXPECT_TRUE(logo_on_top(*app));
    }
}

// The first window shows the report's start and offers sending only with a crash service.
TEST_F(CrashScreensFixture, the_first_window_shows_the_report_and_offers_sending_only_with_a_host)
{
    // An empty host and one that is not a valid host name both leave only "Close Now".
    const struct {
        const char* host;
        std::vector<std::wstring> buttons;
    } cases[] = {
        {"crash.example.com", {L"Send Report", L"Close Now"}},
        {"", {L"Close Now"}},
        {"not a host/", {L"Close Now"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        reset_globals();
        std::filesystem::remove_all(dir / "home");
        keep_report(c.host);
        auto app = start();
        ScreenWithTextAndButtons* window = wait_for(*app, L"Fatal Error!");
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(c.buttons, captions(*window));
        // The logo under the window waits for it.
        const auto& stack = app->game_screen_system()->stack();
        // Checked before the index below: with fewer than two screens, size() - 2 would wrap
        // around.
        ASSERT_GE(stack.size(), 2u);
        auto* logo = dynamic_cast<korvo::engine::LogoFaderScreen*>(stack[stack.size() - 2].get());
        ASSERT_NE(nullptr, logo);
        // 50 steps are 800 ms of game time, during which the covered logo must not leave its first
        // phase.
        app->steps(50);
        EXPECT_EQ(korvo::engine::LogoFaderScreen::not_started, logo->phase());
        // The skin's three lines: the report is cut after two.
        EXPECT_EQ(L"Exception SIGSEGV at 0x0000000000000010 (signal 11)\nframe one\n...", window->body_text());
        // Escape has to act as "Close Now" does: nothing is posted and the kept report is removed.
        window->on_escape();
        EXPECT_TRUE(logo_on_top(*app));
        EXPECT_EQ(0u, fake->posts());
        EXPECT_FALSE(korvo::engine::has_pending_crash_report(save_root().string()));
    }
}

// What the player types is posted as the report's user text, as UTF-8 and cut to the
// longest text the form takes; Enter in the box goes on as "Continue" does.
TEST_F(CrashScreensFixture, the_typed_text_is_posted_cut_to_its_longest)
{
    // The accented letter is one wide character but the two bytes c3 a9 when posted. The last text
    // is 100 characters over the limit and must lose exactly those.
    const struct {
        const char* name;
        std::wstring typed;
        std::string posted;
        bool by_enter;
    } cases[] = {
        {"nothing", L"", "", false},
        {"accents, then Enter", L"it froze on the caf\u00e9 level", "it froze on the caf\xc3\xa9 level", true},
        {"too long", std::wstring(korvo::engine::max_user_text + 100, L'x'), std::string(korvo::engine::max_user_text, 'x'),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_globals();
        std::filesystem::remove_all(dir / "home");
        fake->reset({WebPostResult{true, 200, ""}});
        keep_report("crash.example.com");
        auto app = start();
        ScreenWithTextAndButtons* window = wait_for(*app, L"Fatal Error!");
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(press(*window, L"Send Report"));
        // A window that never came and one of another type both give null here, so the next
        // assertion covers the two.
        auto* details = dynamic_cast<korvo::game::shell::CrashDetailsScreen*>(wait_for(*app, L"Error Details"));
        ASSERT_NE(nullptr, details);
        ASSERT_NE(nullptr, details->text_box());
        details->text_box()->set_text(c.typed);
        if (c.by_enter)
            details->text_box()->notify_enter();
        else
            ASSERT_TRUE(press(*details, L"Continue"));
        EXPECT_TRUE(logo_on_top(*app));
        // Stops the test when there was no post, because the next line reads the first text.
        ASSERT_EQ(1u, fake->posts());
        EXPECT_EQ(c.posted, fake->user_texts[0]);
    }
}

// Nobody answers a headless run's windows: the report is answered by the plain box at
// once (which never sends), and the logo comes as it always does.
TEST_F(CrashScreensFixture, a_headless_run_is_not_offered_the_windows_and_never_sends)
{
    // Replaces the fixture's hooks until the end of this test. The second hook now answers false,
    // which is what makes the run count as headless.
    HooksGuard headless{CrashReportHooks{[fake = fake](const CrashReport& report, const std::atomic<bool>& abort) {
                                             return (*fake)(report, abort);
                                         },
                                         [] { return false; }}};
    keep_report("crash.example.com");
    auto app = start();
    // Checked before any step is taken: the report must be dealt with during start-up itself.
    EXPECT_FALSE(korvo::engine::has_pending_crash_report(save_root().string()));
    EXPECT_TRUE(logo_on_top(*app));
    EXPECT_EQ(0u, fake->posts());
}

// A text that needs more than the given lines keeps lines - 1 of them and ends in "...": four
// lines in 3 leave two and the mark, and two lines in 1 leave the mark alone. Exactly three lines
// fit unmarked, and a newline at the end does not add a line.
TEST(CrashTextToFit, TheReportIsCutToTheLinesThatFitWithAMarkThatThereIsMore)
{
    const struct {
        const char* text;
        int lines;
        const wchar_t* shown;
    } cases[] = {
        {"", 3, L""},
        {"one\ntwo\n", 3, L"one\ntwo\n"},
        {"one\ntwo\nthree", 3, L"one\ntwo\nthree"},
        {"one\ntwo\nthree\nfour", 3, L"one\ntwo\n..."},
        {"one\ntwo", 1, L"..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, korvo::game::shell::crash_text_to_fit(c.text, c.lines)) << c.text;
}

} // namespace
