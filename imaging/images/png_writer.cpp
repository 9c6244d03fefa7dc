/*
 * Encodes the picture fully in memory through libpng's simplified API and only then hands the
 * bytes to the file writer, so an encoding failure never reaches the target path.
 */
#include "imaging/images/png_writer.h"

#include "imaging/images/memory_image.h"
#include "k/io/file.h"

#include <png.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace fw {

bool write_png_file(const std::string& path, const MemoryImage& picture, std::string& error)
{
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0) {
        error = "empty image";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.GetWidth());
    image.height = png_uint_32(picture.GetHeight());
    // 0xAARRGGBB words are B, G, R, A bytes in memory.
    image.format = PNG_FORMAT_BGRA;
    // May unpack the picture's packed bits; the buffer stays the picture's own.
    const std::uint32_t* bits = picture.GetBits();
    png_alloc_size_t size = 0;
    // With no buffer this pass only sets size to the bytes needed; the second pass encodes into
    // exactly that much. A row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bits, 0, nullptr)) {
        error = "PNG encoding failed";
        return false;
    }
    std::vector<unsigned char> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, bits, 0, nullptr)) {
        error = "PNG encoding failed";
        return false;
    }
    if (!korvo::write_file_atomic(path, bytes.data(), std::size_t(size))) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace fw
