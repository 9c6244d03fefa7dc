// The renderer's drawing operations: rectangles, lines, blits cut along texture
// pieces and textured triangles written in vertex batches.
#include "framework/app_base.h"
#include "framework/batch_renderer.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "k/g/d3d/device.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fw {

using namespace korvo::g::d3d;

namespace {

_D3DTLVERTEX tl(float x, float y, uint32_t colour, float u = 0, float v = 0)
{
    return _D3DTLVERTEX{x, y, 0.0f, 1.0f, colour, 0, u, v, 0, 0};
}

// Keeps the part of a polygon on one side of u = bound or v = bound.
void clip_uv(std::vector<_D3DTLVERTEX>& poly, bool on_u, float bound, bool keep_below)
{
    if (poly.size() < 2) {
        poly.clear();
        return;
    }
    std::vector<_D3DTLVERTEX> out;
    auto coord = [&](const _D3DTLVERTEX& v) { return on_u ? v.tu : v.tv; };
    auto inside = [&](const _D3DTLVERTEX& v) { return keep_below ? coord(v) < bound : coord(v) >= bound; };
    auto lerp = [&](const _D3DTLVERTEX& p, const _D3DTLVERTEX& q) {
        const float t = (bound - coord(p)) / (coord(q) - coord(p));
        _D3DTLVERTEX r = p;
        r.x = p.x + t * (q.x - p.x);
        r.y = p.y + t * (q.y - p.y);
        r.tu = p.tu + t * (q.tu - p.tu);
        r.tv = p.tv + t * (q.tv - p.tv);
        if (on_u)
            r.tu = bound;
        else
            r.tv = bound;
        return r;
    };
    for (size_t i = 0; i < poly.size(); ++i) {
        const _D3DTLVERTEX& p = poly[(i + poly.size() - 1) % poly.size()];
        const _D3DTLVERTEX& q = poly[i];
        const bool pin = inside(p), qin = inside(q);
        if (!pin && qin) {
            out.push_back(lerp(p, q));
            out.push_back(q);
        } else if (pin && !qin) {
            out.push_back(lerp(p, q));
        } else if (pin && qin) {
            out.push_back(q);
        }
    }
    poly.swap(out);
}

} // namespace

void D3DInterface::apply_draw_state(const DrawState& state, bool textured)
{
    const Graphics* g = state.graphics;
    DWORD src = g ? DWORD(g->src_blend) : DWORD(D3DBLEND_SRCALPHA);
    DWORD dst = g ? DWORD(g->dest_blend) : DWORD(D3DBLEND_INVSRCALPHA);
    if (state.mode == DRAWMODE_ADDITIVE) {
        src = D3DBLEND_SRCALPHA;
        dst = D3DBLEND_ONE;
    } else if (state.mode == DRAWMODE_MULTIPLY) {
        src = D3DBLEND_ZERO;
        dst = D3DBLEND_SRCCOLOR;
    }
    set_rs(D3DRS_SRCBLEND, src);
    set_rs(D3DRS_DESTBLEND, dst);
    if (!textured) {
        set_tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        set_tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        if (m_device->texture(0))
            m_device->set_texture(0, nullptr);
    }
    set_rs(D3DRS_FILLMODE, (textured && m_app && m_app->m_wireframe) ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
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
    if (r.empty() || !pre_draw(state.graphics))
        return;
    apply_draw_state(state, false);
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    const uint32_t c = state.color.ToInt();
    const float x0 = float(r.x) - 0.5f, y0 = float(r.y) - 0.5f;
    const float x1 = x0 + float(r.width), y1 = y0 + float(r.height);
    const _D3DTLVERTEX quad[4] = {tl(x0, y0, c), tl(x1, y0, c), tl(x1, y1, c), tl(x0, y1, c)};
    flush();
    m_device->draw_primitive_up(D3DPT_TRIANGLEFAN, 2, quad, sizeof(_D3DTLVERTEX));
}

void D3DInterface::draw_line(float x1, float y1, float x2, float y2, const DrawState& state)
{
    if (!pre_draw(state.graphics))
        return;
    apply_draw_state(state, false);
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    const uint32_t c = state.color.ToInt();
    const _D3DTLVERTEX line[2] = {tl(x1, y1, c), tl(x2, y2, c)};
    flush();
    m_device->draw_primitive_up(D3DPT_LINELIST, 1, line, sizeof(_D3DTLVERTEX));
}

void D3DInterface::fill_poly(const float (*points)[2], int count, const DrawState& state)
{
    if (count < 3 || !pre_draw(state.graphics))
        return;
    apply_draw_state(state, false);
    if (m_device->fvf() != _D3DTLVERTEX::fvf)
        m_device->set_fvf(_D3DTLVERTEX::fvf);
    const uint32_t c = state.color.ToInt();
    std::vector<_D3DTLVERTEX> fan;
    for (int i = 0; i < count; ++i)
        fan.push_back(tl(points[i][0], points[i][1], c));
    flush();
    m_device->draw_primitive_up(D3DPT_TRIANGLEFAN, UINT(count - 2), fan.data(), sizeof(_D3DTLVERTEX));
}

void D3DInterface::stretch_blt(Image* source, float x, float y, float w, float h, const Rect& src_in,
                               const DrawState& state, bool mirror)
{
    if (!source || src_in.empty() || w <= 0 || h <= 0)
        return;
    Rect place;
    Image* root = const_cast<Image*>(source->root(&place));
    Rect src = src_in;
    src.x += place.x;
    src.y += place.y;
    auto* memory = dynamic_cast<MemoryImage*>(root);
    if (!memory || !pre_draw(state.graphics) || !create_image_texture(memory))
        return;
    auto* data = static_cast<TextureData*>(memory->texture_data());
    apply_draw_state(state, true);
    const bool scaled = std::fabs(w - float(src.width)) > 0.01f || std::fabs(h - float(src.height)) > 0.01f;
    const DWORD filter = (state.linear && scaled) ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    set_ss(0, D3DSAMP_MINFILTER, filter);
    set_ss(0, D3DSAMP_MAGFILTER, filter);
    const uint32_t c = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    const float kx = w / float(src.width), ky = h / float(src.height);
    for (int sy = src.y; sy < src.y + src.height;) {
        int step_y = 0;
        for (int sx = src.x; sx < src.x + src.width;) {
            int pw = src.x + src.width - sx, ph = src.y + src.height - sy;
            float u0, v0, u1, v1;
            TextureData::Piece* piece = data->piece_at(sx, sy, pw, ph, u0, v0, u1, v1);
            if (!piece || pw <= 0 || ph <= 0)
                return;
            float dx0 = x + float(sx - src.x) * kx, dx1 = dx0 + float(pw) * kx;
            if (mirror) {
                dx0 = x + w - float(sx - src.x) * kx;
                dx1 = dx0 - float(pw) * kx;
            }
            const float dy0 = y + float(sy - src.y) * ky - 0.5f, dy1 = dy0 + float(ph) * ky;
            dx0 -= 0.5f;
            dx1 -= 0.5f;
            bind_texture(piece->texture);
            const _D3DTLVERTEX a = tl(dx0, dy0, c, u0, v0), b = tl(dx1, dy0, c, u1, v0), cc = tl(dx1, dy1, c, u1, v1),
                               d = tl(dx0, dy1, c, u0, v1);
            const _D3DTLVERTEX quad[6] = {a, b, cc, a, cc, d};
            if (!m_quads->begun())
                m_quads->begin(m_device.get(), 8192);
            m_quads->write(quad, 6);
            sx += pw;
            step_y = ph;
        }
        sy += step_y;
    }
}

void D3DInterface::draw_triangles_tex(Image* source, const TriVertex (*tris)[3], int count, const DrawState& state)
{
    if (!source || count <= 0)
        return;
    Rect place;
    Image* root = const_cast<Image*>(source->root(&place));
    auto* memory = dynamic_cast<MemoryImage*>(root);
    if (!memory || !pre_draw(state.graphics) || !create_image_texture(memory))
        return;
    auto* data = static_cast<TextureData*>(memory->texture_data());
    apply_draw_state(state, true);
    set_ss(0, D3DSAMP_MINFILTER, state.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    set_ss(0, D3DSAMP_MAGFILTER, state.linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
    const uint32_t tint = state.colorize ? state.color.ToInt() : 0xFFFFFFFF;
    auto modulate = [](uint32_t a, uint32_t b) {
        uint32_t out = 0;
        for (int s = 0; s < 32; s += 8)
            out |= (((a >> s & 255) * (b >> s & 255) + 127) / 255) << s;
        return out;
    };
    // Texture coordinates of the view in the root, in root pixels.
    const float vx = float(place.x), vy = float(place.y);
    const float vw = float(source->GetWidth()), vh = float(source->GetHeight());
    const int W = memory->GetWidth(), H = memory->GetHeight();
    std::vector<_D3DTLVERTEX> run;
    for (int row = 0; row < data->m_rows; ++row)
        for (int col = 0; col < data->m_columns; ++col) {
            const TextureData::Piece& piece = data->m_pieces[size_t(row) * data->m_columns + col];
            const float px = float(col * data->m_piece_width), py = float(row * data->m_piece_height);
            const float pw = float(std::min(data->m_piece_width, W - col * data->m_piece_width));
            const float ph = float(std::min(data->m_piece_height, H - row * data->m_piece_height));
            run.clear();
            std::vector<_D3DTLVERTEX> poly;
            for (int t = 0; t < count; ++t) {
                poly.clear();
                for (int k = 0; k < 3; ++k) {
                    const TriVertex& v = tris[t][k];
                    // Piece-relative coordinates: 0..1 spans the part of the piece the image fills.
                    const float u = (vx + v.u * vw - px) / pw, vv = (vy + v.v * vh - py) / ph;
                    poly.push_back(_D3DTLVERTEX{v.x, v.y, v.z, v.rhw, modulate(v.color, tint), 0, u,
                                                vv, v.u2, v.v2});
                }
                if (data->m_pieces.size() > 1) {
                    clip_uv(poly, true, 0.0f, false);
                    clip_uv(poly, false, 0.0f, false);
                    clip_uv(poly, true, 1.0f, true);
                    clip_uv(poly, false, 1.0f, true);
                }
                for (size_t i = 2; i < poly.size(); ++i) {
                    for (const _D3DTLVERTEX* v : {&poly[0], &poly[i - 1], &poly[i]}) {
                        _D3DTLVERTEX out = *v;
                        out.tu = out.tu * pw / float(piece.width);
                        out.tv = out.tv * ph / float(piece.height);
                        run.push_back(out);
                    }
                }
            }
            if (run.empty())
                continue;
            bind_texture(piece.texture);
            if (!m_quads->begun())
                m_quads->begin(m_device.get(), 8192);
            m_quads->write(run.data(), uint32_t(run.size()));
        }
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
    // A destination rectangle wholly outside the image draws nothing.
    const Rect dest{int32_t(std::floor(x)), int32_t(std::floor(y)), src.width, src.height};
    if (dest.intersection(Rect{0, 0, this->GetWidth(), this->GetHeight()}).empty())
        return;
    DrawState s = state;
    s.linear = std::floor(x) != x || std::floor(y) != y;
    m_renderer->stretch_blt(source, x, y, float(src.width), float(src.height), src, s, mirror);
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
