#pragma once
// Choosing the backend behind Direct3DCreate9, the recording backend's set-up
// and call log, and forcing device loss.
//
// Backend choice: use_gl_backend() / use_recording_backend(config) set what the
// next Direct3DCreate9 makes. Without a call the environment decides:
// KORVO_D3D_BACKEND=recording picks the recording backend with the typical
// configuration, anything else OpenGL.
//
// Device loss: force_device_lost() makes a device lost at once; the environment
// variable KORVO_D3D_FORCE_LOST="N[,M...]" loses every device of the process at
// its N-th (M-th, ...) Present, counted from 1 per device. While lost, Present
// answers D3DERR_DEVICELOST, draws do nothing, and TestCooperativeLevel answers
// D3DERR_DEVICELOST for the given number of asks, then D3DERR_DEVICENOTRESET
// until Reset succeeds. Reset refuses (D3DERR_INVALIDCALL) while any
// default-pool resource or an extra reference to the back buffer is held, as
// Direct3D does, and puts every state back to its default.
#include "platform/d3d9/d3d9.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::d3d9 {

// What one adapter of the recording backend answers.
struct RecordingAdapter {
    std::string description = "Recording adapter";
    std::string driver = "recording";
    DWORD vendor_id = 0, device_id = 0;
    int64_t driver_version = 0x0001000200030004LL;
    D3DDISPLAYMODE display_mode{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;            // enumerated per format, in this order
    bool hal = true;                              // the HAL device type exists
    D3DCAPS9 caps{};                              // for HAL; REF answers the same with DeviceType REF
    std::set<D3DFORMAT> back_buffer_formats;      // CheckDeviceType accepts these (display = back buffer)
    std::set<D3DFORMAT> texture_formats;          // plain textures (and vertex/index data formats)
    std::set<D3DFORMAT> render_target_formats;    // D3DUSAGE_RENDERTARGET
    std::set<D3DFORMAT> depth_formats;            // D3DUSAGE_DEPTHSTENCIL, and CheckDepthStencilMatch
    std::set<DWORD> multisample_types{0};
    bool dynamic_textures = true;                 // D3DUSAGE_DYNAMIC accepted
};

struct RecordingConfig {
    std::vector<RecordingAdapter> adapters;
    // One adapter that answers what the OpenGL backend answers.
    static RecordingConfig typical();
};

// The caps the OpenGL backend reports (also the typical recording caps).
D3DCAPS9 gl_caps(D3DDEVTYPE type, UINT adapter);

// One recorded call: its name and its arguments as text, e.g.
// name "SetRenderState", args "27, 1". Pointers are written as "null" or "ptr".
struct RecordedCall {
    std::string name;
    std::string args;
    HRESULT result = D3D_OK;
    std::string text() const { return name + "(" + args + ")"; }
};

// One draw as the device saw it.
struct RecordedDraw {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitive_count = 0;
    DWORD fvf = 0;
    UINT stride = 0;
    std::vector<uint8_t> vertices;                // copied vertex bytes
    IDirect3DBaseTexture9* textures[2] = {nullptr, nullptr};  // identity only, not held
    bool up = false;                              // DrawPrimitiveUP rather than a stream
};

class CallLog {
public:
    std::vector<RecordedCall> calls;
    std::vector<RecordedDraw> draws;

    void clear() { calls.clear(); draws.clear(); }
    // Calls of one name, in order.
    std::vector<RecordedCall> named(const std::string& name) const;
    size_t count(const std::string& name) const;
    // Makes the next call of this name (on the Direct3D object or any of its
    // devices) answer the code without doing anything; queued per name.
    void fail_next(const std::string& name, HRESULT hr) { m_failures[name].push_back(hr); }

    // Used by the implementation.
    bool take_failure(const std::string& name, HRESULT* hr);
    void record(std::string name, std::string args, HRESULT hr) { calls.push_back({std::move(name), std::move(args), hr}); }
    bool recording = true;

private:
    std::map<std::string, std::vector<HRESULT>> m_failures;
};

void use_gl_backend();
void use_recording_backend(const RecordingConfig& config);

// How the OpenGL backend's vertex stream makes sure draws have read bytes before
// they are written again: by the renderer (fences, but none on a software
// rasteriser, which has read a draw's vertices when the call returns), or with
// fences always (so tests cover that way on any renderer). Read when a device
// is made.
enum class StreamSync { by_renderer, fences };
void set_stream_sync(StreamSync sync);
StreamSync stream_sync();

// Whether the OpenGL backend gathers consecutive triangle draws that change no state
// into one GL draw (the default), or sends every draw on its own as it comes, as a
// backend without gathering would: for measuring what gathering saves, and for
// tracing draws one by one. Read when a device is made.
void set_draw_gathering(bool gather);
bool draw_gathering();

// From this present on (about a second of frames), the OpenGL backend draws once
// each program it made but never drew, and then each set of states pictures are
// drawn with, covering no pixel: the software rasteriser's work for their first
// draws is done while the game idles past its start-up, not inside the first frame
// of a later screen such as a level.
inline constexpr unsigned gl_warming_after_presents = 60;
// The sets of picture states warmed: five kinds of picture (plain or tinted, blended
// or not, from a 32-bit or a 16-bit texture, as the framework draws them), each
// filtered or not, from a texture whose sides are each a power of two or not.
inline constexpr unsigned gl_warmed_picture_states = 5 * 2 * 4;
// The present by which the warming is over at its slowest pace (an empty shader
// cache), one set of states a frame: what a screen has drawn after a while on it.
inline constexpr unsigned gl_warming_over_by_present = gl_warming_after_presents + gl_warmed_picture_states;

// The draws a device's backend has sent to the renderer below it since the device
// was made (a gathered run counts once, and so does each warming draw); 0 for the
// recording backend.
uint64_t renderer_draws(IDirect3DDevice9* device);

// The call log of a recording Direct3D object or device (shared by both); null
// for OpenGL objects.
CallLog* call_log(IDirect3D9* d3d);
CallLog* call_log(IDirect3DDevice9* device);

// Makes the device lost now. TestCooperativeLevel answers D3DERR_DEVICELOST
// `lost_answers` times before it answers D3DERR_DEVICENOTRESET.
void force_device_lost(IDirect3DDevice9* device, unsigned lost_answers = 0);
bool is_device_lost(IDirect3DDevice9* device);

// Returns when the device has drawn everything sent to it (presented frames
// included), for measuring completed frames; the recording backend returns at once.
void wait_for_gpu(IDirect3DDevice9* device);

// Live objects of a device (textures, surfaces it made, vertex buffers), for
// leak checks in tests.
size_t live_resources(IDirect3DDevice9* device);

} // namespace platform::d3d9
