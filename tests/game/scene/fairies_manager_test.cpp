// When fairies come: none while the tip is full, one due 10 to 15 seconds of play after
// the charge drops, announced with its renderer; a charge that fills meanwhile cancels it.
#include "game/scene/fairy/fairies_manager.h"

#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/fairy/fairy_renderer.h"
#include "scene_desktop_stub.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

struct Desktop : korvo::test::SceneDesktopStub {
    logic::Game level;
    float now = 0.f;
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> added;
    // Weak, so that an announcement does not keep a fairy alive; locking one shows whether its
    // renderer still exists.
    std::vector<std::weak_ptr<scene::BasicGameRenderer>> announced;

    logic::Game* game() const override { return const_cast<logic::Game*>(&level); }
    float game_time() const override { return now; }
    korvo::math::RectI free_rect() const override { return {0, 0, 1024, 768}; }
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer) override { added.push_back(renderer); }
    void send_packet(const logic::GameAction& action) override
    {
        // Other packets are ignored, and so is a fairy packet whose data is of another type.
        if (action.id() == logic::game_action_fairy_appear)
            if (auto* data = action.data<scene::GameActionData_Fairy>())
                announced.push_back(data->fairy);
    }
};

struct FairiesFixture : ::testing::Test {
    korvo::test::ServedImages images;
    korvo::test::SeededRandom seed{3};
    Desktop desktop;
    std::vector<std::string> sounds;
    // Declared last because it is given the desktop and a callback that writes to sounds: members
    // are built in order and destroyed in reverse, so both outlive it.
    scene::FairiesManager fairies{desktop, [this](const std::string& name) { sounds.push_back(name); }};

    FairiesFixture() { images.add(scene::FairyRenderer::picture_path, 32, 32, 0xFFFFFFFFu); }
    // Moves the clock in steps of 0.1 and updates the manager after each. The time is rounded to
    // whole steps, so 11.83 seconds make 118 steps, and a negative time makes none.
    void play(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 10.f + 0.5f); ++i) {
            desktop.now += 0.1f;
            fairies.update();
        }
    }
};

TEST_F(FairiesFixture, NoFairyWhileTheTipIsFull)
{
    desktop.level.set_tip_progress(1.f);
    play(60.f);
    // Infinity stands for no fairy due.
    EXPECT_TRUE(std::isinf(fairies.next_appear_time()));
    EXPECT_TRUE(desktop.added.empty());
}

TEST_F(FairiesFixture, AFairyComesBetweenTenAndFifteenSecondsAfterTheChargeDrops)
{
    desktop.level.set_tip_progress(0.5f);
    // The clock starts at 3, not 0, so the limits 13 and 18 show that the wait is counted from the
    // moment of the update.
    desktop.now = 3.f;
    fairies.update();
    const float due = fairies.next_appear_time();
    EXPECT_GE(due, 13.f);
    EXPECT_LE(due, 18.f);

    // Rounding to whole steps can overshoot by at most half a step, 0.05, so stopping 0.2 early
    // stays ahead of the due time.
    play(due - desktop.now - 0.2f);
    EXPECT_TRUE(desktop.added.empty()) << "not before it is due";
    // Step by step until it comes, so that the schedule below starts from the step after it.
    for (int step = 0; step < 4 && desktop.added.empty(); ++step)
        play(0.1f);
    // Four steps cover 0.4 seconds, from about 0.2 before the due time to about 0.2 after it.
    ASSERT_EQ(desktop.added.size(), 1u) << "within a few steps of its time";
    auto fairy = std::dynamic_pointer_cast<scene::FairyRenderer>(desktop.added[0]);
    ASSERT_TRUE(fairy);
    ASSERT_EQ(desktop.announced.size(), 1u);
    EXPECT_EQ(desktop.announced[0].lock(), desktop.added[0]) << "the announcement names the renderer";
    EXPECT_EQ(sounds, std::vector<std::string>{scene::FairiesManager::appear_sound});
    EXPECT_EQ(fairies.last_fairy(), fairy);

    // The next one is scheduled from the step after the last came.
    fairies.update();
    // Only the lower limit of the wait is checked, with a small margin for float rounding.
    EXPECT_GE(fairies.next_appear_time(), desktop.now + 10.f - 1e-3f);
}

TEST_F(FairiesFixture, AChargeThatFillsCancelsTheFairyDue)
{
    desktop.level.set_tip_progress(0.5f);
    fairies.update();
    ASSERT_FALSE(std::isinf(fairies.next_appear_time()));
    desktop.level.set_tip_progress(1.f);
    fairies.update();
    EXPECT_TRUE(std::isinf(fairies.next_appear_time()));
    // Twice the longest wait of 15 seconds, so a fairy left over from the cancelled schedule would
    // have come by now.
    play(30.f);
    EXPECT_TRUE(desktop.added.empty());
}

TEST_F(FairiesFixture, SwitchedOffItSendsNone)
{
    fairies.set_enabled(false);
    // An empty tip would otherwise call for a fairy, and 40 seconds is well past the longest wait,
    // so only the switch can keep the list empty.
    desktop.level.set_tip_progress(0.f);
    play(40.f);
    EXPECT_TRUE(desktop.added.empty());
}

} // namespace
