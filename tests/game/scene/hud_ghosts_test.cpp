// The HUD's small ghosts: one per foul left from the first frame, one taken out by a
// foul is not put back while the count matches, and they hurry with the bad-click level.
#include "game/scene/ghosts/hud_ghosts.h"

#include "engine/gui/skin.h"
#include "engine/properties/property_registry.h"
#include "game/logic/objects/game_action.h"
#include "scene_test_support.h"
#include "skin_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

namespace scene = korvo::game::scene;
namespace engine = korvo::engine;

// Time stands still for the crowd and packets are dropped: these tests look at the number of
// ghosts and their speed, not at their flight.
struct Clock : scene::GhostOwner {
    float game_time() const override { return 0.f; }
    float step_seconds() const override { return 0.01f; }
    void send_packet(const korvo::game::logic::GameAction&) override {}
};

// Position and dimensions give the rectangle: 10 + 200 = 210 and 20 + 100 = 120. The points p0, p1
// and p2 name three corners of the same area.
const char* const fouls_skin = R"(<menu><game><interface>
  <fouls position="10,20" dimensions="200,100" p0="10;20" p1="210;20" p2="210;120">
    <ghost speed_average="40" scale_time="1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
  </fouls>
</interface></game></menu>)";

TEST(HudGhosts, OnePerFoulLeftAndATakenOneIsNotPutBack)
{
    // The skin must be in place before the crowd is built, since enabled() is asked right after
    // construction.
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::application, fouls_skin);
    korvo::test::SeededRandom seed(3);
    Clock clock;
    scene::HudGhosts crowd(clock);
    ASSERT_TRUE(crowd.enabled());
    EXPECT_EQ(crowd.ghosts_rect(), (korvo::math::RectI{10, 20, 210, 120}));
    crowd.update(0.01f, 3, 0.f);
    EXPECT_EQ(crowd.size(), 3u);
    // The pointer is copied before the call, so the test can tell that the very same ghost is
    // handed out, taken from the back of the list.
    const auto last = crowd.ghosts().back();
    EXPECT_EQ(crowd.take_ghost(), last);
    crowd.update(0.01f, 2, 0.f);
    EXPECT_EQ(crowd.size(), 2u) << "the foul took one from the count too";
    // Updating adds ghosts up to the count but does not remove any, so a count of 1 leaves both in
    // place.
    crowd.update(0.01f, 1, 0.f);
    EXPECT_EQ(crowd.size(), 2u) << "extra ghosts stay until taken";
}

TEST(HudGhosts, TheyHurryWithTheBadClickLevel)
{
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::application, fouls_skin);
    Clock clock;
    scene::HudGhosts crowd(clock);
    crowd.update(0.01f, 2, 0.5f);
    // The level goes to each ghost as its speed-up unchanged, and a level of 0 on the next update
    // takes it back.
    for (const auto& ghost : crowd.ghosts())
        EXPECT_FLOAT_EQ(ghost->speed_up(), 0.5f);
    crowd.update(0.01f, 2, 0.f);
    for (const auto& ghost : crowd.ghosts())
        EXPECT_EQ(ghost->speed_up(), 0.f);
}

TEST(HudGhosts, WithoutTheGhostsSpeedTheCrowdIsOff)
{
    // The fouls element has a position but no ghost element, so no speed is given. The crowd then
    // stays off, and even its rectangle is empty.
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::application, "<menu><game><interface><fouls position=\"1,2\" dimensions=\"3,4\"/></interface></game></menu>");
    Clock clock;
    scene::HudGhosts crowd(clock);
    EXPECT_FALSE(crowd.enabled());
    crowd.update(0.01f, 3, 0.f);
    EXPECT_EQ(crowd.size(), 0u);
    EXPECT_EQ(crowd.ghosts_rect(), (korvo::math::RectI{}));
    korvo::test::ServedImages none;
    // Taking from an empty crowd gives null, which a caller must check for.
    EXPECT_EQ(crowd.take_ghost(), nullptr);
}

} // namespace
