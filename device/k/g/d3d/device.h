#pragma once
// The one Direct3D device of the program. It caches every state it sets so that
// callers compare before they call, counts each frame's work, handles device
// loss inside present, and keeps the registry of video-memory resources, the
// shared dynamic vertex buffers and the palettes.
//
//   korvo::g::d3d::Device device;
//   device.create(mode);
//   device.begin_scene(); ... draws ...; device.end_scene();
//   device.present(nullptr, nullptr, nullptr);   // a lost device stays quiet
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device_mode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvo::g::d3d {

class Font;
class Resource;
class Surface;
class VertexBuffer;
class ShadersDictionary;
class ShadersProcessor;

// A frame's work: what was set and drawn between two presents. The renderer
// sets the first states of a frame before it begins the scene, and render
// targets open scenes of their own inside a frame, so a frame is counted from
// present to present rather than from begin_scene.
struct FrameCounters {
    uint32_t triangles = 0;
    uint32_t render_states = 0;
    uint32_t texture_stage_states = 0;
    uint32_t sampler_states = 0;
    uint32_t textures = 0;
    uint32_t draw_calls = 0;
    uint32_t stream_sources = 0;
};

struct StreamSource {
    IDirect3DVertexBuffer9* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t offset = 0;
};

struct ResourceRegistry {
    std::vector<Resource*> resources; // not owned, in registration order
    std::vector<std::shared_ptr<VertexBuffer>> dynamic_vertex_buffers;
    // Palette slots: slot i is used when its bit is set; an empty array is a
    // slot whose palette was deleted by the device's free.
    std::vector<bool> palette_used;
    std::vector<std::unique_ptr<PALETTEENTRY[]>> palettes;
    std::function<void()> free_video_mem_callback;
};

class Device {
public:
    static constexpr int stage_count = 8;
    static constexpr int stream_count = 16;
    static constexpr uint32_t max_palettes = 16384;

    Device();
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Creates the Direct3D device; one silent retry, then ExcD3d.
    void create(DeviceMode& mode);
    // Presents and handles loss: a lost device returns quietly; one that can be
    // reset is reset, and when the reset fails it stays lost and the next
    // present tries again.
    void present(const RECT* source, const RECT* dest, HWND window);
    // Resets a lost device that can be reset and sends the cached state again;
    // a failed Reset throws ExcD3d.
    void restore();
    void free_all_video_mem();
    // Releases everything, the Direct3D device last; create may follow.
    void free();

    IDirect3DDevice9* d3d_device() const { return m_device_p; }
    bool is_lost() const { return m_lost; }

    // ---- scene, targets, drawing ----
    void begin_scene();
    void end_scene();
    void set_viewport(const D3DVIEWPORT9& viewport);
    void get_viewport(D3DVIEWPORT9& viewport);
    void clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, DWORD stencil, float z);
    void set_scissor_rect(const RECT& rect);
    void set_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix);
    void draw_primitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count);
    void draw_primitive_up(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride);
    void set_render_target(IDirect3DSurface9* target, IDirect3DSurface9* depth);
    void set_render_target(const Surface* target, const Surface* depth);
    std::shared_ptr<Surface> get_render_target(DWORD index);
    std::shared_ptr<Surface> get_depth_stencil_surface();

    // ---- cached state: each setter calls, stores and counts; none compares ----
    void set_render_state(D3DRENDERSTATETYPE state, DWORD value);
    void set_texture_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    void set_sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    void set_texture(DWORD stage, IDirect3DBaseTexture9* texture);
    void set_stream_source(UINT stream, IDirect3DVertexBuffer9* buffer, UINT stride, UINT offset);
    void set_stream_source_if_changed(UINT stream, IDirect3DVertexBuffer9* buffer, UINT stride, UINT offset);
    void set_fvf(DWORD fvf);
    void set_vertex_shader(IDirect3DVertexShader9* shader, DWORD version);
    void set_pixel_shader(IDirect3DPixelShader9* shader, DWORD value);

    DWORD render_state(D3DRENDERSTATETYPE state) const { return m_render_states[state & 255]; }
    DWORD texture_stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const
    {
        return m_stage_states[stage & 7][DWORD(type) < 48 ? DWORD(type) : 0u];
    }
    DWORD sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type) const
    {
        return m_sampler_states[sampler & 7][DWORD(type) < 16 ? DWORD(type) : 0u];
    }
    IDirect3DBaseTexture9* texture(DWORD stage) const { return m_textures[stage & 7]; }
    const StreamSource& stream_source(UINT stream) const { return m_streams[stream & 15]; }
    DWORD fvf() const { return m_fvf; }
    const RECT& scissor_rect() const { return *m_scissor; }
    // Grows with every state, texture or scissor rectangle set (and with every
    // creation): a caller that applied a set of states keeps it to know later
    // whether anything was set since.
    uint64_t state_serial() const { return m_state_serial; }
    // Counted since the last present.
    const FrameCounters& counters() const { return m_counters; }
    // The last presented frame's counts.
    const FrameCounters& frame_counters() const { return m_frame_counters; }

    // ---- raw textures and surfaces the framework holds ----
    // The framework keeps Direct3D objects of its own (texture pieces, render
    // targets, read-back copies); it reaches them through these calls only.
    // Results are the stand-in's codes, negative for a failure.
    static HRESULT lock_texture(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT& locked, const RECT* rect,
                         DWORD flags);
    static HRESULT unlock_texture(IDirect3DTexture9* texture, UINT level);
    static HRESULT lock_surface(IDirect3DSurface9* surface, D3DLOCKED_RECT& locked, const RECT* rect, DWORD flags);
    static HRESULT unlock_surface(IDirect3DSurface9* surface);
    // A new reference to a texture level's surface (null when there is none).
    static IDirect3DSurface9* surface_level(IDirect3DTexture9* texture, UINT level);
    // A new reference to the bound render target (null when there is none).
    IDirect3DSurface9* render_target_surface(DWORD index);
    // The depth-stencil surface with a reference taken; null when there is none.
    IDirect3DSurface9* depth_stencil_surface();
    HRESULT get_render_target_data(IDirect3DSurface9* target, IDirect3DSurface9* dest);
    HRESULT update_surface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                           LONG dest_x, LONG dest_y);
    // A linear-filtered copy of the source (whole when null) into the rectangle.
    HRESULT stretch_rect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                         const RECT* dest_rect);
    HRESULT get_device_caps(D3DCAPS9& caps);
    // Copies the bound render target into 32-bit pixels, rows top to bottom;
    // false (and nothing changed) when it cannot be read.
    bool read_render_target(DWORD index, std::vector<uint32_t>& pixels, int& width, int& height);
    // Waits until the device has drawn everything it was given.
    void wait_idle();
    static void add_ref(IDirect3DTexture9* texture);
    static void release(IDirect3DTexture9* texture);
    static void release(IDirect3DSurface9* surface);

    // ---- textures, palettes, resources ----
    IDirect3DTexture9* create_direct3d_texture(UINT width, UINT height, D3DFORMAT format, UINT levels, DWORD usage,
                                               D3DPOOL pool);
    IDirect3DVertexBuffer9* create_vertex_buffer(UINT size, DWORD usage, DWORD fvf, D3DPOOL pool);
    void adjust_texture_size(int& width, int& height) const;
    D3DFORMAT pel_equ(D3DFORMAT format, DWORD usage);
    // Fills the equivalence maps of the device's back-buffer record.
    void update_pel_equs();

    uint32_t pal_add(const PALETTEENTRY* palette);
    void pal_free(uint32_t slot);
    void set_palette_entries(uint32_t slot, const PALETTEENTRY* entries);
    void set_current_texture_palette(uint32_t slot);

    void add_resource(Resource* resource);
    void remove_resource(Resource* resource);
    void set_free_video_mem_callback(std::function<void()> callback);
    VertexBuffer* dynamic_vertex_buffer(DWORD fvf, UINT stride, UINT count, DWORD usage);
    const ResourceRegistry& registry() const { return *m_registry; }

    // The device's own bitmap font, made at the first ask while the device exists: no
    // drawing of the game reads it, and laying its glyphs out (the face found through
    // the system's font configuration) took a good part of a device's making.
    Font* font() const;
    ShadersDictionary* shaders_dictionary() const { return m_shaders_dictionary.get(); }
    const std::shared_ptr<ShadersProcessor>& shaders_processor() const { return m_shaders_processor; }

    AdapterCaps* adapter_caps() const { return m_adapter; }
    DeviceCaps* device_caps() const { return m_kind; }
    DeviceType device_kind() const { return m_device_kind; }
    const D3DPRESENT_PARAMETERS& present_parameters() const { return *m_params; }

private:
    void create_font();
    void destroy_font();
    void send_stage_states();
    void send_textures();
    void send_render_states();
    void reapply_states();
    void count_draw(D3DPRIMITIVETYPE type, UINT primitive_count);
    DWORD max_streams() const;
    DWORD max_stages() const;

    FrameCounters m_counters;
    FrameCounters m_frame_counters;
    uint64_t m_state_serial = 0;
    std::unique_ptr<ResourceRegistry> m_registry;
    IDirect3DDevice9* m_device_p = nullptr;
    Held<D3DPRESENT_PARAMETERS> m_params;
    HWND m_focus_window = nullptr;
    DeviceType m_device_kind = HAL_SOFTWARE_VP;
    AdapterCaps* m_adapter = nullptr;
    DeviceCaps* m_kind = nullptr;
    BackBufferCaps* m_back_buffer = nullptr;
    std::array<DWORD, 256> m_render_states{};
    std::array<std::array<DWORD, 48>, stage_count> m_stage_states{};
    std::array<std::array<DWORD, 16>, stage_count> m_sampler_states{};
    std::array<IDirect3DBaseTexture9*, stage_count> m_textures{};
    std::array<StreamSource, stream_count> m_streams{};
    std::unique_ptr<Font> m_font;
    IDirect3DVertexShader9* m_vertex_shader = nullptr;
    IDirect3DPixelShader9* m_pixel_shader = nullptr;
    DWORD m_vertex_shader_version = 0;
    DWORD m_pixel_shader_value = 0;
    DWORD m_fvf = 0;
    Held<RECT> m_scissor;
    std::shared_ptr<ShadersProcessor> m_shaders_processor;
    std::unique_ptr<ShadersDictionary> m_shaders_dictionary;
    bool m_lost = false;
};

} // namespace korvo::g::d3d
