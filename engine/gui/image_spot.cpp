/*
 * Draws one image at the spot's place, either cut to the spot's size or scaled as a whole. The
 * setters only store state, and on_draw() works out the place and size from it on each call. The
 * source rectangle stays outside that path: it is stored and answered, but on_draw() does not read
 * it.
 */
#include "engine/gui/image_spot.h"

#include "framework/graphics.h"

#include <algorithm>
#include <cmath>

namespace korvo::engine {

void ImageSpot::set_image(const std::shared_ptr<fw::Image>& image)
{
    m_image = image;
    m_base_image = image;
}

BasicSpot::Size ImageSpot::image_dimensions() const
{
    return m_image ? Size{m_image->GetWidth(), m_image->GetHeight()} : Size{0, 0};
}

void ImageSpot::set_source_rect(const fw::Rect& rect)
{
    // The flag belongs in the test because use_full_image() clears the flag and leaves the
    // rectangle: setting the same rectangle again must switch it back on.
    if (m_has_source_rect && rect == m_source_rect)
        return;
    m_source_rect = rect;
    m_has_source_rect = true;
}

fw::Rect ImageSpot::source_rect() const
{
    if (m_has_source_rect)
        return m_source_rect;
    const Size size = image_dimensions();
    return fw::Rect{0, 0, size.x, size.y};
}

void ImageSpot::on_draw(fw::Graphics& g)
{
    if (!m_image)
        return;
    fw::Image* image = m_image.get();
    const int iw = image->GetWidth(), ih = image->GetHeight();
    int x = position().x, y = position().y;
    if (m_centered) {
        x = (dimensions().x - iw) / 2 + x;
        y = y + (dimensions().y - ih) / 2;
    }
    const SpotTint tint(g, m_color);
    // This branch ignores the spot's size. With iw 100 and a scale of 0.5, dest starts int(25.5) =
    // 25 to the right and is int(50.5) = 50 wide.
    if (m_scale != 1.0f) {
        // The whole image, shrunk or grown about the centre of its unscaled place; the
        // shift is truncated toward zero, so an odd grown image lies half a pixel right
        // of and below the centre.
        const fw::Rect dest{x + int((1.0f - m_scale) * float(iw) * 0.5f + 0.5f),
                            y + int((1.0f - m_scale) * float(ih) * 0.5f + 0.5f),
                            int(float(iw) * m_scale + 0.5f), int(float(ih) * m_scale + 0.5f)};
        const fw::Rect src{0, 0, iw, ih};
        if (m_mirror)
            g.DrawImageMirror(image, dest, src);
        else
            g.DrawImage(image, dest, src);
    } else {
        // An image smaller than the spot keeps its own size; a spot without width or height leaves
        // src empty and nothing is drawn.
        const fw::Rect src{0, 0, std::min(dimensions().x, iw), std::min(dimensions().y, ih)};
        if (!src.empty()) {
            if (m_mirror)
                g.DrawImageMirror(image, float(x), float(y), src);
            else
                g.DrawImage(image, float(x), float(y), src);
        }
    }
}

} // namespace korvo::engine
