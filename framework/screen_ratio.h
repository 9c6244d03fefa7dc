#pragma once
// A width-to-height ratio in lowest terms: the application keeps one for its window, so
// a 4:3 window can be told from a wide one.
//
//   fw::ScreenRatio ratio;                        // 1:1
//   ratio.reduce_ratio(1024, 768);                // 4:3
//   bool wide = ratio.x * 3 > ratio.y * 4;
#include <cstdint>

namespace fw {

struct ScreenRatio {
    std::int32_t x = 1;
    std::int32_t y = 1;

    // Width and height divided by their greatest common divisor (Euclid's); 0 by 0,
    // which has no ratio, gives 1:1.
    ScreenRatio& reduce_ratio(std::int32_t width, std::int32_t height);

    constexpr bool operator==(const ScreenRatio&) const = default;
};

} // namespace fw
