#include "game/minigames/walk/walk_markers.h"

#include "data_access/config.h"
#include "framework/graphics.h"

namespace korvo::walk {

float marker_radius()
{
    static engine::ConfigValueReadOnly<float> value("editor/@place_radius", 3.f);
    return value.get();
}

void draw_point(fw::Graphics& graphics, const math::Point2F& point, const fw::Color& colour)
{
    const float s = marker_radius();
    graphics.SetColor(colour);
    graphics.FillRect(static_cast<int>(point.x - s), static_cast<int>(point.y - s), static_cast<int>(2.f * s),
                      static_cast<int>(2.f * s));
}

void draw_segment(fw::Graphics& graphics, const math::SegmentF& segment, const fw::Color& colour)
{
    graphics.SetColor(colour);
    graphics.DrawLine(static_cast<float>(static_cast<int>(segment.start.x)),
                      static_cast<float>(static_cast<int>(segment.start.y)),
                      static_cast<float>(static_cast<int>(segment.end.x)),
                      static_cast<float>(static_cast<int>(segment.end.y)));
}

} // namespace korvo::walk
