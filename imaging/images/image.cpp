// The framework image: atlas views and the lock dispatch through them.
#include "imaging/images/image.h"
#include "imaging/images/image_link.h"

#include "k/profiler.h"

#include <array>
#include <cmath>
#include <vector>

namespace fw {

// The copy starts with m_link false, so its destructor does not release an atlas that the link
// cache handed to the original.
Image::Image(const Image& other)
    : m_link(false), m_drawn(false), m_file_path(other.m_file_path), m_num_rows(other.m_num_rows),
      m_num_cols(other.m_num_cols), m_graphics(other.m_graphics), m_render_target(other.m_render_target),
      m_atlas(other.m_atlas), m_width(other.m_width), m_height(other.m_height)
{
}

Image::~Image()
{
    // A view the image-link cache made gives its atlas back.
    if (m_link && m_atlas)
        ImageLinkCache::instance().release(m_atlas.get());
}

int32_t Image::memory_size() const
{
    // A view owns no pixels; counting them here would charge the atlas's memory once more for each
    // view.
    if (m_atlas)
        return int32_t(sizeof(*this));
    return int32_t(sizeof(*this) + m_file_path.size() + 1 + int64_t(m_width) * m_height * 4);
}

void Image::set_atlas_rect(std::shared_ptr<Image> atlas, const Rect& rect)
{
    m_atlas = std::move(atlas);
    m_atlas_rect = rect;
    m_width = rect.width;
    m_height = rect.height;
}

Image::Lock::Lock(Image* locked, const Rect* wanted, int32_t lock_mode) : image(locked), mode(lock_mode)
{
    if (!image)
        return;
    Rect r = wanted ? *wanted : Rect{0, 0, image->GetWidth(), image->GetHeight()};
    Image* target = image;
    // Each step moves the rectangle into the coordinates of the next atlas. A lock at (1, 2) of a
    // view placed at (10, 20), in an atlas that is itself a view placed at (100, 0), reaches the
    // root as (111, 22).
    while (target->m_atlas) {
        r.x += target->m_atlas_rect.x;
        r.y += target->m_atlas_rect.y;
        target = target->m_atlas.get();
    }
    target->do_lock(*this, r, mode);
}

Image::Lock::~Lock()
{
    // Null pixels mean that nothing was locked, so there is nothing to undo. Otherwise the chain
    // is walked again to find the image that did the lock, so no atlas in it may be replaced while
    // the lock is held.
    if (!pixels || !image)
        return;
    Image* target = image;
    while (target->m_atlas)
        target = target->m_atlas.get();
    target->do_unlock(*this);
}

Color Image::do_get_pixel(int x, int y)
{
    korvo::ProfileScope scope("Image:do_get_pixel");
    const Rect one{x, y, 1, 1};
    Lock lock(this, &one, lock_read);
    if (!lock.pixels)
        return Color(0, 0, 0, 0);
    return Color::from_argb(*lock.pixels);
}

} // namespace fw

namespace fw {

void Image::DrawRect(const Rect& r, const DrawState& state)
{
    if (r.width <= 0 || r.height <= 0)
        return;
    FillRect(Rect{r.x, r.y, r.width, 1}, state);
    FillRect(Rect{r.x, r.y + r.height - 1, r.width, 1}, state);
    // The sides leave out the first and last rows, which the fills above have covered, so a
    // translucent or additive outline does not blend its corners twice. A 10 by 5 outline gets
    // sides 3 pixels high.
    FillRect(Rect{r.x, r.y + 1, 1, r.height - 2}, state);
    FillRect(Rect{r.x + r.width - 1, r.y + 1, 1, r.height - 2}, state);
}

void Image::BltRotated(Image* source, float x, float y, const Rect& src, const DrawState& state, double rot,
                       float cx, float cy)
{
    // Two textured triangles: the corners of src turned about the centre.
    const float c = float(std::cos(rot)), s = float(std::sin(rot));
    const float sw = float(source->GetWidth()), sh = float(source->GetHeight());
    // px and py are relative to src, as is the centre. With y pointing down, a positive angle
    // turns clockwise on screen: at a quarter turn, a point right of the centre lands below it.
    auto corner = [&](float px, float py) {
        TriVertex v;
        const float dx = px - cx, dy = py - cy;
        // Pixel centres sit on integer positions: corners go half a pixel up and left.
        v.x = x + cx + dx * c - dy * s - 0.5f;
        v.y = y + cy + dx * s + dy * c - 0.5f;
        // Divided by the whole source's size, not src's: with src.x 16, px 32 and a source 64
        // wide, u is 0.75.
        v.u = (src.x + px) / sw;
        v.v = (src.y + py) / sh;
        return v;
    };
    const float w = float(src.width), h = float(src.height);
    const TriVertex a = corner(0, 0), b = corner(w, 0), cc = corner(w, h), d = corner(0, h);
    const TriVertex tris[2][3] = {{a, b, cc}, {a, cc, d}};
    BltTrianglesTex(source, tris, 2, state);
}

bool Image::FillPolygon(const float (*points)[2], int count, const DrawState& state)
{
    if (count < 3)
        return false;
    const uint32_t c = state.color.ToInt();
    std::vector<std::array<TriVertex, 3>> tris;
    // Makes count - 2 triangles that share point 0: five points give (0, 1, 2), (0, 2, 3) and (0,
    // 3, 4).
    for (int i = 2; i < count; ++i) {
        auto v = [&](int k) { return TriVertex{points[k][0], points[k][1], 0, 1, 0, 0, 0, 0, c}; };
        tris.push_back({v(0), v(i - 1), v(i)});
    }
    // The vertices already carry the colour, so the copied state turns colorize off to keep it
    // from being applied again.
    DrawState s = state;
    s.colorize = false;
    BltTrianglesTex(nullptr, reinterpret_cast<const TriVertex(*)[3]>(tris.data()), int(tris.size()), s);
    return true;
}

void Image::FillScanLines(const Span* spans, int count, const DrawState& state)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect{spans[i].x, spans[i].y, spans[i].width, 1}, state);
}

} // namespace fw
