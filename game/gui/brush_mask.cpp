/*
 * Turns a brush size and soft edge into a list of pixel offsets with alphas, and copies alpha
 * between images. The size is bounded first, because the loop range and the reserved memory both
 * grow from it; each offset then gets its alpha from its distance to the centre. The two public
 * functions share no state.
 */
#include "game/gui/brush_mask.h"

#include "game/lib/movement.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <cmath>

namespace korvo::game::gui {

namespace {

float bounded_brush_size(float size)
{
    // This test comes first because comparisons with a NaN are false: it would pass the checks
    // below and reach the conversion to int.
    if (std::isnan(size)) {
        soft_check_failed("brush size is not a number");
        return 0;
    }
    if (size > brush_size_max) {
        soft_check_failed("brush size above ", brush_size_max, ": ", size);
        return brush_size_max;
    }
    return std::max(size, -brush_size_max);
}

int brush_alpha(float distance, float radius, float alpha_max, float smooth_len)
{
    if (distance > radius)
        return 0;
    // With radius 10, edge 4 and alpha_max 200, distance 8 gives t = 0.5 and alpha 150. An edge of
    // 0 never reaches the division, as distances above the radius have already returned.
    if (distance > radius - smooth_len) {
        const float t = (distance - (radius - smooth_len)) / smooth_len;
        return static_cast<int>((1 - t * t) * alpha_max);
    }
    return static_cast<int>(alpha_max);
}

} // namespace

std::shared_ptr<BrushMask> make_brush_mask(const lib::SoftEdgeParams& brush)
{
    const float size = bounded_brush_size(brush.size);
    const float radius = size / 2;
    // One pixel of margin beyond half the diameter on every side.
    const int k = static_cast<int>(-size / 2);
    auto mask = std::make_shared<BrushMask>();
    // Size 5 gives k = -2, so offsets run from -3 to 3 and the side is 7.
    const std::size_t side = std::size_t(3 - 2 * k);
    mask->pixels.reserve(side * side);
    for (int x = k - 1; x <= 1 - k; ++x)
        for (int y = k - 1; y <= 1 - k; ++y) {
            const float distance = std::sqrt(static_cast<float>(x * x + y * y));
            const int alpha = brush_alpha(distance, radius, brush.alpha_max, brush.smooth_len);
            if (alpha > 0)
                mask->pixels.push_back({x, y, alpha});
        }
    return mask;
}

void copy_image_alpha(fw::MemoryImage& image, const fw::MemoryImage& mask)
{
    EXPECT(image.GetWidth() == mask.GetWidth());
    EXPECT(image.GetHeight() == mask.GetHeight());
    const int width = std::min(image.GetWidth(), mask.GetWidth());
    const int height = std::min(image.GetHeight(), mask.GetHeight());
    if (width <= 0 || height <= 0)
        return;
    std::uint32_t* out = image.GetBits();
    const std::uint32_t* in = mask.GetBits();
    // Each image steps by its own width, so rows stay aligned even when the widths differ.
    const std::size_t out_pitch = std::size_t(image.GetWidth());
    const std::size_t in_pitch = std::size_t(mask.GetWidth());
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = out + std::size_t(y) * out_pitch;
        const std::uint32_t* from = in + std::size_t(y) * in_pitch;
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (from[x] & 0xFF000000u);
    }
    // The pixels were written directly, so the image has to be told that they changed.
    image.BitsChanged();
}

} // namespace korvo::game::gui
