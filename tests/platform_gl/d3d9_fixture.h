#pragma once
// A window and an OpenGL-backed device for the drawing tests, with helpers that
// draw pre-transformed quads and read the target back.
#include "platform/d3d9/backend.h"
#include "tests/platform_gl/draw_gathering_guard.h"
#include "platform/d3d9/d3d9.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace d3d9_test {

using namespace platform::d3d9;

// Pre-transformed vertex with colour and one texture pair.
struct TlVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Restores how the OpenGL backend's stream waits for draws.
class StreamSyncGuard {
public:
    explicit StreamSyncGuard(StreamSync sync) : m_saved(stream_sync()) { set_stream_sync(sync); }
    ~StreamSyncGuard() { set_stream_sync(m_saved); }
    StreamSyncGuard(const StreamSyncGuard&) = delete;
    StreamSyncGuard& operator=(const StreamSyncGuard&) = delete;

private:
    StreamSync m_saved;
};

class GlDevice : public ::testing::Test {
protected:
    static constexpr UINT width = 160, height = 140;

    void SetUp() override
    {
        platform::os::WindowOptions options;
        options.title = "d3d9 test";
        options.width = int(width);
        options.height = int(height);
        m_window = platform::os::Window::create(options);
        ASSERT_TRUE(m_window) << "no window";
        use_gl_backend();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, d3d);
        params = D3DPRESENT_PARAMETERS{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.hDeviceWindow = m_window->native();
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        ASSERT_EQ(D3D_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window->native(),
                                             D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetFVF(tl_fvf);
    }

    void TearDown() override
    {
        if (device) {
            EXPECT_EQ(0u, device->Release()) << "the device outlived its last reference";
        }
        if (d3d)
            d3d->Release();
        m_window.reset();
    }

    IDirect3DTexture9* make_texture(UINT w, UINT h, D3DFORMAT format, D3DPOOL pool = D3DPOOL_MANAGED,
                                    DWORD usage = 0)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(D3D_OK, device->CreateTexture(w, h, 1, usage, format, pool, &t, nullptr));
        return t;
    }

    // A quad covering pixels [x, x+w) x [y, y+h) with texture coordinates 0..u1, 0..v1.
    void quad(float x, float y, float w, float h, D3DCOLOR colour = 0xFFFFFFFF, float u1 = 1, float v1 = 1)
    {
        const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + w, y1 = y0 + h;
        const TlVertex v[4] = {{x0, y0, 0, 1, colour, 0, 0},
                               {x1, y0, 0, 1, colour, u1, 0},
                               {x0, y1, 0, 1, colour, 0, v1},
                               {x1, y1, 0, 1, colour, u1, v1}};
        EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
    }

    // The render target's pixels as 0xAARRGGBB, row by row.
    std::vector<uint32_t> read_target()
    {
        IDirect3DSurface9* target = nullptr;
        EXPECT_EQ(D3D_OK, device->GetRenderTarget(0, &target));
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        EXPECT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                              D3DPOOL_SYSTEMMEM, &copy, nullptr));
        EXPECT_EQ(D3D_OK, device->GetRenderTargetData(target, copy));
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(D3D_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        std::vector<uint32_t> pixels(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                pixels[y * desc.Width + x] =
                    static_cast<const uint32_t*>(static_cast<const void*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                          y * locked.Pitch))[x];
        copy->UnlockRect();
        copy->Release();
        target->Release();
        m_read_width = desc.Width;
        return pixels;
    }

    uint32_t at(const std::vector<uint32_t>& pixels, UINT x, UINT y) const { return pixels[y * m_read_width + x]; }

    // The target's top-left w x h pixels must be expected (row by row); the first few
    // that differ are named.
    void expect_target(const std::vector<uint32_t>& expected, int w, int h)
    {
        const std::vector<uint32_t> pixels = read_target();
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(pixels, UINT(x), UINT(y)) != expected[size_t(y) * size_t(w) + size_t(x)] && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") " << std::hex << at(pixels, UINT(x), UINT(y))
                                  << " instead of " << expected[size_t(y) * size_t(w) + size_t(x)];
        EXPECT_EQ(0, wrong);
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};

private:
    std::unique_ptr<platform::os::Window> m_window;
    UINT m_read_width = width;
};

// A device made under the stream waiting named by the second half of the test's
// parameter; the first half is the case itself. The waiting comes back after the test.
template <class Case>
class GlDeviceUnderSync : public GlDevice, public ::testing::WithParamInterface<std::tuple<Case, StreamSync>> {
protected:
    void SetUp() override
    {
        m_sync.emplace(std::get<1>(this->GetParam())); // read when the device is made
        GlDevice::SetUp();
    }

private:
    std::optional<StreamSyncGuard> m_sync;
};

// The test name of a case run under a stream waiting: the case's name, marked when fences wait.
template <class Case>
std::string name_under_sync(const ::testing::TestParamInfo<std::tuple<Case, StreamSync>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == StreamSync::fences ? "_with_fences" : "");
}

} // namespace d3d9_test
