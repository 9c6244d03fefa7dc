/*
 * Holds two process-wide hooks, one for opening and timing video clips and one for turning paths
 * into pictures. Each is a shared handle in a function-local static, and one mutex covers reading
 * and swapping both. A guard installs a new handle and its destructor puts back the one it found,
 * so nested guards must end in the reverse order of their making. Readers get their own copy of
 * the handle, which keeps an object alive while in use even after it is replaced.
 */
#include "engine/a3d/media.h"

#include <mutex>

#include "framework/video_image.h"

namespace korvo::engine::a3d {

namespace {

// Loads may run on resource threads while the application installs its sources.
std::mutex& hooks_lock()
{
    static std::mutex lock;
    return lock;
}

// The framework's video images: Theora for ".ogv", VP8 for ".ivf".
class FrameworkVideos : public VideoSupport {
public:
    ImagePtr open(Kind, const std::string& path, bool looping, bool alpha_mode) override
    {
        return fw::open_video_image(path, looping ? fw::VideoImage::play_looping : fw::VideoImage::play_once,
                                    alpha_mode);
    }
    bool is_video(const fw::Image& image) const override { return dynamic_cast<const fw::VideoImage*>(&image); }
    // The static casts here and in set_time check nothing, so the image must be one that is_video
    // has accepted.
    float duration(fw::Image& video) override { return static_cast<fw::VideoImage&>(video).duration(); }
    void set_time(fw::Image& video, float seconds) override { static_cast<fw::VideoImage&>(video).set_time(seconds); }
};

std::shared_ptr<VideoSupport> framework_videos()
{
    static const std::shared_ptr<VideoSupport> videos = std::make_shared<FrameworkVideos>();
    return videos;
}

std::shared_ptr<VideoSupport>& installed_video_support()
{
    static std::shared_ptr<VideoSupport> support = framework_videos();
    return support;
}

std::shared_ptr<ImageSource>& installed_image_source()
{
    static std::shared_ptr<ImageSource> source;
    return source;
}

} // namespace

std::shared_ptr<VideoSupport> video_support()
{
    std::lock_guard lock(hooks_lock());
    return installed_video_support();
}

VideoSupportGuard::VideoSupportGuard(std::shared_ptr<VideoSupport> support)
{
    std::lock_guard lock(hooks_lock());
    m_previous = installed_video_support();
    // Null stands for the framework's videos, so video_support() has an object to give. The image
    // source below may be null, which means none is installed.
    installed_video_support() = support ? std::move(support) : framework_videos();
}

VideoSupportGuard::~VideoSupportGuard()
{
    std::lock_guard lock(hooks_lock());
    installed_video_support() = std::move(m_previous);
}

std::shared_ptr<ImageSource> image_source()
{
    std::lock_guard lock(hooks_lock());
    return installed_image_source();
}

ImageSourceGuard::ImageSourceGuard(std::shared_ptr<ImageSource> source)
{
    std::lock_guard lock(hooks_lock());
    m_previous = installed_image_source();
    installed_image_source() = std::move(source);
}

ImageSourceGuard::~ImageSourceGuard()
{
    std::lock_guard lock(hooks_lock());
    installed_image_source() = std::move(m_previous);
}

} // namespace korvo::engine::a3d
