/*
 * Weighs two rotations by the angle between them.
 */
#include "engine/a3d/interpolator.h"

#include <cmath>

namespace korvo::g::track {

math::QuaternionF blend(const math::QuaternionF& p, math::QuaternionF n, float c)
{
    float d = math::dot(p, n);
    // Both signs describe the same rotation; flipping one selects the shorter arc.
    if (d < 0.f) {
        n = -n;
        d = -d;
    }
    float kp, kn;
    // For tiny angles the sine nears 0 and could not serve as divisor.
    if (1.f - d > 0.01f) {
        float omega = std::acos(d);
        float s = std::sin(omega);
        kp = std::sin((1.f - c) * omega) / s;
        kn = std::sin(c * omega) / s;
    } else {
        kp = 1.f - c;
        kn = c;
    }
    return math::QuaternionF(kp * p.x + kn * n.x, kp * p.y + kn * n.y, kp * p.z + kn * n.z, kp * p.w + kn * n.w);
}

} // namespace korvo::g::track
