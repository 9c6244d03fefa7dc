// Direct3D surfaces as software images, and the device's surface getters.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/surface.h"

#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/excd3d.h"

namespace korvo::g::d3d {

// Takes over the caller's reference without adding one; the destructor releases it. A null surface
// gives an empty image, which the lock methods accept.
Surface::Surface(IDirect3DSurface9* surface, const PelFmt* format) : m_surface(surface)
{
    if (!m_surface)
        return;
    D3DSURFACE_DESC desc{};
    check_res(m_surface->GetDesc(&desc));
    m_width = int(desc.Width);
    m_height = int(desc.Height);
    m_d3d_format = desc.Format;
    m_usage = desc.Usage;
    // A format that is passed in wins, because it can carry a palette, which the surface
    // description doesn't have.
    m_format = format ? *format : PelFmt(pel_fmt_code(desc.Format));
}

Surface::~Surface()
{
    if (m_surface)
        m_surface->Release();
}

// Rectangle and mode are set even without a surface; the pixel pointer and pitch are then left as
// they were.
void Surface::do_lock(Lock& lock, const Rect* rect, int mode)
{
    lock.rect = rect ? *rect : this->rect();
    lock.mode = mode;
    if (!m_surface)
        return;
    // Direct3D allows discarding only for dynamic resources, so a rewrite of any other surface
    // locks without flags.
    DWORD flags = 0;
    if (mode == lock_rewrite)
        flags = (m_usage & D3DUSAGE_DYNAMIC) ? D3DLOCK_DISCARD : 0;
    else if (mode == lock_read)
        flags = D3DLOCK_READONLY;
    const RECT r{lock.rect.left, lock.rect.top, lock.rect.right, lock.rect.bottom};
    D3DLOCKED_RECT locked{};
    check_res(m_surface->LockRect(&locked, &r, flags));
    // Direct3D returns the address of the locked rectangle's top left pixel, not that of the whole
    // surface.
    lock.first = static_cast<std::uint8_t*>(locked.pBits);
    lock.pitch = locked.Pitch;
}

void Surface::do_unlock(Lock&)
{
    if (m_surface)
        check_res(m_surface->UnlockRect());
}

// Direct3D adds a reference for the caller, which the new Surface takes over. Without a device, or
// on failure, the result is an empty Surface and not a null pointer.
std::shared_ptr<Surface> Device::get_render_target(DWORD index)
{
    IDirect3DSurface9* surface = nullptr;
    if (m_device_p)
        m_device_p->GetRenderTarget(index, &surface);
    return std::make_shared<Surface>(surface);
}

std::shared_ptr<Surface> Device::get_depth_stencil_surface()
{
    IDirect3DSurface9* surface = nullptr;
    if (m_device_p)
        m_device_p->GetDepthStencilSurface(&surface);
    return std::make_shared<Surface>(surface);
}

void Device::set_render_target(const Surface* target, const Surface* depth)
{
    set_render_target(target ? target->surface() : nullptr, depth ? depth->surface() : nullptr);
}

} // namespace korvo::g::d3d
