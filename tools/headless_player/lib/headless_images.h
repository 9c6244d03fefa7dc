#pragma once
// The sizes and visible pixels of the objects' images, read once per file from the data
// folder. A headless level has no renderer to ask, so the shapes and the image params
// come from the PNG files themselves; an image that cannot be read counts as the
// 128 x 128 box the level logic assumes for an unknown image, opaque everywhere.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/level/obj_box.h"

namespace korvo::game::logic {
class PresentationData;
}

namespace korvo::game::headless {

struct ImageInfo {
    int width = 128;
    int height = 128;
    // One byte per pixel, row by row: 1 where the pixel is visible. Empty when the
    // file could not be read; then every pixel counts as visible.
    std::vector<std::uint8_t> visible;
    bool loaded = false;

    bool pixel_visible(int x, int y) const;
};

class ImageCatalogue {
public:
    // folder: the objects' images folder ("data/Gui/Objects").
    explicit ImageCatalogue(std::string folder);

    // The image of a presentation's file name (".png" added when it has no extension).
    // Names that would leave the folder are refused (logged) and get the fallback.
    const ImageInfo& info(const std::string& file_name);
    // The box a look's picture gives, as the game measures it: the picture's size and the
    // look's junction point as fractions of it. Looks with no picture of their own (a3d,
    // cyclic, rain, masked) and pictures that cannot be read get 128 x 128 about the middle.
    logic::ImageParams params(const logic::PresentationData& look);

    const std::string& folder() const { return m_folder; }
    std::size_t files_read() const { return m_files_read; }

private:
    std::string m_folder;
    std::map<std::string, std::unique_ptr<ImageInfo>> m_cache;
    std::size_t m_files_read = 0;
};


} // namespace korvo::game::headless
