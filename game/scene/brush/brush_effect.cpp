/*
 * Raises or lowers an image's alpha along the strokes of a round soft brush, and loads and saves
 * the paths those strokes follow. init picks one of three working forms and keeps the source image
 * apart; start or start_manual then sets the starting alpha, and update or update_manual turns
 * each step of the path into one apply_stroke. That call goes through stamp, which takes pixels
 * and distances from walk_stroke and alphas from brush_profile_alpha. Brush and direction are held
 * by the effect, so they have to be in place before the first stroke.
 */
#include "game/scene/brush/brush_effect.h"

#include "game/gui/brush_mask.h"
#include "data_access/pak_stream.h"
#include "imaging/images/memory_image.h"
#include "k/io/file.h"
#include "k/io/stream.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace korvo::game::scene {

namespace {

// Used for both axes: a part grows with the image while the number of parts stays the same.
constexpr int parts_across = 10;

// A brush position as an image pixel: truncated, far values held where they cannot
// overflow the stroke's arithmetic, and a position that is not a number at 0.
inline int to_pixel(float v)
{
    // Only a NaN differs from itself. It has to leave before the clamp, which would pass it on to
    // an int conversion with no defined result.
    if (!(v == v))
        return 0;
    // The cast drops the fraction toward zero: 12.9 gives 12 and -0.7 gives 0.
    return int(std::clamp(v, -1.0e6f, 1.0e6f));
}

// Alpha is the top byte and the lower three are kept: 0x80112233 with alpha 255 becomes
// 0xFF112233.
inline std::uint32_t with_alpha(std::uint32_t p, std::uint32_t a) { return (p & 0x00FFFFFFu) | (a << 24); }

// Calls visit(x, y, h) for every pixel the stroke examines, h its distance from the
// segment: the pixels near it inside width × height and in the one-pixel ring around them.
template <class Visit>
void walk_stroke(const math::Point2I& p, const math::Point2I& q, float r, int width, int height, Visit&& visit)
{
    // The negated test also turns away a NaN radius, which a plain r < 0 would let through.
    if (!(r >= 0))
        return;
    r = std::min(r, 1.0e6f);
    const float dx = float(q.x - p.x), dy = float(q.y - p.y);
    const float d2 = dx * dx + dy * dy;
    // The dot product places the pixel along the segment: below 0 it lies before p, above d2 past
    // q, and the distance to that end gives the stroke its round caps. In between, the cross
    // product over the length is the distance from the line. With p (0,0), q (3,4) and pixel
    // (4,2), dot is 20 of 25 and the result is |16 - 6| / 5 = 2.
    auto distance = [&](int x, int y) {
        const float vx = float(x - p.x), vy = float(y - p.y);
        const float dot = dx * vx + dy * vy;
        if (dot < 0)
            return std::sqrt(vx * vx + vy * vy);
        if (d2 < dot) {
            const float wx = float(x - q.x), wy = float(y - q.y);
            return std::sqrt(wx * wx + wy * wy);
        }
        return std::fabs(dy * vx - dx * vy) / std::sqrt(d2);
    };
    // Only rows and columns inside the target are walked: a stroke from far outside
    // costs what its part inside costs.
    auto first_in = [](long v) { return int(std::max(v, -1L)); };
    // The limits are -1 and size rather than 0 and size - 1; this is what lets the one-pixel ring
    // in.
    auto last_in = [](long v, int size) { return int(std::min(v, long(size))); };
    // Level strokes, and those of no length, must be handled here: the slanted walk below divides
    // by the height difference and by the length.
    if (p.y == q.y) {
        const long c = long(r);
        const long xa = std::min(p.x, q.x), xb = std::max(p.x, q.x);
        // The box reaches one pixel past the truncated radius, so r = 2.5 walks 3 pixels out. Some
        // visited pixels are therefore farther than r, and the callers have to filter by h.
        const int x_first = first_in(xa - c - 1), x_last = last_in(xb + c + 1, width);
        for (int y = first_in(p.y - c - 1); y <= last_in(p.y + c + 1, height); ++y)
            for (int x = x_first; x <= x_last; ++x) {
                float h;
                if (xa <= x && x <= xb) {
                    h = float(std::abs(y - p.y));
                } else {
                    const long ex = x < xa ? xa : xb;
                    const float ddx = float(x - ex), ddy = float(y - p.y);
                    h = std::sqrt(ddx * ddx + ddy * ddy);
                }
                visit(x, y, h);
            }
        return;
    }
    // Sorting the ends by y makes fdy positive and lets the rows run downward. The distance lambda
    // still measures from p and q, which gives the same h either way.
    const math::Point2I& upper = p.y < q.y ? p : q;
    const math::Point2I& lower = p.y < q.y ? q : p;
    const int ymin = upper.y, ymax = lower.y;
    const float fdy = float(ymax - ymin);
    const int xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x);
    const float len = std::sqrt(float(xmax - xmin) * float(xmax - xmin) + fdy * fdy);
    const float k = float(lower.x - upper.x) / fdy;
    const int big_r = int(r + 0.5f);
    // Half the width, along a row, of the slanted band that lies within r of the endless line.
    // With ends (0,0) and (3,4) and r = 2, len is 5 and fdy is 4, so m is 2.5.
    const float m = std::fabs(r * len / fdy);
    // A row's span, whole pixels. A wide brush on a stroke that climbs little over a long
    // way gives spans far beyond any int: they are held in doubles (exact for whole
    // numbers this size) until they are cut to the columns worth walking.
    const double w = std::trunc(double(2 * m + 0.5f));
    // The band's left edge, moved back up the slope by r rows to suit the first row walked. In the
    // example above k is 0.75 and left0 is -4; row y = 0 is j = 2, so its edge is -2.5, cut to -2,
    // and with w = 5 the span ends at 3.
    const float left0 = float(upper.x) - m - r * k;
    const long y_begin = long(ymin) - big_r;
    // The band runs on past both ends of the segment, so columns are also held to the segment's
    // own extent widened by the radius, and to the ring.
    const double first_column = double(std::max(long(xmin) - big_r, -1L));
    const double last_column = double(std::min(long(xmax) + big_r, long(width)));
    for (long y = std::max(y_begin, -1L); y <= std::min(long(ymax) + big_r, long(height)); ++y) {
        const long j = y - y_begin;
        const double left = std::trunc(double(left0 + float(j) * k));
        const double right = left + w;
        const double x_first = std::max(left, first_column);
        const double x_last = std::min(right, last_column);
        if (x_first > x_last)
            continue; // nothing of the row inside: both ends may be beyond any int
        for (int x = int(x_first); x <= int(x_last); ++x)
            visit(x, int(y), distance(x, int(y)));
    }
}

// Calls fn(x, y, a) for every examined pixel of the stroke inside width × height whose
// brush alpha a is above 0.
template <class Fn>
void stamp(const math::Point2I& p, const math::Point2I& q, float r, const lib::SoftEdgeParams& brush, int width,
           int height, Fn&& fn)
{
    walk_stroke(p, q, r, width, height, [&](int x, int y, float h) {
        // A coordinate of -1 turns into a huge unsigned number, so one comparison per axis drops
        // the ring on both sides before fn indexes any pixels.
        if (unsigned(x) >= unsigned(width) || unsigned(y) >= unsigned(height))
            return;
        // The radius gets the same upper limit as in walk_stroke, so the profile and the walked
        // area agree.
        const int a = brush_profile_alpha(h, std::min(r, 1.0e6f), brush.smooth_len, brush.alpha_max);
        if (a > 0)
            fn(x, y, a);
    });
}

// The brush record (version 2: size, alpha_max, smooth_len; version 1 lacks the soft
// edge, version 0 the alpha too). Read here rather than through the game library's record
// operators: that unit also defines a Movement that clashes at link time with the level
// logic's class of the same name, so linking it into the scene breaks the program.
bool read_brush_record(io::IStream& in, lib::SoftEdgeParams& p)
{
    std::uint8_t version = 0;
    if (!in.read_pod(version) || version > 2 || !in.read_pod(p.size))
        return false;
    // These stand in for the fields an older record lacks: full alpha, and a soft edge as wide as
    // the radius. They need the size, so they come after it is read.
    p.alpha_max = 255.0f;
    p.smooth_len = p.size / 2;
    if (version >= 1 && !in.read_pod(p.alpha_max))
        return false;
    if (version >= 2 && !in.read_pod(p.smooth_len))
        return false;
    return true;
}

void write_brush_record(io::OStream& out, const lib::SoftEdgeParams& p)
{
    // Fields go out in the order read_brush_record takes them; a new field needs a higher version
    // here and a matching test there.
    out.write_pod(std::uint8_t(2));
    out.write_pod(p.size);
    out.write_pod(p.alpha_max);
    out.write_pod(p.smooth_len);
}

} // namespace

int brush_image_type_from_str(std::string_view name)
{
    if (name == "regular_triangles")
        return image_type_with_regular_triangles;
    if (name == "from_parts")
        return image_type_from_parts;
    if (name == "simple")
        return image_type_simple;
    soft_check_failed("Not exists enum string = ", name);
    return image_type_unknown;
}

void for_each_stroke_pixel(const math::Point2I& p, const math::Point2I& q, float radius, int width, int height,
                           const std::function<void(int x, int y, float h)>& visit)
{
    // walk_stroke also reports pixels a little outside the radius; they are dropped here, so visit
    // sees only h up to the radius.
    walk_stroke(p, q, radius, width, height, [&](int x, int y, float h) {
        if (h <= radius)
            visit(x, y, h);
    });
}

int brush_profile_alpha(float h, float radius, float smooth_len, float alpha_max)
{
    if (h > radius)
        return 0;
    float value = alpha_max;
    // With radius 10, soft edge 5 and alpha 255, h = 5 still gives 255, h = 7.5 has t = 0.5 and
    // gives 191, and h = 10 gives 0. A soft edge wider than the radius dims the centre too: with
    // 20, t is already 0.5 at h = 0. The test on smooth_len keeps a zero edge out of the division.
    if (radius - smooth_len < h && smooth_len > 0) {
        const float t = (h - (radius - smooth_len)) / smooth_len;
        value = alpha_max * (1 - t * t);
    }
    // The clamp stops one step outside 0..255 on either side, so the int conversion is defined
    // while a value out of range still trips the check below. A NaN becomes 0.
    const int a = value == value ? int(std::clamp(value, -1.0f, 256.0f)) : 0;
    if (!(0 <= a && a <= 255))
        soft_check_failed("0 <= brush_alpha_ && brush_alpha_ <= 255");
    return std::clamp(a, 0, 255);
}

bool read_brush_data(io::IStream& in, BrushData& data)
{
    std::uint8_t version = 0;
    std::int32_t w = 0, h = 0;
    if (!in.read_pod(version) || !in.read_pod(w) || !in.read_pod(h))
        return false;
    data.image_width = w;
    data.image_height = h;
    if (!read_brush_record(in, data.brush))
        return false;
    // The path load gives no result here, so the stream's state afterwards decides whether the
    // whole record was read.
    data.path.load(in);
    return in.good();
}

void write_brush_data(io::OStream& out, const BrushData& data)
{
    // This byte versions the outer record only; the brush record that follows the two sizes
    // carries its own version.
    out.write_pod(std::uint8_t(0));
    out.write_pod(std::int32_t(data.image_width));
    out.write_pod(std::int32_t(data.image_height));
    write_brush_record(out, data.brush);
    data.path.save(out);
}

void set_image_alpha(fw::MemoryImage& image, unsigned alpha)
{
    std::uint32_t* bits = image.GetBits();
    const std::size_t n = image.PixelCount();
    for (std::size_t i = 0; i < n; ++i)
        bits[i] = with_alpha(bits[i], alpha & 255u);
}

BrushEffect::BrushEffect() = default;
BrushEffect::~BrushEffect() = default;

// The source is shared with the caller, not copied, and strokes go to a copy, to the parts or to
// the grid. The working form keeps the source's alpha until start or start_manual sets the
// starting one.
void BrushEffect::init(std::shared_ptr<fw::MemoryImage> image, int image_type, int cell_size)
{
    if (!image) {
        soft_check_failed("image");
        return;
    }
    m_image_type = image_type;
    m_image_orig = std::move(image);
    const int w = m_image_orig->GetWidth(), h = m_image_orig->GetHeight();
    switch (image_type) {
    case image_type_simple: m_image_curr = std::make_shared<fw::MemoryImage>(*m_image_orig); break;
    case image_type_from_parts:
        m_parts.init({w, h}, parts_across, parts_across);
        m_parts.copy_from(*m_image_orig);
        // One flag per part image, at the same index; apply_stroke relies on the two lists having
        // equal length.
        m_parts_dirty.assign(m_parts.images().size(), false);
        break;
    case image_type_with_regular_triangles: {
        m_image_curr = std::make_shared<fw::MemoryImage>(*m_image_orig);
        // A cell below one pixel would divide by zero.
        const int cell = std::max(1, cell_size);
        // Each axis asks for at least 2: an image 15 pixels wide with a cell of 10 would otherwise
        // give 1.
        m_triangles.init({float(w), float(h)}, unsigned(std::max(2, w / cell)), unsigned(std::max(2, h / cell)));
        break;
    }
    case image_type_none:
    case image_type_unknown: soft_check_failed("false"); break;
    default: break;
    }
}

math::Dimensions2<int> BrushEffect::cel_size() const
{
    if (!m_image_orig)
        return {0, 0};
    return {m_image_orig->GetWidth(), m_image_orig->GetHeight()};
}

bool BrushEffect::load_brush_data(const std::string& path)
{
    // Reading into a local record is what keeps the current brush and path intact when the file
    // turns out to be damaged halfway.
    BrushData data;
    engine::PakIFStream in(path);
    if (!in.is_open() || !read_brush_data(in, data)) {
        default_info_channel.entry() << "The brush data file \"" << path << "\" is missing or damaged; "
                                     << "the brush keeps its path" << std::endl;
        return false;
    }
    if (!m_image_orig) {
        soft_check_failed("m->image_orig");
    } else {
        const auto cel = cel_size();
        // A recorded size of zero or less gives no ratio to scale by, so such data is taken as it
        // stands.
        if ((cel.x != data.image_width || cel.y != data.image_height) && data.image_width > 0 && data.image_height > 0) {
            const float sx = float(cel.x) / float(data.image_width);
            const float sy = float(cel.y) / float(data.image_height);
            // Points follow each axis, but the brush stays round and takes the larger ratio.
            // Recorded on 100 × 100 and loaded for 200 × 150, a point (10,10) moves to (20,15) and
            // a brush of 30 becomes 60.
            const float s = std::max(sx, sy);
            data.brush.size *= s;
            data.brush.smooth_len *= s;
            for (auto& key : data.path.positions) {
                key.point.x *= sx;
                key.point.y *= sy;
            }
        }
    }
    // The interpolators still hold the keys of the last start; the new path is played only after
    // start is called again.
    m_path = std::move(data.path);
    m_brush = data.brush;
    return true;
}

bool BrushEffect::save_brush_data(const std::string& path) const
{
    // The path is in image pixels, so without an image there is no size to record and a later load
    // could not scale it.
    if (!m_image_orig) {
        soft_check_failed("m->image_orig");
        return false;
    }
    BrushData data;
    const auto cel = cel_size();
    data.image_width = cel.x;
    data.image_height = cel.y;
    data.brush = m_brush;
    data.path = m_path;
    // The record is built in memory first, so a failed stream is noticed before the target file is
    // touched.
    io::MemStream out;
    out.write_header();
    write_brush_data(out, data);
    if (!out.good() || !korvo::write_file_atomic(path, out.str())) {
        default_info_channel.entry() << "Could not write the brush data file \"" << path << "\"" << std::endl;
        return false;
    }
    return true;
}

void BrushEffect::set_starting_alpha()
{
    // Reveal begins with nothing visible, erase with the source's own alpha. m_direction must
    // already be set.
    switch (m_image_type) {
    case image_type_simple:
        if (!m_image_curr)
            return;
        if (m_direction == reveal)
            set_image_alpha(*m_image_curr, 0);
        else
            korvo::game::gui::copy_image_alpha(*m_image_curr, *m_image_orig);
        break;
    case image_type_from_parts:
        if (m_direction == reveal) {
            for (const auto& part : m_parts.images())
                set_image_alpha(*part, 0);
        } else {
            m_parts.copy_from(*m_image_orig);
        }
        // No part is announced as changed here. Flagging them all makes the next apply_stroke or
        // set_end_alpha do it, including for parts the stroke misses.
        std::fill(m_parts_dirty.begin(), m_parts_dirty.end(), true);
        break;
    case image_type_with_regular_triangles:
        for (unsigned y = 0; y < m_triangles.points_by_y(); ++y)
            for (unsigned x = 0; x < m_triangles.points_by_x(); ++x)
                m_triangles.set_point_color(x, y, with_alpha(m_triangles.point_color(x, y), m_direction == reveal ? 0 : 255));
        break;
    default: soft_check_failed("false"); break;
    }
}

// What a finished run leaves: the whole source for reveal, nothing for erase.
void BrushEffect::set_end_alpha()
{
    // The end of one direction is the start of the other, so the direction is flipped for the call
    // and then put back.
    m_direction = m_direction == reveal ? erase : reveal;
    set_starting_alpha();
    m_direction = m_direction == reveal ? erase : reveal;
    // No stroke follows to announce the new pixels, so it is done here for the copy and, below,
    // for the flagged parts.
    if (m_image_type == image_type_simple && m_image_curr)
        m_image_curr->BitsChanged();
    if (m_image_type == image_type_from_parts)
        for (std::size_t i = 0; i < m_parts_dirty.size(); ++i)
            if (m_parts_dirty[i]) {
                m_parts.images()[i]->BitsChanged();
                m_parts_dirty[i] = false;
            }
}

void BrushEffect::start(int direction, float run_duration)
{
    if (!m_image_orig)
        soft_check_failed("m->image_orig");
    m_direction = direction;
    m_state = playing;
    // The keys are taken over at this point; a later set_path does not affect the run in progress.
    m_interpolators.set_keys(m_path);
    m_interpolators.set_time(0);
    m_run_duration = run_duration;
    m_finished_at_once = false;
    if (m_image_orig)
        set_starting_alpha();
    // No time to play in: the run ends at once instead of stepping by an infinite rate.
    if (!(run_duration > 0) || !std::isfinite(run_duration)) {
        // The state stays playing, and this flag makes update do nothing, finished return true and
        // progress return the zero duration.
        m_finished_at_once = true;
        m_run_duration = 0;
        if (m_image_orig)
            set_end_alpha();
    }
}

void BrushEffect::update(float dt)
{
    if (m_state != playing || m_finished_at_once)
        return;
    // Path time is stretched to the run: a path of 4 seconds played in 2 has rate 2, so a dt of
    // 0.1 moves 0.2 along it. start leaves a positive, finite duration whenever this line is
    // reached.
    const float rate = path_duration() / m_run_duration;
    // The position must be read before the interpolators advance, as the stroke joins the old
    // place to the new one.
    const auto old_pos = m_interpolators.values();
    m_interpolators.update(dt * rate);
    const auto new_pos = m_interpolators.values();
    apply_stroke({to_pixel(old_pos.x), to_pixel(old_pos.y)}, {to_pixel(new_pos.x), to_pixel(new_pos.y)});
}

void BrushEffect::start_manual(const math::Point2F& position, const lib::SoftEdgeParams& brush, int direction)
{
    if (!m_image_orig)
        soft_check_failed("m->image_orig");
    m_direction = direction;
    m_brush = brush;
    m_finished_at_once = false;
    if (m_image_orig)
        set_starting_alpha();
    m_state = manual;
    // Recording replaces the previous path. The first key only marks the place; the first stroke
    // is drawn by update_manual.
    m_path.positions.clear();
    m_manual_time = 0;
    m_path.positions.push_back({0, position});
    m_last_point = position;
}

void BrushEffect::update_manual(float dt, const math::Point2F& position)
{
    if (m_state != manual)
        return;
    m_manual_time += dt;
    // A key is added on each call even if the brush rests, so pauses are played back as well. The
    // stroke then has no length and stamps a dot.
    m_path.positions.push_back({m_manual_time, position});
    apply_stroke({to_pixel(m_last_point.x), to_pixel(m_last_point.y)}, {to_pixel(position.x), to_pixel(position.y)});
    m_last_point = position;
}

void BrushEffect::apply_stroke(const math::Point2I& from, const math::Point2I& to)
{
    if (!m_image_orig)
        return;
    const float r = m_brush.size * 0.5f;
    const std::uint32_t* orig = m_image_orig->GetBits();
    const int ow = m_image_orig->GetWidth(), oh = m_image_orig->GetHeight();
    switch (m_image_type) {
    case image_type_simple: {
        if (!m_image_curr)
            return;
        // Both images are indexed with the source's width below, so their sizes must match.
        if (m_image_curr->GetWidth() != ow || m_image_curr->GetHeight() != oh) {
            soft_check_failed("image_curr.GetWidth() == image_orig.GetWidth() && image_curr.GetHeight() == "
                              "image_orig.GetHeight()");
            return;
        }
        std::uint32_t* bits = m_image_curr->GetBits();
        const int dir = m_direction;
        stamp(from, to, r, m_brush, ow, oh, [&](int x, int y, int a) {
            std::uint32_t& px = bits[std::size_t(y) * ow + x];
            const std::uint32_t now = px >> 24;
            if (dir == reveal) {
                // The source's alpha caps the brush, and alpha only rises: with a = 200 over a
                // source of 120, a pixel at 50 goes to 120 and stays there on later passes.
                const std::uint32_t v = std::min<std::uint32_t>(std::uint32_t(a), orig[std::size_t(y) * ow + x] >> 24);
                if (now < v)
                    px = with_alpha(px, v);
            } else if (dir == erase && now > std::uint32_t(255 - a)) {
                // Erasing only lowers: a = 200 takes 255 down to 55, and going over it again with
                // the same strength changes nothing.
                px = with_alpha(px, std::uint32_t(255 - a));
            }
        });
        m_image_curr->BitsChanged();
        break;
    }
    case image_type_from_parts: {
        const auto part = m_parts.part_size();
        const auto overall = m_parts.size_overall();
        if (overall.x != ow || overall.y != oh || part.x <= 0 || part.y <= 0) {
            soft_check_failed("image_curr.size_overall() == image_size(image_orig)");
            return;
        }
        const auto& images = m_parts.images();
        const int across = m_parts.parts_by_x();
        const int dir = m_direction;
        stamp(from, to, r, m_brush, ow, oh, [&](int x, int y, int a) {
            // With parts of 32 × 32, 10 across, pixel (70,40) falls in column 2 and row 1, so the
            // index is 12 and the place inside the part is (6,8).
            const int px = x / part.x, py = y / part.y;
            const std::size_t index = std::size_t(px + py * across);
            fw::MemoryImage& image = *images[index];
            // The flag is set for any part under the brush, even if no alpha in it changes.
            m_parts_dirty[index] = true;
            std::uint32_t& p = image.GetBits()[std::size_t(y - py * part.y) * image.GetWidth() + (x - px * part.x)];
            const std::uint32_t now = p >> 24;
            if (dir == reveal) {
                const std::uint32_t v = std::min<std::uint32_t>(std::uint32_t(a), orig[std::size_t(y) * ow + x] >> 24);
                if (now < v)
                    p = with_alpha(p, v);
            } else if (dir == erase && now > std::uint32_t(255 - a)) {
                p = with_alpha(p, std::uint32_t(255 - a));
            }
        });
        for (std::size_t i = 0; i < m_parts_dirty.size(); ++i)
            if (m_parts_dirty[i]) {
                images[i]->BitsChanged();
                m_parts_dirty[i] = false;
            }
        break;
    }
    case image_type_with_regular_triangles: {
        const auto cell = m_triangles.cell_size();
        if (cell.x <= 0 || cell.y <= 0)
            return;
        const float scale_x = 1 / cell.x, scale_y = 1 / cell.y;
        // One scale serves both axes to keep the brush round on the grid, which holds only while
        // the cells are nearly square.
        if (!(std::fabs(1 - scale_x / scale_y) < 0.1f))
            soft_check_failed("abs(1 - scale_by_x / scale_by_y) < 0.1f");
        const float scale = (scale_x + scale_y) / 2;
        lib::SoftEdgeParams brush = m_brush;
        // From here on the unit is the grid cell. The added 2 gives a brush smaller than a cell a
        // radius of at least 1, so it can still reach vertices. With cells of 10, a brush of 40
        // becomes 6 and point (125,65) becomes (12,6).
        brush.size = m_brush.size * scale + 2;
        brush.smooth_len = m_brush.smooth_len * scale + 2;
        const math::Point2I p{int(float(from.x) * scale), int(float(from.y) * scale)};
        const math::Point2I q{int(float(to.x) * scale), int(float(to.y) * scale)};
        const int dir = m_direction;
        // Vertex alphas are not capped by the source as pixels are in the other forms: the image
        // here keeps its own alpha.
        stamp(p, q, brush.size * 0.5f, brush, int(m_triangles.points_by_x()), int(m_triangles.points_by_y()),
              [&](int x, int y, int a) {
                  const std::uint32_t c = m_triangles.point_color(unsigned(x), unsigned(y));
                  const std::uint32_t now = c >> 24;
                  if (dir == reveal && now < std::uint32_t(a))
                      m_triangles.set_point_color(unsigned(x), unsigned(y), with_alpha(c, std::uint32_t(a)));
                  else if (dir == erase && now > std::uint32_t(255 - a))
                      m_triangles.set_point_color(unsigned(x), unsigned(y), with_alpha(c, std::uint32_t(255 - a)));
              });
        break;
    }
    default: soft_check_failed("false"); break;
    }
}

void BrushEffect::reset()
{
    // Path, brush, direction and state are kept. A run still playing goes on moving, but
    // apply_stroke returns early without a source image.
    m_triangles.clear();
    m_image_orig.reset();
    m_image_type = image_type_none;
    m_parts.clear();
    m_parts_dirty.clear();
    m_image_curr.reset();
}

float BrushEffect::path_duration() const
{
    const auto [first, last] = m_path.time_range();
    return last > first ? last - first : 0.0f;
}

float BrushEffect::progress() const
{
    // Otherwise path time is turned back into run time: 1 second into a path of 4 played in 2
    // gives 0.5.
    if (m_finished_at_once)
        return m_run_duration;
    const float path = path_duration();
    return path > 0 ? m_run_duration * m_interpolators.time() / path : 0.0f;
}

// A run that ended at once leaves its interpolators at time 0, so the flag has to be asked as
// well.
bool BrushEffect::finished() const { return m_finished_at_once || m_interpolators.is_finished(); }

math::Point2F BrushEffect::brush_pos() const
{
    if (m_path.positions.empty())
        return {0, 0};
    const auto v = m_interpolators.values();
    return {v.x, v.y};
}

bool BrushEffect::has_image() const
{
    switch (m_image_type) {
    case image_type_simple:
    case image_type_with_regular_triangles: return m_image_curr != nullptr;
    case image_type_from_parts: return !m_parts.images().empty();
    default: return false;
    }
}

const std::shared_ptr<fw::MemoryImage>& BrushEffect::image() const
{
    if (!(m_image_type == image_type_simple || m_image_type == image_type_with_regular_triangles))
        soft_check_failed("m->image_type == image_type_simple || m->image_type == image_type_with_regular_triangles");
    // In the parts form the check fails and the pointer may be null, as it is before init;
    // has_image tells beforehand.
    return m_image_curr;
}

gui::ImagePartsGrid& BrushEffect::parts()
{
    if (m_image_type != image_type_from_parts)
        soft_check_failed("m->image_type == image_type_from_parts");
    return m_parts;
}

lib::ImageRegularTriangles& BrushEffect::regular_triangles()
{
    if (m_image_type != image_type_with_regular_triangles)
        soft_check_failed("m->image_type == image_type_with_regular_triangles");
    return m_triangles;
}

} // namespace korvo::game::scene
