// The star effects: a star waits for its start time, the list empties as stars die, an
// opened object's stars rise along its outline and fill its picture, an explosion's
// stars grow and hold the level's end back while they live, a tip's stars run round
// the outline.
#include "game/scene/stars/star_effects.h"

#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "game/fixtures/visible_alpha_scope.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/game_interface.h"
#include "game/scene/stars/spot_renderer.h"
#include "imaging/images/memory_image.h"
#include "scene_test_support.h"
#include "skin_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
namespace engine = korvo::engine;
using korvo::math::Point2F;

// Steps stars by hand with fixed time steps and checks their positions, counts and expiry after
// each run. Two helpers build plain white pictures and single stars for the low-level cases; the
// larger cases go through create_obj_star_effects and create_explosion, which receive this desktop
// as their scene. The desktop lends out one packet sender and one image cache, so a test can send
// a query through the same sender the effect was given. Scopes for visible alpha, random seed,
// skin and served images are declared ahead of the factory call, so that they are in force while
// it runs.
struct Desktop : scene::GameInterfaceDummy {
    logic::GamePacketSender sender;
    korvo::game::gui::ImagesCache cache;
    // The getter is const but must hand out a mutable pointer, so the cast drops the const that
    // the member takes on inside a const method. Writing through it stays defined because the
    // tests declare their desktops as non-const locals.
    logic::GamePacketSender* packet_sender() const override { return const_cast<logic::GamePacketSender*>(&sender); }
    korvo::game::gui::ImagesCache* images_cache() const override { return const_cast<korvo::game::gui::ImagesCache*>(&cache); }
};

std::shared_ptr<fw::MemoryImage> opaque(int w, int h)
{
    auto image = std::make_shared<fw::MemoryImage>(w, h);
    image->Fill(0xFFFFFFFFu);
    return image;
}

// The 0 passed ahead of the two life values means that no life is used up yet, so the star lives
// its whole `life`. The next test passes 0.2 there with a life of 1.0 and is left with 0.8 s.
std::shared_ptr<scene::SpotRenderer> star(float life, Point2F at = {0.f, 0.f},
                                          korvo::math::Vector2F velocity = {0.f, 0.f})
{
    scene::SpotRenderer::Motion motion;
    motion.position = at;
    motion.velocity = velocity;
    return std::make_shared<scene::SpotRenderer>(opaque(4, 4), nullptr, motion, 0.f, life, life, true, 0, 0, false);
}

TEST(SpotRenderer, MovesWithTheVelocityAlreadyRaisedAndExpiresAfterItsLife)
{
    scene::SpotRenderer::Motion motion;
    motion.position = {10.f, 10.f};
    motion.velocity = {100.f, 0.f};
    motion.acceleration = {0.f, 100.f};
    scene::SpotRenderer spot(opaque(4, 4), nullptr, motion, 0.2f, 1.0f, 1.0f, false, 0, 0, false);
    // One step raises the velocity first, to 100 * 0.1 = 10 px/s downwards, and then moves by it:
    // y = 10 + 10 * 0.1 = 11. Moving first would leave y at 10.
    spot.update(0.1f);
    EXPECT_FLOAT_EQ(spot.position().x, 20.f);
    EXPECT_FLOAT_EQ(spot.position().y, 11.f) << "the first step already moves by the raised velocity";
    // The 4 x 4 picture reaches 2 px to each side of its centre, so its corner lies at (20 - 2, 11
    // - 2).
    EXPECT_EQ(spot.spot().position(), (korvo::math::Point2<int>{18, 9})) << "placed by its centre";
    // With the step above this makes seven steps, or 0.7 s, just short of the end; the eighth step
    // reaches 0.8 s.
    for (int i = 0; i < 6; ++i)
        spot.update(0.1f);
    EXPECT_FALSE(spot.expired());
    spot.update(0.1f);
    EXPECT_TRUE(spot.expired()) << "0.8 s of life";
}

TEST(StarList, AStarWaitsForItsStartTimeAndTheEffectEndsWithItsLastStar)
{
    Desktop desktop;
    scene::EffectRendererSimple none(desktop, {}, 0, 0);
    EXPECT_TRUE(none.expired()) << "no stars: gone at once";

    const auto waiting = star(1.f, {0.f, 0.f}, {10.f, 0.f});
    const auto early = star(0.5f);
    // The star with the later start stands first in the list, so the early one has to run and die
    // although the entry ahead of it still waits.
    scene::EffectRendererSimple effect(desktop, {{2.f, waiting}, {0.f, early}}, 0, 0);
    // After 1.0 s the early star's half second is over, while the other still has a second to
    // wait.
    for (int i = 0; i < 10; ++i)
        effect.update(0.1f);
    EXPECT_EQ(waiting->position().x, 0.f) << "not moved before its start";
    EXPECT_EQ(effect.star_count(), 1u) << "the early star has died";
    // At 2.5 s the second star has been moving for about half a second and has as much life left.
    for (int i = 0; i < 15; ++i)
        effect.update(0.1f);
    EXPECT_GT(waiting->position().x, 0.f);
    EXPECT_FALSE(effect.expired()) << "it lives its whole second from 2.0";
    // This reaches 3.1 s. The star ends at 3.0 s, and the extra step keeps rounding in the summed
    // 0.1 steps from deciding the result.
    for (int i = 0; i < 6; ++i)
        effect.update(0.1f);
    EXPECT_TRUE(effect.expired());
}

TEST(OpenObjStars, RiseFromTheOutlineAndFillThePictureAndCallBackWhenGone)
{
    korvo::test::VisibleAlphaScope alpha(128.f);
    korvo::test::SeededRandom seed(9);
    Desktop desktop;
    int finished = 0;
    // The outline of 10 x 10 runs 35 px (it stops short of its start): limit 200 and a
    // minimum interval of 1 give a star every pixel; 100 px at 0.01 make one inside star.
    const auto image = opaque(10, 10);
    logic::Position position(0, 0, {0.f, 0.f}, 100, true);
    {
        // The effect is held only by this block, so the closing brace destroys it, and that is the
        // moment the callback is counted.
        auto effect = scene::create_obj_star_effects(desktop, *image, {100.f, 200.f}, position, [&] { ++finished; });
        ASSERT_TRUE(effect);
        // 35 stars on the outline and 1 inside.
        EXPECT_EQ(effect->star_count(), 36u);
        EXPECT_EQ(effect->get_level(), scene::levels_drawing::open_obj);
        effect->update(0.02f);
        EXPECT_EQ(finished, 0);
    }
    EXPECT_EQ(finished, 1) << "the callback runs as the renderer goes";
}

TEST(OpenObjStars, ContourStarsNeverFlyDownwards)
{
    korvo::test::VisibleAlphaScope alpha(128.f);
    // Contour stars get random directions and speeds; a fixed seed makes each run draw the same
    // ones.
    korvo::test::SeededRandom seed(4);
    Desktop desktop;
    const auto image = opaque(20, 20);
    logic::Position position(0, 0, {0.f, 0.f}, 100, true);
    auto effect = scene::create_obj_star_effects(desktop, *image, {0.f, 0.f}, position, nullptr);
    ASSERT_TRUE(effect);
    // Contour stars start at 0.01 s and fly up or sideways at 30 to 70 px/s; the inside
    // stars (four of 400 px) start at once and stay where they are.
    int contour = 0, inside = 0;
    for (const scene::StarEntry& entry : effect->entries()) {
        if (entry.start_time > 0.f) {
            ++contour;
            EXPECT_FLOAT_EQ(entry.start_time, 0.01f);
            // The y axis points down, so a star flying up has a negative y velocity and one flying
            // sideways has 0.
            EXPECT_LE(entry.star->velocity().y, 0.f);
            const float speed = korvo::math::length(entry.star->velocity());
            // The length is worked out again from rounded components, so a speed right at a bound
            // may miss it by a hair; hence the small tolerance.
            EXPECT_GE(speed, 30.f - 1e-3f);
            EXPECT_LE(speed, 70.f + 1e-3f);
        } else {
            ++inside;
            EXPECT_EQ(entry.star->velocity(), (korvo::math::Vector2F{0.f, 0.f}));
        }
    }
    // The outline of 20 x 20 runs 19 + 19 + 19 + 18 = 75 px, again stopping short of its start,
    // with a star at every pixel.
    EXPECT_EQ(contour, 75);
    EXPECT_EQ(inside, 4);
}

TEST(Explosion, StarsGrowWithTheScaleAndTheLevelWaitsForThem)
{
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::common, R"(<menu><coin><explosion star_fname="star.png" num_rows="2" play_time="1.5" stars_num="12"
        star_speed_interval="10;20" star_accel_interval="0;0" scaling_speed="1" scaling_accel="0"/></coin></menu>)");
    korvo::test::ServedImages images;
    images.add("star.png", 8, 16, 0xFFFFFFFFu);
    korvo::test::SeededRandom seed(2);
    Desktop desktop;
    auto explosion = scene::create_explosion(desktop, {50.f, 60.f}, "menu/coin/explosion");
    ASSERT_TRUE(explosion);
    EXPECT_EQ(explosion->get_plane(), scene::foreground_plane);
    EXPECT_EQ(explosion->star_count(), 12u);

    // Asks whether the level may end. The answer starts as true and stays so unless a listener
    // changes it in the shared data, which is read back as soon as the send returns.
    auto may_end = [&] {
        auto answer = std::make_shared<logic::GameActionData_Bool>(true);
        desktop.sender.send(logic::GameAction(logic::game_action_scene_idle_query, answer));
        return answer->value;
    };
    EXPECT_FALSE(may_end());
    for (int i = 0; i < 10; ++i)
        explosion->update(0.1f);
    auto* renderer = dynamic_cast<scene::ExplosionRenderer*>(explosion.get());
    ASSERT_NE(nullptr, renderer);
    // The scale starts at 1 and, without acceleration, grows by 1 a second: 1 + 1 * 1.0 = 2.
    EXPECT_NEAR(renderer->scale(), 2.f, 1e-4f) << "speed 1 for one second";
    // 1.6 s in all, past the play_time of 1.5 s.
    for (int i = 0; i < 6; ++i)
        explosion->update(0.1f);
    EXPECT_TRUE(explosion->expired());
    // Expiry alone is not what is checked here: the renderer has to be destroyed before the
    // question is asked again. The raw `renderer` pointer dangles from here on and must not be
    // used.
    explosion.reset();
    EXPECT_TRUE(may_end()) << "its question ends with it";
}

TEST(Explosion, AMissingStarPictureMakesNoStars)
{
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::common, R"(<menu><coin><explosion star_fname="none.png" num_rows="2" play_time="1" stars_num="5"
        star_speed_interval="1;2" star_accel_interval="0;0" scaling_speed="-1" scaling_accel="0"/></coin></menu>)");
    // No picture is added, so none.png cannot be found.
    korvo::test::ServedImages images;
    Desktop desktop;
    auto explosion = scene::create_explosion(desktop, {0.f, 0.f}, "menu/coin/explosion");
    // The factory still returns a renderer, which callers can handle like any other; it has simply
    // expired before its first update.
    ASSERT_TRUE(explosion);
    EXPECT_TRUE(explosion->expired());
}

} // namespace
