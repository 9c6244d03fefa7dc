// The fairy: a click closer than 70 pixels catches it and keeps the click from the level,
// one at 70 misses; a caught fairy flies to the tip button and charges the tip only when
// it has gone; one left alone flies off the screen after its time.
#include "game/scene/fairy/fairy_renderer.h"

#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/scene/game_interface.h"
#include "game/scene/scene_desktop.h"
#include "scene_desktop_stub.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

// The level and the sender are plain members, and the const accessors cast the constness away so
// that the fairy gets the same objects the test reads afterwards. A Desktop must therefore outlive
// the fairies built on it. The clock stands still until a test moves it.
struct Desktop : korvo::test::SceneDesktopStub {
    logic::Game level;
    logic::GamePacketSender sender;
    korvo::math::Point2I cursor{0, 0};
    float now = 0.f;

    logic::Game* game() const override { return const_cast<logic::Game*>(&level); }
    logic::GamePacketSender* packet_sender() const override { return const_cast<logic::GamePacketSender*>(&sender); }
    float game_time() const override { return now; }
    korvo::math::RectI free_rect() const override { return {0, 0, 1024, 768}; }
    korvo::math::Point2F cursor_scene_pos() const override { return korvo::math::Point2F(cursor); }
    std::optional<korvo::math::RectI> tip_button_rect() const override { return korvo::math::RectI{900, 700, 940, 740}; }

    // A left click: the press, then the question whether the level may have it.
    bool click_reaches_level()
    {
        sender.send(logic::GameAction(logic::game_action_select_press));
        // The answer is a shared flag that starts as true, so a click nobody claims counts as
        // allowed. It is read back right after the send, and a listener has to clear it during the
        // call for the click to be kept from the level.
        auto allowed = std::make_shared<logic::GameActionData_Value<bool>>(true);
        sender.send(logic::GameAction(logic::game_action_click_allowed_query, allowed));
        return allowed->value;
    }
};

// The picture is registered in the constructor, before a test builds its fairy, because a fairy
// that finds no picture expires at once. The fixed seed makes the flight the same on every run.
struct FairyFixture : ::testing::Test {
    korvo::test::ServedImages images;
    korvo::test::SeededRandom seed{6};
    Desktop desktop;
    FairyFixture() { images.add(scene::FairyRenderer::picture_path, 32, 32, 0xFFFFFFFFu); }
    void fly(scene::FairyRenderer& fairy, float seconds)
    {
        // Adding 0.5 rounds the step count to the nearest, so 0.5 s gives 50 steps even if the
        // product falls just short. The clock moves before each update, which keeps game_time()
        // and the step in agreement.
        for (int i = 0; i < static_cast<int>(seconds * 100.f + 0.5f); ++i) {
            desktop.now += 0.01f;
            fairy.update(0.01f);
        }
    }
};

TEST_F(FairyFixture, SeventyPixelsMissAndSixtyNineCatch)
{
    auto fairy = std::make_unique<scene::FairyRenderer>(desktop);
    fly(*fairy, 1.f);
    // The cursor holds whole pixels, so the fairy's place is cut to whole pixels too. Both clicks
    // are then shifted along x alone, which makes the shift itself the distance from that point.
    const korvo::math::Point2I at{int(fairy->position().x), int(fairy->position().y)};
    desktop.cursor = {at.x + 70, at.y};
    EXPECT_TRUE(desktop.click_reaches_level());
    EXPECT_FALSE(fairy->caught());
    desktop.cursor = {at.x + 69, at.y};
    EXPECT_FALSE(desktop.click_reaches_level()) << "a catch keeps the click from the level";
    EXPECT_TRUE(fairy->caught());
    desktop.level.set_tip_progress(0.5f);
    fly(*fairy, 0.5f);
    EXPECT_EQ(desktop.level.tip_progress(), 0.5f) << "no charge before the fairy has gone";
    // Twenty seconds leave ample time for the flight to the button.
    fly(*fairy, 20.f);
    ASSERT_TRUE(fairy->expired()) << "arrived at the tip button";
    // The charge is read after the fairy is destroyed: 0.5 set above plus a quarter gives 0.75.
    fairy.reset();
    EXPECT_FLOAT_EQ(desktop.level.tip_progress(), 0.75f);
}

TEST_F(FairyFixture, LeftAloneItFliesOffAfterItsTimeAndGivesNothing)
{
    desktop.level.set_tip_progress(0.25f);
    auto fairy = std::make_unique<scene::FairyRenderer>(desktop);
    EXPECT_GE(fairy->leave_time(), 20.f);
    EXPECT_LE(fairy->leave_time(), 30.f);
    // The leaving time is random between 20 and 30 s, so the flight is measured from the fairy's
    // own value: half a second before it the fairy must still be there, and 30 s more are enough
    // to carry it past an edge.
    fly(*fairy, fairy->leave_time() - 0.5f);
    EXPECT_FALSE(fairy->expired());
    fly(*fairy, 30.f);
    EXPECT_TRUE(fairy->expired());
    const korvo::math::Point2F gone = fairy->position();
    EXPECT_TRUE(gone.x < 0.f || gone.x > 1024.f || gone.y < 0.f || gone.y > 768.f) << "off the screen";
    fairy.reset();
    EXPECT_EQ(desktop.level.tip_progress(), 0.25f);
}

TEST(FairyRenderer, WithoutItsPictureItGoesAtOnce)
{
    // No picture is registered here, so the fairy is expired without a single update.
    korvo::test::ServedImages none;
    Desktop desktop;
    scene::FairyRenderer fairy(desktop);
    EXPECT_TRUE(fairy.expired());
}

} // namespace
