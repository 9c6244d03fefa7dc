/*
 * Provides component-wise arithmetic, products and length for three numbers of one type. The
 * compound operators hold the arithmetic; binary plus, minus and scaling run them on a vector
 * taken by value, so the caller's operands stay unchanged. Length and normalization are for float
 * only.
 */
#pragma once
// Three-component values.
#include <cmath>

namespace korvo::math {

template <class T>
struct Vector3 {
    T x{};
    T y{};
    T z{};

    constexpr Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vector3& operator*=(T k) { x *= k; y *= k; z *= k; return *this; }
    friend constexpr Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
    friend constexpr Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
    friend constexpr Vector3 operator*(Vector3 a, T k) { return a *= k; }
    friend constexpr Vector3 operator*(T k, Vector3 a) { return a *= k; }
    friend constexpr Vector3 operator-(const Vector3& a) { return Vector3(-a.x, -a.y, -a.z); }
    friend constexpr bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend constexpr bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }
};

template <class T> using Point3 = Vector3<T>;
using Vector3F = Vector3<float>;

template <class T> constexpr T dot(const Vector3<T>& a, const Vector3<T>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), swapped it
// gives (0, 0, -1). Parallel inputs give zero.
template <class T> constexpr Vector3<T> cross(const Vector3<T>& a, const Vector3<T>& b)
{
    return Vector3<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float length(const Vector3<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// v / |v|; a zero vector stays as it is.
inline Vector3<float> normalized(const Vector3<float>& v)
{
    float l = length(v);
    // A NaN length fails this test too, so such a vector comes back unchanged. (3, 0, 4) has
    // length 5 and gives (0.6, 0, 0.8).
    return l > 0.f ? Vector3<float>(v.x / l, v.y / l, v.z / l) : v;
}

} // namespace korvo::math
