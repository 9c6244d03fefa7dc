#pragma once
// PNG files in and out of the framework's 32-bit ARGB memory images, through the
// framework's image loader and PNG writer, for the data build and its checks.
#include <memory>
#include <string>

#include "imaging/images/memory_image.h"

namespace korvo::game::logic::objs_from_images {

// The image of the file, or null (with the reason logged) when it cannot be read.
fw::MemoryImagePtr load_png_file(const std::string& path);
// Writes the image with its alpha; the folders are made. Written atomically; false, with
// the reason logged, when that fails.
bool save_png_file(const std::string& path, const fw::MemoryImage& image);

} // namespace korvo::game::logic::objs_from_images
