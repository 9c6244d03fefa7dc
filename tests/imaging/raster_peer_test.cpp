// Assign, fill, draw and blend beside pixman's composite of the same images, for every
// format pair pixman shares with us (all eight colour formats).
#include "k/g/raster_ops.h"

#include <gtest/gtest.h>

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image_fixtures.h"

namespace {

using namespace korvo::g;
using korvo::test::make_image;

struct Format {
    int code;
    pixman_format_code_t pixman;
    int red, green, blue, alpha; // bits, for comparing in the destination's own units
};
const Format formats[] = {
    {code_rgb888, PIXMAN_r8g8b8, 8, 8, 8, 0},       {code_rgbx8888, PIXMAN_x8r8g8b8, 8, 8, 8, 0},
    {code_rgba8888, PIXMAN_a8r8g8b8, 8, 8, 8, 8},   {code_rgb565, PIXMAN_r5g6b5, 5, 6, 5, 0},
    {code_rgbx5551, PIXMAN_x1r5g5b5, 5, 5, 5, 0},   {code_rgba5551, PIXMAN_a1r5g5b5, 5, 5, 5, 1},
    {code_rgbx4444, PIXMAN_x4r4g4b4, 4, 4, 4, 0},   {code_rgba4444, PIXMAN_a4r4g4b4, 4, 4, 4, 4},
};

constexpr int side = 64; // every pitch is then a multiple of 4 bytes, as pixman needs

// Our image's pixels, seen by pixman in place.
struct PixmanView {
    explicit PixmanView(ImageRow& image, pixman_format_code_t format)
        : handle(pixman_image_create_bits(format, image.width(), image.height(),
                                          reinterpret_cast<std::uint32_t*>(image.block()), image.pitch()))
    {
    }
    ~PixmanView() { pixman_image_unref(handle); }
    pixman_image_t* handle;
};

std::vector<std::uint32_t> noise(std::uint32_t seed, int n)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(seed = seed * 1664525u + 1013904223u);
    return out;
}

// The largest difference of the colour (and alpha, when the format has it) channels of two
// images of format f, in f's own units.
int largest_difference(Image& a, Image& b, const Format& f)
{
    const int top = f.blue + f.green + f.red;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = korvo::test::read_raw(a, x, y), q = korvo::test::read_raw(b, x, y);
            auto diff = [&](int shift, int bits) {
                if (bits == 0)
                    return;
                int m = (1 << bits) - 1;
                worst = std::max(worst, std::abs(int((p >> shift) & m) - int((q >> shift) & m)));
            };
            diff(0, f.blue);
            diff(f.blue, f.green);
            diff(f.blue + f.green, f.red);
            diff(top, f.alpha);
        }
    return worst;
}

bool same_widths(const Format& d, const Format& s)
{
    return d.red == s.red && d.green == s.green && d.blue == s.blue && (d.alpha == 0 || s.alpha == 0 || d.alpha == s.alpha);
}

// Assign is pixman's SRC: exact where every channel keeps its width; otherwise within one
// unit of the destination, since we round to the nearest value where pixman replicates
// high bits (widening) or drops low bits (narrowing).
TEST(RasterPeer, AssignMatchesPixmanSource)
{
    for (const Format& d : formats)
        for (const Format& s : formats) {
            auto src = make_image(s.code, side, side, noise(std::uint32_t(s.code * 31 + d.code), side * side));
            auto ours = make_image(d.code, side, side, {0});
            auto theirs = make_image(d.code, side, side, {0});
            ours->assign(0, 0, *src);
            PixmanView ps(*src, s.pixman), pt(*theirs, d.pixman);
            pixman_image_composite32(PIXMAN_OP_SRC, ps.handle, nullptr, pt.handle, 0, 0, 0, 0, 0, 0, side, side);
            EXPECT_LE(largest_difference(*ours, *theirs, d), same_widths(d, s) ? 0 : 1)
                << "code " << d.code << " from " << s.code;
        }
}

TEST(RasterPeer, FillMatchesPixmanFill)
{
    for (const Format& f : formats) {
        const std::uint32_t value = 0x9A5C3E71u & (f.code == code_rgb888 ? 0xFFFFFF : f.code <= 3 ? ~0u : 0xFFFF);
        auto ours = make_image(f.code, side, side, {0});
        auto theirs = make_image(f.code, side, side, {0});
        Rect r(3, 5, 50, 41);
        ours->fill(value, &r);
        // pixman takes the colour as 16-bit channels and keeps their high bits.
        std::uint32_t argb = convert_value(value, f.code, code_rgba8888);
        pixman_color_t colour{std::uint16_t(((argb >> 16) & 0xFF) * 257), std::uint16_t(((argb >> 8) & 0xFF) * 257),
                              std::uint16_t((argb & 0xFF) * 257), std::uint16_t((argb >> 24) * 257)};
        pixman_rectangle16_t box{3, 5, 47, 36};
        PixmanView pt(*theirs, f.pixman);
        pixman_image_fill_rectangles(PIXMAN_OP_SRC, pt.handle, &colour, 1, &box);
        EXPECT_EQ(largest_difference(*ours, *theirs, f), 0) << "code " << f.code;
    }
}

// Source pixels in straight alpha for us, premultiplied for pixman; opaque destinations,
// so that pixman's premultiplied result reads as ours.
std::unique_ptr<ImageRow> premultiplied(ImageRow& straight)
{
    auto out = make_image(code_rgba8888, straight.width(), straight.height(), {0});
    for (int y = 0; y < straight.height(); ++y)
        for (int x = 0; x < straight.width(); ++x) {
            std::uint32_t v = convert_value(korvo::test::read_raw(straight, x, y), straight.format().code(), code_rgba8888);
            std::uint32_t a = v >> 24;
            auto pm = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            korvo::test::write_raw(*out, x, y,
                                   a << 24 | pm((v >> 16) & 0xFF) << 16 | pm((v >> 8) & 0xFF) << 8 | pm(v & 0xFF));
        }
    return out;
}

std::vector<std::uint32_t> opaque_noise(const Format& f, std::uint32_t seed)
{
    std::vector<std::uint32_t> out = noise(seed, side * side);
    std::uint32_t alpha = f.alpha ? ((1u << f.alpha) - 1u) << (f.red + f.green + f.blue) : 0;
    for (std::uint32_t& v : out)
        v |= alpha;
    return out;
}

template <class Make>
void apply_op(Image& dst, Image& src, Make make)
{
    ImageContext* c = dst.image_context();
    BOp* op = make(*c);
    Rect to(0, 0, src.width(), src.height());
    dst.apply_with_source(&to, src, nullptr, *op);
    c->release_op(op);
}

// Both mixes weigh by k / 256 and (256 - k) / 256 and truncate each of the two products,
// where pixman weighs by k / 255 and rounds once: they part by up to 3 units of the
// destination's channels (16-bit destinations are mixed in their own widths, so the units
// are theirs).
constexpr int mix_tolerance = 3;

// Draw is pixman's OVER of the premultiplied source.
TEST(RasterPeer, DrawMatchesPixmanOver)
{
    for (const Format& d : formats)
        for (int s : {code_rgba8888, code_rgba5551}) {
            auto src = make_image(s, side, side, noise(std::uint32_t(s * 7 + d.code), side * side));
            auto ours = make_image(d.code, side, side, opaque_noise(d, std::uint32_t(d.code)));
            auto theirs = make_image(d.code, side, side, opaque_noise(d, std::uint32_t(d.code)));
            apply_op(*ours, *src, [](ImageContext& c) { return c.op_draw_std_new(); });
            auto pm = premultiplied(*src);
            PixmanView ps(*pm, PIXMAN_a8r8g8b8), pt(*theirs, d.pixman);
            pixman_image_composite32(PIXMAN_OP_OVER, ps.handle, nullptr, pt.handle, 0, 0, 0, 0, 0, 0, side, side);
            EXPECT_LE(largest_difference(*ours, *theirs, d), mix_tolerance) << "code " << d.code << " from " << s;
        }
}

// The constant-alpha blend is pixman's OVER of an opaque source through a constant mask.
TEST(RasterPeer, BlendMatchesPixmanOverWithAConstantMask)
{
    for (const Format& d : formats)
        for (const Format& s : formats)
            for (std::uint32_t k : {1u, 64u, 128u, 200u, 254u, 255u}) {
                auto src = make_image(s.code, side, side, opaque_noise(s, std::uint32_t(s.code + k)));
                auto ours = make_image(d.code, side, side, opaque_noise(d, std::uint32_t(d.code * 3 + k)));
                auto theirs = make_image(d.code, side, side, opaque_noise(d, std::uint32_t(d.code * 3 + k)));
                apply_op(*ours, *src, [k](ImageContext& c) { return c.b_op_alpha_k_new(k); });
                pixman_color_t mask_colour{0, 0, 0, std::uint16_t(k * 257)};
                pixman_image_t* mask = pixman_image_create_solid_fill(&mask_colour);
                PixmanView ps(*src, s.pixman), pt(*theirs, d.pixman);
                pixman_image_composite32(PIXMAN_OP_OVER, ps.handle, mask, pt.handle, 0, 0, 0, 0, 0, 0, side, side);
                pixman_image_unref(mask);
                EXPECT_LE(largest_difference(*ours, *theirs, d), mix_tolerance)
                    << "code " << d.code << " from " << s.code << " k " << k;
            }
}

} // namespace
