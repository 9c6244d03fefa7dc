#pragma once
// The device layer on the recording backend: a guard that starts the Direct3D
// object on a given configuration, sends the trace to a temporary folder and
// puts both back when it goes.
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/device_mode.h"
#include "platform/d3d9/backend.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace korvo::test {

namespace dx = ::platform::d3d9;

class RecordingD3d {
public:
    explicit RecordingD3d(const dx::RecordingConfig& config = dx::RecordingConfig::typical())
    {
        korvo::g::d3d::set_trace_file((m_dir / "d3d.log").string());
        dx::use_recording_backend(config);
        korvo::g::d3d::init();
    }
    ~RecordingD3d()
    {
        korvo::g::d3d::exit();
        korvo::g::d3d::set_trace_file("d3d.log");
        dx::use_recording_backend(dx::RecordingConfig::typical());
    }
    RecordingD3d(const RecordingD3d&) = delete;
    RecordingD3d& operator=(const RecordingD3d&) = delete;

    std::string trace_text() const { return m_dir.read_file("d3d.log"); }
    dx::CallLog* log() const { return dx::call_log(korvo::g::d3d::d3d_p); }

private:
    TempDir m_dir;
};

// A windowed device without depth buffer on the recording backend.
struct RecordingDevice {
    explicit RecordingDevice(const dx::RecordingConfig& config = dx::RecordingConfig::typical(), int32_t kind = 0)
        : d3d(config)
    {
        korvo::g::d3d::DeviceModeRequest want;
        want.width = 64;
        want.height = 32;
        want.full_screen = FALSE_;
        want.depth_kind = 0;
        want.device_kind = kind;
        mode.create(want);
        device = std::make_unique<korvo::g::d3d::Device>();
        device->create(mode);
    }
    dx::CallLog* log() const { return dx::call_log(device->d3d_device()); }

    static constexpr dx::BOOL FALSE_ = 0;
    RecordingD3d d3d;
    korvo::g::d3d::DeviceMode mode;
    std::unique_ptr<korvo::g::d3d::Device> device;
};

} // namespace korvo::test
