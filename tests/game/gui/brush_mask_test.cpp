// The soft brush's table of pixels and the alpha copy that goes with it.
#include "game/gui/brush_mask.h"

#include "base/log_capture.h"
#include "game/lib/movement.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lib = korvo::game::lib;
namespace gui = korvo::game::gui;

namespace {

// Fills just the three fields the tests vary; anything else in the params keeps its default.
lib::SoftEdgeParams brush(float size, float alpha_max, float smooth_len)
{
    lib::SoftEdgeParams params;
    params.size = size;
    params.alpha_max = alpha_max;
    params.smooth_len = smooth_len;
    return params;
}

// Linear search by offset from the brush centre. Null means that the table has no such pixel; a
// found pointer points into the mask and is valid only while the mask lives.
const gui::BrushPixel* find_pixel(const gui::BrushMask& mask, int x, int y)
{
    for (const auto& p : mask.pixels)
        if (p.x == x && p.y == y)
            return &p;
    return nullptr;
}

TEST(BrushMask, PixelsAndAlphasOfTheSoftEdge)
{
    struct Probe {
        int x, y;
        int alpha; // 0: not in the table
    };
    struct Case {
        const char* what;
        lib::SoftEdgeParams params;
        std::size_t count;
        std::vector<Probe> probes;
    };
    // The radius is half the size, so size 10 reaches 5: (3, 4) has 9 + 16 = 25 and lies on the
    // rim, while (4, 4) has 32 and falls outside. In the soft case (0, 4) gives (1 - 16/25) * 255
    // = 91.8, kept as 91, and dropping the 12 rim points leaves 81 - 12 = 69.
    const std::vector<Case> cases = {
        {"one pixel", brush(1, 255, 0.5f), 1, {{0, 0, 255}, {1, 0, 0}}},
        // Hard edge: every lattice point within radius 5, 81 of them, at the full alpha.
        {"hard edge", brush(10, 200, 0), 81, {{0, 0, 200}, {5, 0, 200}, {3, 4, 200}, {4, 4, 0}, {6, 0, 0}}},
        // Soft over the whole radius: (1 - (d / 5)^2) * 255 truncated; the 12 rim points are 0.
        {"soft edge", brush(10, 255, 5), 69, {{0, 0, 255}, {0, 4, 91}, {3, 0, 163}, {5, 0, 0}, {3, 4, 0}}},
        {"no size", brush(0, 255, 0), 1, {{0, 0, 255}}},
        {"no alpha", brush(10, 0, 2), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mask = gui::make_brush_mask(c.params);
        // Even a brush with no alpha must return a mask, one with an empty table, rather than
        // null.
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->pixels.size(), c.count);
        for (const auto& probe : c.probes) {
            // A pixel stored with alpha 0 fails here too: a fully transparent pixel has to be left
            // out of the table, not kept as an entry.
            const auto* p = find_pixel(*mask, probe.x, probe.y);
            // -1: not in the table.
            EXPECT_EQ(p ? p->alpha : -1, probe.alpha == 0 ? -1 : probe.alpha) << probe.x << "," << probe.y;
        }
    }
}

TEST(BrushMask, ColumnsOuterRowsInner)
{
    const auto mask = gui::make_brush_mask(brush(4, 255, 0));
    // Stops the test before the indexing below could run past a short table.
    ASSERT_GE(mask->pixels.size(), 3u);
    // With radius 2, column -2 holds only y = 0, since 4 + y * y must not exceed 4. Column -1 then
    // starts at y = -1, because 1 + 4 is already too far.
    EXPECT_EQ(mask->pixels[0], (gui::BrushPixel{-2, 0, 255}));
    EXPECT_EQ(mask->pixels[1], (gui::BrushPixel{-1, -1, 255}));
    for (std::size_t i = 1; i < mask->pixels.size(); ++i) {
        const auto &a = mask->pixels[i - 1], &b = mask->pixels[i];
        // The comparison is strict, so a pixel listed twice fails as well as one out of order.
        EXPECT_TRUE(a.x < b.x || (a.x == b.x && a.y < b.y)) << i;
    }
}

TEST(BrushMask, SizesFromDataAreBoundedAndLogged)
{
    struct Case {
        const char* what;
        float size;
        std::size_t most_pixels;
    };
    const std::vector<Case> cases = {
        {"huge", 1e9f, std::size_t(gui::brush_size_max * gui::brush_size_max)},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        const auto mask = gui::make_brush_mask(brush(c.size, 255, 0));
        // An upper bound only: a huge size may give fewer pixels than the full square, and a NaN
        // size at most one.
        EXPECT_LE(mask->pixels.size(), c.most_pixels);
        EXPECT_NE(log.text().find("EXPECT: brush size"), std::string::npos);
    }
}

TEST(CopyImageAlpha, AlphaFromTheMaskColourKept)
{
    struct Case {
        const char* what;
        int mask_width, mask_height;
        bool logged;
    };
    // The image is 3 x 2. A taller mask covers it completely, yet the mismatch in size must still
    // be logged.
    const std::vector<Case> cases = {
        {"same size", 3, 2, false},
        {"mask narrower", 2, 2, true},
        {"mask taller", 3, 5, true},
        {"empty mask", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        fw::MemoryImage image(3, 2);
        // Image and mask differ in colour as well as alpha, so copying more than the alpha would
        // show.
        image.Fill(fw::argb(10, 1, 2, 3));
        fw::MemoryImage mask(c.mask_width, c.mask_height);
        mask.Fill(fw::argb(200, 90, 90, 90));
        korvo::game::gui::copy_image_alpha(image, mask);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Only the overlap takes the mask's 200. With the 2 x 2 mask, column 2 keeps its
                // own alpha of 10; with the empty mask every pixel does.
                const bool shared = x < c.mask_width && y < c.mask_height;
                EXPECT_EQ(image.GetPixel(x, y), fw::argb(shared ? 200 : 10, 1, 2, 3)) << x << "," << y;
            }
        // Compared in both directions: matching sizes must not log this message.
        EXPECT_EQ(log.text().find("EXPECT: image.Get") != std::string::npos, c.logged);
    }
}

} // namespace
