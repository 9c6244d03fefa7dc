#pragma once
// Images for the mini-games' tests: the images cache serves plain memory images of the
// sizes a test names by path, and nothing for any other path; the loader goes away
// with the guard however the test ends. An image may be filled with a colour and cut
// into rows of animation frames, or a test may hand over an image of its own to serve.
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
        game::gui::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto given = m_given.find(path);
            if (given != m_given.end())
                return given->second;
            auto it = m_sizes.find(path);
            std::shared_ptr<fw::Image> image;
            if (it == m_sizes.end())
                return image;
            auto made = std::make_shared<fw::MemoryImage>(it->second.width, it->second.height);
            if (it->second.argb != 0)
                made->Fill(it->second.argb);
            if (it->second.frame_rows > 1)
                game::gui::set_image_rows(made, it->second.frame_rows);
            image = made;
            return image;
        });
    }
    ~MiniGameImages() { game::gui::ImagesCache::set_image_loader(nullptr); }
    MiniGameImages(const MiniGameImages&) = delete;
    MiniGameImages& operator=(const MiniGameImages&) = delete;

    void add(const std::string& path, int width, int height, std::uint32_t argb = 0, int frame_rows = 1)
    {
        m_sizes[path] = {width, height, argb, frame_rows};
    }
    void serve(const std::string& path, std::shared_ptr<fw::Image> image) { m_given[path] = std::move(image); }
    // The image handed over for the path, to change or look at; none when none was.
    template <typename Image = fw::Image>
    std::shared_ptr<Image> served(const std::string& path) const
    {
        const auto it = m_given.find(path);
        return it == m_given.end() ? nullptr : std::static_pointer_cast<Image>(it->second);
    }
    // Everything the other serves, served here too (the last guard made serves).
    void serve_all_of(const MiniGameImages& other)
    {
        m_sizes = other.m_sizes;
        m_given = other.m_given;
    }
    void remove(const std::string& path)
    {
        m_sizes.erase(path);
        m_given.erase(path);
    }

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
