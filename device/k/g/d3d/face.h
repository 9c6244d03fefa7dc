#pragma once
// A font face chosen by name through fontconfig and rasterised by FreeType: the
// one rasteriser behind the device font and the framework's system fonts.
//
//   korvo::g::d3d::Face face("Arial", true, false);    // any installed face matches
//   face.set_pixel_size(15 * 64);                      // em height, 26.6 pixels
//   const auto& g = face.glyph(U'A');                  // coverage 0..255
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvo::g::d3d {

struct GlyphBitmap {
    int advance = 0; // 26.6 pixels
    int left = 0;    // from the pen to the bitmap's left edge
    int top = 0;     // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage; // width × rows
};

class Face {
public:
    // Names the data uses ("Arial", "Courier New") map to installed faces; an
    // unknown name falls back to the default sans-serif face.
    Face(const std::string& name, bool bold, bool italic);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool valid() const;
    const std::string& family() const { return m_family; }
    const std::string& file() const { return m_file; }

    // The em height in 26.6 pixels; drops the glyphs made at another size.
    void set_pixel_size(long em_26_6);
    // Metrics at the current size, in whole pixels.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    int line_gap() const { return m_line_gap; }

    // Thread-safe; glyphs are made once per size and kept.
    const GlyphBitmap& glyph(char32_t c) const;
    int advance(char32_t c) const;                  // 26.6
    int kerning(char32_t previous, char32_t c) const; // 26.6
    // advance(c) plus kerning(previous, c) (none when previous is 0): what text
    // measuring asks for every character, without taking the lock for most text.
    int kerned_advance(char32_t previous, char32_t c) const; // 26.6

    static int round_26_6(long v) { return static_cast<int>((v + 32) >> 6); }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_family;
    std::string m_file;
    int m_ascent = 0;
    int m_descent = 0;
    int m_line_gap = 0;
};

} // namespace korvo::g::d3d
