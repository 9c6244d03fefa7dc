#pragma once
// Writes a memory image as a PNG file through the atomic file writing: a temporary file
// beside the target, forced to disk and renamed over it, so a failed or killed write
// leaves the old file whole.
#include <string>

namespace fw {

class MemoryImage;

// False with a reason in error; the target is untouched then. The target's folders are
// created.
bool write_png_file(const std::string& path, const MemoryImage& image, std::string& error);

} // namespace fw
