#pragma once
// Device textures: a Direct3D texture with a system-memory staging copy for the
// default pool, views of its levels as software images and mipmaps made by
// area-averaging resampling. Default-pool textures give their video memory up
// before a reset and are uploaded again from the staging copy at their next bind.
#include "k/g/d3d/resource.h"
#include "k/g/pel_fmt.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace korvo::g::d3d {

class Surface;

class BaseTexture : public ResourceD3D<IDirect3DTexture9> {
public:
    using ResourceD3D::ResourceD3D;
    virtual void bind(DWORD stage) = 0;
    virtual int32_t byte_size() { return 0; }

protected:
    int32_t m_reserved = 0;
};

struct TextureDesc {
    int width = 0, height = 0;
    D3DFORMAT format{}; // unknown
    UINT levels = 1;
    D3DPOOL pool = D3DPOOL(1); // managed
    DWORD usage = 0;
    uint32_t mipmap_filter = 1;
    const korvo::g::Palette* palette = nullptr;
};

class Texture : public BaseTexture {
public:
    explicit Texture(Device* device);
    ~Texture() override;

    void create(int width, int height, D3DFORMAT format, UINT levels, D3DPOOL pool, DWORD usage,
                uint32_t mipmap_filter, const korvo::g::Palette* palette);
    // The size through the device's size rules and the format through its equivalents.
    void create_from(const TextureDesc& desc);
    void release();

    void restore() override;
    void free_video_mem() override;
    void bind(DWORD stage) override;
    int32_t byte_size() override;

    // A software image over a level of the staging texture (levels newer on the
    // device are copied back first); the caller owns the view.
    std::unique_ptr<Surface> level_surface(UINT level);
    void generate_mipmaps();

    IDirect3DTexture9* texture() const { return m_object; }
    IDirect3DTexture9* staging() const { return m_staging; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    D3DFORMAT d3d_format() const { return m_d3d_format; }
    const korvo::g::PelFmt& pel_fmt() const { return m_pel_fmt; }
    UINT level_count() const { return m_level_count; }
    D3DPOOL pool() const { return m_pool; }
    DWORD usage() const { return m_usage; }
    bool dirty() const { return m_dirty; }
    void set_dirty() { m_dirty = true; }
    uint32_t palette_id() const { return m_palette_id; }
    bool has_palette_id() const { return m_has_palette_id; }

private:
    void upload();
    void copy_back();

    IDirect3DTexture9* m_staging = nullptr;
    uint32_t m_palette_id = 0;
    bool m_has_palette_id = false;
    UINT m_level_count = 0;
    std::vector<bool> m_newer_on_device;
    std::vector<bool> m_current_on_device;
    int m_width = 0, m_height = 0;
    korvo::g::PelFmt m_pel_fmt;
    D3DFORMAT m_d3d_format{}; // unknown
    korvo::g::Palette m_palette;
    D3DPOOL m_pool = D3DPOOL(2); // system memory
    DWORD m_usage = 0;
    uint32_t m_mipmap_filter = 0;
    bool m_dirty = false;
};

} // namespace korvo::g::d3d
