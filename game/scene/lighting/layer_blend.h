#pragma once
// The pixel work of composing a darkening on the CPU, on whole 32-bit ARGB buffers:
// a layer copied, multiplied in or added, each tinted by a colour and optionally
// mirrored left to right. Tight loops instead of the general blit: a recomposition
// touches every pixel of the desktop several times.
#include <cstdint>

namespace fw {
class MemoryImage;
}

namespace korvo::game::scene::lighting {

enum class Blend { copy, multiply, add };

// Draws source (placed with its top-left at (x, y), clipped to the target) into target:
// copy writes the tinted source; multiply multiplies each channel by the tinted source's
// channel (÷ 255); add adds the tinted source weighted by its alpha, saturating.
void blend_layer(fw::MemoryImage& target, const fw::MemoryImage& source, int x, int y, std::uint32_t tint,
                 bool mirror, Blend mode);

// The inverse of an image: opaque, each colour channel 255 minus the source's.
void invert_into(fw::MemoryImage& target, const fw::MemoryImage& source);

} // namespace korvo::game::scene::lighting
