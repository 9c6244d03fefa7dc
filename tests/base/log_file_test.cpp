/*
 * Checks three layers in turn: the parsing of settings text into level limits, the choice of a
 * folder and name for an output file, and the log buffer that uses that choice. The settings cases
 * run inside a LogCapture, which opens the gate and the default first, so a limit no text touched
 * reads INT_MAX. The placement cases mostly pass a fake opener that notes each full name it is
 * asked for, which lets them check order and count without creating files. The rest use real files
 * in a TempDir, because there the moving of the previous file is what counts.
 */
#include "k/log_file.h"

#include "k/exception.h"
#include "k/io/file.h"
#include "k/log_levels.h"
#include "log_capture.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <set>
#include <sstream>

namespace {

using korvo::test::LogCapture;
using korvo::test::TempDir;

// The limits of one record in index order: 0 error, 1 warning, 2 info. A limit is the highest
// verbosity that passes, so 0 lets only plain entries through and -1 lets none.
struct Limits {
    int error, warning, info;
    bool operator==(const Limits&) const = default;
};

// Lets a failed comparison print the numbers. It has to stay in the namespace of Limits, where the
// test library finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Limits& l)
{
    return out << "{" << l.error << ", " << l.warning << ", " << l.info << "}";
}

Limits limits_of(const korvo::LogLevels& levels) { return {levels.limit(0), levels.limit(1), levels.limit(2)}; }

// Every case runs on freshly named sections, so the name table's history does not matter.
class LogSettings : public ::testing::Test {
protected:
    LogCapture m_restore; // restores the gate and the default afterwards

    // Each call parses a fresh stream, so a text begins outside any section, whatever an earlier
    // call ended in.
    static void load(const std::string& text)
    {
        std::istringstream in(text);
        korvo::load_log_settings(in);
    }
};

// Both the limit LogCapture gives every kind and the one "*" sets, so an expected value of all
// means either untouched or opened.
constexpr int all = INT_MAX;

TEST_F(LogSettings, ValuesAndSelectors)
{
    // A negative number -n becomes the limit n - 1: "-3" gives 2 and "-1" gives 0. A number
    // without a sign is the limit itself. Out of range numbers are clamped before that step, so
    // -99999999999 becomes -2147483647 and ends at 2147483646. Each row starts from a copy of the
    // open default, which is why rows that test raising first lower with "=-4".
    const struct {
        const char* text; // "@" stands for the section's unique name
        Limits expected;
    } cases[] = {
        {"[@] warning -3", {all, 2, all}},
        {"[@] =0", {0, 0, 0}},
        {"[@] e=0", {0, all, all}},
        {"[@]\n  errors = -1\n", {0, all, all}},
        {"[@] =-4 =2", {3, 3, 3}},        // a positive number only raises
        {"[@] =-4 =7", {7, 7, 7}},
        {"[@] =-4 =-2", {1, 1, 1}},       // a negative number only lowers
        {"[@] - ;", {-1, -1, -1}},        // a bare sign: none
        {"[@] =-4 -", {3, 3, 3}},         // a sign at the end is dropped
        {"[@] = - *", {-1, -1, -1}},
        {"[@] =-1 + x", {all, all, all}},
        {"[@] =0 *", {all, all, all}},
        {"[@] i- ;", {all, all, -1}},
        {"[@] info =", {all, all, 0}},    // "=" without a number: 0
        {"[@] =-4 5", {3, 3, 3}},         // digits without "=" are dropped
        {"[@] w x =0", {0, 0, 0}},        // the selector must be the previous token
        {"[@] w ; comment\n=0", {all, 0, all}}, // comments are not tokens
        {"[@] w // comment\n=0", {all, 0, all}},
        {"[@] w #directive text\n=0", {0, 0, 0}},
        {"[@] /=0", {all, all, all}},     // a single "/" drops the next character
        {"[@] =-4 + ;", {all, all, all}},
        {"[@] =-4 - ;", {-1, -1, -1}},
        {"[@] E=0", {0, 0, 0}},           // a capital is no selector
        {"[@] =99999999999", {all, all, all}},
        {"[@] =-99999999999", {all - 1, all - 1, all - 1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "ValuesAndSelectors." + std::to_string(n++);
        std::string text = c.text;
        // Every row needs an "@": without one, find returns npos and replace throws.
        text.replace(text.find('@'), 1, name);
        load(text);
        EXPECT_EQ(c.expected, limits_of(korvo::log_levels_for(name))) << c.text;
    }
}

TEST_F(LogSettings, SectionNames)
{
    // Two layers of escapes apply here. The compiler leaves [SN\]x\ty], which the settings reader
    // turns into SN, a bracket, x, a tab and y. The first "=1" changes nothing because a positive
    // number only raises and the limits are already at INT_MAX, so SN.plain shows just the w=-1 of
    // its quoted spelling.
    load("[SN.plain] =1 [ \"SN.plain\" ] w=-1 [ 'SN.single'] e=-1 [SN.space ] i=-1 [SN\\]x\\ty] =-1 [\"SN.q\\\"x\"]=-1");
    EXPECT_EQ((Limits{all, 0, all}), limits_of(korvo::log_levels_for("SN.plain"))) << "quoted and plain are one";
    EXPECT_EQ((Limits{0, all, all}), limits_of(korvo::log_levels_for("SN.single")));
    EXPECT_EQ((Limits{all, all, 0}), limits_of(korvo::log_levels_for("SN.space "))) << "the space belongs";
    // This name was in no section, so its record is a plain copy of the open default.
    EXPECT_EQ((Limits{all, all, all}), limits_of(korvo::log_levels_for("SN.space")));
    EXPECT_EQ((Limits{0, 0, 0}), limits_of(korvo::log_levels_for("SN]x\ty"))) << "escapes";
    EXPECT_EQ((Limits{0, 0, 0}), limits_of(korvo::log_levels_for("SN.q\"x")));
}

TEST_F(LogSettings, GateDefaultAndNamesBeforeAnySection)
{
    korvo::log_gate().set_limit(0, 7);
    korvo::log_default_levels().set_limit(0, 7);
    load("e=5");
    EXPECT_EQ((Limits{7, all, all}), limits_of(korvo::log_gate())) << "values before a section change no channel";
    EXPECT_EQ((Limits{7, all, all}), limits_of(korvo::log_default_levels()));

    // The mask 7 selects all three kinds. The stored limit is the number minus one, so INT_MIN + 1
    // is the smallest argument that does not overflow and it ends at INT_MIN.
    korvo::set_log_levels(7, INT_MIN + 1);
    load("[!] *");
    EXPECT_EQ((Limits{all, all, all}), limits_of(korvo::log_gate()));
    // The section "!" reaches the gate alone, so the default keeps the INT_MIN just set.
    EXPECT_EQ((Limits{INT_MIN, INT_MIN, INT_MIN}), limits_of(korvo::log_default_levels()));

    // "*" after a name replaces what the name was given.
    load("[GD.io] i=-1 [*] =2");
    EXPECT_EQ((Limits{2, 2, 2}), limits_of(korvo::log_default_levels())) << "a positive number raises";
    // GD.io was made as a copy of the INT_MIN default, where i=-1 could lower nothing further. The
    // "*" section then reaches it as well as the default.
    EXPECT_EQ((Limits{2, 2, 2}), limits_of(*korvo::find_log_levels("GD.io")));
    // Order decides here: GD.io2 exists when "*" opens everything and loses its i=-1, while GD.io3
    // comes later, copies the opened default and keeps its own -1.
    load("[GD.io2] i=-1 [*] * [GD.io3] i - ;");
    EXPECT_EQ((Limits{all, all, all}), limits_of(korvo::log_levels_for("GD.io2")));
    EXPECT_EQ((Limits{all, all, -1}), limits_of(korvo::log_levels_for("GD.io3")));
    EXPECT_EQ((Limits{all, all, all}), limits_of(*korvo::find_log_levels("GD.io")));
}

// Settings take effect while they are read, so an exception halfway leaves the earlier sections
// applied and the later ones unread.
TEST_F(LogSettings, SignBeforeEqualsStopsWithWhatWasRead)
{
    try {
        load("[SB.a] =-1 [SB.b] +=3 [SB.c] =-1");
        FAIL() << "expected korvo::Exception";
    } catch (const korvo::Exception& e) {
        EXPECT_STREQ("NOT IMPLEMENTED", e.what());
    }
    EXPECT_EQ((Limits{0, 0, 0}), limits_of(korvo::log_levels_for("SB.a")));
    // find_log_levels has to be used here, because log_levels_for would make the missing record
    // and hide that the section was never reached.
    EXPECT_EQ(nullptr, korvo::find_log_levels("SB.c"));
}

// --- placing files -----------------------------------------------------------------

struct Tries {
    // Every full name asked for, in order, including the ones that were refused.
    std::vector<std::string> names;
    // The names the fake opener accepts; left empty, it refuses everything and the search runs to
    // its end.
    std::set<std::string> openable;
    // The returned function holds a pointer to this object, so the Tries must outlive the search
    // that calls it.
    korvo::FileOpener opener()
    {
        return [this](const std::string& full) {
            names.push_back(full);
            return openable.count(full) != 0;
        };
    }
};

// 101 is the last count the folder search uses: 2 * 36 + 29, and digit 29 is "t" because "a"
// stands for 10.
TEST(OpenInFolders, Base36Counter)
{
    const struct {
        unsigned value;
        const char* text;
    } cases[] = {{1, "1"}, {9, "9"}, {10, "a"}, {35, "z"}, {36, "10"}, {37, "11"}, {101, "2t"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, korvo::base36(c.value)) << c.value;
}

TEST(OpenInFolders, FolderOrderAndUniqueNames)
{
    LogCapture quiet;
    TempDir dir;
    const std::string own = dir.str() + "/own";
    korvo::FolderSearch search;
    // This folder ends in a slash and the two below do not; the names expected later show that
    // both forms are joined with a single slash.
    search.executable_folder = dir.str() + "/exe/";
    search.temp_folder = dir.str() + "/tmp";
    search.current_folder = dir.str() + "/cur";
    bool app_made = false;
    // An empty answer means there is no new per-user folder, and the search then leaves that place
    // out.
    search.make_app_data_folder = [&](const std::string& stem) {
        EXPECT_EQ("game", stem);
        return app_made ? dir.str() + "/app/" + stem : std::string();
    };

    {   // The path's own folder first.
        Tries t;
        t.openable = {own + "/game.log"};
        std::string opened;
        EXPECT_TRUE(korvo::open_in_folders(own + "/game.log", std::ios_base::out, t.opener(), &opened, &search));
        EXPECT_EQ(own + "/game.log", opened);
        EXPECT_EQ(1u, t.names.size());
    }
    {   // A name that cannot be opened gets unique names in the same folder.
        Tries t;
        // The path has no folder of its own, so the search begins at the executable's folder.
        t.openable = {search.executable_folder + "game_14.log"};
        std::string opened;
        EXPECT_TRUE(korvo::open_in_folders("game.log", std::ios_base::out, t.opener(), &opened, &search));
        EXPECT_EQ(search.executable_folder + "game_14.log", opened) << "40 in base 36";
        // The plain name plus the counts 1 to 40. names[i] therefore carries i in base 36, as
        // index 10 with "a" and index 36 with "10" show.
        ASSERT_EQ(41u, t.names.size());
        EXPECT_EQ(search.executable_folder + "game.log", t.names[0]);
        EXPECT_EQ(search.executable_folder + "game_a.log", t.names[10]);
        EXPECT_EQ(search.executable_folder + "game_10.log", t.names[36]);
    }
    {   // Then the new per-user folder, the temporary folder and the current one.
        app_made = true;
        Tries t;
        // The place for the opened name may be null when the caller does not need it.
        EXPECT_FALSE(korvo::open_in_folders(own + "/game.log", std::ios_base::out, t.opener(), nullptr, &search));
        ASSERT_EQ(5u * 102u, t.names.size()) << "each folder: the name and 101 unique names";
        const char* folders[] = {"/own/", "/exe/", "/app/game/", "/tmp/", "/cur/"};
        for (int i = 0; i < 5; ++i) {
            // Each folder takes 102 names in a row, so folder i starts at i * 102 and its last
            // unique name, count 101, stands at i * 102 + 101.
            EXPECT_EQ(dir.str() + folders[i] + "game.log", t.names[i * 102]);
            EXPECT_EQ(dir.str() + folders[i] + "game_2t.log", t.names[i * 102 + 101]);
        }
        app_made = false;
        Tries skipped;
        korvo::open_in_folders("game.log", std::ios_base::out, skipped.opener(), nullptr, &search);
        EXPECT_EQ(3u * 102u, skipped.names.size()) << "exe, temp, current: an existing per-user folder is not used";
    }
    {   // Reading stops after the first folder, and tries no unique names.
        Tries with_folder, without_folder;
        EXPECT_FALSE(korvo::open_in_folders(own + "/game.log.ini", std::ios_base::in, with_folder.opener(), nullptr,
                                            &search));
        EXPECT_EQ(std::vector<std::string>{own + "/game.log.ini"}, with_folder.names);
        EXPECT_FALSE(korvo::open_in_folders("game.log.ini", std::ios_base::in, without_folder.opener(), nullptr,
                                            &search));
        EXPECT_EQ(std::vector<std::string>{search.executable_folder + "game.log.ini"}, without_folder.names);
    }
}

TEST(OpenInFolders, OutputKeepsThePreviousFileUnderPrev)
{
    TempDir dir;
    dir.write_file("game.log", "last run");
    dir.write_file("game.prev.log", "the run before");
    korvo::FolderSearch search;
    std::string opened;
    std::FILE* file = nullptr;
    ASSERT_TRUE(korvo::open_in_folders((dir / "game.log").string(), std::ios_base::out | std::ios_base::trunc,
                                       [&](const std::string& full) {
                                           // Mode "w" empties the file at once, so the search must
                                           // have moved the old one aside before it calls the
                                           // opener; otherwise "last run" would be lost.
                                           file = std::fopen(full.c_str(), "w");
                                           return file != nullptr;
                                       },
                                       &opened, &search));
    std::fclose(file);
    // Only one earlier run is kept: the move replaces "the run before".
    EXPECT_EQ("last run", dir.read_file("game.prev.log"));
    EXPECT_EQ("", dir.read_file("game.log"));

    // Reading never moves anything.
    dir.write_file("game.log.ini", "x");
    // The opener says yes without touching the file, so any change on disk could only come from
    // the search itself.
    korvo::open_in_folders((dir / "game.log.ini").string(), std::ios_base::in, [](const std::string&) { return true; },
                           nullptr, &search);
    EXPECT_EQ("x", dir.read_file("game.log.ini"));
    // The ".prev" part goes before the last extension only, so this is the name a move would have
    // produced.
    EXPECT_FALSE(std::filesystem::exists(dir / "game.log.prev.ini"));
}

TEST(OpenInFolders, FileOfTheFileLayer)
{
    LogCapture quiet;
    TempDir dir;
    dir.write_file("crash.dmp", "old dump");
    korvo::File file;
    const std::string path = (dir / "crash.dmp").string();
    ASSERT_TRUE(korvo::open_in_folders(file, path, korvo::open_mode::out | korvo::open_mode::trunc |
                                                       korvo::open_mode::binary));
    EXPECT_TRUE(file.is_open());
    // The refusal has to come before any file is moved: a second rotation would push the file just
    // opened over "old dump", which the last check of this test would notice.
    EXPECT_FALSE(korvo::open_in_folders(file, path, korvo::open_mode::out)) << "an open file is not opened again";
    EXPECT_EQ(3u, file.write("new", 3));
    // Closed before reading, so that bytes still buffered are on the disk.
    file.close();
    EXPECT_EQ("new", dir.read_file("crash.dmp"));
    EXPECT_EQ("old dump", dir.read_file("crash.prev.dmp"));
}

TEST(LogFile, SecondStartRotatesAndAnUnopenableLogGoesToUnderscoreOne)
{
    LogCapture open;
    TempDir dir;
    const std::string path = (dir / "game.log").string();
    // Each pass stands for one program start, with a buffer of its own that is gone before the
    // next begins. The second start moves "first" to game.prev.log, and the third replaces that
    // with "second".
    for (const char* run : {"first", "second", "third"}) {
        korvo::LogFileBuf buffer(path, std::ios_base::out | std::ios_base::trunc, false);
        korvo::LogStream stream(&buffer);
        korvo::LogChannel c(&stream, "Run", korvo::log_kind_info);
        c.entry() << run << std::endl;
        EXPECT_EQ(path, buffer.path());
    }
    EXPECT_EQ("[Run] third\n", dir.read_file("game.log"));
    EXPECT_EQ("[Run] second\n", dir.read_file("game.prev.log"));

    // A log name that cannot be opened or moved aside (a folder, with a ".prev" folder
    // that is not empty) gives way to a unique name in the same folder.
    std::filesystem::create_directories(dir / "locked" / "game.log");
    // The inner folder makes game.prev.log non-empty, so a rename onto it fails.
    std::filesystem::create_directories(dir / "locked" / "game.prev.log" / "keep");
    korvo::LogFileBuf buffer((dir / "locked" / "game.log").string(), std::ios_base::out | std::ios_base::trunc, false);
    korvo::LogStream stream(&buffer);
    korvo::LogChannel c(&stream, "Run", korvo::log_kind_info);
    c.entry() << "elsewhere" << std::endl;
    // path() reports the name really opened, not the one asked for; the first unique name carries
    // count 1.
    EXPECT_EQ((dir / "locked" / "game_1.log").string(), buffer.path());
    EXPECT_EQ("[Run] elsewhere\n", dir.read_file("locked/game_1.log"));
}

TEST(LogFile, NamesFollowTheExecutable)
{
    // Both names come without a folder, and the settings name is the log name with ".ini" added.
    // They depend on the test program being called test_base, so renaming it means changing them
    // here.
    EXPECT_EQ("test_base.log", korvo::log_file_path());
    EXPECT_EQ("test_base.log.ini", korvo::log_settings_path());
}

} // namespace
