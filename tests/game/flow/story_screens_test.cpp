// The story screens in a headless game: the dialog screen pages through a dialog with its
// talkers, texts and buttons and ends the way the player ended it (skipped or not), and the
// scenario screen shows its step, runs its actions and reports through one of its notifies.
#include "game/shell/game_app_fixture.h"

#include "base/log_capture.h"
#include "engine/gui/button.h"
#include "engine/gui/image_spot.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "game/core/campaign/session.h"
#include "game/core/quests/quests.h"
#include "game/flow/story/dialog_screen.h"
#include "game/flow/story/scenario_action_screen.h"
#include "game/gui/story_dialogs.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace gui = korvo::game::gui;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace quests = korvo::game::core::quests;
using korvo::test::GameFixture;

// "visit": the aunt twice, then her niece, who has no picture; "hello": one phrase;
// "step": a scenario step that finishes the quest.
const char* const dialogs_file = R"(<quests><q><sub_quests>
  <visit><dialog>
    <phrase talker="aunt" text="Hello"/><phrase talker="aunt" text="Sit down"/><phrase talker="niece" text="Bye"/>
  </dialog></visit>
  <hello><dialog><phrase talker="aunt" text="Hi"/></dialog></hello>
  <greet><dialog><phrase talker="guest" text="It is %name%, just %name%."/></dialog></greet>
  <toast><dialog><phrase talker="aunt" text="Cheers"/></dialog></toast>
  <step><dialog><phrase text="The hall"/></dialog><actions><set_quest_status status="done"/></actions></step>
</sub_quests></q></quests>)";

// The gaps matter as much as the entries. "visit" has texts for two of its three phrases, and
// "hello" and "greet" have none, so those phrases fall back to the dialog file's words. The niece
// has no name here, so hers is shown empty. The phrase keys count from 1.
const char* const language_file = R"(<menu><window_name>Hidden</window_name><buttons><ok>OK</ok></buttons>
  <dialogs><talkers><aunt>Aunt Mary</aunt><guest>%name%</guest></talkers><quests><q><sub_quests>
    <visit><dialog><phrase_1 text="Good day"/><phrase_2 text="Do sit down"/></dialog></visit>
    <step><dialog><phrase_1 text="The hall is dark"/></dialog></step>
    <toast><dialog><phrase_1 text="To %name%!"/></dialog></toast>
  </sub_quests></q></quests></dialogs></menu>)";

// The positions, sizes and colours of the quest dialog's text and talker name are checked number
// by number in the single step test, and its page_changing_time sets how long the paging tests
// have to step.
const char* const skin_file = R"(<menu><confirm-close-game type="question"/>
  <quest_dialog page_changing_time="0.2">
    <next position="900,700" dimensions="60,40"/><prev position="40,700" dimensions="60,40"/>
    <skip_dialog position="460,20" dimensions="100,30"/><ok position="460,700" dimensions="100,40"/>
    <talker position="40,300"/><talker_name position="40,560" dimensions="300,30" color="200,180,120"/>
    <text position="300,560" dimensions="660,120" color="20,20,20"/>
  </quest_dialog>
  <scenario-action><text position="100,650" dimensions="820,80"/><next position="920,680" dimensions="60,40"/></scenario-action>
</menu>)";

// Steps of the test clock (16 ms each) that pass well within and well beyond half a second.
constexpr int within_skip_window = 5;
// At 16 ms a step, 5 steps are 80 ms and 60 steps are 960 ms, on either side of the 500 ms limit.
constexpr int past_skip_window = 60;
// A page turn's fade (0.2 seconds in the skin below) and a moment after it.
constexpr int page_turn_and_a_moment = 20;

// The order of the members counts: they are destroyed from the last to the first, so the app goes
// before the dialog maker's registration and the scope of the loaded dialogs that its screens rely
// on.
struct StoryFixture : GameFixture {
    gui::LoadedDialogsScope dialogs;
    shell::ScreenMakerRegistration dialog_maker{shell::screen_data_dialog, flow::dialog_screen_maker()};
    std::unique_ptr<korvo::test::TestGame> app;
    std::vector<bool> reports; // each end's skipped flag

    // The files are all written before start(), so the app finds its skin, language and font when
    // it comes up. The dialogs are read later, at the first lookup, which lets a test still add a
    // file of its own.
    StoryFixture()
    {
        write("data/logic/levels/dialogs.xml", dialogs_file);
        write("data/en.xml", language_file);
        write("data/skin_en.xml", skin_file);
        write("data/Gui/talkers/aunt.tga", korvo::test::solid_tga(40, 80, 0xFF804020u));
        write("data/Gui/scenario/hall.tga", korvo::test::solid_tga(64, 32, 0xFF202020u));
        // The dialogs' font: every letter one white square.
        write("data/fonts/sheet.tga", korvo::test::solid_tga(16, 16, 0xFFFFFFFFu));
        write("data/fonts/quests.txt", "SetDefaultPointSize 12\nCreateLayer Main\nLayerSetImage Main \"sheet.tga\"\n"
                                       "LayerSetAscent Main 12\nLayerSetCharWidths Main [\"a\" \" \"] [10 10]\n");
        write("data/resources.xml", R"(<ResourceManifest><Resources id="Init">
            <Font id="root/quests/font" path="data/fonts/quests.txt"/></Resources></ResourceManifest>)");
        app = start();
        app->step();
        app->step();
    }
    void steps(int n) { app->steps(n); }
    shell::ScreenSystem& screens() { return *app->game_screen_system(); }
    // The whole stack is searched, so a screen covered by another still counts. Only addresses are
    // compared, so the caller must keep its own pointer to the screen, or a new screen could turn
    // up at the same address.
    bool on_stack(const korvo::screens::Screen* screen)
    {
        for (const auto& s : screens().stack())
            if (s.get() == screen)
                return true;
        return false;
    }
    // The dialog's screen from the factory, pushed and given two steps to make its page.
    std::shared_ptr<flow::DialogScreen> open(const std::string& id)
    {
        // The notify is set before the screen is made and pushed, so that even a dialog that ends
        // by itself straight away, like the unknown "nobody", leaves its entry in reports.
        auto data = std::make_shared<shell::DialogScreenData>(&screens(), flow::quest_dialog_skin_path(), id, 1);
        data->set_complete_notify([this](bool skipped) { reports.push_back(skipped); });
        auto screen =
            std::dynamic_pointer_cast<flow::DialogScreen>(shell::screens_background_creator().create_screen(data));
        // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is
        // recorded here and a null pointer goes back. Callers have to check it before they use the
        // screen.
        EXPECT_TRUE(screen);
        if (!screen)
            return nullptr;
        shell::push_modal_screen(screen);
        steps(2);
        return screen;
    }
    // Steps until the page shows the element it was turning to.
    static void settle(StoryFixture& f, flow::DialogScreen& screen)
    {
        // The limit of 100 steps, or 1.6 seconds, is far more than the 0.2 second fades need. When
        // it runs out nothing is reported here, and the caller's next check on the page has to
        // show it.
        for (int i = 0; i < 100 && screen.page()->page_state() != flow::DialogScreen::DialogPage::page_showing; ++i)
            f.app->step();
    }
};

// What one page must show once it has been turned to. The buttons for next and previous stay
// visible on every page of a longer dialog and are only disabled at its ends, hence enabled flags
// for them and a visible flag for OK.
struct PageLook {
    std::size_t index;
    const wchar_t* text;
    const wchar_t* name;
    bool picture;
    bool next_enabled, prev_enabled, ok_visible;
};

// The story speaks to the one who plays: the player's name stands wherever a phrase or
// a talker's name says %name%; without a player the text stays as written. Both texts are
// bound to their language keys, whose stored texts keep the placeholder (a phrase without
// a language text hands the dialog file's words to its key), and while the developer
// edits a text it shows as stored.
TEST_F(StoryFixture, APhraseAndATalkerNameCarryThePlayersName)
{
    // text and name are what the player sees, while stored is what the language key holds, with
    // the placeholder still in it.
    struct Case {
        const char* dialog;
        const char* player; // none: nobody logged in
        const wchar_t* text;
        const wchar_t* name;
        const wchar_t* stored;
        const char* name_key;
    };
    // The case without a player must come first: the profile set for a later case stays current
    // for the rest of the loop. "greet" takes its phrase from the dialog file and "toast" from the
    // language file, so both sources are covered. The letters outside ASCII also check that the
    // profile's narrow name reaches the wide text intact.
    const Case cases[] = {
        {"greet", nullptr, L"It is %name%, just %name%.", L"%name%", L"It is %name%, just %name%.",
         "menu/dialogs/talkers/guest"},
        {"greet", "Zoë Ünal", L"It is Zoë Ünal, just Zoë Ünal.", L"Zoë Ünal", L"It is %name%, just %name%.",
         "menu/dialogs/talkers/guest"},
        {"toast", "Zoë Ünal", L"To Zoë Ünal!", L"Aunt Mary", L"To %name%!", "menu/dialogs/talkers/aunt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " for " + (c.player ? c.player : "nobody"));
        korvo::game::core::Session& session = shell::session_controller()->session();
        // Runs once, in the second case; the third finds the profile already there and keeps it.
        if (c.player && !session.current_profile()) {
            auto profile = std::make_shared<korvo::game::core::Profile>(c.player);
            session.profiles().add(profile);
            session.set_current_profile(profile);
        }
        korvo::test::LogCapture log; // the guest has no picture
        auto screen = open(c.dialog);
        ASSERT_TRUE(screen && screen->page());
        flow::DialogScreen::DialogPage& page = *screen->page();
        EXPECT_EQ(page.phrase_text().text(), c.text);
        EXPECT_EQ(page.talker_name().text(), c.name);
        EXPECT_EQ(page.phrase_text_binding().text_path(), screen->current_text_key());
        EXPECT_EQ(page.talker_name_binding().text_path(), c.name_key);
        korvo::engine::Skin& skin = *korvo::engine::skin();
        // For "greet" the language file has no such key, so this finds the dialog file's words,
        // which opening the page has put there.
        EXPECT_EQ(skin.text(screen->current_text_key()), c.stored);

        // Selecting the binding swaps the shown text for the stored one with an underscore after
        // it: "To %name%!_" for "toast". Deselecting brings back "To Zoë Ünal!", so the player's
        // name never ends up in the stored text.
        page.phrase_text_binding().on_selected();
        EXPECT_EQ(page.phrase_text().text(), std::wstring(c.stored) + L"_") << "edited as stored";
        page.phrase_text_binding().on_deselected();
        EXPECT_EQ(page.phrase_text().text(), c.text);
        // The dialog has not ended by itself, so it is taken off the stack here, and the steps let
        // that happen before the next case opens its own.
        shell::pop_screen();
        steps(2);
    }
}

TEST_F(StoryFixture, PagesTurnWithTheirTextsTalkersAndButtons)
{
    // Capturing starts before the dialog opens and lasts over all the pages, because the message
    // about the niece's missing picture is only looked for after the loop.
    korvo::test::LogCapture log;
    auto screen = open("visit");
    ASSERT_TRUE(screen && screen->page());
    // One reference serves for the whole test: turning changes what this page object shows and
    // does not replace the object.
    flow::DialogScreen::DialogPage& page = *screen->page();
    const std::vector<PageLook> looks = {
        {0, L"Good day", L"Aunt Mary", true, true, false, false},
        {1, L"Do sit down", L"Aunt Mary", true, true, true, false},
        {2, L"Bye", L"", false, false, true, true}, // no language text: the file's own; no name, no picture
    };
    for (const PageLook& look : looks) {
        // The first page is already up after open(); the others are reached by turning from the
        // one before.
        if (look.index > 0) {
            // Without this wait the next would come within half a second and end the dialog as
            // skipped instead of turning the page.
            steps(past_skip_window);
            const bool same_talker = look.index == 1;
            screen->on_next();
            EXPECT_EQ(page.page_state(), flow::DialogScreen::DialogPage::page_leaving) << look.index;
            EXPECT_EQ(page.talker_changes(), !same_talker) << look.index;
            // The lowest value over the whole leaving phase is kept, since a single reading could
            // miss the fade. The loop stops when that phase ends, and by then the index, texts and
            // buttons are already the new page's, even if it is still fading in.
            float lowest_talker_alpha = 255;
            for (int i = 0; i < 100 && page.page_state() == flow::DialogScreen::DialogPage::page_leaving; ++i) {
                app->step();
                lowest_talker_alpha = std::min(lowest_talker_alpha, page.talker_alpha());
            }
            if (same_talker)
                EXPECT_EQ(lowest_talker_alpha, 255) << "the same talker stays while only the text fades";
            else
                EXPECT_LT(lowest_talker_alpha, 255) << "another talker fades the picture and the name too";
        }
        EXPECT_EQ(page.current_index(), look.index);
        EXPECT_EQ(page.phrase_text().text(), look.text) << look.index;
        EXPECT_EQ(page.talker_name().text(), look.name) << look.index;
        EXPECT_EQ(page.talker_image().image() != nullptr, look.picture) << look.index;
        EXPECT_TRUE(page.next().is_visible() && page.prev().is_visible() && page.skip().is_visible()) << look.index;
        // The first page has nothing before it and the last nothing after it, so one of the two
        // buttons is disabled there; on the middle page both work.
        EXPECT_EQ(page.next().is_enabled(), look.next_enabled) << look.index;
        EXPECT_EQ(page.prev().is_enabled(), look.prev_enabled) << look.index;
        EXPECT_EQ(page.ok().is_visible(), look.ok_visible) << look.index;
        EXPECT_EQ(page.talk_state(), flow::DialogScreen::DialogPage::talk_talking)
            << "a phrase without a voice still talks";
        // The index counts from 0 and the keys from 1: index 2 belongs to "/phrase_3/@text".
        EXPECT_EQ(screen->current_text_key(),
                  screen->dialog_key() + "/phrase_" + std::to_string(look.index + 1) + "/@text");
    }
    // A talker with neither a picture nor an animation is reported in the log, and the page is
    // shown all the same.
    EXPECT_NE(log.text().find("EXPECT: Нет ни картинки ни a3d для talker = niece"), std::string::npos);
    screen->on_prev();
    settle(*this, *screen);
    EXPECT_EQ(page.current_index(), 1u);
    EXPECT_TRUE(reports.empty()) << "paging ends nothing";
}

// With one phrase there is nowhere to turn and nothing to skip, so the buttons that "visit" shows
// disabled at its ends are hidden here altogether.
TEST_F(StoryFixture, ASingleStepDialogShowsOnlyOk)
{
    auto screen = open("hello");
    ASSERT_TRUE(screen && screen->page());
    const flow::DialogScreen::DialogPage& page = *screen->page();
    EXPECT_FALSE(page.next().is_visible());
    EXPECT_FALSE(page.prev().is_visible());
    EXPECT_FALSE(page.skip().is_visible());
    EXPECT_TRUE(page.ok().is_visible());
    EXPECT_EQ(page.ok().caption(), L"OK");
    EXPECT_EQ(page.phrase_text().text(), L"Hi");
    // The text and the name lie where the skin puts them, on the panel.
    const auto& text = page.phrase_text();
    // These are the numbers of the quest dialog's text and talker_name entries in skin_file.
    EXPECT_EQ(text.position().x, 300);
    EXPECT_EQ(text.position().y, 560);
    EXPECT_EQ(text.dimensions().x, 660);
    EXPECT_EQ(text.dimensions().y, 120);
    EXPECT_EQ(page.talker_name().position().x, 40);
    EXPECT_EQ(page.talker_name().dimensions().x, 300);
    EXPECT_TRUE(text.font()) << "the phrase has a font to be drawn with";
    // The skin gives three components, and the missing alpha comes out as a full 255.
    EXPECT_EQ(text.color(), fw::Color(20, 20, 20, 255));
    EXPECT_EQ(page.talker_name().color(), fw::Color(200, 180, 120, 255)) << "the name in its plate's colour";
    EXPECT_TRUE(page.talker_name().font());
}

// How a dialog ends: the steps waited before each of the player's moves, and what the
// screen reported.
struct Ending {
    const char* name;
    const char* dialog;
    std::vector<std::pair<int, const char*>> moves;
    std::optional<bool> skipped; // none: the dialog goes on
};

// An end counts as skipped when the page was up for less than half a second. open() takes two
// steps of its own, so a wait of 5 puts the first move about 7 steps, or 112 ms, after the push.
TEST_F(StoryFixture, TheDialogEndsAsThePlayerEndsIt)
{
    // The three skips on the last page differ only in the last wait. After 60 steps the page has
    // been read. After 20 steps, or 320 ms, the turn is over but the page is too fresh, so the end
    // is a skip. After 5 steps, or 80 ms, the turn is still running and the 960 ms spent on the
    // page before decide.
    const std::vector<Ending> endings = {
        {"a click on the only page", "hello", {{past_skip_window, "click"}}, false},
        {"a hasty click on the only page", "hello", {{within_skip_window, "click"}}, true},
        {"a hasty next", "visit", {{within_skip_window, "next"}}, true},
        {"a hasty click while next is there", "visit", {{within_skip_window, "click"}}, true},
        {"a click turns the page", "visit", {{past_skip_window, "click"}}, std::nullopt},
        {"skip on a middle page", "visit", {{past_skip_window, "next"}, {past_skip_window, "skip"}}, true},
        {"skip on the last page, read",
         "visit",
         {{past_skip_window, "next"}, {past_skip_window, "next"}, {past_skip_window, "skip"}},
         false},
        {"skip on the last page, hasty",
         "visit",
         {{past_skip_window, "next"}, {past_skip_window, "next"}, {page_turn_and_a_moment, "skip"}},
         true},
        {"skip while the last page fades in counts the page before",
         "visit",
         {{past_skip_window, "next"}, {past_skip_window, "next"}, {within_skip_window, "skip"}},
         false},
        {"a click on the last page presses OK",
         "visit",
         {{past_skip_window, "click"}, {past_skip_window, "click"}, {past_skip_window, "click"}},
         false},
        {"a dialog nobody wrote", "nobody", {{2, "none"}}, false},
    };
    for (const Ending& ending : endings) {
        // Each end is appended to the fixture's one list, so what the last case left must go
        // first.
        reports.clear();
        korvo::test::LogCapture log;
        auto screen = open(ending.dialog);
        ASSERT_TRUE(screen) << ending.name;
        for (const auto& [wait, move] : ending.moves) {
            steps(wait);
            // As a std::string the move is compared by its letters; two char pointers would be
            // compared by address. "none" matches no branch, so that case only waits.
            const std::string m = move;
            if (m == "click")
                screen->on_select();
            else if (m == "next")
                screen->on_next();
            else if (m == "skip")
                screen->on_skip();
        }
        // The close is applied in a later step and not inside the call, so the stack is looked at
        // only after these two.
        steps(2);
        if (ending.skipped) {
            // Comparing the whole list also checks the count: a dialog that reported its end twice
            // would fail here.
            EXPECT_EQ(reports, std::vector<bool>{*ending.skipped}) << ending.name;
            EXPECT_FALSE(on_stack(screen.get())) << ending.name << ": the screen closes itself";
        } else {
            EXPECT_TRUE(reports.empty()) << ending.name;
            EXPECT_TRUE(on_stack(screen.get())) << ending.name;
            // This dialog is still open by design, so the test removes it to give the next case an
            // empty start.
            shell::pop_screen();
            steps(2);
        }
        if (std::string(ending.dialog) == "nobody") {
            EXPECT_NE(log.text().find("EXPECT: Не найден диалог с name = nobody"), std::string::npos);
        }
    }
}

// The second next does not wait for the first to finish: it moves the target on from page 1 to
// page 2, and the page then shows "Bye" without a stop at "Do sit down". It also comes only two
// steps after the first and still does not count as a hasty end.
TEST_F(StoryFixture, ASecondNextWhileThePageFadesGoesOnePageFurther)
{
    auto screen = open("visit");
    ASSERT_TRUE(screen && screen->page());
    steps(past_skip_window);
    screen->on_next();
    steps(2);
    // The case only means something while the page is still leaving. Two steps are 32 ms of a 200
    // ms fade, and this stops the test if the fade was over sooner.
    ASSERT_EQ(screen->page()->page_state(), flow::DialogScreen::DialogPage::page_leaving);
    screen->on_next();
    settle(*this, *screen);
    EXPECT_EQ(screen->page()->current_index(), 2u);
    EXPECT_EQ(screen->page()->phrase_text().text(), L"Bye");
    EXPECT_TRUE(reports.empty());
}

// A scenario step's notifies and how long after its activation it was clicked.
struct ScenarioCase {
    // wait is in steps of 16 ms. reported is the notifies' words joined in the order they came,
    // and empty when neither was called.
    const char* name;
    bool skip_set, complete_set;
    int wait;
    const char* reported;
    bool checked; // the soft check on a lone notify
};

TEST_F(StoryFixture, AScenarioStepRunsItsActionsAndReportsHowItEnded)
{
    quests::SubQuest* step = gui::load_dialogs("step");
    ASSERT_NE(step, nullptr);
    // Half a second decides here too: 18 steps are 288 ms and skip, 40 steps are 640 ms and
    // complete. The last two cases leave one notify out: without a skip notify even a click after
    // 2 steps completes, and without a complete notify a late click has nothing to call.
    const std::vector<ScenarioCase> cases = {
        {"a hasty click", true, true, 18, "skip", false},
        {"a click after reading", true, true, 40, "complete", false},
        {"no skip notify: every click completes", false, true, 2, "complete", true},
        {"a lone skip notify: a late click reports nothing", true, false, 40, "", true},
    };
    quests::QuestsEvents events;
    for (const ScenarioCase& c : cases) {
        // All the cases share one step, and its action sets the quest to done. Without the reset
        // the status check below would pass from the second case on even if no action ran.
        step->owner()->set_status(quests::Quest::status_none);
        std::string reported;
        auto screen = std::make_shared<flow::ScenarioActionScreen>(step, "data/Gui/scenario/hall", events);
        if (c.skip_set)
            screen->set_skip_notify([&] { reported += "skip"; });
        if (c.complete_set)
            screen->set_complete_notify([&] { reported += "complete"; });
        // The text and the picture are there before the screen is pushed. The picture's path has
        // no extension and still finds hall.tga, whose width of 64 becomes the picture's.
        EXPECT_EQ(screen->text().text(), L"The hall is dark") << c.name;
        ASSERT_TRUE(screen->picture().image()) << c.name;
        EXPECT_EQ(screen->picture().dimensions().x, 64) << c.name;
        korvo::test::LogCapture log;
        shell::push_screen(screen);
        steps(1);
        ASSERT_EQ(screens().top(), screen) << c.name;
        steps(c.wait);
        screen->on_select();
        screen->on_select(); // a second click before the close is applied ends nothing
        steps(2);
        // The callbacks append, so a second report would show as "skipskip" and not pass
        // unnoticed.
        EXPECT_EQ(reported, c.reported) << c.name;
        EXPECT_EQ(step->owner()->status(), quests::Quest::status_done) << c.name << ": the actions ran";
        EXPECT_FALSE(on_stack(screen.get())) << c.name;
        // The check fails, and is logged, when exactly one notify is set: with only skip, !skip is
        // 0 and !complete is 1, their xor is 1 and its negation 0. With both set the xor is 0 and
        // the log stays quiet.
        EXPECT_EQ(log.text().find("EXPECT: !(!m_skip_notify ^ !m_complete_notify)") != std::string::npos, c.checked)
            << c.name;
    }
}

TEST_F(StoryFixture, TheDialogsAreReadOnceFromTheLanguagesCopyWhenThereIsOne)
{
    // Written after the app has started but still in time, as the two checks below show: nothing
    // has begun to read the dialogs yet.
    write("data/en/logic/levels/dialogs.xml",
          R"(<quests><q><sub_quests><local><dialog><phrase text="Here"/></dialog></local></sub_quests></q></quests>)");
    EXPECT_FALSE(gui::dialogs_loading());
    EXPECT_FALSE(gui::dialogs_loaded());
    // Callers on several threads at once: one reads, the others wait for it.
    std::vector<quests::SubQuest*> found(4, nullptr);
    std::vector<std::thread> callers;
    for (std::size_t i = 0; i < found.size(); ++i)
        callers.emplace_back([&found, i] { found[i] = gui::load_dialogs("local"); });
    // The results may be read only after every thread has been joined.
    for (std::thread& caller : callers)
        caller.join();
    ASSERT_NE(found[0], nullptr) << "the language's copy is read";
    for (quests::SubQuest* each : found)
        EXPECT_EQ(each, found[0]) << "one model for every caller";
    EXPECT_TRUE(gui::dialogs_loading());
    EXPECT_TRUE(gui::dialogs_loaded());
    korvo::test::LogCapture log;
    // The language's copy replaces the plain file and is not merged with it: "visit" is written in
    // the plain one, yet the lookup gives null and logs it.
    EXPECT_EQ(gui::load_dialogs("visit"), nullptr) << "instead of the plain file";
    EXPECT_NE(log.text().find("EXPECT: Не найден диалог с name = visit"), std::string::npos);
}

TEST_F(StoryFixture, DialogScreenDataLooksItsDialogUp)
{
    korvo::test::LogCapture log;
    const shell::DialogScreenData known(&screens(), flow::quest_dialog_skin_path(), "hello", 0);
    // Both sides must be the same object, since the data looks its dialog up in the one loaded
    // model.
    EXPECT_EQ(known.dialog(), gui::load_dialogs("hello"));
    EXPECT_NE(known.dialog(), nullptr);
    // The log only grows, so this has to be checked before the unknown dialog below adds the very
    // message it looks for.
    EXPECT_EQ(log.text().find("Не загружен dialog"), std::string::npos);
    // An unknown id does not stop the data from being made; it just holds a null dialog, which its
    // users have to expect.
    const shell::DialogScreenData unknown(&screens(), flow::quest_dialog_skin_path(), "nobody", 0);
    EXPECT_EQ(unknown.dialog(), nullptr);
    EXPECT_NE(log.text().find("EXPECT: Не загружен dialog с dialog_id = nobody"), std::string::npos);
}

} // namespace
