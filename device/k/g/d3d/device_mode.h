#pragma once
// What the caller wants of a device, and the concrete mode chosen for it from
// the adapter records of start-up.
//
//   korvo::g::d3d::DeviceModeRequest want;
//   want.width = 1024; want.height = 768; want.full_screen = false; want.depth_kind = 0;
//   korvo::g::d3d::DeviceMode mode;
//   mode.create(want);            // throws korvo::Exception when nothing fits
#include "k/g/d3d/d3d.h"

#include <cstdint>

namespace korvo::g::d3d {

struct DeviceModeRequest {
    HWND window = nullptr;
    uint32_t adapter = 0;
    uint32_t width = 640, height = 480;
    int32_t format_row = 2;      // row of the full-screen format table, 0 to 3
    int32_t refresh_rule = 0;    // 0 the driver's choice; 1 the highest listed rate
    BOOL full_screen = 1;
    int32_t device_kind = 0;     // 0 any; 1 HAL_SOFTWARE_VP; 2 HAL_MIXED_VP; 3 HAL_HARDWARE_VP; 4 REF
    uint32_t back_buffers = 2;
    BOOL lockable = 0;
    int32_t multisample_rule = 0; // 1 the highest valid type; otherwise none
    // 0 no depth buffer; 1 the rows that try 16-bit depth first; 2 the rows that
    // try 32-bit depth first. depth_index picks one of the six rows of that half.
    int32_t depth_kind = 2;
    int32_t depth_index = 0;
    bool pure_device_allowed = false;
};

struct DeviceMode {
    HWND window = nullptr;
    uint32_t adapter = 0;
    uint32_t width = 640, height = 480;
    uint32_t refresh_rate = 0;
    D3DFORMAT format = D3DFORMAT(23); // D3DFMT_R5G6B5
    BOOL full_screen = 1;
    DeviceType device_kind = HAL_SOFTWARE_VP;
    uint32_t back_buffers = 2;
    BOOL lockable = 0;
    uint32_t multisample_type = 0;
    D3DFORMAT depth_format{}; // none
    BOOL multithreaded = 0; // never set by the choice; the caller decides
    bool pure_device = false;

    // Fills this mode from the first device kind of the adapter that fits.
    void create(const DeviceModeRequest& request);
};

// The depth formats a request tries, in order; empty for depth kind 0 and for
// a kind or index that selects no row.
const D3DFORMAT* depth_row(int32_t depth_kind, int32_t depth_index, int* count);

} // namespace korvo::g::d3d
