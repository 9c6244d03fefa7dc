/*
 * Stores palette entries as raw bytes in their own format and converts them on demand.
 * convert_entry handles one entry; nearest searches through it, and entries_as uses it to fill a
 * cached table. PelFmt treats a value as a palette index when it has a palette, and as a plain
 * pixel otherwise.
 */
#include "k/g/pel_fmt.h"

#include "k/g/pixel.h"

namespace korvo::g {

Palette::Palette(int entry_code, int count, const void* entries)
    : m_entry_code(entry_code), m_count(count < 0 ? 0 : count)
{
    std::size_t bytes = std::size_t(m_count) * std::size_t(bytes_per_pixel(entry_code));
    const auto* p = static_cast<const std::uint8_t*>(entries);
    // The index checks rely on m_count matching the stored entries, so it falls to 0 when nothing
    // is copied.
    if (bytes != 0 && p != nullptr)
        m_entries.assign(p, p + bytes);
    else
        m_count = 0;
}

void Palette::assign(const Palette& other)
{
    if (&other == this)
        return;
    m_count = other.m_count;
    m_entry_code = other.m_entry_code;
    m_entries = other.m_entries;
    // This table was made from the old entries; entries_as would otherwise return it again for the
    // same code.
    m_converted.clear();
    m_converted_code = 0;
}

std::uint32_t Palette::convert_entry(int index, int code) const
{
    if (index < 0 || index >= m_count || !is_colour_code(m_entry_code))
        return 0;
    const std::uint8_t* p = m_entries.data() + std::size_t(index) * std::size_t(bytes_per_pixel(m_entry_code));
    std::uint32_t out = 0;
    with_colour_format(m_entry_code, [&]<class S>() { out = convert_pixel<S>(p, code); });
    return out;
}

const std::uint8_t* Palette::entries_as(int code)
{
    // One format is cached at a time, so a call with another code, or assign, ends the use of the
    // returned pointer.
    if (code != m_converted_code || m_converted.empty()) {
        m_converted_code = code;
        int size = bytes_per_pixel(code);
        m_converted.assign(std::size_t(m_count) * std::size_t(size) + 4, 0); // slack for whole-word reads
        for (int i = 0; i < m_count; ++i) {
            std::uint32_t v = convert_entry(i, code);
            // Low byte first: at size 2, entry 3 with value 0xF81F puts 0x1F in byte 6 and 0xF8 in
            // byte 7.
            for (int b = 0; b < size; ++b)
                m_converted[std::size_t(i) * std::size_t(size) + std::size_t(b)] = std::uint8_t(v >> (8 * b));
        }
    }
    return m_converted.data();
}

void Palette::entry_rgba(std::uint8_t* out, int index) const
{
    if (index < 0 || index >= m_count || (m_entry_code != code_rgbx8888 && m_entry_code != code_rgba8888)) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    std::uint32_t v = load<Rgba8888>(m_entries.data() + std::size_t(index) * 4);
    out[0] = std::uint8_t(v >> 16);
    out[1] = std::uint8_t(v >> 8);
    out[2] = std::uint8_t(v);
    if (m_entry_code == code_rgba8888)
        out[3] = std::uint8_t(v >> 24);
}

int Palette::nearest(std::uint32_t colour) const
{
    if (m_count == 0)
        return 0;
    const int cb = int(colour & 0xFF), cg = int((colour >> 8) & 0xFF), cr = int((colour >> 16) & 0xFF);
    int best = 0;
    // A squared distance: only entries closer than this compete (100 off on one channel is already
    // out), and index 0 is the answer if none does.
    int best_distance = 10000;
    for (int i = 0; i < m_count; ++i) {
        // Every entry as 8-bit channels; alpha and spare bits play no part.
        std::uint32_t rgb = convert_entry(i, code_rgbx8888);
        int db = int(rgb & 0xFF) - cb, dr = int((rgb >> 16) & 0xFF) - cr, dg = int((rgb >> 8) & 0xFF) - cg;
        int distance = db * db + dr * dr + dg * dg;
        if (distance == 0)
            return i;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

PelFmt& PelFmt::operator=(const PelFmt& other)
{
    if (&other == this)
        return *this;
    m_code = other.m_code;
    if (m_owns)
        delete m_palette;
    // Reset before the allocation, so that if new throws, the destructor does not delete the old
    // palette again.
    m_palette = nullptr;
    m_owns = false;
    if (other.m_palette) {
        auto* copy = new Palette;
        copy->assign(*other.m_palette);
        m_palette = copy;
        m_owns = true;
    }
    return *this;
}

PelFmt::~PelFmt()
{
    if (m_owns)
        delete m_palette;
}

std::uint32_t PelFmt::convert(std::uint32_t value, int code) const
{
    // An index too large for an int turns negative, which convert_entry answers with 0.
    if (m_palette)
        return m_palette->convert_entry(int(value), code);
    return convert_value(value, m_code, code);
}

std::uint32_t PelFmt::from_rgba(std::uint32_t colour) const
{
    if (m_palette)
        return std::uint32_t(m_palette->nearest(colour));
    return convert_value(colour, code_rgba8888, m_code);
}

} // namespace korvo::g
