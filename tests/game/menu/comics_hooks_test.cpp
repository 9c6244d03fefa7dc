// Where the comics come in: the menu's Play on a new game shows the opening comics (when
// the skin has one) before the campaign, a game already begun goes straight on; a level's
// comics action shows its own story and, once it is closed, goes on with the level.
#include "game/flow/comics_screen.h"
#include "game/menu/menu_fixture.h"

#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "support/temp_dir.h"
#include "support/tga_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace core = korvo::game::core;
namespace shell = korvo::game::shell;
namespace flow = korvo::game::flow;
namespace menu = korvo::game::menu;

// The campaign for the test's scope, an empty one after it (the campaign file is the
// process's).
struct CampaignScope {
    korvo::test::TempDir dir;
    explicit CampaignScope(const std::string& first_actions)
    {
        dir.write_file("campaign.xml", R"(<root><campaign type="graph" num_fouls_for_level="3">
            <chapter0 background="map.png" start_level_auto="0"><level0 level_button_id="a">)" +
                                           first_actions + R"(</level0></chapter0></campaign></root>)");
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
    }
    ~CampaignScope()
    {
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }
};

struct ComicsHooks : korvo::test::MenuFixture {
    // A one-picture story in the folder, placed by the level's node "menu/between" and,
    // when opening, by the opening comics' node too.
    void write_story(const std::string& folder, bool opening)
    {
        write(folder + "/image0.tga", korvo::test::solid_tga(40, 30, 0xFFFF0000u));
        std::string nodes = "<menu><comics position_y=\"100\"><text char_appear_speed=\"0.01\"/>";
        if (opening)
            nodes += "<start><fragment0 position=\"10,10\" dimensions=\"80,60\"/></start>";
        nodes += "</comics><between><fragment0 position=\"10,10\" dimensions=\"80,60\"/></between></menu>";
        write("data/common_skin.xml", nodes);
        write("data/en.xml", "<menu><window_name>Hidden</window_name><comics><start text0=\"Once\"/></comics>"
                             "<between text0=\"Later\"/></menu>");
    }
    core::CampaignProgressBase& progress()
    {
        return *shell::session_controller()->session().current_player()->campaign_progress();
    }
    // Presses "next" until the comics closes. The comics on top is looked up afresh each
    // time: the screen system lets go of a closed one.
    static void read_through(korvo::test::TestGame& app)
    {
        for (int press = 0; press < 10; ++press) {
            auto* comics = top_as<flow::ComicsScreen>(app);
            if (!comics)
                break;
            comics->on_next();
            app.step();
        }
    }
};

TEST_F(ComicsHooks, PlayShowsTheOpeningComicsOnlyOnANewGameThatHasOne)
{
    struct Case {
        const char* what;
        bool opening;
        bool begun;
        bool comics;
    };
    const Case cases[] = {
        {"a new game with an opening comics", true, false, true},
        {"a new game without one", false, false, false},
        {"a game begun, its first level left half-way", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CampaignScope campaign(R"(<action0 type="game" fname="study"/><action1 type="game" fname="kitchen"/>)");
        write_story("data/Gui/Comics/start", c.opening);
        auto app = start_past_logo();
        auto* main_menu = name_first_player(*app, L"Ann");
        ASSERT_NE(nullptr, main_menu);
        const korvo::StrDup level = progress().levels_active().front();
        if (c.begun) {
            progress().set_level_curr(level);
            progress().leave_level_curr(level);
            ASSERT_TRUE(progress().completed_level_actions().empty()) << "nothing of the level done yet";
        }
        main_menu->play();
        app->step();
        // A game begun asks whether to go on with it.
        if (top_as<flow::ContinueSavedGameScreen>(*app)) {
            EXPECT_TRUE(c.begun);
            main_menu->on_continue_choice(flow::ContinueSavedGameScreen::id_load_saved_game);
            app->step();
        }
        auto* comics = top_as<flow::ComicsScreen>(*app);
        EXPECT_EQ(c.comics, comics != nullptr);
        if (comics) {
            ASSERT_EQ(1u, comics->fragments().size());
            EXPECT_EQ(std::vector<std::wstring>{L"Once"}, comics->fragments()[0].texts);
            EXPECT_TRUE(progress().level_id_curr().empty()) << "the campaign waits for the story";
            read_through(*app);
        }
        // Then the map: the chapter's own level starts by itself.
        for (int i = 0; i < 5 && progress().level_id_curr().empty(); ++i)
            app->step();
        EXPECT_EQ(level, progress().level_id_curr());
        // The next case's first start, with nobody known yet.
        app.reset();
        std::filesystem::remove_all(save_root());
    }
}

TEST_F(ComicsHooks, ALevelsComicsActionShowsItsStoryAndThenGoesOnWithTheLevel)
{
    CampaignScope campaign(R"(<action0 type="comics" images_folder="data/between" fragments_skin_path="menu/between"/>
        <action1 type="game" fname="study"/>)");
    write_story("data/between", false);
    auto app = start_past_logo();
    auto* main_menu = name_first_player(*app, L"Ann");
    ASSERT_NE(nullptr, main_menu);
    main_menu->play();
    flow::ComicsScreen* comics = step_to<flow::ComicsScreen>(*app);
    ASSERT_NE(nullptr, comics) << "the level's first action";
    const korvo::StrDup level = progress().level_id_curr();
    ASSERT_FALSE(level.empty());
    ASSERT_EQ(1u, comics->fragments().size());
    EXPECT_EQ(std::vector<std::wstring>{L"Later"}, comics->fragments()[0].texts);
    EXPECT_EQ(0, progress().level_action_curr_index(level));
    read_through(*app);
    EXPECT_FALSE(top_as<flow::ComicsScreen>(*app));
    EXPECT_EQ(1, progress().level_action_curr_index(level)) << "the comics is done, the game comes next";
    EXPECT_EQ(level, progress().level_id_curr());
}

} // namespace
