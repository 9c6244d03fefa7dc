/*
 * Scrolls a level's depth planes together and finds planes and window boxes by index or point.
 * Scrolling changes the shared Plane objects themselves, so every list holding the same plane sees
 * the move.
 */
#include "game/logic/level/plane.h"

#include <cmath>

namespace korvo::game::logic {

PlanePtr make_centred_plane(const Point2F& d, float screen_w, float screen_h)
{
    return std::make_shared<Plane>(Point2F((screen_w - d.x) / 2, (screen_h - d.y) / 2), d);
}

PlanePtr plane_at(const Planes& planes, std::size_t index)
{
    return index < planes.size() ? planes[index] : nullptr;
}

void scroll_planes(const Planes& planes, float x, float s)
{
    if (planes.empty() || !planes[0])
        return;
    Plane& p0 = *planes[0];
    float t = p0.position().x - x;
    if (t > 0)
        t = 0;
    if (s > t + p0.width())
        t = s - p0.width();
    // The step actually taken after both limits, fixed before the loop moves the first plane. With
    // that plane at 0 and 1200 wide on a 1000 screen, x = 300 is cut to c = 200; a 1400 wide plane
    // has f = 400 / 200 = 2 and moves 400.
    float c = p0.position().x - t;
    float span = p0.width() - s;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (!planes[i])
            continue;
        Plane& p = *planes[i];
        float f = 1;
        if (i > 0) {
            // A first plane exactly as wide as the screen never moves, so neither do the
            // others (the factor would be a division by zero).
            f = span != 0 ? (p.width() - s) / span : 0.f;
            if (!std::isfinite(f))
                f = 0;
        }
        p.set_position(Point2F(p.position().x - c * f, p.position().y));
    }
}

void scroll_planes(const Planes& planes, float x) { scroll_planes(planes, x, logical_screen_width()); }

int find_box_containing(const WindowBoxes& boxes, const Point2F& p)
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].contains(p))
            return static_cast<int>(i);
    return -1;
}

} // namespace korvo::game::logic
