// The device: states, bindings, scenes, copies between surfaces, draws and the
// loss and reset rules. Drawing itself is the backend's.
#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"
#include "platform/os/log_sink.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::d3d9::detail {
namespace {

constexpr const char* channel = "platform.d3d9";

D3DMATRIX identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

UINT vertex_count(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
    }
}

std::set<unsigned> lose_schedule()
{
    std::set<unsigned> at;
    const char* env = std::getenv("KORVO_D3D_FORCE_LOST");
    if (!env)
        return at;
    const char* p = env;
    while (*p) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        if (n > 0)
            at.insert(unsigned(n));
        p = *end == ',' ? end + 1 : end;
    }
    return at;
}

} // namespace

DeviceCore::DeviceCore(Direct3DImpl* d3d, std::unique_ptr<Backend> backend, UINT adapter, D3DDEVTYPE type,
                       HWND window, DWORD flags, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps,
                       CallLog* log)
    : m_d3d(d3d), m_backend(std::move(backend)), m_adapter(adapter), m_type(type), m_window(window),
      m_flags(flags), m_params(params), m_caps(caps), m_log(log)
{
    m_d3d->hold();
    m_lose_at = lose_schedule();
    m_software_vp = (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
}

DeviceCore::~DeviceCore()
{
    m_backend.reset();
    m_d3d->unhold();
}

void DeviceCore::last_reference_gone()
{
    release_bindings();
    if (m_back_buffer)
        m_back_buffer->unhold();
    m_back_buffer = nullptr;
    if (m_auto_depth)
        m_auto_depth->unhold();
    m_auto_depth = nullptr;
}

HRESULT DeviceCore::init()
{
    const HRESULT hr = make_back_buffer();
    if (FAILED(hr))
        return hr;
    const HRESULT made = m_backend->create(*this);
    if (FAILED(made))
        return made;
    reset_states();
    return D3D_OK;
}

HRESULT DeviceCore::make_back_buffer()
{
    if (m_params.Windowed && (m_params.BackBufferWidth == 0 || m_params.BackBufferHeight == 0)) {
        int w = 640, h = 480;
        if (m_window)
            SDL_GetWindowSize(m_window, &w, &h);
        if (m_params.BackBufferWidth == 0)
            m_params.BackBufferWidth = UINT(std::max(w, 1));
        if (m_params.BackBufferHeight == 0)
            m_params.BackBufferHeight = UINT(std::max(h, 1));
    }
    if (m_params.BackBufferCount == 0)
        m_params.BackBufferCount = 1;
    m_back_buffer = new SurfaceImpl(this, m_params.BackBufferWidth, m_params.BackBufferHeight,
                                    m_params.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // The device's own reference stands as a hold, so callers' counts start at 0.
    m_back_buffer->hold();
    m_back_buffer->Release();
    if (m_params.EnableAutoDepthStencil) {
        m_auto_depth = new SurfaceImpl(this, m_params.BackBufferWidth, m_params.BackBufferHeight,
                                       m_params.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT);
        m_auto_depth->hold();
        m_auto_depth->Release();
    }
    return D3D_OK;
}

void DeviceCore::reset_states()
{
    for (D3DRENDERSTATETYPE s : all_render_states)
        m_rs[s] = default_render_state(s);
    m_rs[D3DRS_ZENABLE] = m_auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
    for (DWORD stage = 0; stage < stages; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE t : all_texture_stage_states)
            m_tss[stage][t] = default_texture_stage_state(stage, t);
        for (D3DSAMPLERSTATETYPE t : all_sampler_states)
            m_samp[stage][t] = default_sampler_state(t);
    }
    m_transforms.clear();
    m_fvf = 0;
    const Level& bb = m_back_buffer->level();
    m_viewport = D3DVIEWPORT9{0, 0, bb.width, bb.height, 0.0f, 1.0f};
    m_scissor = RECT{0, 0, LONG(bb.width), LONG(bb.height)};
    m_render_target = m_back_buffer;
    m_render_target->hold_surface();
    m_depth = m_auto_depth;
    if (m_depth)
        m_depth->hold_surface();
    m_palettes.clear();
    ++m_palette_version;
    m_current_palette = 0xFFFF;
    m_in_scene = false;
    ++state_version;
}

void DeviceCore::release_bindings()
{
    for (TextureImpl*& t : m_textures) {
        if (t)
            t->unhold();
        t = nullptr;
    }
    for (StreamBinding& s : m_streams) {
        if (s.buffer)
            s.buffer->unhold();
        s = StreamBinding{};
    }
    if (m_render_target)
        m_render_target->unhold_surface();
    m_render_target = nullptr;
    if (m_depth)
        m_depth->unhold_surface();
    m_depth = nullptr;
    ++state_version;
}

template <class... A>
bool DeviceCore::enter(const char* name, HRESULT& hr, const A&... args)
{
    if (!m_log)
        return false;
    m_args = join_args(args...);
    if (m_log->take_failure(name, &hr)) {
        m_log->record(name, m_args, hr);
        return true;
    }
    return false;
}

HRESULT DeviceCore::leave(const char* name, HRESULT hr)
{
    if (m_log && m_log->recording)
        m_log->record(name, std::move(m_args), hr);
    return hr;
}

const D3DMATRIX& DeviceCore::transform(D3DTRANSFORMSTATETYPE t) const
{
    static const D3DMATRIX id = identity();
    auto it = m_transforms.find(t);
    return it == m_transforms.end() ? id : it->second;
}

const PALETTEENTRY* DeviceCore::current_palette(uint64_t* version) const
{
    *version = m_palette_version ^ (uint64_t(m_current_palette) << 48);
    auto it = m_palettes.find(m_current_palette);
    return it == m_palettes.end() ? nullptr : it->second.data();
}

void DeviceCore::force_lost(unsigned lost_answers)
{
    m_lost = true;
    m_lost_answers = lost_answers;
}

bool DeviceCore::valid_rect(const RECT& r, const Level& l) const
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && UINT(r.right) <= l.width &&
           UINT(r.bottom) <= l.height;
}

// ---- life ------------------------------------------------------------------

HRESULT DeviceCore::TestCooperativeLevel()
{
    HRESULT hr;
    if (enter("TestCooperativeLevel", hr))
        return hr;
    if (!m_lost)
        hr = D3D_OK;
    else if (m_lost_answers > 0) {
        --m_lost_answers;
        hr = D3DERR_DEVICELOST;
    } else
        hr = D3DERR_DEVICENOTRESET;
    return leave("TestCooperativeLevel", hr);
}

HRESULT DeviceCore::GetDeviceCaps(D3DCAPS9* caps)
{
    HRESULT hr;
    if (enter("GetDeviceCaps", hr))
        return hr;
    if (!caps)
        return leave("GetDeviceCaps", D3DERR_INVALIDCALL);
    *caps = m_caps;
    return leave("GetDeviceCaps", D3D_OK);
}

HRESULT DeviceCore::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode)
{
    HRESULT hr;
    if (enter("GetDisplayMode", hr, swap_chain))
        return hr;
    if (!mode || swap_chain != 0)
        return leave("GetDisplayMode", D3DERR_INVALIDCALL);
    return leave("GetDisplayMode", m_d3d->GetAdapterDisplayMode(m_adapter, mode));
}

HRESULT DeviceCore::Reset(D3DPRESENT_PARAMETERS* params)
{
    HRESULT hr;
    if (enter("Reset", hr))
        return hr;
    if (!params)
        return leave("Reset", D3DERR_INVALIDCALL);
    if (m_lost && m_lost_answers > 0)
        return leave("Reset", D3DERR_DEVICELOST);
    // Direct3D refuses a reset while video-memory resources live outside the device.
    size_t held = 0;
    for (Registered* r : m_resources) {
        if (r == m_back_buffer || r == m_auto_depth)
            continue;
        if (r->resource_pool() == D3DPOOL_DEFAULT && r->outside_references() > 0)
            ++held;
    }
    if (m_back_buffer->outside_refs() > 0 || (m_auto_depth && m_auto_depth->outside_refs() > 0))
        ++held;
    if (held > 0) {
        platform::log(LogLevel::error, channel,
                      "Reset refused: %zu video-memory resource(s) still held by the caller", held);
        return leave("Reset", D3DERR_INVALIDCALL);
    }
    m_backend->before_reset(*this);
    release_bindings();
    m_back_buffer->unhold();
    m_back_buffer = nullptr;
    if (m_auto_depth)
        m_auto_depth->unhold();
    m_auto_depth = nullptr;
    m_params = *params;
    make_back_buffer();
    *params = m_params;
    reset_states();
    const HRESULT made = m_backend->after_reset(*this);
    if (FAILED(made))
        return leave("Reset", made);
    m_lost = false;
    m_lost_answers = 0;
    return leave("Reset", D3D_OK);
}

HRESULT DeviceCore::Present(const RECT* source, const RECT* dest, HWND window_override, const void* dirty_region)
{
    HRESULT hr;
    if (enter("Present", hr, source, dest))
        return hr;
    ++m_presents;
    if (m_lose_at.count(m_presents)) {
        platform::log(LogLevel::info, channel, "device lost on request at present %u", m_presents);
        m_lost = true;
    }
    if (m_lost)
        return leave("Present", D3DERR_DEVICELOST);
    if (m_in_scene)
        return leave("Present", D3DERR_INVALIDCALL);
    m_backend->present(*this, source, dest);
    return leave("Present", D3D_OK);
}

HRESULT DeviceCore::GetBackBuffer(UINT swap_chain, UINT index, DWORD type, IDirect3DSurface9** surface)
{
    HRESULT hr;
    if (enter("GetBackBuffer", hr, swap_chain, index))
        return hr;
    if (!surface || swap_chain != 0 || index >= m_params.BackBufferCount)
        return leave("GetBackBuffer", D3DERR_INVALIDCALL);
    m_back_buffer->AddRef();
    *surface = m_back_buffer;
    return leave("GetBackBuffer", D3D_OK);
}

// ---- resources -------------------------------------------------------------

HRESULT DeviceCore::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void*)
{
    HRESULT hr;
    if (enter("CreateTexture", hr, width, height, levels, usage, format, pool))
        return hr;
    if (!texture)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    *texture = nullptr;
    if (width == 0 || height == 0 || width > m_caps.MaxTextureWidth || height > m_caps.MaxTextureHeight)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    const bool pow2 = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_POW2) && !(m_caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) &&
        !pow2)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    if ((m_caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && width != height)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DEPTHSTENCIL) || pool > D3DPOOL_SCRATCH)
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    const DWORD check_usage = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC);
    if (storage_bytes(format) == 0 ||
        FAILED(m_d3d->CheckDeviceFormat(m_adapter, m_type, m_params.BackBufferFormat, check_usage, D3DRTYPE_TEXTURE,
                                        format)))
        return leave("CreateTexture", D3DERR_INVALIDCALL);
    if (levels > 1 && (usage & D3DUSAGE_RENDERTARGET))
        levels = 1;
    *texture = new TextureImpl(this, width, height, levels, usage, format, pool);
    return leave("CreateTexture", D3D_OK);
}

HRESULT DeviceCore::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void*)
{
    HRESULT hr;
    if (enter("CreateVertexBuffer", hr, length, usage, fvf, pool))
        return hr;
    if (!buffer)
        return leave("CreateVertexBuffer", D3DERR_INVALIDCALL);
    *buffer = nullptr;
    if (length == 0 || length > (256u << 20) || pool > D3DPOOL_SCRATCH ||
        ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED))
        return leave("CreateVertexBuffer", D3DERR_INVALIDCALL);
    *buffer = new VertexBufferImpl(this, length, usage, fvf, pool);
    return leave("CreateVertexBuffer", D3D_OK);
}

HRESULT DeviceCore::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, void*)
{
    HRESULT hr;
    if (enter("CreateOffscreenPlainSurface", hr, width, height, format, pool))
        return hr;
    if (!surface)
        return leave("CreateOffscreenPlainSurface", D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (width == 0 || height == 0 || !is_colour_format(format) || pool == D3DPOOL_MANAGED ||
        width > 16384 || height > 16384)
        return leave("CreateOffscreenPlainSurface", D3DERR_INVALIDCALL);
    *surface = new SurfaceImpl(this, width, height, format, 0, pool);
    return leave("CreateOffscreenPlainSurface", D3D_OK);
}

HRESULT DeviceCore::UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                  const POINT* dest_point)
{
    HRESULT hr;
    if (enter("UpdateSurface", hr, source, source_rect, dest))
        return hr;
    auto* src = static_cast<SurfaceImpl*>(source);
    auto* dst = static_cast<SurfaceImpl*>(dest);
    if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT ||
        src->format() != dst->format())
        return leave("UpdateSurface", D3DERR_INVALIDCALL);
    Level& s = src->level();
    Level& d = dst->level();
    const RECT r = source_rect ? *source_rect : RECT{0, 0, LONG(s.width), LONG(s.height)};
    const POINT p = dest_point ? *dest_point : POINT{0, 0};
    const RECT target{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    if (!valid_rect(r, s) || !valid_rect(target, d))
        return leave("UpdateSurface", D3DERR_INVALIDCALL);
    if (dst->is_render_target())
        m_backend->read_back(*this, *dst);
    const UINT bytes = storage_bytes(src->format());
    for (LONG y = 0; y < r.bottom - r.top; ++y)
        std::memcpy(d.bits.data() + size_t(target.top + y) * d.pitch + size_t(target.left) * bytes,
                    s.bits.data() + size_t(r.top + y) * s.pitch + size_t(r.left) * bytes,
                    size_t(r.right - r.left) * bytes);
    if (dst->texture())
        ++dst->texture()->version;
    if (dst->is_render_target())
        m_backend->render_target_written(*this, *dst);
    return leave("UpdateSurface", D3D_OK);
}

HRESULT DeviceCore::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest)
{
    HRESULT hr;
    if (enter("UpdateTexture", hr, source, dest))
        return hr;
    auto* src = static_cast<TextureImpl*>(source);
    auto* dst = static_cast<TextureImpl*>(dest);
    if (!src || !dst || src->pool() != D3DPOOL_SYSTEMMEM || dst->pool() != D3DPOOL_DEFAULT ||
        src->format() != dst->format() || dst->level_count() > src->level_count() ||
        src->level(0).width != dst->level(0).width || src->level(0).height != dst->level(0).height)
        return leave("UpdateTexture", D3DERR_INVALIDCALL);
    for (UINT i = 0; i < dst->level_count(); ++i)
        dst->level(i).bits = src->level(i).bits;
    ++dst->version;
    if (dst->usage() & D3DUSAGE_RENDERTARGET)
        m_backend->render_target_written(*this, *dst->surface(0));
    return leave("UpdateTexture", D3D_OK);
}

HRESULT DeviceCore::GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest)
{
    HRESULT hr;
    if (enter("GetRenderTargetData", hr, render_target, dest))
        return hr;
    auto* src = static_cast<SurfaceImpl*>(render_target);
    auto* dst = static_cast<SurfaceImpl*>(dest);
    if (!src || !dst || !src->is_render_target() || dst->pool() != D3DPOOL_SYSTEMMEM ||
        src->format() != dst->format() || src->level().width != dst->level().width ||
        src->level().height != dst->level().height)
        return leave("GetRenderTargetData", D3DERR_INVALIDCALL);
    if (m_lost)
        return leave("GetRenderTargetData", D3DERR_DEVICELOST);
    m_backend->read_back(*this, *src);
    Level& s = src->level();
    Level& d = dst->level();
    d.bits = s.bits;
    if (dst->texture())
        ++dst->texture()->version;
    return leave("GetRenderTargetData", D3D_OK);
}

HRESULT DeviceCore::StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                                const RECT* dest_rect, DWORD filter)
{
    HRESULT hr;
    if (enter("StretchRect", hr, source, source_rect, dest, dest_rect, filter))
        return hr;
    auto* src = static_cast<SurfaceImpl*>(source);
    auto* dst = static_cast<SurfaceImpl*>(dest);
    if (!src || !dst || src->pool() != D3DPOOL_DEFAULT || !dst->is_render_target() || src == dst)
        return leave("StretchRect", D3DERR_INVALIDCALL);
    const RECT sr = source_rect ? *source_rect : RECT{0, 0, LONG(src->level().width), LONG(src->level().height)};
    const RECT dr = dest_rect ? *dest_rect : RECT{0, 0, LONG(dst->level().width), LONG(dst->level().height)};
    if (!valid_rect(sr, src->level()) || !valid_rect(dr, dst->level()))
        return leave("StretchRect", D3DERR_INVALIDCALL);
    if (m_lost)
        return leave("StretchRect", D3D_OK);
    return leave("StretchRect", m_backend->stretch(*this, *src, sr, *dst, dr, filter));
}

// ---- targets ---------------------------------------------------------------

HRESULT DeviceCore::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    HRESULT hr;
    if (enter("SetRenderTarget", hr, index, surface))
        return hr;
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (index != 0 || !s || !s->is_render_target())
        return leave("SetRenderTarget", D3DERR_INVALIDCALL);
    s->hold_surface();
    if (m_render_target)
        m_render_target->unhold_surface();
    m_render_target = s;
    // A new target brings a full viewport and scissor rectangle, as in Direct3D.
    const Level& l = s->level();
    m_viewport = D3DVIEWPORT9{0, 0, l.width, l.height, 0.0f, 1.0f};
    m_scissor = RECT{0, 0, LONG(l.width), LONG(l.height)};
    ++state_version;
    return leave("SetRenderTarget", D3D_OK);
}

HRESULT DeviceCore::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    HRESULT hr;
    if (enter("GetRenderTarget", hr, index))
        return hr;
    if (!surface)
        return leave("GetRenderTarget", D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (index != 0)
        return leave("GetRenderTarget", D3DERR_NOTFOUND);
    m_render_target->AddRef();
    *surface = m_render_target;
    return leave("GetRenderTarget", D3D_OK);
}

HRESULT DeviceCore::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    HRESULT hr;
    if (enter("SetDepthStencilSurface", hr, surface))
        return hr;
    auto* s = static_cast<SurfaceImpl*>(surface);
    if (s && !is_depth_format(s->format()))
        return leave("SetDepthStencilSurface", D3DERR_INVALIDCALL);
    if (s)
        s->hold_surface();
    if (m_depth)
        m_depth->unhold_surface();
    m_depth = s;
    ++state_version;
    return leave("SetDepthStencilSurface", D3D_OK);
}

HRESULT DeviceCore::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    HRESULT hr;
    if (enter("GetDepthStencilSurface", hr))
        return hr;
    if (!surface)
        return leave("GetDepthStencilSurface", D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (!m_depth)
        return leave("GetDepthStencilSurface", D3DERR_NOTFOUND);
    m_depth->AddRef();
    *surface = m_depth;
    return leave("GetDepthStencilSurface", D3D_OK);
}

// ---- scene and drawing -----------------------------------------------------

HRESULT DeviceCore::BeginScene()
{
    HRESULT hr;
    if (enter("BeginScene", hr))
        return hr;
    if (m_in_scene)
        return leave("BeginScene", D3DERR_INVALIDCALL);
    m_in_scene = true;
    return leave("BeginScene", D3D_OK);
}

HRESULT DeviceCore::EndScene()
{
    HRESULT hr;
    if (enter("EndScene", hr))
        return hr;
    if (!m_in_scene)
        return leave("EndScene", D3DERR_INVALIDCALL);
    m_in_scene = false;
    return leave("EndScene", D3D_OK);
}

HRESULT DeviceCore::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    HRESULT hr;
    if (enter("Clear", hr, count, flags, color, z, stencil))
        return hr;
    if ((count > 0 && !rects) || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth))
        return leave("Clear", D3DERR_INVALIDCALL);
    if (!m_lost)
        m_backend->clear(*this, count, rects, flags, color, z, stencil);
    return leave("Clear", D3D_OK);
}

HRESULT DeviceCore::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    HRESULT hr;
    if (enter("SetTransform", hr, state))
        return hr;
    const bool known = state == D3DTS_VIEW || state == D3DTS_PROJECTION || state == D3DTS_WORLD ||
                       (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7);
    if (!matrix || !known)
        return leave("SetTransform", D3DERR_INVALIDCALL);
    m_transforms[state] = *matrix;
    ++state_version;
    return leave("SetTransform", D3D_OK);
}

HRESULT DeviceCore::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    *matrix = transform(state);
    return D3D_OK;
}

HRESULT DeviceCore::SetViewport(const D3DVIEWPORT9* viewport)
{
    HRESULT hr;
    if (enter("SetViewport", hr, viewport ? viewport->X : 0, viewport ? viewport->Y : 0,
              viewport ? viewport->Width : 0, viewport ? viewport->Height : 0))
        return hr;
    const Level& l = m_render_target->level();
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > l.width ||
        viewport->Y + viewport->Height > l.height || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f ||
        viewport->MinZ > viewport->MaxZ)
        return leave("SetViewport", D3DERR_INVALIDCALL);
    m_viewport = *viewport;
    ++state_version;
    return leave("SetViewport", D3D_OK);
}

HRESULT DeviceCore::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_viewport;
    return D3D_OK;
}

HRESULT DeviceCore::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    HRESULT hr;
    if (enter("SetRenderState", hr, state, value))
        return hr;
    if (DWORD(state) >= m_rs.size())
        return leave("SetRenderState", D3DERR_INVALIDCALL);
    m_rs[state] = value;
    ++state_version;
    return leave("SetRenderState", D3D_OK);
}

HRESULT DeviceCore::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || DWORD(state) >= m_rs.size())
        return D3DERR_INVALIDCALL;
    *value = m_rs[state];
    return D3D_OK;
}

HRESULT DeviceCore::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    HRESULT hr;
    if (enter("SetTexture", hr, stage, texture))
        return hr;
    auto* t = static_cast<TextureImpl*>(texture);
    if (stage >= stages || (t && (t->pool() == D3DPOOL_SYSTEMMEM || t->pool() == D3DPOOL_SCRATCH)) ||
        (t && t->device() != this))
        return leave("SetTexture", D3DERR_INVALIDCALL);
    if (t)
        t->hold();
    if (m_textures[stage])
        m_textures[stage]->unhold();
    m_textures[stage] = t;
    ++state_version;
    return leave("SetTexture", D3D_OK);
}

HRESULT DeviceCore::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (!texture || stage >= stages)
        return D3DERR_INVALIDCALL;
    *texture = m_textures[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT DeviceCore::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    HRESULT hr;
    if (enter("SetTextureStageState", hr, stage, type, value))
        return hr;
    if (stage >= stages || DWORD(type) > 32)
        return leave("SetTextureStageState", D3DERR_INVALIDCALL);
    m_tss[stage][type] = value;
    ++state_version;
    return leave("SetTextureStageState", D3D_OK);
}

HRESULT DeviceCore::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= stages || DWORD(type) > 32)
        return D3DERR_INVALIDCALL;
    *value = m_tss[stage][type];
    return D3D_OK;
}

HRESULT DeviceCore::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    HRESULT hr;
    if (enter("SetSamplerState", hr, sampler, type, value))
        return hr;
    if (sampler >= stages || DWORD(type) > 13)
        return leave("SetSamplerState", D3DERR_INVALIDCALL);
    m_samp[sampler][type] = value;
    ++state_version;
    return leave("SetSamplerState", D3D_OK);
}

HRESULT DeviceCore::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= stages || DWORD(type) > 13)
        return D3DERR_INVALIDCALL;
    *value = m_samp[sampler][type];
    return D3D_OK;
}

HRESULT DeviceCore::SetScissorRect(const RECT* rect)
{
    HRESULT hr;
    if (enter("SetScissorRect", hr, rect))
        return hr;
    if (!rect || rect->left > rect->right || rect->top > rect->bottom)
        return leave("SetScissorRect", D3DERR_INVALIDCALL);
    m_scissor = *rect;
    ++state_version;
    return leave("SetScissorRect", D3D_OK);
}

HRESULT DeviceCore::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = m_scissor;
    return D3D_OK;
}

HRESULT DeviceCore::SetSoftwareVertexProcessing(BOOL software)
{
    HRESULT hr;
    if (enter("SetSoftwareVertexProcessing", hr, software))
        return hr;
    if (!(m_flags & D3DCREATE_MIXED_VERTEXPROCESSING))
        return leave("SetSoftwareVertexProcessing", D3DERR_INVALIDCALL);
    m_software_vp = software ? TRUE : FALSE;
    return leave("SetSoftwareVertexProcessing", D3D_OK);
}

BOOL DeviceCore::GetSoftwareVertexProcessing() { return m_software_vp; }

HRESULT DeviceCore::SetPaletteEntries(UINT palette, const PALETTEENTRY* entries)
{
    HRESULT hr;
    if (enter("SetPaletteEntries", hr, palette))
        return hr;
    if (!entries || palette >= 65536)
        return leave("SetPaletteEntries", D3DERR_INVALIDCALL);
    std::memcpy(m_palettes[palette].data(), entries, 256 * sizeof(PALETTEENTRY));
    ++m_palette_version;
    ++state_version;
    return leave("SetPaletteEntries", D3D_OK);
}

HRESULT DeviceCore::SetCurrentTexturePalette(UINT palette)
{
    HRESULT hr;
    if (enter("SetCurrentTexturePalette", hr, palette))
        return hr;
    if (!m_palettes.count(palette))
        return leave("SetCurrentTexturePalette", D3DERR_INVALIDCALL);
    m_current_palette = palette;
    ++state_version;
    return leave("SetCurrentTexturePalette", D3D_OK);
}

HRESULT DeviceCore::draw(const DrawCall& call)
{
    if (m_log) {
        RecordedDraw d;
        d.type = call.type;
        d.primitive_count = call.primitive_count;
        d.fvf = call.fvf;
        d.stride = call.stride;
        d.vertices.assign(call.vertices, call.vertices + size_t(call.vertex_count) * call.stride);
        d.textures[0] = m_textures[0];
        d.textures[1] = m_textures[1];
        d.up = call.up;
        m_log->draws.push_back(std::move(d));
    }
    if (!m_lost)
        m_backend->draw(*this, call);
    return D3D_OK;
}

HRESULT DeviceCore::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    HRESULT hr;
    if (enter("DrawPrimitive", hr, type, start_vertex, primitive_count))
        return hr;
    const StreamBinding& s = m_streams[0];
    const UINT count = vertex_count(type, primitive_count);
    const UINT size = fvf_size(m_fvf);
    if (!m_in_scene || count == 0 || primitive_count == 0 || size == 0 || !s.buffer || s.stride < size ||
        s.buffer->lock_count > 0)
        return leave("DrawPrimitive", D3DERR_INVALIDCALL);
    const uint64_t end = uint64_t(s.offset) + (uint64_t(start_vertex) + count) * s.stride;
    if (end > s.buffer->size())
        return leave("DrawPrimitive", D3DERR_INVALIDCALL);
    const uint8_t* first = s.buffer->data() + s.offset + size_t(start_vertex) * s.stride;
    return leave("DrawPrimitive", draw(DrawCall{type, primitive_count, count, first, s.stride, m_fvf, false, s.buffer,
                                                        UINT(s.offset + size_t(start_vertex) * s.stride)}));
}

HRESULT DeviceCore::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride)
{
    HRESULT hr;
    if (enter("DrawPrimitiveUP", hr, type, primitive_count, stride))
        return hr;
    const UINT count = vertex_count(type, primitive_count);
    const UINT size = fvf_size(m_fvf);
    if (!m_in_scene || count == 0 || primitive_count == 0 || size == 0 || !vertices || stride < size)
        return leave("DrawPrimitiveUP", D3DERR_INVALIDCALL);
    draw(DrawCall{type, primitive_count, count, static_cast<const uint8_t*>(vertices), stride, m_fvf, true, nullptr, 0});
    // Drawing from memory leaves stream 0 unbound, as Direct3D does.
    if (m_streams[0].buffer)
        m_streams[0].buffer->unhold();
    m_streams[0] = StreamBinding{};
    return leave("DrawPrimitiveUP", D3D_OK);
}

HRESULT DeviceCore::SetFVF(DWORD fvf)
{
    HRESULT hr;
    if (enter("SetFVF", hr, fvf))
        return hr;
    if (fvf != 0 && fvf_size(fvf) == 0)
        return leave("SetFVF", D3DERR_INVALIDCALL);
    m_fvf = fvf;
    ++state_version;
    return leave("SetFVF", D3D_OK);
}

HRESULT DeviceCore::GetFVF(DWORD* fvf)
{
    if (!fvf)
        return D3DERR_INVALIDCALL;
    *fvf = m_fvf;
    return D3D_OK;
}

HRESULT DeviceCore::SetVertexShader(IDirect3DVertexShader9* shader)
{
    HRESULT hr;
    if (enter("SetVertexShader", hr, shader))
        return hr;
    return leave("SetVertexShader", shader ? D3DERR_INVALIDCALL : D3D_OK);
}

HRESULT DeviceCore::SetPixelShader(IDirect3DPixelShader9* shader)
{
    HRESULT hr;
    if (enter("SetPixelShader", hr, shader))
        return hr;
    return leave("SetPixelShader", shader ? D3DERR_INVALIDCALL : D3D_OK);
}

HRESULT DeviceCore::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    HRESULT hr;
    if (enter("SetStreamSource", hr, stream, buffer, offset, stride))
        return hr;
    auto* b = static_cast<VertexBufferImpl*>(buffer);
    if (stream >= m_caps.MaxStreams || stream >= 16 || (b && offset >= b->size()))
        return leave("SetStreamSource", D3DERR_INVALIDCALL);
    if (b)
        b->hold();
    if (m_streams[stream].buffer)
        m_streams[stream].buffer->unhold();
    m_streams[stream] = StreamBinding{b, b ? offset : 0, b ? stride : 0};
    return leave("SetStreamSource", D3D_OK);
}

HRESULT DeviceCore::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride)
{
    if (stream >= 16 || !buffer || !offset || !stride)
        return D3DERR_INVALIDCALL;
    *buffer = m_streams[stream].buffer;
    if (*buffer)
        (*buffer)->AddRef();
    *offset = m_streams[stream].offset;
    *stride = m_streams[stream].stride;
    return D3D_OK;
}

} // namespace platform::d3d9::detail
