// The game's loading screen plays its scene animation round and round on the logic
// step, however long the groups take, and without the animation it only waits.
#include "game_app_fixture.h"

#include "a3d_source.h"
#include "game/shell/game_screens.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using korvo::test::GameFixture;

// The screen's step as the screen system runs it.
struct SteppedLoading : korvo::game::shell::LoadingScreen {
    void step() { on_calculate(); }
};

TEST_F(GameFixture, the_loading_animation_follows_the_logic_step_and_goes_round)
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(R"(<animation>
  <object name="q" texture="t" width="4" height="4"><position time="0" x="0" y="0"/><position time="0.5" x="8" y="0"/></object>
</animation>)",
                                                         error);
    ASSERT_TRUE(animation) << error;
    std::filesystem::create_directories(program / "data/Gui/load_a3d");
    ASSERT_TRUE(korvo::tools::write_animation_file(*animation, (program / "data/Gui/load_a3d/loading.a3d").string()));
    auto app = start();

    SteppedLoading loading;
    ASSERT_TRUE(loading.has_animation());
    // The application's step is "app/@dt", 32 ms by default.
    float last = 0;
    bool wrapped = false;
    for (int i = 0; i < 40; ++i) {
        loading.step();
        const float now = loading.animation_time();
        wrapped = wrapped || now < last;
        last = now;
        EXPECT_LE(now, 0.5f + 1e-3f);
    }
    EXPECT_TRUE(wrapped) << "40 steps of 32 ms run past the half second the animation lasts";
}

TEST_F(GameFixture, without_its_animation_the_loading_screen_only_waits)
{
    auto app = start();
    SteppedLoading loading;
    EXPECT_FALSE(loading.has_animation());
    loading.step();
    EXPECT_EQ(0.0f, loading.animation_time());
}

} // namespace
