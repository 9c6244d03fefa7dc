// A sound name plays one of its variants at random; a name without any file plays its
// "_0" variant, for which the sound layer writes its silent placeholder.
#include "game/gui/images_cache.h"

#include "engine/sound.h"
#include "framework/sound_manager.h"
#include "k/random.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Seeds the process's generator for one test and gives its state back.
struct SeededRandom {
    explicit SeededRandom(std::uint32_t seed) : state(korvo::Random::global().state())
    {
        korvo::Random::global().seed(seed);
    }
    ~SeededRandom() { korvo::Random::global().set_state(state); }
    std::uint32_t state;
};

TEST(SoundVariants, OneVariantPlaysAtRandomAndANameWithoutFilesPlaysItsFirst)
{
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    korvo::engine::set_sound_data_root(dir.path());
    struct RootBack {
        ~RootBack() { korvo::engine::set_sound_data_root("."); }
    } root_back;
    dir.write_file("data/sound/bell_0.wav", korvo::engine::placeholder_wav_bytes());

    korvo::game::lib::play_sound_rand("data/sound/bell");
    EXPECT_EQ(1u, korvo::engine::sound_instance_count());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/sound/bell.wav")) << "the only variant played, nothing made";

    korvo::game::lib::play_sound_rand("data/sound/none");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/sound/none_0.wav")) << "the first variant stands in";
    EXPECT_EQ(2u, korvo::engine::sound_instance_count());

    // Both variants of a pair come up over a few seeded plays.
    dir.write_file("data/sound/step_0.wav", korvo::engine::placeholder_wav_bytes());
    dir.write_file("data/sound/step_1.wav", korvo::engine::placeholder_wav_bytes());
    SeededRandom seeded(42);
    const std::size_t before = korvo::engine::sound_instance_count();
    for (int i = 0; i < 8; ++i)
        korvo::game::lib::play_sound_rand("data/sound/step");
    EXPECT_EQ(before + 8, korvo::engine::sound_instance_count());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/sound/step_2.wav"));
    int step_files = 0;
    for (int id = 0; id < 512; ++id)
        step_files += manager->file_name(id).find("step_") != std::string::npos;
    EXPECT_EQ(2, step_files) << "both variants were played";
}

} // namespace
