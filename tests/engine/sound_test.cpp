/*
 * Exercises the engine's sound functions and its music player against real WAV files written to a
 * temporary folder that is made the current one, so relative names such as "sound/gui/click"
 * resolve there. Guards put a freshly made sound manager behind the free functions, and the tests
 * then compare what those functions answer with the manager's own loaded count. The effect tests
 * pull audio out of the mixer by hand, which makes the end of a sound deterministic. The music
 * tests ask for an initialized manager and are skipped without one; they end songs by stopping
 * them and updating the player.
 */
#include "data_access/pak_interface.h"
#include "engine/music_player.h"
#include "engine/sound.h"
#include "framework/sound_manager.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_buffer.h"
#include "resources/group_resource_manager.h"

#include "support/current_folder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace engine = korvo::engine;
namespace fs = std::filesystem;

// A WAV file of a few silent frames.
std::string wav_bytes(int frames = 2)
{
    // One 16-bit mono channel at 22050 Hz: the default two frames last under a tenth of a
    // millisecond, so any sizeable mix runs past the end. The bytes are copied by range because a
    // WAV holds zero bytes, at which a C string would stop.
    platform::audio::SoundBuffer sound;
    sound.rate = 22050;
    sound.channels = 1;
    sound.samples.assign(std::size_t(frames), 0);
    auto bytes = platform::audio::encode_wav(sound);
    return std::string(bytes.begin(), bytes.end());
}

using korvo::test::CurrentFolder;

// Members are built top to bottom and destroyed in reverse, and the order matters: the folder must
// exist before it becomes the current one, and the manager before the guard that installs it. On
// the way out the guard goes first, while the manager and the files are still there.
class SoundLayer : public ::testing::Test {
protected:
    korvo::test::TempDir dir;
    CurrentFolder here{dir.path()};
    std::shared_ptr<fw::SoundManager> manager = std::make_shared<fw::SoundManager>(false);
    engine::SoundManagerGuard guard{manager};
};

// Follows one name through its whole life: each load adds a reference to the same id, and the slot
// is freed with the last release. A failed name is kept as well, so later loads answer -1 without
// looking for the file.
TEST_F(SoundLayer, NamesLoadOnceWithCountsAndFailuresAreRemembered)
{
    dir.write_file("sound/gui/click.wav", wav_bytes());
    const int id = engine::load_sound("sound/gui/click", false);
    ASSERT_GE(id, 0);
    // Backslashes and slashes lead to one key, so this second load returns the same id and raises
    // the count to 2 instead of filling another slot.
    EXPECT_EQ(engine::load_sound("sound\\gui\\click", false), id);
    EXPECT_EQ(engine::sound_reference_count(id), 2);
    engine::release_sound(id);
    // One of the two references is still out, so the first release must not unload the sound.
    EXPECT_EQ(manager->loaded_count(), 1);
    engine::release_sound(id);
    EXPECT_EQ(manager->loaded_count(), 0);

    EXPECT_EQ(engine::load_sound("sound/gui/missing", false), -1);
    // The file now exists, which separates a remembered failure from a fresh look at the disk: the
    // next load would succeed if it looked.
    dir.write_file("sound/gui/missing.wav", wav_bytes());
    // The failure is remembered for both spellings; the disk is not asked again.
    EXPECT_EQ(engine::load_sound("sound\\gui\\missing", false), -1);
    // Passing true gets past the remembered failure and finds the file written above.
    EXPECT_GE(engine::load_sound("sound/gui/missing", true), 0);

    // The id of a failed load can be passed straight on: playing it yields instance 0, which
    // stands for no instance, and its length is zero.
    EXPECT_EQ(engine::play_sound(-1, false), 0u);
    EXPECT_EQ(engine::sound_length(-1), 0.0f);
}

// Instance numbers keep growing while finished instances are dropped lazily. Instance 1 ends in
// the mix but stays in the count until the second play removes it and adds number 2, so the count
// is 1 both before and after that play.
TEST_F(SoundLayer, InstancesAreNumberedAndFinishedOnesReaped)
{
    dir.write_file("sound/short.wav", wav_bytes(2));
    const int id = engine::load_sound("sound/short", false);
    EXPECT_EQ(engine::play_sound(id, false), 1u);
    // The mixer writes two floats per frame, so 4096 frames need 8192 floats; a smaller buffer
    // would be overrun.
    std::vector<float> out(2 * 4096);
    manager->mixer()->mix(out.data(), 4096); // the sound ends
    EXPECT_FALSE(engine::is_sound_playing(1));
    EXPECT_EQ(engine::sound_instance_count(), 1u); // known until the next play
    EXPECT_EQ(engine::play_sound(id, true), 2u);
    EXPECT_EQ(engine::sound_instance_count(), 1u);
    EXPECT_TRUE(engine::is_sound_playing(2));
    // Stopping removes the instance at once, unlike a sound that runs out, which waits for the
    // next play or reap.
    engine::stop_sound(2);
    EXPECT_EQ(engine::sound_instance_count(), 0u);
    EXPECT_EQ(engine::sound_reference_count(id), 1); // play_sound takes no reference
}

// Each guard starts its own numbering at 1 and restores the outer numbering when it ends. The
// outer guard hands out 1 and 2, the inner one has to skip both and gives 3, and once the inner
// guard is gone the outer one continues with its own 3.
TEST_F(SoundLayer, EachGuardNumbersInstancesFromOneAndGivesTheNumberingBack)
{
    dir.write_file("sound/loop.wav", wav_bytes(2));
    const int id = engine::load_sound("sound/loop", false);
    EXPECT_EQ(engine::play_sound(id, true), 1u);
    EXPECT_EQ(engine::play_sound(id, true), 2u);
    {
        engine::SoundManagerGuard inner{manager};
        const int inner_id = engine::load_sound("sound/loop", false);
        // Numbers the outer instances still hold are passed over, not taken.
        EXPECT_EQ(engine::play_sound(inner_id, true), 3u);
        // Both guards wrap the same manager, so the outer instances stay visible inside: two outer
        // ones and one inner make three.
        EXPECT_TRUE(engine::is_sound_playing(1));
        EXPECT_EQ(engine::sound_instance_count(), 3u);
    }
    // The end of the inner guard clears the outer instances too, not just its own. The sound is
    // loaded anew below instead of reusing the old id.
    EXPECT_EQ(engine::sound_instance_count(), 0u);
    EXPECT_EQ(engine::play_sound(engine::load_sound("sound/loop", false), true), 3u)
        << "the outer numbering goes on where it was";
    {
        // With no instance left over from this guard's view, nothing has to be skipped and the
        // first number is 1 again, even though the outer guard has just handed out 3.
        engine::SoundManagerGuard next{manager};
        EXPECT_EQ(engine::play_sound(engine::load_sound("sound/loop", false), true), 1u);
    }
}

// Playing by file name loads the sound for that one instance, so the end of the instance has to
// release the load as well. If either way of ending kept its slot, a later play would return 0 and
// the assertion would name the file at which the slots ran out.
TEST_F(SoundLayer, SoundsPlayedByFileGiveTheirSlotsBack)
{
    // More names than the sound manager has slots: each played and ended in turn.
    for (int i = 0; i < 600; ++i)
        dir.write_file("sound/many/s" + std::to_string(i) + ".wav", wav_bytes());
    for (int i = 0; i < 600; ++i) {
        const std::uint32_t instance = engine::play_sound_file("sound/many/s" + std::to_string(i), false, false);
        ASSERT_NE(instance, 0u) << "name " << i;
        // Odd names are stopped by hand and even ones run out in the mixer, so both ways of ending
        // are covered in the same run.
        if (i % 2)
            engine::stop_sound(instance);
        else {
            std::vector<float> out(2 * 1024);
            manager->mixer()->mix(out.data(), 1024); // ends by itself, reaped by the next play
        }
    }
    // Finished instances are otherwise collected by the next play, and no play follows the last
    // name; this call makes the final count independent of that.
    engine::reap_sound_instances();
    EXPECT_EQ(manager->loaded_count(), 0);
}

// The last argument of play_sound_file allows a placeholder file to be made for a missing sound.
// It is made just when no file is there and the name stays below the root; a file that exists but
// does not decode is left as it is and the play fails.
TEST_F(SoundLayer, PlaceholdersOnlyBelowTheDataRootAndNeverOverAFile)
{
    EXPECT_EQ(engine::placeholder_wav_bytes().size(), 50u);
    EXPECT_EQ(engine::play_sound_file("sound/gui/none", false, false), 0u);
    EXPECT_FALSE(fs::exists("sound/gui/none.wav"));

    EXPECT_NE(engine::play_sound_file("sound/gui/missing", false, true), 0u);
    EXPECT_EQ(dir.read_file("sound/gui/missing.wav"), engine::placeholder_wav_bytes());

    dir.write_file("sound/gui/broken.wav", "not a sound");
    EXPECT_EQ(engine::play_sound_file("sound/gui/broken", false, true), 0u);
    EXPECT_EQ(dir.read_file("sound/gui/broken.wav"), "not a sound");

    // Three spellings of one target: from the temporary folder, "../escaped",
    // "sound/../../escaped" and the absolute path all lead to "escaped" beside it. That is why the
    // single existence check after the loop covers them all.
    const std::string outside = (dir.path().parent_path() / "escaped").string();
    for (const std::string& name : {std::string("../escaped"), std::string("sound/../../escaped"), outside}) {
        EXPECT_EQ(engine::play_sound_file(name, false, true), 0u) << name;
        EXPECT_FALSE(engine::create_placeholder_sound(engine::sound_key(name))) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped.wav"));
}

// A name in another case than its folders on disk: the placeholder goes into those
// folders, and no folder of the name's own case is made beside them (it would hide the
// folders from every case-folded look-up after it).
TEST_F(SoundLayer, APlaceholderGoesIntoTheFoldersThatExistInAnotherCase)
{
    // Creates "Data" and "Gui" with capitals, while the play below asks in lower case. The "sound"
    // folder does not exist yet, so it is created with the spelling of the request, inside the
    // existing "Data/Gui".
    dir.write_file("Data/Gui/picture.png", "picture");
    EXPECT_NE(engine::play_sound_file("data/gui/sound/quiet", false, true), 0u);
    EXPECT_EQ(dir.read_file("Data/Gui/sound/quiet.wav"), engine::placeholder_wav_bytes());
    EXPECT_FALSE(fs::exists(dir.path() / "data")) << "a second folder beside Data";
    EXPECT_TRUE(paklib::p_FileExists("data/gui/picture.png")) << "the pictures stay in reach";
}

// The resource cache returns the same object for the same name, counts its sample bytes, and gives
// the sound back when the resource goes. A missing file still yields a resource object, whose id
// is -1, so callers test the id and not the pointer.
TEST_F(SoundLayer, SoundResourcesLoadOnceThroughTheCache)
{
    dir.write_file("sound/res.wav", wav_bytes(100));
    korvo::resources::GroupResourceManager grm;
    // No worker threads are asked for, and the id is checked right after the request.
    grm.set_thread_count(0);
    grm.register_loader(engine::sound_type(), std::make_shared<engine::ResourceSoundLoader>());
    grm.start("", "", 0);
    auto sound = engine::sound_resource(grm, "sound/res", false);
    ASSERT_GE(sound->id(), 0);
    EXPECT_EQ(engine::sound_resource(grm, "sound/res", false), sound);
    EXPECT_EQ(grm.total_memory().total, 200); // 100 16-bit frames
    EXPECT_EQ(grm.total_memory().in_use, 200); // the sound is held here
    EXPECT_EQ(engine::sound_resource(grm, "sound/none", false)->id(), -1);
    // The test's own pointer holds the resource, so it has to be dropped before the manager stops;
    // otherwise the sound would still be loaded at the count below.
    sound.reset();
    grm.stop();
    EXPECT_EQ(manager->loaded_count(), 0);
}

// ---- music ----

class Music : public ::testing::Test {
protected:
    // Runs after all members are built, so the folder declared further down is ready. Each song
    // has 22050 frames, one second at the rate used, and so does not run out during a test that
    // takes far less.
    Music()
    {
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            dir.write_file(std::string("music/") + name, wav_bytes(22050));
    }
    // Ends the current song as if it had played to its end, then updates the player.
    void end_song(engine::MusicPlayer& player)
    {
        // The player learns of the end through update(): it finds its current song no longer
        // playing and moves on, so the stop and the update belong together in this order.
        engine::stop_music(player.current_id());
        player.update();
    }

    // The order of the members is the order of set-up: folder, current folder, sound manager, the
    // music interface that uses that manager's mixer, then the guards. Destruction runs backwards,
    // so the guards let go before the objects they installed.
    korvo::test::TempDir dir;
    CurrentFolder here{dir.path()};
    std::shared_ptr<fw::SoundManager> sounds = std::make_shared<fw::SoundManager>(true);
    std::shared_ptr<fw::MusicInterface> music = std::make_shared<fw::MusicInterface>(sounds->mixer());
    engine::SoundManagerGuard sound_guard{sounds};
    engine::MusicInterfaceGuard music_guard{music};
};

TEST_F(Music, ListOrderRepeatsAndStartsAgainFromTheTop)
{
    // This fixture's manager asks for an audio device, which a build machine may lack; the test is
    // then skipped instead of failing.
    if (!sounds->initialized())
        GTEST_SKIP() << "no audio device (SDL_AUDIODRIVER=dummy gives one)";
    // Mixes both line endings and leaves the last line open: the carriage return must not stay in
    // the first name, and the last name must not be lost.
    dir.write_file("music/list.txt", "music/a.wav\r\nmusic/b.wav\nmusic/c.wav");
    engine::MusicPlayer player;
    ASSERT_TRUE(player.load_playlist("music/list.txt"));
    EXPECT_EQ(player.playlist(), (std::vector<std::string>{"music/a.wav", "music/b.wav", "music/c.wav"}));
    player.start();
    std::vector<int> order{player.current_index()};
    std::vector<int> ids{player.current_id()};
    // Three ends after the start give four songs: 0, 1, 2 and then 0 again, so the step from the
    // last entry back to the first is covered.
    for (int i = 0; i < 3; ++i) {
        end_song(player);
        order.push_back(player.current_index());
        ids.push_back(player.current_id());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[2], ids[3]); // ids grow over the run
    player.stop();
    EXPECT_EQ(player.current_id(), -1);
    player.start();
    EXPECT_EQ(player.current_index(), 0);
    // A list that cannot be read leaves the loaded one in place, name included.
    EXPECT_FALSE(player.load_playlist("music/none.txt"));
    EXPECT_EQ(player.playlist_name(), "music/list.txt");
}

TEST_F(Music, EntriesThatCannotLoadAreSkipped)
{
    if (!sounds->initialized())
        GTEST_SKIP() << "no audio device (SDL_AUDIODRIVER=dummy gives one)";
    dir.write_file("music/list.txt", "music/a.wav\n\nmusic/gone.ogg\nmusic/c.wav\n");
    engine::MusicPlayer player;
    ASSERT_TRUE(player.load_playlist("music/list.txt"));
    player.start();
    EXPECT_EQ(player.current_index(), 0);
    end_song(player);
    EXPECT_EQ(player.current_index(), 3); // the empty line and the missing file are skipped
    EXPECT_NE(player.current_id(), -1);
    end_song(player);
    EXPECT_EQ(player.current_index(), 0);

    dir.write_file("music/bad.txt", "\nmusic/gone.ogg\n");
    engine::MusicPlayer silent;
    ASSERT_TRUE(silent.load_playlist("music/bad.txt"));
    silent.start(); // tries each entry once and gives up
    EXPECT_EQ(silent.current_id(), -1);
    // Being on means the player was started, not that a song sounds: with no playable entry it
    // stays on and the current id is -1.
    EXPECT_TRUE(silent.is_on());
}

} // namespace
