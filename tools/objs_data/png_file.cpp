#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/images/image_loader.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::lib::objs_from_images {

fw::MemoryImagePtr load_png_file(const std::string& path)
{
    ImageLib::ImagePtr decoded = fw::read_image_file(fw::ImageFormat::png, path);
    if (!decoded) {
        korvo::default_error_channel.entry() << "Cannot read the image " << path << std::endl;
        return nullptr;
    }
    auto image = std::make_shared<fw::MemoryImage>();
    if (!image->Create(decoded->width, decoded->height))
        return nullptr;
    std::memcpy(image->GetBits(), decoded->bits.get(), decoded->pixel_count() * sizeof(std::uint32_t));
    image->BitsChanged();
    return image;
}

bool save_png_file(const std::string& path, const fw::MemoryImage& image)
{
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0 || !image.GetBits())
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.GetWidth());
    png.height = static_cast<png_uint_32>(image.GetHeight());
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.GetBits(), 0, nullptr))
        return false;
    std::vector<unsigned char> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.GetBits(), 0, nullptr))
        return false;
    return korvo::write_file_atomic(korvo::resolve_path(path), out.data(), size);
}

} // namespace korvo::game::lib::objs_from_images
