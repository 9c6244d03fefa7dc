// The Direct3D object, the choice of backend, the recording backend and the
// call log.
#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"
#include "platform/os/log_sink.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform::d3d9 {

namespace detail {
namespace {

constexpr const char* channel = "platform.d3d9";

// The "%s" format keeps percent signs in the text from being read as conversions. Text longer than
// the field is cut to size - 1 characters, and the result ends in a zero either way.
void copy_text(char* dst, size_t size, const std::string& text)
{
    std::snprintf(dst, size, "%s", text.c_str());
}

} // namespace

void append_arg(std::string& out, long long v) { out += std::to_string(v); }
// Only whether the pointer is null goes into the text, so logged arguments stay the same from run
// to run while addresses would not.
void append_arg(std::string& out, const void* p) { out += p ? "ptr" : "null"; }
// A RECT pointer matches this overload better than the void one, so its contents are logged. Four
// 32-bit numbers with their signs, braces and commas need at most 50 bytes with the terminator,
// which fits the 64.
void append_arg(std::string& out, const RECT* r)
{
    if (!r) {
        out += "null";
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "{%d,%d,%d,%d}", r->left, r->top, r->right, r->bottom);
    out += text;
}
// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", 1234567 gives
// "1.23457e+06". Values that differ only beyond that look equal in the log.
void append_arg(std::string& out, double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    out += text;
}

// ---- Direct3D object -------------------------------------------------------

Direct3DImpl::Direct3DImpl(RecordingConfig config, bool gl) : m_config(std::move(config)), m_gl(gl), m_sdl_video(gl) {}

// Balances the SDL_InitSubSystem call in Direct3DCreate9. SDL counts starts per subsystem, so
// other users of its video part are not cut off. A recording object never started it and must not
// end it.
Direct3DImpl::~Direct3DImpl()
{
    if (m_sdl_video)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Common entry of the methods that return an HRESULT. True means a queued failure was taken for
// this call: it is already logged, hr is set, and the caller must return hr at once. False leaves
// hr unset. On the recording backend the argument text waits in m_args for leave; on GL neither
// text nor failures are handled.
template <class... A>
bool Direct3DImpl::enter(const char* name, HRESULT& hr, const A&... args)
{
    if (m_gl)
        return false;
    m_args = join_args(args...);
    if (m_log.take_failure(name, &hr)) {
        m_log.record(name, m_args, hr);
        return true;
    }
    return false;
}

// Common exit: logs the call with the arguments enter stored and hands hr back, so a caller can
// log and return in one statement. The text is moved out of m_args, so each enter pairs with one
// leave.
HRESULT Direct3DImpl::leave(const char* name, HRESULT hr)
{
    if (!m_gl && m_log.recording)
        m_log.record(name, std::move(m_args), hr);
    return hr;
}

// The reference type is accepted on every adapter, the hardware type only where the adapter's hal
// flag is set, and other types such as D3DDEVTYPE_SW are refused.
bool Direct3DImpl::type_ok(const RecordingAdapter& a, D3DDEVTYPE type) const
{
    return type == D3DDEVTYPE_REF || (type == D3DDEVTYPE_HAL && a.hal);
}

// The return value is a count, not an HRESULT, so there is no way to report a queued failure; the
// call skips enter and leave and logs itself as D3D_OK.
UINT Direct3DImpl::GetAdapterCount()
{
    if (!m_gl)
        m_log.record("GetAdapterCount", "", D3D_OK);
    return UINT(m_config.adapters.size());
}

HRESULT Direct3DImpl::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* id)
{
    HRESULT hr;
    if (enter("GetAdapterIdentifier", hr, adapter, flags))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a || !id)
        return leave("GetAdapterIdentifier", D3DERR_INVALIDCALL);
    // Clearing first leaves every field not set below at zero instead of whatever the caller's
    // memory held.
    std::memset(id, 0, sizeof *id);
    copy_text(id->Driver, sizeof id->Driver, a->driver);
    copy_text(id->Description, sizeof id->Description, a->description);
    copy_text(id->DeviceName, sizeof id->DeviceName, "display" + std::to_string(adapter));
    id->DriverVersion = a->driver_version;
    id->VendorId = a->vendor_id;
    id->DeviceId = a->device_id;
    return leave("GetAdapterIdentifier", D3D_OK);
}

// Counts the modes whose format matches exactly; an unknown adapter gives 0. For a result n,
// EnumAdapterModes accepts indexes 0 to n - 1 with the same format, as both filter the same list
// in the same way.
UINT Direct3DImpl::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    const RecordingAdapter* a = this->adapter(adapter);
    UINT n = 0;
    if (a)
        n = UINT(std::count_if(a->modes.begin(), a->modes.end(),
                               [format](const D3DDISPLAYMODE& m) { return m.Format == format; }));
    if (!m_gl)
        m_log.record("GetAdapterModeCount", join_args(adapter, format), D3D_OK);
    return n;
}

HRESULT Direct3DImpl::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out)
{
    HRESULT hr;
    if (enter("EnumAdapterModes", hr, adapter, format, mode))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a || !out)
        return leave("EnumAdapterModes", D3DERR_INVALIDCALL);
    // Counts matching modes only, so mode is an index within one format and not into the whole
    // list. In the typical list eight X8R8G8B8 modes come first, so R5G6B5 with mode 2 reaches
    // entry 10, 1024x768.
    UINT i = 0;
    for (const D3DDISPLAYMODE& m : a->modes) {
        if (m.Format != format)
            continue;
        if (i++ == mode) {
            *out = m;
            return leave("EnumAdapterModes", D3D_OK);
        }
    }
    // Reached when mode is at or past the number of matching modes. Callers that enumerate until
    // failure depend on this result, and *out is left as it was.
    return leave("EnumAdapterModes", D3DERR_INVALIDCALL);
}

HRESULT Direct3DImpl::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    HRESULT hr;
    if (enter("GetAdapterDisplayMode", hr, adapter))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a || !mode)
        return leave("GetAdapterDisplayMode", D3DERR_INVALIDCALL);
    *mode = a->display_mode;
    return leave("GetAdapterDisplayMode", D3D_OK);
}

HRESULT Direct3DImpl::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format,
                                      D3DFORMAT back_buffer_format, BOOL windowed)
{
    HRESULT hr;
    if (enter("CheckDeviceType", hr, adapter, type, display_format, back_buffer_format, windowed))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a)
        return leave("CheckDeviceType", D3DERR_INVALIDCALL);
    if (!type_ok(*a, type))
        return leave("CheckDeviceType", D3DERR_NOTAVAILABLE);
    // The display format is looked up among the back buffer formats; the adapter has no separate
    // list for it here.
    const bool display_ok = a->back_buffer_formats.count(display_format) != 0;
    // The back buffer must equal the display format or differ from it only by using the spare bits
    // as alpha. D3DFMT_UNKNOWN stands for "same as the display" and is accepted in a window only.
    // An X8R8G8B8 display with an A8R8G8B8 back buffer passes; R5G6B5 with X8R8G8B8 does not.
    const bool pair_ok = back_buffer_format == display_format ||
                         (display_format == D3DFMT_X8R8G8B8 && back_buffer_format == D3DFMT_A8R8G8B8) ||
                         (display_format == D3DFMT_X1R5G5B5 && back_buffer_format == D3DFMT_A1R5G5B5) ||
                         (windowed && back_buffer_format == D3DFMT_UNKNOWN);
    return leave("CheckDeviceType", display_ok && pair_ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3DImpl::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                                        D3DRESOURCETYPE rtype, D3DFORMAT format)
{
    HRESULT hr;
    if (enter("CheckDeviceFormat", hr, adapter, type, adapter_format, usage, rtype, format))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a)
        return leave("CheckDeviceFormat", D3DERR_INVALIDCALL);
    if (!type_ok(*a, type))
        return leave("CheckDeviceFormat", D3DERR_NOTAVAILABLE);
    // Stays false for resource types that no branch below names, such as cube and volume textures,
    // so these are reported as not available.
    bool ok = false;
    // The order of the branches matters: depth-stencil usage is tested first, then render target,
    // and only a usage with neither reaches the plain texture and buffer cases. One format can
    // therefore get different answers for different usages.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        ok = (rtype == D3DRTYPE_SURFACE) && a->depth_formats.count(format);
    else if (usage & D3DUSAGE_RENDERTARGET)
        ok = (rtype == D3DRTYPE_SURFACE || rtype == D3DRTYPE_TEXTURE) && a->render_target_formats.count(format);
    else if (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE)
        ok = a->texture_formats.count(format) && format != D3DFMT_VERTEXDATA && format != D3DFMT_INDEX16 &&
             format != D3DFMT_INDEX32;
    else if (rtype == D3DRTYPE_VERTEXBUFFER)
        ok = format == D3DFMT_VERTEXDATA;
    else if (rtype == D3DRTYPE_INDEXBUFFER)
        ok = format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
    // Runs last so that it overrides a yes from any branch above.
    if ((usage & D3DUSAGE_DYNAMIC) && !a->dynamic_textures)
        ok = false;
    return leave("CheckDeviceFormat", ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3DImpl::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                                 D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels)
{
    HRESULT hr;
    if (enter("CheckDeviceMultiSampleType", hr, adapter, type, format, windowed, multisample))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a)
        return leave("CheckDeviceMultiSampleType", D3DERR_INVALIDCALL);
    // An unsupported type, format or sample count all give the same not-available answer; only an
    // unknown adapter is an invalid call, and that one returns before *quality_levels is written.
    const bool ok = type_ok(*a, type) && a->back_buffer_formats.count(format) && a->multisample_types.count(multisample);
    // The pointer is optional. A supported combination has one quality level, so 0 is the only
    // valid quality index.
    if (quality_levels)
        *quality_levels = ok ? 1 : 0;
    return leave("CheckDeviceMultiSampleType", ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3DImpl::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                             D3DFORMAT render_target_format, D3DFORMAT depth_format)
{
    HRESULT hr;
    if (enter("CheckDepthStencilMatch", hr, adapter, type, adapter_format, render_target_format, depth_format))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a)
        return leave("CheckDepthStencilMatch", D3DERR_INVALIDCALL);
    // The adapter format and render target format are logged but do not affect the answer: any
    // depth format the adapter lists counts as a match.
    const bool ok = type_ok(*a, type) && a->depth_formats.count(depth_format);
    return leave("CheckDepthStencilMatch", ok ? D3D_OK : D3DERR_NOTAVAILABLE);
}

HRESULT Direct3DImpl::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    HRESULT hr;
    if (enter("GetDeviceCaps", hr, adapter, type))
        return hr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a || !caps)
        return leave("GetDeviceCaps", D3DERR_INVALIDCALL);
    if (!type_ok(*a, type))
        return leave("GetDeviceCaps", D3DERR_NOTAVAILABLE);
    *caps = a->caps;
    // The stored caps were filled for one fixed type and ordinal, so both are replaced with what
    // the caller asked about. CreateDevice does the same for the device's copy.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return leave("GetDeviceCaps", D3D_OK);
}

// Checks the request against the adapter's tables, then builds a DeviceCore on the backend this
// object was made for. Once past the pointer check, *device is null on every failure. *params is
// written only on success.
HRESULT Direct3DImpl::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND window, DWORD flags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device)
{
    HRESULT hr;
    if (enter("CreateDevice", hr, adapter, type, window, flags))
        return hr;
    if (!device || !params)
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    *device = nullptr;
    const RecordingAdapter* a = this->adapter(adapter);
    if (!a)
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    if (!type_ok(*a, type))
        return leave("CreateDevice", D3DERR_NOTAVAILABLE);
    // Exactly one of the three vertex processing flags must be set. Comparing the masked value for
    // equality also catches combinations: software (0x20) with hardware (0x40) gives 0x60, which
    // equals none of them.
    const DWORD vp = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                              D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    // Mixed mode can switch to hardware processing, so it needs the transform and lighting
    // capability as much as pure hardware mode does.
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && !(a->caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    // Defaults are filled into a copy, so a rejected call leaves the caller's structure unchanged
    // and can be retried with it.
    D3DPRESENT_PARAMETERS p = *params;
    if (p.hDeviceWindow == nullptr)
        p.hDeviceWindow = window;
    // Must come before the format checks below, which look the format up in the adapter's sets and
    // would not find the placeholder there in the typical configuration. Full-screen requests get
    // no such default.
    if (p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN)
        p.BackBufferFormat = a->display_mode.Format;
    if (!a->back_buffer_formats.count(p.BackBufferFormat) || !a->render_target_formats.count(p.BackBufferFormat))
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    if (p.EnableAutoDepthStencil && !a->depth_formats.count(p.AutoDepthStencilFormat))
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    if (!a->multisample_types.count(p.MultiSampleType))
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    // The recording backend can run without a window, so a missing one is an error for GL only.
    if (m_gl && !p.hDeviceWindow)
        return leave("CreateDevice", D3DERR_INVALIDCALL);
    D3DCAPS9 caps = a->caps;
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    auto* core = new DeviceCore(this, m_gl ? make_gl_backend() : make_recording_backend(), adapter, type,
                                p.hDeviceWindow, flags, p, caps, log());
    // A device whose init fails is given up through Release, as COM objects are, and not deleted
    // directly. On success the device's own parameters go back to the caller, including the window
    // and format filled in above.
    const HRESULT made = core->init();
    if (FAILED(made)) {
        core->Release();
        return leave("CreateDevice", made);
    }
    *params = core->params();
    *device = core;
    return leave("CreateDevice", D3D_OK);
}

// ---- recording backend -----------------------------------------------------

namespace {

// A backend without a GPU: draws and presents do nothing, while clear and stretch change the texel
// bytes of the surfaces themselves. Code that reads a surface back therefore sees the results of
// clears and copies, but not of draws.
class RecordingBackend final : public Backend {
public:
    HRESULT create(DeviceCore&) override { return D3D_OK; }
    void before_reset(DeviceCore&) override {}
    HRESULT after_reset(DeviceCore&) override { return D3D_OK; }
    void draw(DeviceCore&, const DrawCall&) override {}
    void present(DeviceCore&, const RECT*, const RECT*) override {}
    void read_back(DeviceCore&, SurfaceImpl&) override {}
    void render_target_written(DeviceCore&, SurfaceImpl&) override {}

    // Clears fill the target's memory, so read-backs see them.
    void clear(DeviceCore& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float,
               DWORD) override
    {
        // Depth and stencil values are ignored here; a clear without the target flag changes
        // nothing.
        if (!(flags & D3DCLEAR_TARGET))
            return;
        SurfaceImpl* target = device.render_target();
        Level& l = target->level();
        const D3DFORMAT format = target->format();
        const UINT bytes = storage_bytes(format);
        // The colour is encoded once and then copied to each texel. Four bytes is the largest size
        // storage_bytes returns, so the buffer holds any format.
        uint8_t texel[4] = {};
        argb_to_texel(format, color, texel);
        const D3DVIEWPORT9& vp = device.viewport();
        // Clears are limited to the viewport, as in Direct3D 9. With no rectangles the viewport
        // itself is the single rectangle to fill.
        const D3DRECT whole{LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
        const DWORD n = count ? count : 1;
        for (DWORD i = 0; i < n; ++i) {
            const D3DRECT r = count ? rects[i] : whole;
            // Clips the rectangle to the viewport. With a 640x480 viewport at the origin,
            // {600,-10,700,20} becomes x 600 to 640 and y 0 to 20. A rectangle fully outside ends
            // with x2 <= x1 or y2 <= y1, and the loops below do not run.
            const LONG x1 = std::max(r.x1, whole.x1), y1 = std::max(r.y1, whole.y1);
            const LONG x2 = std::min(r.x2, whole.x2), y2 = std::min(r.y2, whole.y2);
            for (LONG y = y1; y < y2; ++y)
                for (LONG x = x1; x < x2; ++x)
                    std::memcpy(l.bits.data() + size_t(y) * l.pitch + size_t(x) * bytes, texel, bytes);
        }
        // Marks the texture's contents as changed. A target that is not part of a texture has no
        // version to raise.
        if (target->texture())
            ++target->texture()->version;
    }

    // Copies with nearest-texel sampling and ignores the filter argument. Both rectangles must lie
    // inside their levels, as nothing here clips them.
    HRESULT stretch(DeviceCore&, SurfaceImpl& source, const RECT& sr, SurfaceImpl& dest, const RECT& dr,
                    DWORD) override
    {
        // Texels are copied as raw bytes without conversion, so both sides need the same layout.
        if (source.format() != dest.format())
            return D3DERR_INVALIDCALL;
        Level& s = source.level();
        Level& d = dest.level();
        const UINT bytes = storage_bytes(source.format());
        const LONG sw = sr.right - sr.left, sh = sr.bottom - sr.top;
        const LONG dw = dr.right - dr.left, dh = dr.bottom - dr.top;
        for (LONG y = 0; y < dh; ++y) {
            // Scales the row within the destination to a source row, rounding down: from 4 rows to
            // 2, rows 0 and 1 read 0 and 2; from 2 to 4, the rows read are 0, 0, 1, 1. The 64-bit
            // product cannot overflow, and an empty destination never reaches the division.
            const LONG sy = sr.top + LONG(int64_t(y) * sh / dh);
            for (LONG x = 0; x < dw; ++x) {
                const LONG sx = sr.left + LONG(int64_t(x) * sw / dw);
                std::memcpy(d.bits.data() + size_t(dr.top + y) * d.pitch + size_t(dr.left + x) * bytes,
                            s.bits.data() + size_t(sy) * s.pitch + size_t(sx) * bytes, bytes);
            }
        }
        return D3D_OK;
    }
};

} // namespace

std::unique_ptr<Backend> make_recording_backend() { return std::make_unique<RecordingBackend>(); }

// Builds the adapter description for the GL backend by adjusting the typical one, so the same
// tables answer the queries for both backends. It asks SDL for the desktop size, so the video
// subsystem must already be running.
RecordingConfig gl_config()
{
    RecordingConfig config = RecordingConfig::typical();
    RecordingAdapter& a = config.adapters[0];
    a.description = "OpenGL 3.3 core (SDL)";
    a.driver = "korvo-gl";
    SDL_DisplayMode desktop;
    // If SDL cannot report a usable desktop size, the typical configuration's display mode and
    // mode list stay as they are.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        a.display_mode.Width = UINT(desktop.w);
        a.display_mode.Height = UINT(desktop.h);
        // SDL reports a refresh rate of 0 when it is unknown; 60 is used then.
        a.display_mode.RefreshRate = desktop.refresh_rate > 0 ? UINT(desktop.refresh_rate) : 60;
        // The desktop size is always among the listed modes.
        for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
            const D3DDISPLAYMODE m{a.display_mode.Width, a.display_mode.Height, a.display_mode.RefreshRate, f};
            // The comparison leaves out the refresh rate. A 1920x1080 desktop at 144 Hz finds the
            // listed 60 Hz entry, and no second one is added.
            const bool listed = std::any_of(a.modes.begin(), a.modes.end(), [&](const D3DDISPLAYMODE& x) {
                return x.Width == m.Width && x.Height == m.Height && x.Format == f;
            });
            if (!listed)
                a.modes.push_back(m);
        }
    }
    return config;
}

} // namespace detail

// ---- public ----------------------------------------------------------------

D3DCAPS9 gl_caps(D3DDEVTYPE type, UINT adapter)
{
    // Zero-initialised, so every capability not set below reads as unsupported or zero.
    D3DCAPS9 c{};
    c.DeviceType = type;
    c.AdapterOrdinal = adapter;
    c.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    // CreateDevice tests the transform and lighting bit: without it only software vertex
    // processing would be accepted.
    c.DevCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_ALPHAPALETTE |
                    D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_MIPMAP;
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = 1;
    c.MaxTextureBlendStages = 2;
    c.MaxSimultaneousTextures = 2;
    c.MaxActiveLights = 0;
    c.MaxUserClipPlanes = 0;
    c.MaxPrimitiveCount = 0xFFFFF;
    // 16777215 is above 0xFFFF, which in Direct3D 9 tells an application that 32-bit indices can
    // be used.
    c.MaxVertexIndex = 0xFFFFFF;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    c.VertexShaderVersion = d3dvs_version(2, 0);
    c.PixelShaderVersion = d3dps_version(2, 0);
    return c;
}

RecordingConfig RecordingConfig::typical()
{
    RecordingAdapter a;
    a.caps = gl_caps(D3DDEVTYPE_HAL, 0);
    // Adds eight sizes for each format, 16 modes in all, grouped by format. EnumAdapterModes
    // numbers each group from 0.
    for (D3DFORMAT f : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        // Only the first pair names its type; that fixes the element type for the bare braces
        // after it.
        for (auto [w, h] : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 720u}, {1280u, 1024u},
                            {1366u, 768u}, {1600u, 900u}, {1920u, 1080u}})
            a.modes.push_back(D3DDISPLAYMODE{w, h, 60, f});
    }
    a.back_buffer_formats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    a.texture_formats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                         D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4, D3DFMT_A8, D3DFMT_L8, D3DFMT_P8};
    // The same four formats as the back buffers. CreateDevice wants the back buffer format in both
    // sets, so a format removed from one can no longer be used for a device.
    a.render_target_formats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    a.depth_formats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16};
    RecordingConfig config;
    config.adapters.push_back(std::move(a));
    return config;
}

// Returns copies in the order the calls were made, so the result stays valid while the log grows.
std::vector<RecordedCall> CallLog::named(const std::string& name) const
{
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.name == name)
            out.push_back(c);
    return out;
}

size_t CallLog::count(const std::string& name) const
{
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const RecordedCall& c) { return c.name == name; }));
}

// Takes the oldest failure queued under this name. With two queued, the next two calls fail in
// that order and the third runs normally. A name whose queue has run empty counts as having none,
// and *hr is written only when the result is true.
bool CallLog::take_failure(const std::string& name, HRESULT* hr)
{
    auto it = m_failures.find(name);
    if (it == m_failures.end() || it->second.empty())
        return false;
    *hr = it->second.front();
    it->second.erase(it->second.begin());
    return true;
}

namespace {

// Guards the two variables below, which must change together: g_chosen with an empty g_recording
// means the GL backend.
std::mutex g_choice_mutex;
std::optional<RecordingConfig> g_recording; // set: recording backend
// Once true, the environment variable is no longer consulted.
bool g_chosen = false;

} // namespace

// Takes effect at the next Direct3DCreate9. Objects that already exist keep the backend and
// configuration they were built with.
void use_gl_backend()
{
    std::lock_guard lock(g_choice_mutex);
    g_recording.reset();
    g_chosen = true;
}

void use_recording_backend(const RecordingConfig& config)
{
    std::lock_guard lock(g_choice_mutex);
    g_recording = config;
    g_chosen = true;
}

IDirect3D9* Direct3DCreate9(UINT sdk_version)
{
    if (sdk_version != D3D_SDK_VERSION)
        return nullptr;
    // A local copy is taken under the lock, so the slower work of starting SDL and building the
    // object runs without holding it.
    std::optional<RecordingConfig> recording;
    {
        std::lock_guard lock(g_choice_mutex);
        if (!g_chosen) {
            // Read once at most, at the first creation, and only if neither use_ function was
            // called before. The exact text "recording" selects that backend; any other value, or
            // none, leaves GL.
            const char* env = std::getenv("KORVO_D3D_BACKEND");
            if (env && std::strcmp(env, "recording") == 0)
                g_recording = RecordingConfig::typical();
            g_chosen = true;
        }
        recording = g_recording;
    }
    if (recording)
        return new detail::Direct3DImpl(*recording, false);
    // Has to come before gl_config, which queries the desktop through SDL's video subsystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        platform::log(LogLevel::error, detail::channel, "SDL video start failed: %s", SDL_GetError());
        return nullptr;
    }
    // The object owns this start of SDL's video subsystem and ends it when it goes.
    return new detail::Direct3DImpl(detail::gl_config(), true);
}

// The cast is unchecked here and in the helpers below: the pointer must come from this module's
// Direct3DCreate9, or for devices from its CreateDevice. Null is accepted by all of them and gives
// null, false, 0 or no action.
CallLog* call_log(IDirect3D9* d3d) { return d3d ? static_cast<detail::Direct3DImpl*>(d3d)->log() : nullptr; }

CallLog* call_log(IDirect3DDevice9* device)
{
    return device ? static_cast<detail::DeviceCore*>(device)->log() : nullptr;
}

void force_device_lost(IDirect3DDevice9* device, unsigned lost_answers)
{
    if (device)
        static_cast<detail::DeviceCore*>(device)->force_lost(lost_answers);
}

bool is_device_lost(IDirect3DDevice9* device)
{
    return device && static_cast<detail::DeviceCore*>(device)->lost();
}

void wait_for_gpu(IDirect3DDevice9* device)
{
    if (device)
        static_cast<detail::DeviceCore*>(device)->backend().wait_idle(*static_cast<detail::DeviceCore*>(device));
}

uint64_t renderer_draws(IDirect3DDevice9* device)
{
    return device ? static_cast<detail::DeviceCore*>(device)->backend().renderer_draws() : 0;
}

size_t live_resources(IDirect3DDevice9* device)
{
    return device ? static_cast<detail::DeviceCore*>(device)->live_resources() : 0;
}

} // namespace platform::d3d9
