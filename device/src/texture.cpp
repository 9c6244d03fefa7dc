// Device textures with staging copies, level views and mipmaps.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/texture.h"

#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/excd3d.h"
#include "k/g/d3d/surface.h"
#include "k/g/pixel.h"

#include <algorithm>
#include <cstring>

namespace korvo::g::d3d {

Texture::Texture(Device* device) : BaseTexture(device) {}

Texture::~Texture() { release(); }

// For managed and system-memory textures m_staging and m_object are one pointer with one
// reference, so the staging copy is released separately only when it differs. The destructor and
// create both come through here.
void Texture::release()
{
    if (m_staging && m_staging != m_object)
        m_staging->Release();
    m_staging = nullptr;
    release_object();
    if (m_has_palette_id && m_device)
        m_device->pal_free(m_palette_id);
    m_has_palette_id = false;
}

// The device may change both size and format, so callers must read them back from the texture and
// not from desc.
void Texture::create_from(const TextureDesc& desc)
{
    int w = desc.width, h = desc.height;
    m_device->adjust_texture_size(w, h);
    const D3DFORMAT format = m_device->pel_equ(desc.format, desc.usage);
    create(w, h, format, desc.levels, desc.pool, desc.usage, desc.mipmap_filter, desc.palette);
}

// Drops what the texture held before and sets up its memory for the pool. In the default pool only
// the staging copy is made here; the device texture follows in restore, at the latest when the
// texture is bound. A depth-stencil texture there gets no staging copy.
void Texture::create(int width, int height, D3DFORMAT format, UINT levels, D3DPOOL pool, DWORD usage,
                     uint32_t mipmap_filter, const korvo::g::Palette* palette)
{
    release();
    m_usage = usage;
    m_mipmap_filter = mipmap_filter;
    m_level_count = levels;
    m_pool = pool;
    m_width = width;
    m_height = height;
    m_d3d_format = format;
    m_dirty = false;
    if (pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM) {
        m_object = m_device->create_direct3d_texture(UINT(width), UINT(height), format, levels, usage, pool);
        m_staging = m_object; // one texture in both roles, one reference
    } else if (!(usage & D3DUSAGE_DEPTHSTENCIL)) {
        // The usage is 0 because a system-memory copy can't be a render target.
        m_staging = m_device->create_direct3d_texture(UINT(width), UINT(height), format, levels, 0, D3DPOOL_SYSTEMMEM);
    }
    // Asking for 0 levels makes Direct3D build the full chain, so the real count is read back: 256
    // by 256 gives 9. The flag arrays below are sized by it.
    m_level_count = m_staging ? m_staging->GetLevelCount() : 1;

    if (format == D3DFMT_P8 && palette && palette->count() > 0) {
        m_palette.assign(*palette);
        PALETTEENTRY entries[256];
        // Entries beyond the palette's own count stay opaque white.
        std::memset(entries, 0xFF, sizeof entries);
        for (int i = 0; i < std::min(256, palette->count()); ++i) {
            uint8_t rgba[4] = {0, 0, 0, 255};
            palette->entry_rgba(rgba, i);
            entries[i] = PALETTEENTRY{rgba[0], rgba[1], rgba[2], rgba[3]};
        }
        m_palette_id = m_device->pal_add(entries);
        m_has_palette_id = true;
        // The format refers to the texture's own copy of the palette, so the caller's palette may
        // go away.
        m_pel_fmt = korvo::g::PelFmt(code_index8, &m_palette);
    } else {
        m_pel_fmt = korvo::g::PelFmt(pel_fmt_code(format));
    }
    m_newer_on_device.assign(m_level_count, false);
    m_current_on_device.assign(m_level_count, false);
}

// Makes the device texture again after free_video_mem, or for the first time. It does nothing for
// managed textures or while a device texture exists, so it can be called before each use.
void Texture::restore()
{
    if (m_pool == D3DPOOL_MANAGED || m_object || !m_device)
        return;
    m_object = m_device->create_direct3d_texture(UINT(m_width), UINT(m_height), m_d3d_format, m_level_count, m_usage,
                                                 m_pool);
    std::fill(m_newer_on_device.begin(), m_newer_on_device.end(), false);
    std::fill(m_current_on_device.begin(), m_current_on_device.end(), false);
    m_dirty = true; // the new device texture is empty: the staging copy goes up
    upload();
}

// Gives up a default-pool texture, as Direct3D requires before a device reset. The staging copy
// stays, and restore fills the new texture from it.
void Texture::free_video_mem()
{
    if (m_pool != D3DPOOL_DEFAULT || !m_object)
        return;
    if (m_device && m_device->d3d_device()) {
        // The texture is taken off the stages first; otherwise the device would go on naming a
        // released texture.
        for (DWORD stage = 0; stage < Device::stage_count; ++stage)
            if (m_device->texture(stage) == m_object)
                m_device->set_texture(stage, nullptr);
    }
    release_object();
    if (m_newer_on_device.empty() || !m_newer_on_device[0])
        m_dirty = true;
    std::fill(m_current_on_device.begin(), m_current_on_device.end(), false);
}

void Texture::upload()
{
    if (!m_staging || !m_dirty)
        return;
    m_dirty = false;
    // UpdateTexture copies only the regions marked dirty, so the whole texture is marked. For a
    // managed texture this mark is all that is needed, as Direct3D uploads it by itself.
    check_res(m_staging->AddDirtyRect(nullptr));
    if (m_staging != m_object && m_object) {
        check_res(m_device->d3d_device()->UpdateTexture(m_staging, m_object));
        std::fill(m_current_on_device.begin(), m_current_on_device.end(), true);
    }
}

// restore must come first, since upload and the stage need a device texture. The later upload
// catches changes made to the staging copy while the device texture already existed.
void Texture::bind(DWORD stage)
{
    restore();
    if (m_has_palette_id)
        m_device->set_current_texture_palette(m_palette_id);
    upload();
    if (m_device->texture(stage) != m_object)
        m_device->set_texture(stage, m_object);
}

// Adds up the levels of the device texture: one level of 256 by 256 in A4R4G4B4 gives 131072. A
// default-pool texture that isn't restored counts as 0.
int32_t Texture::byte_size()
{
    if (!m_object)
        return 0;
    int32_t total = 0;
    for (UINT level = 0; level < m_object->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc{};
        check_res(m_object->GetLevelDesc(level, &desc));
        if (desc.Width && desc.Height)
            total += n_bytes(desc.Format) * int32_t(desc.Width * desc.Height);
    }
    return total;
}

// Brings the levels flagged as newer on the device into the staging copy. Textures with a single
// object in both roles have nothing to copy.
void Texture::copy_back()
{
    if (!m_staging || !m_object || m_staging == m_object)
        return;
    for (UINT level = 0; level < m_newer_on_device.size(); ++level) {
        if (!m_newer_on_device[level])
            continue;
        m_newer_on_device[level] = false;
        IDirect3DSurface9* from = nullptr;
        IDirect3DSurface9* to = nullptr;
        check_res(m_object->GetSurfaceLevel(level, &from));
        check_res(m_staging->GetSurfaceLevel(level, &to));
        if (m_usage & D3DUSAGE_RENDERTARGET)
            check_res(m_device->d3d_device()->GetRenderTargetData(from, to));
        else
            check_res(m_device->d3d_device()->UpdateSurface(from, nullptr, to, nullptr));
        // GetSurfaceLevel added a reference to each surface, and an unreleased one would keep its
        // texture alive.
        from->Release();
        to->Release();
    }
}

// The view shows the staging copy, after newer device content has been fetched. Without a staging
// copy it is empty. Getting a view doesn't set m_dirty, so code that writes to a default-pool
// texture must see to that itself.
std::unique_ptr<Surface> Texture::level_surface(UINT level)
{
    copy_back();
    IDirect3DSurface9* surface = nullptr;
    if (m_staging)
        check_res(m_staging->GetSurfaceLevel(level, &surface));
    return std::make_unique<Surface>(surface, &m_pel_fmt);
}

// Each level is resampled from the one before it, so level 0 must be filled first. Compressed
// textures and those with one level are left alone.
void Texture::generate_mipmaps()
{
    if (m_level_count <= 1 || m_d3d_format == D3DFMT_DXT1 || m_d3d_format == D3DFMT_DXT2 || m_d3d_format == D3DFMT_DXT3 ||
        m_d3d_format == D3DFMT_DXT4 || m_d3d_format == D3DFMT_DXT5)
        return;
    copy_back();
    std::unique_ptr<Surface> previous = level_surface(0);
    int w = m_width, h = m_height;
    for (UINT level = 1; level < m_level_count; ++level) {
        // Neither side falls below 1: 256 by 64 goes through 8 by 2 and 4 by 1 to 1 by 1.
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        std::unique_ptr<Surface> view = level_surface(level);
        view->resample_from(previous.get(), w, h, int(m_mipmap_filter));
        previous = std::move(view);
    }
    previous.reset();
    // The next bind sends the new levels to the device.
    m_dirty = true;
    if (m_staging)
        check_res(m_staging->AddDirtyRect(nullptr));
}

} // namespace korvo::g::d3d
