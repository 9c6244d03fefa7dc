#pragma once
// Pick lock: the player drags a key that sits in a keyhole. Each iteration has two
// steps: first the key is turned to a target angle while its depth is held, then it is
// pushed or pulled to a target depth while its angle is held. When the held quantity
// strays past its foul threshold all progress is lost and the key glides back to where
// it started. A door handle clicks forward on every step done, twitches while the held
// quantity is in its warning band and swings back on a foul. The game is won when every
// iteration is done and the handle rests. The key's shadow falls on a tilted lock plane.
//
// Angles are radians from the screen's +x axis toward +y; depths are pixels along the
// key's axis from the keyhole into the lock; positions are game pixels.
#include "game/lib/movement.h"
#include "game/lib/value_readers.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/pick_lock/pick_lock_plane.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fw {
class Image;
}
namespace korvo::engine {
class TextSpot;
}

namespace korvo::pick_lock {

class PickLock;
class PickLockDoorHandle;

class PickLockKey {
public:
    enum State : int { idle = 0, held = 1, returning = 2 };
    // A step of an iteration: turn the key, then push or pull it.
    enum Action : int { rotation = 0, pushing = 1 };

    // Already calls the settings' action-started hook with rotation: the hooks must be
    // set first.
    explicit PickLockKey(PickLock& game);
    ~PickLockKey();
    PickLockKey(const PickLockKey&) = delete;
    PickLockKey& operator=(const PickLockKey&) = delete;

    void update(float dt);
    void draw(fw::Graphics& graphics);
    // Only over the key and at rest.
    void grab();
    void release();
    // Back at the start: the initial pose, iteration 0, turning.
    void reset();

    // The cursor closer to the key's segment than the catch distance.
    bool cursor_over() const;
    // Held, with the held quantity strictly between its warning and foul thresholds.
    bool in_warning() const;
    // The held quantity's deviation over the width of the band past the warning
    // threshold while in warning, else 0.
    float warning_intensity() const;
    float target_angle() const;
    float target_depth() const;

    State state() const { return m_state; }
    Action step() const { return m_step; }
    std::uint32_t iteration() const { return m_iteration; }
    double angle() const { return m_angle; }
    float depth() const { return m_depth; }
    // The keyhole end and the outer end of the key on the screen.
    math::Vector2F segment_start() const;
    math::Vector2F segment_end() const;
    const engine::TextSpot& hint_text() const { return *m_hint_text; }
    const std::shared_ptr<fw::Image>& hint_image() const { return m_hint_image; }
    const std::shared_ptr<fw::Image>& image() const { return m_image; }

private:
    void follow_cursor();
    void apply_step_rules();
    void complete_step();
    void foul();
    void update_return(float dt);
    void update_cursor();
    void update_hint();
    // The held quantity's deviation and its two thresholds.
    float held_deviation() const;
    float image_height() const;
    float image_width() const;
    math::Vector2F direction() const;
    void draw_shadow(fw::Graphics& graphics);
    void draw_overlay(fw::Graphics& graphics);

    PickLock& m_game;
    State m_state = idle;
    std::shared_ptr<fw::Image> m_image;
    std::shared_ptr<fw::Image> m_shadow;
    double m_angle = 0;
    float m_depth = 0;
    math::Vector2F m_grab_offset{0, 0};
    float m_grab_reach = 0;
    std::uint32_t m_iteration = 0;
    Action m_step = rotation;
    game::lib::Movement m_angle_return;
    game::lib::Movement m_depth_return;
    std::unique_ptr<engine::TextSpot> m_hint_text;
    std::shared_ptr<fw::Image> m_hint_image;
};

struct PickIteration {
    float angle_xoy = 0; // the target angle
    float depth = 0;     // how much deeper (or, negative, shallower) the key goes
};

struct DoorHandleParams {
    math::Vector2I position{0, 0};
    // Frames the handle moves on for each step done.
    std::uint32_t success_click_frames = 0;
    // Frames of one warning twitch, back and forth again.
    std::uint32_t warning_click_frames = 0;
    game::lib::MovementParams warning_click_movement_0;
    game::lib::MovementParams warning_click_movement_1;
    game::lib::MovementParams success_click_movement;
    game::lib::MovementParams foul_movement_params;
};

class PickLockSettings : public game::minigames::MiniGameSettingsBase {
public:
    using ActionHook = std::function<void(PickLockKey::Action)>;
    using Hook = std::function<void()>;

    // The host's answers to the game's events; set before the game is created.
    void set_screen_hooks(ActionHook action_started, ActionHook warning, Hook success, Hook foul);
    // Every key under the entry path; the movements and the plane are required, the
    // rest reads as 0 or empty when absent; the iterations up to the first one that
    // lacks its angle or its depth.
    void load(const engine::XmlReader& reader, const std::string& entry) override;

    // An empty hook does nothing.
    void action_started(PickLockKey::Action step) const;
    void warning(PickLockKey::Action step) const;
    void success() const;
    void fouled() const;

    ActionHook action_started_hook;
    ActionHook warning_hook;
    Hook success_hook;
    Hook foul_hook;
    std::string graphics_dir;
    std::string lang_xml_path;
    math::Vector2F keyhole_pos{0, 0};
    math::Vector2I background_1_pos{0, 0};
    std::vector<PickIteration> pick_iterations;
    float key_angle_initial = 0;
    float key_depth_initial = 0;
    float angle_valid_threshold = 0;
    float angle_warning_threshold = 0;
    float angle_foul_threshold = 0;
    float depth_valid_threshold = 0;
    float depth_warning_threshold = 0;
    float depth_foul_threshold = 0;
    math::Vector2F key_angle_interval{0, 0}; // (min, max)
    float key_catch_dist = 0;
    game::lib::MovementParams key_foul_angle_return_params;
    game::lib::MovementParams key_foul_depth_return_params;
    DoorHandleParams door_handle_params;
    math::Vector2I action_hint_image_pos{0, 0};
    game::lib::TextParams action_hint_text;
    PickLockPlane pick_lock_plane;
};

class PickLock : public game::minigames::MiniGameBase, public game::minigames::MiniGamePickLockControls {
public:
    PickLock();
    ~PickLock() override;
    void create(const SettingsPtr& settings, const PrecomputePtr& precompute) override;
    void draw(fw::Graphics& graphics) override;
    // Every iteration done and the handle at rest.
    bool complete() override;
    // Drops the settings.
    virtual void reset();

    // The lock plane, which the host's developer buttons tilt.
    math::Vector3F plane_normal() const override;
    void set_plane_normal(const math::Vector3F& normal) override;
    math::Vector3F plane_first_axis() const override;

    // A step done: its click sound and the handle's click.
    void success_click();

    const PickLockSettings& settings() const { return *m_settings; }
    PickLockKey& key() const { return *m_key; }
    PickLockDoorHandle& door_handle() const { return *m_door_handle; }
    bool created() const { return m_settings && m_key && m_door_handle; }

protected:
    void on_update(float dt) override;
    void on_select_press() override;
    void on_select_release() override;
    void on_context_press() override {}
    void on_context_release() override {}

private:
    std::shared_ptr<fw::Image> image(const std::string& name);

    std::shared_ptr<PickLockSettings> m_settings;
    std::shared_ptr<PickLockKey> m_key;
    std::shared_ptr<PickLockDoorHandle> m_door_handle;
    // Behind everything, and in front of the key's inserted part; either may be missing.
    std::shared_ptr<fw::Image> m_background;
    std::shared_ptr<fw::Image> m_foreground;
};

} // namespace korvo::pick_lock
