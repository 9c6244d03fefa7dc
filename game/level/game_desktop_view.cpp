// The level's view and its course from start to end: the cursor through pan and zoom,
// its speed, the camera's scrolling, the cursor's shape, the mirror cursor, the top
// list of renderers above the HUD, the ambient sounds, the location changes, the keys,
// tips and hover hints, and what happens when the mission is over.
#include "game/level/game_desktop.h"
#include "game/logic/game/game.h"

#include "engine/a3d/animation_render.h"
#include "data_access/config.h"
#include "engine/app.h"
#include "engine/gui/change_screen_effect.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_snapshot.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/tooltip.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/flow/level_complete_screen.h"
#include "game/flow/scaling_game_screen.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/tooltips.h"
#include "game/editor/editor_dll.h"
#include "game/editor/editor_interface.h"
#include "game/level/hud/interface.h"
#include "game/level/view/ambient_sounds.h"
#include "game/level/view/change_location.h"
#include "game/level/view/cursor_scroll.h"
#include "game/level/view/mirror_cursor.h"
#include "game/level/tasks/place_obj_renderer.h"
#include "game/lib/cursor_type.h"
#include "game/logic/data/light_source_data.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/necessary_objects.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/objects/tooltips.h"
#include "game/logic/tasklist/mission.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/scene/effects/gui_payloads.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/obj_renderer.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screens.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"
#include "platform/os/message_box.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace korvo::game::gui {

namespace ev = engine::events;
namespace vk = platform::os::vk;
using logic::GameAction;

namespace {

LogChannel log_view("game.desktop.view", log_kind_info);

engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

constexpr const char* complete_effect_path = "data/gui/game/LevelCompleteEffect/animation.a3d";
constexpr const char* row_level_complete = "menu/LevelCompleteScreen/table_bonuses/level_complete";
constexpr const char* row_good_clicks = "menu/LevelCompleteScreen/table_bonuses/BonusGoodClicks";
constexpr const char* row_without_tips = "menu/LevelCompleteScreen/table_bonuses/BonusWithoutTips";

// Screen changes go through the session controller when the game has one; a level shown
// on its own (tools, tests) queues them on the application's screen system.
void request_modal(const std::shared_ptr<screens::Screen>& screen)
{
    if (session_controller())
        push_modal_screen(screen);
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->push_modal(screen);
}

void request_push(const std::shared_ptr<screens::Screen>& screen)
{
    if (session_controller())
        push_screen(screen);
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->push(screen);
}

void request_pop()
{
    if (session_controller())
        pop_screen();
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->pop_top();
}

std::wstring language_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->text(key) : std::wstring(key.begin(), key.end());
}

} // namespace

struct GameDesktop::ViewParts : MirrorCursor::Source, ChangeLocationManager::Host, LevelRestarter {
    explicit ViewParts(GameDesktop& owner)
        : desktop(owner), ambient(AmbientSounds::engine_services([this] { return desktop.game_time(); }))
    {
    }

    // ---- what the mirror cursor reads ----
    int play_mode() const override { return desktop.m_game->play_mode(); }
    const logic::WindowBoxes& picture_boxes() const override { return desktop.m_game->windows(); }
    bool editor() const override { return desktop.m_game->mode() == logic::Game::editor; }
    bool clicks_reach_objs() const override { return desktop.m_enable_click_on_objs; }
    bool screen_on_top() const override { return desktop.owner_screen_on_top(); }
    math::Point2<float> cursor() const override { return desktop.cursor_pos_f(); }
    void draw_cursor(fw::Graphics& graphics, const math::Point2<int>& at) override
    {
        if (CursorManager* manager = desktop.m_cursor->cursors())
            manager->draw_cursor(graphics, at);
    }

    // ---- the complete screen's restart ----
    void restart_level() override { desktop.restart_level(); }

    // ---- what the location changes read ----
    std::array<int, 4> free_rect() const override
    {
        const ScrollArea area = desktop_area();
        return {area.left, area.top, area.right, area.bottom};
    }
    math::Point2<int> cursor_pos() const override { return desktop.cursor_pos(); }
    std::string level_id() const override { return desktop.level_id(); }
    bool campaign_screen_exists() const override { return campaign_map_access() != nullptr; }
    std::vector<std::string> level_buttons() const override
    {
        const CampaignMapAccess* map = campaign_map_access();
        return map && map->level_buttons ? map->level_buttons() : std::vector<std::string>{};
    }
    std::wstring level_tooltip_text(const std::string& id) const override
    {
        const CampaignMapAccess* map = campaign_map_access();
        return map && map->level_tooltip_text ? map->level_tooltip_text(id) : std::wstring{};
    }
    bool has_hud() const override { return desktop.m_interface != nullptr; }
    bool campaign_button_enabled() const override
    {
        return desktop.m_interface && desktop.m_interface->campaign_button().is_enabled();
    }
    std::wstring campaign_button_tooltip() const override
    {
        if (!desktop.m_interface)
            return {};
        auto* text = dynamic_cast<engine::TextTooltip*>(desktop.m_interface->campaign_button().Control::tooltip().get());
        return soft_check(text != nullptr, "text_tooltip") ? text->text() : std::wstring{};
    }
    bool back_to_campaign() override { return desktop.m_interface && desktop.m_interface->back_to_campaign(); }
    void go_to_level(const std::string& id) override
    {
        if (const CampaignMapAccess* map = campaign_map_access(); map && map->go_to_level)
            map->go_to_level(id);
    }
    std::function<void()> open_tooltip(const ChangeLocationManager::Tooltip& tooltip) override
    {
        auto owner = std::make_shared<logic::TooltipManagerInterface>([] {});
        auto request = std::make_shared<logic::GameActionCreateTooltip>();
        request->skin_path = tooltip.skin_path;
        request->text = tooltip.text;
        request->position = {tooltip.position.x, tooltip.position.y};
        request->shift = {tooltip.relative_offset.x, tooltip.relative_offset.y};
        request->owner = owner;
        desktop.send_packet(GameAction(logic::game_action_create_tooltip, request));
        std::weak_ptr<logic::TooltipInterface> shown = request->tooltip_interface;
        soft_check(!shown.expired(), "!m_tooltip_interface.expired()");
        if (shown.expired())
            return {};
        return [owner, shown] {
            if (auto tip = shown.lock(); tip && tip->hide_tooltip_handler)
                tip->hide_tooltip_handler();
        };
    }

    // The desktop less the HUD panel, as the scene's actors see it.
    ScrollArea desktop_area() const
    {
        const math::RectI free = desktop.free_rect();
        return {free.left, free.top, free.right, free.bottom};
    }

    // Back to the state of a level just set up.
    void reset_level_end()
    {
        if (paused_for_level_end)
            desktop.m_game->resume();
        paused_for_level_end = results_recorded = complete_dialog_sent = complete_screen_shown = false;
        failed_handled = effect_probed = false;
        complete_rows.clear();
        score_before = result_place = 0;
        complete_effect.reset();
    }

    GameDesktop& desktop;
    MirrorCursor mirror{*this};
    std::unique_ptr<UpperControl> upper;
    AmbientSounds ambient;
    std::unique_ptr<ChangeLocationManager> locations;

    // ---- the level's end ----
    bool results_recorded = false;
    bool paused_for_level_end = false;
    bool complete_dialog_sent = false;
    bool complete_screen_shown = false;
    bool failed_handled = false;
    // The effect file is looked for once per level end: a missing one is not probed
    // again every frame.
    bool effect_probed = false;
    std::vector<CompleteRow> complete_rows;
    std::int32_t score_before = 0;
    std::int32_t result_place = 0;
    std::shared_ptr<engine::a3d::AnimationRender> complete_effect;
    CompleteEffectLoader effect_loader;
};

void GameDesktop::ViewPartsDeleter::operator()(ViewParts* parts) const { delete parts; }

void GameDesktop::make_view_parts()
{
    m_view.reset(new ViewParts(*this));
    m_view->upper = std::make_unique<UpperControl>(this);
    // The top list is drawn above everything, but the control takes no pointer: a mask
    // without a visible pixel keeps every hit test below it.
    auto no_hits = std::make_shared<fw::MemoryImage>(1, 1);
    no_hits->Fill(0);
    m_view->upper->set_input_mask(no_hits);
    m_view->upper->set_draw_function([this](fw::Graphics& graphics) { draw_upper(graphics); });
}

// ---- the cursor ----

void GameDesktop::set_mouse_source(std::function<math::Point2<int>()> source)
{
    m_desktop_view->set_mouse_source(std::move(source));
}

math::Point2<int> GameDesktop::cursor_pos() const { return m_desktop_view->cursor_pos(); }
math::Point2F GameDesktop::cursor_pos_f() const { return m_desktop_view->cursor_pos_f(); }
float GameDesktop::cursor_speed() const { return m_desktop_view->cursor_speed(); }

ScrollArea GameDesktop::scroll_area() const { return m_view->desktop_area(); }

std::shared_ptr<logic::MaterialObj> GameDesktop::obj_under_cursor() const
{
    if (!m_game->created())
        return nullptr;
    return m_game->objs_map().find_obj(*m_game, cursor_pos_f());
}

bool GameDesktop::scroll_left_key() const { return m_desktop_view->scroll_left_key(); }
bool GameDesktop::scroll_right_key() const { return m_desktop_view->scroll_right_key(); }
void GameDesktop::scroll_by(float distance) { m_desktop_view->scroll_by(distance); }

AmbientSounds* GameDesktop::ambient_sounds() const { return &m_view->ambient; }
ChangeLocationManager* GameDesktop::location_changes() const { return m_view->locations.get(); }

void GameDesktop::set_cursor_manager(CursorManager* manager) { m_cursor->set_cursor_manager(manager); }
const std::string& GameDesktop::chosen_cursor() const { return m_cursor->chosen(); }

int GameDesktop::screen_cursor_number() const
{
    ScreenSystem* system = screen_system();
    return system ? system->cursor_number() : 0;
}

std::string GameDesktop::logic_cursor() const { return m_game->cursor(); }
int GameDesktop::hud_cursor_type() const { return m_interface ? m_interface->hovered() : no_cursor_type; }

int GameDesktop::location_cursor_type() const
{
    return m_view->locations ? m_view->locations->cursor_type() : no_cursor_type;
}

bool GameDesktop::ghosts_flying() const { return !living_ghosts().empty(); }

bool GameDesktop::hittable_ghost_under_cursor() const
{
    const math::Point2<int> at = cursor_pos();
    const math::Point2F point{float(at.x), float(at.y)};
    for (const auto& ghost : living_ghosts())
        if (ghost->is_clickable() && ghost->hit_test(point))
            return true;
    return false;
}

bool GameDesktop::fouls_hide_cursor() const
{
    return m_session && m_session->fouls().type == core::FoulsSettings::cursor_hide;
}

// ---- the frame ----

void GameDesktop::start_view_parts()
{
    m_view->reset_level_end();
    m_complete_allowed = false;
    m_desktop_view->start();
    m_view->locations.reset();
    if (has_level_info())
        m_view->locations = std::make_unique<ChangeLocationManager>(*m_view, packet_sender());
    m_tips->reset();
}

void GameDesktop::update_view(bool run_logic, float dt)
{
    m_desktop_view->update_mouse_from_source();
    if (run_logic) {
        m_desktop_view->update_cursor_speed(dt);
        if (m_view->locations)
            m_view->locations->update();
        m_tips->update_hover_tip();
    }
    m_desktop_view->update_scroll(run_logic, dt);
    m_cursor->update(run_logic);
    m_view->ambient.update(run_logic);
    if (m_view->complete_effect && owner_screen_on_top()) {
        m_view->complete_effect->update(dt);
        fade_music_for_complete_effect();
    }
}

void GameDesktop::fade_music_for_complete_effect()
{
    const engine::Skin* common = engine::common_skin();
    if (common && !common->boolean("menu/game", "need_fade_music_on_level_complete_effect", true))
        return;
    engine::App* app = engine::app();
    screens::ScreenSystem* system = app ? app->screen_system() : nullptr;
    auto* top = system ? dynamic_cast<BasicScreen*>(system->top().get()) : nullptr;
    if (!soft_check(top != nullptr, "screen"))
        return;
    // The music fades out while the effect plays.
    if (!top->playlist().empty())
        top->set_playlist({}, true);
}

bool GameDesktop::complete_effect_playing() const { return m_view->complete_effect != nullptr; }

void GameDesktop::draw_upper(fw::Graphics& graphics)
{
    draw_front_list(graphics);
    if (m_view->complete_effect)
        m_view->complete_effect->render(graphics);
}

void GameDesktop::draw_zoomed(fw::Graphics& graphics, const ViewRect& v)
{
    // The scene draws into a picture of the desktop's size in memory, which is then drawn
    // scaled into the target: the same on the device and in software. Only the part of
    // the scene that lands on the desktop is drawn, cleared and stretched, so a magnified
    // frame costs little more than a plain one.
    const int width = dimensions().x, height = dimensions().y;
    const auto clamp_to = [](float value, int limit) { return std::clamp(static_cast<int>(value), 0, limit); };
    const int left = clamp_to(std::floor(-v.x / v.w), width);
    const int top = clamp_to(std::floor(-v.y / v.h), height);
    const int right = clamp_to(std::ceil((float(width) - v.x) / v.w), width);
    const int bottom = clamp_to(std::ceil((float(height) - v.y) / v.h), height);
    if (right <= left || bottom <= top)
        return;
    if (!m_zoom_image || m_zoom_image->GetWidth() != width || m_zoom_image->GetHeight() != height)
        m_zoom_image = std::make_shared<fw::MemoryImage>(width, height);
    std::uint32_t* bits = m_zoom_image->GetBits();
    for (int y = top; y < bottom; ++y)
        std::fill_n(bits + std::size_t(y) * std::size_t(width) + std::size_t(left), right - left, 0u);
    {
        fw::Graphics target(m_zoom_image.get());
        target.SetClipRect(left, top, right - left, bottom - top);
        draw_renderers(target);
    }
    m_zoom_image->BitsChanged();
    const auto rounded = [](float value) { return static_cast<int>(std::floor(value + 0.5f)); };
    const int x0 = rounded(v.x + float(left) * v.w), y0 = rounded(v.y + float(top) * v.h);
    const int x1 = rounded(v.x + float(right) * v.w), y1 = rounded(v.y + float(bottom) * v.h);
    graphics.DrawImage(m_zoom_image.get(), fw::Rect(x0, y0, x1 - x0, y1 - y0),
                       fw::Rect(left, top, right - left, bottom - top));
}

void GameDesktop::draw_mirror_cursor(fw::Graphics& graphics) { m_view->mirror.draw(graphics); }

std::optional<math::Point2F> GameDesktop::mirror_cursor_point() const
{
    if (!m_view->mirror.is_active())
        return std::nullopt;
    return m_view->mirror.mirrored_point();
}

// ---- keys ----

bool GameDesktop::on_view_key(const ev::Event& event)
{
    if (event.is_consumed())
        return false;
    if (const auto* release = dynamic_cast<const engine::KeyReleaseEvent*>(&event)) {
        if (release->key() == vk::left)
            m_desktop_view->set_left_key(false);
        else if (release->key() == vk::right)
            m_desktop_view->set_right_key(false);
        return false;
    }
    const auto* press = dynamic_cast<const engine::KeyPressEvent*>(&event);
    if (!press)
        return false;
    // The level editor's keys first: in editor mode some letters are the editor's.
    if (handle_editor_key(press->key(), m_editor.get(), *m_editor_dll))
        return true;
    switch (press->key()) {
    case vk::escape:
        if (!m_show_break_notify)
            return false;
        m_show_break_notify();
        return true;
    case vk::space:
        if (m_show_pause_notify)
            m_show_pause_notify();
        return false;
    case vk::left: m_desktop_view->set_left_key(true); return false;
    case vk::right: m_desktop_view->set_right_key(true); return false;
    default: m_developer_keys->on_key_press(press->key(), press->is_key_down(vk::control)); return false;
    }
}

bool GameDesktop::developer_keys_on() const { return cfg_cheating.get(); }

bool GameDesktop::complete_level_now()
{
    if (m_game->mode() != logic::Game::game || !m_game->mission())
        return false;
    m_game->mission()->do_complete();
    m_complete_allowed = true;
    return true;
}

bool GameDesktop::fail_level_now()
{
    // The letter is the editor's redo in editor mode; in play it fails the level, for
    // trying the mission-failed screens without losing every foul.
    if (!m_editor || m_game->mode() != logic::Game::game || !m_game->mission())
        return false;
    m_game->mission()->set_state_3();
    return true;
}

bool GameDesktop::editor_control_focused() const { return m_editor && m_editor->control_focused(); }

void GameDesktop::save_texts()
{
    platform::MessageBoxRequest box;
    box.title = "Message";
    box.text = "Texts has been saved.";
    platform::show_message_box(box);
    if (const engine::Skin* skin = engine::skin())
        skin->save_texts();
}

// ---- tips and hover hints ----

engine::Control* GameDesktop::hover_hint() const { return m_tips->hover_hint(); }
void GameDesktop::show_tip_not_available() { m_tips->show_tip_not_available(); }
void GameDesktop::show_tip_on_objs(const logic::TipActions& objs) { m_tips->show_tip_on_objs(objs); }

// ---- the level's end ----

void GameDesktop::set_complete_effect_loader(CompleteEffectLoader loader) { m_view->effect_loader = std::move(loader); }
const std::vector<GameDesktop::CompleteRow>& GameDesktop::complete_rows() const { return m_view->complete_rows; }
std::int32_t GameDesktop::result_place() const { return m_view->result_place; }
bool GameDesktop::complete_screen_shown() const { return m_view->complete_screen_shown; }

bool GameDesktop::level_may_complete()
{
    if (m_complete_allowed)
        return true;
    auto answer = std::make_shared<logic::GameActionData_Bool>(true);
    send_to_subscribers(GameAction(logic::game_action_scene_idle_query, answer));
    return answer->value;
}

void GameDesktop::record_level_complete()
{
    if (m_level_complete_notify)
        m_level_complete_notify();
    core::CampaignPlayerPtr player = core::current_player_of(m_session);
    if (player && player->game_mode != 1) {
        player->set_carry_over(true);
        player->set_carried_counters(m_game->lifes(), m_game->points());
    }
    core::CampaignProgressBase* progress = player ? player->campaign_progress().get() : nullptr;
    const StrDup level(level_id().c_str());
    m_view->score_before = progress && !level.empty() ? progress->level_score(level) : 0;
    m_view->complete_rows.clear();
    const auto add_row = [&](const char* key, std::int32_t value, std::int32_t event) {
        m_view->complete_rows.push_back({key, value});
        if (progress)
            progress->inc_score(value, event);
    };
    add_row(row_level_complete, m_game->level_marking().prize(), core::CampaignProgressBase::score_level_complete);
    auto good_clicks = std::make_shared<logic::GameActionData_BonusGoodClicks>();
    send_to_subscribers(GameAction(logic::game_action_bonus_good_clicks_result, good_clicks));
    if (good_clicks->result != 0)
        add_row(row_good_clicks, good_clicks->result, core::CampaignProgressBase::score_good_clicks);
    auto without_tips = std::make_shared<logic::GameActionData_BonusWithoutTips>();
    send_to_subscribers(GameAction(logic::game_action_bonus_without_tips_result, without_tips));
    if (without_tips->result != 0)
        add_row(row_without_tips, without_tips->result, core::CampaignProgressBase::score_no_tips);
    if (m_session && !level.empty()) {
        const core::ProfilePtr profile = m_session->current_profile();
        const std::int32_t score = progress ? progress->level_score(level) : m_game->points();
        auto result = std::make_shared<core::ScoreLevelResult>(StrDup(profile ? profile->name() : std::string()),
                                                               level, score);
        m_session->results_manager().add(result);
        m_view->result_place = m_session->results_manager().place_of(result) + 1;
        m_session->profiles().save();
    }
}

void GameDesktop::level_end_complete()
{
    ViewParts& v = *m_view;
    if (!v.results_recorded) {
        v.results_recorded = true;
        record_level_complete();
    }
    if (logic::check_level_complete_ability()) {
        leave_level();
        return;
    }
    if (!level_may_complete())
        return;
    if (!v.paused_for_level_end) {
        v.paused_for_level_end = true;
        m_game->pause();
    }
    if (!v.complete_dialog_sent) {
        const std::string& dialog = m_game->level_marking().texts().complete_dialog_id;
        if (dialog.empty()) {
            v.complete_dialog_sent = true;
        } else if (owner_screen_on_top()) {
            v.complete_dialog_sent = true;
            send_packet(GameAction(logic::game_action_start_dialog,
                                   std::make_shared<logic::GameActionData_StartDialog>(dialog, [] {})));
        }
    }
    if (!v.complete_effect && !v.effect_probed) {
        v.effect_probed = true;
        std::shared_ptr<engine::a3d::Animation> animation =
            v.effect_loader ? v.effect_loader() : m_images_cache.load_a3d(complete_effect_path, lib::no_check);
        if (animation) {
            v.complete_effect = std::make_shared<engine::a3d::AnimationRender>();
            v.complete_effect->set_animation(std::move(animation));
            if (m_enable_click_on_objs)
                set_enable_click_on_objs(false);
            // The effect itself leads out of the level: the next screen change comes in white
            // and without the usual transition.
            if (engine::App* app = engine::app())
                if (auto* system = dynamic_cast<engine::ScreenSystem*>(app->screen_system()))
                    if (const auto& change = system->change_screen_effect()) {
                        change->set_color(fw::Color(255, 255, 255), true);
                        change->set_enabled(false);
                    }
        }
    }
    if (v.complete_screen_shown || !owner_screen_on_top())
        return;
    if (v.complete_effect && !v.complete_effect->is_finished())
        return;
    show_complete_screen();
}

void GameDesktop::show_complete_screen()
{
    m_view->complete_screen_shown = true;
    if (LevelCompleteScreen::is_enabled()) {
        auto screen = create_level_complete_screen(StrDup(level_id().c_str()), [this] {
            request_pop();
            leave_level();
        });
        std::vector<LevelCompleteScreen::BonusRow> rows;
        for (const CompleteRow& row : m_view->complete_rows)
            rows.push_back({language_text(row.text_key), row.value});
        screen->set_bonus_rows(rows);
        screen->set_restart_control(m_view.get());
        screen->set_level_score(m_view->score_before);
        core::CampaignProgressBase* progress = core::current_progress_of(m_session);
        const StrDup level(level_id().c_str());
        const std::int32_t score_now = progress && !level.empty() ? progress->level_score(level) : m_game->points();
        screen->set_result(score_now, m_view->result_place);
        request_modal(screen);
    } else {
        leave_level();
    }
    play_sound("data/sound/game/game_level_complete", true);
    if (GameApp* app = game_app())
        app->stop_music();
}

void GameDesktop::level_end_failed()
{
    // The failed screen waits until the last big ghost has gone.
    if (m_view->failed_handled || ghost_foul_alive())
        return;
    restore_player_after_failure();
    if (m_mission_failed_notify)
        m_mission_failed_notify();
    if (m_session)
        m_session->profiles().save();
}

bool GameDesktop::restore_unhandled_failure()
{
    if (m_view->failed_handled || !level_lost())
        return false;
    // Left before its failed screen, the level would keep the fouls its ghosts took: the
    // next try would begin with none and be lost at once, and so every try after it. The
    // last foul may have come in the frame that paused the level for its break menu: its
    // mission, which has not stepped since, still reads in progress.
    restore_player_after_failure();
    if (m_session)
        m_session->profiles().save();
    return true;
}

bool GameDesktop::failure_handled() const { return m_view->failed_handled; }

void GameDesktop::restore_player_after_failure()
{
    m_view->failed_handled = true;
    // The lost try is not resumed: the next one begins the level anew.
    drop_saved_game();
    // The player's data goes back to the level's start first: restoring it after the
    // carry-over was dropped would bring the carry-over back with it.
    if (has_level_info())
        load_state_for_level_restart();
    if (core::CampaignPlayerPtr player = core::current_player_of(m_session); player && player->game_mode != 1) {
        player->set_carry_over(false);
        player->mode_records[std::size_t(player->game_mode) % player->mode_records.size()].reset();
    }
}

void GameDesktop::leave_level()
{
    static bool logged_once = false;
    if (!logged_once) {
        logged_once = true;
        const GameApp* app = game_app();
        log_view.entry() << "M_PROFILE_CLEAN_RESULTS() time = " << (app ? app->time() : 0.0) << std::endl;
    }
    const bool scaling = !logic::check_level_complete_ability() &&
                         m_game->play_mode() != logic::Game::search_differences && ScalingGameScreen::is_wanted();
    if (scaling) {
        ScalingPictures pictures;
        pictures.scene = snapshot();
        if (m_interface)
            pictures.hud = m_interface->render_to_image();
        pictures.level_name = m_level_info.level_name;
        // When nothing follows the level at once (the player picks the next one on the
        // map), the closing picture makes way for the screen below it by itself.
        auto self = std::make_shared<std::weak_ptr<ScalingGameScreen>>();
        auto after_picture = [leave = m_leave_level_notify, self] {
            if (leave)
                leave();
            engine::App* app = engine::app();
            screens::ScreenSystem* system = app ? app->screen_system() : nullptr;
            const std::shared_ptr<ScalingGameScreen> picture = self->lock();
            if (system && system->changes_empty() && picture && picture->is_top())
                request_pop();
        };
        auto screen = std::make_shared<ScalingGameScreen>(std::move(pictures), after_picture);
        *self = screen;
        request_pop();
        request_push(screen);
        return;
    }
    request_pop();
    if (m_leave_level_notify)
        m_leave_level_notify();
}

std::shared_ptr<fw::MemoryImage> GameDesktop::snapshot()
{
    auto image = std::make_shared<fw::MemoryImage>(std::max(1, dimensions().x), std::max(1, dimensions().y));
    image->Fill(0);
    {
        fw::Graphics target(image.get());
        draw_scene(target, false);
    }
    image->BitsChanged();
    return image;
}

void GameDesktop::confirm_level_restart()
{
    // The dialog closes itself and restarts the level through the view's restarter.
    push_modal_screen(create_confirm_level_restart_screen(m_view.get()));
}

} // namespace korvo::game::gui
