// The session: logging in and out, building the campaign when the skins are ready,
// the players' folders and the best-results table.
#include "campaign_fixture.h"

#include "game/core/campaign/campaign_graph_groups.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/session.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace core = korvo::game::core;
namespace logic = korvo::game::logic;
namespace fs = std::filesystem;
using korvo::StrDup;

namespace {

// Records login and logout packets in the order they arrive. Only packets sent after its
// construction are seen, so tests create it once the setup traffic is over.
struct Packets {
    explicit Packets(logic::GamePacketSender& sender)
    {
        client.set_sender(&sender);
        // The handlers hold a pointer to this object, so it must stay where it was built: a copy
        // or a moved instance would still record into the first one.
        for (int id : {core::packet_login, core::packet_logout})
            client.subscribe(id, [this, id](const logic::GameAction&) { seen.push_back(id); });
    }
    logic::GamePacketClient client;
    std::vector<int> seen;
};

// Gives each test its own folder, a profiles list tied to a file in it, and a loaded campaign
// file. The campaign is loaded by a free function and not handed to the session, so it must be in
// place before the skins are announced.
struct SessionFixture {
    explicit SessionFixture(const char* campaign_file = "graph.xml")
    {
        EXPECT_TRUE(core::load_campaign_xml(korvo::test::campaign_fixture(campaign_file)));
        profiles_path = (dir / "saves/profiles.dat").string();
        // Nothing has been written at this path yet, so the list starts empty; loading also tells
        // it where to save later.
        profiles.load(profiles_path);
    }
    // Sends the packet that makes a session build its campaign and bind the players to it. Tests
    // that need a campaign call this before logging anybody in.
    void skins_ready(core::Session& session) { session.packet_sender().send(logic::GameAction(core::packet_skins_ready)); }

    // Declared before the profiles and therefore destroyed after them: the list saves itself as it
    // goes, and its folder must still exist then.
    korvo::test::TempDir dir;
    std::string profiles_path;
    core::ProfilesList profiles;
};

} // namespace

TEST(CampaignSession, LoginAndLogoutPackets)
{
    SessionFixture f;
    core::SingleSession session(f.profiles, f.dir.str());
    f.skins_ready(session);
    Packets packets(session.packet_sender());
    auto anna = std::make_shared<core::Profile>("Anna");
    auto bob = std::make_shared<core::Profile>("Bob");
    f.profiles.add(anna);
    f.profiles.add(bob);

    struct Step {
        core::ProfilePtr login;
        std::vector<int> expected;
    };
    // 53 is the login packet and 54 the logout packet. Logging in the same profile twice sends
    // nothing, changing from Anna to Bob logs her out before he comes in, and logging out with
    // nobody there is silent.
    const std::vector<Step> steps = {
        {anna, {53}},
        {anna, {}},
        {bob, {54, 53}},
        {nullptr, {54}},
        {nullptr, {}},
    };
    for (const Step& step : steps) {
        // Cleared before every step, so the comparison covers the packets of that one call.
        packets.seen.clear();
        session.set_current_profile(step.login);
        EXPECT_EQ(step.expected, packets.seen) << "login of " << (step.login ? step.login->name() : "nobody");
    }
    // The last name outlives the logout: two steps with no profile have run since Bob left.
    EXPECT_EQ("Bob", session.last_logged_profile_name());
}

TEST(CampaignSession, FirstLoginMakesThePlayerAndSavesBeforeAnnouncingIt)
{
    SessionFixture f;
    core::SingleSession session(f.profiles, f.dir.str());
    f.skins_ready(session);
    auto anna = std::make_shared<core::Profile>("Anna");
    f.profiles.add(anna);
    bool saved_before_login = false;
    logic::GamePacketClient client;
    client.set_sender(&session.packet_sender());
    // The check runs inside the login packet's handler because the order is the point: by the time
    // listeners hear of the login, the file must already hold the new player. A second list reads
    // it from disk, so the state in memory cannot hide a late save.
    client.subscribe(core::packet_login, [&](const logic::GameAction&) {
        core::ProfilesList on_disk;
        on_disk.load(f.profiles_path);
        saved_before_login = on_disk.size() == 1 && on_disk.at(0)->has_property<core::CampaignPlayer>();
    });
    session.set_current_profile(anna);
    EXPECT_TRUE(saved_before_login);
    ASSERT_NE(nullptr, session.current_player());
    EXPECT_NE(nullptr, session.current_player()->campaign_progress());

    const std::string player_path = session.player_path();
    EXPECT_EQ(f.dir.str() + "/saves/autosave/" + session.current_player()->save_folder_name(), player_path);
    EXPECT_EQ(player_path + "/level_0;1", session.saved_game_path(StrDup("0;1")));
    EXPECT_EQ(player_path + "/restart_for_0;1", session.level_restart_folder(StrDup("0;1")));
    // The session returns full paths while write_file takes one relative to the temporary folder,
    // so the folder's name and the slash after it are cut off.
    f.dir.write_file(session.saved_game_path(StrDup("0;1")).substr(f.dir.str().size() + 1), "game");
    EXPECT_TRUE(session.saved_game_exists(StrDup("0;1")));
    const std::string blot = core::saved_game_blot_file(session.saved_game_path(StrDup("0;1")));
    EXPECT_EQ(player_path + "/level_0;1_foul_blot.png", blot);
    f.dir.write_file(blot.substr(f.dir.str().size() + 1), "picture");
    // The id 0;10 begins with 0;1, so a removal that matched files by the start of their name
    // would take this picture too.
    const std::string other_blot = core::saved_game_blot_file(session.saved_game_path(StrDup("0;10")));
    f.dir.write_file(other_blot.substr(f.dir.str().size() + 1), "picture");
    session.remove_saved_game(StrDup("0;1"));
    EXPECT_FALSE(session.saved_game_exists(StrDup("0;1")));
    EXPECT_FALSE(fs::exists(blot)) << "the blot's picture goes with its saved game";
    EXPECT_TRUE(fs::exists(other_blot)) << "another level's picture stays";
    // An id that climbs out of the player's folder or names another file there removes
    // nothing.
    f.dir.write_file(session.saved_game_path(StrDup("0;2")).substr(f.dir.str().size() + 1), "game");
    // Two files with the same name, one and two folders above the player's own, stand as bait for
    // ids that try to climb out.
    const std::string outside = f.dir.str() + "/saves/level_x";
    f.dir.write_file("saves/level_x", "another's");
    f.dir.write_file("saves/autosave/level_x", "another's");
    // The ids cover both kinds of slash, the parent folder alone, a valid id followed by a step
    // up, and the empty id.
    for (const char* id : {"../../level_x", "/../level_x", "..", "0;2/..", "x\\..\\y", ""}) {
        SCOPED_TRACE(id);
        // A new capture for each id, so every refusal has to write its own message and cannot pass
        // on an earlier one.
        korvo::test::LogCapture log;
        session.remove_saved_game(StrDup(id));
        EXPECT_NE(log.text().find("cannot name a saved game"), std::string::npos) << log.text();
    }
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(f.dir.str() + "/saves/autosave/level_x"));
    // The id 0;2/.. starts with the name of this game, which must survive the refusal.
    EXPECT_TRUE(session.saved_game_exists(StrDup("0;2")));
    // The whole folder of the player goes, together with the picture of 0;10 that the removal of a
    // single game left alone.
    session.remove_player_saves();
    EXPECT_FALSE(fs::exists(player_path));
}

TEST(CampaignSession, NoPlayerMeansNoPathsAndNothingDeleted)
{
    SessionFixture f;
    // Neither the skins packet nor a login follows, so this session has no campaign and no player.
    // The path calls must answer with empty strings, and the removal must return without touching
    // the disk.
    core::SingleSession session(f.profiles, f.dir.str());
    korvo::test::LogCapture log;
    EXPECT_EQ("", session.player_path());
    EXPECT_EQ("", session.saved_game_path(StrDup("0;0")));
    EXPECT_FALSE(session.saved_game_exists(StrDup("0;0")));
    session.remove_player_saves();
    EXPECT_EQ(nullptr, session.campaign());
    // The failed expectations are logged and not thrown, so the calls above all return and the log
    // is the only trace.
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: player"));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_campaign"));
}

TEST(CampaignSession, SkinsReadyBindsPlayersAndRestartsThoseOfAnotherCampaign)
{
    SessionFixture f("graph.xml");
    // Two players who played the graph campaign, one of them with a saved game.
    std::string folder;
    {
        core::SingleSession session(f.profiles, f.dir.str());
        f.skins_ready(session);
        // Each login creates that profile's player. Bob is the last one in, so the folder and the
        // saved game below are his.
        for (const char* name : {"Anna", "Bob"}) {
            auto p = std::make_shared<core::Profile>(name);
            f.profiles.add(p);
            session.set_current_profile(p);
        }
        folder = session.player_path();
        f.dir.write_file(session.saved_game_path(StrDup("0;0")).substr(f.dir.str().size() + 1), "game");
    }
    f.profiles.save();

    // The campaign file is now of another kind.
    ASSERT_TRUE(core::load_campaign_xml(korvo::test::campaign_fixture("graph_groups.xml")));
    // A second list is read from the file, so the players arrive as stored, with progress that
    // belongs to the graph campaign.
    core::ProfilesList profiles;
    profiles.load(f.profiles_path);
    core::SingleSession session(profiles, f.dir.str());
    korvo::test::LogCapture log;
    // Nobody logs in after this: the packet alone has to bind every stored player to the new
    // campaign.
    f.skins_ready(session);
    ASSERT_NE(nullptr, dynamic_cast<core::CampaignGraphGroups*>(session.campaign()));
    for (unsigned i = 0; i < profiles.size(); ++i) {
        auto player = profiles.at(i)->property<core::CampaignPlayer>();
        ASSERT_NE(nullptr, player);
        // A player whose progress does not fit the campaign is given a new one, and the type of
        // the progress shows it. The old kind would make the cast return null.
        EXPECT_NE(nullptr, dynamic_cast<core::CampaignGraphGroupsProgress*>(player->campaign_progress().get()))
            << profiles.at(i)->name();
    }
    EXPECT_FALSE(fs::exists(folder)) << "the saves of the old campaign are gone";
    EXPECT_NE(std::string::npos, log.text().find("Unsuccess player->init_campaign. Shall be new campaign"));
}

// A campaign file cut short or garbled is not the campaign: binding the players to the
// part read before the damage would drop the levels after it from their progress, and
// the profiles saved then would keep them dropped. It is refused, logged, and the
// players' files stay as they were.
TEST(CampaignSession, ADamagedCampaignFileLeavesThePlayersProgressAsItWas)
{
    SessionFixture f("graph.xml");
    {
        core::SingleSession session(f.profiles, f.dir.str());
        f.skins_ready(session);
        auto anna = std::make_shared<core::Profile>("Anna");
        f.profiles.add(anna);
        session.set_current_profile(anna);
        auto progress = session.current_player()->campaign_progress();
        // Two actions done in one level and one in the next give the profile progress that a
        // rebinding to a shortened campaign could lose.
        for (std::int32_t action = 0; action < 2; ++action)
            progress->complete_level_action(StrDup("0;0"), action);
        progress->complete_level_action(StrDup("0;1"), 0);
    }
    ASSERT_TRUE(f.profiles.save());
    // These bytes are the reference for every case: the file must match them exactly after the
    // refused campaign.
    const std::string saved = f.dir.read_file("saves/profiles.dat");
    std::string whole;
    {
        // Binary mode keeps the bytes as they are, so the cuts below fall at the same offsets on
        // every platform.
        std::ifstream in(korvo::test::campaign_fixture("graph.xml"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* what;
        std::string text;
    };
    // The first case ends just before the second level's tag and the next one five characters into
    // an attribute name. The last keeps all of the text but puts stray bytes ahead of that tag.
    // All three rely on these names being present in the fixture.
    const Case cases[] = {
        {"cut after the first level", whole.substr(0, whole.find("<level1"))},
        {"cut inside a tag", whole.substr(0, whole.find("level_for_activation_1") + 5)},
        {"garbled in the middle", whole.substr(0, whole.find("<level1")) + "\x01\xfe<<" + whole.substr(whole.find("<level1"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The good profile file is put back first, so each case starts from the same progress
        // whatever the one before it did.
        f.dir.write_file("saves/profiles.dat", saved);
        f.dir.write_file("campaign.xml", c.text);
        korvo::test::LogCapture log;
        EXPECT_FALSE(core::load_campaign_xml((f.dir / "campaign.xml").string()));
        EXPECT_NE(std::string::npos, log.text().find("campaign.xml")) << log.text();
        {
            core::ProfilesList profiles;
            profiles.load(f.profiles_path);
            core::SingleSession session(profiles, f.dir.str());
            // The fixture had loaded the graph campaign, yet there is nothing to fall back on: a
            // refused file leaves no earlier campaign in use.
            EXPECT_ANY_THROW(f.skins_ready(session)) << "no campaign to play";
        } // the profiles are saved as they go
        // Compared inside EXPECT_TRUE, so a mismatch does not print the binary contents of both
        // files.
        EXPECT_TRUE(saved == f.dir.read_file("saves/profiles.dat")) << "the completed levels are all kept";
    }
    // The intact file loads after three refusals, and the campaign left behind for later code is a
    // whole one.
    EXPECT_TRUE(core::load_campaign_xml(korvo::test::campaign_fixture("graph.xml")));
}

TEST(CampaignSession, EmptyCampaignIsFatal)
{
    SessionFixture f("empty.xml");
    core::SingleSession session(f.profiles, f.dir.str());
    korvo::test::LogCapture log;
    try {
        // The exception passes out through the packet sender to the caller, so sending the packet
        // is enough to catch it here.
        f.skins_ready(session);
        ADD_FAILURE() << "an empty campaign must stop the game";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string("campaign_empty"), e.what());
    }
}

TEST(CampaignSession, DefaultBestResultsKeepTheTenBest)
{
    struct Case {
        int entries;
        std::size_t expected;
    };
    const Case cases[] = {{12, 10}, {3, 3}, {0, 0}};
    for (const Case& c : cases) {
        SessionFixture f;
        auto skin = std::make_shared<core::XmlCampaignSkin>();
        std::string xml = "<root><menu><best-results><default>";
        // Scores rise with the number, so the best entry is the last one written. With 12 entries
        // they run from 100.7 to 1200.7, and the ten kept are players 3 to 12.
        for (int n = 1; n <= c.entries; ++n)
            xml += "<player" + std::to_string(n) + " score=\"" + std::to_string(n * 100) + ".7\"/>";
        xml += "</default></best-results></menu></root>";
        skin->app.load_from_text(xml);
        // Returns the key inside the text, so the name check below also proves which key was
        // looked up.
        skin->texts = [](std::string_view key) { return L"name of " + korvo::to_wide(key); };
        // The skin is set for the whole program and not for one session, so it has to be in place
        // before the defaults are loaded and is taken away again at the end of each round.
        core::set_campaign_skin(skin);
        core::SingleSession session(f.profiles, f.dir.str());
        session.load_default_best_results();
        const auto best = session.best_results(100);
        EXPECT_EQ(c.expected, best.size()) << c.entries << " default entries";
        if (!best.empty()) {
            // The fraction is dropped on reading: for 12 entries the text 1200.7 becomes 1200.
            EXPECT_EQ(c.entries * 100, static_cast<const core::GameScoreResult&>(*best[0].result).score());
            EXPECT_EQ("name of menu/best-results/default/player" + std::to_string(c.entries), best[0].player_name);
        }
        core::set_campaign_skin(nullptr);
    }
}

TEST(CampaignSession, FoulsFromTheSkinAndStatisticsFile)
{
    SessionFixture f;
    auto skin = std::make_shared<core::XmlCampaignSkin>();
    skin->common.load_from_text(R"(<root><menu><game><fouls type="cursor_hide" value="2.5"/></game></menu></root>)");
    core::set_campaign_skin(skin);
    core::SingleSession session(f.profiles, f.dir.str());
    f.skins_ready(session);
    // Nobody is logged in, so this login call changes no player, but it still reads the fouls from
    // the skin.
    session.set_current_profile(nullptr);
    EXPECT_EQ(core::FoulsSettings::cursor_hide, session.fouls().type) << "reloaded on every login call";
    auto* params = dynamic_cast<core::FoulCursorHideParams*>(session.fouls().params.get());
    ASSERT_NE(nullptr, params);
    // 2.5 has an exact binary form, so comparing for equality needs no tolerance.
    EXPECT_EQ(2.5f, params->value);
    core::set_campaign_skin(nullptr);

    korvo::io::MemStream out;
    session.write_statistics(out);
    korvo::io::MemStream in(out.str());
    session.read_statistics(in);
    EXPECT_FALSE(in.fail());
    // Reading must stop exactly where writing did. A byte too few or too many would shift whatever
    // follows the statistics in the same stream.
    EXPECT_EQ(out.str().size(), static_cast<std::size_t>(in.tellg()));
}
