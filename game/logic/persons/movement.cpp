/*
 * Slides one float from a start to a target at a limited speed. The start call fixes the signs and
 * limits, then each update adds speed, moves the value and, on arrival, sets the complete flag
 * that callers poll. The whole state is saved, so a loaded movement goes on in mid-slide.
 */
#include "game/logic/persons/movement.h"

#include <algorithm>
#include <cmath>

#include "k/io/stream.h"

namespace korvo::game::logic {

void PersonMovement::start(float from, float to, const MovementParams& params)
{
    // Going from 1 to 0 gives direction -1, so m_accel is negative and m_back_accel positive;
    // update reads the direction back from the sign of m_accel.
    const float direction = to >= from ? 1.0f : -1.0f;
    m_value = from;
    m_to = to;
    m_speed = 0.0f;
    m_accel = direction * std::fabs(params.accel_abs);
    m_back_accel = -direction * std::fabs(params.back_accel_abs);
    m_speed_max = std::fabs(params.speed_max_abs);
    m_complete = from == to;
}

void PersonMovement::update(float dt)
{
    if (m_complete || !(dt > 0.0f))
        return;
    const float accel = std::fabs(m_accel);
    const float back = std::fabs(m_back_accel);
    if (!(accel > 0.0f) || !(m_speed_max > 0.0f)) {
        m_value = m_to;
        m_speed = 0.0f;
        m_complete = true;
        return;
    }
    const float direction = m_accel >= 0.0f ? 1.0f : -1.0f;
    const float remaining = (m_to - m_value) * direction;
    // At speed 2 with a braking rate of 4 the braking distance is 2 * 2 / (2 * 4) = 0.5.
    float speed = std::fabs(m_speed);
    // Brake once the rest of the way is no longer than the braking distance; a small
    // least speed keeps the value reaching its target.
    if (back > 0.0f && speed > 0.0f && remaining <= speed * speed / (2.0f * back))
        speed = std::max(speed - back * dt, std::min(accel * dt, m_speed_max));
    else
        speed = std::min(speed + accel * dt, m_speed_max);
    m_speed = direction * speed;
    m_value += m_speed * dt;
    // A long step can overshoot; a rest of zero or less snaps the value onto the target.
    if ((m_to - m_value) * direction <= 0.0f) {
        m_value = m_to;
        m_speed = 0.0f;
        m_complete = true;
    }
}

void PersonMovement::save(io::OStream& out) const
{
    io::write_version(out, 0);
    out << m_value << m_to << m_speed << m_accel << m_back_accel << m_speed_max;
    out.write_pod(static_cast<std::uint8_t>(m_complete ? 1 : 0));
}

void PersonMovement::load(io::IStream& in)
{
    io::read_version(in, 0, "Movement");
    in >> m_value >> m_to >> m_speed >> m_accel >> m_back_accel >> m_speed_max;
    std::uint8_t complete = 1;
    in.read_pod(complete);
    m_complete = complete != 0;
}

} // namespace korvo::game::logic
