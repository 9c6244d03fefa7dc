// The big ghost: it ignores clicks while it grows, ten hits kill it, a hit speeds it up
// for a while, the play time runs faster while it lives, and clicks on objects stay off
// for as long as any big ghost lives.
#include "game/scene/ghosts/ghost_renderer.h"

#include "game/logic/objects/game_action.h"
#include "game/scene/game_interface.h"
#include "imaging/images/memory_image.h"
#include "scene_desktop_stub.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace scene = korvo::game::scene;
using korvo::math::Point2F;

// The host records what the ghost reports: hits, extra play time, and blocked clicks as a balance
// that goes up and down, so that several ghosts can be told from one.
struct Host : korvo::test::SceneDesktopStub {
    float game_time() const override { return now; }
    korvo::math::RectI free_rect() const override { return {0, 0, 800, 600}; }
    void note_ghost_hit() override { ++hits; }
    void add_player_play_time(float dt) override { play_time += dt; }
    void block_clicks_on_objs() override { ++blocked; }
    void unblock_clicks_on_objs() override { --blocked; }
    float now = 0.f;
    int hits = 0;
    int blocked = 0;
    float play_time = 0.f;
};

struct BigGhostFixture : ::testing::Test {
    korvo::test::ServedImages images;
    korvo::test::SeededRandom seed{21};
    Host host;

    BigGhostFixture()
    {
        images.add(scene::GhostRenderer::picture_path, 40, 40, 0xFFFFFFFFu);
        // The bar's slide is reset through a static call, so it is shared by the renderers and
        // would otherwise carry over from one test to the next.
        scene::GhostRenderer::reset_bar_slide();
    }
    // The small picture is 20 pixels wide and the big one 40, so the big ghost starts at a scale
    // of 20 / 40 = 0.5. Growing takes the half second given to the constructor, and the two zeros
    // leave no rests on the way.
    std::shared_ptr<scene::Ghost> small_ghost()
    {
        auto ghost = std::make_shared<scene::Ghost>(host, 0.5f);
        auto picture = std::make_shared<fw::MemoryImage>(20, 20);
        picture->Fill(0xFFFFFFFFu);
        ghost->set_motion(50.f, 0.f, 0.f, 5);
        ghost->set_image_in_rect(picture, 0.f, 0.f, 0.f, 800.f, 600.f);
        return ghost;
    }
    void run(scene::GhostRenderer& renderer, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100.f + 0.5f); ++i) {
            host.now += 0.01f;
            renderer.update(0.01f);
        }
    }
    // A click on the ghost's middle.
    static void hit(scene::GhostRenderer& renderer) { renderer.on_click(renderer.ghost().position()); }
};

TEST_F(BigGhostFixture, GrowsFirstAndThenTenHitsKillIt)
{
    scene::GhostRenderer renderer(host, small_ghost());
    EXPECT_FLOAT_EQ(renderer.ghost().scale(), 0.5f) << "from the HUD picture's size";
    hit(renderer);
    EXPECT_EQ(host.hits, 0) << "a growing ghost ignores clicks";
    EXPECT_EQ(renderer.life(), 1.f);
    // This is just past the half second of growth, after which clicks count.
    run(renderer, 0.6f);
    ASSERT_TRUE(renderer.is_clickable());
    for (int i = 0; i < 9; ++i)
        hit(renderer);
    // A hit takes slightly more than a tenth: 1 - 9 × 0.1001 = 0.0991. The tenth would end at
    // -0.001 and is held at 0, so rounding cannot leave a sliver of life after ten hits.
    EXPECT_NEAR(renderer.life(), 0.0991f, 1e-5f);
    renderer.on_click({-100.f, -100.f});
    EXPECT_EQ(host.hits, 9) << "a miss is no hit";
    hit(renderer);
    EXPECT_EQ(renderer.life(), 0.f);
    // At zero life the ghost takes no more clicks, yet it must stay until its fade is over. An
    // owner that dropped it on life alone would cut the fade off.
    EXPECT_FALSE(renderer.is_clickable());
    EXPECT_FALSE(renderer.expired()) << "it fades out first";
    run(renderer, 1.1f);
    EXPECT_TRUE(renderer.expired());
}

TEST_F(BigGhostFixture, AHitSpeedsItUpForAWhileAndThePlayTimeRunsFasterWhileItLives)
{
    scene::GhostRenderer renderer(host, small_ghost());
    run(renderer, 0.6f);
    // Play time has already been added while the ghost grew, so the sum starts again from zero
    // here.
    host.play_time = 0.f;
    hit(renderer);
    run(renderer, 0.5f);
    EXPECT_NEAR(renderer.speed_factor(), 2.f, 1e-4f) << "up in half a second";
    run(renderer, 1.0f);
    EXPECT_NEAR(renderer.speed_factor(), 2.f, 1e-4f) << "held for a second";
    // The step that reaches the top spends none of the damage time: a step or two late.
    run(renderer, 0.52f);
    EXPECT_NEAR(renderer.speed_factor(), 1.f, 1e-4f) << "down in half a second";
    // The three runs since the reset last 0.5 + 1.0 + 0.52 = 2.02 s, which gives about 4.04 extra
    // seconds, inside the tolerance of 0.05 around 4.
    EXPECT_NEAR(host.play_time, 2.f * 2.f, 0.05f) << "two extra seconds per second of play";
}

TEST_F(BigGhostFixture, ClicksOnObjectsStayOffUntilTheLastBigGhostGoes)
{
    auto first = std::make_unique<scene::GhostRenderer>(host, small_ghost());
    auto second = std::make_unique<scene::GhostRenderer>(host, small_ghost());
    // Each ghost blocks once when built and unblocks once when destroyed. Clicks come back at a
    // count of zero, so a plain on/off flag would free them as soon as the first ghost went.
    EXPECT_EQ(host.blocked, 2);
    first.reset();
    EXPECT_EQ(host.blocked, 1) << "the second ghost still keeps them off";
    second.reset();
    EXPECT_EQ(host.blocked, 0);
}

} // namespace
