/*
 * Moves a value toward a goal in time steps: init derives a braking rate, then update brakes or
 * accelerates the stored speed before advancing the position, so one mover serves one motion at a
 * time.
 */
#include "game/minigames/frame/accel_mover.h"

#include <cmath>

namespace korvo::game::minigames {

namespace {

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

} // namespace

void AccelMover::init(float speed, float speed_max, float acceleration, float back_accel_path)
{
    m_speed = speed;
    m_speed_max = speed_max;
    m_acceleration = acceleration;
    m_brake = speed_max * speed_max * sign(acceleration) / (2 * back_accel_path);
}

float AccelMover::update(float dt, float x, float goal)
{
    const float before = sign(x - goal);
    const float t = m_speed / m_brake;
    bool braking = false;
    if (t >= 0 && dt > 0) {
        // At speed 10, brake 10 and dt 0.1, n is 10 and the sum below gives |1 - 5.5| = 4.5, the
        // same as ten steps at speeds 9 down to 0.
        const float n = t / dt;
        // The distance still covered when braking in steps of dt.
        const float braking_distance = std::fabs(dt * m_speed - n * (n + 1) * dt * (dt * m_brake) / 2);
        if (std::fabs(x - goal) <= braking_distance) {
            braking = true;
            const float old_speed = m_speed;
            m_speed -= dt * m_brake;
            if (sign(m_speed) != sign(old_speed))
                m_speed = 0;
        }
    }
    if (!braking) {
        m_speed += dt * m_acceleration;
        if (std::fabs(m_speed) > m_speed_max)
            m_speed = std::copysign(m_speed_max, m_speed);
    }
    x += dt * m_speed;
    if (m_speed == 0)
        return goal;
    // A change of side means the step passed the goal. Starting on the goal makes before 0, so a
    // step off it also returns the goal.
    return sign(x - goal) == before ? x : goal;
}

} // namespace korvo::game::minigames
