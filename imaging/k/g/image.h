#pragma once
// The CPU image: a size, a pixel-format descriptor and a colour key, with pixel access
// through a lock and bulk pixel work done by raster operations dispatched by format.
#include <cstdint>

#include "k/g/pel_fmt.h"
#include "k/g/pixel.h"
#include "k/math/rect.h"

namespace korvo::g {

// Right and bottom exclusive.
using Rect = math::Rect<int>;

class ImageContext;
struct Op;
struct BOp;

// How resample_from resizes: point sampling, or area averaging whose last column (row)
// either clamps or wraps to the first one.
enum ResampleMode : int {
    resample_point = 0,
    resample_clamp = 1,
    resample_wrap_x = 2,
    resample_wrap_y = 3,
    resample_wrap = 4,
};

// Lock modes. Image kinds interpret them: a device surface locks read-only or discarding;
// an ImageRow ignores them.
enum LockMode : int {
    lock_read_write = 0,
    lock_read = 1,
    lock_write_glyphs = 2,
    lock_rewrite = 3,
};

class Image {
public:
    // Pixel access to a rectangle for the lifetime of the object.
    class Lock {
    public:
        Lock() = default;
        // Locks rect (null: the whole image) of image; a rectangle that is not inside the
        // image throws korvo::Exception.
        Lock(Image& image, const Rect* rect, int mode);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        virtual ~Lock();

        std::uint8_t* pixel(int x, int y) const
        {
            return first + std::ptrdiff_t(y - rect.top) * pitch +
                   std::ptrdiff_t(x - rect.left) * bytes_per_pixel(image->format().code());
        }
        std::uint8_t* row(int y) const { return first + std::ptrdiff_t(y - rect.top) * pitch; }

        Image* image = nullptr;
        Rect rect;
        int mode = lock_read_write;
        std::uint8_t* first = nullptr;
        int pitch = 0;
    };

    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    // --- what each image kind supplies
    // A new image of the same size, format and pixels, its key off.
    virtual Image* clone() = 0;
    // Pixel storage for the current width, height and format.
    virtual void allocate() = 0;
    virtual void free() = 0;
    // Fills lock for rect (null: the whole image): its rect, first pixel and pitch.
    virtual void do_lock(Lock& lock, const Rect* rect, int mode) = 0;
    virtual void do_unlock(Lock& lock) = 0;

    // --- shared by every kind
    // Key on with this raw pixel of the image's format; the key colour becomes the pixel
    // as 0x00RRGGBB.
    virtual void set_color_key(std::uint32_t pixel);
    // Key off; the key pixel and colour stay.
    virtual void clear_color_key();
    // The pixel's value (Rgb888 and Rgbx8888: the three colour bytes only); 0 for a point
    // outside the image or a format without a reader.
    virtual std::uint32_t get_pixel(int x, int y);
    virtual Rect rect() const { return Rect(0, 0, m_width, m_height); }
    // Bounding rectangle of the pixels that are not the key pixel (Rgba8888: of the pixels
    // whose alpha is not 0); (0, 0, 0, 0) when there are none.
    virtual void opaque_rect(Rect& out);
    virtual ImageContext* image_context() const;

    // Frees the old storage, takes the size and format (a palette is copied), allocates.
    // Sizes must be 0 or more and the storage must be addressable; otherwise
    // korvo::Exception.
    void create(int width, int height, const PelFmt& format);
    // Writes a raw pixel of the image's format into rect (null: the whole image), clipped
    // to the image.
    void fill(std::uint32_t pixel, const Rect* rect = nullptr);
    // Copies src_rect (null: the whole source) of source so that its corner lands on
    // (x, y), converting formats and leaving out pixels that match a keyed source's key.
    void assign(int x, int y, Image& source, const Rect* src_rect = nullptr);
    // Runs an operation with a source: dst_rect's corner (null: (0, 0)) receives src_rect
    // (null: the whole source). Both rectangles are clipped to their images, and to the
    // destination's clip rectangle when it has one, before anything is touched.
    void apply_with_source(const Rect* dst_rect, Image& source, const Rect* src_rect, BOp& op);
    // Runs a one-image operation on its rectangle (null: the whole image), clipped to the
    // image and to its clip rectangle.
    void apply(Op& op);
    // Calls the operation's entry for this image's format (palette first, then code),
    // without touching its rectangles.
    void dispatch(Op& op);
    // This image becomes a resized copy of source (which may be this image) in source's
    // format. Sizes must be 1 to 32767; otherwise korvo::Exception.
    void resample_from(Image* source, int width, int height, int mode);
    // Key from a 0xAARRGGBB colour: the nearest palette entry or the colour packed into the
    // format; the key colour keeps the colour as given, alpha included.
    void set_color_key_rgba(std::uint32_t colour);

    // An optional clip rectangle that every operation on this image keeps to.
    void set_clip_rect(const Rect& clip) { m_clip = clip; m_clip_on = true; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    const PelFmt& format() const { return m_format; }
    bool key_on() const { return m_key_on != 0; }
    std::uint32_t key_pixel() const { return m_key_pixel; }
    std::uint32_t key_colour() const { return m_key_colour; }

    // Takes other's key state, key pixel and key colour as they are.
    void copy_color_key(const Image& other);

protected:
    // The rectangle that operations on this image may touch: the image, cut by the clip
    // rectangle when one is on.
    Rect bounds() const;

    int m_width = 0;
    int m_height = 0;
    PelFmt m_format;
    int m_key_on = 0;
    std::uint32_t m_key_colour = 0;
    std::uint32_t m_key_pixel = 0;
    bool m_clip_on = false;
    Rect m_clip;
};

// The image kind that owns its pixels in one block of rows, pitch = bytes per pixel x
// width.
class ImageRow : public Image {
public:
    ImageRow() = default;
    ImageRow(int width, int height, const PelFmt& format) { create(width, height, format); }
    ~ImageRow() override;

    Image* clone() override;
    void allocate() override;
    void free() override;
    void do_lock(Lock& lock, const Rect* rect, int mode) override;
    void do_unlock(Lock& lock) override;

    std::uint8_t* block() const { return m_block; }
    int pitch() const { return m_pitch; }

private:
    std::uint8_t* m_block = nullptr;
    int m_pitch = 0;
    bool m_owns = false;
};

} // namespace korvo::g
