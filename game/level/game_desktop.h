#pragma once
// The playfield of a level: the control on the level screen that owns the level's
// logic Game, creates it through its own game creator, steps it every frame, turns
// clicks into the logic's click path and hands the game actions to their handler. The
// work of its own that is not that coordination lies in parts it owns
// (game/level/desktop/): the game actions' handler, the level's end, the view, the saves
// and the restart copy, the task list's work on the scene, the actors and fouls, the tips,
// the mini-game's screen, the location changes and the developer's keys. Each part asks
// the desktop for what it needs through a small host interface that the desktop answers,
// itself or through an adapter (game_desktop_hosts.h); the members below that callers use
// forward to the parts; what only one part answers is reached through that part.
//
//   GameDesktop desktop(&root, data);
//   desktop.set_level(data);          // restores the saved game or begins anew
//   desktop.update();                 // every step of the screen
//   desktop.send_packet(GameAction(game_action_show_message, ...));
#include "engine/gui/control.h"
#include "k/math/rect.h"
#include "k/math/vector2.h"
#include "game/gui/images_cache.h"
#include "game/shell/screen_data.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::game::logic {
class Game;
class GameAction;
class GamePacketSender;
class MaterialObj;
class Obj;
class ObjsDataManager;
class Shape;
} // namespace korvo::game::logic

namespace korvo::game::core {
class Session;
class ObjsDataReader;
} // namespace korvo::game::core

namespace fw {
class MemoryImage;
}

namespace korvo::game::shell {
class ScreensBackgroundCreator;
}

namespace korvo::game::scene {
class BasicGameRenderer;
class GhostRenderer;
class Lighting;
class SceneDesktop;
} // namespace korvo::game::scene

namespace korvo::game::editor {
class EditorDll;
class EditorInterface;
}

namespace korvo::game::level {

struct ViewRect;
class GameDesktop;
class GameInterfaceByGameDesktop;
class SimpleGameCreator;
class Interface;
class AmbientSounds;
class Tutor;
class DesktopActions;
class DesktopCursor;
class MirrorCursor;
class UpperControl;
class DesktopEditor;
class DesktopEffects;
class DesktopLocations;
class DesktopLooks;
class DesktopRenderers;
class LevelEnd;
class DesktopOverlays;
class DesktopView;
class LevelSaves;
class DesktopTasks;
class DesktopTips;
class DeveloperKeys;
class MiniGamePreparation;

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
    core::ObjsDataReader& objs_data_reader() const { return *m_objs_data_reader; }
    // The HUD; none for a desktop without a level.
    Interface* interface() const { return m_interface.get(); }
    bool level_started() const { return m_level_started; }
    bool new_level() const { return m_new_level; }
    // The screens announced for this level alone: dropped when the level is reset.
    shell::ScreensBackgroundCreator& background_creator() const { return *m_background_creator; }

    // Sets the level up from the screen data: restores the player's saved game of it
    // (and deletes that save), else begins it anew and keeps the restart copy; then
    // game_action_level_action_loading and the level start, which writes the level's saved game anew.
    void set_level(const shell::GameScreenData& data);
    // Begins the level anew; a level whose files cannot be read (a damaged description,
    // marking or catalogue, or a file the campaign names that is missing) is logged and
    // left without a game, which the level's start then sees.
    void create_new_game();
    // The level's start: the start game_action_level_action_started; the opening dialog of a new level once the
    // screen said it may show one.
    void start_level();
    void set_screen_ready();

    // ---- pause and switches ----
    void game_retain();
    void game_release();
    bool game_paused() const;
    bool enable_click_on_objs() const { return m_enable_click_on_objs; }
    void set_enable_click_on_objs(bool enable);
    bool tutoring_enabled() const { return m_tutoring_disabling < 1; }
    bool tooltips_enabled() const { return m_tooltips_disabling < 1; }
    // false counts one "off" up, true one down.
    void change_tutoring_disabling(bool enable);
    void change_tooltips_disabling(bool enable);

    // ---- game actions ----
    // To the subscribers of the id first, then the desktop's own reaction.
    void send_packet(const logic::GameAction& action);
    void send_simple_packet(int id);

    // ---- the scene ----
    // The desktop as everything drawn on the scene sees it (game_interface_by_desktop.h).
    scene::SceneDesktop& scene() const;
    const std::shared_ptr<logic::ObjsDataManager>& objs_data_manager() const { return m_objs_data_manager; }
    float game_time() const;
    gui::ImagesCache* images_cache() const { return &m_images_cache; }
    std::shared_ptr<scene::BasicGameRenderer> find_renderer(const logic::Obj& obj) const;
    void add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer);
    // The control's rectangle, and that less the HUD's panel.
    math::RectI rect() const;
    math::RectI free_rect() const;

    // ---- the frame ----
    void update();
    void update_renderers(float dt);
    // The scene's renderers in their order, then the fouls over them; fills the late lists.
    void draw_renderers(fw::Graphics& graphics);
    void draw_scene(fw::Graphics& graphics, bool with_hud);
    void set_zoom(float scale);
    void on_draw(fw::Graphics& graphics) override;
    // The screen hosting the desktop is the top of the stack (asked by the frame update).
    bool owner_screen_on_top() const;
    void on_screen_activated();
    void on_screen_deactivated();

    // ---- input ----
    engine::EventResult on_pre_event(const engine::events::Event& event) override;
    engine::EventResult on_event(const engine::events::Event& event) override;
    // The cursor in scene coordinates: the mouse through the pan-and-zoom view, whole
    // pixels rounded half away from zero, or as floats.
    math::Point2<int> cursor_pos() const;
    math::Point2F cursor_pos_f() const;
    // Moves the mouse pointer to a scene point.
    void set_mouse_pos(const math::Point2F& scene_point);
    // The hit shape of a level object; an object that nobody can draw has an empty shape.
    std::shared_ptr<logic::Shape> obj_shape_function(logic::MaterialObj& obj);

    // ---- saved games ----
    // The developer's F3: the saved game read back over the level in play; false (and
    // nothing changed) without one.
    bool load_saved_level();
    // The saved game of a level still being played; a lost one is not saved.
    void save_if_in_progress();
    // The level's saved game and the player's profiles written now, so that a run that
    // ends without its exit (a crash, a kill) resumes the level as it stands: at the
    // level's start and after each step of the player's progress.
    void keep_progress();
    // Whether the level is lost: its mission failed, or its last foul was taken after the
    // mission's last step (a level paused since then has not been told yet).
    bool level_lost();
    // Started, neither complete nor lost.
    bool level_in_progress();
    void reset_level();
    // Back to the level's start: the player's data and results of that moment, a new game.
    void restart_level();
    // Asks the player whether to begin the level anew; the dialog's OK restarts it.
    void confirm_level_restart();

    // ---- notifies ----
    void set_level_complete_notify(Notify n);
    void set_mission_failed_notify(Notify n);
    void set_leave_level_notify(Notify n);
    void set_show_break_notify(Notify n) { m_show_break_notify = std::move(n); }
    void set_show_pause_notify(Notify n) { m_show_pause_notify = std::move(n); }
    void set_back_to_campaign_notify(Notify n);
    const Notify& show_break_notify() const { return m_show_break_notify; }

    // ---- seams ----
    void set_sound_player(SoundPlayer player) { m_sound_player = std::move(player); }
    void set_hud_hit_test(HudHitTest test) { m_hud_hit_test = std::move(test); }
    // The step length in seconds the frame update uses (the screen system's step).
    void set_step_source(std::function<float()> source) { m_step_source = std::move(source); }
    float step_seconds() const;
    // The player took a step worth keeping: the level is saved at the end of the frame.
    void keep_progress_after_frame() { m_progress_to_keep = true; }

    // ---- looks (desktop/desktop_looks.h) ----
    scene::Lighting* lighting() const;
    Tutor& tutor() const { return *m_tutor; }
    // The level editor; none unless "debug/@cheating" is on.
    editor::EditorInterface* editor_interface() const;
    // The bridge to the editor's external dialog (always made; it loads on first use).
    editor::EditorDll& editor_dll() const;
    // In editor mode, loads another level into this desktop (the editor's level list);
    // the level stays in editor mode and the editor reads the new level's places.
    void editor_switch_level(const std::shared_ptr<const shell::LevelPath>& level);

    // ---- the scene's actors ----
    // A big ghost was hit now (the effects keep the time).
    void note_ghost_hit();
    bool ghost_foul_alive() const;
    // ---- view: the cursor, tips, ambient sounds, the level's end ----
    // The one material object under the cursor, or none.
    std::shared_ptr<logic::MaterialObj> obj_under_cursor() const;
    // The tip's answer: its objects highlighted, the tip sound, the view scrolled so that
    // the middle of the targets comes to the middle of the screen.
    void show_tip_on_objs(const TipTargets& objs);
    // A tooltip at the cursor saying that no tip can be given now.
    void show_tip_not_available();
    // The scene as drawn without the HUD, in a picture of the desktop's size.
    std::shared_ptr<fw::MemoryImage> snapshot();
    // The level's ambient sounds, on the level's clock.
    AmbientSounds* ambient_sounds() const;
    // ---- task renderers on the scene (game_desktop_place.cpp) ----
    // A sound of the level through the desktop's player (one of its numbered variants).
    void play_scene_sound(const std::string& name, bool random_variant) const;

    // ---- the parts, for what only one of them answers ----
    // The lighting, the looks prepared with the level, the actors' renderers.
    DesktopLooks& looks() const { return *m_looks; }
    // Everything drawn on the scene, and the late lists of the last draw pass.
    DesktopRenderers& renderers() const { return *m_renderers; }
    // The saved games and the restart copy.
    LevelSaves& saves() const { return *m_saves; }
    // The level's end: the complete screen, the failure's restore, leaving the level.
    LevelEnd& level_end() const;
    // The actors and fouls (made on first use).
    DesktopEffects& effects() const { return *m_effects; }
    // Pan and zoom, the mouse through them, the camera's scrolling.
    DesktopView& desktop_view() const { return *m_desktop_view; }
    // The cursor's shape chosen every frame.
    DesktopCursor& cursor() const { return *m_cursor; }
    // The location changes at the scene's edges.
    DesktopLocations& locations() const;
    DesktopTips& tips() const { return *m_tips; }
    // The mini-games and dialogs announced with the keep flag.
    MiniGamePreparation& mini_game() const { return *m_mini_game; }
    DesktopActions& actions() const { return *m_actions; }
    // The level editor and the bridge to its dialog.
    DesktopEditor& editor() const { return *m_editor; }

private:
    void make_upper_control();
    void start_view_parts();
    void update_view(bool run_logic, float dt);
    bool on_view_key(const engine::events::Event& event);
    void clear_background(fw::Graphics& graphics) const;
    void make_editor();
    friend class SimpleGameCreator;
    void add_obj_renderer(const std::weak_ptr<logic::Obj>& obj);
    void renew_obj_renderer(logic::Obj* obj);
    void on_scene_click();
    // The cursor's place in the other picture while the mirror cursor is active.
    std::optional<math::Point2F> mirror_cursor_point() const;
    void play_sound(const std::string& name, bool random_variant = false) const;
    void make_hud();
    void add_default_results();
    void send_start_dialog_when_due();
    void send_to_subscribers(const logic::GameAction& action) const;
    // A level that has ended is not resumed at the next start.
    void drop_saved_game();
    // The editor, the tutor and the lighting, made after the HUD.
    void make_looks_members();

    core::Session* m_session;
    std::shared_ptr<logic::ObjsDataManager> m_objs_data_manager;
    std::shared_ptr<core::ObjsDataReader> m_objs_data_reader;
    shell::LevelPath m_level_info;
    std::unique_ptr<logic::Game> m_game;
    std::unique_ptr<GameInterfaceByGameDesktop> m_scene;
    std::unique_ptr<SimpleGameCreator> m_creator;
    // The adapters through which parts reach the desktop (game_desktop_hosts.h); before
    // the parts, which keep them.
    struct PartHosts;
    struct PartHostsDeleter {
        void operator()(PartHosts* hosts) const;
    };
    std::unique_ptr<PartHosts, PartHostsDeleter> m_hosts;
    // The saved games and the restart copy; it asks this desktop for what it keeps.
    std::unique_ptr<LevelSaves> m_saves;
    std::unique_ptr<MiniGamePreparation> m_mini_game;
    std::unique_ptr<shell::ScreensBackgroundCreator> m_background_creator;
    std::unique_ptr<DeveloperKeys> m_developer_keys;
    // The view: pan and zoom, the cursor through them, the camera's scrolling.
    std::unique_ptr<DesktopView> m_desktop_view;
    // The cursor's shape, chosen every frame of play.
    std::unique_ptr<DesktopCursor> m_cursor;
    Notify m_show_break_notify, m_show_pause_notify;
    SoundPlayer m_sound_player;
    HudHitTest m_hud_hit_test;
    mutable gui::ImagesCache m_images_cache;
    // ---- the actors and fouls: before the renderers, which tell them when they go ----
    std::unique_ptr<DesktopEffects> m_effects;
    std::unique_ptr<DesktopRenderers> m_renderers;
    std::unique_ptr<Interface> m_interface;
    std::function<float()> m_step_source;
    bool m_level_started = false;
    float m_level_start_time = std::numeric_limits<float>::infinity();
    bool m_new_level = false;
    // The player took a step worth keeping; saved at the end of the frame.
    bool m_progress_to_keep = false;
    bool m_screen_ready = false;
    bool m_start_dialog_sent = false;
    bool m_game_paused_for_deactivation = false;
    bool m_enable_click_on_objs = true;
    int m_tutoring_disabling = 0;
    int m_tooltips_disabling = 0;
    float m_last_draw_time = -std::numeric_limits<float>::infinity();
    // The level's ambient sounds, on the level's clock.
    std::unique_ptr<AmbientSounds> m_ambient;
    // ---- view: the mirror cursor, the control over the HUD, the location changes, the end ----
    std::unique_ptr<MirrorCursor> m_mirror;
    std::unique_ptr<UpperControl> m_upper;
    std::unique_ptr<DesktopLocations> m_locations;
    std::unique_ptr<LevelEnd> m_end;
    // looks
    std::unique_ptr<DesktopLooks> m_looks;
    std::unique_ptr<Tutor> m_tutor;
    // The level editor and the bridge to its dialog.
    std::unique_ptr<DesktopEditor> m_editor;
    // The task list's work on the scene (it listens to the task list's elements).
    std::unique_ptr<DesktopTasks> m_tasks;
    // The developer's overlays over the drawn frame.
    std::unique_ptr<DesktopOverlays> m_overlays;
    // The tips; last, so that the loupes' view of the desktop goes first.
    std::unique_ptr<DesktopTips> m_tips;
    std::unique_ptr<DesktopActions> m_actions;
};

} // namespace korvo::game::level
