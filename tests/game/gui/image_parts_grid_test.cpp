// The image parts grid: part sizes when the image is not a whole number of parts, the
// pixels of every part, a source of another size, and drawing the parts back together.
#include "game/gui/image_parts_grid.h"

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

namespace gui = korvo::game::gui;
using Size = korvo::math::Dimensions2<int>;

namespace {

// Every pixel tells its place.
std::shared_ptr<fw::MemoryImage> numbered(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(255, unsigned(x & 255), unsigned(y & 255), unsigned((x >> 8) | (y >> 8) << 4)));
    image->BitsChanged();
    return image;
}

TEST(ImagePartsGrid, PartsCoverImagesOfAnySize)
{
    struct Case {
        Size size;
        int by_x, by_y;
        Size part, last;
    };
    const Case cases[] = {
        {{1000, 600}, 3, 2, {334, 300}, {332, 300}},
        {{1024, 768}, 4, 3, {256, 256}, {256, 256}},
        {{7, 5}, 2, 2, {4, 3}, {3, 2}},
        {{9, 1}, 4, 1, {3, 1}, {0, 1}}, // more columns than the width fills: the last one is empty
    };
    for (const Case& c : cases) {
        gui::ImagePartsGrid grid;
        grid.init(c.size, c.by_x, c.by_y);
        ASSERT_EQ(std::size_t(c.by_x * c.by_y), grid.images().size());
        EXPECT_EQ(c.part, grid.part_size()) << c.size.x << "x" << c.size.y;
        const auto& last = grid.images().back();
        EXPECT_EQ(c.last, Size(last->GetWidth(), last->GetHeight())) << c.size.x << "x" << c.size.y;

        auto source = numbered(c.size.x, c.size.y);
        grid.copy_from(*source);
        for (int y = 0; y < c.size.y; ++y)
            for (int x = 0; x < c.size.x; ++x) {
                const int px = x / c.part.x, py = y / c.part.y;
                const fw::MemoryImage& part = *grid.images()[std::size_t(px + py * c.by_x)];
                ASSERT_EQ(source->GetPixel(x, y), part.GetPixel(x % c.part.x, y % c.part.y)) << x << "," << y;
            }
        // Drawn back together the parts are the image again.
        fw::MemoryImage back(c.size.x + 3, c.size.y + 2);
        back.Clear();
        {
            fw::Graphics g(&back);
            grid.draw(g, {3, 2});
        }
        for (int y = 0; y < c.size.y; ++y)
            for (int x = 0; x < c.size.x; ++x)
                ASSERT_EQ(source->GetPixel(x, y), back.GetPixel(x + 3, y + 2)) << x << "," << y;
    }
}

TEST(ImagePartsGrid, OnlyChangedPartsAreCommitted)
{
    gui::ImagePartsGrid grid;
    grid.init({20, 20}, 2, 2);
    std::vector<std::uint64_t> versions;
    for (const auto& part : grid.images())
        versions.push_back(part->BitsVersion());
    auto small = numbered(8, 8); // only the first part's area
    korvo::test::LogCapture log;
    grid.copy_from(*small);
    EXPECT_TRUE(grid.changed(0));
    EXPECT_FALSE(grid.changed(1));
    EXPECT_FALSE(grid.changed(3));
    grid.commit_changes();
    EXPECT_FALSE(grid.changed(0));
    EXPECT_GT(grid.images()[0]->BitsVersion(), versions[0]);
    EXPECT_EQ(versions[3], grid.images()[3]->BitsVersion());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: m_size_overall == image_size(image_src)"));
}

TEST(ImagePartsGrid, ASourceOfAnotherSizeWritesOnlyWhereBothReach)
{
    // Larger and smaller than the grid on each axis: nothing is written past a part
    // (the sanitizer run watches), and the shared area is copied.
    const Size sources[] = {{64, 64}, {5, 40}, {40, 5}, {1, 1}};
    for (const Size& s : sources) {
        gui::ImagePartsGrid grid;
        grid.init({30, 20}, 4, 3);
        auto source = numbered(s.x, s.y);
        grid.copy_from(*source);
        const Size part = grid.part_size();
        for (int y = 0; y < std::min(20, s.y); ++y)
            for (int x = 0; x < std::min(30, s.x); ++x)
                ASSERT_EQ(source->GetPixel(x, y),
                          grid.images()[std::size_t(x / part.x + (y / part.y) * 4)]->GetPixel(x % part.x, y % part.y))
                    << s.x << "x" << s.y << " at " << x << "," << y;
    }

    korvo::test::LogCapture log;
    gui::ImagePartsGrid none;
    none.init({10, 10}, 0, 2);
    EXPECT_TRUE(none.images().empty());
    auto source = numbered(10, 10);
    none.copy_from(*source);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: parts_num_by_x > 0 && parts_num_by_y > 0"));
}

} // namespace
