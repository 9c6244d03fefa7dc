// The video image base: time, play mode and the forced transparency flags.
#include "framework/video_image.h"

#include "framework/theora_video_image.h"
#include "framework/vp8_video_image.h"
#include "k/log.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace fw {

namespace {
korvo::LogChannel log_video("fw.video", korvo::log_kind_warning);
}

VideoImage::VideoImage() { set_forced_mode(false, false); }

VideoImage::~VideoImage() = default;

void VideoImage::set_time(float t)
{
    // Both times are stored before the call because an update may read m_time itself, as the
    // Theora kind does.
    m_previous_time = m_time;
    m_time = t;
    update(m_previous_time);
}

void VideoImage::set_forced_mode(bool has_transparency, bool has_alpha)
{
    m_forced_trans = has_transparency;
    m_forced_alpha = has_alpha;
    SetHasTransparency(has_transparency);
    SetHasAlpha(has_alpha);
}

bool VideoImage::Create(int width, int height)
{
    const bool made = MemoryImage::Create(width, height);
    // The flags are set again after the base class has made the pixels, so they hold whatever it
    // left in them.
    SetHasTransparency(m_forced_trans);
    SetHasAlpha(m_forced_alpha);
    return made;
}

void VideoImage::do_unlock(Lock& lock)
{
    // A read lock changed no pixels. For other locks the flags go last, so that they win over
    // anything BitsChanged does to them.
    if (lock.mode == lock_read)
        return;
    BitsChanged();
    SetHasTransparency(m_forced_trans);
    SetHasAlpha(m_forced_alpha);
}

std::shared_ptr<VideoImage> open_video_image(const std::string& file_name, int32_t play_mode, bool alpha_only)
{
    std::string lower = file_name;
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which bytes above 127 can be as plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::shared_ptr<VideoImage> video;
    // The extension is looked for anywhere in the name, ".ogv" first, so "a.ogv.ivf" opens as
    // Theora.
    if (lower.find(".ogv") != std::string::npos)
        video = std::make_shared<TheoraVideoImage>();
    else if (lower.find(".ivf") != std::string::npos)
        video = std::make_shared<VP8VideoImage>();
    else {
        log_video.entry() << "\"" << file_name << "\" is neither an IVF nor an Ogg Theora clip" << std::endl;
        return nullptr;
    }
    // Set before open, which reads them.
    video->set_play_mode(play_mode);
    video->set_alpha_only(alpha_only);
    try {
        video->open(file_name);
    } catch (const std::exception& e) {
        log_video.entry() << "the video \"" << file_name << "\" cannot be played: " << e.what() << std::endl;
        // Drops whatever the failed open left behind. The image is still returned, so callers get
        // null only for an unknown kind of file.
        video->close();
    }
    return video;
}

} // namespace fw
