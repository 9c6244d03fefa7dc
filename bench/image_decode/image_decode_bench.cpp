// Image decoding per format through the framework's loader against the library it
// wraps called directly into a fresh buffer of the image's size, as ours allocates one
// per image (libpng's simplified reader, libjpeg-turbo into BGRA rows, libwebp); stb_image
// stays beside them for the figures taken against it before. LZ4 packing and
// unpacking of image bits against a raw copy; and the preload of a group of 200 image
// resources with four loader threads against one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <lz4.h>
#include <png.h>
#include <stb/stb_image.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include "imaging/images/image_link.h"
#include "imaging/images/image_loader.h"
#include "framework/resource_image.h"
#include "resources/group_resource_manager.h"

namespace {

namespace fs = std::filesystem;

// Even sizes of 512 keep x / 2 within 0..255, which picture() and sprite() rely on when they shift
// it into one 8-bit channel.
constexpr int side = 512;

// A picture with smooth gradients, some noise and an alpha ramp: about what game art holds.
const std::vector<std::uint32_t>& picture()
{
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(std::size_t(side) * side);
        // A fixed seed gives the same picture in each run, so encoded sizes and decode times can
        // be compared between runs.
        std::uint32_t seed = 12345;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, as the generator needs. The noise is
                // taken from bits 16 to 19, giving 0..15, since the lowest bits of such a
                // generator repeat quickly.
                seed = seed * 1103515245u + 12345u;
                const std::uint32_t noise = (seed >> 16) & 15;
                // Packs alpha, red, green and blue from the top byte down. At x = 300, y = 10 with
                // noise 5: alpha is 150, red is 305 & 255 = 49, green is 10, and blue is (294 + 5)
                // & 255 = 43.
                p[std::size_t(y) * side + x] = (std::uint32_t(x / 2) << 24) | ((std::uint32_t(x + noise) & 255) << 16) |
                                               ((std::uint32_t(y) & 255) << 8) | ((std::uint32_t(x ^ y) + noise) & 255);
            }
        return p;
    }();
    return pixels;
}

std::string png_bytes()
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = side;
    png.height = side;
    // BGRA byte order is what a 0xAARRGGBB integer looks like in memory on a little-endian
    // machine, so picture() can be passed without conversion.
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only works out the size needed and stores it in size; the second
    // call does the writing. The row stride of 0 means tightly packed rows.
    png_image_write_to_memory(&png, nullptr, &size, 0, picture().data(), 0, nullptr);
    std::string out(size, '\0');
    png_image_write_to_memory(&png, out.data(), &size, 0, picture().data(), 0, nullptr);
    // The second call stores the count of bytes really written, so the string is cut to it and
    // holds no trailing padding.
    out.resize(size);
    return out;
}

std::string jpeg_bytes()
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The standard error manager ends the process on a fatal libjpeg error, so no return codes are
    // checked below. It has to be installed before jpeg_create_compress(), which may already
    // report through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the output with malloc and may replace it as
    // it grows; buffer and size are final only after jpeg_finish_compress().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = side;
    info.image_height = side;
    info.input_components = 4;
    // The colour space must be set before jpeg_set_defaults(), which derives the JPEG's own colour
    // space from it. The fourth byte is skipped, as JPEG stores no alpha.
    info.in_color_space = JCS_EXT_BGRA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines() advances next_scanline, which both ends the loop and selects the row.
    // The const_cast is there because JSAMPROW is a non-const pointer; the compressor only reads
    // the row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<std::uint32_t*>(picture().data()) +
                                                  std::size_t(info.next_scanline) * side);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    // The memory destination's buffer belongs to the caller and outlives jpeg_destroy_compress(),
    // so it is freed here, after the copy into out.
    std::free(buffer);
    return out;
}

std::string webp_bytes()
{
    std::uint8_t* out = nullptr;
    // Lossy encoding at quality 80 from rows of side * 4 bytes. The library allocates the output,
    // which must go back through WebPFree() once copied.
    const std::size_t size = WebPEncodeBGRA(reinterpret_cast<const std::uint8_t*>(picture().data()), side, side,
                                            side * 4, 80.f, &out);
    std::string bytes(reinterpret_cast<char*>(out), size);
    WebPFree(out);
    return bytes;
}

const std::string& encoded(fw::ImageFormat format)
{
    // The first call encodes all three formats, whichever one was asked for. Callers therefore
    // fetch their bytes before the timed loop, and a run filtered to one format still pays for the
    // others once.
    static const std::string png = png_bytes(), jpeg = jpeg_bytes(), webp = webp_bytes();
    // Anything other than png or jpeg falls through to the WebP bytes, so a further format needs
    // its own branch here.
    return format == fw::ImageFormat::png ? png : format == fw::ImageFormat::jpeg ? jpeg : webp;
}

void ours(benchmark::State& state, fw::ImageFormat format)
{
    const std::string& bytes = encoded(format);
    for (auto _ : state) {
        // The image is created and destroyed inside the loop, so allocation and release count in
        // the time, as they do for the library references.
        ImageLib::ImagePtr image = fw::decode_image(format, bytes);
        benchmark::DoNotOptimize(image->bits.get());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void stb(benchmark::State& state, fw::ImageFormat format)
{
    const std::string& bytes = encoded(format);
    for (auto _ : state) {
        int w = 0, h = 0, n = 0;
        // The final 4 asks for four channels whatever the file holds, so the JPEG is also expanded
        // to 32 bits per pixel. The channel order is RGBA, unlike the BGRA of the direct library
        // runs.
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                      int(bytes.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void libpng(benchmark::State& state)
{
    const std::string& bytes = encoded(fw::ImageFormat::png);
    for (auto _ : state) {
        png_image png;
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        // Reads only the header, filling width and height, which the buffer below is sized from.
        // On failure the loop must be left with break, since SkipWithError() does not end the
        // function.
        if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
            state.SkipWithError("libpng could not read the header");
            break;
        }
        // Set after the header is read, because begin_read stores the file's own format there; the
        // new value tells finish_read what to convert to.
        png.format = PNG_FORMAT_BGRA;
        // The for_overwrite form leaves the integers uninitialized. Plain make_unique would first
        // zero 512 * 512 * 4 = 1,048,576 bytes and charge that to the decoder.
        auto pixels = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(png.width) * png.height);
        // Besides decoding, this releases the read state that begin_read attached to png, so no
        // separate png_image_free() follows.
        png_image_finish_read(&png, nullptr, pixels.get(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

void libjpeg_turbo(benchmark::State& state)
{
    const std::string& bytes = encoded(fw::ImageFormat::jpeg);
    for (auto _ : state) {
        jpeg_decompress_struct info;
        jpeg_error_mgr error;
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
        // The call order is fixed: the source is attached first, the header is read, and the
        // output settings are changed only after that, because reading the header resets them to
        // defaults.
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_BGRA;
        // output_width and output_height are settled by this call, so the buffer can only be sized
        // after it.
        jpeg_start_decompress(&info);
        auto pixels =
            std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(info.output_width) * info.output_height);
        // jpeg_read_scanlines() advances output_scanline, so the destination row is recomputed on
        // each turn. The loop must consume every row before jpeg_finish_decompress(), which treats
        // an early call as an error.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.get() + std::size_t(info.output_scanline) * info.output_width);
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// As ours: the header read first, then a buffer of the image's size for each image.
void libwebp(benchmark::State& state)
{
    const std::string& bytes = encoded(fw::ImageFormat::webp);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    for (auto _ : state) {
        int width = 0, height = 0;
        WebPGetInfo(data, bytes.size(), &width, &height);
        auto pixels = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(width) * std::size_t(height));
        // Takes the full buffer size and the row stride in bytes; decoding fails if the buffer
        // cannot hold height rows of that stride. For 512 x 512 these are 1,048,576 and 2048.
        WebPDecodeBGRAInto(data, bytes.size(), reinterpret_cast<std::uint8_t*>(pixels.get()),
                           std::size_t(width) * std::size_t(height) * 4, width * 4);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// The former WebP reference: one buffer reused by every decode.
void libwebp_reused_buffer(benchmark::State& state)
{
    const std::string& bytes = encoded(fw::ImageFormat::webp);
    // Allocated and zeroed once before timing, so against libwebp() the difference shows the cost
    // of a fresh buffer and of the header read.
    std::vector<std::uint8_t> out(std::size_t(side) * side * 4);
    for (auto _ : state) {
        WebPDecodeBGRAInto(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out.data(), out.size(),
                           side * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

// Each format's runs are registered together so that they print next to each other. WebP has no
// stb run, as stb_image does not read that format.
BENCHMARK_CAPTURE(ours, png, fw::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK(libpng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stb, png, fw::ImageFormat::png)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, jpeg, fw::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(libjpeg_turbo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stb, jpeg, fw::ImageFormat::jpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, webp, fw::ImageFormat::webp)->Unit(benchmark::kMillisecond);
BENCHMARK(libwebp)->Unit(benchmark::kMillisecond);
BENCHMARK(libwebp_reused_buffer)->Unit(benchmark::kMillisecond);

// ---- LZ4 of image bits against the raw copy --------------------------------------------

// What packing meets in game art: a smooth shape on a transparent background.
const std::vector<std::uint32_t>& sprite()
{
    static const std::vector<std::uint32_t> pixels = [] {
        std::vector<std::uint32_t> p(std::size_t(side) * side, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int dx = x - side / 2, dy = y - side / 2;
                // Compares squared distances to avoid a root. The radius is 512 / 3 = 170: at y =
                // 256, x = 425 is inside (169 squared) and becomes 0xFFD48040, while x = 426 is
                // exactly on the radius and stays 0.
                if (dx * dx + dy * dy < (side / 3) * (side / 3))
                    p[std::size_t(y) * side + x] = 0xFF000000u | (std::uint32_t(x / 2) << 16) | (std::uint32_t(y / 2) << 8) | 0x40u;
            }
        return p;
    }();
    return pixels;
}

void raw_copy(benchmark::State& state)
{
    const auto& bits = sprite();
    const std::size_t bytes = bits.size() * 4;
    std::vector<char> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), bits.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat memory as read at this point, so it cannot drop the repeated
        // copies into the same buffer.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}

void lz4_pack(benchmark::State& state)
{
    const auto& bits = sprite();
    const int bytes = int(bits.size() * 4);
    // LZ4_compressBound() is the worst-case packed size, so compression cannot run out of room.
    // For 1,048,576 bytes it is 1,052,704, slightly more than the input.
    std::vector<char> packed(std::size_t(LZ4_compressBound(bytes)));
    int size = 0;
    for (auto _ : state) {
        size = LZ4_compress_default(reinterpret_cast<const char*>(bits.data()), packed.data(), bytes, int(packed.size()));
        benchmark::DoNotOptimize(packed.data());
    }
    // Throughput is counted in unpacked bytes, here and in lz4_unpack, so both compare directly
    // with raw_copy.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    // Packed size over raw size: 0.25 would mean a quarter of the memory, and lower is better. The
    // size comes from the last iteration.
    state.counters["ratio"] = double(size) / bytes;
}

void lz4_unpack(benchmark::State& state)
{
    const auto& bits = sprite();
    const int bytes = int(bits.size() * 4);
    std::vector<char> packed(std::size_t(LZ4_compressBound(bytes)));
    // Packing happens once, outside the loop. The exact packed size has to be kept, because
    // LZ4_decompress_safe() needs it as well as the capacity of the output.
    const int size =
        LZ4_compress_default(reinterpret_cast<const char*>(bits.data()), packed.data(), bytes, int(packed.size()));
    std::vector<char> out(static_cast<std::size_t>(bytes));
    for (auto _ : state) {
        LZ4_decompress_safe(packed.data(), out.data(), size, bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
}

BENCHMARK(raw_copy);
BENCHMARK(lz4_pack);
BENCHMARK(lz4_unpack);

// ---- preload of a group of 200 images ---------------------------------------------------

constexpr int image_count = 200;

const fs::path& image_folder()
{
    // Filled once per process with 200 copies of the same PNG under different names, so that each
    // resource is a separate file with equal decoding work.
    static const fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / "korvo-bench-image-preload";
        fs::create_directories(dir);
        const std::string& png = encoded(fw::ImageFormat::png);
        for (int i = 0; i < image_count; ++i)
            std::ofstream(dir / ("i" + std::to_string(i) + ".png"), std::ios::binary)
                .write(png.data(), std::streamsize(png.size()));
        return dir;
    }();
    return folder;
}

void preload_images(benchmark::State& state)
{
    const int threads = int(state.range(0));
    const fs::path& folder = image_folder();
    for (auto _ : state) {
        korvo::resources::GroupResourceManager grm;
        grm.set_thread_count(threads);
        fw::register_resource_loaders(grm);
        grm.start("", "", 0);
        auto group = grm.find_group("screen");
        // The path leaves off the .png that image_folder() puts on the files, so completing the
        // name is up to the image loader.
        for (int i = 0; i < image_count; ++i)
            group->add_resource(fw::image_type(), (folder / ("i" + std::to_string(i))).string(), "");
        grm.wait_group("screen");
        grm.preload_groups();
        while (!grm.is_idle())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        benchmark::DoNotOptimize(grm.total_memory());
        // Stopped inside the timed loop, after the group has gone idle and the total has been
        // read, so shutdown of the threads is part of each iteration.
        grm.stop();
    }
    state.SetItemsProcessed(state.iterations() * image_count);
}
// Run with one and with four loader threads; wall time is reported because the decoding happens
// away from the benchmark's thread.
BENCHMARK(preload_images)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
