/*
 * Checks how an application passes volumes and muting to its mixer, serves files out of its main
 * pak, times sounds when nothing is heard, and gives the audio device back when it is destroyed.
 * Volumes go from the application to the mixer's groups, whether they are set before or after
 * start_sound. The pak interface is one for the whole process, so a guard empties it when its test
 * ends. The last test keeps a sound instance and the mixer alive past their application to show
 * that the device is closed all the same.
 */
#include "framework/app_base.h"
#include "data_access/pak_interface.h"
#include "framework/sound_manager.h"
#include "pak_writer.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"

#include "support/current_folder.h"
#include "support/env_var.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    // Declared last, so destroyed first: the paks are unmounted while the temporary folder still
    // exists.
    UnmountOnExit unmount;
    // The folder holds no main.pak yet.
    EXPECT_FALSE(app.mount_main_pak());
    std::string error;
    ASSERT_TRUE(paklib::tools::write_pak("main.pak", {{"data/app.xml", "<app/>", 0}}, error)) << error;
    ASSERT_TRUE(app.mount_main_pak());
    std::string bytes;
    // The pak stores data/app.xml; asking in capitals shows that the lookup ignores case.
    EXPECT_TRUE(paklib::p_read_file("DATA/APP.XML", bytes));
    EXPECT_EQ(bytes, "<app/>");
}

TEST(AppBaseMedia, ARunWithoutSoundEndsItsSoundsInTheApplicationsTime)
{
    fw::AppBase app;
    std::uint64_t now_ms = 1000;
    app.set_clock([&] { return now_ms; });
    app.start_sound(false);
    const auto& mixer = app.sound_manager()->mixer();
    EXPECT_TRUE(mixer->null_device_open());
    EXPECT_FALSE(app.sound_manager()->initialized()) << "nothing is heard";
    auto tenth_of_a_second = std::make_shared<platform::audio::SoundBuffer>();
    tenth_of_a_second->rate = 22050;
    tenth_of_a_second->channels = 1;
    // 2205 samples at 22050 a second last 100 ms: after 90 ms the sound still plays, after 110 it
    // is over.
    tenth_of_a_second->samples.assign(2205, 1000);
    fw::SoundInstance sound(mixer, tenth_of_a_second);
    ASSERT_TRUE(sound.play(false, false));
    now_ms += 90;
    EXPECT_TRUE(sound.is_playing());
    now_ms += 20;
    EXPECT_FALSE(sound.is_playing());
    EXPECT_EQ(0u, mixer->voice_count()) << "its voice has come free";
}

TEST(AppBaseMedia, TheAudioDeviceClosesWithTheApplicationThoughInstancesOutliveIt)
{
    // Set before start_sound, so that SDL opens its dummy driver and the test needs no sound
    // hardware.
    korvo::test::EnvVar driver{"SDL_AUDIODRIVER", "dummy"};
    auto tone = std::make_shared<platform::audio::SoundBuffer>();
    tone->rate = 22050;
    tone->channels = 1;
    tone->samples.assign(2205, 1000);
    std::shared_ptr<fw::SoundInstance> kept;
    std::shared_ptr<platform::audio::Mixer> mixer;
    {
        fw::AppBase app;
        app.start_sound(true);
        ASSERT_TRUE(app.sound_manager()->initialized()) << "the dummy driver opens";
        // Both pointers are shared and declared outside the block, so the mixer and the instance
        // are still there once the application is gone.
        mixer = app.sound_manager()->mixer();
        kept = std::make_shared<fw::SoundInstance>(mixer, tone);
        ASSERT_TRUE(kept->play(true, false));
    }
    EXPECT_FALSE(mixer->device_open()) << "a second application must find the device free";
    EXPECT_EQ(0u, mixer->voice_count());
    // The orphaned instance is harmless: its calls reach a mixer without a device.
    EXPECT_FALSE(kept->is_playing());
    kept->set_volume(0.5);
    kept->stop();
    kept.reset();

    fw::AppBase second;
    second.start_sound(true);
    EXPECT_TRUE(second.sound_manager()->initialized());
}

} // namespace
