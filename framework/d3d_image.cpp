// The back buffer as an image: direct drawing, or an off-screen target stretched
// or letterboxed onto the window at the end of each frame.
#include "framework/d3d_image.h"

#include <algorithm>
#include <vector>

#include "framework/d3d_interface.h"
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"

#include <cmath>

namespace fw {

using namespace korvo::g::d3d;


// Gives where a logical size a × b lands in a client area c × d. Nearly equal aspects are
// stretched over the whole area: 1280 × 800 in 1920 × 1080 differs by about 0.18, so it gets no
// bars.
Rect presentation_rect(int a, int b, int c, int d)
{
    // Leaves before the divisions below when a size is zero or negative.
    if (a <= 0 || b <= 0 || c <= 0 || d <= 0)
        return Rect{0, 0, c, d};
    if (std::fabs(float(c) / float(d) - float(a) / float(b)) < 0.2f)
        return Rect{0, 0, c, d};
    // The smaller ratio makes both sides fit: 800 × 600 in 1920 × 1080 gives min(1.8, 2.4) = 1.8,
    // so 1440 × 1080 at x = 240, y = 0.
    const float s = std::min(float(d) / float(b), float(c) / float(a));
    const int w = int(std::floor(float(a) * s + 0.5f)), h = int(std::floor(float(b) * s + 0.5f));
    return Rect{(c - w) / 2, (d - h) / 2, w, h};
}

D3dScreenImage::~D3dScreenImage() { release_device_resources(); }

bool D3dScreenImage::Create(int width, int height)
{
    m_width = width;
    m_height = height;
    // Without a renderer the client size equals the logical one, so the picture fills it.
    m_client_width = m_renderer ? m_renderer->client_width() : width;
    m_client_height = m_renderer ? m_renderer->client_height() : height;
    m_presentation = fw::presentation_rect(width, height, m_client_width, m_client_height);
    return true;
}

void D3dScreenImage::FillScanLinesWithCoverage(const Span* spans, int count, const DrawState& state,
                                               const uint8_t* coverage, int cover_x, int cover_y, int cover_width,
                                               int cover_height)
{
    if (!spans || count <= 0 || !m_renderer)
        return;
    // The bounding box has exclusive right and bottom edges, so spans of no width leave nothing to
    // draw.
    int left = spans[0].x, top = spans[0].y, right = left, bottom = top;
    for (int i = 0; i < count; ++i) {
        left = std::min(left, spans[i].x);
        right = std::max(right, spans[i].x + spans[i].width);
        top = std::min(top, spans[i].y);
        bottom = std::max(bottom, spans[i].y + 1);
    }
    if (right <= left || bottom <= top)
        return;
    auto box = std::make_shared<MemoryImage>(right - left, bottom - top);
    box->Clear();
    box->m_purge_bits = false;
    // The box holds the colour with the covered alpha; it is then blended as one image.
    const uint32_t colour = state.color.ToInt();
    const Rect clip = state.clip.intersection(Rect{0, 0, GetWidth(), GetHeight()});
    uint32_t* bits = box->GetBits();
    for (int i = 0; coverage && i < count; ++i) {
        const Span& s = spans[i];
        if (s.y < clip.y || s.y >= clip.y + clip.height || s.y < cover_y || s.y >= cover_y + cover_height)
            continue;
        // Cutting the span to the clip and the coverage map keeps the index into row within the
        // map's width.
        const int x0 = std::max({s.x, clip.x, cover_x});
        const int x1 = std::min({s.x + s.width, clip.x + clip.width, cover_x + cover_width});
        const uint8_t* row = coverage + size_t(s.y - cover_y) * size_t(cover_width);
        for (int x = x0; x < x1; ++x) {
            // Scales the colour's alpha by the coverage, rounded: alpha 128 under coverage 128
            // gives 16511 / 255 = 64, and coverage 255 leaves alpha unchanged.
            const uint32_t alpha = ((colour >> 24) * row[x - cover_x] + 127) / 255;
            bits[size_t(s.y - top) * size_t(box->GetWidth()) + size_t(x - left)] = (colour & 0x00FFFFFFu) | alpha << 24;
        }
    }
    box->BitsChanged();
    // The box's pixels already carry the state's colour, so drawing with that colour again would
    // apply it twice.
    DrawState white = state;
    white.color = Color(255, 255, 255, 255);
    white.colorize = false;
    m_renderer->stretch_blt(box.get(), float(left), float(top), float(box->GetWidth()), float(box->GetHeight()),
                            Rect{0, 0, box->GetWidth(), box->GetHeight()}, white, false);
    m_renderer->flush(); // the box and its texture go when this returns
}

void SavedTarget::save(Device& device)
{
    // Releases the references of an earlier save before the handles are overwritten.
    drop();
    D3DVIEWPORT9 v{};
    device.get_viewport(v);
    m_x = v.X, m_y = v.Y, m_width = v.Width, m_height = v.Height;
    m_min_z = v.MinZ, m_max_z = v.MaxZ;
    m_target = device.render_target_surface(0);
    m_depth = device.depth_stencil_surface();
    m_saved = true;
}

void SavedTarget::restore(Device& device)
{
    if (m_saved) {
        // The target goes first because Direct3D 9 resets the viewport to the whole surface when
        // render target 0 is set.
        device.set_render_target(m_target, m_depth);
        device.set_viewport(D3DVIEWPORT9{m_x, m_y, m_width, m_height, m_min_z, m_max_z});
    }
    drop();
}

void SavedTarget::drop()
{
    Device::release(m_target);
    m_target = nullptr;
    Device::release(m_depth);
    m_depth = nullptr;
    m_saved = false;
}

void D3dScreenImage::begin_draw()
{
    Device* device = m_renderer ? m_renderer->device() : nullptr;
    if (!device || !device->d3d_device() || device->is_lost())
        return;
    // The texture is made at the first drawing that needs it and kept across frames; equal sizes
    // draw straight to the back buffer.
    if (!m_off_screen && (m_width != m_client_width || m_height != m_client_height)) {
        m_off_screen = device->create_direct3d_texture(UINT(m_width), UINT(m_height), D3DFMT_X8R8G8B8, 1,
                                                       D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
    }
    if (!m_off_screen)
        return;
    // Queued drawings belong to the target still set, so they go out before the switch.
    m_renderer->flush();
    m_off_surface = Device::surface_level(m_off_screen, 0);
    m_saved.save(*device);
    device->set_render_target(m_off_surface, nullptr);
    device->set_viewport(D3DVIEWPORT9{0, 0, DWORD(m_width), DWORD(m_height), 0.0f, 1.0f});
    m_renderer->apply_context_states(m_graphics);
    // Balanced by leave_scene in end_draw.
    m_renderer->enter_scene();
}

void D3dScreenImage::end_draw()
{
    Device* device = m_renderer ? m_renderer->device() : nullptr;
    // A held surface marks that begin_draw redirected the drawing; otherwise there is nothing to
    // undo.
    if (!m_off_surface || !device || !device->d3d_device())
        return;
    // This flushes the queue, so it must precede the restore or the last drawings would land on
    // the window's target.
    m_renderer->leave_scene();
    m_saved.restore(*device);
    Device::release(m_off_surface);
    m_off_surface = nullptr;
}

// Runs from finish_frame, once end_draw has put the window's target back as render target 0, which
// is the copy's destination.
void D3dScreenImage::end_of_frame_copy()
{
    Device* device = m_renderer ? m_renderer->device() : nullptr;
    if (!m_off_screen || !device || !device->d3d_device())
        return;
    m_renderer->flush();
    IDirect3DSurface9* from = Device::surface_level(m_off_screen, 0);
    IDirect3DSurface9* back = device->render_target_surface(0);
    // RECT holds edges, not sizes: x = 240 with width 1440 gives right = 1680.
    const RECT to{m_presentation.x, m_presentation.y, m_presentation.x + m_presentation.width,
                  m_presentation.y + m_presentation.height};
    m_renderer->CheckDXError(device->stretch_rect(from, nullptr, back, &to), "StretchRect");
    // Drops only the surface references taken above; the texture stays for the next frame.
    Device::release(from);
    Device::release(back);
}

// Default-pool resources must be gone before a Direct3D 9 device can be reset. The null texture
// handle makes begin_draw create a new one.
void D3dScreenImage::release_device_resources()
{
    Device::release(m_off_surface);
    m_off_surface = nullptr;
    m_saved.drop();
    Device::release(m_off_screen);
    m_off_screen = nullptr;
}

} // namespace fw
