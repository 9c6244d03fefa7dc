// The level's restart copy: what it takes of the player's folder, that a copy put back
// gives back the player's files, results and data, and that a copy that does not read
// whole (cut, with bytes past its end, never finished) puts nothing back and changes not
// one field of the logged-in player.
#include "game/core/campaign/restart_copy.h"

#include "base/log_capture.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/results.h"
#include "k/io/stream.h"
#include "k/save_journal.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace fs = std::filesystem;
using korvo::StrDup;

std::string bytes_of(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string state_of(const core::CampaignPlayer& player)
{
    korvo::io::MemStream out;
    player.save(out);
    return out.str();
}

std::vector<std::string> names_in(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct RestartFixture {
    korvo::test::TempDir dir;
    korvo::SaveJournalGuard journal;
    const fs::path player_folder = dir / "saves/autosave/player";
    const core::RestartCopyPlaces places{player_folder.string(), (player_folder / "restart_for_1").string()};
    core::ResultsManager results{(dir / "saves/results.bin").string(), 10};
    core::CampaignPlayer player;

    RestartFixture()
    {
        fs::create_directories(player_folder);
        std::ofstream(player_folder / "tasks.dat") << "start";
        std::ofstream(player_folder / "level_2") << "another level's saved game";
        std::ofstream(player_folder / "tasks.dat.tmp123_1") << "a save killed half-way";
        results.add(std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("1"), 100));
        player.set_carried_counters(3, 300);
        player.add_dialog_text("at the start");
    }
    // What the player does after the start: all of it a restart takes back.
    void play_on()
    {
        std::ofstream(player_folder / "tasks.dat") << "later";
        results.add(std::make_shared<core::ScoreLevelResult>(StrDup("p"), StrDup("1"), 200));
        player.set_carried_counters(1, 900);
        player.add_dialog_text("later");
    }
};

TEST(RestartCopy, TheCopyTakesThePlayersStateButNotSavedGamesOrHalfWrittenFiles)
{
    RestartFixture f;
    ASSERT_TRUE(core::make_restart_copy(f.places, f.player, f.results));
    EXPECT_EQ(names_in(f.places.restart_folder),
              (std::vector<std::string>{"player_data.dat", "results.bin", "tasks.dat"}));
    EXPECT_EQ(names_in(f.player_folder),
              (std::vector<std::string>{"level_2", "restart_for_1", "tasks.dat", "tasks.dat.tmp123_1"}));

    // A second copy replaces the first whole and leaves nothing beside it.
    f.play_on();
    ASSERT_TRUE(core::make_restart_copy(f.places, f.player, f.results));
    EXPECT_EQ(bytes_of(fs::path(f.places.restart_folder) / "tasks.dat"), "later");
    EXPECT_EQ(names_in(f.player_folder),
              (std::vector<std::string>{"level_2", "restart_for_1", "tasks.dat", "tasks.dat.tmp123_1"}));
}

TEST(RestartCopy, AWholeCopyPutBackGivesBackTheStartAndGoes)
{
    RestartFixture f;
    const std::string start = state_of(f.player);
    ASSERT_TRUE(core::make_restart_copy(f.places, f.player, f.results));
    f.play_on();
    ASSERT_TRUE(core::put_back_restart_copy(f.places, f.player, f.results));
    EXPECT_EQ(state_of(f.player), start);
    EXPECT_EQ(bytes_of(f.player_folder / "tasks.dat"), "start");
    EXPECT_EQ(f.results.results_of(StrDup("1"), 10).size(), 1u);
    EXPECT_FALSE(fs::exists(f.places.restart_folder));
    EXPECT_EQ(bytes_of(f.player_folder / "level_2"), "another level's saved game");
}

// Whatever of the copy does not read whole, nothing of it is put back: the player, the
// player's files and the results stay as they are, and the copy is kept aside.
TEST(RestartCopy, ACopyThatDoesNotReadWholePutsNothingBack)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<std::string(const std::string&)> damage; // of the file's bytes
        bool kept_aside;
    };
    const Case cases[] = {
        {"the player's data cut short", "player_data.dat",
         [](const std::string& b) { return b.substr(0, b.size() / 2); }, true},
        {"the player's data cut by one byte", "player_data.dat",
         [](const std::string& b) { return b.substr(0, b.size() - 1); }, true},
        {"bytes past the player's data", "player_data.dat", [](const std::string& b) { return b + "x"; }, true},
        {"the player's data of another format", "player_data.dat",
         [](const std::string&) { return std::string("not a stream"); }, true},
        {"the results cut short", "results.bin", [](const std::string& b) { return b.substr(0, b.size() - 3); }, true},
        {"a copy never finished", "player_data.dat", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartFixture f;
        ASSERT_TRUE(core::make_restart_copy(f.places, f.player, f.results));
        const fs::path file = fs::path(f.places.restart_folder) / c.file;
        if (c.damage)
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.damage(bytes_of(file));
        else
            fs::remove(file);
        f.play_on();
        const std::string later = state_of(f.player);
        const std::string results_later = bytes_of(f.results.path());

        korvo::test::LogCapture log;
        EXPECT_FALSE(core::put_back_restart_copy(f.places, f.player, f.results));
        EXPECT_EQ(state_of(f.player), later) << "not one field of the player changed";
        EXPECT_EQ(bytes_of(f.results.path()), results_later);
        EXPECT_EQ(f.results.results_of(StrDup("1"), 10).size(), 2u);
        EXPECT_EQ(bytes_of(f.player_folder / "tasks.dat"), "later");
        EXPECT_FALSE(fs::exists(f.results.path() + ".bad")) << "the player's own results are not set aside";
        EXPECT_EQ(fs::exists(f.places.restart_folder + ".bad"), c.kept_aside);
        EXPECT_NE(log.text().find(f.places.restart_folder), std::string::npos) << log.text();

        // Reading the player's data alone: the player is changed only by a whole file.
        if (std::string(c.file) == "player_data.dat" && c.damage) {
            core::CampaignPlayer other;
            other.set_carried_counters(7, 7);
            const std::string before = state_of(other);
            EXPECT_FALSE(core::read_player_data(f.places.restart_folder + ".bad/player_data.dat", other));
            EXPECT_EQ(state_of(other), before);
        }
    }
}

// A failed or killed make after the old copy was moved aside leaves the old one the copy,
// and the next use puts it back into its folder.
TEST(RestartCopy, AnOldCopyMovedAsideIsTheCopyUntilANewOneIsInPlace)
{
    RestartFixture f;
    const std::string start = state_of(f.player);
    ASSERT_TRUE(core::make_restart_copy(f.places, f.player, f.results));
    fs::rename(f.places.restart_folder, f.places.restart_folder + ".old");
    fs::create_directories(f.places.restart_folder + ".new");
    std::ofstream(f.places.restart_folder + ".new/tasks.dat") << "half of a new copy";
    EXPECT_EQ(core::finished_restart_copy(f.places.restart_folder), f.places.restart_folder + ".old");
    f.play_on();
    ASSERT_TRUE(core::put_back_restart_copy(f.places, f.player, f.results));
    EXPECT_EQ(state_of(f.player), start);
    EXPECT_EQ(bytes_of(f.player_folder / "tasks.dat"), "start");
    EXPECT_EQ(names_in(f.player_folder), (std::vector<std::string>{"level_2", "tasks.dat", "tasks.dat.tmp123_1"}));
}

} // namespace
