/*
 * Places an object's image box in level coordinates and answers two questions from it: the
 * rectangle round it, and whether a point falls on a visible pixel. Both queries call placed(),
 * which works everything out anew from the object's current position and look, so nothing here
 * goes stale when the object moves.
 */
#include "headless_shape.h"

#include <algorithm>
#include <cmath>

#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/material_obj.h"

namespace korvo::game::headless {

HeadlessShape::Placed HeadlessShape::placed() const
{
    Placed out;
    // A copy, so sizing it below leaves the object's own box as the marking gave it.
    logic::ObjBox box = m_obj.position().image_box;
    if (logic::LevelContext* game = m_obj.game()) {
        if (std::shared_ptr<logic::PresentationData> look =
                game->objs_data_manager().presentation_data(m_obj.presentation_curr_name())) {
            out.image = &m_images.info(look->file_name);
            // A box the marking did not size takes its image's size around its pivot.
            if (!box.image_params_inited())
                box.set_params(m_images.params(*look));
        }
    }
    math::Point2F origin = m_obj.position().point;
    if (logic::LevelContext* game = m_obj.game()) {
        const logic::Position& pos = m_obj.position();
        // A negative plane means the point is already in level coordinates. The window's origin is
        // added last, after the plane's mapping.
        if (pos.plane >= 0)
            if (logic::PlanePtr plane = logic::plane_at(game->planes(), static_cast<std::size_t>(pos.plane)))
                origin = plane->to_level(origin);
        origin = origin + game->window_origin(pos.window);
    }
    out.corners = box.corners();
    for (math::Point2F& c : out.corners)
        c = c + origin;
    return out;
}

math::RectF HeadlessShape::bounding_rect() const
{
    const Placed p = placed();
    math::RectF r{p.corners[0].x, p.corners[0].y, p.corners[0].x, p.corners[0].y};
    for (const math::Point2F& c : p.corners) {
        r.left = std::min(r.left, c.x);
        r.top = std::min(r.top, c.y);
        r.right = std::max(r.right, c.x);
        r.bottom = std::max(r.bottom, c.y);
    }
    return r;
}

bool HeadlessShape::hit_test(const math::Point2F& draw_pos) const
{
    const Placed p = placed();
    const auto& c = p.corners;
    const bool upright = c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x &&
                         c[0].x < c[1].x && c[0].y < c[3].y;
    if (!upright || !p.image || !p.image->loaded)
        return bounding_rect().contains(draw_pos);
    const float u = (draw_pos.x - c[0].x) / (c[1].x - c[0].x);
    const float v = (draw_pos.y - c[0].y) / (c[3].y - c[0].y);
    // Written as a negated test so that NaN also misses. A box 200 wide showing a 100-pixel image,
    // hit 50 from its left edge, gives u = 0.25 and column 25, or column 75 when mirrored.
    if (!(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f))
        return false;
    const logic::ObjBox& box = m_obj.position().image_box;
    const float iu = box.mirror_x ? 1.0f - u : u;
    const float iv = box.mirror_y ? 1.0f - v : v;
    return p.image->pixel_visible(static_cast<int>(iu * static_cast<float>(p.image->width)),
                                  static_cast<int>(iv * static_cast<float>(p.image->height)));
}

} // namespace korvo::game::headless
