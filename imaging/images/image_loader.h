#pragma once
// Image files by name: a name with or without an extension becomes decoded 32-bit ARGB
// pixels. A name without an extension probes a fixed list (".tga", ".jpg", ".gif",
// ".png", ".webp", ".wep", ".j2k", ".jp2", in that order); a separate alpha image may
// lie beside the colour image, named with an underscore in front of the file name
// (images/_box.png) or behind the base name (images/box_.png), and its blue byte
// becomes the alpha of every pixel. Every file is read through the pak layer.
//
//   if (auto image = fw::load_image_file("data/gui/button", true))
//       ... image->width, image->height, image->bits[y * image->width + x] ...
//
// Nothing is thrown or logged here: a missing or undecodable file yields no image and
// the probe goes on; callers report a missing image in their own words.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ImageLib {

// A decoded image: width × height ARGB words (alpha in the top byte; in memory the bytes
// are blue, green, red, alpha), rows top to bottom. The image owns its buffer.
struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<std::uint32_t[]> bits;
    // The words `bits` holds when more than the pixels (0: just the pixels). The decoders
    // leave one word more, so that a memory image can take the buffer as its own.
    std::size_t capacity = 0;

    std::size_t pixel_count() const { return std::size_t(width) * std::size_t(height); }
};
using ImagePtr = std::unique_ptr<Image>;

// Whether alpha images are looked for at all (on; nothing turns it off).
extern bool auto_alpha_images;
// The colour (0xRRGGBB) given to an alpha image that has no colour image. The resource
// list sets it around one load and puts 0xFFFFFF back; it is kept per thread, so a load
// on a loader thread meanwhile is not tinted by it.
extern thread_local std::int32_t alpha_compose_color;

} // namespace ImageLib

namespace fw {

class MemoryImage;

// The formats the probe knows.
enum class ImageFormat { tga, jpeg, gif, png, webp, jpeg2000 };

// Decodes bytes of one format; null when they are not a whole image of that format or
// declare a size their bytes cannot hold.
ImageLib::ImagePtr decode_image(ImageFormat format, const unsigned char* data, std::size_t size);
inline ImageLib::ImagePtr decode_image(ImageFormat format, std::string_view bytes)
{
    return decode_image(format, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
// Reads the file through the pak layer and decodes it as that format.
ImageLib::ImagePtr read_image_file(ImageFormat format, const std::string& path);

// The decoded image of a name (see above), with its alpha image composed when
// look_for_alpha is set; null when nothing was found or decoded.
ImageLib::ImagePtr load_image_file(const std::string& name, bool look_for_alpha);
// load_image_file and find_image_files at once, asking for each file once: the decoded
// image (null when nothing decoded) and the files found (each empty when none).
struct LoadedImageFiles {
    ImageLib::ImagePtr image;
    std::string image_file, alpha_file;
};
LoadedImageFiles load_image_files(const std::string& name, bool look_for_alpha);
// The image file and the alpha-image file a name resolves to, without decoding; each
// empty when there is none. Both the pak and the disk are looked at.
std::pair<std::string, std::string> find_image_files(const std::string& name, bool look_for_alpha);
// A WebP file read through the pak layer.
ImageLib::ImagePtr read_webp_image(const std::string& path);
// The framework's set-bits: the image takes the decoded size and pixels; with commit
// its transparency flags are worked out from the pixels. False when the size cannot be
// held.
bool set_image_bits(MemoryImage& image, const ImageLib::Image& bits, bool commit);
// The same, taking the decoded buffer as the image's bits where it has the room (no copy,
// nothing cleared); `bits` is left empty then.
bool set_image_bits(MemoryImage& image, ImageLib::Image&& bits, bool commit);

// The parts of a name the probe uses: the extension from the last '.' after the last
// '/' or '\\' (with the dot; empty when there is none), the base without it, the file
// part after the last slash and the folder part through it.
struct ImageName {
    std::string extension, base, file, folder;
};
ImageName split_image_name(std::string_view name);

} // namespace fw
