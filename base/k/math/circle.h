#pragma once
// Circles in the plane: a centre and a radius.
#include "k/math/rect.h"
#include "k/math/vector2.h"

namespace korvo::math {

template <class T>
struct Circle {
    Vector2<T> centre{};
    T radius{};

    constexpr Circle() = default;
    constexpr Circle(Vector2<T> c, T r) : centre(c), radius(r) {}
    constexpr Circle(T x, T y, T r) : centre(x, y), radius(r) {}

    // The square around the whole circle; right and bottom are the left and top plus the diameter.
    constexpr Rect<T> box() const
    {
        T left = centre.x - radius;
        T top = centre.y - radius;
        return Rect<T>(left, top, left + radius * 2, top + radius * 2);
    }
    friend constexpr bool operator==(const Circle& a, const Circle& b)
    {
        return a.centre == b.centre && a.radius == b.radius;
    }
};

using CircleF = Circle<float>;

} // namespace korvo::math
