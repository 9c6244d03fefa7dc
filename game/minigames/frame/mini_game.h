#pragma once
// The frame every mini-game stands on. The host screen makes a game and a settings
// object by type number, gives the settings its three hooks, loads them from the game's
// entry of "mini_games.xml", creates the game and then drives it each frame: update,
// draw, button presses and releases, pause and resume, the cursor it asks for, and a
// poll of its win test. A game knows nothing of its host beyond this frame.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "k/math/vector2.h"

namespace fw {
class Graphics;
}
namespace korvo::engine {
class Input;
class XmlAttributesReader;
using XmlReader = XmlAttributesReader;
} // namespace korvo::engine

namespace korvo::game::gui {
class ImagesCache;
}

namespace korvo::game::minigames {

// Type numbers; mini_game_type_count is no valid type.
enum MiniGameType : int {
    mini_game_gears = 0,
    mini_game_shifter = 1,
    mini_game_puzzle = 2,
    mini_game_pipe = 3,
    mini_game_combination_lock = 4,
    mini_game_board_recovery = 5,
    mini_game_walk = 6,
    mini_game_painter = 7,
    mini_game_pipe_move = 8,
    mini_game_radio = 9,
    mini_game_associations = 10,
    mini_game_carving = 11,
    mini_game_pick_lock = 12,
    mini_game_puzzle_rotation = 13,
    mini_game_restore_places = 14,
    mini_game_type_count = 15,
};

// "gears" ... "restore_places": the keys of the mini-game lessons; empty out of range.
const char* mini_game_type_name(int type);
// The type of a name, or mini_game_type_count for a name that is none of them.
int mini_game_type_of(const std::string& name);

// No time yet, or infinitely far.
inline constexpr float mini_game_no_time = std::numeric_limits<float>::infinity();

class MiniGameSettingsBase {
public:
    using CursorInGame = std::function<math::Vector2I()>;
    using Notify = std::function<void()>;

    virtual ~MiniGameSettingsBase();
    // The base reads nothing; a game's settings read the keys under the entry path.
    virtual void load(const engine::XmlReader& reader, const std::string& entry);

    void set_host_hooks(CursorInGame cursor_in_game, Notify send_packet_20, Notify send_packet_21);
    // The cursor in game coordinates, (0, 0) while the host has set no hook.
    math::Vector2I cursor_in_game() const;
    // The player did something the lesson counts as progress / showed it is learnt.
    void send_packet_20() const;
    void send_packet_21() const;

    // The combination lock shows its host's check button only while a code can be
    // tested; the host gives the hook before the game is created.
    void set_test_button_hook(std::function<void(bool shown)> hook);
    void show_test_button(bool shown) const;
    bool has_test_button_hook() const { return bool(m_test_button_hook); }

private:
    std::function<void(bool)> m_test_button_hook;
    CursorInGame m_cursor_in_game;
    Notify m_send_packet_20;
    Notify m_send_packet_21;
};

class MiniGamePrecomputeDataBase {
public:
    virtual ~MiniGamePrecomputeDataBase();
    // Heavy data made from loaded settings; every override calls the base first, which
    // calls on_computed.
    virtual void compute(const std::shared_ptr<MiniGameSettingsBase>& settings);
    virtual void on_computed() {}
};

class MiniGameBase {
public:
    using SettingsPtr = std::shared_ptr<MiniGameSettingsBase>;
    using PrecomputePtr = std::shared_ptr<MiniGamePrecomputeDataBase>;

    MiniGameBase();
    virtual ~MiniGameBase();
    MiniGameBase(const MiniGameBase&) = delete;
    MiniGameBase& operator=(const MiniGameBase&) = delete;

    // Loads the game's media and builds its start state; precompute may be empty, and a
    // game that needs it then computes it itself.
    virtual void create(const SettingsPtr& settings, const PrecomputePtr& precompute) = 0;
    virtual void draw(fw::Graphics& graphics) = 0;
    // The win test.
    virtual bool complete() = 0;
    // "menu/tutor/" + the lesson name.
    virtual std::string tutor_text_path(const std::string& lesson) const;

    // For the host.
    // Nothing while paused; else the played time grows, the cursor id is cleared and
    // on_update runs.
    void update(float dt);
    void pause() { ++m_pause_counter; }
    void resume() { --m_pause_counter; }
    bool paused() const { return m_pause_counter > 0; }
    void select_press();
    void select_release();
    void context_press();
    void context_release();
    const std::string& cursor_id() const { return m_cursor_id; }
    void set_input(const engine::Input* input) { m_input = input; }

    // For the games.
    float total_time() const { return m_total_time; }
    bool select_down() const { return m_select_down; }
    bool context_down() const { return m_context_down; }
    const engine::Input* input() const { return m_input; }
    // The cursor of a kind (-1: the default one), or by its name.
    void set_cursor(int cursor_type);
    void set_cursor(const std::string& cursor_name) { m_cursor_id = cursor_name; }
    // The instance id of the sound played from the path (without extension), 0 when
    // it could not be loaded; the game goes on without it.
    std::int32_t play_sound(const std::string& file_path, bool looping);
    void stop_sound(std::int32_t instance);
    static constexpr std::int32_t incorrect_sound_instance_id() { return 0; }
    // Called first by every create: a game made again starts out playable.
    void check_settings(const SettingsPtr&, const PrecomputePtr&) { m_refusal.clear(); }
    // Why the settings the game was created with cannot be played (no board, an end that
    // cannot be reached); empty for a playable game. The host closes a refused game as
    // not played: a game that could never be won must not count as won either.
    const std::string& refusal() const { return m_refusal; }
    bool refused() const { return !m_refusal.empty(); }
    gui::ImagesCache& images_cache() { return *m_images_cache; }

protected:
    // Marks the game unplayable and logs the reason as an error.
    void refuse_settings(const std::string& reason);

    virtual void on_update(float dt) = 0;
    virtual void on_select_press() = 0;
    virtual void on_select_release() = 0;
    virtual void on_context_press() = 0;
    virtual void on_context_release() = 0;

private:
    std::unique_ptr<gui::ImagesCache> m_images_cache;
    const engine::Input* m_input = nullptr;
    float m_total_time = 0;
    std::int32_t m_pause_counter = 0;
    std::string m_cursor_id;
    std::string m_refusal;
    bool m_select_down = false;
    bool m_context_down = false;
};

} // namespace korvo::game::minigames
