// The visibility of one pixel of a plain image.
#include "game/lib/image_pixels.h"

#include "imaging/images/memory_image.h"
#include "lib_test_support.h"

#include <gtest/gtest.h>

namespace lib = korvo::game::lib;

// The image is 3 wide and 2 high, so (2, 1) is its last pixel. Coordinates outside it give 0, also
// ~0u, which is what -1 becomes as an unsigned number.
TEST(PixelValue, AlphaOrBrightnessInsideTheImage)
{
    fw::MemoryImage image(3, 2);
    image.SetPixel(2, 1, fw::argb(200, 30, 60, 91));
    struct Case {
        unsigned x, y;
        int kind, value;
    };
    const Case cases[] = {
        {2, 1, lib::pixel_alpha, 200}, {2, 1, lib::pixel_brightness, 60}, {0, 0, lib::pixel_alpha, 0},
        {3, 1, lib::pixel_alpha, 0},   {2, 2, lib::pixel_brightness, 0},  {2, 1, 2, 0},
        {~0u, 0, lib::pixel_alpha, 0},
    };
    korvo::test::LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(c.value, lib::pixel_value(image, c.x, c.y, c.kind)) << c.x << "," << c.y << " kind " << c.kind;
    EXPECT_EQ(0, lib::test::count_of(log.text(), "EXPECT:")) << "kind 2 logs nothing";
    // Kind 3 gives 0 like kind 2 but logs a failed check, so the silent cases had to be counted
    // before this call.
    EXPECT_EQ(0, lib::pixel_value(image, 2, 1, 3));
    EXPECT_EQ(1, lib::test::count_of(log.text(), "EXPECT: false"));
}
