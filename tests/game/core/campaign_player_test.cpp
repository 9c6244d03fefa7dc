// Profiles, the campaign player and the player's save folder.
#include "campaign_fixture.h"

#include "game/core/campaign/campaign_graph.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_skin.h"
#include "game/core/campaign/player_folder.h"
#include "game/core/campaign/profiles.h"
#include "game/logic/objects/game_packets.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace core = korvo::game::core;
namespace fs = std::filesystem;
using korvo::StrDup;

namespace {

// Builds a profile whose player has already started the given campaign, without a sender left in
// the player and without log output for the calling test.
core::ProfilePtr profile_with_player(const std::string& name, const core::CampaignBase* campaign)
{
    auto profile = std::make_shared<core::Profile>(name);
    auto player = std::make_shared<core::CampaignPlayer>();
    korvo::game::logic::GamePacketSender sender;
    player->set_packets_sender(&sender);
    {
        // The scope ends the capture right after the start of the campaign, so the messages of
        // this call do not reach a capture of the test itself.
        korvo::test::LogCapture quiet;
        player->new_campaign(campaign);
    }
    // The sender is a local and dies at the return, while the player lives on in the profile.
    // Without this the player would hold a dangling pointer.
    player->set_packets_sender(nullptr);
    // The property is kept under its type; tests get it back with
    // property<core::CampaignPlayer>().
    profile->set_property<core::CampaignPlayer>(player);
    return profile;
}

// Returns the names in list order, so one comparison checks both the content and the order.
std::vector<std::string> names_of(const core::ProfilesList& list)
{
    std::vector<std::string> names;
    for (const auto& p : list.profiles())
        names.push_back(p->name());
    return names;
}

} // namespace

TEST(CampaignPlayer, SaveFolderNamesFromGuidBytes)
{
    struct Case {
        std::array<std::uint8_t, 16> bytes;
        std::string expected;
    };
    // The braces set all 16 bytes to zero, so the case differs from the first one in byte 0 alone.
    std::array<std::uint8_t, 16> with_9a{};
    with_9a[0] = 0x9A;
    // Each byte gives two characters, 32 in all, and the text is not the plain hex form: a zero
    // byte gives "11" and 0x9A gives "A0". The other 15 bytes of the second case give the 30 ones.
    const Case cases[] = {
        {{}, std::string(32, '1')},
        {with_9a, "A0" + std::string(30, '1')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, core::save_folder_id_from_guid(c.bytes));

    core::CampaignPlayer player;
    // The first call makes the id and keeps it. Its value is not known in advance, so the test
    // checks its form and that a second call repeats it.
    const std::string name = player.save_folder_name();
    EXPECT_TRUE(core::is_save_folder_name(name)) << name;
    EXPECT_EQ(name, player.save_folder_name()) << "made once";
    // Mode 1 adds an S to the same id and makes no new one, so both modes of a player share the
    // first 32 characters.
    player.game_mode = 1;
    EXPECT_EQ(name + "S", player.save_folder_name());
}

TEST(CampaignPlayer, OnlyTheGamesOwnFolderNamesAreAccepted)
{
    const std::string good(32, 'A');
    struct Case {
        std::string name;
        bool accepted;
    };
    // A name is accepted when it is 32 characters from 0-9 and A-F, with at most one capital S
    // behind them. The wrong character stands at the start, the middle and the end in turn, so
    // each part of the text is covered. "../../" plus 26 letters, and 31 letters plus "/", have
    // the right length and must fail on their characters.
    const Case cases[] = {
        {good, true}, {good + "S", true}, {"0123456789ABCDEF0123456789ABCDEF", true},
        {good.substr(1), false}, {good + "SS", false}, {good + "s", false}, {std::string(32, 'a'), false},
        {std::string(31, 'A') + "G", false}, {"G" + std::string(31, 'A'), false},
        {std::string(16, '0') + "Z" + std::string(15, '0'), false}, {"", false}, {"..", false}, {"../../" + good.substr(6), false}, {good.substr(1) + "/", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accepted, core::is_save_folder_name(c.name)) << "\"" << c.name << "\"";
}

TEST(CampaignPlayer, RemovingAFolderNeverLeavesTheSavesFolder)
{
    korvo::test::TempDir dir;
    const std::string saves = (dir / "saves/autosave").string();
    const std::string good(32, 'B');
    dir.write_file("saves/autosave/" + good + "/level_0;0", "saved game");
    dir.write_file("victim/precious.txt", "keep me");
    fs::create_directories(dir / "saves/autosave");
    // This name has the accepted form, so the name check lets it pass. The refusal must come from
    // the entry being a symbolic link to a folder outside.
    const std::string linked(32, 'C');
    fs::create_directory_symlink(dir / "victim", dir / "saves/autosave" / linked);

    korvo::test::LogCapture log;
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"../../victim", false},
        {"..", false},
        {linked, false},
        {good, true},
        {std::string(32, 'D'), true}, // missing: nothing to do
    };
    // The result tells whether the folder is gone afterwards, which is why a missing folder counts
    // as removed.
    for (const Case& c : cases)
        EXPECT_EQ(c.removed, core::remove_player_folder(saves, c.name)) << c.name;
    // Checked after all the cases, so it covers both ways to the victim folder: the climbing path
    // and the link.
    EXPECT_EQ("keep me", dir.read_file("victim/precious.txt"));
    EXPECT_FALSE(fs::exists(dir / "saves/autosave" / good));
    EXPECT_NE(std::string::npos, log.text().find("../../victim"));
}

TEST(CampaignPlayer, RecordRoundTripAndVersions)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    auto profile = profile_with_player("Anna", &campaign);
    auto player = profile->property<core::CampaignPlayer>();
    // Called for its effect: the id is made at the first request. Without this call the comparison
    // of ids below would hold for two empty texts.
    player->save_folder_name();
    player->add_trophy({1, 2, 3});
    player->add_dialog_text("met_owl");
    // Marking lesson 2 grows the list to three entries, 0 to 2, which is the size expected after
    // reading.
    player->set_tutor_lesson_done(2);
    player->set_carried_counters(3, 400);
    player->set_carry_over(true);

    // Objects are stored under their class names, and the factories make them again from these, so
    // they must be registered before the read.
    core::register_profile_factories();
    korvo::io::MemStream out;
    korvo::io::write_ptr(out, profile);
    EXPECT_NE(std::string::npos, out.str().find("class korvo::game::core::CampaignPlayer"));
    korvo::io::MemStream in(out.str());
    core::ProfilePtr read;
    // Reads through the shared pointer, so the profile, its player and the player's progress are
    // all new objects and share nothing with the written ones.
    korvo::io::read_ptr(in, read);
    ASSERT_NE(nullptr, read);
    auto again = read->property<core::CampaignPlayer>();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(player->save_folder_id(), again->save_folder_id());
    EXPECT_EQ((std::vector<core::TrophyId>{{1, 2, 3}}), again->trophies());
    EXPECT_EQ(1u, again->dialog_texts().count("met_owl"));
    EXPECT_TRUE(again->tutor_lesson_done(2));
    // Lesson 7 lies past the end of the list: the answer is false and the list keeps its three
    // entries.
    EXPECT_FALSE(again->tutor_lesson_done(7));
    EXPECT_EQ(3u, again->tutor_lessons().size()) << "asking does not grow the lessons";
    EXPECT_TRUE(again->carry_over());
    EXPECT_EQ(400, again->carried_counters().points);
    ASSERT_NE(nullptr, again->campaign_progress());
    EXPECT_EQ(1u, again->campaign_progress()->inventory().size()) << "a new campaign holds one torch";

    // In mode 1 new counters are ignored, so 400 stays in place of 9, and carry_over() answers
    // false although the flag was read back as true just above.
    again->game_mode = 1;
    again->set_carried_counters(9, 9);
    EXPECT_EQ(400, again->carried_counters().points) << "mode 1 keeps the carried pair";
    EXPECT_FALSE(again->carry_over());
}

TEST(CampaignPlayer, ATrophyIsRecordedOnceInTheOrderOfPurchase)
{
    core::CampaignPlayer player;
    EXPECT_TRUE(player.add_trophy({0, 1, 0}));
    EXPECT_TRUE(player.add_trophy({-1, 0, 2}));
    EXPECT_FALSE(player.add_trophy({0, 1, 0})) << "bought already";
    EXPECT_TRUE(player.has_trophy({-1, 0, 2}));
    // Differs from the recorded {-1, 0, 2} in the first number alone, so all three numbers must
    // take part in the comparison.
    EXPECT_FALSE(player.has_trophy({0, 0, 2}));
    // The list stays in the order of the calls; a sorted one would begin with -1.
    EXPECT_EQ((std::vector<core::TrophyId>{{0, 1, 0}, {-1, 0, 2}}), player.trophies());
}

TEST(CampaignPlayer, RecordsOfEveryVersionReadTheirTrophies)
{
    // The record of a player without trophies ends in an int32 count of 0; older records
    // differ from it only in their first byte and in what follows that count.
    core::register_profile_factories();
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    auto player = profile_with_player("Anna", &campaign)->property<core::CampaignPlayer>();
    korvo::io::MemStream out;
    player->save(out);
    const std::string current = out.str();
    // Guards the subtraction below: sizes are unsigned, so a record shorter than 5 bytes would
    // give a huge length.
    ASSERT_GT(current.size(), 5u);
    // Drops the version byte in front and the four bytes of the trophy count at the end, 5 in all.
    // What remains is common to all the cases.
    const std::string body = current.substr(1, current.size() - 5);
    // The raw bytes of the number in the machine's own order, as the record holds them.
    const auto int32 = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    struct Case {
        const char* what;
        char version;
        std::string trophies;
        std::vector<core::TrophyId> expected;
    };
    // Version 0 stores pairs: (3, 1) and (0, 2) become {-1, 3, 1} and {-1, 0, 2}, listed by slot
    // and not in file order, with -1 for the chapter. Version 1 stores triples, and two equal ones
    // become one. Version 2 stores triples too and keeps their order, so {1, 0, 4} stays before
    // {-1, 0, 0}.
    const Case cases[] = {
        {"the first record: none", 0, int32(0), {}},
        {"the first record: slot to item, no chapter", 0, int32(2) + int32(3) + int32(1) + int32(0) + int32(2),
         {{-1, 0, 2}, {-1, 3, 1}}},
        {"the second record keeps each key once", 1, int32(2) + int32(1) + int32(0) + int32(4) + int32(1) + int32(0) +
                                                         int32(4),
         {{1, 0, 4}}},
        {"the present record, in the order of purchase", 2,
         int32(2) + int32(1) + int32(0) + int32(4) + int32(-1) + int32(0) + int32(0), {{1, 0, 4}, {-1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The version is added as a string of exactly one character, because version 0 is a zero
        // byte and would end a C string.
        korvo::io::MemStream in(std::string(1, c.version) + body + c.trophies);
        core::CampaignPlayer read;
        read.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(c.expected, read.trophies());
        EXPECT_EQ(player->save_folder_id(), read.save_folder_id()) << "the rest of the record stands";
        EXPECT_NE(nullptr, read.campaign_progress());
    }
}

TEST(CampaignPlayer, StoredFolderNameOfAnotherFormIsNotUsed)
{
    // A record written with a folder name that climbs out of the saves folder.
    core::CampaignPlayer player;
    // This player was not asked for a folder name, so its stored id is an empty text: four length
    // bytes of 0 and nothing behind them.
    korvo::io::MemStream out;
    player.save(out);
    std::string bytes = out.str();
    const std::string evil = "../../../home";
    // The folder id follows the version and flag bytes: an int32 length and the text.
    const std::int32_t length = static_cast<std::int32_t>(evil.size());
    // Offset 2 is the length behind the two leading bytes. It changes from 0 to 13, and the 13
    // characters go in at offset 6, directly after it. The rest of the record moves back
    // unchanged.
    bytes.replace(2, 4, std::string(reinterpret_cast<const char*>(&length), 4));
    bytes.insert(6, evil);
    korvo::io::MemStream in(bytes);
    korvo::test::LogCapture log;
    core::CampaignPlayer read;
    read.load(in);
    // The refused name does not spoil the read: it was stored correctly, so the fields behind it
    // still line up.
    EXPECT_FALSE(in.fail());
    EXPECT_TRUE(read.save_folder_id().empty());
    EXPECT_TRUE(core::is_save_folder_name(read.save_folder_name())) << "a new name of the game's own form";
    EXPECT_NE(std::string::npos, log.text().find(evil));
}

TEST(CampaignPlayer, NewCampaignAndTheCompletedActionsSetting)
{
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    struct Case {
        const char* skin; // the common skin's text
        // How many completed actions are left after the second new_campaign().
        std::size_t kept;
    };
    // Without the setting the actions are cleared, as with "true"; an explicit "false" keeps them.
    const Case cases[] = {
        {"<root/>", 0},
        {R"(<root><menu><CampaignProgress clear_completed_levels_actions_when_new_campaign="false"/></menu></root>)", 1},
        {R"(<root><menu><CampaignProgress clear_completed_levels_actions_when_new_campaign="true"/></menu></root>)", 0},
    };
    for (const Case& c : cases) {
        auto skin = std::make_shared<core::XmlCampaignSkin>();
        skin->common.load_from_text(c.skin);
        core::set_campaign_skin(skin);
        // Declared before the player, so it is destroyed after it and the player's pointer stays
        // valid.
        korvo::game::logic::GamePacketSender sender;
        core::CampaignPlayer player;
        player.set_packets_sender(&sender);
        // The first call creates the progress that the next line needs; the second call is the one
        // under test.
        player.new_campaign(&campaign);
        player.campaign_progress()->set_completed_level_actions({core::LevelActionID(StrDup("0;0"), 0)});
        player.new_campaign(&campaign);
        EXPECT_EQ(c.kept, player.campaign_progress()->completed_level_actions().size()) << c.skin;
        // Holds for every case: the second start does not add another entry to the inventory, even
        // where the actions are kept.
        EXPECT_EQ(1u, player.campaign_progress()->inventory().size());
    }
    // The skin is shared by the whole process, so the last case's skin must not stay for later
    // tests.
    core::set_campaign_skin(nullptr);
}

TEST(CampaignProfiles, ListOrderAndNames)
{
    core::ProfilesList list;
    for (const char* name : {"Anna", "Bob", "Cid"})
        list.add(std::make_shared<core::Profile>(name));
    list.add(std::make_shared<core::Profile>("Anna"));
    EXPECT_EQ(3u, list.size()) << "a second Anna is ignored";
    // For a name that is not found index_of() gives the size of the list, here 3, so a caller has
    // to compare with size() before using it.
    EXPECT_EQ(3u, list.index_of("anna")) << "names compare exactly";
    list.remove("Anna");
    // Removal moves the last entry into the gap: Cid goes from index 2 to 0 and Bob stays at 1. An
    // index taken before a removal may therefore name another profile afterwards.
    EXPECT_EQ((std::vector<std::string>{"Cid", "Bob"}), names_of(list));
    EXPECT_EQ(nullptr, list.at(5));
}

TEST(CampaignProfiles, FileRoundTrip)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "saves/profiles.dat").string();
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    {
        core::ProfilesList list;
        // The file does not exist yet. The call is still needed, as it gives the list the path
        // that save() writes to.
        list.load(path);
        list.add(profile_with_player("Anna", &campaign));
        list.add(std::make_shared<core::Profile>("Bob"));
        EXPECT_TRUE(list.save());
    }
    core::ProfilesList list;
    EXPECT_TRUE(list.load(path));
    EXPECT_EQ((std::vector<std::string>{"Anna", "Bob"}), names_of(list));
    EXPECT_TRUE(list.find("Anna")->has_property<core::CampaignPlayer>());
    // A profile without a player comes back without one; reading does not add it.
    EXPECT_FALSE(list.find("Bob")->has_property<core::CampaignPlayer>());
    // Counts every entry of the saves folder, so a temporary file left by the save would make it
    // 2.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "saves")) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(1u, files) << "only the profiles file, no temporary file";
}

TEST(CampaignProfiles, DamagedFileKeepsTheOthersAside)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "profiles.dat").string();
    core::CampaignGraph campaign(korvo::test::campaign_reader("graph.xml"));
    std::string first_two;
    {
        // No save() is called here: the file is complete at the latest when the list is destroyed
        // at the end of this scope.
        core::ProfilesList list;
        list.load(path);
        list.add(profile_with_player("Anna", &campaign));
        list.add(profile_with_player("Bob", &campaign));
        list.add(profile_with_player("Cid", &campaign));
    }
    const std::string whole = dir.read_file("profiles.dat");
    const std::size_t bob = whole.find("Bob");
    ASSERT_NE(std::string::npos, bob);
    // The cut lies 40 bytes after the start of Bob's name, inside his record: Anna is whole, Bob
    // is broken and Cid is missing.
    const std::string truncated = whole.substr(0, bob + 40);
    dir.write_file("profiles.dat", truncated);

    korvo::test::LogCapture log;
    {
        core::ProfilesList list;
        EXPECT_FALSE(list.load(path));
        EXPECT_EQ((std::vector<std::string>{"Anna"}), names_of(list)) << "only the profiles read completely";
        // The list stays usable after the damage. It is saved under the original path, so Dan must
        // appear there and not in the file put aside.
        list.add(std::make_shared<core::Profile>("Dan"));
    } // the destructor saves
    EXPECT_EQ(truncated, dir.read_file("profiles.dat.bad")) << "the damaged file is kept for the other profiles";
    EXPECT_NE(std::string::npos, log.text().find("profiles.dat"));
    core::ProfilesList list;
    EXPECT_TRUE(list.load(path));
    EXPECT_EQ((std::vector<std::string>{"Anna", "Dan"}), names_of(list));
}

// A profiles file damaged from its first bytes holds no profile that can be read, yet it
// may be the player's only copy: like a file cut later, it is kept aside, logged, and the
// list saved in its place starts empty.
TEST(CampaignProfiles, AFileDamagedFromItsStartIsKeptAside)
{
    std::string empty, whole;
    {
        korvo::test::TempDir dir;
        {
            core::ProfilesList list;
            list.load((dir / "profiles.dat").string());
            list.save();
            // Read before Anna is added, so it holds just the stream's header, the version and a
            // count of 0.
            empty = dir.read_file("profiles.dat");
            list.add(std::make_shared<core::Profile>("Anna"));
        }
        whole = dir.read_file("profiles.dat");
    }
    // Version and count are four bytes each, so the header is what remains of the empty file
    // without its last 8 bytes.
    const std::size_t header = empty.size() - 8; // the stream's header, then version and count
    std::string huge_count = whole;
    // Overwrites the count behind the four version bytes. The four bytes read the same in either
    // byte order and give 2147483519, far more profiles than the few bytes behind them can hold.
    huge_count.replace(header + 4, 4, std::string("\x7f\xff\xff\x7f", 4));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The text contains a zero byte, so its length is taken from the array, less the closing zero.
    static const char random[] = "\x93\x1f\xc4\x00\x7a\xee\x01\x42 no header at all";
    const Case cases[] = {
        // What a disk-full write or a cut copy leaves; no save of this program does, as
        // every save is written whole beside the file before it takes its place.
        {"zero bytes", ""},
        {"random bytes", std::string(random, sizeof random - 1)},
        {"no header, only a count", std::string("\0\0\0\0\1\0\0\0", 8)},
        {"cut in the header", whole.substr(0, 10)},
        {"cut after the version", whole.substr(0, header + 4)},
        {"a count the file cannot hold", huge_count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::TempDir dir;
        const std::string path = (dir / "profiles.dat").string();
        dir.write_file("profiles.dat", c.bytes);
        korvo::test::LogCapture log;
        {
            core::ProfilesList list;
            // A file that exists but has no bytes counts as damaged like the others.
            EXPECT_FALSE(list.load(path));
            EXPECT_EQ(0u, list.size());
        } // the destructor saves the empty list
        // Checked after the list was destroyed, so it also proves that saving the empty list
        // leaves the copy put aside as it was.
        ASSERT_TRUE(fs::exists(dir / "profiles.dat.bad"));
        EXPECT_EQ(c.bytes, dir.read_file("profiles.dat.bad"));
        EXPECT_NE(std::string::npos, log.text().find("is damaged")) << log.text();
    }
}

// A profiles file whose second entry refers to the first profile with a count record of
// its own (or none) must not give that profile a second owner: the file is put aside and
// the profile read before the damage is kept, alive and whole.
TEST(CampaignProfiles, ReferenceWithAForeignCountRecordPutsTheFileAside)
{
    for (bool null_count : {true, false}) {
        korvo::test::TempDir dir;
        const fs::path target = dir / "profiles.dat";
        auto anna = std::make_shared<core::Profile>("Anna");
        {
            korvo::io::OFStream out(target.string());
            // The file is written by hand in the form of a profiles file: the version, the number
            // of entries, then the entries themselves.
            out.write_pod(std::int32_t(0));
            korvo::io::write_count(out, 2);
            korvo::io::write_ptr(out, anna);
            out.write_object(anna.get()); // the same profile again, paired with another count
            if (null_count) {
                out.write_pod_object(nullptr, 4, "long");
            } else {
                korvo::PtrRefsImpl<core::Profile*, korvo::CheckedDeleter<core::Profile>> stray(anna.get());
                korvo::io::detail::write_count_record(out, &stray);
            }
            // The file must be closed before the list loads it, as buffered bytes might otherwise
            // be missing from the disk.
            ASSERT_TRUE(out.close());
        }
        korvo::test::LogCapture log;
        core::ProfilesList list;
        EXPECT_FALSE(list.load(target.string()));
        EXPECT_TRUE(fs::exists(dir / "profiles.dat.bad"));
        ASSERT_EQ(1u, list.size());
        // This is the profile made by the read, a different object from anna above, so its count
        // is not touched by the owners in this test.
        const core::ProfilePtr first = list.at(0);
        EXPECT_EQ("Anna", first->name());
        EXPECT_EQ(2, first.use_count()) << "the list and this copy own it, nothing else";
    }
}

TEST(CampaignProfiles, FailedSaveLeavesTheOldFile)
{
    korvo::test::TempDir dir;
    const fs::path target = dir / "profiles.dat";
    core::ProfilesList list;
    list.load(target.string());
    // Made after load(), which therefore meets a missing file and no damage. A folder that is not
    // empty cannot be replaced by a renamed file.
    fs::create_directories(target / "inside"); // the rename into place must fail
    list.add(std::make_shared<core::Profile>("Anna"));
    korvo::test::LogCapture log;
    EXPECT_FALSE(list.save());
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    // The list saves once more when it is destroyed at the end of the test, so the blocking folder
    // is taken away first.
    fs::remove_all(target);
}
