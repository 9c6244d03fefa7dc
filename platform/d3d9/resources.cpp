// Textures, surfaces and vertex buffers: memory, locks and their rules.
#include "platform/d3d9/core.h"
#include "platform/d3d9/formats.h"

#include <cstring>

namespace platform::d3d9::detail {

// ---- texels ----------------------------------------------------------------

Texels& Texels::operator=(const Texels& other)
{
    // resize below frees the block first, so copying an object onto itself would lose its content.
    if (this == &other)
        return *this;
    // After this there is no block, only a size. If the source has none either, the copy stays
    // unallocated and reads as zeros once data() is called.
    resize(other.m_size);
    if (other.m_data)
        std::memcpy(data(), other.m_data, m_size);
    return *this;
}

// Allocates on first use, even through a const object. The result is null when the size is 0 or
// the allocation fails.
uint8_t* Texels::data() const
{
    // calloc's large blocks are fresh pages the system gives zeroed, so nothing
    // is written here: the pages are touched first by whoever fills them.
    if (!m_data && m_size)
        m_data = static_cast<uint8_t*>(std::calloc(m_size, 1));
    return m_data;
}

// Unlike data(), a new block has indeterminate content, so the caller must write a byte before
// reading it. A block that already exists is returned with its content kept.
uint8_t* Texels::data_to_fill()
{
    if (!m_data && m_size)
        m_data = static_cast<uint8_t*>(std::malloc(m_size));
    return m_data;
}

// Drops the old content even when the size does not change; the new block is made later, by data()
// or data_to_fill().
void Texels::resize(size_t size)
{
    release();
    m_size = size;
}

void Texels::release()
{
    // m_size is left alone, so a later data() allocates a zeroed block of the same size.
    std::free(m_data);
    m_data = nullptr;
}

namespace {

// Rows are padded to a multiple of 4 bytes: 3 texels of 2 bytes take 6, and (6 + 3) & ~3 gives a
// pitch of 8. Only the size is set here, so an untouched level costs no texel memory.
void size_level(Level& l, UINT width, UINT height, D3DFORMAT format)
{
    l.width = width;
    l.height = height;
    const UINT bytes = storage_bytes(format);
    l.pitch = int((width * bytes + 3) & ~3u);
    l.bits.resize(size_t(l.pitch) * height);
}

// Turns a rectangle into a pointer to its first texel. The output is written only after the checks
// pass. With a pitch of 8 and 2-byte texels, left 1 and top 2 give the offset 2 * 8 + 1 * 2 = 18.
HRESULT lock_level(Level& l, D3DFORMAT format, D3DLOCKED_RECT* locked, const RECT* rect)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    RECT r{0, 0, LONG(l.width), LONG(l.height)};
    if (rect) {
        // Right and bottom are exclusive, so they may equal the level's size, while an empty
        // rectangle is refused. The signed tests come first and leave right and bottom positive,
        // which makes the casts to UINT exact.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            UINT(rect->right) > l.width || UINT(rect->bottom) > l.height)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    locked->Pitch = l.pitch;
    locked->pBits = l.bits.data() + size_t(r.top) * l.pitch + size_t(r.left) * storage_bytes(format);
    return D3D_OK;
}

} // namespace

// ---- surfaces --------------------------------------------------------------

SurfaceImpl::SurfaceImpl(DeviceCore* device, TextureImpl* texture, UINT level)
    : m_device(device), m_texture(texture), m_level(level)
{
    m_refs = 0; // its references are the texture's
}

SurfaceImpl::SurfaceImpl(DeviceCore* device, UINT width, UINT height, D3DFORMAT format, DWORD usage, D3DPOOL pool)
    : m_device(device), m_format(format), m_usage(usage), m_pool(pool)
{
    // A surface without a texture owns its level, holds the device and is registered with it. A
    // texture's level surface does none of this, and the destructor tells the two apart by
    // m_texture.
    size_level(m_own, width, height, format);
    m_device->hold();
    m_device->add_resource(this);
}

SurfaceImpl::~SurfaceImpl()
{
    if (!m_texture) {
        // The backend part goes and the surface is unregistered while the device is still held;
        // unhold comes last because m_device may not be used after it.
        backend.reset();
        m_device->remove_resource(this);
        m_device->unhold();
    }
}

// A reference to a level's surface counts on its texture, so holding one level keeps the whole
// texture and its other levels alive. The returned count is then the texture's.
ULONG SurfaceImpl::AddRef() { return m_texture ? m_texture->AddRef() : Counted::AddRef(); }
ULONG SurfaceImpl::Release() { return m_texture ? m_texture->Release() : Counted::Release(); }

// Internal holds are routed the same way. Calling hold() directly on a level's surface would move
// its own counter, which starts at 0 and does not govern its lifetime.
void SurfaceImpl::hold_surface()
{
    if (m_texture)
        m_texture->hold();
    else
        hold();
}

void SurfaceImpl::unhold_surface()
{
    if (m_texture)
        m_texture->unhold();
    else
        unhold();
}

HRESULT SurfaceImpl::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

// For a texture's level these four read through to the texture; the constructor for such surfaces
// sets none of m_own, m_format, m_usage or m_pool, so code must use the accessors.
Level& SurfaceImpl::level() { return m_texture ? m_texture->level(m_level) : m_own; }
D3DFORMAT SurfaceImpl::format() const { return m_texture ? m_texture->format() : m_format; }
DWORD SurfaceImpl::usage() const { return m_texture ? m_texture->usage() : m_usage; }
D3DPOOL SurfaceImpl::pool() const { return m_texture ? m_texture->pool() : m_pool; }

HRESULT SurfaceImpl::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    const Level& l = level();
    *desc = D3DSURFACE_DESC{format(), D3DRTYPE_SURFACE, usage(), pool(), D3DMULTISAMPLE_NONE, 0, l.width, l.height};
    return D3D_OK;
}

// Locks of the recording backend are logged like device calls, and a failure
// queued with CallLog::fail_next answers in place of the lock.
template <class... A>
bool take_recorded_failure(CallLog* log, const char* name, HRESULT& hr, const A&... args)
{
    // True means hr holds the queued failure and the call is already logged; the caller then
    // returns at once, before any lock state changes. On false hr must not be read.
    if (!log || !log->take_failure(name, &hr))
        return false;
    log->record(name, join_args(args...), hr);
    return true;
}

template <class... A>
HRESULT record_lock(CallLog* log, const char* name, HRESULT hr, const A&... args)
{
    // Hands hr back unchanged, so that a caller can log and return in one statement.
    if (log && log->recording)
        log->record(name, join_args(args...), hr);
    return hr;
}

HRESULT SurfaceImpl::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Going through the texture keeps one lock state per level, whether it is locked by its
    // surface or by the texture.
    if (m_texture)
        return m_texture->LockRect(m_level, locked, rect, flags);
    HRESULT failed;
    if (take_recorded_failure(m_device->log(), "Surface::LockRect", failed, rect, flags))
        return failed;
    const HRESULT hr = lock_own(locked, rect, flags);
    return record_lock(m_device->log(), "Surface::LockRect", hr, rect, flags);
}

HRESULT SurfaceImpl::lock_own(D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // One lock at a time, and depth formats are refused. The flags are not looked at.
    if (m_locked || is_depth_format(m_format))
        return D3DERR_INVALIDCALL;
    if (m_usage & D3DUSAGE_RENDERTARGET) {
        // Only a back buffer made lockable may be read on the CPU.
        const bool lockable_back_buffer = this == m_device->back_buffer() &&
                                          (m_device->params().Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
        if (!lockable_back_buffer)
            return D3DERR_INVALIDCALL;
        // Has to run before the pointer is handed out, since the caller reads from m_own. It runs
        // even if the rectangle is then refused.
        m_device->backend().read_back(*m_device, *this);
    }
    const HRESULT hr = lock_level(m_own, m_format, locked, rect);
    // A refused lock leaves the surface unlocked, so it needs no UnlockRect.
    if (hr == D3D_OK)
        m_locked = true;
    return hr;
}

HRESULT SurfaceImpl::UnlockRect()
{
    if (m_texture)
        return m_texture->UnlockRect(m_level);
    HRESULT failed;
    if (take_recorded_failure(m_device->log(), "Surface::UnlockRect", failed))
        return failed;
    if (!m_locked)
        return record_lock(m_device->log(), "Surface::UnlockRect", D3DERR_INVALIDCALL);
    m_locked = false;
    return record_lock(m_device->log(), "Surface::UnlockRect", D3D_OK);
}

// ---- textures --------------------------------------------------------------

TextureImpl::TextureImpl(DeviceCore* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : m_device(device), m_format(format), m_usage(usage), m_pool(pool)
{
    UINT w = width, h = height;
    // A count of 0 asks for the full chain, and a larger count than the size allows stops at 1x1.
    // A texture of 8x2 gets 8x2, 4x1, 2x1 and 1x1: each side halves, rounding down, but stays at
    // least 1.
    for (UINT i = 0; levels == 0 || i < levels; ++i) {
        Level l;
        size_level(l, w, h, format);
        m_levels.push_back(std::move(l));
        if (w == 1 && h == 1)
            break;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // These arrays run parallel to m_levels, one entry per level. Surfaces start as null and are
    // made by surface() when first asked for.
    m_surfaces.assign(m_levels.size(), nullptr);
    locked.assign(m_levels.size(), false);
    lock_flags.assign(m_levels.size(), 0);
    m_device->hold();
    m_device->add_resource(this);
}

TextureImpl::~TextureImpl()
{
    // Level surfaces belong to the texture and are deleted directly, whatever their own counter
    // says. Their destructor skips the device bookkeeping, which is done once for the texture
    // below.
    for (SurfaceImpl* s : m_surfaces) {
        if (s) {
            s->backend.reset();
            delete s;
        }
    }
    backend.reset();
    m_device->remove_resource(this);
    m_device->unhold();
}

// Does not check the level, so the caller must. The surface is kept, and asking again for a level
// returns the same pointer for as long as the texture lives.
SurfaceImpl* TextureImpl::surface(UINT level)
{
    if (!m_surfaces[level])
        m_surfaces[level] = new SurfaceImpl(m_device, this, level);
    return m_surfaces[level];
}

HRESULT TextureImpl::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT TextureImpl::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    const Level& l = m_levels[level];
    *desc = D3DSURFACE_DESC{m_format, D3DRTYPE_SURFACE, m_usage, m_pool, D3DMULTISAMPLE_NONE, 0, l.width, l.height};
    return D3D_OK;
}

HRESULT TextureImpl::GetSurfaceLevel(UINT level, IDirect3DSurface9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    // By now the output is null, so a bad level does not leave a stale pointer with the caller.
    if (level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    SurfaceImpl* s = surface(level);
    s->AddRef();
    *out = s;
    return D3D_OK;
}

HRESULT TextureImpl::LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    HRESULT hr;
    if (take_recorded_failure(m_device->log(), "Texture::LockRect", hr, level, rect, flags))
        return hr;
    hr = lock(level, out, rect, flags);
    return record_lock(m_device->log(), "Texture::LockRect", hr, level, rect, flags);
}

HRESULT TextureImpl::lock(UINT level, D3DLOCKED_RECT* out, const RECT* rect, DWORD flags)
{
    // The range test must come first, because it guards the index into locked. Different levels
    // may be locked at the same time.
    if (level >= m_levels.size() || locked[level])
        return D3DERR_INVALIDCALL;
    // Video-memory textures are locked only when made dynamic; render targets never.
    if (m_pool == D3DPOOL_DEFAULT && !(m_usage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    // Texels kept only by the backend must be in memory before a pointer to them is given out, or
    // the caller would see old content.
    bring_back(level);
    Level& l = m_levels[level];
    // A new texture's first lock of all of it is there to fill it (its content is
    // undefined until then): zeroing a picture's worth of memory only for the
    // caller to write over it is time the load of a level waits for.
    const bool whole = !rect || (rect->left == 0 && rect->top == 0 && UINT(rect->right) == l.width &&
                                 UINT(rect->bottom) == l.height);
    // A partial or read-only first lock skips this and gets zeroed memory from data() in
    // lock_level, since the caller may leave or read bytes it did not write.
    if (out && !l.written && whole && !(flags & D3DLOCK_READONLY))
        l.bits.data_to_fill();
    const HRESULT hr = lock_level(l, m_format, out, rect);
    if (hr == D3D_OK) {
        if (!(flags & D3DLOCK_READONLY))
            l.written = true;
        locked[level] = true;
        // UnlockRect receives no flags, so they are kept here for it to tell a read-only lock from
        // a writing one.
        lock_flags[level] = flags;
    }
    return hr;
}

HRESULT TextureImpl::UnlockRect(UINT level)
{
    HRESULT hr;
    if (take_recorded_failure(m_device->log(), "Texture::UnlockRect", hr, level))
        return hr;
    if (level >= m_levels.size() || !locked[level])
        return record_lock(m_device->log(), "Texture::UnlockRect", D3DERR_INVALIDCALL, level);
    locked[level] = false;
    // version moves when the content may have changed; a read-only lock leaves it as it was.
    if (!(lock_flags[level] & D3DLOCK_READONLY))
        ++version;
    return record_lock(m_device->log(), "Texture::UnlockRect", D3D_OK, level);
}

void TextureImpl::bring_back(UINT level)
{
    Level& l = m_levels[level];
    if (!l.in_backend_only)
        return;
    // The flag is cleared only after the texels have been restored. A level whose memory is
    // current returns above at no cost.
    m_device->backend().restore_texels(*m_device, *this, level);
    l.in_backend_only = false;
}

// The rectangle is ignored and the whole texture counts as changed. Every level is restored first,
// so that raising version cannot make stale memory the source.
HRESULT TextureImpl::AddDirtyRect(const RECT*)
{
    // The next upload reads every level from memory.
    for (UINT i = 0; i < m_levels.size(); ++i)
        bring_back(i);
    ++version;
    return D3D_OK;
}

// ---- vertex buffers --------------------------------------------------------

VertexBufferImpl::VertexBufferImpl(DeviceCore* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_fvf(fvf), m_pool(pool), m_bits(length, 0)
{
    m_device->hold();
    m_device->add_resource(this);
}

VertexBufferImpl::~VertexBufferImpl()
{
    // The backend must forget its mirror of this buffer while the object and the device still
    // exist.
    if (mirror.on)
        m_device->backend().forget_vertices(*this);
    m_device->remove_resource(this);
    m_device->unhold();
}

HRESULT VertexBufferImpl::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    m_device->AddRef();
    *device = m_device;
    return D3D_OK;
}

HRESULT VertexBufferImpl::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, size(), m_fvf};
    return D3D_OK;
}

HRESULT VertexBufferImpl::Lock(UINT offset, UINT size_to_lock, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    *data = nullptr;
    const UINT total = size();
    // A size of 0 means the whole buffer only at offset 0; at another offset it stays a lock of
    // zero bytes.
    const UINT length = size_to_lock == 0 && offset == 0 ? total : size_to_lock;
    // Written as a subtraction because offset + length could wrap around. For 100 bytes, offset 60
    // and length 50 fail as 50 > 40; the first test keeps total - offset from going below zero.
    if (offset > total || length > total - offset)
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(m_usage & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    if (m_device->log())
        m_device->log()->record("VertexBuffer::Lock", join_args(offset, size_to_lock, flags), D3D_OK);
    void* out = nullptr;
    // A write-only dynamic buffer's appended or fresh bytes may go where the
    // draws read them, which spares copying them there at every draw.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && (m_usage & D3DUSAGE_WRITEONLY) &&
        m_pool == D3DPOOL_DEFAULT && length > 0)
        out = m_device->backend().map_vertices(*m_device, *this, offset, length, flags);
    else if (mirror.on)
        m_device->backend().settle_vertices(*this);
    // Reached with null when the backend gave no mapping or was not asked for one; the caller then
    // writes to the buffer's own memory.
    if (!out)
        out = m_bits.data() + offset;
    // Locks may nest, and each one needs its own Unlock.
    ++lock_count;
    *data = out;
    return D3D_OK;
}

HRESULT VertexBufferImpl::Unlock()
{
    if (lock_count == 0)
        return D3DERR_INVALIDCALL;
    // With two locks open, the first Unlock only lowers the count to 1; mirror.locked is cleared
    // by the last.
    if (--lock_count == 0)
        mirror.locked = false;
    return D3D_OK;
}

} // namespace platform::d3d9::detail
