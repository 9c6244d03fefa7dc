// The level logic's sound player without a play function of its own plays through the
// engine's sound layer, placeholders included.
#include "game/logic/objects/sound.h"
#include "framework/sound_manager.h"
#include "korvo/engine/sound.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using korvo::test::CurrentFolder;

TEST(SoundPlayerThroughTheSoundLayer, PlaysFilesAndTheirPlaceholders)
{
    // The folder outlives the change of working folder made from it: locals go in reverse order,
    // so here is gone before dir. The player is then handed relative paths, which dir.write_file
    // and dir.read_file name the same way.
    korvo::test::TempDir dir;
    CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    korvo::game::logic::SoundPlayer player;

    dir.write_file("data/sound/there.wav", korvo::engine::placeholder_wav_bytes());
    EXPECT_TRUE(player.play_sound_file("data/sound/there.wav", false, false));
    EXPECT_FALSE(player.play_sound_file("data/sound/missing.wav", false, false));
    EXPECT_TRUE(player.play_sound_file("data/sound/missing.wav", false, true));
    EXPECT_EQ(dir.read_file("data/sound/missing.wav"), korvo::engine::placeholder_wav_bytes());
    // The first and third plays count, the refused one leaves no instance behind: 1 + 0 + 1 = 2.
    EXPECT_EQ(korvo::engine::sound_instance_count(), 2u);
}

} // namespace
