// The sample game's media as the engine reads it: the synthesised sounds through the
// sound layer, checked sample by sample against oggdec's decoding, and the music
// playlist through the music player, and the scene animations with their textures and
// cue sounds through the animation loader, the VP8 clip through the video image, and the
// resource list with every group loaded through the application's list.
#include <gtest/gtest.h>

#include "framework/video_fixtures.h"
#include "support/current_folder.h"
#include "support/env_var.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/app_base.h"
#include "imaging/images/image.h"
#include "data_access/pak_interface.h"
#include "framework/sound_manager.h"
#include "framework/vp8_video_image.h"
#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"
#include "engine/music_player.h"
#include "engine/resource_manager.h"
#include "engine/sound.h"
#include "platform/audio/sound_buffer.h"
#include "platform/audio/stream.h"
#include "video_clip_writer.h"

namespace {

namespace engine = korvo::engine;
using korvo::test::CurrentFolder;

struct SampleSound {
    const char* name;   // as the game names it, from the working folder
    double seconds;     // the length its source asks for
    int channels;
};

const SampleSound sample_sounds[] = {
    {"data/Sounds/click", 0.06, 1},
    {"data/Sounds/hover", 0.05, 1},
    {"data/Sounds/chime", 1.2, 1},
    {"data/Music/morning", 4.8, 2},
    {"data/Music/evening", 5.1, 2},
};

// The biggest difference between two decodings of one file, in 16-bit steps.
int largest_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

double peak(const std::vector<int16_t>& samples)
{
    int most = 0;
    for (int16_t s : samples)
        most = std::max(most, std::abs(int(s)));
    return most / 32768.0;
}

class SampleMedia : public testing::Test {
protected:
    CurrentFolder m_folder{SAMPLE_DATA_ROOT};
};

TEST_F(SampleMedia, SoundsLoadThroughTheSoundLayerAndDecodeAsOggdecDoes)
{
    auto manager = std::make_shared<fw::SoundManager>(false);
    engine::SoundManagerGuard guard{manager};
    korvo::test::TempDir scratch;
    for (const SampleSound& sound : sample_sounds) {
        SCOPED_TRACE(sound.name);
        // The sound layer finds the ".ogg" by the bare name and knows its length.
        const int id = engine::load_sound(sound.name, false);
        ASSERT_GE(id, 0);
        EXPECT_NEAR(engine::sound_length(id), sound.seconds, 0.01);
        EXPECT_GT(engine::sound_data_size(id), 0u);
        EXPECT_NE(engine::play_sound(id, false), 0u);
        engine::release_sound(id);

        const std::string file = std::string(sound.name) + ".ogg";
        std::string bytes;
        ASSERT_TRUE(paklib::p_read_file(file, bytes));
        const auto ours = platform::audio::decode_ogg(bytes.data(), bytes.size(), file);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->channels, sound.channels);
        EXPECT_EQ(ours->rate, 22050);
        // Loud enough to hear, never clipped flat.
        EXPECT_GT(peak(ours->samples), 0.1);
        EXPECT_LT(peak(ours->samples), 1.0);

        // oggdec as a peer: raw signed 16-bit little-endian interleaved samples.
        const std::string raw = (scratch.path() / "peer.raw").string();
        ASSERT_EQ(video_test::run_peer({"oggdec", "--quiet", "--raw", "--bits=16", "--endianness=0", "--sign=1",
                                        "--output=" + raw, file}),
                  0)
            << "oggdec (package vorbis-tools) is needed";
        const std::string peer_bytes = video_test::read_bytes(raw);
        std::vector<int16_t> peer(peer_bytes.size() / 2);
        for (std::size_t i = 0; i < peer.size(); ++i)
            peer[i] = int16_t(uint16_t(uint8_t(peer_bytes[2 * i])) | uint16_t(uint8_t(peer_bytes[2 * i + 1]) << 8));
        EXPECT_EQ(ours->samples.size(), peer.size());
        // Both round the same floats; only the dither-free rounding may differ by a step.
        EXPECT_LE(largest_difference(ours->samples, peer), 1);
    }
}

// The rotation puzzle's tiles turn with a sound of their own, looked up by the path the
// puzzle plays it by; without it every turn logged that the sound could not be loaded.
TEST_F(SampleMedia, TheRotationPuzzlesTurnSoundLoadsByItsPath)
{
    auto manager = std::make_shared<fw::SoundManager>(false);
    engine::SoundManagerGuard guard{manager};
    const int id = engine::load_sound("data//sound//game//game//rotation", false);
    ASSERT_GE(id, 0);
    EXPECT_GT(engine::sound_length(id), 0.05);
    engine::release_sound(id);
}

TEST_F(SampleMedia, ThePlaylistPlaysBothPiecesInTurn)
{
    // The player plays only where sound can be heard: the dummy device stands in for one.
    korvo::test::EnvVar driver{"SDL_AUDIODRIVER", "dummy"};
    auto sounds = std::make_shared<fw::SoundManager>(true);
    if (!sounds->initialized())
        GTEST_SKIP() << "no audio device";
    auto music = std::make_shared<fw::MusicInterface>(sounds->mixer());
    engine::SoundManagerGuard sound_guard{sounds};
    engine::MusicInterfaceGuard music_guard{music};

    // The name the configuration gives by default, in its own case.
    engine::MusicPlayer player;
    ASSERT_TRUE(player.load_playlist("Data/Music/playlist.txt"));
    ASSERT_EQ(player.playlist(), (std::vector<std::string>{"Data/Music/morning.ogg", "Data/Music/evening.ogg"}));
    for (const std::string& entry : player.playlist()) {
        SCOPED_TRACE(entry);
        std::string bytes;
        ASSERT_TRUE(paklib::p_read_file(entry, bytes));
        auto stream = platform::audio::open_stream(
            platform::audio::memory_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end())), entry);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->channels(), 2);
        EXPECT_GT(stream->length_seconds(), 3.0);
    }
    player.start();
    EXPECT_EQ(player.current_index(), 0);
    const int first = player.current_id();
    EXPECT_NE(first, -1);
    engine::stop_music(first); // as if it had played to its end
    player.update();
    EXPECT_EQ(player.current_index(), 1);
    EXPECT_NE(player.current_id(), -1);
    EXPECT_NE(player.current_id(), first);
    player.stop();
}

// ---- scene animations ----

namespace a3d = korvo::engine::a3d;

struct SampleTexture {
    const char* object;
    std::vector<const char*> frames; // empty: a still texture
    int width, height;               // of each image
};

struct SampleAnimation {
    const char* path;
    std::vector<SampleTexture> textures;
    std::vector<const char*> cues;
};

const SampleAnimation sample_animations[] = {
    {"data/Gui/Animations/sun.a3d", {{"sun", {"sun_1", "sun_2"}, 64, 64}, {"cloud", {}, 128, 48}}, {}},
    {"data/Gui/Animations/loading.a3d", {{"glow", {}, 128, 16}, {"spinner", {}, 64, 64}}, {}},
    {"data/Gui/Animations/bell.a3d", {{"bell", {"bell_1", "bell_2", "bell_3", "bell_2"}, 64, 64}}, {"ding"}},
};

class SampleAnimations : public SampleMedia {
protected:
    void SetUp() override { a3d::clear_texture_cache(); }
    void TearDown() override { a3d::clear_texture_cache(); }
};

TEST_F(SampleAnimations, LoadWithEveryTextureFrameAndCueSound)
{
    auto manager = std::make_shared<fw::SoundManager>(false);
    engine::SoundManagerGuard guard{manager};
    for (const SampleAnimation& sample : sample_animations) {
        SCOPED_TRACE(sample.path);
        korvo::test::LogCapture log;
        const auto animation = a3d::load_animation(sample.path, a3d::report_log);
        ASSERT_TRUE(animation);
        EXPECT_EQ(log.text().find("not found"), std::string::npos) << log.text();

        std::map<std::string, a3d::Object*> objects;
        for (const auto& object : animation->objects())
            objects[object->name()] = object.get();
        ASSERT_EQ(objects.size(), sample.textures.size());
        for (const SampleTexture& texture : sample.textures) {
            SCOPED_TRACE(texture.object);
            ASSERT_TRUE(objects.count(texture.object));
            a3d::Map& map = objects[texture.object]->material().diffuse_map();
            std::vector<a3d::MapImagePtr> images{map.image()};
            if (!texture.frames.empty()) {
                ASSERT_EQ(map.frames().size(), texture.frames.size());
                images = map.frame_images();
            }
            std::map<std::string, const fw::Image*> by_name;
            for (std::size_t i = 0; i < images.size(); ++i) {
                ASSERT_TRUE(images[i]) << "image " << i;
                EXPECT_EQ(images[i]->GetWidth(), texture.width);
                EXPECT_EQ(images[i]->GetHeight(), texture.height);
                if (!texture.frames.empty()) {
                    EXPECT_EQ(map.frames()[i].name, texture.frames[i]);
                    // One image per file: a frame listed twice shares it; different files do not.
                    const auto at = by_name.emplace(texture.frames[i], images[i].get());
                    EXPECT_EQ(at.first->second, images[i].get()) << texture.frames[i];
                    for (const auto& [name, image] : by_name) {
                        if (name != texture.frames[i]) {
                            EXPECT_NE(image, images[i].get()) << name << " and " << texture.frames[i];
                        }
                    }
                }
            }
        }

        ASSERT_EQ(animation->sound_cues().size(), sample.cues.size());
        for (std::size_t i = 0; i < sample.cues.size(); ++i) {
            const auto& cue = *animation->sound_cues()[i];
            EXPECT_EQ(cue.name, sample.cues[i]);
            ASSERT_EQ(cue.sounds.size(), 1u);
            ASSERT_TRUE(cue.sounds[0]);
            EXPECT_NE(cue.sounds[0]->id(), -1);
            // The synthesised sound, not the silent placeholder made for a missing one.
            EXPECT_GT(engine::sound_length(cue.sounds[0]->id()), 0.5);
            EXPECT_FALSE(std::filesystem::exists(std::string("data/Gui/Animations/") + cue.name + ".wav"));
        }
    }
}

// What an animation asks its loader for: every picture's path, no image given.
struct AskedPictures : a3d::AnimationLoaderBase {
    std::set<std::string> paths;
    a3d::ImagePtr load_image(const std::string& path) override
    {
        paths.insert(path);
        return nullptr;
    }
    a3d::SoundPtr load_sound(const std::string&) override { return std::make_shared<engine::Sound>(-1); }
};

// The image entries of the sample resource lists.
struct ListedImages : engine::ResourceManager {
    std::map<std::string, std::string> paths_by_id() const
    {
        std::map<std::string, std::string> out;
        for (const auto& [id, entry] : m_images)
            out[id] = entry->path;
        return out;
    }
};

// Cached images are named exactly: a picture that a group lists and an animation shows
// is one decoded image only when the list names it as the animation asks for it (its
// folder and stem in lower case), otherwise the start-up decodes and holds it twice.
TEST_F(SampleAnimations, EveryListedPictureOfAnAnimationIsListedAsTheAnimationAsksForIt)
{
    AskedPictures asked;
    for (const auto& file : std::filesystem::recursive_directory_iterator("data")) {
        const std::string path = file.path().generic_string();
        if (!file.is_regular_file() || a3d::normalize_path(file.path().extension().string()) != ".a3d")
            continue;
        a3d::Animation animation;
        EXPECT_TRUE(animation.load(path, a3d::report_nothing, asked)) << path;
    }
    ASSERT_TRUE(asked.paths.count("data/gui/animations/spinner")) << "the loading animation's picture";

    ListedImages list;
    ASSERT_TRUE(list.parse_resources_file("data/resources.xml")) << list.error_text();
    ASSERT_TRUE(list.parse_resources_file("data/resources_en.xml")) << list.error_text();
    std::set<std::string> shared;
    for (const auto& [id, path] : list.paths_by_id()) {
        const std::string as_asked = a3d::normalize_path(path);
        if (!asked.paths.count(as_asked))
            continue;
        shared.insert(as_asked);
        EXPECT_EQ(as_asked, path) << id << " is a picture of an animation";
    }
    for (const char* picture : {"spinner", "loading_bar", "sun_1", "sun_2", "cloud", "bell_1"})
        EXPECT_TRUE(shared.count(std::string("data/gui/animations/") + picture)) << picture << " is listed";
}

// ---- the video clip ----

TEST_F(SampleMedia, TheClipPlaysWithItsAlphaCompanionAsRendered)
{
    const std::string clip = "data/Gui/Videos/intro.ivf";
    fw::VP8VideoImage video;
    video.open(clip);
    ASSERT_TRUE(video.has_colour_stream());
    EXPECT_TRUE(video.has_alpha_stream()) << "the companion _intro.ivf beside it";
    EXPECT_NEAR(video.duration(), 40 / 25.0, 0.05);
    EXPECT_NEAR(video.frame_time(), 1 / 25.0, 1e-4);
    ASSERT_EQ(video.GetWidth(), 160);
    ASSERT_EQ(video.GetHeight(), 120);

    // The tool's own frames, back through VP8: close to what it rendered, not exact. The
    // colour planes are subsampled, so colour is compared on average, alpha pixel by pixel.
    const auto rendered = video_clip::demo_frames(160, 120, 40);
    struct Error {
        double colour_mean = 0;
        int alpha_worst = 0;
    };
    auto error_against = [&](int frame) {
        Error e;
        const uint32_t* bits = video.GetBits();
        const uint32_t* want = rendered[std::size_t(frame)].pixels.data();
        for (std::size_t i = 0; i < video.PixelCount(); ++i) {
            for (int shift : {0, 8, 16})
                e.colour_mean += std::abs(int((bits[i] >> shift) & 0xFF) - int((want[i] >> shift) & 0xFF));
            e.alpha_worst = std::max(e.alpha_worst, std::abs(int(bits[i] >> 24) - int(want[i] >> 24)));
        }
        e.colour_mean /= 3.0 * double(video.PixelCount());
        return e;
    };
    video.set_time(0);
    EXPECT_EQ(video.frame_shown(), 1); // the count of frames read so far
    Error e = error_against(0);
    EXPECT_LE(e.colour_mean, 8);
    EXPECT_LE(e.alpha_worst, 24);
    EXPECT_TRUE(video.HasAlpha());
    const std::vector<uint32_t> first(video.GetBits(), video.GetBits() + video.PixelCount());
    video.set_time(1.0f);
    ASSERT_EQ(video.frame_shown(), 26);
    e = error_against(25);
    EXPECT_LE(e.colour_mean, 8);
    EXPECT_LE(e.alpha_worst, 24);
    EXPECT_NE(std::vector<uint32_t>(video.GetBits(), video.GetBits() + video.PixelCount()), first)
        << "the picture moves";
}

// ---- the resource list ----

TEST_F(SampleMedia, TheResourceListLoadsItsStartUpGroupAndEveryScreenGroup)
{
    fw::AppBase app;
    app.start_sound(false);
    korvo::engine::ResourceManager list;
    ASSERT_TRUE(list.parse_resources_file("data/resources.xml")) << list.error_text();
    const std::vector<std::string> groups = list.group_names();
    for (const char* wanted : {"Init", "Loading", "Showcase"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), wanted), groups.end()) << wanted;
    for (const std::string& group : groups) {
        SCOPED_TRACE(group);
        list.start_load(group);
        while (list.load_next()) {
        }
        EXPECT_FALSE(list.had_error()) << list.error_text();
        EXPECT_GT(list.total_count(), 0);
        EXPECT_EQ(list.loaded_count(), list.total_count());
        EXPECT_TRUE(list.is_group_loaded(group));
    }
    // The start-up group's sounds are the synthesised ones, its images the drawn ones.
    for (const char* id : {"SOUND_CLICK", "SOUND_HOVER", "SOUND_CHIME", "SOUND_DING"}) {
        ASSERT_TRUE(list.sound_entry(id)) << id;
        EXPECT_GT(app.sound_manager()->length(list.sound_entry(id)->sound_id), 0.04) << id;
    }
    for (const char* id : {"IMAGE_SPINNER", "IMAGE_LOADING_BAR", "IMAGE_LOADING_GLOW", "IMAGE_SUN", "IMAGE_CLOUD",
                           "IMAGE_BELL"}) {
        const auto image = list.image_handle(id);
        ASSERT_TRUE(image) << id;
        EXPECT_GT(image->GetWidth(), 0) << id;
    }
}

} // namespace
