// The campaign screen is the map that a level's location changes lead to: while it
// exists the level reaches its buttons (one per open level, in the progress's order, a
// shared button shown once), the tooltip of a button and the way to a level; once it
// goes, nothing is reachable.
#include "game/menu/menu_screens.h"

#include "base/log_capture.h"
#include "engine/button_fixture.h"
#include "engine/gui/screen_system.h"
#include "engine/properties/property_registry.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/level/game_save_context.h"
#include "game/level/view/change_location.h"
#include "game/logic/game/game.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "k/io/stream.h"
#include "game/menu/level_button.h"
#include "engine/gui/static_text.h"
#include "engine/gui/tooltip.h"
#include "game/gui/drawing_utils.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "k/io/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace level = korvo::game::level;
namespace shell = korvo::game::shell;
namespace logic = korvo::game::logic;
namespace menu = korvo::game::menu;

// All three levels open at once; the third shares the first one's button.
const char* const campaign_file = R"(<root>
<campaign type="graph" num_fouls_for_level="3">
  <chapter0 background="map.png">
    <level0 level_button_id="a"><action0 type="game" fname="study"/></level0>
    <level1 level_button_id="b"><action0 type="game" fname="garden"/></level1>
    <level2 level_button_id="a"><action0 type="game" fname="cellar"/></level2>
  </chapter0>
</campaign>
</root>)";

struct StandIn : korvo::screens::Screen {};

struct CampaignMap : ::testing::Test {
    korvo::test::TempDir dir;
    // The screen's skin texts and values resolve against empty managers.
    std::shared_ptr<korvo::engine::PropertyManagerSelecter> selecter =
        std::make_shared<korvo::engine::PropertyManagerSelecter>();
    korvo::engine::PropertyManagerSelecterGuard selecter_guard{selecter};
    core::ProfilesList profiles;
    korvo::screens::ScreenSystem system;
    std::unique_ptr<shell::SingleSessionController> controller;
    std::vector<std::string> levels_built;
    shell::ScreenMakerRegistration game_maker{shell::screen_data_game, [this](const shell::ScreenDataPtr& data) {
                                                if (auto level = std::dynamic_pointer_cast<shell::GameScreenData>(data))
                                                    levels_built.push_back(level->level()->level_name);
                                                return std::make_shared<StandIn>();
                                            }};

    CampaignMap()
    {
        selecter->register_property_manager(korvo::engine::common_property_manager_id, "");
        selecter->register_property_manager(korvo::engine::lang_property_manager_id, "");
        core::register_profile_factories();
        core::register_result_factories();
        dir.write_file("campaign.xml", campaign_file);
        EXPECT_TRUE(core::load_campaign_xml((dir / "campaign.xml").string()));
        controller = std::make_unique<shell::SingleSessionController>(system, profiles, dir.str() + "/");
        controller->session().packet_sender().send(logic::GameAction(core::packet_skins_ready));
        auto profile = std::make_shared<core::Profile>("Ann");
        profiles.add(profile);
        controller->session().set_current_profile(profile);
    }
    ~CampaignMap() override
    {
        level::set_campaign_map_access(std::nullopt);
        controller.reset();
        dir.write_file("empty.xml", "<root><campaign type=\"empty\"/></root>");
        core::load_campaign_xml((dir / "empty.xml").string());
    }

    // Makes the application skin of the skin file's text and the language texts of the
    // map's levels ("menu/campaign/levels"); the skin before goes back after the test.
    void make_skin(const std::string& level_texts, const std::string& skin = "<menu/>")
    {
        skin_guard.emplace();
        dir.write_file("skin.xml", skin);
        dir.write_file("texts.xml", "<menu><campaign><levels>" + level_texts + "</levels></campaign></menu>");
        korvo::engine::set_skin_file((dir / "skin.xml").string());
        korvo::engine::set_language_text_file((dir / "texts.xml").string());
        korvo::engine::create_skin(nullptr);
    }
    std::optional<korvo::test::SkinGuard> skin_guard;
};

TEST_F(CampaignMap, TheLevelReachesTheMapsButtonsAndLevelsOnlyWhileTheMapExists)
{
    EXPECT_EQ(level::campaign_map_access(), nullptr);
    {
        menu::CampaignScreen map(controller.get());
        const level::CampaignMapAccess* access = level::campaign_map_access();
        ASSERT_NE(access, nullptr);
        ASSERT_TRUE(access->level_buttons);
        EXPECT_EQ(access->level_buttons(), (std::vector<std::string>{"0;0", "0;1"})) << "the shared button once";

        ASSERT_TRUE(access->go_to_level);
        access->go_to_level("0;1");
        EXPECT_EQ(levels_built, (std::vector<std::string>{"garden"}));

        // A player in the single mode does not play levels picked on the map.
        controller->session().current_player()->game_mode = 1;
        access->go_to_level("0;0");
        EXPECT_EQ(levels_built.size(), 1u);
    }
    EXPECT_EQ(level::campaign_map_access(), nullptr) << "the map has gone";
}

TEST_F(CampaignMap, AButtonsTooltipSaysWhatItsLevelsNextActionIsWhenTheSkinHasAWordForIt)
{
    make_skin("<a><tooltip>The study</tooltip></a>"
              "<b><tooltip>The garden<level_action_0>Into the garden</level_action_0></tooltip></b>");
    menu::CampaignScreen map(controller.get());
    const level::CampaignMapAccess* access = level::campaign_map_access();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->level_tooltip_text("0;0"), L"The study") << "the button's own text";
    EXPECT_EQ(access->level_tooltip_text("0;1"), L"Into the garden") << "the text before the level's first action";
}

// A run that ended inside a level leaves it current in the player's saved progress; the
// next visit to the map opens that level again rather than waiting for it forever.
TEST_F(CampaignMap, TheLevelAnEarlierRunEndedInOpensAgainFirst)
{
    controller->session().current_player()->campaign_progress()->set_level_curr(korvo::StrDup("0;1"));
    auto map = std::make_shared<menu::CampaignScreen>(controller.get(), true);
    system.push(map);
    for (int frame = 0; frame < 3; ++frame)
        system.calculate();
    ASSERT_FALSE(levels_built.empty()) << "the map waited for a level nobody plays";
    EXPECT_EQ(levels_built.front(), "garden") << "the level left current, not the first open one";
}

// The progress is saved as each action is done, so a run may end after a level's last
// action and before the level was left. The map then leaves that level quietly and
// offers the open ones.
TEST_F(CampaignMap, ALevelAnEarlierRunEndedInAfterItsLastActionIsLeftForTheNextOpenOne)
{
    core::CampaignProgressBase& progress = *controller->session().current_player()->campaign_progress();
    const korvo::StrDup finished("0;0");
    progress.set_level_curr(finished);
    progress.complete_level_action(finished, 0);
    korvo::test::LogCapture log;
    auto map = std::make_shared<menu::CampaignScreen>(controller.get(), true);
    system.push(map);
    for (int frame = 0; frame < 4; ++frame)
        system.calculate();
    EXPECT_EQ(log.text().find("level_id_curr"), std::string::npos) << log.text();
    EXPECT_NE(progress.level_id_curr(), finished);
    EXPECT_TRUE(levels_built.empty()) << "the finished level is not played again";
    EXPECT_EQ(map->level_buttons(), (std::vector<std::string>{"0;1", "0;2"})) << "the open levels, each its button";
}

// The map's buttons: one per open level from the chapter (a shared button once), each
// with the tooltip its level's texts give; a level done has none; the HUD may leave a
// level for the map while levels are open.
TEST_F(CampaignMap, TheButtonsFollowTheOpenLevelsAndTheirTooltipsSayWhatEachHolds)
{
    make_skin("<a><tooltip>The study</tooltip></a><b><tooltip>The garden</tooltip></b>",
              R"(<menu><campaign><level-button>
        <a image="study" position="10,10" dimensions="40,40"/><b image="garden" position="80,10" dimensions="40,40"/>
        </level-button></campaign></menu>)");
    menu::CampaignScreen map(controller.get());
    const auto& buttons = map.buttons();
    ASSERT_EQ(2u, buttons.size());
    const std::vector<std::pair<std::string, std::wstring>> expected = {{"a", L"The study"}, {"b", L"The garden"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(expected[i].first, buttons[i]->button_id());
        EXPECT_EQ("menu/campaign/level-button/" + expected[i].first, buttons[i]->skin_path());
        EXPECT_TRUE(buttons[i]->available()) << "fades in";
        auto tooltip = std::dynamic_pointer_cast<korvo::engine::Tooltip>(buttons[i]->Control::tooltip());
        ASSERT_TRUE(tooltip);
        auto content = std::dynamic_pointer_cast<korvo::game::gui::ControlsArray>(tooltip->content());
        ASSERT_TRUE(content);
        ASSERT_EQ(1u, content->controls().size()) << "no saved game: the description alone";
        auto* description = dynamic_cast<korvo::engine::StaticText*>(content->controls()[0].get());
        ASSERT_NE(nullptr, description);
        EXPECT_EQ(expected[i].second, description->text());
    }
    // The HUD's question, answered while levels are open.
    const auto may_leave_for_map = [&] {
        auto answer = std::make_shared<logic::GameActionData_Value<bool>>(true);
        controller->session().packet_sender().send(logic::GameAction(logic::game_action_dyn_obj_window_shown, answer));
        return answer->value;
    };
    EXPECT_TRUE(may_leave_for_map());

    // A map opened after the study is done: the shared button stands for the cellar.
    core::CampaignProgressBase& progress = *controller->session().current_player()->campaign_progress();
    const korvo::StrDup study("0;0");
    progress.set_level_curr(study);
    progress.complete_level_action(study, 0);
    progress.leave_level_curr(study);
    menu::CampaignScreen again(controller.get());
    EXPECT_EQ(again.level_buttons(), (std::vector<std::string>{"0;1", "0;2"}));
    EXPECT_EQ("b", again.buttons()[0]->button_id());
    EXPECT_EQ("a", again.buttons()[1]->button_id());
}

} // namespace

namespace {

// A saved game of the level whose task list still wants count objects.
void write_saved_game(const std::string& path, std::uint32_t count)
{
    logic::Game game;
    game.set_task_list(std::make_shared<logic::TasksListDifferences>(count), false);
    shell::LevelPath level;
    korvo::io::OFStream out;
    ASSERT_TRUE(out.open_replacing(path));
    korvo::game::level::GameSaveContext(level, game).save(out);
    ASSERT_TRUE(out.good() && out.commit());
}

} // namespace

// The map reads a saved level's game for the objects left in it (its tooltip line); a
// level without one, or whose saved game cannot be read, says nothing of it.
TEST_F(CampaignMap, ASavedLevelAnswersTheObjectsLeftInItsSavedGame)
{
    make_skin("<a><tooltip>The study</tooltip></a><b><tooltip>The garden</tooltip></b>"
              "<tooltip><objs_left>%value% left</objs_left></tooltip>");
    struct ReaderGuard {
        ~ReaderGuard() { menu::CampaignScreen::set_objs_left_reader({}); }
    } reader_guard;
    menu::install_menu_screens();
    core::Session& session = controller->session();
    write_saved_game(session.saved_game_path(korvo::StrDup("0;0")), 3);

    menu::CampaignScreen map(controller.get());
    EXPECT_EQ(map.saved_level_objs_left("0;0"), 3);
    EXPECT_EQ(map.saved_level_objs_left("0;1"), -1) << "no saved game";

    const std::string broken = session.saved_game_path(korvo::StrDup("0;1"));
    std::ofstream(broken, std::ios::binary) << "not a saved game";
    ASSERT_TRUE(session.saved_game_exists(korvo::StrDup("0;1")));
    EXPECT_EQ(map.saved_level_objs_left("0;1"), -1) << "an unreadable saved game";
    EXPECT_TRUE(korvo::file_exists(broken)) << "left where it is";
}
