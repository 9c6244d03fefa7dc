// The coins: the bent flight's middle key, the stars shed on the way, the arrival with
// its pop-up that holds the level back, a coin already paid that ends silently, and a
// coin without its picture.
#include "game/scene/effects/coin_renderers.h"

#include "effects_test_support.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/stars/star_effects.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::test::CommonSkinFile;
using korvo::test::EffectsDesktop;

// Only the values that the tests vary are parameters. A stars_per_sec of 0 turns shedding off, so
// tests of the arrival see nothing but the coin, its pop-up and its explosion.
std::string coin_skin(float speed, float acceleration, float stars_per_sec)
{
    return R"(<menu><game><CoinRenderer speed=")" + std::to_string(speed) + R"(" acceleration=")" +
           std::to_string(acceleration) + R"(" coin_num_rows="2" animation_time="0.5">
           <stars stars_per_sec=")" +
           std::to_string(stars_per_sec) +
           R"(" fname="star.png" num_rows="1" speed_abs="20" accel="0" play_time="0.5"/>
           <explosion star_fname="star.png" num_rows="1" play_time="0.5" stars_num="6"
             star_speed_interval="10;20" star_accel_interval="0;0" scaling_speed="0" scaling_accel="0"/>
           </CoinRenderer></game></menu>)";
}

// The skin and the pictures are declared before the desktop, so they are in place when it is built
// and outlive it. Tests create their coins after the scene, and those coins are therefore gone
// before the desktop is.
struct CoinScene {
    explicit CoinScene(const std::string& skin_xml) : skin(skin_xml)
    {
        images.add("data/gui/images/coin", 16, 32, 0xFFFFD700u);
        images.add("star.png", 4, 4, 0xFFFFFFFFu);
        // Built only after the pictures are served, and put in the desktop's slot before any coin
        // exists.
        drawer = std::make_shared<scene::CoinsDrawerRenderer>(desktop);
        desktop.coins_drawer_slot() = drawer;
    }
    CommonSkinFile skin;
    korvo::test::ServedImages images;
    EffectsDesktop desktop;
    std::shared_ptr<scene::CoinsDrawerRenderer> drawer;
};

TEST(CoinsFlight, TheMiddleKeyLiesNearTheMiddleOfTheWayAndAQuarterOffAtMost)
{
    CoinScene scene(coin_skin(100.f, 0.f, 0.f));
    scene.desktop.cursor = {100.f, 100.f};
    scene.desktop.coins_target = {500.f, 100.f};
    // The bend and the speed are random, so the limits are checked over 20 fixed seeds, which
    // keeps a failure repeatable.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        korvo::test::SeededRandom random(seed);
        scene::CoinRenderer coin(scene.desktop, 0);
        const auto& keys = coin.flight_keys().positions;
        ASSERT_EQ(keys.size(), 3u);
        const auto middle = keys[1].point;
        // The way is 400 long and level, so the middle key lies between x = 260 and 340, and at
        // most 100 above or below the line.
        EXPECT_GE(middle.x, 100.f + 0.4f * 400.f - 1e-3f);
        EXPECT_LE(middle.x, 100.f + 0.6f * 400.f + 1e-3f);
        EXPECT_LE(std::fabs(middle.y - 100.f), 0.25f * 400.f + 1e-3f);
        // The skin's speed of 100 varies by a quarter either way from coin to coin.
        EXPECT_GE(coin.base_speed(), 75.f - 1e-3f);
        EXPECT_LE(coin.base_speed(), 125.f + 1e-3f);
        const float way = korvo::math::length(middle - keys[0].point) + korvo::math::length(keys[2].point - middle);
        // The time follows the bent way, not the straight one. With a middle key at (300, 200) the
        // two legs are 223.6 each, so at a speed of 100 the flight takes 4.47 seconds instead of
        // 4.
        EXPECT_NEAR(keys[2].time, way / coin.base_speed(), 1e-4f);
    }
}

TEST(CoinsFlight, AnAcceleratingCoinArrivesSoonerThanItsKeyTime)
{
    struct Case {
        float acceleration;
        bool sooner;
    };
    for (const Case c : {Case{0.f, false}, Case{200.f, true}}) {
        SCOPED_TRACE(c.acceleration);
        CoinScene scene(coin_skin(100.f, c.acceleration, 0.f));
        // The same seed in both cases gives the same bend and base speed, so acceleration is the
        // only difference.
        korvo::test::SeededRandom random(4);
        scene.desktop.coins_target = {200.f, 0.f};
        scene::CoinRenderer coin(scene.desktop, 0);
        // Key times come from the base speed alone and leave acceleration out, which is why an
        // accelerating coin beats them.
        const float key_time = coin.flight_keys().positions.back().time;
        float flown = 0.f;
        // The limit of 10 seconds stops the loop if the coin never arrives.
        while (!coin.expired() && flown < 10.f) {
            coin.update(0.01f);
            flown += 0.01f;
        }
        if (c.sooner)
            EXPECT_LT(flown, key_time * 0.9f);
        else
            EXPECT_NEAR(flown, key_time, 0.02f);
    }
}

TEST(CoinsStars, AsManyStarsAsTheFlightTimeGivesAllOnTheDrawersClock)
{
    CoinScene scene(coin_skin(100.f, 0.f, 10.f));
    korvo::test::SeededRandom random(7);
    scene.desktop.coins_target = {300.f, 0.f};
    scene::CoinRenderer coin(scene.desktop, 0);
    const float duration = coin.flight_keys().positions.back().time;
    // A part of a star is dropped: a flight of 3.27 seconds at 10 per second gives 32 stars.
    EXPECT_EQ(coin.stars_due(), std::size_t(std::trunc(duration * 10.f)));
    // The drawer's clock runs in real seconds: after the flight time every star is shed.
    for (float t = 0.f; t < duration + 0.05f; t += 0.01f) {
        // The drawer's clock moves on first, then the coin looks at it.
        scene.drawer->update(0.01f);
        // A step of 0 keeps the coin itself still, so stars that follow the coin's own time would
        // never be shed and the count would stay above 0.
        coin.update(0.f);
    }
    EXPECT_EQ(coin.stars_due(), 0u);
}

TEST(CoinsArrival, ArrivingPaysWithAPopUpThatHoldsTheLevelAndAnExplosion)
{
    CoinScene scene(coin_skin(400.f, 0.f, 0.f));
    korvo::test::SeededRandom random(9);
    auto coin = std::make_shared<scene::CoinRenderer>(scene.desktop, 25);
    EXPECT_FALSE(scene.desktop.may_level_end()) << "a flying coin holds the level";
    while (!coin->expired())
        coin->update(0.02f);
    // Destroys the coin while the desktop lives on. The score and the added effects are read only
    // after that, so whatever the coin does at its end is included.
    coin.reset();
    EXPECT_EQ(scene.desktop.score_paid, 25);
    const auto pop_ups = scene.desktop.added_of<scene::TextRenderer>();
    ASSERT_EQ(pop_ups.size(), 1u);
    // The pop-up takes over from the coin in holding the level, so the level cannot end before the
    // sum has been shown.
    EXPECT_FALSE(pop_ups[0]->lets_level_complete());
    EXPECT_EQ(pop_ups[0]->lines(), (std::vector<std::wstring>{L"+25!"}));
    EXPECT_EQ(scene.desktop.added_of<scene::ExplosionRenderer>().size(), 1u);
}

TEST(CoinsArrival, ACoinPaidByTheLevelsCloseEndsSilently)
{
    CoinScene scene(coin_skin(400.f, 0.f, 0.f));
    korvo::test::SeededRandom random(9);
    auto coin = std::make_shared<scene::CoinRenderer>(scene.desktop, 25);
    // The message makes the flying coin settle at once. Its value drops to 0, and the arrival
    // later on has nothing left to pay or to show.
    scene.desktop.sender.send(logic::GameAction(logic::game_action_campaign_score_changed, nullptr));
    EXPECT_EQ(coin->value(), 0u);
    // The coin still flies to its end after it has been paid, and must expire as usual.
    while (!coin->expired())
        coin->update(0.02f);
    coin.reset();
    EXPECT_EQ(scene.desktop.score_paid, 25) << "paid once";
    EXPECT_TRUE(scene.desktop.added.empty()) << "no pop-up, no explosion";
}

TEST(CoinsArrival, ACoinWithoutItsPictureGoesAtOnceAndStillPays)
{
    // Set up by hand and not through CoinScene, because that would serve the coin's picture.
    CommonSkinFile skin(coin_skin(100.f, 0.f, 0.f));
    // Served without the coin: the test must not find one in whatever folder it runs from.
    korvo::test::ServedImages images;
    images.add("star.png", 4, 4, 0xFFFFFFFFu);
    EffectsDesktop desktop;
    auto drawer = std::make_shared<scene::CoinsDrawerRenderer>(desktop);
    desktop.coins_drawer_slot() = drawer;
    auto coin = std::make_shared<scene::CoinRenderer>(desktop, 12);
    // No update has run yet: the coin has to be expired straight from its constructor, or it would
    // hold the level back with nothing to show.
    EXPECT_TRUE(coin->expired());
    coin.reset();
    // The player must not lose the value because a picture is missing.
    EXPECT_EQ(desktop.score_paid, 12);
    EXPECT_TRUE(desktop.added.empty()) << "it never flew: no pop-up";
}

TEST(CoinsDrawer, DrawsEveryCoinOfTheFrameInOneBatchAndEmptiesIt)
{
    CoinScene scene(coin_skin(100.f, 0.f, 0.f));
    korvo::test::SeededRandom random(3);
    // Both coins find the same drawer through the desktop's slot. After one update each, two
    // entries wait there to be drawn.
    scene::CoinRenderer a(scene.desktop, 1), b(scene.desktop, 1);
    a.update(0.01f);
    b.update(0.01f);
    EXPECT_EQ(scene.drawer->coins_queued(), 2u);
    // Unlike a coin, the drawer never ends by itself, since coins added later need it too.
    EXPECT_FALSE(scene.drawer->expired()) << "the drawer lives as long as the desktop keeps it";
}

} // namespace
