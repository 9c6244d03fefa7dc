#include "framework/app_base.h"
#include "framework/pak_interface.h"
#include "framework/sound_manager.h"
#include "pak_writer.h"
#include "platform/audio/mixer.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The process-wide pak interface is emptied again when the test ends.
struct UnmountOnExit {
    ~UnmountOnExit() { paklib::default_interface().UnmountAll(); }
};

TEST(AppBaseMedia, VolumesReachTheMixerAndMainPakServesDataFiles)
{
    fw::AppBase app;
    app.set_effects_volume(0.5);
    app.start_sound(false);
    ASSERT_TRUE(app.sound_manager() && app.music_interface());
    EXPECT_FLOAT_EQ(app.sound_manager()->mixer()->group_volume(platform::audio::Group::effects), 0.5f);
    app.set_music_volume(0.25);
    EXPECT_FLOAT_EQ(app.sound_manager()->mixer()->group_volume(platform::audio::Group::music), 0.25f);
    app.set_muted(true);
    EXPECT_FLOAT_EQ(app.sound_manager()->mixer()->group_volume(platform::audio::Group::music), 0.0f);

    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here(dir.path());
    UnmountOnExit unmount;
    EXPECT_FALSE(app.mount_main_pak());
    std::string error;
    ASSERT_TRUE(paklib::tools::write_pak("main.pak", {{"data/app.xml", "<app/>", 0}}, error)) << error;
    ASSERT_TRUE(app.mount_main_pak());
    std::string bytes;
    EXPECT_TRUE(paklib::p_read_file("DATA/APP.XML", bytes));
    EXPECT_EQ(bytes, "<app/>");
}

} // namespace
