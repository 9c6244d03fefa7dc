#pragma once
// The soft round brush that reveals and erases images, and the alpha copy that puts an
// image's original alpha back before an erasing stroke.
#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::game::lib {
struct SoftEdgeParams;
}

namespace korvo::game::gui {

// One pixel of the brush, relative to its centre.
struct BrushPixel {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t alpha = 0; // 1 or more
    bool operator==(const BrushPixel&) const = default;
};

// Every pixel of the brush whose alpha is above 0, x offsets outer, y offsets inner.
struct BrushMask {
    std::vector<BrushPixel> pixels;
};

// The largest diameter a brush may have: a size read from a data file never makes a
// table larger than this one (about 800 thousand pixels).
inline constexpr float brush_size_max = 1024.0f;

// Full alpha inside the diameter less the soft edge, falling as 1 - t * t over the edge
// (t from 0 to 1 across it) and nothing outside half the diameter. A size above
// brush_size_max, or one that is not a number, is logged and taken as the largest or as 0 (one pixel).
std::shared_ptr<BrushMask> make_brush_mask(const lib::SoftEdgeParams& brush);

// Every pixel of the image takes the alpha of the same pixel of the mask and keeps its
// colour. Sizes that differ are logged, and only the part the two share is copied.
void copy_image_alpha(fw::MemoryImage& image, const fw::MemoryImage& mask);

} // namespace korvo::game::gui
