// The drawing helpers: what they draw, where, and that the context's colour comes back.
#include "game/gui/drawing_utils.h"

#include "base/log_capture.h"
#include "engine/fake_font.h"
#include "engine/gui/text_spot.h"
#include "engine/gui_skin_fixture.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gui = korvo::game::gui;
using korvo::math::Point2F;

namespace {

// A destination that keeps the lines and blits asked of it.
class CallImage : public fw::MemoryImage {
public:
    // Nothing is painted here: the two overrides below only record, so the 64 by 64 size doesn't
    // clip or drop a call, and even a blit at (-1, 2) is kept as asked.
    CallImage() : fw::MemoryImage(64, 64) {}
    struct Line {
        float x1, y1, x2, y2;
        fw::Color colour;
    };
    struct Blit {
        float x, y;
        fw::Rect source;
        fw::Color colour;
        bool colorize;
    };
    std::vector<Line> lines;
    std::vector<Blit> blits;
    // The colour is copied at the moment of the call, so a helper that puts the context's colour
    // back afterwards doesn't change what was recorded.
    void DrawLine(float x1, float y1, float x2, float y2, const fw::DrawState& s) override
    {
        lines.push_back({x1, y1, x2, y2, s.color});
    }
    // The image pointer and the last flag are dropped: the tests tell blits apart by place and
    // source rectangle alone.
    void Blt(fw::Image*, float x, float y, const fw::Rect& source, const fw::DrawState& s, bool) override
    {
        blits.push_back({x, y, source, s.color, s.colorize});
    }
};

// Each overload of draw_image_at must make exactly one blit, white at the alpha given, and leave
// the context's colour and colorize flag as they were.
TEST(DrawingUtils, ImagesAtAConstantAlphaAndSnapped)
{
    fw::MemoryImage sprite(6, 4);
    struct Case {
        const char* what;
        std::function<void(fw::Graphics&)> draw;
        float x, y;
        fw::Rect source;
    };
    // An overload called without a part is expected to pass the full 6 by 4 sprite as its source.
    const fw::Rect part{1, 1, 2, 2}, whole{0, 0, 6, 4};
    // Snapping cuts the fraction toward zero: 10.7 gives 10, and -1.5 gives -1 where rounding down
    // would give -2. Without snapping, 10.5 and 3.25 reach the blit unchanged.
    const std::vector<Case> cases = {
        {"snapped", [&](fw::Graphics& g) { gui::draw_image_at(g, &sprite, Point2F(10.7f, 3.2f), 90, true); }, 10, 3,
         whole},
        {"sub-pixel", [&](fw::Graphics& g) { gui::draw_image_at(g, &sprite, Point2F(10.5f, 3.25f), 90, false); },
         10.5f, 3.25f, whole},
        {"integer with a part",
         [&](fw::Graphics& g) { gui::draw_image_at(g, &sprite, korvo::math::Point2I(4, 5), 90, part); }, 4, 5, part},
        {"float with a part, snapped",
         [&](fw::Graphics& g) { gui::draw_image_at(g, &sprite, Point2F(-1.5f, 2.9f), 90, true, part); }, -1, 2, part},
    };
    for (const Case& c : cases) {
        CallImage target;
        fw::Graphics g(&target);
        // An unusual colour, so that a helper resetting to some default instead of restoring the
        // old value would be noticed.
        g.SetColor(fw::Color(9, 8, 7, 6));
        c.draw(g);
        // Fatal on a mismatch, because the checks below index the first blit.
        ASSERT_EQ(1u, target.blits.size()) << c.what;
        EXPECT_EQ(c.x, target.blits[0].x) << c.what;
        EXPECT_EQ(c.y, target.blits[0].y) << c.what;
        EXPECT_EQ(c.source, target.blits[0].source) << c.what;
        EXPECT_EQ(fw::Color(255, 255, 255, 90), target.blits[0].colour) << c.what;
        EXPECT_TRUE(target.blits[0].colorize) << c.what;
        EXPECT_EQ(fw::Color(9, 8, 7, 6), g.GetColor()) << c.what;
        // Colorizing was on during the blit, as recorded above, and has to be off again once the
        // helper returns.
        EXPECT_FALSE(g.GetColorizeImages()) << c.what;
    }
}

TEST(DrawingUtils, OutlinesEllipsesAndDarkening)
{
    CallImage target;
    fw::Graphics g(&target);
    g.SetColor(fw::Color(1, 1, 1, 1));
    // Centre (20, 30), radius 10 and 4 segments: the outline is a polygon, here a diamond, that
    // starts at angle 0 on the right and goes on through the larger y.
    gui::draw_ellipse(g, 20, 30, 10, fw::Color(255, 0, 0, 255), 4);
    ASSERT_EQ(4u, target.lines.size());
    const Point2F corners[] = {{30, 30}, {20, 40}, {10, 30}, {20, 20}};
    for (int i = 0; i < 4; ++i) {
        // The corners are compared with a tolerance, since points computed on a circle in floats
        // need not be exact.
        EXPECT_NEAR(corners[i].x, target.lines[i].x1, 1e-4f) << i;
        EXPECT_NEAR(corners[i].y, target.lines[i].y1, 1e-4f) << i;
        // Each segment ends where the next one starts; the index modulo 4 makes the last segment
        // close on the first corner.
        EXPECT_NEAR(corners[(i + 1) % 4].x, target.lines[i].x2, 1e-4f) << i;
        EXPECT_NEAR(corners[(i + 1) % 4].y, target.lines[i].y2, 1e-4f) << i;
        EXPECT_EQ(fw::Color(255, 0, 0, 255), target.lines[i].colour);
    }
    EXPECT_EQ(fw::Color(1, 1, 1, 1), g.GetColor());

    gui::draw_triangle_outline(g, {0, 0}, {5, 0}, {0, 5}, fw::Color(0, 0, 255, 255));
    // The recorder still holds the 4 lines of the ellipse, so the triangle's 3 bring the total to
    // 7 and its last side has index 6. That side must end at (0, 0), the first vertex, or the
    // outline would stay open.
    ASSERT_EQ(7u, target.lines.size());
    EXPECT_EQ(0.f, target.lines[6].x2);
    EXPECT_EQ(0.f, target.lines[6].y2);
    EXPECT_EQ(fw::Color(0, 0, 255, 255), g.GetColor()) << "the outline leaves its colour set";

    // Darkening is judged by pixels, so it needs a plain image that really paints instead of the
    // recording one.
    fw::MemoryImage canvas(8, 8);
    canvas.Fill(0xFFFFFFFFu);
    fw::Graphics cg(&canvas);
    cg.SetColor(fw::Color(5, 5, 5, 5));
    // The rectangle is left, top, right, bottom, with the right and bottom edges excluded: columns
    // and rows 2 and 3 darken. Read as a position and a size, it would also cover (4, 3), which is
    // checked to stay white.
    gui::darken_rect(cg, {2, 2, 4, 4}, 128);
    EXPECT_EQ(fw::Color(5, 5, 5, 5), cg.GetColor());
    EXPECT_EQ(0xFFFFFFFFu, canvas.GetPixel(1, 2));
    EXPECT_EQ(0xFFFFFFFFu, canvas.GetPixel(4, 3)) << "the right edge is outside";
    // Only the blue byte is looked at, against the bound 0x90 (144) and not an exact value, so the
    // rounding of the blend doesn't matter.
    EXPECT_LT(canvas.GetPixel(2, 2) & 0xFFu, 0x90u);
}

TEST(DrawingUtils, ShadowsCopiesAndRectangles)
{
    fw::MemoryImage source(2, 1);
    source.SetPixel(0, 0, fw::argb(200, 10, 20, 30));
    source.SetPixel(1, 0, fw::argb(255, 255, 255, 255));
    struct Case {
        int k;
        std::uint32_t first, second;
    };
    // A shadow keeps only the alpha, scaled by k / 256, and blackens the colour. With k = 128,
    // alpha 200 becomes 100, and 255 becomes 127 because 127.5 is cut down; 256 keeps the alpha
    // whole and 0 leaves an empty pixel.
    const Case cases[] = {{256, fw::argb(200, 0, 0, 0), fw::argb(255, 0, 0, 0)},
                          {128, fw::argb(100, 0, 0, 0), fw::argb(127, 0, 0, 0)},
                          {0, 0, 0}};
    for (const Case& c : cases) {
        const auto shadow = gui::make_shadow_image(source, c.k);
        EXPECT_EQ(c.first, shadow->GetPixel(0, 0)) << c.k;
        EXPECT_EQ(c.second, shadow->GetPixel(1, 0)) << c.k;
    }
    const auto copy = gui::copy_image(source);
    EXPECT_EQ(source.GetPixel(1, 0), copy->GetPixel(1, 0));
    EXPECT_EQ(2, copy->GetWidth());

    korvo::test::LogCapture log;
    // Each edge is interpolated by itself: left 0 to 10 gives 5, top 0 to 20 gives 10, right 10 to
    // 20 gives 15, bottom 10 to 30 gives 20.
    EXPECT_EQ(korvo::math::RectI(5, 10, 15, 20), gui::lerp({0, 0, 10, 10}, {10, 20, 20, 30}, 0.5f));
    EXPECT_EQ(korvo::math::RectI(0, 0, 10, 10), gui::lerp({0, 0, 10, 10}, {10, 20, 20, 30}, 0.f));
    // This has to come before the call with 1.5, because the capture gathers everything logged
    // since it was made.
    EXPECT_EQ(std::string::npos, log.text().find("EXPECT:"));
    gui::lerp({0, 0, 10, 10}, {10, 20, 20, 30}, 1.5f);
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: 0 <= k && k <= 1"));
}

TEST(DrawingUtils, ControlsArrayCentresItsControlsAndGrows)
{
    // The fixture has the same name as the namespace alias. Before "::" only namespaces and types
    // are looked up, so gui::ControlsArray below still finds the alias.
    korvo::test::GuiSkin gui{"<menu/>", "<menu/>", ""};
    gui::ControlsArray array(nullptr);
    array.set_dimensions({150, 120});
    auto child = std::make_shared<korvo::engine::Control>();
    child->set_dimensions({40, 20});
    array.add(child, {100, 100, 200, 150});
    // The rectangle's centre is (150, 125); taking off half of 40 by 20 gives (130, 115).
    EXPECT_EQ(korvo::math::Point2I(130, 115), child->position());
    // The array started as 150 by 120 and grew to the rectangle's right and bottom edges. The
    // later, smaller rectangle must not shrink it.
    EXPECT_EQ(korvo::math::Dimensions2<int>(200, 150), array.dimensions());
    auto odd = std::make_shared<korvo::engine::Control>();
    odd->set_dimensions({41, 21});
    array.add(odd, {0, 0, 10, 10});
    // The spare room is negative: (10 - 41) / 2 is -15.5 and (10 - 21) / 2 is -5.5.
    EXPECT_EQ(korvo::math::Point2I(-15, -5), odd->position()) << "halves truncated toward zero";
    EXPECT_EQ(korvo::math::Dimensions2<int>(200, 150), array.dimensions());
    EXPECT_EQ(2u, array.controls().size());

    korvo::test::LogCapture log;
    array.add(nullptr, {0, 0, 1, 1});
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: control"));
}

TEST(DrawingUtils, TextImagesOfTheWholeTextAndOfEachLine)
{
    auto font = std::make_shared<korvo::test::FakeFont>();
    const fw::Color red(255, 0, 0, 255);
    const auto empty = gui::text_image(L"", font, red, 100, false);
    ASSERT_TRUE(empty);
    // The image is the text's height plus 2, as the comparison with the spot below also shows, so
    // a text of no height still gives a valid image.
    EXPECT_EQ(2, empty->GetHeight()) << "an empty text is 2 pixels high";

    // A four-letter word is 40 wide in this font, so the two words can't share a line of 60 and
    // the text breaks at the space.
    const auto spot = gui::make_text_spot(L"AAAA BBBB", font, red, 60, false);
    EXPECT_EQ(1, spot->line_alignment()) << "every line centred";
    ASSERT_EQ(2, spot->line_count());
    const auto whole = gui::text_image(L"AAAA BBBB", font, red, 60, false);
    EXPECT_EQ(spot->dimensions().y + 2, whole->GetHeight());
    EXPECT_EQ(spot->dimensions().x, whole->GetWidth());
    bool painted = false;
    // The scan stops at the first pixel that isn't zero; one is enough to show that something was
    // painted.
    for (int y = 0; y < whole->GetHeight() && !painted; ++y)
        for (int x = 0; x < whole->GetWidth() && !painted; ++x)
            painted = whole->GetPixel(x, y) != 0;
    EXPECT_TRUE(painted) << "the text was drawn into the image";

    const auto lines = gui::text_line_images(L"AAAA BBBB", font, red, 60, false);
    // Each image is as wide as its own line, 40, and not as the wrapping width of 60.
    ASSERT_EQ(2u, lines.size());
    for (const auto& line : lines)
        EXPECT_EQ(40, line->GetWidth()) << "one four-letter line each";
}

TEST(DrawingUtils, SavedImagesArePngWhateverTheExtension)
{
    korvo::test::TempDir dir;
    fw::MemoryImage image(3, 2);
    image.Fill(fw::argb(128, 10, 200, 30));
    // The test makes neither of the two folders itself, so saving has to create them.
    const std::string path = (dir / "deep/er/shot.bmp").string();
    ASSERT_TRUE(gui::save_image(path, image));
    const std::string bytes = dir.read_file("deep/er/shot.bmp");
    // Checked first so that the signature is compared against a file with real content behind it.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string("\x89PNG", 4), bytes.substr(0, 4));
}

} // namespace

namespace {

// A frame made for a larger screen keeps its corners: each quarter of the rectangle is
// cut from its own corner of the image; an odd size gives the extra pixel to the right
// and bottom quarters; a smaller image is drawn by what it has.
TEST(DrawingUtils, FramesByTheirFourCornerQuarters)
{
    struct Case {
        const char* what;
        int image_w, image_h;
        korvo::math::RectI rect;
        std::vector<std::pair<Point2F, fw::Rect>> blits;
    };
    // The right and bottom quarters are cut back from the image's far edges: 120 - 50 = 70 and 80
    // - 30 = 50. The 15 by 7 rectangle splits into 7 + 8 and 3 + 4, so in a 20 by 20 image they
    // start at 12 and 16. An empty list means no blit at all: the image is shorter than the
    // rectangle on at least one side, or the rectangle has no width.
    const std::vector<Case> cases = {
        {"a larger image", 120, 80, {0, 0, 100, 60},
         {{{0, 0}, {0, 0, 50, 30}}, {{50, 0}, {70, 0, 50, 30}}, {{0, 30}, {0, 50, 50, 30}}, {{50, 30}, {70, 50, 50, 30}}}},
        {"odd sizes, moved", 20, 20, {10, 5, 25, 12},
         {{{10, 5}, {0, 0, 7, 3}}, {{17, 5}, {12, 0, 8, 3}}, {{10, 8}, {0, 16, 7, 4}}, {{17, 8}, {12, 16, 8, 4}}}},
        {"an image as large as the rectangle", 4, 2, {0, 0, 4, 2},
         {{{0, 0}, {0, 0, 2, 1}}, {{2, 0}, {2, 0, 2, 1}}, {{0, 1}, {0, 1, 2, 1}}, {{2, 1}, {2, 1, 2, 1}}}},
        {"a smaller image", 4, 4, {0, 0, 20, 20}, {}},
        {"a narrower image", 19, 40, {0, 0, 20, 20}, {}},
        {"a lower image", 40, 19, {0, 0, 20, 20}, {}},
        {"an empty rectangle", 4, 4, {5, 5, 5, 9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::MemoryImage frame(c.image_w, c.image_h);
        CallImage target;
        fw::Graphics g(&target);
        gui::draw_image_corners(g, &frame, c.rect);
        ASSERT_EQ(c.blits.size(), target.blits.size());
        // The order counts too: top left, top right, bottom left, bottom right.
        for (std::size_t i = 0; i < c.blits.size(); ++i) {
            EXPECT_EQ(c.blits[i].first.x, target.blits[i].x) << i;
            EXPECT_EQ(c.blits[i].first.y, target.blits[i].y) << i;
            EXPECT_EQ(c.blits[i].second, target.blits[i].source) << i;
        }
    }
}

} // namespace

namespace {

// A 3 by 2 picture of distinct pixels mirrored each way: every pixel lands where the
// mirror puts it, and neither flag leaves the picture as it was.
TEST(DrawingUtils, FlipMirrorsThePixelsInPlace)
{
    struct FlipCase {
        const char* what;
        bool horizontal, vertical;
        std::vector<std::uint32_t> pixels;
    };
    // The pixels are listed row by row, so the picture is 1 2 3 over 4 5 6. Mirroring both ways
    // amounts to reversing the whole list.
    const FlipCase cases[] = {
        {"neither", false, false, {1, 2, 3, 4, 5, 6}},
        {"left to right", true, false, {3, 2, 1, 6, 5, 4}},
        {"top to bottom", false, true, {4, 5, 6, 1, 2, 3}},
        {"both: a half turn", true, true, {6, 5, 4, 3, 2, 1}},
    };
    for (const FlipCase& c : cases) {
        SCOPED_TRACE(c.what);
        fw::MemoryImage image(3, 2);
        // The pointer is taken once and read again after the flip, so the result must be in the
        // same buffer.
        std::uint32_t* bits = image.GetBits();
        for (std::uint32_t i = 0; i < 6; ++i)
            bits[i] = i + 1;
        gui::flip_image(image, c.horizontal, c.vertical);
        EXPECT_EQ(std::vector<std::uint32_t>(bits, bits + 6), c.pixels);
    }
    fw::MemoryImage empty(0, 0);
    gui::flip_image(empty, true, true); // nothing to mirror
}

// An image drawn into another through a clip of its own: only the pixels inside both the
// clip and the target change.
TEST(DrawingUtils, AnImageDrawnIntoAnotherStaysInsideItsClip)
{
    constexpr std::uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u;
    struct ClipCase {
        const char* what;
        korvo::math::RectI clip;
        korvo::math::Point2F at;
        int left, top, right, bottom; // the red pixels
    };
    // The red area is where the clip, the 12 by 12 target and the 6 by 6 image at its point
    // overlap, right and bottom excluded. At (4, 4) the image ends at 10; at (5, 6) it ends at 11
    // and 12, touching the target's lower edge. A clip from -5 to 3 starts at column 0.
    const ClipCase cases[] = {
        {"inside the image", {2, 3, 6, 5}, {0, 0}, 2, 3, 6, 5},
        {"wider than the image", {0, 0, 20, 20}, {4, 4}, 4, 4, 10, 10},
        {"partly off the target", {-5, -5, 3, 4}, {0, 0}, 0, 0, 3, 4},
        {"moved to its point", {0, 0, 12, 12}, {5.f, 6.f}, 5, 6, 11, 12},
        {"an empty clip", {4, 4, 4, 9}, {0, 0}, 0, 0, 0, 0},
    };
    fw::MemoryImage image(6, 6);
    image.Fill(red);
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        fw::MemoryImage target(12, 12);
        target.Fill(white);
        gui::draw_image_with_state(target, c.clip, &image, c.at);
        // Mismatches are counted over all 144 pixels, outside as well as inside, so a bad case
        // gives one failure instead of one per pixel.
        int wrong = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                wrong += target.GetPixel(x, y) != (inside ? red : white);
            }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
