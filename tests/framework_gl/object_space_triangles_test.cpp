// Object-space triangles on the OpenGL device: through the context's world,
// view and projection they land where the same screen-space triangles do, the
// texture matrix scrolls a wrapping texture, the mask stage cuts alpha, and
// fog paints its colour.
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gl_renderer_fixture.h"
#include "k/math/matrix4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using korvo::test::H;
using korvo::test::W;
using Matrix4 = korvo::math::Matrix4;
using Vertices = std::vector<fw::TriVertex>;

// The tests draw quads of one sprite at different places in a single frame and then compare areas
// of the back buffer with each other or with the background. The fixture's frame() sets a white
// colour, an identity view and a projection in pixels, then runs the test's callback, which must
// set a world matrix before its first object-space draw. Textures, wrapping, mask and fog set on
// the context stay in force for later draws of that callback, so the order of calls decides which
// quad they affect. Comparing drawn areas instead of stored pixel values keeps the tests free of
// the blending arithmetic.
constexpr uint32_t background = 0xFF202830;

// Red grows with x, green with y, and blue mixes both, so a shifted, flipped or swapped picture
// shows up as a difference. Texel (5, 3) is 0xFF503060. The left half is opaque and the right half
// has alpha 128, so one sprite exercises both cases.
std::shared_ptr<fw::MemoryImage> sprite()
{
    auto s = std::make_shared<fw::MemoryImage>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t a = (x < 8) ? 255 : 128;
            s->SetPixel(x, y, a << 24 | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t((x ^ y) * 16));
        }
    s->BitsChanged();
    return s;
}

// A 16 x 16 quad at (x, y) in whole pixels: screen-space corners sit half a pixel up and left.
Vertices quad(float x, float y)
{
    // Direct3D 9 puts pixel centres at whole coordinates, so quad(10, 10) spans 9.5 to 25.5 and
    // covers pixels 10 to 25 exactly, one texel to a pixel.
    const float x0 = x - 0.5f, y0 = y - 0.5f, x1 = x0 + 16, y1 = y0 + 16;
    // The texture coordinates are given twice, so a second texture is sampled at the same place as
    // the first. The vertex colour stays 0; the white comes from the context.
    auto v = [](float px, float py, float u, float vv) { return fw::TriVertex{px, py, 0, 1, u, vv, u, vv, 0}; };
    // Six vertices make two triangles sharing the diagonal from top left to bottom right. Callers
    // pass 2, the number of triangles, and the casts view each run of three vertices as one
    // triangle.
    return {v(x0, y0, 0, 0), v(x1, y0, 1, 0), v(x1, y1, 1, 1), v(x0, y0, 0, 0), v(x1, y1, 1, 1), v(x0, y1, 0, 1)};
}

// Object space x, y in pixels of the window, z 0..1.
Matrix4 screen_projection()
{
    // With row vectors the last row is the translation: x = 0 maps to -1 and x = W to 1, while y =
    // 0 maps to 1 and y = H to -1, so y runs downwards as it does on the screen.
    return Matrix4(2.0f / W, 0, 0, 0, 0, -2.0f / H, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1);
}

Matrix4 translation(float x, float y) { return Matrix4::translation(korvo::math::Vector3F{x, y, 0}); }

int channel_difference(uint32_t a, uint32_t b)
{
    // Alpha is left out, as the shifts are 0, 8 and 16. The casts to int come before the
    // subtraction, since an unsigned 16 - 18 would wrap round to a huge value.
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
    return worst;
}

class ObjectSpaceTriangles : public korvo::test::GlRendererTest {
protected:
    // Draws a frame: the background, then what draw puts on it; returns the back buffer.
    std::vector<uint32_t> frame(const std::function<void(fw::Graphics&)>& draw)
    {
        return draw_frame(background, [&](fw::Graphics& g) {
            g.SetColor(fw::Color(255, 255, 255, 255));
            g.set_view_matrix(Matrix4());
            g.set_projection_matrix(screen_projection());
            draw(g);
        });
    }
    // The largest channel difference between a 16 x 16 area at (ax, ay) and one at (bx, by)
    // whose columns are shifted by shift (wrapping).
    static int area_difference(const std::vector<uint32_t>& p, int ax, int ay, int bx, int by, int shift = 0)
    {
        // With a shift of 8, column 0 is compared with column 8, and column 12 with column 4.
        int worst = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                worst = std::max(worst, channel_difference(p[size_t(ay + y) * W + ax + x],
                                                           p[size_t(by + y) * W + bx + (x + shift) % 16]));
        return worst;
    }

    std::shared_ptr<fw::MemoryImage> m_sprite = sprite();
};

TEST_F(ObjectSpaceTriangles, land_where_screen_space_triangles_do)
{
    const Vertices object = quad(0, 0);
    const auto pixels = frame([&](fw::Graphics& g) {
        const Vertices screen = quad(10, 10);
        g.DrawTrianglesTex(m_sprite.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(screen.data()), 2);
        g.set_world_matrix(translation(40, 10));
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
        // A scroll by half the image on a wrapping texture.
        g.set_world_matrix(translation(70, 10));
        // Texture coordinates span 0 to 1, so 0.5 is 8 of the 16 texels. The right half of the
        // quad then samples beyond 1, which is why wrapping is needed.
        g.set_texture_matrix(0, translation(0.5f, 0));
        g.set_texture_wrap(0, 0, true);
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
    });
    EXPECT_LE(area_difference(pixels, 40, 10, 10, 10), 2) << "through the matrices";
    EXPECT_LE(area_difference(pixels, 70, 10, 10, 10, 8), 2) << "scrolled and wrapped";
    // This also fails if nothing was drawn at all, a case in which the two checks above would
    // compare background with background and pass.
    EXPECT_GT(area_difference(pixels, 70, 10, 10, 10), 16) << "the scroll moved the picture";
    // The quad covers rows 10 to 25, so rows 9 and 26 catch a picture that is off by one pixel.
    EXPECT_EQ(background & 0xFFFFFF, pixels[size_t(9) * W + 40] & 0xFFFFFF) << "nothing above the quad";
    EXPECT_EQ(background & 0xFFFFFF, pixels[size_t(26) * W + 40] & 0xFFFFFF) << "nothing below it";
}

TEST_F(ObjectSpaceTriangles, the_mask_cuts_alpha_in_both_triangle_paths)
{
    auto mask = std::make_shared<fw::MemoryImage>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            mask->SetPixel(x, y, y < 8 ? 0xFFFFFFFFu : 0x00FFFFFFu);
    mask->BitsChanged();
    const Vertices object = quad(0, 0);
    const auto pixels = frame([&](fw::Graphics& g) {
        const Vertices plain = quad(10, 40);
        g.DrawTrianglesTex(m_sprite.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(plain.data()), 2);
        // The plain quad is already drawn and serves as the reference; both following quads, one
        // from each triangle path, are drawn under the mask.
        g.set_second_texture(mask.get());
        const Vertices masked = quad(40, 40);
        g.DrawTrianglesTex(m_sprite.get(), reinterpret_cast<const fw::TriVertex(*)[3]>(masked.data()), 2);
        g.set_world_matrix(translation(70, 40));
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
        g.set_second_texture(nullptr);
    });
    for (int x0 : {40, 70}) {
        SCOPED_TRACE(x0);
        int top = 0, bottom = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                // Rows 40 to 47 are compared with the same columns of the unmasked quad at x = 10,
                // and rows 48 to 55 with the background.
                top = std::max(top, channel_difference(pixels[size_t(40 + y) * W + x0 + x],
                                                       pixels[size_t(40 + y) * W + 10 + x]));
                bottom = std::max(bottom, channel_difference(pixels[size_t(48 + y) * W + x0 + x], background));
            }
        EXPECT_LE(top, 2) << "where the mask is opaque the picture shows";
        EXPECT_LE(bottom, 2) << "where it is clear the background stays";
    }
}

TEST_F(ObjectSpaceTriangles, dense_fog_paints_its_colour_and_disabled_fog_nothing)
{
    const Vertices object = quad(0, 0);
    const auto pixels = frame([&](fw::Graphics& g) {
        g.set_world_matrix(translation(10, 70));
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
        g.set_fog(true, 10.0f, fw::Color(0, 255, 0, 255));
        g.set_world_matrix(translation(40, 70));
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
        // Density and colour stay the same, so only the flag can account for the last quad
        // matching the first.
        g.set_fog(false, 10.0f, fw::Color(0, 255, 0, 255));
        g.set_world_matrix(translation(70, 70));
        g.draw_triangles_ut(m_sprite.get(), object.data(), 2);
    });
    int fogged = 0;
    // In the translucent half the background would show through the fog colour, so only columns 0
    // to 7 can be compared with plain green.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) // the opaque half
            fogged = std::max(fogged, channel_difference(pixels[size_t(70 + y) * W + 40 + x], 0xFF00FF00));
    EXPECT_LE(fogged, 2);
    EXPECT_LE(area_difference(pixels, 70, 70, 10, 70), 2) << "fog off leaves the picture as it is";
}

} // namespace
