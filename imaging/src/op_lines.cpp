// Line operations: horizontal and vertical lines with a dash pattern, and a solid line
// between two points given in floating point. They write raw pixel values, clipped to the
// operation's rectangle.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "k/g/raster_ops.h"
#include "raster_walk.h"

namespace korvo::g {

namespace detail {

// --- clipping of a segment to a rectangle (right and bottom exclusive) --------------------

struct SegmentEnds {
    float x0, y0, x1, y1;
};

// The segment crosses the horizontal edge y = e, x from a to b.
std::optional<math::Point2F> cross_horizontal(const SegmentEnds& s, float e, float a, float b)
{
    if (s.x0 == s.x1) {
        if (a <= s.x0 && s.x0 <= b && (e - s.y1) * (e - s.y0) <= 0)
            return math::Point2F{s.x0, e};
        return std::nullopt;
    }
    if ((e - s.y1) * (e - s.y0) > 0)
        return std::nullopt;
    const float m = (s.y1 - s.y0) / (s.x1 - s.x0);
    if (m == 0)
        return std::nullopt;
    const float x = s.x0 + (e - s.y0) / m;
    if (a <= x && x <= b)
        return math::Point2F{x, e};
    return std::nullopt;
}

// The segment crosses the vertical edge x = e, y from a to b.
std::optional<math::Point2F> cross_vertical(const SegmentEnds& s, float e, float a, float b)
{
    if (s.x0 == s.x1 || (e - s.x0) * (e - s.x1) > 0)
        return std::nullopt;
    const float m = (s.y1 - s.y0) / (s.x1 - s.x0);
    const float y = s.y0 + m * (e - s.x0);
    if (a <= y && y <= b)
        return math::Point2F{e, y};
    return std::nullopt;
}

// The part of the segment on the rectangle's pixels, its ends ordered by x; none when it
// misses them. The edges are the lines through the outermost pixels.
std::optional<SegmentEnds> clip_segment(SegmentEnds s, const Rect& r)
{
    if (s.x1 < s.x0) {
        std::swap(s.x0, s.x1);
        std::swap(s.y0, s.y1);
    }
    const float left = float(r.left), top = float(r.top), right = float(r.right - 1), bottom = float(r.bottom - 1);
    auto inside = [&](float x, float y) {
        return float(r.left) <= x && x < float(r.right) && float(r.top) <= y && y < float(r.bottom);
    };
    const bool in0 = inside(s.x0, s.y0), in1 = inside(s.x1, s.y1);
    if (in0 && in1)
        return s;
    std::optional<math::Point2F> first, second;
    if (in0)
        first = math::Point2F{s.x0, s.y0};
    if (in1)
        second = math::Point2F{s.x1, s.y1};
    auto take = [](std::optional<math::Point2F>& into, std::optional<math::Point2F> p) {
        if (p)
            into = p;
    };
    const bool down = s.y0 < s.y1;
    take(first, cross_horizontal(s, down ? top : bottom, left, right));
    take(first, cross_vertical(s, left, top, bottom));
    take(second, cross_horizontal(s, down ? bottom : top, left, right));
    take(second, cross_vertical(s, right, top, bottom));
    if (!first || !second)
        return std::nullopt;
    return SegmentEnds{first->x, first->y, second->x, second->y};
}

// --- the routines, by pixel size ---------------------------------------------------------------

// Along one axis: pixels from lo to hi (inside the clip), bit (c - start) mod 32 of the
// pattern deciding each one.
template <int Bytes>
void draw_axis_line(Image& image, const Rect& clip, std::uint32_t colour, math::Point2I start, std::int32_t length,
                    std::uint32_t pattern, bool vertical)
{
    const int fixed = vertical ? start.x : start.y;
    const int from = vertical ? start.y : start.x;
    const long long end = (long long)from + length;
    const int fixed_lo = vertical ? clip.left : clip.top, fixed_hi = vertical ? clip.right : clip.bottom;
    const int axis_lo = vertical ? clip.top : clip.left, axis_hi = vertical ? clip.bottom : clip.right;
    if (fixed < fixed_lo || fixed >= fixed_hi)
        return;
    const long long lo = std::max<long long>(std::min<long long>(from, end), axis_lo);
    const long long hi = std::min<long long>(std::max<long long>(from, end), axis_hi - 1);
    if (lo > hi)
        return;
    const Rect box = vertical ? Rect(fixed, int(lo), fixed + 1, int(hi) + 1) : Rect(int(lo), fixed, int(hi) + 1, fixed + 1);
    Image::Lock lock(image, &box, lock_read_write);
    const std::ptrdiff_t step = vertical ? lock.pitch : Bytes;
    std::uint8_t* p = lock.first;
    unsigned bit = unsigned(lo - from) & 31u;
    const std::uint32_t rotated = bit ? (pattern >> bit) | (pattern << (32 - bit)) : pattern;
    unsigned n = 0;
    for (long long c = lo; c <= hi; ++c, p += step, n = (n + 1) & 31u)
        if (rotated >> n & 1u)
            store_bytes<Bytes>(p, colour);
}

template <int Bytes>
void draw_line(Image& image, const Rect& clip, std::uint32_t colour, const math::SegmentF& segment)
{
    std::optional<SegmentEnds> cut =
        clip_segment(SegmentEnds{segment.start.x, segment.start.y, segment.end.x, segment.end.y}, clip);
    if (!cut)
        return;
    SegmentEnds s = *cut;
    const float min_x = std::min(s.x0, s.x1), min_y = std::min(s.y0, s.y1);
    const Rect box(int(min_x), int(min_y), int(min_x + std::fabs(s.x1 - s.x0) + 1),
                   int(min_y + std::fabs(s.y1 - s.y0) + 1));
    Image::Lock lock(image, &box, lock_read_write);
    // Positions outside the locked box (the last one of an end with a fraction) are dropped.
    auto put = [&](int x, int y) {
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom)
            store_bytes<Bytes>(lock.pixel(x, y), colour);
    };
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const bool along_x = int(std::fabs(dx)) >= int(std::fabs(dy));
    float major0 = along_x ? s.x0 : s.y0, major1 = along_x ? s.x1 : s.y1;
    float minor0 = along_x ? s.y0 : s.x0, minor1 = along_x ? s.y1 : s.x1;
    if (major0 > major1) {
        std::swap(major0, major1);
        std::swap(minor0, minor1);
    }
    if (along_x)
        put(int(major0), int(minor0));
    else
        put(int(minor0), int(major0));
    if (major1 == major0)
        return;
    const float k = (minor1 - minor0) / (major1 - major0);
    const int origin = along_x ? box.top : box.left;
    float v = (std::ceil(major0) - major0) * k + minor0 - float(origin);
    const int last = int(std::ceil(major1));
    for (int i = int(std::ceil(major0)); i <= last; ++i, v += k) {
        const int minor = int(std::floor(v)) + origin;
        if (along_x)
            put(i, minor);
        else
            put(minor, i);
    }
}

} // namespace detail

template <class Generic, bool Vertical, class F> struct UOpAxisLineImplementation : Generic {
    explicit UOpAxisLineImplementation(const Generic& op) : Generic(op) {}
    void draw()
    {
        detail::draw_axis_line<F::bytes>(*this->image, *this->rect, std::uint32_t(this->colour), this->start,
                                         this->length, this->pattern, Vertical);
    }
    KORVO_G_EVERY_FORMAT_CALLS(draw)
};

template <class F> using UOpHLineStdImplementation = UOpAxisLineImplementation<UOpHLineStd, false, F>;
template <class F> using UOpVLineStdImplementation = UOpAxisLineImplementation<UOpVLineStd, true, F>;

template <class F>
struct UOpLineStdImplementation : UOpLineStd {
    explicit UOpLineStdImplementation(const UOpLineStd& op) : UOpLineStd(op) {}
    void draw() { detail::draw_line<F::bytes>(*image, *rect, std::uint32_t(colour), segment); }
    KORVO_G_EVERY_FORMAT_CALLS(draw)
};

KORVO_G_GENERIC_VISITS(UOpHLineStd, UOpHLineStdImplementation, run_on_image)
KORVO_G_GENERIC_VISITS(UOpVLineStd, UOpVLineStdImplementation, run_on_image)
KORVO_G_GENERIC_VISITS(UOpLineStd, UOpLineStdImplementation, run_on_image)

} // namespace korvo::g
