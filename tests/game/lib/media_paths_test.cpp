// Sound variants are found in the loose folder and in the pak alike, up to the first gap;
// paths split at their last separator and dot.
#include "game/lib/media_paths.h"

#include "data_access/pak_interface.h"
#include "pak_writer.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace lib = korvo::game::lib;
using Names = std::vector<std::string>;

namespace {

// Members are destroyed in reverse order, so the guard, which holds a pointer to the pak, goes
// first, then the pak, then the temporary folder with the files both may have used.
struct Variants : ::testing::Test {
    korvo::test::TempDir dir;
    paklib::PakInterface pak{false};
    paklib::RegisteredInterfaceGuard guard{&pak};

    std::string loose(const std::string& name) { return (dir / name).string(); }
    void put_loose(const Names& files)
    {
        for (const std::string& f : files)
            dir.write_file(f, "x");
    }
    void put_in_pak(const Names& files)
    {
        // Each entry is stored under data/sound/, so a lookup in the pak has to ask for that
        // prefix and not for the bare file name.
        std::vector<paklib::tools::PakInput> inputs;
        for (const std::string& f : files)
            inputs.push_back({"data/sound/" + f, "x", 0});
        std::string error;
        // A failed ASSERT returns from this helper only: the test that called it runs on, with the
        // failure recorded.
        ASSERT_TRUE(paklib::tools::write_pak(loose("sounds.pak"), inputs, error)) << error;
        ASSERT_TRUE(pak.MountPakFile(loose("sounds.pak")));
    }
};

TEST_F(Variants, LooseFolderUpToTheFirstGap)
{
    // hit_3 lies behind the missing hit_2 and step_1 has no step_0, so neither may be listed;
    // hit_extra has no number.
    put_loose({"hit_0.ogg", "hit_1.wav", "hit_3.ogg", "bell.ogg", "step_1.ogg", "door.ogg", "door_0.wav",
               "door_1.ogg", "hit_extra.ogg"});
    struct Case {
        const char* name;
        Names variants;
    };
    const Case cases[] = {
        {"hit", {"hit_0", "hit_1"}},
        {"bell", {"bell"}},
        {"step", {}},
        {"door", {"door", "door_0", "door_1"}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        Names expected;
        for (const std::string& v : c.variants)
            expected.push_back(loose(v));
        // Vectors compare in order: the bare name comes first, then the numbers rising from 0, all
        // without extensions.
        EXPECT_EQ(expected, lib::play_sound_rand_files_existent(loose(c.name))) << c.name;
    }
    EXPECT_TRUE(lib::file_with_any_ext_exists(loose("bell.ogg"))) << "a name with its extension";
    EXPECT_FALSE(lib::file_with_any_ext_exists(loose("bell.wav")));
}

TEST_F(Variants, PakAndLooseFolderTogether)
{
    put_in_pak({"hit.ogg", "hit_0.ogg", "hit_1.wav", "tick_0.ogg"});
    // The loose folder fills what the pak lacks: tick_1 on disk continues the pak's tick_0.
    std::filesystem::create_directories(dir / "data/sound");
    // hit_3 stays out although it is on disk, because hit_2 is in neither place.
    put_loose({"data/sound/tick_1.ogg", "data/sound/hit_3.ogg"});
    // The names asked for below are relative, so the loose files are found only while the
    // temporary folder is the current one.
    korvo::test::CurrentFolder here(dir.path());
    EXPECT_EQ((Names{"data/sound/hit", "data/sound/hit_0", "data/sound/hit_1"}),
              lib::play_sound_rand_files_existent("data/sound/hit"));
    EXPECT_EQ((Names{"data/sound/tick_0", "data/sound/tick_1"}),
              lib::play_sound_rand_files_existent("data/sound/tick"));
    EXPECT_EQ(Names{}, lib::play_sound_rand_files_existent("data/sound/clap"));
}

TEST(MediaPaths, PartsOfAPath)
{
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* folder;
        const char* stem;
    };
    // A dot in a folder name starts no extension, and a leading dot makes the whole name the
    // extension with an empty stem.
    const Case cases[] = {
        {"data/gui/coin_big.png", "coin_big.png", ".png", "data/gui/", "coin_big"},
        {"coin", "coin", "", "", "coin"},
        {"data\\gui\\coin.big.png", "coin.big.png", ".png", "data\\gui\\", "coin.big"},
        {"data.v2/gui/coin", "coin", "", "data.v2/gui/", "coin"},
        {"data/gui/", "", "", "data/gui/", ""},
        {".hidden", ".hidden", ".hidden", "", ""},
    };
    // In each row folder + name gives back the path, and stem + extension gives back the name.
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, lib::file_name(c.path)) << c.path;
        EXPECT_EQ(c.extension, lib::file_extension(c.path)) << c.path;
        EXPECT_EQ(c.folder, lib::file_folder(c.path)) << c.path;
        EXPECT_EQ(c.stem, lib::file_stem(c.path)) << c.path;
    }
}

} // namespace
