// Play results: table order and capacity, level records, and the results file
// surviving damage and failed writes.
#include "game/core/campaign/results.h"

#include "k/io/shared.h"
#include "k/io/stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace core = korvo::game::core;
using korvo::StrDup;

namespace {

core::ResultEntry score_entry(const std::string& name, int score)
{
    return core::ResultEntry(name, std::make_shared<core::GameScoreResult>(score));
}

core::ResultEntry time_entry(const std::string& name, int time)
{
    auto result = std::make_shared<core::GameTimeResult>();
    result->set_time(time);
    return core::ResultEntry(name, result);
}

std::vector<std::string> names_of(const std::vector<core::ResultEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.player_name);
    return names;
}

core::LevelResultPtr level_result(const char* player, const char* level, int score)
{
    return std::make_shared<core::ScoreLevelResult>(StrDup(player), StrDup(level), score);
}

// A level result of another kind: listed with its level but never ranked.
class OtherLevelResult : public core::LevelResultBase {
public:
    using LevelResultBase::LevelResultBase;
    // Both comparisons answer false for any argument, so a result of this kind never equals
    // another and never gives way to one.
    bool equals(const core::PlayResultI&) const override { return false; }
    bool is_worse_than(const core::PlayResultI&) const override { return false; }
};

} // namespace

TEST(CampaignResults, TablePlacesAndCapacity)
{
    // Places count from 1, and 0 means the entry did not get into the table. The size is that of
    // the whole table after the last addition.
    struct Case {
        const char* what;
        std::vector<int> existing; // scores added first, in this order
        int added;
        int expected_place;
        std::size_t expected_size;
    };
    // A tie reports the place of the first equal entry: with 30, 20, 20, 10 stored, a new 20 gets
    // place 2 and the table grows to 5. With 10 to 100 stored, a new 10 gets place 10 and the size
    // stays 10. Only place and size are compared here; the order of equal rows is checked by the
    // test of times.
    const std::vector<Case> cases = {
        {"first entry of a new table", {}, 50, 1, 1},
        {"best of a full table", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 110, 1, 10},
        {"tie with the tenth behind a better ninth is cut off", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10, 10, 10},
        {"worse than all of a full table", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 5, 0, 10},
        {"tie takes the place of the first equal", {30, 20, 20, 10}, 20, 2, 5},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no case can load the results file that the one before it
        // left behind.
        korvo::test::TempDir dir;
        core::ResultsManager results((dir / "saves/results.bin").string(), 10);
        for (std::size_t i = 0; i < c.existing.size(); ++i)
            results.add_to_table("t", score_entry("p" + std::to_string(i), c.existing[i]));
        EXPECT_EQ(c.expected_place, results.add_to_table("t", score_entry("new", c.added))) << c.what;
        // Asking for 100 rows, far above the capacity of 10, returns the whole table, so the size
        // shows whether the surplus row was dropped.
        EXPECT_EQ(c.expected_size, results.table_top("t", 100).size()) << c.what;
    }
}

TEST(CampaignResults, ElevenBetterEntriesKeepTheTenBest)
{
    korvo::test::TempDir dir;
    core::ResultsManager results((dir / "results.bin").string(), 10);
    // Starts at a value that cannot pass for a place in the table, so the check for 1 depends on
    // what the last call returned.
    int last_place = -1;
    // Scores rise from 0 to 10, so each newcomer beats all rows before it and enters at place 1.
    // The eleventh, p10, pushes p0 out, which leaves p10 down to p1.
    for (int i = 0; i < 11; ++i)
        last_place = results.add_to_table("t", score_entry("p" + std::to_string(i), i));
    EXPECT_EQ(1, last_place);
    const auto top = results.table_top("t", 100);
    ASSERT_EQ(10u, top.size());
    EXPECT_EQ("p10", top.front().player_name);
    EXPECT_EQ("p1", top.back().player_name) << "the first (worst) entry must be gone";
}

TEST(CampaignResults, TimesRankShortestFirstAndTiesKeepArrivalOrder)
{
    korvo::test::TempDir dir;
    core::ResultsManager results((dir / "results.bin").string(), 10);
    results.add_to_table("time", time_entry("slow", 300));
    results.add_to_table("time", time_entry("fast", 100));
    // The two times of 200 are equal, so only the order of arrival can put mid before mid2.
    results.add_to_table("time", time_entry("mid", 200));
    results.add_to_table("time", time_entry("mid2", 200));
    EXPECT_EQ((std::vector<std::string>{"fast", "mid", "mid2", "slow"}), names_of(results.table_top("time", 10)));
    // The limit is applied after ranking: one row means the fastest, not the first added.
    EXPECT_EQ((std::vector<std::string>{"fast"}), names_of(results.table_top("time", 1)));
    // Asking for a table that was never filled gives an empty list, not an error.
    EXPECT_TRUE(results.table_top("other", 10).empty());
}

TEST(CampaignResults, LevelResultsBestFirstSkippingOtherKinds)
{
    korvo::test::TempDir dir;
    core::ResultsManager results((dir / "results.bin").string(), 10);
    // These pointers are kept so the checks below can tell the stored objects apart by identity;
    // by score alone early and late are the same.
    auto early = level_result("a", "0;1", 50);
    auto late = level_result("b", "0;1", 50);
    auto other = std::make_shared<OtherLevelResult>(StrDup("c"), StrDup("0;1"));
    results.add(level_result("x", "0;1", 10));
    results.add(early);
    results.add(other);
    results.add(late);
    results.add(level_result("y", "0;1", 90));

    // Minus one as unsigned is the largest value of the type, which here means no limit. Five
    // results were added, but the one of the other kind is left out, so four come back: y with 90,
    // early and late with 50, x with 10.
    const auto all = results.results_of(StrDup("0;1"), static_cast<unsigned>(-1));
    ASSERT_EQ(4u, all.size());
    EXPECT_EQ(StrDup("y"), all[0]->player_name());
    EXPECT_EQ(early, all[1]) << "equal scores keep the order of addition";
    // 2 is the index of late in that list when counting from zero, with y and early before it. A
    // result without a rank gives -1.
    EXPECT_EQ(2, results.place_of(late));
    EXPECT_EQ(-1, results.place_of(other));
    // An equal score is not enough to have a place: this result ties with two stored ones but was
    // never added itself.
    EXPECT_EQ(-1, results.place_of(level_result("z", "0;1", 50)));
    EXPECT_TRUE(results.results_of(StrDup("0;1"), 0).empty());
    EXPECT_EQ(2u, results.results_of(StrDup("0;1"), 2).size());
    EXPECT_TRUE(results.results_of(StrDup("9;9"), 10).empty());
}

TEST(CampaignResults, FileRoundTripAndByteOrderOfLevelIds)
{
    korvo::test::TempDir dir;
    // The test does not create the saves folder, so the reload below can only succeed if the store
    // makes the missing folder when it writes.
    const std::string path = (dir / "saves/results.bin").string();
    {
        // The inner block ends this manager's life before the second one opens the same file, so
        // everything checked afterwards has come from disk.
        core::ResultsManager results(path, 10);
        results.add_to_table("t", score_entry("Anna", 70));
        results.add_to_table("t", score_entry("Bob", 90));
        results.add(level_result("Anna", "1;2", 40));
        // Added after 1;2 but expected first on reading. The ids differ at their third character,
        // and the byte for 1 is less than the byte for 2; sorting by number would put 2 before 10.
        results.add(level_result("Anna", "1;10", 30));
    }
    core::ResultsManager again(path, 10);
    EXPECT_EQ((std::vector<std::string>{"Bob", "Anna"}), names_of(again.table_top("t", 10)));
    ASSERT_EQ(2u, again.level_results().size());
    EXPECT_EQ("1;10", again.level_results().begin()->first.str()) << "level ids sort by their bytes";
    const auto of_level = again.results_of(StrDup("1;2"), 10);
    ASSERT_EQ(1u, of_level.size());
    // The cast is unchecked, so it relies on the file bringing back the same result type that was
    // written.
    EXPECT_EQ(40, static_cast<const core::ScoreLevelResult&>(*of_level[0]).score());
}

TEST(CampaignResults, DamagedFileIsKeptAsideNotOverwritten)
{
    struct Case {
        const char* what;
        std::size_t keep_bytes; // of a good file; 0 keeps everything and appends junk
        std::string replace_with;
    };
    korvo::test::TempDir source;
    const std::string good_path = (source / "results.bin").string();
    {
        core::ResultsManager results(good_path, 10);
        results.add_to_table("t", score_entry("Anna", 70));
        results.add(level_result("Anna", "0;0", 40));
        results.add(level_result("Bob", "0;0", 45));
    }
    const std::string good = source.read_file("results.bin");
    // The first cut leaves the score table and part of the level results readable, yet the checks
    // expect both collections empty: a file is taken whole or not at all.
    const std::vector<Case> cases = {
        {"cut in the middle of the level results", good.size() - 10, ""},
        {"cut after the header", 25, ""},
        {"not a results file at all", 0, "this is not an object stream"},
    };
    for (const Case& c : cases) {
        korvo::test::TempDir dir;
        // A replacement text becomes the entire file and keep_bytes then plays no part; with an
        // empty replacement the file is the first keep_bytes bytes of the good one.
        const std::string damaged = c.replace_with.empty() ? good.substr(0, c.keep_bytes) : c.replace_with;
        dir.write_file("results.bin", damaged);
        const std::string path = (dir / "results.bin").string();
        // The constructor does the loading, so by the next line the damaged file must already have
        // been set aside under its new name.
        core::ResultsManager results(path, 10);
        EXPECT_TRUE(results.tables().empty()) << c.what;
        EXPECT_TRUE(results.level_results().empty()) << c.what;
        ASSERT_TRUE(std::filesystem::exists(path + ".bad")) << c.what << ": the damaged file must be kept aside";
        EXPECT_EQ(damaged, dir.read_file("results.bin.bad")) << c.what;
        // Adding a result writes the store again, this time with valid contents. The copy set
        // aside has to stay byte for byte the same after that write.
        results.add(level_result("Cid", "0;0", 1));
        EXPECT_EQ(damaged, dir.read_file("results.bin.bad")) << c.what << ": a later save must not touch it";
    }
}

TEST(CampaignResults, FailedReplaceReportsFailureAndLeavesNoStrayFile)
{
    korvo::test::TempDir dir;
    // A folder where the file should be: the rename into place cannot succeed.
    const std::filesystem::path target = dir / "results.bin";
    // The manager is made before the folder appears, so it starts from a missing file and only the
    // saving meets the obstacle.
    core::ResultsManager results(target.string(), 10);
    // The inner folder makes the target a directory that is not empty, and a file cannot be
    // renamed over that. It also serves as the thing that must survive.
    std::filesystem::create_directories(target / "inside");
    results.add_to_table("t", score_entry("Anna", 70));
    EXPECT_FALSE(results.save()) << "a save whose file never reached its place must say so";
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside")) << "what stood there must be untouched";
    // The one entry allowed is the results.bin folder itself; a second would be a temporary file
    // left by the failed save.
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(1u, entries) << "no temporary file may stay behind";
    // This path is relative, so it looks in the working directory and not in the temporary folder.
    EXPECT_FALSE(std::filesystem::exists("temp_results.dat")) << "nothing is written into the program's folder";
}

TEST(CampaignResults, EditedScoreEmptiesTheStoreOnNextSave)
{
    korvo::test::TempDir dir;
    const std::string path = (dir / "results.bin").string();
    {
        core::ResultsManager results(path, 10);
        results.add_to_table("t", score_entry("Anna", 70));
    }
    // Find the protected form of the score in the file and change one bit of it.
    korvo::io::MemStream form;
    // Writing the same value through the same class gives the bytes to look for, so the test need
    // not know how the number is encoded. The last 8 bytes of that form serve as the pattern.
    core::ProtectedInt(70).write(form);
    std::string bytes = dir.read_file("results.bin");
    const std::string pattern = form.str().substr(form.str().size() - 8);
    const std::size_t at = bytes.find(pattern);
    // Stops the test here if the pattern is missing, since the next line would otherwise index far
    // outside the string.
    ASSERT_NE(std::string::npos, at);
    bytes[at] ^= 0x01;
    dir.write_file("results.bin", bytes);
    core::ResultsManager results(path, 10);
    // The altered file is loaded by the line above; adding a result then triggers the save that
    // this test is about, and a third manager reads what was written.
    results.add(level_result("Bob", "0;0", 5));
    core::ResultsManager again(path, 10);
    EXPECT_TRUE(again.tables().empty()) << "a tampered store is written empty";
    // The flag belongs to the class and not to one manager, so it must be down again by now or it
    // would carry over into whatever uses protected numbers next.
    EXPECT_FALSE(core::ProtectedInt::tampering_detected());
}

TEST(CampaignResults, CountMarkerAndTipTypes)
{
    // A level-result count of -2 is followed by the real count.
    korvo::io::MemStream out;
    out.write_pod(std::int32_t(0));
    out.write_pod(std::int32_t(0)); // no tables
    out.write_pod(std::int32_t(1));
    out << std::string("0;0");
    out.write_pod(std::int32_t(-2));
    out.write_pod(std::int32_t(2));
    korvo::io::write_ptr(out, level_result("a", "0;0", 1));
    korvo::io::write_ptr(out, level_result("b", "0;0", 2));
    korvo::io::MemStream in(out.str());
    // With exceptions on, reading past the end throws, so a wrong count cannot pass as a short but
    // successful read.
    in.exceptions(korvo::io::Stream::failbit | korvo::io::Stream::badbit);
    korvo::test::TempDir dir;
    core::ResultsManager results((dir / "r.bin").string(), 10);
    // Reads straight from the stream, without the results file, so the layout written above is
    // exactly what gets parsed.
    results.read_store(in);
    EXPECT_EQ(2u, results.results_of(StrDup("0;0"), 10).size());

    EXPECT_EQ(0, core::tip_type_from_str("stars_by_contour"));
    // Names are matched with their case: loupe gives 1, while Loupe gives 2.
    EXPECT_EQ(1, core::tip_type_from_str("loupe"));
    EXPECT_EQ(2, core::tip_type_from_str("Loupe"));
}
