#pragma once
// The states of a drawing context that the renderer sets on the device once and
// keeps while they stay: fog, culling, the clip, the first stage's operations and
// the alpha test. They are one block, so the renderer tells whether a context
// still holds what it applied last with one comparison before each drawing.
#include "framework/color.h"
#include "framework/image.h"

#include <cstdint>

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

} // namespace fw
