// A rotation puzzle's frame (tiles at rest turned by quarter turns, one tile lifted and
// one turning) draws on the GL device as the CPU path draws it.
#include "game/minigames/puzzle_rotation/puzzle_rotation.h"
#include "support/random_guard.h"

#include "data_access/xml_attributes_reader.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/gui/images_cache.h"
#include "imaging/images/memory_image.h"
#include "k/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

namespace gui = korvo::game::gui;
namespace pr = korvo::puzzle_rotation;
using korvo::test::H;
using korvo::test::W;

// A tile whose four corners differ, so that each quarter turn shows.
std::shared_ptr<fw::MemoryImage> tile(int side, unsigned seed)
{
    auto image = std::make_shared<fw::MemoryImage>(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image->SetPixel(x, y, fw::argb(255, unsigned(x * 255 / side), unsigned(y * 255 / side), seed * 40));
    image->BitsChanged();
    return image;
}

int channel_distance(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

// The images of a 3 x 2 board of 40-pixel cells, served to the images cache while it lives.
struct BoardImages {
    std::map<std::string, std::shared_ptr<fw::Image>> images;
    BoardImages()
    {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 2; ++r) {
                const std::string base = "pr/Elements/" + std::to_string(c) + "_" + std::to_string(r);
                images[base + "_down"] = tile(40, unsigned(c + 3 * r));
                images[base + "_down_active"] = tile(40, 6);
                images[base + "_up"] = tile(48, unsigned(c + 3 * r));
            }
        gui::ImagesCache::set_image_loader([this](const std::string& path, bool) {
            auto it = images.find(path);
            return it == images.end() ? nullptr : it->second;
        });
    }
    ~BoardImages() { gui::ImagesCache::set_image_loader(nullptr); }
};

using PuzzleRotationGl = korvo::test::GlRendererTest;

TEST_F(PuzzleRotationGl, AFrameDrawsAsTheCpuPathDrawsIt)
{
    BoardImages images;
    korvo::test::RandomStateGuard seeded(4);
    korvo::engine::XmlReader reader;
    reader.load_from_text("<r><p graphics_dir='pr' board_pos='20;20' board_rows_cols='2;3' cell_size='40;40' "
                          "time_up='0.5' time_down='0.5'><rotation accel_abs='2' speed_max_abs='1' "
                          "back_accel_abs='2'/></p></r>");
    auto settings = std::make_shared<pr::PuzzleRotationSettings>();
    settings->load(reader, "p");
    korvo::math::Vector2I cursor{0, 0};
    settings->set_host_hooks([&] { return cursor; }, [] {}, [] {});
    pr::PuzzleRotation game;
    game.create(settings, nullptr);
    // One tile lifting, one turning, the rest at rest; the cursor off the board.
    cursor = {30, 30};
    game.select_press();
    cursor = {110, 70};
    game.select_press();
    game.update(0.6f);
    cursor = {30, 30};
    game.update(0.1f);
    cursor = {-50, -50};
    game.update(0.0f);
    ASSERT_EQ(game.elements()[0]->state(), pr::PuzzleRotationElement::turning);

    const std::uint32_t background = 0xFF203040u;
    auto draw = [&](fw::Graphics& g) { game.draw(g); };
    const std::vector<std::uint32_t> gpu = draw_frame(background, draw);
    fw::MemoryImage cpu(W, H);
    cpu.Fill(background);
    {
        fw::Graphics g(&cpu);
        draw(g);
    }
    int covered = 0, far = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)], b = cpu.GetPixel(x, y);
            covered += b != background;
            // Edges of turned and scaled images may round to a neighbouring texel.
            far += channel_distance(a, b) > 24;
        }
    EXPECT_GT(covered, 5 * 40 * 40) << "the tiles were drawn";
    EXPECT_EQ(far, 0) << "pixels that differ between the two paths";
}

} // namespace
