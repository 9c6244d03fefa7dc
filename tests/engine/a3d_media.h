#pragma once
// Stand-ins for the layers an animation loads from and plays through: images by path,
// videos, sounds and the cue player, each recording what it was asked; and animation
// files written from a description at test time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "a3d_source.h"
#include "imaging/images/memory_image.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"
#include "engine/sound.h"

namespace korvo::test_a3d {

using namespace korvo::engine::a3d;

// A square image of one colour.
inline std::shared_ptr<fw::MemoryImage> plain_image(int size, std::uint32_t argb)
{
    auto image = std::make_shared<fw::MemoryImage>(size, size);
    image->Fill(argb);
    image->BitsChanged();
    return image;
}

// Images by path (no extension), each made once per ask.
class Pictures : public AnimationLoaderBase {
public:
    std::map<std::string, std::uint32_t> colours; // path -> colour of a 16 x 16 image
    std::vector<std::string> asked;
    std::vector<std::string> sounds_asked;
    int next_sound_id = 100;

    ImagePtr load_image(const std::string& path) override
    {
        asked.push_back(path);
        auto it = colours.find(path);
        return it == colours.end() ? nullptr : plain_image(16, it->second);
    }
    SoundPtr load_sound(const std::string& name) override
    {
        sounds_asked.push_back(name);
        return std::make_shared<engine::Sound>(next_sound_id++);
    }
};

// Videos that only remember their path, mode and time.
class FakeVideo : public fw::MemoryImage {
public:
    FakeVideo() : fw::MemoryImage(16, 16) {}
    VideoSupport::Kind kind = VideoSupport::Kind::vp8;
    std::string path;
    bool looping = false;
    bool alpha_mode = false;
    float time = -1.f;
};

class FakeVideos : public VideoSupport {
public:
    ImagePtr open(Kind kind, const std::string& path, bool looping, bool alpha_mode) override
    {
        auto v = std::make_shared<FakeVideo>();
        v->kind = kind;
        v->path = path;
        v->looping = looping;
        v->alpha_mode = alpha_mode;
        return v;
    }
    bool is_video(const fw::Image& image) const override { return dynamic_cast<const FakeVideo*>(&image) != nullptr; }
    float duration(fw::Image&) override { return 3.5f; }
    void set_time(fw::Image& video, float seconds) override { static_cast<FakeVideo&>(video).time = seconds; }
};

// Records every sound call of a render; instances count from 1 and play until stopped.
class RecordingCuePlayer : public CuePlayer {
public:
    std::vector<std::string> calls;
    std::map<std::uint32_t, bool> playing;
    std::map<int, float> lengths; // sound id -> seconds
    std::uint32_t next = 1;

    std::uint32_t play(int sound_id, bool loop) override
    {
        calls.push_back("play " + std::to_string(sound_id) + (loop ? " loop" : ""));
        playing[next] = true;
        return next++;
    }
    void stop(std::uint32_t instance) override
    {
        calls.push_back("stop " + std::to_string(instance));
        playing[instance] = false;
    }
    void fade_in(std::uint32_t instance, double) override { calls.push_back("fade_in " + std::to_string(instance)); }
    void fade_out(std::uint32_t instance, double) override
    {
        calls.push_back("fade_out " + std::to_string(instance));
        playing[instance] = false;
    }
    void set_position(std::uint32_t instance, float seconds) override
    {
        calls.push_back("position " + std::to_string(instance) + " " + std::to_string(seconds));
    }
    float length(int sound_id) override
    {
        auto it = lengths.find(sound_id);
        return it == lengths.end() ? 1.f : it->second;
    }
    bool is_playing(std::uint32_t instance) override
    {
        auto it = playing.find(instance);
        return it != playing.end() && it->second;
    }
};

// Writes the description as an animation file at path (and its cue file when it has cues).
inline bool write_source(const std::string& xml, const std::string& path, std::string* error = nullptr)
{
    std::string why;
    auto animation = korvo::tools::animation_from_source(xml, why);
    if (!animation) {
        if (error)
            *error = why;
        return false;
    }
    return korvo::tools::write_animation_file(*animation, path);
}

} // namespace korvo::test_a3d
