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

// The characters the game's fonts hold beyond printable ASCII: the no-break space (which keeps
// a text's trailing space where texts are trimmed), the rest of Latin-1, the Cyrillic letters
// and the punctuation of the texts' Cyrillic code page, so that players' names and
// translated texts in those alphabets draw whole.
std::u16string game_extra_characters();

// The widest a glyph sheet grows before its glyphs go on in a further row: textures far
// wider than high are refused by some devices.
constexpr int max_sheet_width = 2048;

// Characters first..last of the face at the point size (96 dots per inch), then the
// extra ones in their order, in rows no wider than max_sheet_width. An empty sheet when
// the face cannot be loaded.
MadeFont make_image_font(const std::string& face, int point_size, char16_t first, char16_t last,
                         const std::string& sheet_file, std::u16string_view extra = {});
// Writes the descriptor and the sheet (PNG) into folder; false when either fails.
bool write_image_font(const MadeFont& font, const std::string& descriptor_path, const std::string& sheet_path);

} // namespace korvo::tools::image_font
