#pragma once
// How visible one pixel of a plain image is.
namespace fw {
class Image;
}

namespace korvo::game::lib {

enum PixelValueKind : int { pixel_alpha = 0, pixel_brightness = 1 };

// 0 to 255: the pixel's alpha (kind 0) or the mean of its colour channels (kind 1); 0
// outside the image and for any other kind (kind 3, once meant, is logged).
int pixel_value(fw::Image& image, unsigned x, unsigned y, int kind);

} // namespace korvo::game::lib
