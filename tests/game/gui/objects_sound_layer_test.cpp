// The level logic's sound player without a play function of its own plays through the
// engine's sound layer once the game installs it, placeholders included; without it
// nothing plays.
#include "game/logic/objects/sound.h"
#include "framework/sound_manager.h"
#include "engine/sound.h"
#include "game/gui/engine_seams.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using korvo::test::CurrentFolder;

TEST(SoundPlayerThroughTheSoundLayer, PlaysFilesAndTheirPlaceholders)
{
    korvo::test::TempDir dir;
    CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    korvo::game::logic::SoundPlayer player;

    dir.write_file("data/sound/there.wav", korvo::engine::placeholder_wav_bytes());
    EXPECT_FALSE(player.play_sound_file("data/sound/there.wav", false, false)) << "no sound layer yet";
    struct Seams {
        Seams() { korvo::game::gui::install_engine_seams(); }
        ~Seams() { korvo::game::gui::remove_engine_seams(); }
    } seams;
    EXPECT_TRUE(player.play_sound_file("data/sound/there.wav", false, false));
    EXPECT_FALSE(player.play_sound_file("data/sound/missing.wav", false, false));
    EXPECT_TRUE(player.play_sound_file("data/sound/missing.wav", false, true));
    EXPECT_EQ(dir.read_file("data/sound/missing.wav"), korvo::engine::placeholder_wav_bytes());
    EXPECT_EQ(korvo::engine::sound_instance_count(), 2u);
}

} // namespace
