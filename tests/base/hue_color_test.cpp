// The colour wheel of the editor's tint: where each sector blends which two channels, the
// truncation of a half share, and hues beyond a turn that must still give channels 0 to 255.
#include "k/math/hue_color.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using korvo::math::hue_to_color;
using Rgb = std::array<std::int32_t, 3>;

TEST(HueToColor, EachSectorOfTheWheelBlendsItsTwoChannels)
{
    struct HueCase {
        float hue;
        Rgb rgb;
    };
    const HueCase cases[] = {
        {0.f, {255, 0, 0}},        // red
        {0.25f, {255, 0, 191}},    // red toward magenta
        {0.5f, {127, 0, 255}},     // half way from magenta to blue, truncated
        {1.f, {0, 255, 255}},      // cyan
        {-0.25f, {255, 191, 0}},   // backwards from red, toward yellow
        {-0.5f, {127, 255, 0}},    // yellow toward green
        {-2.f / 3, {0, 255, 0}},   // green
    };
    for (const HueCase& c : cases)
        EXPECT_EQ(hue_to_color(c.hue), c.rgb) << "hue " << c.hue;
}

TEST(HueToColor, AHueFarOffTheWheelStillGivesChannelsOfAColour)
{
    for (float hue : {-7.3f, 5.6f, 1000.f, std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()})
        for (std::int32_t channel : hue_to_color(hue)) {
            EXPECT_GE(channel, 0) << "hue " << hue;
            EXPECT_LE(channel, 255) << "hue " << hue;
        }
}

} // namespace
