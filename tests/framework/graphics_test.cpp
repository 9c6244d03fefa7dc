// The drawing context on memory images: the software path of blits, stretches,
// mirrors, rotations, fills, lines and triangles in the three draw modes, the
// begin and end of drawing, the state stack and text.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/sys_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using fw::Color;
using fw::Graphics;
using fw::MemoryImage;
using fw::Rect;

std::shared_ptr<MemoryImage> sprite()
{
    // 4 × 2: distinct opaque colours, one half-transparent pixel.
    auto s = std::make_shared<MemoryImage>(4, 2);
    const uint32_t px[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                            0xFF102030, 0x80FF0000, 0xFF808080, 0xFF000000};
    for (int i = 0; i < 8; ++i)
        s->GetBits()[i] = px[i];
    s->BitsChanged();
    return s;
}

TEST(GraphicsSoftware, blits_are_exact_at_integer_positions_and_clip)
{
    auto s = sprite();
    MemoryImage dest(8, 8);
    dest.Fill(0xFF000000);
    {
        Graphics g(&dest);
        g.DrawImage(s.get(), 1, 2);
        g.SetClipRect(0, 0, 6, 8);
        g.DrawImage(s.get(), 4, 5); // two columns cut by the clip
    }
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(1, 2));
    EXPECT_EQ(0xFFFFFFFFu, dest.GetPixel(4, 2));
    EXPECT_EQ(0xFF102030u, dest.GetPixel(1, 3));
    // 0x80 red over black: (255 × 128 + 0 × 127 + 127) / 255 = 128, alpha 128 + 255 × 127 / 255.
    EXPECT_EQ(0xFF800000u, dest.GetPixel(2, 3) | 0xFF000000u);
    EXPECT_EQ(0xFF00FF00u, dest.GetPixel(5, 5));
    EXPECT_EQ(0xFF000000u, dest.GetPixel(6, 5)) << "clipped";
}

TEST(GraphicsSoftware, draw_modes_use_the_device_blend_factors)
{
    struct Case {
        int32_t mode;
        uint32_t dst, src, want;
    };
    const Case cases[] = {
        {fw::DRAWMODE_NORMAL, 0xFF204060, 0xFFFF0000, 0xFFFF0000},
        {fw::DRAWMODE_ADDITIVE, 0xFF204060, 0xFF102030, 0xFF306090},
        {fw::DRAWMODE_ADDITIVE, 0xFFF0F0F0, 0xFF808080, 0xFFFFFFFF},
        {fw::DRAWMODE_MULTIPLY, 0xFF80FF40, 0xFF80FF80, 0xFF40FF20},
        // A clear source leaves the destination as it was, except where its zero alpha
        // multiplies the destination's.
        {fw::DRAWMODE_NORMAL, 0xFF204060, 0x00FF0000, 0xFF204060},
        {fw::DRAWMODE_NORMAL, 0x80204060, 0x00FFFFFF, 0x80204060},
        {fw::DRAWMODE_ADDITIVE, 0xFF204060, 0x00FF0000, 0xFF204060},
        {fw::DRAWMODE_MULTIPLY, 0xFF80FF40, 0x0080FF80, 0x0040FF20},
        {fw::DRAWMODE_NORMAL, 0xFF000000, 0x80FF0000, 0xBF800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << std::hex << c.src << " over " << c.dst);
        MemoryImage src(1, 1);
        src.GetBits()[0] = c.src;
        MemoryImage dest(1, 1);
        dest.GetBits()[0] = c.dst;
        Graphics g(&dest);
        g.SetDrawMode(c.mode);
        g.DrawImage(&src, 0, 0);
        EXPECT_EQ(c.want, dest.GetPixel(0, 0));
    }
}

// A fractional translation moves whole-pixel drawings (fills, stretched blits) by
// the nearest pixel, halves away from zero, on both axes.
TEST(GraphicsSoftware, fractional_translations_round_half_away_from_zero)
{
    struct Case {
        float by;
        int moved;
    };
    const Case cases[] = {{0.0f, 0},  {-0.0f, 0},        {0.5f, 1},         {-0.5f, -1},       {1.5f, 2},
                          {-1.5f, -2}, {2.5f, 3},        {-2.5f, -3},       {0.49999997f, 0},  {-0.49999997f, 0},
                          {1.4999999f, 1}, {2.5000002f, 3}, {-3.4999998f, -3}};
    MemoryImage white(1, 1);
    white.GetBits()[0] = 0xFFFFFFFF;
    white.BitsChanged();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by " << c.by);
        for (bool stretched : {false, true}) {
            SCOPED_TRACE(stretched ? "stretched blit" : "fill");
            MemoryImage dest(16, 16);
            dest.Fill(0xFF000000);
            {
                Graphics g(&dest);
                g.Translate(c.by, c.by);
                if (stretched) {
                    g.DrawImage(&white, Rect{6, 6, 2, 2}, Rect{0, 0, 1, 1});
                } else {
                    g.SetColor(Color(255, 255, 255));
                    g.FillRect(6, 6, 2, 2);
                }
            }
            int lit = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    lit += dest.GetPixel(x, y) == 0xFFFFFFFFu;
            EXPECT_EQ(4, lit);
            const int at = 6 + c.moved;
            EXPECT_EQ(0xFFFFFFFFu, dest.GetPixel(at, at));
            EXPECT_EQ(0xFFFFFFFFu, dest.GetPixel(at + 1, at + 1));
        }
    }
}

TEST(GraphicsSoftware, stretch_mirror_rotate_fill_and_triangles)
{
    auto s = sprite();
    MemoryImage dest(16, 16);
    Graphics g(&dest);
    // Fast stretching takes the nearest texel (filtered drawing has a test of its own).
    g.SetFastStretch(true);
    g.DrawImage(s.get(), Rect{0, 0, 8, 4}, Rect{0, 0, 4, 2});
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(0, 0));
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(1, 1));
    EXPECT_EQ(0xFF00FF00u, dest.GetPixel(2, 0));
    EXPECT_EQ(0xFF000000u, dest.GetPixel(7, 3));

    g.DrawImageMirror(s.get(), 0.0f, 8.0f, Rect{0, 0, 4, 2});
    EXPECT_EQ(0xFFFFFFFFu, dest.GetPixel(0, 8));
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(3, 8));

    // A quarter turn about the top-left corner puts the first row into a column.
    dest.Fill(0);
    g.DrawImageRotated(s.get(), 8.0f, 8.0f, M_PI / 2, 0.0f, 0.0f);
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(7, 8));
    EXPECT_EQ(0xFF00FF00u, dest.GetPixel(7, 9));
    EXPECT_EQ(0xFF0000FFu, dest.GetPixel(7, 10));

    dest.Fill(0);
    g.SetColor(Color(10, 20, 30, 255));
    g.FillRect(2, 2, 3, 3);
    EXPECT_EQ(0xFF0A141Eu, dest.GetPixel(4, 4));
    EXPECT_EQ(0u, dest.GetPixel(5, 5));
    g.DrawRect(8, 8, 3, 3);
    EXPECT_EQ(0xFF0A141Eu, dest.GetPixel(11, 11)) << "outlines cover width + 1";
    EXPECT_EQ(0u, dest.GetPixel(9, 9));
    g.DrawLine(0, 15, 15, 15);
    EXPECT_EQ(0xFF0A141Eu, dest.GetPixel(7, 15));

    dest.Fill(0);
    fw::TriVertex tri[1][3];
    tri[0][0].x = 0, tri[0][0].y = 0, tri[0][0].u = 0, tri[0][0].v = 0;
    tri[0][1].x = 8, tri[0][1].y = 0, tri[0][1].u = 1, tri[0][1].v = 0;
    tri[0][2].x = 0, tri[0][2].y = 4, tri[0][2].u = 0, tri[0][2].v = 1;
    g.DrawTrianglesTex(s.get(), tri, 1);
    EXPECT_EQ(0xFFFF0000u, dest.GetPixel(0, 0));
    EXPECT_EQ(0xFF0000FFu, dest.GetPixel(4, 0));
    EXPECT_EQ(0u, dest.GetPixel(7, 3)) << "outside the triangle";
}

// A scaled image, stretched or mapped onto triangles, is filtered as the device's
// linear filter does: each pixel's centre taken back into the image falls between four
// texels, weighed by how near it is; at the image's edges the last texel repeats. Fast
// stretching takes the nearest texel.
TEST(GraphicsSoftware, scaled_images_are_filtered_between_texels_unless_stretched_fast)
{
    constexpr uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00, white = 0xFFFFFFFF;
    enum class How { stretch, mirror, triangles };
    struct Case {
        const char* name;
        std::vector<uint32_t> texels; // one row
        int width;                    // drawn at this width, two rows high
        How how;
        bool fast;
        std::vector<uint32_t> want;   // each row
    };
    const Case cases[] = {
        {"twice as wide", {red, blue}, 4, How::stretch, false, {red, 0xFFBF0040, 0xFF4000BF, blue}},
        {"twice as wide, mirrored", {red, blue}, 4, How::mirror, false, {blue, 0xFF4000BF, 0xFFBF0040, red}},
        {"twice as wide on triangles", {red, blue}, 4, How::triangles, false, {red, 0xFFBF0040, 0xFF4000BF, blue}},
        {"twice as wide, fast", {red, blue}, 4, How::stretch, true, {red, red, blue, blue}},
        {"twice as wide on triangles, fast", {red, blue}, 4, How::triangles, true, {red, red, blue, blue}},
        {"half as wide: the mean of each pair", {red, blue, green, white}, 2, How::stretch, false,
         {0xFF800080, 0xFF80FF80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage image(int(c.texels.size()), 1);
        std::copy(c.texels.begin(), c.texels.end(), image.GetBits());
        image.BitsChanged();
        MemoryImage dest(c.width, 2);
        dest.Fill(0xFF000000);
        {
            Graphics g(&dest);
            g.SetFastStretch(c.fast);
            const Rect to{0, 0, c.width, 2}, from{0, 0, image.GetWidth(), 1};
            if (c.how == How::mirror) {
                g.DrawImageMirror(&image, to, from);
            } else if (c.how == How::stretch) {
                g.DrawImage(&image, to, from);
            } else {
                // Pixels sample at their whole positions: the quad lies half a pixel up and left.
                const float x1 = float(c.width) - 0.5f, y1 = 1.5f;
                auto v = [](float x, float y, float u, float vv) {
                    return fw::TriVertex{x, y, 0, 1, u, vv, 0, 0, 0xFFFFFFFF};
                };
                fw::TriVertex t[2][3];
                t[0][0] = v(-0.5f, -0.5f, 0, 0), t[0][1] = v(x1, -0.5f, 1, 0), t[0][2] = v(x1, y1, 1, 1);
                t[1][0] = v(-0.5f, -0.5f, 0, 0), t[1][1] = v(x1, y1, 1, 1), t[1][2] = v(-0.5f, y1, 0, 1);
                g.DrawTrianglesTex(&image, t, 2);
            }
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(c.want[size_t(x)], dest.GetPixel(x, y)) << std::hex << "at " << x << "," << y;
    }
}

struct CountingImage : MemoryImage {
    using MemoryImage::MemoryImage;
    void begin_draw() override { ++begins; }
    void end_draw() override { ++ends; }
    int begins = 0, ends = 0;
};

TEST(Graphics, brackets_drawing_once_and_restores_pushed_state)
{
    CountingImage image(4, 4);
    {
        Graphics g(&image);
        EXPECT_EQ(1, image.begins);
        EXPECT_EQ(&g, image.m_graphics);
        g.SetColor(Color(1, 2, 3));
        g.PushState();
        g.SetColor(Color(9, 9, 9));
        g.Translate(5, 5);
        g.PushState();
        g.PopState();
        g.PopState();
        EXPECT_EQ(Color(1, 2, 3), g.GetColor());
        EXPECT_EQ(0.0f, g.trans_x);
    }
    EXPECT_EQ(1, image.ends);
    Graphics none;
    EXPECT_EQ(Graphics::empty_image(), none.destination);
}

TEST(Graphics, text_draws_through_the_system_font)
{
    auto font = std::make_shared<fw::SysFont>("DejaVu Sans", 12);
    ASSERT_TRUE(font->is_valid());
    MemoryImage dest(80, 30);
    Graphics g(&dest);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255));
    g.DrawString(L"Hi", 2, 20);
    int inked = 0;
    for (size_t i = 0; i < dest.PixelCount(); ++i)
        inked += dest.GetBits()[i] != 0;
    EXPECT_GT(inked, 10);
}

} // namespace

TEST(MemoryImageSpans, coverage_scales_alpha_and_stays_inside_the_coverage_and_clip)
{
    fw::MemoryImage image(8, 4);
    image.Fill(0xFF000000);
    const fw::Span spans[] = {{0, 0, 8}, {1, 2, 3}, {3, 0, 8}};
    const uint8_t coverage[2 * 6] = {255, 255, 128, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    fw::DrawState s;
    s.clip = fw::Rect{0, 0, 7, 4};
    s.color = fw::Color(255, 255, 255, 255);
    image.FillScanLinesWithCoverage(spans, 3, s, coverage, 1, 0, 6, 2); // covers x 1..6, y 0..1
    struct Case {
        int x, y;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 0, 0xFF000000}, // left of the coverage
        {1, 0, 0xFFFFFFFF}, {3, 0, 0xBF808080}, {4, 0, 0xFF000000}, // 128 and 0 coverage (alpha blends too)
        {7, 0, 0xFF000000}, // outside the clip
        {2, 1, 0xFFFFFFFF}, {5, 1, 0xFF000000}, // after the span
        {1, 3, 0xFF000000}, // below the coverage
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pixel, image.GetPixel(c.x, c.y)) << c.x << "," << c.y;
}
