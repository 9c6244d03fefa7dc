// One reference scene, described once, drawn three ways: through the renderer
// on the OpenGL device (read back from the back buffer), through the software
// path into a memory image, and by pixman from the same description. Pixels
// must agree per operation within the tolerance each row states.
#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "k/g/d3d/d3d.h"
#include "k/g/d3d/device.h"
#include "platform/d3d9/backend.h"
#include "platform/window/window.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace dx = ::platform::d3d9;
using dx::IDirect3DSurface9;
using fw::Rect;

using korvo::test::W;
using korvo::test::H;

// A table of steps drives everything here: draw_scene replays all rows through a drawing context,
// once for the device and once for a memory image, while draw_pixman replays the rows marked for
// it. The test then walks the same table and compares the area of each row, with the software
// pixels as the common reference. Comparison happens only after the whole scene is drawn, so an
// area also contains whatever later rows put there, and the order of rows matters. A new operation
// needs a case in draw_scene, and one in draw_pixman if its row is marked for pixman.
enum class Op { fill, blit, stretch, smooth_stretch, smooth_mirror, mirror, rotate, triangles, smooth_triangles, target, polygon };

// The polygon reads color as well as the fills; image rows leave it 0. Blits, mirrored and rotated
// rows use only the position of dest, so their size must be the sprite's 16 x 16 for the
// comparison to cover exactly what is drawn.
struct Step {
    const char* name;
    Op op;
    int32_t mode;
    Rect dest;      // where it lands (also the compared area)
    uint32_t color; // fills
    int tolerance;  // largest channel difference allowed; -1: not compared (later steps cover it)
    bool pixman;    // pixman draws it too
};

// The scene: a background of fills, then each operation in its own area.
const Step scene[] = {
    {"background", Op::fill, fw::DRAWMODE_NORMAL, {0, 0, W, H}, 0xFF202830, -1, true},
    {"fill", Op::fill, fw::DRAWMODE_NORMAL, {4, 80, 30, 20}, 0xFF40A060, 0, true},
    {"translucent fill", Op::fill, fw::DRAWMODE_NORMAL, {20, 90, 30, 20}, 0x80FF0000, 2, true},
    {"plain blit", Op::blit, fw::DRAWMODE_NORMAL, {4, 4, 16, 16}, 0, 2, true},
    {"stretched", Op::stretch, fw::DRAWMODE_NORMAL, {24, 4, 32, 32}, 0, 2, true},
    {"filtered, stretched", Op::smooth_stretch, fw::DRAWMODE_NORMAL, {100, 80, 24, 36}, 0, 2, false},
    {"filtered, shrunk and mirrored", Op::smooth_mirror, fw::DRAWMODE_NORMAL, {130, 80, 10, 12}, 0, 2, false},
    {"mirrored", Op::mirror, fw::DRAWMODE_NORMAL, {60, 4, 16, 16}, 0, 2, false},
    {"additive", Op::blit, fw::DRAWMODE_ADDITIVE, {4, 40, 16, 16}, 0, 2, true},
    {"multiply", Op::blit, fw::DRAWMODE_MULTIPLY, {24, 40, 16, 16}, 0, 2, false},
    {"rotated", Op::rotate, fw::DRAWMODE_NORMAL, {80, 4, 16, 16}, 0, 2, false},
    {"triangles", Op::triangles, fw::DRAWMODE_NORMAL, {100, 40, 16, 16}, 0, 2, false},
    {"filtered, stretched triangles", Op::smooth_triangles, fw::DRAWMODE_NORMAL, {104, 4, 24, 30}, 0, 2, false},
    {"polygon", Op::polygon, fw::DRAWMODE_NORMAL, {120, 60, 16, 16}, 0xC0F0C020, 2, false},
    {"render target", Op::target, fw::DRAWMODE_NORMAL, {60, 60, 8, 16}, 0, 2, false},
};

std::shared_ptr<fw::MemoryImage> sprite()
{
    auto s = std::make_shared<fw::MemoryImage>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Two alpha values let every image row test opaque and translucent pixels at once.
            const uint32_t a = (x < 8) ? 255 : 128;
            s->SetPixel(x, y, a << 24 | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | uint32_t((x ^ y) * 16));
        }
    s->BitsChanged();
    return s;
}

// Draws the scene through a drawing context; a render target comes from make_target.
template <class MakeTarget>
void draw_scene(fw::Graphics& g, fw::Image* sprite_image, MakeTarget make_target)
{
    // Unfiltered stretching is the state each row starts from. The plain stretched row depends on
    // it, because pixman draws that row with its nearest filter.
    g.SetFastStretch(true);
    for (const Step& s : scene) {
        // The mode is set for every row, so additive or multiply does not leak into the next one.
        g.SetDrawMode(s.mode);
        const Rect src{0, 0, 16, 16};
        switch (s.op) {
        case Op::fill:
            g.SetColor(fw::Color::from_argb(s.color));
            g.FillRect(s.dest.x, s.dest.y, s.dest.width, s.dest.height);
            break;
        case Op::blit: g.DrawImage(sprite_image, float(s.dest.x), float(s.dest.y)); break;
        case Op::stretch: g.DrawImage(sprite_image, s.dest, src); break;
        case Op::smooth_stretch:
        case Op::smooth_mirror:
            // Filtering is switched on for this row alone and switched off again afterwards.
            g.SetFastStretch(false);
            if (s.op == Op::smooth_mirror)
                g.DrawImageMirror(sprite_image, s.dest, src);
            else
                g.DrawImage(sprite_image, s.dest, src);
            g.SetFastStretch(true);
            break;
        case Op::mirror: g.DrawImageMirror(sprite_image, float(s.dest.x), float(s.dest.y), src); break;
        case Op::rotate:
            // A quarter turn about the centre (8, 8) maps the 16 x 16 pixel grid onto itself, so
            // the result stays within dest and needs no blending of neighbouring texels.
            g.DrawImageRotated(sprite_image, float(s.dest.x), float(s.dest.y), M_PI / 2, 8.0f, 8.0f);
            break;
        case Op::triangles:
        case Op::smooth_triangles: {
            fw::TriVertex t[2][3];
            // Triangle corners sit half a pixel up and left of the pixel area, so that dest is
            // covered exactly: x = 100 with width 16 gives 99.5 to 115.5.
            const float x0 = float(s.dest.x) - 0.5f, y0 = float(s.dest.y) - 0.5f;
            const float x1 = x0 + float(s.dest.width), y1 = y0 + float(s.dest.height);
            auto v = [](float x, float y, float u, float vv) { return fw::TriVertex{x, y, 0, 1, u, vv, 0, 0, 0xFFFFFFFF}; };
            t[0][0] = v(x0, y0, 0, 0), t[0][1] = v(x1, y0, 1, 0), t[0][2] = v(x1, y1, 1, 1);
            t[1][0] = v(x0, y0, 0, 0), t[1][1] = v(x1, y1, 1, 1), t[1][2] = v(x0, y1, 0, 1);
            g.SetFastStretch(s.op == Op::triangles);
            g.DrawTrianglesTex(sprite_image, t, 2);
            g.SetFastStretch(true);
            break;
        }
        case Op::polygon: {
            const float x0 = float(s.dest.x) - 0.5f, y0 = float(s.dest.y) - 0.5f;
            // A convex shape with straight sides for 10 rows and a point at the middle of the
            // bottom edge. Its colour has alpha 192, so a pixel covered twice along an inner edge
            // would be blended twice and stand out.
            const float pts[5][2] = {{x0, y0}, {x0 + 16, y0}, {x0 + 16, y0 + 10}, {x0 + 8, y0 + 16}, {x0, y0 + 10}};
            g.SetColor(fw::Color::from_argb(s.color));
            g.FillPolygon(pts, 5);
            break;
        }
        case Op::target: {
            // The target belongs to the caller and must outlive this call. The inner context ends
            // before the target is used as a source.
            fw::Image* target = make_target();
            {
                fw::Graphics inner(target);
                // The opaque half: a target keeps the larger alpha, which the software path does not model.
                inner.DrawImage(sprite_image, 0, 0, Rect{0, 0, 8, 16});
            }
            g.DrawImage(target, float(s.dest.x), float(s.dest.y), Rect{0, 0, 8, 16});
            break;
        }
        }
    }
}

// Pixman expects colours already multiplied by alpha. It uses the caller's vector as its storage
// without copying, so that vector must stay alive and unresized until the image is released.
pixman_image_t* pixman_of(std::vector<uint32_t>& premultiplied, const fw::MemoryImage& image)
{
    premultiplied.resize(image.PixelCount());
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint32_t p = image.GetBits()[i], a = p >> 24;
        // Adding 127 rounds to nearest: value 128 at alpha 128 gives (16384 + 127) / 255 = 64, and
        // at alpha 255 each value is unchanged.
        auto m = [&](int sh) { return ((p >> sh & 255) * a + 127) / 255; };
        premultiplied[i] = a << 24 | m(16) << 16 | m(8) << 8 | m(0);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, image.GetWidth(), image.GetHeight(), premultiplied.data(),
                                    image.GetWidth() * 4);
}

std::vector<uint32_t> draw_pixman(const fw::MemoryImage& sprite_image)
{
    std::vector<uint32_t> out(size_t(W) * H, 0);
    // The format without alpha makes the destination opaque, like the screen it stands beside.
    pixman_image_t* dest = pixman_image_create_bits(PIXMAN_x8r8g8b8, W, H, out.data(), W * 4);
    std::vector<uint32_t> bits;
    pixman_image_t* src = pixman_of(bits, sprite_image);
    for (const Step& s : scene) {
        if (!s.pixman)
            continue;
        // Rows with another mode, such as multiply, are not marked for pixman, so OVER is right
        // for all that remain. As the source is premultiplied, ADD adds colour * alpha to the
        // target.
        const pixman_op_t op = s.mode == fw::DRAWMODE_ADDITIVE ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
        if (s.op == Op::fill) {
            const uint32_t a = s.color >> 24;
            // Fill colours are premultiplied too, then widened to 16 bits by 257, which maps 255
            // to 65535. For 0x80FF0000 red becomes 255 * 128 / 255 = 128, then 32896.
            auto c16 = [&](int sh) { return uint16_t(((s.color >> sh & 255) * a / 255) * 257); };
            pixman_color_t colour{c16(16), c16(8), c16(0), uint16_t(a * 257)};
            const pixman_rectangle16_t r{int16_t(s.dest.x), int16_t(s.dest.y), uint16_t(s.dest.width),
                                         uint16_t(s.dest.height)};
            pixman_image_fill_rectangles(PIXMAN_OP_OVER, dest, &colour, 1, &r);
        } else if (s.op == Op::blit) {
            pixman_image_composite32(op, src, nullptr, dest, 0, 0, 0, 0, s.dest.x, s.dest.y, 16, 16);
        } else if (s.op == Op::stretch) {
            pixman_transform_t t;
            // A pixman transform maps destination to source, so enlarging 16 pixels to 32 takes a
            // scale of 0.5.
            pixman_transform_init_scale(&t, pixman_double_to_fixed(16.0 / s.dest.width),
                                        pixman_double_to_fixed(16.0 / s.dest.height));
            pixman_image_set_transform(src, &t);
            pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(op, src, nullptr, dest, 0, 0, 0, 0, s.dest.x, s.dest.y, s.dest.width,
                                     s.dest.height);
            // The source image is shared by all rows, and the additive blit that follows must read
            // it unscaled.
            pixman_image_set_transform(src, nullptr);
        }
    }
    pixman_image_unref(src);
    pixman_image_unref(dest);
    return out;
}

int channel_difference(uint32_t a, uint32_t b)
{
    // Only the three colour channels count, since pixman's destination keeps no alpha.
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
    return worst;
}

using ReferenceScene = korvo::test::GlRendererTest;

TEST_F(ReferenceScene, device_software_and_pixman_agree)
{
    auto sprite_image = sprite();

    fw::RTImage device_target(m_renderer);
    // Drawing into a target that was not created would make the later comparisons meaningless, so
    // the test stops here on failure.
    ASSERT_TRUE(device_target.Create(16, 16));
    {
        fw::Graphics g(m_renderer->screen_image());
        draw_scene(g, sprite_image.get(), [&] { return &device_target; });
    }
    // The context is gone by now, and the frame is finished but not presented, so the back buffer
    // is read with the whole scene in it.
    m_renderer->finish_frame();
    const std::vector<uint32_t> device = read_back_buffer();

    fw::MemoryImage software(W, H);
    fw::MemoryImage software_target(16, 16);
    {
        fw::Graphics g(&software);
        draw_scene(g, sprite_image.get(), [&] {
            // The target is cleared to start empty, and it lives in the test body, so the returned
            // pointer stays valid while the scene is drawn.
            software_target.Clear();
            return &software_target;
        });
    }
    const std::vector<uint32_t> pixman = draw_pixman(*sprite_image);

    for (const Step& s : scene) {
        SCOPED_TRACE(s.name);
        if (s.tolerance < 0)
            continue;
        int worst_device = 0, worst_pixman = 0;
        for (int y = s.dest.y; y < s.dest.y + s.dest.height; ++y)
            for (int x = s.dest.x; x < s.dest.x + s.dest.width; ++x) {
                const size_t i = size_t(y) * W + x;
                worst_device = std::max(worst_device, channel_difference(device[i], software.GetBits()[i]));
                // For fills and for rows pixman does not draw, worst_pixman stays 0 and its check
                // passes without a comparison. Pixman's fills still count where they lie beneath
                // its blits.
                if (s.pixman && s.op != Op::fill)
                    worst_pixman = std::max(worst_pixman, channel_difference(pixman[i], software.GetBits()[i]));
            }
        EXPECT_LE(worst_device, s.tolerance) << "device against software";
        EXPECT_LE(worst_pixman, s.tolerance) << "pixman against software";
    }
}

} // namespace
