/*
 * Moves pictures between PNG data and the packed 32-bit pixels of a Picture. Reading a file pulls
 * all its bytes into memory and passes them to the memory reader, so both ways of reading share
 * one decoder and one error text. Writing encodes to memory first and opens a file only once there
 * are bytes to store.
 */
#include "png_io.h"

#include <png.h>

#include "imaging/images/image_loader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform_demo {
bool read_png_memory(const std::vector<uint8_t>& bytes, Picture& out, std::string& error)
{
    ImageLib::ImagePtr image = fw::decode_image(fw::ImageFormat::png, bytes.data(), bytes.size());
    if (!image) {
        error = "not a readable PNG picture";
        return false;
    }
    // The output is touched only after decoding has succeeded, so a failed read leaves the
    // caller's picture as it was.
    out.width = image->width;
    out.height = image->height;
    out.pixels.assign(image->bits.get(), image->bits.get() + image->pixel_count());
    return true;
}

bool read_png_file(const std::string& path, Picture& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return read_png_memory(bytes, out, error);
}

std::vector<uint8_t> encode_png(const Picture& picture)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
    // On a little-endian machine 0xFF102030 lies in memory as 30 20 10 FF, which is blue, green,
    // red, alpha.
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size; the second call does the writing. The row
    // stride of 0 means rows without padding, so pixels must hold width * height values.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, nullptr))
        return {};
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        return {};
    // The second call sets size to the bytes it wrote, and the vector is cut to that.
    bytes.resize(size);
    return bytes;
}

bool write_png_file(const std::string& path, const Picture& picture, std::string& error)
{
    const std::vector<uint8_t> bytes = encode_png(picture);
    if (bytes.empty()) {
        error = "PNG encoding failed";
        return false;
    }
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename, because some platforms refuse to
        // rename an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = "cannot rename to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace platform_demo
