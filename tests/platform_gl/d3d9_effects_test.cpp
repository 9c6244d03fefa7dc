// Texture transforms and fog on the OpenGL backend.
#include "d3d9_fixture.h"

#include <cmath>
#include <ostream>
#include <utility>

namespace d3d9_test {
namespace {

// A two-texel texture, red then blue, with its coordinates moved by half a
// texture through the stage's matrix and wrapped.
TEST_F(GlDevice, texture_transform_moves_coordinates)
{
    IDirect3DTexture9* t = make_texture(2, 1, D3DFMT_A8R8G8B8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
    static_cast<uint32_t*>(locked.pBits)[0] = 0xFFFF0000;
    static_cast<uint32_t*>(locked.pBits)[1] = 0xFF0000FF;
    t->UnlockRect(0);
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    m.m[2][0] = 0.5f; // 2-D coordinates are transformed as (u, v, 1, 0): the third row translates
    device->SetTransform(D3DTS_TEXTURE0, &m);
    device->SetTexture(0, t);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    quad(0, 0, 8, 8);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    quad(0, 10, 8, 8);
    device->EndScene();
    device->SetTexture(0, nullptr);
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFFFF0000u, at(pixels, 1, 1)) << "without the transform";
    EXPECT_EQ(0xFF0000FFu, at(pixels, 6, 1)) << "without the transform";
    EXPECT_EQ(0xFF0000FFu, at(pixels, 1, 11)) << "moved by half: the left half shows the blue texel";
    EXPECT_EQ(0xFFFF0000u, at(pixels, 6, 11)) << "and the right half wraps round to red";
    t->Release();
}

struct FogCase {
    float density;
    float eye_depth;
    D3DCOLOR vertex, fog;
};
void PrintTo(const FogCase& c, std::ostream* out) { *out << "density " << c.density << " depth " << c.eye_depth; }

class Fog : public GlDevice, public ::testing::WithParamInterface<FogCase> {};

// Exponential fog by eye depth: colour = fog + (vertex - fog) * exp(-density * depth).
TEST_P(Fog, mixes_towards_the_fog_colour_by_depth)
{
    const FogCase& c = GetParam();
    struct Vertex {
        float x, y, z;
        D3DCOLOR diffuse;
    };
    D3DMATRIX proj{};
    proj.m[0][0] = 1.0f;
    proj.m[1][1] = 1.0f;
    proj.m[2][2] = 0.1f; // eye depths 0..10 into the depth range
    proj.m[3][3] = 1.0f;
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
    device->SetRenderState(D3DRS_FOGCOLOR, c.fog);
    device->SetRenderState(D3DRS_FOGDENSITY, float_bits(c.density));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const float z = c.eye_depth;
    const Vertex v[4] = {{-1, 1, z, c.vertex}, {1, 1, z, c.vertex}, {-1, -1, z, c.vertex}, {1, -1, z, c.vertex}};
    device->BeginScene();
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)));
    device->EndScene();
    const uint32_t got = at(read_target(), width / 2, height / 2);
    const float f = std::exp(-c.density * c.eye_depth);
    for (int shift : {0, 8, 16}) {
        const float vc = float(c.vertex >> shift & 0xFF), fc = float(c.fog >> shift & 0xFF);
        const int expected = int(std::lround(fc + (vc - fc) * f));
        EXPECT_NEAR(expected, int(got >> shift & 0xFF), 1)
            << "channel at bit " << shift << " density " << c.density << " depth " << c.eye_depth;
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, Fog,
                         ::testing::Values(FogCase{0.0f, 5.0f, 0xFFFFFFFF, 0xFF000000},
                                           FogCase{0.5f, 2.0f, 0xFFFFFFFF, 0xFF000000},
                                           FogCase{0.25f, 4.0f, 0xFF2040C0, 0xFFC08020},
                                           FogCase{20.0f, 5.0f, 0xFFFFFFFF, 0xFF336699}));

} // namespace
} // namespace d3d9_test

namespace d3d9_test {
namespace {

// A palettised texture follows the current palette at each draw: changing the
// palette's entries or choosing another palette shows at once.
TEST_F(GlDevice, palette_changes_show_in_the_next_draw)
{
    IDirect3DTexture9* t = make_texture(1, 1, D3DFMT_P8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
    *static_cast<uint8_t*>(locked.pBits) = 9;
    t->UnlockRect(0);
    PALETTEENTRY a[256] = {}, b[256] = {};
    a[9] = PALETTEENTRY{0xFF, 0, 0, 0xFF};
    b[9] = PALETTEENTRY{0, 0, 0xFF, 0xFF};
    device->SetPaletteEntries(0, a);
    device->SetPaletteEntries(1, b);
    device->SetTexture(0, t);
    device->BeginScene();
    device->SetCurrentTexturePalette(0);
    quad(0, 0, 2, 2);
    device->SetCurrentTexturePalette(1);
    quad(2, 0, 2, 2);
    a[9] = PALETTEENTRY{0, 0xFF, 0, 0xFF};
    device->SetPaletteEntries(0, a);
    device->SetCurrentTexturePalette(0);
    quad(4, 0, 2, 2);
    device->EndScene();
    device->SetTexture(0, nullptr);
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFFFF0000u, at(pixels, 0, 0)) << "palette 0";
    EXPECT_EQ(0xFF0000FFu, at(pixels, 2, 0)) << "palette 1";
    EXPECT_EQ(0xFF00FF00u, at(pixels, 4, 0)) << "palette 0 with new entries";
    EXPECT_EQ(0xFFFF0000u, at(pixels, 1, 1)) << "earlier draws keep what they drew";
    t->Release();
}

} // namespace
} // namespace d3d9_test

namespace d3d9_test {
namespace {

// Consecutive draws are gathered into one; what changes between them must still
// show only in the later ones, and strips keep their winding for culling.
TEST_F(GlDevice, gathered_draws_keep_order_contents_and_winding)
{
    IDirect3DTexture9* t = make_texture(1, 1, D3DFMT_A8R8G8B8);
    auto set_texel = [&](uint32_t argb) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
        *static_cast<uint32_t*>(locked.pBits) = argb;
        t->UnlockRect(0);
    };
    set_texel(0xFFFF0000);
    device->SetTexture(0, t);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    quad(0, 0, 2, 2);
    set_texel(0xFF0000FF);
    quad(2, 0, 2, 2);
    quad(4, 0, 2, 2, 0xFF00FF00); // blue times green: black
    // A strip of six triangles starting top-left, bottom-left, top-right: counter-
    // clockwise on screen, so Direct3D's default culling removes it.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    set_texel(0xFFFFFFFF);
    TlVertex strip[8];
    for (int i = 0; i < 8; ++i) {
        const float x = 9.5f + float(i / 2) * 4.0f, y = i % 2 == 0 ? 9.5f : 13.5f;
        strip[i] = TlVertex{x, y, 0, 1, 0xFFFFFFFF, 0, 0};
    }
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 6, strip, sizeof(TlVertex)));
    // The same strip starting at the bottom is clockwise and drawn.
    TlVertex back[8];
    for (int i = 0; i < 8; ++i)
        back[i] = TlVertex{strip[i].x, strip[i].y + 10.0f, 0, 1, 0xFFFFFFFF, 0, 0};
    for (int i = 0; i < 8; i += 2)
        std::swap(back[i], back[i + 1]);
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 6, back, sizeof(TlVertex)));
    device->EndScene();
    device->SetTexture(0, nullptr);
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFFFF0000u, at(pixels, 1, 1)) << "drawn before the texture changed";
    EXPECT_EQ(0xFF0000FFu, at(pixels, 3, 1)) << "drawn after";
    EXPECT_EQ(0xFF000000u, at(pixels, 5, 1));
    for (int x = 10; x < 22; ++x) {
        EXPECT_EQ(0xFF000000u, at(pixels, UINT(x), 11)) << "counter-clockwise strip, column " << x;
        EXPECT_EQ(0xFFFFFFFFu, at(pixels, UINT(x), 21)) << "clockwise strip, column " << x;
    }
    t->Release();
}

} // namespace
} // namespace d3d9_test
