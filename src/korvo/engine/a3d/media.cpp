/*
 * Keeps one video support and one image source for the process under a shared mutex. A guard saves
 * the pointer it displaces and restores it on destruction, so guards of one kind must end in
 * reverse order of creation. Readers get their own shared pointer, which keeps the object alive
 * across a swap.
 */
#include "korvo/engine/a3d/media.h"

#include <mutex>

namespace korvo::engine::a3d {

namespace {

// Loads may run on resource threads while the application installs its sources.
std::mutex& hooks_lock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<VideoSupport>& installed_video_support()
{
    static std::shared_ptr<VideoSupport> support = std::make_shared<VideoSupport>();
    return support;
}

std::shared_ptr<ImageSource>& installed_image_source()
{
    // Starts null, so image_source() returns null until a guard installs a source.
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
    // A null argument installs a fresh default object; the image source guard stores null as
    // given.
    installed_video_support() = support ? std::move(support) : std::make_shared<VideoSupport>();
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
