/*
 * Moves pixels between PNG files and memory images, logging codec and file errors to the default
 * error channel and returning null or false to the caller.
 */
#include "png_file.h"

#include <cstdint>
#include <cstring>

#include "imaging/images/image_loader.h"
#include "imaging/images/png_writer.h"
#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::logic::objs_from_images {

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
    // A single copy is enough because the image was created with the decoded width and height, at
    // four bytes a pixel.
    std::memcpy(image->GetBits(), decoded->bits.get(), decoded->pixel_count() * sizeof(std::uint32_t));
    // The pixels were written directly through GetBits, so the image has to be told that they
    // changed.
    image->BitsChanged();
    return image;
}

bool save_png_file(const std::string& path, const fw::MemoryImage& image)
{
    std::string error;
    if (fw::write_png_file(korvo::resolve_path(path), image, error))
        return true;
    korvo::default_error_channel.entry() << "Cannot write the image " << path << ": " << error << std::endl;
    return false;
}

} // namespace korvo::game::logic::objs_from_images
