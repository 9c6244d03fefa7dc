/*
 * Measures what a drawable shows at one point by drawing it, shifted, into a tiny image and
 * reading one pixel back. Both overloads first turn away points outside the bounding box, which
 * spares the drawing. A spot is drawn once as it is, while a render is drawn in two modes and then
 * gets its own mode back.
 */
#include "game/gui/pixel_visibility.h"

#include "engine/a3d/animation_render.h"
#include "engine/gui/animation_spot.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/profiler.h"

namespace korvo::game::gui {

namespace {
// The whole-number mean of red, green and blue, without alpha: 0xFFFF8000 gives (255 + 128 + 0) /
// 3 = 127.
int brightness(std::uint32_t argb) { return int(((argb >> 16 & 255) + (argb >> 8 & 255) + (argb & 255)) / 3); }
bool inside(float left, float top, float right, float bottom, const math::Point2F& p)
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}
} // namespace

int pixel_visibility(const engine::AnimationSpot& spot, const math::Point2F& point)
{
    ProfileScope scope("pixel_visibility(const AnimationSpot&)");
    const math::RectF box = spot.bounds();
    if (!inside(box.left, box.top, box.right, box.bottom, point))
        return 0;
    fw::MemoryImage probe(2, 2);
    probe.Clear();
    {
        fw::Graphics g(&probe);
        // Shifts the point to the origin, so that it lands on pixel (0, 0), the one read below.
        g.Translate(-point.x, -point.y);
        // Drawing changes nothing a caller sees: the spot's state stays as it was.
        const_cast<engine::AnimationSpot&>(spot).on_draw(g);
    }
    const std::uint32_t pixel = probe.GetPixel(0, 0);
    return spot.is_additive() ? brightness(pixel) : int(fw::alpha_of(pixel));
}

int pixel_visibility(const engine::a3d::AnimationRender& render, const math::Point2F& point)
{
    ProfileScope scope("pixel_visibility(const a3d::AnimationRender&)");
    if (!render.has_animation())
        return 0;
    const auto box = render.out_box();
    if (!inside(box[0], box[1], box[2], box[3], point))
        return 0;
    fw::MemoryImage probe(3, 3);
    auto& changed = const_cast<engine::a3d::AnimationRender&>(render);
    // Kept because centre_after overwrites the mode of an object the caller passed as const.
    const std::int32_t mode = render.draw_mode();
    auto centre_after = [&](std::int32_t draw_mode) {
        probe.Clear();
        changed.set_draw_mode(draw_mode);
        fw::Graphics g(&probe);
        // Puts the point on the centre pixel: for x = 50 the shift is -49, and 50 - 49 = 1.
        g.Translate(1 - point.x, 1 - point.y);
        render.render(g);
        return probe.GetPixel(1, 1);
    };
    std::uint32_t normal = 0, additive = 0;
    {
        ProfileScope normal_scope("visibility_for_blt_normal");
        normal = centre_after(fw::DRAWMODE_NORMAL);
    }
    {
        ProfileScope additive_scope("visibility_for_blt_additive");
        additive = centre_after(fw::DRAWMODE_ADDITIVE);
    }
    changed.set_draw_mode(mode);
    return std::max(int(fw::alpha_of(normal)), brightness(additive));
}

} // namespace korvo::game::gui
