// The object base, taken objects and the inventory, the bad-click counter, and the
// silent sound files that may be made for missing sounds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/level/place.h"
#include "game/logic/objects/bad_clicks.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/taken_objs.h"
#include "game/logic/tasks/game_message.h"
#include "game/logic/tasks/task_element.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/objects_game_double.h"
#include "support/temp_dir.h"

namespace korvo::test {
namespace {

// Drives the game held in a GameDouble, or a bare record or sound player, and compares what comes
// out: packets counted by the double, fields after a save and a load through a MemStream, files in
// a temporary directory, and log text. A LogCapture has to exist before the call whose message is
// looked for, so its place in a test matters. Probe notes the order in which its hooks run, while
// two_positions and place_of build two descriptions of one object that must match until a test
// changes one of them.
class Probe : public Obj {
public:
    void subscribe_packets() override { calls.push_back("subscribe"); }
    void on_attached() override { calls.push_back("attached"); }
    std::vector<std::string> calls;
};

TEST(ObjectsBase, AttachSubscribesFirstAndWarnsOnSecondAttach)
{
    GameDouble g;
    Probe obj;
    LogCapture log;
    obj.set_game(&g.game);
    EXPECT_EQ((std::vector<std::string>{"subscribe", "attached"}), obj.calls);
    // No game is set before the first attachment, so the check holds and its text must be absent
    // here.
    EXPECT_EQ(std::string::npos, log.text().find("!m_game && game")) << log.text();
    obj.set_game(&g.game);
    // Each attachment adds two entries, so 4 means both hooks ran again: the failed check logs but
    // does not stop the call.
    EXPECT_EQ(4u, obj.calls.size()) << "a second attachment still runs";
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: !m_game && game")) << log.text();
}

TEST(ObjectsBase, LoadedObjectIsDetachedWhateverVersionByte)
{
    GameDouble g;
    for (std::uint8_t version : {std::uint8_t(0), std::uint8_t(7), std::uint8_t(255)}) {
        Probe obj;
        // Attached first, so that the null game after the load shows that load cleared it, not
        // that it was never set.
        obj.set_game(&g.game);
        io::MemStream stream;
        // This one byte is the whole record of the object base; no value of it may make load fail
        // or read on past the end.
        stream.write_byte(version);
        obj.load(stream);
        EXPECT_FALSE(stream.fail()) << int(version);
        EXPECT_EQ(nullptr, obj.game()) << int(version);
    }
}

// ---- taken objects and inventory ----

TakenObjInfo two_positions()
{
    TakenObjInfo info;
    info.name = StrDup("Vase");
    // The entries differ in window, plane and point, so values mixed up between them would show in
    // a comparison.
    info.positions = {{0, 1, {10.0f, 20.0f}}, {1, 2, {30.0f, 40.5f}}};
    return info;
}

Place place_of(const TakenObjInfo& info)
{
    Place place;
    place.m_obj_creation_data.obj_name = info.name;
    // The last two arguments are made up here rather than taken from the info, so a match must not
    // depend on them.
    for (const auto& p : info.positions)
        place.m_obj_creation_data.positions.emplace_back(p.window, p.plane, p.point, 3, true);
    return place;
}

TEST(TakenObjects, MatchesOnlyTheSamePositionsExactly)
{
    const TakenObjInfo info = two_positions();
    EXPECT_TRUE(info.matches(place_of(info)));

    // Each mismatch starts from a fresh copy of the matching place, so the one change made to it
    // is the only possible cause of the refusal.
    Place fewer = place_of(info);
    fewer.m_obj_creation_data.positions.pop_back();
    EXPECT_FALSE(info.matches(fewer));

    Place moved = place_of(info);
    float& y = moved.m_obj_creation_data.positions[1].point.y;
    // The next float above 40.5 is about 40.500004; a comparison with a tolerance would let it
    // pass.
    y = std::nextafter(y, 100.0f);
    EXPECT_FALSE(info.matches(moved)) << "the last float bit counts";

    Place other = place_of(info);
    other.m_obj_creation_data.obj_name = StrDup("Cup");
    EXPECT_FALSE(info.matches(other));
}

TEST(TakenObjects, RecordsRoundTripAndAcceptTheCountMarker)
{
    const TakenObjInfo info = two_positions();
    io::MemStream stream;
    info.save(stream);
    TakenObjInfo back;
    // A leftover entry that load has to replace: if it appended instead, back would hold three
    // positions and differ from info.
    back.positions.push_back({9, 9, {9.0f, 9.0f}});
    back.load(stream);
    EXPECT_FALSE(stream.fail());
    EXPECT_EQ(info, back);

    // The same record with its count written as -2 followed by 3.
    io::MemStream marked;
    // Written by hand in the order load reads: a leading byte, the name, the count, then the
    // entries.
    marked.write_byte(0);
    marked << std::string("Key");
    marked << std::int32_t(-2) << std::int32_t(3);
    for (int i = 0; i < 3; ++i) {
        // Every entry has a leading byte of its own before window, plane and the two coordinates.
        // The window is set to i, so the third entry must come back with window 2.
        marked.write_byte(0);
        marked << std::int32_t(i) << std::int32_t(0) << float(i) << 0.0f;
    }
    TakenObjInfo read;
    read.load(marked);
    EXPECT_FALSE(marked.fail());
    ASSERT_EQ(3u, read.positions.size());
    EXPECT_EQ(2, read.positions[2].window);

    InventoryItem item{StrDup("Candle"), 4};
    io::MemStream items;
    item.save(items);
    InventoryItem item_back;
    item_back.load(items);
    EXPECT_EQ(item, item_back);
}

TEST(TakenObjects, CountBeyondTheBytesFailsWithoutAllocating)
{
    io::MemStream stream;
    stream.write_byte(0);
    // The stream ends right after the count, so not one of the hundred million entries is there to
    // read; load has to fail and leave the list empty.
    stream << std::string("Key") << std::int32_t(100000000);
    TakenObjInfo read;
    read.load(stream);
    EXPECT_TRUE(stream.fail());
    EXPECT_TRUE(read.positions.empty());
}

TEST(Inventory, AddTakeAndTakeByKeysInOrder)
{
    GameDouble g;
    const StrDup key("Key");
    g.game.inventory_add(key);
    g.game.inventory_add(key);
    // Adding a name already held raises the count of its item instead of making a second one.
    ASSERT_EQ(1u, g.campaign.items.size());
    EXPECT_EQ(2, g.campaign.items[0].count);
    EXPECT_TRUE(g.game.inventory_take(key));
    EXPECT_TRUE(g.game.inventory_take(key));
    // The take that brings the count from 1 to 0 also removes the item, so no entry with a zero
    // count stays behind.
    EXPECT_TRUE(g.campaign.items.empty());
    EXPECT_FALSE(g.game.inventory_take(key)) << "a third take finds nothing";

    // Two items whose presentations carry the key "fire": the earlier one gives.
    for (const char* name : {"Match", "Lighter"}) {
        auto kind = g.add_kind(name, {std::string(name) + "_p"});
        // The key is put on the presentation, not on the item, so a search by key has to get from
        // the item's name to its kind and on to the presentation.
        g.data->presentations[Name(std::string(name) + "_p")]->keys.add("fire");
    }
    g.game.inventory_add(StrDup("Match"));
    g.game.inventory_add(StrDup("Lighter"));
    EXPECT_TRUE(g.game.inventory_has_by_keys("fire"));
    EXPECT_FALSE(g.game.inventory_has_by_keys("water"));
    EXPECT_TRUE(g.game.inventory_take_by_keys("fire"));
    // Match was added first and is the one used up; Lighter stays although it carries the same
    // key.
    ASSERT_EQ(1u, g.campaign.items.size());
    EXPECT_EQ(StrDup("Lighter"), g.campaign.items[0].name);
}

TEST(Inventory, UnknownKindIsSkippedWithACheck)
{
    GameDouble g;
    // No kind named Ghost is registered. The capture starts only after this call, so the message
    // found below comes from the search.
    g.game.inventory_add(StrDup("Ghost"));
    LogCapture log;
    EXPECT_FALSE(g.game.inventory_has_by_keys("fire"));
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: obj_data")) << log.text();
}

// ---- bad clicks ----

TEST(BadClicks, FoulsByTheDefaultAmounts)
{
    struct Case {
        bool reset_on_foul;
        std::vector<bool> fouls; // answers of successive clicks
    };
    // In both rows the third click is the first foul. With the reset the count starts over, so the
    // next foul is the sixth click; without it the counter stays at its limit and the fourth and
    // fifth clicks are fouls too.
    const Case cases[] = {
        {true, {false, false, true, false, false, true}},
        {false, {false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        BadClicks clicks;
        for (std::size_t i = 0; i < c.fouls.size(); ++i)
            EXPECT_EQ(c.fouls[i], clicks.add_click(0.0f, c.reset_on_foul)) << "click " << i << " reset " << c.reset_on_foul;
    }
}

TEST(BadClicks, FallsWhileTheGameRunsOnly)
{
    GameDouble g;
    // The counter falls by the seconds passed while running: 2.0 less 1.0 gives 1.0, and 1.5 more
    // would give -0.5, which is held at 0.
    g.game.bad_clicks.error = 2.0f;
    g.game.set_paused(true);
    g.game.update(1.0f);
    EXPECT_EQ(2.0f, g.game.bad_clicks.error) << "paused";
    g.game.set_paused(false);
    g.game.update(1.0f);
    EXPECT_EQ(1.0f, g.game.bad_clicks.error);
    g.game.update(1.5f);
    EXPECT_EQ(0.0f, g.game.bad_clicks.error) << "never below zero";
}

TEST(BadClicks, GameCountsOnlyAllowedClicksAndSendsTheFoul)
{
    GameDouble g;
    g.game.bad_click();
    g.game.bad_click();
    EXPECT_EQ(0, g.count(game_action_foul));
    g.game.bad_click();
    // The bad-click packet goes out for each of the three clicks, while the foul follows the third
    // alone.
    EXPECT_EQ(3, g.count(game_action_bad_click));
    EXPECT_EQ(1, g.count(game_action_foul));

    // A subscriber that forbids the foul: nothing is counted.
    GamePacketClient client;
    client.set_sender(g.sender.get());
    // The subscriber answers by writing into the packet's data, so the game has to read
    // foul_allowed after the packet was delivered and before it counts the click.
    client.subscribe(game_action_bad_click,
                     [](const GameAction& a) { a.data<GameActionData_BadClick>()->foul_allowed = false; });
    const float before = g.game.bad_clicks.error;
    g.game.bad_click();
    EXPECT_EQ(before, g.game.bad_clicks.error);

    io::MemStream stream;
    // 3.5 has an exact float form, so the loaded value can be compared for equality.
    g.game.bad_clicks.error = 3.5f;
    g.game.bad_clicks.save(stream);
    BadClicks back;
    back.load(stream);
    EXPECT_EQ(3.5f, back.error);
}

// ---- silent sound files ----

TEST(SilentSounds, MadeOnlyBelowTheDataRootAndOnlyWhenAllowed)
{
    TempDir dir;
    struct Case {
        std::string name;
        bool allow;
        bool made;
    };
    // Both slash styles must lead to the same folder below the root. A name may start in data and
    // still leave the root, as data/../../outside2.wav does, and a drive letter counts as absolute
    // on every platform.
    const Case cases[] = {
        {"data/sound/a.wav", true, true},
        {"data\\sound\\b.wav", true, true},
        {"data/sound/c.wav", false, false},
        {"../outside.wav", true, false},
        {"data/../../outside2.wav", true, false},
        {"/tmp/absolute.wav", true, false},
        {"C:\\absolute.wav", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        GameDouble g;
        // The root is one level down inside the temporary directory, so a file that escaped it by
        // one step would land where the checks at the end can see it.
        g.game.sound().set_data_root(dir.path() / "root");
        LogCapture log;
        const bool played = g.game.sound().play_sound_file(c.name, false, c.allow);
        EXPECT_EQ(c.made, played) << c.name;
        // Only names that lead outside must log a refusal. c.wav is a proper name that merely
        // lacks permission, and the empty name is left out of this check.
        if (!c.made && c.allow && !c.name.empty()) {
            EXPECT_NE(std::string::npos, log.text().find("refusing")) << c.name << "\n" << log.text();
        }
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "root/data/sound/a.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "root/data/sound/b.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "root/data/sound/c.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside.wav"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside2.wav"));
    const std::string wav = dir.read_file("root/data/sound/a.wav");
    // A plain WAV header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for
    // the head of the data chunk.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
    // The 4-byte size after RIFF puts the WAVE mark at offset 8.
    EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVE", 4));
}

TEST(SilentSounds, AnExistingFileIsNeverReplaced)
{
    TempDir dir;
    dir.write_file("data/broken.wav", "not a sound");
    SoundPlayer player;
    player.set_data_root(dir.path());
    // Playing always fails here, as it would for a broken file. Making silent files is allowed in
    // the call below, so only the fact that the file exists keeps it from being overwritten.
    player.set_play_function([](const std::string&, bool) { return false; });
    EXPECT_FALSE(player.play_sound_file("data/broken.wav", false, true));
    EXPECT_EQ("not a sound", dir.read_file("data/broken.wav"));
}

TEST(SilentSounds, ANameOutsideTheDataRootNeverReachesTheSoundLayer)
{
    TempDir dir;
    for (const std::string name : {"../outside.wav", "data/../../outside.wav", "/tmp/abs.wav", "C:\\abs.wav"}) {
        SoundPlayer player;
        player.set_data_root(dir.path());
        std::vector<std::string> asked;
        // Answers true, so a name that slipped through would show twice: in the returned value and
        // in the list of paths asked for.
        player.set_play_function([&](const std::string& path, bool) {
            asked.push_back(path);
            return true;
        });
        LogCapture log;
        // Silent files are not allowed in this call, so the refusal must come from the name itself
        // and not from the step that makes files.
        EXPECT_FALSE(player.play_sound_file(name, false, false)) << name;
        EXPECT_TRUE(asked.empty()) << name << " was handed to the sound layer";
        EXPECT_NE(std::string::npos, log.text().find("refusing")) << name << "\n" << log.text();
    }
}

// File names that come back from a saved game: kept below the data root, emptied
// (and logged) when they would leave it, for every record that carries one.
TEST(SavedDataPaths, NamesThatLeaveTheDataRootAreDroppedOnLoad)
{
    using Roundtrip = std::function<std::string(const std::string&)>;
    // Each function puts the name into a fresh record, saves it, loads it into a second one and
    // returns what survived, so one loop can test unlike record types by the same rule.
    const std::vector<std::pair<const char*, Roundtrip>> records = {
        {"dynamic object start sound",
         [](const std::string& name) {
             DynObjInfo info;
             info.id = "chest";
             info.mini_game_type = "puzzle";
             info.mini_game_id = "chest_lock";
             info.start_sound_file_path = name;
             DynamicObj obj;
             obj.set_from_info(info);
             io::MemStream stream;
             obj.save(stream);
             DynamicObj back;
             back.load(stream);
             return back.start_sound();
         }},
        {"message image",
         [](const std::string& name) {
             GameMessage message;
             message.image_file_path = name;
             io::MemStream stream;
             message.save(stream);
             GameMessage back;
             back.load(stream);
             return back.image_file_path;
         }},
        {"mini-game start sound",
         [](const std::string& name) {
             TaskElementChangeObjState element;
             element.mini_game_start_sound_file_path = name;
             io::MemStream stream;
             element.save(stream);
             TaskElementChangeObjState back;
             back.load(stream);
             return back.mini_game_start_sound_file_path;
         }},
    };
    struct Case {
        std::string name;
        bool kept;
    };
    // A kept name must come back character for character: backslashes are not turned round, and
    // data/sub/../open.ogg is not shortened although its .. stays below the root.
    const Case cases[] = {
        {"data/sound/open.ogg", true},   {"data\\images\\msg.png", true}, {"data/sub/../open.ogg", true},
        {"", true},                      {"../outside.ogg", false},         {"data/../../outside.ogg", false},
        {"/etc/passwd", false},          {"C:\\sound.wav", false},
    };
    for (const auto& [record, roundtrip] : records) {
        for (const Case& c : cases) {
            // A new capture for every case, so a message from an earlier name cannot count for
            // this one.
            LogCapture log;
            const std::string back = roundtrip(c.name);
            EXPECT_EQ(c.kept ? c.name : std::string(), back) << record << ": \"" << c.name << "\"";
            // Checked both ways: a dropped name must be logged, and a kept one, the empty name
            // included, must not be.
            EXPECT_EQ(!c.kept, log.text().find("outside the data folder") != std::string::npos)
                << record << ": \"" << c.name << "\"\n" << log.text();
        }
    }
}

} // namespace
} // namespace korvo::test
