#pragma once
// Video images: memory images whose pixels follow the current frame of a clip as the
// image's time moves. The time is driven from outside (a scene animation's video
// controller); the kinds are fw::VP8VideoImage (IVF files) and fw::TheoraVideoImage
// (Ogg Theora files).
//
//   auto video = std::make_shared<fw::VP8VideoImage>();
//   video->set_play_mode(fw::VideoImage::play_looping);
//   video->open("videos/door.ivf");          // throws std::runtime_error on a bad file
//   video->set_time(t);                       // each frame
//
// fw::open_video_image picks the kind from the name and never throws: a clip that
// cannot be opened gives an image that stays blank, with the reason logged.
#include "imaging/images/memory_image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fw {

class VideoImage : public MemoryImage {
public:
    enum PlayMode : int32_t { play_finished = 0, play_once = 1, play_looping = 3 };
    enum Command : int32_t { command_stop = 0, command_play_once = 1, command_pause = 2, command_play_looping = 3 };

    // Opaque and without transparency until a kind says otherwise (set_forced_mode).
    VideoImage();
    ~VideoImage() override;

    // previous time = time, time = t, then update(previous time).
    void set_time(float t);
    float time() const { return m_time; }
    float previous_time() const { return m_previous_time; }
    void set_play_mode(int32_t mode) { m_play_mode = mode; }
    int32_t play_mode() const { return m_play_mode; }
    // The clip supplies only the alpha channel; set before open.
    void set_alpha_only(bool alpha_only) { m_alpha_only = alpha_only; }
    bool alpha_only() const { return m_alpha_only; }

    virtual float duration() = 0;
    virtual void open(const std::string& file_name) = 0;
    virtual void close() = 0;
    virtual void update(float previous_time) = 0;
    virtual void refresh() = 0;
    virtual void control(int32_t command) = 0;

    bool Create(int width, int height) override;
    // Frames change the pixels every update: the transparency flags stay as forced
    // instead of being recomputed from the pixels at each unlock.
    void do_unlock(Lock& lock) override;

protected:
    void set_forced_mode(bool has_transparency, bool has_alpha);

    float m_time = 0;
    float m_previous_time = -1;
    int32_t m_play_mode = play_once;
    bool m_alpha_only = false;

private:
    bool m_forced_trans = false;
    bool m_forced_alpha = false;
};

// One decoded clip.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    virtual void open(const std::string& file_name) = 0;
    virtual void close() = 0;
    virtual float duration() = 0;
    virtual float frame_time() = 0;
    // Reads and decodes the next frame; false at the end of the clip.
    virtual bool read_frame() = 0;
    // Converts the last decoded frame into the image; false when there is none.
    virtual bool show_frame(Image* image) = 0;
    virtual int32_t width() = 0;
    virtual int32_t height() = 0;
};

// A video image of the kind the name asks for (".ogv" Theora, else VP8), configured
// and opened. A clip that cannot be opened is logged and gives an image without a
// clip, which ignores its time and stays blank. Null for a name of neither kind.
std::shared_ptr<VideoImage> open_video_image(const std::string& file_name, int32_t play_mode, bool alpha_only);

} // namespace fw
