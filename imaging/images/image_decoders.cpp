// The decoders behind the image probe: PNG (libpng), JPEG (libjpeg), GIF (giflib), WebP
// (libwebp) and TGA (our own). Each takes the whole file in memory and gives ARGB words
// or nothing. A size a file declares is checked against what its bytes can hold before
// anything is allocated for it, so a few damaged bytes never ask for gigabytes.
#include "imaging/images/image_loader.h"
#include "data_access/pak_interface.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

namespace fw {
namespace {

// The largest side taken from any file.
constexpr std::uint32_t max_side = 16384;

// Whether a width × height image may come from size bytes that pack at most
// pixels_per_byte pixels into one byte (a little slack for headers and tables).
bool size_fits(std::uint64_t width, std::uint64_t height, std::size_t size, std::uint64_t pixels_per_byte)
{
    if (width == 0 || height == 0 || width > max_side || height > max_side)
        return false;
    return width * height <= pixels_per_byte * (std::uint64_t(size) + 1024);
}

// Zeroed (transparent black) for the decoders that may leave pixels unwritten; the
// others write every pixel, so their buffer is not cleared first. One word more than the
// pixels: a memory image takes the buffer as its bits with its guard word there.
ImageLib::ImagePtr make_image(std::uint32_t width, std::uint32_t height, bool zero = false)
{
    auto image = std::make_unique<ImageLib::Image>();
    image->width = std::int32_t(width);
    image->height = std::int32_t(height);
    const std::size_t count = image->pixel_count() + 1;
    image->bits.reset(zero ? new (std::nothrow) std::uint32_t[count]() : new (std::nothrow) std::uint32_t[count]);
    if (!image->bits)
        return nullptr;
    image->capacity = count;
    return image;
}

// ---- PNG ------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    std::size_t size, position;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "the file ends early");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void png_quiet_warning(png_structp, png_const_charp) {}
[[noreturn]] void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The reading itself; libpng jumps back here on an error, so whatever must outlive the
// jump (the image, the row table) belongs to the caller.
bool read_png(png_structp png, png_infop info, PngSource& source, ImageLib::ImagePtr& image,
              std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, png_read_bytes);
    png_set_user_limits(png, max_side, max_side);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Even at one bit per pixel each row takes its bytes and a filter byte, and deflate
    // packs at most about a thousand bytes into one.
    const std::uint64_t least_raw_bytes = std::uint64_t(height) * ((std::uint64_t(width) + 7) / 8 + 1);
    if (width == 0 || height == 0 || least_raw_bytes > 1033 * (std::uint64_t(source.size) + 1024))
        return false;
    const int colour = png_get_color_type(png, info);
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    // Sixteen-bit samples round to the nearest eight-bit value.
    png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
        return false;
    image = make_image(width, height);
    if (!image)
        return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image->bits.get() + std::size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

ImageLib::ImagePtr decode_png(const unsigned char* data, std::size_t size)
{
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    PngSource source{data, size, 0};
    ImageLib::ImagePtr image;
    std::vector<png_bytep> rows;
    const bool ok = read_png(png, info, source, image, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok ? std::move(image) : nullptr;
}

// ---- JPEG -----------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

// The reading itself; libjpeg's error exit jumps back here, so whatever must outlive
// the jump belongs to the caller.
bool read_jpeg(jpeg_decompress_struct& info, JpegError& error, const unsigned char* data, std::size_t size,
               ImageLib::ImagePtr& image, std::vector<unsigned char>& cmyk_row)
{
    if (setjmp(error.jump))
        return false;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        // A block costs at least a few bits even when it is all one colour.
        !size_fits(info.image_width, info.image_height, size, 1024))
        return false;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    image = make_image(info.output_width, info.output_height);
    if (!image)
        return false;
    if (cmyk)
        cmyk_row.resize(std::size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
        std::uint32_t* out = image->bits.get() + std::size_t(info.output_scanline) * info.output_width;
        JSAMPROW row = cmyk ? cmyk_row.data() : reinterpret_cast<JSAMPROW>(out);
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
        if (cmyk) {
            // Adobe writes the inks inverted; either way the colour is ink times black.
            for (std::uint32_t x = 0; x < info.output_width; ++x) {
                const unsigned char* p = &cmyk_row[std::size_t(x) * 4];
                const unsigned k = p[3];
                out[x] = 0xFF000000u | ((p[0] * k / 255) << 16) | ((p[1] * k / 255) << 8) | (p[2] * k / 255);
            }
        }
        // Otherwise libjpeg-turbo writes the alpha bytes of the extended colour spaces as 0xFF.
    }
    // A file cut off inside its data decodes with libjpeg's grey for the rows it lacks.
    jpeg_finish_decompress(&info);
    return true;
}

ImageLib::ImagePtr decode_jpeg(const unsigned char* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return nullptr;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    jpeg_create_decompress(&info);
    ImageLib::ImagePtr image;
    std::vector<unsigned char> cmyk_row;
    const bool ok = read_jpeg(info, error, data, size, image, cmyk_row);
    jpeg_destroy_decompress(&info);
    return ok ? std::move(image) : nullptr;
}

// ---- GIF (the first frame on its logical screen) --------------------------------------

struct GifSource {
    const unsigned char* data;
    std::size_t size, position;
};

int gif_read_bytes(GifFileType* gif, GifByteType* out, int count)
{
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(count, 0)), source->size - source->position);
    std::memcpy(out, source->data + source->position, n);
    source->position += n;
    return int(n);
}

ImageLib::ImagePtr decode_gif(const unsigned char* data, std::size_t size)
{
    if (size < 6 || std::memcmp(data, "GIF", 3) != 0)
        return nullptr;
    GifSource source{data, size, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, gif_read_bytes, &error);
    if (!gif)
        return nullptr;
    struct Closer {
        GifFileType* gif;
        ~Closer() { DGifCloseFile(gif, nullptr); }
    } closer{gif};
    // LZW codes of twelve bits stand for at most 4096 pixels.
    if (!size_fits(std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight), size, 4096))
        return nullptr;
    int transparent = -1;
    GifRecordType record;
    do {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return nullptr;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return nullptr;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1))
                transparent = block[4];
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return nullptr;
            }
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR)
                return nullptr;
            const GifImageDesc& desc = gif->Image;
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!map || desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0 ||
                desc.Left + desc.Width > gif->SWidth || desc.Top + desc.Height > gif->SHeight)
                return nullptr;
            auto image = make_image(std::uint32_t(gif->SWidth), std::uint32_t(gif->SHeight), true);
            if (!image)
                return nullptr;
            std::vector<GifPixelType> line(std::size_t(desc.Width));
            // Interlaced rows come in four passes.
            static constexpr int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            const int passes = desc.Interlace ? 4 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                for (int y = desc.Interlace ? starts[pass] : 0; y < desc.Height; y += desc.Interlace ? steps[pass] : 1) {
                    if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR)
                        return nullptr;
                    std::uint32_t* out = image->bits.get() + std::size_t(desc.Top + y) * gif->SWidth + desc.Left;
                    for (int x = 0; x < desc.Width; ++x) {
                        const int index = line[std::size_t(x)];
                        if (index == transparent || index >= map->ColorCount)
                            continue;
                        const GifColorType c = map->Colors[index];
                        out[x] = 0xFF000000u | (std::uint32_t(c.Red) << 16) | (std::uint32_t(c.Green) << 8) | c.Blue;
                    }
                }
            }
            return image;
        }
    } while (record != TERMINATE_RECORD_TYPE);
    return nullptr;
}

// ---- WebP -----------------------------------------------------------------------------

ImageLib::ImagePtr decode_webp(const unsigned char* data, std::size_t size)
{
    int width = 0, height = 0;
    if (size == 0 || !WebPGetInfo(data, size, &width, &height) ||
        !size_fits(std::uint32_t(width), std::uint32_t(height), size, 16384))
        return nullptr;
    auto image = make_image(std::uint32_t(width), std::uint32_t(height));
    if (!image)
        return nullptr;
    // libwebp's blue-green-red-alpha bytes are the ARGB words in memory.
    if (!WebPDecodeBGRAInto(data, size, reinterpret_cast<std::uint8_t*>(image->bits.get()), image->pixel_count() * 4,
                            width * 4))
        return nullptr;
    return image;
}

// ---- TGA ------------------------------------------------------------------------------

std::uint32_t tga_pixel(const unsigned char* p, int bytes, bool alpha_bits)
{
    switch (bytes) {
    case 1:
        return 0xFF000000u | (std::uint32_t(p[0]) * 0x010101u);
    case 2: {
        const unsigned v = p[0] | (p[1] << 8);
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        const std::uint32_t a = alpha_bits ? ((v & 0x8000) ? 255u : 0u) : 255u;
        return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 3:
        return 0xFF000000u | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    default:
        return (alpha_bits ? std::uint32_t(p[3]) << 24 : 0xFF000000u) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[1]) << 8) | p[0];
    }
}

ImageLib::ImagePtr decode_tga(const unsigned char* data, std::size_t size)
{
    if (size < 18)
        return nullptr;
    const unsigned id_length = data[0], map_type = data[1], type = data[2];
    const unsigned map_first = data[3] | (data[4] << 8), map_length = data[5] | (data[6] << 8);
    const unsigned map_bits = data[7];
    const unsigned width = data[12] | (data[13] << 8), height = data[14] | (data[15] << 8);
    const unsigned bits = data[16], descriptor = data[17];
    const bool rle = type >= 9;
    const unsigned kind = rle ? type - 8 : type; // 1 colour map, 2 true colour, 3 grey
    if (kind < 1 || kind > 3 || map_type > 1 || (kind == 1 && map_type != 1))
        return nullptr;
    if ((kind == 1 && bits != 8) || (kind == 2 && bits != 16 && bits != 24 && bits != 32) || (kind == 3 && bits != 8))
        return nullptr;
    // A run packet of one byte header and one pixel stands for at most 128 pixels.
    if (!size_fits(width, height, size, rle ? 64 : 1))
        return nullptr;
    // The image ID comes between the header and the pixels; one longer than the file leaves
    // no pixels to read.
    std::size_t position = 18 + id_length;
    if (position > size)
        return nullptr;
    std::vector<std::uint32_t> palette;
    if (map_type == 1) {
        if (map_bits != 15 && map_bits != 16 && map_bits != 24 && map_bits != 32)
            return nullptr;
        const unsigned entry = (map_bits + 7) / 8;
        if (position + std::size_t(map_length) * entry > size)
            return nullptr;
        for (unsigned i = 0; i < map_length; ++i)
            palette.push_back(tga_pixel(data + position + std::size_t(i) * entry, int(entry), map_bits == 32));
        position += std::size_t(map_length) * entry;
    }
    const int pixel_bytes = int(bits / 8);
    const bool alpha_bits = (descriptor & 15) != 0;
    // Every pixel is written below, or no image is given.
    auto image = make_image(width, height);
    if (!image)
        return nullptr;
    const auto decode = [&](const unsigned char* p) -> std::uint32_t {
        if (kind != 1)
            return tga_pixel(p, pixel_bytes, alpha_bits);
        const unsigned index = p[0];
        return index >= map_first && index - map_first < palette.size() ? palette[index - map_first] : 0;
    };
    const std::size_t count = image->pixel_count();
    std::size_t done = 0;
    while (done < count) {
        unsigned run = 1;
        bool repeat = false;
        if (rle) {
            if (position >= size)
                return nullptr;
            run = (data[position] & 127u) + 1;
            repeat = (data[position] & 128u) != 0;
            ++position;
        } else {
            run = unsigned(std::min<std::size_t>(count - done, 1u << 16));
        }
        const std::size_t needed = std::size_t(repeat ? 1 : run) * pixel_bytes;
        if (needed > size - position)
            return nullptr;
        for (unsigned i = 0; i < run && done < count; ++i, ++done)
            image->bits[done] = decode(data + position + (repeat ? 0 : std::size_t(i) * pixel_bytes));
        position += needed;
    }
    // Rows are stored bottom up unless the descriptor says top down; right to left when asked.
    const bool top_down = (descriptor & 0x20) != 0, right_to_left = (descriptor & 0x10) != 0;
    std::uint32_t* bits_ = image->bits.get();
    if (!top_down)
        for (unsigned y = 0; y < height / 2; ++y)
            std::swap_ranges(bits_ + std::size_t(y) * width, bits_ + std::size_t(y + 1) * width,
                             bits_ + std::size_t(height - 1 - y) * width);
    if (right_to_left)
        for (unsigned y = 0; y < height; ++y)
            std::reverse(bits_ + std::size_t(y) * width, bits_ + std::size_t(y + 1) * width);
    return image;
}

} // namespace

ImageLib::ImagePtr decode_image(ImageFormat format, const unsigned char* data, std::size_t size)
{
    if (!data)
        return nullptr;
    switch (format) {
    case ImageFormat::tga:
        return decode_tga(data, size);
    case ImageFormat::jpeg:
        return decode_jpeg(data, size);
    case ImageFormat::gif:
        return decode_gif(data, size);
    case ImageFormat::png:
        return decode_png(data, size);
    case ImageFormat::webp:
        return decode_webp(data, size);
    case ImageFormat::jpeg2000:
        // No JPEG 2000 decoder is built in: such files yield no image and the probe goes on.
        return nullptr;
    }
    return nullptr;
}

ImageLib::ImagePtr read_image_file(ImageFormat format, const std::string& path)
{
    std::string bytes;
    if (!paklib::p_read_file(path, bytes) || bytes.empty())
        return nullptr;
    return decode_image(format, bytes);
}

} // namespace fw
