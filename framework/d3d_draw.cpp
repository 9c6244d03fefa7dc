// The renderer's drawing operations: rectangles, lines, blits cut along texture
// pieces and textured triangles written in vertex batches.
#include "framework/app_base.h"
#include "framework/batch_renderer.h"
#include "framework/polygon_clipping.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace fw {

using namespace korvo::g::d3d;

namespace {

// Room of the sprite batch's locks: the largest a lock of 16-bit vertex counts
// takes, so ten thousand sprites a frame are one lock and one draw (and the
// frame's first drawing another).
constexpr int sprite_batch_triangles = 20000;

// Room of the other batches' locks; triangles that join the sprite batch open it
// with the sprites' room, so turned sprites are as few draws as plain ones.
template <class V>
constexpr int batch_triangles = std::is_same_v<V, SpriteVertex> ? sprite_batch_triangles : 8192;

_D3DTLVERTEX tl(float x, float y, uint32_t colour, float u = 0, float v = 0)
{
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, colour, 0, u, v, 0, 0};
}

uint32_t modulate(uint32_t a, uint32_t b)
{
    if (b == 0xFFFFFFFF)
        return a;
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= (((a >> s & 255) * (b >> s & 255) + 127) / 255) << s;
    return out;
}

// The first two components of (u, v, 1, 1) x m: texture matrices treat a pair
// as the screen-space triangle path of the animations does.
void transform_pair(const Matrix4x4& m, float& u, float& v)
{
    const float x = u * m[0] + v * m[4] + m[8] + m[12], y = u * m[1] + v * m[5] + m[9] + m[13];
    u = x;
    v = y;
}

// The device multiplies (u, v, 1, 0); row 3 is folded into row 2 so the result is
// that of (u, v, 1, 1) x m, and the texture rectangle follows: the context's matrix
// acts on 0..1 over the view, the rectangle then maps into the texture.
D3DMATRIX texture_matrix(const Matrix4x4& m, const TextureRect& r)
{
    D3DMATRIX out{};
    for (int i = 0; i < 3; ++i) {
        float a = m[size_t(i) * 4], b = m[size_t(i) * 4 + 1];
        if (i == 2) {
            a += m[12];
            b += m[13];
        }
        const float c = i == 2 ? 1.0f : 0.0f;
        out.m[i][0] = a * r.ku + c * r.ou;
        out.m[i][1] = b * r.kv + c * r.ov;
        out.m[i][2] = c;
    }
    out.m[3][3] = 1.0f;
    return out;
}

D3DMATRIX d3d_matrix(const Matrix4x4& m)
{
    D3DMATRIX out;
    std::memcpy(&out, m.data(), sizeof out);
    return out;
}

} // namespace

void D3DInterface::blend_factors(const DrawState& state, DWORD& src, DWORD& dst)
{
    const Graphics* g = state.graphics;
    src = g ? DWORD(g->src_blend) : DWORD(D3DBLEND_SRCALPHA);
    dst = g ? DWORD(g->dest_blend) : DWORD(D3DBLEND_INVSRCALPHA);
    if (state.mode == DRAWMODE_ADDITIVE) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_ONE;
    } else if (state.mode == DRAWMODE_MULTIPLY) {
        src = D3DBLEND_ZERO;
        dst = D3DBLEND_SRCCOLOR;
    }
}

void D3DInterface::take_premultiplied_source()
{
    // What was drawn into a render target was already weighed by its alpha: drawn
    // again in plain white, its colour is taken as it stands. The next draw's own
    // states put the context's source blend back.
    set_rs(D3DRS_SRCBLEND, D3DBLEND_ONE);
}

bool D3DInterface::needs_blend(const DrawState& state, bool full_alpha) const
{
    if (!full_alpha || m_blended_this_frame || m_mask_set)
        return true;
    const Device& d = *m_device;
    const DWORD op = d.texture_stage_state(0, D3DTSS_ALPHAOP);
    const bool keeps_alpha = d.texture_stage_state(0, D3DTSS_ALPHAARG1) == D3DTA_TEXTURE &&
                             (op == D3DTOP_SELECTARG1 ||
                              (op == D3DTOP_MODULATE && d.texture_stage_state(0, D3DTSS_ALPHAARG2) == D3DTA_DIFFUSE));
    if (!keeps_alpha)
        return true;
    DWORD src = 0, dst = 0;
    blend_factors(state, src, dst);
    return !blend_takes_source_at_full_alpha(src, dst);
}

bool D3DInterface::zero_alpha_keeps_target(const DrawState& state) const
{
    // The fragment's alpha is the texel's, weighed by the vertex's at most.
    const Device& d = *m_device;
    const DWORD op = d.texture_stage_state(0, D3DTSS_ALPHAOP);
    const bool texel_alpha =
        d.texture_stage_state(0, D3DTSS_ALPHAARG1) == D3DTA_TEXTURE && (op == D3DTOP_SELECTARG1 || op == D3DTOP_MODULATE);
    if (!texel_alpha || m_mask_set || d.render_state(D3DRS_STENCILENABLE) || d.render_state(D3DRS_ZWRITEENABLE))
        return false;
    // Alpha 0 fails the test, or the blend leaves the target as it is.
    if (d.render_state(D3DRS_ALPHATESTENABLE) && d.render_state(D3DRS_ALPHAFUNC) == D3DCMP_GREATER)
        return true;
    if (!d.render_state(D3DRS_ALPHABLENDENABLE))
        return false;
    DWORD src = 0, dst = 0;
    blend_factors(state, src, dst);
    return blend_keeps_target_at_zero_alpha(src, dst);
}

void D3DInterface::apply_draw_state(const DrawState& state, bool textured, bool blend)
{
    DWORD src = 0, dst = 0;
    blend_factors(state, src, dst);
    set_rs(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
    m_blended_this_frame = m_blended_this_frame || (textured && blend);
    set_rs(D3DRS_SRCBLEND, src);
    set_rs(D3DRS_DESTBLEND, dst);
    if (!textured) {
        set_tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        set_tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        if (m_device->texture(0))
            m_device->set_texture(0, nullptr);
    }
    set_rs(D3DRS_FILLMODE, (textured && m_app && m_app->wireframe()) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
}

void D3DInterface::bind_texture(IDirect3DTexture9* texture)
{
    if (m_device->texture(0) != texture) {
        flush();
        m_device->set_texture(0, texture);
    }
}

void D3DInterface::fill_rect(const Rect& r, const DrawState& state)
{
    if (r.empty() || !pre_draw(state))
        return;
    apply_draw_state(state, false);
    flush(); // a batch waiting may be of another vertex format
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    const uint32_t c = state.color.ToInt();
    const float x0 = float(r.x) - 0.5f, y0 = float(r.y) - 0.5f;
    const float x1 = x0 + float(r.width), y1 = y0 + float(r.height);
    const _D3DTLVERTEX quad[4] = {tl(x0, y0, c), tl(x1, y0, c), tl(x1, y1, c), tl(x0, y1, c)};
    m_device->draw_primitive_up(D3DPT_TRIANGLEFAN, 2, quad, sizeof(_D3DTLVERTEX));
}

void D3DInterface::draw_line(float x1, float y1, float x2, float y2, const DrawState& state)
{
    if (!pre_draw(state))
        return;
    apply_draw_state(state, false);
    flush();
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    const uint32_t c = state.color.ToInt();
    // The short second segment lights the end point, which a line alone leaves out. It
    // runs one pixel along a row, from the end point's centre to the next one's: every
    // rasteriser lights the pixel a segment leaves and not the one it stops on, where a
    // half-pixel diagonal is too short for some to light anything.
    const _D3DTLVERTEX line[3] = {tl(x1, y1, c), tl(x2, y2, c), tl(x2 + 1.f, y2, c)};
    m_device->draw_primitive_up(D3DPT_LINESTRIP, 2, line, sizeof(_D3DTLVERTEX));
}

void D3DInterface::fill_poly(const float (*points)[2], int count, const DrawState& state)
{
    if (count < 3 || !pre_draw(state))
        return;
    apply_draw_state(state, false);
    flush();
    const uint32_t c = state.color.ToInt();
    VertexList<_D3DTLVERTEX> fan;
    fan.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        fan.push_back(tl(points[i][0], points[i][1], c));
    // A context's clip cuts the polygon itself: its edges along the clip stay exact
    // whatever the scissor does.
    if (state.graphics) {
        const Rect& clip = state.clip;
        draw_clipped_polygon(ClipRect{float(clip.x), float(clip.y), float(clip.width), float(clip.height)}, fan,
                             *m_device);
        return;
    }
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    m_device->draw_primitive_up(D3DPT_TRIANGLEFAN, UINT(count - 2), fan.data(), sizeof(_D3DTLVERTEX));
}

// pre_draw would set nothing and succeed: its checks in the order that fails
// soonest for a run of sprites of one context.
[[gnu::always_inline]] inline bool D3DInterface::blit_ready(const Graphics* g) const
{
    return g && m_frame_begun && !g->mask && m_device->state_serial() == m_applied_serial && context_applied(g) &&
           !(m_app && m_app->minimized()) && m_device->d3d_device();
}

// create_image_texture would find the textures made from the bits as they are and
// return true (the device is there: pre_draw said so). A render target's image
// always asks, as its texture is not made from its bits: its record's bits
// version is -1, which no image's count of changes reaches.
[[gnu::always_inline]] inline bool D3DInterface::blit_texture_current(const MemoryImage& image,
                                                                      const TextureData* data) const
{
    return data && data->m_pixel_format != 0 && data->m_made_width == image.GetWidth() &&
           data->m_made_height == image.GetHeight() && data->m_made_bits == int32_t(image.BitsVersion()) &&
           data->m_made_flags == image.m_texture_flags;
}

void D3DInterface::stretch_blt(Image* source, float x, float y, float w, float h, const Rect& src_in,
                               const DrawState& state, bool mirror, bool smooth_position)
{
    if (!source || src_in.empty() || w <= 0 || h <= 0)
        return;
    Rect place;
    Image* root = const_cast<Image*>(source->root(&place));
    Rect src = src_in;
    src.x += place.x;
    src.y += place.y;
    auto* memory = root->as_memory_image();
    const uint32_t c = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    set_white_vertices(c == 0xFFFFFFFF);
    if (!memory || !(blit_ready(state.graphics) || pre_draw(state)))
        return;
    auto* data = static_cast<TextureData*>(memory->texture_data());
    if (!blit_texture_current(*memory, data)) {
        if (!create_image_texture(memory))
            return;
        data = static_cast<TextureData*>(memory->texture_data());
    }
    const bool scaled = std::fabs(w - float(src.width)) > 0.01f || std::fabs(h - float(src.height)) > 0.01f;
    const DWORD filter = (state.linear && scaled) || smooth_position ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    const Graphics* g = state.graphics;
    const bool premultiplied = root->m_render_target && c == 0xFFFFFFFF;
    const BlitKey key{g != nullptr, m_app && m_app->wireframe(), state.mode, g ? g->src_blend : 0,
                      g ? g->dest_blend : 0, filter, c >= 0xFF000000u && data->m_opaque, premultiplied};
    if (!(key == m_applied_blit && m_device->state_serial() == m_applied_blit_serial)) {
        apply_draw_state(state, true, needs_blend(state, key.full_alpha));
        if (premultiplied)
            take_premultiplied_source();
        set_ss(0, D3DSAMP_MINFILTER, filter);
        set_ss(0, D3DSAMP_MAGFILTER, filter);
        m_applied_blit = key;
        m_applied_blit_serial = m_device->state_serial();
    }
    const float kx = w / float(src.width), ky = h / float(src.height);
    // The part (sx, sy, pw, ph) of one piece, without its clear cells: each band of cells
    // in runs of cells to draw, bands with nothing clear in the part drawn as one.
    const auto quads_around_clear = [&](int sx, int sy, int pw, int ph, const TextureData::Piece& piece,
                                        const auto& quad) {
        const int cell = TextureData::clear_cell;
        const int ox = sx / data->m_piece_width * data->m_piece_width;
        const int oy = sy / data->m_piece_height * data->m_piece_height;
        const float pu = 1.0f / float(piece.width), pv = 1.0f / float(piece.height);
        const auto draw = [&](int x0, int y0, int x1, int y1) {
            quad(x0, y0, x1 - x0, y1 - y0, piece.texture, float(x0 - ox) * pu, float(y0 - oy) * pv,
                 float(x1 - ox) * pu, float(y1 - oy) * pv);
        };
        const int first_column = sx / cell, end_column = (sx + pw + cell - 1) / cell;
        int whole_from = -1; // the first row of the bands waiting to be drawn whole
        const int end_y = sy + ph;
        for (int y = sy; y < end_y;) {
            const int row = y / cell, next = std::min(end_y, (row + 1) * cell);
            bool any_clear = false;
            for (int c = first_column; c < end_column && !any_clear; ++c)
                any_clear = data->cell_clear(c, row);
            if (!any_clear) {
                if (whole_from < 0)
                    whole_from = y;
                y = next;
                continue;
            }
            if (whole_from >= 0) {
                draw(sx, whole_from, sx + pw, y);
                whole_from = -1;
            }
            for (int c = first_column; c < end_column;) {
                if (data->cell_clear(c, row)) {
                    ++c;
                    continue;
                }
                const int from = c;
                while (c < end_column && !data->cell_clear(c, row))
                    ++c;
                draw(std::max(sx, from * cell), y, std::min(sx + pw, c * cell), next);
            }
            y = next;
        }
        if (whole_from >= 0)
            draw(sx, whole_from, sx + pw, end_y);
    };
    // One quad of the source part (sx, sy, pw, ph) with the piece's texture
    // coordinates; inlined, as a call per sprite costs as much as its body.
    const auto quad_of = [&](int sx, int sy, int pw, int ph, IDirect3DTexture9* texture, float u0, float v0,
                             float u1, float v1) __attribute__((always_inline)) {
        float dx0 = x + float(sx - src.x) * kx, dx1 = dx0 + float(pw) * kx;
        if (mirror) {
            dx0 = x + w - float(sx - src.x) * kx;
            dx1 = dx0 - float(pw) * kx;
        }
        const float dy0 = y + float(sy - src.y) * ky - 0.5f, dy1 = dy0 + float(ph) * ky;
        dx0 -= 0.5f;
        dx1 -= 0.5f;
        bind_texture(texture);
        const SpriteVertex a{dx0, dy0, 0.0f, 1.0f, c, u0, v0}, b{dx1, dy0, 0.0f, 1.0f, c, u1, v0},
            cc{dx1, dy1, 0.0f, 1.0f, c, u1, v1}, d{dx0, dy1, 0.0f, 1.0f, c, u0, v1};
        if (!m_sprites->begun()) {
            flush(); // triangles waiting are of the other vertex format
            m_sprites->begin(m_device.get(), sprite_batch_triangles);
        }
        SpriteVertex* quad = m_sprites->append<6>();
        quad[0] = a;
        quad[1] = b;
        quad[2] = cc;
        quad[3] = a;
        quad[4] = cc;
        quad[5] = d;
    };
    // Where the image is wholly transparent and the drawing leaves the target as it is
    // under such texels, the part is drawn around its clear cells: a frame over the
    // screen or a panel with an empty middle costs only what shows. Only at its own
    // size, where each pixel takes the texel it took in the whole quad.
    const bool around_clear = s_draw_around_clear_cells && !data->m_clear_cells.empty() && !scaled &&
                              !premultiplied && !key.wireframe && zero_alpha_keeps_target(state);
    // The common sprite: an image of one piece, the part wholly inside it, so
    // nothing is cut and the piece need not be looked up.
    if (!around_clear && data->m_columns == 1 && data->m_rows == 1 && data->m_pieces.size() == 1 && src.x >= 0 &&
        src.y >= 0 && src.x + src.width <= data->m_piece_width && src.y + src.height <= data->m_piece_height) {
        const TextureData::Piece& p = data->m_pieces[0];
        quad_of(src.x, src.y, src.width, src.height, p.texture, float(src.x) / float(p.width),
                float(src.y) / float(p.height), float(src.x + src.width) / float(p.width),
                float(src.y + src.height) / float(p.height));
        return;
    }
    for (int sy = src.y; sy < src.y + src.height;) {
        int step_y = 0;
        for (int sx = src.x; sx < src.x + src.width;) {
            int pw = src.x + src.width - sx, ph = src.y + src.height - sy;
            float u0, v0, u1, v1;
            TextureData::Piece* piece = data->piece_at(sx, sy, pw, ph, u0, v0, u1, v1);
            if (!piece || pw <= 0 || ph <= 0)
                return;
            if (around_clear)
                quads_around_clear(sx, sy, pw, ph, *piece, quad_of);
            else
                quad_of(sx, sy, pw, ph, piece->texture, u0, v0, u1, v1);
            sx += pw;
            step_y = ph;
        }
        sy += step_y;
    }
}

// Cuts triangles along the texture pieces of an image and draws each piece's
// part with its own texture. Texture coordinates arrive in grid units: the
// integer part is the piece's column (row), the fraction the place in it.
template <class V>
void D3DInterface::draw_pieces(TextureData& data, std::vector<V>& vertices, BatchRenderer<V>& batch)
{
    const size_t pieces = data.m_pieces.size();
    const auto bind = [&](IDirect3DTexture9* texture) {
        if (m_device->texture(0) != texture) {
            batch.flush(); // what is pending was written for the texture bound now
            bind_texture(texture);
        }
    };
    const auto to_piece = [&](V& v, const TextureData::Piece& piece) {
        v.tu = v.tu * float(data.m_piece_width) / float(piece.width);
        v.tv = v.tv * float(data.m_piece_height) / float(piece.height);
    };
    if (pieces == 1) {
        for (V& v : vertices)
            to_piece(v, data.m_pieces[0]);
        bind(data.m_pieces[0].texture);
        if (!batch.begun())
            batch.begin(m_device.get(), batch_triangles<V>);
        batch.write(vertices.data(), uint32_t(vertices.size()));
        return;
    }
    static std::vector<std::vector<V>> per_piece; // kept between calls
    per_piece.assign(pieces, {});
    VertexList<V> poly;
    for (size_t t = 0; t + 2 < vertices.size(); t += 3) {
        const V* tri = &vertices[t];
        float min_u = float(data.m_columns), min_v = float(data.m_rows), max_u = 0, max_v = 0;
        for (int k = 0; k < 3; ++k) {
            min_u = std::min(min_u, tri[k].tu), max_u = std::max(max_u, tri[k].tu);
            min_v = std::min(min_v, tri[k].tv), max_v = std::max(max_v, tri[k].tv);
        }
        const int left = std::max(0, int(std::floor(min_u))), top = std::max(0, int(std::floor(min_v)));
        const int right = std::min(data.m_columns, int(std::ceil(max_u)));
        const int bottom = std::min(data.m_rows, int(std::ceil(max_v)));
        for (int row = top; row < bottom; ++row)
            for (int col = left; col < right; ++col) {
                const float used_w = float(data.m_made_width - col * data.m_piece_width);
                const float used_h = float(data.m_made_height - row * data.m_piece_height);
                poly.clear();
                for (int k = 0; k < 3; ++k) {
                    V v = tri[k];
                    v.tu -= float(col);
                    v.tv -= float(row);
                    poly.push_back(v);
                }
                clip_to_unit_square(poly, std::min(1.0f, used_w / float(data.m_piece_width)),
                                    std::min(1.0f, used_h / float(data.m_piece_height)));
                if (poly.size() < 3)
                    continue;
                const size_t index = size_t(row) * size_t(data.m_columns) + size_t(col);
                for (V& v : poly)
                    to_piece(v, data.m_pieces[index]);
                for (size_t k = 2; k < poly.size(); ++k)
                    for (const V* v : {&poly[0], &poly[k - 1], &poly[k]})
                        per_piece[index].push_back(*v);
            }
    }
    for (int s = 0; s < 2; ++s)
        for (D3DSAMPLERSTATETYPE t : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV})
            set_ss(DWORD(s), t, D3DTADDRESS_CLAMP);
    for (size_t i = 0; i < pieces; ++i) {
        if (per_piece[i].empty())
            continue;
        bind(data.m_pieces[i].texture);
        if (!batch.begun())
            batch.begin(m_device.get(), batch_triangles<V>);
        batch.write(per_piece[i].data(), uint32_t(per_piece[i].size()));
    }
    per_piece.clear();
}

TextureData* D3DInterface::triangle_texture(Image* source, Rect& place, const DrawState& state, bool full_alpha)
{
    if (!source)
        return nullptr;
    auto* memory = const_cast<Image*>(source->root(&place))->as_memory_image();
    if (!memory || !pre_draw(state) || !create_image_texture(memory))
        return nullptr;
    auto* data = static_cast<TextureData*>(memory->texture_data());
    apply_draw_state(state, true, needs_blend(state, full_alpha && data->m_opaque));
    const DWORD filter = state.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    set_ss(0, D3DSAMP_MINFILTER, filter);
    set_ss(0, D3DSAMP_MAGFILTER, filter);
    // Power-of-two images repeat where the context asks; others always clamp.
    const bool pow2 = (memory->GetWidth() & (memory->GetWidth() - 1)) == 0 &&
                      (memory->GetHeight() & (memory->GetHeight() - 1)) == 0 && data->m_pieces.size() == 1;
    const Graphics* g = state.graphics;
    for (int s = 0; s < 2; ++s) {
        set_ss(DWORD(s), D3DSAMP_ADDRESSU, pow2 && g && g->wrap[s][0] ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
        set_ss(DWORD(s), D3DSAMP_ADDRESSV, pow2 && g && g->wrap[s][1] ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    }
    return data;
}

void D3DInterface::draw_triangles_tex(Image* source, const TriVertex (*tris)[3], int count, const DrawState& state)
{
    if (count <= 0)
        return;
    const uint32_t tint = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    // Each vertex has its own colour (none is white) modulated by the tint.
    bool white = tint == 0xFFFFFFFF, full_alpha = tint >= 0xFF000000u;
    for (int t = 0; t < count && full_alpha; ++t)
        for (int k = 0; k < 3; ++k) {
            const uint32_t colour = tris[t][k].color;
            white = white && (colour == 0 || colour == 0xFFFFFFFF);
            full_alpha = full_alpha && (colour == 0 || colour >= 0xFF000000u);
        }
    set_white_vertices(white);
    Rect place;
    TextureData* data = triangle_texture(source, place, state, full_alpha);
    if (!data)
        return;
    if (white && source->root()->m_render_target)
        take_premultiplied_source();
    // Grid units of the view in its root image.
    const float gx = float(place.x) / float(data->m_piece_width), gy = float(place.y) / float(data->m_piece_height);
    const float gw = float(source->GetWidth()) / float(data->m_piece_width);
    const float gh = float(source->GetHeight()) / float(data->m_piece_height);
    if (!m_mask_set) {
        // Without a mask the second texture set is never read: the blits' smaller
        // vertex serves, in the same batch as they.
        // Written in place, with no capacity check per vertex: a sprite batch sends
        // thousands of vertices a frame through here.
        static std::vector<SpriteVertex> vertices;
        vertices.resize(size_t(count) * 3);
        SpriteVertex* out = vertices.data();
        for (int t = 0; t < count; ++t)
            for (int k = 0; k < 3; ++k, ++out) {
                const TriVertex& v = tris[t][k];
                *out = SpriteVertex{v.x, v.y, v.z, v.rhw, modulate(v.color ? v.color : 0xFFFFFFFF, tint),
                                    gx + v.u * gw, gy + v.v * gh};
            }
        if (m_quads->begun())
            flush(); // triangles waiting are of the other vertex format
        draw_pieces(*data, vertices, *m_sprites);
        return;
    }
    const TextureRect mask = m_mask_rect;
    static std::vector<_D3DTLVERTEX> vertices;
    vertices.clear();
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const TriVertex& v = tris[t][k];
            vertices.push_back(_D3DTLVERTEX{v.x, v.y, v.z, v.rhw, modulate(v.color ? v.color : 0xFFFFFFFF, tint), 0,
                                            gx + v.u * gw, gy + v.v * gh, mask.ou + mask.ku * v.u2,
                                            mask.ov + mask.kv * v.v2});
        }
    if (m_sprites->begun())
        flush(); // blits waiting are of the other vertex format
    draw_pieces(*data, vertices, *m_quads);
}

void D3DInterface::draw_triangles_tex_3d(Image* source, const TriVertex (*tris)[3], int count,
                                         const DrawState& state)
{
    if (count <= 0)
        return;
    set_white_vertices(false); // object-space triangles keep the context's operations as they are
    Rect place;
    TextureData* data = triangle_texture(source, place, state, false);
    if (!data)
        return;
    flush();
    const Graphics* g = state.graphics;
    static const GraphicsState identity;
    const GraphicsState& ctx = g ? *g : identity;
    m_device->set_transform(D3DTS_WORLD, d3d_matrix(ctx.world));
    m_device->set_transform(D3DTS_PROJECTION, d3d_matrix(ctx.projection));
    m_device->set_transform(D3DTS_VIEW, d3d_matrix(ctx.view));
    // One piece: the texture matrix and the view's place in the texture go to the
    // device together; several pieces: the coordinates are transformed here,
    // before they are cut along the pieces.
    const bool one_piece = data->m_pieces.size() == 1;
    if (one_piece) {
        set_tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        m_device->set_transform(D3DTS_TEXTURE0, texture_matrix(ctx.texture[0], first_piece_rect(source, place, *data)));
    }
    if (m_mask_set) {
        set_tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        m_device->set_transform(D3DTS_TEXTURE1, texture_matrix(ctx.texture[1], m_mask_rect));
    }
    const uint32_t tint = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    const float gx = float(place.x) / float(data->m_piece_width), gy = float(place.y) / float(data->m_piece_height);
    const float gw = float(source->GetWidth()) / float(data->m_piece_width);
    const float gh = float(source->GetHeight()) / float(data->m_piece_height);
    static std::vector<_D3DVERTEX> vertices;
    vertices.clear();
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const TriVertex& v = tris[t][k];
            float u = v.u, w = v.v;
            if (!one_piece) {
                transform_pair(ctx.texture[0], u, w);
                u = gx + u * gw;
                w = gy + w * gh;
            } else {
                // draw_pieces scales grid units to the piece; the matrix already did.
                u *= float(data->m_pieces[0].width) / float(data->m_piece_width);
                w *= float(data->m_pieces[0].height) / float(data->m_piece_height);
            }
            vertices.push_back(
                _D3DVERTEX{v.x, v.y, v.z, modulate(v.color ? v.color : 0xFFFFFFFF, tint), 0, u, w, v.u2, v.v2});
        }
    BatchRenderer<_D3DVERTEX> batch;
    draw_pieces(*data, vertices, batch);
    batch.end();
    if (m_device->texture_stage_state(0, D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_DISABLE)
        set_tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    if (m_device->texture_stage_state(1, D3DTSS_TEXTURETRANSFORMFLAGS) != D3DTTFF_DISABLE)
        set_tss(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

// ---- image kinds -----------------------------------------------------------

template <class Base>
void RendererDrawn<Base>::FillRect(const Rect& rect, const DrawState& state)
{
    if (m_renderer)
        m_renderer->fill_rect(rect, state);
}

template <class Base>
void RendererDrawn<Base>::DrawLine(float x1, float y1, float x2, float y2, const DrawState& state)
{
    if (m_renderer)
        m_renderer->draw_line(x1, y1, x2, y2, state);
}

template <class Base>
void RendererDrawn<Base>::Blt(Image* source, float x, float y, const Rect& src, const DrawState& state, bool mirror)
{
    if (!m_renderer || !source)
        return;
    // A destination rectangle wholly outside the image draws nothing: the pixels
    // from floor(x) to floor(x) + width miss [0, image width) (exactly so in
    // doubles, without a floor per sprite; a position that is not a number draws
    // nothing).
    const double dx = x, dy = y;
    const int32_t w = this->GetWidth(), h = this->GetHeight();
    if (!(src.width > 0 && src.height > 0 && w > 0 && h > 0 && dx < w && dy < h && dx + src.width >= 1 &&
          dy + src.height >= 1))
        return;
    // At its own size on whole pixels a blit samples the nearest texel; between pixels
    // it is filtered, so that an image moving slowly glides instead of jumping.
    const bool between_pixels = x != std::floor(x) || y != std::floor(y);
    m_renderer->stretch_blt(source, x, y, float(src.width), float(src.height), src, state, mirror, between_pixels);
}

template <class Base>
void RendererDrawn<Base>::StretchBlt(Image* source, const Rect& dest, const Rect& src, const DrawState& state,
                                     bool mirror)
{
    if (m_renderer && source)
        m_renderer->stretch_blt(source, float(dest.x), float(dest.y), float(dest.width), float(dest.height), src,
                                state, mirror);
}

template <class Base>
void RendererDrawn<Base>::BltTrianglesTex(Image* source, const TriVertex (*triangles)[3], int count,
                                          const DrawState& state)
{
    if (m_renderer)
        m_renderer->draw_triangles_tex(source, triangles, count, state);
}

template <class Base>
void RendererDrawn<Base>::BltTrianglesTex3D(Image* source, const TriVertex (*triangles)[3], int count,
                                            const DrawState& state)
{
    if (m_renderer)
        m_renderer->draw_triangles_tex_3d(source, triangles, count, state);
}

template <class Base>
bool RendererDrawn<Base>::FillPolygon(const float (*points)[2], int count, const DrawState& state)
{
    if (!m_renderer)
        return false;
    m_renderer->fill_poly(points, count, state);
    return true;
}

template class RendererDrawn<MemoryImage>;
template class RendererDrawn<Image>;

} // namespace fw
