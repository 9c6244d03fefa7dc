// The scene's actors and fouls given a stand-in for the desktop: a ghost foul comes down
// from the HUD's crowd and takes one of the player's fouls, and only then; without a HUD,
// without fouls left or without a crowd to take a ghost from, no foul is taken.
#include "game/level/desktop/desktop_effects.h"

#include "base/log_capture.h"
#include "game/core/campaign/session.h"
#include "game/gui/images_cache.h"
#include "game/logic/game/game.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/ghosts/hud_ghosts.h"
#include "game/scene/scene_desktop_stub.h"
#include "game/scene/scene_test_support.h"
#include "game/scene/skin_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace core = korvo::game::core;
namespace logic = korvo::game::logic;

// Keeps the renderers that the effects hand to the scene, in order and alive through shared
// ownership, so a test can count them and look at their types afterwards.
struct Scene : korvo::test::SceneDesktopStub {
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer) override
    {
        added.push_back(std::move(renderer));
    }
    std::vector<std::shared_ptr<scene::BasicGameRenderer>> added;
};

// The number of fouls is live: take_foul lowers the same field that fouls_left and
// level_fouls_left read, so the effects see the change at once and a test reads the outcome from
// it.
struct FakeDesktop : level::DesktopEffectsHost {
    scene::SceneDesktop& effects_scene() override { return scene; }
    korvo::game::gui::ImagesCache& effects_images() override { return images; }
    void play_effect_sound(const std::string&) override {}
    std::int32_t fouls_type() const override { return core::FoulsSettings::ghosts; }
    bool has_hud() const override { return hud; }
    int fouls_left() const override { return fouls; }
    void take_foul() override { --fouls; }
    std::optional<int> level_fouls_left() override { return fouls; }
    float bad_clicks_error() const override { return 0.f; }
    logic::Game& effects_game() override { return game; }
    const ScoreGroups* score_groups() const override { return nullptr; }
    bool start_take_flight(const logic::GameAction&) override { return false; }
    void ask_subscribers(const logic::GameAction&) override {}
    std::optional<korvo::math::RectI> bonus_task_rect() const override { return std::nullopt; }
    void add_bonus_task_score(std::int32_t) override {}

    Scene scene;
    korvo::game::gui::ImagesCache images;
    logic::Game game;
    bool hud = true;
    int fouls = 2;
};

// A skin with a crowd: the fouls element holds one ghost description. Its points are corners of
// the rectangle given by position and dimensions: 10 + 200 = 210 across and 20 + 100 = 120 down.
const char* const crowd_skin = R"(<menu><game><interface>
  <fouls position="10,20" dimensions="200,100" p0="10;20" p1="210;20" p2="210;120">
    <ghost speed_average="40" scale_time="1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
  </fouls>
</interface></game></menu>)";

// Has no fouls element, so there is no crowd for a ghost to leave.
const char* const no_crowd_skin = "<menu/>";

// A foul is paid for only by a ghost that really comes down, so the fouls and the scene must
// change together: 2 fouls become 1 with one ghost added, and in the other rows both stay as they
// were.
TEST(DesktopEffects, AGhostFoulTakesAFoulOnlyWhenAGhostComesDown)
{
    struct Case {
        const char* name;
        const char* skin;
        bool hud;
        int fouls;
        int fouls_after;
        std::size_t ghosts_on_scene;
    };
    const std::vector<Case> cases = {
        {"a ghost comes down", crowd_skin, true, 2, 1, 1},
        {"no HUD", crowd_skin, false, 2, 2, 0},
        {"no fouls left", crowd_skin, true, 0, 0, 0},
        {"no crowd in the skin", no_crowd_skin, true, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::application, c.skin);
        // The skin gives ranges, such as the waiting time from 1 to 2, so a fixed seed keeps the
        // run repeatable.
        korvo::test::SeededRandom seed(3);
        korvo::test::LogCapture log;
        FakeDesktop desktop;
        desktop.hud = c.hud;
        desktop.fouls = c.fouls;
        level::DesktopEffects effects(desktop);
        effects.start_scene_foul(core::FoulsSettings::ghosts);
        EXPECT_EQ(c.fouls_after, desktop.fouls);
        std::size_t ghosts = 0;
        // Each successful cast adds 1 and each failed one 0. Comparing the total with the same
        // number as well shows that nothing other than ghosts was put on the scene.
        for (const auto& renderer : desktop.scene.added)
            ghosts += dynamic_cast<scene::GhostRenderer*>(renderer.get()) != nullptr;
        EXPECT_EQ(c.ghosts_on_scene, ghosts);
        EXPECT_EQ(c.ghosts_on_scene, desktop.scene.added.size());
    }
}

// The crowd is empty until it is first drawn, yet a foul may arrive earlier. The foul must then
// first fill the crowd to the 3 fouls left and take one ghost from it, leaving 2 in the crowd and
// 2 fouls, so the two numbers agree.
TEST(DesktopEffects, TheCrowdStandsForTheFoulsLeftWhenAFoulComesBeforeItsFirstFrame)
{
    korvo::test::SkinFileScope skin(korvo::test::SkinFileScope::application, crowd_skin);
    korvo::test::SeededRandom seed(3);
    FakeDesktop desktop;
    desktop.fouls = 3;
    level::DesktopEffects effects(desktop);
    ASSERT_EQ(0u, effects.hud_ghosts().size()) << "not drawn yet";
    effects.start_scene_foul(core::FoulsSettings::ghosts);
    EXPECT_EQ(2, desktop.fouls);
    EXPECT_EQ(2u, effects.hud_ghosts().size()) << "three stood up, one came down";
}

} // namespace
