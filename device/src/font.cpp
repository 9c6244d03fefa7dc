// The device font: glyphs rasterised with the shared face rasteriser into one texture.
#include "platform/d3d9/d3d9.h"
#include "k/g/d3d/font.h"

#include "k/exception.h"
#include "k/g/d3d/device.h"
#include "k/g/d3d/face.h"
#include "k/g/d3d/surface.h"
#include "k/g/d3d/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace korvo::g::d3d {

namespace {
// The screen's vertical resolution the device font is laid out for.
constexpr int screen_dpi = 96;
} // namespace

// The font starts without a texture or glyphs; create fills both.
Font::Font() = default;

Font::~Font()
{
    // Giving up the pointer without deleting it leaves a texture that the font doesn't own alive
    // for its other holder.
    if (!m_owns_texture)
        m_texture.release();
}

// The limits are inclusive: 20 points still gets 256, 21 gets 512 and 41 gets 1024.
int Font::texture_side(int point_size) { return point_size <= 20 ? 256 : point_size <= 40 ? 512 : 1024; }

// A point is 1/72 inch, so 11 points at 96 dpi and ratio 1 give (1056 + 36) / 72 = 15 pixels. The
// 64-bit product can't overflow.
int Font::pixel_height(int point_size, int dpi, float ratio)
{
    const int scaled_dpi = int(std::floor(float(dpi) * ratio));
    // MulDiv rounds to the nearest.
    return int((int64_t(point_size) * scaled_dpi + 36) / 72);
}

void Font::create(Device* device, const std::string& face_name, int point_size, bool bold, bool italic,
                  uint16_t first, uint16_t last)
{
    // The mask keeps the codes within 0 to 255, the range in which glyph indexes m_glyphs
    // directly.
    m_first = first & 0xFF;
    m_last = last & 0xFF;
    m_device = device;
    const int side = texture_side(point_size);
    m_texture = std::make_unique<Texture>(device);
    m_owns_texture = true;
    TextureDesc desc;
    desc.width = desc.height = side;
    desc.format = D3DFMT_A4R4G4B4;
    desc.levels = 1;
    desc.pool = D3DPOOL_MANAGED;
    desc.usage = 0;
    desc.mipmap_filter = 1;
    m_texture->create_from(desc);
    // Taken after create_from, since the device may have adjusted the size. At the wanted size it
    // is 1 and the dpi stays 96.
    const float ratio = float(m_texture->width()) / float(side);

    Face face(face_name, bold, italic);
    if (!face.valid()) {
        const SourceLocation where{"..\\src\\d3d\\font", 424, "korvo::g::d3d::Font::create"};
        raise(where, Exception("Can't create font"));
    }
    // The face takes its size in 1/64 pixel, so 16 pixels are passed as 1024.
    face.set_pixel_size(long(pixel_height(point_size, screen_dpi, ratio)) * 64);

    // The coverage bitmap, laid out row by row as the text would be drawn.
    std::vector<uint8_t> bitmap(size_t(side) * side, 0);
    const int line = face.ascent() + face.descent();
    int x = 0, y = 0;
    for (int c = m_first; c <= m_last; ++c) {
        const GlyphBitmap& g = face.glyph(char32_t(c));
        const int w = Face::round_26_6(g.advance);
        const int h = line;
        // One empty column and row separate the cells, so filtering at an edge doesn't pick up the
        // neighbour. With side 256 and x at 246, a glyph 9 wide still fits and one 10 wide starts
        // a new row.
        if (x + w + 1 > side) {
            y += h + 1;
            x = 0;
        }
        for (int row = 0; row < g.rows; ++row) {
            // The baseline lies ascent rows below y, and g.top counts upwards from it: with ascent
            // 12 and top 9 the glyph starts 3 rows down.
            const int py = y + face.ascent() - g.top + row;
            if (py < 0 || py >= side)
                continue;
            for (int col = 0; col < g.width; ++col) {
                // g.left can be negative, so the column is checked at both sides.
                const int px = x + g.left + col;
                if (px >= 0 && px < side)
                    bitmap[size_t(py) * side + px] = g.coverage[size_t(row) * g.width + col];
            }
        }
        const GlyphRect r{float(x) / side, float(y) / side, float(x + w) / side, float(y + h) / side};
        m_glyph_map.try_emplace(uint16_t(c), r);
        m_glyphs[c] = r;
        x += w + 1;
    }
    // Turns the texture coordinates back into pixels. A range without code 32 gives a width of 0.
    m_space_width = (m_first <= 32 && 32 <= m_last) ? (m_glyphs[32].u1 - m_glyphs[32].u0) * side : 0.0f;

    std::unique_ptr<Surface> view = m_texture->level_surface(0);
    if (view->surface()) {
        korvo::g::Image::Lock lock(*view, nullptr, korvo::g::lock_write_glyphs);
        const int w = std::min(view->width(), side), h = std::min(view->height(), side);
        for (int row = 0; row < h; ++row) {
            auto* out = reinterpret_cast<uint16_t*>(lock.row(row));
            for (int col = 0; col < w; ++col) {
                // Coverage is cut to 4 bits and becomes the alpha of a white pixel: 0x80 gives 8
                // and then 0x8FFF. Coverage below 16 becomes 0, fully transparent.
                const unsigned a = bitmap[size_t(row) * side + col] >> 4;
                out[col] = a ? uint16_t(a * 4096 + 4095) : 0;
            }
        }
    }
    view.reset();
    m_texture->generate_mipmaps();
}

GlyphRect Font::glyph(uint16_t c) const
{
    // A code of 256 or more that isn't in the map gives an empty rectangle instead of an error.
    if (c < 256)
        return m_glyphs[c];
    auto it = m_glyph_map.find(c);
    return it == m_glyph_map.end() ? GlyphRect{} : it->second;
}

} // namespace korvo::g::d3d
