/*
 * Draws the marks that answer a click and the rings that point out differences, all from filled
 * polygons, with no image files. Each renderer derives its look from m_age alone: a click mark
 * grows and fades over life_time, while the rings are traced round their boxes during draw_in_time
 * and then stay whole. Every shape is painted twice, first wider and dark, then narrower and
 * bright, so the order of the calls makes the outline.
 */
#include "game/scene/effects/click_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/graphics.h"

namespace korvo::game::scene {

namespace {

// A bar of the given half-length and half-width through the centre, turned by `angle`.
void fill_bar(fw::Graphics& g, const math::Point2F& c, float angle, float half_length, float half_width)
{
    // u runs along the bar and v across it. At angle 0 they are (1, 0) and (0, 1), and the corners
    // below go round the bar in order, so the polygon doesn't cross itself.
    const float ux = std::cos(angle), uy = std::sin(angle);
    const float vx = -uy, vy = ux;
    const float corners[4][2] = {
        {c.x - ux * half_length - vx * half_width, c.y - uy * half_length - vy * half_width},
        {c.x + ux * half_length - vx * half_width, c.y + uy * half_length - vy * half_width},
        {c.x + ux * half_length + vx * half_width, c.y + uy * half_length + vy * half_width},
        {c.x - ux * half_length + vx * half_width, c.y - uy * half_length + vy * half_width},
    };
    g.FillPolygon(corners, 4);
}

// An elliptic ring of short quads, `width` wide outside the radii, over the share
// `drawn` (0 to 1) of its turn.
void fill_ellipse_ring(fw::Graphics& g, const math::Point2F& c, float rx, float ry, float width, float drawn = 1.f)
{
    constexpr int segments = 32;
    // Rounded up, so any share above 0 shows at least one quad: 0.1 gives 3.2 and so 4 of 32, 0.5
    // gives 16, and 0 gives none.
    const int count = static_cast<int>(std::ceil(float(segments) * std::clamp(drawn, 0.f, 1.f)));
    for (int i = 0; i < count; ++i) {
        // The quarter turn taken off starts the ring at (c.x, c.y - ry), its top where y grows
        // downwards. Each quad ends at the very angle where the next begins, so no gaps open
        // between them.
        const float a0 = 2.f * std::numbers::pi_v<float> * float(i) / segments - std::numbers::pi_v<float> / 2.f;
        const float a1 = 2.f * std::numbers::pi_v<float> * float(i + 1) / segments - std::numbers::pi_v<float> / 2.f;
        const float quad[4][2] = {
            {c.x + std::cos(a0) * rx, c.y + std::sin(a0) * ry},
            {c.x + std::cos(a0) * (rx + width), c.y + std::sin(a0) * (ry + width)},
            {c.x + std::cos(a1) * (rx + width), c.y + std::sin(a1) * (ry + width)},
            {c.x + std::cos(a1) * rx, c.y + std::sin(a1) * ry},
        };
        g.FillPolygon(quad, 4);
    }
}

void fill_ring(fw::Graphics& g, const math::Point2F& c, float inner, float outer)
{
    fill_ellipse_ring(g, c, inner, inner, outer - inner);
}

} // namespace

ClickMarkRenderer::ClickMarkRenderer(GameInterface& desktop, ClickMark kind, const math::Point2F& position)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::text), m_kind(kind), m_position(position)
{
}

int ClickMarkRenderer::alpha() const
{
    // At a third of the life, left is 2/3 and the product just reaches 1, so the alpha is 255; at
    // half the life it is 191, and from the end on it is 0.
    const float left = std::clamp(1.f - m_age / life_time, 0.f, 1.f);
    // Full for the first third, so that a quick glance still catches it.
    return static_cast<int>(std::min(1.f, left * 1.5f) * 255.f);
}

void ClickMarkRenderer::draw(fw::Graphics& g)
{
    const int a = alpha();
    if (a <= 0)
        return;
    // The mark swells evenly from its own size to 1.4 times that, and is 1.2 times as large at
    // half its life.
    const float grow = 1.f + 0.4f * std::min(m_age / life_time, 1.f);
    const float r = size * grow;
    const float quarter = std::numbers::pi_v<float> / 4.f;
    // Set here so that the mark doesn't depend on the draw mode left by whatever was drawn before.
    g.SetDrawMode(fw::DRAWMODE_NORMAL);
    if (m_kind == ClickMark::missed) {
        // A dark edge under the red, so that the cross reads on light and dark paint alike.
        g.SetColor(fw::Color(40, 0, 0, a * 3 / 4));
        // The dark bars are 1.5 larger than the red ones in half-length and half-width, which
        // leaves an even rim. Both go down before any red, or the second would cover part of the
        // first red bar.
        fill_bar(g, m_position, quarter, r + 1.5f, 4.f);
        fill_bar(g, m_position, -quarter, r + 1.5f, 4.f);
        g.SetColor(fw::Color(235, 50, 40, a));
        fill_bar(g, m_position, quarter, r, 2.5f);
        fill_bar(g, m_position, -quarter, r, 2.5f);
        return;
    }
    // Any other kind gets a ring with a slanting stroke. The dark ring spans r - 4 to r + 1.5 and
    // the light one r - 2.5 to r, so 1.5 of dark shows on either side.
    g.SetColor(fw::Color(20, 20, 30, a * 3 / 4));
    fill_ring(g, m_position, r - 4.f, r + 1.5f);
    fill_bar(g, m_position, -quarter, r, 3.f);
    g.SetColor(fw::Color(225, 225, 235, a));
    fill_ring(g, m_position, r - 2.5f, r);
    fill_bar(g, m_position, -quarter, r - 1.5f, 1.5f);
}

DifferenceMarkRenderer::DifferenceMarkRenderer(GameInterface& desktop, std::vector<math::RectF> boxes)
    : BasicGameRenderer(desktop, foreground_plane, levels_drawing::tip_stars), m_boxes(std::move(boxes))
{
}

void DifferenceMarkRenderer::draw(fw::Graphics& g)
{
    // May go above 1 once the ring is complete, as fill_ellipse_ring clamps it. A zero
    // draw_in_time shows the whole ring at once instead of dividing by zero.
    const float drawn = draw_in_time > 0.f ? m_age / draw_in_time : 1.f;
    g.SetDrawMode(fw::DRAWMODE_NORMAL);
    for (const math::RectF& box : m_boxes) {
        const math::Point2F centre{(box.left + box.right) / 2.f, (box.top + box.bottom) / 2.f};
        // A little room round the object, and never a ring too small to see.
        const float rx = std::max(box.width() / 2.f * 1.2f + 4.f, 12.f);
        // A box of 100 by 40 gets radii of 64 and 28; one of 10 by 10 would get 10 and is raised
        // to 12.
        const float ry = std::max(box.height() / 2.f * 1.2f + 4.f, 12.f);
        g.SetColor(fw::Color(30, 10, 0, 170));
        // The dark ring reaches from rx - 1.5 to rx + 4.5 and the orange one from rx to rx + 3,
        // leaving a rim of 1.5 inside and outside. Both take the same share, so they grow
        // together.
        fill_ellipse_ring(g, centre, rx - 1.5f, ry - 1.5f, 6.f, drawn);
        g.SetColor(fw::Color(255, 120, 40, 255));
        fill_ellipse_ring(g, centre, rx, ry, 3.f, drawn);
    }
}

std::shared_ptr<ClickMarkRenderer> create_click_mark(GameInterface& desktop, ClickMark kind,
                                                     const math::Point2I& point)
{
    // The casts are needed because brace initialisation doesn't accept a narrowing from int to
    // float.
    return std::make_shared<ClickMarkRenderer>(desktop, kind,
                                               math::Point2F{static_cast<float>(point.x), static_cast<float>(point.y)});
}

} // namespace korvo::game::scene
