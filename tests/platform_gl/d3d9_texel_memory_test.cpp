// Managed textures the GL holds exactly keep no second copy in memory after their
// upload: a later lock brings the texels back from the GL, and what a lock then
// changes is what the next draw shows.
#include "d3d9_fixture.h"
#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"

#include <cstring>
#include <ostream>
#include <vector>

namespace d3d9_test {
namespace {

// 256 x 256 texels: for the 16-bit formats every value once, for the others bytes that
// differ from texel to texel in every channel, alpha included.
constexpr UINT side = 256;

std::vector<uint8_t> texel_bytes(D3DFORMAT format)
{
    const UINT bytes = storage_bytes(format);
    std::vector<uint8_t> out(size_t(side) * side * bytes);
    for (size_t i = 0; i < size_t(side) * side; ++i)
        for (UINT b = 0; b < bytes; ++b)
            out[i * bytes + b] = uint8_t(bytes == 2 ? i >> (8 * b) : i * (b + 1) + (i >> 8) * (7 * b + 3));
    return out;
}

void write(IDirect3DTexture9* t, const std::vector<uint8_t>& texels, UINT bytes, const RECT* rect = nullptr)
{
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, t->LockRect(0, &locked, rect, 0));
    const UINT x0 = rect ? UINT(rect->left) : 0, y0 = rect ? UINT(rect->top) : 0;
    const UINT w = rect ? UINT(rect->right - rect->left) : side, h = rect ? UINT(rect->bottom - rect->top) : side;
    for (UINT y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                    texels.data() + (size_t(y0 + y) * side + x0) * bytes, size_t(w) * bytes);
    ASSERT_EQ(D3D_OK, t->UnlockRect(0));
}

// Texels that differ from `texels` when the whole level is locked for reading.
int differing(IDirect3DTexture9* t, const std::vector<uint8_t>& texels, UINT bytes)
{
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    int wrong = 0;
    for (UINT y = 0; y < side; ++y)
        for (UINT x = 0; x < side; ++x)
            wrong += std::memcmp(static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch + x * bytes,
                                 texels.data() + (size_t(y) * side + x) * bytes, bytes) != 0;
    EXPECT_EQ(D3D_OK, t->UnlockRect(0));
    return wrong;
}

struct MemoryCase {
    D3DFORMAT format;
    const char* name;
    bool kept_in_gl_alone; // the GL's words give every texel back unchanged
};
void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class TexelMemory : public GlDevice, public ::testing::WithParamInterface<MemoryCase> {
protected:
    void draw(IDirect3DTexture9* t)
    {
        ASSERT_EQ(D3D_OK, device->BeginScene());
        device->SetTexture(0, t);
        quad(0, 0, float(width), float(height));
        device->SetTexture(0, nullptr);
        ASSERT_EQ(D3D_OK, device->EndScene());
        read_target(); // the draw has reached the GL
    }
    static bool in_memory(IDirect3DTexture9* t)
    {
        return static_cast<platform::d3d9::detail::TextureImpl*>(t)->level(0).bits.taken();
    }
};

TEST_P(TexelMemory, a_lock_after_the_upload_sees_every_texel_as_written)
{
    const MemoryCase& c = GetParam();
    const UINT bytes = storage_bytes(c.format);
    IDirect3DTexture9* t = make_texture(side, side, c.format);
    ASSERT_NE(nullptr, t);
    std::vector<uint8_t> texels = texel_bytes(c.format);
    write(t, texels, bytes);
    draw(t);
    EXPECT_EQ(!c.kept_in_gl_alone, in_memory(t)) << "the copy in memory after the upload";
    EXPECT_EQ(0, differing(t, texels, bytes)) << "texels read back after the upload";

    // A lock of a part writes over that part alone; the rest comes back from the GL.
    const RECT part{10, 20, 30, 25};
    for (LONG y = part.top; y < part.bottom; ++y)
        for (LONG x = part.left; x < part.right; ++x)
            for (UINT b = 0; b < bytes; ++b)
                texels[(size_t(y) * side + size_t(x)) * bytes + b] ^= 0x5A;
    draw(t);
    write(t, texels, bytes, &part);
    draw(t);
    EXPECT_EQ(0, differing(t, texels, bytes)) << "texels after a part was written between draws";
    t->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, TexelMemory,
                         ::testing::Values(MemoryCase{D3DFMT_A8R8G8B8, "A8R8G8B8", true},
                                           MemoryCase{D3DFMT_R5G6B5, "R5G6B5", true},
                                           MemoryCase{D3DFMT_A4R4G4B4, "A4R4G4B4", true},
                                           MemoryCase{D3DFMT_A1R5G5B5, "A1R5G5B5", true},
                                           // Its unused byte is not the GL's to keep.
                                           MemoryCase{D3DFMT_X8R8G8B8, "X8R8G8B8", false},
                                           MemoryCase{D3DFMT_P8, "P8", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 16-bit picture goes to the GL in its own layout and is widened to colours there:
// drawn one texel to a pixel into a 32-bit target, every value must come out as the
// format's own conversion widens it, as it did when the rows were widened here.
class SixteenBitDrawing : public TexelMemory {};

TEST_P(SixteenBitDrawing, every_texel_value_draws_as_its_colour_word)
{
    const D3DFORMAT format = GetParam().format;
    IDirect3DTexture9* t = make_texture(side, side, format);
    IDirect3DTexture9* target = make_texture(side, side, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, t);
    ASSERT_NE(nullptr, target);
    const std::vector<uint8_t> texels = texel_bytes(format);
    write(t, texels, 2);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, surface));
    ASSERT_EQ(D3D_OK, device->BeginScene());
    device->SetTexture(0, t);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    quad(0, 0, float(side), float(side));
    device->SetTexture(0, nullptr);
    ASSERT_EQ(D3D_OK, device->EndScene());
    const std::vector<uint32_t> pixels = read_target();
    int wrong = 0;
    for (UINT y = 0; y < side; ++y)
        for (UINT x = 0; x < side; ++x) {
            const uint8_t* texel = texels.data() + (size_t(y) * side + x) * 2;
            const uint32_t expected = texel_to_argb(format, texel, nullptr);
            if (at(pixels, x, y) != expected && wrong++ < 5)
                ADD_FAILURE() << "texel " << std::hex << (texel[0] | texel[1] << 8) << " drew as " << at(pixels, x, y)
                              << " instead of " << expected;
        }
    EXPECT_EQ(0, wrong);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    back->Release();
    surface->Release();
    target->Release();
    t->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, SixteenBitDrawing,
                         ::testing::Values(MemoryCase{D3DFMT_R5G6B5, "R5G6B5", true},
                                           MemoryCase{D3DFMT_A4R4G4B4, "A4R4G4B4", true},
                                           MemoryCase{D3DFMT_A1R5G5B5, "A1R5G5B5", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TexelMemory, a_dirty_rectangle_uploads_the_texels_it_brought_back)
{
    IDirect3DTexture9* t = make_texture(side, side, D3DFMT_A8R8G8B8);
    ASSERT_NE(nullptr, t);
    const std::vector<uint8_t> texels = texel_bytes(D3DFMT_A8R8G8B8);
    write(t, texels, 4);
    draw(t);
    ASSERT_EQ(D3D_OK, t->AddDirtyRect(nullptr));
    draw(t); // uploads again from memory: zeros there would lose the picture
    EXPECT_EQ(0, differing(t, texels, 4));
    t->Release();
}

TEST_F(TexelMemory, render_targets_and_the_back_buffer_take_no_memory_until_read)
{
    IDirect3DTexture9* rt = make_texture(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, rt);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(D3D_OK, rt->GetSurfaceLevel(0, &surface));
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, surface));
    ASSERT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0));
    EXPECT_FALSE(in_memory(rt));
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    EXPECT_FALSE(static_cast<platform::d3d9::detail::SurfaceImpl*>(back)->level().bits.taken());
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    back->Release();
    surface->Release();
    rt->Release();
}

} // namespace
} // namespace d3d9_test
