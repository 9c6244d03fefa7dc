// A sound name plays one of its variants at random; a name without any file plays its
// "_0" variant, for which the sound layer writes its silent placeholder.
#include "game/gui/images_cache.h"

#include "base/log_capture.h"
#include "engine/sound.h"
#include "resources/group_resource_manager.h"
#include "framework/sound_manager.h"
#include "k/random.h"
#include "support/current_folder.h"
#include "support/random_guard.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using SeededRandom = korvo::test::RandomStateGuard;

// Plays and loads sounds by a name without its number, against real files in a temporary folder,
// and judges the result by what the sound manager holds and which files exist afterwards. The
// sound manager, the data root and the resource cache are shared by the whole process, so each
// test puts its own in place through guards. Those are destroyed in reverse order of declaration,
// which is why the folder comes first and outlives the rest.
TEST(SoundVariants, OneVariantPlaysAtRandomAndANameWithoutFilesPlaysItsFirst)
{
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    // The old root is read when root_back is constructed, so this object has to exist before the
    // root is changed below. Its destructor puts the root back on any way out of the test.
    struct RootBack {
        std::filesystem::path previous = korvo::engine::sound_data_root();
        ~RootBack() { korvo::engine::set_sound_data_root(previous); }
    } root_back;
    korvo::engine::set_sound_data_root(dir.path());
    dir.write_file("data/sound/bell_0.wav", korvo::engine::placeholder_wav_bytes());

    korvo::game::gui::play_sound_rand("data/sound/bell");
    EXPECT_EQ(1u, korvo::engine::sound_instance_count());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/sound/bell.wav")) << "the only variant played, nothing made";

    korvo::game::gui::play_sound_rand("data/sound/none");
    EXPECT_TRUE(std::filesystem::exists(dir / "data/sound/none_0.wav")) << "the first variant stands in";
    EXPECT_EQ(2u, korvo::engine::sound_instance_count());

    // Both variants of a pair come up over a few seeded plays.
    dir.write_file("data/sound/step_0.wav", korvo::engine::placeholder_wav_bytes());
    dir.write_file("data/sound/step_1.wav", korvo::engine::placeholder_wav_bytes());
    // With two equally likely variants, eight plays would all pick the same one once in 128 runs;
    // a fixed seed makes the outcome repeatable.
    SeededRandom seeded(42);
    const std::size_t before = korvo::engine::sound_instance_count();
    for (int i = 0; i < 8; ++i)
        korvo::game::gui::play_sound_rand("data/sound/step");
    // The count grows by one for each play, also when a variant is repeated.
    EXPECT_EQ(before + 8, korvo::engine::sound_instance_count());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/sound/step_2.wav"));
    int step_files = 0;
    // Plays are counted above, distinct files here: a variant played several times must still be
    // found under a single id. The scan also asks about ids that hold no sound, whose names must
    // not contain "step_".
    for (int id = 0; id < 512; ++id)
        step_files += manager->file_name(id).find("step_") != std::string::npos;
    EXPECT_EQ(2, step_files) << "both variants were played";
}

TEST(SoundVariants, SourcesAreTheLoadedIdsOfEveryVariantThroughTheResourceCache)
{
    korvo::test::TempDir dir;
    korvo::test::CurrentFolder here(dir.path());
    auto manager = std::make_shared<fw::SoundManager>(false);
    korvo::engine::SoundManagerGuard guard(manager);
    korvo::resources::GroupResourceManager grm;
    grm.set_thread_count(0);
    grm.register_loader(korvo::engine::sound_type(), std::make_shared<korvo::engine::ResourceSoundLoader>());
    // The loader for sounds is registered before the manager starts, and the manager is started
    // before it becomes the application's cache.
    grm.start("", "", 0);
    korvo::resources::ApplicationCacheGuard cache_guard(&grm);
    // Declared last of the guards, it stops the manager first, before the cache guard and the
    // manager itself are destroyed.
    struct Stop {
        korvo::resources::GroupResourceManager& grm;
        ~Stop() { grm.stop(); }
    } stop{grm};
    for (const char* name : {"data/sound/hit_0.wav", "data/sound/hit_1.wav", "data/sound/hit_3.wav"})
        dir.write_file(name, korvo::engine::placeholder_wav_bytes());

    korvo::game::gui::ImagesCache cache;
    korvo::test::LogCapture log;
    const std::vector<int> ids = cache.sound_sources("data/sound/hit", false, korvo::game::lib::check_existance);
    // The test must end here on a wrong size, because the next line indexes both elements.
    ASSERT_EQ(2u, ids.size()) << "hit_0 and hit_1; the gap before hit_3 ends the variants";
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids, cache.sound_sources("data/sound/hit", false, korvo::game::lib::check_existance))
        << "loaded once, the same ids again";
    // The capture keeps collecting, so the absence of complaints has to be checked before the load
    // below that is meant to fail.
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT:"));
    EXPECT_EQ(-1, korvo::game::gui::load_sound("data/sound/none", false, korvo::game::lib::check_existance));
    EXPECT_NE(std::string::npos,
              log.text().find("EXPECT: Could not load sound: file_path = \"data/sound/none\" create_empty_wav = false"));
}

} // namespace
