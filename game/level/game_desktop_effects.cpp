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

// The object's box on each of the two pictures of a differences level: where it was taken
// and the same place on the other picture. Empty when the box lies on no picture.
std::vector<math::RectF> difference_boxes(const logic::WindowBoxes& windows, const math::RectF& box)
{
    const math::Point2F centre{(box.left + box.right) / 2.f, (box.top + box.bottom) / 2.f};
    const int on = logic::find_box_containing(windows, centre);
    if (on < 0 || windows.size() < 2)
        return {};
    const logic::WindowBox& other = windows[on == 0 ? 1 : 0];
    const math::Point2F shift = other.position() - windows[std::size_t(on)].position();
    return {box, {box.left + shift.x, box.top + shift.y, box.right + shift.x, box.bottom + shift.y}};
}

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

bool GameDesktop::ghost_foul_alive() const { return !living_ghosts().empty(); }

void GameDesktop::click_ghosts()
{
    // A copy: a hit ghost may add renderers while the click goes round.
    for (const auto& ghost : living_ghosts())
        ghost->on_click(cursor_pos_f());
}

void GameDesktop::play_animation(const GameAction& action)
{
    auto* data = action.data<logic::GameActionAnimation>();
    if (!soft_check(data != nullptr, "data"))
        return;
    add_renderer(
        std::make_shared<scene::AnimationRenderer>(*m_scene, data->file_name, data->position, data->animation_time));
}

void GameDesktop::show_take_obj_effects(const GameAction& action)
{
    auto* data = action.data<logic::GameActionTakeObj>();
    if (!data || !data->obj)
        return;
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(find_renderer(*data->obj));
    if (!renderer)
        return;
    // A taken object that flies to its task-list cell gets no disappearance here.
    if (!m_tasks->start_take_flight(action))
        show_take_obj_disappearance(*m_scene, *renderer, data->obj->position());
    // A found difference stays ringed on both pictures, so the player sees what is done.
    if (m_game->play_mode() == logic::Game::search_differences) {
        std::vector<math::RectF> boxes = difference_boxes(m_game->windows(), renderer->drawer().bounding_rect());
        if (!boxes.empty())
            add_renderer(std::make_shared<scene::DifferenceMarkRenderer>(*m_scene, std::move(boxes)));
    }
    send_take_obj_prize(*data->obj);
}

std::int32_t GameDesktop::take_obj_prize(const logic::MaterialObj& obj) const
{
    core::CampaignBase* campaign = m_session ? m_session->campaign() : nullptr;
    if (!campaign)
        return 0;
    const auto& groups = campaign->score_groups();
    const std::int32_t group = obj.creation_data().number;
    if (group < 0 || static_cast<std::size_t>(group) >= groups.size())
        return 0;
    const auto [low, high] = groups[static_cast<std::size_t>(group)];
    // The top of the range never comes out: low + rand() % (high - low).
    if (high == low)
        return low;
    return low + korvo::rand() % (high - low);
}

void GameDesktop::send_take_obj_prize(const logic::MaterialObj& obj)
{
    const std::int32_t prize = take_obj_prize(obj);
    if (prize <= 0)
        return;
    auto data = std::make_shared<logic::GameActionData_TakeObjScorePrize>(prize);
    send_to_subscribers(GameAction(logic::game_action_take_obj_score_prize, data));
    if (data->show && scene::PurseRenderer::enabled())
        add_renderer(std::make_shared<scene::PurseRenderer>(*m_scene, prize));
}

namespace {

math::Point2I centre_of(const HudRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

} // namespace

void GameDesktop::on_bonus_task_success(const GameAction& action)
{
    if (!soft_check(m_interface != nullptr, "game_interface"))
        return;
    auto* data = action.data<logic::GameActionData_BonusTaskComplete>();
    const std::int32_t prize = data ? data->amount : 0;
    if (core::CampaignProgressBase* progress = core::current_progress_of(m_session))
        progress->inc_score(prize, core::CampaignProgressBase::score_taken_obj);
    add_renderer(create_pop_up_score(*m_scene, prize, centre_of(m_interface->bonus_task_rect())));
    play_sound("data/sound/game/BonusTask/success");
}

void GameDesktop::on_bonus_task_fail()
{
    if (!soft_check(m_interface != nullptr, "game_interface"))
        return;
    const char* key = "menu/game/interface/BonusTask/fail";
    const engine::Skin* skin = engine::skin();
    const engine::Skin* common = engine::common_skin();
    const std::wstring text = skin ? skin->text(key) : std::wstring();
    std::shared_ptr<fw::Font> font = common ? common->font_no_throw(key) : nullptr;
    const char* colour_node = "menu/game/text_colors/bonus_task_fail";
    fw::Color colour = fw::Color::White;
    if (soft_check(common && common->value_exist(colour_node, "color"),
                   "common_skin().value_exist(\"menu/game/text_colors/bonus_task_fail\", \"color\")"))
        colour = common->color(colour_node);
    const math::Point2I centre = centre_of(m_interface->bonus_task_rect());
    add_renderer(std::make_shared<scene::TextRenderer>(*m_scene, scene::foreground_plane, std::vector<std::wstring>{text},
                                                math::Point2F(centre), std::move(font), colour));
    play_sound("data/sound/game/BonusTask/fail");
}

} // namespace korvo::game::level
