#pragma once
// Values reduced into a half-open range [low, high), as angles are into one turn.
#include <cmath>

namespace korvo::math {

// The value moved by whole range widths into [low, high). A value that is not finite, or
// an empty range, gives low: a heading must never become NaN and stay so.
inline float wrap_to_range(float value, float low, float high)
{
    const float width = high - low;
    if (!std::isfinite(value) || !(width > 0.f))
        return low;
    if (value >= low && value < high)
        return value;
    float wrapped = value - std::floor((value - low) / width) * width;
    // Rounding may land a value just below low on high itself.
    if (wrapped >= high || wrapped < low)
        wrapped = low;
    return wrapped;
}

} // namespace korvo::math
