// The drawing context.
#include "framework/graphics.h"

#include "framework/font.h"
#include "imaging/images/memory_image.h"
#include "k/math/matrix4.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace fw {

namespace {

// int(std::lround(v)): half away from zero. In the int range it is worked out
// here, as a library call per sprite costs more than the rest of its rounding;
// v + 0.5 is exact in doubles wherever it can decide the result.
int round_translation(float v)
{
    // The test is negated so that a NaN, for which the comparison is false, takes the library path
    // together with values outside the int range.
    if (!(std::fabs(v) < 2147483648.0f))
        return int(std::lround(v));
    // The magnitude is rounded and the sign put back afterwards: -2.5 becomes 2.5 + 0.5 = 3, then
    // -3.
    const long r = long(double(std::fabs(v)) + 0.5);
    return int(v < 0 ? -r : r);
}

} // namespace

Image* Graphics::empty_image()
{
    static MemoryImage* empty = new MemoryImage(static_cast<MemoryImageRegistry*>(nullptr)); // lives for the process
    return empty;
}

Graphics::Graphics(Image* dest)
{
    // Contexts made without an image share one empty image, so the drawing calls can use
    // destination without a null check.
    destination = dest ? dest : empty_image();
    const int w = destination->GetWidth(), h = destination->GetHeight();
    clip = Rect{0, 0, w, h};
    viewport[2] = float(w);
    viewport[3] = float(h);
    screen_destination = destination->is_screen();
    destination->m_graphics = this;
    // Only an image the caller passed in is begun; m_begun lets the destructor end exactly what
    // was begun here.
    if (dest) {
        m_begun = true;
        destination->begin_draw();
    }
}

Graphics::~Graphics()
{
    if (m_begun) {
        m_begun = false;
        // Another context made on the same image may have taken the field since, so it is pointed
        // back here before end_draw.
        destination->m_graphics = this;
        destination->end_draw();
    }
}

// The cast copies just the GraphicsState part, so the stack itself and m_begun are not saved. The
// font handle is copied too, which keeps the font alive while the entry is on the stack.
void Graphics::PushState() { m_stack.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::PopState()
{
    if (m_stack.empty())
        return;
    // The current destination survives the pop, because the destructor calls end_draw through this
    // field. A pop on an empty stack changes nothing.
    Image* keep = destination;
    static_cast<GraphicsState&>(*this) = std::move(m_stack.back());
    m_stack.pop_back();
    destination = keep;
}

void Graphics::SetClipRect(int x, int y, int width, int height)
{
    // The new clip replaces the old one instead of narrowing it. The translation is added now, so
    // a later Translate does not move the clip.
    clip = Rect{x + int(trans_x), y + int(trans_y), width, height}.intersection(
        Rect{0, 0, destination->GetWidth(), destination->GetHeight()});
}

void Graphics::ClearClipRect() { clip = Rect{0, 0, destination->GetWidth(), destination->GetHeight()}; }

// Several contexts can share one image, so the drawing calls go through here to make the image's
// field name the context that is drawing at that moment.
Image* Graphics::touch()
{
    destination->m_graphics = this;
    return destination;
}

void Graphics::FillRect(int x, int y, int w, int h)
{
    touch()->FillRect(Rect{x + round_translation(trans_x), y + round_translation(trans_y), w, h}, draw_state());
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    // The framework's outline covers width + 1 by height + 1 pixels.
    touch()->DrawRect(Rect{x + round_translation(trans_x), y + round_translation(trans_y), w + 1, h + 1}, draw_state());
}

void Graphics::DrawLine(float x1, float y1, float x2, float y2)
{
    // Lines keep the fraction of the translation, unlike the integer rectangles above.
    touch()->DrawLine(x1 + trans_x, y1 + trans_y, x2 + trans_x, y2 + trans_y, draw_state());
}

void Graphics::FillPolygon(const float (*points)[2], int count)
{
    // Without the clamp a negative count would turn into a huge size_t.
    std::vector<std::array<float, 2>> moved(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        moved[size_t(i)] = {points[i][0] + trans_x, points[i][1] + trans_y};
    touch()->FillPolygon(reinterpret_cast<const float(*)[2]>(moved.data()), count, draw_state());
}

void Graphics::DrawImage(Image* image, float x, float y)
{
    if (image)
        DrawImage(image, x, y, Rect{0, 0, image->GetWidth(), image->GetHeight()});
}

// The position stays fractional down to the destination's Blt, while stretch_blt rounds the
// translation because its target is an integer Rect.
void Graphics::blt(Image* image, float x, float y, const Rect& src, bool mirror)
{
    if (!image)
        return;
    image->m_drawn = true;
    touch()->Blt(image, x + trans_x, y + trans_y, src, draw_state(), mirror);
}

void Graphics::stretch_blt(Image* image, const Rect& dest, const Rect& src, bool mirror)
{
    if (!image)
        return;
    image->m_drawn = true;
    Rect d = dest;
    d.x += round_translation(trans_x);
    d.y += round_translation(trans_y);
    touch()->StretchBlt(image, d, src, draw_state(), mirror);
}

void Graphics::DrawImage(Image* image, float x, float y, const Rect& src)
{
    blt(image, x, y, src, false);
}

void Graphics::DrawImage(Image* image, const Rect& dest, const Rect& src)
{
    stretch_blt(image, dest, src, false);
}

void Graphics::DrawImage(const std::shared_ptr<Image>& image, int x, int y, int w, int h)
{
    if (image)
        DrawImage(image.get(), Rect{x, y, w, h}, Rect{0, 0, image->GetWidth(), image->GetHeight()});
}

void Graphics::DrawImageMirror(Image* image, float x, float y, const Rect& src)
{
    blt(image, x, y, src, true);
}

void Graphics::DrawImageMirror(Image* image, const Rect& dest, const Rect& src)
{
    stretch_blt(image, dest, src, true);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double rot, float cx, float cy)
{
    if (image)
        DrawImageRotated(image, x, y, Rect{0, 0, image->GetWidth(), image->GetHeight()}, rot, cx, cy);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, const Rect& src, double rot, float cx, float cy)
{
    if (!image)
        return;
    image->m_drawn = true;
    touch()->BltRotated(image, x + trans_x, y + trans_y, src, draw_state(), rot, cx, cy);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix4x4& m, const Rect& src)
{
    if (!image || src.empty())
        return;
    image->m_drawn = true;
    const float sw = float(image->GetWidth()), sh = float(image->GetHeight());
    auto corner = [&](float px, float py) {
        TriVertex v;
        // Pixel centres sit on integer positions: edges go half a pixel up and left.
        v.x = px * m[0] + py * m[4] + m[12] + trans_x - 0.5f;
        v.y = px * m[1] + py * m[5] + m[13] + trans_y - 0.5f;
        // Texture coordinates are fractions of the whole image, not of src: in an image 64 wide, a
        // src at x 16 with width 32 runs from 0.25 to 0.75.
        v.u = (float(src.x) + px) / sw;
        v.v = (float(src.y) + py) / sh;
        return v;
    };
    const float w = float(src.width), h = float(src.height);
    const TriVertex a = corner(0, 0), b = corner(w, 0), c = corner(w, h), d = corner(0, h);
    // Both triangles share the diagonal a to c, and together they cover the quad.
    const TriVertex tris[2][3] = {{a, b, c}, {a, c, d}};
    touch()->BltTrianglesTex(image, tris, 2, draw_state());
}

void Graphics::DrawImageTransformed(Image* image, const Rect& src, float scale_x, float scale_y, double rot,
                                    float x, float y)
{
    if (!image)
        return;
    const float c = float(std::cos(rot)), s = float(std::sin(rot));
    const float hw = float(src.width) * 0.5f, hh = float(src.height) * 0.5f;
    // (p - half) scaled, then turned: x' = x c + y s, y' = -x s + y c.
    Matrix4x4 m = identity_matrix;
    m[0] = scale_x * c;
    m[1] = -scale_x * s;
    m[4] = scale_y * s;
    m[5] = scale_y * c;
    // The offset puts the centre of src on (x, y), so it needs the four terms above filled first.
    // For a 20 by 10 src at scale 2 without rotation, m[12] is x - 20 and m[13] is y - 10.
    m[12] = x - (hw * m[0] + hh * m[4]);
    m[13] = y - (hw * m[1] + hh * m[5]);
    DrawImageMatrix(image, m, src);
}

// Unlike the sprite calls, a null image is still passed on to the destination, and the translation
// is not added.
void Graphics::DrawTrianglesTex(Image* image, const TriVertex (*triangles)[3], int count)
{
    if (image)
        image->m_drawn = true;
    touch()->BltTrianglesTex(image, triangles, count, draw_state());
}

// vertices is a flat array read as triples, so it must hold three times triangle_count entries.
void Graphics::draw_triangles_ut(Image* image, const TriVertex* vertices, int triangle_count)
{
    if (image)
        image->m_drawn = true;
    touch()->BltTrianglesTex3D(image, reinterpret_cast<const TriVertex(*)[3]>(vertices), triangle_count,
                               draw_state());
}

namespace {
// The 16 elements are copied in storage order, with no transposing.
void copy_matrix(Matrix4x4& to, const korvo::math::Matrix4& from) { std::copy_n(from.data(), 16, to.data()); }
} // namespace

void Graphics::set_view_matrix(const korvo::math::Matrix4& m) { copy_matrix(view, m); }
void Graphics::set_projection_matrix(const korvo::math::Matrix4& m) { copy_matrix(projection, m); }
void Graphics::set_world_matrix(const korvo::math::Matrix4& m) { copy_matrix(world, m); }
void Graphics::set_texture_matrix(int stage, const korvo::math::Matrix4& m) { copy_matrix(texture[stage & 1], m); }

// Splits the text at newlines, then fills lines word by word, tracking the line count and the
// widest line. Nothing is drawn.
int Graphics::GetWordWrappedHeight(int width, std::wstring_view text, int line_spacing, int* max_width) const
{
    if (max_width)
        *max_width = 0;
    if (!font || text.empty())
        return 0;
    // Laid out by a context of its own, so this one's state stays as it is.
    Graphics layout;
    layout.font = font;
    const Font& f = *layout.font;
    const int spacing = line_spacing < 0 ? f.line_spacing() : line_spacing;
    int lines = 0, widest = 0;
    size_t start = 0;
    // The <= gives a text ending in a newline its empty last line: "a\n" counts two lines.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(L'\n', start), text.size());
        const std::wstring_view paragraph = text.substr(start, end - start);
        int line = 0;
        bool line_has_words = false;
        size_t at = 0;
        while (at <= paragraph.size()) {
            const size_t word_end = std::min(paragraph.find(L' ', at), paragraph.size());
            const std::wstring_view word = paragraph.substr(at, word_end - at);
            const int w = f.string_width(word), gap = line_has_words ? f.char_width(L' ') : 0;
            // A line's first word never wraps, so a word wider than the column stays whole and
            // max_width can exceed width. With width 100, a space of 5 and words of 60 and 50, 115
            // is too wide and the second word starts a new line.
            if (line_has_words && line + gap + w > width) {
                widest = std::max(widest, line);
                ++lines;
                line = w;
            } else {
                line += gap + w;
            }
            line_has_words = true;
            at = word_end + 1;
        }
        widest = std::max(widest, line);
        ++lines;
        start = end + 1;
    }
    if (max_width)
        *max_width = widest;
    // At least one line has been counted here. Height 20, padding 3, spacing 22 and three lines
    // give 17 + 44 = 61.
    return f.height() - f.ascent_padding() + (lines - 1) * spacing;
}

void Graphics::DrawString(std::wstring_view text, int x, int y)
{
    // Without a font nothing is drawn. The clip goes along unchanged, as it already holds
    // destination pixels.
    if (font)
        font->DrawString(this, x + round_translation(trans_x), y + round_translation(trans_y), text, color, clip);
}

} // namespace fw
