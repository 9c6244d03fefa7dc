#pragma once
// Rotations as quaternions {x, y, z, w}, w last.
#include <cmath>

namespace korvo::math {

template <class T>
struct Quaternion {
    T x{};
    T y{};
    T z{};
    T w{T(1)};

    constexpr Quaternion() = default;
    constexpr Quaternion(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    friend constexpr Quaternion operator-(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, -q.w); }
    friend constexpr bool operator==(const Quaternion& a, const Quaternion& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend constexpr bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }

    // The inverse rotation of a unit quaternion.
    static constexpr Quaternion conjugate(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, q.w); }
};

using QuaternionF = Quaternion<float>;

template <class T> constexpr T dot(const Quaternion<T>& a, const Quaternion<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// Each component divided by the length; a zero quaternion stays as it is.
inline QuaternionF normalized(const QuaternionF& q)
{
    float n = std::sqrt(dot(q, q));
    if (!(n > 0.f))
        return q;
    return QuaternionF(q.x / n, q.y / n, q.z / n, q.w / n);
}

} // namespace korvo::math
