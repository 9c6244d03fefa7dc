#pragma once
// Texel formats the stand-in stores, and their conversion to and from 32-bit
// ARGB words. Channel widths grow by repeating their top bits, so 0x1F becomes
// 0xFF and 0x10 becomes 0x84, and shrink by keeping the top bits.
#include "platform/d3d9/d3d9.h"

#include <cstddef>

namespace platform::d3d9 {

// Bytes per texel of a format this implementation can store; 0 for others.
UINT storage_bytes(D3DFORMAT format);
// Formats whose texels the implementation can read as colours.
bool is_colour_format(D3DFORMAT format);
bool is_depth_format(D3DFORMAT format);

// One texel in `format` at `texel` as 0xAARRGGBB. P8 looks its index up in
// `palette` (256 entries, alpha from peFlags); without a palette it is opaque
// black. Formats without alpha give alpha 0xFF; A8 gives black with its alpha;
// L8 gives grey.
uint32_t texel_to_argb(D3DFORMAT format, const uint8_t* texel, const PALETTEENTRY* palette);
// Writes 0xAARRGGBB as one texel of `format` (not for P8 or depth formats).
void argb_to_texel(D3DFORMAT format, uint32_t argb, uint8_t* texel);

// Formats whose every texel comes back the same from its ARGB word (no unused bits,
// no palette, no mixing of channels).
bool texels_round_trip(D3DFORMAT format);

// A row of `count` texels converted into ARGB words.
void row_to_argb(D3DFORMAT format, const uint8_t* src, size_t count, const PALETTEENTRY* palette, uint32_t* dst);
void row_from_argb(D3DFORMAT format, const uint32_t* src, size_t count, uint8_t* dst);

} // namespace platform::d3d9
