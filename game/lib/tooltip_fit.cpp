/*
 * Places an extent on one axis, trying the mirrored fraction only when the preferred place needs a
 * push.
 */
#include "game/lib/tooltip_fit.h"

#include "k/log.h"

#include <cstdlib>

namespace korvo::game::lib {

namespace {
int clamp_into(int g, int s, int lo, int hi)
{
    if (g < lo)
        return lo;
    if (g + s > hi)
        return hi - s;
    return g;
}
} // namespace

AxisFit fit_axis(float a, float k, int s, int lo, int hi)
{
    if (hi - lo < s)
        soft_check_failed("tooltip_size <= fit_size");
    const int preferred = static_cast<int>(a - static_cast<float>(s) * k);
    const int held = clamp_into(preferred, s, lo, hi);
    if (held == preferred)
        return {preferred, false};
    const int mirrored = static_cast<int>(a - (1.0f - k) * static_cast<float>(s));
    const int mirrored_held = clamp_into(mirrored, s, lo, hi);
    // With a 95, k 0, s 20 and the range 0 to 100, the preferred 95 is pushed 15 down to 80, while
    // the mirror lies at 75 unpushed and wins. Equal pushes keep the unmirrored place.
    if (std::abs(mirrored_held - mirrored) < std::abs(held - preferred))
        return {mirrored_held, true};
    return {held, false};
}

} // namespace korvo::game::lib
