// Pixels drawn through the OpenGL backend, read back and compared exactly.
#include "d3d9_fixture.h"
#include "platform/d3d9/formats.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <cmath>
#include <cstring>
#include <ostream>

namespace d3d9_test {
namespace {

// A texel pattern in which every texel of a 100 x 100 texture differs from its
// neighbours, written in the texture's own format.
uint32_t pattern(UINT x, UINT y) { return 0xFF000000u | (x * 2 + 1) << 16 | (y * 2 + 1) << 8 | ((x + y) & 0xFF); }

// Writes one level-0 texel at a time in the texture's own format. A paletted texture ignores the
// callback and stores the index (x + 3y) & 0xFF instead, so whoever computes the expected pixels
// has to repeat that formula. The assertions need a void function and return from here alone; the
// caller carries on after a failed lock. The callback is a plain function pointer, so a lambda
// passed in must capture nothing.
void fill(IDirect3DTexture9* t, UINT w, UINT h, D3DFORMAT format, uint32_t (*texel)(UINT, UINT))
{
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
    const UINT bytes = storage_bytes(format);
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            // Rows are stepped by the pitch the lock returned, not by w * bytes, since a row may
            // be longer in memory than its texels.
            uint8_t* p = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes;
            if (format == D3DFMT_P8)
                *p = uint8_t((x + y * 3) & 0xFF);
            else
                argb_to_texel(format, texel(x, y), p);
        }
    ASSERT_EQ(D3D_OK, t->UnlockRect(0));
}

// One stored format per run. The name becomes part of the generated test's name, so it may hold
// only letters, digits and underscores.
struct FormatCase {
    D3DFORMAT format;
    const char* name;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the same
// namespace as the type; without it a failing parameter would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class TexturePlacement : public GlDevice, public ::testing::WithParamInterface<FormatCase> {};

// A 100 x 100 texture drawn at (10, 20) covers exactly the pixels (10, 20) to
// (109, 119), texel for pixel, in every stored format; nothing outside changes.
TEST_P(TexturePlacement, lands_texel_for_pixel)
{
    const D3DFORMAT format = GetParam().format;
    IDirect3DTexture9* t = make_texture(100, 100, format);
    ASSERT_NE(nullptr, t);
    // The texture is filled from the same function that later gives the expected colour. For a 100
    // x 100 texture x * 2 + 1 ends at 199, so red and green never spill into the next channel.
    fill(t, 100, 100, format, pattern);
    PALETTEENTRY palette[256];
    // Red equals the index, so no two entries are alike and a wrong index shows as a wrong colour.
    // Blue wraps at a byte: entry 40 is red 40, green 215, blue 280 - 256 = 24.
    for (int i = 0; i < 256; ++i)
        palette[i] = PALETTEENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0xFF};
    // Palette slot 3 must be both filled and made current before the draw; filling it alone would
    // leave another slot selected for the lookup.
    if (format == D3DFMT_P8) {
        ASSERT_EQ(D3D_OK, device->SetPaletteEntries(3, palette));
        ASSERT_EQ(D3D_OK, device->SetCurrentTexturePalette(3));
    }
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0));
    ASSERT_EQ(D3D_OK, device->BeginScene());
    device->SetTexture(0, t);
    quad(10, 20, 100, 100);
    ASSERT_EQ(D3D_OK, device->EndScene());
    const std::vector<uint32_t> pixels = read_target();

    int wrong = 0;
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            uint32_t expected = 0xFF203040;
            // The far bounds are exclusive: 100 pixels from x 10 end at 109, and from y 20 at 119.
            // Pixels outside this range are compared too, against the clear colour.
            if (x >= 10 && x < 110 && y >= 20 && y < 120) {
                const UINT tx = x - 10, ty = y - 20;
                // The expected texel goes through the same encoding and decoding as the stored
                // one, so whatever bits a 16-bit format loses are already missing from the
                // expectation and the comparison can be exact. For the paletted format only the
                // first byte matters, and it holds the same index that the fill wrote.
                uint8_t texel[4] = {};
                if (format == D3DFMT_P8)
                    texel[0] = uint8_t((tx + ty * 3) & 0xFF);
                else
                    argb_to_texel(format, pattern(tx, ty), texel);
                expected = texel_to_argb(format, texel, palette);
                // Texels with alpha 0 under an opaque white vertex keep their colour
                // (blending is off), but the target drops alpha.
                expected |= 0xFF000000u;
            }
            const uint32_t got = at(pixels, x, y);
            // The counter moves only on a mismatch, because the second operand is not evaluated
            // otherwise. The first five are reported in detail and the rest are just counted for
            // the total below.
            if (got != expected && wrong++ < 5)
                ADD_FAILURE() << GetParam().name << " pixel (" << x << ", " << y << "): expected " << std::hex
                              << expected << ", got " << got;
        }
    EXPECT_EQ(0, wrong) << "pixels differing for " << GetParam().name;
    // The device holds a reference to a bound texture, so it is unbound before the test gives up
    // its own.
    device->SetTexture(0, nullptr);
    t->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, TexturePlacement,
                         ::testing::Values(FormatCase{D3DFMT_A8R8G8B8, "A8R8G8B8"}, FormatCase{D3DFMT_X8R8G8B8, "X8R8G8B8"},
                                           FormatCase{D3DFMT_A4R4G4B4, "A4R4G4B4"}, FormatCase{D3DFMT_R5G6B5, "R5G6B5"},
                                           FormatCase{D3DFMT_A1R5G5B5, "A1R5G5B5"}, FormatCase{D3DFMT_P8, "P8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two factors go straight to the source and destination blend states, and the colours are
// packed as 0xAARRGGBB. The alpha of the expected colour plays no part, as the comparison masks it
// off.
struct BlendCase {
    const char* name;
    DWORD src, dest;
    D3DCOLOR dest_colour, source_colour;
    D3DCOLOR expected; // computed by hand from the blend equation
};
void PrintTo(const BlendCase& c, std::ostream* out) { *out << c.name; }

class Blending : public GlDevice, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, combines_source_and_target)
{
    const BlendCase& c = GetParam();
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, c.dest_colour, 1.0f, 0));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest);
    // By default the second argument is the current colour, which in the first stage is the
    // vertex's diffuse. Selecting it hands the alpha of source_colour to the blend unit, where the
    // SRCALPHA factors read it.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    ASSERT_EQ(D3D_OK, device->BeginScene());
    quad(4, 4, 8, 8, c.source_colour);
    device->EndScene();
    const std::vector<uint32_t> pixels = read_target();
    // The quad covers pixels 4 to 11 in both directions, so (7, 7) lies well inside it and (3, 3),
    // read further down, is the nearest diagonal neighbour outside.
    const uint32_t got = at(pixels, 7, 7) & 0xFFFFFF;
    const uint32_t expected = c.expected & 0xFFFFFF;
    // Channels are unpacked before subtracting, since a difference between packed words would mix
    // them. One level of tolerance covers rounding: in the multiply case red is 0x80 * 0x80 / 255
    // = 64.25, which is expected as 0x40 but is no whole number.
    for (int shift : {0, 8, 16}) {
        const int e = int(expected >> shift & 0xFF), g = int(got >> shift & 0xFF);
        EXPECT_LE(std::abs(e - g), 1) << c.name << ": expected " << std::hex << expected << ", got " << got;
    }
    EXPECT_EQ(c.dest_colour & 0xFFFFFF, at(pixels, 3, 3) & 0xFFFFFF) << c.name << ": pixel outside the quad changed";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Blending,
    ::testing::Values(
        // normal: src * a + dest * (1 - a), a = 0x80 / 255
        BlendCase{"normal", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
        // additive: src * a + dest
        BlendCase{"additive", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF204060, 0xFF102030, 0xFF306090},
        // additive saturates
        BlendCase{"additive_saturates", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFFF0F0F0, 0xFF404040, 0xFFFFFFFF},
        // multiplicative: dest * src colour
        BlendCase{"multiply", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF80FF40, 0xFF8080FF, 0xFF408040},
        // replace
        BlendCase{"one_zero", D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF123456, 0x00ABCDEF, 0xFFABCDEF}),
    [](const auto& info) { return std::string(info.param.name); });

// The vertex alpha is the left operand of the comparison and ref the right one: LESS with ref 128
// and alpha 127 asks whether 127 < 128, so the pixel is drawn. Both values run from 0 to 255.
struct AlphaTestCase {
    DWORD func;
    DWORD ref;
    DWORD alpha;
    bool drawn;
};
// These cases have no name, so the printed numbers are what identifies a failing one; the suite
// below passes no name generator and its tests are simply numbered.
void PrintTo(const AlphaTestCase& c, std::ostream* out)
{
    *out << "func " << c.func << " ref " << c.ref << " alpha " << c.alpha << (c.drawn ? " drawn" : " not drawn");
}

class AlphaTest : public GlDevice, public ::testing::WithParamInterface<AlphaTestCase> {};

// Blending is not switched on here, so alpha decides only whether a pixel is written, not how
// strongly. A pixel that passes with alpha 1 is therefore as white as one with alpha 255.
TEST_P(AlphaTest, discards_failing_pixels)
{
    const AlphaTestCase& c = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    device->SetRenderState(D3DRS_ALPHAREF, c.ref);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->BeginScene();
    // The shift binds tighter than the bitwise or, so alpha 1 gives the colour 0x01FFFFFF.
    quad(2, 2, 4, 4, c.alpha << 24 | 0x00FFFFFF);
    device->EndScene();
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(c.drawn ? 0xFFFFFFFFu : 0xFF000000u, at(pixels, 3, 3))
        << "func " << c.func << " ref " << c.ref << " alpha " << c.alpha;
}

// Comparisons that differ only at equality are told apart by equal values: 128 against 128 fails
// GREATER and passes GREATEREQUAL. NEVER gets the highest alpha and ALWAYS the lowest against ref
// 255, values for which an ordinary "greater" would answer the other way.
INSTANTIATE_TEST_SUITE_P(Functions, AlphaTest,
                         ::testing::Values(AlphaTestCase{D3DCMP_GREATER, 0, 0, false}, AlphaTestCase{D3DCMP_GREATER, 0, 1, true},
                                           AlphaTestCase{D3DCMP_GREATER, 128, 128, false},
                                           AlphaTestCase{D3DCMP_GREATEREQUAL, 128, 128, true},
                                           AlphaTestCase{D3DCMP_LESS, 128, 127, true}, AlphaTestCase{D3DCMP_EQUAL, 77, 77, true},
                                           AlphaTestCase{D3DCMP_NOTEQUAL, 77, 77, false}, AlphaTestCase{D3DCMP_NEVER, 0, 255, false},
                                           AlphaTestCase{D3DCMP_ALWAYS, 255, 0, true}));

// Untransformed vertices through an orthographic projection that maps the target
// one to one land on the same pixels as pre-transformed ones.
TEST_F(GlDevice, transformed_vertices_follow_the_same_pixel_centres)
{
    // The member order has to match the vertex format set below, position first and then diffuse,
    // and the size of the struct is passed as the stride.
    struct Vertex {
        float x, y, z;
        D3DCOLOR diffuse;
    };
    // Direct3D multiplies row vectors, so the translation sits in the fourth row: x' = 2x / width
    // - 1 and y' = 1 - 2y / height, with y negated because clip space points up. The corner x 29.5
    // becomes 59 / width - 1, and the viewport turns that back into 29.5. This holds only while
    // the world and view matrices are the identity, their default.
    D3DMATRIX ortho{};
    ortho.m[0][0] = 2.0f / width;
    ortho.m[1][1] = -2.0f / height;
    ortho.m[2][2] = 1.0f;
    ortho.m[3][0] = -1.0f;
    ortho.m[3][1] = 1.0f;
    ortho.m[3][3] = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &ortho);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Direct3D 9 puts pixel centres at whole coordinates, so edges on the halves never pass
    // through one. From 29.5 to 49.5 lie the centres 30 to 49, and from 9.5 to 39.5 the centres 10
    // to 39. Depth 0.5 stays inside the clip range.
    const Vertex v[4] = {{29.5f, 9.5f, 0.5f, 0xFF00FF00}, {49.5f, 9.5f, 0.5f, 0xFF00FF00},
                         {29.5f, 39.5f, 0.5f, 0xFF00FF00}, {49.5f, 39.5f, 0.5f, 0xFF00FF00}};
    device->BeginScene();
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)));
    device->EndScene();
    const std::vector<uint32_t> pixels = read_target();
    // These two are the inner corners of the covered area. The four pixels after them each lie one
    // step beyond a different edge, so a shift by a whole pixel in any direction fails at least
    // one check.
    EXPECT_EQ(0xFF00FF00u, at(pixels, 30, 10));
    EXPECT_EQ(0xFF00FF00u, at(pixels, 49, 39));
    EXPECT_EQ(0xFF000000u, at(pixels, 29, 10)) << "left of the quad";
    EXPECT_EQ(0xFF000000u, at(pixels, 50, 39)) << "right of the quad";
    EXPECT_EQ(0xFF000000u, at(pixels, 30, 9)) << "above the quad";
    EXPECT_EQ(0xFF000000u, at(pixels, 30, 40)) << "below the quad";
}

// An untextured fill that takes its diffuse colour lands that colour exactly, every level
// of every channel and of alpha, whether its vertices' clip w is 1 or not, and a picture
// drawn after it reads its own texture.
TEST_F(GlDevice, untextured_fills_land_their_diffuse_colour_exactly)
{
    // One column for each level from 0 to 255, and two rows for each of the two rhw values. The
    // format stores alpha, so that can be read back and compared as well.
    IDirect3DTexture9* rt = make_texture(256, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, rt);
    IDirect3DSurface9* rt_surface = nullptr;
    ASSERT_EQ(D3D_OK, rt->GetSurfaceLevel(0, &rt_surface));
    // GetRenderTarget adds a reference. The pointer is kept to put the back buffer back as the
    // target halfway through, and is released at the end.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, rt_surface));
    // No fill colour equals this clear value, as red and green always add up to 255. A column that
    // was missed cannot pass for a drawn one.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    // Colour and alpha both take their second argument, set to the diffuse colour below. The first
    // argument names the texture although none is set yet; it begins to count when the operations
    // change to MODULATE for the picture.
    for (DWORD op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(op), D3DTOP_SELECTARG2);
    for (DWORD arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_TEXTURE);
    for (DWORD arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_DIFFUSE);
    // Alpha and green rise with i while red falls. Blue is i * 37 modulo 256, which reaches each
    // level once because 37 is odd. For i = 10 the blue is 370 - 256 = 114 and the whole colour is
    // 0x0AF50A72.
    const auto colour = [](int i) {
        return D3DCOLOR(uint32_t(i) << 24 | uint32_t(255 - i) << 16 | uint32_t(i) << 8 | uint32_t(i * 37 & 0xFF));
    };
    device->BeginScene();
    for (int i = 0; i < 256; ++i)
        for (const float rhw : {1.0f, 0.5f}) {
            // Each strip is one pixel wide and two high: column i, rows 0 and 1 for rhw 1, rows 2
            // and 3 for rhw 0.5, which stands for a clip w of 2. The positions are already in
            // screen space, so rhw does not move them.
            const float x0 = float(i) - 0.5f, y0 = rhw == 1.0f ? -0.5f : 1.5f;
            const TlVertex v[4] = {{x0, y0, 0, rhw, colour(i), 0, 0},
                                   {x0 + 1, y0, 0, rhw, colour(i), 1, 0},
                                   {x0, y0 + 2, 0, rhw, colour(i), 0, 1},
                                   {x0 + 1, y0 + 2, 0, rhw, colour(i), 1, 1}};
            ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
        }
    device->EndScene();
    // The rows are all the same, since neither rhw nor the position may influence the colour.
    // Blending is not enabled, so the source alpha arrives unchanged too.
    std::vector<uint32_t> expected(256 * 4);
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 256; ++i)
            expected[size_t(y) * 256 + size_t(i)] = colour(i);
    expect_target(expected, 256, 4);

    // A fill and then a picture in one scene: each keeps its own source of colour.
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    IDirect3DTexture9* t = make_texture(4, 4, D3DFMT_A8R8G8B8);
    ASSERT_NE(nullptr, t);
    fill(t, 4, 4, D3DFMT_A8R8G8B8, pattern);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // Drawn with no texture and the operations still selecting diffuse. The texture and MODULATE
    // are set only after it, within the same scene, so state leaking from one draw into the other
    // would show in one of the two squares.
    quad(0, 0, 4, 4, 0xFF00FF00);
    device->SetTexture(0, t);
    for (DWORD op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(op), D3DTOP_MODULATE);
    quad(8, 0, 4, 4);
    device->EndScene();
    // A strip of 12 x 4 pixels: green in columns 0 to 3, the clear colour in 4 to 7, the picture
    // in 8 to 11. The untouched gap shows that neither square spreads.
    std::vector<uint32_t> drawn(12 * 4, 0xFF000000u);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x) {
            drawn[y * 12 + x] = 0xFF00FF00u;
            drawn[y * 12 + 8 + x] = pattern(x, y);
        }
    expect_target(drawn, 12, 4);
    device->SetTexture(0, nullptr);
    t->Release();
    back->Release();
    rt_surface->Release();
    rt->Release();
}

// The scissor rectangle and the viewport both clip; clears honour the viewport.
TEST_F(GlDevice, scissor_and_viewport_clip_drawing)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // A RECT holds left, top, right and bottom with the last two exclusive, so this lets through
    // columns 20 to 29 and rows 20 to 24.
    const RECT scissor{20, 20, 30, 25};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device->BeginScene();
    quad(0, 0, width, height, 0xFFFF0000);
    device->EndScene();
    // The scissor has to be off before the next clear, because clears obey it as well and the
    // viewport set below lies wholly outside it; nothing would be filled.
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    // Unlike the RECT above, a viewport is an origin plus a size, so it covers pixels 100 to 109
    // in both directions.
    const D3DVIEWPORT9 vp{100, 100, 10, 10, 0.0f, 1.0f};
    device->SetViewport(&vp);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFFFF0000u, at(pixels, 20, 20));
    EXPECT_EQ(0xFFFF0000u, at(pixels, 29, 24));
    EXPECT_EQ(0xFF000000u, at(pixels, 30, 24));
    EXPECT_EQ(0xFF000000u, at(pixels, 29, 25));
    EXPECT_EQ(0xFF0000FFu, at(pixels, 100, 100));
    EXPECT_EQ(0xFF0000FFu, at(pixels, 109, 109));
    EXPECT_EQ(0xFF000000u, at(pixels, 110, 109));
}

// Clears of a part of the target, as rectangles or through the scissor, fill just
// their part with their colour, one after another in other colours and sizes, on
// the window's framebuffer (whose rows run bottom up) and on a texture target.
TEST_F(GlDevice, partial_clears_fill_only_their_part)
{
    // Without rectangles the clear is called with count 0 and a null pointer, which means the
    // whole target, cut by the scissor if there is one.
    struct Step {
        const char* name;
        std::vector<D3DRECT> rects;
        std::optional<RECT> scissor;
        D3DCOLOR colour;
    };
    // The order matters: nothing is wiped between steps, so each one paints over what the earlier
    // ones left and the expected picture grows along with it. In the sixth, the rectangle from 0
    // to 40 and the scissor {35, 20, 90, 70} leave columns 35 to 39 and rows 20 to 39.
    const std::vector<Step> steps = {
        {"one rectangle", {{3, 4, 13, 9}}, {}, 0xFF102030},
        {"the same part in another colour", {{3, 4, 13, 9}}, {}, 0xFF405060},
        {"two at once, larger than any before", {{20, 2, 60, 50}, {70, 60, 75, 61}}, {}, 0x80FF0000},
        {"a smaller one in the same colour", {{0, 0, 5, 5}}, {}, 0x80FF0000},
        {"the scissor", {}, RECT{30, 30, 45, 33}, 0xFF00FF00},
        {"a rectangle within the scissor", {{0, 0, 40, 40}}, RECT{35, 20, 90, 70}, 0xFF00FFFF},
        {"cut at the target's edges", {{-5, -5, 4, 300}}, {}, 0xFF0000FF},
    };
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));
    IDirect3DTexture9* texture = make_texture(96, 80, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, texture);
    IDirect3DSurface9* texture_surface = nullptr;
    ASSERT_EQ(D3D_OK, texture->GetSurfaceLevel(0, &texture_surface));
    // For the back buffer the alpha is or-ed into both the expected and the read pixel, which
    // takes alpha out of the comparison. For the texture it is 0, so alpha counts there: the
    // colour 0x80FF0000 must read back with its 0x80.
    struct Target {
        const char* name;
        IDirect3DSurface9* surface;
        UINT width, height;
        uint32_t alpha; // forced into every pixel read: the back buffer has none
    };
    for (const Target& target : {Target{"back buffer", back, width, height, 0xFF000000u},
                                 Target{"texture target", texture_surface, 96, 80, 0u}}) {
        SCOPED_TRACE(target.name);
        ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, target.surface));
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0));
        std::vector<uint32_t> expected(size_t(target.width) * target.height, target.alpha);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            if (step.scissor) {
                device->SetScissorRect(&*step.scissor);
                device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
            }
            ASSERT_EQ(D3D_OK, device->Clear(DWORD(step.rects.size()), step.rects.empty() ? nullptr : step.rects.data(),
                                            D3DCLEAR_TARGET, step.colour, 1.0f, 0));
            // Turned off again straight away, or the scissor would also cut the following steps,
            // whose expectation assumes none.
            device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
            // Works out the same area on the CPU: an empty list becomes the full target, then each
            // rectangle is cut by the scissor and by the target's edges. An intersection that
            // comes out empty has its end at or before its start, and the loops do not run.
            std::vector<D3DRECT> parts = step.rects;
            if (parts.empty())
                parts.push_back({0, 0, LONG(target.width), LONG(target.height)});
            // Taken by value, because the rectangle is narrowed in place.
            for (D3DRECT r : parts) {
                if (step.scissor) {
                    r.x1 = std::max(r.x1, step.scissor->left), r.y1 = std::max(r.y1, step.scissor->top);
                    r.x2 = std::min(r.x2, step.scissor->right), r.y2 = std::min(r.y2, step.scissor->bottom);
                }
                // Clamping to 0 comes before the conversion to size_t, which would turn a negative
                // coordinate into a huge index. The casts give both arguments of std::max one
                // type, as its template needs. The step from -5 to 4 thus fills columns 0 to 3.
                for (LONG y = std::max(0L, long(r.y1)); y < std::min(LONG(target.height), r.y2); ++y)
                    for (LONG x = std::max(0L, long(r.x1)); x < std::min(LONG(target.width), r.x2); ++x)
                        expected[size_t(y) * target.width + size_t(x)] = step.colour | target.alpha;
            }
            const std::vector<uint32_t> pixels = read_target();
            int wrong = 0;
            for (UINT y = 0; y < target.height; ++y)
                for (UINT x = 0; x < target.width; ++x) {
                    const uint32_t got = at(pixels, x, y) | target.alpha, want = expected[y * target.width + x];
                    if (got != want && wrong++ < 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << got << " instead of "
                                      << want;
                }
        }
    }
    // The back buffer becomes the target again before the texture is released, so the device no
    // longer draws into a surface the test is giving up.
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    texture_surface->Release();
    texture->Release();
    back->Release();
}

// A rectangle of one colour drawn as a strip or a fan writes the pixels the same two
// triangles write drawn as a list, whichever way it is drawn: the backend writes the
// plain fills without a draw (counted by the renderer's draws), and leaves to the
// draw whatever a fill would not give alike (a blend that mixes, corners off the
// pixel grid, culling, depth clipping, a masked channel, a texture that modulates).
TEST_F(GlDevice, solid_rectangles_write_what_their_triangles_draw)
{
    // The cases fill this struct by position, so a field added in the middle shifts the values
    // after it. The defaulted fields let a case stop early; one that sets without_a_draw, the
    // last, must spell out all those before it.
    struct Case {
        const char* name;
        D3DPRIMITIVETYPE type;
        float x0, y0, x1, y1;
        D3DCOLOR colour;
        bool blend;
        // Used for the alpha operation as well as for the colour operation.
        DWORD colour_op = D3DTOP_SELECTARG2;
        // Depths outside 0 to 1 are clipped. With 1.5 neither form writes a pixel, but the draw is
        // still expected to be sent.
        float z = 0;
        // Also picks the winding of a fan: with any mode but NONE the corners go round
        // counter-clockwise. D3DCULL_CW then keeps the rectangle and D3DCULL_CCW drops it.
        DWORD cull = D3DCULL_NONE;
        bool corners_crossed = false; // the fan's corners do not go round the rectangle
        std::optional<RECT> scissor = {};
        std::optional<D3DVIEWPORT9> viewport = {};
        // Red is 1, green 2, blue 4 and alpha 8, so the 0x5 of the masked case writes red and blue
        // and keeps the target's green and alpha.
        DWORD write_mask = 0xF;
        bool textured = false;
        // Applies to the strip or fan alone; the draws of the list are counted but not checked.
        bool without_a_draw = false;
    };
    // An opaque colour can go through the usual blend without a draw because the source counts 255
    // / 255 and the target 0, which leaves the plain colour. At alpha 0x80 the target shows
    // through, so that case has to be drawn.
    const std::vector<Case> cases = {
        {"an opaque fan through the usual blend", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0xFF203040, true,
         D3DTOP_SELECTARG2, 0, D3DCULL_NONE, false, {}, {}, 0xF, false, true},
        {"a translucent strip not blended", D3DPT_TRIANGLESTRIP, 2.5f, 50.5f, 70.5f, 60.5f, 0x80C0D0E0, false,
         D3DTOP_SELECTARG2, 0, D3DCULL_NONE, false, {}, {}, 0xF, false, true},
        {"the whole target under the untextured default stage", D3DPT_TRIANGLEFAN, -0.5f, -0.5f, 159.5f, 139.5f,
         0xFF405060, true, D3DTOP_MODULATE, 0, D3DCULL_NONE, false, {}, {}, 0xF, false, true},
        {"past the target's edges", D3DPT_TRIANGLEFAN, -20.5f, 100.5f, 30.5f, 200.5f, 0xFF00FF00, true,
         D3DTOP_SELECTARG2, 0, D3DCULL_NONE, false, {}, {}, 0xF, false, true},
        {"cut by the scissor", D3DPT_TRIANGLESTRIP, 9.5f, 9.5f, 80.5f, 80.5f, 0xFF0000FF, true, D3DTOP_SELECTARG2,
         0, D3DCULL_NONE, false, RECT{20, 30, 50, 35}, {}, 0xF, false, true},
        {"cut by the viewport", D3DPT_TRIANGLEFAN, 9.5f, 9.5f, 80.5f, 80.5f, 0xFFFF0000, true, D3DTOP_SELECTARG2, 0,
         D3DCULL_NONE, false, {}, D3DVIEWPORT9{30, 40, 20, 10, 0, 1}, 0xF, false, true},
        {"facing the way the cull mode keeps", D3DPT_TRIANGLEFAN, 9.5f, 9.5f, 30.5f, 30.5f, 0xFF808080, true,
         D3DTOP_SELECTARG2, 0, D3DCULL_CW, false, {}, {}, 0xF, false, true},
        {"culled", D3DPT_TRIANGLEFAN, 9.5f, 9.5f, 30.5f, 30.5f, 0xFF808080, true, D3DTOP_SELECTARG2, 0, D3DCULL_CCW},
        {"translucent through the blend", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0x80203040, true},
        {"corners off the pixel grid", D3DPT_TRIANGLESTRIP, 9.25f, 4.75f, 40.5f, 30.0f, 0xFF203040, true},
        {"beyond the depth range", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0xFF203040, true,
         D3DTOP_SELECTARG2, 1.5f},
        {"corners across the rectangle", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0xFF203040, true,
         D3DTOP_SELECTARG2, 0, D3DCULL_NONE, true},
        {"a channel masked", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0xFF203040, false, D3DTOP_SELECTARG2, 0,
         D3DCULL_NONE, false, {}, {}, 0x5},
        {"modulated by a texture", D3DPT_TRIANGLEFAN, 9.5f, 4.5f, 40.5f, 30.5f, 0xFF80C0FF, true, D3DTOP_MODULATE, 0,
         D3DCULL_NONE, false, {}, {}, 0xF, true},
    };
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));
    IDirect3DTexture9* target_texture =
        make_texture(width, height, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, target_texture);
    IDirect3DSurface9* texture_surface = nullptr;
    ASSERT_EQ(D3D_OK, target_texture->GetSurfaceLevel(0, &texture_surface));
    IDirect3DTexture9* picture = make_texture(4, 4, D3DFMT_A8R8G8B8);
    ASSERT_NE(nullptr, picture);
    fill(picture, 4, 4, D3DFMT_A8R8G8B8, pattern);
    // Put back after each pass, because the next ground is laid with clears, which the viewport
    // would cut.
    const D3DVIEWPORT9 whole{0, 0, width, height, 0, 1};
    // A ground of two colours, so that a blend that took the target in would show.
    const auto ground = [&] {
        ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40102030, 1.0f, 0));
        const D3DRECT half{0, 0, LONG(width) / 2, LONG(height)};
        ASSERT_EQ(D3D_OK, device->Clear(1, &half, D3DCLEAR_TARGET, 0xC0A09080, 1.0f, 0));
    };
    for (IDirect3DSurface9* target : {back, texture_surface}) {
        SCOPED_TRACE(target == back ? "back buffer" : "texture target");
        ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, target));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Corners on the halves make the covered pixels unambiguous: 9.5 to 40.5 holds the
            // columns 10 to 40. The texture coordinates span the whole picture and matter to the
            // textured case only.
            const TlVertex tl{c.x0, c.y0, c.z, 1, c.colour, 0, 0}, tr{c.x1, c.y0, c.z, 1, c.colour, 1, 0},
                bl{c.x0, c.y1, c.z, 1, c.colour, 0, 1}, br{c.x1, c.y1, c.z, 1, c.colour, 1, 1};
            // A strip runs in a zigzag and a fan goes round its first corner. The crossed order
            // tl, br, tr, bl gives two overlapping triangles that leave the bottom quarter of the
            // rectangle empty, so filling the whole rectangle would write too much.
            std::vector<TlVertex> corners;
            if (c.type == D3DPT_TRIANGLESTRIP)
                corners = {tl, tr, bl, br};
            else if (c.corners_crossed)
                corners = {tl, br, tr, bl};
            else if (c.cull == D3DCULL_NONE)
                corners = {tl, tr, br, bl}; // clockwise on the screen
            else
                corners = {tl, bl, br, tr}; // counter-clockwise
            // The same triangles as a list, drawn as they always are.
            std::vector<TlVertex> list;
            // The list keeps each triangle's winding, otherwise culling would treat the two forms
            // differently. In a strip the second triangle is flipped, hence 2, 1, 3 rather than 1,
            // 2, 3; a fan gives 0, 1, 2 and 0, 2, 3.
            if (c.type == D3DPT_TRIANGLESTRIP)
                list = {corners[0], corners[1], corners[2], corners[2], corners[1], corners[3]};
            else
                list = {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]};
            // Index 0 holds the strip or fan, index 1 the same triangles drawn as a list, which
            // serves as the reference.
            std::vector<uint32_t> drawn[2];
            uint64_t draws[2] = {};
            for (int as_list = 0; as_list < 2; ++as_list) {
                // Both passes start from the same ground and set their states afresh, so a
                // difference can come only from the primitive type.
                ground();
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, c.blend);
                device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
                device->SetRenderState(D3DRS_CULLMODE, c.cull);
                device->SetRenderState(D3DRS_COLORWRITEENABLE, c.write_mask);
                device->SetTexture(0, c.textured ? picture : nullptr);
                for (DWORD op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
                    device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(op), c.colour_op);
                for (DWORD arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1})
                    device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_TEXTURE);
                for (DWORD arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2})
                    device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_DIFFUSE);
                if (c.scissor) {
                    device->SetScissorRect(&*c.scissor);
                    device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
                }
                device->SetViewport(c.viewport ? &*c.viewport : &whole);
                ASSERT_EQ(D3D_OK, device->BeginScene());
                // The difference is taken after the target has been read back, so a draw put off
                // until EndScene or the read still counts.
                const uint64_t before = renderer_draws(device);
                if (as_list)
                    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list.data(), sizeof(TlVertex)));
                else
                    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(c.type, 2, corners.data(), sizeof(TlVertex)));
                device->EndScene();
                // The scissor, the write mask and the viewport are reset before the pixels are
                // read and the next ground is cleared; they belong to this one draw.
                device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
                device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
                device->SetViewport(&whole);
                drawn[as_list] = read_target();
                draws[as_list] = renderer_draws(device) - before;
            }
            int wrong = 0;
            for (UINT y = 0; y < height; ++y)
                for (UINT x = 0; x < width; ++x) {
                    // Both pictures come from the same target, so they are compared whole, alpha
                    // included, without any masking.
                    const uint32_t got = drawn[0][y * width + x], want = drawn[1][y * width + x];
                    if (got != want && wrong++ < 5)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << got << " instead of "
                                      << want;
                }
            // Checked in both directions: a marked case must send no draw, and an unmarked one
            // must send at least one, even when it is culled or clipped and changes no pixel.
            EXPECT_EQ(c.without_a_draw, draws[0] == 0) << draws[0] << " draws sent";
        }
    }
    device->SetTexture(0, nullptr);
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    picture->Release();
    texture_surface->Release();
    target_texture->Release();
    back->Release();
}

// A texture drawn at half its size samples its second level only when it has one
// and a mip filter asks for levels; a texture of one level gives the same pixels
// whatever the mip filter.
TEST_F(GlDevice, mip_filter_picks_a_level_only_where_there_are_levels)
{
    // The level count goes straight to CreateTexture, where 0 would ask for a full chain, so the
    // cases use 1 and 2.
    struct Case {
        UINT levels;
        DWORD mip_filter;
        uint32_t expected;
    };
    const uint32_t first = 0xFFFF0000, second = 0xFF00FF00;
    // Drawing 8 texels across 4 pixels steps two texels per pixel, and log2(2) = 1 selects level 1
    // exactly. With the mip filter NONE sampling stays on level 0 even though a second level
    // exists.
    const Case cases[] = {{1, D3DTEXF_NONE, first}, {1, D3DTEXF_POINT, first}, {1, D3DTEXF_LINEAR, first},
                          {2, D3DTEXF_NONE, first}, {2, D3DTEXF_POINT, second}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levels << " level(s), mip filter " << c.mip_filter);
        IDirect3DTexture9* t = nullptr;
        ASSERT_EQ(D3D_OK, device->CreateTexture(8, 8, c.levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
        for (UINT level = 0; level < c.levels; ++level) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(D3D_OK, t->LockRect(level, &locked, nullptr, 0));
            // Each level halves the side: 8 texels at level 0 and 4 at level 1. The levels get
            // different solid colours, so the colour of a pixel tells which level was sampled.
            const UINT side = 8 >> level;
            for (UINT y = 0; y < side; ++y)
                for (UINT x = 0; x < side; ++x)
                    static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) +
                                                              y * locked.Pitch))[x] = level == 0 ? first : second;
            ASSERT_EQ(D3D_OK, t->UnlockRect(level));
        }
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Point filtering within a level, with solid colours, leaves the choice of level as the
        // one thing that can change the result.
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip_filter);
        device->BeginScene();
        device->SetTexture(0, t);
        quad(10, 10, 4, 4);
        // Unbound as soon as the quad is issued, so the device no longer refers to the texture
        // when it is released at the end of the round.
        device->SetTexture(0, nullptr);
        device->EndScene();
        const std::vector<uint32_t> pixels = read_target();
        EXPECT_EQ(c.expected, at(pixels, 10, 10));
        EXPECT_EQ(c.expected, at(pixels, 13, 13));
        t->Release();
    }
}

struct SaturationCase {
    const char* name;
    DWORD first_op;  // diffuse (arg1) with the texture factor (arg2)
    DWORD second_op; // the first stage's result (arg1) with the diffuse colour (arg2)
    uint8_t diffuse, factor; // on every colour channel
    uint8_t expected; // by hand: the first stage's result kept to 0..1 before the second reads it
};

void PrintTo(const SaturationCase& c, std::ostream* out) { *out << c.name; }

class StageSaturation : public GlDevice, public ::testing::WithParamInterface<SaturationCase> {};

// Each stage's result is kept to 0..1 before the next stage reads it: a sum past
// one multiplies as one, a difference below zero adds as zero.
TEST_P(StageSaturation, keeps_each_stage_within_the_unit_range)
{
    const SaturationCase& c = GetParam();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // The same value goes to red, green and blue with full alpha, so 0x80 becomes 0xFF808080 and
    // one expected number serves all three channels.
    const auto grey = [](uint8_t v) { return D3DCOLOR(0xFF000000u | v << 16 | v << 8 | v); };
    device->SetRenderState(D3DRS_TEXTUREFACTOR, grey(c.factor));
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.first_op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // The second stage is off by default and takes part once it has an operation. Its first
    // argument, CURRENT, is the result of stage 0, which is where the clamp shows. Unclamped, 0x80
    // + 0xC0 is about 1.25, and times 0x80 that would give 0xA1 instead of 0x80; 0x40 - 0xC0 +
    // 0x40 would end at 0 instead of 0x40.
    device->SetTextureStageState(1, D3DTSS_COLOROP, c.second_op);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->BeginScene();
    quad(2, 2, 4, 4, grey(c.diffuse));
    device->EndScene();
    const uint32_t got = at(read_target(), 3, 3);
    for (int shift : {0, 8, 16})
        EXPECT_LE(std::abs(int(got >> shift & 0xFF) - int(c.expected)), 1)
            << c.name << ": expected " << std::hex << int(c.expected) << " on every channel, got " << got;
    // A disabled stage ends the chain, which returns the pipeline to a single stage.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// The plain modulate case never reaches a limit and checks the arithmetic itself: 192 * 128 * 192
// / (255 * 255) is about 72.6, expected as 0x49 = 73.
INSTANTIATE_TEST_SUITE_P(
    Ops, StageSaturation,
    ::testing::Values(
        // 0x80 + 0xC0 passes one: 1 x 0x80
        SaturationCase{"add", D3DTOP_ADD, D3DTOP_MODULATE, 0x80, 0xC0, 0x80},
        // 2 x 0xC0 x 0xC0 passes one: 1 x 0xC0
        SaturationCase{"modulate2x", D3DTOP_MODULATE2X, D3DTOP_MODULATE, 0xC0, 0xC0, 0xC0},
        // 4 x 0xC0 x 0x80 passes one: 1 x 0xC0
        SaturationCase{"modulate4x", D3DTOP_MODULATE4X, D3DTOP_MODULATE, 0xC0, 0x80, 0xC0},
        // 2 x (0xC0 + 0xC0 - one half) passes one: 1 x 0xC0
        SaturationCase{"addsigned2x", D3DTOP_ADDSIGNED2X, D3DTOP_MODULATE, 0xC0, 0xC0, 0xC0},
        // 0x40 - 0xC0 is below zero: 0 + 0x40
        SaturationCase{"subtract", D3DTOP_SUBTRACT, D3DTOP_ADD, 0x40, 0xC0, 0x40},
        // 0x20 + 0x20 - one half is below zero: 0 + 0x20
        SaturationCase{"addsigned", D3DTOP_ADDSIGNED, D3DTOP_ADD, 0x20, 0x20, 0x20},
        // products stay inside: 0xC0 x 0x80 x 0xC0
        SaturationCase{"modulate", D3DTOP_MODULATE, D3DTOP_MODULATE, 0xC0, 0x80, 0x49},
        // a selection stays inside: 0x40 + 0x40
        SaturationCase{"select", D3DTOP_SELECTARG2, D3DTOP_ADD, 0x40, 0x40, 0x80}),
    [](const auto& info) { return std::string(info.param.name); });

// The texture stage combiners: modulate with the vertex colour, select, and
// the second stage multiplying alpha by a mask texture's alpha.
TEST_F(GlDevice, stage_combiners_modulate_and_mask)
{
    IDirect3DTexture9* base = make_texture(8, 8, D3DFMT_A8R8G8B8);
    IDirect3DTexture9* mask = make_texture(8, 8, D3DFMT_A8R8G8B8);
    // The base is one solid colour. The mask differs in alpha alone, opaque in its left four
    // columns and transparent in the others, and its colour must not reach the target.
    fill(base, 8, 8, D3DFMT_A8R8G8B8, [](UINT, UINT) { return 0xFFFF8040u; });
    fill(mask, 8, 8, D3DFMT_A8R8G8B8, [](UINT x, UINT) { return x < 4 ? 0xFF000000u : 0x00000000u; });
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Blending over black turns the combined alpha into something visible in the colour channels:
    // where it is 0 the black ground stays.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    // Selecting CURRENT passes the first stage's colour through untouched. The operation cannot be
    // DISABLE instead, because that would switch off the whole stage, its alpha multiplication
    // included.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    device->SetTexture(0, base);
    device->SetTexture(1, mask);
    device->BeginScene();
    // TEX1 gives stage 1 no coordinates of its own; it reads the first pair.
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // Drawn one to one at the origin, so the pixel column equals the texel column. Modulating
    // 0xFF8040 by 0x80 per channel gives 128, 64.25 and 32.1, that is 0x804020.
    quad(0, 0, 8, 8, 0xFF808080);
    device->EndScene();
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFF804020u, at(pixels, 1, 1)) << "texture times vertex colour where the mask is opaque";
    EXPECT_EQ(0xFF000000u, at(pixels, 6, 1)) << "nothing where the mask is transparent";
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
    base->Release();
    mask->Release();
}

// Colours and texture coordinates of pre-transformed vertices interpolate with
// perspective from their rhw; vertices that all have rhw 1 (or none the vertex
// stage divides by) interpolate as straight lines, and a draw whose rhw vary,
// drawn right after such a draw in the same states, still takes its perspective.
TEST_F(GlDevice, pretransformed_attributes_interpolate_with_the_perspective_of_their_rhw)
{
    // Pixel 70 lies (70 - 19.5) / 100 = 0.505 of the way across. Equal rhw values give 255 * 0.505
    // = 128.8, about 129. Falling from 1 to 0.25 gives 255 * 0.505 * 0.25 / (0.495 + 0.126) =
    // 51.8, about 52.
    struct Band {
        float rhw_left, rhw_right;
        int red_mid; // at pixel 70 of the band from x 20 to 119, black on the left to white on the right
    };
    // Perspective at pixel 70 (t = 0.505 across): 255 t r1 / ((1 - t) r0 + t r1).
    const Band straight{1, 1, 129}, falling{1, 0.25f, 52}, undivided{0, -1, 129}, rising{0.25f, 1, 206};
    struct Case {
        const char* name;
        std::vector<Band> bands; // drawn one after another in the same states, 20 pixels apart
        bool buffered;           // from a dynamic buffer written in place rather than from memory
    };
    // The mixed cases put bands of different rhw behind one another, in both orders, so an
    // interpolation mode kept from the previous draw would show in the later band.
    const Case cases[] = {
        {"rhw 1 throughout", {straight}, false},
        {"rhw falling across", {falling}, false},
        {"rhw rising across", {rising}, false},
        {"rhw the vertex stage does not divide by", {undivided}, false},
        {"rhw falling after a draw of rhw 1", {straight, falling}, false},
        {"rhw 1 after a draw of falling rhw", {falling, straight, rising}, false},
        {"buffered rhw falling after a draw of rhw 1", {straight, falling}, true},
        {"buffered rhw 1 after a draw of rising rhw", {rising, straight}, true},
    };
    // DISCARD and NOOVERWRITE locks need a dynamic buffer. It has room for 64 vertices, while the
    // longest case uses three bands of four.
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device->CreateVertexBuffer(64 * sizeof(TlVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                 D3DPOOL_DEFAULT, &buffer, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        // Set anew for each case, because DrawPrimitiveUP leaves stream 0 without a buffer and the
        // buffered cases come after ones that use it.
        device->SetStreamSource(0, buffer, 0, sizeof(TlVertex));
        device->BeginScene();
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const Band& b = c.bands[i];
            // Band i covers the rows 10 + 20i to 19 + 20i, so the row 15 + 20i sampled later runs
            // through its middle.
            const float x0 = 19.5f, x1 = 119.5f, y0 = 9.5f + 20.0f * float(i), y1 = y0 + 10;
            const TlVertex v[4] = {{x0, y0, 0, b.rhw_left, 0xFF000000, 0, 0},
                                   {x1, y0, 0, b.rhw_right, 0xFFFFFFFF, 1, 0},
                                   {x0, y1, 0, b.rhw_left, 0xFF000000, 0, 1},
                                   {x1, y1, 0, b.rhw_right, 0xFFFFFFFF, 1, 1}};
            if (!c.buffered) {
                ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
                continue;
            }
            void* data = nullptr;
            // The first lock of a case discards the old contents. Later ones promise not to touch
            // vertices that earlier draws may still be reading, which holds because each band
            // writes its own four. The offset here is in bytes, whereas the draw below counts in
            // vertices; the two must name the same place.
            ASSERT_EQ(D3D_OK, buffer->Lock(UINT(i * sizeof v), sizeof v, &data,
                                           i == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE));
            std::memcpy(data, v, sizeof v);
            buffer->Unlock();
            ASSERT_EQ(D3D_OK, device->DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT(4 * i), 2));
        }
        device->EndScene();
        const std::vector<uint32_t> pixels = read_target();
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const int red = int(at(pixels, 70, UINT(15 + 20 * i)) >> 16 & 0xFF);
            // The expected values 52, 129 and 206 lie 77 apart, so a tolerance of 3 absorbs
            // rounding without letting one kind of interpolation pass for another.
            EXPECT_NEAR(c.bands[i].red_mid, red, 3) << "band " << i;
        }
    }
    // Unbinding the stream drops the device's reference before the test releases its own.
    device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
}

} // namespace
} // namespace d3d9_test
