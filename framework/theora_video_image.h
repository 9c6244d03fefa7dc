#pragma once
// Ogg Theora clips (".ogv") shown as video images through the Theora playback kit
// (platform/theora): the kit decodes on its worker thread into a queue of frames, the
// image keeps the kit's clock in step with its own time and copies the due frame.
//
// Nothing is shown until half of the clip's frame queue has been decoded once. A
// clip the kit refuses leaves the image empty; every call then does nothing.
#include "framework/video_image.h"

#include "platform/theora/theora_data_source.h"

#include <memory>
#include <string>

namespace paklib {
struct PFILE;
}
namespace platform::theora {
class TheoraVideoClip;
class TheoraVideoManager;
} // namespace platform::theora

namespace fw {

// The kit's data source over a file of the pak layer; the worker thread reads it
// through its own handle.
class PakTheoraFileDataSource : public platform::theora::TheoraDataSource {
public:
    // Throws std::runtime_error "Can't open video file: <name>" when the file cannot be opened.
    explicit PakTheoraFileDataSource(const std::string& file_name);
    ~PakTheoraFileDataSource() override;
    int read(void* buffer, int count) override;
    std::string repr() override { return m_file_name; }
    void seek(uint64_t byte_offset) override;
    uint64_t size() override { return m_size; }
    uint64_t tell() override;

private:
    paklib::PFILE* m_file = nullptr;
    std::string m_file_name;
    uint64_t m_size = 0;
};

class TheoraVideoImage : public VideoImage {
public:
    TheoraVideoImage();
    ~TheoraVideoImage() override;

    float duration() override;
    // Throws std::runtime_error "Can't open video file: <name>" for a file that cannot
    // be opened; a file the kit cannot play leaves the image without a clip.
    void open(const std::string& file_name) override;
    void close() override;
    void update(float previous_time) override;
    void refresh() override;
    void control(int32_t command) override;

    platform::theora::TheoraVideoClip* clip() const { return m_clip; }
    bool started() const { return m_started; }
    float last_time() const { return m_last_time; }

private:
    // False while the clip's queue has not yet been half full once.
    bool start_up_wait();
    void copy_frame();

    float m_last_time = 0;
    bool m_started = false;
    platform::theora::TheoraVideoClip* m_clip = nullptr;
    std::shared_ptr<platform::theora::TheoraVideoManager> m_manager;
    std::string m_file_name;
};

} // namespace fw
