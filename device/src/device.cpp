// The device: creation, state caches, frames, presentation, loss and reset, palettes.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"

#include "k/g/d3d/excd3d.h"
#include "k/g/d3d/font.h"
#include "k/g/d3d/resource.h"
#include "k/g/d3d/shaders.h"
#include "k/g/d3d/vertex_buffer.h"

#include "k/exception.h"

#include <algorithm>
#include <cstring>

namespace korvo::g::d3d {

// Wraps a Direct3D device and keeps a copy of the states set on it, so that they can be sent again
// after a reset. The constructor fills these caches before a Direct3D device exists; create makes
// the device and sends them. The setters send a value and record it, while present notices a lost
// device and calls restore, which frees video memory, resets and resends the caches. Resources are
// listed in a registry, through which restore and free make them give up their video memory.
// Failures go through check_res, which lets a lost device pass, so most calls simply continue
// until present deals with the loss.
Device::Device() : m_registry(std::make_unique<ResourceRegistry>())
{
    for (D3DRENDERSTATETYPE s : all_render_states)
        m_render_states[s] = default_render_state(s);
    // Has to follow the loop, which would otherwise put the default back.
    m_render_states[D3DRS_ZENABLE] = D3DZB_TRUE;
    for (int stage = 0; stage < stage_count; ++stage) {
        for (D3DTEXTURESTAGESTATETYPE t : all_texture_stage_states)
            m_stage_states[stage][t] = default_texture_stage_state(DWORD(stage), t);
        // Every stage reads the first coordinate set unless told otherwise.
        m_stage_states[stage][D3DTSS_TEXCOORDINDEX] = 0;
        for (D3DSAMPLERSTATETYPE t : all_sampler_states)
            m_sampler_states[stage][t] = default_sampler_state(t);
        m_sampler_states[stage][D3DSAMP_BORDERCOLOR] = 15;
    }
    m_shaders_processor = std::make_shared<ShadersProcessor>(this);
    m_shaders_dictionary = std::make_unique<ShadersDictionary>();
}

Device::~Device()
{
    // Runs while the members still exist; free needs the registry, the caches and the Direct3D
    // device.
    free();
}

DWORD Device::max_streams() const
{
    // Capped by stream_count so that loops up to this value stay inside m_streams. Without a
    // device record it is 0, and those loops do nothing.
    return m_kind ? std::min<DWORD>(m_kind->caps->MaxStreams, stream_count) : 0;
}

DWORD Device::max_stages() const
{
    // Bounds the stage, sampler and texture caches in the same way; it is 0 until create has set
    // m_kind.
    return m_kind ? std::min<DWORD>(m_kind->caps->MaxTextureBlendStages, stage_count) : 0;
}

// ---- creation and life -----------------------------------------------------

void Device::create(DeviceMode& mode)
{
    // The serial moves here, in restore and free, and in the setters for render, stage, sampler,
    // texture and scissor state. Stream, FVF, transform and pixel shader changes do not move it.
    ++m_state_serial;
    trace("--- begin Device::create() ---");
    m_focus_window = mode.window;
    m_device_kind = mode.device_kind;
    AdapterCaps* adapter = find_adapter(mode.adapter);

    if (mode.full_screen) {
        trace("starting in full screen mode");
    } else {
        trace("starting in window");
        // The mode is changed for the caller as well: a window takes the desktop format recorded
        // by init, and Direct3D requires a refresh rate of 0 for it. The back-buffer lookup
        // further down uses this replaced format.
        if (adapter)
            mode.format = adapter->display_mode->Format;
        mode.refresh_rate = 0;
    }
    if (mode.lockable)
        trace("need lockable backbuffer");
    // Software processing is the starting value and stays for the reference device as well as for
    // HAL_SOFTWARE_VP.
    DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    if (mode.device_kind == HAL_MIXED_VP)
        flags = D3DCREATE_MIXED_VERTEXPROCESSING;
    else if (mode.device_kind == HAL_HARDWARE_VP)
        flags = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (mode.multithreaded)
        flags |= D3DCREATE_MULTITHREADED;
    // Direct3D accepts this flag only with hardware vertex processing, so pure_device belongs with
    // HAL_HARDWARE_VP.
    if (mode.pure_device)
        flags |= D3DCREATE_PUREDEVICE;

    // Cleared first, so that a second create inherits nothing from the previous mode. The record
    // is a member because restore passes it to Reset later.
    m_params = D3DPRESENT_PARAMETERS{};
    m_params->BackBufferWidth = mode.width;
    m_params->BackBufferHeight = mode.height;
    m_params->BackBufferFormat = mode.format;
    m_params->BackBufferCount = mode.full_screen ? mode.back_buffers : 1;
    m_params->MultiSampleType = D3DMULTISAMPLE_TYPE(mode.multisample_type);
    m_params->MultiSampleQuality = 0;
    m_params->SwapEffect = D3DSWAPEFFECT_FLIP;
    m_params->hDeviceWindow = mode.window;
    m_params->Windowed = mode.full_screen ? FALSE : TRUE;
    // With D3DFMT_UNKNOWN as depth format no automatic depth buffer is made.
    m_params->EnableAutoDepthStencil = mode.depth_format != D3DFMT_UNKNOWN;
    m_params->AutoDepthStencilFormat = mode.depth_format;
    m_params->Flags = mode.lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    m_params->FullScreen_RefreshRateInHz = mode.refresh_rate;
    m_params->PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    trace("calling d3d_p->CreateDevice()...");
    if (!d3d_p) {
        const SourceLocation where{"src/d3d/Device", __LINE__, "korvo::g::d3d::Device::create"};
        raise(where, ExcD3d(D3DERR_INVALIDCALL));
    }
    const D3DDEVTYPE type = d3d_dev_type(mode.device_kind);
    HRESULT hr = d3d_p->CreateDevice(mode.adapter, type, mode.window, flags, m_params.get(), &m_device_p);
    if (FAILED(hr)) {
        m_device_p = nullptr;
        // The second try is made with the same record on purpose: when Direct3D cannot make the
        // requested number of back buffers, it fails and writes the possible number into the
        // record, so the repeated call can succeed.
        hr = d3d_p->CreateDevice(mode.adapter, type, mode.window, flags, m_params.get(), &m_device_p);
        if (FAILED(hr)) {
            // Not check_res: it lets a lost device pass, and there is no device here to
            // restore later, only a null one every call below would go through.
            m_device_p = nullptr;
            const SourceLocation where{"src/d3d/Device", __LINE__, "korvo::g::d3d::Device::create"};
            raise(where, ExcD3d(hr));
        }
    }
    m_lost = false;

    trace("initializing pointer to adapter capabilities...");
    m_adapter = adapter;
    trace("initializing pointer to device capabilities...");
    // m_kind must be set before the send functions below: max_stages and max_streams return 0
    // without it and no stage would be sent. An adapter or kind that was not recorded leaves it
    // null.
    m_kind = m_adapter ? m_adapter->device(mode.device_kind) : nullptr;
    trace("initializing pointer to back buffer capabilities...");
    m_back_buffer = m_kind ? m_kind->back_buffer(mode.format) : nullptr;
    // Overwrites the caps found by init with those of the device really made. The stream and stage
    // limits and the texture size rules read this record from now on.
    if (m_kind)
        check_res(m_device_p->GetDeviceCaps(m_kind->caps.get()));

    trace("calling Device::update_pel_equs()...");
    update_pel_equs();
    trace("calling Device::update_render_state_vals()...");
    send_render_states();
    trace("calling Device::update_texture_stage_state_vals()...");
    send_stage_states();
    trace("calling Device::update_texture_vals()...");
    send_textures();
    for (DWORD s = 0; s < max_streams(); ++s)
        set_stream_source_if_changed(s, nullptr, 0, 0);
    trace("--- end Device::create() ---");
    flush_trace();
}

void Device::send_render_states()
{
    // Calls Direct3D directly instead of set_render_state, so resending the cache changes neither
    // the frame counters nor the serial.
    for (D3DRENDERSTATETYPE s : all_render_states)
        check_res(m_device_p->SetRenderState(s, m_render_states[s]));
}

void Device::send_stage_states()
{
    for (DWORD stage = 0; stage < max_stages(); ++stage) {
        for (D3DTEXTURESTAGESTATETYPE t : all_texture_stage_states)
            check_res(m_device_p->SetTextureStageState(stage, t, m_stage_states[stage][t]));
        for (D3DSAMPLERSTATETYPE t : all_sampler_states)
            check_res(m_device_p->SetSamplerState(stage, t, m_sampler_states[stage][t]));
    }
}

void Device::send_textures()
{
    // After free_all_video_mem the cached entries are null, so a restore sends empty stages here
    // and textures come back at their next bind.
    for (DWORD stage = 0; stage < max_stages(); ++stage)
        check_res(m_device_p->SetTexture(stage, m_textures[stage]));
}

void Device::present(const RECT* source, const RECT* dest, HWND window)
{
    if (!m_device_p)
        return;
    // The finished frame's counts are kept for reading and counting starts again from zero, even
    // if the Present below fails.
    m_frame_counters = m_counters;
    m_counters = FrameCounters{};
    HRESULT hr = m_device_p->Present(source, dest, window, nullptr);
    flush_trace(); // the frame's lines
    if (hr == D3DERR_DEVICELOST) {
        m_lost = true;
        trace("WARNING: Device lost!");
        // Three outcomes: still lost, so wait for the next present; ready for a reset, so try one
        // now; anything else replaces hr and is judged by check_res below. If the device has
        // recovered meanwhile, the frame ends normally.
        const HRESULT level = m_device_p->TestCooperativeLevel();
        if (level == D3DERR_DEVICELOST)
            return;
        if (level == D3DERR_DEVICENOTRESET) {
            trace("WARNING: Device cannot reset!");
            // A reset that fails leaves the device lost; the next present asks
            // Direct3D again and retries, so a failed reset never escapes a frame.
            try {
                restore();
            } catch (const ExcD3d& e) {
                trace("WARNING: Device reset failed (%s), retrying at the next present", e.what());
            }
            return;
        }
        hr = level;
    }
    check_res(hr);
    m_lost = false;
    // Sets each position to the buffer's size, so the next writer finds no room and locks with
    // discard. A buffer of 64 bytes goes to position 64. The early returns above skip this step.
    for (const auto& buffer : m_registry->dynamic_vertex_buffers)
        buffer->rewind();
}

void Device::restore()
{
    ++m_state_serial;
    trace("--- begin Device::restore() ---");
    // A device that is still lost cannot be reset; returning early keeps its resources and
    // bindings untouched for a later attempt.
    if (!m_device_p || m_device_p->TestCooperativeLevel() == D3DERR_DEVICELOST)
        return;
    trace("caling Device::free_all_video_mem()...");
    // Must come before Reset, which Direct3D refuses while anything from the default pool is still
    // alive.
    free_all_video_mem();
    trace("caling m_device_p->Reset()...");
    check_res(m_device_p->Reset(m_params.get()));
    m_lost = false;
    trace("caling Device::update_texture_stage_state_vals()...");
    // Reset puts Direct3D's states back to its defaults, so the caches are sent again in full.
    // Transforms, viewport, shaders and FVF are not resent; callers have to set those again.
    send_stage_states();
    trace("caling Device::update_texture_vals()...");
    send_textures();
    trace("update render states...");
    send_render_states();
    trace("restoring palettes...");
    // The slot index is the palette number in Direct3D. Slots given back with pal_free are sent as
    // well, since their arrays still exist.
    for (size_t slot = 0; slot < m_registry->palettes.size(); ++slot) {
        // A slot whose array the device's free deleted has nothing to send.
        if (m_registry->palettes[slot])
            check_res(m_device_p->SetPaletteEntries(UINT(slot), m_registry->palettes[slot].get()));
    }
    // Reset also replaces the scissor rectangle, so the cached one no longer holds. Clearing it
    // makes set_scissor_rect send the next rectangle that is not all zeros, even if it equals the
    // one from before the reset.
    m_scissor = RECT{};
    trace("--- end Device::restore() ---");
    flush_trace();
}

void Device::free_all_video_mem()
{
    if (m_device_p) {
        const DWORD old_fvf = m_fvf;
        m_fvf = 0;
        if (m_vertex_shader || m_vertex_shader_version) {
            // Version 0 never exceeds the version in the caps, so on a mixed device this call also
            // switches back to hardware processing and may resend the cached states through
            // reapply_states.
            set_vertex_shader(nullptr, 0);
            if (old_fvf)
                set_fvf(old_fvf);
        }
        if (m_fvf)
            set_fvf(0);
        if (m_pixel_shader || m_pixel_shader_value)
            set_pixel_shader(nullptr, 0);
    }
    // Direct3D holds a reference to whatever is bound, so a buffer or texture left bound would
    // survive its owner's Release and block the reset. Unbinding therefore comes before the
    // resources are asked to free.
    if (m_kind && m_device_p) {
        for (DWORD s = 0; s < max_streams(); ++s)
            set_stream_source_if_changed(s, nullptr, 0, 0);
        for (DWORD stage = 0; stage < max_stages(); ++stage)
            if (m_textures[stage])
                set_texture(stage, nullptr);
    }
    // Runs before the listed resources free theirs, with the streams and textures already unbound.
    if (m_registry->free_video_mem_callback)
        m_registry->free_video_mem_callback();
    // A resource may leave the list while it frees (a buffer dropping its last handle).
    const std::vector<Resource*> resources = m_registry->resources;
    // Looks each pointer up in the live list before using it, because freeing an earlier resource
    // may have removed or destroyed this one. The pointer is only compared until it is found. The
    // search makes the whole pass quadratic in the number of resources.
    for (Resource* r : resources)
        if (std::find(m_registry->resources.begin(), m_registry->resources.end(), r) != m_registry->resources.end())
            r->free_video_mem();
}

void Device::free()
{
    ++m_state_serial;
    trace("--- begin Device::free() ---");
    // The font goes first, while the Direct3D device and the registry are still there.
    destroy_font();
    free_all_video_mem();
    trace("deleting shared index buffers...");
    trace("deleting shared vertex buffers...");
    trace("deleting shared dynamic index buffers...");
    trace("deleting shared dynamic vertex buffers...");
    // Drops the registry's handles before the device is released below.
    m_registry->dynamic_vertex_buffers.clear();
    trace("deleting palettes...");
    // Only the arrays go; the slots and their used flags stay, so palette numbers held elsewhere
    // keep their place. restore and pal_add therefore have to cope with a slot that has no array.
    for (auto& palette : m_registry->palettes)
        palette.reset();
    trace("deleting state blocks...");
    if (m_device_p) {
        trace("caling m_device_p->Release()...");
        // Comes after the freeing above, which still needs the device. The null pointer makes a
        // second free skip the Direct3D calls.
        m_device_p->Release();
        m_device_p = nullptr;
    }
    trace("--- end Device::free() ---");
    m_vertex_shader = nullptr;
    m_pixel_shader = nullptr;
    // Resources that outlive this call are no longer listed; remove_resource then finds nothing to
    // erase for them.
    m_registry->resources.clear();
    m_lost = false;
}

void Device::create_font()
{
    // The old font goes before the new one is made, and the new one is stored only once it is
    // complete. If create raises, m_font stays null and the next font() tries again.
    m_font.reset();
    auto font = std::make_unique<Font>();
    font->create(this, "Arial", 11, true, false, 32, 128);
    m_font = std::move(font);
}

void Device::destroy_font() { m_font.reset(); }

Font* Device::font() const
{
    // The font is made at the first request, and again after destroy_font. Without a Direct3D
    // device the result is null.
    if (!m_font && m_device_p)
        const_cast<Device*>(this)->create_font(); // a device is never made const
    return m_font.get();
}

// ---- scene, targets, drawing -----------------------------------------------

void Device::begin_scene()
{
    // With a lost device this returns quietly, so a caller cannot conclude from it that the frame
    // will be shown.
    check_res(m_device_p->BeginScene());
}

void Device::end_scene() { check_res(m_device_p->EndScene()); }

void Device::set_viewport(const D3DVIEWPORT9& viewport) { check_res(m_device_p->SetViewport(&viewport)); }

// Reads the viewport from Direct3D itself; there is no cached copy, and restore does not set it
// again.
void Device::get_viewport(D3DVIEWPORT9& viewport) { check_res(m_device_p->GetViewport(&viewport)); }

void Device::clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, DWORD stencil, float z)
{
    // Direct3D wants its own rectangle type, hence the copy. Without rectangles the whole viewport
    // is cleared, and count must be 0.
    std::vector<D3DRECT> converted;
    if (rects) {
        converted.reserve(count);
        for (DWORD i = 0; i < count; ++i)
            converted.push_back(D3DRECT{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    }
    // Here depth precedes stencil, the reverse of this method's own parameters.
    check_res(m_device_p->Clear(count, rects ? converted.data() : nullptr, flags, color, z, stencil));
}

void Device::set_scissor_rect(const RECT& rect)
{
    // An unchanged rectangle costs no call and does not move the serial.
    if (std::memcmp(&rect, m_scissor.get(), sizeof rect) == 0)
        return;
    check_res(m_device_p->SetScissorRect(&rect));
    m_scissor = rect;
    ++m_state_serial;
}

void Device::set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    // Not cached: after a reset the caller has to set its transforms again.
    check_res(m_device_p->SetTransform(state, &matrix));
}

void Device::count_draw(D3DPRIMITIVETYPE type, UINT primitive_count)
{
    ++m_counters.draw_calls;
    // Lines and points count as draw calls only. A list of 10 triangles followed by 5 lines adds 2
    // draw calls and 10 triangles.
    if (type == D3DPT_TRIANGLELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN)
        m_counters.triangles += primitive_count;
}

void Device::draw_primitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count)
{
    check_res(m_device_p->DrawPrimitive(type, start_vertex, primitive_count));
    // Counted after the check, so a draw that raises is not counted.
    count_draw(type, primitive_count);
}

void Device::draw_primitive_up(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride)
{
    // Direct3D has finished with the vertices when the call returns; the caller may then reuse the
    // memory.
    check_res(m_device_p->DrawPrimitiveUP(type, primitive_count, vertices, stride));
    count_draw(type, primitive_count);
    // Direct3D unbinds the streams after a draw from user memory.
    for (DWORD s = 0; s < max_streams(); ++s)
        set_stream_source_if_changed(s, nullptr, 0, 0);
}

void Device::set_render_target(IDirect3DSurface9* target, IDirect3DSurface9* depth)
{
    // The colour target comes first because Direct3D resets the viewport to the full size of a new
    // target; a caller wanting a smaller viewport sets it after this call.
    check_res(m_device_p->SetRenderTarget(0, target));
    check_res(m_device_p->SetDepthStencilSurface(depth));
    // Without a depth buffer, testing and writing depth are switched off through the setter, so
    // the cache follows. They are not switched on again when a depth surface returns; that is up
    // to the caller.
    if (!depth) {
        if (m_render_states[D3DRS_ZENABLE] != 0)
            set_render_state(D3DRS_ZENABLE, 0);
        if (m_render_states[D3DRS_ZWRITEENABLE] != 0)
            set_render_state(D3DRS_ZWRITEENABLE, 0);
    }
}

// ---- cached state ----------------------------------------------------------

void Device::set_render_state(D3DRENDERSTATETYPE state, DWORD value)
{
    // Sent before it is recorded: if Direct3D refuses the value, check_res raises and the cache
    // keeps the old one. The other cached states below follow the same order.
    check_res(m_device_p->SetRenderState(state, value));
    m_render_states[state & 255] = value;
    ++m_counters.render_states;
    ++m_state_serial;
}

void Device::set_texture_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    check_res(m_device_p->SetTextureStageState(stage, type, value));
    // A stage or type outside the cache still reaches Direct3D but is not remembered, so restore
    // will not send it again.
    if (stage < stage_count && type < 48)
        m_stage_states[stage][type] = value;
    ++m_counters.texture_stage_states;
    ++m_state_serial;
}

void Device::set_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    check_res(m_device_p->SetSamplerState(sampler, type, value));
    if (sampler < stage_count && type < 16)
        m_sampler_states[sampler][type] = value;
    ++m_counters.sampler_states;
    ++m_state_serial;
}

void Device::set_texture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    // Sent even if the same texture is already bound; a caller that wants to save the call
    // compares first.
    check_res(m_device_p->SetTexture(stage, texture));
    if (stage < stage_count)
        m_textures[stage] = texture;
    ++m_counters.textures;
    ++m_state_serial;
}

void Device::set_stream_source(UINT stream, IDirect3DVertexBuffer9* buffer, UINT stride, UINT offset)
{
    // Direct3D takes the offset before the stride, the reverse of this method's parameters.
    check_res(m_device_p->SetStreamSource(stream, buffer, offset, stride));
    if (stream < stream_count)
        m_streams[stream] = StreamSource{buffer, stride, offset};
    ++m_counters.stream_sources;
}

void Device::set_stream_source_if_changed(UINT stream, IDirect3DVertexBuffer9* buffer, UINT stride, UINT offset)
{
    const StreamSource& s = m_streams[stream & 15];
    // All three values must match to skip the call: the same buffer at offset 64 instead of 0 is
    // sent again. Unbinding passes null, 0, 0, so a stream that is already empty costs nothing.
    if (s.buffer == buffer && s.stride == stride && s.offset == offset)
        return;
    set_stream_source(stream, buffer, stride, offset);
}

void Device::set_fvf(DWORD fvf)
{
    check_res(m_device_p->SetFVF(fvf));
    // Remembered for free_all_video_mem, which reads it before unbinding a vertex shader; restore
    // does not resend it.
    m_fvf = fvf;
}

void Device::reapply_states()
{
    // Goes through the setters, unlike the send functions, so the counters and the serial move and
    // anyone watching the serial notices the change.
    for (DWORD stage = 0; stage < max_stages(); ++stage) {
        for (D3DTEXTURESTAGESTATETYPE t : all_texture_stage_states)
            set_texture_stage_state(stage, t, m_stage_states[stage][t]);
        for (D3DSAMPLERSTATETYPE t : all_sampler_states)
            set_sampler_state(stage, t, m_sampler_states[stage][t]);
    }
    for (DWORD stage = 0; stage < max_stages(); ++stage)
        set_texture(stage, m_textures[stage]);
    for (D3DRENDERSTATETYPE s : all_render_states)
        set_render_state(s, m_render_states[s]);
    // Streams are emptied, not bound again. After a vertex shader change that switches the
    // processing mode, the caller must set its stream sources anew.
    for (DWORD s = 0; s < max_streams(); ++s)
        set_stream_source_if_changed(s, nullptr, 0, 0);
}

void Device::set_vertex_shader(IDirect3DVertexShader9* shader, DWORD version)
{
    if (m_device_kind == HAL_MIXED_VP && m_kind) {
        // A mixed device runs a shader in software if its version is above what the card supports.
        // With caps of 0xFFFE0101 (vs 1.1), a shader of 0xFFFE0200 (vs 2.0) goes to software and
        // one of 0xFFFE0101 stays in hardware.
        const BOOL software = m_kind->caps->VertexShaderVersion < version ? TRUE : FALSE;
        // The cached states are resent only on an actual switch, since that means a Direct3D call
        // for every state of every stage.
        if (m_device_p->GetSoftwareVertexProcessing() != software) {
            check_res(m_device_p->SetSoftwareVertexProcessing(software));
            reapply_states();
        }
    }
    m_vertex_shader = shader;
    m_vertex_shader_version = version;
    check_res(m_device_p->SetVertexShader(shader));
}

void Device::set_pixel_shader(IDirect3DPixelShader9* shader, DWORD value)
{
    check_res(m_device_p->SetPixelShader(shader));
    m_pixel_shader = shader;
    // The value is only stored; a nonzero one makes free_all_video_mem clear the pixel shader even
    // if the pointer is null.
    m_pixel_shader_value = value;
}

// ---- textures, palettes, resources -----------------------------------------

IDirect3DTexture9* Device::create_direct3d_texture(UINT width, UINT height, D3DFORMAT format, UINT levels,
                                                   DWORD usage, D3DPOOL pool)
{
    trace("texture size is %dx%d", int(width), int(height));
    trace("texture D3DFORMAT is %s", format_name(format));
    trace("texture D3DPOOL is %d", int(pool));
    trace("texture usage is %d", int(usage));
    trace("calling m_device_p->CreateTexture()...");
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = m_device_p->CreateTexture(width, height, levels, usage, format, pool, &texture, nullptr);
    // A lost device passes this check with no texture made, so the result can be null. Otherwise
    // the caller owns the returned reference.
    check_res(hr);
    trace("--- end Device::create_direct3d_texture() ---");
    return texture;
}

IDirect3DVertexBuffer9* Device::create_vertex_buffer(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool)
{
    trace("--- begin Device::create_vertex_buffer() ---");
    trace("calling m_device_p->CreateVertexBuffer()");
    trace("size  = %d", int(size));
    trace("usage = 0x0%08X", unsigned(usage));
    trace("fvf   = 0x0%08X", unsigned(fvf));
    trace("pool  = 0x0%08X", unsigned(pool));
    IDirect3DVertexBuffer9* buffer = nullptr;
    // Here too a lost device gives a null buffer and no exception, and the caller owns the
    // reference it gets.
    check_res(m_device_p->CreateVertexBuffer(size, usage, fvf, pool, &buffer, nullptr));
    trace("--- end Device::create_vertex_buffer() ---");
    return buffer;
}

void Device::adjust_texture_size(int& width, int& height) const
{
    if (width == 0)
        width = 4;
    if (height == 0)
        height = 4;
    // Without a device record the limits are unknown, and only the replacement of zero sizes
    // applies.
    if (!m_kind)
        return;
    const D3DCAPS9& caps = *m_kind->caps;
    const int max_w = int(caps.MaxTextureWidth), max_h = int(caps.MaxTextureHeight);
    width = std::min(width, max_w);
    height = std::min(height, max_h);
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
        // Rounds up to a power of two but stops at the largest one within the limit: 300 becomes
        // 512, and with a limit of 2048 a value of 1500 becomes 2048.
        auto pow2 = [](int v, int max) {
            int p = 1;
            while (p < v && p <= max / 2)
                p *= 2;
            return p;
        };
        width = pow2(width, max_w);
        height = pow2(height, max_h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) {
        // Takes the longer side if it fits: 256x64 and 64x256 both become 256x256. A width above
        // the height limit falls back to the height.
        if (width > height && width <= max_h)
            height = width;
        else
            width = height;
    }
    const int aspect = int(caps.MaxTextureAspectRatio);
    // Halves the longer side until the ratio fits: 1024x64 with a limit of 8 has ratio 16 and
    // becomes 512x64. The division drops the remainder, so a ratio slightly above the limit still
    // passes.
    if (aspect > 1) {
        while (height > 0 && width / height > aspect)
            width /= 2;
        while (width > 0 && height / width > aspect)
            height /= 2;
    }
}

D3DFORMAT Device::pel_equ(D3DFORMAT format, DWORD usage)
{
    // D3DFMT_UNKNOWN means that there is no equivalent, so callers must be ready for it.
    if ((usage & D3DUSAGE_DYNAMIC) || !m_back_buffer)
        return D3DFMT_UNKNOWN;
    // The usage picks one of three tables; render target is tested first and wins if both flags
    // are set.
    BackBufferCaps::Use use = BackBufferCaps::texture;
    if (usage & D3DUSAGE_RENDERTARGET)
        use = BackBufferCaps::texture_rt;
    else if (usage & D3DUSAGE_DEPTHSTENCIL)
        use = BackBufferCaps::texture_ds;
    // A format without an entry gets one of 0.
    return m_back_buffer->pel_equs[use].try_emplace(format, D3DFMT_UNKNOWN).first->second;
}

uint32_t Device::pal_add(const PALETTEENTRY* palette)
{
    auto& used = m_registry->palette_used;
    auto& arrays = m_registry->palettes;
    // The lowest free slot is used first: with used flags 1, 0, 1 this is slot 1, and with 1, 1 it
    // is 2, the size, which means that the lists must grow.
    size_t slot = std::find(used.begin(), used.end(), false) - used.begin();
    if (slot == used.size()) {
        if (used.size() >= max_palettes) {
            const SourceLocation where{"src/d3d/Device", __LINE__, "korvo::g::d3d::Device::pal_add"};
            raise(where, Exception("d3d::TextureContext::pal_add. No more space for palette."));
        }
        // Both lists grow together, so that one slot number is valid in each. The flag stays false
        // until the array exists.
        used.push_back(false);
        arrays.emplace_back();
    }
    // The array of a slot may have been deleted by free: make it again.
    if (!arrays[slot])
        arrays[slot] = std::make_unique<PALETTEENTRY[]>(256);
    used[slot] = true;
    // Reads 256 entries, so the caller must supply that many. The copy lets restore send the
    // palette again after a reset.
    std::memcpy(arrays[slot].get(), palette, 256 * sizeof(PALETTEENTRY));
    set_palette_entries(uint32_t(slot), palette);
    return uint32_t(slot);
}

void Device::pal_free(uint32_t slot)
{
    // The array and its content stay until the slot is used again; a number out of range is
    // ignored.
    if (slot < m_registry->palette_used.size())
        m_registry->palette_used[slot] = false;
}

void Device::set_palette_entries(uint32_t slot, const PALETTEENTRY* entries)
{
    // Leaves the copy made by pal_add unchanged, so after a reset that copy is what Direct3D gets.
    if (m_device_p)
        check_res(m_device_p->SetPaletteEntries(slot, entries));
}

void Device::set_current_texture_palette(uint32_t slot)
{
    // The selection is not remembered, so restore does not repeat it.
    check_res(m_device_p->SetCurrentTexturePalette(slot));
}

// Stores a plain pointer without owning the resource, and does not look for duplicates; a resource
// must leave the list before it dies.
void Device::add_resource(Resource* resource) { m_registry->resources.push_back(resource); }

void Device::remove_resource(Resource* resource)
{
    auto& list = m_registry->resources;
    // Erases every entry for this pointer and does nothing if there is none. It may run during
    // free_all_video_mem, which walks over a copy of the list.
    list.erase(std::remove(list.begin(), list.end(), resource), list.end());
}

void Device::set_free_video_mem_callback(std::function<void()> callback)
{
    // There is one callback: a new one replaces the old, and an empty function switches it off. It
    // runs on restore and on free alike.
    m_registry->free_video_mem_callback = std::move(callback);
}

} // namespace korvo::g::d3d
