// Cutting a picture along a mask's flat colours, and drawing random points from a mask.
#include "game/minigames/frame/image_cutter_by_mask.h"
#include "support/random_guard.h"
#include "game/minigames/frame/mask_image.h"

#include "base/log_capture.h"
#include "imaging/images/memory_image.h"
#include "k/random.h"

#include <gtest/gtest.h>

#include <map>

namespace minigames = korvo::game::minigames;
using korvo::math::Point2I;

namespace {

// Exercises the cutter and the random point source on tiny images built in memory, so that every
// expected box, colour and pixel can be worked out by hand. For the cutter, a mask written as
// letters is paired with a picture of chosen size, and the pieces read back are compared in order.
// For the point source, grey_mask sets pixels by the sum of their channels, and the draws are
// checked with and without a minimum distance. Flawed input is checked through the captured log as
// well as the result.
constexpr std::uint32_t black = fw::argb(255, 0, 0, 0);
constexpr std::uint32_t red = fw::argb(255, 255, 0, 0);
constexpr std::uint32_t green = fw::argb(255, 0, 255, 0);

// A mask from rows of letters: '.' black, 'r' red, 'g' green.
std::shared_ptr<fw::MemoryImage> mask_of(const std::vector<std::string>& rows)
{
    auto mask = std::make_shared<fw::MemoryImage>(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[0].size()); ++x)
            mask->SetPixel(x, y, rows[y][x] == 'r' ? red : rows[y][x] == 'g' ? green : black);
    return mask;
}

// Each pixel different, with an alpha that grows along x.
std::shared_ptr<fw::MemoryImage> picture(int width, int height)
{
    // Red holds x and green holds y, so a pixel copied from the wrong place shows up. Alpha is 20,
    // 60, 100 and so on; it fits in eight bits only up to x = 5, where it is 220.
    auto image = std::make_shared<fw::MemoryImage>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixel(x, y, fw::argb(unsigned(40 * x + 20), unsigned(x), unsigned(y), 7));
    return image;
}

struct Seen {
    Point2I position;
    int width, height;
    std::uint32_t colour;
    bool operator==(const Seen&) const = default;
};

TEST(ImageCutterByMask, PiecesInTheOrderOfTheirLeftmostColumn)
{
    struct Case {
        const char* what;
        std::vector<std::string> mask;
        std::vector<Seen> pieces;
    };
    // Each expected box is the bounding box of one connected blob, so boxes may overlap. In "rg"
    // over "gg" the red pixel is alone at the top left, while green holds the other three pixels
    // and so has a 2 by 2 box that also starts at 0, 0.
    const std::vector<Case> cases = {
        {"one flat colour", {"rrr", "rrr"}, {{{0, 0}, 3, 2, red}}},
        {"two blobs of one colour on black",
         {".....", ".r...", "...rr", "...rr"},
         {{{0, 0}, 5, 4, black}, {{1, 1}, 1, 1, red}, {{3, 2}, 2, 2, red}}},
        {"touching only at a corner",
         {"r.", ".r"},
         {{{0, 0}, 1, 1, red}, {{0, 1}, 1, 1, black}, {{1, 0}, 1, 1, black}, {{1, 1}, 1, 1, red}}},
        {"a column owned from above", {"rg", "gg"}, {{{0, 0}, 1, 1, red}, {{0, 0}, 2, 2, green}}},
        // Rows would meet green before red; the columns meet red first.
        {"numbered by columns, not rows",
         {".g", "r."},
         {{{0, 0}, 1, 1, black}, {{0, 1}, 1, 1, red}, {{1, 0}, 1, 1, green}, {{1, 1}, 1, 1, black}}},
        // The left piece reaches furthest up only right of its leftmost column.
        {"the topmost pixel of the leftmost column",
         {"gr", "rr", "gg"},
         {{{0, 0}, 1, 1, green}, {{0, 0}, 2, 2, red}, {{0, 2}, 2, 1, green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mask = mask_of(c.mask);
        // The picture takes its size from the mask because the two have to match for anything to
        // be cut. The last argument, 0, is the shadow's strength, and the pieces then carry no
        // shadow image.
        minigames::ImageCutterByMask cutter(picture(mask->GetWidth(), mask->GetHeight()), mask, 0);
        std::vector<Seen> seen;
        for (const auto& p : cutter.pieces()) {
            seen.push_back({p.position, p.image->GetWidth(), p.image->GetHeight(),
                            fw::argb(unsigned(p.alpha), unsigned(p.red), unsigned(p.green), unsigned(p.blue))});
            EXPECT_EQ(p.shadow, nullptr);
        }
        EXPECT_EQ(seen, c.pieces);
    }
}

TEST(ImageCutterByMask, PiecesHoldTheirOwnPixelsAndShadows)
{
    // Red covers (0, 0), (0, 1) and (1, 1), which makes a 2 by 2 box with a hole at (1, 0). The
    // black pixels are all joined around it, hence two pieces.
    auto mask = mask_of({"r..", "rr.", "..."});
    auto image = picture(3, 3);
    minigames::ImageCutterByMask cutter(image, mask, 128);
    ASSERT_EQ(cutter.pieces().size(), 2u);
    const auto& blob = cutter.pieces()[0]; // red owns the first column's top
    ASSERT_EQ(blob.position, (Point2I{0, 0}));
    ASSERT_EQ(blob.image->GetWidth(), 2);
    // The pixels of the piece come over unchanged; the rest of its box is clear.
    EXPECT_EQ(blob.image->GetPixel(0, 0), image->GetPixel(0, 0));
    EXPECT_EQ(blob.image->GetPixel(1, 1), image->GetPixel(1, 1));
    EXPECT_EQ(blob.image->GetPixel(1, 0), 0u);
    ASSERT_TRUE(blob.shadow);
    // 128 * 60 / 256 = 30 at x = 1.
    EXPECT_EQ(blob.shadow->GetPixel(1, 1), fw::argb(30, 0, 0, 0));
    EXPECT_EQ(blob.shadow->GetPixel(1, 0), 0u);
    // Labels lie row by row, three to a row, and count pieces from 1: piece 0 is labelled 1 and
    // the black piece 2.
    EXPECT_EQ(cutter.labels()[1 + 1 * 3], 1);
    EXPECT_EQ(cutter.labels()[2], 2);
}

TEST(ImageCutterByMask, MissingOrMismatchedImagesGiveNoPieces)
{
    struct Case {
        const char* what;
        std::shared_ptr<fw::MemoryImage> image, mask;
        const char* logged;
    };
    // In the last case the widths agree, so it is the height check alone that has to stop the
    // cutting.
    const std::vector<Case> cases = {
        {"no mask", picture(2, 2), nullptr, "m_image && m_mask"},
        {"no image", nullptr, mask_of({"r"}), "m_image && m_mask"},
        {"other size", picture(2, 3), mask_of({"rr", "rr"}), "m_image->GetHeight() == m_mask->GetHeight()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        minigames::ImageCutterByMask cutter(c.image, c.mask, 0);
        EXPECT_TRUE(cutter.pieces().empty());
        EXPECT_NE(log.text().find(std::string("EXPECT: ") + c.logged), std::string::npos);
    }
}

fw::MemoryImage grey_mask(int width, int height, std::initializer_list<std::pair<Point2I, unsigned>> lit)
{
    fw::MemoryImage mask(width, height);
    mask.Fill(fw::argb(255, 0, 0, 0));
    for (const auto& [at, sum] : lit) {
        // Fills red, then green, then blue: 382 becomes 255, 127, 0. The sum must not exceed 765,
        // or blue would pass 255.
        const unsigned r = std::min(sum, 255u), g = std::min(sum - r, 255u), b = sum - r - g;
        mask.SetPixel(at.x, at.y, fw::argb(255, r, g, b));
    }
    return mask;
}

TEST(MaskImage, BrightnessDecidesWhatCanBeDrawnAtADistance)
{
    struct Case {
        const char* what;
        unsigned sum;
        bool at_distance;
    };
    // 381 and 382 lie on either side of the brightness from which a pixel counts as a candidate
    // for drawing at a distance.
    for (const Case& c : std::vector<Case>{{"381", 381, false}, {"382", 382, true}, {"white", 765, true}}) {
        SCOPED_TRACE(c.what);
        korvo::test::LogCapture log;
        minigames::MaskImage points;
        points.set(grey_mask(4, 4, {{{2, 3}, c.sum}}));
        EXPECT_EQ(points.rand_point(), (Point2I{2, 3})); // weighted: the only lit pixel
        // From here on points come from the candidates instead of the weighted draw. With no
        // candidate the answer is (0, 0), which is why the lit pixel sits elsewhere.
        points.set_dist_min_between_rand_points(1);
        EXPECT_EQ(points.rand_point(), (c.at_distance ? Point2I{2, 3} : Point2I{0, 0}));
        EXPECT_EQ(log.text().find("m_points_for_dist_min is empty") != std::string::npos, !c.at_distance);
    }
}

TEST(MaskImage, WeightedDrawingFollowsBrightness)
{
    korvo::test::RandomStateGuard seeded(7);
    minigames::MaskImage points;
    points.set(grey_mask(3, 1, {{{0, 0}, 100}, {{2, 0}, 300}}));
    std::map<int, int> drawn;
    for (int i = 0; i < 4000; ++i)
        ++drawn[points.rand_point().x];
    EXPECT_EQ(drawn.count(1), 0u);
    // Weights of 100 and 300 give about 1000 and 3000 of the 4000 draws. The tolerance leaves room
    // for chance, and the fixed seed keeps the outcome repeatable.
    EXPECT_NEAR(double(drawn[2]) / drawn[0], 3.0, 0.4);
}

TEST(MaskImage, BlackMaskDrawsNothing)
{
    korvo::test::LogCapture log;
    minigames::MaskImage points;
    points.set(grey_mask(5, 5, {}));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(points.rand_point(), (Point2I{0, 0}));
    EXPECT_NE(log.text().find("EXPECT: !m_points.empty()"), std::string::npos);
}

TEST(MaskImage, ADistanceLargerThanThePictureDrawsOnePointPerReset)
{
    korvo::test::LogCapture log;
    minigames::MaskImage points;
    fw::MemoryImage white(6, 4);
    white.Fill(fw::argb(255, 255, 255, 255));
    points.set(white);
    // No two pixels of a 6 by 4 picture are 100 apart, so the first draw rules out all 24
    // candidates until they are reset.
    points.set_dist_min_between_rand_points(100);
    EXPECT_EQ(points.candidate_count(), 24u);
    const Point2I first = points.rand_point();
    EXPECT_EQ(points.rand_point(), (Point2I{0, 0}));
    EXPECT_EQ(points.candidate_count(), 0u);
    EXPECT_NE(log.text().find("m_points_for_dist_min is empty"), std::string::npos);
    points.reset_rand_points();
    EXPECT_EQ(points.candidate_count(), 24u);
    EXPECT_GE(first.x, 0);

    // Drawn points at a distance of 3 keep it between every pair.
    minigames::MaskImage spaced;
    spaced.set(white);
    spaced.set_dist_min_between_rand_points(3);
    std::vector<Point2I> drawn;
    for (int i = 0; i < 4; ++i)
        drawn.push_back(spaced.rand_point());
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            // (0, 0) is a pixel of the picture and also the answer when no candidate is left, so
            // pairs containing it are not measured.
            if (drawn[j] == Point2I{0, 0} || drawn[i] == Point2I{0, 0})
                continue; // ran out
            const int dx = drawn[i].x - drawn[j].x, dy = drawn[i].y - drawn[j].y;
            // Squared distances are compared, 9 being 3 squared, which keeps the check in whole
            // numbers.
            EXPECT_GE(dx * dx + dy * dy, 9);
        }
}

} // namespace
