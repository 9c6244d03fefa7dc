// A small animation, written by the animation tool at test time, drawn by the renderer on
// the OpenGL device through both drawing paths and by the software path: the pictures must
// agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "a3d_source.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"
#include "support/current_folder.h"

namespace {

namespace a3d = korvo::engine::a3d;
using korvo::test::H;
using korvo::test::W;

// Images by path: a red and a green texture with an opaque and a half-transparent half.
class Textures : public a3d::ImageSource {
public:
    // A path other than "anim/red" gets the green picture, so a wrongly built name for the red
    // texture shows up as a wrong colour and not as a missing image.
    a3d::ImagePtr image(const std::string& path) override
    {
        const std::uint32_t colour = path == "anim/red" ? 0xFFE02010 : 0xFF10C040;
        auto image = std::make_shared<fw::MemoryImage>(16, 16);
        // The left eight columns keep alpha FF, the right eight get 80. The XOR with y * 4, at
        // most 60, touches only the blue byte: red's 10 becomes 2C in row 15. Rows therefore
        // differ, and a texture flipped or shifted vertically changes the picture.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image->SetPixel(x, y, (x < 8 ? colour : (colour & 0x00FFFFFF) | 0x80000000) ^ std::uint32_t(y * 4));
        image->BitsChanged();
        return image;
    }
};

// RENDER is a placeholder that load() replaces. The second object is offset by 8 and -6, less than
// the size of 16, so the two overlap.
const char* const source = R"(<animation RENDER>
  <object name="plain" texture="red" width="16" height="16" x="0" y="0"/>
  <object name="added" texture="green" width="16" height="16" x="8" y="-6" draw_mode="1" z_order="-1"/>
</animation>)";

// Compares the three low bytes and leaves alpha out, since the shift stops before 24. 0xFF141E28
// against 0x00141F2B differs by 3, 1 and 0, which gives 3.
int channel_difference(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
    return worst;
}

// The renderer on the GL device, inside a folder of its own with the test's textures.
class A3dGl : public korvo::test::GlRendererTest {
protected:
    std::shared_ptr<a3d::Animation> load(bool object_space)
    {
        std::string xml = source;
        // The 6 is the length of the placeholder; without object space it is simply cut out.
        xml.replace(xml.find("RENDER"), 6, object_space ? "render_ut=\"1\"" : "");
        std::string error;
        auto written = korvo::tools::animation_from_source(xml, error);
        EXPECT_TRUE(written) << error;
        std::filesystem::create_directories("anim");
        // Two names, so that the second load does not overwrite the file of the first.
        const std::string path = object_space ? "anim/ut.a3d" : "anim/t.a3d";
        EXPECT_TRUE(korvo::tools::write_animation_file(*written, path));
        return a3d::load_animation(path, a3d::report_nothing);
    }
    korvo::test::CurrentFolder m_here{m_dir.path()};
    a3d::ImageSourceGuard m_images{std::make_shared<Textures>()};
};

TEST_F(A3dGl, both_paths_on_the_device_agree_with_the_software_picture)
{
    auto screen_space = load(false);
    auto object_space = load(true);
    ASSERT_TRUE(screen_space);
    ASSERT_TRUE(object_space);
    a3d::AnimationRender left, right;
    left.set_animation(screen_space);
    left.set_position(32.f, 32.f);
    right.set_animation(object_space);
    right.set_position(96.f, 32.f);
    {
        fw::Graphics g(m_renderer->screen_image());
        // 20, 30, 40 is the 141E28 that the count of drawn pixels below takes for background; the
        // two fills and that constant must change together.
        g.SetColor(fw::Color(20, 30, 40));
        g.FillRect(0, 0, W, H);
        left.render(g);
        right.render(g);
    }
    m_renderer->finish_frame();
    const std::vector<std::uint32_t> device = read_back_buffer();

    fw::MemoryImage software(W, H);
    {
        fw::Graphics g(&software);
        g.SetColor(fw::Color(20, 30, 40));
        g.FillRect(0, 0, W, H);
        left.render(g);
        // The position is not set again: the comparison relies on it staying at 96, 32 when the
        // animation is exchanged.
        right.set_animation(screen_space); // the software path draws no object-space triangles
        right.render(g);
    }
    int worst_left = 0, worst_right = 0, drawn = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::size_t i = std::size_t(y) * W + x;
            const int d = channel_difference(device[i], software.GetBits()[i]);
            (x < 64 ? worst_left : worst_right) = std::max(x < 64 ? worst_left : worst_right, d);
            drawn += (software.GetBits()[i] & 0xFFFFFF) != 0x141E28;
        }
    // At their own size the two 16 by 16 objects of one animation cover at most 512 pixels, so
    // more than 512 needs both animations.
    EXPECT_GT(drawn, 2 * 16 * 16) << "both animations drew something";
    EXPECT_LE(worst_left, 3) << "screen-space path: device against software";
    EXPECT_LE(worst_right, 3) << "object-space path on the device against the screen-space picture";
}

} // namespace
