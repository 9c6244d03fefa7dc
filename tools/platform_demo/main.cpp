// Shows the Direct3D stand-in at work: a PNG picture, coloured and blended
// triangles, a render-target texture and an untransformed rotating triangle,
// on the main window. Runs until the window closes or --frames N frames were
// shown; --screenshot FILE writes the last frame as a PNG (headless runs use
// SDL_VIDEODRIVER=offscreen).
#include "png_io.h"
#include "platform/d3d9/d3d9.h"
#include "platform/audio/mixer.h"
#include "platform/window/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace platform::d3d9;

namespace {

// A vertex already in screen pixels. The fields follow the order Direct3D expects for tl_fvf, 28
// bytes in all, and sizeof is passed as the stride, so the struct and the format have to change
// together.
struct TlVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex that goes through the matrices, 16 bytes, matching the D3DFVF_XYZ | D3DFVF_DIFFUSE set
// before it is drawn.
struct Vertex {
    float x, y, z;
    D3DCOLOR diffuse;
};

// Size of both the window and the back buffer; the projection in draw_frame depends on their
// ratio.
constexpr UINT screen_w = 640, screen_h = 480;

// The picture shown when no --image is given: made here, encoded to PNG and
// decoded again, so the PNG path runs either way.
platform_demo::Picture built_in_picture()
{
    platform_demo::Picture p;
    p.width = 128;
    p.height = 96;
    p.pixels.resize(size_t(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool check = ((x / 16) + (y / 16)) % 2 == 0;
            // Red reaches 127 * 2 = 254 and green 95 * 2 = 190, so both stay within their byte
            // when shifted into the pixel. A larger picture would need another scale.
            const uint32_t r = uint32_t(x * 2), g = uint32_t(y * 2), b = check ? 0xE0u : 0x40u;
            const float dx = float(x) - 64.0f, dy = float(y) - 48.0f;
            // Opaque inside a circle of radius 44 round the centre, partly see-through outside it,
            // so that blending shows at the corners.
            const uint32_t a = dx * dx + dy * dy < 44.0f * 44.0f ? 0xFFu : 0x60u;
            p.pixels[size_t(y) * p.width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

// The caller releases the texture; null means it could not be created. The managed pool lets it
// live through a device reset, which is why main rebuilds only the render target there.
IDirect3DTexture9* make_texture(IDirect3DDevice9* device, const platform_demo::Picture& picture)
{
    IDirect3DTexture9* t = nullptr;
    if (FAILED(device->CreateTexture(UINT(picture.width), UINT(picture.height), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &t, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(t->LockRect(0, &locked, nullptr, 0))) {
        // Copied row by row because Pitch, the distance between rows in the texture, may be larger
        // than width * 4.
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                        picture.pixels.data() + size_t(y) * picture.width, size_t(picture.width) * 4);
        t->UnlockRect(0);
    }
    return t;
}

void quad(IDirect3DDevice9* device, float x, float y, float w, float h, D3DCOLOR colour)
{
    // Direct3D 9 puts pixel centres on whole coordinates, so half a pixel is taken off to line
    // texels up with pixels. A quad at x = 20 with width 128 spans 19.5 to 147.5 and covers pixels
    // 20 to 147.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + w, y1 = y0 + h;
    // Strip order: top left, top right, bottom left, bottom right; the two triangles share the
    // middle two corners.
    const TlVertex v[4] = {{x0, y0, 0, 1, colour, 0, 0},
                           {x1, y0, 0, 1, colour, 1, 0},
                           {x0, y1, 0, 1, colour, 0, 1},
                           {x1, y1, 0, 1, colour, 1, 1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
}

bool screenshot(IDirect3DDevice9* device, const std::string& path)
{
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->GetRenderTarget(0, &back)))
        return false;
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // The back buffer is not lockable by default, so it is copied to a system-memory surface,
    // which GetRenderTargetData requires to have the same size and format.
    bool ok = SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                            &copy, nullptr)) &&
              SUCCEEDED(device->GetRenderTargetData(back, copy));
    platform_demo::Picture picture;
    D3DLOCKED_RECT locked{};
    if (ok && SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        picture.width = int(desc.Width);
        picture.height = int(desc.Height);
        picture.pixels.resize(size_t(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                uint32_t p;
                std::memcpy(&p, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                // The back buffer's X8 byte carries no alpha, so it is set to opaque: 0x00123456
                // becomes 0xFF123456. Otherwise the PNG could come out see-through.
                picture.pixels[y * desc.Width + x] = p | 0xFF000000u;
            }
        copy->UnlockRect();
    } else {
        ok = false;
    }
    // Reached on success and failure alike; copy stays null when the surface was not created.
    if (copy)
        copy->Release();
    back->Release();
    std::string error;
    if (ok && !platform_demo::write_png_file(path, picture, error)) {
        std::fprintf(stderr, "platform_demo: %s\n", error.c_str());
        ok = false;
    }
    return ok;
}

// Draws the small target first and then the main scene, which samples it. The size argument gives
// the picture's dimensions for its quads, and frame drives both animations. The caller must pass a
// texture and a target that are not null.
void draw_frame(IDirect3DDevice9* device, IDirect3DTexture9* picture, const platform_demo::Picture& size,
                IDirect3DTexture9* target, int frame)
{
    // The render target: a small scene drawn once per frame and shown as a texture.
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* rt = nullptr;
    // Both calls add a reference, dropped again once the back buffer is restored. A reference left
    // on the target's surface would make a later device Reset fail.
    device->GetRenderTarget(0, &back);
    target->GetSurfaceLevel(0, &rt);
    // Setting a render target also sets the viewport to the whole of it: 128x64 here, and the full
    // back buffer when that is put back.
    device->SetRenderTarget(0, rt);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF302010, 1.0f, 0);
    device->BeginScene();
    device->SetFVF(tl_fvf);
    device->SetTexture(0, nullptr);
    // Squares 16 pixels apart, moving down one pixel a frame and wrapping at the target's height
    // of 64: for i = 3 and frame 30, y is 69 % 64 = 5. The largest colour product, 7 * 0x1F3F5F,
    // still fits in 24 bits and leaves the alpha alone.
    for (int i = 0; i < 8; ++i)
        quad(device, float(i * 16), float((i * 13 + frame) % 64), 12, 12, 0xFF000000u | uint32_t(i * 0x1F3F5F));
    device->EndScene();
    device->SetRenderTarget(0, back);
    rt->Release();
    back->Release();

    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF101830, 1.0f, 0);
    device->BeginScene();
    // The vertices have no normals, so lighting is turned off to show their own colours. With
    // culling off, the winding of the triangles does not matter.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Multiplies the texture's alpha by the vertex colour's, so that both count in the blend.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetFVF(tl_fvf);

    // The picture, at its size and stretched.
    device->SetTexture(0, picture);
    quad(device, 20, 20, float(size.width), float(size.height), 0xFFFFFFFF);
    quad(device, 20, 140, float(size.width) * 2, float(size.height) * 2, 0xFFFFFFFF);

    // The render target as a texture.
    device->SetTexture(0, target);
    quad(device, 300, 20, 128, 64, 0xFFFFFFFF);

    // Coloured triangles, untextured.
    device->SetTexture(0, nullptr);
    // Two separate triangles: the first three vertices are opaque, the last three have alpha 0x80
    // and let about half of the background through.
    const TlVertex tri[6] = {{460, 40, 0, 1, 0xFFFF0000, 0, 0},  {620, 40, 0, 1, 0xFF00FF00, 0, 0},
                             {540, 180, 0, 1, 0xFF0000FF, 0, 0}, {300, 300, 0, 1, 0x80FFFF00, 0, 0},
                             {460, 460, 0, 1, 0x80FF00FF, 0, 0}, {300, 460, 0, 1, 0x8000FFFF, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, tri, sizeof(TlVertex));

    // Additive glow.
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // With a destination factor of one, the colour times its alpha is added to what is there: 0x40
    // at alpha 0x80 adds about 32 to red, taking the background's 16 to about 48. The normal
    // factor is put back right after, for the triangle that follows.
    quad(device, 330, 120, 80, 80, 0x80406080);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

    // An untransformed triangle turning under world and projection matrices.
    const float a = float(frame) * 0.05f;
    // Direct3D multiplies row vectors, so the rotation sits in the upper left and the shift in row
    // 3. The view matrix is left at its default, identity. At 0.05 radians a frame, a full turn
    // takes about 126 frames.
    D3DMATRIX world{}, proj{};
    world.m[0][0] = std::cos(a), world.m[0][1] = std::sin(a);
    world.m[1][0] = -std::sin(a), world.m[1][1] = std::cos(a);
    world.m[2][2] = 1, world.m[3][0] = 0.55f, world.m[3][1] = -0.45f, world.m[3][3] = 1;
    // 0.75 is 480 / 640 and keeps the triangle from being stretched sideways. Its centre, at
    // 0.55;-0.45 in the world, lands near pixel 452;348. Depth passes through unchanged, and 0.5
    // lies within the visible 0 to 1.
    proj.m[0][0] = 0.75f, proj.m[1][1] = 1, proj.m[2][2] = 1, proj.m[3][3] = 1;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_PROJECTION, &proj);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const Vertex spin[3] = {{0, 0.3f, 0.5f, 0xFFFFFFFF}, {0.26f, -0.15f, 0.5f, 0xFFFF8000},
                            {-0.26f, -0.15f, 0.5f, 0xFF0080FF}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, spin, sizeof(Vertex));
    device->EndScene();
}

} // namespace

// A short two-note chime, made here so the demo needs no sound file.
std::shared_ptr<platform::audio::SoundBuffer> built_in_chime()
{
    auto chime = std::make_shared<platform::audio::SoundBuffer>();
    chime->rate = 22050;
    chime->channels = 1;
    // Half a second: 11025 samples, with the second note starting at sample 5512.
    const int frames = chime->rate / 2;
    chime->samples.resize(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / chime->rate;
        const double pitch = i < frames / 2 ? 660.0 : 880.0;
        // Falls from 1 towards 0 over the first note and starts again at 1 for the second, so each
        // is struck and fades.
        const double envelope = 1.0 - double(i % (frames / 2)) / (frames / 2);
        // The peak of 9000 is well inside the 16-bit range of 32767.
        chime->samples[size_t(i)] = int16_t(9000.0 * envelope * std::sin(2.0 * M_PI * pitch * t));
    }
    chime->source_data_bytes = chime->samples.size() * sizeof(int16_t);
    chime->source_bytes_per_second = chime->rate * int(sizeof(int16_t));
    return chime;
}

int main(int argc, char** argv)
{
    std::string image_path, screenshot_path, sound_path;
    // Below zero means no limit, so the demo runs until the window closes.
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--image" && i + 1 < argc)
            image_path = argv[++i];
        else if (arg == "--screenshot" && i + 1 < argc)
            screenshot_path = argv[++i];
        else if (arg == "--sound" && i + 1 < argc)
            sound_path = argv[++i];
        else if (arg == "--frames" && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: platform_demo [--image FILE.png] [--sound FILE.wav|.ogg] [--frames N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    // A screenshot is taken on the last frame, so without a count there has to be one: a single
    // frame.
    if (!screenshot_path.empty() && frames < 0)
        frames = 1;

    platform_demo::Picture picture;
    std::string error;
    const bool loaded = image_path.empty()
                            ? platform_demo::read_png_memory(platform_demo::encode_png(built_in_picture()), picture, error)
                            : platform_demo::read_png_file(image_path, picture, error);
    // A picture that cannot be read is reported but does not stop the demo. The replacement is
    // used directly, without the PNG round trip.
    if (!loaded) {
        std::fprintf(stderr, "platform_demo: %s; showing the built-in picture\n", error.c_str());
        picture = built_in_picture();
    }

    platform::os::WindowOptions options;
    options.title = "platform demo";
    options.width = int(screen_w);
    options.height = int(screen_h);
    auto window = platform::os::Window::create(options);
    if (!window) {
        std::fprintf(stderr, "platform_demo: no window\n");
        return 1;
    }
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) {
        std::fprintf(stderr, "platform_demo: no Direct3D object\n");
        return 1;
    }
    // Kept for the whole run, since Reset in the loop is given the same parameters.
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = screen_w;
    params.BackBufferHeight = screen_h;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_FLIP;
    params.hDeviceWindow = window->native();
    params.Windowed = TRUE;
    // Present waits for the display's refresh, which paces the loop and with it the speed of the
    // animation.
    params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->native(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                 &device))) {
        std::fprintf(stderr, "platform_demo: no device\n");
        d3d->Release();
        return 1;
    }
    IDirect3DTexture9* texture = make_texture(device, picture);
    IDirect3DTexture9* target = nullptr;
    // The result is not tested here; the loop checks both textures for null before it draws.
    device->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);

    // Sound is a bonus: without an audio device the mixer logs it and stays silent.
    platform::audio::Mixer mixer;
    std::shared_ptr<const platform::audio::SoundBuffer> sound;
    if (!sound_path.empty())
        sound = platform::audio::load_sound_file(sound_path);
    if (!sound)
        sound = built_in_chime();
    if (mixer.open_device())
        mixer.play(sound);

    int status = 0;
    bool running = true;
    for (long frame = 0; running && (frames < 0 || frame < frames); ++frame) {
        platform::os::Message message;
        // Takes every waiting message before drawing. A close request ends the loop only at its
        // next test, so the current frame is still finished.
        while (window->peek_message(message))
            if (message.type == platform::os::MessageType::close || message.type == platform::os::MessageType::quit)
                running = false;
        if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
            // Video-memory resources go before a reset and come back after it.
            if (target)
                target->Release();
            target = nullptr;
            // With the target gone, a failed reset is tried again on the next turn. That turn
            // still counts towards --frames.
            if (FAILED(device->Reset(&params)))
                continue;
            device->CreateTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                  nullptr);
        }
        // Catches a texture that failed at the start as well as a target that could not be made
        // again after a reset; draw_frame uses both without checking.
        if (!texture || !target) {
            status = 1;
            break;
        }
        draw_frame(device, texture, picture, target, int(frame));
        const bool last = frames >= 0 && frame + 1 == frames;
        // Must come before Present, after which the back buffer no longer reliably holds this
        // frame. A failure sets the exit status, but the frame is still shown.
        if (last && !screenshot_path.empty() && !screenshot(device, screenshot_path)) {
            std::fprintf(stderr, "platform_demo: screenshot failed\n");
            status = 1;
        }
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    // Released in reverse order of creation: the device's resources, the device, then the Direct3D
    // object. Either texture may be null here, when its creation failed or a reset did not
    // succeed.
    if (texture)
        texture->Release();
    if (target)
        target->Release();
    device->Release();
    d3d->Release();
    return status;
}
