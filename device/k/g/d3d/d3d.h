#pragma once
// Start-up of the process-wide Direct3D object, the records of every adapter
// that start-up examines, the layer's trace file "d3d.log" and the format helpers.
//
//   korvo::g::d3d::init();                    // examines every adapter
//   for (auto* a : korvo::g::d3d::adapters) ...
//   korvo::g::d3d::exit();
#include "k/g/d3d/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::g::d3d {

// The layer's device kinds, in the order of their values.
enum DeviceType : int32_t { REF = 0, HAL_SOFTWARE_VP = 1, HAL_MIXED_VP = 2, HAL_HARDWARE_VP = 3 };

struct AdapterMode {
    uint32_t width = 0, height = 0, refresh_rate = 0;
    D3DFORMAT format{}; // unknown
};

// A wanted format and the supported one used in its place (0 when none).
using PelEquMap = std::map<D3DFORMAT, D3DFORMAT>;

// One back-buffer format valid for one device kind.
struct BackBufferCaps {
    // The seven equivalence maps, by use.
    enum Use {
        texture, texture_rt, texture_ds, cube, cube_rt, cube_ds, volume, use_count,
    };

    D3DFORMAT format{}; // unknown
    std::vector<uint32_t> multisample_types; // ascending
    std::vector<D3DFORMAT> depth_formats;    // in the order of the depth candidates
    PelEquMap pel_equs[use_count];
    uint32_t adapter = 0;
    DeviceType kind = REF;

    void enumerate(IDirect3D9* d3d, uint32_t ordinal, DeviceType kind, D3DFORMAT format);
};

// One device kind of one adapter.
struct DeviceCaps {
    DeviceType kind = REF;
    Held<D3DCAPS9> caps;
    std::vector<std::shared_ptr<BackBufferCaps>> back_buffers;

    void examine(IDirect3D9* d3d, uint32_t ordinal, DeviceType kind);
    BackBufferCaps* back_buffer(D3DFORMAT format) const;
};

struct AdapterCaps {
    uint32_t ordinal = 0;
    Held<D3DADAPTER_IDENTIFIER9> identifier;
    std::vector<std::shared_ptr<AdapterMode>> modes;
    // Front to back: HAL_MIXED_VP, HAL_HARDWARE_VP, HAL_SOFTWARE_VP, REF (those offered).
    std::vector<std::shared_ptr<DeviceCaps>> devices;
    Held<D3DDISPLAYMODE> display_mode;

    void examine(IDirect3D9* d3d, uint32_t ordinal);
    DeviceCaps* device(DeviceType kind) const;
};

// The process's Direct3D object: null before init and after exit.
extern IDirect3D9* d3d_p;
// One record per adapter (owned), filled by init, emptied by exit.
extern std::vector<AdapterCaps*> adapters;

// Makes the Direct3D object and examines every adapter; runs exit first when
// an object exists. Throws korvo::Exception when there is no adapter (or no
// Direct3D object at all).
void init();
void exit();
AdapterCaps* find_adapter(uint32_t ordinal);
// The adapter's display mode as it is now (it may have changed since init).
HRESULT adapter_display_mode(uint32_t ordinal, D3DDISPLAYMODE& mode);

// One printf-style line to "d3d.log" (truncated at the first line of a run);
// a line that does not fit 1024 characters is written as "too long message".
// Lines are held and written at flush_trace: the device flushes at the end of each
// frame presented, of its making and of start-up and exit, and before it throws; a
// line beginning "WARNING" is written at once, and what is held at the process's
// exit is written then.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush_trace();
// Points the trace at another file, opened at the next line (tests, tools).
void set_trace_file(const std::string& path);

// "D3DFMT_" and the format's name; unknown codes give their decimal text in one
// shared buffer that the next such call overwrites.
const char* format_name(D3DFORMAT format);
// Bytes per pixel; throws korvo::Exception for a format it does not know.
int n_bytes(D3DFORMAT format);
// The software pixel-format code of a Direct3D format; 0 when none.
int pel_fmt_code(D3DFORMAT format);
D3DDEVTYPE d3d_dev_type(DeviceType kind);
bool check_device_format(uint32_t adapter, DeviceType kind, D3DFORMAT adapter_format, DWORD usage,
                         D3DRESOURCETYPE type, D3DFORMAT format);

} // namespace korvo::g::d3d
