#pragma once
// The part of the stand-in shared by both backends: reference counting, the
// resources with their memory, the device's states, scene and loss rules, and
// the call recording. A Backend does the drawing.
#include "platform/d3d9/backend.h"
#include "platform/d3d9/d3d9.h"

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace platform::d3d9::detail {

class DeviceCore;

// The bytes of one vertex of a flexible vertex format; 0 for a position the device
// does not draw.
constexpr UINT fvf_size(DWORD fvf)
{
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: size = 12; break;
    case D3DFVF_XYZRHW: size = 16; break;
    default: return 0;
    }
    if (fvf & D3DFVF_NORMAL)
        size += 12;
    if (fvf & D3DFVF_PSIZE)
        size += 4;
    if (fvf & D3DFVF_DIFFUSE)
        size += 4;
    if (fvf & D3DFVF_SPECULAR)
        size += 4;
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
}

class Direct3DImpl;

// What a backend keeps beside a resource (a GL texture, a framebuffer).
struct BackendData {
    virtual ~BackendData() = default;
};

// Reference counting: `refs` are the caller's references, `holds` the ones the
// implementation keeps (bindings, containers). The object goes when both are 0.
template <class Interface>
class Counted : public Interface {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (m_refs == 0)
            return 0;
        const ULONG left = --m_refs;
        if (left == 0) {
            // Held while it lets go of what it binds, which may come back to it.
            ++m_holds;
            last_reference_gone();
            --m_holds;
        }
        if (m_refs == 0 && m_holds == 0)
            delete this;
        return left;
    }
    void hold() { ++m_holds; }
    void unhold()
    {
        if (m_holds && --m_holds == 0 && m_refs == 0)
            delete this;
    }
    ULONG refs() const { return m_refs; }

protected:
    virtual void last_reference_gone() {}
    ULONG m_refs = 1;
    ULONG m_holds = 0;
};

// What the device's registry knows of a resource it made.
struct Registered {
    virtual ~Registered() = default;
    virtual ULONG outside_references() const = 0;
    virtual D3DPOOL resource_pool() const = 0;
};

// A level's texels in memory. They are taken only when something reads or writes
// them on the CPU: a render target or back buffer the GPU alone draws never has
// them, and a fresh texture's first lock of all of it, there to fill it, gets its
// memory without a pass that clears it.
class Texels {
public:
    Texels() = default;
    Texels(const Texels& other) { *this = other; }
    Texels& operator=(const Texels& other);
    ~Texels() { std::free(m_data); }

    // The bytes, zeroed when first asked for.
    uint8_t* data() const;
    // The bytes for a caller about to write over every one of them: memory taken
    // here comes as the allocator gives it, without a pass that zeroes it first.
    uint8_t* data_to_fill();
    uint8_t& operator[](size_t i) const { return data()[i]; }
    size_t size() const { return m_size; }
    bool taken() const { return m_data != nullptr; }
    // Sets the size; what was there goes.
    void resize(size_t size);
    // Gives the memory back; the next data() brings zeroed bytes again.
    void release();

private:
    mutable uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

struct Level {
    UINT width = 0, height = 0;
    int pitch = 0;
    Texels bits;
    // The texels live only in the backend (its copy made at the upload); a lock
    // brings them back into `bits` first.
    bool in_backend_only = false;
    // Locked for writing at least once. Before that a new texture's texels are
    // undefined, so a first lock of the whole level, whose caller writes them,
    // needs no zeroed memory.
    bool written = false;
};

class TextureImpl;

class SurfaceImpl final : public Counted<IDirect3DSurface9>, public Registered {
public:
    // A level of a texture (refs go to the texture) ...
    SurfaceImpl(DeviceCore* device, TextureImpl* texture, UINT level);
    // ... or a surface of its own: back buffer, depth buffer, plain surface.
    SurfaceImpl(DeviceCore* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool);
    ~SurfaceImpl() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Level& level();
    TextureImpl* texture() const { return m_texture; }
    UINT level_index() const { return m_level; }
    D3DFORMAT format() const;
    DWORD usage() const;
    D3DPOOL pool() const;
    bool is_render_target() const { return usage() & D3DUSAGE_RENDERTARGET; }
    void hold_surface();
    void unhold_surface();
    ULONG outside_refs() const { return m_refs; }
    ULONG outside_references() const override { return m_refs; }
    D3DPOOL resource_pool() const override { return pool(); }

    std::unique_ptr<BackendData> backend;  // own surfaces only

private:
    DeviceCore* m_device;
    TextureImpl* m_texture = nullptr;
    UINT m_level = 0;
    Level m_own;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    DWORD m_usage = 0;
    D3DPOOL m_pool = D3DPOOL_DEFAULT;
    bool m_locked = false;

    HRESULT lock_own(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
};

class TextureImpl final : public Counted<IDirect3DTexture9>, public Registered {
public:
    TextureImpl(DeviceCore* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    ~TextureImpl() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return DWORD(m_levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT AddDirtyRect(const RECT* rect) override;

    DeviceCore* device() const { return m_device; }
    D3DFORMAT format() const { return m_format; }
    DWORD usage() const { return m_usage; }
    D3DPOOL pool() const { return m_pool; }
    Level& level(UINT i) { return m_levels[i]; }
    size_t level_count() const { return m_levels.size(); }
    SurfaceImpl* surface(UINT level);  // made on first use, owned here
    // A level kept only in the backend comes back into memory.
    void bring_back(UINT level);
    // Raised whenever the texels in memory change; the backend uploads when it moves.
    uint64_t version = 1;
    std::unique_ptr<BackendData> backend;
    std::vector<bool> locked;
    std::vector<DWORD> lock_flags;
    ULONG outside_references() const override { return m_refs; }
    D3DPOOL resource_pool() const override { return m_pool; }

private:
    HRESULT lock(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);

    DeviceCore* m_device;
    D3DFORMAT m_format;
    DWORD m_usage;
    D3DPOOL m_pool;
    std::vector<Level> m_levels;
    std::vector<SurfaceImpl*> m_surfaces;
};

class VertexBufferImpl final : public Counted<IDirect3DVertexBuffer9>, public Registered {
public:
    VertexBufferImpl(DeviceCore* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBufferImpl() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    const uint8_t* data() const { return m_bits.data(); }
    uint8_t* bits() { return m_bits.data(); }
    UINT size() const { return UINT(m_bits.size()); }
    D3DPOOL pool() const { return m_pool; }
    DWORD usage() const { return m_usage; }
    int lock_count = 0;
    // Bytes [lo, hi) of a write-only dynamic buffer that were written straight
    // into the backend's vertex stream at `at` (in its round `lap`) instead of
    // into the memory above, which is then stale there; the backend keeps it and
    // writes the bytes back before that part of the stream is used again.
    struct StreamMirror {
        bool on = false;
        bool locked = false; // a lock hands out a pointer into it now
        UINT lo = 0, hi = 0;
        int64_t at = 0;
        uint64_t lap = 0;
        int64_t read_to = 0; // the end of the stream bytes draws have read
    } mirror;
    ULONG outside_references() const override { return m_refs; }
    D3DPOOL resource_pool() const override { return m_pool; }

private:
    DeviceCore* m_device;
    DWORD m_usage, m_fvf;
    D3DPOOL m_pool;
    std::vector<uint8_t> m_bits;
};

// One draw handed to the backend: vertices in memory, `vertex_count` of them;
// drawn from a vertex buffer, the buffer and the offset of the first vertex in it
// (its bytes may be in the backend's stream rather than at `vertices`).
struct DrawCall {
    D3DPRIMITIVETYPE type;
    UINT primitive_count;
    UINT vertex_count;
    const uint8_t* vertices;
    UINT stride;
    DWORD fvf;
    bool up;
    VertexBufferImpl* buffer;
    UINT buffer_offset;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Makes what the back buffer needs; the back buffer surface exists already.
    virtual HRESULT create(DeviceCore& device) = 0;
    // Before and after the back buffer is remade by Reset.
    virtual void before_reset(DeviceCore& device) = 0;
    virtual HRESULT after_reset(DeviceCore& device) = 0;
    virtual void clear(DeviceCore& device, DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                       DWORD stencil) = 0;
    virtual void draw(DeviceCore& device, const DrawCall& call) = 0;
    virtual void present(DeviceCore& device, const RECT* source, const RECT* dest) = 0;
    // Brings the texels of a render-target surface into its memory.
    virtual void read_back(DeviceCore& device, SurfaceImpl& surface) = 0;
    // Render target to render target copy with scaling.
    virtual HRESULT stretch(DeviceCore& device, SurfaceImpl& source, const RECT& source_rect, SurfaceImpl& dest,
                            const RECT& dest_rect, DWORD filter) = 0;
    // Called when the memory of a render-target surface was written from outside
    // (UpdateSurface/UpdateTexture into a render target).
    virtual void render_target_written(DeviceCore& device, SurfaceImpl& surface) = 0;
    // Returns when everything sent so far has been drawn.
    virtual void wait_idle(DeviceCore&) {}
    // Where a discarding or no-overwrite lock of a write-only dynamic vertex
    // buffer writes: memory the draws read as it stands, or null for the buffer's
    // own memory, which then holds every byte the lock covers.
    virtual void* map_vertices(DeviceCore&, VertexBufferImpl&, UINT /*offset*/, UINT /*size*/, DWORD /*flags*/)
    {
        return nullptr;
    }
    // Brings bytes the buffer has in the backend back into its memory.
    virtual void settle_vertices(VertexBufferImpl&) {}
    // The buffer goes: its bytes in the backend are no longer wanted.
    virtual void forget_vertices(VertexBufferImpl&) {}
    // Brings a level whose texels live only in the backend back into its memory.
    virtual void restore_texels(DeviceCore&, TextureImpl&, UINT /*level*/) {}
    // Draws sent to the renderer below since the device was made (gathered draws count once).
    virtual uint64_t renderer_draws() const { return 0; }
};

struct StreamBinding {
    VertexBufferImpl* buffer = nullptr;
    UINT offset = 0, stride = 0;
};

class DeviceCore final : public Counted<IDirect3DDevice9> {
public:
    DeviceCore(Direct3DImpl* d3d, std::unique_ptr<Backend> backend, UINT adapter, D3DDEVTYPE type, HWND window,
               DWORD flags, const D3DPRESENT_PARAMETERS& params, const D3DCAPS9& caps, CallLog* log);
    ~DeviceCore() override;
    HRESULT init();  // after construction: back buffer and backend

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, HWND window_override, const void* dirty_region) override;
    HRESULT GetBackBuffer(UINT swap_chain, UINT index, DWORD type, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared_handle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               void* shared_handle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared_handle) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                          const POINT* dest_point) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* dest) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* render_target, IDirect3DSurface9* dest) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* source_rect, IDirect3DSurface9* dest,
                        const RECT* dest_rect, DWORD filter) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetSoftwareVertexProcessing(BOOL software) override;
    BOOL GetSoftwareVertexProcessing() override;
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT SetCurrentTexturePalette(UINT palette) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) override;

    // Read by the backends.
    static constexpr DWORD stages = 8;
    const D3DPRESENT_PARAMETERS& params() const { return m_params; }
    HWND window() const { return m_window; }
    DWORD render_state(D3DRENDERSTATETYPE s) const { return m_rs[s]; }
    DWORD stage_state(DWORD stage, D3DTEXTURESTAGESTATETYPE t) const { return m_tss[stage][t]; }
    DWORD sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE t) const { return m_samp[sampler][t]; }
    TextureImpl* texture(DWORD stage) const { return m_textures[stage]; }
    const D3DMATRIX& transform(D3DTRANSFORMSTATETYPE t) const;
    const D3DVIEWPORT9& viewport() const { return m_viewport; }
    const RECT& scissor() const { return m_scissor; }
    SurfaceImpl* render_target() const { return m_render_target; }
    SurfaceImpl* depth_stencil() const { return m_depth; }
    SurfaceImpl* back_buffer() const { return m_back_buffer; }
    const PALETTEENTRY* current_palette(uint64_t* version) const;
    // Raised by every state, transform or binding change.
    uint64_t state_version = 1;
    Backend& backend() { return *m_backend; }
    const StreamBinding& stream(UINT index) const { return m_streams[index]; }

    // Registry of resources (for the reset rule and leak checks).
    void add_resource(Registered* r) { m_resources.insert(r); }
    void remove_resource(Registered* r) { m_resources.erase(r); }
    // Resources made by the caller that still exist (the back buffer and the
    // automatic depth buffer are the device's and not counted).
    size_t live_resources() const
    {
        return m_resources.size() - (m_back_buffer ? 1 : 0) - (m_auto_depth ? 1 : 0);
    }
    void force_lost(unsigned lost_answers);
    bool lost() const { return m_lost; }
    CallLog* log() const { return m_log; }

private:
    void last_reference_gone() override;
    template <class... A>
    bool enter(const char* name, HRESULT& hr, const A&... args);
    HRESULT leave(const char* name, HRESULT hr);
    void reset_states();
    void release_bindings();
    HRESULT make_back_buffer();
    bool valid_rect(const RECT& r, const Level& l) const;
    HRESULT draw(const DrawCall& call);

    Direct3DImpl* m_d3d;
    std::unique_ptr<Backend> m_backend;
    UINT m_adapter;
    D3DDEVTYPE m_type;
    HWND m_window;
    DWORD m_flags;
    D3DPRESENT_PARAMETERS m_params;
    D3DCAPS9 m_caps;
    CallLog* m_log;
    std::string m_args;

    std::array<DWORD, 256> m_rs{};
    DWORD m_tss[stages][33]{};
    DWORD m_samp[stages][14]{};
    TextureImpl* m_textures[stages]{};
    StreamBinding m_streams[16]{};
    DWORD m_fvf = 0;
    std::map<DWORD, D3DMATRIX> m_transforms;
    D3DVIEWPORT9 m_viewport{};
    RECT m_scissor{};
    std::map<UINT, std::array<PALETTEENTRY, 256>> m_palettes;
    uint64_t m_palette_version = 1;
    UINT m_current_palette = 0xFFFF;
    bool m_in_scene = false;
    BOOL m_software_vp = FALSE;

    SurfaceImpl* m_back_buffer = nullptr;
    SurfaceImpl* m_auto_depth = nullptr;
    SurfaceImpl* m_render_target = nullptr;
    SurfaceImpl* m_depth = nullptr;

    std::set<Registered*> m_resources;
    bool m_lost = false;
    unsigned m_lost_answers = 0;
    unsigned m_presents = 0;
    std::set<unsigned> m_lose_at;
};

// The Direct3D object: adapters described by a configuration; devices made on
// the OpenGL or the recording backend.
class Direct3DImpl final : public Counted<IDirect3D9> {
public:
    Direct3DImpl(RecordingConfig config, bool gl);
    ~Direct3DImpl() override;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display_format, D3DFORMAT back_buffer_format,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                              D3DRESOURCETYPE rtype, D3DFORMAT format) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multisample, DWORD* quality_levels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format,
                                   D3DFORMAT render_target_format, D3DFORMAT depth_format) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behaviour_flags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    CallLog* log() { return m_gl ? nullptr : &m_log; }
    const RecordingAdapter* adapter(UINT i) const { return i < m_config.adapters.size() ? &m_config.adapters[i] : nullptr; }

private:
    template <class... A>
    bool enter(const char* name, HRESULT& hr, const A&... args);
    HRESULT leave(const char* name, HRESULT hr);
    bool type_ok(const RecordingAdapter& a, D3DDEVTYPE type) const;

    RecordingConfig m_config;
    bool m_gl;
    CallLog m_log;
    std::string m_args;
    bool m_sdl_video = false;
};

std::unique_ptr<Backend> make_gl_backend();
std::unique_ptr<Backend> make_recording_backend();
// The display mode and the mode list the OpenGL backend reports.
RecordingConfig gl_config();

// Formatting of recorded arguments.
void append_arg(std::string& out, long long v);
void append_arg(std::string& out, const void* p);
void append_arg(std::string& out, const RECT* r);
void append_arg(std::string& out, double v);
inline void append_arg(std::string& out, int v) { append_arg(out, (long long)v); }
inline void append_arg(std::string& out, unsigned v) { append_arg(out, (long long)v); }
inline void append_arg(std::string& out, float v) { append_arg(out, double(v)); }
template <class E>
    requires std::is_enum_v<E>
inline void append_arg(std::string& out, E v)
{
    append_arg(out, (long long)v);
}
template <class... A>
std::string join_args(const A&... args)
{
    std::string out;
    bool first = true;
    ((out += first ? "" : ", ", first = false, append_arg(out, args)), ...);
    return out;
}

} // namespace platform::d3d9::detail
