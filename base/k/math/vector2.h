#pragma once
// Two-component values: points, vectors and sizes in int and float forms.
#include <cmath>
#include <cstdint>

namespace korvo::math {

template <class T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    template <class U>
    constexpr explicit Vector2(const Vector2<U>& other) : x(static_cast<T>(other.x)), y(static_cast<T>(other.y)) {}

    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(T k) { x *= k; y *= k; return *this; }
    constexpr Vector2& operator/=(T k) { x /= k; y /= k; return *this; }

    friend constexpr Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    friend constexpr Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
    friend constexpr Vector2 operator-(const Vector2& a) { return Vector2(-a.x, -a.y); }
    friend constexpr Vector2 operator*(Vector2 a, T k) { return a *= k; }
    friend constexpr Vector2 operator*(T k, Vector2 a) { return a *= k; }
    friend constexpr Vector2 operator/(Vector2 a, T k) { return a /= k; }
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

// A point and a size are the same two numbers; the names say what the caller means.
template <class T> using Point2 = Vector2<T>;
template <class T> using Dimensions2 = Vector2<T>;

using Vector2F = Vector2<float>;
using Vector2I = Vector2<std::int32_t>;
using Point2F = Point2<float>;
using Point2I = Point2<std::int32_t>;

template <class T> constexpr T dot(const Vector2<T>& a, const Vector2<T>& b) { return a.x * b.x + a.y * b.y; }
// The z component of the 3-D cross product.
template <class T> constexpr T cross(const Vector2<T>& a, const Vector2<T>& b) { return a.x * b.y - a.y * b.x; }
template <class T> constexpr T length_sq(const Vector2<T>& v) { return dot(v, v); }
inline float length(const Vector2<float>& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double length(const Vector2<double>& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// The vector turned a quarter turn (x, y) -> (-y, x).
template <class T> constexpr Vector2<T> perpendicular(const Vector2<T>& v) { return Vector2<T>(-v.y, v.x); }
inline Vector2<float> normalized(const Vector2<float>& v)
{
    float l = length(v);
    return l > 0.f ? v / l : v;
}

template <class T> constexpr int sign(T v) { return (T(0) < v) - (v < T(0)); }

} // namespace korvo::math
