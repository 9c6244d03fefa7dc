// The level's desktop as the scene's actors and fouls see it: the step, the cursor, the
// HUD's tip button and coin area, the switches a big ghost throws and the campaign's
// score and play time they add to.
#include "game/level/game_desktop.h"
#include "game/level/game_interface_by_desktop.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/game_desktop_hosts.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/desktop/desktop_tasks.h"
#include "framework/widget_manager.h"
#include "game/logic/game/game.h"
#include "game/level/simple_game_creator.h"
#include "game/level/view/cursor_scroll.h"

#include "engine/gui/skin.h"
#include "framework/app_base.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/level/hud/interface.h"
#include "game/level/view/mirror_cursor.h"
#include "game/lib/point_path_mover.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/scene/effects/animation_renderers.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/effects/purse_renderer.h"
#include "game/scene/effects/take_obj_effects.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fouls/fouls.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/ghosts/hud_ghosts.h"
#include "game/scene/obj_renderer.h"
#include "game/shell/game_screen_system.h"
#include "k/log.h"
#include "k/random.h"

namespace korvo::game::level {

using logic::GameAction;

namespace {

math::RectI to_rect(const HudRect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

float GameDesktop::step_seconds() const
{
    if (m_step_source)
        return m_step_source();
    return shell::screen_system() ? shell::screen_system()->step_ms() / 1000.0f : 0.0f;
}

math::RectI GameDesktop::rect() const { return {0, 0, dimensions().x, dimensions().y}; }

math::RectI GameDesktop::free_rect() const
{
    // The HUD's panel lies along one side of the desktop; what it leaves is the rest.
    math::RectI free = rect();
    if (!m_interface)
        return free;
    const math::RectI panel = to_rect(m_interface->background_rect());
    if (panel.empty())
        return free;
    const bool spans_width = panel.left <= free.left && panel.right >= free.right;
    const bool spans_height = panel.top <= free.top && panel.bottom >= free.bottom;
    if (spans_width && panel.bottom >= free.bottom && panel.top > free.top)
        free.bottom = panel.top;
    else if (spans_width && panel.top <= free.top && panel.bottom < free.bottom)
        free.top = panel.bottom;
    else if (spans_height && panel.right >= free.right && panel.left > free.left)
        free.right = panel.left;
    else if (spans_height && panel.left <= free.left && panel.right < free.right)
        free.left = panel.right;
    return free;
}

void GameDesktop::note_ghost_hit() { m_effects->note_ghost_hit(m_game->play_time()); }

void GameDesktop::set_mouse_pos(const math::Point2F& scene_point)
{
    // The level sees the carried-off cursor at once; the system pointer follows when
    // there is a window to move it in. The desktop keeps its cursor where it shows.
    const math::Point2<int> at = screen_pixel({scene_point.x, scene_point.y}, m_desktop_view->view());
    m_desktop_view->set_mouse_pos(at);
    const fw::AppBase* app = fw::AppBase::instance();
    if (!app || !app->window())
        return;
    // The window's pixels are not the logical screen's in full screen or in a resized
    // window: the point goes through the same mapping the pointer's moves come back by.
    const math::Point2<int> origin = absolute_position();
    const platform::os::Point logical{origin.x + at.x, origin.y + at.y};
    const fw::WidgetManager* widgets = app->widget_manager();
    app->window()->warp_pointer(widgets ? widgets->to_client(logical) : logical);
}

// ---- the scene's actors and fouls on the level ----

std::int32_t GameDesktop::PartHosts::Effects::fouls_type() const
{
    return d.m_session ? d.m_session->fouls().type : core::FoulsSettings::empty;
}

int GameDesktop::PartHosts::Effects::fouls_left() const
{
    const core::CampaignProgressBase* progress = core::current_progress_of(d.m_session);
    return progress ? progress->num_fouls(logic::CampaignProgressData::location_level) : 0;
}

void GameDesktop::PartHosts::Effects::take_foul()
{
    if (core::CampaignProgressBase* progress = core::current_progress_of(d.m_session))
        progress->dec_fouls(logic::CampaignProgressData::location_level, 1);
}

std::optional<int> GameDesktop::PartHosts::Effects::level_fouls_left()
{
    const logic::CampaignProgressData* progress = d.m_game->created() ? d.m_creator->campaign_data() : nullptr;
    if (!progress)
        return std::nullopt;
    return progress->num_fouls(logic::CampaignProgressData::location_level);
}

std::vector<std::shared_ptr<scene::GhostRenderer>> GameDesktop::living_ghosts() const
{
    std::vector<std::shared_ptr<scene::GhostRenderer>> ghosts;
    for (const auto& renderer : m_renderers->list())
        if (auto ghost = std::dynamic_pointer_cast<scene::GhostRenderer>(renderer); ghost && !ghost->expired())
            ghosts.push_back(std::move(ghost));
    return ghosts;
}

const DesktopEffectsHost::ScoreGroups* GameDesktop::PartHosts::Effects::score_groups() const
{
    core::CampaignBase* campaign = d.m_session ? d.m_session->campaign() : nullptr;
    return campaign ? &campaign->score_groups() : nullptr;
}

std::optional<math::RectI> GameDesktop::PartHosts::Effects::bonus_task_rect() const
{
    if (!d.m_interface)
        return std::nullopt;
    return to_rect(d.m_interface->bonus_task_rect());
}

void GameDesktop::PartHosts::Effects::add_bonus_task_score(std::int32_t prize)
{
    if (core::CampaignProgressBase* progress = core::current_progress_of(d.m_session))
        progress->inc_score(prize, core::CampaignProgressBase::score_taken_obj);
}

bool GameDesktop::ghost_foul_alive() const { return !living_ghosts().empty(); }

void GameDesktop::click_ghosts()
{
    // A copy: a hit ghost may add renderers while the click goes round.
    for (const auto& ghost : living_ghosts())
        ghost->on_click(cursor_pos_f());
}

} // namespace korvo::game::level
