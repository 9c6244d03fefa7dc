/*
 * Reduces a size by the last non-zero remainder: 1920 by 1080 has divisor 120 and becomes 16 by 9.
 */
#include "framework/screen_ratio.h"

namespace fw {

ScreenRatio& ScreenRatio::reduce_ratio(std::int32_t width, std::int32_t height)
{
    std::int64_t a = width, b = height;
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {
        x = y = 1;
        return *this;
    }
    x = std::int32_t(width / a);
    y = std::int32_t(height / a);
    return *this;
}

} // namespace fw
