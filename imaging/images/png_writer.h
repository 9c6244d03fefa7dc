#pragma once
// Writes a memory image as a PNG file (through a temporary name and a rename).
#include <string>

namespace fw {

class MemoryImage;

// False with a reason in error; the target is untouched then.
bool write_png_file(const std::string& path, MemoryImage& image, std::string& error);

} // namespace fw
