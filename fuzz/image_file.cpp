// The image decoders behind the extension probe (TGA, JPEG, GIF, PNG, WebP): the first
// byte picks the decoder, the rest is the file. An image that decodes has its declared
// size and every pixel readable.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include "imaging/images/image_loader.h"
#include "fuzz/support/fuzz_support.h"

namespace {

using namespace korvo;

// Makes starting inputs by encoding one generated picture with libpng, libjpeg and libwebp, and by
// hand as TGA, and passes inputs to fw::decode_image. Both sides share one layout: a selector
// byte, then the image file. The seeds write the selector as the enum's integer value, while the
// entry point takes it modulo this table's size as an index, so a seed reaches its own decoder
// only while the table's order agrees with the enum's values.
constexpr fw::ImageFormat formats[] = {fw::ImageFormat::tga, fw::ImageFormat::jpeg, fw::ImageFormat::gif,
                                       fw::ImageFormat::png, fw::ImageFormat::webp};

// A small picture with a gradient of colour and alpha.
std::vector<std::uint32_t> picture(int width, int height)
{
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    // Each value is packed as 0xAARRGGBB, which lies in little-endian memory as B, G, R, A, the
    // order the encoders below are told to expect. At width 13 alpha runs from 0 in the first
    // column to 235 (12 * 255 / 13) in the last, so no pixel is fully opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * width + x] = (std::uint32_t(x * 255 / width) << 24) | (std::uint32_t(y * 20) << 16) |
                                                 (std::uint32_t(x * 30) << 8) | std::uint32_t(x * y);
    return pixels;
}

void add_seed(fuzz::Seeds& seeds, const std::string& name, fw::ImageFormat format, std::string_view bytes)
{
    std::string input(1, char(int(format)));
    input.append(bytes);
    seeds.add(name, input);
}

std::string png_bytes(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    png_image png;
    // The simplified libpng API wants its opaque pointer null and unused fields zero before the
    // first call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size needed; the second call writes into a
    // string of that size. A row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr))
        return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr))
        return {};
    // The second call sets size to the bytes really written, so any spare tail is cut off.
    out.resize(size);
    return out;
}

std::string jpeg_bytes(const std::vector<std::uint32_t>& pixels, int width, int height, bool progressive)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard error manager ends the process on a fatal error, which is why no libjpeg call
    // here is followed by a failure check.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the output itself and enlarges it as needed;
    // the caller must free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    // Must be set before jpeg_set_defaults, which picks the file's colour space from it. The
    // fourth byte of each pixel is ignored, so alpha is not stored.
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 75, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The offset counts whole pixels, not bytes. jpeg_write_scanlines advances next_scanline,
        // which is what ends the loop.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(pixels.data()) +
                                                  std::size_t(info.next_scanline) * width);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and settles buffer and size, so both are read only
    // afterwards. Destroying the compressor leaves the buffer allocated, hence the copy and the
    // separate free.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string webp_bytes(const std::vector<std::uint32_t>& pixels, int width, int height, bool lossless)
{
    std::uint8_t* out = nullptr;
    const auto* bgra = reinterpret_cast<const std::uint8_t*>(pixels.data());
    // The stride is in bytes, four per pixel. The encoder allocates out, which has to go back
    // through WebPFree once copied.
    const std::size_t size = lossless ? WebPEncodeLosslessBGRA(bgra, width, height, width * 4, &out)
                                      : WebPEncodeBGRA(bgra, width, height, width * 4, 70.f, &out);
    std::string bytes(reinterpret_cast<char*>(out), size);
    WebPFree(out);
    return bytes;
}

// Uncompressed or run-length TGA of 32-bit pixels, rows bottom up.
std::string tga_bytes(const std::vector<std::uint32_t>& pixels, int width, int height, bool rle)
{
    std::string out(18, '\0');
    out[2] = char(rle ? 10 : 2);
    // Width and height are 16-bit little-endian: 13 is stored as 13, 0.
    out[12] = char(width & 255), out[13] = char(width >> 8);
    out[14] = char(height & 255), out[15] = char(height >> 8);
    out[16] = 32;
    // Eight alpha bits per pixel; the origin bits stay clear, meaning bottom-left, so the loop
    // below starts at the last row.
    out[17] = 8;
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            // A packet header with its high bit clear is raw and holds its value plus one pixels.
            // Every pixel thus costs five bytes: 13 by 9 gives 18 + 117 * 5 = 603 bytes, against
            // 486 uncompressed.
            if (rle)
                out.push_back(char(0)); // a raw packet of one pixel
            const std::uint32_t p = pixels[std::size_t(y) * width + x];
            out.append(reinterpret_cast<const char*>(&p), 4);
        }
    }
    return out;
}

// One transparent pixel on a 1 × 1 screen.
constexpr unsigned char tiny_gif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                      '!', 0xF9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};

} // namespace

void fuzz_seeds(fuzz::Seeds& seeds)
{
    const int w = 13, h = 9;
    const std::vector<std::uint32_t> pixels = picture(w, h);
    add_seed(seeds, "plain.png", fw::ImageFormat::png, png_bytes(pixels, w, h));
    add_seed(seeds, "baseline.jpg", fw::ImageFormat::jpeg, jpeg_bytes(pixels, w, h, false));
    add_seed(seeds, "progressive.jpg", fw::ImageFormat::jpeg, jpeg_bytes(pixels, w, h, true));
    add_seed(seeds, "lossless.webp", fw::ImageFormat::webp, webp_bytes(pixels, w, h, true));
    add_seed(seeds, "lossy.webp", fw::ImageFormat::webp, webp_bytes(pixels, w, h, false));
    add_seed(seeds, "plain.tga", fw::ImageFormat::tga, tga_bytes(pixels, w, h, false));
    add_seed(seeds, "rle.tga", fw::ImageFormat::tga, tga_bytes(pixels, w, h, true));
    add_seed(seeds, "tiny.gif", fw::ImageFormat::gif,
             std::string_view(reinterpret_cast<const char*>(tiny_gif), sizeof tiny_gif));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::init_once();
    // Without a selector byte data[0] could not be read and size - 1 would wrap around.
    if (size == 0)
        return 0;
    // The modulo lets any byte choose a decoder: 7 % 5 is 2, the GIF entry.
    const fw::ImageFormat format = formats[data[0] % std::size(formats)];
    ImageLib::ImagePtr image = fw::decode_image(format, data + 1, size - 1);
    if (!image)
        return 0;
    fuzz::check(image->width > 0 && image->height > 0 && image->bits, "a decoded image has no pixels");
    // Summing touches every pixel the image claims to have, so a buffer shorter than pixel_count
    // is read past its end here; the volatile copy keeps the compiler from dropping the loop.
    std::uint32_t sum = 0;
    for (std::size_t i = 0, n = image->pixel_count(); i < n; ++i)
        sum += image->bits[i];
    volatile std::uint32_t keep = sum;
    (void)keep;
    return 0;
}
