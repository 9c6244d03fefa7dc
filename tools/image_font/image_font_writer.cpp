// The image-font writer: glyphs rasterised by the shared face rasteriser.
#include "image_font_writer.h"

#include "k/g/d3d/face.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace korvo::tools::image_font {

namespace {

// Encodes one 16-bit unit by itself, in one to three bytes; surrogate pairs are not joined, so
// callers must pass whole characters. U+0416 gives D0 96 and U+20AC gives E2 82 AC.
std::string utf8(char16_t c)
{
    std::string out;
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | c >> 6));
        out.push_back(char(0x80 | (c & 63)));
    } else {
        out.push_back(char(0xE0 | c >> 12));
        out.push_back(char(0x80 | (c >> 6 & 63)));
        out.push_back(char(0x80 | (c & 63)));
    }
    return out;
}

// The printable ASCII range holds both the quote and the backslash, so without the escapes those
// two entries would break the descriptor's lists.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

} // namespace

std::u16string game_extra_characters()
{
    std::u16string extra;
    // Starts at A0 because 80 to 9F are control codes with nothing to draw.
    for (char16_t c = 0x00A0; c <= 0x00FF; ++c)
        extra.push_back(c);
    for (char16_t c = 0x0400; c <= 0x045F; ++c)
        extra.push_back(c);
    extra += u"\u0490\u0491"; // Ukrainian G with upturn
    // The code page's typographic marks: dashes, quotes, daggers, bullet, ellipsis, per
    // mille, angle quotes, euro, numero and trade mark.
    extra += u"\u2013\u2014\u2018\u2019\u201A\u201C\u201D\u201E\u2020\u2021\u2022\u2026\u2030\u2039\u203A"
             u"\u20AC\u2116\u2122";
    return extra;
}

MadeFont make_image_font(const std::string& face_name, int point_size, char16_t first, char16_t last,
                         const std::string& sheet_file, std::u16string_view extra)
{
    MadeFont made;
    made.sheet = std::make_shared<fw::MemoryImage>();
    korvo::g::d3d::Face face(face_name, false, false);
    // Leaves the sheet without pixels and the descriptor empty; write_image_font refuses such a
    // font by its pixel count.
    if (!face.valid() || first > last)
        return made;
    // The size is in 64ths of a pixel. Multiplying before dividing keeps the fraction: 12 pt gives
    // 1024 (16 pixels), 10 pt gives 853 (about 13.3).
    face.set_pixel_size(long(point_size) * 64 * 96 / 72);
    struct Placed {
        char16_t c;
        int x, y, width, rows, left, top, advance;
    };
    std::u16string characters;
    // The counter is wider than the characters so that the loop ends even when last is FFFF; a
    // 16-bit one would wrap to 0.
    for (char32_t c = first; c <= last; ++c)
        characters.push_back(char16_t(c));
    characters.append(extra);
    int tallest = 1;
    for (const char16_t c : characters)
        tallest = std::max(tallest, face.glyph(c).rows);
    // Rows of glyphs one pixel apart, each row as tall as the tallest glyph.
    std::vector<Placed> placed;
    int x = 0, y = 0, widest = 1;
    for (const char16_t c : characters) {
        const korvo::g::d3d::GlyphBitmap& g = face.glyph(c);
        // With x at 2040 a glyph 10 wide would reach 2050, so it opens a new row. The test for x >
        // 0 keeps a glyph wider than the limit from leaving an empty row before it.
        if (x > 0 && x + g.width > max_sheet_width) {
            x = 0;
            y += tallest + 1;
        }
        placed.push_back({c, x, y, g.width, g.rows, g.left, g.top, korvo::g::d3d::Face::round_26_6(g.advance)});
        x += g.width + 1;
        widest = std::max(widest, x);
    }
    made.sheet->Create(widest, y + tallest);
    made.sheet->Clear();
    for (const Placed& p : placed) {
        const korvo::g::d3d::GlyphBitmap& g = face.glyph(p.c);
        // Coverage rows are packed with no padding, so the glyph's width is also the stride. A
        // coverage of 200 becomes C8FFFFFF: white, with the coverage in the top byte.
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                made.sheet->SetPixel(p.x + col, p.y + row,
                                     uint32_t(g.coverage[size_t(row) * g.width + col]) << 24 | 0x00FFFFFFu);
    }
    made.sheet->BitsChanged();

    std::ostringstream chars, widths, rects, offsets, pairs, kerns;
    // One pass fills all four lists, so the nth width, rectangle and offset belong to the nth
    // character. The descriptor matches them by position alone.
    for (const Placed& p : placed) {
        chars << ' ' << quoted(utf8(p.c));
        widths << ' ' << p.advance;
        rects << " [" << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.rows << ']';
        offsets << " [" << p.left << ' ' << -p.top << ']';
    }
    // Tries each ordered pair, since the kerning of "AV" need not equal that of "VA"; the work
    // grows with the square of the character count. Pairs that round to zero pixels are left out,
    // and the rest are held to -128..127, so 200 is stored as 127.
    for (const Placed& a : placed)
        for (const Placed& b : placed) {
            const int k = korvo::g::d3d::Face::round_26_6(face.kerning(a.c, b.c));
            if (k != 0) {
                pairs << ' ' << quoted(utf8(a.c) + utf8(b.c));
                kerns << ' ' << std::clamp(k, -128, 127);
            }
        }
    std::ostringstream d;
    d << "# " << face.family() << ' ' << point_size << " pt, made by the image_font tool\n"
      << "SetDefaultPointSize " << point_size << '\n'
      << "CreateLayer Main\n"
      << "LayerSetImage Main " << quoted(sheet_file) << '\n'
      << "LayerSetPointSize Main " << point_size << '\n'
      << "LayerSetAscent Main " << face.ascent() << '\n'
      << "LayerSetLineSpacingOffset Main " << face.line_gap() << '\n'
      << "LayerSetCharWidths Main [" << widths.str().insert(0, "") << "]\n";
    // Characters and values go in the same order.
    std::string text = d.str();
    const std::string list = "[" + chars.str() + " ]";
    // Replaces everything from the widths line to the end of the text, so that line must stay the
    // last one written to d; further lines are appended after this call.
    text.replace(text.rfind("LayerSetCharWidths Main ["), std::string::npos,
                 "LayerSetCharWidths Main " + list + " [" + widths.str() + " ]\n");
    text += "LayerSetImageMap Main " + list + " [" + rects.str() + " ]\n";
    text += "LayerSetCharOffsets Main " + list + " [" + offsets.str() + " ]\n";
    if (!pairs.str().empty())
        text += "LayerSetKerningPairs Main [" + pairs.str() + " ] [" + kerns.str() + " ]\n";
    text += "LayerSetDefaultHeight Main " + std::to_string(face.ascent() + face.descent()) + "\n";
    made.descriptor = text;
    return made;
}

bool write_image_font(const MadeFont& font, const std::string& descriptor_path, const std::string& sheet_path)
{
    if (!font.sheet || font.sheet->PixelCount() == 0)
        return false;
    png_image png;
    // libpng's simplified writer needs the struct zeroed before the version and the sizes are set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(font.sheet->GetWidth());
    png.height = png_uint_32(font.sheet->GetHeight());
    // On a little-endian machine a pixel with alpha in its top byte lies in memory as B, G, R, A.
    png.format = PNG_FORMAT_BGRA;
    const std::string sheet_tmp = sheet_path + ".tmp", desc_tmp = descriptor_path + ".tmp";
    if (!png_image_write_to_file(&png, sheet_tmp.c_str(), 0, font.sheet->GetBits(), 0, nullptr))
        return false;
    {
        std::ofstream out(desc_tmp, std::ios::binary);
        out << font.descriptor;
        // Flushing here makes a full disk show before the rename, and the block closes the file
        // first.
        if (!out.flush())
            return false;
    }
    // Both temporary files are complete before either final name changes. If the sheet's rename
    // fails, the descriptor is not touched.
    return std::rename(sheet_tmp.c_str(), sheet_path.c_str()) == 0 &&
           std::rename(desc_tmp.c_str(), descriptor_path.c_str()) == 0;
}

} // namespace korvo::tools::image_font
