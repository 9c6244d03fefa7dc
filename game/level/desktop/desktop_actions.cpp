// The level's game actions: the subscribers first, then the screen's reaction by id.
// Every reaction that misses its payload logs a soft check and does nothing more; the
// subscribers have heard the action by then.
#include "game/level/desktop/desktop_actions.h"

#include "engine/gui/skin.h"
#include "game/core/campaign/campaign_progress.h"
#include "game/core/campaign/session.h"
#include "game/flow/game_message_screen.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/effects/text_renderers.h"
#include "game/scene/game_interface.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/scene/stars/star_effects.h"
#include "game/scene/tooltip_renderer.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_data.h"
#include "game/shell/screen_factory.h"
#include "k/log.h"

#include <algorithm>
#include <functional>

namespace korvo::game::level {

using flow::create_game_message_screen;
using logic::GameAction;

// An id without a case below ends with the subscribers. Reactions can come back in here: the take
// confirmation sends its answer through this same entry while its own screen is closing or open.
void DesktopActions::on_game_action(const GameAction& action)
{
    m_host.send_to_subscribers(action);
    switch (action.id()) {
    case logic::game_action_light_source_changed:
        m_host.play_action_sound("data/sound/game/light_source_changed", false);
        m_host.light_source_switched(action);
        break;
    case logic::game_action_level_objs_created: m_host.level_objs_created(); break;
    case logic::game_action_foul: on_foul(); break;
    case logic::game_action_play_animation: m_host.play_animation(action); break;
    case logic::game_action_bonus_task_success: m_host.bonus_task_success(action); break;
    case logic::game_action_bonus_task_fail: m_host.bonus_task_fail(); break;
    case logic::game_action_load_mini_game: m_host.preload_mini_game(action); break;
    case logic::game_action_run_mini_game: m_host.run_mini_game(action); break;
    // Progress is kept even when on_take_obj leaves early for want of a payload, since the call
    // stands outside it.
    case logic::game_action_take_obj:
        on_take_obj(action);
        m_host.keep_progress_after_frame();
        break;
    case logic::game_action_task_element_complete: m_host.keep_progress_after_frame(); break;
    case logic::game_action_may_complete_mission: m_host.answer_may_complete_mission(action); break;
    case logic::game_action_set_compound_part: m_host.start_compound_part_flight(action); break;
    case logic::game_action_dyn_obj_change_state: on_dyn_obj_change_state(action); break;
    case logic::game_action_compound_obj_changed:
        m_host.play_action_sound("data/sound/game/compound_obj_changed", false);
        break;
    case logic::game_action_bad_click: on_bad_click(action); break;
    case logic::game_action_confirm_take_request: confirm_take(); break;
    case logic::game_action_get_packet_sender: lend_packet_sender(action); break;
    case logic::game_action_obj_placed: start_obj_appearance(action); break;
    case logic::game_action_dyn_obj_unlock: on_dyn_obj_unlock(action); break;
    case logic::game_action_create_tooltip: show_tooltip(action); break;
    case logic::game_action_start_dialog: start_dialog(action); break;
    case logic::game_action_load_dialog: m_host.preload_dialog(action); break;
    case logic::game_action_show_message: show_message(action); break;
    case logic::game_action_obj_state_changed:
        // The check here reports but does not stop: the host gets the action with or without a
        // payload, unlike the switches below, which need one.
        soft_check(action.data_ptr() != nullptr, "data");
        m_host.obj_state_light(action);
        break;
    case logic::game_action_tutoring_enabled:
        switch_by_payload(action, &DesktopActionsHost::change_tutoring_disabling);
        break;
    case logic::game_action_tooltips_enabled:
        switch_by_payload(action, &DesktopActionsHost::change_tooltips_disabling);
        break;
    case logic::game_action_click_on_objs_enabled:
        switch_by_payload(action, &DesktopActionsHost::set_enable_click_on_objs);
        break;
    default: break;
    }
}

// One body serves the three on/off actions: the caller names the host method, and the call through
// the member pointer still reaches the host's override. The payload's value is passed on
// unchanged, so true means enable.
void DesktopActions::switch_by_payload(const GameAction& action, void (DesktopActionsHost::*change)(bool))
{
    auto* data = action.data<logic::GameActionData_Bool>();
    if (!soft_check(data != nullptr, "data"))
        return;
    (m_host.*change)(data->value);
}

// Answers a request by writing into the payload, so the sender of the action finds the result
// there once on_game_action returns. Without a session or payload the field is left as it was.
void DesktopActions::lend_packet_sender(const GameAction& action) const
{
    auto* data = action.data<logic::GameActionData_GamePacketSender>();
    core::Session* session = m_host.actions_session();
    if (data && session)
        // The session owns its sender; the payload only lends it.
        data->sender = std::shared_ptr<logic::GamePacketSender>(std::shared_ptr<void>(), &session->packet_sender());
}

// ---- the cursor-hide foul ----

void DesktopActions::show_cursor_when_due()
{
    // While no hiding runs the limit is +infinity, which is greater than any play time, so this
    // one test covers both "not hidden" and "not yet due".
    if (m_cursor_hidden_until > m_host.actions_game().play_time())
        return;
    // Back to the idle value before showing, so that cursor_hidden() turns false and the next
    // frame does not show the cursor again.
    m_cursor_hidden_until = std::numeric_limits<float>::infinity();
    if (shell::ScreenSystem* system = shell::screen_system())
        system->cursor_manager().show();
}

// Leaves the time limit alone: the hiding goes on to its original end, and show_cursor_when_due
// still finishes it.
void DesktopActions::hide_cursor_again() const
{
    if (cursor_hidden())
        if (shell::ScreenSystem* system = shell::screen_system())
            system->cursor_manager().hide();
}

void DesktopActions::hide_cursor_for(float seconds)
{
    // A second foul while the cursor is away keeps it away longer, and hides nothing anew.
    if (cursor_hidden()) {
        // Added to the old end, not to the present time. Hidden at play time 10 for 5 seconds, the
        // cursor is due at 15; another such foul at 12 moves that to 20, not 17.
        m_cursor_hidden_until += seconds;
        return;
    }
    m_cursor_hidden_until = m_host.actions_game().play_time() + seconds;
    if (shell::ScreenSystem* system = shell::screen_system())
        system->cursor_manager().hide();
}

// ---- the player's mistakes ----

void DesktopActions::on_foul()
{
    core::Session* session = m_host.actions_session();
    // Without a session the type is empty: no penalty is taken below, but the host's scene part
    // and the sound still follow.
    const std::int32_t type = session ? session->fouls().type : core::FoulsSettings::empty;
    if (type == core::FoulsSettings::cursor_hide) {
        // The parameters are held by a base pointer, so their real type is checked against the
        // foul type. On a mismatch the cursor stays, and the rest of the foul goes on.
        auto* params = session ? dynamic_cast<const core::FoulCursorHideParams*>(session->fouls().params.get()) : nullptr;
        if (soft_check(params != nullptr, "dynamic_cast<const FoulCursorHideParams*>(session.foul().foul_params())"))
            hide_cursor_for(params->value);
    } else if (type == core::FoulsSettings::score) {
        take_score_for_foul();
    }
    m_host.start_scene_foul(type);
    m_host.play_action_sound("data/sound/game/foul", false);
}

// Takes the configured score off the level, shows the loss at the cursor, then checks whether
// anything is left. A desktop without campaign progress, or with progress of another class, has
// nothing to take from: the cast gives null for both and the foul costs nothing.
void DesktopActions::take_score_for_foul()
{
    auto* progress = dynamic_cast<core::CampaignProgressBase*>(m_host.actions_campaign_data());
    if (!progress)
        return;
    const std::int32_t score = progress->score(logic::CampaignProgressData::location_level);
    const engine::Skin* skin = engine::common_skin();
    // The fraction is cut off: 12.7 in the skin takes 12. No skin means 0.
    const auto value = static_cast<std::int32_t>(skin ? skin->float_value("menu/game/fouls", "value", 0.0f) : 0.0f);
    // Never more than the player has and never negative, so a foul cannot add score. With 30 left
    // and a value of 50 the loss is 30; with a value of -5 it is 0.
    const std::int32_t loss = std::max(0, std::min(score, value));
    progress->dec_score(loss, core::CampaignProgressBase::score_foul);
    if (loss > 0)
        m_host.actions_scene().add_renderer(create_pop_up_loss(m_host.actions_scene(), loss, m_host.actions_cursor_pos()));
    // The score spent to nothing loses the level.
    logic::Game& game = m_host.actions_game();
    // The score is read again after the deduction. This runs for a loss of 0 as well, so a foul
    // made when the level's score is already 0 also ends the mission.
    if (progress->score(logic::CampaignProgressData::location_level) == 0 && game.mission())
        game.mission()->set_state_3();
}

// The sound and the missed-click mark come before the payload check and so do not depend on it.
// The payload then carries two answers back to the sender: whether this click may count, and
// whether a foul resets the count.
void DesktopActions::on_bad_click(const GameAction& action)
{
    m_host.play_action_sound("data/sound/game/bad_click", true);
    scene::GameInterface& scene = m_host.actions_scene();
    scene.add_renderer(create_click_mark(scene, scene::ClickMark::missed, m_host.actions_cursor_pos()));
    auto* data = action.data<logic::GameActionData_BadClick>();
    if (!soft_check(data != nullptr, "data"))
        return;
    data->foul_allowed = m_host.bad_click_counts();
    core::Session* session = m_host.actions_session();
    // False just for the ghosts foul; a level without a session resets.
    data->reset_on_foul = !session || session->fouls().type != core::FoulsSettings::ghosts;
}

// ---- level objects ----

void DesktopActions::on_take_obj(const GameAction& action)
{
    auto* data = action.data<logic::GameActionTakeObj>();
    if (!soft_check(data && data->obj, "data"))
        return;
    m_host.show_take_obj_effects(action);
    m_host.play_action_sound(data->item ? "data/sound/game/take_obj_to_inventory" : "data/sound/game/take_obj", true);
    logic::Game& game = m_host.actions_game();
    // Tip progress comes from the presentation the object has at this moment. An object the game
    // does not share, one that is not a MaterialObj, or one without a current presentation adds
    // none; the effects and sound above have already been started.
    if (auto shared = game.shared_obj(*data->obj))
        if (auto* material = dynamic_cast<logic::MaterialObj*>(shared.get()))
            if (std::shared_ptr<logic::PresentationData> presentation = material->presentation_data_curr())
                game.add_tip_progress(presentation->tip_progress);
}

void DesktopActions::on_dyn_obj_change_state(const GameAction& action)
{
    auto* data = action.data<logic::GameActionData_DynObjChangeState>();
    // The payload holds the object weakly, so it may be gone by now; then there is no state to
    // sound and the action is dropped quietly.
    std::shared_ptr<logic::DynamicObj> obj = data ? data->obj.lock() : nullptr;
    if (!obj)
        return;
    // The kind of an object whose data is not a dynamic object's has no state sounds.
    const auto* kind = dynamic_cast<const logic::DynamicObjData*>(obj->obj_data());
    if (!soft_check(kind != nullptr, "dynamic_cast<const DynamicObjData*>(obj->obj_data())"))
        return;
    if (kind->change_state_sound.empty())
        return;
    // The sounds are numbered one behind the states: entering state k plays k - 1, state 0 the last.
    const int states = static_cast<int>(obj->states().size());
    int index = obj->dyn_state_index() - 1;
    // The remainder of a negative number is negative in C++, hence the added count and second
    // remainder. With 3 states, state 0 gives -1, then 2; state 2 gives 1 and stays 1.
    if (states > 0)
        index = ((index % states) + states) % states;
    m_host.play_action_sound("data//sound//game//" + kind->change_state_sound + "_" + std::to_string(index), false);
}

void DesktopActions::on_dyn_obj_unlock(const GameAction& action)
{
    auto* data = action.data<logic::GameActionDynObjUnlock>();
    if (!soft_check(data != nullptr, "data"))
        return;
    scene::GameInterface& scene = m_host.actions_scene();
    // A missing renderer and one of another class both give null here, and end in the same branch
    // as a drawer that yields no snapshot.
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(scene.find_renderer(data->obj));
    const std::shared_ptr<fw::MemoryImage> image = renderer ? snapshot_image(renderer->drawer()) : nullptr;
    if (!image) {
        // Nothing shows the object: the logic goes on at once rather than wait for stars
        // that never come.
        if (data->on_complete)
            data->on_complete();
        // Set after the callback, so code run by on_complete does not yet see the flag raised by
        // this call.
        data->done = true;
        return;
    }
    // The stars get a picture of the object and its place, and on_complete goes with them instead
    // of being called here.
    scene.add_renderer(create_obj_star_effects(scene, *image, scene_pos(renderer->drawer()), data->obj.position(),
                                               data->on_complete));
    // The sound goes with the stars: an object nothing shows opens silently.
    m_host.play_action_sound("data/sound/game/dyn_obj_unlock", false);
}

// An absent payload or an object already gone is passed over quietly; a living object without an
// ObjRenderer is reported, as there is nothing to fade in.
void DesktopActions::start_obj_appearance(const GameAction& action)
{
    auto* data = action.data<logic::GameActionData_ObjPlaced>();
    std::shared_ptr<logic::MaterialObj> obj = data ? data->obj_appear.lock() : nullptr;
    if (!obj)
        return;
    auto renderer = std::dynamic_pointer_cast<scene::ObjRenderer>(m_host.actions_scene().find_renderer(*obj));
    if (!soft_check(renderer != nullptr, "obj_renderer_"))
        return;
    scene::AppearanceParams params;
    if (const engine::Skin* skin = engine::common_skin()) {
        // Without a skin the defaults of AppearanceParams hold; with one, both values are
        // replaced, and 255 stands in for a missing entry.
        const std::string node = "menu/game/task/TaskElementPlaceObjects/obj_appearance/params";
        params.alpha_dst = skin->float_value(node, "alpha_dst", 255.0f);
        params.alpha_speed = skin->float_value(node, "alpha_speed", 255.0f);
    }
    renderer->start_appearance(params);
}

void DesktopActions::show_tooltip(const GameAction& action)
{
    auto* request = action.data<logic::GameActionCreateTooltip>();
    if (!soft_check(request != nullptr, "data"))
        return;
    scene::GameInterface& scene = m_host.actions_scene();
    // The box is worked out first because the tooltip is rendered to it; both the desktop and its
    // free part limit it.
    const math::RectI box = scene::tooltip_fit_box(*request, scene.desktop_rect(), scene.free_rect());
    scene.add_renderer(std::make_shared<scene::TooltipRenderer>(scene, *request, scene::render_tooltip(*request, box)));
}

// ---- the screens a level opens over itself ----

void DesktopActions::confirm_take()
{
    // The callback holds a bare this, so these actions have to outlive the screen.
    auto screen = shell::make_named_screen({shell::screen_take_object,
                                     [this](int button) {
                                         // Continue answers true, any other button false. The
                                         // answer id has no case in the switch, so it reaches the
                                         // subscribers and stops there.
                                         on_game_action(GameAction(logic::game_action_confirm_take_answer,
                                                                   std::make_shared<logic::GameActionData_Bool>(
                                                                       button == shell::named_button_continue)));
                                     },
                                     {},
                                     {}});
    if (screen)
        m_host.show_modal_screen(screen);
}

void DesktopActions::show_message(const GameAction& action)
{
    // Reported only: the message is opened even when the level's screen is not on top.
    soft_check(m_host.actions_screen_on_top(), "self->game_screen_on_top()");
    auto* data = action.data<logic::GameActionData_ShowMessage>();
    if (!soft_check(data && data->value, "data && data->value"))
        return;
    // The dialog closes itself. A message that shows an object shows the picture of the
    // object's current presentation, taken now: the dialog keeps no hold on the level.
    std::shared_ptr<fw::Image> look;
    gui::ImagesCache* images = m_host.actions_scene().images_cache();
    if (const StrDup& name = data->value->obj_for_image_id; !name.empty() && images)
        if (const std::shared_ptr<logic::MaterialObj> obj = m_host.actions_game().obj_by_name(name))
            if (const std::shared_ptr<logic::PresentationData> presentation = obj->presentation_data_curr())
                look = images->load_image(scene::obj_image_path(*presentation), lib::no_check);
    // The picture is captured by shared pointer, which keeps it alive with the dialog. The lambda
    // ignores the name it is asked for; look is null when the message names no object or a step
    // above found nothing.
    m_host.show_modal_screen(create_game_message_screen(*data->value, [look](StrDup) { return look; }));
}

void DesktopActions::start_dialog(const GameAction& action)
{
    soft_check(m_host.actions_screen_on_top(), "self->game_screen_on_top()");
    auto* data = action.data<logic::GameActionData_StartDialog>();
    if (!soft_check(data != nullptr, "data"))
        return;
    // A dialog right after the level's start or after another dialog does not play its
    // page in again: it shows at once.
    const float now = m_host.actions_game().play_time();
    // Both windows are half a second of play time. A level started at 2.0 shows a dialog at 2.3 at
    // once; at 3.0 it does so only if another dialog completed after 2.5. Before any dialog the
    // last time is -infinity, so the difference is infinite and that test fails.
    const bool shown_at_once = !m_host.actions_level_started() || now - m_host.actions_level_start_time() < 0.5f ||
                               now - m_last_dialog_time < 0.5f;
    auto dialog = std::make_shared<shell::DialogScreenData>(shell::screen_system(), shell::GameScreenData::start_dialog_skin, data->dialog_id,
                                                     shown_at_once ? 1 : 0);
    // Copied out of the payload, because the dialog completes long after this action may be gone.
    std::function<void()> done = data->on_complete;
    dialog->set_complete_notify([this, done](bool) {
        // Noted before done() runs: a dialog started from that callback then finds a difference of
        // about 0 and follows without playing its page in.
        m_last_dialog_time = m_host.actions_game().play_time();
        if (done)
            done();
    });
    auto screen = shell::screens_background_creator().create_screen(dialog);
    if (!screen)
        return;
    m_host.show_modal_screen(screen);
}

} // namespace korvo::game::level
