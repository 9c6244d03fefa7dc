#pragma once
// A motion along one axis toward a target: it accelerates up to its top speed and
// starts braking in time to stop on the target, which it never overshoots. The
// shifter's lines and the host's progress bar move with it.
namespace korvo::game::minigames {

class AccelMover {
public:
    // The brake is chosen so that the top speed stops within back_accel_path.
    void init(float speed, float speed_max, float acceleration, float back_accel_path);
    // The next position from x toward the goal after dt seconds; the goal itself once
    // the mover stops or would pass it.
    float update(float dt, float x, float goal);

    float speed() const { return m_speed; }
    float speed_max() const { return m_speed_max; }
    float acceleration() const { return m_acceleration; }
    float brake() const { return m_brake; }

private:
    float m_speed = 0;
    float m_speed_max = 0;
    float m_acceleration = 0;
    float m_brake = 0;
};

} // namespace korvo::game::minigames
