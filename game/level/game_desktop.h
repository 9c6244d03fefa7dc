#pragma once
// The playfield of a level: the control on the level screen that owns the level's logic
// Game, steps it every frame, turns clicks into the logic's click path and hands the game
// actions to their handler. Everything else lies in parts it owns (game/level/desktop/):
// the actions' handler, the level's end, the view, the saved game's decisions and its
// files, the task list's work on the scene, the actors and fouls, the tips, the mini-game's
// screen, the location changes, the looks, the editor and the keys. Each part asks for what
// it needs through a small host interface that an adapter answers from the desktop
// (game_desktop_hosts.h); the scene's drawing reaches it through scene()
// (game_interface_by_desktop.h). The members below are what the rest of the game asks of a
// level; what only one part answers is reached through that part's accessor.
//
//   GameDesktop desktop(&root, data, session);
//   desktop.set_level(data);          // restores the saved game or begins anew
//   desktop.update();                 // every step of the screen
//   desktop.send_packet(GameAction(game_action_show_message, ...));
#include "engine/gui/control.h"
#include "game/gui/images_cache.h"
#include "game/shell/screen_data.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fw {
class MemoryImage;
}

namespace korvo::game::shell {
class ScreensBackgroundCreator;
}

namespace korvo::game::logic {
class Game;
class GameAction;
class MaterialObj;
class Obj;
class ObjsDataManager;
class Shape;
} // namespace korvo::game::logic

namespace korvo::game::core {
class ObjsDataReader;
class Session;
} // namespace korvo::game::core

namespace korvo::game::scene {
class BasicGameRenderer;
class Lighting;
class SceneDesktop;
} // namespace korvo::game::scene

namespace korvo::game::editor {
class EditorDll;
class EditorInterface;
} // namespace korvo::game::editor

namespace korvo::game::level {

class AmbientSounds;
class DesktopActions;
class DesktopCursor;
class DesktopEditor;
class DesktopEffects;
class DesktopLocations;
class DesktopLooks;
class DesktopRenderers;
class DesktopTips;
class DesktopView;
class GameInterfaceByGameDesktop;
class Interface;
class LevelEnd;
class LevelProgress;
class LevelSaves;
class MiniGamePreparation;
class SimpleGameCreator;
class Tutor;

class GameDesktop : public engine::Control {
public:
    using Notify = std::function<void()>;
    // (sound name, played as one of its numbered variants)
    using SoundPlayer = std::function<void(const std::string& name, bool random_variant)>;
    // Whether the HUD keeps a point (draw coordinates) from the scene.
    using HudHitTest = std::function<bool(math::Point2<int> point)>;
    // The tip's targets: an object and the kind of action it asks for.
    using TipTargets = std::vector<std::pair<std::shared_ptr<logic::MaterialObj>, std::int32_t>>;

    GameDesktop(engine::Control* parent, const shell::GameScreenData& data, core::Session* session);
    ~GameDesktop() override;

    // ---- the level ----
    logic::Game& game() const { return *m_game; }
    core::Session* session() const { return m_session; }
    const shell::LevelPath& level_info() const { return m_level_info; }
    // The level's id for its saved games: the campaign action's level, else its name.
    std::string level_id() const;
    bool has_level_info() const { return !level_id().empty(); }
    bool level_in_play() const;
    bool level_started() const;
    bool new_level() const { return m_new_level; }
    core::ObjsDataReader& objs_data_reader() const { return *m_objs_data_reader; }
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const { return m_objs_data_manager; }
    // The HUD, the lighting and the editor; none without them.
    Interface* interface() const;
    scene::Lighting* lighting() const;
    editor::EditorInterface* editor_interface() const;
    editor::EditorDll& editor_dll() const;
    gui::ImagesCache* images_cache() const { return &m_images_cache; }
    // The screens announced for this level alone: dropped when the level is reset.
    shell::ScreensBackgroundCreator& background_creator() const;

    // Sets the level up from the screen data: restores the player's saved game of it (and
    // deletes that save), else begins it anew and keeps the restart copy; then the loading
    // action and the level's start, which writes the level's saved game anew.
    void set_level(const shell::GameScreenData& data);
    // Begins the level anew; a level whose files cannot be read is logged and left
    // without a game, which the level's start then sees.
    void create_new_game();
    // The start action; the opening dialog of a new level once the screen said it may show one.
    void start_level();
    void set_screen_ready();
    // In editor mode, loads another level into this desktop, which stays in editor mode.
    void editor_switch_level(const std::shared_ptr<const shell::LevelPath>& level);

    // ---- pause and switches ----
    void game_retain();
    void game_release();
    bool game_paused() const;
    float game_time() const;
    bool enable_click_on_objs() const { return m_enable_click_on_objs; }
    void set_enable_click_on_objs(bool enable);
    bool tutoring_enabled() const { return m_tutoring_disabling < 1; }
    bool tooltips_enabled() const { return m_tooltips_disabling < 1; }
    // false counts one "off" up, true one down.
    void change_tutoring_disabling(bool enable);
    void change_tooltips_disabling(bool enable);

    // ---- game actions: to the subscribers of the id first, then the desktop's reaction ----
    void send_packet(const logic::GameAction& action);
    void send_simple_packet(int id);

    // ---- the scene ----
    // The desktop as everything drawn on the scene sees it.
    scene::SceneDesktop& scene() const;
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const;
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer);
    void update_renderers(float dt);
    // The scene's renderers in their order, then the fouls over them; fills the late lists.
    void draw_renderers(fw::Graphics& graphics);
    void draw_scene(fw::Graphics& graphics, bool with_hud);
    // The scene as drawn without the HUD, in a picture of the desktop's size.
    std::shared_ptr<fw::MemoryImage> snapshot();
    // The control's rectangle, and that less the HUD's panel.
    math::RectI rect() const;
    math::RectI free_rect() const;
    // A big ghost was hit now; whether one still flies.
    void note_ghost_hit();
    bool has_ghosts() const;
    // A sound of the level through the desktop's player (one of its numbered variants).
    void play_scene_sound(const std::string& name, bool random_variant) const;

    // ---- the frame and the screen ----
    void update();
    void on_draw(fw::Graphics& graphics) override;
    void set_zoom(float scale);
    // The screen hosting the desktop is the top of the stack.
    bool owner_screen_on_top() const;
    void on_screen_activated();
    void on_screen_deactivated();

    // ---- input ----
    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;
    // The cursor in scene coordinates (whole pixels rounded half away from zero, or floats).
    math::Point2<int> cursor_pos() const;
    math::Point2F cursor_pos_f() const;
    void set_mouse_pos(const math::Point2F& scene_point);
    // The one material object under the cursor, or none.
    std::shared_ptr<logic::MaterialObj> obj_under_cursor() const;
    // The hit shape of a level object; an object that nobody can draw has an empty shape.
    std::shared_ptr<logic::Shape> obj_shape_function(logic::MaterialObj& obj);
    // The tip's answer (its objects highlighted, the view brought to them), or a tooltip
    // at the cursor saying that no tip can be given now.
    void show_tip_on_objs(const TipTargets& objs);
    void show_tip_not_available();

    // ---- saved games and restarts (the decisions are progress()'s) ----
    // The developer's F3: the saved game read back over the level in play; false (and
    // nothing changed) without one.
    bool load_saved_level();
    // The saved game of a level still being played; a lost one is not saved.
    void save_if_in_progress();
    void reset_level();
    // Back to the level's start: the player's data and results of that moment, a new game.
    void restart_level();

    // ---- notifies and seams ----
    void set_level_complete_notify(Notify n);
    void set_mission_failed_notify(Notify n);
    void set_leave_level_notify(Notify n);
    void set_show_break_notify(Notify n) { m_show_break_notify = std::move(n); }
    void set_show_pause_notify(Notify n) { m_show_pause_notify = std::move(n); }
    void set_back_to_campaign_notify(Notify n);
    void set_sound_player(SoundPlayer player) { m_sound_player = std::move(player); }
    void set_hud_hit_test(HudHitTest test) { m_hud_hit_test = std::move(test); }
    // The step in seconds the frame update uses (the screen system's step by default).
    void set_step_source(std::function<float()> source) { m_step_source = std::move(source); }
    float step_seconds() const;

    // ---- the parts, for what only one of them answers ----
    DesktopActions& actions() const;
    DesktopCursor& cursor() const;
    DesktopEditor& editor() const;
    DesktopEffects& effects() const;
    DesktopLocations& locations() const;
    DesktopLooks& looks() const;
    DesktopRenderers& renderers() const;
    DesktopTips& tips() const;
    DesktopView& desktop_view() const;
    LevelEnd& level_end() const;
    LevelProgress& progress() const;
    LevelSaves& saves() const;
    MiniGamePreparation& mini_game() const;
    AmbientSounds* ambient_sounds() const;
    Tutor& tutor() const;

private:
    friend class SimpleGameCreator;
    struct Parts;
    struct PartsDeleter {
        void operator()(Parts* parts) const;
    };

    void make_hud();
    void make_looks_members();
    void make_upper_control();
    void add_obj_renderer(const std::weak_ptr<logic::Obj>& obj);
    void renew_obj_renderer(logic::Obj* obj);
    void add_default_results();
    void send_start_dialog_when_due();
    void send_to_subscribers(const logic::GameAction& action) const;
    void play_sound(const std::string& name, bool random_variant = false) const;
    void start_view_parts();
    void update_view(bool run_logic, float dt);
    void clear_background(fw::Graphics& graphics) const;
    void on_scene_click();

    core::Session* m_session;
    std::shared_ptr<logic::ObjsDataManager> m_objs_data_manager;
    std::shared_ptr<core::ObjsDataReader> m_objs_data_reader;
    shell::LevelPath m_level_info;
    std::unique_ptr<logic::Game> m_game;
    std::unique_ptr<GameInterfaceByGameDesktop> m_scene;
    std::unique_ptr<SimpleGameCreator> m_creator;
    Notify m_show_break_notify, m_show_pause_notify;
    SoundPlayer m_sound_player;
    HudHitTest m_hud_hit_test;
    std::function<float()> m_step_source;
    mutable gui::ImagesCache m_images_cache;
    bool m_new_level = false;
    bool m_screen_ready = false;
    bool m_start_dialog_sent = false;
    bool m_game_paused_for_deactivation = false;
    bool m_enable_click_on_objs = true;
    int m_tutoring_disabling = 0;
    int m_tooltips_disabling = 0;
    float m_last_draw_time = -std::numeric_limits<float>::infinity();
    // The adapters and the parts (game_desktop_hosts.h); last, so they go first.
    std::unique_ptr<Parts, PartsDeleter> m_parts;
};

} // namespace korvo::game::level
