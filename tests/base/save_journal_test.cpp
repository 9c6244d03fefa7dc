// The journal of failed saves and damaged files: each kind of failure the file layer meets
// is written down with its file even when every log channel is off, a run of failures is
// told to the player once, and the journal stays short.
#include "k/save_journal.h"

#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"
#include "log_capture.h"
#include "platform/os/file_system.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace pfs = platform::fs;

std::string bytes_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FaultGuard {
    ~FaultGuard() { pfs::disarm_fault(); }
};

TEST(SaveJournal, EveryFailedSaveAndDamagedFileIsWrittenDownWithTheLogsOff)
{
    struct Case {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> fail;
        const char* kind;
        bool counted; // a failed save, which the player is told of
    };
    const Case cases[] = {
        {"a whole-file write that cannot open its file", "a.dat",
         [](const std::string& path) {
             pfs::arm_fault(1, pfs::Fault::disk_full);
             EXPECT_FALSE(korvo::write_file_atomic(path, "bytes"));
         },
         "save failed", true},
        {"a stream whose write fails", "b.dat",
         [](const std::string& path) {
             korvo::io::OFStream out;
             ASSERT_TRUE(out.open_replacing(path));
             out << std::string(100000, 'x');
             pfs::arm_fault(1, pfs::Fault::io_error, true);
             EXPECT_FALSE(out.commit());
         },
         "save failed", true},
        {"a stream given up before it was whole", "c.dat",
         [](const std::string& path) {
             korvo::io::OFStream out;
             ASSERT_TRUE(out.open_replacing(path));
             out.close();
         },
         "save failed", true},
        {"a file kept aside as damaged", "d.dat",
         [](const std::string& path) {
             std::ofstream(path) << "damaged";
             EXPECT_FALSE(korvo::keep_aside(path).empty());
         },
         "damaged", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::TempDir dir;
        korvo::SaveJournalGuard journal;
        FaultGuard faults;
        korvo::test::LogCapture log;
        korvo::set_log_levels(korvo::log_kind_error | korvo::log_kind_warning | korvo::log_kind_info, INT_MIN + 1);
        const std::string journal_file = (dir / "saves/save_errors.log").string();
        korvo::set_save_journal_path(journal_file);
        const std::string path = (dir / c.file).string();
        (void)korvo::take_untold_save_failure();
        const std::uint64_t before = korvo::save_failures_noted();

        c.fail(path);
        pfs::disarm_fault();

        const std::string lines = bytes_of(journal_file);
        EXPECT_NE(lines.find(std::string(c.kind) + ": " + path), std::string::npos) << lines;
        EXPECT_EQ(korvo::save_failures_noted() - before, c.counted ? 1u : 0u);
        EXPECT_EQ(korvo::take_untold_save_failure(), c.counted);
        EXPECT_FALSE(korvo::take_untold_save_failure()) << "told once";
        EXPECT_EQ(log.text(), "") << "the log itself stays off";
    }
}

TEST(SaveJournal, ItStartsOverKeepingItsPreviousPart)
{
    korvo::test::TempDir dir;
    korvo::SaveJournalGuard journal;
    const std::string file = (dir / "save_errors.log").string();
    korvo::set_save_journal_path(file);
    const std::string long_name(200, 'n');
    for (int i = 0; i < 1000; ++i)
        korvo::note_damaged_file(long_name, "line " + std::to_string(i));
    EXPECT_LE(std::filesystem::file_size(file), std::uintmax_t(korvo::save_journal_size_max) + 400);
    EXPECT_LE(std::filesystem::file_size(file + ".prev"), std::uintmax_t(korvo::save_journal_size_max) + 400);
    EXPECT_NE(bytes_of(file).find("line 999"), std::string::npos) << "the newest line is in the journal";
}

TEST(SaveJournal, WithoutAPathFailuresAreOnlyCounted)
{
    korvo::SaveJournalGuard journal;
    korvo::set_save_journal_path("");
    (void)korvo::take_untold_save_failure();
    korvo::note_save_failure("x", "y");
    EXPECT_TRUE(korvo::take_untold_save_failure());
}

} // namespace
