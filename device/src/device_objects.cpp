// The device's calls on the raw textures and surfaces the framework holds.
#include "platform/d3d9/backend.h"
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"

#include <cstring>

namespace korvo::g::d3d {

// Wraps calls on Direct3D 9 textures, surfaces and the device so that a missing object gives an
// error or a null result instead of a crash. Wrappers that return an HRESULT answer
// D3DERR_INVALIDCALL in that case and otherwise pass on what Direct3D returned. Those that hand
// out a surface return it with a reference that the caller must give back through release.
// read_render_target builds on them to copy a target's pixels into ordinary memory.
HRESULT Device::lock_texture(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT& locked, const RECT* rect,
                             DWORD flags)
{
    return texture ? texture->LockRect(level, &locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Device::unlock_texture(IDirect3DTexture9* texture, UINT level)
{
    return texture ? texture->UnlockRect(level) : D3DERR_INVALIDCALL;
}

HRESULT Device::lock_surface(IDirect3DSurface9* surface, D3DLOCKED_RECT& locked, const RECT* rect, DWORD flags)
{
    return surface ? surface->LockRect(&locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT Device::unlock_surface(IDirect3DSurface9* surface)
{
    return surface ? surface->UnlockRect() : D3DERR_INVALIDCALL;
}

// GetSurfaceLevel adds a reference to the surface, so the caller owns one and must release it. A
// null texture and a failed call both give null.
IDirect3DSurface9* Device::surface_level(IDirect3DTexture9* texture, UINT level)
{
    IDirect3DSurface9* surface = nullptr;
    if (texture && texture->GetSurfaceLevel(level, &surface) < 0)
        return nullptr;
    return surface;
}

// The result carries a reference for the caller to release. Null stands for no device, a failed
// call or no target at this index.
IDirect3DSurface9* Device::render_target_surface(DWORD index)
{
    IDirect3DSurface9* surface = nullptr;
    if (m_device_p && m_device_p->GetRenderTarget(index, &surface) < 0)
        return nullptr;
    return surface;
}

// As with the render target, the caller releases the result; null also covers a device with no
// depth buffer set.
IDirect3DSurface9* Device::depth_stencil_surface()
{
    IDirect3DSurface9* surface = nullptr;
    if (m_device_p && m_device_p->GetDepthStencilSurface(&surface) < 0)
        return nullptr;
    return surface;
}

HRESULT Device::get_render_target_data(IDirect3DSurface9* target, IDirect3DSurface9* dest)
{
    return m_device_p ? m_device_p->GetRenderTargetData(target, dest) : D3DERR_INVALIDCALL;
}

HRESULT Device::update_surface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                               LONG dest_x, LONG dest_y)
{
    // Direct3D takes the destination as a point, not a rectangle, because UpdateSurface copies
    // without scaling.
    const POINT at{dest_x, dest_y};
    return m_device_p ? m_device_p->UpdateSurface(source, source_rect, dest, &at) : D3DERR_INVALIDCALL;
}

// The filter is fixed to linear, so a copy between rectangles of different sizes is smoothed.
HRESULT Device::stretch_rect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                             const RECT* dest_rect)
{
    return m_device_p ? m_device_p->StretchRect(source, source_rect, dest, dest_rect, D3DTEXF_LINEAR)
                      : D3DERR_INVALIDCALL;
}

HRESULT Device::get_device_caps(D3DCAPS9& caps)
{
    return m_device_p ? m_device_p->GetDeviceCaps(&caps) : D3DERR_INVALIDCALL;
}

// Leaves pixels, width and height untouched unless the copy could be made and locked.
bool Device::read_render_target(DWORD index, std::vector<uint32_t>& pixels, int& width, int& height)
{
    // A non-null target also proves that m_device_p is set, which the calls below depend on.
    IDirect3DSurface9* target = render_target_surface(index);
    if (!target)
        return false;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    // The order matters: the description gives the copy its size and format, which
    // GetRenderTargetData requires to match the target, along with a system memory pool. The first
    // failure stops the chain.
    bool ok = target->GetDesc(&desc) >= 0 &&
              m_device_p->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr) >= 0 &&
              m_device_p->GetRenderTargetData(target, copy) >= 0;
    D3DLOCKED_RECT locked{};
    if (ok && copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) >= 0) {
        width = int(desc.Width);
        height = int(desc.Height);
        pixels.resize(size_t(desc.Width) * desc.Height);
        // Copied row by row because Pitch may exceed the bytes in a row. At a width of 100 each
        // row takes 400 bytes, yet with a pitch of 512 the next one starts at 512. The result is
        // packed without gaps.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[size_t(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + ptrdiff_t(y) * locked.Pitch, size_t(desc.Width) * 4);
        copy->UnlockRect();
    } else {
        ok = false;
    }
    // Reached on success and failure alike; copy may still be null, which release accepts.
    release(copy);
    release(target);
    return ok;
}

void Device::wait_idle() { platform::d3d9::wait_for_gpu(m_device_p); }

void Device::add_ref(IDirect3DTexture9* texture)
{
    if (texture)
        texture->AddRef();
}

void Device::release(IDirect3DTexture9* texture)
{
    if (texture)
        texture->Release();
}

void Device::release(IDirect3DSurface9* surface)
{
    if (surface)
        surface->Release();
}

} // namespace korvo::g::d3d
