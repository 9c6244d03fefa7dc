// The spot's rectangle and the notices of its changes.
#include "korvo/engine/gui/spot.h"

namespace korvo::engine {

void BasicSpot::set_position(const korvo::math::Point2<int>& position)
{
    // The hook runs even when the position is unchanged, unlike in set_rect.
    m_position = position;
    on_position_changed();
}

void BasicSpot::set_dimensions(const korvo::math::Dimensions2<int>& dimensions)
{
    m_dimensions = dimensions;
    on_dimensions_changed();
}

void BasicSpot::set_rect(const korvo::math::Point2<int>& position, const korvo::math::Dimensions2<int>& dimensions)
{
    // Compared before storing, and both halves are stored before either hook runs, so
    // on_position_changed already sees the new dimensions. Passing the current rectangle calls
    // neither hook.
    const bool moved = position != m_position;
    const bool resized = dimensions != m_dimensions;
    m_position = position;
    m_dimensions = dimensions;
    if (moved)
        on_position_changed();
    if (resized)
        on_dimensions_changed();
}

} // namespace korvo::engine
