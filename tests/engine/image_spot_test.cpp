// The image spot and the base spot: geometry hooks, what part of the image is drawn
// (clipped to the spot, centred, scaled about its centre, mirrored) and the tint.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "engine/gui/image_spot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace engine = korvo::engine;
using P = korvo::math::Point2<int>;

struct Hooked : engine::BasicSpot {
    std::vector<std::string> journal;
    void on_position_changed() override { journal.push_back("position"); }
    void on_dimensions_changed() override { journal.push_back("dimensions"); }
    void on_draw(fw::Graphics&) override { journal.push_back("draw"); }
    bool on_update(float) override
    {
        journal.push_back("update");
        return true;
    }
};

TEST(BasicSpot, hooks_run_for_what_changed_and_drawing_needs_visibility)
{
    struct Case {
        P position, size;
        std::vector<std::string> journal;
    } cases[] = {
        {{0, 0}, {0, 0}, {}},
        {{1, 0}, {0, 0}, {"position"}},
        {{0, 0}, {3, 4}, {"dimensions"}},
        {{5, 5}, {3, 4}, {"position", "dimensions"}},
    };
    for (const Case& c : cases) {
        Hooked s;
        s.set_rect(c.position, c.size);
        EXPECT_EQ(s.journal, c.journal);
        EXPECT_EQ(s.position(), c.position);
        EXPECT_EQ(s.dimensions(), c.size);
    }
    Hooked s;
    s.set_position({0, 0}); // the single setters always tell
    s.set_dimensions({0, 0});
    fw::MemoryImage target(4, 4);
    fw::Graphics g(&target);
    s.draw(g);
    s.hide();
    s.draw(g);
    EXPECT_TRUE(s.update(0.1f)); // whatever the visibility
    EXPECT_EQ(s.journal, (std::vector<std::string>{"position", "dimensions", "draw", "update"}));
    EXPECT_FALSE(s.is_visible());
}

// A 6 x 4 image whose pixels tell their place: red 10 + x, green 10 + y.
std::shared_ptr<fw::MemoryImage> picture()
{
    auto image = std::make_shared<fw::MemoryImage>(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image->SetPixel(x, y, fw::argb(255, 10 + x, 10 + y, 0));
    return image;
}

// The image's (x, y) at each target pixel, or (-1, -1) where nothing was drawn.
std::vector<std::vector<P>> drawn(engine::ImageSpot& spot, int width = 16, int height = 12)
{
    fw::MemoryImage target(width, height);
    {
        fw::Graphics g(&target);
        // The nearest texel, unfiltered: each drawn pixel names the one it came from.
        g.SetFastStretch(true);
        spot.draw(g);
    }
    std::vector<std::vector<P>> out(size_t(height), std::vector<P>(size_t(width), P{-1, -1}));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (uint32_t p = target.GetPixel(x, y))
                out[size_t(y)][size_t(x)] = P{int(p >> 16 & 255) - 10, int(p >> 8 & 255) - 10};
    return out;
}

// The rectangle that holds every drawn pixel: x, y, width, height.
fw::Rect extent(const std::vector<std::vector<P>>& pixels)
{
    int l = 1 << 20, t = 1 << 20, r = -1, b = -1;
    for (int y = 0; y < int(pixels.size()); ++y)
        for (int x = 0; x < int(pixels[0].size()); ++x)
            if (pixels[size_t(y)][size_t(x)].x >= 0) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? fw::Rect{} : fw::Rect{l, t, r - l + 1, b - t + 1};
}

TEST(ImageSpot, draws_the_part_of_the_image_its_settings_say)
{
    struct Case {
        const char* name;
        P position, size;
        bool centered, mirror;
        float scale;
        fw::Rect extent;
        P first; // the image pixel at the extent's top-left corner (stretches sample pixel centres)
    } cases[] = {
        {"whole image", {2, 3}, {6, 4}, false, false, 1.0f, {2, 3, 6, 4}, {0, 0}},
        {"narrower spot shows the left part", {2, 3}, {4, 2}, false, false, 1.0f, {2, 3, 4, 2}, {0, 0}},
        {"mirrored", {2, 3}, {6, 4}, false, true, 1.0f, {2, 3, 6, 4}, {5, 0}},
        {"centred in a larger spot", {0, 0}, {10, 8}, true, false, 1.0f, {2, 2, 6, 4}, {0, 0}},
        {"centred with odd room rounds down", {0, 0}, {9, 7}, true, false, 1.0f, {1, 1, 6, 4}, {0, 0}},
        {"half size about the centre", {2, 3}, {6, 4}, false, false, 0.5f, {4, 4, 3, 2}, {1, 1}},
        {"double size shifts by the truncated half and ignores the spot size", {4, 4}, {1, 1}, false, false, 2.0f,
         {2, 3, 12, 8}, {0, 0}},
        {"scaled and mirrored", {2, 3}, {6, 4}, false, true, 0.5f, {4, 4, 3, 2}, {4, 1}},
        {"spot without size draws nothing", {2, 3}, {0, 0}, false, false, 1.0f, {}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ImageSpot spot;
        spot.set_image(picture());
        spot.set_rect(c.position, c.size);
        spot.set_centered(c.centered);
        spot.set_mirror(c.mirror);
        spot.set_scale(c.scale);
        const auto pixels = drawn(spot);
        const fw::Rect e = extent(pixels);
        EXPECT_EQ(e, c.extent);
        if (!e.empty()) {
            EXPECT_EQ(pixels[size_t(e.y)][size_t(e.x)], c.first);
        }
    }
}

TEST(ImageSpot, source_rect_is_reported_but_not_drawn_and_tint_is_restored)
{
    engine::ImageSpot spot;
    EXPECT_EQ(spot.image_dimensions(), (P{0, 0}));
    EXPECT_EQ(spot.source_rect(), (fw::Rect{}));
    spot.set_image(picture());
    EXPECT_EQ(spot.base_image(), spot.image());
    EXPECT_EQ(spot.image_dimensions(), (P{6, 4}));
    EXPECT_EQ(spot.source_rect(), (fw::Rect{0, 0, 6, 4}));
    spot.set_source_rect({2, 1, 2, 2});
    EXPECT_EQ(spot.source_rect(), (fw::Rect{2, 1, 2, 2}));
    spot.set_rect({0, 0}, {6, 4});
    EXPECT_EQ(drawn(spot)[0][0], (P{0, 0}));
    spot.use_full_image();
    EXPECT_EQ(spot.source_rect(), (fw::Rect{0, 0, 6, 4}));

    spot.set_color(fw::Color(255, 0, 255, 255));
    fw::MemoryImage target(8, 8);
    fw::Graphics g(&target);
    g.SetColor(fw::Color(9, 9, 9, 9));
    spot.draw(g);
    EXPECT_EQ(target.GetPixel(3, 2), fw::argb(255, 13, 0, 0)); // green tinted away
    EXPECT_EQ(g.GetColor(), fw::Color(9, 9, 9, 9));
    EXPECT_FALSE(g.GetColorizeImages());
}

// A white spot draws under whatever tint the caller has set and leaves it in place; any
// other colour replaces it while the tint lives, and the caller's comes back after.
TEST(SpotTint, white_keeps_the_callers_tint_and_another_colour_puts_it_back)
{
    fw::MemoryImage target(2, 2);
    fw::Graphics g(&target);
    const fw::Color caller(200, 100, 50, 255);
    g.SetColor(caller);
    g.SetColorizeImages(true);
    {
        const engine::SpotTint tint(g, fw::Color::White);
        EXPECT_EQ(g.GetColor(), caller);
        EXPECT_TRUE(g.GetColorizeImages());
    }
    EXPECT_EQ(g.GetColor(), caller);
    EXPECT_TRUE(g.GetColorizeImages());

    g.SetColorizeImages(false);
    {
        const engine::SpotTint tint(g, fw::Color(255, 255, 255, 128));
        EXPECT_EQ(g.GetColor(), fw::Color(255, 255, 255, 128));
        EXPECT_TRUE(g.GetColorizeImages());
    }
    EXPECT_EQ(g.GetColor(), caller);
    EXPECT_FALSE(g.GetColorizeImages());
}

} // namespace
