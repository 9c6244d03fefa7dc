// The choice of a device mode for a request.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device_mode.h"

#include "k/exception.h"

#include <algorithm>

namespace korvo::g::d3d {

namespace {

// Picks display settings by trying an adapter's device kinds in order and keeping the first that
// meets the whole request. DeviceMode::create finds the adapter and passes each kind to try_kind,
// which settles the pixel format first, because the refresh rate, multisampling and depth format
// are all looked up for that format. The tables list formats in order of preference, and
// D3DFMT_UNKNOWN serves throughout as "nothing suitable". A refused kind only moves the search on;
// an unknown adapter or an exhausted list raises an exception.
constexpr D3DFORMAT full_screen_formats[4][4] = {
    {D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5},
    {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5},
    {D3DFMT_X8R8G8B8, D3DFMT_R8G8B8},
};

// The count says how many leading formats are real. Shorter rows are zero-filled behind it, so a
// reader must stop at count.
struct DepthRow {
    int count;
    D3DFORMAT formats[6];
};
// Two blocks of six rows. The first block starts its general row with D3DFMT_D16, the second with
// D3DFMT_D32. Within each block the five rows after the first hold only formats with stencil bits.
// Order inside a row is order of preference, so moving an entry changes which format is chosen.
constexpr DepthRow depth_table[12] = {
    {6, {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D32, D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8}},
    {3, {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8}},
    {3, {D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D24X4S4}},
    {1, {D3DFMT_D24S8}},
    {2, {D3DFMT_D24X4S4, D3DFMT_D24S8}},
    {3, {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24S8}},
    {6, {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D16, D3DFMT_D15S1}},
    {3, {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D15S1}},
    {3, {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1}},
    {1, {D3DFMT_D24S8}},
    {2, {D3DFMT_D24X4S4, D3DFMT_D24S8}},
    {3, {D3DFMT_D24X4S4, D3DFMT_D24S8, D3DFMT_D15S1}},
};

[[noreturn]] void fail(const char* text)
{
    const SourceLocation where{"src/d3d/DeviceMode", __LINE__, "korvo::g::d3d::DeviceMode::create"};
    raise(where, Exception(text));
}

// Needs an exact match of size and format; the refresh rate is not compared here.
bool has_mode(const AdapterCaps& adapter, uint32_t width, uint32_t height, D3DFORMAT format)
{
    return std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const auto& m) {
        return m->width == width && m->height == height && m->format == format;
    });
}

// A format counts only if this device kind has back buffer data for it and the adapter lists a
// mode with it. try_kind relies on the first condition when it looks the same format up again.
D3DFORMAT choose_pixel_format(const DeviceModeRequest& request, const AdapterCaps& adapter, const DeviceCaps& kind)
{
    if (!request.full_screen) {
        trace("running in windowed mode...");
        trace("checking adapter mode...");
        // In windowed mode the desktop's own size and format are tested, and the requested size
        // plays no part in the choice.
        const D3DDISPLAYMODE& desk = *adapter.display_mode;
        if (kind.back_buffer(desk.Format) && has_mode(adapter, desk.Width, desk.Height, desk.Format))
            return desk.Format;
        return D3DFMT_UNKNOWN;
    }
    trace("running in fullscreen mode...");
    trace("enumerating pixel formats...");
    // Guards the table index; a row outside 0 to 3 ends with this device kind being refused.
    if (request.format_row < 0 || request.format_row > 3)
        return D3DFMT_UNKNOWN;
    for (D3DFORMAT f : full_screen_formats[request.format_row]) {
        // Rows 2 and 3 name two formats, and their last two entries are zero, which is
        // D3DFMT_UNKNOWN, so they are skipped. Row 2 thus tries R5G6B5, then X1R5G5B5, then gives
        // up.
        if (f != D3DFMT_UNKNOWN && kind.back_buffer(f) && has_mode(adapter, request.width, request.height, f))
            return f;
    }
    return D3DFMT_UNKNOWN;
}

// Values 1 to 4 pin the search to one kind of device; every other value leaves it open to all
// kinds.
bool admits(int32_t wanted, DeviceType kind)
{
    switch (wanted) {
    case 1: return kind == HAL_SOFTWARE_VP;
    case 2: return kind == HAL_MIXED_VP;
    case 3: return kind == HAL_HARDWARE_VP;
    case 4: return kind == REF;
    default: return true;
    }
}

// Fills mode while it checks, so a false return can leave some fields written. The next kind that
// gets as far overwrites them.
bool try_kind(const DeviceModeRequest& request, const AdapterCaps& adapter, const DeviceCaps& kind, DeviceMode& mode)
{
    trace("checking device type...");
    if (!admits(request.device_kind, kind.kind))
        return false;
    trace("device type (%d) valid", int(kind.kind));
    mode.window = request.window;

    trace("searching for valid adapter pixel format...");
    mode.format = choose_pixel_format(request, adapter, kind);
    if (mode.format == D3DFMT_UNKNOWN)
        return false;
    trace("selected pixel format is %s", format_name(mode.format));
    trace("searching for valid adapter mode...");

    mode.width = request.width;
    mode.height = request.height;
    if (!request.full_screen || request.refresh_rule == 0) {
        mode.refresh_rate = 0;
    } else if (request.refresh_rule == 1) {
        // choose_pixel_format has already found a mode of this size and format, so at least one
        // entry matches. With matches at 60, 75 and 85 the result is 85.
        uint32_t best = 0;
        for (const auto& m : adapter.modes)
            if (m->width == mode.width && m->height == mode.height && m->format == mode.format)
                best = std::max(best, m->refresh_rate);
        mode.refresh_rate = best;
    }
    trace("selected adapter mode is %dx%dx%s@%d", int(mode.width), int(mode.height), format_name(mode.format),
          int(mode.refresh_rate));

    mode.full_screen = request.full_screen;
    mode.back_buffers = request.back_buffers;
    trace("getting capabilities for selected pixel format");
    // Not null here, since choose_pixel_format returns a known format only after the same lookup
    // succeeded.
    const BackBufferCaps* bb = kind.back_buffer(mode.format);

    trace("searching for valid multisampling type...");
    trace("enumerating multisampling types...");
    mode.multisample_type = 0;
    // Takes the last type in the list, so the list's order decides. An empty list or another rule
    // keeps 0, which means no multisampling.
    if (request.multisample_rule == 1 && !bb->multisample_types.empty())
        mode.multisample_type = bb->multisample_types.back();
    trace("selected multisampling type is %d", int(mode.multisample_type));

    trace("searching for valid depth buffer format...");
    trace("enumerating depth buffer formats...");
    mode.depth_format = D3DFMT_UNKNOWN;
    int count = 0;
    if (const D3DFORMAT* row = depth_row(request.depth_kind, request.depth_index, &count)) {
        // Stops at the first format in the row that the back buffer also supports.
        for (int i = 0; i < count && mode.depth_format == D3DFMT_UNKNOWN; ++i)
            if (std::find(bb->depth_formats.begin(), bb->depth_formats.end(), row[i]) != bb->depth_formats.end())
                mode.depth_format = row[i];
    }
    // Depth kind 0 asks for no depth buffer, so an unknown format is a valid result there. For
    // other kinds it refuses the device.
    if (mode.depth_format == D3DFMT_UNKNOWN && request.depth_kind != 0)
        return false;
    trace("selected depth buffer type is %s", format_name(mode.depth_format));

    mode.lockable = request.lockable;
    return true;
}

} // namespace

const D3DFORMAT* depth_row(int32_t depth_kind, int32_t depth_index, int* count)
{
    *count = 0;
    if (depth_kind <= 0 || depth_index < 0 || depth_index >= 6)
        return nullptr;
    // Kind 1 covers rows 0 to 5 and kind 2 rows 6 to 11: kind 2 with index 3 gives 1 * 6 + 3 = 9.
    // Kind 3 starts at 12 and is rejected below. The 64-bit product keeps a huge kind from
    // overflowing before that test.
    const int64_t row = int64_t(depth_kind - 1) * 6 + depth_index;
    if (row >= 12)
        return nullptr;
    *count = depth_table[row].count;
    return depth_table[row].formats;
}

void DeviceMode::create(const DeviceModeRequest& request)
{
    trace("--- begin DeviceMode::create() ---");
    trace("askable adapter is %d", int(request.adapter));
    trace("searching for ascable adapter...");
    const AdapterCaps* adapter = find_adapter(request.adapter);
    if (!adapter)
        fail("d3d::DeviceMode::create. Invalid adapter number.");
    trace("ascable adapter was found");
    trace("- searching for best valid device...");
    // The first accepted kind wins, so the order of the adapter's list is the order of preference.
    for (const auto& kind : adapter->devices) {
        trace("checking next device...");
        if (try_kind(request, *adapter, *kind, *this)) {
            device_kind = kind->kind;
            // Needs both the caller's permission and the capability bit; without either one the
            // mode is still accepted, just not as a pure device.
            pure_device = request.pure_device_allowed && (kind->caps->DevCaps & D3DDEVCAPS_PUREDEVICE);
            trace("valid device was founded");
            trace("--- end DeviceMode::create() ---");
            return;
        }
        trace("invalid device. skipping...");
    }
    fail("d3d::DeviceMode::create. No one valid Direct3D devices can be found.");
}

} // namespace korvo::g::d3d
