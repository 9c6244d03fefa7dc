#pragma once
// PNG reading (through the framework's image loader) and writing (libpng) for the demo.
// Pixels are 0xAARRGGBB.
#include <cstdint>
#include <string>
#include <vector>

namespace platform_demo {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Reads a PNG file or a PNG in memory; false with a reason in `error`.
bool read_png_file(const std::string& path, Picture& out, std::string& error);
bool read_png_memory(const std::vector<uint8_t>& bytes, Picture& out, std::string& error);
// Encodes to memory; writes a file through a temporary name and a rename.
std::vector<uint8_t> encode_png(const Picture& picture);
bool write_png_file(const std::string& path, const Picture& picture, std::string& error);

} // namespace platform_demo
