/*
 * Checks GUID text and layout, per-user folder lookup, single-instance locks and the machine
 * queries. The folder and lock tests point environment variables at a temporary directory and
 * build the expected paths from it, so results don't depend on the account running them. That
 * directory is declared before the variables and locks that use it, so it is destroyed after them.
 */
#include "platform/os/folders.h"
#include "platform/os/guid.h"
#include "platform/os/single_instance.h"
#include "platform/window/system_info.h"

#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

namespace {

using namespace platform::os;

using korvo::test::EnvVar;

TEST(Guids, TextFormMemoryOrderAndVersionBits)
{
    Guid g;
    // The multi-byte fields are little-endian in memory: data1 0x04030201 becomes the bytes 1, 2,
    // 3, 4 but prints as 04030201. data4 is a byte array and reads the same in both forms.
    g.data1 = 0x04030201;
    g.data2 = 0x0605;
    g.data3 = 0x0807;
    g.data4 = {0x9A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF};
    EXPECT_EQ("{04030201-0605-0807-9A0B-0C0D0E0F10FF}", to_string(g));
    const std::array<uint8_t, 16> bytes{1, 2, 3, 4, 5, 6, 7, 8, 0x9A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF};
    EXPECT_EQ(bytes, g.bytes());
    EXPECT_EQ(g, Guid::from_bytes(bytes));

    // The fixed 4 is the version of a random GUID, and 8, 9, A or B carries its variant bits.
    // regex_match must fit the whole string, braces included.
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string text = to_string(create_guid());
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(50u, seen.size()) << "fresh GUIDs repeat";
}

TEST(SpecialFolders, UserFoldersComeFromUserDirsWithDefaultsUnderHome)
{
    korvo::test::TempDir dir;
    EnvVar home("HOME", dir.str().c_str());
    EnvVar config("XDG_CONFIG_HOME", nullptr);
    EnvVar cache("XDG_CACHE_HOME", "relative/ignored");
    // $HOME is expanded and a trailing slash dropped. Desktop has no entry here, so it takes the
    // default under HOME.
    dir.write_file(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                            "XDG_PICTURES_DIR=\"/media/pictures/\"\n"
                                            "XDG_MUSIC_DIR=\"relative\"\n");
    EXPECT_EQ(dir.str() + "/Dokumente", special_folder(SpecialFolder::documents));
    EXPECT_EQ("/media/pictures", special_folder(SpecialFolder::pictures));
    EXPECT_EQ(dir.str() + "/Music", special_folder(SpecialFolder::music)) << "a relative entry is ignored";
    EXPECT_EQ(dir.str() + "/Desktop", special_folder(SpecialFolder::desktop));
    EXPECT_EQ(dir.str() + "/.config", special_folder(SpecialFolder::config));
    EXPECT_EQ(dir.str() + "/.cache", special_folder(SpecialFolder::cache));
    EXPECT_EQ(dir.str(), special_folder(SpecialFolder::home));

    // Lookups must follow the changed environment: the new file does not list documents, so that
    // folder goes from Dokumente back to the default.
    EnvVar own_config("XDG_CONFIG_HOME", (dir.str() + "/cfg").c_str());
    dir.write_file("cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(dir.str() + "/Schreibtisch", special_folder(SpecialFolder::desktop));
    EXPECT_EQ(dir.str() + "/Documents", special_folder(SpecialFolder::documents));
}

TEST(SingleInstances, OneHolderPerNameAndTheLockGoesWithIt)
{
    korvo::test::TempDir dir;
    EnvVar runtime("XDG_RUNTIME_DIR", dir.str().c_str());
    {
        SingleInstance first("Hidden Objects Mutex");
        ASSERT_TRUE(first.acquired());
        EXPECT_FALSE(first.already_running());
        EXPECT_EQ(dir.str() + "/Hidden_Objects_Mutex.lock", first.lock_file());

        // This rival lives in the same process, so the lock has to exclude another object here,
        // not just another process.
        SingleInstance second("Hidden Objects Mutex");
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(second.already_running());

        SingleInstance other("Other");
        EXPECT_TRUE(other.acquired());
    }
    SingleInstance after("Hidden Objects Mutex");
    EXPECT_TRUE(after.acquired()) << "the lock is free once its holder is gone";
}

TEST(SingleInstances, NamesNeverLeaveTheLockFolder)
{
    korvo::test::TempDir dir;
    EnvVar runtime("XDG_RUNTIME_DIR", dir.str().c_str());
    for (const char* name : {"../../etc/passwd", "/abs", "..", ".hidden", "a\\b", ""}) {
        const std::string file = SingleInstance::lock_file_for(name);
        // Fatal on failure, because the substr below relies on this prefix being there.
        ASSERT_EQ(0u, file.find(dir.str() + "/")) << file;
        const std::string rest = file.substr(dir.str().size() + 1);
        EXPECT_EQ(std::string::npos, rest.find('/')) << file;
        EXPECT_NE('.', rest[0]) << file;
    }
}

TEST(SystemInfo, TheMachineAnswersSensibly)
{
    EXPECT_GE(processor_count(), 1);
    // 16 << 20 is 16 MiB, or 16777216 bytes.
    EXPECT_GT(total_memory_bytes(), uint64_t(16) << 20);
    const SystemVersion version = system_version();
    EXPECT_GE(version.major, 2) << version.name;
    EXPECT_EQ(0u, version.name.find("Linux")) << version.name;
}

} // namespace
