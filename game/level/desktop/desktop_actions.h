#pragma once
// The level's game actions as the desktop answers them. The logic, the HUD, the task
// list's elements, the tutor and the editor all send their actions through the one entry
// here: the level's subscribers hear each first, then the desktop reacts to the ids that
// concern the screen. The reactions that are the screen's own (sounds, the screens a level
// opens over itself, the fouls' bookkeeping, the answers some payloads carry) are done
// here; those that belong to another part of the desktop (lighting, the scene's effects,
// the mini-games, the task list's flights) are handed to it through the host.
//
//   DesktopActions actions(host);   // host: the desktop, or a test's stand-in
//   actions.on_game_action(action); // the subscribers, then the reaction
//   actions.show_cursor_when_due(); // every frame: a cursor-hide foul that has run out
#include "k/math/vector2.h"

#include <limits>
#include <memory>
#include <string>

namespace korvo::screens {
class Screen;
}

namespace korvo::game::core {
class Session;
}

namespace korvo::game::logic {
class CampaignProgressData;
class Game;
class GameAction;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class GameInterface;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the action handler is given by the desktop whose level sends the actions.
class DesktopActionsHost {
public:
    virtual ~DesktopActionsHost() = default;

    // ---- the level ----
    virtual logic::Game& actions_game() = 0;
    // None for a desktop shown without a session (tools).
    virtual core::Session* actions_session() const = 0;
    // The current player's progress in the level's campaign, or none.
    virtual logic::CampaignProgressData* actions_campaign_data() = 0;
    // The scene the reactions put their renderers on, and the cursor on it.
    virtual scene::GameInterface& actions_scene() = 0;
    virtual math::Point2<int> actions_cursor_pos() const = 0;
    virtual bool actions_screen_on_top() const = 0;
    // Whether the level has started, and its play time then.
    virtual bool actions_level_started() const = 0;
    virtual float actions_level_start_time() const = 0;
    // To the level's subscribers only, without the desktop's reaction.
    virtual void send_to_subscribers(const logic::GameAction& action) = 0;
    virtual void play_action_sound(const std::string& name, bool random_variant) = 0;
    virtual void show_modal_screen(const std::shared_ptr<screens::Screen>& screen) = 0;
    // Whether a bad click counts towards a foul (the tutor's lessons decide).
    virtual bool bad_click_counts() = 0;
    // The player took a step worth keeping: the level is saved at the end of the frame.
    virtual void keep_progress_after_frame() = 0;

    // ---- the switches the logic turns ----
    virtual void change_tutoring_disabling(bool enable) = 0;
    virtual void change_tooltips_disabling(bool enable) = 0;
    virtual void set_enable_click_on_objs(bool enable) = 0;

    // ---- reactions of the desktop's other parts ----
    // Lighting: a light switched, the level's objects made anew (the HUD's panels emptied
    // with them), an object whose state may carry a light.
    virtual void light_source_switched(const logic::GameAction& action) = 0;
    virtual void level_objs_created() = 0;
    virtual void obj_state_light(const logic::GameAction& action) = 0;
    // The scene's effects: an animation, a taken object's effects and prize, the bonus
    // task's outcome, the foul's scene part (ghost, blot, cursor taken away).
    virtual void play_animation(const logic::GameAction& action) = 0;
    virtual void show_take_obj_effects(const logic::GameAction& action) = 0;
    virtual void bonus_task_success(const logic::GameAction& action) = 0;
    virtual void bonus_task_fail() = 0;
    virtual void start_scene_foul(int fouls_type) = 0;
    // The mini-games and dialogs the logic announces or runs.
    virtual void preload_mini_game(const logic::GameAction& action) = 0;
    virtual void run_mini_game(const logic::GameAction& action) = 0;
    virtual void preload_dialog(const logic::GameAction& action) = 0;
    // The task list's work: may the mission complete now, a part's flight into its object.
    virtual void answer_may_complete_mission(const logic::GameAction& action) = 0;
    virtual void start_compound_part_flight(const logic::GameAction& action) = 0;
};

class DesktopActions {
public:
    explicit DesktopActions(DesktopActionsHost& host) : m_host(host) {}

    // The one entry of every game action of the level.
    void on_game_action(const logic::GameAction& action);

    // The cursor-hide foul: the play time at which the cursor shows again, +infinity
    // while no such foul runs.
    float cursor_hidden_until() const { return m_cursor_hidden_until; }
    bool cursor_hidden() const { return m_cursor_hidden_until != std::numeric_limits<float>::infinity(); }
    // A level begun anew starts with the cursor shown.
    void reset_cursor_hiding() { m_cursor_hidden_until = std::numeric_limits<float>::infinity(); }
    // A level set up anew has had no dialog yet: its first one plays its page in as usual.
    void forget_last_dialog() { m_last_dialog_time = -std::numeric_limits<float>::infinity(); }
    // Every frame: the cursor shows again once the hiding has run out.
    void show_cursor_when_due();
    // Back on screen: a foul still running hides the cursor again.
    void hide_cursor_again() const;

private:
    void on_take_obj(const logic::GameAction& action);
    void on_bad_click(const logic::GameAction& action);
    void on_foul();
    void hide_cursor_for(float seconds);
    void take_score_for_foul();
    void on_dyn_obj_change_state(const logic::GameAction& action);
    void on_dyn_obj_unlock(const logic::GameAction& action);
    void start_obj_appearance(const logic::GameAction& action);
    void confirm_take();
    void lend_packet_sender(const logic::GameAction& action) const;
    void show_tooltip(const logic::GameAction& action);
    void show_message(const logic::GameAction& action);
    void start_dialog(const logic::GameAction& action);
    void switch_by_payload(const logic::GameAction& action, void (DesktopActionsHost::*change)(bool));

    DesktopActionsHost& m_host;
    float m_cursor_hidden_until = std::numeric_limits<float>::infinity();
    float m_last_dialog_time = -std::numeric_limits<float>::infinity();
};

} // namespace korvo::game::level
