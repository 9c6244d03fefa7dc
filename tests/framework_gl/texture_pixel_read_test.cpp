// An image whose pixels live in its 16-bit textures answers a pixel read (a hit test's)
// with the colour its drawing puts on the screen, for every value of every channel.
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "gl_renderer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using korvo::test::W;
using TexturePixelRead = korvo::test::GlRendererTest;

TEST_F(TexturePixelRead, gives_the_colour_drawing_puts_on_the_screen_for_every_channel_value)
{
    // One row of 64 pixels: green takes each of its 64 six-bit values, red and blue each of
    // their 32 five-bit values twice (blue the other way round), all of full alpha.
    constexpr int n = 64;
    const struct {
        const char* name;
        bool has_alpha;
        int flags;
        int format; // the texture data's pixel format it must be packed into
    } cases[] = {
        {"R5G6B5 (opaque)", false, 0, 4},
        {"A4R4G4B4 (with alpha, 16-bit preferred)", true, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = std::make_shared<fw::MemoryImage>(n, 1);
        for (int x = 0; x < n; ++x)
            image->SetPixel(x, 0, 0xFF000000u | uint32_t((x & 31) << 3) << 16 | uint32_t(x << 2) << 8 |
                                      uint32_t((31 - (x & 31)) << 3));
        image->SetHasAlpha(c.has_alpha);
        image->SetHasTransparency(false);
        image->m_texture_flags = c.flags;
        image->BitsChanged();
        constexpr int at_x = 10, at_y = 10;
        const std::vector<uint32_t> screen = draw_frame(0xFF000000u, [&](fw::Graphics& g) {
            g.DrawImage(image.get(), float(at_x), float(at_y));
        });
        auto* data = static_cast<fw::TextureData*>(image->texture_data());
        ASSERT_NE(nullptr, data);
        ASSERT_EQ(c.format, data->m_pixel_format);
        int differing = 0;
        for (int x = 0; x < n; ++x) {
            const uint32_t drawn = screen[size_t(at_y) * W + size_t(at_x + x)] | 0xFF000000u;
            const uint32_t read = image->do_get_pixel(x, 0).ToInt();
            if (drawn != read && differing++ < 5)
                ADD_FAILURE() << "pixel " << x << ": drawn " << std::hex << drawn << ", read " << read;
        }
        EXPECT_EQ(0, differing);
    }
}

} // namespace
