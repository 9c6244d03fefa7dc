/*
 * Does component-wise arithmetic on four numbers. The operators treat w like the other three, so
 * they don't keep a point's w at 1. to_vector4 lifts a three-component value to a point, and xyz()
 * takes the first three back without dividing by w.
 */
#pragma once
// Four-component values: homogeneous points (w = 1) and plain quadruples.
#include "k/math/vector3.h"

namespace korvo::math {

template <class T>
struct Vector4 {
    T x{};
    T y{};
    T z{};
    // Zero by default, so a default-constructed value is not a point, unlike one built from three
    // numbers.
    T w{};

    constexpr Vector4() = default;
    // A point: w is 1.
    constexpr Vector4(T x_, T y_, T z_) : x(x_), y(y_), z(z_), w(T(1)) {}
    constexpr Vector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    constexpr Vector4& operator+=(const Vector4& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
    // Subtracting one point from another leaves w = 1 - 1 = 0, while adding them gives w = 2.
    constexpr Vector4& operator-=(const Vector4& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
    constexpr Vector4& operator*=(T k) { x *= k; y *= k; z *= k; w *= k; return *this; }
    friend constexpr Vector4 operator+(Vector4 a, const Vector4& b) { return a += b; }
    friend constexpr Vector4 operator-(Vector4 a, const Vector4& b) { return a -= b; }
    friend constexpr Vector4 operator-(const Vector4& a) { return Vector4(-a.x, -a.y, -a.z, -a.w); }
    friend constexpr Vector4 operator*(Vector4 a, T k) { return a *= k; }
    friend constexpr Vector4 operator*(T k, Vector4 a) { return a *= k; }
    friend constexpr bool operator==(const Vector4& a, const Vector4& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }

    constexpr Vector3<T> xyz() const { return Vector3<T>(x, y, z); }
};

using Vector4F = Vector4<float>;
using Vector4I = Vector4<int>;

template <class T> constexpr Vector4<T> to_vector4(const Vector3<T>& v) { return Vector4<T>(v.x, v.y, v.z, T(1)); }
template <class T> constexpr T dot(const Vector4<T>& a, const Vector4<T>& b)
{
    // The w product counts too: the points (1, 0, 0) and (0, 1, 0) give 1, not 0.
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace korvo::math
