// The walk's developer arrows: a line with a head at its end, and nothing at all for a
// segment too short to point anywhere.
#include "game/minigames/walk/walk_markers.h"

#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr std::uint32_t black = 0xFF000000u;

std::shared_ptr<fw::MemoryImage> canvas()
{
    auto image = std::make_shared<fw::MemoryImage>(40, 40);
    image->Fill(black);
    return image;
}

int lit_pixels(const fw::MemoryImage& image, int x0, int y0, int x1, int y1)
{
    int lit = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            lit += image.GetPixel(x, y) != black;
    return lit;
}

TEST(WalkMarkers, ASegmentIsAnArrowAndAShortOneNothing)
{
    const fw::Color before(0, 0, 255, 255), red(255, 0, 0, 255);
    struct Case {
        const char* what;
        korvo::math::SegmentF segment;
        bool drawn;
    };
    const Case cases[] = {
        {"length 30", {{5, 20}, {35, 20}}, true},
        {"length exactly 1", {{5, 20}, {6, 20}}, false},
        {"a point", {{5, 20}, {5, 20}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = canvas();
        fw::Graphics graphics(image.get());
        graphics.SetColor(before);
        korvo::walk::draw_segment(graphics, c.segment, red);
        EXPECT_EQ(graphics.GetColor() == red, c.drawn);
        EXPECT_EQ(graphics.GetColor() == before, !c.drawn) << "no colour is set for nothing drawn";
        EXPECT_EQ(lit_pixels(*image, 0, 0, 39, 39) > 0, c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_NE(image->GetPixel(15, 20), black) << "the shaft";
        // The head's two strokes run back from the end to 10 pixels behind it and 3 to
        // either side; nothing of it lies behind the tail.
        EXPECT_GT(lit_pixels(*image, 26, 21, 32, 23), 0) << "the stroke below the shaft";
        EXPECT_GT(lit_pixels(*image, 26, 17, 32, 19), 0) << "the stroke above the shaft";
        EXPECT_EQ(lit_pixels(*image, 5, 17, 20, 19), 0) << "no head at the start";
    }
}

} // namespace
