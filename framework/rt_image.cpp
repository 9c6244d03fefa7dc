// Render-target images.
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"
#include "k/profiler.h"

#include <cstring>

namespace fw {

using namespace korvo::g::d3d;

namespace {
// Null while there is no application object or it has no renderer; an image built then is
// harmlessly inert, because device_ready() stays false.
D3DInterface* current_renderer() { return AppBase::instance() ? AppBase::instance()->renderer() : nullptr; }
// Index i here pairs with index i of wanted in begin_draw and of m_saved_states, so the three
// arrays must keep the same order.
constexpr D3DRENDERSTATETYPE saved_states[3] = {D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_BLENDOPALPHA, D3DRS_BLENDOP};
} // namespace

RTImage::RTImage() : RTImage(current_renderer()) {}

RTImage::RTImage(D3DInterface* renderer) : D3DImage(renderer) { m_render_target = true; }

RTImage::~RTImage()
{
    // Taken off the renderer's list before the textures go, so the list does not hold a
    // half-destroyed image. After renderer_gone() the pointer is null and there is no list to
    // leave.
    if (m_renderer)
        m_renderer->remove_render_target(this);
    cleanup();
}

bool RTImage::device_ready() const { return m_renderer && m_renderer->device()->d3d_device(); }

bool RTImage::Create(int width, int height)
{
    korvo::ProfileScope scope("RTImage:Create");
    if (!device_ready())
        return false;
    // Releases what an earlier Create made, so calling it again replaces the texture instead of
    // leaking it.
    cleanup();
    // Direct3D 9 requires render targets to be in the default pool. Such a texture cannot be
    // locked directly, which is why do_lock works on a system-memory copy.
    m_texture = m_renderer->device()->create_direct3d_texture(UINT(width), UINT(height), D3DFMT_A8R8G8B8, 1,
                                                              D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    // The picture lives in the texture; the image's own pixels are made only when they
    // are read back (read_back_bits), not as a screen-sized copy beside every target.
    MemoryImage::Create(width, height);
    if (m_texture)
        m_renderer->add_render_target(this);
    return m_texture != nullptr;
}

void RTImage::begin_draw()
{
    korvo::ProfileScope scope("RTImage:begin_draw");
    if (!device_ready())
        return;
    Device& d = *m_renderer->device();
    // After cleanup() the texture is gone but the size is still known, so the target is made anew
    // here, empty.
    if (!m_texture)
        Create(m_width, m_height);
    if (!m_texture)
        return;
    // Drawing queued so far belongs to the previous target and must go out before the switch.
    m_renderer->flush();
    m_target = Device::surface_level(m_texture, 0);
    // Has to come before the target and viewport are changed: end_draw puts back what is recorded
    // here.
    m_saved.save(d);
    d.set_render_target(m_target, nullptr);
    d.set_viewport(D3DVIEWPORT9{0, 0, DWORD(m_width), DWORD(m_height), 0.0f, 1.0f});
    m_renderer->apply_context_states(m_graphics);
    m_renderer->enter_scene();
    // Clears to transparent black, so parts that nothing is drawn on keep alpha 0.
    d.clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0, 1.0f);
    // The target's alpha becomes the larger of source and destination alpha.
    const DWORD wanted[3] = {TRUE, D3DBLENDOP_MAX, D3DBLENDOP_ADD};
    // Only states that differ are set, but all three old values are kept. With the maximum rule,
    // source alpha 128 over 200 leaves 200, and over 50 leaves 128.
    for (int i = 0; i < 3; ++i) {
        m_saved_states[i] = d.render_state(saved_states[i]);
        if (d.render_state(saved_states[i]) != wanted[i])
            d.set_render_state(saved_states[i], wanted[i]);
    }
}

void RTImage::end_draw()
{
    korvo::ProfileScope scope("RTImage:end_draw");
    // m_target is set only between begin_draw and end_draw, so an end without a successful begin
    // does nothing.
    if (!device_ready() || !m_target)
        return;
    Device& d = *m_renderer->device();
    // The remaining queued drawing must reach this target while its blend states are still set.
    m_renderer->flush();
    for (int i = 0; i < 3; ++i)
        if (d.render_state(saved_states[i]) != m_saved_states[i])
            d.set_render_state(saved_states[i], m_saved_states[i]);
    m_renderer->leave_scene();
    m_saved.restore(d);
    Device::release(m_target);
    m_target = nullptr;
    BitsChanged();
}

// Copies the whole target into system memory and locks the wanted part of the copy. A set
// m_read_surface marks a lock in progress; a second one returns without filling in the lock.
void RTImage::do_lock(Lock& lock, const Rect& rect, int32_t mode)
{
    korvo::ProfileScope scope("RTImage:do_lock");
    if (!device_ready() || !m_texture || m_read_surface)
        return;
    Device& d = *m_renderer->device();
    // The copy needs the target's exact size and format, or Direct3D refuses to fetch the data.
    m_read_back = d.create_direct3d_texture(UINT(m_width), UINT(m_height), D3DFMT_A8R8G8B8, 1, 0, D3DPOOL_SYSTEMMEM);
    IDirect3DSurface9* target = Device::surface_level(m_texture, 0);
    m_read_surface = Device::surface_level(m_read_back, 0);
    const HRESULT copied = target && m_read_surface ? d.get_render_target_data(target, m_read_surface) : D3DERR_INVALIDCALL;
    Device::release(target);
    // RECT wants exclusive right and bottom edges: x 10 with width 30 gives right 40.
    const RECT r{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    D3DLOCKED_RECT locked{};
    if (copied < 0 ||
        Device::lock_surface(m_read_surface, locked, &r, mode == lock_read ? D3DLOCK_READONLY : 0) < 0) {
        Device::release(m_read_surface);
        m_read_surface = nullptr;
        Device::release(m_read_back);
        m_read_back = nullptr;
        return;
    }
    lock.rect = rect;
    lock.pixels = static_cast<uint32_t*>(locked.pBits);
    lock.pitch = locked.Pitch;
}

void RTImage::do_unlock(Lock& lock)
{
    if (!m_read_surface)
        return;
    // Unlocking comes first, as Direct3D does not copy from a locked surface.
    m_renderer->CheckDXError(Device::unlock_surface(m_read_surface), "");
    // A write lock's changes go back into the render target, not only into the copy.
    if (lock.mode != lock_read && m_texture) {
        IDirect3DSurface9* target = Device::surface_level(m_texture, 0);
        const RECT r{lock.rect.x, lock.rect.y, lock.rect.x + lock.rect.width, lock.rect.y + lock.rect.height};
        m_renderer->CheckDXError(
            m_renderer->device()->update_surface(m_read_surface, &r, target, lock.rect.x, lock.rect.y), "Write back");
        Device::release(target);
        BitsChanged();
    }
    Device::release(m_read_surface);
    m_read_surface = nullptr;
    Device::release(m_read_back);
    m_read_back = nullptr;
}

std::uint32_t* RTImage::read_back_bits()
{
    korvo::ProfileScope scope("RTImage:GetBits");
    uint32_t* bits = MemoryImage::GetBits();
    if (!device_ready() || !m_texture)
        return bits;
    Lock lock(this, nullptr, lock_read);
    // Rows are copied one by one because the surface's pitch is in bytes and may exceed the row.
    // With width 100 and pitch 512, row 2 starts at byte 1024 in the surface but at pixel 200 in
    // bits.
    if (lock.pixels)
        for (int y = 0; y < m_height; ++y)
            std::memcpy(bits + size_t(y) * m_width, reinterpret_cast<uint8_t*>(lock.pixels) + ptrdiff_t(y) * lock.pitch,
                        size_t(m_width) * 4);
    return bits;
}

void RTImage::renderer_gone()
{
    // Runs while m_renderer is still set, since cleanup() reports the unlock result through it.
    cleanup();
    m_renderer = nullptr;
}

void RTImage::cleanup()
{
    korvo::ProfileScope scope("RTImage:cleanup");
    // A lock still open here is ended before its surface is released; do_unlock then finds no
    // surface and returns.
    if (m_read_surface) {
        if (m_renderer)
            m_renderer->CheckDXError(Device::unlock_surface(m_read_surface), "");
        Device::release(m_read_surface);
    }
    m_read_surface = nullptr;
    Device::release(m_target);
    m_target = nullptr;
    m_saved.drop();
    for (IDirect3DTexture9** t : {&m_read_back, &m_texture}) {
        Device::release(*t);
        *t = nullptr;
    }
}

} // namespace fw
