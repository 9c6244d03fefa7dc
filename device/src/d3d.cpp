// Start-up and shut-down of the Direct3D object, the adapter examination and the trace file.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/excd3d.h"

#include "k/exception.h"
#include "k/log.h"
#include "k/log_file.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvo::g::d3d {

// Starts and stops Direct3D, records what each adapter can do and writes the device layer's trace
// file. init creates the Direct3D object and builds a tree of records from it: an AdapterCaps for
// each adapter, in it a DeviceCaps for each device kind kept, and in that a BackBufferCaps for
// each accepted format. The lookup functions hand out raw pointers into this tree, which exit
// makes invalid. trace collects lines in a buffer that flush_trace empties, and check_res turns a
// failed result into an exception after such a flush.
IDirect3D9* d3d_p = nullptr;
// Owns its records: init adds them with new and exit deletes them.
std::vector<AdapterCaps*> adapters;

namespace {

constexpr D3DFORMAT display_mode_formats[] = {
    D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5,
};
constexpr D3DFORMAT back_buffer_candidates[] = {
    D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R3G3B2,
    D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A8R3G3B2, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5,
};
constexpr D3DFORMAT depth_candidates[] = {
    D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1,
};

// The trace file: its own log stream, so that it never mixes with the main log.
struct TraceLog {
    // The order of these members matters: the stream is given the buffer's address and the channel
    // the stream's, and members are constructed from top to bottom.
    LogFileBuf buffer{"d3d.log", std::ios_base::out | std::ios_base::trunc};
    LogStream stream{&buffer};
    LogChannel channel{&stream, log_kind_info};
};

TraceLog& trace_log()
{
    static TraceLog* log = [] {
        auto* made = new TraceLog; // outlives every static that traces at exit
        made->buffer.hold_writes(true);
        // The log object is never destroyed, so this handler is what writes out the lines still
        // held at a normal program end.
        std::atexit([] { trace_log().buffer.flush_file(); });
        return made;
    }();
    return *log;
}

} // namespace

void trace(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had: 1023 characters still fit with
    // the terminator, while 1024 or more replace the whole message.
    if (n < 0 || n >= int(sizeof text))
        std::strcpy(text, "too long message");
    const LogEntry entry = trace_log().channel.entry();
    entry << text;
    // Callers may leave the line end out: "a" and "a\n" give the same line. The empty text is
    // tested first, because its last character would lie before the array.
    if (!*text || text[std::strlen(text) - 1] != '\n')
        entry << '\n';
    entry << std::flush;
    // Routine lines (a run of them for every texture made) wait in the file's buffer for
    // the frame's end; a warning goes to the disk at once.
    if (std::strncmp(text, "WARNING", 7) == 0)
        flush_trace();
}

void flush_trace()
{
    trace_log().buffer.flush_file();
}

void set_trace_file(const std::string& path)
{
    flush_trace(); // what the old file was told stays in it
    trace_log().buffer.set_file(path, std::ios_base::out | std::ios_base::trunc);
}

void ExcD3d::describe(char* buffer) const
{
    // The caller's buffer must hold Exception::buffer_size bytes; a longer name is cut to fit.
    std::snprintf(buffer, Exception::buffer_size, "%s", result_name(m_code));
}

void check_res(HRESULT hr)
{
    // A lost device is a state to wait out, not an error, so its two codes pass as success does. A
    // caller that needs a real result, such as a created object, must therefore check for it
    // itself.
    if (hr >= 0 || hr == D3DERR_DEVICELOST || hr == D3DERR_DEVICENOTRESET)
        return;
    flush_trace(); // the lines that led up to the failure
    const SourceLocation where{"k/g/d3d/excd3d", __LINE__, "korvo::g::d3d::check_res"};
    raise(where, ExcD3d(hr));
}

// ---- records ---------------------------------------------------------------

void AdapterCaps::examine(IDirect3D9* d3d, uint32_t n)
{
    ordinal = n;
    trace("calling d3d_p->GetAdapterIdentifier()...\n");
    d3d->GetAdapterIdentifier(n, 0, identifier.get());
    trace("Adapter Description = %s\n", identifier->Description);
    trace("Adapter DeviceId = %d\n", int(identifier->DeviceId));
    trace("Driver = %s\n", identifier->Driver);
    trace("Driver Version = 0x0%08X\n", unsigned(uint64_t(identifier->DriverVersion) & 0xFFFFFFFFu));
    d3d->GetAdapterDisplayMode(n, display_mode.get());

    trace("calling d3d_p->GetAdapterModeCount()...\n");
    // The modes of all formats go into one list, grouped in the order of the format table; the
    // index i starts again at 0 for each format.
    for (D3DFORMAT format : display_mode_formats) {
        const UINT count = d3d->GetAdapterModeCount(n, format);
        trace("found %d adapter modes...\n", int(count));
        for (UINT i = 0; i < count; ++i) {
            D3DDISPLAYMODE m{};
            d3d->EnumAdapterModes(n, format, i, &m);
            auto mode = std::make_shared<AdapterMode>(AdapterMode{m.Width, m.Height, m.RefreshRate, m.Format});
            trace("mode %d: %dx%dx%s@%d\n", int(i), int(m.Width), int(m.Height), format_name(format),
                  int(m.RefreshRate));
            modes.push_back(std::move(mode));
        }
    }

    // Each kind goes in front of those before it, so a fully capable adapter ends with mixed,
    // hardware, software, REF. The early returns below leave shorter lists: REF alone, or software
    // and REF.
    auto front = [this](std::shared_ptr<DeviceCaps> d) { devices.insert(devices.begin(), std::move(d)); };
    trace("\n-- examining REF device...\n");
    auto ref = std::make_shared<DeviceCaps>();
    ref->examine(d3d, n, REF);
    front(ref);

    trace("\n-- examining HAL_SOFTWARE_VP device...\n");
    auto sw = std::make_shared<DeviceCaps>();
    sw->examine(d3d, n, HAL_SOFTWARE_VP);
    // No usable back buffer on the HAL means that the other two HAL kinds are not tried either.
    if (sw->back_buffers.empty())
        return;
    front(sw);

    trace("\n-- examining HAL_HARDWARE_VP device...\n");
    auto hw = std::make_shared<DeviceCaps>();
    hw->examine(d3d, n, HAL_HARDWARE_VP);
    // This reads the hardware record's own caps; the flag that DeviceCaps::examine clears for
    // software processing is cleared in another record.
    if (!(hw->caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return;
    front(hw);

    trace("\n-- examining HAL_MIXED_VP device...\n");
    auto mixed = std::make_shared<DeviceCaps>();
    mixed->examine(d3d, n, HAL_MIXED_VP);
    front(mixed);
}

DeviceCaps* AdapterCaps::device(DeviceType kind) const
{
    // Null means that examine did not keep this kind, so callers must test the result.
    for (const auto& d : devices)
        if (d->kind == kind)
            return d.get();
    return nullptr;
}

void DeviceCaps::examine(IDirect3D9* d3d, uint32_t ordinal, DeviceType k)
{
    // The kind is stored first because the test below and the back-buffer examination depend on
    // it.
    kind = k;
    trace("calling d3d_p->GetDeviceCaps()...\n");
    const D3DDEVTYPE type = d3d_dev_type(kind);
    d3d->GetDeviceCaps(ordinal, type, caps.get());
    if (kind == HAL_SOFTWARE_VP && (caps->DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        // The record describes software vertex processing on this card.
        caps->DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        caps->VertexProcessingCaps = 0;
        caps->MaxActiveLights = 0;
        caps->MaxUserClipPlanes = 0;
        caps->MaxVertexBlendMatrices = 0;
        caps->MaxVertexBlendMatrixIndex = 0;
    }
    trace("Texture caps:\n");
    trace((caps->TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? " +cube_map\n" : " -cube_map\n");
    trace((caps->TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) ? " +volume_map\n" : " -volume_map\n");

    trace("enumerating back buffers...\n");
    for (D3DFORMAT format : back_buffer_candidates) {
        // The same format serves as display and back-buffer format, and FALSE asks about
        // full-screen use, so a listed format is one the adapter can show without conversion.
        if (d3d->CheckDeviceType(ordinal, type, format, format, FALSE) != D3D_OK)
            continue;
        trace("\nfound valid backbuffer format %s\n", format_name(format));
        trace("--- examining backbuffer capabilities...\n");
        auto bb = std::make_shared<BackBufferCaps>();
        bb->enumerate(d3d, ordinal, kind, format);
        back_buffers.push_back(std::move(bb));
    }
}

BackBufferCaps* DeviceCaps::back_buffer(D3DFORMAT format) const
{
    for (const auto& b : back_buffers)
        if (b->format == format)
            return b.get();
    return nullptr;
}

void BackBufferCaps::enumerate(IDirect3D9* d3d, uint32_t ordinal, DeviceType k, D3DFORMAT f)
{
    format = f;
    adapter = ordinal;
    kind = k;
    const D3DDEVTYPE type = d3d_dev_type(kind);
    trace("enumerating depth buffers...\n");
    for (D3DFORMAT d : depth_candidates) {
        // check_device_format works through the global d3d_p, not the parameter, so init must have
        // set d3d_p before any examination. A depth format has to pass both tests: usable as a
        // depth surface at all, and usable together with this colour format.
        if (check_device_format(ordinal, kind, format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, d) &&
            d3d->CheckDepthStencilMatch(ordinal, type, format, format, d) == D3D_OK) {
            trace("found valid depth buffer format %s\n", format_name(d));
            depth_formats.push_back(d);
        }
    }
    trace("enumerating multisampling types...\n");
    // Tests 0 (no multisampling) and 2 to 15. The values stored are the plain type numbers, which
    // Device::create casts back to D3DMULTISAMPLE_TYPE.
    for (uint32_t t = 0; t <= 15; ++t) {
        if (t == 1)
            continue; // the non-maskable type is not offered
        if (d3d->CheckDeviceMultiSampleType(ordinal, type, format, FALSE, D3DMULTISAMPLE_TYPE(t), nullptr) == D3D_OK) {
            trace("found valid multisampling type %d\n", int(t));
            multisample_types.push_back(t);
        }
    }
}

// ---- start-up --------------------------------------------------------------

void init()
{
    // A second init starts afresh, which invalidates every record pointer handed out before. The
    // name resolves to this namespace's exit, not to the C library's.
    if (d3d_p)
        exit();
    trace("--- begin d3d::init() ---\n");
    trace("calling Direct3DCreate9()...\n");
    d3d_p = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d_p) {
        flush_trace();
        const SourceLocation where{"src/d3d/d3d", __LINE__, "korvo::g::d3d::init"};
        raise(where, Exception("d3d::init. Direct3D cannot be started."));
    }
    trace("calling d3d_p->GetAdapterCount()...\n");
    const UINT n = d3d_p->GetAdapterCount();
    trace("found %d adapters\n", int(n));
    if (n == 0) {
        // Flushed by hand because raise is called directly here, without check_res and its flush.
        flush_trace();
        const SourceLocation where{"src/d3d/d3d", __LINE__, "korvo::g::d3d::init"};
        raise(where, Exception("d3d::init. No one adapters can be found."));
    }
    trace("geting adapters capabilities...\n");
    for (UINT i = 0; i < n; ++i) {
        trace("\n- examining adapter %d...\n", int(i));
        auto* a = new AdapterCaps;
        a->examine(d3d_p, i);
        // The record joins the list only after its examination, so find_adapter never returns a
        // half-filled one.
        adapters.push_back(a);
    }
    trace("\n--- end d3d::init() ---\n\n");
    flush_trace();
}

void exit()
{
    trace("--- begin d3d::exit() ---\n");
    trace("deleting adapter capabilities structures...\n");
    // Pointers obtained from find_adapter, device or back_buffer dangle from here on, among them
    // those a Device took in create.
    for (AdapterCaps* a : adapters)
        delete a;
    adapters.clear();
    trace("calling d3d_p->Release()...\n");
    // Works without a prior init too: the list is then empty and there is nothing to release.
    if (d3d_p)
        d3d_p->Release();
    d3d_p = nullptr;
    trace("--- end d3d::exit() ---\n");
    flush_trace();
}

AdapterCaps* find_adapter(uint32_t ordinal)
{
    // Compares the stored ordinal, not the position in the list; an unknown ordinal gives null.
    for (AdapterCaps* a : adapters)
        if (a->ordinal == ordinal)
            return a;
    return nullptr;
}

HRESULT adapter_display_mode(uint32_t ordinal, D3DDISPLAYMODE& mode)
{
    // Asks Direct3D for the mode of this moment, whereas AdapterCaps::display_mode keeps the one
    // found during init.
    return d3d_p ? d3d_p->GetAdapterDisplayMode(ordinal, &mode) : D3DERR_INVALIDCALL;
}

D3DDEVTYPE d3d_dev_type(DeviceType kind)
{
    // Relies on the numeric order of DeviceType: values from HAL_SOFTWARE_VP to HAL_HARDWARE_VP
    // count as HAL, every other value as the reference device.
    return (kind >= HAL_SOFTWARE_VP && kind <= HAL_HARDWARE_VP) ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
}

bool check_device_format(uint32_t adapter, DeviceType kind, D3DFORMAT adapter_format, DWORD usage,
                         D3DRESOURCETYPE type, D3DFORMAT format)
{
    // Before init and after exit the answer is false, not an error.
    return d3d_p && d3d_p->CheckDeviceFormat(adapter, d3d_dev_type(kind), adapter_format, usage, type, format) == D3D_OK;
}

} // namespace korvo::g::d3d
