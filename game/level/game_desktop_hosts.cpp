// What the desktop's adapters answer that needs more than a member or two: the HUD's
// view of the level, the developer's keys, the cursor's choice, the level's end and the
// rest of what the parts ask.
#include "game/level/game_desktop_hosts.h"

#include "data_access/config.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_base.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/session.h"
#include "game/gui/cursor_manager.h"
#include "game/level/game_interface_by_desktop.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/lib/cursor_type.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasks/obj_moving.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/ghosts/hud_ghosts.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/presentation_drawer.h"
#include "game/scene/stars/star_effects.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "platform/os/message_box.h"

#include <memory>
#include <optional>

namespace korvo::game::level {

namespace {

// The HUD describes its areas in its own HudRect; the edges are copied one to one, with no shift
// or scaling.
math::RectI to_rect(const HudRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The developer's keys are a developer's tool.
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

} // namespace

bool GameDesktop::Parts::Hosts::cursor_visible()
{
    // With no screen system there is no cursor manager to ask, and the cursor then counts as
    // visible.
    shell::ScreenSystem* system = shell::screen_system();
    return !system || system->cursor_manager().is_visible();
}

// ---- the HUD's view of the level ----

float GameDesktop::Parts::Hosts::Hud::play_time() const
{
    // The progress is looked up afresh on each call and may be absent; the HUD then reads a play
    // time of zero.
    const core::CampaignProgressBase* progress = core::current_progress_of(d.m_session);
    return progress ? progress->play_time() : 0.0f;
}

int GameDesktop::Parts::Hosts::Hud::level_score() const
{
    // The score is kept under the level's id, the same key the saved games use. level_id() returns
    // a temporary string, so its c_str() may be used only within this one expression. Without
    // progress the score is 0.
    core::CampaignProgressBase* progress = core::current_progress_of(d.m_session);
    return progress ? progress->level_score(StrDup(d.level_id().c_str())) : 0;
}

HudRect GameDesktop::Parts::Hosts::Hud::ghosts_rect() const
{
    const math::RectI r = d.m_parts->effects->hud_ghosts().ghosts_rect();
    return {r.left, r.top, r.right, r.bottom};
}

// ---- the task renderers the looks make for the level's objects ----

bool GameDesktop::Parts::Hosts::Looks::add_task_renderer(const std::shared_ptr<logic::Obj>& obj)
{
    // The task group has the first say. Once it takes the object, the place renderer below is not
    // tried, so this call does not give one object both.
    if (d.m_parts->tasks->add_task_group_renderer(obj))
        return true;
    // An object to put in place gets the renderer of its place.
    auto manager = std::dynamic_pointer_cast<logic::TaskPlaceObjManager>(obj);
    // False tells the caller that no task renderer was made for this object.
    if (!manager)
        return false;
    d.add_renderer(std::make_shared<TaskPlaceObjectRenderer>(d, manager));
    return true;
}

void GameDesktop::Parts::Hosts::Overlays::play_open_obj_stars(const std::shared_ptr<logic::Obj>& obj)
{
    // Borrowed from obj, which the caller keeps alive during the call. A null obj gives a null
    // pointer here and skips find_renderer below, so it ends at the check that follows, as does an
    // object that is not material or has no ObjRenderer.
    auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(obj ? d.find_renderer(*obj) : nullptr);
    if (!material || !renderer)
        return;
    // The stars are made from a picture of the object as its drawer shows it; when no picture
    // comes back, no effect is added.
    if (const std::shared_ptr<fw::MemoryImage> image = snapshot_image(renderer->drawer()))
        d.add_renderer(
            create_obj_star_effects(d.scene(), *image, scene_pos(renderer->drawer()), material->position(), {}));
}

bool GameDesktop::Parts::Hosts::Renderers::plane_drawn(std::int32_t plane) const
{
    // In play each plane is drawn and the editor is not asked; in any other mode the editor's
    // answer decides.
    return d.m_game->mode() == logic::Game::game || d.m_parts->editor->plane_drawn(plane);
}

// ---- the scene's actors and fouls on the level ----

std::int32_t GameDesktop::Parts::Hosts::Effects::fouls_type() const
{
    return d.m_session ? d.m_session->fouls().type : core::FoulsSettings::empty;
}

int GameDesktop::Parts::Hosts::Effects::fouls_left() const
{
    // This count comes from the session's current progress, while level_fouls_left() reads the
    // campaign data held by the level's creator. Here a missing progress cannot be told from a
    // count of zero.
    const core::CampaignProgressBase* progress = core::current_progress_of(d.m_session);
    return progress ? progress->num_fouls(logic::CampaignProgressData::location_level) : 0;
}

void GameDesktop::Parts::Hosts::Effects::take_foul()
{
    // Lowers by one the counter that fouls_left() reads; without progress nothing is taken.
    if (core::CampaignProgressBase* progress = core::current_progress_of(d.m_session))
        progress->dec_fouls(logic::CampaignProgressData::location_level, 1);
}

std::optional<int> GameDesktop::Parts::Hosts::Effects::level_fouls_left()
{
    // The creator is asked only once the game is created. An empty answer means there is no
    // campaign data to count from, which differs from 0, no fouls left.
    const logic::CampaignProgressData* progress = d.m_game->created() ? d.m_creator->campaign_data() : nullptr;
    if (!progress)
        return std::nullopt;
    return progress->num_fouls(logic::CampaignProgressData::location_level);
}

const DesktopEffectsHost::ScoreGroups* GameDesktop::Parts::Hosts::Effects::score_groups() const
{
    // The result points into the campaign and is not owned by the caller; it is null without a
    // session or a campaign.
    core::CampaignBase* campaign = d.m_session ? d.m_session->campaign() : nullptr;
    return campaign ? &campaign->score_groups() : nullptr;
}

std::optional<math::RectI> GameDesktop::Parts::Hosts::Effects::bonus_task_rect() const
{
    if (!d.m_parts->hud)
        return std::nullopt;
    return to_rect(d.m_parts->hud->bonus_task_rect());
}

void GameDesktop::Parts::Hosts::Effects::add_bonus_task_score(std::int32_t prize)
{
    // The prize is booked under the same kind of score as taken objects, not under one of its own.
    if (core::CampaignProgressBase* progress = core::current_progress_of(d.m_session))
        progress->inc_score(prize, core::CampaignProgressBase::score_taken_obj);
}

// ---- the adapters of the view's parts ----

void GameDesktop::Parts::Hosts::Mirror::draw_cursor(fw::Graphics& graphics, const math::Point2<int>& at)
{
    if (gui::CursorManager* manager = d.m_parts->cursor->cursors())
        manager->draw_cursor(graphics, at);
}

// ---- the saved game's decisions ----

std::optional<std::int32_t> GameDesktop::Parts::Hosts::Progress::mission_state() const
{
    // Empty means the game has no mission, so callers need no reserved state number for that case.
    if (!d.m_game->mission())
        return std::nullopt;
    return d.m_game->mission()->state();
}

bool GameDesktop::Parts::Hosts::Progress::saved_game_exists() const
{
    return d.m_session && d.m_session->saved_game_exists(StrDup(d.level_id().c_str()));
}

void GameDesktop::Parts::Hosts::Progress::save_profiles()
{
    // Profiles are written only when one is current; otherwise the call does nothing.
    if (d.m_session && d.m_session->has_current_profile())
        d.m_session->profiles().save();
}

void GameDesktop::Parts::Hosts::Progress::game_replaced(bool resumed)
{
    // A resumed game clears the flag and a fresh one sets it; new_level() hands it out. The
    // drawers and the lighting are then set up again for the game that has just taken the old
    // one's place.
    d.m_new_level = !resumed;
    d.m_parts->looks->install_precomputed_drawers();
    d.m_parts->looks->set_level_lighting();
}

void GameDesktop::Parts::Hosts::Progress::cancel_announced()
{
    // Both kinds of work prepared ahead are dropped together: the announced screens and the
    // mini-game's preloading.
    d.m_parts->background_creator->cancel_all();
    d.m_parts->mini_game->cancel_preloaded();
}

void GameDesktop::Parts::Hosts::Progress::set_level_anew()
{
    // The level info is copied, so set_level() does not work from a reference to the desktop's own
    // member while replacing the level. The data has to be loaded before it is handed over.
    shell::GameScreenData data(std::make_shared<const shell::LevelPath>(d.m_level_info));
    data.load();
    d.set_level(data);
}

std::shared_ptr<fw::MemoryImage> GameDesktop::Parts::Hosts::End::hud_snapshot()
{
    return d.m_parts->hud ? d.m_parts->hud->render_to_image() : nullptr;
}

ScrollArea GameDesktop::Parts::Hosts::View::scroll_area() const
{
    // The view scrolls in what the HUD's panel leaves free. On a 1024 by 768 desktop with a
    // full-width panel from y 668 down to 768, free_rect() pulls the bottom edge up and the area
    // is 0, 0, 1024, 668.
    const math::RectI free = d.free_rect();
    return {free.left, free.top, free.right, free.bottom};
}

int GameDesktop::Parts::Hosts::Cursor::screen_cursor_number() const
{
    shell::ScreenSystem* system = shell::screen_system();
    return system ? system->cursor_number() : 0;
}

int GameDesktop::Parts::Hosts::Cursor::hud_cursor_type() const
{
    // Without a HUD the answer is the "no cursor" type, so the HUD puts in no claim on the cursor.
    return d.m_parts->hud ? d.m_parts->hud->hovered() : lib::no_cursor_type;
}

int GameDesktop::Parts::Hosts::Cursor::location_cursor_type() const { return d.m_parts->locations->cursor_type(); }

bool GameDesktop::Parts::Hosts::Cursor::hittable_ghost_under_cursor() const
{
    // The test uses the cursor's whole-pixel position turned back into floats, so a cursor at x
    // 10.6 is tested at 11.0. The first ghost that is both clickable and hit settles the answer.
    const math::Point2<int> at = d.cursor_pos();
    const math::Point2F point{float(at.x), float(at.y)};
    for (const auto& ghost : d.m_parts->renderers->living_ghosts())
        if (ghost->is_clickable() && ghost->hit_test(point))
            return true;
    return false;
}

bool GameDesktop::Parts::Hosts::Cursor::fouls_hide_cursor() const
{
    // This looks at the session's kind of foul alone, not at whether a foul is going on now.
    return d.m_session && d.m_session->fouls().type == core::FoulsSettings::cursor_hide;
}

// ---- the keys ----

bool GameDesktop::Parts::Hosts::Keys::show_break()
{
    // The result tells the caller whether anybody was there to show the break; show_pause() below
    // gives no such answer.
    if (!d.m_show_break_notify)
        return false;
    d.m_show_break_notify();
    return true;
}

void GameDesktop::Parts::Hosts::Keys::show_pause()
{
    if (d.m_show_pause_notify)
        d.m_show_pause_notify();
}

void GameDesktop::Parts::Hosts::Keys::hold_scroll_key(bool left, bool held)
{
    // Called for the press and for the release alike: held is passed on as it is, and each side
    // keeps its own state in the view.
    if (left)
        d.m_parts->view->set_left_key(held);
    else
        d.m_parts->view->set_right_key(held);
}

// Off by default; the setting is read at each call.
bool GameDesktop::Parts::Hosts::Developer::developer_keys_on() const { return cfg_cheating.get(); }

bool GameDesktop::Parts::Hosts::Developer::complete_level_now()
{
    // Refused outside play mode and in a game without a mission, with nothing changed.
    if (d.m_game->mode() != logic::Game::game || !d.m_game->mission())
        return false;
    // Two steps belong together: the mission is completed, then the level's end is told that
    // completion is allowed.
    d.m_game->mission()->do_complete();
    d.m_parts->end->set_complete_allowed();
    return true;
}

bool GameDesktop::Parts::Hosts::Developer::fail_level_now()
{
    // The letter is the editor's redo in editor mode; in play it fails the level, for
    // trying the mission-failed screens without losing every foul.
    if (!d.m_parts->editor->editor() || d.m_game->mode() != logic::Game::game || !d.m_game->mission())
        return false;
    d.m_game->mission()->set_state_3();
    return true;
}

bool GameDesktop::Parts::Hosts::Developer::editor_control_focused() const
{
    return d.m_parts->editor->control_focused();
}

void GameDesktop::Parts::Hosts::Developer::save_texts()
{
    platform::MessageBoxRequest box;
    box.title = "Message";
    box.text = "Texts has been saved.";
    platform::show_message_box(box);
    if (const engine::Skin* skin = engine::skin())
        skin->save_texts();
}

} // namespace korvo::game::level
