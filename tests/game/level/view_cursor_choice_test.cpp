// Which cursor the level asks for: the logic's, the ghosts' while a big ghost flies (the
// kicking one for a moment after each hit, the aiming one over a ghost that can be hit),
// nothing while the level is paused, and the cursor-hide foul's fading; a failed level
// waits for its last ghost before it ends.
#include "desktop_fixture.h"
#include "game/level/desktop/desktop_locations.h"
#include "game/level/desktop/desktop_cursor.h"
#include "game/level/desktop/desktop_renderers.h"

#include "base/log_capture.h"
#include "engine/properties/property_registry.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/gui/cursor_manager.h"
#include "game/level/view/change_location.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/scene_fixture.h"
#include "game/scene/skin_files.h"

#include <algorithm>
#include <string>

namespace {

using namespace korvo::test;

const char* const ghost_skin = R"(<menu><game><interface>
  <fouls position="10,600" dimensions="200,100" p0="10;600" p1="210;600" p2="210;700">
    <ghost speed_average="40" scale_time="0.1" wait_time_min="1" wait_time_max="2" num_rows="1" time_animation="1"/>
    <ghost_big speed_average="30" num_points="4"/>
  </fouls>
</interface></game></menu>)";

class CursorChoice : public LevelDesktop {
protected:
    // A level with one big ghost grown to its size.
    std::shared_ptr<scene::GhostRenderer> open_with_ghost()
    {
        make_skin(ghost_skin);
        images.images["ghost_big"] = image_of(64, 64, [](int, int) { return 0xFFFFFFFFu; });
        open();
        session->fouls().type = core::FoulsSettings::ghosts;
        desktop->send_simple_packet(logic::game_action_foul);
        play(0.3f);
        const auto ghosts = desktop->renderers().living_ghosts();
        return ghosts.empty() ? nullptr : ghosts.front();
    }
    void play(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 100.f + 0.5f); ++i)
            desktop->update();
    }
    // The cursor asked for with the mouse resting there for a frame.
    std::string cursor_at(int x, int y)
    {
        move(x, y);
        desktop->update();
        return desktop->cursor().chosen();
    }
    korvo::math::Point2<int> ghost_middle(const scene::GhostRenderer& ghost) const
    {
        return {static_cast<int>(ghost.ghost().position().x), static_cast<int>(ghost.ghost().position().y)};
    }
    // Clicks the ghost until its life is gone, then lets it fade out.
    void kill(std::shared_ptr<scene::GhostRenderer> ghost)
    {
        for (int i = 0; i < 50 && ghost->life() > 0.f; ++i) {
            const auto at = ghost_middle(*ghost);
            move(at.x, at.y);
            press(at.x, at.y);
            release(at.x, at.y);
        }
        ASSERT_EQ(ghost->life(), 0.f) << "the clicks hit it";
        ghost.reset();
        play(3.f);
    }

    ObjectImages images;
};

TEST_F(CursorChoice, TheLogicsCursorShowsAndAPausedLevelGivesItBack)
{
    open();
    EXPECT_EQ(cursor_at(300, 300), "pointer") << "what the level's objects ask for";
    desktop->game_retain();
    EXPECT_EQ(cursor_at(300, 300), "") << "paused: the cursor from before the level";
    desktop->game_release();
    EXPECT_EQ(cursor_at(300, 300), "pointer");
    desktop->set_enable_click_on_objs(false);
    EXPECT_EQ(cursor_at(300, 300), "") << "objects that take no click ask for nothing";
}

TEST_F(CursorChoice, AGhostKicksForHalfASecondAfterAHitThenAimsOnlyOverItself)
{
    std::shared_ptr<scene::GhostRenderer> ghost = open_with_ghost();
    ASSERT_NE(ghost, nullptr);
    ASSERT_TRUE(ghost->is_clickable());
    const auto middle = ghost_middle(*ghost);
    const int away_x = middle.x > 512 ? 20 : 1000;
    EXPECT_EQ(cursor_at(middle.x, middle.y), "ghost_aiming");
    EXPECT_EQ(cursor_at(away_x, 20), "pointer") << "away from the ghost the level's own";

    desktop->note_ghost_hit();
    EXPECT_EQ(cursor_at(away_x, 20), "ghost_kicking") << "wherever the cursor is";
    play(0.45f);
    EXPECT_EQ(cursor_at(away_x, 20), "ghost_kicking") << "still within the kick's half second";
    play(0.1f);
    EXPECT_EQ(cursor_at(away_x, 20), "pointer");
    const auto now = ghost_middle(*ghost);
    EXPECT_EQ(cursor_at(now.x, now.y), "ghost_aiming");
}

TEST_F(CursorChoice, AFailedLevelEndsOnlyOnceItsLastGhostHasGone)
{
    std::shared_ptr<scene::GhostRenderer> ghost = open_with_ghost();
    ASSERT_NE(ghost, nullptr);
    int failed = 0;
    desktop->set_mission_failed_notify([&] { ++failed; });
    desktop->game().mission()->set_state_3();
    play(0.1f);
    EXPECT_EQ(failed, 0) << "the ghost still flies";
    kill(std::move(ghost));
    EXPECT_TRUE(desktop->renderers().living_ghosts().empty());
    EXPECT_EQ(failed, 1) << "then the level ends, once";
}

// A campaign map of three levels around the test's level, gone again afterwards.
struct MapAround {
    MapAround()
    {
        level::CampaignMapAccess access;
        access.level_buttons = [] { return std::vector<std::string>{"garden", "empty", "study"}; };
        access.level_tooltip_text = [](const std::string& id) { return std::wstring(id.begin(), id.end()); };
        access.go_to_level = [](const std::string&) {};
        level::set_campaign_map_access(std::move(access));
    }
    ~MapAround() { level::set_campaign_map_access(std::nullopt); }
};

TEST_F(CursorChoice, NearTheEdgeTheLocationChangesArrowOutranksTheLogicsCursor)
{
    SkinFileScope common(SkinFileScope::common, R"(<menu><game>
        <ChangeLocationManager left_right_offset="10" down_offset="12"/></game></menu>)");
    // The tooltips that name the neighbours read texts (in the scope's own selecter).
    korvo::engine::PropertyManagerSelecter::instance()->register_property_manager(
        korvo::engine::lang_property_manager_id, "");
    MapAround map;
    open();
    ASSERT_NE(desktop->locations().manager(), nullptr);
    LogCapture log; // the tooltips have no look here
    EXPECT_EQ(cursor_at(500, 300), "pointer");
    EXPECT_EQ(cursor_at(3, 300), "change_location_left");
    EXPECT_EQ(cursor_at(1020, 300), "change_location_right");
    EXPECT_EQ(cursor_at(500, 300), "pointer") << "back in the middle";
}

TEST_F(CursorChoice, TheCursorFadesAsBadClicksGatherTowardsTheCursorHideFoul)
{
    korvo::game::gui::CursorManager cursors;
    open();
    desktop->cursor().set_cursor_manager(&cursors);
    LogCapture log; // the manager describes no cursor
    struct Case {
        std::int32_t fouls;
        float error;
        bool fades;
    };
    for (const Case& c : {Case{core::FoulsSettings::cursor_hide, 2.5f, true}, Case{core::FoulsSettings::cursor_hide, 0.f, true},
                          Case{core::FoulsSettings::blot, 2.5f, false}}) {
        SCOPED_TRACE(testing::Message() << "fouls " << c.fouls << ", error " << c.error);
        cursors.set_alpha(255);
        session->fouls().type = c.fouls;
        desktop->game().bad_clicks.error = c.error;
        desktop->update();
        const float error = desktop->game().bad_clicks.error;
        const int expected = c.fades ? static_cast<int>((1.f - error / 5.f) * 255.f) : 255;
        EXPECT_EQ(cursors.alpha(), expected);
    }
    session->fouls().type = core::FoulsSettings::empty;
}

} // namespace
