// The statistics file: what one run writes the next reads back byte for byte, a
// damaged file is set aside with what was read before the damage kept, and a save
// replaces the file whole.
#include "game/shell/stats_file.h"

#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "k/io/stream.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using korvo::game::core::ProfilesList;
using korvo::game::core::SingleSession;

// One statistics record with recognisable numbers and texts.
void write_record(korvo::io::OStream& out, int seed)
{
    out.write_byte(0);
    out.write_byte(std::uint8_t(seed & 1));
    for (int i = 0; i < 12; ++i) {
        out.write_byte(0);
        out.write_pod(std::int32_t(seed * 100 + i));
        for (int k = 0; k < 3; ++k)
            out.write_pod(std::int32_t(seed + i + k));
        out << std::string(std::size_t(i % 3), char('a' + seed));
    }
    out.write_pod(std::int32_t(seed * 7));
    out.write_pod(std::int32_t(seed * 11));
    out.write_pod(float(seed) / 4.0f);
}

// The file as an earlier run wrote it: an overall record and keyed records.
void write_stats_file(const std::string& path, int keyed)
{
    korvo::io::OFStream out;
    ASSERT_TRUE(out.open_creating_dirs(path));
    out.write_byte(0); // the application's version
    out.write_byte(0); // the session's version
    write_record(out, 1);
    out.write_pod(std::int32_t(keyed));
    for (int i = 0; i < keyed; ++i) {
        out << ("level" + std::to_string(i));
        write_record(out, 2 + i);
    }
    out.close();
}

struct StatsFile : ::testing::Test {
    korvo::test::TempDir dir;
    ProfilesList profiles;
    std::string path = (dir / "saves" / "stats.dat").string();
    std::string copy = (dir / "copy" / "stats.dat").string();
};

TEST_F(StatsFile, reads_back_what_it_wrote)
{
    write_stats_file(path, 3);
    SingleSession session(profiles, dir.str());
    ASSERT_TRUE(korvo::game::shell::load_stats(session, path));
    ASSERT_TRUE(korvo::game::shell::save_stats(session, copy));
    EXPECT_EQ(dir.read_file("saves/stats.dat"), dir.read_file("copy/stats.dat"));
}

TEST_F(StatsFile, a_missing_file_leaves_the_statistics_empty)
{
    SingleSession session(profiles, dir.str());
    EXPECT_TRUE(korvo::game::shell::load_stats(session, path));
    ASSERT_TRUE(korvo::game::shell::save_stats(session, copy));
    SingleSession fresh(profiles, dir.str());
    ASSERT_TRUE(korvo::game::shell::save_stats(fresh, path));
    EXPECT_EQ(dir.read_file("saves/stats.dat"), dir.read_file("copy/stats.dat"));
}

// Cut inside the third keyed record: the two before it are kept, the file goes aside
// and the next save writes a new one beside it.
TEST_F(StatsFile, a_damaged_file_is_set_aside_and_the_records_before_the_damage_kept)
{
    write_stats_file(copy, 2);
    write_stats_file(path, 3);
    const std::string whole = dir.read_file("saves/stats.dat");
    const std::string two = dir.read_file("copy/stats.dat");
    std::filesystem::resize_file(path, whole.size() - 40);

    SingleSession session(profiles, dir.str());
    EXPECT_FALSE(korvo::game::shell::load_stats(session, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(path + ".bad"));

    ASSERT_TRUE(korvo::game::shell::save_stats(session, path));
    const std::string saved = dir.read_file("saves/stats.dat");
    EXPECT_EQ(two, saved) << "the keyed records before the damage";
    EXPECT_EQ(whole.size() - 40, std::filesystem::file_size(path + ".bad"));
}

TEST_F(StatsFile, a_save_replaces_the_old_file_whole_and_leaves_no_temporary)
{
    write_stats_file(path, 3);
    SingleSession session(profiles, dir.str());
    ASSERT_TRUE(korvo::game::shell::save_stats(session, path));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "saves")) {
        EXPECT_EQ("stats.dat", entry.path().filename().string());
        ++files;
    }
    EXPECT_EQ(1, files);
    SingleSession empty(profiles, dir.str());
    ASSERT_TRUE(korvo::game::shell::save_stats(empty, copy));
    EXPECT_EQ(dir.read_file("copy/stats.dat"), dir.read_file("saves/stats.dat"));
}

} // namespace
