// A level frame drawn by the desktop on the OpenGL device, against the same frame drawn
// by the software path; and the zoomed frame, which draws the scene into a render
// target first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/level/game_desktop.h"
#include "game/scene/renderers.h"
#include "game/scene/scene_desktop.h"
#include "imaging/images/memory_image.h"
#include "support/current_folder.h"

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace shell = korvo::game::shell;
using korvo::test::H;
using korvo::test::W;

constexpr std::uint32_t background = 0xFF141E28u;

// A new 8 x 8 image for each call, so no two renderers share pixels. BitsChanged comes after the
// fill, once the pixels have their final colour.
std::shared_ptr<fw::MemoryImage> block(std::uint32_t colour)
{
    auto image = std::make_shared<fw::MemoryImage>(8, 8);
    image->Fill(colour);
    image->BitsChanged();
    return image;
}

// One opaque block per renderer.
struct BlockRenderer : scene::BasicGameRenderer {
    BlockRenderer(scene::GameInterface& desktop, int plane, int level, int x, int y, std::uint32_t colour)
        : BasicGameRenderer(desktop, plane, level), x(x), y(y), image(block(colour))
    {
    }
    // Never expired, so the blocks stay on the desktop for the whole test however often a frame is
    // drawn.
    bool expired() const override { return false; }
    void draw(fw::Graphics& g) override { g.DrawImage(image.get(), float(x), float(y)); }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    int x, y;
    std::shared_ptr<fw::MemoryImage> image;
};

// The largest difference of the three colour channels, alpha left out. For 0xFFE02010 and
// 0xFF1040E0 the channels differ by 208, 32 and 208, so the result is 208.
int channel_difference(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int sh = 0; sh < 24; sh += 8)
        worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
    return worst;
}

class LevelFrameGl : public korvo::test::GlRendererTest {
protected:
    void SetUp() override
    {
        GlRendererTest::SetUp();
        std::filesystem::create_directories("levels");
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before set_level below needs it. The path given to LevelPath has no
        // extension.
        std::ofstream("levels/empty.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                             "result_default_delta=\"0\"/><play_params play_mode=\"by_title\"/>"
                                             "<window0 position=\"0;0\" dimensions=\"1024;768\"/></level></root>";
        const shell::GameScreenData data(std::make_shared<const shell::LevelPath>(shell::LevelPath{{}, "levels/empty", ""}));
        m_desktop = std::make_unique<level::GameDesktop>(nullptr, data, nullptr);
        m_desktop->set_dimensions({W, H});
        // Installed before set_level, so sounds asked for while the level starts are dropped too.
        m_desktop->set_sound_player([](const std::string&, bool) {});
        m_desktop->set_level(data);
        // Back to front: a blue block behind, a red one over it, a green one apart.
        m_desktop->add_renderer(std::make_shared<BlockRenderer>(m_desktop->scene(), 0, 20, 12, 12, 0xFFE02010u));
        m_desktop->add_renderer(std::make_shared<BlockRenderer>(m_desktop->scene(), 1, 10, 8, 8, 0xFF1040E0u));
        m_desktop->add_renderer(std::make_shared<BlockRenderer>(m_desktop->scene(), 0, 30, 40, 20, 0xFF10C040u));
    }
    void TearDown() override
    {
        m_desktop.reset();
        GlRendererTest::TearDown();
    }
    // Shared by the device and the software frame, so both start from the same fill and differ
    // only in the path that draws them.
    void draw(fw::Graphics& g)
    {
        g.SetColor(fw::Color(20, 30, 40));
        g.FillRect(0, 0, W, H);
        m_desktop->draw_scene(g, false);
    }
    std::vector<std::uint32_t> device_frame()
    {
        {
            // The Graphics must be gone before finish_frame, hence the inner scope.
            fw::Graphics g(m_renderer->screen_image());
            draw(g);
        }
        m_renderer->finish_frame();
        return read_back_buffer();
    }
    std::vector<std::uint32_t> software_frame()
    {
        fw::MemoryImage software(W, H);
        fw::Graphics g(&software);
        draw(g);
        // The pixels are copied out because the image that owns them ends with this function.
        return std::vector<std::uint32_t>(software.GetBits(), software.GetBits() + W * H);
    }
    static std::uint32_t at(const std::vector<std::uint32_t>& frame, int x, int y)
    {
        return frame[std::size_t(y) * W + x] | 0xFF000000u;
    }

    // Entered before SetUp runs, so the levels folder is created inside the fixture's own
    // directory.
    korvo::test::CurrentFolder m_here{m_dir.path()};
    std::unique_ptr<level::GameDesktop> m_desktop;
};

TEST_F(LevelFrameGl, TheDeviceDrawsTheLevelsFrameAsTheSoftwarePathDoes)
{
    // Without a started level the two frames could agree simply because neither shows the scene.
    ASSERT_TRUE(m_desktop->level_started());
    const auto device = device_frame();
    const auto software = software_frame();
    int worst = 0;
    for (std::size_t i = 0; i < device.size(); ++i)
        worst = std::max(worst, channel_difference(device[i], software[i]));
    EXPECT_LE(worst, 3);
    // Exact colours are asked of the software frame only; the check above already holds the device
    // to within 3 of it. (13, 13) lies in both red and blue, (9, 9) in blue alone and (41, 21) in
    // green.
    EXPECT_EQ(at(software, 13, 13), 0xFFE02010u) << "the nearer plane is drawn over the farther";
    EXPECT_EQ(at(software, 9, 9), 0xFF1040E0u);
    EXPECT_EQ(at(software, 41, 21), 0xFF10C040u);
}

TEST_F(LevelFrameGl, AZoomedFrameIsTheSceneScaledAboutTheOrigin)
{
    // The zoom stays set on the desktop, so both frames below are drawn with it.
    m_desktop->set_zoom(2.0f);
    const auto device = device_frame();
    const auto software = software_frame();
    // The green block at (40, 20) to (48, 28) lies at (80, 40) to (96, 56) when zoomed.
    for (const auto* frame : {&device, &software}) {
        EXPECT_LE(channel_difference(at(*frame, 88, 48), 0xFF10C040u), 3);
        // (44, 24) is the middle of the green block when not zoomed. At zoom 2 it shows the scene
        // point (22, 12), which is right of the red block's last column at 19 and so must be plain
        // background.
        EXPECT_LE(channel_difference(at(*frame, 44, 24), background), 3) << "nothing stays at the unzoomed place";
    }
}

} // namespace
