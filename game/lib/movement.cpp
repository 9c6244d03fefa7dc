/*
 * Steps one number toward its target, and reads and stores the parameters that drive it. A start
 * or a new target gives both accelerations the sign of the direction to go, and each update then
 * either brakes or accelerates, moves the value and checks whether the target was crossed.
 * Completion stops further updates until a start or a different target clears it. The stream
 * operators at the end must read fields in the order they are written.
 */
#include "game/lib/movement.h"

#include "game/lib/value_readers.h"
#include "k/log.h"
#include "k/math/vector2.h"

#include <cmath>

namespace korvo::game::lib {

void MovementParams::read(const engine::XmlReader& reader, const std::string& prefix)
{
    accel_abs = xml_float(reader, prefix + "/@accel_abs", 0.0f, true);
    speed_max_abs = xml_float(reader, prefix + "/@speed_max_abs", 0.0f, true);
    back_accel_abs = xml_float(reader, prefix + "/@back_accel_abs", 0.0f, true);
}

namespace {
float direction(float value, float target) { return value <= target ? 1.0f : -1.0f; }
} // namespace

bool Movement::start(float value, float target, const MovementParams& params)
{
    m_value = value;
    m_target = target;
    m_speed = 0;
    // Both accelerations carry the direction's sign, so update() needs no direction of its own:
    // from 10 to 4 with accel_abs 3, m_accel is -3.
    const float dir = direction(value, target);
    m_accel = params.accel_abs * dir;
    m_back_accel = params.back_accel_abs * dir;
    m_speed_max = params.speed_max_abs;
    m_started = true;
    m_complete = value == target;
    return m_complete;
}

void Movement::set_target(float target)
{
    m_target = target;
    const float dir = direction(m_value, target);
    // The old sign is stripped before the new one is applied. The kept speed may now point away
    // from the target; update() then accelerates against it instead of braking.
    m_accel = std::fabs(m_accel) * dir;
    m_back_accel = std::fabs(m_back_accel) * dir;
    m_complete = m_value == target;
}

void Movement::set_value(float value)
{
    if (!m_complete)
        soft_check_failed("m_complete");
    m_value = value;
}

void Movement::update(float dt)
{
    if (m_complete || dt == 0.0f)
        return;
    bool braking = false;
    if (m_back_accel != 0.0f) {
        // The time braking needs to stop the movement. It is positive only when speed and braking
        // share a sign, that is, when the value moves toward the target.
        const float q = m_speed / m_back_accel;
        if (q > 0.0f) {
            // n steps of length dt stop the speed; this is the distance they cover.
            const float n = q / dt;
            // The speed drops before each move, hence n + 1. With speed 10, braking 5 and dt 1, n
            // is 2 and the distance is |20 - 15| = 5: one step of 5, then one of 0.
            const float stopping = std::fabs(m_speed * dt * n - 0.5f * n * (n + 1.0f) * m_back_accel * dt * dt);
            if (std::fabs(m_value - m_target) <= stopping) {
                braking = true;
                const float old_speed = m_speed;
                m_speed = m_speed - m_back_accel * dt;
                // Braking must not reverse the movement. If it stops short of the target, the next
                // update finds q at 0 and accelerates again.
                if (math::sign(m_speed) != math::sign(old_speed))
                    m_speed = 0.0f;
            }
        }
    }
    if (!braking) {
        m_speed += m_accel * dt;
        if (std::fabs(m_speed) > m_speed_max)
            m_speed = static_cast<float>(math::sign(m_speed)) * m_speed_max;
    }
    const float next = m_value + m_speed * dt;
    if (math::sign(m_value - m_target) == math::sign(next - m_target)) {
        m_value = next;
        return;
    }
    // Reached or passed: the step ends on the target.
    m_value = m_target;
    m_speed = 0.0f;
    m_complete = true;
}

bool SoftEdgeParams::read(const std::string& file_name, const std::string& prefix)
{
    engine::XmlReader reader;
    // Both checks come before the first assignment, so a failed read leaves the parameters as they
    // were.
    if (!reader.load(file_name) || !reader.exists(prefix + "/@size"))
        return false;
    size = reader.get_float(prefix + "/@size", 0.0f);
    alpha_max = reader.get_float(prefix + "/@alpha_max", 255.0f);
    // Needs the size read above: a size of 40 without smooth_len gives 20.
    smooth_len = reader.get_float(prefix + "/@smooth_len", size / 2);
    return true;
}

io::OStream& operator<<(io::OStream& out, const MovementParams& p)
{
    io::write_version(out, 0);
    out.write_pod(p.accel_abs);
    out.write_pod(p.speed_max_abs);
    out.write_pod(p.back_accel_abs);
    return out;
}

io::IStream& operator>>(io::IStream& in, MovementParams& p)
{
    io::skip_version(in);
    in.read_pod(p.accel_abs);
    in.read_pod(p.speed_max_abs);
    in.read_pod(p.back_accel_abs);
    return in;
}

namespace {
void write_bool(io::OStream& out, bool value) { out.write_byte(value ? 1 : 0); }
void read_bool(io::IStream& in, bool& value)
{
    std::uint8_t byte = 0;
    // A failed read keeps the flag's former value.
    if (in.read_byte(byte))
        value = byte != 0;
}
} // namespace

io::OStream& operator<<(io::OStream& out, const Movement& m)
{
    io::write_version(out, 1);
    write_bool(out, m.m_started);
    out.write_pod(m.m_value);
    out.write_pod(m.m_target);
    out.write_pod(m.m_speed);
    out.write_pod(m.m_accel);
    out.write_pod(m.m_back_accel);
    out.write_pod(m.m_speed_max);
    write_bool(out, m.m_complete);
    return out;
}

io::IStream& operator>>(io::IStream& in, Movement& m)
{
    const int version = io::read_version(in, 1, "Movement");
    if (version < 0)
        return in;
    // For a version-0 record m_started keeps what it held before the read.
    if (version >= 1)
        read_bool(in, m.m_started);
    in.read_pod(m.m_value);
    in.read_pod(m.m_target);
    in.read_pod(m.m_speed);
    in.read_pod(m.m_accel);
    in.read_pod(m.m_back_accel);
    in.read_pod(m.m_speed_max);
    read_bool(in, m.m_complete);
    return in;
}

io::OStream& operator<<(io::OStream& out, const SoftEdgeParams& p)
{
    io::write_version(out, 2);
    out.write_pod(p.size);
    out.write_pod(p.alpha_max);
    out.write_pod(p.smooth_len);
    return out;
}

io::IStream& operator>>(io::IStream& in, SoftEdgeParams& p)
{
    const int version = io::read_version(in, 2, "SoftEdgeParams");
    // The size comes first because older records derive the soft edge from it: a version-0 record
    // of size 64 gets alpha 255 and a soft edge of 32.
    if (version < 0 || !in.read_pod(p.size))
        return in;
    if (version >= 1)
        in.read_pod(p.alpha_max);
    else
        p.alpha_max = 255.0f;
    if (version >= 2)
        in.read_pod(p.smooth_len);
    else
        p.smooth_len = p.size / 2;
    return in;
}

} // namespace korvo::game::lib
