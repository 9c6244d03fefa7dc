/*
 * Draws the markers with the plain rectangle and line calls of the graphics object, cutting
 * coordinates to whole pixels. Whatever is drawn leaves its colour set on the graphics.
 */
#include "game/minigames/walk/walk_markers.h"

#include "data_access/config.h"
#include "framework/graphics.h"

#include <cmath>

namespace korvo::walk {

float marker_radius()
{
    // The setting is bound on the first call and read through the same object afterwards.
    static engine::ConfigValueReadOnly<float> value("editor/@place_radius", 3.f);
    return value.get();
}

void draw_point(fw::Graphics& graphics, const math::Point2F& point, const fw::Color& colour)
{
    const float s = marker_radius();
    graphics.SetColor(colour);
    // The casts cut toward zero: radius 3 at (10.7, 20.2) fills a 6 by 6 square from (7, 17).
    graphics.FillRect(static_cast<int>(point.x - s), static_cast<int>(point.y - s), static_cast<int>(2.f * s),
                      static_cast<int>(2.f * s));
}

void draw_segment(fw::Graphics& graphics, const math::SegmentF& segment, const fw::Color& colour)
{
    const float dx = segment.end.x - segment.start.x, dy = segment.end.y - segment.start.y;
    const float length_squared = dx * dx + dy * dy;
    // Too short to point anywhere: no line, and the graphics' colour is left alone.
    if (!(length_squared > 1.f))
        return;
    const float length = std::sqrt(length_squared);
    const math::Point2F u{dx / length, dy / length};
    // A quarter turn of u, used to spread the head to both sides. For an arrow from (0, 0) to
    // (100, 0), u is (1, 0) and q is (0, -1), so the head's strokes end at (90, 3) and (90, -3).
    const math::Point2F q{u.y, -u.x};
    const math::Point2F end = segment.end;
    auto line = [&](const math::Point2F& a, const math::Point2F& b) {
        graphics.DrawLine(static_cast<float>(static_cast<int>(a.x)), static_cast<float>(static_cast<int>(a.y)),
                          static_cast<float>(static_cast<int>(b.x)), static_cast<float>(static_cast<int>(b.y)));
    };
    graphics.SetColor(colour);
    line(segment.start, end);
    // An arrow head 10 pixels long and 6 wide at the end.
    line(end, {end.x - 10.f * u.x - 3.f * q.x, end.y - 10.f * u.y - 3.f * q.y});
    line(end, {end.x - 10.f * u.x + 3.f * q.x, end.y - 10.f * u.y + 3.f * q.y});
}

} // namespace korvo::walk
