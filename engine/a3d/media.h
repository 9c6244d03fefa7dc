#pragma once
// What animations take from the layers that own images, videos and sounds. Images are
// framework images held by shared handles; cue sounds are the sound layer's sounds.
// Maps open clips, tell them apart from still images and move them in time through a
// VideoSupport: by default the framework's video images (fw::VideoImage); tests install
// their own.
//
//   korvo::engine::a3d::VideoSupportGuard guard(std::make_shared<MyVideos>());
//   animation.load("data/anim/water.a3d", 2, loader); // water.ogv is opened through MyVideos
#include <memory>
#include <string>

namespace fw {
class Image;
}
namespace korvo::engine {
class Sound;
}

namespace korvo::engine::a3d {

using ImagePtr = std::shared_ptr<fw::Image>;
using SoundPtr = std::shared_ptr<korvo::engine::Sound>;

class VideoSupport {
public:
    enum class Kind { theora, vp8 };
    virtual ~VideoSupport() = default;
    // A video image of that kind opened on the path: play mode 3 (restart at the end) when
    // looping, the alpha mode given before opening; null when videos cannot be shown.
    virtual ImagePtr open(Kind kind, const std::string& path, bool looping, bool alpha_mode) { return nullptr; }
    virtual bool is_video(const fw::Image& image) const { return false; }
    // The clip's length in seconds.
    virtual float duration(fw::Image& video) { return 0.f; }
    virtual void set_time(fw::Image& video, float seconds) {}
};

// The installed video support (the framework's video images when none is).
std::shared_ptr<VideoSupport> video_support();
// Installs a video support for its lifetime and puts the previous one back.
class VideoSupportGuard {
public:
    explicit VideoSupportGuard(std::shared_ptr<VideoSupport> support);
    ~VideoSupportGuard();
    VideoSupportGuard(const VideoSupportGuard&) = delete;
    VideoSupportGuard& operator=(const VideoSupportGuard&) = delete;

private:
    std::shared_ptr<VideoSupport> m_previous;
};

// How a path without extension becomes an image for animations loaded with the default
// loader, in place of the application's shared images (tests install their own); none
// by default.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual ImagePtr image(const std::string& path) = 0;
};
std::shared_ptr<ImageSource> image_source();
class ImageSourceGuard {
public:
    explicit ImageSourceGuard(std::shared_ptr<ImageSource> source);
    ~ImageSourceGuard();
    ImageSourceGuard(const ImageSourceGuard&) = delete;
    ImageSourceGuard& operator=(const ImageSourceGuard&) = delete;

private:
    std::shared_ptr<ImageSource> m_previous;
};

} // namespace korvo::engine::a3d
