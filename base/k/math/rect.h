/*
 * Stores four edges and derives size, emptiness and point membership from them on each call;
 * nothing sorts the edges, so a reversed rectangle stays as given and reports a negative width or
 * height.
 */
#pragma once
// Axis-parallel rectangles: left and top inclusive, right and bottom exclusive.
#include "k/math/vector2.h"

namespace korvo::math {

template <class T>
struct Rect {
    T left{};
    T top{};
    T right{};
    T bottom{};

    constexpr Rect() = default;
    constexpr Rect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

    constexpr T width() const { return right - left; }
    constexpr T height() const { return bottom - top; }
    // Negated comparisons make equal, reversed and NaN edges all count as empty.
    constexpr bool empty() const { return !(left < right) || !(top < bottom); }
    constexpr bool contains(const Vector2<T>& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    friend constexpr bool operator==(const Rect& a, const Rect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

using RectI = Rect<int>;
using RectF = Rect<float>;

} // namespace korvo::math
