/*
 * Keeps a spot's rectangle and runs its change hooks only after the new values are stored, so a
 * hook reads the final rectangle. SpotTint changes two graphics settings for the length of a
 * scope.
 */
#include "engine/gui/basic_spot.h"

#include "framework/graphics.h"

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
    // Compared before anything is stored: going from {0, 0} to {5, 0} at an equal size runs
    // on_position_changed alone.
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

SpotTint::SpotTint(fw::Graphics& g, const fw::Color& colour) : m_graphics(g), m_tinted(colour != fw::Color::White)
{
    if (!m_tinted)
        return;
    m_old_colour = g.GetColor();
    m_old_colourise = g.GetColorizeImages();
    g.SetColor(colour);
    g.SetColorizeImages(true);
}

SpotTint::~SpotTint()
{
    if (!m_tinted)
        return;
    m_graphics.SetColor(m_old_colour);
    m_graphics.SetColorizeImages(m_old_colourise);
}

} // namespace korvo::engine
