#pragma once
// What happens once a level's mission is over. A completed level records its results
// once (the prize, the bonuses, the score among the level's best), waits while anything
// on the scene asks it to, pauses, sends its closing dialog, plays the level-complete
// effect and then shows the complete screen, which leads out of the level. A lost level
// waits for its last big ghost, gives the player back the state of the level's start and
// tells the level screen, once. Leaving the level shows the closing picture when the skin
// has one, else goes straight back.
//
//   LevelEnd end(host);           // host: the desktop, or a test's stand-in
//   end.reset();                  // at the level's start
//   end.level_end(state);         // every frame the mission is no longer in progress
//   end.update_effect(dt);        // the complete effect plays on
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Graphics;
class MemoryImage;
} // namespace fw

namespace korvo::engine::a3d {
class Animation;
class AnimationRender;
} // namespace korvo::engine::a3d

namespace korvo::game::core {
class Session;
}

namespace korvo::game::logic {
class Game;
class GameAction;
} // namespace korvo::game::logic

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::flow {
class LevelRestarter;
}

namespace korvo::game::level {

// A row of the complete screen: its text's key and its points.
struct CompleteRow {
    std::string text_key;
    std::int32_t value = 0;
};

// What the level's end is given by the desktop whose level ends.
class LevelEndHost {
public:
    virtual ~LevelEndHost() = default;
    virtual logic::Game& end_game() = 0;
    // None for a desktop shown without a session (tools).
    virtual core::Session* end_session() const = 0;
    // The level's id for its results and its name for the closing picture.
    virtual std::string end_level_id() const = 0;
    virtual std::string end_level_name() const = 0;
    virtual bool end_screen_on_top() const = 0;
    // A question to the level's subscribers, answered during the send.
    virtual void ask_subscribers(const logic::GameAction& action) = 0;
    // An action through the desktop's own handler (the closing dialog).
    virtual void send_end_action(const logic::GameAction& action) = 0;
    virtual void play_end_sound(const std::string& name, bool random_variant) = 0;
    virtual gui::ImagesCache& end_images() = 0;
    virtual bool clicks_on_objs_enabled() const = 0;
    virtual void disable_clicks_on_objs() = 0;
    // The level's saved game goes: an ended level is not resumed.
    virtual void drop_saved_game() = 0;
    // The player's files as they were at the level's start (the restart copy).
    virtual void restore_level_start() = 0;
    virtual bool level_lost() = 0;
    virtual bool has_ghosts() const = 0;
    // The pictures of the closing picture: the scene without the HUD, and the HUD alone
    // (none without one).
    virtual std::shared_ptr<fw::MemoryImage> scene_snapshot() = 0;
    virtual std::shared_ptr<fw::MemoryImage> hud_snapshot() = 0;
    // What the complete screen's restart button restarts.
    virtual flow::LevelRestarter& end_restarter() = 0;
};

class LevelEnd {
public:
    using Notify = std::function<void()>;
    using CompleteEffectLoader = std::function<std::shared_ptr<engine::a3d::Animation>()>;
    explicit LevelEnd(LevelEndHost& host);
    ~LevelEnd();

    // Back to a level just set up: every step of the end undone, a pause for it lifted.
    void reset();
    // The step of the end for this mission state; a change of state drops the saved game.
    void level_end(int state);
    // The state the end last ran for (0 none).
    int state() const { return m_state; }
    // A level set up anew has had no end yet.
    void clear_state() { m_state = 0; }

    // Whether the completed level may end now: every subscriber of the question may say no.
    bool level_may_complete();
    // From now on the level ends without asking (the developer's complete key).
    void set_complete_allowed() { m_complete_allowed = true; }

    // The complete effect: stepped while the level's screen is on top, drawn above all.
    void update_effect(float dt);
    void draw_effect(fw::Graphics& graphics) const;
    bool effect_playing() const { return m_effect != nullptr; }
    void set_effect_loader(CompleteEffectLoader loader) { m_effect_loader = std::move(loader); }

    // A lost level left before its failed screen gets the failure's restore now; true
    // when it was such a one.
    bool restore_unhandled_failure();
    bool failure_handled() const { return m_failed_handled; }

    // Leaves the level: the closing picture when the skin has one, else straight out.
    void leave_level();

    const std::vector<CompleteRow>& complete_rows() const { return m_complete_rows; }
    std::int32_t result_place() const { return m_result_place; }
    bool complete_screen_shown() const { return m_complete_screen_shown; }

    void set_level_complete_notify(Notify n) { m_level_complete_notify = std::move(n); }
    void set_mission_failed_notify(Notify n) { m_mission_failed_notify = std::move(n); }
    void set_leave_level_notify(Notify n) { m_leave_level_notify = std::move(n); }

private:
    void complete();
    void failed();
    void record_results();
    void send_complete_dialog();
    void start_effect();
    void show_complete_screen();
    void restore_player_after_failure();
    void fade_music();

    LevelEndHost& m_host;
    int m_state = 0;
    bool m_complete_allowed = false;
    bool m_results_recorded = false;
    bool m_paused_for_level_end = false;
    bool m_complete_dialog_sent = false;
    bool m_complete_screen_shown = false;
    bool m_failed_handled = false;
    // The effect file is looked for once per level end: a missing one is not probed
    // again every frame.
    bool m_effect_probed = false;
    std::vector<CompleteRow> m_complete_rows;
    std::int32_t m_score_before = 0;
    std::int32_t m_result_place = 0;
    std::shared_ptr<engine::a3d::AnimationRender> m_effect;
    CompleteEffectLoader m_effect_loader;
    Notify m_level_complete_notify, m_mission_failed_notify, m_leave_level_notify;
};

} // namespace korvo::game::level
