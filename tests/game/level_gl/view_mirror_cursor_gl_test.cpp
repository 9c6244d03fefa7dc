// The differences mode's second cursor on the GL device: drawn at the cursor's place in
// the other picture, nowhere else, as the CPU path draws it.
#include "game/level/view/mirror_cursor.h"

#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "framework_gl/gl_renderer_fixture.h"
#include "game/logic/game/game.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using korvo::game::level::MirrorCursor;
using korvo::math::Point2;
using korvo::test::H;
using korvo::test::W;
namespace logic = korvo::game::logic;

// Both colours are opaque and far apart, so a pixel equal to the cursor's colour can only come
// from the cursor image.
constexpr std::uint32_t background = 0xFF102030u, cursor_colour = 0xFFF0C040u;

// Two pictures side by side, and a cursor image of 6 by 6 pixels drawn with its corner
// at the point the mirror hands over.
struct Pictures : MirrorCursor::Source {
    // The fixed answers below describe a state in which the mirror does draw: the differences
    // mode, outside the editor, with the screen on top and clicks reaching the objects. Only the
    // cursor's place varies between rows.
    int play_mode() const override { return logic::Game::search_differences; }
    const logic::WindowBoxes& picture_boxes() const override { return boxes; }
    bool editor() const override { return false; }
    bool clicks_reach_objs() const override { return true; }
    bool screen_on_top() const override { return true; }
    Point2<float> cursor() const override { return at; }
    void draw_cursor(fw::Graphics& g, const Point2<int>& p) override { g.DrawImage(image.get(), float(p.x), float(p.y)); }

    // Corner and size of each picture: the left one spans x from 4 to 74, the right one from 84 to
    // 154. Both begin at y 10, so the way across is 80 pixels in x and none in y.
    logic::WindowBoxes boxes{logic::WindowBox({4, 10}, {70, 100}), logic::WindowBox({84, 10}, {70, 100})};
    Point2<float> at{0, 0};
    std::shared_ptr<fw::MemoryImage> image = [] {
        auto i = std::make_shared<fw::MemoryImage>(6, 6);
        i->Fill(cursor_colour);
        i->BitsChanged();
        return i;
    }();
};

using MirrorCursorGl = korvo::test::GlRendererTest;

TEST_F(MirrorCursorGl, draws_the_second_cursor_in_the_other_picture_as_the_cpu_path_does)
{
    struct Row {
        Point2<float> cursor;
        Point2<int> drawn_at;
    };
    // One row for each direction. 34 + 80 gives 114; back from the right, 114.9 - 80 is 34.9 and
    // must be drawn at 34, as 50.5 must at 50: the fraction is dropped, where rounding would give
    // 35.
    const Row rows[] = {{{34, 50}, {114, 50}}, {{114.9f, 50.5f}, {34, 50}}};
    for (const Row& row : rows) {
        Pictures pictures;
        pictures.at = row.cursor;
        MirrorCursor mirror(pictures);
        // One closure serves both targets, so the two frames come from the same mirror in the same
        // state.
        const auto draw = [&](fw::Graphics& g) { mirror.draw(g); };
        const std::vector<std::uint32_t> gpu = draw_frame(background, draw);
        fw::MemoryImage cpu(W, H);
        cpu.Fill(background);
        {
            fw::Graphics g(&cpu);
            draw(g);
        }
        int differences = 0, cursor_pixels = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // Alpha is forced to 255 on both sides, so only colour is compared. The match must
                // be exact: an opaque image drawn at whole pixels leaves no blending to round.
                const std::uint32_t a = gpu[std::size_t(y) * W + std::size_t(x)] | 0xFF000000u;
                differences += a != (cpu.GetPixel(x, y) | 0xFF000000u);
                const bool inside = x >= row.drawn_at.x && x < row.drawn_at.x + 6 && y >= row.drawn_at.y &&
                                    y < row.drawn_at.y + 6;
                if (a == cursor_colour) {
                    ++cursor_pixels;
                    EXPECT_TRUE(inside) << "a cursor pixel at " << x << "," << y;
                }
            }
        // 36 is the full 6 by 6 square. As each such pixel was also checked to lie inside the
        // expected square, the cursor is there whole and appears nowhere else.
        EXPECT_EQ(36, cursor_pixels) << row.cursor.x;
        EXPECT_EQ(0, differences) << row.cursor.x;
    }
}

} // namespace
