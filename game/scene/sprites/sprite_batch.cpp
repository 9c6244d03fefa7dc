#include "game/scene/sprites/sprite_batch.h"

#include "engine/gui/animation_data.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::scene {

namespace {

// Shared by every batch: the scene is drawn on the main thread only, and one pair of
// arrays sized for the largest packet serves all of them frame after frame.
struct Scratch {
    std::vector<SpriteBatch::Triangle> normal;
    std::vector<SpriteBatch::Triangle> additive;
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

void ensure_capacity(std::size_t triangles)
{
    Scratch& s = scratch();
    if (s.normal.size() >= triangles)
        return;
    fw::TriVertex blank;
    blank.z = 0;
    blank.rhw = 1;
    blank.color = 0;
    SpriteBatch::Triangle t{blank, blank, blank};
    s.normal.assign(triangles, t);
    s.additive.assign(triangles, t);
}

// The vertex colour of a sprite: opaque white leaves the texture as it is (our
// triangle drawing takes vertex colours literally), otherwise white with the alpha.
std::uint32_t vertex_color(int alpha)
{
    if (!(0 <= alpha && alpha <= 255))
        soft_check_failed("0 <= item.alpha() && item.alpha() <= 255");
    if (alpha == 255)
        return 0xFFFFFFFFu;
    return (std::uint32_t(alpha) << 24) | 0x00FFFFFFu;
}

// Turns a vertex about the pivot by the angle whose cosine and sine are given: the
// point at the same distance from the pivot, its bearing grown by the angle.
void rotate_about(fw::TriVertex& v, float cx, float cy, float cos_a, float sin_a)
{
    const float dx = v.x - cx, dy = v.y - cy;
    v.x = cx + dx * cos_a - dy * sin_a;
    v.y = cy + dx * sin_a + dy * cos_a;
}

void write_sprite(const SpriteBatch::Item& item, float tex_w, float tex_h, SpriteBatch::Triangle* out)
{
    const float ul = item.source.left / tex_w, ur = item.source.right / tex_w;
    const float vt = item.source.top / tex_h, vb = item.source.bottom / tex_h;
    float xl = item.position.x, yt = item.position.y;
    float xr = xl + item.width(), yb = yt + item.height();
    if (item.scale != 1) {
        const float mx = (xl + xr) / 2, my = (yt + yb) / 2;
        xl = mx + (xl - mx) * item.scale;
        xr = mx + (xr - mx) * item.scale;
        yt = my + (yt - my) * item.scale;
        yb = my + (yb - my) * item.scale;
    }
    const std::uint32_t color = vertex_color(item.alpha());
    auto set = [color](fw::TriVertex& v, float x, float y, float u, float vv) {
        v.x = x;
        v.y = y;
        v.u = u;
        v.v = vv;
        v.color = color;
    };
    SpriteBatch::Triangle& a = out[0];
    SpriteBatch::Triangle& b = out[1];
    set(a[0], xl, yt, ul, vt);
    set(a[1], xr, yt, ur, vt);
    set(a[2], xl, yb, ul, vb);
    set(b[2], xr, yb, ur, vb);
    if (item.rotation != 0) {
        const float cx = xl + item.rotation_center.x * item.scale;
        const float cy = yt + item.rotation_center.y * item.scale;
        // One cosine and sine a sprite, not a bearing and its cosine and sine a corner.
        const float cos_a = std::cos(item.rotation), sin_a = std::sin(item.rotation);
        for (fw::TriVertex* v : {&a[0], &a[1], &a[2], &b[2]})
            rotate_about(*v, cx, cy, cos_a, sin_a);
    }
    b[0] = a[1];
    b[1] = a[2];
    b[2].color = color;
}

} // namespace

void SpriteBatch::reserve(std::size_t count) { m_items.reserve(count); }

void SpriteBatch::add(const Item& item)
{
    // A copy first: the item may be an element of the list the push reallocates.
    Item copy = item;
    m_items.push_back(std::move(copy));
}

void SpriteBatch::make_packets()
{
    // The sprite lists of the last packets are emptied and kept for the new ones, so a
    // batch refilled every frame reserves its packets' room once, not every frame.
    for (Packet& p : m_packets) {
        p.items.clear();
        m_spare_lists.push_back(std::move(p.items));
    }
    m_packets.clear();
    for (const Item& item : m_items) {
        if (!item.texture)
            continue;
        if (m_packets.empty() || m_packets.back().texture != item.texture) {
            Packet& p = m_packets.emplace_back();
            p.texture = item.texture;
            if (!m_spare_lists.empty()) {
                p.items = std::move(m_spare_lists.back());
                m_spare_lists.pop_back();
            }
        }
        m_packets.back().items.push_back(item);
    }
}

SpriteBatch::PacketTriangles SpriteBatch::build_triangles(const Packet& packet)
{
    ensure_capacity(packet.items.size() * 2);
    Scratch& s = scratch();
    PacketTriangles out;
    out.normal = s.normal.data();
    out.additive = s.additive.data();
    const float w = packet.texture ? float(packet.texture->GetWidth()) : 1.0f;
    const float h = packet.texture ? float(packet.texture->GetHeight()) : 1.0f;
    for (const Item& item : packet.items) {
        int& count = item.additive ? out.additive_count : out.normal_count;
        Triangle* dest = (item.additive ? s.additive.data() : s.normal.data()) + count;
        write_sprite(item, w, h, dest);
        count += 2;
    }
    return out;
}

std::size_t SpriteBatch::scratch_capacity() { return scratch().normal.size(); }

void SpriteBatch::draw(fw::Graphics& g)
{
    make_packets();
    for (const Packet& packet : m_packets) {
        const PacketTriangles t = build_triangles(packet);
        auto as_array = [](const Triangle* p) { return reinterpret_cast<const fw::TriVertex(*)[3]>(p); };
        if (t.normal_count > 0)
            g.DrawTrianglesTex(packet.texture.get(), as_array(t.normal), t.normal_count);
        if (t.additive_count > 0) {
            const int old_mode = g.GetDrawMode();
            g.SetDrawMode(fw::DRAWMODE_ADDITIVE);
            g.DrawTrianglesTex(packet.texture.get(), as_array(t.additive), t.additive_count);
            g.SetDrawMode(old_mode);
        }
    }
}

void sprite_from_spot(SpriteBatch::Item& item, const engine::AnimationSpot& spot)
{
    if (!spot.image())
        return;
    const auto offset = spot.frame_offset();
    const math::Point2F at = spot.position_f();
    if (spot.is_mirrored())
        soft_check_failed("!anim_spot.mirrored()");
    // The offset of a mirrored spot is its mirrored one; the sprite is drawn unmirrored,
    // so it takes the frame's own offset.
    int offset_x = offset.x;
    if (spot.is_mirrored() && spot.frames()) {
        const int w = spot.frame_rect().width;
        offset_x = spot.frames()->frame_size().width - offset.x - w;
    }
    item.position = {at.x + float(offset_x), at.y + float(offset.y)};
    const fw::Rect& r = spot.frame_rect();
    item.source = {float(r.x), float(r.y), float(r.x + r.width), float(r.y + r.height)};
    item.texture = spot.image();
    if (spot.rotation() != 0) {
        item.rotation = spot.rotation();
        item.rotation_center = {item.width() / 2, item.height() / 2};
    }
    if (spot.scale() != 1)
        item.scale = spot.scale();
    if (spot.alpha() != 255)
        item.alpha_value = spot.alpha();
    if (spot.is_additive())
        item.additive = true;
}

} // namespace korvo::game::scene
