#pragma once
// The framework image: width and height, held by shared handles; a view on a
// rectangle of another image (an atlas); pixel access through Image::Lock,
// which works the same for memory images, atlas views and images whose pixels
// live on the graphics device; and the begin and end of drawing into it.
//
//   fw::Image::Lock lock(image.get(), nullptr, fw::Image::lock_read);
//   if (lock.pixels) { ... lock.pixels[y * lock.pitch / 4 + x] ... }
#include "framework/color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::d3d9 {
class IDirect3DTexture9;
}

namespace fw {

class Graphics;

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
};

class Image {
public:
    // Lock modes, the same numbers as the software image's.
    enum LockMode : int32_t { lock_read_write = 0, lock_read = 1, lock_write = 2, lock_discard = 3 };

    class Lock {
    public:
        // Locks rect (null: the whole image) through the atlas chain; pixels stays
        // null when the image cannot be locked.
        Lock(Image* image, const Rect* rect, int32_t mode);
        virtual ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

        Image* image = nullptr;
        Rect rect;            // in the coordinates of the image that did the lock
        int32_t mode = 0;
        uint32_t* pixels = nullptr; // 32-bit ARGB
        int32_t pitch = 0;          // bytes
    };

    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Bytes this image holds, for the resource cache's accounting.
    virtual int32_t memory_size() const;
    virtual void do_lock(Lock& lock, const Rect& rect, int32_t mode) {}
    virtual void do_unlock(Lock& lock) {}
    // One pixel through a read lock; 0, 0, 0, 0 when the image cannot be locked.
    virtual Color do_get_pixel(int x, int y);
    virtual bool Create(int width, int height) { return false; }
    virtual bool is_ready() const { return true; }
    virtual void begin_draw() {}
    virtual void end_draw() {}
    // The device texture a render-target image draws into; null otherwise.
    virtual platform::d3d9::IDirect3DTexture9* render_texture() const { return nullptr; }

    // Makes this image a view on rect of atlas; width and height become the rectangle's.
    void set_atlas_rect(std::shared_ptr<Image> atlas, const Rect& rect);
    const std::shared_ptr<Image>& atlas() const { return m_atlas; }
    const Rect& atlas_rect() const { return m_atlas_rect; }
    // The image without atlas at the end of the chain, and this image's place in it.
    const Image* root(Rect* place = nullptr) const;

    bool m_link = false;    // a view made by the image-link cache
    bool m_drawn = false;   // used as a drawing source since last asked
    std::string m_file_path;
    int32_t m_num_rows = 1, m_num_cols = 1;
    Graphics* m_graphics = nullptr; // the context that last began or ended drawing into this image
    bool m_render_target = false;

protected:
    std::shared_ptr<Image> m_atlas;
    Rect m_atlas_rect;
    int m_width = 0;
    int m_height = 0;
};

using ImagePtr = std::shared_ptr<Image>;

} // namespace fw
