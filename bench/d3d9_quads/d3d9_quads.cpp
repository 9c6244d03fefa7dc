// 10,000 textured quads from one atlas per frame, drawn through the Direct3D
// stand-in (the ways the device layer can send them) and, as the reference,
// through SDL's own 2D renderer with SDL_RenderGeometry, in the same run.
// Each iteration is one frame, presented. Run headless with SDL_VIDEODRIVER=offscreen.
// Submission: the frame is handed over (present returns without waiting for the
// drawing). Completed: the frame has been drawn as well (both sides wait for the GL
// pipeline after presenting: the stand-in through its own wait, SDL with glFinish).
#include "platform/d3d9/backend.h"
#include "platform/d3d9/d3d9.h"
#include "platform/window/window.h"
#include "sdl_geometry.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace platform::d3d9;

namespace {

constexpr int screen_w = 800, screen_h = 600;
constexpr int quads = 10000;
constexpr int quad_size = 16;
constexpr int atlas_size = 256;
constexpr int cells = 4; // 4 x 4 pictures of 64 x 64 in the atlas

struct Placement {
    float x, y;
    int cell;
    uint32_t colour;
};

// A fixed scatter of quads (a small linear congruential sequence, the same every run).
const std::vector<Placement>& placements()
{
    static const std::vector<Placement> list = [] {
        std::vector<Placement> v;
        uint32_t s = 12345;
        auto next = [&s] { return (s = s * 1103515245u + 12345u) >> 16 & 0x7FFF; };
        for (int i = 0; i < quads; ++i) {
            const float x = float(next() % (screen_w - quad_size));
            const float y = float(next() % (screen_h - quad_size));
            const int cell = int(next() % (cells * cells));
            const uint32_t c = 0xFF000000u | (0x80u + next() % 0x80u) << 16 | (0x80u + next() % 0x80u) << 8 | 0xFFu;
            v.push_back({x, y, cell, c});
        }
        return v;
    }();
    return list;
}

uint32_t atlas_texel(int x, int y)
{
    const int cell = (y / 64) * cells + x / 64;
    const bool ring = ((x % 64) - 32) * ((x % 64) - 32) + ((y % 64) - 32) * ((y % 64) - 32) < 28 * 28;
    return (ring ? 0xFF000000u : 0x40000000u) | uint32_t(cell * 16) << 16 | uint32_t(x) << 8 | uint32_t(y);
}

struct TlVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    float u, v;
};
constexpr DWORD tl_fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void quad_vertices(const Placement& p, TlVertex out[4])
{
    const float u0 = float(p.cell % cells) * 0.25f, v0 = float(p.cell / cells) * 0.25f;
    const float x0 = p.x - 0.5f, y0 = p.y - 0.5f, x1 = x0 + quad_size, y1 = y0 + quad_size;
    out[0] = {x0, y0, 0, 1, p.colour, u0, v0};
    out[1] = {x1, y0, 0, 1, p.colour, u0 + 0.25f, v0};
    out[2] = {x0, y1, 0, 1, p.colour, u0, v0 + 0.25f};
    out[3] = {x1, y1, 0, 1, p.colour, u0 + 0.25f, v0 + 0.25f};
}

enum class Path { per_quad, small_batches, renderer_batch, one_draw, per_fill };
using korvo::bench::Until;

// Room of a vertex batch's lock, in vertices, as the renderer's batches take it
// from a number of triangles: what 16-bit vertex counts hold.
constexpr UINT batch_room(int triangles) { return 3 * triangles <= 65534 ? UINT(3 * triangles) : 60000; }

// Bytes of the device layer's shared dynamic buffer for a batch of that room: at
// least 10,000 vertices, 500 bytes more, in whole 32-byte blocks.
constexpr UINT shared_buffer_bytes(UINT room, UINT stride)
{
    return ((room < 10000 ? 10000 : room) * stride + 500 + 31) / 32 * 32;
}

struct StandIn {
    std::unique_ptr<platform::os::Window> window;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* atlas = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    std::vector<TlVertex> list; // all quads as a triangle list
    // The renderer's batch: its room, its buffer and where its last lock ended.
    UINT room = 0;
    IDirect3DVertexBuffer9* batch_buffer = nullptr;
    UINT batch_bytes = 0, batch_position = 0;

    // `triangles`: the room of the renderer's batch, for that path.
    bool open(int triangles = 0)
    {
        platform::os::WindowOptions options;
        options.title = "bench d3d9";
        options.width = screen_w;
        options.height = screen_h;
        window = platform::os::Window::create(options);
        if (!window)
            return false;
        use_gl_backend();
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d)
            return false;
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = screen_w;
        p.BackBufferHeight = screen_h;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_FLIP;
        p.hDeviceWindow = window->native();
        p.Windowed = TRUE;
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window->native(), D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                     &device)))
            return false;
        if (FAILED(device->CreateTexture(atlas_size, atlas_size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas,
                                         nullptr)))
            return false;
        D3DLOCKED_RECT locked{};
        atlas->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < atlas_size; ++y)
            for (int x = 0; x < atlas_size; ++x)
                static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch))[x] =
                    atlas_texel(x, y);
        atlas->UnlockRect(0);
        device->CreateVertexBuffer(40 * 10000 + 500, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer,
                                   nullptr);
        if (triangles > 0) {
            room = batch_room(triangles);
            batch_bytes = shared_buffer_bytes(room, sizeof(TlVertex));
            if (FAILED(device->CreateVertexBuffer(batch_bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                                  D3DPOOL_DEFAULT, &batch_buffer, nullptr)))
                return false;
        }
        for (const Placement& pl : placements()) {
            TlVertex v[4];
            quad_vertices(pl, v);
            for (int i : {0, 1, 2, 2, 1, 3})
                list.push_back(v[i]);
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetFVF(tl_fvf);
        device->SetTexture(0, atlas);
        return true;
    }

    // Returns the draw calls of the frame.
    int frame(Path path, Until until = Until::submitted)
    {
        int draws = 0;
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        if (path == Path::per_quad) {
            // What a blit does: one strip of two triangles per quad, from memory.
            for (const Placement& pl : placements()) {
                TlVertex v[4];
                quad_vertices(pl, v);
                device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TlVertex));
                ++draws;
            }
        } else if (path == Path::small_batches) {
            // Small batches: chunks of 300 vertices (100 triangles) copied into a shared
            // dynamic buffer, no-overwrite after earlier chunks, discard when full, each
            // bound and drawn on its own.
            const UINT chunk = 300, stride = sizeof(TlVertex);
            D3DVERTEXBUFFER_DESC desc{};
            buffer->GetDesc(&desc);
            UINT position = desc.Size;
            for (size_t first = 0; first < list.size(); first += chunk) {
                const UINT n = UINT(std::min<size_t>(chunk, list.size() - first));
                UINT start = (position / stride + 1) * stride;
                DWORD flags = D3DLOCK_NOOVERWRITE;
                if (start + chunk * stride >= desc.Size) {
                    start = 0;
                    flags = D3DLOCK_DISCARD;
                }
                void* data = nullptr;
                buffer->Lock(start, chunk * stride, &data, flags);
                std::memcpy(data, &list[first], size_t(n) * stride);
                buffer->Unlock();
                position = start + chunk * stride;
                device->SetStreamSource(0, buffer, 0, stride);
                device->DrawPrimitive(D3DPT_TRIANGLELIST, start / stride, n / 3);
                ++draws;
            }
        } else if (path == Path::per_fill) {
            // What a plain fill does: one fan per rectangle of one opaque colour, no
            // texture, the stage passing the diffuse colour on.
            device->SetTexture(0, nullptr);
            for (D3DTEXTURESTAGESTATETYPE op : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
                device->SetTextureStageState(0, op, D3DTOP_SELECTARG2);
            for (const Placement& pl : placements()) {
                TlVertex v[4];
                quad_vertices(pl, v);
                const TlVertex fan[4] = {v[0], v[1], v[3], v[2]};
                device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(TlVertex));
                ++draws;
            }
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
            device->SetTexture(0, atlas);
        } else if (path == Path::renderer_batch) {
            draws += renderer_batch();
        } else {
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(list.size() / 3), list.data(), sizeof(TlVertex));
            ++draws;
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        if (until == Until::completed)
            wait_for_gpu(device);
        return draws;
    }

    // What the renderer's vertex batches do (framework/batch_renderer.h): the stream
    // is bound once for the batch; a lock takes the batch's whole room from where
    // the last lock ended (no-overwrite) or, when the room no longer fits before the
    // buffer's end, from its front (discard); quads are written in place, and the
    // chunk is unlocked and drawn as one list when full and at the frame's end.
    // Returns the draw calls.
    int renderer_batch()
    {
        constexpr UINT stride = sizeof(TlVertex);
        device->SetStreamSource(0, batch_buffer, 0, stride);
        int draws = 0;
        uint8_t* chunk = nullptr;
        UINT first = 0, pending = 0;
        const auto draw_chunk = [&] {
            batch_buffer->Unlock();
            chunk = nullptr;
            if (pending > 0) {
                device->DrawPrimitive(D3DPT_TRIANGLELIST, first, pending / 3);
                ++draws;
            }
            pending = 0;
        };
        const auto lock_next = [&] {
            const UINT bytes = room * stride;
            const UINT start = (batch_position + stride - 1) / stride * stride;
            void* data = nullptr;
            if (start + bytes < batch_bytes) {
                batch_buffer->Lock(start, bytes, &data, D3DLOCK_NOOVERWRITE);
                first = start / stride;
                batch_position = start + bytes;
            } else {
                const UINT length = std::min(bytes, batch_bytes);
                batch_buffer->Lock(0, length, &data, D3DLOCK_DISCARD);
                first = 0;
                batch_position = length;
            }
            chunk = static_cast<uint8_t*>(data);
        };
        for (const Placement& pl : placements()) {
            if (chunk && pending + 6 > room)
                draw_chunk();
            if (!chunk)
                lock_next();
            TlVertex v[4];
            quad_vertices(pl, v);
            TlVertex* out = reinterpret_cast<TlVertex*>(chunk) + pending;
            for (int i : {0, 1, 2, 2, 1, 3})
                *out++ = v[i];
            pending += 6;
        }
        if (chunk)
            draw_chunk();
        return draws;
    }

    ~StandIn()
    {
        if (batch_buffer) {
            device->SetStreamSource(0, nullptr, 0, 0);
            batch_buffer->Release();
        }
        if (buffer)
            buffer->Release();
        if (atlas) {
            device->SetTexture(0, nullptr);
            atlas->Release();
        }
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
    }
};

// Frames before the timed ones: the software rasteriser compiles its code for
// each state combination on first use, which is not what a frame costs.
void warm_up(StandIn& s, Path path, Until until)
{
    for (int i = 0; i < 5; ++i)
        s.frame(path, until);
}

// A timed frame. Never inlined and called for the timed frames alone, so that
// callgrind's --toggle-collect='*timed_frame*' counts those and nothing else
// (for the stand-in and SDL alike); collection toggled at a warm-up call as
// well would still count the warm-up frames inside it.
[[gnu::noinline]] int timed_frame(StandIn& s, Path path, Until until) { return s.frame(path, until); }

void run_stand_in(benchmark::State& state, Path path, Until until, int batch_triangles = 0)
{
    StandIn s;
    if (!s.open(batch_triangles)) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    int draws = 0;
    warm_up(s, path, until);
    for (auto _ : state)
        draws = timed_frame(s, path, until);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = draws;
    state.counters["quads"] = quads;
}

void BM_StandInPerQuadDrawPrimitiveUP(benchmark::State& state) { run_stand_in(state, Path::per_quad, Until::submitted); }
void BM_StandInSmallBatches100Triangles(benchmark::State& state)
{
    run_stand_in(state, Path::small_batches, Until::submitted);
}
// The argument is the batch's room in triangles: 20,000 for sprites, 8,192 for the
// renderer's other vertices (here with the sprites' vertices).
void BM_StandInRendererBatch(benchmark::State& state)
{
    run_stand_in(state, Path::renderer_batch, Until::submitted, int(state.range(0)));
}
void BM_StandInOneDrawPrimitiveUP(benchmark::State& state) { run_stand_in(state, Path::one_draw, Until::submitted); }
void BM_StandInPerQuadDrawPrimitiveUPCompleted(benchmark::State& state)
{
    run_stand_in(state, Path::per_quad, Until::completed);
}
void BM_StandInSmallBatches100TrianglesCompleted(benchmark::State& state)
{
    run_stand_in(state, Path::small_batches, Until::completed);
}
void BM_StandInRendererBatchCompleted(benchmark::State& state)
{
    run_stand_in(state, Path::renderer_batch, Until::completed, int(state.range(0)));
}
void BM_StandInOneDrawPrimitiveUPCompleted(benchmark::State& state)
{
    run_stand_in(state, Path::one_draw, Until::completed);
}
void BM_StandInPerFillDrawPrimitiveUPCompleted(benchmark::State& state)
{
    run_stand_in(state, Path::per_fill, Until::completed);
}

// A timed frame through SDL's renderer (see timed_frame).
[[gnu::noinline]] void sdl_timed_frame(const korvo::bench::SdlGeometry& sdl, SDL_Texture* atlas,
                                       const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                                       Until until)
{
    sdl.frame(atlas, vertices, indices, until);
}

void sdl_render_geometry(benchmark::State& state, Until until)
{
    const korvo::bench::SdlGeometry sdl(state, screen_w, screen_h);
    if (!sdl.ok())
        return;
    SDL_Renderer* renderer = sdl.renderer();
    SDL_Texture* atlas =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, atlas_size, atlas_size);
    std::vector<uint32_t> texels(atlas_size * atlas_size);
    for (int y = 0; y < atlas_size; ++y)
        for (int x = 0; x < atlas_size; ++x)
            texels[y * atlas_size + x] = atlas_texel(x, y);
    SDL_UpdateTexture(atlas, nullptr, texels.data(), atlas_size * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Placement& p : placements()) {
        const float u0 = float(p.cell % cells) * 0.25f, v0 = float(p.cell / cells) * 0.25f;
        const SDL_Color c{uint8_t(p.colour >> 16), uint8_t(p.colour >> 8), uint8_t(p.colour), 0xFF};
        const int base = int(vertices.size());
        vertices.push_back({{p.x, p.y}, c, {u0, v0}});
        vertices.push_back({{p.x + quad_size, p.y}, c, {u0 + 0.25f, v0}});
        vertices.push_back({{p.x, p.y + quad_size}, c, {u0, v0 + 0.25f}});
        vertices.push_back({{p.x + quad_size, p.y + quad_size}, c, {u0 + 0.25f, v0 + 0.25f}});
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(base + i);
    }
    for (int i = 0; i < 5; ++i)
        sdl.frame(atlas, vertices, indices, until);
    for (auto _ : state)
        sdl_timed_frame(sdl, atlas, vertices, indices, until);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = 1;
    state.counters["quads"] = quads;
    SDL_DestroyTexture(atlas);
}

void BM_SdlRenderGeometry(benchmark::State& state) { sdl_render_geometry(state, Until::submitted); }
void BM_SdlRenderGeometryCompleted(benchmark::State& state) { sdl_render_geometry(state, Until::completed); }

BENCHMARK(BM_SdlRenderGeometry)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInOneDrawPrimitiveUP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInRendererBatch)->Arg(20000)->Arg(8192)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInSmallBatches100Triangles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInPerQuadDrawPrimitiveUP)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_SdlRenderGeometryCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInOneDrawPrimitiveUPCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInRendererBatchCompleted)
    ->Arg(20000)
    ->Arg(8192)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_StandInSmallBatches100TrianglesCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInPerQuadDrawPrimitiveUPCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StandInPerFillDrawPrimitiveUPCompleted)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
