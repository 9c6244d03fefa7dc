// Static images: the image of a skin node by its "path" or by its own name, drawn at
// the control's corner, and a set image giving the control its size.
#include "engine/gui/static_image.h"

#include "framework/graphics.h"
#include "imaging/images/image.h"
#include "imaging/images/memory_image.h"
#include "gui_skin_fixture.h"
#include "engine/gui/image_spot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using korvo::engine::StaticImage;

TEST(StaticImageSkin, finds_its_image_by_path_then_by_its_own_name_and_draws_it)
{
    korvo::test::GuiSkin gui(R"(<menu><picture path="gui/pic" dimensions="4;2"/><icon dimensions="3;3"/>
  <none dimensions="5;5"/></menu>)",
                             "<menu/>", R"(<Resources id="Menu"><Image id="menu/icon" path="data/gui/icon"/></Resources>)");
    gui.dir.write_file("data/gui/pic.tga", korvo::test::solid_tga(4, 2, 0xFF336699u));
    gui.dir.write_file("data/gui/icon.tga", korvo::test::solid_tga(3, 3, 0xFFAA0000u));
    struct Case {
        const char* path;
        bool image;
        int width, height;
        std::uint32_t pixel; // at (1, 1) of a target the control is drawn into at (0, 0)
    };
    const std::vector<Case> cases = {
        {"menu/picture", true, 4, 2, 0xFF336699u},
        {"menu/icon", true, 3, 3, 0xFFAA0000u},
        {"menu/none", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StaticImage image(c.path, korvo::engine::lang_property_manager_id);
        ASSERT_EQ(c.image, image.image() != nullptr);
        EXPECT_EQ((korvo::math::Dimensions2<int>{c.width, c.height}), image.image_dimensions());
        EXPECT_EQ(image.dimensions(), image.spot().dimensions());
        fw::MemoryImage target(8, 8);
        fw::Graphics g(&target);
        image.on_draw(g);
        EXPECT_EQ(c.pixel, target.GetPixel(1, 1));
    }

    StaticImage later;
    later.set_image_path("menu/icon");
    EXPECT_EQ(3, later.image_dimensions().x);
    later.set_image(gui.skin().image_by_node("menu/picture"));
    EXPECT_EQ((korvo::math::Dimensions2<int>{4, 2}), later.dimensions());
    EXPECT_EQ(later.dimensions(), later.spot().dimensions());
}

} // namespace
