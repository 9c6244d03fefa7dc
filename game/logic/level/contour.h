#pragma once
// Outline (contour) images: a band of one colour around the visible pixels of an image
// rectangle, its opacity falling off with the distance from the object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "imaging/images/memory_image.h"

namespace korvo::engine {
class XmlAttributesReader;
}

namespace korvo::game::logic {

// Left and top inclusive, right and bottom exclusive, in image pixels.
struct ContourRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ContourParams {
    std::uint32_t color = 0xFFFFFFFFu; // ARGB, alpha always 255
    int width = 3;
    int alpha_0 = 255;
    int alpha_1 = 255;
    bool smooth = true;

    // Reads "color" (r;g;b), "width", "alpha_0", "alpha_1", "smooth" of the node. Unless
    // skip_check is set the node must have "color" and "width"; false (nothing read) otherwise.
    bool load(const engine::XmlAttributesReader& skin, const std::string& node_path, bool skip_check = false);
};

// The alpha at which a pixel counts as visible for the plain builder (before the alpha
// factor): the common skin's "menu/game" / "visible_pixel_alpha", read on the first call
// that finds the common skin (a missing key is logged) and kept for the run, unless set
// first. 0 while neither happened.
// Where the alpha comes from while nothing set it: asked on each call until it answers
// (false: no skin loaded yet), then kept for the run. The game installs the common
// skin's value; with no source the alpha is 0.
using VisiblePixelAlphaSource = std::function<bool(float& alpha)>;
void set_visible_pixel_alpha_source(VisiblePixelAlphaSource source);
void set_visible_pixel_alpha(float alpha);
float visible_pixel_alpha();

// The unscaled alpha of a pixel of an image whose alpha was multiplied by k + 1.
float pixel_alpha_orig(const fw::MemoryImage& image, int x, int y, float k);
int pixel_alpha_orig_i(const fw::MemoryImage& image, int x, int y, float k);

// Whether the smooth outline of this rectangle and width is made by the one-wave builder
// (area * width^2 above 1000000) rather than the accurate one.
bool contour_uses_one_wave(const ContourRect& rect, int width);

using ContourImage = std::shared_ptr<fw::MemoryImage>;

// The result is (right - left + 2 width) by (bottom - top + 2 width); its pixel (ox, oy)
// lies over the source pixel (left - width + ox, top - width + oy). Null (logged) for a
// missing image, a negative width or a rectangle that leaves the image.
ContourImage create_contour(const fw::MemoryImage* image, const ContourRect& rect, float image_alpha_k,
                            const ContourParams& params);
ContourImage create_contour(const fw::MemoryImage* image, const ContourRect& rect, float image_alpha_k,
                            std::uint32_t color, int width, int alpha_0, int alpha_1, bool smooth);
ContourImage create_contour_plain(const fw::MemoryImage* image, const ContourRect& rect, float image_alpha_k,
                                  std::uint32_t color, int width, int alpha_0, int alpha_1);
ContourImage create_contour_smooth_accurate(const fw::MemoryImage* image, const ContourRect& rect,
                                            float image_alpha_k, std::uint32_t color, int width, int alpha_0,
                                            int alpha_1);
ContourImage create_contour_smooth_one_wave(const fw::MemoryImage* image, const ContourRect& rect,
                                            float image_alpha_k, std::uint32_t color, int width, int alpha_0,
                                            int alpha_1);

} // namespace korvo::game::logic
