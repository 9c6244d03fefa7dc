/*
 * Measures and draws text with one face that is loaded once, when the font is constructed. Widths
 * and the drawing pen are kept in 1/64 pixel and rounded to whole pixels as late as possible, so
 * fractions of an advance do not add up to drift. Drawing takes each glyph's coverage, clips it
 * pixel by pixel and blends it into 32-bit ARGB memory. DrawString picks between writing straight
 * into a plain memory image and going through a temporary image that is blitted to the
 * destination. A font without a usable face measures 0 and draws nothing.
 */
#include "framework/sys_font.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include "k/g/d3d/face.h"

#include <algorithm>
#include <typeinfo>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace fw {

namespace {

constexpr int dots_per_inch = 96;

int round_26_6(long v) { return korvo::g::d3d::Face::round_26_6(v); }

// Coverage (0 to 255) is scaled by the colour's own alpha, and adding 127 before dividing by 255
// rounds to the nearest value. Colour alpha 128 at coverage 128 gives a = (16384 + 127) / 255 =
// 64, so white over opaque black becomes 64 in each colour channel. An opaque destination stays
// opaque: 64 + (255 * 191 + 127) / 255 = 255.
std::uint32_t blend(std::uint32_t dst, std::uint32_t color, unsigned coverage)
{
    const unsigned a = ((color >> 24) * coverage + 127) / 255;
    if (a == 0)
        return dst;
    const unsigned inv = 255 - a;
    const unsigned da = dst >> 24;
    const unsigned out_a = a + (da * inv + 127) / 255;
    auto channel = [&](int shift) {
        const unsigned s = (color >> shift) & 0xFF;
        const unsigned d = (dst >> shift) & 0xFF;
        return (s * a + d * inv + 127) / 255;
    };
    return (out_a << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

} // namespace

struct SysFont::Impl {
    std::unique_ptr<korvo::g::d3d::Face> face;
};

SysFont::SysFont(App* /*app*/, const std::string& face_name, int point_size, int charset, bool bold, bool italic,
                 bool underline)
    : SysFont(face_name, point_size, charset, bold, italic, underline)
{
}

SysFont::SysFont(const std::string& face_name, int point_size, int charset, bool bold, bool italic, bool underline)
    : m_face_name(face_name),
      m_point_size(point_size),
      m_charset(charset),
      m_bold(bold),
      m_italic(italic),
      m_underline(underline),
      m_impl(std::make_unique<Impl>())
{
    open();
}

SysFont::~SysFont() = default;

void SysFont::open()
{
    m_impl->face = std::make_unique<korvo::g::d3d::Face>(m_face_name, m_bold, m_italic);
    korvo::g::d3d::Face& face = *m_impl->face;
    // Without a face the metrics stay 0 and the matched family and file stay empty.
    if (!face.valid())
        return;
    m_file = face.file();
    m_family = face.family();
    const long points = std::clamp(m_point_size, 1, 1000);
    // The size is in 1/64 pixel, and multiplying before dividing keeps the fraction: 12 points
    // give 12 * 64 * 96 / 72 = 1024, which is 16 pixels, and 8 points give 682, about 10.66
    // pixels. The clamp turns a zero or negative size into 1 point for the face only; m_point_size
    // keeps what the caller passed.
    face.set_pixel_size(points * 64 * dots_per_inch / 72);
    m_ascent = face.ascent();
    m_descent = face.descent();
    m_line_gap = face.line_gap();
}

bool SysFont::is_valid() const { return m_impl->face && m_impl->face->valid(); }

int SysFont::char_width(wchar_t c) const
{
    if (!is_valid())
        return 0;
    return round_26_6(m_impl->face->advance(static_cast<char32_t>(c)));
}

int SysFont::char_width_kern(wchar_t c, wchar_t previous) const
{
    return round_26_6(long(advance_units(c, previous)));
}

int64_t SysFont::advance_units(wchar_t c, wchar_t previous) const
{
    const korvo::g::d3d::Face* face = m_impl->face.get();
    return face ? face->kerned_advance(static_cast<char32_t>(previous), static_cast<char32_t>(c)) : 0;
}

// For a sum of advance_units. Adding up char_width results instead can differ from string_width,
// because each of those is already rounded.
int SysFont::units_to_width(int64_t units) const { return round_26_6(long(units)); }

int SysFont::string_width(std::wstring_view text) const
{
    if (!is_valid())
        return 0;
    const korvo::g::d3d::Face& face = *m_impl->face;
    long width = 0;
    // 0 stands for no previous character, so the first one has nothing to kern against.
    char32_t previous = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        width += face.kerned_advance(previous, c);
        previous = c;
    }
    return round_26_6(width);
}

void SysFont::draw_string(const FontSurface& surface, int x, int y, std::wstring_view text, std::uint32_t color) const
{
    if (!is_valid() || !surface.pixels || surface.width <= 0 || surface.height <= 0)
        return;
    // The clip rectangle is cut to the surface: clip_x -5 with clip_width 20 leaves columns 0 to
    // 14. A negative clip width or height means no limit on that side but the surface's edge,
    // while 0 draws nothing.
    const int cx0 = std::max(0, surface.clip_x);
    const int cy0 = std::max(0, surface.clip_y);
    const int cx1 = std::min(surface.width, surface.clip_width < 0 ? surface.width : surface.clip_x + surface.clip_width);
    const int cy1 =
        std::min(surface.height, surface.clip_height < 0 ? surface.height : surface.clip_y + surface.clip_height);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    const int stride = surface.stride > 0 ? surface.stride : surface.width;
    // Every write goes through these bounds, so glyphs and the underline may reach past the
    // surface or the clip.
    auto plot = [&](int px, int py, unsigned coverage) {
        if (coverage == 0 || px < cx0 || px >= cx1 || py < cy0 || py >= cy1)
            return;
        std::uint32_t& dst = surface.pixels[static_cast<std::ptrdiff_t>(py) * stride + px];
        dst = blend(dst, color, coverage);
    };

    long pen = static_cast<long>(x) * 64;
    char32_t previous = 0;
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (previous)
            pen += m_impl->face->kerning(previous, c);
        const korvo::g::d3d::GlyphBitmap& g = m_impl->face->glyph(c);
        // Only the glyph's position is rounded; the pen itself keeps its fraction for the next
        // character.
        const int gx = round_26_6(pen) + g.left;
        // Rows count downwards and g.top upwards from the baseline, hence the subtraction.
        const int gy = y - g.top;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                plot(gx + col, gy + row, g.coverage[static_cast<std::size_t>(row) * g.width + col]);
        pen += g.advance;
        previous = c;
    }
    if (m_underline) {
        // One pixel per 12 points, at least one: 8 points give 1, 24 give 2. The line starts half
        // the descent below the baseline and runs from x to the rounded end of the pen.
        const int thickness = std::max(1, m_point_size / 12);
        const int line_y = y + std::max(1, m_descent / 2);
        for (int t = 0; t < thickness; ++t)
            for (int px = x; px < round_26_6(pen); ++px)
                plot(px, line_y + t, 255);
    }
}

void SysFont::draw_string(MemoryImage& image, int x, int y, std::wstring_view text, std::uint32_t color) const
{
    if (!image.GetBits())
        return;
    draw_string(FontSurface{image.GetBits(), image.GetWidth(), image.GetHeight(), image.GetWidth()}, x, y, text,
                color);
    image.BitsChanged();
}

// Counts the object and its face name, not the loaded face or its glyphs.
int32_t SysFont::memory_size() const { return int32_t(sizeof(*this) + m_face_name.size() + 1); }

void SysFont::DrawString(Graphics* g, int x, int y, std::wstring_view text, const Color& color, const Rect& clip)
{
    if (!g || !is_valid() || text.empty())
        return;
    Image* dest = g->destination;
    auto* memory = dynamic_cast<MemoryImage*>(dest);
    // The typeid test admits exactly MemoryImage. Derived classes, such as VideoImage, and images
    // with an atlas or render texture take the Blt path below.
    const bool software = memory && !memory->atlas() && !memory->render_texture() && typeid(*memory) == typeid(MemoryImage);
    if (software) {
        if (memory->PixelCount() == 0)
            return;
        FontSurface surface{memory->GetBits(), memory->GetWidth(), memory->GetHeight(), memory->GetWidth(),
                            clip.x, clip.y, clip.width, clip.height};
        draw_string(surface, x, y, text, color.ToInt());
        memory->BitsChanged();
        return;
    }
    // The text as white coverage in a small image, drawn in the colour through the destination.
    const int w = string_width(text) + 2, h = height() + 2;
    MemoryImage text_image(static_cast<MemoryImageRegistry*>(nullptr));
    text_image.Create(w, h);
    // The one-pixel margin on each side is taken off again in the Blt. With x 10, y 30 and ascent
    // 12, the baseline is row 13 of the small image, which lands at (9, 17), and 17 + 13 is 30
    // again.
    draw_string(text_image, 1, 1 + ascent(), text, 0xFFFFFFFF);
    // A copy, so the colour and clip set here do not touch the state of g.
    DrawState state = g->draw_state();
    state.color = color;
    state.colorize = true;
    state.clip = clip;
    dest->Blt(&text_image, float(x - 1), float(y - ascent() - 1), Rect{0, 0, w, h}, state, false);
}

} // namespace fw
