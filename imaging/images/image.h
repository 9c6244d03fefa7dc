#pragma once
// The framework image: width and height, held by shared handles; a view on a
// rectangle of another image (an atlas); pixel access through Image::Lock,
// which works the same for memory images, atlas views and images whose pixels
// live on the graphics device; and the begin and end of drawing into it.
//
//   fw::Image::Lock lock(image.get(), nullptr, fw::Image::lock_read);
//   if (lock.pixels) { ... lock.pixels[y * lock.pitch / 4 + x] ... }
#include "imaging/images/color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::d3d9 {
class IDirect3DTexture9;
}

namespace fw {

class Graphics;
class MemoryImage;

struct Rect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
    constexpr bool empty() const { return width <= 0 || height <= 0; }
    constexpr Rect intersection(const Rect& o) const
    {
        const int32_t l = x > o.x ? x : o.x, t = y > o.y ? y : o.y;
        const int32_t r = (x + width < o.x + o.width) ? x + width : o.x + o.width;
        const int32_t b = (y + height < o.y + o.height) ? y + height : o.y + o.height;
        return Rect{l, t, r > l ? r - l : 0, b > t ? b - t : 0};
    }
};

// Draw modes of a drawing context.
enum DrawMode : int32_t { DRAWMODE_NORMAL = 0, DRAWMODE_ADDITIVE = 1, DRAWMODE_MULTIPLY = 2 };

// A screen-space vertex of textured triangles: position, two coordinate pairs
// (the second feeds the mask stage) and a 32-bit ARGB colour.
struct TriVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    uint32_t color = 0xFFFFFFFF;
};

// One run of a scan line: y, the first x and the width.
struct Span {
    int32_t y = 0, x = 0, width = 0;
};

class Image;
// What every drawing call carries from its drawing context.
struct DrawState {
    Color color{255, 255, 255, 255};
    int32_t mode = DRAWMODE_NORMAL;
    Rect clip;              // in destination pixels
    bool colorize = false;  // images are modulated by the colour
    bool linear = true;     // linear filtering where the device offers it
    Graphics* graphics = nullptr;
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
    // True for the back-buffer image.
    virtual bool is_screen() const { return false; }
    virtual void begin_draw() {}
    virtual void end_draw() {}
    // The device texture a render-target image draws into; null otherwise.
    virtual platform::d3d9::IDirect3DTexture9* render_texture() const { return nullptr; }
    // The image as a memory image (the kind the device cuts into textures), or
    // null: one virtual call where the draw paths ask it for every sprite.
    virtual MemoryImage* as_memory_image() { return nullptr; }
    const MemoryImage* as_memory_image() const { return const_cast<Image*>(this)->as_memory_image(); }

    // Drawing with this image as the destination. The base draws nothing but
    // outlines (four fills); memory images draw in software, the device's image
    // kinds send the calls to the renderer.
    virtual void FillRect(const Rect& rect, const DrawState& state) {}
    virtual void DrawRect(const Rect& rect, const DrawState& state);
    virtual void DrawLine(float x1, float y1, float x2, float y2, const DrawState& state) {}
    // src_rect of source to (x, y); a mirrored blit flips it left to right.
    virtual void Blt(Image* source, float x, float y, const Rect& src_rect, const DrawState& state, bool mirror) {}
    virtual void StretchBlt(Image* source, const Rect& dest, const Rect& src_rect, const DrawState& state,
                            bool mirror) {}
    // src_rect turned by rot radians about (centre_x, centre_y) of the source rectangle, placed at (x, y).
    virtual void BltRotated(Image* source, float x, float y, const Rect& src_rect, const DrawState& state,
                            double rot, float centre_x, float centre_y);
    // Spans filled with the state's colour: one rectangle per span.
    virtual void FillScanLines(const Span* spans, int count, const DrawState& state);
    // Spans filled with the state's colour, each pixel's alpha scaled by its
    // coverage (cover_width x cover_height bytes with (cover_x, cover_y) at the
    // first; pixels outside it are not covered). The base draws nothing.
    virtual void FillScanLinesWithCoverage(const Span* spans, int count, const DrawState& state,
                                           const uint8_t* coverage, int cover_x, int cover_y, int cover_width,
                                           int cover_height) {}
    // A convex polygon filled with the state's colour (a fan from the first point).
    virtual bool FillPolygon(const float (*points)[2], int count, const DrawState& state);
    // Triangles in destination pixels; u and v span the source image 0..1.
    virtual void BltTrianglesTex(Image* source, const TriVertex (*triangles)[3], int count, const DrawState& state) {}
    // Object-space triangles through the drawing context's world, view and
    // projection matrices; only the device's image kinds draw them.
    virtual void BltTrianglesTex3D(Image* source, const TriVertex (*triangles)[3], int count,
                                   const DrawState& state) {}

    // Makes this image a view on rect of atlas; width and height become the rectangle's.
    void set_atlas_rect(std::shared_ptr<Image> atlas, const Rect& rect);
    const std::shared_ptr<Image>& atlas() const { return m_atlas; }
    const Rect& atlas_rect() const { return m_atlas_rect; }
    // The image without atlas at the end of the chain, and this image's place in it
    // (inline: every blit asks).
    const Image* root(Rect* place = nullptr) const
    {
        const Image* image = this;
        Rect r{0, 0, m_width, m_height};
        while (image->m_atlas) {
            r.x += image->m_atlas_rect.x;
            r.y += image->m_atlas_rect.y;
            image = image->m_atlas.get();
        }
        if (place)
            *place = r;
        return image;
    }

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
