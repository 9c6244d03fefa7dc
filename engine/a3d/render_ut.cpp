// Drawing an animation through the object-space path: each object's triangles stay in its
// own coordinates and go to the graphics with its world and texture matrices, one call per
// object, far to near.
#include <algorithm>
#include <vector>

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/profiler.h"
#include "engine/a3d/render_chunks.h"
#include "engine/a3d/render_source.h"
#include "engine/a3d/render_state.h"

namespace korvo::engine::a3d {

// Gives the sort key of an object: its z order plus the depth of one reference point in the view
// held in m_view_key, which must be set before the call. Z order 2 and view depth 5 give 7. The
// point p, in the object's own coordinates, counts only when the anchor point is unnamed or
// unknown.
float Animation::reference_depth(const Object& object, const math::Vector3F& p, float t, const math::Matrix4& world)
{
    math::Vector3F v;
    auto point = object.anchor_point().empty() ? m_points.end() : m_points.find(object.anchor_point());
    if (point != m_points.end()) {
        g::TransformationController& T = point->second;
        const float l = T.local_time(t);
        v = math::transform_point(math::Vector3F(0.f, 0.f, 0.f), T.base_matrix() * T.evaluate(l));
    } else {
        v = math::transform_point(p, world);
    }
    v = math::transform_point(v, m_view_key);
    return float(object.z_order()) + v.z;
}

// Builds one chunk per drawn object. A new view forces a rebuild too, because the depth keys are
// measured in it although the vertices stay in object space.
void Animation::get_render_chunks_ut(float t, const math::Matrix4& view)
{
    if (t == m_chunk_time_ut && view == m_view_key)
        return;
    ProfileScope scope("a3d::Animation::get_render_chunks_ut");
    // reference_depth reads this member, and the alpha, visibility and matrices taken below must
    // be those of time t, so both are set before the loop.
    m_view_key = view;
    set_time(t);
    m_chunk_time_ut = t;
    m_chunks_ut.clear();
    std::vector<Vertex> source;
    for (const ObjectPtr& object : m_objects) {
        if (!object)
            continue;
        const Material& material = object->material();
        if (!render_source::is_drawn(*object))
            continue;
        source.clear();
        bool sprite = false;
        if (!render_source::collect(*object, source, sprite))
            continue;
        auto chunk = std::make_shared<RenderChunkUT>();
        // The chunk keeps plain pointers into the object, so it is valid only while the object
        // lives.
        chunk->material = &material;
        chunk->alpha = material.alpha() * object->visibility();
        chunk->object = object.get();
        chunk->world = object->transformation().matrix();
        chunk->diffuse_texture_matrix = &material.diffuse_map().texture_matrix();
        chunk->alpha_texture_matrix = &material.alpha_map().texture_matrix();
        if (sprite) {
            // Vectors are rows: a sprite is turned upright first, then placed by its base matrix,
            // then by its animated one.
            chunk->world = render_source::sprite_turn() * object->transformation().base_matrix() * chunk->world;
            chunk->key = reference_depth(*object, math::Vector3F(0.f, 0.f, 0.f), t, chunk->world);
        } else if (object->kind() == Object::static_mesh) {
            chunk->key = reference_depth(*object, object->mesh().center(), t, chunk->world);
        } else {
            const MeshMorph& morph = object->morph();
            const render_source::MorphPick pick = render_source::pick_frames(morph);
            const auto& centers = morph.centers();
            math::Vector3F c;
            // The reference point follows the blend: with f 0.25, centre depths 0 and 8 give 2. A
            // frame number past the end of the centres is not looked up.
            if (pick.valid() && std::size_t(pick.k0) < centers.size()) {
                c = centers[std::size_t(pick.k0)];
                if (pick.k1 >= 0 && std::size_t(pick.k1) < centers.size())
                    c = c * (1.f - pick.f) + centers[std::size_t(pick.k1)] * pick.f;
            }
            chunk->key = reference_depth(*object, c, t, chunk->world);
        }
        chunk->vertices.reserve(source.size());
        for (const Vertex& s : source) {
            RenderVertex out;
            out.x = s.position.x;
            out.y = s.position.y;
            out.z = s.position.z;
            out.rhw = 1.f;
            // Both pairs start equal; the diffuse and the alpha texture matrix then act on them
            // separately.
            out.u = out.u2 = s.u;
            out.v = out.v2 = s.v;
            out.color = sprite ? 0u : s.color;
            chunk->vertices.push_back(out);
        }
        m_chunks_ut.push_back(std::move(chunk));
    }
}

void Animation::render_ut(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                          std::int32_t mode, std::int32_t filter)
{
    ProfileScope scope("a3d::Animation::render_ut");
    const math::Matrix4 V = m_current_camera ? m_current_camera->view() : math::Matrix4();
    // M is not part of the chunks or their keys, so the same time and view drawn at another place
    // reuse them.
    get_render_chunks_ut(t, V);
    // The larger key is painted first, so a higher z order sends an object further back.
    std::sort(m_chunks_ut.begin(), m_chunks_ut.end(),
              [](const std::shared_ptr<RenderChunkUT>& a, const std::shared_ptr<RenderChunkUT>& b) {
                  return a->key > b->key;
              });

    const render_state::Saved saved(graphics, true);
    graphics.SetColorizeImages(true);
    math::Matrix4 W = M, view, projection;
    if (m_current_camera) {
        view = m_current_camera->view();
        projection = m_current_camera->projection();
    } else {
        // Without a camera, M places the picture in pixels with y down. The half-pixel shift
        // stands left of M and so acts before it.
        W = math::Matrix4::translation(math::Vector3F(-0.5f, -0.5f, 0.f)) * W;
        const float w = graphics.viewport[2], h = graphics.viewport[3];
        // The eye looks along +z at the middle of the viewport with y mirrored: for 800 x 600 it
        // stands at (400, -300), where the pixel (400, 300) lands after the flip.
        view = math::Matrix4::diagonal(1.f, -1.f, 1.f, 1.f) *
               math::Matrix4::look_at(math::Vector3F(w / 2, -h / 2, -10000.f), math::Vector3F(w / 2, -h / 2, 0.f),
                                      math::Vector3F(0.f, 1.f, 0.f));
        projection = math::Matrix4::orthographic(0.f, 1000000.f, w, h);
        // This flip acts before the shift and M, turning the y-up scene into y-down pixels: with M
        // the identity, (10, 20) becomes (9.5, -20.5).
        W = math::Matrix4::diagonal(1.f, -1.f, 1.f, 1.f) * W;
    }
    graphics.set_projection_matrix(projection);
    graphics.set_view_matrix(W * view);
    graphics.set_fog(m_fog.enabled(), m_fog.density(), m_fog.color());

    for (const std::shared_ptr<RenderChunkUT>& chunk : m_chunks_ut) {
        if (!chunk)
            continue;
        const Material& material = *chunk->material;
        // The filter is compared with the material's own draw mode, even when mode overrides it
        // for the drawing.
        if (filter != -1 && material.draw_mode() != filter)
            continue;
        // Colour alpha 128 with chunk alpha 0.5 gives 64; a product that truncates to 0 skips the
        // object.
        const int a = int(std::trunc(float(colour.m_alpha) * (chunk->alpha * 255.f) / 255.f));
        fw::Image* diffuse = material.diffuse_map().image().get();
        if (a <= 0 || !diffuse)
            continue;
        const Color& c = material.color();
        const std::int32_t saved_mode = graphics.draw_mode;
        const bool saved_two_sided = graphics.two_sided;
        bool saved_wrap[2][2];
        for (int s = 0; s < 2; ++s)
            for (int x = 0; x < 2; ++x)
                saved_wrap[s][x] = graphics.wrap[s][x];
        {
            ProfileScope draw("a3d::Animation::render.DrawTrianglesTex");
            // Multiplying before dividing keeps the integer result: 200 by 128 gives 100, where
            // 200 / 255 alone would be 0.
            graphics.SetColor(fw::Color(c.m_red * colour.m_red / 255, c.m_green * colour.m_green / 255,
                                        c.m_blue * colour.m_blue / 255, a));
            graphics.SetDrawMode(mode == -1 ? material.draw_mode() : mode);
            graphics.set_two_sided(material.two_sided());
            // Stage 0 is the diffuse map and stage 1 the alpha map; the second argument is 0 for u
            // and 1 for v.
            graphics.set_texture_wrap(0, 0, material.diffuse_map().wrap_u());
            graphics.set_texture_wrap(0, 1, material.diffuse_map().wrap_v());
            graphics.set_texture_wrap(1, 0, material.alpha_map().wrap_u());
            graphics.set_texture_wrap(1, 1, material.alpha_map().wrap_v());
            graphics.set_second_texture(material.alpha_map().image().get());
            graphics.set_world_matrix(chunk->world);
            graphics.set_texture_matrix(0, *chunk->diffuse_texture_matrix);
            graphics.set_texture_matrix(1, *chunk->alpha_texture_matrix);
            graphics.draw_triangles_ut(diffuse, chunk->vertices.data(),
                                            int(chunk->vertices.size() / 3));
        }
        graphics.SetDrawMode(saved_mode);
        graphics.set_two_sided(saved_two_sided);
        for (int s = 0; s < 2; ++s)
            for (int x = 0; x < 2; ++x)
                graphics.set_texture_wrap(s, x, saved_wrap[s][x]);
        // Cleared so that this object's alpha map does not stay bound for later drawing.
        graphics.set_second_texture(nullptr);
    }
}

} // namespace korvo::engine::a3d
