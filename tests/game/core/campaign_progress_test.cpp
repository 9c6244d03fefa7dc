// Campaign progress of the three kinds: which levels open, scores, inventory, the
// stored record, and ids from a file that the campaign does not have.
#include "campaign_fixture.h"
#include "support/random_guard.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_random_level.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/logic/objects/game_packets.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

namespace core = korvo::game::core;
namespace logic = korvo::game::logic;
using korvo::StrDup;
using Ids = std::vector<StrDup>;

namespace {

// Makes the expected lists short to write; the order is kept, and levels_active() is compared in
// order.
Ids ids(std::initializer_list<const char*> texts)
{
    Ids out;
    for (const char* t : texts)
        out.emplace_back(t);
    return out;
}

// Plays every action of a level, as the campaign screen's flow does.
void play_level(core::CampaignProgressBase& progress, const core::CampaignBase& campaign, const char* id)
{
    const StrDup level(id);
    // The level must be current before its actions are completed, and it is left last.
    progress.set_level_curr(level);
    // The campaign answers an unknown id with an empty list, so such a level would be entered and
    // left with nothing completed.
    const auto n = static_cast<std::int32_t>(campaign.level_actions(level).size());
    for (std::int32_t i = 0; i < n; ++i)
        progress.complete_level_action(level, i);
    progress.leave_level_curr(level);
}

// Counts the two packets that the campaign tests look for. The handlers capture this, so a counter
// has to stay where it was made and must not be copied or moved.
struct PacketCounter {
    explicit PacketCounter(logic::GamePacketSender& sender)
    {
        client.set_sender(&sender);
        for (int id : {core::packet_campaign_finished, core::packet_level_left})
            client.subscribe(id, [this, id](const logic::GameAction&) { ++counts[id]; });
    }
    logic::GamePacketClient client;
    // Reading a packet that did not arrive through [] gives 0, so a test can compare without
    // looking for the key first.
    std::map<int, int> counts;
};

// Writes a progress and reads it into a new object. The result has no campaign: the caller binds
// it before asking which levels are open.
template <class Progress>
std::shared_ptr<core::CampaignProgressBase> round_trip(const std::shared_ptr<Progress>& progress)
{
    core::register_profile_factories();
    korvo::io::MemStream out;
    // Written as a pointer to the base class, the same type it is read into; the stream holds the
    // real class and the factory makes it.
    korvo::io::write_ptr(out, std::shared_ptr<core::CampaignProgressBase>(progress));
    korvo::io::MemStream in(out.str());
    std::shared_ptr<core::CampaignProgressBase> read;
    korvo::io::read_ptr(in, read);
    EXPECT_FALSE(in.fail());
    return read;
}

} // namespace

TEST(CampaignProgress, GraphOpensLevelsByTheirPrerequisites)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    logic::GamePacketSender sender;
    PacketCounter packets(sender);
    auto progress = campaign.create_progress();
    // Bound before the start, so that the packets of the whole run reach the counter.
    ASSERT_TRUE(progress->bind(&campaign, &sender));
    progress->start_campaign(campaign);
    EXPECT_EQ(3, progress->num_fouls(0));

    struct Step {
        const char* play;
        Ids expected_active;
        int expected_chapter; // -1: none
    };
    // The first step plays nothing and checks the state right after the start. Each later step
    // completes the one open level, and the last leaves no level and no current chapter.
    const std::vector<Step> steps = {
        {nullptr, ids({"0;0"}), 0},
        {"0;0", ids({"0;1"}), 0},
        {"0;1", ids({"0;2"}), 0},
        {"0;2", ids({"1;0"}), 1},
        {"1;0", ids({}), -1},
    };
    for (const Step& step : steps) {
        if (step.play)
            play_level(*progress, campaign, step.play);
        EXPECT_EQ(step.expected_active, progress->levels_active()) << "after " << (step.play ? step.play : "start");
        // The question is repeated because the answer must not depend on how often it is asked.
        EXPECT_EQ(step.expected_active, progress->levels_active()) << "asked again";
        const core::ChapterDescriptor* chapter = progress->chapter_curr();
        EXPECT_EQ(step.expected_chapter, chapter ? chapter->index : -1);
    }
    EXPECT_EQ(1, packets.counts[core::packet_campaign_finished]) << "the campaign-finished packet comes once, at the end";
    // One packet for each of the four levels played, including the one that finishes the campaign.
    EXPECT_EQ(4, packets.counts[core::packet_level_left]);
    EXPECT_TRUE(progress->started());
}

TEST(CampaignProgress, GroupsOpenByCompletedGroups)
{
    korvo::test::LogCapture log;
    core::CampaignGraphGroups campaign(korvo::test::campaign_reader("graph_groups.xml"));
    logic::GamePacketSender sender;
    // create_progress() gives the base type, and the questions about groups belong to this kind
    // alone.
    auto progress = std::dynamic_pointer_cast<core::CampaignGraphGroupsProgress>(campaign.create_progress());
    ASSERT_TRUE(progress->bind(&campaign, &sender));
    progress->start_campaign(campaign);

    // Here an id is "chapter;group;level". Both levels of group 0 are open at once, and group 1
    // waits until both are complete.
    EXPECT_EQ(ids({"0;0;0", "0;0;1"}), progress->levels_active());
    EXPECT_TRUE(progress->group_complete(0, 2)) << "a group without levels is complete at once";
    EXPECT_FALSE(progress->group_avail(0, 3)) << "it waits for a group that does not exist";
    play_level(*progress, campaign, "0;0;0");
    play_level(*progress, campaign, "0;0;1");
    EXPECT_EQ(ids({"0;1;0"}), progress->levels_active());
    play_level(*progress, campaign, "0;1;0");
    EXPECT_EQ(ids({"1;0;0"}), progress->levels_active()) << "the locked group of chapter 0 is passed over";
    ASSERT_NE(nullptr, progress->chapter_curr());
    // The current chapter and the open levels can differ: level 1;0;0 is open while the chapter is
    // still 0, because of the group that cannot open.
    EXPECT_EQ(0, progress->chapter_curr()->index) << "chapter 0 still has an unfinished level";
    EXPECT_NE(std::string::npos, log.text().find("chapter_index < campaign_().chapters().size()"));
}

TEST(CampaignProgress, RandomLevelKeepsItsDrawUntilComplete)
{
    core::CampaignRandomLevel campaign(korvo::test::campaign_reader("random_level.xml"));
    logic::GamePacketSender sender;
    auto progress = std::dynamic_pointer_cast<core::CampaignRandomLevelProgress>(campaign.create_progress());
    ASSERT_TRUE(progress->bind(&campaign, &sender));
    progress->start_campaign(campaign);
    // A fixed seed makes each run draw the same levels. The checks below hold for any order of the
    // draws and do not depend on the number.
    korvo::test::RandomStateGuard seeded(7);

    std::set<std::string> played;
    // Chapter 0 has three levels, so three rounds use it up and the next draw must come from
    // chapter 1.
    for (int round = 0; round < 3; ++round) {
        const Ids first = progress->levels_active();
        ASSERT_EQ(1u, first.size());
        EXPECT_EQ(first, progress->levels_active()) << "no new draw while the level is open";
        // The first character of the id is the chapter's digit, as in "0;2".
        EXPECT_EQ('0', first[0].view()[0]) << "chapter 0 comes first";
        EXPECT_TRUE(played.insert(first[0].str()).second) << "a complete level is never drawn again";
        play_level(*progress, campaign, first[0].c_str());
    }
    const Ids next = progress->levels_active();
    ASSERT_EQ(1u, next.size());
    EXPECT_EQ('1', next[0].view()[0]);

    const StrDup chosen = progress->chosen_level();
    // The start resets what is complete but not the draw, so the chosen level is still one of
    // chapter 1 while the chapter counts as 0 again.
    progress->start_campaign(campaign);
    EXPECT_EQ(chosen, progress->chosen_level()) << "a new start keeps the draw";
    EXPECT_EQ(0, progress->chapter_curr_index()) << "the level infos were reset by the start";
    // Played by name, whether or not it is the drawn level: the draw is cleared in both cases.
    play_level(*progress, campaign, "1;1");
    EXPECT_TRUE(progress->chosen_level().empty()) << "completing any level clears the draw";
    EXPECT_EQ(0, progress->chapter_curr_index()) << "a level of chapter 1 does not move the chapter";

    // The question makes a new draw, since the last one was cleared; this draw is what the record
    // must hold.
    const Ids drawn = progress->levels_active();
    auto read = std::dynamic_pointer_cast<core::CampaignRandomLevelProgress>(round_trip(progress));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(drawn[0], read->chosen_level()) << "the draw is stored";
    // Bound without a sender, which is enough for questions about the open levels.
    ASSERT_TRUE(read->bind(&campaign, nullptr));
    EXPECT_EQ(drawn, read->levels_active()) << "and offered again without a new draw";
}

TEST(CampaignProgress, ScoreEvents)
{
    struct Case {
        bool raise;
        int event;
        // The changes expected in score(1), score(2) and score(0), in this order.
        int purse, total, level; // changes of an amount of 10
    };
    // The event decides which scores move. Raising by 10 with event 0, 3 or 4 moves all three, and
    // with 6 or 9 none. Lowering with 5 or 6 moves all three, with 7 the purse alone, so the total
    // and the level keep their points, and with 2 or 9 none. The same number can differ by
    // direction, as 6 does.
    const Case cases[] = {
        {true, 0, 10, 10, 10}, {true, 3, 10, 10, 10}, {true, 4, 10, 10, 10}, {true, 6, 0, 0, 0},
        {true, 9, 0, 0, 0},    {false, 5, -10, -10, -10}, {false, 6, -10, -10, -10}, {false, 7, -10, 0, 0},
        {false, 2, 0, 0, 0},   {false, 9, 0, 0, 0},
    };
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    for (const Case& c : cases) {
        auto progress = campaign.create_progress();
        progress->start_campaign(campaign);
        // score(0) belongs to the current level, so a level has to be set before the points are
        // given.
        progress->set_level_curr(StrDup("0;0"));
        // Taken before the change, so the checks compare differences and do not depend on what a
        // new campaign starts with.
        const int purse = progress->score(1), total = progress->score(2), level = progress->score(0);
        if (c.raise)
            progress->inc_score(10, c.event);
        else
            progress->dec_score(10, c.event);
        const std::string what = std::string(c.raise ? "inc" : "dec") + " event " + std::to_string(c.event);
        EXPECT_EQ(c.purse, progress->score(1) - purse) << what;
        EXPECT_EQ(c.total, progress->score(2) - total) << what;
        EXPECT_EQ(c.level, progress->score(0) - level) << what;
    }
}

TEST(CampaignProgress, InventoryAndDiary)
{
    core::CampaignGraphProgress progress;
    const StrDup key("key");
    // Two adds of the same item make one entry with count 2. The first removal leaves count 1, the
    // second takes the entry away, and the third finds nothing and returns false.
    progress.add_inventory_item(0, key);
    progress.add_inventory_item(0, key);
    EXPECT_TRUE(progress.remove_inventory_item(0, key));
    ASSERT_EQ(1u, progress.inventory().size());
    EXPECT_EQ(1, progress.inventory()[0].count);
    EXPECT_TRUE(progress.remove_inventory_item(0, key));
    EXPECT_FALSE(progress.remove_inventory_item(0, key));

    korvo::test::LogCapture log;
    // A record needs both its text path and its chapter. "d" has the chapter alone, so it stays
    // empty and the failed condition is logged.
    const auto reader = korvo::test::campaign_text(R"(<root><d diary_chapter="2"/><e lang_xml_path="p" diary_chapter="3"/></root>)");
    core::DiaryRecord only_chapter, both;
    only_chapter.load(reader, "d");
    both.load(reader, "e");
    EXPECT_TRUE(only_chapter.empty());
    EXPECT_NE(std::string::npos, log.text().find("!lang_xml_path_loaded && !diary_chapter_loaded"));
    // Records are found by their chapter: this one has chapter 3, so chapter 2 stays empty.
    progress.add_diary_record(both);
    EXPECT_EQ(1u, progress.diary_records(3).size());
    EXPECT_TRUE(progress.diary_records(2).empty());
}

TEST(CampaignProgress, StoredRecordsOfEveryVersion)
{
    // A graph record holding a version-2 base record with its dropped list of texts.
    korvo::io::MemStream out;
    // Two version bytes follow each other: 0 for the graph record itself, then 2 for the base
    // record inside it.
    out.write_byte(0);
    out.write_byte(2);
    out << std::string("0;1");
    // The play time. It is above 0, which makes this old record count as started.
    out.write_pod(1.5f);
    out.write_pod(std::int32_t(0));
    for (std::int32_t v : {4, 3, 20, 30})
        out.write_pod(v);
    // One completed action: the level's id and then the action's index, read back below as 0;0
    // with index 1.
    out.write_pod(std::int32_t(1));
    out << std::string("0;0");
    out.write_pod(std::int32_t(1));
    // The dropped list has a count of 2 and two texts. The reader must still pass over them, or it
    // would take the chapter count below from the wrong bytes.
    out.write_pod(std::int32_t(2));
    out << std::string("old") << std::string("texts");
    // One chapter of two level records, each with the play time that older files still hold.
    out.write_pod(std::int32_t(1));
    out.write_pod(std::int32_t(2));
    // Each level record is a version byte, the complete flag, the score, the play time and the
    // action index: 1 + 1 + 4 + 4 + 4 = 14 bytes. There are two, because the second reads
    // correctly only if the first was consumed to its last byte.
    for (std::int32_t level : {0, 1}) {
        out.write_byte(0);
        out.write_byte(level == 0 ? 1 : 0);
        out.write_pod(std::int32_t(70 + level));
        out.write_pod(12.5f);
        out.write_pod(std::int32_t(2 + level));
    }
    korvo::io::MemStream in(out.str());
    core::CampaignGraphProgress progress;
    progress.load(in);
    EXPECT_FALSE(in.fail());
    ASSERT_EQ(1u, progress.level_infos().size());
    ASSERT_EQ(2u, progress.level_infos()[0].size());
    for (std::int32_t level : {0, 1}) {
        const core::LevelInfo& info = progress.level_infos()[0][std::size_t(level)];
        EXPECT_EQ(level == 0, info.complete) << level;
        EXPECT_EQ(70 + level, info.score) << "the stored play time is skipped, level " << level;
        // This field stands behind the play time, so a reader that did not skip the float would
        // find its bytes here.
        EXPECT_EQ(2 + level, info.action_index) << level;
    }
    EXPECT_TRUE(progress.started()) << "a version-2 record is started when it has play time";
    EXPECT_EQ(20, progress.score(1));
    ASSERT_EQ(1u, progress.completed_level_actions().size());
    EXPECT_EQ(core::LevelActionID(StrDup("0;0"), 1), progress.completed_level_actions()[0]);

    // A level record keeps its place for the play time, so that files stay readable both ways.
    korvo::io::MemStream level_record;
    core::LevelInfo().write(level_record);
    // The 14 bytes are those of the record written by hand above, with four still spent on the
    // play time.
    EXPECT_EQ(14u, level_record.str().size());

    // The current record round-trips through the factory of its kind.
    core::CampaignGraphGroups campaign(korvo::test::campaign_reader("graph_groups.xml"));
    auto groups = campaign.create_progress();
    groups->start_campaign(campaign);
    // Completes the second of the two open levels, so that after the round trip 0;0;0 is the one
    // left open.
    play_level(*groups, campaign, "0;0;1");
    auto read = round_trip(groups);
    ASSERT_NE(nullptr, std::dynamic_pointer_cast<core::CampaignGraphGroupsProgress>(read));
    ASSERT_TRUE(read->bind(&campaign, nullptr));
    EXPECT_TRUE(read->level_info(StrDup("0;0;1")).complete);
    EXPECT_EQ(ids({"0;0;0"}), read->levels_active());
}

TEST(CampaignProgress, StoredIdsOutsideTheCampaignAreDroppedWhenBound)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    // A progress written for a bigger campaign: records for levels 0;9 and 6;0, a
    // completed action of level 7;0 and a current level 9;9.
    auto written = std::make_shared<core::CampaignGraphProgress>();
    // The progress has to stay unbound while it is filled. Bound to this campaign it would keep no
    // record outside it, as the end of this test shows.
    written->level_info(StrDup("0;9")).complete = true;
    written->level_info(StrDup("6;0")).complete = true;
    written->level_info(StrDup("0;1")).complete = true;
    written->set_completed_level_actions({core::LevelActionID(StrDup("7;0"), 0), core::LevelActionID(StrDup("0;1"), 0)});
    {
        korvo::test::LogCapture quiet;
        written->set_level_curr(StrDup("9;9"));
    }
    auto read = std::dynamic_pointer_cast<core::CampaignGraphProgress>(round_trip(written));
    ASSERT_NE(nullptr, read);

    korvo::test::LogCapture log;
    // Ids are checked here and not in load(), because a record being read does not know its
    // campaign yet.
    ASSERT_TRUE(read->bind(&campaign, nullptr));
    EXPECT_EQ((std::vector<core::LevelActionID>{core::LevelActionID(StrDup("0;1"), 0)}), read->completed_level_actions());
    EXPECT_TRUE(read->level_id_curr().empty());
    ASSERT_EQ(2u, read->level_infos().size()) << "records beyond the campaign's chapters are dropped";
    // Chapter 0 has three levels. The table may be shorter, so the check sets an upper limit.
    EXPECT_LE(read->level_infos()[0].size(), 3u);
    EXPECT_TRUE(read->level_info(StrDup("0;1")).complete) << "what fits is kept";
    EXPECT_NE(std::string::npos, log.text().find("7;0")) << "each dropped id is logged";

    // An id far outside the campaign never makes the table grow.
    read->level_info(StrDup("0;2000000000")).complete = true;
    EXPECT_LE(read->level_infos()[0].size(), 3u);
    EXPECT_FALSE(read->level_info(StrDup("0;2000000000")).complete);

    // The random kind drops a chosen level that no longer exists, so a new one is drawn.
    core::CampaignRandomLevel random_campaign(korvo::test::campaign_reader("random_level.xml"));
    korvo::io::MemStream out;
    out.write_byte(0);
    core::CampaignRandomLevelProgress blank;
    // The qualified name switches off the virtual call, so just the base part is written. A
    // virtual call would write the whole derived record, and the fields added by hand below would
    // come twice.
    static_cast<const core::CampaignProgressBase&>(blank).core::CampaignProgressBase::save(out);
    out.write_pod(std::int32_t(0));
    out << std::string("4;4");
    korvo::io::MemStream in(out.str());
    core::CampaignRandomLevelProgress random_progress;
    random_progress.load(in);
    // Loading keeps the id as it was stored; bind() is what clears it.
    EXPECT_EQ(StrDup("4;4"), random_progress.chosen_level());
    ASSERT_TRUE(random_progress.bind(&random_campaign, nullptr));
    EXPECT_TRUE(random_progress.chosen_level().empty());
    ASSERT_EQ(1u, random_progress.levels_active().size());
    // No seed is needed: nothing is complete, so every possible draw lies in chapter 0.
    EXPECT_EQ('0', random_progress.levels_active()[0].view()[0]);
}

TEST(CampaignProgress, ProgressOfAnotherKindDoesNotFit)
{
    korvo::test::LogCapture log;
    core::CampaignGraph graph(korvo::test::campaign_reader("graph.xml"));
    core::CampaignRandomLevel random(korvo::test::campaign_reader("random_level.xml"));
    EXPECT_FALSE(graph.create_progress()->bind(&random, nullptr));
    EXPECT_FALSE(random.create_progress()->bind(&graph, nullptr));
    // The same null sender with the fitting kind succeeds, so the two refusals above are due to
    // the kind of campaign.
    EXPECT_TRUE(random.create_progress()->bind(&random, nullptr));
}

// A progress asked about a campaign it does not fit, or with none bound, logs and answers
// as for an empty campaign, where it used to throw out of whatever screen asked.
TEST(CampaignProgress, QuestionsWithoutAFittingCampaignGetNeutralAnswers)
{
    korvo::test::LogCapture quiet;
    core::CampaignGraph graph(korvo::test::campaign_reader("graph.xml"));
    core::CampaignRandomLevel random(korvo::test::campaign_reader("random_level.xml"));
    core::CampaignGraphGroups groups(korvo::test::campaign_reader("graph_groups.xml"));
    struct Case {
        const char* what;
        std::shared_ptr<core::CampaignProgressBase> progress;
        const core::CampaignBase* bound;
        // The text of the failed condition that the log must contain: the cast for a campaign of
        // another kind, the member's name when none is bound.
        const char* check;
    };
    const Case cases[] = {
        {"graph on random", graph.create_progress(), &random, "dynamic_cast<const CampaignGraph*>(&campaign())"},
        {"random on graph", random.create_progress(), &graph, "dynamic_cast<const CampaignRandomLevel*>(&campaign())"},
        {"groups on graph", groups.create_progress(), &graph, "dynamic_cast<const CampaignGraphGroups*>(&campaign())"},
        {"graph unbound", graph.create_progress(), nullptr, "m_campaign"},
        {"random unbound", random.create_progress(), nullptr, "m_campaign"},
    };
    for (const Case& c : cases) {
        // A capture for each case inside the outer one, so a message must come from its own case.
        korvo::test::LogCapture log;
        // The result is ignored on purpose: these calls set up a progress without a fitting
        // campaign, and the question after them is what is tested.
        c.progress->bind(c.bound, nullptr);
        // Starts with one id, so that an empty list afterwards must come from the call and not
        // from the initial value.
        Ids active{StrDup("x")};
        EXPECT_NO_THROW(active = c.progress->levels_active()) << c.what;
        EXPECT_TRUE(active.empty()) << c.what;
        EXPECT_NE(std::string::npos, log.text().find(c.check)) << c.what << "\n" << log.text();
    }
}

