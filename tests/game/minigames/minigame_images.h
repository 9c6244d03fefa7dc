#pragma once
// Images for the mini-games' tests: the images cache serves plain memory images of the
// sizes a test names by path, and nothing for any other path; the loader goes away
// with the guard however the test ends. An image may be filled with a colour and cut
// into rows of animation frames, or a test may hand over an image drawn pixel by pixel.
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace korvo::test {

class MiniGameImages {
public:
    MiniGameImages()
    {
        game::lib::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            std::shared_ptr<fw::Image> image;
            if (auto given = m_given.find(path); given != m_given.end()) {
                image = given->second;
                return image;
            }
            auto it = m_sizes.find(path);
            if (it == m_sizes.end())
                return image;
            auto made = std::make_shared<fw::MemoryImage>(it->second.width, it->second.height);
            if (it->second.argb != 0)
                made->Fill(it->second.argb);
            if (it->second.frame_rows > 1)
                game::lib::set_image_rows(made, it->second.frame_rows);
            image = made;
            return image;
        });
    }
    ~MiniGameImages() { game::lib::ImagesCache::set_image_loader(nullptr); }
    MiniGameImages(const MiniGameImages&) = delete;
    MiniGameImages& operator=(const MiniGameImages&) = delete;

    void add(const std::string& path, int width, int height, std::uint32_t argb = 0, int frame_rows = 1)
    {
        m_sizes[path] = {width, height, argb, frame_rows};
    }

    void add(const std::string& path, std::shared_ptr<fw::MemoryImage> image) { m_given[path] = std::move(image); }

private:
    struct Made {
        int width = 0, height = 0;
        std::uint32_t argb = 0;
        int frame_rows = 1;
    };
    std::map<std::string, Made> m_sizes;
    std::map<std::string, std::shared_ptr<fw::Image>> m_given;
};

} // namespace korvo::test
