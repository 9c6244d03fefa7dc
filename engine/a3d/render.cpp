// Drawing an animation through the screen-space path: vertices projected on the CPU into
// the animation's drawing space, moved by the placement matrix and batched by texture and
// state. Also the bounds of the picture and the pixel probe.
#include <algorithm>
#include <cmath>
#include <memory>

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/profiler.h"
#include "engine/a3d/render_chunks.h"
#include "engine/a3d/render_source.h"
#include "engine/a3d/render_state.h"

namespace korvo::engine::a3d {

namespace {

// With z and w both 1, the matrix terms for either one act as an offset on u and v. There is no
// division by w; callers take x and y as they come.
math::Vector4F texture_coords(float u, float v, const math::Matrix4& m)
{
    return math::transform(math::Vector4F(u, v, 1.f, 1.f), m);
}

// n & (n - 1) clears the lowest set bit, which leaves zero only for a single bit: 64 & 63 is 0,
// but 96 & 95 is 64. Zero and negative sizes are refused first.
bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The colour a chunk is drawn in: the material's colour times the render's, the alpha from
// the chunk's alpha; alpha 0 or less when the chunk is not drawn.
fw::Color chunk_colour(const Material& material, float chunk_alpha, const fw::Color& colour)
{
    // Truncated, not rounded: full render alpha with a chunk alpha of 0.5 gives 127, and a chunk
    // alpha of 0.003 gives 0, which render_t then skips. The colour channels use integer division,
    // so 200 times 128 becomes 100.
    const int a = int(std::trunc(float(colour.m_alpha) * (chunk_alpha * 255.f) / 255.f));
    const Color& c = material.color();
    return fw::Color(c.m_red * colour.m_red / 255, c.m_green * colour.m_green / 255, c.m_blue * colour.m_blue / 255,
                     a);
}

// Triangles that share texture and state, drawn with one call.
struct Batch {
    // Only the count is kept here; the vertices themselves lie in batch_buffer().
    std::size_t triangles = 0;
    fw::Color colour;
    std::int32_t mode = 0;
    bool two_sided = false;
    fw::Image* diffuse = nullptr;
    fw::Image* alpha = nullptr;
    // Indexed by texture stage, then axis: stage 0 is the diffuse map and stage 1 the alpha map,
    // with u before v.
    bool wrap[2][2] = {{false, false}, {false, false}};
    // The box starts inside out so that the first vertex replaces all four limits. It is measured
    // in destination pixels, after placement.
    float min_x = 1000000.f, min_y = 1000000.f, max_x = -1000000.f, max_y = -1000000.f;

    // Tells whether a chunk of `more` triangles may be added to this batch. A batch that already
    // holds more than 1000 takes no others, and the sum must fit the buffer: 900 + 4000 joins,
    // 1001 + 1 does not, and neither does 1000 + 4500. A batch whose diffuse texture has a side
    // that is not a power of two accepts nothing further.
    bool joins(const fw::Color& c, std::int32_t m, bool two, const fw::Image* d, const fw::Image* a,
               std::size_t more) const
    {
        return diffuse && power_of_two(diffuse->GetWidth()) && power_of_two(diffuse->GetHeight()) && c == colour &&
               m == mode && two == two_sided && d == diffuse && a == alpha && triangles <= 1000 &&
               triangles + more <= max_batch_triangles;
    }
};

// Returns a pointer to rows of three vertices. All batches on a thread share this storage, so one
// must be flushed before another is filled.
RenderVertex (*batch_buffer())[3]
{
    // One buffer per thread, made once: drawing runs every frame.
    thread_local std::unique_ptr<RenderVertex[][3]> buffer(new RenderVertex[max_batch_triangles][3]);
    return buffer.get();
}

void flush(fw::Graphics& graphics, Batch& batch)
{
    const fw::Image* dest = graphics.destination;
    // A batch whose box lies wholly outside the destination is not drawn, though it is still reset
    // below. A box that just touches an edge is drawn.
    if (batch.triangles && batch.max_x >= 0.f && batch.max_y >= 0.f && batch.min_x <= float(dest->GetWidth()) &&
        batch.min_y <= float(dest->GetHeight())) {
        ProfileScope scope("a3d::Animation::render.DrawTrianglesTex");
        graphics.SetColor(batch.colour);
        graphics.SetDrawMode(batch.mode);
        graphics.set_two_sided(batch.two_sided);
        for (int stage = 0; stage < 2; ++stage)
            for (int axis = 0; axis < 2; ++axis)
                graphics.set_texture_wrap(stage, axis, batch.wrap[stage][axis]);
        graphics.set_second_texture(batch.alpha);
        graphics.DrawTrianglesTex(batch.diffuse, batch_buffer(), int(batch.triangles));
        graphics.set_second_texture(nullptr);
    }
    // Puts the count back to zero, so the next chunk is written from the start of the buffer, and
    // turns the box inside out again.
    batch = Batch();
}

} // namespace

// Rebuilds m_chunks for time t: sets the animation to t, gathers each drawn object's triangles
// through render_source, projects them and sorts them by depth. render_t and dimensions both call
// this first, so asking for bounds and then drawing at the same time does the work once.
void Animation::get_render_chunks(float t)
{
    if (t == m_chunk_time)
        return;
    ProfileScope scope("a3d::Animation::get_render_chunks");
    set_time(t);
    m_chunk_time = t;
    m_chunks.clear();
    std::vector<Vertex> source;
    for (const ObjectPtr& object : m_objects) {
        if (!object)
            continue;
        const Material& material = object->material();
        if (!render_source::is_drawn(*object))
            continue;
        auto chunk = std::make_shared<RenderChunk>();
        // The chunk borrows the material, so the material has to outlive the cached list.
        chunk->material = &material;
        chunk->alpha = material.alpha() * object->visibility();
        math::Matrix4 W = object->transformation().matrix();
        // Each post_multiply appends a step: object to world, view, y flip, projection, then
        // viewport. The viewport is stored as two corners and passed on as origin and size.
        // Without a camera only the y flip is added, and the object's units serve as drawing
        // units.
        if (m_current_camera) {
            const Camera& c = *m_current_camera;
            const float* vp = c.viewport();
            math::Matrix4 V = c.view();
            V.scale(math::Vector4I(1, -1, 1, 1));
            V.post_multiply(c.projection());
            V.post_multiply(math::Matrix4::viewport(vp[0], vp[1], vp[2] - vp[0], vp[3] - vp[1], 0.f, 1.f));
            W.post_multiply(V);
        } else {
            W.scale(math::Vector4I(1, -1, 1, 1));
        }
        source.clear();
        bool sprite = false;
        render_source::collect(*object, source, sprite);
        // Factors on the left act on a vertex first, so the sprite quad is turned and given its
        // base matrix before the object's own transformation and the camera.
        if (sprite)
            W = render_source::sprite_turn() * object->transformation().base_matrix() * W;
        const Map& diffuse = material.diffuse_map();
        const Map& alpha_map = material.alpha_map();
        const bool second = !alpha_map.name().empty() || !alpha_map.frames().empty();
        chunk->vertices.reserve(source.size());
        for (const Vertex& s : source) {
            const math::Vector4F p = math::transform(math::Vector4F(s.position.x, s.position.y, s.position.z, 1.f), W);
            // The perspective divide. Half a unit then comes off x and y, so a point projected to
            // 100.5 lands on 100.
            const float rhw = 1.f / p.w;
            RenderVertex out;
            out.x = p.x * rhw - 0.5f;
            out.y = p.y * rhw - 0.5f;
            out.z = p.z * rhw;
            out.rhw = rhw;
            // The farthest vertex stands for the whole chunk, both in the near-plane test and in
            // the sort. A chunk without vertices keeps its starting depth of -1000000, so the test
            // drops it when there is a camera.
            chunk->depth = std::max(chunk->depth, out.z);
            const math::Vector4F t1 = texture_coords(s.u, s.v, diffuse.texture_matrix());
            out.u = t1.x;
            out.v = t1.y;
            if (second) {
                const math::Vector4F t2 = texture_coords(s.u, s.v, alpha_map.texture_matrix());
                out.u2 = t2.x;
                out.v2 = t2.y;
            } else {
                out.u2 = out.v2 = 0.f;
            }
            out.color = sprite ? 0u : s.color;
            chunk->vertices.push_back(out);
        }
        // In front of the camera's near plane: not drawn.
        if (m_current_camera && chunk->depth < 0.f)
            continue;
        m_chunks.push_back(std::move(chunk));
    }
    // Farthest first, so that nearer translucent chunks blend over what lies behind them: depth
    // 0.9 is drawn before 0.2.
    std::sort(m_chunks.begin(), m_chunks.end(),
              [](const std::shared_ptr<RenderChunk>& a, const std::shared_ptr<RenderChunk>& b) {
                  return a->depth > b->depth;
              });
}

void Animation::render(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                       std::int32_t mode, std::int32_t filter)
{
    ProfileScope scope("a3d::Animation::render");
    // Called without arguments, render_ut only says whether the object-space path is to be used;
    // the call with arguments draws.
    if (render_ut())
        render_ut(graphics, M, t, colour, mode, filter);
    else
        render_t(graphics, M, t, colour, mode, filter);
}

void Animation::render_at(fw::Graphics& graphics, float x, float y, float t, float scale, const fw::Color& colour,
                          std::int32_t mode)
{
    // Scaling comes before the move, so x and y are not scaled themselves: with scale 2 and x = 5,
    // a vertex at 10 lands on 25. The final -1 leaves the draw-mode filter off.
    math::Matrix4 M = math::Matrix4::diagonal(scale, scale, scale, 1.f);
    M.post_multiply(math::Matrix4::translation(math::Vector3F(x, y, 0.f)));
    render(graphics, M, t, colour, mode, -1);
}

void Animation::render_t(fw::Graphics& graphics, const math::Matrix4& M, float t, const fw::Color& colour,
                         std::int32_t mode, std::int32_t filter)
{
    ProfileScope scope("a3d::Animation::render_t");
    const render_state::Saved saved(graphics, true);
    graphics.SetColorizeImages(true);
    get_render_chunks(t);
    graphics.set_fog(m_fog.enabled(), m_fog.density(), m_fog.color());
    Batch batch;
    RenderVertex(*buffer)[3] = batch_buffer();
    for (const std::shared_ptr<RenderChunk>& chunk : m_chunks) {
        const std::size_t triangles = chunk->vertices.size() / 3;
        // A chunk is not split over several batches: 5000 triangles fill the buffer exactly, and a
        // larger chunk is left out.
        if (triangles > max_batch_triangles)
            continue;
        const Material& material = *chunk->material;
        // The filter is compared with the material's own draw mode, before `mode` can override it;
        // -1 lets every mode through.
        if (filter != -1 && material.draw_mode() != filter)
            continue;
        const fw::Color c = chunk_colour(material, chunk->alpha, colour);
        fw::Image* diffuse = material.diffuse_map().image().get();
        if (c.m_alpha <= 0 || !diffuse)
            continue;
        fw::Image* alpha = material.alpha_map().image().get();
        const std::int32_t chunk_mode = mode == -1 ? material.draw_mode() : mode;
        // This has to come before the fields below are overwritten, because flush draws the
        // buffered triangles with the batch's old state. It also makes room: an emptied batch can
        // hold any chunk that passed the size check.
        if (batch.triangles && !batch.joins(c, chunk_mode, material.two_sided(), diffuse, alpha, triangles))
            flush(graphics, batch);
        batch.colour = c;
        batch.mode = chunk_mode;
        batch.two_sided = material.two_sided();
        batch.diffuse = diffuse;
        batch.alpha = alpha;
        batch.wrap[0][0] = material.diffuse_map().wrap_u();
        batch.wrap[0][1] = material.diffuse_map().wrap_v();
        batch.wrap[1][0] = material.alpha_map().wrap_u();
        batch.wrap[1][1] = material.alpha_map().wrap_v();
        ProfileScope copy("a3d::Animation::render.copy_triangles");
        const std::vector<RenderVertex>& v = chunk->vertices;
        for (std::size_t i = 0; i < triangles * 3; ++i) {
            RenderVertex out = v[i];
            // Only x and y are placed. z goes in as 0 and the result is not divided by w, so M is
            // expected to be affine; the vertex keeps its projected z and rhw. The graphics offset
            // is added afterwards and is not scaled by M.
            const math::Vector4F p = math::transform(math::Vector4F(out.x, out.y, 0.f, 1.f), M);
            out.x = p.x + graphics.trans_x;
            out.y = p.y + graphics.trans_y;
            batch.min_x = std::min(batch.min_x, out.x);
            batch.min_y = std::min(batch.min_y, out.y);
            batch.max_x = std::max(batch.max_x, out.x);
            batch.max_y = std::max(batch.max_y, out.y);
            // Corner i goes to row i / 3, column i % 3, after the triangles already there: with 10
            // in the batch, i = 7 is written to triangle 12, corner 1.
            buffer[batch.triangles + i / 3][i % 3] = out;
        }
        // Raised only after the copy, since the loop uses the old count as its base.
        batch.triangles += triangles;
    }
    // The last batch is still waiting when the loop ends; an empty one draws nothing.
    flush(graphics, batch);
    graphics.set_second_texture(nullptr);
}

// Returns left, top, right and bottom in drawing space, before any placement matrix or graphics
// offset. All four are zero when there are no vertices.
std::array<float, 4> Animation::dimensions(float t)
{
    ProfileScope scope("a3d::Animation::dimensions");
    get_render_chunks(t);
    bool any = false;
    std::array<float, 4> r{0.f, 0.f, 0.f, 0.f};
    for (const std::shared_ptr<RenderChunk>& chunk : m_chunks)
        for (const RenderVertex& v : chunk->vertices) {
            // The first vertex sets all four limits. Starting from the zeros instead would stretch
            // every box to include the origin.
            if (!any) {
                r = {v.x, v.y, v.x, v.y};
                any = true;
                continue;
            }
            r[0] = std::min(r[0], v.x);
            r[1] = std::min(r[1], v.y);
            r[2] = std::max(r[2], v.x);
            r[3] = std::max(r[3], v.y);
        }
    return r;
}

std::uint32_t Animation::get_pixel(float qx, float qy, float t, float scale)
{
    ProfileScope scope("a3d::Animation::get_pixel()");
    ProfileScope global("Animation::get_pixel() [global]", false, true);
    const std::array<float, 4> r = dimensions(t);
    // Left and top edges count as inside, right and bottom do not. An empty picture has a box of
    // zeros, which no point can satisfy.
    if (!(r[0] <= qx && qx < r[2] && r[1] <= qy && qy < r[3]))
        return 0;
    // The object-space path draws nothing into a software image: inside the bounds counts
    // as a hit, so controls showing such animations can still be hovered.
    if (render_ut())
        return 0xFFFFFFFFu;
    // Instead of drawing the whole picture, it is shifted by (-qx, -qy) so that the point asked
    // for falls on pixel (0, 0). That pixel is set to 0 first, so it reads 0 if nothing covers it.
    fw::MemoryImage probe(2, 2);
    probe.SetPixel(0, 0, 0);
    {
        // The inner block ends the drawing context before the pixel is read.
        fw::Graphics graphics(&probe);
        render_at(graphics, -qx, -qy, t, scale, fw::Color(255, 255, 255, 255), -1);
    }
    return probe.GetPixel(0, 0);
}

} // namespace korvo::engine::a3d
