// The back buffer keeps Direct3D's top-down rows whether it is the window's own
// framebuffer (a window of its size) or an off-screen target (a window of another
// size): clears, scissors, viewports, culling, read-backs, copies in and out of it and
// writes into it land on the same pixels either way.
#include "platform/d3d9/backend.h"
#include "platform/d3d9/d3d9.h"
#include "platform/os/log_sink.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform::d3d9;

// The members must match tl_fvf in order and size: four position floats, then the colour, 20 bytes
// in all. Positions are already in screen pixels, so no transform applies.
struct TlVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
};
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The sink is a lambda without captures, which turns into a plain function pointer, so its lines
// need a place outside the LogCapture object. Two captures alive at once would share this list.
std::vector<std::string>& captured()
{
    static std::vector<std::string> lines;
    return lines;
}

// Collects the platform's log lines for a scope and puts the previous sink back.
class LogCapture {
public:
    // The old sink is read in the initialiser, before the body replaces it.
    LogCapture() : m_previous(platform::log_sink())
    {
        captured().clear();
        platform::set_log_sink([](platform::LogLevel, const char*, const char* text) { captured().push_back(text); });
    }
    ~LogCapture() { platform::set_log_sink(m_previous); }
    bool saw(const std::string& part) const
    {
        for (const std::string& line : captured())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    platform::LogSink m_previous;
};

// One row of a test. The last two members have defaults, so rows that do not care about depth get
// a 16-bit window and a device without depth.
struct WindowSetup {
    const char* name;
    int window_w, window_h;
    UINT back_w, back_h;
    bool window_is_back_buffer;
    int window_depth_bits = 16;
    bool device_wants_depth = false;
};

class BackBuffer {
public:
    // Opens the window and a device on it. If either step fails, device stays null and the caller
    // has to check it before use.
    explicit BackBuffer(const WindowSetup& s) : width(s.back_w), height(s.back_h)
    {
        platform::os::WindowOptions options;
        options.title = "back buffer test";
        options.width = s.window_w;
        options.height = s.window_h;
        options.depth_bits = s.window_depth_bits;
        window = platform::os::Window::create(options);
        if (!window)
            return;
        use_gl_backend();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = s.back_w;
        params.BackBufferHeight = s.back_h;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferCount = 1;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.hDeviceWindow = window->native();
        params.Windowed = TRUE;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        params.EnableAutoDepthStencil = s.device_wants_depth;
        params.AutoDepthStencilFormat = s.device_wants_depth ? D3DFMT_D24S8 : D3DFMT_UNKNOWN;
        if (d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->native(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                              &device) != D3D_OK)
            device = nullptr;
        if (device) {
            // State that quad() relies on: it sets neither the vertex format nor culling itself,
            // and with culling off either winding is drawn.
            device->SetRenderState(D3DRS_LIGHTING, FALSE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->SetFVF(tl_fvf);
            // GetRenderTarget adds a reference, which the destructor gives back.
            device->GetRenderTarget(0, &back);
        }
    }
    // The back buffer goes before the device, and the device before the Direct3D object. The
    // window is a member, so it is destroyed after this body and outlives the device that draws
    // into it.
    ~BackBuffer()
    {
        if (back)
            back->Release();
        if (device) {
            // A count of zero shows that no reference is left, so a surface or texture that a test
            // forgot to release fails here.
            EXPECT_EQ(0u, device->Release());
        }
        if (d3d)
            d3d->Release();
    }

    // Pixels [x, x + w) x [y, y + h) at depth z; clockwise on screen unless turned.
    void quad(float x, float y, float w, float h, D3DCOLOR colour, bool counter_clockwise = false, float z = 0)
    {
        // Direct3D 9 puts pixel centres on whole coordinates, so the corners move by half a pixel.
        // A quad at x = 2 of width 10 spans 1.5 to 11.5 and covers columns 2 to 11 exactly.
        const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + w, y1 = y0 + h;
        TlVertex v[4] = {{x0, y0, z, 1, colour}, {x1, y0, z, 1, colour}, {x0, y1, z, 1, colour},
                         {x1, y1, z, 1, colour}};
        // The strip runs top left, top right, bottom left, bottom right. Swapping the middle two
        // covers the same pixels with the opposite winding.
        if (counter_clockwise)
            std::swap(v[1], v[2]);
        EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex)));
    }

    // Returns the surface as tightly packed rows, top row first. w and h must be the surface's own
    // size, because GetRenderTargetData demands a system-memory copy of equal size and format.
    std::vector<uint32_t> read(IDirect3DSurface9* surface, UINT w, UINT h)
    {
        IDirect3DSurface9* copy = nullptr;
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        EXPECT_EQ(D3D_OK, device->CreateOffscreenPlainSurface(w, h, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr));
        EXPECT_EQ(D3D_OK, device->GetRenderTargetData(surface, copy));
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(D3D_OK, copy->LockRect(&locked, nullptr, D3DLOCK_READONLY));
        std::vector<uint32_t> pixels(size_t(w) * h);
        // Goes row by row because Pitch may be larger than w * 4 bytes.
        for (UINT y = 0; y < h; ++y)
            std::memcpy(&pixels[size_t(y) * w], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                        size_t(w) * 4);
        copy->UnlockRect();
        copy->Release();
        return pixels;
    }

    std::unique_ptr<platform::os::Window> window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* back = nullptr;
    UINT width, height;
};

TEST(GlBackBuffer, keeps_direct3d_rows_in_the_window_and_off_screen)
{
    const WindowSetup setups[] = {
        {"window of the back buffer's size", 96, 72, 96, 72, true},
        {"larger window", 128, 100, 96, 72, false},
    };
    for (const WindowSetup& s : setups) {
        SCOPED_TRACE(s.name);
        LogCapture log;
        BackBuffer b(s);
        ASSERT_TRUE(b.device) << "no device";
        // The log line is how the test learns which of the two arrangements the backend chose; the
        // pixels below must be the same for both.
        EXPECT_EQ(log.saw("is the window's framebuffer"), s.window_is_back_buffer);
        IDirect3DDevice9* d = b.device;

        ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0));
        d->BeginScene();
        b.quad(2, 3, 10, 5, 0xFFFF0000);
        b.quad(2, 3, 10, 1, 0xFFFF00FF); // the top row marks which way is up
        // Direct3D culls counter-clockwise triangles by default.
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        // If drawing were mirrored vertically without adjusting the culling, windings would turn
        // over: this quad would appear and the next one vanish.
        b.quad(30, 3, 6, 6, 0xFFFFFFFF, true);
        b.quad(40, 3, 6, 6, 0xFFFFFF00);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // A scissored clear and a viewport that clips a quad drawn past it.
        const RECT scissor{20, 40, 30, 44};
        // Right and bottom are exclusive, so the clear reaches columns 20 to 29 and rows 40 to 43.
        d->SetScissorRect(&scissor);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
        D3DVIEWPORT9 vp{60, 50, 8, 6, 0.0f, 1.0f};
        d->SetViewport(&vp);
        // Pre-transformed vertices are not moved by the viewport, just clipped: of columns 50 to
        // 89 and rows 40 to 79, the part in 60 to 67 by 50 to 55 remains.
        b.quad(50, 40, 40, 40, 0xFF00FFFF);
        D3DVIEWPORT9 full{0, 0, b.width, b.height, 0.0f, 1.0f};
        // The full viewport comes back because a later Clear is limited to the viewport too.
        d->SetViewport(&full);
        d->EndScene();

        // Writes into the back buffer from a system-memory surface.
        IDirect3DSurface9* patch = nullptr;
        ASSERT_EQ(D3D_OK, d->CreateOffscreenPlainSurface(3, 2, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &patch, nullptr));
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(D3D_OK, patch->LockRect(&locked, nullptr, 0));
        // The two rows differ in colour, so an upload that turns them over is noticed.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch))[x] =
                    y == 0 ? 0xFF808080 : 0xFF404040;
        patch->UnlockRect();
        const POINT at{80, 10};
        // With no source rectangle the whole 3 x 2 patch lands on columns 80 to 82 and rows 10 to
        // 11.
        ASSERT_EQ(D3D_OK, d->UpdateSurface(patch, nullptr, b.back, &at));
        patch->Release();

        const std::vector<uint32_t> px = b.read(b.back, b.width, b.height);
        // The top byte of X8R8G8B8 carries no meaning, so it is forced to 0xFF before comparing.
        auto pixel = [&](UINT x, UINT y) { return px[size_t(y) * b.width + x] | 0xFF000000u; };
        // The checks sit on both sides of the edges: (11, 7) is the last pixel of the first quad,
        // while (12, 7) and (2, 8) just outside keep the blue of the clear. A shift by one pixel
        // fails at least one of them.
        EXPECT_EQ(pixel(2, 3), 0xFFFF00FFu);
        EXPECT_EQ(pixel(11, 3), 0xFFFF00FFu);
        EXPECT_EQ(pixel(2, 4), 0xFFFF0000u);
        EXPECT_EQ(pixel(11, 7), 0xFFFF0000u);
        EXPECT_EQ(pixel(12, 7), 0xFF0000FFu);
        EXPECT_EQ(pixel(2, 8), 0xFF0000FFu);
        EXPECT_EQ(pixel(32, 5), 0xFF0000FFu) << "counter-clockwise quad culled";
        EXPECT_EQ(pixel(42, 5), 0xFFFFFF00u) << "clockwise quad drawn";
        EXPECT_EQ(pixel(20, 40), 0xFF00FF00u);
        EXPECT_EQ(pixel(29, 43), 0xFF00FF00u);
        EXPECT_EQ(pixel(20, 44), 0xFF0000FFu);
        EXPECT_EQ(pixel(20, 39), 0xFF0000FFu);
        EXPECT_EQ(pixel(60, 50), 0xFF00FFFFu);
        EXPECT_EQ(pixel(67, 55), 0xFF00FFFFu);
        EXPECT_EQ(pixel(59, 50), 0xFF0000FFu);
        EXPECT_EQ(pixel(60, 56), 0xFF0000FFu);
        EXPECT_EQ(pixel(80, 10), 0xFF808080u);
        EXPECT_EQ(pixel(82, 11), 0xFF404040u);
        EXPECT_EQ(pixel(80, 12), 0xFF0000FFu);

        // Out of the back buffer into a render target, and back in doubled.
        IDirect3DTexture9* rt = nullptr;
        ASSERT_EQ(D3D_OK, d->CreateTexture(10, 5, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt,
                                           nullptr));
        IDirect3DSurface9* rt_surface = nullptr;
        rt->GetSurfaceLevel(0, &rt_surface);
        // 10 x 5 pixels, the size of the texture, so this copy does not scale. It takes exactly
        // the first quad with its marked top row.
        const RECT band{2, 3, 12, 8};
        ASSERT_EQ(D3D_OK, d->StretchRect(b.back, &band, rt_surface, nullptr, D3DTEXF_POINT));
        const std::vector<uint32_t> copied = b.read(rt_surface, 10, 5);
        EXPECT_EQ(copied[0] | 0xFF000000u, 0xFFFF00FFu);
        EXPECT_EQ(copied[9] | 0xFF000000u, 0xFFFF00FFu);
        EXPECT_EQ(copied[10] | 0xFF000000u, 0xFFFF0000u);
        EXPECT_EQ(copied[49] | 0xFF000000u, 0xFFFF0000u);
        // 20 x 10 pixels, twice the source, so a source pixel becomes a 2 x 2 block. The marked
        // row fills rows 60 and 61, and red starts at row 62.
        const RECT doubled{50, 60, 70, 70};
        ASSERT_EQ(D3D_OK, d->StretchRect(rt_surface, nullptr, b.back, &doubled, D3DTEXF_POINT));
        const std::vector<uint32_t> again = b.read(b.back, b.width, b.height);
        EXPECT_EQ(again[size_t(61) * b.width + 50] | 0xFF000000u, 0xFFFF00FFu);
        EXPECT_EQ(again[size_t(62) * b.width + 69] | 0xFF000000u, 0xFFFF0000u);
        EXPECT_EQ(again[size_t(69) * b.width + 69] | 0xFF000000u, 0xFFFF0000u);
        rt_surface->Release();
        rt->Release();

        // Presenting whole, part of it elsewhere, then drawing the next frame.
        EXPECT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
        // Both rectangles are 48 x 36, so the part is moved by (10, 10) and not scaled.
        const RECT part{0, 0, 48, 36}, placed{10, 10, 58, 46};
        EXPECT_EQ(D3D_OK, d->Present(&part, &placed, nullptr, nullptr));
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
        // Checking the first and the last pixel shows that neither Present left a smaller
        // viewport, a scissor or another target behind for the next frame.
        const std::vector<uint32_t> next = b.read(b.back, b.width, b.height);
        EXPECT_EQ(next[0] | 0xFF000000u, 0xFF123456u);
        EXPECT_EQ(next.back() | 0xFF000000u, 0xFF123456u);
    }
}

// A window made without depth still serves as the back buffer of a device that tests
// no depth; a device that wants depth gets it all the same, in a back buffer of its own.
TEST(GlBackBuffer, a_window_without_depth_serves_devices_without_depth_and_others_get_their_own)
{
    const WindowSetup setups[] = {
        {"no depth anywhere", 96, 72, 96, 72, true, 0, false},
        {"a device that wants depth on a window without", 96, 72, 96, 72, false, 0, true},
        {"a device that wants depth on a window with it", 96, 72, 96, 72, true, 16, true},
    };
    for (const WindowSetup& s : setups) {
        SCOPED_TRACE(s.name);
        LogCapture log;
        BackBuffer b(s);
        ASSERT_TRUE(b.device) << "no device";
        EXPECT_EQ(log.saw("is the window's framebuffer"), s.window_is_back_buffer);
        IDirect3DDevice9* d = b.device;
        // Direct3D rejects a depth clear when no depth buffer is attached, so the flag is added
        // just for devices that asked for one.
        const DWORD clear = D3DCLEAR_TARGET | (s.device_wants_depth ? D3DCLEAR_ZBUFFER : 0);
        ASSERT_EQ(D3D_OK, d->Clear(0, nullptr, clear, 0xFF000000, 1.0f, 0));
        d->BeginScene();
        d->SetRenderState(D3DRS_ZENABLE, s.device_wants_depth ? D3DZB_TRUE : D3DZB_FALSE);
        // The near quad covers 10 to 29 on both axes and the far one 20 to 39, so they meet in 20
        // to 29. The near one is drawn first, so that drawing order alone would give the wrong
        // winner when depth is tested.
        b.quad(10, 10, 20, 20, 0xFFFF0000, false, 0.25f); // near
        b.quad(20, 20, 20, 20, 0xFF00FF00, false, 0.75f); // far: behind the near one where they meet
        d->EndScene();
        const std::vector<uint32_t> pixels = b.read(b.back, b.width, b.height);
        const auto at = [&](int x, int y) { return pixels[size_t(y) * b.width + size_t(x)] | 0xFF000000u; };
        EXPECT_EQ(at(12, 12), 0xFFFF0000u);
        EXPECT_EQ(at(35, 35), 0xFF00FF00u);
        // Where both lie, depth keeps the near quad; without it the later one wins.
        EXPECT_EQ(at(25, 25), s.device_wants_depth ? 0xFFFF0000u : 0xFF00FF00u);
        EXPECT_EQ(D3D_OK, d->Present(nullptr, nullptr, nullptr, nullptr));
    }
}

} // namespace
