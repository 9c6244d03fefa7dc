// The level's end: the complete level's results, effect and screen; the lost level's
// restore; the way out of the level.
#include "game/level/desktop/level_end.h"

#include "engine/a3d/animation_render.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/change_screen_effect.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/skin.h"
#include "framework/graphics.h"
#include "game/core/campaign/campaign_player.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/profiles.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/flow/level_complete_screen.h"
#include "game/flow/scaling_game_screen.h"
#include "game/gui/images_cache.h"
#include "game/logic/game/game.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/necessary_objects.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/tasklist/mission.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

namespace korvo::game::level {

using flow::LevelCompleteScreen;
using flow::ScalingGameScreen;
using flow::ScalingPictures;
using flow::create_level_complete_screen;
using logic::GameAction;

namespace {

LogChannel log_level_end("game.desktop.view", log_kind_info);

constexpr const char* complete_effect_path = "data/gui/game/LevelCompleteEffect/animation.a3d";
constexpr const char* row_level_complete = "menu/LevelCompleteScreen/table_bonuses/level_complete";
constexpr const char* row_good_clicks = "menu/LevelCompleteScreen/table_bonuses/BonusGoodClicks";
constexpr const char* row_without_tips = "menu/LevelCompleteScreen/table_bonuses/BonusWithoutTips";

// The campaign's other play mode keeps no carry-over and no per-mode records.
constexpr int alternate_game_mode = 1;

// Screen changes go through the session controller when the game has one; a level shown
// on its own (tools, tests) queues them on the application's screen system.
void request_modal(const std::shared_ptr<screens::Screen>& screen)
{
    if (shell::session_controller())
        shell::push_modal_screen(screen);
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->push_modal(screen);
}

void request_push(const std::shared_ptr<screens::Screen>& screen)
{
    if (shell::session_controller())
        shell::push_screen(screen);
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->push(screen);
}

void request_pop()
{
    if (shell::session_controller())
        shell::pop_screen();
    else if (engine::App* app = engine::app(); app && app->screen_system())
        app->screen_system()->pop_top();
}

// Without a skin the key itself is shown, widened character by character, which suits plain ASCII
// keys.
std::wstring language_text(const std::string& key)
{
    const engine::Skin* skin = engine::skin();
    return skin ? skin->text(key) : std::wstring(key.begin(), key.end());
}

} // namespace

LevelEnd::LevelEnd(LevelEndHost& host) : m_host(host) {}
LevelEnd::~LevelEnd() = default;

void LevelEnd::reset()
{
    // The pause taken in complete() is given back before its flag is cleared; afterwards nothing
    // here would know that the game still has to be resumed.
    if (m_paused_for_level_end)
        m_host.end_game().resume();
    m_paused_for_level_end = m_results_recorded = m_complete_dialog_sent = m_complete_screen_shown = false;
    m_failed_handled = m_effect_probed = false;
    m_complete_allowed = false;
    m_complete_rows.clear();
    m_score_before = m_result_place = 0;
    m_effect.reset();
}

// Has to be called again while the level stays ended: complete() and failed() return early when
// they must wait, and the next call carries on from there.
void LevelEnd::level_end(int state)
{
    // Repeated calls with the same state leave the saved game alone; only a change of state drops
    // it.
    if (state != m_state)
        m_host.drop_saved_game();
    m_state = state;
    if (state == logic::Mission::complete)
        complete();
    else if (state == logic::Mission::failed)
        failed();
    else
        soft_check_failed(state == logic::Mission::undefined ? "Mission::undefined" : "Mission::in_progress");
}

bool LevelEnd::level_may_complete()
{
    if (m_complete_allowed)
        return true;
    // The answer starts as true and a subscriber that needs time sets it to false during the send,
    // so silence means that the level may complete.
    auto answer = std::make_shared<logic::GameActionData_Bool>(true);
    m_host.ask_subscribers(GameAction(logic::game_action_scene_idle_query, answer));
    return answer->value;
}

// ---- a completed level ----

void LevelEnd::complete()
{
    // Each call walks through the same steps, and the flags keep those already done from being
    // repeated. The results come before the first wait, so they are recorded even while the scene
    // is still busy.
    if (!m_results_recorded) {
        m_results_recorded = true;
        record_results();
    }
    // This way out skips the pause, the dialog, the effect and the complete screen; leave_level()
    // makes the same check and leaves out the closing picture as well.
    if (logic::check_level_complete_ability()) {
        leave_level();
        return;
    }
    // Asked before the pause, so the game runs on while something on the scene still wants to
    // finish.
    if (!level_may_complete())
        return;
    if (!m_paused_for_level_end) {
        // Remembered so that reset() resumes only a game that was paused here.
        m_paused_for_level_end = true;
        m_host.end_game().pause();
    }
    send_complete_dialog();
    start_effect();
    // A screen lying over the level holds the complete screen back until a later call.
    if (m_complete_screen_shown || !m_host.end_screen_on_top())
        return;
    // When no animation could be loaded there is no effect to wait for, and the screen follows at
    // once.
    if (m_effect && !m_effect->is_finished())
        return;
    show_complete_screen();
}

void LevelEnd::record_results()
{
    // The callback runs before the score is read and the rewards are added.
    if (m_level_complete_notify)
        m_level_complete_notify();
    logic::Game& game = m_host.end_game();
    core::Session* session = m_host.end_session();
    core::CampaignPlayerPtr player = core::current_player_of(session);
    // The lives and points are handed on to the next level here; restore_player_after_failure()
    // takes the carry-over away again when a level is lost.
    if (player && player->game_mode != alternate_game_mode) {
        player->set_carry_over(true);
        player->set_carried_counters(game.lifes(), game.points());
    }
    core::CampaignProgressBase* progress = player ? player->campaign_progress().get() : nullptr;
    const StrDup level(m_host.end_level_id().c_str());
    // Has to be read before add_row() raises the progress: the complete screen is given this value
    // as well as the score after the rewards.
    m_score_before = progress && !level.empty() ? progress->level_score(level) : 0;
    m_complete_rows.clear();
    // One call feeds both the row on the complete screen and the campaign's score, so the two
    // cannot differ in value. Without a progress the row is still kept.
    const auto add_row = [&](const char* key, std::int32_t value, std::int32_t event) {
        m_complete_rows.push_back({key, value});
        if (progress)
            progress->inc_score(value, event);
    };
    // The prize gets its row even when it is 0, while the two bonuses below are left out at 0.
    add_row(row_level_complete, game.level_marking().prize(), core::CampaignProgressBase::score_level_complete);
    // The subscribers that count the clicks write their result into this shared object during the
    // send, so it can be read right after it.
    auto good_clicks = std::make_shared<logic::GameActionData_BonusGoodClicks>();
    m_host.ask_subscribers(GameAction(logic::game_action_bonus_good_clicks_result, good_clicks));
    if (good_clicks->result != 0)
        add_row(row_good_clicks, good_clicks->result, core::CampaignProgressBase::score_good_clicks);
    auto without_tips = std::make_shared<logic::GameActionData_BonusWithoutTips>();
    m_host.ask_subscribers(GameAction(logic::game_action_bonus_without_tips_result, without_tips));
    if (without_tips->result != 0)
        add_row(row_without_tips, without_tips->result, core::CampaignProgressBase::score_no_tips);
    if (session && !level.empty()) {
        const core::ProfilePtr profile = session->current_profile();
        // Read after the rows were added, so the recorded result takes in this level's rewards.
        // Without a progress the game's own points stand in.
        const std::int32_t score = progress ? progress->level_score(level) : game.points();
        auto result = std::make_shared<core::ScoreLevelResult>(StrDup(profile ? profile->name() : std::string()),
                                                               level, score);
        session->results_manager().add(result);
        // The result has to be in the manager before its place can be asked for. The place shown
        // counts from one: an index of 0 becomes place 1.
        m_result_place = session->results_manager().place_of(result) + 1;
        // Saved last, so that the carry-over, the score and the new result are written together.
        session->profiles().save();
    }
}

void LevelEnd::send_complete_dialog()
{
    if (m_complete_dialog_sent)
        return;
    const std::string& dialog = m_host.end_game().level_marking().texts().complete_dialog_id;
    // A level without a dialog counts as done at once. Otherwise the flag stays unset while
    // another screen is on top, and the next call tries again.
    if (dialog.empty()) {
        m_complete_dialog_sent = true;
    } else if (m_host.end_screen_on_top()) {
        // Set before the send, so that a call arriving during it cannot start the dialog twice.
        m_complete_dialog_sent = true;
        m_host.send_end_action(GameAction(logic::game_action_start_dialog,
                                          std::make_shared<logic::GameActionData_StartDialog>(dialog, [] {})));
    }
}

void LevelEnd::start_effect()
{
    if (m_effect || m_effect_probed)
        return;
    // Set before loading, so a missing animation is looked for once and not on every call while
    // the level ends.
    m_effect_probed = true;
    std::shared_ptr<engine::a3d::Animation> animation =
        m_effect_loader ? m_effect_loader() : m_host.end_images().load_a3d(complete_effect_path, lib::no_check);
    if (!animation)
        return;
    m_effect = std::make_shared<engine::a3d::AnimationRender>();
    m_effect->set_animation(std::move(animation));
    if (m_host.clicks_on_objs_enabled())
        m_host.disable_clicks_on_objs();
    // The effect itself leads out of the level: the next screen change comes in white
    // and without the usual transition.
    if (engine::App* app = engine::app())
        if (auto* system = dynamic_cast<engine::ScreenSystem*>(app->screen_system()))
            if (const auto& change = system->change_screen_effect()) {
                change->set_color(fw::Color(255, 255, 255), true);
                change->set_enabled(false);
            }
}

void LevelEnd::show_complete_screen()
{
    // Set first: complete() may be called again while the screen is open and must not open a
    // second one.
    m_complete_screen_shown = true;
    if (LevelCompleteScreen::is_enabled()) {
        const StrDup level(m_host.end_level_id().c_str());
        // The first pop takes away the complete screen, and leave_level() then pops the level
        // below it. The callback holds this object by plain pointer, so LevelEnd has to live until
        // the screen is closed.
        auto screen = create_level_complete_screen(level, [this] {
            request_pop();
            leave_level();
        });
        std::vector<LevelCompleteScreen::BonusRow> rows;
        for (const CompleteRow& row : m_complete_rows)
            rows.push_back({language_text(row.text_key), row.value});
        screen->set_bonus_rows(rows);
        screen->set_restart_control(&m_host.end_restarter());
        screen->set_level_score(m_score_before);
        core::CampaignProgressBase* progress = core::current_progress_of(m_host.end_session());
        // Without a progress or a level id the screen goes from a score of 0, set in
        // record_results(), to the game's points, for example from 0 to 1500.
        const std::int32_t score_now =
            progress && !level.empty() ? progress->level_score(level) : m_host.end_game().points();
        screen->set_result(score_now, m_result_place);
        request_modal(screen);
    } else {
        leave_level();
    }
    // Played and silenced on both paths, even when the complete screen is turned off and the level
    // has just been left.
    m_host.play_end_sound("data/sound/game/game_level_complete", true);
    if (shell::GameApp* app = shell::game_app())
        app->stop_music();
}

// ---- the complete effect ----

void LevelEnd::update_effect(float dt)
{
    // Under another screen the effect stands still, so complete() keeps waiting for it and the
    // complete screen cannot come up too early.
    if (!m_effect || !m_host.end_screen_on_top())
        return;
    m_effect->update(dt);
    fade_music();
}

void LevelEnd::draw_effect(fw::Graphics& graphics) const
{
    // Drawn even while update_effect() holds it still, so the effect's current picture stays
    // visible below a covering screen.
    if (m_effect)
        m_effect->render(graphics);
}

void LevelEnd::fade_music()
{
    const engine::Skin* common = engine::common_skin();
    // The fade is on unless the common skin turns it off; a missing skin or setting leaves it on.
    if (common && !common->boolean("menu/game", "need_fade_music_on_level_complete_effect", true))
        return;
    engine::App* app = engine::app();
    screens::ScreenSystem* system = app ? app->screen_system() : nullptr;
    // This is the level's own screen, as update_effect() comes here only while that is on top.
    // Emptying its playlist starts the fade once; later frames find it empty and leave the fade
    // alone.
    auto* top = system ? dynamic_cast<shell::BasicScreen*>(system->top().get()) : nullptr;
    if (!soft_check(top != nullptr, "screen"))
        return;
    // The music fades out while the effect plays.
    if (!top->playlist().empty())
        top->set_playlist({}, true);
}

// ---- a lost level ----

void LevelEnd::failed()
{
    // The failed screen waits until the last big ghost has gone.
    if (m_failed_handled || m_host.has_ghosts())
        return;
    // The player is restored before the callback and the save, so both work with the data from the
    // level's start. It also sets the flag that keeps the next call from doing this again.
    restore_player_after_failure();
    if (m_mission_failed_notify)
        m_mission_failed_notify();
    if (core::Session* session = m_host.end_session())
        session->profiles().save();
}

// Covers a level left before failed() could deal with its loss. It waits for no ghosts and does
// not run the failure callback; true means that the player was restored and saved here.
bool LevelEnd::restore_unhandled_failure()
{
    if (m_failed_handled || !m_host.level_lost())
        return false;
    // Left before its failed screen, the level would keep the fouls its ghosts took: the
    // next try would begin with none and be lost at once, and so every try after it. The
    // last foul may have come in the frame that paused the level for its break menu: its
    // mission, which has not stepped since, still reads in progress.
    restore_player_after_failure();
    if (core::Session* session = m_host.end_session())
        session->profiles().save();
    return true;
}

void LevelEnd::restore_player_after_failure()
{
    // Shared by both ways of losing, so whichever comes first shuts out the other until reset().
    m_failed_handled = true;
    // The lost try is not resumed: the next one begins the level anew.
    m_host.drop_saved_game();
    // The player's data goes back to the level's start first: restoring it after the
    // carry-over was dropped would bring the carry-over back with it.
    m_host.restore_level_start();
    // Looked up after the restore, so the changes below land on the restored data.
    if (core::CampaignPlayerPtr player = core::current_player_of(m_host.end_session());
        player && player->game_mode != alternate_game_mode) {
        player->set_carry_over(false);
        // The remainder keeps the index inside the array: with two records, mode 2 would use
        // record 0.
        player->mode_records[std::size_t(player->game_mode) % player->mode_records.size()].reset();
    }
}

// ---- out of the level ----

void LevelEnd::leave_level()
{
    // Static, so the line is logged once per run of the program, not once per level.
    static bool logged_once = false;
    if (!logged_once) {
        logged_once = true;
        const shell::GameApp* app = shell::game_app();
        log_level_end.entry() << "M_PROFILE_CLEAN_RESULTS() time = " << (app ? app->time() : 0.0) << std::endl;
    }
    // The closing picture needs all three: no direct way out, a play mode other than
    // search_differences, and a wish for it from the screen class.
    const bool scaling = !logic::check_level_complete_ability() &&
                         m_host.end_game().play_mode() != logic::Game::search_differences &&
                         ScalingGameScreen::is_wanted();
    if (!scaling) {
        // The level is popped before the callback, so that a screen the callback asks for comes
        // after the level has gone.
        request_pop();
        if (m_leave_level_notify)
            m_leave_level_notify();
        return;
    }
    ScalingPictures pictures;
    // The pictures are taken while the level is still there; the pop below comes only after them.
    pictures.scene = m_host.scene_snapshot();
    pictures.hud = m_host.hud_snapshot();
    pictures.level_name = m_host.end_level_name();
    // When nothing follows the level at once (the player picks the next one on the map),
    // the closing picture makes way for the screen below it by itself.
    auto self = std::make_shared<std::weak_ptr<ScalingGameScreen>>();
    // Captures copies and not this object, because the level is popped before the picture ends.
    // The picture owns this callback, so a strong pointer back to it would keep both alive
    // forever; hence the weak one.
    auto after_picture = [leave = m_leave_level_notify, self] {
        if (leave)
            leave();
        engine::App* app = engine::app();
        screens::ScreenSystem* system = app ? app->screen_system() : nullptr;
        const std::shared_ptr<ScalingGameScreen> picture = self->lock();
        // Looked at after leave() has run: a change it queued means that something follows and
        // will replace the picture. Only with an empty queue and the picture still on top is it
        // popped here.
        if (system && system->changes_empty() && picture && picture->is_top())
            request_pop();
    };
    // The callback has to exist before the screen does, so its weak pointer is filled in only
    // afterwards.
    auto screen = std::make_shared<ScalingGameScreen>(std::move(pictures), after_picture);
    *self = screen;
    // The pop has to be asked for first; the other way round it would take away the picture and
    // leave the level standing.
    request_pop();
    request_push(screen);
}

} // namespace korvo::game::level
