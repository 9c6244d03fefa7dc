#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "k/io/file.h"
#include "k/log.h"

namespace korvo::game::lib::objs_from_images {

namespace {
// The largest side taken from a file: the art of one scene, with room to spare.
constexpr png_uint_32 max_side = 16384;
// Deflate's best case: 258 bytes from two bits, a little over 1032 bytes per byte.
constexpr std::uint64_t max_deflate_ratio = 1033;
} // namespace

fw::MemoryImagePtr load_png_file(const std::string& path)
{
    std::string bytes;
    if (!korvo::read_file(korvo::resolve_path(path), bytes)) {
        korvo::default_error_channel.entry() << "Cannot read the image " << path << std::endl;
        return nullptr;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        korvo::default_error_channel.entry() << "Not a PNG image: " << path << " (" << png.message << ")" << std::endl;
        return nullptr;
    }
    if (png.width == 0 || png.height == 0 || png.width > max_side || png.height > max_side) {
        korvo::default_error_channel.entry() << "Image size out of range: " << path << std::endl;
        png_image_free(&png);
        return nullptr;
    }
    // The declared size must fit the file before anything is allocated for it: even at
    // one bit per pixel, each row takes its bytes and a filter byte, and deflate packs
    // at most about a thousand bytes into one.
    const std::uint64_t least_raw_bytes = std::uint64_t(png.height) * ((std::uint64_t(png.width) + 7) / 8 + 1);
    if (least_raw_bytes > max_deflate_ratio * (std::uint64_t(bytes.size()) + 1024)) {
        korvo::default_error_channel.entry() << "Image size larger than its file can hold: " << path << std::endl;
        png_image_free(&png);
        return nullptr;
    }
    // Little-endian ARGB words are the bytes B, G, R, A.
    png.format = PNG_FORMAT_BGRA;
    auto image = std::make_shared<fw::MemoryImage>();
    if (!image->Create(static_cast<int>(png.width), static_cast<int>(png.height))) {
        png_image_free(&png);
        return nullptr;
    }
    if (!png_image_finish_read(&png, nullptr, image->GetBits(), 0, nullptr)) {
        korvo::default_error_channel.entry() << "Damaged PNG image: " << path << " (" << png.message << ")" << std::endl;
        png_image_free(&png);
        return nullptr;
    }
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
