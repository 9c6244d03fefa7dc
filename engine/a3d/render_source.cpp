/*
 * Turns one object at its current state into a flat list of vertices, three to a triangle, still
 * in the object's own space. collect chooses by the kind of object: a sprite becomes a quad made
 * from its current texture frame, a static mesh is unrolled through its indices, and a morph mesh
 * is blended between the two frames that pick_frames finds. Nothing here advances the animation,
 * so the time must be set on it beforehand. The caller applies all matrices, including sprite_turn
 * for sprites.
 */
#include "engine/a3d/render_source.h"

#include <cmath>

#include "imaging/images/image.h"
#include "k/math/matrix3.h"
#include "k/profiler.h"

namespace korvo::engine::a3d::render_source {

bool is_drawn(const Object& object)
{
    const Material& material = object.material();
    return material.diffuse_map().image() && material.alpha() > 0.f && object.visibility() > 0.f;
}

// Finds the frames on either side of the morph time and the share of the second. With keys at 0
// for frame 2 and at 10 for frame 5, time 4 gives k0 = 2, k1 = 5 and f = 0.4. Before the first key
// or after the last, that key's frame is used alone.
MorphPick pick_frames(const MeshMorph& morph)
{
    MorphPick pick;
    const g::LinearIntTrack& track = morph.frame_track();
    const unsigned n = track.key_count();
    if (n == 0)
        return pick;
    const float tau = morph.morph_time();
    unsigned u = 0;
    // Stops at the first key strictly later than tau, so a key exactly at tau counts as reached.
    // This leaves a.time <= tau < b.time below, and the division cannot be by zero.
    while (u < n && !(track.key_at(u).time > tau))
        ++u;
    if (u == 0) {
        pick.k0 = track.key_at(0).value;
    } else if (u == n) {
        pick.k0 = track.key_at(n - 1).value;
    } else {
        const auto& a = track.key_at(u - 1);
        const auto& b = track.key_at(u);
        pick.k0 = a.value;
        pick.k1 = b.value;
        pick.f = (tau - a.time) / (b.time - a.time);
    }
    // Frame numbers are checked on load; an edited morph that names no frame shows nothing.
    const auto frames = static_cast<std::int32_t>(morph.frames().size());
    if (pick.k0 < 0 || pick.k0 >= frames)
        pick.k0 = -1;
    // Without a usable second frame, collect shows the first one unblended.
    if (pick.k1 >= frames)
        pick.k1 = -1;
    return pick;
}

std::uint32_t blend_colour(std::uint32_t a, std::uint32_t b, float f)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 255u), cb = float((b >> shift) & 255u);
        float c = std::trunc(ca + f * (cb - ca));
        // Keeps each channel within its byte when f lies outside 0 to 1; a larger value would
        // spill into the next channel. Inside the range, 100 to 200 at f = 0.25 gives 125.
        c = c < 0.f ? 0.f : (c > 255.f ? 255.f : c);
        out |= std::uint32_t(c) << shift;
    }
    return out;
}

const math::Matrix4& sprite_turn()
{
    // A quarter turn about the x axis, built once and shared by all sprites.
    static const math::Matrix4 turn =
        math::Matrix4::from_matrix3(math::Matrix3::rotation_vector(math::Vector3F(1.5707964f, 0.f, 0.f)));
    return turn;
}

namespace {

bool sprite_quad(const Map& map, std::vector<Vertex>& out)
{
    const std::int32_t i = map.frame_index();
    const auto& frames = map.frames();
    const auto& images = const_cast<Map&>(map).frame_images();
    if (i < 0 || std::size_t(i) >= frames.size() || std::size_t(i) >= images.size() || !images[std::size_t(i)])
        return false;
    const TextureFrame& frame = frames[std::size_t(i)];
    const fw::Image& image = *images[std::size_t(i)];
    const float iw = float(image.GetWidth()), ih = float(image.GetHeight());
    float x0, y0, x1, y1, tu0 = 0.f, tv0 = 0.f, tu1 = 1.f, tv1 = 1.f;
    // A frame with a size is part of a larger picture centred on the origin: the offset places the
    // part, and the rectangle, in fractions of the image, gives its extent. Size 100, offset 10
    // and u from 0 to 0.5 of a 64-pixel image give x from -40 to -8. A size of zero on both axes
    // means the whole image, centred.
    if (frame.size[0] != 0 || frame.size[1] != 0) {
        tu0 = frame.rect[0];
        tv0 = frame.rect[1];
        tu1 = frame.rect[2];
        tv1 = frame.rect[3];
        x0 = float(frame.offset[0]) - float(frame.size[0]) * 0.5f;
        y0 = float(frame.offset[1]) - float(frame.size[1]) * 0.5f;
        x1 = x0 + (tu1 - tu0) * iw;
        y1 = y0 + (tv1 - tv0) * ih;
    } else {
        x0 = -iw * 0.5f;
        y0 = -ih * 0.5f;
        x1 = x0 + iw;
        y1 = y0 + ih;
    }
    auto v = [](float x, float y, float u, float vv) {
        Vertex r;
        r.position = math::Vector3F(x, y, 0.f);
        r.u = u;
        r.v = vv;
        r.color = 0;
        return r;
    };
    // Image rows run downwards, so y is negated to make the quad stand upright in a space where y
    // points up.
    const Vertex A = v(x0, -y0, tu0, tv0), B = v(x1, -y0, tu1, tv0), C = v(x0, -y1, tu0, tv1),
                 D = v(x1, -y1, tu1, tv1);
    // Two triangles that share the edge between B and C, listed so that both wind the same way.
    out.insert(out.end(), {A, B, C, D, C, B});
    return true;
}

} // namespace

bool collect(const Object& object, std::vector<Vertex>& out, bool& is_sprite)
{
    is_sprite = false;
    // Marks where the caller's own vertices end. The trim to whole triangles and the result count
    // from here: 8 new vertices are cut to 6, and false means that none were added.
    const std::size_t before = out.size();
    switch (object.kind()) {
    case Object::sprite:
        is_sprite = true;
        sprite_quad(object.material().diffuse_map(), out);
        break;
    case Object::static_mesh: {
        const Mesh& mesh = object.mesh();
        if (mesh.indices().empty())
            break;
        ProfileScope scope("a3d::Animation::render.create_static_mesh_chunks");
        const auto& vertices = mesh.vertices();
        out.reserve(before + mesh.indices().size());
        for (std::uint16_t index : mesh.indices())
            if (index < vertices.size())
                out.push_back(vertices[index]);
        break;
    }
    case Object::morph_mesh: {
        const MeshMorph& morph = object.morph();
        if (morph.indices().empty())
            break;
        ProfileScope scope("a3d::Animation::render.create_morph_mesh_chunks");
        const MorphPick pick = pick_frames(morph);
        if (!pick.valid())
            break;
        const auto& a = morph.frames()[std::size_t(pick.k0)];
        const std::vector<Vertex>* b = pick.k1 >= 0 ? &morph.frames()[std::size_t(pick.k1)] : nullptr;
        const float f = pick.f;
        out.reserve(before + morph.indices().size());
        for (std::uint16_t index : morph.indices()) {
            // An index has to exist in both frames when two are blended, as frames may differ in
            // length.
            if (index >= a.size() || (b && index >= b->size()))
                continue;
            if (!b) {
                out.push_back(a[index]);
                continue;
            }
            const Vertex& p = a[index];
            const Vertex& q = (*b)[index];
            auto mix = [f](float x, float y) { return x * (1.f - f) + y * f; };
            Vertex r;
            r.position = math::Vector3F(mix(p.position.x, q.position.x), mix(p.position.y, q.position.y),
                                        mix(p.position.z, q.position.z));
            r.u = mix(p.u, q.u);
            r.v = mix(p.v, q.v);
            // Channel by channel: one 32-bit blend would carry alpha changes into red.
            r.color = blend_colour(p.color, q.color, f);
            out.push_back(r);
        }
        break;
    }
    default: break;
    }
    // Whole triangles only.
    out.resize(before + (out.size() - before) / 3 * 3);
    return out.size() > before;
}

} // namespace korvo::engine::a3d::render_source
