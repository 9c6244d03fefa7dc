// Render-target textures, copies between surfaces, and the lost-device path on
// the OpenGL backend.
#include "d3d9_fixture.h"
#include "support/env_var.h"

#include <cstdlib>

namespace d3d9_test {
namespace {

// Drawing into a render-target texture, reading it back, and drawing it as a
// texture onto the back buffer all keep Direct3D's top-left rows.
TEST_F(GlDevice, render_target_texture_reads_back_and_draws)
{
    IDirect3DTexture9* rt = make_texture(32, 16, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(nullptr, rt);
    IDirect3DSurface9* rt_surface = nullptr;
    ASSERT_EQ(D3D_OK, rt->GetSurfaceLevel(0, &rt_surface));
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device->GetRenderTarget(0, &back));

    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, rt_surface));
    D3DVIEWPORT9 vp{};
    device->GetViewport(&vp);
    EXPECT_EQ(32u, vp.Width) << "a new target brings a full viewport";
    EXPECT_EQ(16u, vp.Height);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    // The stage state stays set after the target changes back. No texture is bound yet, so both
    // bands take colour and alpha from their vertices.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2); // alpha from the vertices
    device->BeginScene();
    quad(0, 0, 16, 4, 0xFFFF0000); // top-left red band
    quad(16, 12, 16, 4, 0x8000FF00); // bottom-right half-transparent green
    device->EndScene();

    std::vector<uint32_t> pixels = read_target();
    // The red quad fills x 0 to 15 and y 0 to 3, so (15, 3) is its last pixel and (16, 3) still
    // holds the clear. The green one starts at (16, 12) and ends at 16 + 16 - 1 = 31, 12 + 4 - 1 =
    // 15.
    EXPECT_EQ(0xFFFF0000u, at(pixels, 0, 0));
    EXPECT_EQ(0xFFFF0000u, at(pixels, 15, 3));
    EXPECT_EQ(0x00000000u, at(pixels, 16, 3));
    EXPECT_EQ(0x8000FF00u, at(pixels, 31, 15)) << "alpha is kept in an A8R8G8B8 target";

    // The texture must stop being the render target before it is sampled, as Direct3D does not
    // define drawing from a surface that is also being drawn into.
    ASSERT_EQ(D3D_OK, device->SetRenderTarget(0, back));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    device->SetTexture(0, rt);
    device->BeginScene();
    // The quad has the texture's own 32 x 16 size, so one texel falls on one pixel: texel (31, 15)
    // lands on (50 + 31, 60 + 15) = (81, 75). Blending is off, so the green's alpha of 0x80 does
    // not mix it with the blue behind.
    quad(50, 60, 32, 16);
    device->EndScene();
    device->SetTexture(0, nullptr);
    pixels = read_target();
    EXPECT_EQ(0xFFFF0000u, at(pixels, 50, 60)) << "the target's top row drawn at the top";
    EXPECT_EQ(0xFF00FF00u, at(pixels, 81, 75)) << "its bottom-right corner at the bottom right";
    EXPECT_EQ(0xFF0000FFu, at(pixels, 49, 60));

    // StretchRect doubles the target onto the back buffer.
    const RECT dest{0, 0, 64, 32};
    ASSERT_EQ(D3D_OK, device->StretchRect(rt_surface, nullptr, back, &dest, D3DTEXF_POINT));
    pixels = read_target();
    // Each texel becomes 2 x 2 pixels. The 16 x 4 red band grows to 32 x 8, with (31, 7) its last
    // pixel, and texel (31, 15) reaches (63, 31). The green check sets the alpha bits itself, so
    // only colour counts there.
    EXPECT_EQ(0xFFFF0000u, at(pixels, 31, 7));
    EXPECT_EQ(0xFF00FF00u, at(pixels, 63, 31) | 0xFF000000u);

    // GetSurfaceLevel and GetRenderTarget each handed out a reference. They are given back here
    // because TearDown expects the device's own last Release to return 0.
    rt_surface->Release();
    back->Release();
    rt->Release();
}

// A sysmem texture updated into a default-pool one draws the new texels.
TEST_F(GlDevice, update_texture_uploads_the_staging_copy)
{
    IDirect3DTexture9* staging = make_texture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    IDirect3DTexture9* video = make_texture(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(staging && video);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3DERR_INVALIDCALL, video->LockRect(0, &locked, nullptr, 0)) << "video memory is not lockable";
    ASSERT_EQ(D3D_OK, staging->LockRect(0, &locked, nullptr, 0));
    // Rows are Pitch bytes apart, which may be more than the 4 x 4 = 16 bytes of texels in a row,
    // so each row's start is computed in bytes.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch))[x] =
                0xFF112233;
    staging->UnlockRect(0);
    EXPECT_EQ(D3DERR_INVALIDCALL, device->SetTexture(0, staging)) << "system memory cannot be drawn from";
    ASSERT_EQ(D3D_OK, device->UpdateTexture(staging, video));
    device->SetTexture(0, video);
    device->BeginScene();
    // The quad's default white leaves the texels unchanged when the default stage multiplies them
    // by the vertex colour.
    quad(0, 0, 4, 4);
    device->EndScene();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(0xFF112233u, at(read_target(), 2, 2));
    staging->Release();
    video->Release();
}

// A forced loss: Present reports it, the device asks to be reset, Reset waits
// until every video-memory resource is released, and afterwards the device
// draws again from default states.
TEST_F(GlDevice, forced_loss_runs_release_and_restore)
{
    IDirect3DTexture9* video = make_texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET);
    IDirect3DTexture9* managed = make_texture(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    // A value other than the default, so that the check after Reset can tell whether the states
    // really went back.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);

    force_device_lost(device, 1);
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    // The order of these two queries matters: the first still answers that the device is lost, and
    // only the next one says it may be reset.
    EXPECT_EQ(D3DERR_DEVICELOST, device->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    device->BeginScene();
    EXPECT_EQ(D3D_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0)) << "calls pass while lost";
    quad(0, 0, 4, 4);
    device->EndScene();

    EXPECT_EQ(D3DERR_INVALIDCALL, device->Reset(&params)) << "a default-pool texture is still held";
    video->Release();
    ASSERT_EQ(D3D_OK, device->Reset(&params));
    EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
    // Starts at 1 so that a GetRenderState that wrote nothing would not pass for the expected 0.
    DWORD blend = 1;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(0u, blend) << "Reset brings the default states back";

    // Reset also dropped the vertex format chosen in SetUp, and quad() relies on it. Culling is
    // back at its default too, but quad() winds its corners clockwise on the screen, which that
    // default keeps.
    device->SetFVF(tl_fvf);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTexture(0, managed); // managed textures survive the reset
    device->BeginScene();
    quad(1, 1, 2, 2, 0xFF00FF00);
    device->EndScene();
    device->SetTexture(0, nullptr);
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    const std::vector<uint32_t> pixels = read_target();
    EXPECT_EQ(0xFF000000u, at(pixels, 1, 1)) << "the managed texture's zero texels modulate to black";
    managed->Release();
}

// KORVO_D3D_FORCE_LOST loses a new device at the listed presents.
TEST_F(GlDevice, environment_schedules_losses)
{
    // The fixture's device was made without the variable, so it makes way for a new one. The
    // pointer is cleared so that TearDown does not release it again should the creation below
    // fail.
    device->Release();
    device = nullptr;
    D3DPRESENT_PARAMETERS p = params;
    {
        // The variable is needed only while the device is created; the presents come after this
        // block. Counting starts at 1, so "2" lets the first present through and loses the second.
        const korvo::test::EnvVar losses("KORVO_D3D_FORCE_LOST", "2");
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, params.hDeviceWindow,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device));
    }
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICELOST, device->Present(nullptr, nullptr, nullptr, nullptr));
    // Unlike the forced loss above, the very first query here already asks for a reset.
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device->TestCooperativeLevel());
    // No default-pool resource is held in this test, so Reset succeeds at once.
    ASSERT_EQ(D3D_OK, device->Reset(&p));
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace d3d9_test

namespace d3d9_test {
namespace {

// Two devices at once, each on its own window and context, drawn in turn.
TEST_F(GlDevice, two_devices_keep_their_own_contexts)
{
    platform::os::WindowOptions options;
    options.width = 32;
    options.height = 32;
    auto other_window = platform::os::Window::create(options);
    ASSERT_TRUE(other_window);
    D3DPRESENT_PARAMETERS p = params;
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 32;
    p.hDeviceWindow = other_window->native();
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, other_window->native(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &p, &other));
    IDirect3DTexture9* mine = make_texture(2, 2, D3DFMT_A8R8G8B8);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    // Clearing the two devices in turn makes each call find its own context again. Had this clear
    // gone to the first device's target, the red expected at (5, 5) would be green.
    other->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    device->SetTexture(0, mine);
    device->BeginScene();
    quad(0, 0, 2, 2, 0xFFFFFFFF);
    device->EndScene();
    device->SetTexture(0, nullptr);
    mine->Release(); // deleted while the other context may be current
    // The second device goes before its window, which lives until the end of the test, and before
    // the read below, so the first device must still work once the other is gone.
    other->Release();
    const std::vector<uint32_t> pixels = read_target();
    // Nothing was written to the 2 x 2 texture, so its zero texels times white give black at (0,
    // 0), while (5, 5) lies outside the quad and keeps the clear.
    EXPECT_EQ(0xFF000000u, at(pixels, 0, 0)) << "the zeroed texture drew black";
    EXPECT_EQ(0xFFFF0000u, at(pixels, 5, 5)) << "this device's clear, not the other's";
}

} // namespace
} // namespace d3d9_test
