#pragma once
// What the scene's tests share: images served by path to every images cache, and the
// process's random sequence put back, however a test ends.
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"
#include "support/random_guard.h"

#include <map>
#include <memory>
#include <string>

namespace korvo::test {

class ServedImages {
public:
    ServedImages()
    {
        game::gui::ImagesCache::set_image_loader([this](const std::string& path, bool) -> std::shared_ptr<fw::Image> {
            auto it = m_images.find(path);
            return it == m_images.end() ? nullptr : it->second;
        });
    }
    ~ServedImages() { game::gui::ImagesCache::set_image_loader(nullptr); }
    ServedImages(const ServedImages&) = delete;
    ServedImages& operator=(const ServedImages&) = delete;

    std::shared_ptr<fw::MemoryImage> add(const std::string& path, int w, int h, std::uint32_t argb)
    {
        auto image = std::make_shared<fw::MemoryImage>(w, h);
        image->Fill(argb);
        image->m_file_path = path;
        m_images[path] = image;
        return image;
    }
    void add(const std::string& path, std::shared_ptr<fw::MemoryImage> image)
    {
        image->m_file_path = path;
        m_images[path] = std::move(image);
    }

private:
    std::map<std::string, std::shared_ptr<fw::MemoryImage>> m_images;
};

using SeededRandom = RandomStateGuard;

} // namespace korvo::test
