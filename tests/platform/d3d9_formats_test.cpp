// Texel conversions of the Direct3D stand-in and the tables of states.
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <set>
#include <vector>

namespace {

using namespace platform::d3d9;

// The bytes are in memory order, lowest byte first, so they run opposite to the format's name:
// A8R8G8B8 with 33 22 11 80 is the word 0x80112233.
struct TexelCase {
    D3DFORMAT format;
    std::vector<uint8_t> bytes; // one texel as stored, little-endian
    uint32_t argb;              // what it reads as
};
void PrintTo(const TexelCase& c, std::ostream* out)
{
    *out << "format " << c.format << " argb 0x" << std::hex << c.argb << std::dec;
}

class TexelReading : public ::testing::TestWithParam<TexelCase> {};

TEST_P(TexelReading, expands_channels_by_repeating_their_top_bits)
{
    const TexelCase& c = GetParam();
    // The length of the byte list is also the expected texel size, so a new case must list exactly
    // the bytes its format stores.
    EXPECT_EQ(c.bytes.size(), storage_bytes(c.format)) << "format " << c.format;
    EXPECT_EQ(c.argb, texel_to_argb(c.format, c.bytes.data(), nullptr)) << "format " << c.format;
}

// Worked through for R5G6B5: bytes 01 FC make the word 0xFC01, which is red 31, green 32, blue 1.
// Repeating the top bits gives red 0xFF, green 32 * 4 + (32 >> 4) = 0x82 and blue 1 * 8 + (1 >> 2)
// = 0x08. Formats without alpha read as opaque; A8, which has no colour, reads as black under its
// alpha.
INSTANTIATE_TEST_SUITE_P(
    Formats, TexelReading,
    ::testing::Values(TexelCase{D3DFMT_A8R8G8B8, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
                      TexelCase{D3DFMT_X8R8G8B8, {0x33, 0x22, 0x11, 0x00}, 0xFF112233},
                      TexelCase{D3DFMT_R8G8B8, {0x33, 0x22, 0x11}, 0xFF112233},
                      // R5G6B5: red 0x1F, green 0x20, blue 0x01
                      TexelCase{D3DFMT_R5G6B5, {0x01, 0xFC}, 0xFFFF8208},
                      TexelCase{D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
                      TexelCase{D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
                      TexelCase{D3DFMT_X1R5G5B5, {0x00, 0x02}, 0xFF008400},
                      TexelCase{D3DFMT_A4R4G4B4, {0x21, 0x8F}, 0x88FF2211},
                      TexelCase{D3DFMT_X4R4G4B4, {0x00, 0x0F}, 0xFFFF0000},
                      TexelCase{D3DFMT_A8, {0x7F}, 0x7F000000}, TexelCase{D3DFMT_L8, {0x40}, 0xFF404040}));

// A row reads every texel as the texel alone does: the 16-bit formats' rows go through
// a table of all their values, so every value is compared.
TEST(TexelReading, a_row_reads_each_texel_as_the_texel_alone_reads)
{
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4}) {
        // Texel number v holds the value v, low byte first, so the 65536 two-byte texels cover the
        // whole range of a 16-bit format.
        std::vector<uint8_t> row(2 * 0x10000);
        for (uint32_t v = 0; v < 0x10000; ++v) {
            row[2 * v] = uint8_t(v);
            row[2 * v + 1] = uint8_t(v >> 8);
        }
        std::vector<uint32_t> argb(0x10000);
        row_to_argb(format, row.data(), argb.size(), nullptr, argb.data());
        // Mismatches are counted and reported once per format; an expectation per texel could
        // print 65536 failures for one bad table.
        int wrong = 0;
        for (uint32_t v = 0; v < 0x10000; ++v)
            wrong += argb[v] != texel_to_argb(format, &row[2 * v], nullptr) ? 1 : 0;
        EXPECT_EQ(0, wrong) << "format " << format;
    }
    const uint8_t l8[] = {0x00, 0x40, 0xFF};
    uint32_t grey[3] = {};
    row_to_argb(D3DFMT_L8, l8, 3, nullptr, grey);
    EXPECT_EQ(0xFF404040u, grey[1]) << "other formats still go texel by texel";
}

// The first write may lose bits, so the colour read back is not compared with the one put in. What
// must hold is that the colour read back is stable. In R5G6B5, red 0x12 keeps its top five bits,
// 2, and reads as 0x10; writing 0x10 gives 2 again.
TEST(TexelWriting, keeps_the_top_bits_and_reads_back_what_the_format_holds)
{
    const uint32_t colours[] = {0xFF000000, 0xFFFFFFFF, 0x80FF8040, 0x7F123456, 0x00ABCDEF};
    for (D3DFORMAT f : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8}) {
        for (uint32_t c : colours) {
            // Four bytes fit the widest format in the list; narrower formats use the first one,
            // two or three.
            uint8_t texel[4] = {};
            argb_to_texel(f, c, texel);
            const uint32_t once = texel_to_argb(f, texel, nullptr);
            uint8_t again[4] = {};
            argb_to_texel(f, once, again);
            EXPECT_EQ(once, texel_to_argb(f, again, nullptr))
                << "format " << f << " colour " << std::hex << c << ": a second round trip changed the texel";
        }
    }
    // Each channel keeps its top four bits: alpha 8, red F, green 8, blue 4. That is the word
    // 0x8F84, stored with 0x84 first.
    uint8_t t[2];
    argb_to_texel(D3DFMT_A4R4G4B4, 0x80FF8040, t);
    EXPECT_EQ(0x8F, t[1]);
    EXPECT_EQ(0x84, t[0]);
    // Alpha 0x7F has its top bit clear, so the word is 0x7FFF; with the alpha bit set the high
    // byte would be 0xFF.
    argb_to_texel(D3DFMT_A1R5G5B5, 0x7FFFFFFF, t);
    EXPECT_EQ(0x7F, t[1]) << "alpha below one half clears the alpha bit";
}

// The formats said to come back unchanged from their ARGB words (a copy kept only as
// words is let go of on that word) do so for every texel value (grey comes back as
// its own luma); the others do not.
TEST(TexelRoundTrip, holds_for_the_formats_that_claim_it_and_fails_for_the_others)
{
    struct Case {
        D3DFORMAT format;
        bool round_trip;
    };
    // The X formats cannot come back whole: their spare bits read as opaque alpha, so X1R5G5B5
    // values 0x0000 and 0x8000 give the same word and at most one of them can be restored.
    const Case cases[] = {{D3DFMT_A8R8G8B8, true},  {D3DFMT_R8G8B8, true},    {D3DFMT_R5G6B5, true},
                          {D3DFMT_A1R5G5B5, true},  {D3DFMT_A4R4G4B4, true},  {D3DFMT_A8, true},
                          {D3DFMT_X8R8G8B8, false}, {D3DFMT_X1R5G5B5, false}, {D3DFMT_X4R4G4B4, false},
                          {D3DFMT_L8, true},        {D3DFMT_P8, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.round_trip, texels_round_trip(c.format)) << "format " << c.format;
        // A palette index cannot be told from its colour alone, as two entries may hold the same
        // colour, so for P8 just the claim is checked.
        if (c.format == D3DFMT_P8)
            continue;
        // Narrow formats count through 256, 65536 or 16777216 values. Four bytes need their own
        // case, since shifting a 32-bit one by 32 is undefined. There, bits 8 and 9 of v choose
        // the byte that sweeps 0 to 255 while the others get a mix of v and their position: v =
        // 0x105 puts 0x05 in byte 1 and 0x05 * 37 = 0xB9 in byte 0.
        const UINT bytes = storage_bytes(c.format);
        // Every value of the narrow formats; for four bytes, each byte's every value
        // beside the others' changing ones.
        const uint32_t values = bytes == 4 ? 0x40000 : 1u << (8 * bytes);
        std::vector<uint8_t> row(size_t(values) * bytes);
        for (uint32_t v = 0; v < values; ++v)
            for (UINT b = 0; b < bytes; ++b)
                row[size_t(v) * bytes + b] =
                    uint8_t(bytes == 4 ? (b == (v >> 8) % 4 ? v : v * 37 + b * 91) : v >> (8 * b));
        std::vector<uint32_t> words(values);
        row_to_argb(c.format, row.data(), values, nullptr, words.data());
        std::vector<uint8_t> back(row.size());
        row_from_argb(c.format, words.data(), values, back.data());
        // A texel counts once however many of its bytes differ. One changed texel is enough to
        // bear out a format that claims no round trip.
        uint32_t changed = 0;
        for (uint32_t v = 0; v < values; ++v)
            changed += std::memcmp(&row[size_t(v) * bytes], &back[size_t(v) * bytes], bytes) != 0;
        if (c.round_trip)
            EXPECT_EQ(0u, changed) << "format " << c.format;
        else
            EXPECT_LT(0u, changed) << "format " << c.format << " claims no round trip but keeps every texel";
    }
}

TEST(TexelReading, palette_indices_take_colour_and_alpha_from_the_palette)
{
    PALETTEENTRY palette[256] = {};
    // The entry's fields are red, green, blue and flags; the flags byte serves as alpha, hence
    // 0x40102030.
    palette[7] = PALETTEENTRY{0x10, 0x20, 0x30, 0x40};
    const uint8_t index = 7;
    EXPECT_EQ(0x40102030u, texel_to_argb(D3DFMT_P8, &index, palette));
    EXPECT_EQ(0xFF000000u, texel_to_argb(D3DFMT_P8, &index, nullptr)) << "no palette set: opaque black";
    // Index 0 points at a zeroed entry and reads as 0, transparent black, which differs from the
    // opaque black of a missing palette.
    std::vector<uint32_t> row(3);
    const uint8_t indices[3] = {7, 0, 7};
    row_to_argb(D3DFMT_P8, indices, 3, palette, row.data());
    EXPECT_EQ((std::vector<uint32_t>{0x40102030u, 0u, 0x40102030u}), row);
}

TEST(StateTables, list_every_state_once_in_ascending_order)
{
    // The lambda is generic because the lists hold different enum types. Starting from 0 also
    // requires the first state to be above 0.
    auto check = [](const auto& list, const char* what) {
        std::set<DWORD> seen;
        DWORD last = 0;
        for (auto s : list) {
            EXPECT_GT(DWORD(s), last) << what << " out of order at " << s;
            last = DWORD(s);
            seen.insert(s);
        }
        EXPECT_EQ(std::size(list), seen.size()) << what;
    };
    check(all_render_states, "render states");
    check(all_texture_stage_states, "stage states");
    check(all_sampler_states, "sampler states");
    // With the order already checked, fixing the entries at 0 and 102 pins the length between
    // them: a state dropped or added in the middle would move the last one off index 102.
    EXPECT_EQ(D3DRS_ZENABLE, all_render_states[0]);
    EXPECT_EQ(D3DRS_BLENDOPALPHA, all_render_states[102]);
}

TEST(StateTables, defaults_are_the_documented_ones)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // States with a float value travel as the float's bits in a DWORD, so 1.0f is expected as
    // 0x3F800000 and not as 1.
    const Case cases[] = {{D3DRS_ZENABLE, 0},          {D3DRS_FILLMODE, D3DFILL_SOLID},
                          {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                          {D3DRS_CULLMODE, D3DCULL_CCW}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                          {D3DRS_LIGHTING, TRUE},       {D3DRS_FOGDENSITY, float_bits(1.0f)},
                          {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
                          {D3DRS_POINTSIZE_MAX, float_bits(64.0f)}, {D3DRS_BLENDOP, D3DBLENDOP_ADD}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, default_render_state(c.state)) << "render state " << c.state;
    // The stage number matters for the colour operation: stage 0 modulates while stage 1 is
    // disabled, so by default texturing ends after the first stage.
    EXPECT_EQ(DWORD(D3DTOP_MODULATE), default_texture_stage_state(0, D3DTSS_COLOROP));
    EXPECT_EQ(DWORD(D3DTOP_DISABLE), default_texture_stage_state(1, D3DTSS_COLOROP));
    EXPECT_EQ(DWORD(D3DTOP_SELECTARG1), default_texture_stage_state(0, D3DTSS_ALPHAOP));
    EXPECT_EQ(DWORD(D3DTADDRESS_WRAP), default_sampler_state(D3DSAMP_ADDRESSU));
    EXPECT_EQ(DWORD(D3DTEXF_NONE), default_sampler_state(D3DSAMP_MIPFILTER));
}

TEST(ResultNames, name_known_codes_and_print_others)
{
    EXPECT_STREQ("D3DERR_INVALIDCALL", result_name(D3DERR_INVALIDCALL));
    EXPECT_STREQ("D3DERR_DEVICELOST", result_name(D3DERR_DEVICELOST));
    EXPECT_STREQ("D3DERR_DEVICENOTRESET", result_name(D3DERR_DEVICENOTRESET));
    EXPECT_STREQ("E_OUTOFMEMORY", result_name(E_OUTOFMEMORY));
    // A code without a name comes back as its eight hex digits. The cast is there because HRESULT
    // is signed and the literal does not fit its positive range.
    EXPECT_STREQ("0x88761234", result_name(HRESULT(0x88761234u)));
}

} // namespace
