// The big ghost's wave on the GL device: the picture is drawn in strips of the skin's
// height, every row of a strip shifted sideways by the same sine of the strip's first
// row, so the strips' edges follow the wave while each strip stays straight.
#include "game/scene/ghosts/ghost.h"

#include "data_access/config.h"
#include "framework/d3d_image.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::test::H;
using korvo::test::W;

// The time stands at zero, so nothing in the ghost moves between building and drawing it, and the
// packets it sends go nowhere.
struct StillOwner : korvo::game::scene::GhostOwner {
    float game_time() const override { return 0.f; }
    float step_seconds() const override { return 0.01f; }
    void send_packet(const korvo::game::logic::GameAction&) override {}
};

// The user's configuration as it was, back after the test.
class UserConfigScope {
public:
    // The whole configuration is kept as text and loaded back in the destructor, which also runs
    // when an ASSERT leaves the test early. Copying is forbidden because a second object would
    // restore it a second time.
    UserConfigScope() : m_saved(korvo::engine::user_config().to_text()) {}
    ~UserConfigScope() { korvo::engine::user_config().load_from_text(m_saved); }
    UserConfigScope(const UserConfigScope&) = delete;
    UserConfigScope& operator=(const UserConfigScope&) = delete;

private:
    std::string m_saved;
};

constexpr int segment = 4;
constexpr float amplitude = 6.f;
constexpr float stretching = 0.3f;

class GhostWaveGl : public korvo::test::GlRendererTest {
protected:
    // The first column of each row whose red is mostly the ghost's; -1 for none.
    std::vector<int> left_edges(const std::vector<std::uint32_t>& frame)
    {
        // Rows start at -1 and keep it when no column passes the threshold. The red channel is
        // enough, since the ghost is nearly pure red on black; a blended edge pixel counts once it
        // is more than half red.
        std::vector<int> edges(H, -1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if ((frame[std::size_t(y) * W + x] >> 16 & 255u) > 128u) {
                    edges[std::size_t(y)] = x;
                    break;
                }
        return edges;
    }

    UserConfigScope config;
    // A wave speed of 0 together with the owner's fixed clock leaves the shift depending on the
    // row alone, so the expected edge can be computed without a phase.
    korvo::test::SkinFileScope skin{korvo::test::SkinFileScope::application,
                                    "<menu><game><interface><fouls><ghost_big><wave segment_height=\"" +
                                        std::to_string(segment) + "\" wave_speed=\"0\" wave_amplitude_max=\"" +
                                        std::to_string(amplitude) + "\" wave_stretching=\"" +
                                        std::to_string(stretching) +
                                        "\"/></ghost_big></fouls></interface></game></menu>"};
    korvo::test::SeededRandom seed{5};
    StillOwner owner;
};

TEST_F(GhostWaveGl, TheWaveShiftsEachStripByTheSineOfItsFirstRow)
{
    // The wave is drawn on the accelerated path, so the switch is turned on before the ghost is
    // built; the fixture's config member puts it back.
    korvo::engine::user_config().set_bool("screen/@acceleration_3d", true);
    auto picture = std::make_shared<fw::MemoryImage>(40, 40);
    // Not quite opaque, so that the device keeps all eight bits of each channel.
    picture->Fill(0xFEFF2020u);
    picture->BitsChanged();
    korvo::game::scene::Ghost ghost(owner, 0.f);
    ghost.set_image_in_rect(picture, 0.f, 0.f, 0.f, float(W), float(H));
    ghost.enable_wave(true);
    // If the wave had been refused, the sine check would fail row by row; stopping here names the
    // cause.
    ASSERT_TRUE(ghost.wave_enabled());
    {
        // The black background makes the red threshold meaningful. The block ends the drawing
        // before the frame is finished and read back.
        fw::Graphics g(m_renderer->screen_image());
        g.SetColor(fw::Color(0, 0, 0));
        g.FillRect(0, 0, W, H);
        ghost.draw(g);
    }
    m_renderer->finish_frame();
    const std::vector<int> edges = left_edges(read_back_buffer());

    // The ghost's position is the picture's middle, so half of its 40 pixels is taken off to reach
    // the left and top edges.
    const float x0 = ghost.position().x - 20.f;
    const int top = static_cast<int>(ghost.position().y - 20.f);
    int strips_that_moved = 0;
    for (int row = 0; row < 40; row += segment) {
        // Measured in picture rows, not screen rows. Row 0 is not shifted, row 4 moves by 6 x
        // sin(1.2) = 5.59 to the right, and row 12 by 6 x sin(3.6) = -2.66, to the left.
        const float expected = x0 + std::sin(float(row) * stretching) * amplitude;
        const int first = edges[std::size_t(top + row)];
        ASSERT_GE(first, 0) << "row " << row << " is drawn";
        // An edge is found as a whole column while the expected one is fractional, so they may
        // differ by up to a pixel; the extra hundredth absorbs rounding.
        EXPECT_NEAR(float(first), expected, 1.01f) << "strip at row " << row;
        for (int r = row + 1; r < row + segment; ++r)
            EXPECT_EQ(edges[std::size_t(top + r)], first) << "the rows of a strip stay together, row " << r;
        if (row > 0 && first != edges[std::size_t(top + row - segment)])
            ++strips_that_moved;
    }
    // Five of the nine borders between strips are enough, because neighbours can land on the same
    // column: rows 24 and 28 are shifted by 4.76 and 5.13.
    EXPECT_GE(strips_that_moved, 5) << "the strips follow the wave";
}

TEST_F(GhostWaveGl, WithoutTheDeviceThePictureIsDrawnStraight)
{
    korvo::engine::user_config().set_bool("screen/@acceleration_3d", false);
    auto picture = std::make_shared<fw::MemoryImage>(40, 40);
    picture->Fill(0xFFFF2020u);
    korvo::game::scene::Ghost ghost(owner, 0.f);
    ghost.set_image_in_rect(picture, 0.f, 0.f, 0.f, float(W), float(H));
    // The wave is asked for here as well; with acceleration off, the straight edge must come from
    // the drawing path and not from a ghost that was never told to wave.
    ghost.enable_wave(true);
    // The target has the screen's size because left_edges reads W x H pixels in rows of W.
    fw::MemoryImage target(W, H);
    target.Fill(0xFF000000u);
    {
        fw::Graphics g(&target);
        ghost.draw(g);
    }
    const std::vector<int> edges =
        left_edges(std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + std::size_t(W) * H));
    // The check covers picture rows 1 to 38 and leaves out the first and last, where a fractional
    // position can blend the picture with the background.
    const int top = static_cast<int>(ghost.position().y - 20.f) + 1;
    for (int row = 0; row < 38; ++row)
        EXPECT_EQ(edges[std::size_t(top + row)], edges[std::size_t(top)]) << "row " << row;
}

} // namespace
