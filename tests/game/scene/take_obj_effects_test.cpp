// The factories of a taken object's look: still stars on its outline while it fades, in
// front of the object's own plane; stars along a part's outline spaced by the skin's
// limit and least interval; a skin with no stars allowed or no star picture is logged
// and makes a renderer that goes at its first update.
#include "game/scene/effects/take_obj_effects.h"

#include "base/log_capture.h"
#include "framework/graphics.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/gui/drawing_utils.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/stars/contour_paths.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/star_effects.h"
#include "scene_fixture.h"
#include "skin_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;

TEST(TakeObjEffects, StillStarsSitOnTheOutlineOfTheFadingObject)
{
    VisibleAlphaScope visible(128.f);
    ObjectImages images;
    SceneDesktop desktop;
    images.images["cup.png"] = image_of(8, 8, [](int x, int) { return x < 4 ? 0xFFFF0000u : 0u; });
    desktop.add_presentation("cup", "cup.png");
    auto obj = desktop.add_static("cup_kind", "cup", {50, 60}, 10);
    obj->edit_position().image_box = box_for(8, 8, 0, 0);
    obj->edit_position().plane = 2;
    scene::ObjRenderer renderer(desktop, obj);
    renderer.update(0.f);
    const auto picture = scene::snapshot_image(renderer.drawer());
    ASSERT_NE(picture, nullptr);

    const auto fade = scene::create_take_obj_effects(renderer, desktop, *picture, scene::scene_pos(renderer.drawer()),
                                                     obj->position());
    EXPECT_EQ(fade->plane, 2);
    EXPECT_EQ(fade->level, scene::levels_drawing::disappearance);
    // The red half is 4 x 8: its outline runs 3 + 7 + 3 + 6 pixels, a star at every one.
    ASSERT_EQ(fade->star_count(), 19u);
    for (const scene::StarEntry& entry : fade->entries()) {
        EXPECT_EQ(entry.start_time, 0.f) << "all at once";
        EXPECT_EQ(entry.star->life(), 1.f);
        const Point2F p = entry.star->position();
        EXPECT_TRUE(p.x >= 50.f && p.x <= 53.f && p.y >= 60.f && p.y <= 67.f) << p.x << "," << p.y;
    }
    fade->update(0.5f);
    EXPECT_EQ(fade->star_count(), 19u) << "they neither move nor go before their second";
    fade->update(0.6f);
    EXPECT_EQ(fade->star_count(), 0u);
}

class ContourStars : public ::testing::Test {
protected:
    ContourStars()
    {
        auto star = std::make_shared<fw::MemoryImage>(4, 8);
        star->Fill(0xFFFFFFFFu);
        korvo::game::gui::save_image(star_path, *star);
        for (int x = 0; x < line.GetWidth(); ++x)
            line.SetPixel(x, 0, 0xFFFFFFFFu);
    }
    // Each case reads a node of its own: the skin's values are held by node for the
    // process once read.
    std::string skin_with(const std::string& node, const std::string& attributes)
    {
        return "<menu><part><" + node + R"( star_image_path=")" + star_path + R"(" star_image_rows_num="2" )" +
               attributes + "/></part></menu>";
    }
    std::shared_ptr<scene::EffectRendererSimple> stars(const std::string& node)
    {
        return scene::create_contour_stars_effect(desktop, 3, 77, line, scene::ContourScanRect{0, 0, 501, 1, {}}, box,
                                                  {200.f, 300.f}, "menu/part/" + node);
    }

    VisibleAlphaScope visible{128.f};
    TempDir dir;
    std::string star_path = (dir / "star.png").string();
    // A line 501 pixels long: its outline runs there and back, 999 pixels.
    fw::MemoryImage line{501, 1};
    korvo::game::logic::ObjBox box;
    scene::GameInterfaceDummy desktop;
};

TEST_F(ContourStars, TheSkinsLimitAndLeastIntervalSpaceTheStars)
{
    struct Case {
        const char* what;
        const char* attributes;
        std::size_t stars;
        float spacing;
    };
    const Case cases[] = {
        {"limit", R"(stars_num_max="100" stars_interval_desired="4")", 100, 9.99f},
        {"interval", R"(stars_num_max="100" stars_interval_desired="25")", 40, 25.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinFileScope common(SkinFileScope::common, skin_with(c.what, c.attributes));
        SkinFileScope application(SkinFileScope::application, "<menu/>");
        const auto effect = stars(c.what);
        EXPECT_EQ(effect->plane, 3);
        EXPECT_EQ(effect->level, 77);
        ASSERT_EQ(effect->star_count(), c.stars);
        const auto& first = effect->entries().front().star->position();
        const auto& second = std::next(effect->entries().begin())->star->position();
        EXPECT_NEAR(second.x - first.x, c.spacing, 0.01f);
        // Where the line's pixels show, at the image's origin in the scene.
        EXPECT_NEAR(first.x, 200.f, 0.01f);
        EXPECT_NEAR(first.y, 300.f, 0.01f);
    }
}

TEST_F(ContourStars, BadValuesOrAMissingPictureAreLoggedAndGiveNoStars)
{
    struct Case {
        const char* what;
        std::string skin;
        const char* logged;
    };
    const Case cases[] = {
        {"no_star_allowed", skin_with("no_star_allowed", R"(stars_num_max="0")"), "stars_num_max >= 1"},
        {"no_interval", skin_with("no_interval", R"(stars_interval_desired="0")"), "stars_interval_desired > 0"},
        {"no_picture", R"(<menu><part><no_picture stars_num_max="10"/></part></menu>)", "!star_image_path.empty()"},
        {"picture_not_there", R"(<menu><part><picture_not_there star_image_path="nowhere/star.png"/></part></menu>)",
         "star_image_path = nowhere/star.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinFileScope common(SkinFileScope::common, c.skin);
        SkinFileScope application(SkinFileScope::application, "<menu/>");
        LogCapture log;
        const auto effect = stars(c.what);
        EXPECT_EQ(effect->star_count(), 0u);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        effect->update(0.01f);
        EXPECT_TRUE(effect->expired());
    }
}

} // namespace
