#pragma once
// Makes an image font from a face: one glyph sheet (white, coverage as alpha) and
// its descriptor, one layer named "Main".
#include "imaging/images/memory_image.h"

#include <memory>
#include <string>
#include <string_view>

namespace korvo::tools::image_font {

struct MadeFont {
    std::string descriptor;               // the descriptor text, naming the sheet by file name
    std::shared_ptr<fw::MemoryImage> sheet;
};

// Characters first..last of the face at the point size (96 dots per inch), then the
// extra ones in their order. An empty sheet when the face cannot be loaded.
MadeFont make_image_font(const std::string& face, int point_size, char16_t first, char16_t last,
                         const std::string& sheet_file, std::u16string_view extra = {});
// Writes the descriptor and the sheet (PNG) into folder; false when either fails.
bool write_image_font(const MadeFont& font, const std::string& descriptor_path, const std::string& sheet_path);

} // namespace korvo::tools::image_font
