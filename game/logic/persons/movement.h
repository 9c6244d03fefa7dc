#pragma once
// A one-dimensional accelerated movement: a value that slides from one number to
// another, accelerating up to a top speed and braking so that it stops exactly on the
// target. Sliding images (persons, carried objects) read its value as their progress.
// The screens' own movement (game/lib/movement.h) follows moving targets; this one keeps
// the record persons are saved with.
#include "game/logic/persons/person_support.h"

namespace korvo::game::logic {

class PersonMovement {
public:
    // Value = from, speed 0, accelerations signed for the direction towards to;
    // complete at once when from equals to.
    void start(float from, float to, const MovementParams& params);
    // Advances by dt seconds. Parameters that could never carry the value to its
    // target (no acceleration or no top speed) finish the movement at once instead of
    // leaving it running for ever.
    void update(float dt);

    float value() const { return m_value; }
    float speed() const { return m_speed; }
    float accel() const { return m_accel; }
    float back_accel() const { return m_back_accel; }
    bool complete() const { return m_complete; }

    // u8 version 0, the six floats, u8 complete.
    void save(io::OStream& out) const;
    void load(io::IStream& in);

private:
    float m_value = 0.0f;
    float m_to = 0.0f;
    float m_speed = 0.0f;
    float m_accel = 0.0f;
    float m_back_accel = 0.0f;
    float m_speed_max = 0.0f;
    bool m_complete = true;
};

} // namespace korvo::game::logic
