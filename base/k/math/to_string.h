#pragma once
// Text forms of two-component values: "x; y" in the C locale.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "k/math/vector2.h"

namespace korvo::math {

inline std::string to_string(const Vector2<int>& v)
{
    return std::to_string(v.x) + "; " + std::to_string(v.y);
}

// Shortest text that reads back to the same float ("%g" with enough digits).
inline std::string float_to_string(float f)
{
    char buf[32];
    for (int precision = 6; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f)
            break;
    }
    return buf;
}

inline std::string to_string(const Vector2<float>& v)
{
    return float_to_string(v.x) + "; " + float_to_string(v.y);
}

} // namespace korvo::math
