// The brush reveals an image no further than the source's own alpha, erases down to
// 255 − alpha_max, touches only pixels inside the image, finishes at once without time to
// play in, and brush data files survive a round trip, rescale to another image and are
// refused whole when damaged.
#include "game/scene/brush/brush_effect.h"

#include "imaging/images/memory_image.h"
#include "k/io/stream.h"
#include "k/random.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace scene = korvo::game::scene;
using scene::BrushEffect;

// The seed is fixed, so two calls with the same size give identical images, which the file tests
// below rely on. Alpha is random from 0 to 255, while red and green hold the pixel's x and y, so a
// pixel copied from the wrong place shows in its colour.
std::shared_ptr<fw::MemoryImage> patterned(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    korvo::Random random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(unsigned(random.below(256)), unsigned(x), unsigned(y), 77));
    return image;
}

// The fields go by position: size, alpha_max, then the soft edge's smooth_len. A reordering of the
// struct would silently change every brush in these tests.
korvo::game::lib::SoftEdgeParams brush(float size, float alpha_max, float smooth)
{
    return {size, alpha_max, smooth};
}

TEST(BrushEffect, RevealNeverExceedsTheSourcesAlphaAndKeepsItsColours)
{
    // The same strokes run on both ways of storing the image, whole and cut into parts, and must
    // obey the same limits.
    for (int type : {scene::image_type_simple, scene::image_type_from_parts}) {
        SCOPED_TRACE(type);
        const auto source = patterned(64, 48);
        BrushEffect effect;
        effect.init(source, type, 10);
        effect.start_manual({0, 0}, brush(30, 255, 10), BrushEffect::reveal);
        korvo::Random random(11);
        // The points reach past the edges of the 64 by 48 image: a draw of 0 gives -8, and a draw
        // of 79 gives x = 71. Strokes that are partly outside are therefore covered too.
        for (int i = 0; i < 60; ++i)
            effect.update_manual(0.02f, {float(random.below(80) - 8), float(random.below(64) - 8)});
        int revealed = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                std::uint32_t now;
                if (type == scene::image_type_simple) {
                    now = effect.image()->GetPixel(x, y);
                } else {
                    auto& parts = effect.parts();
                    const auto part = parts.part_size();
                    // Parts lie row by row. With parts of 32 by 32 in two columns, pixel (40, 35)
                    // is in column 1 of row 1, so it is image 1 + 1 * 2 = 3, at (8, 3) inside it.
                    const auto& image = *parts.images()[std::size_t(x / part.x + y / part.y * parts.parts_by_x())];
                    now = image.GetPixel(x % part.x, y % part.y);
                }
                const std::uint32_t orig = source->GetPixel(x, y);
                ASSERT_LE(now >> 24, orig >> 24) << x << "," << y;
                // The low 24 bits are the colour. It must match even where alpha is still 0, since
                // the brush may change nothing but alpha.
                ASSERT_EQ(now & 0xFFFFFFu, orig & 0xFFFFFFu);
                // Counts pixels that have reached their full alpha and leaves out those that are
                // transparent in the source, which would match without any brush. The check on the
                // count keeps the test from passing when nothing was drawn.
                revealed += (now >> 24) == (orig >> 24) && (orig >> 24) > 0;
            }
        EXPECT_GT(revealed, 500);
    }
}

TEST(BrushEffect, EraseLowersTheCoreToTheComplementOfTheBrushAlpha)
{
    struct Case {
        float alpha_max;
        unsigned core;
    };
    // The core is 255 minus alpha_max: 255 gives 0, 128 gives 127, and a brush with alpha 0
    // changes nothing.
    for (const Case c : {Case{255, 0}, Case{128, 127}, Case{0, 255}}) {
        auto source = std::make_shared<fw::MemoryImage>(40, 40);
        source->Fill(0xFF336699u);
        BrushEffect effect;
        effect.init(source, scene::image_type_simple, 10);
        effect.start_manual({20, 20}, brush(16, c.alpha_max, 4), BrushEffect::erase);
        // The brush rests on one spot for five updates. Erasing must lower alpha to a floor and
        // not subtract again each time, or the 128 case would end below 127.
        for (int i = 0; i < 5; ++i)
            effect.update_manual(0.02f, {20, 20});
        EXPECT_EQ(effect.image()->GetPixel(20, 20) >> 24, c.core) << "alpha_max " << c.alpha_max;
        EXPECT_EQ(effect.image()->GetPixel(0, 0) >> 24, 255u) << "outside the dot";
        // The start key plus five updates, although the position never changes.
        EXPECT_EQ(effect.path().positions.size(), 6u) << "a pause still records a key per update";
    }
}

TEST(BrushEffect, StrokesBeyondTheEdgesChangeOnlyPixelsInside)
{
    // The image is 12 by 9, so the strokes begin far outside it, and the last one never meets it
    // at all. Clipping has to handle negative coordinates as well as an empty overlap.
    const struct {
        const char* name;
        int x0, y0, x1, y1;
    } strokes[] = {
        {"across the left edge", -30, 5, 10, 5},
        {"from far above", 3, -500, 7, 4},
        {"steep beyond the corner", -40, -40, 50, 50},
        {"wholly outside", -100, -100, -60, -90},
    };
    for (const auto& s : strokes) {
        SCOPED_TRACE(s.name);
        auto source = std::make_shared<fw::MemoryImage>(12, 9);
        source->Fill(0xFFFFFFFFu);
        BrushEffect effect;
        effect.init(source, scene::image_type_simple, 10);
        effect.start_manual({0, 0}, brush(8, 255, 2), BrushEffect::reveal);
        // Called directly, so the ends are exactly those of the table and no timing plays a part.
        effect.apply_stroke({s.x0, s.y0}, {s.x1, s.y1});
        const auto& image = *effect.image();
        EXPECT_EQ(image.GetWidth(), 12);
        // The effect must draw on pixels of its own. The source is shared with the caller and
        // serves as the upper limit for alpha.
        EXPECT_EQ(source->GetPixel(11, 8), 0xFFFFFFFFu) << "the source stays as it was";
    }
}

// A brush file may give a brush of any size: on a stroke nearly level and far longer
// than it climbs, each row's span runs far beyond what an int holds.
TEST(BrushEffect, AWideBrushOnALongShallowStrokeCoversTheImage)
{
    auto source = std::make_shared<fw::MemoryImage>(12, 9);
    source->Fill(0xFFFFFFFFu);
    BrushEffect effect;
    effect.init(source, scene::image_type_simple, 10);
    // The stroke climbs 1 pixel in 1,000,000, so a brush reaching about a million pixels to the
    // side meets one row over some 10^12 pixels, while an int ends near 2.1 * 10^9. Spans have to
    // be clipped to the image before they are turned into int.
    effect.start_manual({0, 0}, brush(2.0e6f, 255, 2), BrushEffect::erase);
    effect.apply_stroke({-500000, 4}, {500000, 5});
    const auto& image = *effect.image();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(image.GetPixel(x, y) >> 24, 0u) << x << "," << y;
}

TEST(BrushEffect, ARunWithoutTimeFinishesAtOnceInItsEndState)
{
    // NaN is listed apart from zero and the negative value because each comparison with it is
    // false, so a test such as duration <= 0 alone would let it through.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        const auto source = patterned(20, 10);
        BrushEffect effect;
        effect.init(source, scene::image_type_simple, 10);
        effect.start_manual({0, 0}, brush(6, 255, 2), BrushEffect::reveal);
        // Records a path of two keys, one second long, so that the run below has something to
        // play.
        effect.update_manual(1, {15, 5});
        effect.stop();
        effect.start(BrushEffect::reveal, duration);
        // One short step has to be enough, since there is no time to spread the path over.
        effect.update(0.1f);
        EXPECT_TRUE(effect.finished());
        // Dividing by a zero or NaN duration would show up here.
        EXPECT_FALSE(std::isnan(effect.progress()));
        // The whole pixel is compared, alpha included. The stroke from (0, 0) to (15, 5) passes at
        // y = 2.33 for x = 7, well within the brush.
        EXPECT_EQ(effect.image()->GetPixel(7, 3), source->GetPixel(7, 3)) << "fully revealed";
    }
}

TEST(BrushEffect, APlayedPathRevealsAlongItsKeysInTheRunDuration)
{
    auto source = std::make_shared<fw::MemoryImage>(100, 20);
    source->Fill(0xFF000000u);
    BrushEffect effect;
    effect.init(source, scene::image_type_simple, 10);
    effect.start_manual({5, 10}, brush(6, 255, 1), BrushEffect::reveal);
    // Keys at x = 5, 15 and so on to 95, recorded over 9 * 0.5 = 4.5 seconds. The run below plays
    // them in 2 seconds, so key times have to be scaled to the duration asked for.
    for (int i = 1; i <= 9; ++i)
        effect.update_manual(0.5f, {5.0f + 10.0f * i, 10});
    effect.stop();
    effect.start(BrushEffect::reveal, 2.0f);
    EXPECT_EQ(effect.image()->GetPixel(50, 10) >> 24, 0u) << "a run starts from nothing";
    // At most 60 * 0.05 = 3 seconds, enough for a run of 2 and an end to the loop if it never
    // finishes.
    for (int i = 0; i < 60 && !effect.finished(); ++i)
        effect.update(0.05f);
    EXPECT_TRUE(effect.finished());
    // The last step may overshoot the end by up to 0.05, hence the tolerance of 0.06.
    EXPECT_NEAR(effect.progress(), 2.0f, 0.06f);
    // These points lie halfway between keys, so they are revealed only if the brush draws the way
    // between keys and not just dots at them.
    for (int x = 10; x <= 90; x += 10)
        EXPECT_EQ(effect.image()->GetPixel(x, 10) >> 24, 255u) << x;
    EXPECT_EQ(effect.image()->GetPixel(50, 0) >> 24, 0u);
}

TEST(BrushEffect, VertexGridsFollowTheCellSize)
{
    struct Case {
        int w, h, cell;
        unsigned x, y;
    };
    // A cell that does not fit whole still counts: 15 pixels with cells of 10 give 2 points. A
    // cell size of 0 must not be divided by, and gives one point per pixel, 30 for 30.
    for (const Case c : {Case{15, 15, 10, 2, 2}, Case{100, 50, 10, 10, 5}, Case{30, 30, 0, 30, 30}}) {
        BrushEffect effect;
        effect.init(std::make_shared<fw::MemoryImage>(c.w, c.h), scene::image_type_with_regular_triangles, c.cell);
        EXPECT_EQ(effect.regular_triangles().points_by_x(), c.x);
        EXPECT_EQ(effect.regular_triangles().points_by_y(), c.y);
    }
}

TEST(BrushEffect, ImageTypeNamesAndWhatAnEffectHolds)
{
    EXPECT_EQ(scene::brush_image_type_from_str("simple"), scene::image_type_simple);
    EXPECT_EQ(scene::brush_image_type_from_str("from_parts"), scene::image_type_from_parts);
    EXPECT_EQ(scene::brush_image_type_from_str("regular_triangles"), scene::image_type_with_regular_triangles);
    // The match is case-sensitive, and a name that is not known gives the unknown type instead of
    // falling back to simple.
    EXPECT_EQ(scene::brush_image_type_from_str("Simple"), scene::image_type_unknown);
    // Before init there is neither image nor path, yet the getters must answer with zeros.
    BrushEffect effect;
    EXPECT_EQ(effect.brush_pos().x, 0);
    EXPECT_EQ(effect.path_duration(), 0);
    effect.init(patterned(10, 10), scene::image_type_from_parts, 10);
    EXPECT_TRUE(effect.has_image());
    effect.reset();
    EXPECT_FALSE(effect.has_image());
}

class BrushFiles : public ::testing::Test {
protected:
    // Must stay above path: members are initialised in the order they are declared, and path is
    // built from dir.
    korvo::test::TempDir dir;
    std::string path = (dir / "brush_data.dat").string();
};

TEST_F(BrushFiles, ARecordingRescalesToTheImageItIsLoadedFor)
{
    BrushEffect recorder;
    recorder.init(patterned(200, 100), scene::image_type_simple, 10);
    recorder.start_manual({10, 20}, brush(40, 200, 8), BrushEffect::reveal);
    recorder.update_manual(0.25f, {50, 60});
    ASSERT_TRUE(recorder.save_brush_data(path));

    BrushEffect same;
    same.init(patterned(200, 100), scene::image_type_simple, 10);
    ASSERT_TRUE(same.load_brush_data(path));
    // At equal image size the scale is 1, and the path must come back without any rounding.
    EXPECT_EQ(same.path(), recorder.path());
    EXPECT_FLOAT_EQ(same.brush().size, 40);

    BrushEffect wider;
    // The width doubles and the height stays. The second key goes from (50, 60) to (100, 60), its
    // time is kept, and the brush lengths double here, 40 to 80 and 8 to 16. Since alpha_max is no
    // length, it stays at 200.
    wider.init(patterned(400, 100), scene::image_type_simple, 10);
    ASSERT_TRUE(wider.load_brush_data(path));
    ASSERT_EQ(wider.path().positions.size(), 2u);
    EXPECT_FLOAT_EQ(wider.path().positions[1].point.x, 100);
    EXPECT_FLOAT_EQ(wider.path().positions[1].point.y, 60);
    EXPECT_FLOAT_EQ(wider.path().positions[1].time, 0.25f);
    EXPECT_FLOAT_EQ(wider.brush().size, 80);
    EXPECT_FLOAT_EQ(wider.brush().smooth_len, 16);
    EXPECT_FLOAT_EQ(wider.brush().alpha_max, 200);
}

TEST_F(BrushFiles, ADamagedFileIsRefusedAndTheEffectKeepsItsPath)
{
    BrushEffect recorder;
    recorder.init(patterned(50, 50), scene::image_type_simple, 10);
    recorder.start_manual({1, 2}, brush(10, 255, 5), BrushEffect::reveal);
    for (int i = 0; i < 20; ++i)
        recorder.update_manual(0.1f, {float(i), 3});
    ASSERT_TRUE(recorder.save_brush_data(path));
    std::string bytes = dir.read_file("brush_data.dat");

    BrushEffect effect;
    effect.init(patterned(50, 50), scene::image_type_simple, 10);
    effect.start_manual({7, 7}, brush(3, 255, 1), BrushEffect::reveal);
    // A copy, taken before the first failed load, so that each later check is against the original
    // path.
    const auto kept = effect.path();
    // The cuts drop the tail, half of the file, and nearly all of it. The 3 is cast because a
    // braced list in a range for needs one common type.
    for (std::size_t cut : {bytes.size() - 5, bytes.size() / 2, std::size_t(3)}) {
        dir.write_file("cut.dat", bytes.substr(0, cut));
        EXPECT_FALSE(effect.load_brush_data((dir / "cut.dat").string())) << cut;
        // A load may replace the path only after the whole file has been read well. Filling it in
        // while reading would leave half a path here.
        EXPECT_EQ(effect.path(), kept);
    }
    // A count far beyond the file's bytes is refused before anything is made for it.
    korvo::io::MemStream out;
    out.write_header();
    scene::BrushData huge;
    scene::write_brush_data(out, huge);
    std::string forged = out.str();
    // With an empty path, the count to be forged starts 12 bytes before the end. If the layout of
    // the file's tail changes, this offset has to change with it.
    const std::size_t count_at = forged.size() - 12;
    // Large but still positive, so a check for negative counts does not catch it. Only a
    // comparison with the bytes that are left does.
    const std::int32_t big = 0x7FFFFFF0;
    forged.replace(count_at, 4, reinterpret_cast<const char*>(&big), 4);
    dir.write_file("forged.dat", forged);
    EXPECT_FALSE(effect.load_brush_data((dir / "forged.dat").string()));
    EXPECT_FALSE(effect.load_brush_data((dir / "missing.dat").string()));
    EXPECT_EQ(effect.path(), kept);
}

} // namespace
