/*
 * Answers the services that drawn objects, actors and the HUD ask for by passing each call on to
 * the level's desktop or to one of its parts. The desktop reference is the only state; nothing is
 * cached, so an answer holds for the moment of the call. Where the desktop may lack a part, such
 * as a session, a HUD or a renderer, the answer is null, false, empty or no effect, and the caller
 * has to allow for it. Pointers handed out are borrowed from the desktop's parts and not owned by
 * the caller.
 */
#include "game/level/game_interface_by_desktop.h"

#include "framework/app_base.h"
#include "framework/widget_manager.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/level/desktop/desktop_effects.h"
#include "game/level/desktop/desktop_looks.h"
#include "game/level/desktop/level_progress.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/game_desktop.h"
#include "game/level/hud/interface.h"
#include "game/lib/point_path_mover.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/scene/obj_renderer.h"
#include "game/shell/game_screen_system.h"
#include "k/log.h"

namespace korvo::game::level {

namespace {

// Both types hold edges in the same order, so right and bottom are coordinates here, not a width
// and a height.
math::RectI to_rect(const HudRect& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

// ---- the drawing of level objects ----

bool GameInterfaceByGameDesktop::editor_mode() const
{
    // The level knows two modes, play and editor. Any other value fails the soft check, and the
    // answer below is true for the editor alone.
    const int mode = m_desktop.game().mode();
    soft_check(mode == logic::Game::game || mode == logic::Game::editor, "false");
    return mode == logic::Game::editor;
}

const std::shared_ptr<logic::ObjsDataManager>& GameInterfaceByGameDesktop::objs_data_manager() const
{
    return m_desktop.objs_data_manager();
}

float GameInterfaceByGameDesktop::game_time() const { return m_desktop.game_time(); }

// Goes from the name to the object, from the object to its renderer and from that to the drawer.
// An unknown name, an object with no renderer yet and a renderer of another kind than ObjRenderer
// all answer null.
scene::ObjDrawer* GameInterfaceByGameDesktop::obj_drawer(StrDup obj_name) const
{
    std::shared_ptr<logic::MaterialObj> obj = m_desktop.game().obj_by_name(obj_name);
    auto renderer = obj ? std::dynamic_pointer_cast<scene::ObjRenderer>(find_renderer(*obj)) : nullptr;
    // The shared pointer to the renderer ends with this call, so the drawer must not be kept
    // longer than the desktop keeps its renderer.
    return renderer ? &renderer->drawer() : nullptr;
}

scene::GameInterface::DarkeningAdder GameInterfaceByGameDesktop::darkening_adder() const
{
    return m_desktop.looks().darkening_adder();
}

scene::GameInterface::LightSourceImage GameInterfaceByGameDesktop::light_source_image() const
{
    return m_desktop.looks().light_source_image();
}

float GameInterfaceByGameDesktop::cursor_speed() const { return m_desktop.desktop_view().cursor_speed(); }

float GameInterfaceByGameDesktop::level_marking_value() const
{
    const logic::Game& game = m_desktop.game();
    // The level's marking is read only once the game is created; until then the value is 0.
    return game.created() ? game.level_marking().texts().a3d_play_time_min_before_level_complete : 0.0f;
}

// Never null, even before the level is made: a caller that needs the level's data has to ask
// created() first.
logic::Game* GameInterfaceByGameDesktop::game() const { return &m_desktop.game(); }

gui::ImagesCache* GameInterfaceByGameDesktop::images_cache() const { return m_desktop.images_cache(); }

logic::GamePacketSender* GameInterfaceByGameDesktop::packet_sender() const
{
    core::Session* session = m_desktop.session();
    // A desktop without a session has nowhere to send packets, hence the null.
    return session ? &session->packet_sender() : nullptr;
}

std::shared_ptr<scene::BasicGameRenderer> GameInterfaceByGameDesktop::find_renderer(const logic::Obj& obj) const
{
    return m_desktop.find_renderer(obj);
}

void GameInterfaceByGameDesktop::add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer)
{
    m_desktop.add_renderer(std::move(renderer));
}

std::shared_ptr<fw::Image> GameInterfaceByGameDesktop::shadow_image(StrDup shadow_name)
{
    // An object without a shadow name gets null, and the cache is not asked for an empty name.
    return shadow_name.empty() ? nullptr : m_desktop.images_cache()->shadow_image(shadow_name.str());
}

// ---- the purse, the coins, the texts and the tooltips ----

math::Point2F GameInterfaceByGameDesktop::cursor_scene_pos() const { return m_desktop.cursor_pos_f(); }

// Gives the scene point that coins fly to. Without a HUD it answers false and leaves the point as
// it was, so the caller must look at the answer before using the point.
bool GameInterfaceByGameDesktop::coins_target_point(math::Point2F& point) const
{
    const Interface* hud = m_desktop.interface();
    if (!hud)
        return false;
    const CoinsArea& area = hud->coins_area();
    if (area.empty) {
        // A HUD whose skin gives no coin area sends the coins to its own corner.
        const math::Point2<int> origin = hud->origin();
        point = {float(origin.x), float(origin.y)};
        return true;
    }
    // The mover is never built with a step of zero or less: a step of 0 becomes 0.01, while one of
    // 0.02 is taken as it is.
    lib::PointPathMover mover(step_seconds() > 0.0f ? step_seconds() : 0.01f);
    mover.set_area(area.a, area.b, area.c, area.d);
    // The point is drawn anew at each call, so a coin that should keep its target has to remember
    // it.
    point = mover.random_point(0.0f, 0.0f);
    return true;
}

void GameInterfaceByGameDesktop::add_campaign_score(std::int32_t score)
{
    // With no current campaign progress the score is dropped, but the request to keep the level's
    // progress below is made all the same.
    if (core::CampaignProgressBase* progress = core::current_progress_of(m_desktop.session()))
        progress->inc_score(score, core::CampaignProgressBase::score_coin);
    // A taken object's coins reach the level's score a while after the take itself.
    m_desktop.progress().keep_after_frame();
}

engine::Control* GameInterfaceByGameDesktop::tooltip_parent() const { return &m_desktop; }

math::RectI GameInterfaceByGameDesktop::free_rect() const { return m_desktop.free_rect(); }

math::RectI GameInterfaceByGameDesktop::desktop_rect() const { return m_desktop.rect(); }

bool GameInterfaceByGameDesktop::tooltips_enabled() const { return m_desktop.tooltips_enabled(); }

// The table belongs to the desktop's looks; the pointer is never null.
const scene::presentation_drawer::PrecomputeTable* GameInterfaceByGameDesktop::prepared_looks() const
{
    return &m_desktop.looks().precompute_table();
}

// ---- the actors and fouls ----

float GameInterfaceByGameDesktop::step_seconds() const { return m_desktop.step_seconds(); }

// Empty both when there is no HUD and when the HUD has no tip button, so callers need not tell the
// two apart.
std::optional<math::RectI> GameInterfaceByGameDesktop::tip_button_rect() const
{
    Interface* hud = m_desktop.interface();
    if (!hud || !hud->tip_button())
        return std::nullopt;
    return to_rect(hud->tip_button_rect());
}

void GameInterfaceByGameDesktop::note_ghost_hit() { m_desktop.note_ghost_hit(); }

void GameInterfaceByGameDesktop::add_player_play_time(float dt)
{
    // Play time counts towards a campaign only; without a current progress it is dropped.
    if (core::CampaignProgressBase* progress = core::current_progress_of(m_desktop.session()))
        progress->add_play_time(dt);
}

// Blocking and unblocking both go straight to the desktop's effects. Nothing is counted here, so
// how nested blocks add up is decided there.
void GameInterfaceByGameDesktop::block_clicks_on_objs() { m_desktop.effects().block_clicks_on_objs(); }
void GameInterfaceByGameDesktop::unblock_clicks_on_objs() { m_desktop.effects().unblock_clicks_on_objs(); }

gui::CursorManager* GameInterfaceByGameDesktop::cursor_manager() const
{
    shell::ScreenSystem* system = shell::screen_system();
    // Null when the level runs without the game's own screen system.
    return system ? &system->cursor_manager() : nullptr;
}

void GameInterfaceByGameDesktop::set_mouse_pos(const math::Point2F& scene_point)
{
    m_desktop.set_mouse_pos(scene_point);
}

// ---- the task renderers' tip answers ----

void GameInterfaceByGameDesktop::show_tip_not_available() { m_desktop.show_tip_not_available(); }
void GameInterfaceByGameDesktop::show_tip_on_objs(const TipTargets& targets) { m_desktop.show_tip_on_objs(targets); }
void GameInterfaceByGameDesktop::send_packet(const logic::GameAction& action) { m_desktop.send_packet(action); }

} // namespace korvo::game::level
