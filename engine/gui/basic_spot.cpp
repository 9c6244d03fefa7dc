#include "engine/gui/basic_spot.h"

namespace korvo::engine {

void BasicSpot::set_position(const Point& position)
{
    m_position = position;
    on_position_changed();
}

void BasicSpot::set_dimensions(const Size& dimensions)
{
    m_dimensions = dimensions;
    on_dimensions_changed();
}

void BasicSpot::set_rect(const Point& position, const Size& dimensions)
{
    const bool moved = position != m_position, resized = dimensions != m_dimensions;
    if (!moved && !resized)
        return;
    m_position = position;
    m_dimensions = dimensions;
    if (moved)
        on_position_changed();
    if (resized)
        on_dimensions_changed();
}

} // namespace korvo::engine
