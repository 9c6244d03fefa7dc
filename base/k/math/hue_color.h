#pragma once
// The colour of a hue on the colour wheel, as the level editor's colour controls tint an
// image box with it.
#include "k/math/range.h"

#include <array>
#include <cstdint>

namespace korvo::math {

// Red, green and blue, each 0 to 255, of a hue given as a fraction of a turn. The wheel
// runs backwards and goes round once in two turns: 0 is red, a third of a turn magenta,
// two thirds blue, a whole turn cyan. Each of its six sectors blends two channels; a
// channel's share is truncated, so a half share is 127.
inline std::array<std::int32_t, 3> hue_to_color(float hue)
{
    float a = -hue;
    if (a < 0.f)
        a += 2.f;
    float s = 3.f * a + 1.f;
    if (s > 6.f)
        s -= 6.f;
    // A hue of more than a turn either way (or none at all) still lands on the wheel.
    if (!(s >= 0.f && s <= 6.f))
        s = wrap_to_range(s, 0.f, 6.f);
    const auto share = [](float f) { return static_cast<std::int32_t>(f * 255.f); };
    if (s <= 1.f)
        return {255, 0, share(1.f - s)};
    if (s <= 2.f)
        return {255, share(s - 1.f), 0};
    if (s <= 3.f)
        return {share(3.f - s), 255, 0};
    if (s <= 4.f)
        return {0, 255, share(s - 3.f)};
    if (s <= 5.f)
        return {0, share(5.f - s), 255};
    return {share(s - 5.f), 0, 255};
}

} // namespace korvo::math
