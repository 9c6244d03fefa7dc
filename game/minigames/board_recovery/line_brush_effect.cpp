#include "game/minigames/board_recovery/line_brush_effect.h"

#include "game/gui/brush_mask.h"
#include "game/minigames/frame/mini_game.h"
#include "game/scene/brush/brush_effect.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace korvo::board_recovery {

namespace {

// A cursor coordinate as a pixel: truncated toward zero, far values held where the
// stroke's arithmetic cannot overflow, and one that is not a number at 0.
int to_pixel(float v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e6f, 1.0e6f));
}

// How much of the picture shows at distance d from the path: all of it on the path,
// nothing at the brush's rim (nor anywhere with a brush of no size).
float reveal_factor(float d, float radius)
{
    if (!(d < radius))
        return 0;
    const float t = d / radius;
    return std::sqrt(1 - t * t);
}

std::uint32_t scaled_pixel(std::uint32_t argb, float factor)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float channel = float((argb >> shift) & 0xFFu) * factor;
        out |= (std::uint32_t(channel) & 0xFFu) << shift;
    }
    return out;
}

} // namespace

LineBrushEffect::LineBrushEffect() = default;
LineBrushEffect::~LineBrushEffect() = default;

void LineBrushEffect::set_picture(std::shared_ptr<fw::MemoryImage> picture)
{
    m_image_orig = std::move(picture);
    m_image_curr = m_image_orig ? std::make_shared<fw::MemoryImage>(*m_image_orig) : nullptr;
    m_distances.clear();
}

void LineBrushEffect::start(const math::Point2F& point)
{
    EXPECT(m_image_orig && m_image_curr);
    m_start_mode = start_hidden;
    reset_image(m_start_mode);
    m_active = true;
    m_last_point = point;
}

bool LineBrushEffect::update(float dt, const math::Point2F& point)
{
    if (!m_active)
        return false;
    const float nearest = stroke({to_pixel(m_last_point.x), to_pixel(m_last_point.y)},
                                 {to_pixel(point.x), to_pixel(point.y)});
    m_last_point = point;
    return nearest <= 1;
}

void LineBrushEffect::reset_image(int mode)
{
    m_distances.clear();
    if (!m_image_curr)
        return;
    if (mode == start_hidden)
        game::scene::set_image_alpha(*m_image_curr, 0);
    else if (m_image_orig)
        game::gui::copy_image_alpha(*m_image_curr, *m_image_orig);
    m_image_curr->BitsChanged();
    m_distances.assign(m_image_curr->PixelCount(), game::minigames::mini_game_no_time);
}

float LineBrushEffect::stroke(const math::Point2I& from, const math::Point2I& to)
{
    float nearest = game::minigames::mini_game_no_time;
    if (m_start_mode != start_hidden) {
        soft_check_failed("false");
        return nearest;
    }
    if (!m_image_orig || !m_image_curr)
        return nearest;
    const int width = m_image_orig->GetWidth(), height = m_image_orig->GetHeight();
    const std::size_t pixels = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    if (m_image_curr->PixelCount() != pixels || m_distances.size() != pixels)
        return nearest; // no trace was started on this picture
    const float radius = m_brush.size * 0.5f;
    auto outside = [&](int x, int y) { return x < 0 || y < 0 || x >= width || y >= height; };
    // The walk reaches only the ring of pixels next to the picture; a path that ends
    // farther out ends on an outside pixel of its own.
    if (radius >= 0 && (outside(from.x, from.y) || outside(to.x, to.y)))
        nearest = 0;
    const std::uint32_t* orig = m_image_orig->GetBits();
    std::uint32_t* curr = m_image_curr->GetBits();
    game::scene::for_each_stroke_pixel(from, to, radius, width, height, [&](int x, int y, float d) {
        if (outside(x, y)) {
            nearest = std::min(nearest, d);
            return;
        }
        if (game::scene::brush_profile_alpha(d, radius, m_brush.smooth_len, m_brush.alpha_max) <= 0)
            return;
        const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
        if (d < m_distances[at]) {
            m_distances[at] = d;
            curr[at] = scaled_pixel(orig[at], reveal_factor(d, radius));
        }
        if ((orig[at] >> 24) == 0)
            nearest = std::min(nearest, d);
    });
    m_image_curr->BitsChanged();
    return nearest;
}

} // namespace korvo::board_recovery
