#pragma once
// Images for the mini-games' tests: the images cache serves plain memory images of the
// sizes a test names by path, and nothing for any other path; the loader goes away
// with the guard however the test ends.
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"

#include <map>
#include <memory>
#include <string>

namespace korvo::test {

class MiniGameImages {
public:
    MiniGameImages()
    {
        game::lib::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto it = m_sizes.find(path);
            std::shared_ptr<fw::Image> image;
            if (it != m_sizes.end())
                image = std::make_shared<fw::MemoryImage>(it->second.first, it->second.second);
            return image;
        });
    }
    ~MiniGameImages() { game::lib::ImagesCache::set_image_loader(nullptr); }
    MiniGameImages(const MiniGameImages&) = delete;
    MiniGameImages& operator=(const MiniGameImages&) = delete;

    void add(const std::string& path, int width, int height) { m_sizes[path] = {width, height}; }

private:
    std::map<std::string, std::pair<int, int>> m_sizes;
};

} // namespace korvo::test
