// The file object, paths and folders.
#include "k/io/file.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "k/log.h"
#include "platform/os/file_system.h"
#include "log_capture.h"
#include "support/temp_dir.h"

namespace {

using korvo::File;
using korvo::test::TempDir;
using testing::HasSubstr;
namespace mode = korvo::open_mode;
namespace fs = std::filesystem;

// Bare names of the files and folders directly inside folder. A set is used because
// directory_iterator gives no fixed order; comparing it whole also exposes leftovers such as
// temporaries.
std::set<std::string> names_in(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(FileOpen, ModesDecideCreationTruncationAndPosition)
{
    struct Case {
        const char* what;
        int mode;
        bool existing; // the file holds "abcdef" before
        bool opens;
        const char* after; // content after writing "XY" (nullptr: file must not exist)
    };
    // Writing "XY" shows where the position stood after opening: at the start "abcdef" becomes
    // "XYcdef", at the end it becomes "abcdefXY". The last two cases must be refused without
    // touching the file, so trunc alone may not empty it.
    const Case cases[] = {
        {"in on a missing file", mode::in, false, false, nullptr},
        {"out creates", mode::out, false, true, "XY"},
        {"out keeps and writes from the start", mode::out, true, true, "XYcdef"},
        {"out+trunc empties", mode::out | mode::trunc, true, true, "XY"},
        {"out+app appends", mode::out | mode::app, true, true, "abcdefXY"},
        {"in+out creates", mode::in | mode::out | mode::binary, false, true, "XY"},
        {"in+out+trunc empties", mode::in | mode::out | mode::trunc, true, true, "XY"},
        {"out+ate writes at the end", mode::out | mode::ate, true, true, "abcdefXY"},
        {"app alone is no mode", mode::app, true, false, "abcdef"},
        {"trunc alone is no mode", mode::trunc, true, false, "abcdef"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no file made by one case decides the outcome of the
        // next.
        TempDir dir;
        if (c.existing)
            dir.write_file("f.bin", "abcdef");
        File file;
        EXPECT_EQ(c.opens, file.open((dir / "f.bin").string(), c.mode)) << c.what;
        // A plain condition instead of an assertion, since some cases are meant to stay closed and
        // still need the check of the folder below.
        if (file.is_open()) {
            // mode() gives back the very flags passed to open while the file is open, and 0 once
            // it is closed.
            EXPECT_EQ(c.mode, file.mode()) << c.what;
            EXPECT_EQ(2u, file.write("XY", 2)) << c.what;
            EXPECT_TRUE(file.close()) << c.what;
            EXPECT_EQ(0, file.mode()) << c.what;
        }
        // With nullptr the refused open must not have left an empty file behind.
        if (c.after)
            EXPECT_EQ(c.after, dir.read_file("f.bin")) << c.what;
        else
            EXPECT_FALSE(fs::exists(dir / "f.bin")) << c.what;
    }
}

TEST(FileOpen, FailuresAreLoggedWithTheSystemText)
{
    TempDir dir;
    korvo::test::LogCapture log;
    File file;
    std::string missing = (dir / "missing.bin").string();
    EXPECT_FALSE(file.open(missing, mode::in));
    // static_cast checks nothing at run time, so this line relies on a failed open having left a
    // SystemErrorInfo in the file object.
    EXPECT_NE(0, static_cast<const korvo::SystemErrorInfo&>(file.error_info()).code());
    // The same File is used again: a failed open must leave it ready for another.
    EXPECT_TRUE(file.open((dir / "new.bin").string(), mode::out));
    std::string text = log.text();
    // The check stops before the system's own text, whose wording depends on the platform and
    // locale.
    EXPECT_THAT(text, HasSubstr("'" + missing + "' open failed: "));
    EXPECT_THAT(text, HasSubstr("new.bin' file opened."));
}

// Opening is routine: its lines come only at the verbosities the log configuration asks
// for, "open failed" from 1 on, "file opened" from 5 on.
TEST(FileOpen, OpenLinesHaveTheirVerbosities)
{
    struct Case {
        int warning_limit;
        int info_limit;
        bool failed_line;
        bool opened_line;
    };
    // Each limit is tried just below and exactly at its threshold, 0 and 1 for warnings, 4 and 5
    // for information. A line comes out when the limit has reached its verbosity, and neither
    // limit may influence the other line.
    const Case cases[] = {
        {0, 4, false, false},
        {1, 4, true, false},
        {0, 5, false, true},
        {1, 5, true, true},
    };
    TempDir dir;
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        korvo::log_gate().set_limit(korvo::log_kind_index(korvo::log_kind_warning), c.warning_limit);
        korvo::log_gate().set_limit(korvo::log_kind_index(korvo::log_kind_info), c.info_limit);
        File file;
        EXPECT_FALSE(file.open((dir / "missing.bin").string(), mode::in));
        // From the second case on new.bin exists already; out opens it just as it makes a missing
        // one, so the line is expected either way.
        EXPECT_TRUE(file.open((dir / "new.bin").string(), mode::out));
        const std::string text = log.text();
        const std::string what = std::to_string(c.warning_limit) + "/" + std::to_string(c.info_limit);
        // The search text begins with the quote that closes the path in the message. Path and
        // limits go into the failure output, the limits as "1/4" for example.
        EXPECT_EQ(c.failed_line, text.find("' open failed: ") != std::string::npos) << what << "\n" << text;
        EXPECT_EQ(c.opened_line, text.find("' file opened.") != std::string::npos) << what << "\n" << text;
    }
}

TEST(FileRead, TextModeTranslatesLineEndsAndStopsAtByte26)
{
    struct Case {
        std::string stored;
        int mode;
        std::size_t chunk; // bytes asked per read
        std::string expected;
    };
    // In text mode CR LF becomes LF, a CR without LF stays, and byte 26 ends the data. With reads
    // of 2 bytes, "a\r\nb\r\n" puts the CR last in the first read, so the translation must look
    // past the chunk; in "a\r" no byte follows and the CR is kept. The literals with \x1a are
    // split because c and d are hex digits.
    const Case cases[] = {
        {"a\r\nb", mode::in, 64, "a\nb"},
        {"a\r\nb", mode::in | mode::binary, 64, "a\r\nb"},
        {"a\rb", mode::in, 64, "a\rb"},
        {"a\r\nb\r\n", mode::in, 2, "a\nb\n"}, // the CR ends a read: the next byte decides
        {"a\r", mode::in, 2, "a\r"},
        {"ab\x1a" "cd", mode::in, 64, "ab"},
        {"ab\x1a" "cd", mode::in, 1, "ab"},
        {"ab\x1a" "cd", mode::in | mode::binary, 64, "ab\x1a" "cd"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write_file("t.txt", c.stored);
        File file;
        ASSERT_TRUE(file.open((dir / "t.txt").string(), c.mode));
        std::string got;
        // As large as the largest chunk in the table; a case asking for more needs a larger
        // buffer.
        char buffer[64];
        // Bounds the loop, so that a read which keeps returning data at the end fails the
        // comparison instead of hanging the test.
        for (int guard = 0; guard < 100; ++guard) {
            // A read may return fewer bytes than asked, as translation shortens the data, so only
            // 0 counts as the end.
            std::size_t n = file.read(buffer, c.chunk);
            if (n == 0)
                break;
            got.append(buffer, n);
        }
        EXPECT_EQ(c.expected, got) << "stored " << testing::PrintToString(c.stored) << " chunk " << c.chunk;
    }
}

TEST(FileSeek, RefusesPositionsBeforeTheStart)
{
    TempDir dir;
    // Each digit equals its own offset, so the byte read at the end tells the position.
    dir.write_file("s.bin", "0123456789");
    File file;
    ASSERT_TRUE(file.open((dir / "s.bin").string(), mode::in | mode::binary));
    EXPECT_EQ(10, file.size());
    // The second argument is the origin: 0 the start, 1 the current position, 2 the end. With 10
    // bytes, -11 from the end would be -1 and is refused with -1, while -10 lands on 0.
    EXPECT_EQ(-1, file.seek(-1, 0));
    EXPECT_EQ(-1, file.seek(-11, 2));
    EXPECT_EQ(0, file.seek(-10, 2));
    EXPECT_EQ(7, file.seek(7, 0));
    // Relative to the 7 just set, so 7 - 2 = 5, and the next byte read is '5'.
    EXPECT_EQ(5, file.seek(-2, 1));
    char c = 0;
    EXPECT_EQ(1u, file.read(&c, 1));
    EXPECT_EQ('5', c);
}

TEST(FileAttach, TakesAHandleWithoutOwningIt)
{
    TempDir dir;
    File owner;
    ASSERT_TRUE(owner.open((dir / "a.bin").string(), mode::out | mode::binary));
    {
        // The inner scope matters: guest is destroyed before owner writes, so a destructor closing
        // a handle it does not own would make that write fail.
        File guest;
        EXPECT_FALSE(guest.attach(-1, mode::out));
        EXPECT_TRUE(guest.attach(owner.handle(), mode::out | mode::binary));
        EXPECT_FALSE(guest.owns_handle());
        EXPECT_FALSE(guest.attach(owner.handle(), mode::out)) << "a file that has a handle takes no other";
    }
    EXPECT_EQ(3u, owner.write("abc", 3)) << "the guest must not have closed the owner's handle";
}

TEST(Paths, SplitAndMake)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The folder ends at the last slash or backslash and comes back without it; the extension
    // starts at the last dot after that and keeps the dot. So "a\\b\\c.tar.gz" gives "c.tar" and
    // ".gz", the dot in "dir.d/name" belongs to the folder, and "x." has the extension ".".
    const Case cases[] = {
        {"dir/name.ext", "dir", "name", ".ext"},
        {"name", "", "name", ""},
        {"dir.d/name", "dir.d", "name", ""},
        {"a\\b\\c.tar.gz", "a\\b", "c.tar", ".gz"},
        {"/abs/x.", "/abs", "x", "."},
    };
    for (const Case& c : cases) {
        korvo::SplitPath s = korvo::split_path(c.path);
        EXPECT_EQ(c.folder, s.folder) << c.path;
        EXPECT_EQ(c.name, s.name) << c.path;
        EXPECT_EQ(c.extension, s.extension) << c.path;
    }
    // A slash is put in when the folder does not end in a separator. A backslash at its end is
    // enough and stays as it is, and an empty folder adds none, which would turn a relative name
    // into an absolute one.
    EXPECT_EQ("dir/name.ext", korvo::make_path("dir", "name", ".ext"));
    EXPECT_EQ("dir\\name", korvo::make_path("dir\\", "name"));
    EXPECT_EQ("name", korvo::make_path("", "name"));

    korvo::PathBuffer buffer;
    EXPECT_TRUE(korvo::make_path(buffer, "d", "n", ".e"));
    EXPECT_EQ("d/n.e", buffer.view());
    // The buffer has a fixed size. On overflow the call returns false and leaves it empty, so
    // neither a cut path nor the earlier "d/n.e" can be taken for a result.
    EXPECT_FALSE(korvo::make_path(buffer, std::string(300, 'x'), "n")) << "longer than the path buffer";
    EXPECT_EQ(0u, buffer.end);
}

TEST(Paths, NormalizeTurnsBackslashesAndCollapsesRepeats)
{
    // A separator at the end is dropped, except where it is the whole path: "/" must not become
    // empty. Two slashes at the start count as a repeat like any others.
    const std::pair<const char*, const char*> cases[] = {
        {"Data\\\\Logic\\Objects\\", "Data/Logic/Objects"},
        {"a//b///c", "a/b/c"},
        {"/", "/"},
        {"//x", "/x"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, korvo::normalize_path(in)) << in;
}

TEST(Paths, ResolveMatchesEachMissingComponentWithoutCase)
{
    TempDir dir;
    dir.write_file("Data/Logic/Static.xml", "x");
    const std::string root = dir.str();
    const std::string exact = root + "/Data/Logic/Static.xml";
    // Existing parts take their spelling from the disk, and the parts from the first missing one
    // on stay as asked: in "/DATA/logic/New.txt" two folders are corrected and the file name is
    // kept, so a file made there gets the name its maker chose.
    const std::pair<std::string, std::string> cases[] = {
        {root + "\\data\\\\LOGIC\\static.XML", exact},
        {root + "/Data/Logic/Static.xml", exact},
        {root + "/DATA/logic/New.txt", root + "/Data/Logic/New.txt"}, // a new file keeps its name
        {root + "/data/Missing/x.bin", root + "/Data/Missing/x.bin"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(out, korvo::resolve_path(in)) << in;

    // The lookup, the open and the deletion each resolve the name themselves; callers need not do
    // it first.
    EXPECT_TRUE(korvo::file_exists(root + "\\DATA\\logic\\STATIC.xml"));
    File file;
    EXPECT_TRUE(file.open(root + "/data/logic/static.xml", mode::in));
    EXPECT_TRUE(korvo::delete_file(root + "/DATA/LOGIC/STATIC.XML"));
    // Checked with the standard library and the exact spelling, to show that the real file went.
    EXPECT_FALSE(fs::exists(exact));
}

// The resolution that tells whether its result is there must agree with a lookup of the
// result made afterwards, for every way a path resolves, and give that result's status.
TEST(Paths, ResolveTellsWhetherItsResultExistsAndWhatItIs)
{
    TempDir dir;
    dir.write_file("Data/Logic/Static.xml", "12345");
    const std::string root = dir.str();
    // A ".." part passes through unchanged and the path still counts as existing. A path that goes
    // on below a file is missing, not an error, and an empty path resolves to an empty, missing
    // one.
    const struct {
        std::string path;
        std::string resolved;
        bool exists;
        bool folder;
    } cases[] = {
        {root + "/Data/Logic/Static.xml", root + "/Data/Logic/Static.xml", true, false},   // as written
        {root + "/data/logic/STATIC.XML", root + "/Data/Logic/Static.xml", true, false},   // every part folded
        {root + "/Data/Logic/static.xml", root + "/Data/Logic/Static.xml", true, false},   // the file alone folded
        {root + "/DATA/Logic", root + "/Data/Logic", true, true},                          // a folder
        {root + "/Data/Logic/../Logic/Static.xml", root + "/Data/Logic/../Logic/Static.xml", true, false},
        {root + "/Data/Logic/New.xml", root + "/Data/Logic/New.xml", false, false},        // missing in its folder
        {root + "/data/gone/Static.xml", root + "/Data/gone/Static.xml", false, false},    // a folder missing
        {root + "/Data/Logic/Static.xml/x", root + "/Data/Logic/Static.xml/x", false, false}, // below a file
        {"", "", false, false},
    };
    for (const auto& c : cases) {
        platform::fs::Status status;
        // Size and flag start out wrong on purpose, so a resolution that forgets to fill them in
        // cannot pass by luck.
        status.size = -1;
        bool exists = !c.exists;
        EXPECT_EQ(c.resolved, korvo::resolve_path(c.path, status, exists)) << c.path;
        EXPECT_EQ(c.exists, exists) << c.path;
        EXPECT_EQ(c.exists, korvo::file_exists(c.path)) << c.path;
        // The status is looked at only for a result that was found; for a missing one the test
        // asks nothing of it.
        if (c.exists && exists) {
            EXPECT_EQ(c.folder, status.is_directory) << c.path;
            if (!c.folder) {
                // The length of "12345", the content written above.
                EXPECT_EQ(5, status.size) << c.path;
            }
            EXPECT_NE(0, korvo::file_write_time(c.path)) << c.path;
        } else {
            EXPECT_EQ(0, korvo::file_write_time(c.path)) << c.path;
        }
    }
}

// Folders last changed long ago have their listings kept between lookups; a change to
// a folder, or another folder under the same relative name, must still be seen.
TEST(Paths, ResolveSeesFoldersChangeAfterTheyWereListed)
{
    TempDir dir;
    dir.write_file("Old/Logic/Static.xml", "x");
    dir.write_file("Other/OLD/Logic/Shared.xml", "x");
    // Old enough for the listings to be kept, which is the situation under test; with fresh
    // folders the lookups might read the disk each time and prove nothing.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Must come after all the files are written, since a new entry sets its folder's time to now.
    // The empty name stands for the temporary folder itself.
    for (const char* folder : {"", "Old", "Old/Logic", "Other", "Other/OLD", "Other/OLD/Logic"})
        fs::last_write_time(dir / folder, long_ago);
    const std::string root = dir.str();

    // Listed and kept: the misses and the folded match are answered from the listings.
    EXPECT_EQ(root + "/Old/Logic/New.xml", korvo::resolve_path(root + "/old/LOGIC/New.xml"));
    // Goes through the same folders as the lookup before it, so this match can come from their
    // kept listings.
    EXPECT_EQ(root + "/Old/Logic/Static.xml", korvo::resolve_path(root + "/OLD/logic/static.XML"));
    // New does not exist yet. The miss recorded here must not outlive the making of that folder
    // below.
    EXPECT_EQ(root + "/New/x.xml", korvo::resolve_path(root + "/New/x.xml"));

    // Files and folders made since then are found.
    dir.write_file("Old/Logic/NEW.xml", "x");
    // Makes the folder New as well, so the change to be noticed is one level higher than in the
    // line before.
    dir.write_file("New/X.xml", "x");
    EXPECT_EQ(root + "/Old/Logic/NEW.xml", korvo::resolve_path(root + "/old/LOGIC/New.xml"));
    EXPECT_EQ(root + "/New/X.xml", korvo::resolve_path(root + "/New/x.xml"));
    // A removed file is not matched any more.
    fs::remove(dir / "Old/Logic/Static.xml");
    // With the file gone its name comes back as asked, while the two folders, which still exist,
    // are corrected as before.
    EXPECT_EQ(root + "/Old/Logic/static.XML", korvo::resolve_path(root + "/OLD/logic/static.XML"));

    // Relative names resolve against the current folder, whichever it is.
    const fs::path here = fs::current_path();
    // Puts the current folder back however the test ends, also when an exception leaves it. Being
    // declared after dir, back is destroyed first, so the process has left the temporary folder
    // when that is removed.
    struct Back {
        fs::path to;
        ~Back() { fs::current_path(to); }
    } back{here};
    fs::current_path(dir.path());
    EXPECT_EQ("Old/Logic/NEW.xml", korvo::resolve_path("old/logic/new.XML"));
    // Old/Logic has no such file, so the name is returned as asked. The very same relative path is
    // resolved again after the change of folder and must then give OLD; a listing remembered by
    // relative name alone would answer Old.
    EXPECT_EQ("Old/Logic/Shared.xml", korvo::resolve_path("old/logic/Shared.xml"));
    fs::current_path(dir / "Other");
    EXPECT_EQ("OLD/Logic/Shared.xml", korvo::resolve_path("old/logic/Shared.xml"));
    // The reverse case: NEW.xml lies in the first folder and not here, so no match may carry over.
    EXPECT_EQ("OLD/Logic/new.XML", korvo::resolve_path("old/logic/new.XML"));
}

// A listing may be kept soon after the folder last changed when the file system keeps
// times finer than seconds, later when it keeps whole seconds; kept or not, a file made
// after the listing must be found.
TEST(Paths, ResolveSeesFilesMadeAfterAFolderWasListedWhateverItsAge)
{
    using namespace std::chrono_literals;
    // Cut to whole seconds, so that the last two cases really have no fraction while the first two
    // get theirs from the nanoseconds added.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(fs::file_time_type::clock::now());
    const struct {
        const char* what;
        fs::file_time_type changed;
    } cases[] = {
        {"a fraction of a second, half a second ago", now - 500ms + 123456789ns},
        {"a fraction of a second, a minute ago", now - 60s + 123456789ns},
        {"whole seconds, a second ago", now - 1s},
        {"whole seconds, a day ago", now - 24h},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write_file("Data/Old.xml", "x");
        // Set after Old.xml was written, because making that file moved the folder's time to now.
        fs::last_write_time(dir / "Data", c.changed);
        const std::string root = dir.str();
        // This lookup is the one that lists Data. It finds no match for the file, so the name
        // stays in lower case.
        EXPECT_EQ(root + "/Data/new.xml", korvo::resolve_path(root + "/data/new.xml")) << c.what;
        // Differs from the name just missed only in case, so the next lookup succeeds only by
        // seeing the folder's new content.
        dir.write_file("Data/NEW.xml", "x");
        EXPECT_EQ(root + "/Data/NEW.xml", korvo::resolve_path(root + "/data/new.xml")) << c.what;
    }
}

TEST(Folders, CreateDirectoriesForMakesTheFoldersOfAFilePath)
{
    TempDir dir;
    // The last part is taken as a file name: a and a/b are made, c.txt is not.
    EXPECT_TRUE(korvo::create_directories_for((dir / "a/b/c.txt").string()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
    EXPECT_FALSE(fs::exists(dir / "a/b/c.txt"));
    // A separator at the end means there is no file name, so d is made as a folder too.
    // Backslashes and a "." part are accepted, and a, which exists already, is no failure.
    EXPECT_TRUE(korvo::create_directories_for(dir.str() + "\\a\\.\\d\\"));
    EXPECT_TRUE(fs::is_directory(dir / "a/d"));
    dir.write_file("file", "x");
    EXPECT_FALSE(korvo::create_directories_for((dir / "file/sub/x.txt").string())) << "a file is in the way";
}

TEST(Folders, RemoveDirectoryRemovesEverythingBelow)
{
    TempDir dir;
    dir.write_file("top/a.txt", "1");
    dir.write_file("top/sub/b.txt", "2");
    dir.write_file("top/sub/deeper/c", "3");
    // A read-only file in the tree must not stop the removal.
    fs::permissions(dir / "top/a.txt", fs::perms::owner_read);
    // The separator at the end of the path is accepted. A second removal returns false, so callers
    // can tell a missing folder from a removed one.
    EXPECT_TRUE(korvo::remove_directory((dir / "top/").string()));
    EXPECT_FALSE(fs::exists(dir / "top"));
    EXPECT_FALSE(korvo::remove_directory((dir / "top").string())) << "a missing folder";
}

TEST(Files, CopyAndMoveRespectExistingTargets)
{
    TempDir dir;
    dir.write_file("src.txt", "new");
    dir.write_file("old.txt", "old");
    const std::string src = (dir / "src.txt").string();

    // The last argument allows replacing. Without it the copy is refused and the existing target
    // keeps its content.
    EXPECT_FALSE(korvo::copy_file(src, (dir / "old.txt").string(), false));
    EXPECT_EQ("old", dir.read_file("old.txt"));
    EXPECT_TRUE(korvo::copy_file(src, (dir / "old.txt").string(), true));
    EXPECT_EQ("new", dir.read_file("old.txt"));
    // The folders x and x/y do not exist yet; the copy makes them.
    EXPECT_TRUE(korvo::copy_file(src, (dir / "x/y/copy.txt").string(), false));
    EXPECT_EQ("new", dir.read_file("x/y/copy.txt"));

    // A refused move must leave both ends alone, so the source is checked as well.
    EXPECT_FALSE(korvo::move_file(src, (dir / "old.txt").string())) << "a move never replaces";
    EXPECT_TRUE(fs::exists(dir / "src.txt"));
    EXPECT_TRUE(korvo::move_file(src, (dir / "m/moved.txt").string()));
    EXPECT_FALSE(fs::exists(dir / "src.txt"));
    EXPECT_EQ("new", dir.read_file("m/moved.txt"));
    // src.txt is gone by the move; m and x are the folders that the move and the copy made.
    EXPECT_EQ(std::set<std::string>({"m", "old.txt", "x"}), names_in(dir.path())) << "no temporary left";
}

TEST(Files, AtomicWriteReplacesWholeOrNotAtAll)
{
    TempDir dir;
    dir.write_file("save/game.dat", "old contents");
    const std::string target = (dir / "save/game.dat").string();
    EXPECT_TRUE(korvo::write_file_atomic(target, std::string_view("new")));
    EXPECT_EQ("new", dir.read_file("save/game.dat"));
    // As with copies, missing folders on the way to the target are made.
    EXPECT_TRUE(korvo::write_file_atomic((dir / "fresh/a/b.dat").string(), std::string_view("b")));
    EXPECT_EQ("b", dir.read_file("fresh/a/b.dat"));

    // A target that cannot be replaced (a folder stands there) keeps what was there.
    fs::create_directories(dir / "save/blocked");
    // A file inside makes the folder impossible to replace by a rename, and shows afterwards that
    // its content was left alone.
    dir.write_file("save/blocked/inner", "kept");
    EXPECT_FALSE(korvo::write_file_atomic((dir / "save/blocked").string(), std::string_view("x")));
    EXPECT_EQ("kept", dir.read_file("save/blocked/inner"));
    // The failed write has to clean up after itself; a temporary left beside the target would show
    // up as a third name.
    EXPECT_EQ(std::set<std::string>({"blocked", "game.dat"}), names_in(dir / "save")) << "no temporary left";

    std::string bytes;
    EXPECT_TRUE(korvo::read_file(target, bytes));
    EXPECT_EQ("new", bytes);
    EXPECT_FALSE(korvo::read_file((dir / "nothing").string(), bytes));
}

// A save of bytes the file holds already leaves the file itself in place (the same inode:
// no temporary was renamed over it); any other bytes, even of the same length or only a
// prefix of them, replace it; a missing file is made.
TEST(Files, AtomicWriteUnlessSameReplacesOnlyWhatDiffers)
{
    TempDir dir;
    const std::string target = (dir / "save/settings.xml").string();
    // Gives 0 for a missing file, so a file made where none was counts as a changed inode, as the
    // nullptr case needs.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(target.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    struct Case {
        const char* held; // nullptr: no file
        const char* saved;
        bool replaced;
    };
    // The same length, one byte more and one byte less are tried on purpose: comparing sizes
    // alone, or only the bytes both have in common, would keep the old content in one of these
    // cases.
    const Case cases[] = {
        {"<root a=\"1\"/>", "<root a=\"1\"/>", false},
        {"<root a=\"1\"/>", "<root a=\"2\"/>", true}, // same length
        {"<root a=\"1\"/>", "<root a=\"1\"/>\n", true},
        {"<root a=\"1\"/>\n", "<root a=\"1\"/>", true},
        {"", "", false},
        {"", "x", true},
        {nullptr, "new", true},
    };
    for (const Case& c : cases) {
        // Removes what the previous case left. A missing file, or the missing folder of the first
        // round, only makes remove return false.
        fs::remove(target);
        if (c.held)
            dir.write_file("save/settings.xml", c.held);
        const ino_t before = inode();
        // The result is true also when nothing had to be written: it says that the file holds
        // these bytes, not that it was replaced.
        EXPECT_TRUE(korvo::write_file_atomic_unless_same(target, c.saved)) << c.saved;
        EXPECT_EQ(c.saved, dir.read_file("save/settings.xml"));
        EXPECT_EQ(before != inode(), c.replaced) << "held \"" << (c.held ? c.held : "(none)") << "\"";
    }
    // A temporary left by a killed save goes also when nothing is written.
    dir.write_file("save/settings.xml.tmp", "half");
    // "new" is what the last case left in the file, so there is nothing to write here and the
    // half-written temporary must go all the same.
    EXPECT_TRUE(korvo::write_file_atomic_unless_same(target, "new"));
    EXPECT_EQ(std::set<std::string>({"settings.xml"}), names_in(dir / "save"));
}

TEST(Files, KeepAsideNeverOverwritesAnEarlierCopy)
{
    TempDir dir;
    dir.write_file("p.dat", "first");
    // The returned path is where the file now lies. It was moved, not copied, which is why p.dat
    // has to be written again below.
    EXPECT_EQ((dir / "p.dat.bad").string(), korvo::keep_aside((dir / "p.dat").string()));
    dir.write_file("p.dat", "second");
    // ".bad" is taken, so a number is added to it: the second copy becomes "p.dat.bad1" and the
    // first keeps its content.
    EXPECT_EQ((dir / "p.dat.bad1").string(), korvo::keep_aside((dir / "p.dat").string()));
    EXPECT_EQ("first", dir.read_file("p.dat.bad"));
    EXPECT_EQ("second", dir.read_file("p.dat.bad1"));
    // An empty result reports that no file was moved.
    EXPECT_EQ("", korvo::keep_aside((dir / "p.dat").string())) << "nothing left to move";
}

TEST(Files, WriteTimeIsZeroForMissingFilesAndOnTheFileTimeScale)
{
    TempDir dir;
    dir.write_file("t", "x");
    EXPECT_EQ(0, korvo::file_write_time((dir / "none").string()));
    struct stat st;
    ASSERT_EQ(0, ::stat((dir / "t").c_str(), &st));
    // The Windows file time counts units of 100 ns from 1601, and 11644473600 seconds lie between
    // that and the Unix start in 1970. One second after the Unix start is therefore 11644473601 *
    // 10000000, and nanoseconds are divided by 100, losing what is below a unit.
    std::int64_t expected = (static_cast<std::int64_t>(st.st_mtim.tv_sec) + 11644473600LL) * 10000000LL +
                            st.st_mtim.tv_nsec / 100;
    // Asked for as "T" though the file is "t": the write time goes through the lookup without case
    // too.
    EXPECT_EQ(expected, korvo::file_write_time((dir / "T").string()));
}

TEST(DirectoryIteration, PatternsFiltersAndCase)
{
    TempDir dir;
    dir.write_file("Levels/one.XML", "");
    dir.write_file("Levels/two.xml", "");
    dir.write_file("Levels/notes", "");
    fs::create_directories(dir / "Levels/sub");
    struct Case {
        std::string pattern;
        int filter;
        std::set<std::string> expected;
    };
    const std::string base = dir.str();
    // "*.*" takes in names without a dot, such as notes and sub, as Windows patterns do. Case is
    // ignored in the pattern and in the folder, so "\\levels\\*.xml" finds one.XML. A missing
    // folder gives an empty iteration and no error.
    const Case cases[] = {
        {base + "/Levels/*.*", korvo::DirectoryIterator::all, {"one.XML", "two.xml", "notes", "sub"}},
        {base + "/Levels/*.*", korvo::DirectoryIterator::files, {"one.XML", "two.xml", "notes"}},
        {base + "/Levels/*.*", korvo::DirectoryIterator::folders, {"sub"}},
        {base + "\\levels\\*.xml", korvo::DirectoryIterator::all, {"one.XML", "two.xml"}},
        {base + "/Levels/t?o.*", korvo::DirectoryIterator::all, {"two.xml"}},
        {base + "/Levels/none.*", korvo::DirectoryIterator::all, {}},
        {base + "/Missing/*.*", korvo::DirectoryIterator::all, {}},
    };
    for (const Case& c : cases) {
        std::set<std::string> got;
        // A default-made iterator is the end. When nothing matches, the first one must equal it at
        // once, or the body would read an entry that is not there.
        for (korvo::DirectoryIterator it(c.pattern, c.filter), end; !(it == end); ++it) {
            got.insert(it->name);
            // Compared with the standard library on the entry's own path, which also shows that
            // path() leads to a real entry.
            EXPECT_EQ(it->is_directory(), fs::is_directory(it->path())) << it->path();
        }
        EXPECT_EQ(c.expected, got) << c.pattern << " filter " << c.filter;
    }
}

TEST(TextConversion, Utf8RoundTripAndBrokenInput)
{
    // One character for each UTF-8 length from one to four bytes. Where wchar_t has 32 bits, as on
    // Linux, the last one is a single wide character.
    const std::wstring wide = L"Ko\u0440\u0432o \u20ac \U0001F600";
    std::string narrow = korvo::narrow(wide);
    EXPECT_EQ("Ko\xd1\x80\xd0\xb2o \xe2\x82\xac \xf0\x9f\x98\x80", narrow);
    EXPECT_EQ(wide, korvo::to_wide(narrow));
    wchar_t out[8];
    // 0xC3 announces a second byte that the given length of 1 leaves out. The pair after it would
    // encode a slash in two bytes where one is enough, which UTF-8 forbids.
    EXPECT_EQ(-1, korvo::to_wide("\xc3", 1, out, 8)) << "a cut sequence";
    EXPECT_EQ(-1, korvo::to_wide("\xc0\xaf", 2, out, 8)) << "an overlong form";
    EXPECT_EQ(-1, korvo::to_wide("abc", 3, out, 2)) << "more than the target holds";
    char small[2];
    // The euro sign needs 3 bytes and the target has 2, so the call fails instead of writing part
    // of a character. With no target it returns the 3 bytes needed, which a caller can use to size
    // the buffer.
    EXPECT_EQ(-1, korvo::to_narrow(L"\u20ac", 1, small, 2));
    EXPECT_EQ(3, korvo::to_narrow(L"\u20ac", 1, nullptr, 0)) << "measuring";
}

// Temporaries of saves whose writer is gone are removed; those a running writer may still
// be writing, and names no writer of ours makes, stay.
TEST(FilesAndFolders, StaleTemporariesOfInterruptedSavesAreRemoved)
{
    korvo::test::LogCapture log;
    TempDir dir;
    // A temporary named after this running test stands for a save in progress, since the writer's
    // process id follows ".tmp" in the name.
    const std::string own = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removed;
    };
    // 2^22 is above every process id Linux hands out.
    const Case cases[] = {
        {"profiles.dat.tmp4194305_0", true},     // a writer that no longer runs
        {"profiles.dat.tmp", true},              // an older writer's fixed name
        {"profiles.dat.tmp" + own + "_7", false}, // this process is writing it
        {"profiles.dat.tmp1_0", false},          // a running process's
        {"profiles.dat.tmpnotes", false},
        {"profiles.dat.bad", false},
        {"other.dat.tmp4194305_0", false},       // another file's
    };
    for (const Case& c : cases)
        dir.write_file("saves/" + c.name, "x");
    dir.write_file("saves/profiles.dat", "current");
    // Counted from the table, each true adding 1, so a new case needs no other change. As the
    // table stands the sum is 2.
    int expected = 0;
    for (const Case& c : cases)
        expected += c.removed;
    EXPECT_EQ(expected, korvo::remove_stale_temporaries((dir / "saves/profiles.dat").string()));
    for (const Case& c : cases)
        EXPECT_EQ(!c.removed, fs::exists(dir / ("saves/" + c.name))) << c.name;
    // The saved file shares its name's beginning with the temporaries and must survive the sweep
    // untouched.
    EXPECT_EQ("current", dir.read_file("saves/profiles.dat"));
    EXPECT_THAT(log.text(), HasSubstr("left by an interrupted save was removed"));
}

} // namespace
