// The players' screens over the menu: the list selects the last player (else the
// first) and enables OK and Remove only with a selection, a new player needs a name no
// player has within the box's width, and a removed player leaves the list and the
// profiles file and, when logged in, logs out: the list then needs a choice.
#include "game/menu/player_screens.h"

#include "engine/gui/edit_box.h"
#include "engine/gui/list_box.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/text_button.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/menu/menu_fixture.h"
#include "game/menu/menu_screens.h"
#include "game/shell/game_screens.h"
#include "game/shell/session_controller.h"
#include "data_access/config.h"
#include "k/io/file.h"
#include "platform/window/keys.h"
#include "support/window_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace shell = korvo::game::shell;
namespace menu = korvo::game::menu;
namespace vk = ::platform::os::vk;

struct PlayerScreens : korvo::test::MenuFixture {
    std::unique_ptr<korvo::test::TestGame> app;

    // The game on the first player's dialog, with these players listed and this name
    // kept as the last player's.
    void start_with(const std::vector<std::string>& names, const std::string& last_logged)
    {
        app = start_past_logo();
        ASSERT_NE(nullptr, top_as<menu::NewPlayerScreen>(*app));
        for (const std::string& name : names)
            session().profiles().add(std::make_shared<core::Profile>(name));
        korvo::engine::user_config().set_string("profiles/@last_logged", last_logged);
    }
    core::Session& session() { return shell::session_controller()->session(); }
    menu::SelectPlayerScreen* open_list()
    {
        shell::push_modal_screen(std::make_shared<menu::SelectPlayerScreen>());
        return step_to<menu::SelectPlayerScreen>(*app);
    }
    korvo::test::WindowInput input()
    {
        return {[this] { return app->window(); }, [this] { app->step(); }, 1};
    }
    std::vector<std::string> names_on_disk()
    {
        core::ProfilesList on_disk;
        EXPECT_TRUE(on_disk.load(session().profiles().path()));
        std::vector<std::string> names;
        for (const core::ProfilePtr& profile : on_disk.profiles())
            names.push_back(profile->name());
        return names;
    }
};

// A name of that many pixels in the players' font.
std::string name_of_width(int pixels) { return std::string(std::size_t(pixels / PlayerScreens::char_width), 'W'); }

TEST_F(PlayerScreens, TheListSelectsTheLastPlayerElseTheFirstAndOffersOkAndRemoveOnlyWithASelection)
{
    const int fits = PlayerScreens::list_width - korvo::engine::ListBox::line_margin;
    const std::string widest = name_of_width(fits);
    const std::string too_wide = widest + "W";
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string last_logged;
        int selected;
    };
    const Case cases[] = {
        {"the last player listed", {"Ann", "Bo", "Cy"}, "Bo", 1},
        {"the last player gone", {"Ann", "Bo", "Cy"}, "Di", 0},
        {"the last player differs in case only", {"Ann", "Bo"}, "bo", 0},
        {"no player at all", {}, "Bo", -1},
        {"the last player's name just fits", {"Ann", widest}, widest, 1},
        {"the last player's name is shortened", {"Ann", too_wide}, too_wide, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_player_screens_data();
        start_with(c.names, c.last_logged);
        auto* list = open_list();
        ASSERT_NE(nullptr, list);
        ASSERT_NE(nullptr, list->list_box());
        std::vector<std::wstring> wide;
        for (const std::string& name : c.names)
            wide.push_back(korvo::to_wide(name));
        EXPECT_EQ(wide, list->lines()) << "every player in the list's order";
        EXPECT_EQ(c.selected, list->selected_line());
        app->step();
        const bool selected = c.selected != -1;
        EXPECT_EQ(selected, list->ok_button()->is_enabled());
        EXPECT_EQ(selected, list->remove_player_button()->is_enabled());
        EXPECT_TRUE(list->new_player_button()->is_enabled());
        for (const std::wstring& shown : list->shown_lines())
            EXPECT_LE(int(shown.size()) * PlayerScreens::char_width, fits) << "shown within the list";
        if (!selected) {
            // Neither Enter nor Remove does anything without a selected line.
            list->open_remove_player();
            list->on_forward();
            app->step();
            app->step();
            EXPECT_EQ(list, top_as<menu::SelectPlayerScreen>(*app));
            EXPECT_FALSE(session().has_current_profile());
        }
        // The next case starts as a first start does: no profiles file, no user configuration.
        app.reset();
        std::filesystem::remove_all(dir / "home");
    }
}

TEST_F(PlayerScreens, AShortenedNameEndsInDotsAndItsPlayerIsStillChosenWhole)
{
    const int fits = PlayerScreens::list_width - korvo::engine::ListBox::line_margin;
    const std::string too_wide = name_of_width(fits) + "WW";
    write_player_screens_data();
    start_with({too_wide}, "");
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->shown_lines().size());
    const std::wstring shown = list->shown_lines().front();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(L"...", shown.substr(shown.size() - 3));
    EXPECT_EQ(L"WWW", shown.substr(0, 3));
    EXPECT_EQ(0, list->selected_line());
    list->on_forward();
    app->step();
    ASSERT_TRUE(session().has_current_profile());
    EXPECT_EQ(too_wide, session().current_profile()->name());
}

// A choice logs the player out and in again even when it is the one logged in: the
// log-in writes the last player's name anew, which the session skips for a player
// already logged in.
TEST_F(PlayerScreens, ChoosingAPlayerLogsTheOneBeforeOutEvenWhenItIsTheSame)
{
    write_player_screens_data();
    start_with({"Ann", "Bo"}, "Ann");
    session().set_current_profile(session().profiles().find("Ann"));
    struct Case {
        const char* what;
        int line;
        const char* player;
    };
    const Case cases[] = {
        {"another player", 1, "Bo"},
        {"the same player again", 1, "Bo"},
        {"back to the first", 0, "Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* list = open_list();
        ASSERT_NE(nullptr, list);
        korvo::engine::user_config().set_string("profiles/@last_logged", "nobody");
        list->select_line(c.line);
        list->on_forward();
        list->choose(0); // a second choice before the list has closed changes nothing
        app->step();
        app->step();
        EXPECT_EQ(nullptr, top_as<menu::SelectPlayerScreen>(*app)) << "the list closed";
        ASSERT_TRUE(session().has_current_profile());
        EXPECT_EQ(c.player, session().current_profile()->name());
        EXPECT_EQ(c.player, korvo::engine::user_config().get_string("profiles/@last_logged")) << "logged in anew";
        korvo::engine::Config on_disk;
        ASSERT_TRUE(on_disk.load(app->user_config_file()));
        EXPECT_EQ(c.player, on_disk.get_string("profiles/@last_logged")) << "kept on disk at once";
    }
}

TEST_F(PlayerScreens, RemovingAPlayerMovesTheLastIntoItsPlaceAndLogsItOutUntilAnotherIsChosen)
{
    write_player_screens_data();
    start_with({"A", "B", "C", "D"}, "B");
    session().set_current_profile(session().profiles().find("B"));
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, list->selected_line());

    // Cancel keeps the player.
    list->open_remove_player();
    auto* ask = step_to<menu::ConfirmRemovePlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    EXPECT_EQ("B", ask->name());
    ask->on_escape();
    ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"D"}), list->lines());

    // OK removes it: the last player takes its place, in the list and in the file.
    list->open_remove_player();
    ask = step_to<menu::ConfirmRemovePlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    input().key(vk::enter);
    ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app));
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"D", L"C"}), list->lines());
    EXPECT_EQ(0, list->selected_line()) << "the last player is gone: the first line stands selected";
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C"}), names_on_disk());
    EXPECT_FALSE(session().has_current_profile()) << "nothing B plays on could be kept";

    // With nobody to play, Esc on the list asks before quitting, and the question's Esc
    // goes back to the list; a choice logs a listed player in.
    input().key(vk::escape);
    app->step();
    ASSERT_NE(nullptr, top_as<shell::ConfirmCloseGameScreen>(*app));
    input().key(vk::escape);
    ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app));
    EXPECT_FALSE(app->exiting());
    list->select_line(1);
    list->on_forward();
    app->step();
    EXPECT_EQ("D", session().current_profile()->name());
    session().profiles().save();
    EXPECT_EQ((std::vector<std::string>{"A", "D", "C"}), names_on_disk()) << "the next save keeps B out";
}

TEST_F(PlayerScreens, ARemovalAnsweredOnceAndOfAPlayerNoLongerListedChangesNothingElse)
{
    write_player_screens_data();
    start_with({"A", "B"}, "A");
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    shell::push_modal_screen(std::make_shared<menu::ConfirmRemovePlayerScreen>("Gone"));
    auto* ask = step_to<menu::ConfirmRemovePlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    EXPECT_EQ(L"Gone", ask->shown_name());
    ask->remove();
    ask->remove();
    ASSERT_EQ(list, step_to<menu::SelectPlayerScreen>(*app)) << "the question closed once";
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B"}), list->lines());
    EXPECT_EQ(2u, session().profiles().size());
}

TEST_F(PlayerScreens, ANewPlayerNeedsANameNoPlayerHasWithinTheBoxsWidth)
{
    constexpr int max_width = 60;
    write_player_screens_data("<new_player_screen name_max_width=\"" + std::to_string(max_width) + "\"/>");
    start_with({"Ann"}, "Ann");
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    struct Case {
        const char* what;
        const wchar_t* name;
        bool taken;
    };
    const Case cases[] = {
        {"an empty name", L"", false},
        {"spaces only", L"   ", false},
        {"a player's name", L"Ann", false},
        {"a player's name among spaces", L" Ann ", false},
        {"the same letters in another case", L"ann", true},
        {"a new name", L"Bo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->open_new_player();
        auto* ask = step_to<menu::NewPlayerScreen>(*app);
        ASSERT_NE(nullptr, ask);
        EXPECT_TRUE(ask->may_cancel());
        EXPECT_TRUE(ask->cancel_button()->is_visible());
        const unsigned before = session().profiles().size();
        ask->set_name(c.name);
        app->step();
        EXPECT_EQ(c.taken, ask->ok_button()->is_enabled());
        ask->on_forward();
        app->step();
        app->step();
        EXPECT_EQ(before + (c.taken ? 1u : 0u), session().profiles().size());
        if (c.taken) {
            EXPECT_EQ(list, top_as<menu::SelectPlayerScreen>(*app));
            EXPECT_EQ(korvo::narrow(c.name), session().current_profile()->name());
        } else {
            EXPECT_EQ(ask, top_as<menu::NewPlayerScreen>(*app)) << "Enter does nothing";
            input().key(vk::escape);
            app->step();
            EXPECT_EQ(list, step_to<menu::SelectPlayerScreen>(*app)) << "Esc goes back";
        }
    }
    EXPECT_EQ(3u, session().profiles().size());

    // Typed past the width, the name keeps what fits; so does a name given whole.
    list->open_new_player();
    auto* ask = step_to<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    ASSERT_NE(nullptr, ask->edit_box());
    const std::wstring fitting(std::size_t(max_width / PlayerScreens::char_width), L'x');
    input().type("xxxxxxxxxx");
    app->step();
    EXPECT_EQ(fitting, ask->name());
    ask->set_name(L"yyyyyyyyyyyy");
    EXPECT_EQ(std::wstring(fitting.size(), L'y'), ask->name());
}

// Without a width in the configuration a name fills its box: a long one is not cut
// while most of the box stands empty.
TEST_F(PlayerScreens, WithoutAConfiguredWidthTheNameTakesWhatItsBoxShows)
{
    // The fixture's name box and the box's margin on either side of the text.
    constexpr int box_width = 240;
    constexpr int margin = 3;
    write_player_screens_data();
    start_with({"Ann"}, "Ann");
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    list->open_new_player();
    auto* ask = step_to<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    ASSERT_NE(nullptr, ask->edit_box());
    ASSERT_EQ(box_width, ask->edit_box()->m_width);
    input().type("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    app->step();
    const std::size_t fitting = std::size_t((box_width - 2 * margin) / PlayerScreens::char_width);
    EXPECT_EQ(std::wstring(fitting, L'x'), ask->name());
}

// A letter the box's font cannot draw is refused where it is typed, and the prompt says so
// for a while: the name is never stored with letters the player did not see go missing.
TEST_F(PlayerScreens, ALetterTheFontCannotDrawIsRefusedAndThePromptSaysSo)
{
    write_player_screens_data();
    start_with({"Ann"}, "Ann");
    auto* list = open_list();
    ASSERT_NE(nullptr, list);
    list->open_new_player();
    auto* ask = step_to<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, ask);
    const std::wstring prompt = ask->prompt_text();
    input().type("Zo");
    EXPECT_EQ(L"Zo", ask->name());
    EXPECT_EQ(prompt, ask->prompt_text()) << "letters the font draws are taken without a word";
    input().type("\xEB");
    EXPECT_EQ(L"Zo", ask->name());
    EXPECT_NE(std::wstring::npos, ask->prompt_text().find(L"U+00EB")) << korvo::narrow(ask->prompt_text());
    input().type("e");
    EXPECT_EQ(L"Zoe", ask->name());
    for (int i = 0; i < 300 && ask->prompt_text() != prompt; ++i)
        app->step();
    EXPECT_EQ(prompt, ask->prompt_text()) << "the prompt comes back";
}

TEST_F(PlayerScreens, TheFirstPlayersNameHasOkAloneInTheMiddleAndNoCancel)
{
    write_player_screens_data();
    start_with({}, "");
    auto* first = top_as<menu::NewPlayerScreen>(*app);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->may_cancel());
    EXPECT_FALSE(first->cancel_button()->is_visible());
    const int width = first->control().dimensions().x;
    EXPECT_EQ((width - first->ok_button()->dimensions().x) / 2, first->ok_button()->position().x);
    EXPECT_FALSE(first->ok_button()->is_enabled()) << "the box starts empty";
    // Esc does not close it: it asks before quitting, and the question's Esc goes back.
    input().key(vk::escape);
    app->step();
    ASSERT_NE(nullptr, top_as<shell::ConfirmCloseGameScreen>(*app));
    input().key(vk::escape);
    app->step();
    EXPECT_EQ(first, step_to<menu::NewPlayerScreen>(*app));
    EXPECT_FALSE(app->exiting());
    EXPECT_EQ(0u, session().profiles().size());
}

} // namespace
