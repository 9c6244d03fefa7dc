#pragma once
// A system font: a face chosen by name through fontconfig and rendered by FreeType.
//
//   auto font = std::make_shared<fw::SysFont>(app, "Courier New", 8);
//   int w = font->string_width(L"Level 3");
//   font->draw_string(surface, 10, 20 + font->ascent(), L"Level 3", 0xFFFFFFFF);
//
// Face names the data uses ("Arial", "Courier New", "Tahoma") map to installed faces
// through fontconfig's matching, so a font is always made when any face is installed;
// is_valid() is false only when none could be loaded. Sizes are point sizes at 96
// dots per inch, as the desktop the data was laid out on. Bold and italic ask
// fontconfig for that style and are synthesised when the matched face has none;
// underline draws a line under drawn text. Metrics are whole pixels.
#include "framework/font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

class App; // the application object; fonts keep no reference to it
class MemoryImage;

// Character sets a font can be asked for. The face chosen covers Unicode; the set is
// kept for the callers' sake.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;

// A 32-bit ARGB surface (alpha in the top byte) to draw into; the drawing is
// clipped to the clip rectangle, which by default is the whole surface.
struct FontSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // pixels per row
    int clip_x = 0, clip_y = 0, clip_width = -1, clip_height = -1;
};

class SysFont : public Font {
public:
    SysFont(App* app, const std::string& face_name, int point_size, int charset = ANSI_CHARSET,
            bool bold = false, bool italic = false, bool underline = false);
    SysFont(const std::string& face_name, int point_size, int charset = ANSI_CHARSET, bool bold = false,
            bool italic = false, bool underline = false);
    ~SysFont() override;
    SysFont(const SysFont&) = delete;
    SysFont& operator=(const SysFont&) = delete;

    bool is_valid() const;
    const std::string& face_name() const { return m_face_name; }
    // The family and file of the installed face the name was matched to.
    const std::string& matched_family() const { return m_family; }
    const std::string& file_path() const { return m_file; }
    int point_size() const { return m_point_size; }
    int charset() const { return m_charset; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }

    int ascent() const override { return m_ascent; }
    int ascent_padding() const override { return 0; }
    int descent() const override { return m_descent; }
    int height() const override { return m_ascent + m_descent; }
    int line_spacing_offset() const override { return m_line_gap; }
    int line_spacing() const override { return height() + m_line_gap; }
    int string_width(std::wstring_view text) const override;
    int char_width(wchar_t c) const override;
    // The advance of c when it follows previous, kerning included.
    int char_width_kern(wchar_t c, wchar_t previous) const override;
    // Unrounded advances: a string's width is rounded once, not per character.
    int64_t advance_units(wchar_t c, wchar_t previous) const override;
    int units_to_width(int64_t units) const override;
    // On a drawing context: straight into a memory image, otherwise through a
    // small image of the text drawn onto the destination.
    void DrawString(Graphics* g, int x, int y, std::wstring_view text, const Color& color,
                    const Rect& clip) override;
    int32_t memory_size() const override;

    // Draws text with its baseline at y, blending color (ARGB) by the glyph coverage.
    void draw_string(const FontSurface& surface, int x, int y, std::wstring_view text, std::uint32_t color) const;
    // The same into a memory image, which is then told that its pixels changed.
    void draw_string(MemoryImage& image, int x, int y, std::wstring_view text, std::uint32_t color) const;

private:
    struct Impl;
    void open();

    std::string m_face_name;
    std::string m_family;
    std::string m_file;
    int m_point_size;
    int m_charset;
    bool m_bold;
    bool m_italic;
    bool m_underline;
    int m_ascent = 0;
    int m_descent = 0;
    int m_line_gap = 0;
    std::unique_ptr<Impl> m_impl;
};

} // namespace fw
