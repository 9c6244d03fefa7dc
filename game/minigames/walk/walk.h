#pragma once
// The walk: a stealth walk across one painted scene. While the select button is held the
// hero turns and walks toward the cursor, sliding along the walls; enemies patrol their
// paths and turn toward the hero when it comes near. An enemy that sees the hero in its
// vision sector ends the attempt (a loss effect plays, then the host is told and later
// restarts the game); the hero inside the finish circle wins. The same game carries a
// developer editor for the walls and the enemy paths.
#include "engine/a3d/animation_render.h"
#include "game/gui/universal_drawer.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/walk/walk_collisions.h"
#include "game/minigames/walk/walk_settings.h"

#include <memory>
#include <string>
#include <vector>

namespace korvo::walk {

class WalkEditor;
class WalkEnemy;
class WalkHero;
class WalkPerson;

class Walk : public game::minigames::MiniGameBase, public game::minigames::MiniGameDeveloperKeys {
public:
    enum Mode : int { play = 0, edit = 1 };
    enum State : int { running = 0, spotted = 1, won = 2 };

    Walk();
    ~Walk() override;

    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // The hero stands inside the finish circle (its edge counts).
    bool complete() override;
    // Drops the settings and the persons; the mode and the play state stay.
    void reset();

    // Element 0 of the persons when it is the hero, else none (logged).
    WalkHero* hero() const;
    int mode() const { return m_mode; }
    int state() const { return m_state; }
    // Switching to play puts every person back at its start.
    void set_mode(int mode);
    // After a loss: running again with fresh persons.
    void restart();
    // The editor between walls and enemy paths.
    void switch_editor_mode();
    // The walls to "obstacles.dat"; the enemy paths to "enemies.dat" and the hero's place to
    // "hero.txt" in the current folder.
    void save_obstacles();
    void save_hero_start();

    // The host's developer keys: F4 between play and edit, E the editor between walls and
    // paths, S the save of both scene files and the hero's place.
    void on_developer_key_f4() override { set_mode(m_mode == play ? edit : play); }
    void on_developer_key_e() override { switch_editor_mode(); }
    void on_developer_key_s() override;

    const WalkSettings& settings() const;
    bool has_settings() const { return bool(m_settings); }
    WalkCollisions& collisions() { return m_collisions; }
    const WalkCollisions& collisions() const { return m_collisions; }
    WalkEditor& editor() { return *m_editor; }
    const std::vector<std::shared_ptr<WalkPerson>>& persons() const { return m_persons; }
    // The cursor in game coordinates, from the host's hook.
    math::Point2I cursor() const;
    // The first enemy whose sector holds the hero with a free line of sight, or none.
    WalkEnemy* enemy_seeing_hero() const;
    bool loss_notified() const { return m_loss_notified; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override;
    void on_context_release() override;

private:
    struct WinEffect {
        TimeValueKeys hero_scaling;
        float time = 0;
        float play_time = 0;
    };
    struct LossEffect {
        std::weak_ptr<WalkPerson> enemy;
        engine::a3d::AnimationRender animation;
        TimeValueKeys vision_intensity;
        float time = 0;
        float duration = 0;
    };

    void create_persons();
    void load_finish();
    void load_effects();
    void start_loss(const std::shared_ptr<WalkPerson>& enemy);
    void update_loss(float dt);
    bool loss_finished() const;
    void update_win(float dt);
    // Input is ignored once the attempt has ended.
    bool takes_input() const { return m_mode != play || m_state == running; }
    void draw_enemy_paths(fw::Graphics& graphics) const;
    void draw_debug_texts(fw::Graphics& graphics) const;

    std::shared_ptr<WalkSettings> m_settings;
    std::shared_ptr<fw::Image> m_background;
    WalkCollisions m_collisions;
    std::vector<std::shared_ptr<WalkPerson>> m_persons;
    int m_mode = play;
    int m_state = running;
    std::unique_ptr<WalkEditor> m_editor;
    game::gui::UniversalDrawer m_finish_drawer;
    WinEffect m_win;
    LossEffect m_loss;
    bool m_loss_notified = false;
};

} // namespace korvo::walk
