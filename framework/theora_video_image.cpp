// Theora video images over the playback kit.
#include "framework/theora_video_image.h"

#include "data_access/pak_interface.h"
#include "platform/theora/theora_video_clip.h"
#include "platform/theora/theora_video_manager.h"

#include <cstring>
#include <stdexcept>

namespace fw {

using platform::theora::TheoraVideoClip;
using platform::theora::TheoraVideoManager;

PakTheoraFileDataSource::PakTheoraFileDataSource(const std::string& file_name) : m_file_name(file_name)
{
    m_file = paklib::p_fopen(file_name, "rb");
    if (!m_file)
        throw std::runtime_error("Can't open video file: " + file_name);
    // The size is found by seeking to the end; the seek back to 0 lets reading begin at the start
    // of the file. A failed or zero tell counts as size 0.
    paklib::p_fseek(m_file, 0, SEEK_END);
    const long end = paklib::p_ftell(m_file);
    m_size = end > 0 ? uint64_t(end) : 0;
    paklib::p_fseek(m_file, 0, SEEK_SET);
}

PakTheoraFileDataSource::~PakTheoraFileDataSource()
{
    if (m_file)
        paklib::p_fclose(m_file);
}

int PakTheoraFileDataSource::read(void* buffer, int count)
{
    // A negative count would turn into a huge size_t in the read below.
    if (count <= 0)
        return 0;
    return int(paklib::p_fread(buffer, 1, std::size_t(count), m_file));
}

void PakTheoraFileDataSource::seek(uint64_t byte_offset) { paklib::p_fseek(m_file, long(byte_offset), SEEK_SET); }

uint64_t PakTheoraFileDataSource::tell()
{
    const long at = paklib::p_ftell(m_file);
    return at > 0 ? uint64_t(at) : 0;
}

TheoraVideoImage::TheoraVideoImage() = default;

TheoraVideoImage::~TheoraVideoImage() { close(); }

float TheoraVideoImage::duration() { return m_clip ? float(m_clip->duration()) : 0.f; }

// Play mode and alpha-only are read here, so both must be set beforehand. Clearing m_started makes
// the image wait for the frame queue again.
void TheoraVideoImage::open(const std::string& file_name)
{
    m_file_name = file_name;
    m_file_path = file_name;
    m_started = false;
    if (!m_manager)
        m_manager = TheoraVideoManager::shared_instance(1);
    auto source = std::make_unique<PakTheoraFileDataSource>(file_name);
    m_clip = m_manager->create_video_clip(std::move(source), platform::theora::output_bgrx, 0, false);
    if (!m_clip)
        return;
    if (m_play_mode == play_looping)
        m_clip->set_auto_restart(true);
    // Has to come before Create, which reapplies the forced flags to the new pixels.
    set_forced_mode(m_alpha_only, m_alpha_only);
    // Reopened at the same size (a rewind), the last picture stays until a frame comes.
    if (GetWidth() != m_clip->width() || GetHeight() != m_clip->height() || !has_bits())
        Create(m_clip->width(), m_clip->height());
}

// The clip is destroyed through the manager, so the reference to the manager is dropped last. The
// pixels stay, and a second call finds nothing to destroy.
void TheoraVideoImage::close()
{
    if (m_clip && m_manager)
        m_manager->destroy_video_clip(m_clip);
    m_clip = nullptr;
    m_manager.reset();
}

bool TheoraVideoImage::start_up_wait()
{
    if (!m_clip || !m_manager)
        return false;
    if (!m_started) {
        // With a queue of 16 frames, 8 must be ready. Once passed, m_started holds, so a queue
        // that runs low later does not stop playback.
        if (m_clip->ready_frame_count() < m_clip->precache_count() / 2)
            return false;
        m_started = true;
    }
    return true;
}

// The argument is ignored: the step is the distance from m_last_time, the time last handed to the
// clip, to m_time. While the start-up wait lasts m_last_time does not move, so the first update
// after it covers all the time that passed.
void TheoraVideoImage::update(float)
{
    if (!start_up_wait())
        return;
    const float t = m_time;
    if (t == m_last_time)
        return;
    if (t > m_last_time) {
        // A jump longer than the frame queue covers is a seek; a short step lets the
        // kit drop the frames that fell behind.
        // After a seek the clock already stands at t; stepping it as well would count
        // the jump twice.
        if (float(m_clip->fps_numerator()) * float(m_clip->precache_count()) / 1000.f < t - m_last_time) {
            m_clip->seek(t);
            m_clip->update(0);
        } else {
            m_clip->update(t - m_last_time);
        }
        m_last_time = t;
    } else {
        // Going back to the start reopens the file, while any other step back only seeks: 5.0 to
        // 0.0 reopens, 5.0 to 3.0 does not. If the kit refuses the reopened clip there is nothing
        // left to seek.
        if (t <= 0.01f) {
            const std::string name = m_file_name;
            close();
            open(name);
            if (!m_clip)
                return;
        }
        m_clip->seek(t);
        m_last_time = t;
        m_clip->update(0);
    }
    copy_frame();
}

void TheoraVideoImage::refresh()
{
    if (!start_up_wait())
        return;
    // Catches up when the time moved during the start-up wait, when update returned early.
    if (m_time != m_last_time)
        update(0);
}

void TheoraVideoImage::copy_frame()
{
    if (!m_clip)
        return;
    m_clip->set_output_mode(m_alpha_only ? platform::theora::output_xrgb : platform::theora::output_bgrx);
    platform::theora::TheoraVideoFrame* frame = m_clip->next_frame();
    Lock lock(this, nullptr, lock_write);
    // The copy takes PixelCount() * 4 bytes, so image and clip must agree in size. Without a frame
    // the last picture stays.
    if (frame && lock.pixels && GetWidth() == m_clip->width() && GetHeight() == m_clip->height()) {
        std::memcpy(lock.pixels, frame->buffer(), PixelCount() * 4);
        // Popped only after the copy, since the pixels are read from the frame's own buffer.
        m_clip->pop_frame();
    }
}

// The play commands change the clip's restart flag but not m_play_mode, so a clip reopened by a
// rewind follows m_play_mode again. Unknown commands are ignored.
void TheoraVideoImage::control(int32_t command)
{
    if (!m_clip || !m_manager)
        return;
    switch (command) {
    case command_stop:
        m_clip->stop();
        break;
    case command_play_once:
        m_clip->set_auto_restart(false);
        m_clip->play();
        break;
    case command_pause:
        m_clip->pause();
        break;
    case command_play_looping:
        m_clip->set_auto_restart(true);
        m_clip->play();
        break;
    default:
        break;
    }
}

} // namespace fw
