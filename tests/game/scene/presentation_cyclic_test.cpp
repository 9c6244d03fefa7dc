// A cyclic presentation scrolls its image right by the window's width once per cycle,
// hit-tests and maps texels through the wrapped image, and an image smaller than its
// window is never hit.
#include "game/scene/presentations/presentation_drawer_cyclic.h"

#include "game/scene/game_interface.h"
#include "game/logic/data/presentation_data.h"
#include "imaging/images/memory_image.h"
#include "game/logic/objects/material_obj.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

// The window is w by h and its image takes cycle seconds to come round; a cycle of 0 gives a clock
// that does not run.
std::shared_ptr<logic::PresentationData> band(int w, int h, float cycle)
{
    auto data = std::make_shared<logic::PresentationData>();
    data->out_type = logic::presentation_data::out_cyclic;
    data->cyclic_out_data = logic::presentation_data::CyclicOutData{{w, h}, cycle};
    return data;
}

// Alpha = the column, so a hit tells which texel answered.
std::shared_ptr<fw::MemoryImage> columns(int w, int h)
{
    // The width must not pass 256, because the column is kept in eight bits of alpha; the widest
    // image here, 250, ends at 249.
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, fw::argb(unsigned(x), 255, 255, 255));
    return image;
}

TEST(PresentationCyclic, TheImageScrollsOneWindowWidthPerCycleAndHitsThroughTheWrap)
{
    scene::PresentationDrawerCyclic drawer;
    drawer.presentation_data = band(200, 10, 4);
    drawer.set_image(columns(250, 10));
    scene::GameInterfaceDummy level;
    // Four steps make one second, a quarter of the four-second cycle, so the shift is 200 / 4 =
    // 50.
    for (int i = 0; i < 4; ++i)
        drawer.on_update(level, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(drawer.shift(), 50);
    struct Case {
        float x;
        int alpha;
    };
    // The column is x less the shift, wrapped by the image's width and not by the window's: 20 -
    // 50 + 250 = 220. The last two points lie outside the window; without that bound x 200 would
    // answer with column 150.
    for (const Case c : {Case{20, 220}, Case{120, 70}, Case{50, 0}, Case{199, 149}, Case{200, 0}, Case{-1, 0}})
        EXPECT_EQ(drawer.pixel_alpha({c.x, 5}), c.alpha) << "x " << c.x;
    EXPECT_FLOAT_EQ(drawer.texel_pos_out({30, 2}).x, 80);
    // Column 220 moves to 270, past the image's 250, and comes in again at 20. Column 170 moves to
    // 220, which is beyond the window but not yet wrapped, so it has no place to report.
    EXPECT_FLOAT_EQ(drawer.texel_pos_out({220, 2}).x, 20) << "shown in the left copy";
    EXPECT_FLOAT_EQ(drawer.texel_pos_out({170, 2}).x, 0) << "an invisible texel";
    const auto r = drawer.rect({7, 9});
    EXPECT_FLOAT_EQ(r.right - r.left, 200);
    EXPECT_FLOAT_EQ(r.bottom - r.top, 10);
    for (int i = 0; i < 16; ++i)
        drawer.on_update(level, 0.25f, nullptr);
    EXPECT_NEAR(drawer.shift(), 50, 1e-3f) << "a whole cycle brings it back";
}

TEST(PresentationCyclic, AnImageSmallerThanItsWindowOrAStoppedClockIsHandled)
{
    scene::GameInterfaceDummy level;
    scene::PresentationDrawerCyclic small;
    small.presentation_data = band(200, 10, 4);
    small.set_image(columns(100, 10));
    // A hit would return 50, the column's own alpha, so the 0 can only come from the image being
    // too narrow.
    EXPECT_EQ(small.pixel_alpha({50, 5}), 0);

    scene::PresentationDrawerCyclic frozen;
    frozen.presentation_data = band(200, 10, 0);
    frozen.set_image(columns(250, 10));
    frozen.on_update(level, 1, nullptr);
    // The exact comparison also fails on a NaN, which a zero time divided by a zero cycle would
    // give.
    EXPECT_EQ(frozen.phase(), 0);
}

TEST(PresentationCyclic, TheBoxsAdjustmentsGoIntoACopyOfTheSharedImage)
{
    korvo::test::ObjectImages images;
    const auto shared = columns(250, 10);
    images.images["river.png"] = shared;
    scene::PresentationDrawerCyclic drawer;
    auto data = band(200, 10, 4);
    data->set_id(logic::Name("river"), "river.png");
    drawer.presentation_data = data;
    scene::GameInterfaceDummy level;
    struct Case {
        const char* what;
        bool mirrored;
        int alpha_at_left; // of the window's first column, before any scrolling
    };
    // One drawer takes both boxes in turn, so the mirrored picture has to replace the one made for
    // the first box. The time step of 0 keeps the shift at 0.
    for (const Case c : {Case{"as the file has it", false, 0}, Case{"mirrored", true, 249}}) {
        logic::ObjBox box;
        box.mirror_x = c.mirrored;
        drawer.update(level, 0.f, box, logic::PresentationStats{}, nullptr);
        EXPECT_EQ(drawer.pixel_alpha({0.5f, 5}), c.alpha_at_left) << c.what;
    }
    // Mirroring in place would have left column 249 here.
    EXPECT_EQ(shared->GetPixel(0, 5) >> 24, 0u) << "the cache's image is left as it was";
}

} // namespace
