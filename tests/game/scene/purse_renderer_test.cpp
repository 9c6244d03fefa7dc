// The purse: a prize that does not divide evenly goes to the last coin, a second prize
// restarts the count and adds to what is still due, a pay-out leaves the later coins
// empty, at most one coin leaves per update, and the level waits while a purse lives.
#include "game/scene/effects/purse_renderer.h"

#include "effects_test_support.h"
#include "game/scene/effects/coin_renderers.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::test::CommonSkinFile;
using korvo::test::EffectsDesktop;

// The speed is the part of the purse emptied per second, so 0.5 empties it in two seconds. The
// coins make no stars, which leaves only the purse's own behaviour to look at.
std::string purse_skin(int coins, float unfilling_speed)
{
    return R"(<menu><game><PurseRenderer enable="true" coins_all=")" + std::to_string(coins) +
           R"(" unfilling_speed=")" + std::to_string(unfilling_speed) +
           R"(" image_from_cursor_shift="10;-20" purse_num_rows="4"/>
           <CoinRenderer speed="100" acceleration="0" coin_num_rows="1" animation_time="1">
           <stars stars_per_sec="0" fname="" num_rows="1" speed_abs="0" accel="0" play_time="1"/></CoinRenderer>
           </game></menu>)";
}

// Values come in the order the coins were added, and coins already thrown stay in the list, so a
// test sees the whole history of its purse.
std::vector<std::uint32_t> coin_values(const EffectsDesktop& desktop)
{
    std::vector<std::uint32_t> values;
    for (const auto& coin : desktop.added_of<scene::CoinRenderer>())
        values.push_back(coin->value());
    return values;
}

// Stops as soon as the purse has expired, so the number of updates is an upper limit and callers
// can pass a generous one.
void run(scene::PurseRenderer& purse, int updates, float dt)
{
    for (int i = 0; i < updates && !purse.expired(); ++i)
        purse.update(dt);
}

TEST(PurseShares, ThePrizeIsSharedAndTheLastCoinCarriesTheRemainder)
{
    struct Case {
        int coins;
        int prize;
        std::vector<std::uint32_t> shares;
    };
    // Each share is the score left divided by the coins left, rounded down. For 10 over 4 coins
    // that is 10 / 4 = 2, 8 / 3 = 2, 6 / 2 = 3 and 3 / 1 = 3, so the remainder can reach coins
    // before the last. With fewer points than coins the first ones carry 0.
    const Case cases[] = {
        {3, 100, {33, 33, 34}},
        {4, 10, {2, 2, 3, 3}},
        {3, 2, {0, 1, 1}},
        {1, 7, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins, prize " + std::to_string(c.prize));
        CommonSkinFile skin(purse_skin(c.coins, 0.5f));
        korvo::test::SeededRandom seed(5);
        EffectsDesktop desktop;
        {
            scene::PurseRenderer purse(desktop, c.prize);
            run(purse, 100, 0.05f); // two seconds: every threshold is passed
            EXPECT_EQ(coin_values(desktop), c.shares);
            EXPECT_EQ(purse.score_left(), 0u);
        }
        // The purse is already gone here and had nothing left to pay, so the whole sum must come
        // from the coins.
        desktop.drop_all(); // the coins go and pay what they carry
        EXPECT_EQ(desktop.score_paid, c.prize) << "nothing lost, nothing paid twice";
    }
}

TEST(PurseShares, ThresholdsAreEvenlySpacedWithinAQuarterSpacing)
{
    CommonSkinFile skin(purse_skin(4, 0.5f));
    korvo::test::SeededRandom seed(11);
    EffectsDesktop desktop;
    scene::PurseRenderer purse(desktop, 40);
    ASSERT_EQ(purse.thresholds().size(), 4u);
    // The spacing is 1 / 4 and each threshold may stray 1 / 16 from the middle of its slot: the
    // first lies in 0.0625 to 0.1875, the second in 0.3125 to 0.4375. The ranges do not meet, so
    // the order holds for every seed.
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(purse.thresholds()[i], (i + 0.25f) / 4.f - 1e-6f);
        EXPECT_LE(purse.thresholds()[i], (i + 0.75f) / 4.f + 1e-6f);
    }
}

TEST(PurseShares, ASecondPrizeRestartsTheCountAndAddsToWhatIsDue)
{
    CommonSkinFile skin(purse_skin(3, 0.5f));
    korvo::test::SeededRandom seed(3);
    EffectsDesktop desktop;
    scene::PurseRenderer purse(desktop, 90);
    // An update lowers the fill by 0.025, far less than the spacing of a third, so the loop ends
    // with exactly one coin out.
    while (coin_values(desktop).empty())
        purse.update(0.05f);
    ASSERT_EQ(coin_values(desktop), (std::vector<std::uint32_t>{30}));
    EXPECT_EQ(purse.coins_left(), 2u);

    auto prize = std::make_shared<logic::GameActionData_TakeObjScorePrize>(60);
    desktop.sender.send(logic::GameAction(logic::game_action_take_obj_score_prize, prize));
    EXPECT_FALSE(prize->show) << "claimed: the desktop makes no second purse";
    EXPECT_EQ(purse.coins_left(), 3u);
    EXPECT_FLOAT_EQ(purse.fill(), 1.f);
    // The first coin took 90 / 3 = 30. The 60 still due and the new 60 make 120, which the
    // restarted count of three splits into 40 each.
    EXPECT_EQ(purse.score_left(), 120u);
    run(purse, 100, 0.05f);
    EXPECT_EQ(coin_values(desktop), (std::vector<std::uint32_t>{30, 40, 40, 40}));
}

TEST(PurseShares, APayOutLeavesTheLaterCoinsEmpty)
{
    CommonSkinFile skin(purse_skin(2, 0.5f));
    korvo::test::SeededRandom seed(8);
    EffectsDesktop desktop;
    scene::PurseRenderer purse(desktop, 50);
    // The purse answers this action by paying its whole 50 at once. Both coins still fly, but with
    // nothing left to share they carry 0, or the prize would be counted twice.
    desktop.sender.send(logic::GameAction(logic::game_action_campaign_score_changed, nullptr));
    EXPECT_EQ(desktop.score_paid, 50);
    run(purse, 100, 0.05f);
    EXPECT_EQ(coin_values(desktop), (std::vector<std::uint32_t>{0, 0}));
}

TEST(PurseShares, OneCoinPerUpdateAndTheUnthrownShareIsPaidWhenThePurseGoes)
{
    CommonSkinFile skin(purse_skin(3, 100.f));
    korvo::test::SeededRandom seed(1);
    EffectsDesktop desktop;
    {
        scene::PurseRenderer purse(desktop, 30);
        // The fill would drop by 100 * 0.1 = 10, well past empty. The purse expires with two coins
        // unthrown, and its end is the last chance to pay their share.
        purse.update(0.1f); // empty at once: every threshold passed in one frame
        EXPECT_EQ(coin_values(desktop).size(), 1u);
        EXPECT_TRUE(purse.expired());
    }
    // The coin that was thrown still holds its 10, as the desktop has not dropped it.
    EXPECT_EQ(desktop.score_paid, 20) << "the two coins never thrown are paid by the purse";
}

TEST(PurseQuestions, TheLevelWaitsWhileAPurseLivesAndItMakesOneCoinsDrawer)
{
    CommonSkinFile skin(purse_skin(3, 0.5f));
    korvo::test::SeededRandom seed(2);
    EffectsDesktop desktop;
    {
        scene::PurseRenderer purse(desktop, 9);
        EXPECT_TRUE(scene::PurseRenderer::enabled());
        EXPECT_FALSE(desktop.may_level_end());
        run(purse, 100, 0.05f);
        EXPECT_EQ(desktop.added_of<scene::CoinsDrawerRenderer>().size(), 1u) << "one drawer for all the coins";
    }
    // The purse went at the end of the block and the coins go here, so nothing of the effect is
    // left when the question is asked again.
    desktop.drop_all();
    EXPECT_TRUE(desktop.may_level_end());
}

TEST(PurseQuestions, PursesAreOffWhenTheSkinDoesNotEnableThem)
{
    CommonSkinFile skin("<menu><game/></menu>");
    // The question is put to the class, so it can be asked before any purse is made.
    EXPECT_FALSE(scene::PurseRenderer::enabled());
}

} // namespace
