#include "game/level/desktop/desktop_effects.h"

#include "game/core/campaign/session.h"
#include "game/scene/fairy/fairies_manager.h"
#include "game/scene/fouls/fouls.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/ghosts/hud_ghosts.h"
#include "game/scene/scene_desktop.h"
#include "k/log.h"

#include <algorithm>

namespace korvo::game::level {

// What the level keeps for its actors and fouls, made with the desktop's level.
struct DesktopEffects::Actors {
    explicit Actors(DesktopEffectsHost& host)
        : fairies(host.effects_scene(), [&host](const std::string& name) { host.play_effect_sound(name); }),
          hud_ghosts(host.effects_scene())
    {
        blot.init(host.effects_scene(), host.effects_images());
    }
    scene::FairiesManager fairies;
    scene::FoulBlot blot;
    scene::FoulCursorTakeAway take_away;
    scene::HudGhosts hud_ghosts;
};

DesktopEffects::DesktopEffects(DesktopEffectsHost& host) : m_host(host) {}
DesktopEffects::~DesktopEffects() = default;

DesktopEffects::Actors& DesktopEffects::actors()
{
    if (!m_actors)
        m_actors = std::make_unique<Actors>(m_host);
    return *m_actors;
}

scene::FoulBlot& DesktopEffects::blot() { return actors().blot; }
scene::FoulCursorTakeAway& DesktopEffects::take_away() { return actors().take_away; }
scene::FairiesManager& DesktopEffects::fairies() { return actors().fairies; }
scene::HudGhosts& DesktopEffects::hud_ghosts() { return actors().hud_ghosts; }

void DesktopEffects::set_up(bool restored)
{
    Actors& a = actors();
    a.take_away.stop();
    if (m_host.fouls_type() == core::FoulsSettings::cursor_take_away) {
        scene::FoulCursorTakeAway::Params params;
        params.load();
        a.take_away.init(m_host.effects_scene(), params);
    }
    if (!restored) {
        a.blot.rub_out();
        a.blot.reset_count();
        a.take_away.reset_count();
    }
}

void DesktopEffects::update(float dt)
{
    Actors& a = actors();
    a.fairies.update();
    a.blot.update(dt);
    a.take_away.update(dt);
}

void DesktopEffects::stop_for_deactivation()
{
    Actors& a = actors();
    a.blot.restore_cursor();
    a.take_away.stop();
}

void DesktopEffects::draw_fouls(fw::Graphics& graphics) { actors().blot.draw(graphics); }

void DesktopEffects::draw_hud_ghosts(fw::Graphics& graphics, float dt)
{
    const std::optional<int> ghosts = m_host.level_fouls_left();
    if (!soft_check(ghosts.has_value(), "m_campaign_data"))
        return;
    actors().hud_ghosts.update_and_draw(graphics, dt, std::max(*ghosts, 0), m_host.bad_clicks_error());
}

void DesktopEffects::start_scene_foul(std::int32_t type)
{
    Actors& a = actors();
    switch (type) {
    case core::FoulsSettings::ghosts: {
        if (!soft_check(m_host.has_hud() && m_host.fouls_left() > 0,
                        "game_interface && player->campaign_progress().num_fouls(CampaignProgressData::location_level) "
                        "> 0"))
            return;
        // The crowd matches the fouls left from its first frame; a foul before that frame
        // still finds its ghost.
        const int left = m_host.fouls_left();
        if (a.hud_ghosts.size() < static_cast<std::size_t>(left))
            a.hud_ghosts.update(0.f, left, m_host.bad_clicks_error());
        std::shared_ptr<scene::Ghost> ghost = a.hud_ghosts.take_ghost();
        if (!ghost)
            return; // the crowd is off or empty (logged): no foul is taken for nothing
        m_host.take_foul();
        scene::SceneDesktop& scene = m_host.effects_scene();
        scene.add_renderer(std::make_shared<scene::GhostRenderer>(scene, std::move(ghost)));
        break;
    }
    case core::FoulsSettings::blot: a.blot.start(); break;
    case core::FoulsSettings::cursor_take_away: a.take_away.start(); break;
    default: break;
    }
}

void DesktopEffects::unblock_clicks_on_objs()
{
    // Every block has its unblock; one too many would let a later block pass unnoticed.
    if (soft_check(m_obj_click_blocks > 0, "obj_click_blocks > 0"))
        --m_obj_click_blocks;
}

} // namespace korvo::game::level
