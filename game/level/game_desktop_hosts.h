/*
 * Binds a level desktop to the parts that do its work, with small adapters in between. A part
 * calls its host interface, the adapter behind that interface holds a reference to the desktop,
 * and the answer comes from the desktop's members or from another part found through m_parts. Two
 * parts therefore meet only by way of an adapter here, and the state they share stays in the
 * desktop and its game. The adapters are built before the parts and outlive them. Some parts are
 * made with the record while others start null and must be filled before an adapter dereferences
 * them.
 */
#pragma once
// The desktop's parts and the adapters through which they reach it, as the one record the
// desktop owns: each adapter answers its part's host interface from the desktop's members,
// so the desktop's header needs neither the parts' headers nor their hosts' members. What
// an adapter answers beyond a member or two is in game_desktop_hosts.cpp. Only the
// desktop's own sources include this.
#include "game/level/desktop/desktop_actions.h"
#include "game/level/desktop/desktop_cursor.h"
#include "game/level/desktop/desktop_editor.h"
#include "game/level/desktop/desktop_effects.h"
#include "game/level/desktop/desktop_keys.h"
#include "game/level/desktop/desktop_locations.h"
#include "game/level/desktop/level_end.h"
#include "game/level/desktop/desktop_looks.h"
#include "game/level/desktop/desktop_overlays.h"
#include "game/level/desktop/desktop_renderers.h"
#include "game/level/desktop/desktop_view.h"
#include "game/level/desktop/level_progress.h"
#include "game/level/desktop/level_saves.h"
#include "game/level/desktop/desktop_tasks.h"
#include "game/level/desktop/desktop_tips.h"
#include "game/level/desktop/developer_keys.h"
#include "game/level/desktop/mini_game_preparation.h"
#include "game/level/game_desktop.h"
#include "game/level/game_interface_by_desktop.h"
#include "game/level/hud/interface.h"
#include "game/level/level_tutor.h"
#include "game/level/view/ambient_sounds.h"
#include "game/level/view/mirror_cursor.h"
#include "game/flow/flow_dialogs.h"
#include "game/level/simple_game_creator.h"
#include "game/logic/game/game.h"
#include "game/logic/objects/game_action.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"

#include <memory>
#include <string>

namespace korvo::game::level {

// A nested type of the desktop, so its adapters can use the desktop's private members. Code that
// follows m_parts or destroys the record needs this full definition, because deleting through the
// unique_ptr members needs each part's complete type.
struct GameDesktop::Parts {
    // The adapters, before the parts, which keep them.
    struct Hosts {
        // Each adapter only stores the reference it is given, so the desktop may still be under
        // construction when this runs. Since the adapters declare no data beyond that reference, a
        // new one needs three things: its struct, its field below and its entry in this list, kept
        // in the same order as the fields.
        explicit Hosts(GameDesktop& desktop)
            : hud(desktop), editor(desktop), mirror(desktop), locations(desktop), end(desktop), actions(desktop),
              mini_game(desktop), developer(desktop), keys(desktop), tips(desktop), tasks(desktop), saves(desktop),
              progress(desktop), view(desktop), effects(desktop), cursor(desktop), overlays(desktop),
              renderers(desktop), looks(desktop)
        {
        }

        // The system cursor is shown (a desktop without a screen system has one).
        static bool cursor_visible();

        // ---- the HUD's view of the level ----
        struct Hud : InterfaceHost {
            explicit Hud(GameDesktop& desktop) : d(desktop) {}
            engine::Control& control() override { return d; }
            // The game pointer is dereferenced with no check, here and in the other adapters that
            // return a game reference, so the desktop must have a game before such a call is made.
            logic::Game& game() override { return *d.m_game; }
            std::string level_id() const override { return d.level_id(); }
            float play_time() const override;
            int level_score() const override;
            // The HUD lies over the scene unzoomed: it sees the mouse in screen coordinates.
            math::Point2<int> cursor_pos() const override { return d.m_parts->view->mouse_pos(); }
            bool game_paused() const override { return d.game_paused(); }
            // The qualified name is needed: inside this struct a plain cursor_visible() would find
            // this very method and recurse without end.
            bool cursor_visible() const override { return Parts::Hosts::cursor_visible(); }
            bool has_ghosts() const override { return d.has_ghosts(); }
            void draw_after_background(fw::Graphics& g, float dt) override
            {
                // The effects part draws the ghosts but the HUD picks the moment, right after its
                // own background, so whatever the HUD draws later lies over them.
                d.m_parts->effects->draw_hud_ghosts(g, dt);
            }
            HudRect ghosts_rect() const override;
            // Leaving the level and being the top screen are one condition here: both methods
            // return the same desktop answer. A change to one rule does not reach the other by
            // itself.
            bool may_leave_level() const override { return d.owner_screen_on_top(); }
            bool owner_screen_on_top() const override { return d.owner_screen_on_top(); }
            void send_packet(const logic::GameAction& action) override { d.send_packet(action); }
            void show_tip_on_objs(const logic::TipActions& objs) override { d.show_tip_on_objs(objs); }
            void show_tip_not_available() override { d.show_tip_not_available(); }
            void save_if_in_progress() override { d.save_if_in_progress(); }
            // Handed out as a raw pointer, so a desktop without a scene answers null here instead
            // of failing.
            scene::GameInterface* drawing_services() override { return d.m_scene.get(); }
            bool level_started() const override { return d.level_started(); }
            // The dialog's OK restarts the level through the level end's restarter.
            void confirm_restart() override
            {
                // The dialog gets the adapter hosts.end, seen as a LevelRestarter, and not the
                // LevelEnd part, so it can be opened even while the end part is null. The adapter
                // lives inside this record, so the pointer is good only as long as the desktop's
                // parts are.
                shell::push_modal_screen(flow::create_confirm_level_restart_screen(&d.m_parts->hosts.end));
            }
            // The adapter keeps the desktop and not the game or a part, so each call reads
            // whatever m_game and m_parts hold at that moment. A part that stored a returned
            // reference instead of asking again would go on using the old object if the desktop
            // put another in its place.
            GameDesktop& d;
        };

        // ---- what the level editor's side is given ----
        struct Editor : DesktopEditorHost {
            explicit Editor(GameDesktop& desktop) : d(desktop) {}
            logic::Game& editor_game() override { return *d.m_game; }
            math::Point2<int> editor_mouse() const override
            {
                // The view's mouse position is shifted by the desktop's own absolute position.
                // With the desktop at (10, 20) and the view's mouse at (100, 50), the editor
                // receives (110, 70).
                return d.absolute_position() + d.m_parts->view->mouse_pos();
            }
            GameDesktop& d;
        };

        // ---- what the mirror cursor reads ----
        struct Mirror : MirrorCursor::Source {
            explicit Mirror(GameDesktop& desktop) : d(desktop) {}
            int play_mode() const override { return d.m_game->play_mode(); }
            // A reference into the game's own boxes, not a copy, so it follows changes to them and
            // must not be kept beyond the life of the game.
            const logic::WindowBoxes& picture_boxes() const override { return d.m_game->windows(); }
            bool editor() const override { return d.m_game->mode() == logic::Game::editor; }
            // Read afresh on every call. The flag is changed through set_enable_click_on_objs,
            // which the end's, the actions' and the tips' adapters can all reach, so the mirror
            // cursor should not remember an earlier answer.
            bool clicks_reach_objs() const override { return d.m_enable_click_on_objs; }
            bool screen_on_top() const override { return d.owner_screen_on_top(); }
            math::Point2<float> cursor() const override { return d.cursor_pos_f(); }
            void draw_cursor(fw::Graphics& graphics, const math::Point2<int>& at) override;
            GameDesktop& d;
        };

        // ---- what the location changes read ----
        struct Locations : DesktopLocationsHost {
            explicit Locations(GameDesktop& desktop) : d(desktop) {}
            math::RectI locations_free_rect() const override { return d.free_rect(); }
            math::Point2<int> locations_cursor_pos() const override { return d.cursor_pos(); }
            bool locations_clicks_reach_objs() const override { return d.m_enable_click_on_objs; }
            std::string locations_level_id() const override { return d.level_id(); }
            // Null while the desktop has no HUD, which is a normal state, so the caller has to
            // test the pointer before using it. The task list's adapter hands out the same pointer
            // on the same terms.
            Interface* locations_hud() const override { return d.m_parts->hud.get(); }
            void send_locations_action(const logic::GameAction& action) override { d.send_packet(action); }
            // Goes through m_scene without a check, unlike the HUD's drawing_services, so location
            // changes need the scene to exist already.
            logic::GamePacketSender* locations_packets() const override { return d.m_scene->packet_sender(); }
            GameDesktop& d;
        };

        // ---- what the level's end is given; the restart of its complete screen ----
        struct End : LevelEndHost, flow::LevelRestarter {
            // One object plays two roles: the host that LevelEnd asks, and the LevelRestarter that
            // screens call when the player wants the level again. restart_level serves the second
            // role.
            explicit End(GameDesktop& desktop) : d(desktop) {}
            void restart_level() override { d.restart_level(); }
            logic::Game& end_game() override { return *d.m_game; }
            // The session may be null; the progress adapter's has_session tests this same pointer.
            core::Session* end_session() const override { return d.m_session; }
            std::string end_level_id() const override { return d.level_id(); }
            std::string end_level_name() const override { return d.m_level_info.level_name; }
            bool end_screen_on_top() const override { return d.owner_screen_on_top(); }
            // Actions have two ways out of here. This one goes to the desktop's subscribers, while
            // send_end_action below goes through send_packet. The two are not interchangeable, so
            // a new call has to choose its route deliberately.
            void ask_subscribers(const logic::GameAction& action) override { d.send_to_subscribers(action); }
            void send_end_action(const logic::GameAction& action) override { d.send_packet(action); }
            void play_end_sound(const std::string& name, bool random_variant) override
            {
                d.play_sound(name, random_variant);
            }
            gui::ImagesCache& end_images() override { return d.m_images_cache; }
            bool clicks_on_objs_enabled() const override { return d.m_enable_click_on_objs; }
            // The end can only switch clicks off: the value is fixed to false, and this adapter
            // offers no way to switch them on again.
            void disable_clicks_on_objs() override { d.set_enable_click_on_objs(false); }
            void drop_saved_game() override { d.m_parts->progress->drop_saved_game(); }
            void restore_level_start() override { d.m_parts->progress->restore_level_start(); }
            // The end asks the progress part, and that part can ask back through its own host
            // whether the failure has been handled, which is answered by the end. Take care that a
            // change on either side does not turn this into a loop.
            bool level_lost() override { return d.m_parts->progress->level_lost(); }
            bool has_ghosts() const override { return d.has_ghosts(); }
            // Returns the adapter itself as a LevelRestarter, so the complete screen restarts the
            // level by the same path as the HUD's confirmation dialog.
            flow::LevelRestarter& end_restarter() override { return *this; }
            std::shared_ptr<fw::MemoryImage> scene_snapshot() override { return d.snapshot(); }
            std::shared_ptr<fw::MemoryImage> hud_snapshot() override;
            GameDesktop& d;
        };

        // ---- what the game actions are given ----
        struct Actions : DesktopActionsHost {
            // The actions part works out what an action asks for, and this adapter picks who
            // carries it out: the looks for light, the effects for animations and fouls, the
            // mini-game preparation for mini-games and dialogs, the tasks for flights and mission
            // questions. Support for a new action usually means one more forwarding method here.
            explicit Actions(GameDesktop& desktop) : d(desktop) {}

            logic::Game& actions_game() override { return *d.m_game; }
            core::Session* actions_session() const override { return d.m_session; }
            logic::CampaignProgressData* actions_campaign_data() override { return d.m_creator->campaign_data(); }
            scene::GameInterface& actions_scene() override { return d.scene(); }
            math::Point2<int> actions_cursor_pos() const override { return d.cursor_pos(); }
            bool actions_screen_on_top() const override { return d.owner_screen_on_top(); }
            bool actions_level_started() const override { return d.m_parts->progress->started(); }
            float actions_level_start_time() const override { return d.m_parts->progress->start_time(); }
            void send_to_subscribers(const logic::GameAction& action) override { d.send_to_subscribers(action); }
            void play_action_sound(const std::string& name, bool random_variant) override
            {
                d.play_sound(name, random_variant);
            }
            void show_modal_screen(const std::shared_ptr<screens::Screen>& screen) override
            {
                shell::push_modal_screen(screen);
            }
            // The tutor decides whether a bad click counts as a foul, given whether tutoring is
            // enabled. The tutor is not made by the record's constructor and is not checked here,
            // so it must be in place before clicks are handled.
            bool bad_click_counts() override { return d.m_parts->tutor->foul_allowed(d.tutoring_enabled()); }
            void keep_progress_after_frame() override { d.m_parts->progress->keep_after_frame(); }

            void change_tutoring_disabling(bool enable) override { d.change_tutoring_disabling(enable); }
            void change_tooltips_disabling(bool enable) override { d.change_tooltips_disabling(enable); }
            void set_enable_click_on_objs(bool enable) override { d.set_enable_click_on_objs(enable); }

            void light_source_switched(const logic::GameAction& action) override
            {
                d.m_parts->looks->on_light_source_switched(action);
            }
            void level_objs_created() override
            {
                // A desktop without a HUD also gets here, hence the check. The light sources are
                // rebuilt in both cases, since they belong to the scene and not to the HUD.
                if (d.m_parts->hud)
                    d.m_parts->hud->clear_panels();
                d.m_parts->looks->rebuild_light_sources();
            }
            void obj_state_light(const logic::GameAction& action) override
            {
                d.m_parts->looks->on_obj_state_set_light(action);
            }
            void play_animation(const logic::GameAction& action) override
            {
                d.m_parts->effects->play_animation(action);
            }
            void show_take_obj_effects(const logic::GameAction& action) override
            {
                d.m_parts->effects->show_take_obj_effects(action);
            }
            void bonus_task_success(const logic::GameAction& action) override
            {
                d.m_parts->effects->show_bonus_task_success(action);
            }
            void bonus_task_fail() override { d.m_parts->effects->show_bonus_task_fail(); }
            void start_scene_foul(int fouls_type) override { d.m_parts->effects->start_scene_foul(fouls_type); }
            void preload_mini_game(const logic::GameAction& action) override
            {
                d.m_parts->mini_game->preload_mini_game(action);
            }
            void run_mini_game(const logic::GameAction& action) override
            {
                d.m_parts->mini_game->run_mini_game(action);
            }
            void preload_dialog(const logic::GameAction& action) override
            {
                d.m_parts->mini_game->preload_dialog(action);
            }
            void answer_may_complete_mission(const logic::GameAction& action) override
            {
                d.m_parts->tasks->answer_may_complete_mission(action);
            }
            void start_compound_part_flight(const logic::GameAction& action) override
            {
                d.m_parts->tasks->start_compound_part_flight(action);
            }

            GameDesktop& d;
        };

        // ---- what the mini-game preparation is given ----
        struct MiniGame : MiniGameHost {
            explicit MiniGame(GameDesktop& desktop) : d(desktop) {}
            void show_mini_game_screen(const std::shared_ptr<screens::Screen>& screen) override
            {
                shell::push_modal_screen(screen);
            }
            // This and release_level_game pass straight to the desktop's game_retain and
            // game_release. The adapter counts nothing, so the mini-game preparation itself must
            // match each hold with a release, on its failure paths too.
            void hold_level_game() override { d.game_retain(); }
            void release_level_game() override { d.game_release(); }
            GameDesktop& d;
        };

        // ---- where the keys pressed on the desktop go ----
        struct Keys : DesktopKeysHost {
            explicit Keys(GameDesktop& desktop) : d(desktop) {}
            // The editor's answer is passed back unchanged, which leaves it to DesktopKeys to
            // decide what follows from it.
            bool editor_key(int key) override { return d.m_parts->editor->on_key(key); }
            bool show_break() override;
            void show_pause() override;
            void hold_scroll_key(bool left, bool held) override;
            void developer_key(int key, bool control_down) override
            {
                // The key passes through two adapters: DesktopKeys calls this one, which calls
                // DeveloperKeys, which then acts on the level through the Developer adapter below.
                d.m_parts->developer_keys->on_key_press(key, control_down);
            }
            GameDesktop& d;
        };

        // ---- what the developer's keys are given ----
        struct Developer : DeveloperKeysHost {
            explicit Developer(GameDesktop& desktop) : d(desktop) {}
            bool developer_keys_on() const override;
            bool has_level_info() const override { return d.has_level_info(); }
            bool complete_level_now() override;
            bool fail_level_now() override;
            bool editor_control_focused() const override;
            void restart_level() override { d.restart_level(); }
            // Saving goes directly to the saves part, while loading goes through the progress
            // part, whose host also offers the steps around a load, such as clearing the renderers
            // and announcing that the game was replaced.
            bool save_level_state() override { return d.m_parts->saves->save_level_state(); }
            bool load_saved_level() override { return d.m_parts->progress->load_saved_level(); }
            void save_texts() override;
            GameDesktop& d;
        };

        // ---- what the tips are given ----
        struct Tips : DesktopTipsHost {
            explicit Tips(GameDesktop& desktop) : d(desktop) {}
            scene::GameInterface& tips_scene() override { return d.scene(); }
            void draw_renderers(fw::Graphics& graphics) override { d.draw_renderers(graphics); }
            bool enable_click_on_objs() const override { return d.enable_click_on_objs(); }
            void set_enable_click_on_objs(bool enable) override { d.set_enable_click_on_objs(enable); }
            std::shared_ptr<logic::MaterialObj> obj_under_cursor() const override { return d.obj_under_cursor(); }
            math::Point2<int> cursor_pos() const override { return d.cursor_pos(); }
            engine::Control& hint_parent() override { return d; }
            void play_tip_sound() override { d.play_sound("data/sound/game/tip"); }
            // Scrolling for a tip uses the view's ordinary path: the view part moves the planes of
            // the game through its own host, so tips need no knowledge of the planes.
            void scroll_by(float distance) override { d.m_parts->view->scroll_by(distance); }
            void ask_subscribers(const logic::GameAction& action) override { d.send_to_subscribers(action); }
            void send_tip_packet(const logic::GameAction& action) override { d.send_packet(action); }
            GameDesktop& d;
        };

        // ---- what the task list's work is given ----
        struct Tasks : DesktopTasksHost {
            explicit Tasks(GameDesktop& desktop) : d(desktop) {}
            scene::GameInterface& tasks_scene() override { return d.scene(); }
            logic::Game& tasks_game() override { return *d.m_game; }
            Interface* tasks_hud() const override { return d.m_parts->hud.get(); }
            void ask_subscribers(const logic::GameAction& action) override { d.send_to_subscribers(action); }
            GameDesktop& d;
        };

        // ---- what the saves are given ----
        struct Saves : LevelSavesHost {
            explicit Saves(GameDesktop& desktop) : d(desktop) {}
            core::Session* session() const override { return d.m_session; }
            std::string level_id() const override { return d.level_id(); }
            // A writable reference to the desktop's own level info. Whatever the saves write there
            // is seen at once by the other readers of m_level_info, among them the level name for
            // the end and the folder path for the overlays and the lighting file.
            shell::LevelPath& saved_level_info() override { return d.m_level_info; }
            logic::Game& saved_game() override { return *d.m_game; }
            scene::FoulBlot& saved_blot() override { return d.m_parts->effects->blot(); }
            // Reading the saved game is left to the desktop's game creator. Nothing is announced
            // from here; the progress host has game_replaced for that.
            void restore_saved_game(io::IStream& in) override { d.m_creator->restore_game(in); }
            GameDesktop& d;
        };

        // ---- what the saved game's decisions are given ----
        struct Progress : LevelProgressHost {
            explicit Progress(GameDesktop& desktop) : d(desktop) {}
            bool has_level_info() const override { return d.has_level_info(); }
            bool level_in_play() const override { return d.level_in_play(); }
            bool has_session() const override { return d.m_session != nullptr; }
            std::optional<std::int32_t> mission_state() const override;
            // Asks the effects' adapter and not the effects part, because the count is worked out
            // in the adapter. An empty optional means there is no count to give, which callers
            // must keep apart from zero fouls left. The method can be const although the one it
            // calls is not, since constness does not pass through the reference d.
            std::optional<int> level_fouls_left() const override { return d.m_parts->hosts.effects.level_fouls_left(); }
            // The end part is made after the record itself, and it is dereferenced here without a
            // check, so it has to exist before the progress part asks about a failure.
            bool failure_handled() const override { return d.m_parts->end->failure_handled(); }
            bool saved_game_exists() const override;
            // The progress part decides and the saves part performs: from here on the calls about
            // stored state are plain forwards. The state kept for a level restart has its own save
            // and load pair, separate from the ordinary saved game, and the two pairs should not
            // be mixed.
            bool has_saved_game() const override { return d.m_parts->saves->has_saved_game(); }
            bool load_level_state() override { return d.m_parts->saves->load_level_state(); }
            bool save_level_state() override { return d.m_parts->saves->save_level_state(); }
            void remove_saved_game() override { d.m_parts->saves->remove_saved_game(); }
            bool save_state_for_level_restart() override { return d.m_parts->saves->save_state_for_level_restart(); }
            bool load_state_for_level_restart() override { return d.m_parts->saves->load_state_for_level_restart(); }
            void save_profiles() override;
            // Resetting the game, clearing the renderers and creating a new game are separate
            // calls that this adapter does not combine. Their order, and making sure that none is
            // left out, is the progress part's task.
            void reset_game() override { d.m_game->reset(); }
            void clear_renderers() override { d.m_parts->renderers->clear(); }
            void create_new_game() override { d.create_new_game(); }
            void game_replaced(bool resumed) override;
            void cancel_announced() override;
            void set_level_anew() override;
            GameDesktop& d;
        };

        // ---- what the view is given ----
        struct View : DesktopViewHost {
            explicit View(GameDesktop& desktop) : d(desktop) {}
            math::Point2<int> view_origin() const override { return d.absolute_position(); }
            void move_planes(float dx) override { d.m_game->move_planes(dx); }
            // The desktop less the HUD panel.
            ScrollArea scroll_area() const override;
            GameDesktop& d;
        };

        // ---- what the actors and fouls are given ----
        struct Effects : DesktopEffectsHost {
            explicit Effects(GameDesktop& desktop) : d(desktop) {}
            // The desktop's one scene, given here as a SceneDesktop; other adapters return the
            // same d.scene() as a GameInterface.
            scene::SceneDesktop& effects_scene() override { return d.scene(); }
            gui::ImagesCache& effects_images() override { return d.m_images_cache; }
            void play_effect_sound(const std::string& name) override { d.play_sound(name); }
            std::int32_t fouls_type() const override;
            // The HUD is optional, so the effects can ask first instead of relying on it being
            // there.
            bool has_hud() const override { return d.m_parts->hud != nullptr; }
            int fouls_left() const override;
            void take_foul() override;
            std::optional<int> level_fouls_left() override;
            float bad_clicks_error() const override { return d.m_game->bad_clicks.error; }
            logic::Game& effects_game() override { return *d.m_game; }
            const ScoreGroups* score_groups() const override;
            bool start_take_flight(const logic::GameAction& action) override
            {
                // Here the effects hand a taken object's flight over to the tasks part. The
                // returned bool goes back to the effects unchanged, so they can choose what to do
                // when no flight was started.
                return d.m_parts->tasks->start_take_flight(action);
            }
            void ask_subscribers(const logic::GameAction& action) override { d.send_to_subscribers(action); }
            std::optional<math::RectI> bonus_task_rect() const override;
            void add_bonus_task_score(std::int32_t prize) override;
            GameDesktop& d;
        };

        // ---- what the cursor's choice is given ----
        struct Cursor : DesktopCursorHost {
            explicit Cursor(GameDesktop& desktop) : d(desktop) {}
            gui::CursorManager* cursor_manager() const override { return d.scene().cursor_manager(); }
            int screen_cursor_number() const override;
            bool enable_click_on_objs() const override { return d.enable_click_on_objs(); }
            std::string logic_cursor() const override { return d.m_game->cursor(); }
            int hud_cursor_type() const override;
            int location_cursor_type() const override;
            bool ghosts_flying() const override { return d.has_ghosts(); }
            bool hittable_ghost_under_cursor() const override;
            float game_time() const override { return d.game_time(); }
            float last_ghost_hit_time() const override { return d.m_parts->effects->last_ghost_hit_time(); }
            bool fouls_hide_cursor() const override;
            float bad_clicks_error() const override { return d.m_game->bad_clicks.error; }
            GameDesktop& d;
        };

        // ---- what the developer's overlays are given ----
        struct Overlays : DesktopOverlaysHost {
            explicit Overlays(GameDesktop& desktop) : d(desktop) {}
            // A pointer and not a reference, so the overlays can be asked to draw with no game:
            // they then get null.
            const logic::Game* overlays_game() const override { return d.m_game.get(); }
            const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& overlays_renderers() const override
            {
                return d.m_parts->renderers->list();
            }
            std::string overlays_level_folder() const override { return d.m_level_info.folder_path; }
            ViewRect overlays_view() const override { return d.m_parts->view->view(); }
            void play_open_obj_stars(const std::shared_ptr<logic::Obj>& obj) override;
            GameDesktop& d;
        };

        // ---- what the renderers' list is given ----
        struct Renderers : DesktopRenderersHost {
            explicit Renderers(GameDesktop& desktop) : d(desktop) {}
            const logic::Game& renderers_game() const override { return *d.m_game; }
            bool plane_drawn(std::int32_t plane) const override;
            // The renderers part chooses when in its drawing the lighting comes, and the looks
            // part does the drawing. The looks are destroyed before the renderers, so the
            // renderers must not draw while the record is being torn down.
            void draw_lighting(fw::Graphics& graphics) override { d.m_parts->looks->draw_lighting(graphics); }
            math::Point2<int> desktop_size() const override { return {d.dimensions().x, d.dimensions().y}; }
            GameDesktop& d;
        };

        // ---- what the looks are given ----
        struct Looks : DesktopLooksHost {
            explicit Looks(GameDesktop& desktop) : d(desktop) {}
            logic::Game& looks_game() override { return *d.m_game; }
            const logic::ObjsDataManager* looks_catalogue() const override { return d.m_objs_data_manager.get(); }
            gui::ImagesCache& looks_images() override { return d.m_images_cache; }
            const std::vector<std::shared_ptr<scene::BasicGameRenderer>>& looks_renderers() const override
            {
                // The list itself, not a copy. Adding a renderer while walking over it could
                // invalidate the iterators, so gather the new ones first and add them afterwards.
                return d.m_parts->renderers->list();
            }
            std::shared_ptr<scene::BasicGameRenderer> looks_renderer_of(const logic::Obj& obj) const override
            {
                return d.find_renderer(obj);
            }
            void add_looks_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer) override
            {
                // The pointer arrived by value and is moved on, so the looks' share of the
                // renderer passes to the desktop without an extra reference count.
                d.add_renderer(std::move(renderer));
            }
            scene::GameInterface& looks_scene() override { return d.scene(); }
            engine::Control& looks_control() override { return d; }
            bool add_task_renderer(const std::shared_ptr<logic::Obj>& obj) override;
            std::string looks_lighting_file() const override
            {
                // The condition covers both tests: without a created game or without level info
                // the result is an empty string. Otherwise the extension is appended to the folder
                // path, so the file lies beside the level's folder and not in it: a folder path of
                // levels/cellar gives levels/cellar.xml.
                return d.m_game->created() && d.has_level_info() ? d.m_level_info.folder_path + ".xml" : std::string();
            }
            math::Point2<int> looks_size() const override { return {d.dimensions().x, d.dimensions().y}; }
            math::Point2<int> looks_mouse() const override { return d.m_parts->view->mouse_pos(); }
            math::Point2F looks_cursor() const override { return d.cursor_pos_f(); }
            bool torch_held() const override
            {
                // All four conditions must hold, and they are tested from left to right, so the
                // names are searched only in a created game that is not paused. Pausing therefore
                // turns the answer to false even though the name is still in the game.
                return !d.m_game->paused() && d.has_level_info() && d.m_game->created() &&
                       d.m_game->names_contain(StrDup("torch"));
            }
            GameDesktop& d;
        };

        Hud hud;
        Editor editor;
        Mirror mirror;
        Locations locations;
        // The adapters share their names with the parts they serve: hosts.end is this adapter and
        // is there from the start, while the record's own end is a pointer to the LevelEnd part
        // and may be null.
        End end;
        Actions actions;
        MiniGame mini_game;
        Developer developer;
        Keys keys;
        Tips tips;
        Tasks tasks;
        Saves saves;
        Progress progress;
        View view;
        Effects effects;
        Cursor cursor;
        Overlays overlays;
        Renderers renderers;
        Looks looks;
    };

    // Gives each part its adapter, apart from the background creator, which takes none. The HUD,
    // the ambient sounds, the mirror cursor, the upper control, the locations, the end and the
    // tutor stay null here. A part's constructor should do no more than keep its host: many
    // adapter methods go through the desktop's m_parts, which cannot be relied on until this
    // constructor has returned.
    explicit Parts(GameDesktop& desktop)
        : hosts(desktop), saves(std::make_unique<LevelSaves>(hosts.saves)),
          progress(std::make_unique<LevelProgress>(hosts.progress)),
          mini_game(std::make_unique<MiniGamePreparation>(hosts.mini_game)),
          background_creator(std::make_unique<shell::ScreensBackgroundCreator>()),
          developer_keys(std::make_unique<DeveloperKeys>(hosts.developer)),
          keys(std::make_unique<DesktopKeys>(hosts.keys)), view(std::make_unique<DesktopView>(hosts.view)),
          cursor(std::make_unique<DesktopCursor>(hosts.cursor)),
          effects(std::make_unique<DesktopEffects>(hosts.effects)),
          renderers(std::make_unique<DesktopRenderers>(hosts.renderers)),
          looks(std::make_unique<DesktopLooks>(hosts.looks)), editor(std::make_unique<DesktopEditor>(hosts.editor)),
          tasks(std::make_unique<DesktopTasks>(hosts.tasks)),
          overlays(std::make_unique<DesktopOverlays>(hosts.overlays)), tips(std::make_unique<DesktopTips>(hosts.tips)),
          actions(std::make_unique<DesktopActions>(hosts.actions))
    {
    }

    // First, so it is built before any part and destroyed after all of them: a part may keep a
    // reference to its adapter for its whole life. Moving this field below the parts would hand
    // them adapters that are not yet constructed.
    Hosts hosts;
    // ---- the parts, in the order they are made and the reverse of their going ----
    std::unique_ptr<LevelSaves> saves;
    // What becomes of the saved game: the level's start, its steps, its end, its restart.
    std::unique_ptr<LevelProgress> progress;
    std::unique_ptr<MiniGamePreparation> mini_game;
    // The screens announced for this level alone.
    std::unique_ptr<shell::ScreensBackgroundCreator> background_creator;
    std::unique_ptr<DeveloperKeys> developer_keys;
    // Where a key pressed on the desktop goes (the editor's, the player's, the developer's).
    std::unique_ptr<DesktopKeys> keys;
    // Holds the mouse position and the visible area that several adapters read, and does the
    // scrolling.
    std::unique_ptr<DesktopView> view;
    std::unique_ptr<DesktopCursor> cursor;
    // The actors and fouls: before the renderers, which tell them when they go.
    std::unique_ptr<DesktopEffects> effects;
    // Owns the list of renderers that the overlays and the looks read by reference.
    std::unique_ptr<DesktopRenderers> renderers;
    // The HUD, made only for a level.
    std::unique_ptr<Interface> hud;
    std::unique_ptr<AmbientSounds> ambient;
    std::unique_ptr<MirrorCursor> mirror;
    // Drawn above the desktop and the HUD: the top list and the level's complete effect.
    std::unique_ptr<UpperControl> upper;
    // Null after construction; its adapter in hosts is ready, so it can be made at any later
    // moment.
    std::unique_ptr<DesktopLocations> locations;
    // Null after construction, yet the progress adapter asks it about a handled failure without a
    // check, so it must be set before a level can be lost.
    std::unique_ptr<LevelEnd> end;
    // Declared after the renderers and the HUD, so it goes before them and may still refer to the
    // renderers while it is destroyed.
    std::unique_ptr<DesktopLooks> looks;
    // Null after construction; needed as soon as the actions ask whether a bad click counts.
    std::unique_ptr<Tutor> tutor;
    std::unique_ptr<DesktopEditor> editor;
    // The task list's work on the scene (it listens to the task list's elements).
    std::unique_ptr<DesktopTasks> tasks;
    std::unique_ptr<DesktopOverlays> overlays;
    // The tips; last but one, so that the loupes' view of the desktop goes first.
    std::unique_ptr<DesktopTips> tips;
    // Made last and destroyed first: its adapter leads to many of the other parts, so no action
    // should still be handled once those begin to go.
    std::unique_ptr<DesktopActions> actions;
};

} // namespace korvo::game::level
