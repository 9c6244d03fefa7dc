/*
 * Reads PNG files into size and visibility masks, and derives from them the image params the level
 * logic needs. Each name is looked up through a cache that also remembers failures, so a missing
 * or refused file is neither tried nor logged again.
 */
#include "headless_images.h"

#include <filesystem>

#include "game/logic/data/presentation_data.h"
#include "imaging/images/memory_image.h"
#include "k/io/file.h"
#include "k/log.h"
#include "png_file.h"

namespace korvo::game::headless {

bool ImageInfo::pixel_visible(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Without a mask, every pixel inside the bounds counts as visible.
    if (visible.empty())
        return true;
    // The mask is stored row by row: with width 4, pixel (1, 2) is entry 9.
    return visible[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
}

ImageCatalogue::ImageCatalogue(std::string folder) : m_folder(std::move(folder)) {}

const ImageInfo& ImageCatalogue::info(const std::string& file_name)
{
    // The key is the name as given, so "lamp" and "lamp.png" are two entries and read the same
    // file twice.
    auto found = m_cache.find(file_name);
    if (found != m_cache.end())
        return *found->second;
    auto info = std::make_unique<ImageInfo>();
    if (!korvo::path_stays_in_root(file_name)) {
        default_error_channel.entry() << "The image name \"" << file_name << "\" leaves the images folder: refused"
                                      << std::endl;
    } else {
        std::string path = m_folder + "/" + file_name;
        if (std::filesystem::path(file_name).extension().empty())
            path += ".png";
        if (fw::MemoryImagePtr image = logic::objs_from_images::load_png_file(path)) {
            info->width = image->GetWidth();
            info->height = image->GetHeight();
            info->visible.resize(static_cast<std::size_t>(info->width) * static_cast<std::size_t>(info->height));
            // Any alpha above zero counts as visible, however faint.
            for (int y = 0; y < info->height; ++y)
                for (int x = 0; x < info->width; ++x)
                    info->visible[static_cast<std::size_t>(y) * static_cast<std::size_t>(info->width) +
                                  static_cast<std::size_t>(x)] = fw::alpha_of(image->GetPixel(x, y)) != 0 ? 1 : 0;
            info->loaded = true;
            ++m_files_read;
        }
    }
    // The info sits behind a unique_ptr, so the returned reference stays valid as the cache grows.
    return *m_cache.emplace(file_name, std::move(info)).first->second;
}

logic::ImageParams ImageCatalogue::params(const logic::PresentationData& look)
{
    if (look.out_type != logic::presentation_data::out_usual && look.out_type != logic::presentation_data::out_compound)
        return {};
    const ImageInfo& image = info(look.file_name);
    if (!image.loaded || image.width <= 0 || image.height <= 0)
        return {};
    const float w = static_cast<float>(image.width), h = static_cast<float>(image.height);
    // The junction point becomes a fraction of the image size: (50, 100) in a 200 by 100 image
    // gives (0.25, 1). The check above rules out division by zero.
    return {{w, h}, {look.junction_point.x / w, look.junction_point.y / h}};
}

} // namespace korvo::game::headless
