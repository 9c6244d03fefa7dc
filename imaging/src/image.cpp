/*
 * Runs pixel operations on images: cuts their rectangles to the image, picks the routine for the
 * pixel format, and gives direct access to pixels through scoped locks. Fill and assign take an
 * operation from the context and pass it to apply or apply_with_source, which cut the rectangles
 * and go on to dispatch, where the destination's format selects the visit. A Lock refuses a
 * rectangle outside the image, so the cutting has to come first. ImageRow supplies the memory, and
 * its locks point straight into that block.
 */
#include "k/g/image.h"

#include <algorithm>
#include <climits>
#include <new>

#include "k/exception.h"
#include "k/g/raster_ops.h"

namespace korvo::g {

namespace {
bool inside(const Rect& r, int width, int height)
{
    // Right and bottom are exclusive, so in an image 10 wide right may be 10. Empty rectangles
    // pass, which lets an operation with nothing to do still take its lock.
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= width &&
           r.bottom <= height;
}

Rect intersect(const Rect& a, const Rect& b)
{
    Rect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom));
    // Sides that miss each other would come out reversed: 0 to 4 against 6 to 9 gives left 6,
    // right 4. Raising right to 6 makes that an empty rectangle instead of one with negative
    // width.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// A rectangle whose sides may lie anywhere, moved inside bounds: empty at the nearest
// corner when it misses them.
Rect clamp_into(const Rect& r, const Rect& bounds)
{
    Rect c = intersect(r, bounds);
    // The intersection may still lie outside bounds: 12 to 15 against 0 to 10 gives 12 to 12,
    // which becomes 10 to 10 here. Left and top go first because they are the lower limits for
    // right and bottom.
    c.left = std::clamp(c.left, bounds.left, bounds.right);
    c.top = std::clamp(c.top, bounds.top, bounds.bottom);
    c.right = std::clamp(c.right, c.left, bounds.right);
    c.bottom = std::clamp(c.bottom, c.top, bounds.bottom);
    return c;
}
} // namespace

// --- Lock ---------------------------------------------------------------------------------

Image::Lock::Lock(Image& target, const Rect* r, int lock_mode) : image(&target), mode(lock_mode)
{
    // A throw here ends construction, so the destructor does not run and no unlock is made for a
    // lock never taken.
    if (r && !inside(*r, target.width(), target.height()))
        KORVO_THROW(Exception("image lock outside the image"));
    target.do_lock(*this, r, lock_mode);
}

Image::Lock::~Lock()
{
    if (first && image)
        image->do_unlock(*this);
}

// --- Image --------------------------------------------------------------------------------

void Image::set_color_key(std::uint32_t pixel)
{
    m_key_on = 1;
    m_key_pixel = pixel;
    m_key_colour = m_format.convert(pixel, code_rgbx8888);
}

void Image::clear_color_key() { m_key_on = 0; }

void Image::set_color_key_rgba(std::uint32_t colour)
{
    set_color_key(m_format.from_rgba(colour));
    // Replaces the colour set_color_key derived from the pixel, since a narrow format such as 565
    // drops low channel bits and the colour asked for might not come back exactly.
    m_key_colour = colour;
}

void Image::copy_color_key(const Image& other)
{
    m_key_on = other.m_key_on;
    m_key_pixel = other.m_key_pixel;
    m_key_colour = other.m_key_colour;
}

std::uint32_t Image::get_pixel(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    Rect one(x, y, x + 1, y + 1);
    Lock lock(*this, &one, lock_read);
    const std::uint8_t* p = lock.first;
    switch (m_format.code()) {
    case code_rgb888:
    case code_rgbx8888: return load_bytes<3>(p);
    case code_rgba8888: return load_bytes<4>(p);
    case code_rgb565:
    case code_rgbx5551:
    case code_rgba5551:
    case code_rgbx4444:
    case code_rgba4444: return load_bytes<2>(p);
    case code_index8: return p[0];
    default: return 0;
    }
}

namespace {
// Searches the bounding rectangle of the pixels for which counts(value) holds.
template <int Bytes, class Counts>
Rect bounding_rect(const Image::Lock& lock, int width, int height, Counts counts)
{
    auto column_has = [&](int x) {
        for (int y = 0; y < height; ++y)
            if (counts(load_bytes<Bytes>(lock.row(y) + std::ptrdiff_t(x) * Bytes)))
                return true;
        return false;
    };
    auto row_has = [&](int y) {
        const std::uint8_t* p = lock.row(y);
        for (int x = 0; x < width; ++x, p += Bytes)
            if (counts(load_bytes<Bytes>(p)))
                return true;
        return false;
    };
    // Each side is the first hit of its own scan, inwards from that edge. Matching pixels at x 3
    // and 7 give left 3 and right 8, as right is exclusive. With no hit the zeros stay, an empty
    // rectangle.
    Rect out(0, 0, 0, 0);
    for (int x = 0; x < width; ++x)
        if (column_has(x)) { out.left = x; break; }
    for (int x = width - 1; x >= 0; --x)
        if (column_has(x)) { out.right = x + 1; break; }
    for (int y = 0; y < height; ++y)
        if (row_has(y)) { out.top = y; break; }
    for (int y = height - 1; y >= 0; --y)
        if (row_has(y)) { out.bottom = y + 1; break; }
    return out;
}
} // namespace

void Image::opaque_rect(Rect& out)
{
    out = Rect(0, 0, 0, 0);
    if (m_width <= 0 || m_height <= 0)
        return;
    Lock lock(*this, nullptr, lock_read);
    if (!lock.first)
        return;
    const std::uint32_t key = m_key_pixel;
    // Builds the test for one format; the mask drops bits that carry no colour. In rgbx5551 with
    // key 0x1234, the pixel 0x9234 differs only in bit 15, which 0x7FFF masks away, so it counts
    // as equal to the key.
    auto differs = [key](std::uint32_t mask) { return [key, mask](std::uint32_t v) { return ((v ^ key) & mask) != 0; }; };
    switch (m_format.code()) {
    case code_rgb888: out = bounding_rect<3>(lock, m_width, m_height, differs(0xFFFFFF)); break;
    case code_rgbx8888: out = bounding_rect<4>(lock, m_width, m_height, differs(0xFFFFFF)); break;
    case code_rgba8888:
        // This format goes by its alpha byte and does not look at the key.
        out = bounding_rect<4>(lock, m_width, m_height, [](std::uint32_t v) { return (v >> 24) != 0; });
        break;
    case code_rgb565:
    case code_rgba5551:
    case code_rgba4444:
    case code_raw16a:
    case code_raw16b: out = bounding_rect<2>(lock, m_width, m_height, differs(0xFFFF)); break;
    case code_rgbx5551: out = bounding_rect<2>(lock, m_width, m_height, differs(0x7FFF)); break;
    case code_rgbx4444: out = bounding_rect<2>(lock, m_width, m_height, differs(0x0FFF)); break;
    case code_index8: out = bounding_rect<1>(lock, m_width, m_height, differs(0xFF)); break;
    case code_raw32: out = bounding_rect<4>(lock, m_width, m_height, differs(0xFFFFFFFF)); break;
    default: break;
    }
}

ImageContext* Image::image_context() const { return &ImageContext::instance(); }

void Image::create(int width, int height, const PelFmt& format)
{
    if (width < 0 || height < 0)
        KORVO_THROW(Exception("image size below zero"));
    if (format.code() < 0 || format.code() >= format_code_count)
        KORVO_THROW(Exception("unknown pixel format code"));
    // Pitches are ints and offsets are formed from them: keep the whole block addressable.
    long long pitch = (long long)bytes_per_pixel(format.code()) * width;
    // The pitch is tested first, so the product with height cannot overflow 64 bits. At 4 bytes a
    // pixel, a width of 600,000,000 needs 2,400,000,000 bytes a row, more than an int holds.
    if (pitch > INT_MAX || pitch * height > (long long)INT_MAX * 4)
        KORVO_THROW(Exception("image too large"));
    // Freed only after the checks above have passed, so a refused size or format leaves the old
    // image as it was.
    free();
    m_height = height;
    m_width = width;
    m_format = format;
    allocate();
}

Rect Image::bounds() const
{
    Rect whole(0, 0, m_width, m_height);
    return m_clip_on ? intersect(whole, m_clip) : whole;
}

void Image::fill(std::uint32_t pixel, const Rect* r)
{
    ImageContext* context = image_context();
    UOpFillStd* op = context->u_op_fill_std_new(pixel);
    op->image = this;
    op->rect = r;
    try {
        apply(*op);
    } catch (...) {
        context->release_op(op);
        throw;
    }
    context->release_op(op);
}

void Image::assign(int x, int y, Image& source, const Rect* src_rect)
{
    Rect from = src_rect ? *src_rect : source.rect();
    if (!src_rect) {
        x += from.left;
        y += from.top;
    }
    Rect to(x, y, x + from.width(), y + from.height());
    ImageContext* context = image_context();
    OpAssignStd* op = context->op_assign_std_new();
    try {
        apply_with_source(&to, source, &from, *op);
    } catch (...) {
        context->release_op(op);
        throw;
    }
    context->release_op(op);
}

void Image::apply_with_source(const Rect* dst_rect, Image& source, const Rect* src_rect, BOp& op)
{
    Rect from = src_rect ? *src_rect : source.rect();
    int x = dst_rect ? dst_rect->left : 0;
    int y = dst_rect ? dst_rect->top : 0;
    // Computed in 64 bits, since sides far outside the image could overflow an int when
    // subtracted; a reversed rectangle counts as empty.
    long long w = std::max(0LL, (long long)from.right - from.left);
    long long h = std::max(0LL, (long long)from.bottom - from.top);
    // Cut the copy to what lies inside both images (and the destination's clip rectangle):
    // the pair moves together, so every pixel still lands where it would have.
    Rect dst_bounds = bounds();
    Rect src_bounds = source.rect();
    auto clip_axis = [](long long& d0, long long& s0, long long& n, int dlo, int dhi, int slo, int shi) {
        // Moves both starts by the larger overhang, then trims the far end. With d0 = -3, s0 = 0,
        // n = 10, destination 0 to 5 and source 0 to 20, the cut is 3: d0 = 0, s0 = 3, n = 7, then
        // 5, so source 3 to 8 lands on 0 to 5.
        long long cut = std::max({0LL, (long long)dlo - d0, (long long)slo - s0});
        d0 += cut;
        s0 += cut;
        n -= cut;
        n = std::min({n, (long long)dhi - d0, (long long)shi - s0});
        if (n < 0)
            n = 0;
    };
    long long dx = x, dy = y, sx = from.left, sy = from.top;
    clip_axis(dx, sx, w, dst_bounds.left, dst_bounds.right, src_bounds.left, src_bounds.right);
    clip_axis(dy, sy, h, dst_bounds.top, dst_bounds.bottom, src_bounds.top, src_bounds.bottom);
    Rect to, cut_from;
    if (w > 0 && h > 0) {
        to = Rect(int(dx), int(dy), int(dx + w), int(dy + h));
        cut_from = Rect(int(sx), int(sy), int(sx + w), int(sy + h));
    } else {
        // Nothing to copy: an empty pair at places inside both images.
        to = clamp_into(Rect(x, y, x, y), dst_bounds);
        to.right = to.left;
        to.bottom = to.top;
        cut_from = clamp_into(Rect(from.left, from.top, from.left, from.top), src_bounds);
        cut_from.right = cut_from.left;
        cut_from.bottom = cut_from.top;
    }
    op.rect = &to;
    op.image = this;
    op.src = &source;
    op.src_rect = &cut_from;
    dispatch(op);
}

void Image::apply(Op& op)
{
    Rect target = op.rect ? clamp_into(*op.rect, bounds()) : bounds();
    const Rect* given = op.rect;
    // The operation points at a local for the length of the call, so the caller's pointer is put
    // back on both ways out; otherwise it would dangle.
    op.rect = &target;
    try {
        dispatch(op);
    } catch (...) {
        op.rect = given;
        throw;
    }
    op.rect = given;
}

void Image::dispatch(Op& op)
{
    // Tested before the code, so an index8 image with a palette goes to visit_palettised, and
    // visit_fmt9 gets the ones without.
    if (m_format.has_palette()) {
        op.visit_palettised(0);
        return;
    }
    switch (m_format.code()) {
    case code_rgb888: op.visit_rgb888(0); break;
    case code_rgbx8888: op.visit_rgbx8888(0); break;
    case code_rgba8888: op.visit_rgba8888(0); break;
    case code_rgb565: op.visit_rgb565(0); break;
    case code_rgbx5551: op.visit_rgbx5551(0); break;
    case code_rgba5551: op.visit_rgba5551(0); break;
    case code_rgbx4444: op.visit_rgbx4444(0); break;
    case code_rgba4444: op.visit_rgba4444(0); break;
    case code_index8: op.visit_fmt9(0); break;
    case code_raw16a: op.visit_fmt10(0); break;
    case code_raw32: op.visit_fmt11(0); break;
    case code_raw16b: op.visit_fmt12(0); break;
    default: break;
    }
}

// --- ImageRow -----------------------------------------------------------------------------

ImageRow::~ImageRow()
{
    if (m_owns)
        delete[] m_block;
}

void ImageRow::allocate()
{
    m_pitch = bytes_per_pixel(m_format.code()) * m_width;
    // Rows are packed without padding: width 5 at 3 bytes gives a pitch of 15. The extra byte
    // keeps the block from being empty when a side is 0. The pixels are not initialised.
    m_block = new std::uint8_t[std::size_t(m_pitch) * std::size_t(m_height) + 1];
    m_owns = true;
}

void ImageRow::free()
{
    if (m_owns)
        delete[] m_block;
    m_block = nullptr;
    m_owns = false;
    m_key_on = 0;
}

void ImageRow::do_lock(Lock& lock, const Rect* r, int mode)
{
    lock.rect = r ? *r : rect();
    lock.mode = mode;
    lock.pitch = m_pitch;
    // Widened before multiplying, because create allows blocks larger than an int can index. Left
    // 2, top 3 at 4 bytes a pixel with a pitch of 40 starts at 8 + 120 = 128.
    lock.first = m_block + std::ptrdiff_t(lock.rect.left) * bytes_per_pixel(m_format.code()) +
                 std::ptrdiff_t(lock.rect.top) * m_pitch;
}

void ImageRow::do_unlock(Lock&) {}

Image* ImageRow::clone()
{
    auto* copy = new ImageRow;
    try {
        copy->create(m_width, m_height, m_format);
        if (m_block && copy->m_block)
            std::copy(m_block, m_block + std::size_t(m_pitch) * std::size_t(m_height), copy->m_block);
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

} // namespace korvo::g
