/*
 * Reads one number from one pixel, after checking that the pixel lies within the image.
 */
#include "game/lib/image_pixels.h"

#include "imaging/images/image.h"
#include "k/log.h"

namespace korvo::game::lib {

int pixel_value(fw::Image& image, unsigned x, unsigned y, int kind)
{
    // The coordinates are unsigned, so a negative one converted by the caller arrives as a huge
    // value and fails here too.
    if (x >= unsigned(image.GetWidth()) || y >= unsigned(image.GetHeight()))
        return 0;
    switch (kind) {
    case pixel_alpha:
        return image.do_get_pixel(int(x), int(y)).m_alpha;
    case pixel_brightness: {
        const fw::Color c = image.do_get_pixel(int(x), int(y));
        // Whole division: (255, 128, 0) gives 127.
        return (c.m_red + c.m_green + c.m_blue) / 3;
    }
    case 3:
        soft_check_failed("false");
        return 0;
    default:
        return 0;
    }
}

} // namespace korvo::game::lib
