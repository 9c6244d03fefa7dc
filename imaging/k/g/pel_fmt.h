#pragma once
// The pixel-format descriptor of a software image: a format code and an optional palette.
#include <cstdint>
#include <vector>

namespace korvo::g {

// Entries of one colour format, with a copy of them converted to one other format that is
// built on first request and kept until another format is asked for.
class Palette {
public:
    Palette() = default;
    // count entries of entry_code, read from entries (count x bytes per pixel bytes).
    Palette(int entry_code, int count, const void* entries);

    int entry_code() const { return m_entry_code; }
    int count() const { return m_count; }
    const std::uint8_t* entries() const { return m_entries.data(); }
    int converted_code() const { return m_converted_code; }

    // Becomes a copy of other's entries; the converted copy is dropped.
    void assign(const Palette& other);
    // Entry index converted to code; 0 for an index outside the palette or a code that is
    // not a colour format.
    std::uint32_t convert_entry(int index, int code) const;
    // Every entry converted to code, count x bytes per pixel of code bytes.
    const std::uint8_t* entries_as(int code);
    // Entry index as bytes red, green, blue (Rgbx8888 entries: the fourth byte is not
    // written) or red, green, blue, alpha (Rgba8888 entries); four zero bytes otherwise.
    void entry_rgba(std::uint8_t* out, int index) const;
    // The index of the entry nearest to a colour (0xAARRGGBB, alpha ignored). The search
    // starts from a best distance of 10000, so a colour far from every entry gives 0.
    int nearest(std::uint32_t colour) const;

private:
    int m_entry_code = 0;
    int m_count = 0;
    std::vector<std::uint8_t> m_entries;
    std::vector<std::uint8_t> m_converted;
    int m_converted_code = 0;
};

class PelFmt {
public:
    PelFmt() = default;
    explicit PelFmt(int code) : m_code(code) {}
    // Borrows the palette: the descriptor never frees it.
    PelFmt(int code, Palette* palette) : m_code(code), m_palette(palette) {}
    PelFmt(const PelFmt& other) { *this = other; }
    // Copies the code; a palette of other is copied into one this descriptor owns.
    PelFmt& operator=(const PelFmt& other);
    virtual ~PelFmt();

    int code() const { return m_code; }
    Palette* palette() const { return m_palette; }
    bool has_palette() const { return m_palette != nullptr; }
    bool owns_palette() const { return m_owns; }

    // Without a palette: value taken as a pixel of this code, converted to code. With one:
    // value is an entry index and the result is that entry converted.
    std::uint32_t convert(std::uint32_t value, int code) const;
    // A 0xAARRGGBB colour as a pixel value of this descriptor (the nearest entry's index
    // when it has a palette).
    std::uint32_t from_rgba(std::uint32_t colour) const;

private:
    int m_code = 0;
    Palette* m_palette = nullptr;
    bool m_owns = false;
};

} // namespace korvo::g
