/*
 * Slides a hidden button's picture along the straight line between neighbouring places of a ring.
 * move_next() picks the target and starts the movement, update() advances it and calls stop() once
 * it completes, and draw() paints at the point drawn_position() works out from the movement's
 * value. The button is held by a plain pointer and not owned, so it must outlive its use here.
 */
#include "game/menu/picture_mover.h"

#include "engine/gui/text_button.h"
#include "framework/graphics.h"
#include "game/lib/wrap_index.h"
#include "k/log.h"

#include <cmath>

namespace korvo::game::menu {

void PictureMover::setup(engine::ImageTextPushButton* button, Place target, const lib::MovementParams& params,
                         bool linear)
{
    m_button = button;
    m_places.clear();
    // With a null button the list stays empty, which makes move_next() and stop() return early.
    if (button)
        m_places = {button->position(), target};
    m_params = params;
    m_linear = linear;
    m_index = 0;
    m_moving = false;
}

int PictureMover::wrapped(int index) const
{
    const int count = static_cast<int>(m_places.size());
    return count == 0 ? 0 : lib::wrap_index(index, count);
}

void PictureMover::move_next()
{
    if (!m_button || m_places.empty())
        return;
    m_moving = true;
    m_button->hide();
    // The index names the target from the outset, so stop() can land there at any moment and the
    // start is the place before it.
    m_index = wrapped(m_index + 1);
    const Place way = m_places[m_index] - m_places[wrapped(m_index - 1)];
    const float length = std::hypot(static_cast<float>(way.x), static_cast<float>(way.y));
    m_movement.start(0.0f, m_linear ? 1.0f : length, m_params);
}

void PictureMover::stop()
{
    m_moving = false;
    if (!m_button || m_places.empty())
        return;
    m_button->set_visible(true);
    m_button->set_position(m_places[m_index]);
}

void PictureMover::update(float dt)
{
    if (!m_moving)
        return;
    m_movement.update(dt);
    if (m_movement.complete())
        stop();
}

math::Point2F PictureMover::drawn_position() const
{
    if (m_places.empty())
        return {0.0f, 0.0f};
    const math::Point2F to(m_places[m_index]);
    if (!m_moving)
        return to;
    const math::Point2F from(m_places[wrapped(m_index - 1)]);
    math::Point2F way = to - from;
    const float v = m_movement.value();
    if (m_linear)
        return from + way * v;
    const float length = std::hypot(way.x, way.y);
    // For a way of (30, 40) the length is 50, so a value of 25 adds (15, 20). Coinciding places
    // give length 0, and the test avoids dividing by it.
    return length > 0.0f ? from + way * (v / length) : from;
}

void PictureMover::draw(fw::Graphics& graphics) const
{
    if (!m_moving || !m_button)
        return;
    const std::shared_ptr<fw::Image> button_image = m_button->state_image(m_button->state());
    if (!soft_check(button_image != nullptr, "button_image"))
        return;
    const math::Point2F at = drawn_position();
    graphics.DrawImage(button_image.get(), at.x, at.y);
}

} // namespace korvo::game::menu
