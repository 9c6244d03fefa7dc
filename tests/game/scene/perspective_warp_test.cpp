// The image prepared for an image presentation: the file itself for its own rectangle,
// a warped image for a rotated or free quad box (checked against pixman's exact
// projective transform), the mesh's tiles, and the paths that failed to load.
#include "game/scene/perspective_drawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "base/log_capture.h"
#include "engine/gui/animation_data.h"
#include "game/logic/data/presentation_data.h"
#include "pixman_warp.h"
#include "scene_fixture.h"

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

// A picture with no two neighbouring texels alike, so that a shifted sample shows.
std::shared_ptr<fw::MemoryImage> checker_gradient(int w, int h)
{
    // The sides may be at most 64: at x = 63 the red is 255, while x = 64 would give 259 and spill
    // into the next channel. The blue channel adds checks of 4 by 4 texels.
    return image_of(w, h, [](int x, int y) {
        const unsigned r = unsigned(x * 255 / 63), g = unsigned(y * 255 / 63), b = ((x / 4 + y / 4) % 2) * 255u;
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    });
}

// The corners run top left, top right, bottom right, bottom left, and get the texture coordinates
// (0, 0), (1, 0), (1, 1) and (0, 1). A quad given in another order would come out turned or
// mirrored.
scene::MeshQuad quad_of(const Quad& q)
{
    return {scene::MeshVertex{q[0].x, q[0].y, 0, 0}, scene::MeshVertex{q[1].x, q[1].y, 1, 0},
            scene::MeshVertex{q[2].x, q[2].y, 1, 1}, scene::MeshVertex{q[3].x, q[3].y, 0, 1}};
}

// Each texel's colour names it: red 4 x, green 4 y.
std::shared_ptr<fw::MemoryImage> texel_names(int side)
{
    // The side may be at most 64, as 63 * 4 = 252 still fits a channel and 64 * 4 = 256 does not.
    // Dividing a channel by 4 gives the texel's column or row back.
    return image_of(side, side, [](int x, int y) { return 0xFF000000u | unsigned(x * 4) << 16 | unsigned(y * 4) << 8; });
}

struct Comparison {
    int worst_texel_error = 0;   // texels between the two samples of one pixel, at most
    double off_share = 0;        // of the pixels both cover, the share not sampled alike
    double coverage_mismatch = 0; // of the pixels either covers, the share only one covers
};

// The two rasterisers may disagree on pixels the quad's edge only grazes, so coverage is
// compared apart from the samples.
Comparison compare(fw::MemoryImage& a, fw::MemoryImage& b)
{
    // The second image is read at the first one's coordinates, so both must have the same size.
    Comparison out;
    int either = 0, only_one = 0, both = 0, off = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const std::uint32_t p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // A pixel counts as covered when its alpha is not zero; the textures compared here are
            // opaque throughout.
            const bool pa = (p >> 24) != 0, qa = (q >> 24) != 0;
            either += pa || qa;
            only_one += pa != qa;
            if (!pa || !qa)
                continue;
            ++both;
            // Channel differences become texel distances: red 40 against 44 is texel 10 against
            // 11, a distance of 1. The two axes are measured separately, so a diagonal neighbour
            // also counts as 1 in the worst error.
            const int du = std::abs(int(p >> 16 & 255) - int(q >> 16 & 255)) / 4;
            const int dv = std::abs(int(p >> 8 & 255) - int(q >> 8 & 255)) / 4;
            off += du + dv > 0;
            out.worst_texel_error = std::max({out.worst_texel_error, du, dv});
        }
    // With nothing to compare the shares are 1.0, the worst value, so an empty image fails the
    // limits instead of passing them with zero errors.
    out.off_share = both ? double(off) / both : 1.0;
    out.coverage_mismatch = either ? double(only_one) / either : 1.0;
    return out;
}

TEST(PerspectiveWarp, MatchesPixmansProjectiveTransform)
{
    const auto texture = texel_names(64);
    struct Case {
        const char* what;
        // The smallest x and the smallest y of each quad are 0, so the warped image starts at the
        // origin and pixman can draw the same corners without an offset.
        Quad quad;
    };
    const Case cases[] = {
        // Sides that are no whole multiple of the texture, so that no row or column of
        // pixels samples exactly on a texel boundary, where either answer is right.
        {"a converging trapezoid", {Point2F(40.3f, 0), Point2F(160.1f, 0), Point2F(200.7f, 120.3f), Point2F(0, 120.3f)}},
        {"a quad leaning to one side", {Point2F(10.2f, 20.1f), Point2F(150.3f, 0), Point2F(170.1f, 90.7f), Point2F(0, 140.3f)}},
        {"a parallelogram", {Point2F(30.3f, 0), Point2F(130.6f, 0), Point2F(100.3f, 80.3f), Point2F(0, 80.3f)}},
        {"a strong perspective", {Point2F(115.1f, 0), Point2F(185.3f, 0), Point2F(300.3f, 200.7f), Point2F(0, 200.7f)}},
    };
    for (const Case& c : cases) {
        const auto ours = scene::warp_image(texture, quad_of(c.quad), 0.f);
        // Pixman draws into an image of exactly our size, as the pixel by pixel comparison needs.
        const auto theirs = pixman_warp(*texture, c.quad, ours->GetWidth(), ours->GetHeight(), {0, 0});
        const Comparison result = compare(*ours, *theirs);
        // The mesh is tilewise affine and pixman's matrix is fixed-point: either may land
        // on the neighbouring texel near a texel boundary (each does so for some 7% of the
        // pixels of these quads against the exact mapping), never further.
        EXPECT_LE(result.worst_texel_error, 1) << c.what;
        // Each side is off for about 7% of the pixels, which may add up to some 14% when they err
        // in different places; 0.2 leaves a margin above that.
        EXPECT_LT(result.off_share, 0.2) << c.what;
        EXPECT_LT(result.coverage_mismatch, 0.06) << c.what;
    }
}

TEST(PerspectiveWarp, SamplesWhereTheExactMappingDoes)
{
    const auto texture = texel_names(64);
    const Quad quad{Point2F(40.3f, 0), Point2F(160.1f, 0), Point2F(200.7f, 120.3f), Point2F(0, 120.3f)};
    const auto ours = scene::warp_image(texture, quad_of(quad), 0.f);
    // The square's map to the quad is inverted, so each target pixel can be traced back to its
    // place in the texture, with u and v from 0 to 1.
    const std::array<double, 9> to_texture = inverse(square_to_quad(quad));
    int compared = 0, off = 0, worst = 0;
    for (int y = 0; y < ours->GetHeight(); ++y)
        for (int x = 0; x < ours->GetWidth(); ++x) {
            const std::uint32_t p = ours->GetPixel(x, y);
            // The matrix is stored row by row, and its last row gives the divisor w. Dividing by w
            // is what makes the mapping projective; without it the result would be affine and
            // wrong for a trapezoid.
            const double X = x, Y = y, w = to_texture[6] * X + to_texture[7] * Y + to_texture[8];
            const double u = (to_texture[0] * X + to_texture[1] * Y + to_texture[2]) / w;
            const double v = (to_texture[3] * X + to_texture[4] * Y + to_texture[5]) / w;
            // Pixels within 1% of the texture's border are left out. At u = 1 the texel would be
            // 64, which does not exist, while 0.99 * 64 = 63.36 still names the last one, 63.
            if (!(p >> 24) || u < 0.01 || v < 0.01 || u > 0.99 || v > 0.99)
                continue;
            ++compared;
            // Here the colour is turned into a texel first and then compared: u = 0.5 means texel
            // 32, whose red is 128, and 128 / 4 is 32 again.
            const int du = std::abs(int(p >> 16 & 255) / 4 - int(u * 64)), dv = std::abs(int(p >> 8 & 255) / 4 - int(v * 64));
            off += du + dv > 0;
            worst = std::max({worst, du, dv});
        }
    // The trapezoid covers about (119.8 + 200.7) / 2 * 120.3 = 19278 pixels. The lower limit makes
    // sure that the shares below rest on nearly all of them and not on a few left over.
    ASSERT_GT(compared, 15000);
    EXPECT_LE(worst, 1);
    // Only our own error counts against the exact mapping, so the limit is half of the one used
    // against pixman.
    EXPECT_LT(double(off) / compared, 0.1);
}

TEST(PerspectiveWarp, TilesStayNearTheTargetEdgeAndTheCap)
{
    const auto texture = checker_gradient(64, 64);
    struct Case {
        const char* what;
        Quad quad;
        // The rectangle has sides of 300 and 200 and still has to stay one tile: length alone is
        // no reason to cut when the mapping has no perspective.
        std::size_t at_most;
    };
    const Case cases[] = {
        {"a rectangle needs no tiles but itself", {Point2F(0, 0), Point2F(300, 0), Point2F(300, 200), Point2F(0, 200)}, 1},
        {"a trapezoid", {Point2F(40, 0), Point2F(160, 0), Point2F(200, 120), Point2F(0, 120)}, 512},
        {"a large quad reaches the cap", {Point2F(0, 0), Point2F(2000, 100), Point2F(1900, 1500), Point2F(50, 1400)}, 512},
    };
    for (const Case& c : cases) {
        const scene::PerspectiveMesh mesh(texture, quad_of(c.quad), 0.f);
        const auto tiles = mesh.tiles();
        EXPECT_LE(tiles.size(), c.at_most) << c.what;
        // The edge limit is checked only where cutting could run to its end. A mesh at the cap may
        // have stopped with longer edges, and a single tile was not cut at all.
        if (tiles.size() < scene::PerspectiveMesh::max_tiles && tiles.size() > 1) {
            for (const scene::MeshQuad& p : tiles) {
                for (int e = 0; e < 4; ++e) {
                    // The small allowance covers float rounding in the corners of the cut tiles.
                    EXPECT_LE(scene::quad_edge_length(p, e), scene::PerspectiveMesh::target_edge + 1e-3f) << c.what;
                }
            }
        }
    }
}

TEST(PerspectiveWarp, AParallelogramIsCutAtEqualStepsOfTheTexture)
{
    const auto texture = checker_gradient(64, 64);
    // At height y the left edge lies at 30 - 30 * y / 80 and the width is 100 throughout. The
    // point (15, 40) is on that edge, so its u is (15 - 30 + 15) / 100 = 0 and its v is 40 / 80 =
    // 0.5.
    const Quad q{Point2F(30, 0), Point2F(130, 0), Point2F(100, 80), Point2F(0, 80)};
    const scene::PerspectiveMesh mesh(texture, quad_of(q), 0.f);
    for (const scene::MeshQuad& p : mesh.tiles())
        for (const scene::MeshVertex& v : p) {
            // In a parallelogram the texture follows the position affinely.
            const float u = (v.x - 30.f + 30.f * v.y / 80.f) / 100.f, w = v.y / 80.f;
            // The expected v is held in w, since v already names the vertex.
            EXPECT_NEAR(v.u, u, 1e-3f);
            EXPECT_NEAR(v.v, w, 1e-3f);
        }
}

class ImageCache : public ::testing::Test {
protected:
    ObjectImages images;
    // The presentation is filled through its setters by a lambda called on the spot, so each test
    // starts with a fresh one. The junction (8, 4) is the centre of a 16 by 8 picture and matches
    // the pivot of the boxes used below.
    logic::PresentationData presentation = [] {
        logic::PresentationData p;
        p.set_id(logic::Name("vase"), "vase");
        p.set_junction_point({8, 4});
        return p;
    }();
};

TEST_F(ImageCache, TheImagesOwnRectangleGivesTheFileUnchanged)
{
    const auto file = checker_gradient(16, 8);
    images.images["vase"] = file;
    korvo::test::LogCapture log;
    const auto cache = scene::PerspectiveDrawer::create_image_cache(presentation, box_for(16, 8, 8, 4), nullptr);
    ASSERT_TRUE(cache);
    // Shared pointers are compared here, so the cache must hold the very image that was loaded; a
    // copy with equal pixels would fail.
    EXPECT_EQ(cache->image, file);
    EXPECT_EQ(cache->offset, Point2F(8, 4));
    EXPECT_EQ(log.text().find("PerspectiveDrawer: presentation_id"), std::string::npos);
}

TEST_F(ImageCache, ARotatedBoxIsWarpedWithTransparentCorners)
{
    images.images["vase"] = checker_gradient(16, 8);
    logic::ObjBox box = box_for(16, 8, 8, 4);
    // The angle is asserted because a box that refused it would stay a rectangle, and the test
    // would then look at an unwarped picture.
    ASSERT_TRUE(box.set_angle(std::numbers::pi_v<float> / 4));
    const auto cache = scene::PerspectiveDrawer::create_image_cache(presentation, box, nullptr);
    ASSERT_TRUE(cache);
    auto* image = cache->image->as_memory_image();
    ASSERT_NE(image, nullptr);
    // The bounds of the image turned by 45 degrees: (16 + 8) / sqrt(2) on each side.
    EXPECT_NEAR(image->GetWidth(), 17.97, 1.1);
    EXPECT_EQ(image->GetPixel(0, 0) >> 24, 0u) << "outside the rotated picture";
    EXPECT_EQ(image->GetPixel(image->GetWidth() / 2, image->GetHeight() / 2) >> 24, 255u);
    EXPECT_NEAR(cache->offset.x, image->GetWidth() / 2.f, 1.f) << "the centre pivot stays at the centre";
}

TEST_F(ImageCache, AWarpKeepsHalfTransparentPixelsAsTheFileHasThem)
{
    // The red of 255 is above the alpha of 128, which is possible only with colours not multiplied
    // by alpha. A warp that left them multiplied would give a red of about 128.
    images.images["vase"] = image_of(16, 8, [](int, int) { return 0x80FF8040u; });
    logic::ObjBox box = box_for(16, 8, 8, 4);
    // The left side is 8 high and the right side 12, so the box is no rectangle and the picture
    // really goes through the warp.
    box.set_corners({Point2F(-8, -4), Point2F(8, -6), Point2F(8, 6), Point2F(-8, 4)});
    const auto cache = scene::PerspectiveDrawer::create_image_cache(presentation, box, nullptr);
    ASSERT_TRUE(cache);
    auto* image = cache->image->as_memory_image();
    ASSERT_NE(image, nullptr);
    // The picture has one colour throughout, so the middle pixel must equal it exactly, whichever
    // texel was sampled.
    EXPECT_EQ(image->GetPixel(image->GetWidth() / 2, image->GetHeight() / 2), 0x80FF8040u);
}

TEST_F(ImageCache, ABoxOfFractionalBoundsRoundsTheImageUp)
{
    images.images["vase"] = checker_gradient(16, 8);
    logic::ObjBox box = box_for(16, 8, 8, 4);
    // The corners span x from 0 to 10.6 and y from 0 to 3.2, so the image must be 11 by 4;
    // rounding down would cut off the last column and row.
    box.set_corners({Point2F(0, 0), Point2F(10.6f, 0.4f), Point2F(10.2f, 3.2f), Point2F(0.3f, 2.9f)});
    const auto cache = scene::PerspectiveDrawer::create_image_cache(presentation, box, nullptr);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->image->GetWidth(), 11);
    EXPECT_EQ(cache->image->GetHeight(), 4);
}

TEST_F(ImageCache, APathThatFailedIsNotLoadedAgain)
{
    korvo::test::LogCapture log;
    // No image is registered for the path, so the load fails. Both calls give no cache, so the
    // failure has to be remembered apart from the result for the second call to skip the load.
    EXPECT_FALSE(scene::PerspectiveDrawer::create_image_cache(presentation, box_for(16, 8, 8, 4), nullptr));
    EXPECT_FALSE(scene::PerspectiveDrawer::create_image_cache(presentation, box_for(16, 8, 8, 4), nullptr));
    int loads = 0;
    // The loads are summed over all paths, so a second attempt under another spelling of the path
    // would be counted too.
    for (const auto& [path, n] : images.loads)
        loads += n;
    EXPECT_EQ(loads, 1);
    EXPECT_NE(log.text().find("Could not load image: "), std::string::npos);
}

TEST_F(ImageCache, AnAnimationKeepsItsFramesUnwarped)
{
    images.images["vase"] = checker_gradient(16, 16);
    // Two rows cut the 16 by 16 file into two frames of 16 by 8, the size of the box.
    presentation.num_rows = 2;
    logic::ObjBox box = box_for(16, 8, 8, 4);
    // The right side is 10 high and the left one 8, so the box asks for a warp. For an animation
    // the file is kept as it is, and the log reports that the box is no rectangle.
    box.set_corners({Point2F(-8, -4), Point2F(8, -6), Point2F(8, 4), Point2F(-8, 4)});
    korvo::test::LogCapture log;
    const auto cache = scene::PerspectiveDrawer::create_image_cache(presentation, box, nullptr);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->animation_orig_data->frame_count(), 2);
    EXPECT_EQ(cache->image, images.images["vase"]);
    EXPECT_NE(log.text().find("res->params_out.is_rectangle()"), std::string::npos);
}

} // namespace

namespace {

// Brightness 0.5 adds 127 to each channel: 16 becomes 143, 192 would be 319 and stops at 255, 32
// becomes 159. The hue counts 2 as a full turn, so 2/3 and -4/3 land on the same colour.
TEST(ImageAdjustments, ColourAdjustmentsChangeEachPixelAsTheBoxSays)
{
    using korvo::test::image_of;
    struct Case {
        const char* what;
        // Each setter works on a fresh default box, so a case shows one adjustment alone.
        std::function<void(logic::ObjBox&)> set;
        std::uint32_t in, out;
    };
    const Case cases[] = {
        {"hue 2/3 turns red to green", [](logic::ObjBox& b) { b.hue_shift = 2.f / 3; }, 0xFFFF0000u, 0xFF00FF00u},
        {"hue -4/3 is the same turn", [](logic::ObjBox& b) { b.hue_shift = -4.f / 3; }, 0xFFFF0000u, 0xFF00FF00u},
        {"brightness adds to every channel, up to 255", [](logic::ObjBox& b) { b.brightness = 0.5f; }, 0xFF10C020u,
         0xFF8FFF9Fu},
        {"the alpha factor scales alpha only", [](logic::ObjBox& b) { b.alpha_factor = -0.5f; }, 0xFF406080u, 0x7F406080u},
        {"saturation -1 leaves the grey", [](logic::ObjBox& b) { b.saturation = -1.f; }, 0xFF306090u, 0xFF606060u},
        {"colourising a light grey mixes the tint toward white",
         [](logic::ObjBox& b) {
             // The grey of 191 lies about halfway between the middle, 127.5, and white. The red
             // tint is therefore mixed about half with white, which leaves red at 255 and lifts
             // green and blue to 127.
             b.colourise = true;
             b.tint = {255, 0, 0};
         },
         0xFFBFBFBFu, 0xFFFF7F7Fu},
    };
    for (const Case& c : cases) {
        logic::ObjBox box;
        c.set(box);
        const auto in = image_of(1, 1, [&](int, int) { return c.in; });
        const auto out = scene::adjusted_image(in, box, true);
        // An adjusted picture must be a new image, because the one passed in may be in use
        // elsewhere with its own colours.
        ASSERT_NE(out, in) << c.what;
        const std::uint32_t got = out->as_memory_image()->GetPixel(0, 0);
        // The four channels are compared one by one with a tolerance of 1 for rounding; comparing
        // the packed values would let a carry between channels hide or inflate a difference.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int(got >> shift & 255), int(c.out >> shift & 255), 1) << c.what << std::hex << " got " << got;
    }
    const auto plain = image_of(1, 1, [](int, int) { return 0xFF123456u; });
    logic::ObjBox mirrored;
    // Mirroring is the only thing set, and the last argument says that it does not count, so the
    // same image has to come back without a copy.
    mirrored.mirror_x = true;
    EXPECT_EQ(scene::adjusted_image(plain, mirrored, false), plain) << "mirrors that do not count change nothing";
}

} // namespace
