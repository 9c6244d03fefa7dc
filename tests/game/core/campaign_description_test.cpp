// The campaign file: campaign-wide values, chapters, levels and their actions.
#include "campaign_fixture.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_random_level.h"
#include "base/log_capture.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace core = korvo::game::core;
using korvo::StrDup;

TEST(CampaignDescription, ScoreGroupsFoulsAndChapters)
{
    // The capture has to exist before the campaign is built, because the malformed score pair is
    // reported while the constructor reads the file.
    korvo::test::LogCapture log;
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    EXPECT_EQ(3u, campaign.num_fouls_for_level());
    using Pair = std::pair<std::int32_t, std::int32_t>;
    // The malformed entry keeps its place in the list as {0, 7}, so a bad text costs a log line
    // and not the entry.
    EXPECT_EQ((std::vector<Pair>{{2, 10}, {0, 7}}), campaign.score_groups())
        << "pairs are ordered, a text without ';' pairs with 0, the gap at 2 ends the list";
    EXPECT_NE(std::string::npos, log.text().find("incorrect string for Vector2I: 7"));

    // A fatal check, since the lines below index chapters 0 and 1.
    ASSERT_EQ(2u, campaign.chapters().size()) << "chapter2 is missing, so chapter3 is never read";
    const auto& c0 = *campaign.chapters()[0];
    const auto& c1 = *campaign.chapters()[1];
    EXPECT_EQ("gui/map0.png", c0.background);
    EXPECT_EQ(StrDup("0;0"), c0.start_level_auto());
    EXPECT_EQ("", c1.background) << "a chapter with only an animation exists";
    EXPECT_EQ("a3d/chapter1.a3d", c1.animation_3d_path);
    EXPECT_TRUE(c1.start_level_auto().empty());
    // The two numbers are level indexes within the same chapter: level 0;2 waits for both 0;0 and
    // 0;1.
    EXPECT_EQ((std::vector<std::int32_t>{0, 1}), c0.levels[2].level_for_activation);

    // Ids are "chapter;level", both counted from 0 and listed chapter by chapter: three levels in
    // chapter 0, then one in chapter 1.
    EXPECT_EQ((std::vector<StrDup>{StrDup("0;0"), StrDup("0;1"), StrDup("0;2"), StrDup("1;0")}), campaign.level_ids());
    EXPECT_EQ(StrDup("btn_c"), campaign.level_button_id(StrDup("0;2")));
    EXPECT_EQ(1, campaign.chapter_index(StrDup("1;0")));
}

TEST(CampaignDescription, FileValuesThatAreNotNumbersRaise)
{
    struct Case {
        const char* xml;
    };
    // Each text holds a single bad value. The second has a valid foul count, so its exception must
    // come from the chapter's start_level_auto.
    const Case cases[] = {
        {R"(<root><campaign type="graph" num_fouls_for_level="many"/></root>)"},
        {R"(<root><campaign type="graph" num_fouls_for_level="1"><chapter0 background="b" start_level_auto="x"/></campaign></root>)"},
    };
    for (const Case& c : cases)
        EXPECT_ANY_THROW(core::CampaignGraph campaign(korvo::test::campaign_text(c.xml))) << c.xml;
}

TEST(CampaignDescription, LevelActionsOfEveryKind)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    const auto& a = campaign.level_actions(StrDup("0;0"));
    ASSERT_EQ(2u, a.size());
    // The action holds its data through a base type. The pointer cast gives null for another kind,
    // which the next check catches before the fields are used.
    auto* dialog = dynamic_cast<const core::LevelActionData_Dialog*>(a[0].data.get());
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ("intro", dialog->id);
    EXPECT_EQ("/dialogs/forest", dialog->background_level);
    EXPECT_EQ((std::vector<std::uint32_t>{5}), dialog->need_for_open) << "need_for_open_1 is missing";
    // Action 0 is the dialog, so the first game action has index 1. An empty list gives -1, as the
    // last check of this test shows.
    EXPECT_EQ(1, core::first_game_action_index(a));

    const auto& c = campaign.level_actions(StrDup("0;2"));
    ASSERT_EQ(2u, c.size()) << "action2 is missing, so action3 is never read";
    EXPECT_EQ(core::LevelActionDescriptor::mini_game, c[0].type);
    EXPECT_EQ(core::LevelActionDescriptor::animation_a3d, campaign.level_actions(StrDup("1;0"))[0].type);
    EXPECT_EQ(-1, core::first_game_action_index({}));
}

TEST(CampaignDescription, ActionListsEndAtTheFirstIncompleteAction)
{
    struct Case {
        const char* what;
        const char* attributes_of_action0;
        const char* attributes_of_action1;
        // The number of actions kept. 0 also means that load_level_actions must return false.
        std::size_t expected;
        bool logs_data_loaded;
    };
    // In every row action1 is complete by itself. That tells stopping from skipping: a loader that
    // merely skipped a bad action0 would return one action where 0 is expected.
    const Case cases[] = {
        {"dialog without id drops the rest", R"(type="dialog")", R"(type="game" fname="f")", 0, true},
        {"empty background behaves as none", R"(type="dialog" id="d" background_level="")", R"(type="game" fname="f")", 2, false},
        {"scenario action needs both", R"(type="scenario_action" id="s")", R"(type="game" fname="f")", 0, true},
        {"no type ends quietly", R"(id="x")", R"(type="game" fname="f")", 0, false},
        {"comics and game", R"(type="comics" images_folder="i" fragments_skin_path="p")", R"(type="game" fname="f")", 2, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message of an earlier row cannot satisfy a later
        // one.
        korvo::test::LogCapture log;
        const std::string xml = std::string("<campaign><l><action0 ") + c.attributes_of_action0 + "/><action1 " +
                                c.attributes_of_action1 + "/></l></campaign>";
        const auto reader = korvo::test::campaign_text(xml);
        core::LevelActions actions;
        EXPECT_EQ(c.expected != 0, core::load_level_actions(actions, reader, "l")) << c.what;
        EXPECT_EQ(c.expected, actions.size()) << c.what;
        EXPECT_EQ(c.logs_data_loaded, log.text().find("EXPECT: data_loaded") != std::string::npos) << c.what;
    }
    // Type texts compare with their case. "Game" is present but unknown, so it raises, while an
    // absent type just ends the list.
    const auto reader = korvo::test::campaign_text(R"(<campaign><l><action0 type="Game" fname="f"/></l></campaign>)");
    core::LevelActions actions;
    // The exception is caught by hand because its text matters too: it must name the path of the
    // action, here l/action0.
    try {
        core::load_level_actions(actions, reader, "l");
        ADD_FAILURE() << "a type text of the wrong case must raise";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string("Did not find type: Game LevelAction::path = l/action0"), e.what());
    }
}

TEST(CampaignDescription, LevelFilesOfActions)
{
    // The level descriptions lie under the default levels folder of the current folder.
    korvo::test::TempDir dir;
    // Declared after dir and so destroyed before it: the folder still exists when this object
    // ends.
    korvo::test::CurrentFolder folder(dir.path());
    dir.write_file("data/logic/levels/forest/level.xml", "<root><level/></root>");
    dir.write_file("data/logic/levels/dialogs/forest.xml", "<root><level/></root>");
    korvo::test::LogCapture log;
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    // The second part of the id is the action's index within the level: in 0;0 the dialog is 0 and
    // the game is 1.
    const auto game = core::level_data_files_of_action(campaign, core::LevelActionID(StrDup("0;0"), 1));
    // A find result of 0 means that the path begins with this text; how it goes on is left open.
    EXPECT_EQ(0u, game.objs_data_file_path.find("data/logic/levels/forest/level")) << game.objs_data_file_path;
    const auto dialog = core::level_data_files_of_action(campaign, core::LevelActionID(StrDup("0;0"), 0));
    // The double slash is expected: the dialog's background_level is "/dialogs/forest" and is
    // appended after the slash that ends the levels folder.
    EXPECT_EQ(0u, dialog.objs_data_file_path.find("data/logic/levels//dialogs/forest")) << dialog.objs_data_file_path;
    // Level 0;0 has two actions, so index 5 gives an empty path and a logged condition, not an
    // exception.
    const auto out_of_range = core::level_data_files_of_action(campaign, core::LevelActionID(StrDup("0;0"), 5));
    EXPECT_TRUE(out_of_range.objs_data_file_path.empty());
    EXPECT_NE(std::string::npos, log.text().find("level_action_id.level_action_index() < level.actions.size()"));
}

TEST(CampaignDescription, IdsOutOfRangeGiveNeutralAnswers)
{
    korvo::test::LogCapture log;
    core::CampaignRandomLevel random(korvo::test::campaign_reader("random_level.xml"));
    core::CampaignGraphGroups groups(korvo::test::campaign_reader("graph_groups.xml"));
    // Chapter 0 of this file has levels 0 to 2, so 3 is the first index past the end.
    EXPECT_TRUE(random.level_actions(StrDup("0;3")).empty());
    EXPECT_TRUE(random.level_button_id(StrDup("5;0")).empty());
    EXPECT_TRUE(groups.level_actions(StrDup("0;0;2")).empty());
    EXPECT_TRUE(groups.group_level_ids(StrDup("0; 7")).empty());
    // The random kind takes no added level and says so with an empty id; the graph kind returns
    // the new level's id.
    EXPECT_TRUE(random.add_game_level("x").empty());
    EXPECT_NE(std::string::npos, log.text().find("chapter < chapters.size() && level < chapters[chapter].levels.size()"));

    EXPECT_EQ(StrDup("g1"), groups.level_button_id(StrDup("0;1;0")));
    // A group id has a blank after its semicolon, "0; 1", and a level id has none. The texts must
    // be written exactly so.
    EXPECT_EQ(StrDup("0; 1"), groups.group_id(StrDup("0;1;0")));
    EXPECT_EQ((std::vector<StrDup>{StrDup("0;1;0")}), groups.group_level_ids(StrDup("0; 1")))
        << "level1 of group 1 is missing, so level2 is never read";
    EXPECT_TRUE(groups.chapters()[0]->groups[2].button_descriptor.group_descriptor.levels.empty());
    EXPECT_EQ(StrDup("0;1"), groups.chapters()[0]->start_level_auto());
}

TEST(CampaignDescription, AddedGameLevelIsANewChapter)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    // The file gives chapters 0 and 1, so the added level is the first one of chapter 2.
    EXPECT_EQ(StrDup("2;0"), campaign.add_game_level("dev/level"));
    ASSERT_EQ(3u, campaign.chapters().size());
    const auto& actions = campaign.level_actions(StrDup("2;0"));
    ASSERT_EQ(1u, actions.size());
    // A cast to a reference throws when the kind is wrong, so no null check is needed here.
    EXPECT_EQ("dev/level", dynamic_cast<const core::LevelActionData_Game&>(*actions[0].data).fname);
}

TEST(CampaignDescription, TypeTexts)
{
    korvo::test::LogCapture log;
    // 0 is the answer for a text that is not known, and case counts: "graph_groups" gives 3 but
    // "Graph" gives 0.
    EXPECT_EQ(3, core::campaign_type_from_str("graph_groups"));
    EXPECT_EQ(0, core::campaign_type_from_str("Graph"));
    EXPECT_EQ(5, core::fouls_type_from_str("cursor_take_away"));
    EXPECT_EQ(0, core::fouls_type_from_str("ghost"));
    EXPECT_NE(std::string::npos, log.text().find("Wrong fouls_type: ghost"));
    // A file without a usable campaign raises; the caller gets no null campaign to test for.
    EXPECT_ANY_THROW(core::create_campaign(korvo::test::campaign_reader("empty.xml")));
    EXPECT_EQ(core::CampaignBase::type_graph_groups,
              core::create_campaign(korvo::test::campaign_reader("graph_groups.xml"))->type());
}

// The file is read once, in the language set before that read: a language set later (or
// the file changed on disk) makes no difference until the next start.
TEST(CampaignDescription, TheFileIsReadOnceInTheLanguageSetBeforeTheFirstRead)
{
    // The campaign file and its language are shared by the whole process. The guard forgets the
    // file at both ends, so this test makes its own first read and leaves nothing for the next.
    // The old language is stored before the constructor's body runs and is put back even when a
    // check fails.
    struct CampaignGuard {
        std::string language = core::campaign_language();
        CampaignGuard() { core::forget_campaign_xml(); }
        ~CampaignGuard()
        {
            // The file is forgotten first, so that putting the language back is not a change after
            // the read, which would be logged.
            core::forget_campaign_xml();
            core::set_campaign_language(language);
        }
    } guard;
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder folder(dir.path());
    const auto campaign = [](const char* background) {
        return std::string(R"(<root><campaign type="graph"><chapter0 background=")") + background +
               R"("/></campaign></root>)";
    };
    // The two files differ in their background alone, so that value tells which of them was read.
    dir.write_file("data/logic/levels/campaign.xml", campaign("plain.png"));
    dir.write_file("data/de/logic/levels/campaign.xml", campaign("german.png"));
    // Goes through campaign_xml() at each call, so a second read of the file would show in the
    // value.
    const auto background = [] { return core::get_string(core::campaign_xml(), "campaign/chapter0/@background", ""); };

    core::set_campaign_language("de");
    EXPECT_EQ("german.png", background());
    // Started after the first read, so the message looked for below must come from the late change
    // of language.
    korvo::test::LogCapture log;
    core::set_campaign_language("en");
    dir.write_file("data/de/logic/levels/campaign.xml", campaign("changed.png"));
    EXPECT_EQ("german.png", background()) << "the file read at first stays";
    EXPECT_NE(std::string::npos, log.text().find("it stays until the next start")) << log.text();

    core::forget_campaign_xml();
    EXPECT_EQ("plain.png", background()) << "a new start reads the language's file";
}
