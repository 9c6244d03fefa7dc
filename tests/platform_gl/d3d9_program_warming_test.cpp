// The program of plain pictures is made with the device; a menu that draws only tinted
// pictures leaves it undrawn, and the backend then draws it once when start-up is over
// (platform::d3d9::gl_warming_after_presents), so that the renderer's work for its first
// draw is done before a later screen needs it. From then on, over a few frames, it draws
// once with each of the states pictures are drawn with. These draws must cover no pixel
// of whatever target is current, happen once, only for programs not drawn yet, and leave
// the frames after them drawing as before.
#include "d3d9_fixture.h"

#include <ostream>
#include <vector>

namespace d3d9_test {
namespace {

constexpr uint32_t texel = 0xFF4080C0u;
using platform::d3d9::gl_warmed_picture_states;
using platform::d3d9::gl_warming_after_presents;
// The frame whose present begins the warming, counted from 0.
constexpr size_t first_warming_frame = gl_warming_after_presents - 1;
// Enough frames for every warming draw, at one a frame at the least.
constexpr int warming_frames = int(platform::d3d9::gl_warming_over_by_present) + 1;

IDirect3DTexture9* one_colour_texture(IDirect3DDevice9* device, uint32_t colour = texel)
{
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(D3D_OK, device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr));
    if (!t)
        return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, t->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch))[x] =
                colour;
    t->UnlockRect(0);
    return t;
}

// The first stage as the texture alone (a plain picture) or the texture times the
// vertices' colour (a tinted one), for colour and alpha alike.
void picture_stage(IDirect3DDevice9* device, bool tinted)
{
    const DWORD op = tinted ? D3DTOP_MODULATE : D3DTOP_SELECTARG1;
    device->SetTextureStageState(0, D3DTSS_COLOROP, op);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
    for (DWORD arg : {D3DTSS_COLORARG1, D3DTSS_ALPHAARG1})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_TEXTURE);
    for (DWORD arg : {D3DTSS_COLORARG2, D3DTSS_ALPHAARG2})
        device->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(arg), D3DTA_DIFFUSE);
}

struct WarmingCase {
    const char* name;
    bool first_frames_tinted; // the frames up to the warming draw tinted pictures only
    uint64_t warming_draws;   // of programs, sent at the warming's first present
};
void PrintTo(const WarmingCase& c, std::ostream* out) { *out << c.name; }

class ProgramWarming : public GlDevice, public ::testing::WithParamInterface<WarmingCase> {
protected:
    // The frames' draws beyond their own, each frame a quad until the warming is over.
    std::vector<uint64_t> draws_beyond_each_frames_quad(bool tinted)
    {
        std::vector<uint64_t> beyond;
        for (int frame = 0; frame < warming_frames; ++frame) {
            const uint64_t before = renderer_draws(device);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            picture_stage(device, tinted);
            device->BeginScene();
            quad(10, 10, 20, 20, 0xFFFFFF00);
            device->EndScene();
            EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
            beyond.push_back(renderer_draws(device) - before - 1);
        }
        return beyond;
    }
};

// The warming draws: those before the warming's first frame, in it and after it, and
// whether they ended before the last frame.
struct Warming {
    uint64_t before = 0, first_frame = 0, later = 0;
    bool ended = false;
};
Warming warming_of(const std::vector<uint64_t>& beyond)
{
    Warming w;
    for (size_t frame = 0; frame < beyond.size(); ++frame)
        (frame < first_warming_frame ? w.before : frame == first_warming_frame ? w.first_frame : w.later) +=
            beyond[frame];
    w.ended = !beyond.empty() && beyond.back() == 0;
    return w;
}

TEST_P(ProgramWarming, draws_undrawn_programs_once_start_up_is_over_and_later_frames_draw_as_before)
{
    const WarmingCase& c = GetParam();
    IDirect3DTexture9* picture = one_colour_texture(device);
    ASSERT_NE(nullptr, picture);
    // Clear where the picture's alpha is 0: drawn unblended, it shows white.
    IDirect3DTexture9* clear_picture = one_colour_texture(device, 0x00FFFFFFu);
    ASSERT_NE(nullptr, clear_picture);
    device->SetTexture(0, picture);
    const Warming w = warming_of(draws_beyond_each_frames_quad(c.first_frames_tinted));
    EXPECT_EQ(0u, w.before) << "nothing is warmed during start-up";
    EXPECT_TRUE(w.ended);
    // The programs, then the first states, in the warming's first frame; every state once.
    EXPECT_LT(c.warming_draws, w.first_frame);
    EXPECT_EQ(c.warming_draws + gl_warmed_picture_states, w.first_frame + w.later);

    // After it, plain and tinted pictures, and a fill of another vertex format, land
    // where and as they were drawn: the textures, the blending (the last warmed state
    // blends) and the program of each draw are its own again.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    picture_stage(device, false);
    quad(10, 10, 20, 20, 0xFFFFFF00);
    device->SetTexture(0, clear_picture);
    quad(10, 40, 20, 20, 0xFFFFFF00);
    device->SetTexture(0, picture);
    picture_stage(device, true);
    quad(40, 10, 20, 20, 0xFFFFFF00);
    device->SetTexture(0, nullptr);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR diffuse;
    };
    const D3DCOLOR green = 0xFF00FF00;
    // A triangle, so that it is drawn rather than written as a clear.
    const Vertex triangle[3] = {{69.5f, 9.5f, 0, 1, green}, {99.5f, 9.5f, 0, 1, green}, {69.5f, 39.5f, 0, 1, green}};
    ASSERT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)));
    device->EndScene();
    device->SetFVF(tl_fvf);
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(texel, at(pixels, 10, 10)) << "the plain picture";
    EXPECT_EQ(texel, at(pixels, 29, 29));
    EXPECT_EQ(0xFF000000u, at(pixels, 30, 30));
    EXPECT_EQ(0xFFFFFFFFu, at(pixels, 20, 50)) << "the clear picture, unblended";
    EXPECT_EQ(0xFF408000u, at(pixels, 40, 10)) << "the tinted picture";
    EXPECT_EQ(0xFF408000u, at(pixels, 59, 29));
    EXPECT_EQ(green, at(pixels, 70, 10)) << "the fill";
    EXPECT_EQ(0xFF000000u, at(pixels, 0, 0));
    clear_picture->Release();
    picture->Release();
}

INSTANTIATE_TEST_SUITE_P(GlDevice, ProgramWarming,
                         ::testing::Values(WarmingCase{"after_tinted_pictures", true, 1},
                                           WarmingCase{"after_plain_pictures", false, 0}),
                         [](const ::testing::TestParamInfo<WarmingCase>& info) { return info.param.name; });

// The warming draws go to the target that is current when the frames are shown and
// leave every pixel of it as it was.
TEST_F(GlDevice, warming_draws_cover_no_pixel_of_the_current_target)
{
    IDirect3DTexture9* target = make_texture(64, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, target);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, &surface));
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, surface));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010, 1.0f, 0);
    const uint64_t before = renderer_draws(device);
    for (int frame = 0; frame < warming_frames; ++frame)
        ASSERT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(1u + gl_warmed_picture_states, renderer_draws(device) - before)
        << "the picture program and states warmed";
    const std::vector<uint32_t> pixels = read_target();
    int wrong = 0;
    for (UINT y = 0; y < 32; ++y)
        for (UINT x = 0; x < 64; ++x)
            if (at(pixels, x, y) != 0x80402010u && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << at(pixels, x, y);
    EXPECT_EQ(0, wrong);
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    back->Release();
    surface->Release();
    target->Release();
}

} // namespace
} // namespace d3d9_test
