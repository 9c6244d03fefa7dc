// The level's saves on their own, given a stand-in for the desktop: the restart copy
// brings back the player's files of the level's start and leaves the saved games made
// since then alone, and a level id that could leave the player's folder names nothing.
#include "game/level/desktop/level_saves.h"

#include "base/log_capture.h"
#include "game/core/campaign/session.h"
#include "game/fixtures/level_desktop.h"
#include "game/logic/game/game.h"
#include "game/scene/fouls/fouls.h"
#include "game/shell/screen_data.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace core = korvo::game::core;
namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
namespace logic = korvo::game::logic;
namespace fs = std::filesystem;

// Holds a real game, blot and level path for the saves to work on, and a plain pointer to a
// session it does not own; null means there is no session.
class FakeDesktop : public level::LevelSavesHost {
public:
    core::Session* session() const override { return m_session; }
    std::string level_id() const override { return id; }
    shell::LevelPath& saved_level_info() override { return level; }
    logic::Game& saved_game() override { return game; }
    scene::FoulBlot& saved_blot() override { return blot; }
    // Leaves the stream unread and counts the call, so a test can tell that no saved game got as
    // far as being restored.
    void restore_saved_game(korvo::io::IStream&) override { ++restores; }

    core::Session* m_session = nullptr;
    std::string id = "mill";
    shell::LevelPath level;
    logic::Game game;
    scene::FoulBlot blot;
    int restores = 0;
};

class LevelSavesTest : public ::testing::Test {
protected:
    // The player's path is known once the session exists, and its folder is made here because
    // opening a file for writing does not create folders.
    LevelSavesTest()
    {
        session = korvo::test::start_level_session(profiles, (dir / "profiles.dat").string(), dir.str() + "/");
        desktop.m_session = session.get();
        player = session->player_path();
        fs::create_directories(player);
    }
    void write(const std::string& name, const std::string& bytes)
    {
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the next step reads or copies them.
        std::ofstream(player + "/" + name, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, the same as an empty file; the tests compare with
    // text that is not empty.
    std::string read(const std::string& name)
    {
        std::ifstream in(player + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Declared first and so destroyed last, after the session and the saves that work inside the
    // folder.
    korvo::test::TempDir dir;
    core::ProfilesList profiles;
    std::unique_ptr<core::SingleSession> session;
    FakeDesktop desktop;
    level::LevelSaves saves{desktop};
    std::string player;
};

TEST_F(LevelSavesTest, ARestartBringsBackThePlayersFilesAndKeepsTheSavedGamesMadeSince)
{
    // The two names stand for the two kinds of file: notes.txt belongs to the restart copy, while
    // names starting with "level_" are saved games and stay out of it.
    write("notes.txt", "at the start");
    write("level_other", "other level, old");
    ASSERT_TRUE(saves.save_state_for_level_restart());

    // While the level is played: the player's file changes, other levels are saved.
    write("notes.txt", "later");
    write("level_other", "other level, new");
    // Made after the copy and absent from it, so a restore that emptied the folder first would
    // lose this file.
    write("level_third", "a third level");
    ASSERT_TRUE(saves.load_state_for_level_restart());

    EXPECT_EQ("at the start", read("notes.txt"));
    EXPECT_EQ("other level, new", read("level_other")) << "saved games are not part of the copy";
    EXPECT_EQ("a third level", read("level_third"));
    EXPECT_FALSE(fs::exists(session->level_restart_folder(korvo::StrDup("mill")))) << "the copy is used up";
    korvo::test::LogCapture log;
    EXPECT_FALSE(saves.load_state_for_level_restart()) << "a second restart has no copy to bring back";
}

TEST_F(LevelSavesTest, ALevelIdThatCouldLeaveThePlayersFolderNamesNoFile)
{
    // A neighbour of the player's folder, one step up, which is where the ids with ".." would
    // lead.
    const fs::path outside = fs::path(player).parent_path() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "not the player's";
    // With a folder "level_a" in the player's folder, "a/../../outside/keep.txt" would name
    // the file outside it.
    fs::create_directories(fs::path(player) / "level_a");
    // An empty id, both kinds of slash, a colon, the parent folder and a zero byte. The last
    // string is given its length, 3, because a literal alone would end at the zero byte and leave
    // just "x", an ordinary id.
    const std::vector<std::string> ids = {"",   "../outside", "a/b", "a\\b", "c:d",
                                          "..", "a/../../outside/keep.txt", std::string("x\0y", 3)};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        desktop.id = id;
        korvo::test::LogCapture log;
        EXPECT_FALSE(saves.level_id_is_safe());
        EXPECT_FALSE(saves.save_level_state());
        EXPECT_FALSE(saves.load_level_state());
        EXPECT_FALSE(saves.has_saved_game());
        EXPECT_FALSE(saves.save_state_for_level_restart());
        EXPECT_FALSE(saves.load_state_for_level_restart());
        // Returns nothing to check, so the file outside still being there is the proof that the
        // removal touched nothing.
        saves.remove_saved_game();
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    }
    // Counted over all the ids together: none of the loads reached the host.
    EXPECT_EQ(0, desktop.restores);
}

TEST_F(LevelSavesTest, WithoutASessionNothingIsWrittenOrRead)
{
    // The id is still "mill", so the refusals below come from the missing session and not from the
    // id.
    desktop.m_session = nullptr;
    EXPECT_FALSE(saves.save_level_state());
    EXPECT_FALSE(saves.load_level_state());
    EXPECT_FALSE(saves.has_saved_game());
    EXPECT_EQ("", saves.player_path());
    EXPECT_FALSE(saves.save_state_for_level_restart());
}

} // namespace
