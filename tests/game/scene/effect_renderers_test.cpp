// The small effect renderers and the "may the level end" question: an animation plays
// for its play time before it goes (and holds the level meanwhile) and leaves the
// catalogue's play time alone; purses, coins, fading pictures, held texts and young
// animations answer no, the rest leave the answer as it was; a coin's explosion flies
// at the speeds of its skin.
#include "game/scene/effects/animation_renderers.h"
#include "game/scene/effects/coin_renderers.h"
#include "game/scene/effects/disappearance_renderers.h"
#include "game/scene/effects/purse_renderer.h"
#include "game/scene/effects/text_renderers.h"

#include "effects_test_support.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/scene/obj_drawer.h"
#include "game/scene/stars/spot_renderer.h"
#include "game/scene/stars/star_effects.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::test::CommonSkinFile;
using korvo::test::EffectsDesktop;

// A catalogue of one presentation, stored under the same id that it carries. Any other name finds
// nothing, which the test of an unknown name relies on.
std::shared_ptr<logic::ObjsDataManager> catalogue_with(const std::string& id, float play_time)
{
    auto data = std::make_shared<logic::ObjsDataManager::Data>();
    auto presentation = std::make_shared<logic::PresentationData>();
    presentation->set_id(korvo::StrDup(id), id + ".png");
    presentation->play_time = play_time;
    data->presentations[korvo::StrDup(id)] = presentation;
    return std::make_shared<logic::ObjsDataManager>(data);
}

TEST(EffectRenderersAnimation, PlaysForItsPlayTimeAndLeavesTheCatalogueAlone)
{
    korvo::test::ServedImages images;
    EffectsDesktop desktop;
    desktop.catalogue = catalogue_with("door_opens", 5.f);
    const logic::Position position(0, 2, {10.f, 20.f}, 400, true);
    // The 0.5 given here has to win over the catalogue's 5 seconds for this one animation.
    scene::AnimationRenderer animation(desktop, "door_opens", position, 0.5f);
    EXPECT_EQ(animation.get_plane(), 2);
    EXPECT_EQ(animation.get_level(), 400);
    // The catalogue's entry is shared, so writing the shorter time into it would change the time
    // for whoever looks it up next.
    EXPECT_FLOAT_EQ(desktop.catalogue->presentation_data(korvo::StrDup("door_opens"))->play_time, 5.f);
    EXPECT_FALSE(animation.expired()) << "not gone before it has played";
    EXPECT_FALSE(desktop.may_level_end()) << "a young animation holds the level";
    // Three steps make 0.375 of the 0.5 seconds, and the fourth reaches 0.5 exactly. Eighths are
    // exact in binary, so no tolerance is needed.
    for (int i = 0; i < 3; ++i)
        animation.update(0.125f);
    EXPECT_FALSE(animation.expired());
    animation.update(0.125f);
    EXPECT_TRUE(animation.expired());
    // The animation still exists here, so it must stop holding the level once it has expired,
    // without waiting to be destroyed.
    EXPECT_TRUE(desktop.may_level_end());
}

TEST(EffectRenderersAnimation, ANameWithoutCatalogueDataGoesAtOnce)
{
    EffectsDesktop desktop;
    desktop.catalogue = catalogue_with("door_opens", 5.f);
    scene::AnimationRenderer animation(desktop, "no_such", logic::Position(0, 0, {0.f, 0.f}, 1, true), 1.f);
    // No update comes first: with nothing to play, the animation has to be expired as soon as it
    // is built, or it would hold the level for no reason.
    EXPECT_TRUE(animation.expired());
    EXPECT_TRUE(desktop.may_level_end());
}

TEST(EffectRenderersQuestions, WhoHoldsTheLevelsEnd)
{
    CommonSkinFile skin(R"(<menu><game><PurseRenderer enable="true" coins_all="2" unfilling_speed="1"
        image_from_cursor_shift="0;0" purse_num_rows="1"/>
        <CoinRenderer speed="100" acceleration="0" coin_num_rows="1" animation_time="1">
        <stars stars_per_sec="0" fname="" num_rows="1" speed_abs="0" accel="0" play_time="1"/></CoinRenderer>
        </game></menu>)");
    korvo::test::ServedImages images;
    images.add("data/gui/images/coin", 8, 8, 0xFFFFFFFFu);
    struct Case {
        const char* what;
        // The renderers have different types and are only kept alive here, so a shared_ptr<void>
        // is enough: it still destroys the object as the type it was made with.
        std::function<std::shared_ptr<void>(EffectsDesktop&)> make;
        bool may_end;
    };
    const Case cases[] = {
        {"purse", [](EffectsDesktop& d) { return std::make_shared<scene::PurseRenderer>(d, 10); }, false},
        {"coin", [](EffectsDesktop& d) { return std::make_shared<scene::CoinRenderer>(d, 3); }, false},
        {"fading picture",
         [](EffectsDesktop& d) {
             auto drawer = std::make_shared<scene::ObjDrawer>(d);
             auto fade = std::make_shared<scene::ObjDisappearanceByContourAndAlphaRenderer>(
                 d, 0, *drawer, scene::StarEntries{}, logic::Position(0, 0, {0.f, 0.f}, 1, true),
                 scene::levels_drawing::disappearance);
             // The fade is given the drawer by reference, so both must live equally long. A pair
             // destroys its second member first, which makes the fade go before the drawer.
             return std::shared_ptr<void>(
                 std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(drawer, fade));
         },
         false},
        {"text told to hold",
         [](EffectsDesktop& d) {
             auto text = scene::create_pop_up_score(d, 1, {0, 0});
             // The same text without this call is the next case and lets the level end, so the two
             // cases together show that the setting alone makes the difference.
             text->set_lets_level_complete(false);
             return std::shared_ptr<void>(text);
         },
         false},
        {"plain pop-up text",
         [](EffectsDesktop& d) {
             return scene::create_pop_up_score(d, 1, {0, 0});
         },
         true},
        {"coins drawer", [](EffectsDesktop& d) { return std::make_shared<scene::CoinsDrawerRenderer>(d); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        korvo::test::SeededRandom seed(6);
        // A new desktop for each case, so that a renderer from an earlier case cannot answer for
        // this one.
        EffectsDesktop desktop;
        {
            auto renderer = c.make(desktop);
            // Asked twice: here together with anything the renderer has added to the desktop, and
            // again once those are dropped, when the answer has to come from the renderer itself.
            EXPECT_EQ(desktop.may_level_end(), c.may_end);
            desktop.drop_all(); // what it made on the way (a purse's pop-up) answers for itself
            EXPECT_EQ(desktop.may_level_end(), c.may_end);
        }
        // The renderer went at the end of the inner block while the desktop is still there to be
        // asked. One that kept answering after its destruction would show here.
        EXPECT_TRUE(desktop.may_level_end()) << "the question ends with the renderer";
    }
}

TEST(EffectRenderersExplosion, ACoinsExplosionFliesAtTheSpeedsOfItsSkin)
{
    // The explosion's settings sit inside the coin's own, so the path given to create_explosion is
    // the coin's skin path with "/explosion" added.
    CommonSkinFile skin(R"(<menu><game><CoinRenderer><explosion star_fname="star.png" num_rows="1" play_time="1"
        stars_num="40" star_speed_interval="30;60" star_accel_interval="0;0" scaling_speed="0" scaling_accel="0"/>
        </CoinRenderer></game></menu>)");
    korvo::test::ServedImages images;
    images.add("star.png", 4, 4, 0xFFFFFFFFu);
    korvo::test::SeededRandom seed(12);
    EffectsDesktop desktop;
    auto explosion =
        scene::create_explosion(desktop, {50.f, 50.f}, std::string(scene::CoinRenderer::skin_path) + "/explosion");
    // Asserted because without stars the loop would leave slowest at 1e9 and fastest at 0, and
    // both interval checks would pass with nothing measured.
    ASSERT_EQ(explosion->star_count(), 40u);
    // The starting values lie beyond any speed expected here, so the first star replaces both.
    float slowest = 1e9f, fastest = 0.f;
    for (const scene::StarEntry& entry : explosion->entries()) {
        // The skin gives speeds, while a star holds a velocity with a direction, so its length is
        // what must lie between 30 and 60. The stars have not been updated yet.
        const float speed = korvo::math::length(entry.star->velocity());
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
    }
    // The small margin covers rounding when the length is worked out from the two components.
    EXPECT_GE(slowest, 30.f - 1e-3f);
    EXPECT_LE(fastest, 60.f + 1e-3f);
    // Half the width of the interval from 30 to 60. The seed is fixed, so the spread does not
    // change from run to run.
    EXPECT_GT(fastest - slowest, 15.f) << "spread over the interval, not one speed";
}

} // namespace
