#pragma once
// The scene's actors and fouls on a level: the fairies, the blot and the cursor
// take-away, and the HUD's crowd of ghosts, one of which comes down onto the scene for
// each ghost foul. They are made with the level's first use of them and set up anew
// (or kept, for a restored level) when the level starts. The effects the level's game
// actions show on the scene (an animation, a taken object's disappearance and prize, a
// bonus task's outcome) are made here too.
//
//   DesktopEffects effects(host);     // host: the desktop, or a test's stand-in
//   effects.set_up(restored);         // the level's start
//   effects.update(dt);               // every frame the level runs
//   effects.start_scene_foul(core::FoulsSettings::ghosts);
#include "k/math/rect.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class Graphics;
}

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::logic {
class Game;
class GameAction;
class MaterialObj;
} // namespace korvo::game::logic

namespace korvo::game::scene {
class FairiesManager;
class FoulBlot;
class FoulCursorTakeAway;
class HudGhosts;
class SceneDesktop;
} // namespace korvo::game::scene

namespace korvo::game::level {

// What the actors and fouls are given by the desktop whose scene they play on.
class DesktopEffectsHost {
public:
    // Per score group, the lowest and the highest prize of a taken object.
    using ScoreGroups = std::vector<std::pair<std::int32_t, std::int32_t>>;

    virtual ~DesktopEffectsHost() = default;
    virtual scene::SceneDesktop& effects_scene() = 0;
    virtual gui::ImagesCache& effects_images() = 0;
    virtual void play_effect_sound(const std::string& name) = 0;
    // The kind of foul the player's settings choose (core::FoulsSettings); none without
    // a session.
    virtual std::int32_t fouls_type() const = 0;
    // Whether the level has a HUD, where the crowd of ghosts stands.
    virtual bool has_hud() const = 0;
    // The player's fouls left on this level (0 without a player), and one of them taken.
    virtual int fouls_left() const = 0;
    virtual void take_foul() = 0;
    // The level's fouls left as its game counts them; none before the game is made.
    virtual std::optional<int> level_fouls_left() = 0;
    // How far the player's bad clicks have come towards a foul.
    virtual float bad_clicks_error() const = 0;

    // ---- what the game actions' effects need ----
    virtual logic::Game& effects_game() = 0;
    // The campaign's score groups; none without a campaign.
    virtual const ScoreGroups* score_groups() const = 0;
    // The taken object's flight to its task-list cell; false when it takes none.
    virtual bool start_take_flight(const logic::GameAction& action) = 0;
    // To the level's subscribers only (the purse on the scene takes a prize so).
    virtual void ask_subscribers(const logic::GameAction& action) = 0;
    // The HUD's bonus-task panel; none without a HUD.
    virtual std::optional<math::RectI> bonus_task_rect() const = 0;
    // The current player's campaign score grows by a bonus task's prize.
    virtual void add_bonus_task_score(std::int32_t prize) = 0;
};

class DesktopEffects {
public:
    explicit DesktopEffects(DesktopEffectsHost& host);
    ~DesktopEffects();

    scene::FoulBlot& blot();
    scene::FoulCursorTakeAway& take_away();
    scene::FairiesManager& fairies();
    scene::HudGhosts& hud_ghosts();

    // A new level: the fouls' counts start again and no blot stays; a restored one keeps
    // what it read.
    void set_up(bool restored);
    void update(float dt);
    // The level's screen is left: the blot gives the cursor back, the take-away stops.
    void stop_for_deactivation();
    void draw_fouls(fw::Graphics& graphics);
    void draw_hud_ghosts(fw::Graphics& graphics, float dt);
    // The foul of that kind (core::FoulsSettings) begins on the scene. A ghost foul takes
    // one of the player's fouls only when a ghost of the crowd comes down for it.
    void start_scene_foul(std::int32_t type);

    // ---- what the game actions show on the scene ----
    // The animation the action names, where it says.
    void play_animation(const logic::GameAction& action);
    // A taken object: its flight to the task list or its disappearance, the ring round a
    // found difference on both pictures, the prize of its score group.
    void show_take_obj_effects(const logic::GameAction& action);
    // A bonus task's outcome over the HUD's panel: the prize popping up, or a line saying
    // it failed. Nothing without a HUD.
    void show_bonus_task_success(const logic::GameAction& action);
    void show_bonus_task_fail();

    // ---- what the big ghosts leave on the level's clicks ----
    // A big ghost was hit at that play time: the cursor shows the kick a while.
    void note_ghost_hit(float play_time) { m_last_ghost_hit_time = play_time; }
    float last_ghost_hit_time() const { return m_last_ghost_hit_time; }
    // A level set up anew has seen no hit yet.
    void forget_ghost_hit() { m_last_ghost_hit_time = -std::numeric_limits<float>::infinity(); }
    // Clicks on the level's objects are off while any big ghost lives: each ghost blocks
    // once and unblocks once, and they are counted here.
    void block_clicks_on_objs() { ++m_obj_click_blocks; }
    void unblock_clicks_on_objs();
    bool clicks_on_objs_blocked() const { return m_obj_click_blocks > 0; }

private:
    struct Actors;
    Actors& actors();
    std::int32_t take_obj_prize(const logic::MaterialObj& obj) const;
    void send_take_obj_prize(const logic::MaterialObj& obj);

    DesktopEffectsHost& m_host;
    std::unique_ptr<Actors> m_actors;
    float m_last_ghost_hit_time = -std::numeric_limits<float>::infinity();
    int m_obj_click_blocks = 0;
};

} // namespace korvo::game::level
