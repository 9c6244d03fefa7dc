// Disappearances of a taken object: the fade ends with its shadow after one second by
// default, the picture's alpha stops at 0 while a longer shadow still fades, the level
// waits while the fade lives, a brush-with-contour effect for a drawer with nothing
// current wipes the given picture at once, and the brush follows its wipe.
#include "game/scene/effects/disappearance_renderers.h"

#include "effects_test_support.h"
#include "game/scene/effects/animation_renderers.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/obj_drawer.h"
#include "imaging/images/memory_image.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::test::CommonSkinFile;
using korvo::test::EffectsDesktop;

// std::to_string writes a float with six decimals, so 0.5f goes into the skin as "0.500000". The
// shadow's time is the only thing the skin sets.
std::string shadow_time_skin(float seconds)
{
    return R"(<menu><game><ObjDisappearanceBasicRenderer shadow_disappearance_time=")" + std::to_string(seconds) +
           R"("/></game></menu>)";
}

TEST(DisappearanceFade, PictureAndShadowFadeTogetherAndThePictureStopsAtZero)
{
    struct Case {
        float shadow_time;
        // The longer of the picture's one second and the shadow's time: a shadow of 0.5 still ends
        // at 1, a shadow of 2 ends at 2.
        float ends_after; // seconds
    };
    for (const Case c : {Case{1.f, 1.f}, Case{2.f, 2.f}, Case{0.5f, 1.f}}) {
        SCOPED_TRACE(c.shadow_time);
        // Declared before the desktop and the fade, so the skin is in place when the fade is built
        // and is removed only after the fade has gone.
        CommonSkinFile skin(shadow_time_skin(c.shadow_time));
        EffectsDesktop desktop;
        scene::ObjDrawer drawer(desktop);
        const logic::Position position(0, 0, {0.f, 0.f}, 100, true);
        scene::ObjDisappearanceByContourAndAlphaRenderer fade(desktop, 0, drawer, {}, position,
                                                              scene::levels_drawing::disappearance);
        EXPECT_TRUE(fade.visible_while_paused());
        float now = 0.f;
        // The limit of five seconds stops a fade that never expires from hanging the test; now
        // would then be about 5 and the check after the loop would fail.
        while (!fade.expired() && now < 5.f) {
            fade.update(0.05f);
            now += 0.05f;
            // With a shadow of 2 seconds the picture is done halfway, so the remaining twenty or
            // so updates check that its alpha stays at 0 instead of running on below it.
            EXPECT_GE(fade.picture_alpha(), 0.f) << "never below 0";
            EXPECT_GE(fade.shadow_alpha(), 0.f);
        }
        // The tolerance is one step of 0.05 plus a little for rounding: twenty additions of 0.05f
        // need not give exactly 1, so the fade may take one step more or less.
        EXPECT_NEAR(now, c.ends_after, 0.051f);
    }
}

TEST(DisappearanceFade, TheLevelWaitsWhileTheFadeLives)
{
    CommonSkinFile skin(shadow_time_skin(1.f));
    EffectsDesktop desktop;
    scene::ObjDrawer drawer(desktop);
    const logic::Position position(0, 0, {0.f, 0.f}, 100, true);
    {
        // The inner block ends the fade's life while the drawer, the desktop and the skin it was
        // built with are still there.
        scene::ObjDisappearanceByContourAndAlphaRenderer fade(desktop, 0, drawer, {}, position,
                                                              scene::levels_drawing::disappearance);
        EXPECT_FALSE(desktop.may_level_end());
    }
    // The fade was never updated, so it is its destruction, not its running out, that releases the
    // level. Each question starts from a new answer of true, so nothing is left over from the one
    // before.
    EXPECT_TRUE(desktop.may_level_end());
}

TEST(DisappearanceBrush, WithNothingCurrentTheGivenPictureIsWipedAtOnce)
{
    CommonSkinFile skin(R"(<menu><game><TakeObjEffectBrush data_path="brushes/a" playing_time="2"
        brush_shift_from_center="-20;-30"/></game></menu>)");
    korvo::test::ServedImages images;
    // The name is the skin's data_path followed by "/brush".
    images.add("brushes/a/brush", 8, 8, 0xFFFFFFFFu);
    EffectsDesktop desktop;
    scene::ObjDrawer drawer(desktop);
    auto picture = std::make_shared<fw::MemoryImage>(20, 10);
    picture->Fill(0xFF00FF00u);
    // The drawer was given no presentation, so there is no outline to wait for. No update follows:
    // the constructor alone has to add the wipe and the brush.
    scene::ObjDisappearanceByBrushWithContourRenderer effect(desktop, 1, 300, drawer, "menu/game/TakeObjEffectBrush",
                                                             picture, {100.5f, 50.f});
    EXPECT_TRUE(effect.expired()) << "no outline to fade in";
    EXPECT_TRUE(effect.launched());
    const auto wipes = desktop.added_of<scene::DisappearanceByBrushRenderer>();
    const auto brushes = desktop.added_of<scene::BrushRenderer>();
    ASSERT_EQ(wipes.size(), 1u);
    ASSERT_EQ(brushes.size(), 1u);
    // The desktop appends what it is given, so the front of the list is whatever was added first.
    EXPECT_EQ(desktop.added.front(), wipes.front()) << "the wipe first, the brush on top";
    // The point is handed on unchanged, half pixel included. The wipe also takes the effect's
    // plane and level, while the brush has a level of its own.
    EXPECT_EQ(wipes[0]->position(), (korvo::math::Point2F{100.5f, 50.f}));
    EXPECT_EQ(wipes[0]->get_plane(), 1);
    EXPECT_EQ(wipes[0]->get_level(), 300);
    EXPECT_EQ(brushes[0]->get_level(), scene::levels_drawing::brush);

    korvo::math::Point2F at;
    // Asserted because the point is filled in by the call and means nothing if the call answers
    // false.
    ASSERT_TRUE(brushes[0]->image_pos(at));
    const korvo::math::Point2F brush = wipes[0]->brush_pos();
    // The skin's shift is added to the point the wipe has reached: with the wipe's brush at (100,
    // 50) the image would stand at (80, 20).
    EXPECT_EQ(at, (korvo::math::Point2F{brush.x - 20.f, brush.y - 30.f}));
}

TEST(DisappearanceBrush, TheBrushGoesWithItsWipe)
{
    EffectsDesktop desktop;
    auto picture = std::make_shared<fw::MemoryImage>(4, 4);
    auto wipe = std::make_shared<scene::DisappearanceByBrushRenderer>(desktop, 0, 0, picture,
                                                                      korvo::math::Point2F{0.f, 0.f}, "none.dat", 1.f);
    scene::BrushRenderer brush(desktop, 0, wipe, nullptr, {0, 0});
    EXPECT_EQ(brush.expired(), wipe->expired());
    // This drops the only owning pointer to the wipe. The brush must therefore not own it: if it
    // did, the wipe would live on and the brush would never learn that it had gone.
    wipe.reset();
    EXPECT_TRUE(brush.expired());
    korvo::math::Point2F at;
    EXPECT_FALSE(brush.image_pos(at));
}

} // namespace

namespace {

TEST(DisappearanceBrush, TheOutlineFadesInThenOneWipeStartsAndTheRendererGoesTheUpdateAfter)
{
    // The outline's alpha climbs at 510 a second towards 255, so fading in takes half a second,
    // which is two of the updates of 0.25 below.
    CommonSkinFile skin(R"(<menu><game><TakeObjEffectBrush data_path="brushes/a" playing_time="2"
        brush_shift_from_center="0;0"><contour_appearance_params alpha_dst="255" alpha_speed="510"/>
        <contour_params width="2"/></TakeObjEffectBrush></game></menu>)");
    korvo::test::ServedImages images;
    images.add("data\\Gui\\Objects/key.png", 12, 8, 0xFFFF0000u);
    EffectsDesktop desktop;
    auto data = std::make_shared<logic::ObjsDataManager::Data>();
    auto presentation = std::make_shared<logic::PresentationData>();
    presentation->set_id(korvo::StrDup("key"), "key.png");
    data->presentations[korvo::StrDup("key")] = presentation;
    // The catalogue has to know "key" before the drawer is given that id below.
    desktop.catalogue = std::make_shared<logic::ObjsDataManager>(data);
    scene::ObjDrawer drawer(desktop);
    drawer.set_presentation(korvo::StrDup("key"), {50.f, 40.f}, logic::ObjBox{}, logic::PresentationStats{}, 0.f,
                            &desktop.cache);
    // If the lookup failed, the drawer would have nothing current and the effect would wipe at
    // once, so the checks below would be testing the other path.
    ASSERT_TRUE(drawer.presentation_drawer_curr());
    auto picture = std::make_shared<fw::MemoryImage>(12, 8);
    picture->Fill(0xFFFF0000u);
    scene::ObjDisappearanceByBrushWithContourRenderer effect(desktop, 0, 300, drawer, "menu/game/TakeObjEffectBrush",
                                                             picture, {50.f, 40.f});
    EXPECT_FALSE(effect.expired());
    effect.update(0.25f);
    EXPECT_FALSE(effect.launched()) << "half way in";
    EXPECT_TRUE(desktop.added.empty());
    // The first update brought the alpha to 127.5, this one brings it to 255, and the wipe starts
    // within this same update.
    effect.update(0.25f);
    EXPECT_TRUE(effect.launched());
    EXPECT_FALSE(effect.expired()) << "the outline is drawn one more frame";
    const auto wipes = desktop.added_of<scene::DisappearanceByBrushRenderer>();
    ASSERT_EQ(wipes.size(), 1u);
    // The picture's point (50, 40) less the contour width of 2 on both axes gives (48, 38).
    EXPECT_EQ(wipes[0]->position(), (korvo::math::Point2F{48.f, 38.f})) << "the outline's corner";
    // Launched and expired are separate states: this update may only end the effect, and must not
    // start a second wipe.
    effect.update(0.25f);
    EXPECT_TRUE(effect.expired());
    EXPECT_EQ(desktop.added_of<scene::DisappearanceByBrushRenderer>().size(), 1u) << "exactly one wipe";
}

} // namespace
