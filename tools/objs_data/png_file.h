#pragma once
// PNG files in and out of the framework's 32-bit ARGB memory images: read through the
// framework's image loader, written with libpng.
#include <memory>
#include <string>

#include "imaging/images/memory_image.h"

namespace korvo::game::lib::objs_from_images {

// The image of the file, or null (with the reason logged) when it cannot be read.
fw::MemoryImagePtr load_png_file(const std::string& path);
// Writes the image with its alpha; the folders are made. Written to a temporary file
// beside the target and renamed into place; false when that fails.
bool save_png_file(const std::string& path, const fw::MemoryImage& image);

} // namespace korvo::game::lib::objs_from_images
