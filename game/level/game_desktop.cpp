/*
 * Runs one level on the screen: it sets the level up, steps and draws it each frame and turns the
 * player's input into game actions. Most of the work is handed to the members of m_parts, which
 * share the game, the scene and the level info held here. set_level prepares everything and ends
 * in start_level, which enables the desktop; until then update does little and on_draw nothing.
 * Input goes through on_event to the scene, the keys or the editor, and actions go to the
 * session's subscribers. Pauses are taken and given back in pairs, so each one needs its own
 * resume.
 */
#include "game/level/game_desktop.h"
#include "game/level/game_desktop_hosts.h"
#include "game/level/game_interface_by_desktop.h"

#include "data_access/config.h"
#include "engine/gui/events.h"
#include "engine/gui/skin.h"
#include "engine/sound.h"
#include "framework/app_base.h"
#include "framework/graphics.h"
#include "framework/widget_manager.h"
#include "game/core/campaign/results.h"
#include "game/core/campaign/session.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_interface.h"
#include "game/gui/cursor_manager.h"
#include "game/level/desktop/contour_pictures.h"
#include "game/level/tasks/group_take_flight.h"
#include "game/level/tasks/take_flights.h"
#include "game/level/view/cursor_scroll.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/material_obj.h"
#include "game/logic/objects/shape.h"
#include "game/logic/tasklist/mission.h"
#include "game/scene/effects/click_marks.h"
#include "game/scene/ghosts/ghost_renderer.h"
#include "game/scene/obj_contours.h"
#include "game/scene/obj_renderer.h"
#include "game/scene/obj_shape.h"
#include "game/shell/game_screen_system.h"
#include "imaging/images/memory_image.h"
#include "k/log.h"

#include <algorithm>
#include <limits>
#include <string>

namespace korvo::game::level {

using logic::GameAction;
namespace ev = engine::events;

namespace {

LogChannel log_desktop("game.desktop", log_kind_info);
LogChannel log_desktop_error("game.desktop", log_kind_error);
// The marking editor and the developer's keys are a developer's tools.
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

} // namespace

// ---- GameDesktop: structure ----

GameDesktop::GameDesktop(engine::Control* parent, const shell::GameScreenData& data, core::Session* session)
    : m_session(session), m_objs_data_reader(std::make_shared<core::ObjsDataReader>()),
      m_level_info(data.level() ? *data.level() : shell::LevelPath{}), m_game(std::make_unique<logic::Game>()),
      m_scene(std::make_unique<GameInterfaceByGameDesktop>(*this)),
      m_creator(std::make_unique<SimpleGameCreator>(*this)), m_parts(new Parts(*this))
{
    // The desktop can also be built without a parent, and then the view gets no pan and zoom
    // control below.
    if (parent)
        parent->add_child(this);
    if (!data.level())
        soft_check_failed("data.level_info");
    if (m_session)
        m_objs_data_reader->assign(m_session->objs_data_reader());
    // The HUD comes before the tutor, the lighting and the editor, and the parts that follow are
    // made once all of these exist.
    make_hud();
    make_looks_members();
    if (parent)
        m_parts->view->make_pan_zoom(this);
    m_parts->ambient = std::make_unique<AmbientSounds>(AmbientSounds::engine_services([this] { return game_time(); }));
    m_parts->mirror = std::make_unique<MirrorCursor>(m_parts->hosts.mirror);
    make_upper_control();
    m_parts->locations = std::make_unique<DesktopLocations>(m_parts->hosts.locations);
    m_parts->end = std::make_unique<LevelEnd>(m_parts->hosts.end);
    // Without a session there is no packet sender, so the tasks listen to nobody and
    // send_to_subscribers does nothing.
    if (m_session)
        m_parts->tasks->listen_to(m_session->packet_sender());
}

// The body runs before any member is destroyed, so the progress part can still reach the game and
// the other parts while it leaves the level.
GameDesktop::~GameDesktop() { m_parts->progress->leave(); }

// False in the editor as well as without a level; update relies on it so that editing neither adds
// to the player's play time nor drives the tutor.
bool GameDesktop::level_in_play() const { return has_level_info() && m_game->mode() != logic::Game::editor; }

void GameDesktop::game_retain() { m_game->pause(); }

void GameDesktop::game_release() { m_game->resume(); }

bool GameDesktop::game_paused() const { return m_game->paused(); }

float GameDesktop::game_time() const { return m_game->play_time(); }

void GameDesktop::PartsDeleter::operator()(Parts* parts) const { delete parts; }

std::string GameDesktop::level_id() const
{
    // The id from the campaign's action goes first and the level's name is only the fallback.
    // Saved games and results are kept under this id, so a change in the choice would cut a level
    // off from its earlier ones.
    const StrDup id = m_level_info.action_id.level_id();
    return id.empty() ? m_level_info.level_name : id.str();
}

void GameDesktop::set_enable_click_on_objs(bool enable)
{
    // Setting the value it already has is reported, as a sign of unpaired calls, but the
    // assignment is made all the same.
    soft_check(m_enable_click_on_objs != enable, "m->enable_click_on_objs != v");
    m_enable_click_on_objs = enable;
}

void GameDesktop::change_tutoring_disabling(bool enable)
{
    // Requests are counted, not switched: two calls with false give 2 and one with true leaves 1.
    // A call with true that has no partner takes the counter below zero, which the check reports.
    // set_level puts the counter back to 0.
    m_tutoring_disabling += enable ? -1 : 1;
    soft_check(m_tutoring_disabling >= 0, "m->tutoring_disabling_counter >= 0");
}

void GameDesktop::change_tooltips_disabling(bool enable)
{
    m_tooltips_disabling += enable ? -1 : 1;
    soft_check(m_tooltips_disabling >= 0, "m->tooltips_disabling_counter >= 0");
}

void GameDesktop::play_sound(const std::string& name, bool random_variant) const
{
    // A sound player that has been set replaces the engine's sounds altogether; it gets the name
    // and the variant flag unchanged.
    if (m_sound_player) {
        m_sound_player(name, random_variant);
        return;
    }
    if (random_variant)
        gui::play_sound_rand(name);
    else
        engine::play_sound_file(name, false, false);
}

void GameDesktop::send_to_subscribers(const GameAction& action) const
{
    if (m_session)
        m_session->packet_sender().send_packet(action);
}

// ---- the level's start ----

void GameDesktop::set_level(const shell::GameScreenData& data)
{
    // What the previous level left behind goes first, since the same desktop is set up again when
    // the editor switches levels: renderers, the remembered ghost hit and dialog, the disabling
    // counters and the end state.
    m_parts->renderers->clear();
    // Any value below zero makes draw_scene give the HUD a step of 0 on the first draw, so the HUD
    // does not jump by the play time of a resumed level.
    m_last_draw_time = -std::numeric_limits<float>::infinity();
    m_parts->effects->forget_ghost_hit();
    m_parts->actions->forget_last_dialog();
    m_enable_click_on_objs = true;
    m_tutoring_disabling = m_tooltips_disabling = 0;
    level_end().clear_state();
    m_start_dialog_sent = false;
    if (data.objs_data_manager()) {
        m_objs_data_reader->assign(data.objs_data_reader());
        m_objs_data_manager = std::make_shared<logic::ObjsDataManager>(m_objs_data_reader->data());
    } else {
        m_objs_data_manager = std::make_shared<logic::ObjsDataManager>(m_objs_data_reader->data());
    }

    // True means that a saved game was taken up. The results, effects and opening dialog below
    // depend on it, so this has to come after the data manager is built and before anything that
    // reads the game.
    const bool loaded = m_parts->progress->resume_or_begin();
    add_default_results();
    // send_start_dialog_when_due reads this: a resumed level does not show its opening dialog
    // again.
    m_new_level = !loaded;
    if (!loaded)
        m_parts->actions->reset_cursor_hiding();
    m_parts->effects->set_up(loaded);
    preload_task_take_sound();
    preload_group_take_sound();
    send_to_subscribers(GameAction(logic::game_action_level_action_loading));
    m_parts->looks->install_precomputed_drawers();
    m_parts->looks->set_level_lighting();
    // Comes last, because it draws on the renderers, looks and sounds prepared above and enables
    // the desktop for its frames.
    start_level();
}

void GameDesktop::create_new_game()
{
    // A level that cannot be read does not throw to the caller: it is logged and the game reset.
    // add_default_results and start_level therefore ask created() before they touch the game.
    try {
        m_creator->create_game();
    } catch (const std::exception& e) {
        log_desktop_error.entry() << "the level " << m_level_info.folder_path << " cannot be read: " << e.what()
                                  << std::endl;
        m_game->reset();
    }
}

void GameDesktop::add_default_results()
{
    // A level nobody has finished yet shows ten made-up best results to beat.
    if (!m_session || !has_level_info() || !m_game->created())
        return;
    core::ResultsManager& results = m_session->results_manager();
    const StrDup level(level_id().c_str());
    // One result on record is enough to leave the table alone, so starting the same level again
    // does not add the ten a second time.
    if (!results.results_of(level, 1).empty())
        return;
    const logic::LevelMarkingData& marking = m_game->level_marking();
    const engine::Skin* skin = engine::skin();
    for (int k = 1; k <= 10; ++k) {
        const std::string key = "menu/best-results/default/player" + std::to_string(k);
        const std::string name = skin ? narrow(skin->text(key)) : key;
        // The first entry gets the default itself and each further one another delta. With a
        // default of 1000 and a delta of 100 the ten run from 1000 to 1900. Without a skin the
        // text key stands in for the name.
        results.add(std::make_shared<core::ScoreLevelResult>(
            StrDup(name.c_str()), level, marking.result_default() + marking.result_default_delta() * (k - 1)));
    }
}

void GameDesktop::start_level()
{
    if (!m_game->created()) {
        // A level that cannot be played is left instead of shown without an end.
        log_desktop.entry() << "the level " << m_level_info.folder_path << " cannot be played" << std::endl;
        return;
    }
    start_view_parts();
    // The view parts are reset first, because from here on update and on_draw no longer return
    // early.
    set_enabled(true);
    // Without level info the game still runs and draws, but a HUD that exists has its controls
    // hidden.
    if (!has_level_info() && m_parts->hud)
        for (engine::Control* control : m_parts->hud->controls())
            control->set_visible(false);
    // A step of zero brings the renderers up to the game's state without moving any time on, so
    // the first draw has something to show.
    update_renderers(0.0f);
    if (has_level_info())
        play_sound("data/sound/game/start_level");
    ambient_sounds()->load(m_game->level_marking().ambient_sounds(), has_level_info());
    // Has to come before send_start_dialog_when_due below, which sends nothing while
    // level_started() is false.
    m_parts->progress->note_started(m_game->play_time());
    if (has_level_info() && scene::create_task_list_contours_enabled() && m_objs_data_manager)
        write_obj_contour_pictures(*m_scene, m_game->level_marking(), *m_objs_data_manager);
    // From its first frame on, the level as it is generated is what the next start
    // resumes, whatever ends this run.
    m_parts->progress->keep_progress();
    send_start_dialog_when_due();
    // The campaign runs the level's actions once it hears which level started.
    if (!m_level_info.action_id.level_id().empty())
        send_to_subscribers(
            GameAction(logic::game_action_level_action_started,
                       std::make_shared<logic::GameActionData_Value<core::LevelActionID>>(m_level_info.action_id)));
}

void GameDesktop::set_screen_ready()
{
    m_screen_ready = true;
    send_start_dialog_when_due();
}

void GameDesktop::send_start_dialog_when_due()
{
    // The opening dialog of a level begun anew goes once both the level has started
    // and the screen may show a dialog, whichever of the two comes second.
    if (!m_screen_ready || !level_started() || !m_new_level || m_start_dialog_sent)
        return;
    // Set before the packet goes out, so that a call coming back in while the dialog is handled
    // cannot send it twice. A level without a dialog id is marked as well and sends nothing.
    m_start_dialog_sent = true;
    const std::string& id = m_game->level_marking().texts().start_dialog_id;
    if (!id.empty())
        send_packet(GameAction(logic::game_action_start_dialog,
                               std::make_shared<logic::GameActionData_StartDialog>(id, [] {})));
}

// ---- the frame ----

bool GameDesktop::owner_screen_on_top() const { return is_on_top_screen(); }

void GameDesktop::update()
{
    if (is_enabled()) {
        // Three things stop the logic: a pause, another screen on top and the level's end effect.
        // The view, the end check and the progress below are still served while it stands.
        const bool run_logic = !m_game->paused() && owner_screen_on_top() && !level_end().effect_playing();
        const bool level_shown = has_level_info() && owner_screen_on_top();
        // The developer's time factor runs the level's clock as it runs the cursor's.
        static engine::ConfigValueReadOnly<float> game_time_k("debug/@game_time_k", 1.0f);
        // With a step of 0.016 s and a factor of 2 the level moves on by 0.032 s. The play time,
        // effects and renderers all get this same dt, so they stay in step with each other.
        const float dt = step_seconds() * game_time_k.get();
        if (run_logic && m_game->created()) {
            // The game moves first, then the HUD's panels and the renderers, so that both show
            // this frame's state and not the last one's.
            m_game->update(dt);
            if (m_parts->hud) {
                m_parts->hud->set_hovered(-1);
                m_parts->hud->update_panels(dt);
            }
            update_renderers(dt);
            if (level_in_play() && m_game->mission() && m_game->mission()->state() == logic::Mission::in_progress)
                m_scene->add_player_play_time(dt);
            m_parts->effects->update(dt);
        }
        // A paused level's renderers stand still, but one that let go of its object (a
        // person removed while its tooltip holds the pause) goes now.
        if (!(run_logic && m_game->created()))
            m_parts->renderers->drop_expired();
        update_view(run_logic && m_game->created(), dt);
        if (m_parts->tutor && level_in_play() && m_game->created() && m_game->mission() &&
            m_game->mission()->state() == logic::Mission::in_progress)
            m_parts->tutor->update();
        // Asked outside the logic block, so an outcome is passed on even when the game is paused.
        // It is repeated in each frame in which the mission is no longer in progress.
        if (level_shown && m_game->mission() && m_game->mission()->state() != logic::Mission::in_progress)
            level_end().level_end(m_game->mission()->state());
        m_parts->progress->keep_if_due();
    }
    // Last in the frame: a change the developer made in the editing dialog reaches the
    // editor through its commands, which may rebuild what the frame has just used.
    m_parts->editor->update();
    m_parts->actions->show_cursor_when_due();
}

void GameDesktop::on_draw(fw::Graphics& graphics)
{
    if (!is_enabled())
        return;
    clear_background(graphics);
    m_parts->editor->fill_background(graphics);
    // The order is the stacking: background fill, the editor's fill, scene with HUD, the editor's
    // debug drawing, mirror cursor and, on top, the overlays.
    draw_scene(graphics, true);
    m_parts->editor->draw_debug(graphics);
    if (Parts::Hosts::cursor_visible())
        m_parts->mirror->draw(graphics);
    m_parts->overlays->draw(graphics);
    // Noted after the scene is drawn, because draw_scene measures the HUD's step from the previous
    // value.
    m_last_draw_time = m_game->play_time();
}

void GameDesktop::clear_background(fw::Graphics& graphics) const
{
    // Where the scene draws no picture (one that is missing, a plane smaller than the
    // screen) the screen shows a plain fill, not whatever the frame before left there.
    graphics.PushState();
    // The draw mode, colorizing and color are set explicitly, since the state handed in may tint
    // or blend the fill; the push and pop keep these settings from the drawing that follows.
    graphics.SetDrawMode(fw::DRAWMODE_NORMAL);
    graphics.SetColorizeImages(false);
    graphics.SetColor(fw::Color(0, 0, 0));
    graphics.FillRect(0, 0, dimensions().x, dimensions().y);
    graphics.PopState();
}

void GameDesktop::on_screen_deactivated()
{
    m_parts->effects->stop_for_deactivation();
    m_parts->cursor->restore();
    if (!has_level_info())
        return;
    // The flag stands for one pause held by the desktop. A second deactivation without an
    // activation between them is reported and takes no further pause, as on_screen_activated gives
    // back only one.
    if (!soft_check(!m_game_paused_for_deactivation, "!game_paused_for_deactivation"))
        return;
    m_game->pause();
    m_game_paused_for_deactivation = true;
}

void GameDesktop::on_screen_activated()
{
    // Resumes only a pause taken by on_screen_deactivated. A desktop without level info took none,
    // and pauses held by others through game_retain are not touched.
    if (m_game_paused_for_deactivation) {
        m_game->resume();
        m_game_paused_for_deactivation = false;
    }
    m_parts->actions->hide_cursor_again();
}

// ---- input ----

engine::EventResult GameDesktop::on_pre_event(const ev::Event& event)
{
    // Only cursor and keyboard events are claimed at this stage; the presses and releases are
    // sorted out in on_event.
    const bool claimed =
        dynamic_cast<const engine::CursorEvent*>(&event) || dynamic_cast<const engine::KeyboardEvent*>(&event);
    return engine::EventResult(claimed);
}

engine::EventResult GameDesktop::on_event(const ev::Event& event)
{
    if (const auto* cursor = dynamic_cast<const engine::CursorEvent*>(&event)) {
        // The event carries screen coordinates, the view wants the desktop's own: a cursor at
        // (110, 60) over a desktop at (100, 50) becomes (10, 10). It is done before the event
        // types are told apart, so that a press is handled at its own position.
        const math::Point2<int> origin = absolute_position();
        m_parts->view->set_mouse_pos({cursor->position().x - origin.x, cursor->position().y - origin.y});
    }
    if (dynamic_cast<const engine::KeyboardEvent*>(&event))
        return engine::EventResult(m_parts->keys->on_key_event(event));
    const bool paused = m_game->paused();
    const bool editor = m_game->mode() == logic::Game::editor;
    // A position is taken only if nobody took it before and the game is running; in a pause it is
    // left to others.
    if (dynamic_cast<const engine::PositionEvent*>(&event))
        return engine::EventResult(!event.is_consumed() && !paused);
    if (dynamic_cast<const engine::SelectPressEvent*>(&event)) {
        if (event.is_consumed())
            return {};
        // In the editor a press selects a place and never reaches the scene. In play the scene is
        // clicked only if the game runs and the cursor is shown and not hidden by an action.
        if (editor) {
            send_to_subscribers(GameAction(logic::game_action_editor_select_press));
            if (m_parts->editor->press_on_level())
                m_parts->editor->editor()->select_place_at_cursor();
        } else if (!paused && Parts::Hosts::cursor_visible() && !m_parts->actions->cursor_hidden()) {
            on_scene_click();
        }
        // The editor is told of each press that nobody consumed, including one that a pause kept
        // from the scene. The press is then claimed in either case.
        m_parts->editor->on_select_press();
        return engine::EventResult(true);
    }
    if (dynamic_cast<const engine::SelectReleaseEvent*>(&event)) {
        send_to_subscribers(GameAction(logic::game_action_select_release));
        m_parts->editor->on_select_release();
        return {};
    }
    if (dynamic_cast<const engine::ContextPressEvent*>(&event)) {
        // The right press is claimed only if it was free and the game is not paused, unlike the
        // left press, which is claimed in a pause too.
        bool consumed = false;
        if (!event.is_consumed() && !paused) {
            if (editor) {
                send_to_subscribers(GameAction(logic::game_action_editor_context_press));
                if (m_parts->editor->press_on_level()) {
                    m_parts->editor->context_click_at(cursor_pos_f());
                    // Once more at the cursor's place in the other picture.
                    if (m_parts->mirror->is_active())
                        m_parts->editor->context_click_at(m_parts->mirror->mirrored_point());
                }
            } else if (Parts::Hosts::cursor_visible()) {
                send_to_subscribers(GameAction(logic::game_action_context_press));
            }
            consumed = true;
        }
        // The editor hears of every right press, also one the level did not take.
        m_parts->editor->on_context_press();
        return engine::EventResult(consumed);
    }
    if (dynamic_cast<const engine::ContextReleaseEvent*>(&event)) {
        m_parts->editor->on_context_release();
        return {};
    }
    return {};
}

void GameDesktop::on_scene_click()
{
    // The developer's open-object stars follow every click, also one that the scene kept.
    struct AtEnd {
        // The destructor runs on each way out of the function, so the early returns for a kept
        // click or a click on the HUD need no call of their own.
        DesktopOverlays& overlays;
        ~AtEnd() { overlays.on_scene_click(); }
    } at_end{*m_parts->overlays};
    send_to_subscribers(GameAction(logic::game_action_select_press));
    // A hit ghost answers the click itself (it speeds away): it needs no sign of ours.
    bool on_ghost = false;
    const auto ghosts = m_parts->renderers->living_ghosts();
    // All ghosts are tested before any is clicked, because a click may send a ghost off and change
    // what the hit test would answer.
    for (const auto& ghost : ghosts)
        on_ghost = on_ghost || (ghost->is_clickable() && ghost->hit_test(cursor_pos_f()));
    // A copy: a hit ghost may add renderers while the click goes round.
    for (const auto& ghost : ghosts)
        ghost->on_click(cursor_pos_f());
    // The question and its answer travel in one shared object: it starts as true and a listener
    // may set it to false. Without a session nobody is asked and the click stays allowed.
    auto allowed = std::make_shared<logic::GameActionData_ClickAllowed>(true);
    send_to_subscribers(GameAction(logic::game_action_click_allowed_query, allowed));
    // The test is an empty function when the level has no HUD, and then no click counts as one on
    // the HUD.
    const bool on_hud = m_hud_hit_test && m_hud_hit_test(m_parts->view->mouse_pos());
    if (!m_enable_click_on_objs || !allowed->value || m_parts->effects->clicks_on_objs_blocked()) {
        // Something in front of the scene keeps the click: the player sees that it was
        // heard and not lost.
        if (!on_hud && !on_ghost)
            add_renderer(create_click_mark(*m_scene, scene::ClickMark::refused, cursor_pos()));
        return;
    }
    if (on_hud)
        return;
    // Sent only for a click that nothing kept back and that missed the HUD, whereas select_press
    // above goes out for each click on the scene.
    send_to_subscribers(GameAction(logic::game_action_scene_click));
    if (m_game->created())
        m_game->on_click();
}

std::shared_ptr<logic::Shape> GameDesktop::obj_shape_function(logic::MaterialObj& obj)
{
    // Objects are compared by address, and an expired one locks to null and matches nothing. A
    // renderer of the object that is not an ObjRenderer has no shape to give, so the search goes
    // on.
    for (const auto& renderer : m_parts->renderers->list())
        if (renderer->obj().lock().get() == &obj)
            if (auto* drawn = dynamic_cast<scene::ObjRenderer*>(renderer.get()))
                return drawn->create_shape();
    // An object that nothing draws cannot be hit; the level goes on without it.
    soft_check_failed("Can not find Renderer for MaterialObj");
    return std::make_shared<scene::EmptyShape>();
}

// ---- game actions ----

void GameDesktop::send_packet(const GameAction& action) { m_parts->actions->on_game_action(action); }

void GameDesktop::send_simple_packet(int id) { send_packet(GameAction(id)); }

// ---- the HUD ----

void GameDesktop::make_hud()
{
    // Only a level has a HUD, and a second call keeps the one there is, with the notifies already
    // set on it.
    if (!has_level_info() || m_parts->hud)
        return;
    m_parts->hud = std::make_unique<Interface>(m_parts->hosts.hud, m_scene->packet_sender());
    // The HUD's menu button asks for the break as Escape does.
    m_parts->hud->set_on_menu_notify([this] { m_parts->hosts.keys.show_break(); });
    // Installed only once the HUD exists, so the function may use it without a check; whoever
    // calls it asks first whether the function is set.
    m_hud_hit_test = [this](math::Point2<int> point) { return m_parts->hud->contains_point(point); };
}

void GameDesktop::set_back_to_campaign_notify(Notify n)
{
    // The HUD's button is the only sender of this notify, so without a HUD it is dropped.
    if (m_parts->hud)
        m_parts->hud->set_on_back_to_campaign_notify(std::move(n));
}

// ---- the scene ----

scene::SceneDesktop& GameDesktop::scene() const { return *m_scene; }
Interface* GameDesktop::interface() const { return m_parts->hud.get(); }
shell::ScreensBackgroundCreator& GameDesktop::background_creator() const { return *m_parts->background_creator; }
DesktopActions& GameDesktop::actions() const { return *m_parts->actions; }
DesktopCursor& GameDesktop::cursor() const { return *m_parts->cursor; }
DesktopEditor& GameDesktop::editor() const { return *m_parts->editor; }
DesktopEffects& GameDesktop::effects() const { return *m_parts->effects; }
DesktopLooks& GameDesktop::looks() const { return *m_parts->looks; }
DesktopRenderers& GameDesktop::renderers() const { return *m_parts->renderers; }
DesktopTips& GameDesktop::tips() const { return *m_parts->tips; }
DesktopView& GameDesktop::desktop_view() const { return *m_parts->view; }
LevelSaves& GameDesktop::saves() const { return *m_parts->saves; }
MiniGamePreparation& GameDesktop::mini_game() const { return *m_parts->mini_game; }
Tutor& GameDesktop::tutor() const { return *m_parts->tutor; }

editor::EditorInterface* GameDesktop::editor_interface() const { return m_parts->editor->editor(); }

editor::EditorDll& GameDesktop::editor_dll() const { return m_parts->editor->dll(); }

std::shared_ptr<scene::BasicGameRenderer> GameDesktop::find_renderer(const logic::Obj& obj) const
{
    return m_parts->renderers->find(obj);
}

void GameDesktop::add_renderer(std::shared_ptr<scene::BasicGameRenderer> renderer)
{
    m_parts->renderers->add(std::move(renderer));
}

void GameDesktop::add_obj_renderer(const std::weak_ptr<logic::Obj>& obj)
{
    std::shared_ptr<logic::Obj> shared = obj.lock();
    // Material objects get the renderer that obj_shape_function looks for, which makes them
    // hittable; anything else is left to the looks part.
    if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(shared))
        add_renderer(std::make_shared<scene::ObjRenderer>(*m_scene, material));
    else
        m_parts->looks->add_actor_renderer(shared);
}

void GameDesktop::renew_obj_renderer(logic::Obj* obj)
{
    // The old renderer is taken out and a new one built for the same object, so a changed object
    // gets the kind of renderer that suits it now. If none was found, none is added.
    if (std::shared_ptr<logic::Obj> kept = m_parts->renderers->take_out(obj))
        add_obj_renderer(kept);
}

// ---- the renderers' frame ----

void GameDesktop::update_renderers(float dt) { m_parts->renderers->update(dt); }

void GameDesktop::draw_renderers(fw::Graphics& graphics)
{
    m_parts->renderers->draw(graphics);
    m_parts->effects->draw_fouls(graphics);
}

void GameDesktop::draw_scene(fw::Graphics& graphics, bool with_hud)
{
    if (!level_started())
        return;
    const float now = m_game->play_time();
    // The HUD's step is the play time since the last draw, not the frame's dt: last drawn at 12.0
    // and now at 12.5 gives 0.5, and a paused game gives 0. If the clock has gone back, that is
    // reported and 0 is used.
    float hud_dt = m_last_draw_time >= 0.0f ? now - m_last_draw_time : 0.0f;
    if (!soft_check(hud_dt >= 0.0f, "dt >= 0"))
        hud_dt = 0.0f;
    m_parts->view->draw(graphics, {dimensions().x, dimensions().y},
                        [this](fw::Graphics& target) { draw_renderers(target); });
    if (with_hud && m_parts->hud) {
        const bool shown = m_parts->hud->shown();
        // The HUD is drawn as shown whatever its own flag says, and the flag is put back at once
        // so that drawing leaves no trace in its state.
        m_parts->hud->set_shown(true);
        m_parts->hud->draw(graphics, hud_dt);
        m_parts->hud->set_shown(shown);
        m_parts->renderers->draw_over_hud_list(graphics);
    }
}

// ---- the scene's actors ----

float GameDesktop::step_seconds() const
{
    // A step source that has been set wins over the screen system. Otherwise milliseconds become
    // seconds, 16 ms giving 0.016, and without a screen system the step is 0 and the level stands
    // still.
    if (m_step_source)
        return m_step_source();
    return shell::screen_system() ? shell::screen_system()->step_ms() / 1000.0f : 0.0f;
}

math::RectI GameDesktop::rect() const { return {0, 0, dimensions().x, dimensions().y}; }

math::RectI GameDesktop::free_rect() const
{
    // The HUD's panel lies along one side of the desktop; what it leaves is the rest.
    math::RectI free = rect();
    if (!m_parts->hud)
        return free;
    const HudRect hud_panel = m_parts->hud->background_rect();
    const math::RectI panel{hud_panel.left, hud_panel.top, hud_panel.right, hud_panel.bottom};
    if (panel.empty())
        return free;
    // The panel has to span a whole side to cut anything off. In a 1024 by 768 desktop a panel
    // from (0, 668) to (1024, 768) spans the width and touches the bottom, so the free part ends
    // at 668. A panel that covers everything, or spans neither side, matches no branch and the
    // whole rectangle is returned.
    const bool spans_width = panel.left <= free.left && panel.right >= free.right;
    const bool spans_height = panel.top <= free.top && panel.bottom >= free.bottom;
    if (spans_width && panel.bottom >= free.bottom && panel.top > free.top)
        free.bottom = panel.top;
    else if (spans_width && panel.top <= free.top && panel.bottom < free.bottom)
        free.top = panel.bottom;
    else if (spans_height && panel.right >= free.right && panel.left > free.left)
        free.right = panel.left;
    else if (spans_height && panel.left <= free.left && panel.right < free.right)
        free.left = panel.right;
    return free;
}

void GameDesktop::note_ghost_hit() { m_parts->effects->note_ghost_hit(m_game->play_time()); }

void GameDesktop::set_mouse_pos(const math::Point2F& scene_point)
{
    // The level sees the carried-off cursor at once; the system pointer follows when
    // there is a window to move it in. The desktop keeps its cursor where it shows.
    const math::Point2<int> at = screen_pixel({scene_point.x, scene_point.y}, m_parts->view->view());
    m_parts->view->set_mouse_pos(at);
    const fw::AppBase* app = fw::AppBase::instance();
    if (!app || !app->window())
        return;
    // The window's pixels are not the logical screen's in full screen or in a resized
    // window: the point goes through the same mapping the pointer's moves come back by.
    const math::Point2<int> origin = absolute_position();
    // The view's point is relative to the desktop, so its origin is added back, the reverse of
    // what on_event does with the cursor's position.
    const platform::os::Point logical{origin.x + at.x, origin.y + at.y};
    const fw::WidgetManager* widgets = app->widget_manager();
    app->window()->warp_pointer(widgets ? widgets->to_client(logical) : logical);
}

bool GameDesktop::has_ghosts() const { return !m_parts->renderers->living_ghosts().empty(); }

// ---- the looks and the editor ----

// The members the desktop builds after its HUD: the marking editor (a developer's tool;
// the bridge to its dialog is always there, so that F5 can show the dialog before the
// editor is entered), the tutor, the lighting on the desktop.
void GameDesktop::make_looks_members()
{
    if (cfg_cheating.get()) {
        // The host hands the editor functions instead of values, so that it sees the HUD, session
        // and level info as they are at the moment of the call; the session and the HUD may be
        // missing, hence the checks inside.
        editor::EditorHost host{*this, *m_scene, [this](int id) { send_simple_packet(id); },
                                [this] {
                                    if (m_parts->hud)
                                        m_parts->hud->update_panels(0.0f);
                                },
                                [this] { return m_level_info; }};
        host.objs_data_reader = [this] { return m_objs_data_reader.get(); };
        host.update_renderers = [this](float seconds) { update_renderers(seconds); };
        host.campaign = [this]() -> core::CampaignBase* { return m_session ? m_session->campaign() : nullptr; };
        host.switch_level = [this](std::shared_ptr<const shell::LevelPath> level) { editor_switch_level(level); };
        m_parts->editor->make_editor(std::move(host));
    }
    m_parts->tutor = std::make_unique<Tutor>(*this);
    m_parts->looks->make_lighting(this);
}

void GameDesktop::editor_switch_level(const std::shared_ptr<const shell::LevelPath>& level)
{
    if (!soft_check(m_game->mode() == logic::Game::editor, "m->game.mode() == Game::editor"))
        return;
    // The folder path tells levels apart here: switching to the level already open, or to none, is
    // refused before anything is reset.
    if (!soft_check(level && level->folder_path != m_level_info.folder_path,
                    "level_info && *level_info != game_stage()"))
        return;
    // The level is set up anew as a restart does, from the other level's data; the
    // game keeps its editor mode, so no saved game of the level is restored.
    reset_level();
    // Replaced only after the reset, because level_id() is read from this member and the reset
    // still concerns the old level.
    m_level_info = *level;
    shell::GameScreenData data(level);
    data.load();
    set_level(data);
}

scene::Lighting* GameDesktop::lighting() const { return m_parts->looks->lighting(); }

void GameDesktop::play_scene_sound(const std::string& name, bool random_variant) const
{
    play_sound(name, random_variant);
}

// ---- saved games ----

bool GameDesktop::level_started() const { return m_parts->progress->started(); }

bool GameDesktop::load_saved_level() { return m_parts->progress->load_saved_level(); }

void GameDesktop::save_if_in_progress() { m_parts->progress->save_if_in_progress(); }

void GameDesktop::reset_level() { m_parts->progress->reset_level(); }

void GameDesktop::restart_level() { m_parts->progress->restart_level(); }

// ---- the view ----

void GameDesktop::make_upper_control()
{
    m_parts->upper = std::make_unique<UpperControl>(this);
    // The top list is drawn above everything, but the control takes no pointer: a mask
    // without a visible pixel keeps every hit test below it.
    auto no_hits = std::make_shared<fw::MemoryImage>(1, 1);
    no_hits->Fill(0);
    m_parts->upper->set_input_mask(no_hits);
    // The end effect is drawn after the front list and so lies over it.
    m_parts->upper->set_draw_function([this](fw::Graphics& graphics) {
        m_parts->renderers->draw_front_list(graphics);
        m_parts->end->draw_effect(graphics);
    });
}

// ---- the cursor ----

void GameDesktop::set_zoom(float scale) { m_parts->view->set_view({0.0f, 0.0f, scale, scale}); }

math::Point2<int> GameDesktop::cursor_pos() const { return m_parts->view->cursor_pos(); }

math::Point2F GameDesktop::cursor_pos_f() const { return m_parts->view->cursor_pos_f(); }

std::shared_ptr<logic::MaterialObj> GameDesktop::obj_under_cursor() const
{
    // The map belongs to a created game, so without one there is nothing to search and the answer
    // is null.
    if (!m_game->created())
        return nullptr;
    return m_game->objs_map().find_obj(*m_game, cursor_pos_f());
}

AmbientSounds* GameDesktop::ambient_sounds() const { return m_parts->ambient.get(); }

DesktopLocations& GameDesktop::locations() const { return *m_parts->locations; }

LevelEnd& GameDesktop::level_end() const { return *m_parts->end; }

LevelProgress& GameDesktop::progress() const { return *m_parts->progress; }

// ---- the frame ----

void GameDesktop::start_view_parts()
{
    m_parts->end->reset();
    m_parts->view->start();
    m_parts->locations->start(has_level_info());
    m_parts->tips->reset();
}

void GameDesktop::update_view(bool run_logic, float dt)
{
    // The pointer is brought up to date first, because the locations, the hover tip and the
    // scrolling below all work from its position.
    m_parts->view->update_mouse_from_source();
    if (run_logic) {
        m_parts->view->update_cursor_speed(dt);
        m_parts->locations->update();
        m_parts->tips->update_hover_tip();
    }
    m_parts->view->update_scroll(run_logic, dt);
    m_parts->cursor->update(run_logic);
    m_parts->ambient->update(run_logic);
    // Given the step without regard to run_logic: while the effect plays, update holds the logic
    // back, so an effect that waited for the logic would never come to its end.
    m_parts->end->update_effect(dt);
}

// ---- the level's end ----

void GameDesktop::set_level_complete_notify(Notify n) { m_parts->end->set_level_complete_notify(std::move(n)); }

void GameDesktop::set_mission_failed_notify(Notify n) { m_parts->end->set_mission_failed_notify(std::move(n)); }

void GameDesktop::set_leave_level_notify(Notify n) { m_parts->end->set_leave_level_notify(std::move(n)); }

// ---- tips and hover hints ----

void GameDesktop::show_tip_not_available() { m_parts->tips->show_tip_not_available(); }

void GameDesktop::show_tip_on_objs(const logic::TipActions& objs) { m_parts->tips->show_tip_on_objs(objs); }

// ---- the level's end ----

std::shared_ptr<fw::MemoryImage> GameDesktop::snapshot()
{
    // A desktop without a size still gives an image of one pixel instead of an empty one. If the
    // level has not started, draw_scene draws nothing and the image stays as filled.
    auto image = std::make_shared<fw::MemoryImage>(std::max(1, dimensions().x), std::max(1, dimensions().y));
    image->Fill(0);
    {
        fw::Graphics target(image.get());
        // Drawn without the HUD and without touching m_last_draw_time, so a snapshot does not
        // change the HUD's next step. The block ends the graphics' life before the image is told
        // that its bits have changed.
        draw_scene(target, false);
    }
    image->BitsChanged();
    return image;
}

} // namespace korvo::game::level
