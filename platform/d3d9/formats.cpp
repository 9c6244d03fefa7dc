/*
 * Converts texels between their Direct3D 9 storage formats and 32-bit ARGB values, singly or by
 * the row, and classifies the formats. The single-texel functions define the layouts, and the row
 * functions use them or take a shortcut with the same result: a plain copy for A8R8G8B8, a look-up
 * table when reading 16-bit formats. Those tables are the only shared state; each is built on
 * first use and not changed afterwards. No function checks buffer sizes, so callers must provide
 * count texels of storage_bytes each. The plain copies assume a little-endian host.
 */
#include "platform/d3d9/formats.h"

#include <cstring>
#include <memory>

namespace platform::d3d9 {
namespace {

// Full intensity has to become 0xFF, which a shift alone would miss: five bits 0x1F shift to 0xF8,
// and the repeat fills in the low 0x07. Likewise 0x10 becomes 0x84, and four bits 0xA become 0xAA.
uint32_t expand(uint32_t value, int bits)
{
    // Repeat the top bits down to fill eight.
    uint32_t v = value << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits)
        v |= v >> filled;
    return v & 0xFF;
}

// Reads byte by byte, low byte first, so neither the host's byte order nor an odd address matters.
uint16_t load16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint32_t pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

} // namespace

// Bytes per texel, with 0 for formats that have no storage here. A loop stepping by this value
// would not advance for those, so 0 must be treated as unsupported.
UINT storage_bytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D32:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: case D3DFMT_D16:
        return 2;
    case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_P8:
        return 1;
    default:
        return 0;
    }
}

// Both tests are needed: depth formats such as D16 have a storage size too.
bool is_colour_format(D3DFORMAT format) { return storage_bytes(format) != 0 && !is_depth_format(format); }

bool is_depth_format(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_D16: case D3DFMT_D24S8: case D3DFMT_D24X8: case D3DFMT_D32: case D3DFMT_D15S1:
    case D3DFMT_D24X4S4: case D3DFMT_D16_LOCKABLE:
        return true;
    default:
        return false;
    }
}

// True where texel to ARGB and back yields the same bytes. The X formats are left out because
// their unused bits come back as ones, and P8 because a colour cannot be turned back into a
// palette index.
bool texels_round_trip(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_A8: case D3DFMT_L8:
        return true;
    default:
        return false;
    }
}

uint32_t texel_to_argb(D3DFORMAT format, const uint8_t* t, const PALETTEENTRY* palette)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return pack(t[3], t[2], t[1], t[0]);
    case D3DFMT_X8R8G8B8:
        return pack(0xFF, t[2], t[1], t[0]);
    case D3DFMT_R8G8B8:
        return pack(0xFF, t[2], t[1], t[0]);
    case D3DFMT_R5G6B5: {
        const uint16_t v = load16(t);
        return pack(0xFF, expand(v >> 11 & 0x1F, 5), expand(v >> 5 & 0x3F, 6), expand(v & 0x1F, 5));
    }
    case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: {
        const uint16_t v = load16(t);
        const uint32_t a = format == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF : 0;
        return pack(a, expand(v >> 10 & 0x1F, 5), expand(v >> 5 & 0x1F, 5), expand(v & 0x1F, 5));
    }
    case D3DFMT_A4R4G4B4: case D3DFMT_X4R4G4B4: {
        const uint16_t v = load16(t);
        const uint32_t a = format == D3DFMT_X4R4G4B4 ? 0xFF : expand(v >> 12, 4);
        return pack(a, expand(v >> 8 & 0xF, 4), expand(v >> 4 & 0xF, 4), expand(v & 0xF, 4));
    }
    case D3DFMT_A8:
        // An alpha-only texel has black as its colour.
        return pack(t[0], 0, 0, 0);
    case D3DFMT_L8:
        return pack(0xFF, t[0], t[0], t[0]);
    case D3DFMT_P8: {
        if (!palette)
            return 0xFF000000u;
        const PALETTEENTRY& e = palette[t[0]];
        // Direct3D 9 keeps a palette entry's alpha in peFlags. The index is a full byte, so the
        // palette needs 256 entries.
        return pack(e.peFlags, e.peRed, e.peGreen, e.peBlue);
    }
    default:
        return 0;
    }
}

// Narrow channels keep their high bits without rounding. Formats not listed, P8 among them, leave
// the destination untouched.
void argb_to_texel(D3DFORMAT format, uint32_t c, uint8_t* t)
{
    const uint32_t a = c >> 24, r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(t, &c, 4);
        break;
    case D3DFMT_X8R8G8B8: {
        const uint32_t v = c | 0xFF000000u;
        std::memcpy(t, &v, 4);
        break;
    }
    case D3DFMT_R8G8B8:
        t[0] = uint8_t(b), t[1] = uint8_t(g), t[2] = uint8_t(r);
        break;
    case D3DFMT_R5G6B5:
        // 0xFFFF8040 gives 31 << 11, 32 << 5 and 8, together 0xFC08.
        store16(t, uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3));
        break;
    case D3DFMT_X1R5G5B5:
        store16(t, uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3));
        break;
    case D3DFMT_A1R5G5B5:
        // The single alpha bit is set from half upwards: 0x80 sets it, 0x7F does not.
        store16(t, uint16_t((a >= 0x80 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3));
        break;
    case D3DFMT_A4R4G4B4:
        store16(t, uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4));
        break;
    case D3DFMT_X4R4G4B4:
        store16(t, uint16_t(0xF000 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4));
        break;
    case D3DFMT_A8:
        t[0] = uint8_t(a);
        break;
    // The weights add up to 1000, so a grey comes back as its own value. Pure red gives (76245 +
    // 500) / 1000 = 76.
    case D3DFMT_L8:
        // Rec. 601 luma, rounded.
        t[0] = uint8_t((r * 299 + g * 587 + b * 114 + 500) / 1000);
        break;
    default:
        break;
    }
}

namespace {

std::unique_ptr<uint32_t[]> make_texel16_table(D3DFORMAT format)
{
    auto table = std::make_unique<uint32_t[]>(0x10000);
    for (uint32_t v = 0; v < 0x10000; ++v) {
        // Low byte first, matching load16, so the index equals the value read from a row. Each
        // table takes 256 KiB.
        const uint8_t texel[2] = {uint8_t(v), uint8_t(v >> 8)};
        table[v] = texel_to_argb(format, texel, nullptr);
    }
    return table;
}

// Every texel of a 16-bit texture goes through here on each upload: one look-up in a
// table made on the format's first use instead of a call and a switch per texel.
const uint32_t* texel16_table(D3DFORMAT format)
{
    switch (format) {
    // Each case has its own static, so only formats in use cost memory, and C++ runs the
    // initialisation once even if several threads arrive together.
    case D3DFMT_R5G6B5: { static const auto table = make_texel16_table(D3DFMT_R5G6B5); return table.get(); }
    case D3DFMT_X1R5G5B5: { static const auto table = make_texel16_table(D3DFMT_X1R5G5B5); return table.get(); }
    case D3DFMT_A1R5G5B5: { static const auto table = make_texel16_table(D3DFMT_A1R5G5B5); return table.get(); }
    case D3DFMT_A4R4G4B4: { static const auto table = make_texel16_table(D3DFMT_A4R4G4B4); return table.get(); }
    case D3DFMT_X4R4G4B4: { static const auto table = make_texel16_table(D3DFMT_X4R4G4B4); return table.get(); }
    // Null sends row_to_argb to its per-texel loop.
    default: return nullptr;
    }
}

} // namespace

void row_to_argb(D3DFORMAT format, const uint8_t* src, size_t count, const PALETTEENTRY* palette, uint32_t* dst)
{
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(dst, src, count * 4);
        return;
    }
    if (const uint32_t* table = texel16_table(format)) {
        for (size_t i = 0; i < count; ++i)
            dst[i] = table[load16(src + 2 * i)];
        return;
    }
    const UINT step = storage_bytes(format);
    for (size_t i = 0; i < count; ++i)
        dst[i] = texel_to_argb(format, src + i * step, palette);
}

// There is no table in this direction, since the index would be a full 32-bit colour.
void row_from_argb(D3DFORMAT format, const uint32_t* src, size_t count, uint8_t* dst)
{
    if (format == D3DFMT_A8R8G8B8) {
        std::memcpy(dst, src, count * 4);
        return;
    }
    const UINT step = storage_bytes(format);
    for (size_t i = 0; i < count; ++i)
        argb_to_texel(format, src[i], dst + i * step);
}

} // namespace platform::d3d9
