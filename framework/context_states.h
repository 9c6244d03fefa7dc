#pragma once
// The states of a drawing context that the renderer sets on the device once and
// keeps while they stay: fog, culling, the clip, the first stage's operations and
// the alpha test. They are one block, so the renderer tells whether a context
// still holds what it applied last with one comparison before each drawing.
#include "imaging/images/color.h"
#include "imaging/images/image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fw {

struct ContextStates {
    float fog_density = 0;
    Rect clip;
    Color fog_color{0, 0, 0, 255};
    int32_t color_op = 4, alpha_op = 4; // modulate
    int32_t alpha_ref = 0, alpha_func = 8;
    bool two_sided = true;
    bool fog_enabled = false;
    bool alpha_test = false;
    bool operator==(const ContextStates&) const = default;
};

// The fields before the flags lie end to end, so their bytes are their values.
static_assert(offsetof(ContextStates, two_sided) ==
              sizeof(float) + sizeof(Rect) + sizeof(Color) + 4 * sizeof(int32_t));

// Whether two blocks hold the same states bit for bit, in one comparison of the
// bytes before the flags and one of each flag: what the renderer sets from them
// is their bits (a fog density of -0 is another value than +0; a NaN is itself).
inline bool same_states(const ContextStates& a, const ContextStates& b)
{
    return std::memcmp(&a, &b, offsetof(ContextStates, two_sided)) == 0 && a.two_sided == b.two_sided &&
           a.fog_enabled == b.fog_enabled && a.alpha_test == b.alpha_test;
}

} // namespace fw
