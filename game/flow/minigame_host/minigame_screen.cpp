#include "game/flow/minigame_host/minigame_screen.h"

#include "data_access/config.h"
#include "engine/gui/check_button.h"
#include "engine/gui/control.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/core/campaign/session.h"
#include "game/flow/flow_dialogs.h"
#include "game/flow/minigame_host/minigame_completion_texts.h"
#include "game/flow/minigame_host/minigame_decorations.h"
#include "game/flow/minigame_host/minigame_game_panels.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/flow/minigame_host/minigame_tutor.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/images_cache.h"
#include "game/gui/input_control.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/minigames/associations/associations.h"
#include "game/minigames/carving/carving.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_controls.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/minigames/pick_lock/pick_lock.h"
#include "game/minigames/walk/walk.h"
#include "game/flow/minigame_host/minigame_walk_editor.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"
#include "k/profiler.h"
#include "platform/window/keys.h"

#include <initializer_list>
#include <stdexcept>

namespace korvo::game::flow {

using shell::BasicScreen;
using gui::InputControl;
using shell::ModalScreenWithText;
using shell::ScreenDataPtr;
using shell::ScreenMaker;
using shell::ScreenPtr;
using shell::ScreenSystem;
using shell::ScreenWithTextAndButtons;
using shell::SessionControllerBase;
using shell::has_named_screen;
using shell::make_named_screen;
using shell::pop_screen;
using shell::push_modal_screen;
using shell::screen_data_mini_game;
using shell::screen_game_pause;
using shell::screen_system;
using shell::session_controller;

namespace {

engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
engine::ConfigValueReadOnly<bool> cfg_disable_auto_complete("debug/@disable_auto_mission_complete", false);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);


constexpr const char* complete_sound = "data//sound//game//mini_game_complete";
namespace vk = platform::os::vk;

constexpr int letter_key(char upper) { return vk::letter_a + (upper - 'A'); }

constexpr int key_f4 = vk::f1 + 3;

// The developer keys (cheating on) of games with an editor; what each does is the game's
// (mini_game_controls.h), and the key for a game without one does nothing.
struct DeveloperKey {
    int key;
    void (minigames::MiniGameDeveloperKeys::*action)();
};
constexpr DeveloperKey developer_keys[] = {
    {letter_key('E'), &minigames::MiniGameDeveloperKeys::on_developer_key_e},
    {letter_key('G'), &minigames::MiniGameDeveloperKeys::on_developer_key_g},
    {letter_key('P'), &minigames::MiniGameDeveloperKeys::on_developer_key_p},
    {letter_key('S'), &minigames::MiniGameDeveloperKeys::on_developer_key_s},
    {key_f4, &minigames::MiniGameDeveloperKeys::on_developer_key_f4},
};

// The skin node of the walk's loss screen.
constexpr const char* walk_loss_screen_node = "menu/WalkLossScreen";
// The language node of the complete screen of a skipped game, when the language has it.
constexpr const char* skipped_text_path = "menu/MiniGameSkipped";

void send_game_packet(int id)
{
    if (SessionControllerBase* controller = session_controller())
        controller->session().packet_sender().send(logic::GameAction(id));
}

bool skin_boolean(const engine::Skin* skin, const std::string& node, const char* key, bool default_value)
{
    return skin ? skin->boolean(node, key, default_value) : default_value;
}

float skin_float(const engine::Skin* skin, const std::string& node, const char* key, float default_value)
{
    return skin ? skin->float_value(node, key, default_value) : default_value;
}

// The pick-lock's steps, warnings, clicks and fouls become the game packets its lessons
// listen to. A warning names the step whose held quantity strayed: the depth while
// turning, the angle while pushing.
void bind_pick_lock_packets(korvo::pick_lock::PickLockSettings& settings)
{
    using Key = korvo::pick_lock::PickLockKey;
    settings.set_screen_hooks(
        [](Key::Action step) {
            send_game_packet(step == Key::pushing ? logic::game_action_pick_lock_stage_1
                                                  : logic::game_action_pick_lock_stage_0);
        },
        [](Key::Action step) {
            send_game_packet(step == Key::pushing ? logic::game_action_pick_lock_warning_angle
                                                  : logic::game_action_pick_lock_warning_depth);
        },
        [] { send_game_packet(logic::game_action_pick_lock_iteration_success); },
        [] { send_game_packet(logic::game_action_pick_lock_foul); });
}

// The carving hides the system cursor over its surface, where it draws the instrument
// instead, through the cursor manager of the game's screens.
void bind_carving_cursor(korvo::carving::CarvingSettings& settings, engine::BasicScreen& screen)
{
    settings.set_owner_screen(&screen);
    settings.set_screen_hooks(
        [] {
            const ScreenSystem* system = screen_system();
            return !system || system->cursor_manager().is_visible();
        },
        [](bool shown) {
            if (ScreenSystem* system = screen_system())
                shown ? system->cursor_manager().show() : system->cursor_manager().hide();
        });
}

// The game's screen system (the screen's own accessor names its engine base).
ScreenSystem* game_screens() { return screen_system(); }

// Time in a mini-game counts as the campaign player's play time.
void add_play_time(float dt)
{
    SessionControllerBase* controller = session_controller();
    if (core::CampaignProgressBase* progress = core::current_progress_of(controller ? &controller->session() : nullptr))
        progress->add_play_time(dt);
}

float application_time()
{
    const shell::GameApp* app = shell::game_app();
    return app ? app->time() : 0.0f;
}

} // namespace

// ---- the private state ----

class MiniGameScreen::Impl_ {
public:
    Impl_(MiniGameScreen& screen, const MiniGameBasicScreenData& data)
        : screen(screen), data(std::make_unique<MiniGameBasicScreenData>(data)), type(data.mini_game_type()),
          completion_texts(&screen.control())
    {
    }

    void on_key(int key);
    void place_buttons_from_game_node();
    void show_walk_loss_screen();
    void present_completion();
    void update_pending_presentation(float dt);
    void forward_button(void (minigames::MiniGameBase::*press)());
    void do_load_resources();
    void make_game_panels(const std::string& game_skin_node);
    void step(float dt);
    void on_complete();
    void show_pause_screen();
    void offer_shuffle();
    void update_cursor();
    void restore_pointer_cursor();
    void release_held_buttons();
    void draw(fw::Graphics& graphics);
    void draw_debug_line(fw::Graphics& graphics) const;
    math::Vector2I cursor_in_game() const;

    MiniGameScreen& screen;
    std::unique_ptr<MiniGameBasicScreenData> data;
    int type;
    std::unique_ptr<minigames::MiniGameBase> mini_game;
    std::shared_ptr<minigames::MiniGameSettingsBase> settings;
    std::unique_ptr<InputControl> input_control;
    std::unique_ptr<engine::ImageTextPushButton> close_button, help_button, skip_button, test_button;
    std::unique_ptr<engine::ImageCheckButton> test_check_button;
    gui::ImagesCache images_cache;
    MiniGameDecorations decorations;
    MiniGameCompletionTexts completion_texts;
    std::unique_ptr<MiniGameLessons> lessons;
    // The per-game controls; they go before the game they drive.
    std::shared_ptr<RadioScreen> radio_screen;
    std::shared_ptr<PickLockScreen> pick_lock_screen;
    // The walk's developer window, made by the first F4 on a walk game.
    std::unique_ptr<WalkEditorWindow> walk_editor;
    std::string complete_screen_text_path;
    bool skip_ready = false;
    bool completed = false;
    // The need-shuffle screen is asked for and holds the game's pause until it closes.
    bool shuffle_asked = false;
    bool complete_handled = false;
    // The completion was skipped rather than won (its complete screen says so).
    bool skipped = false;
    // The win has been announced; the complete screen or texts follow once the solved
    // board has been shown for presentation_delay seconds on the top screen.
    bool presentation_pending = false;
    float presentation_delay = 0;
    bool closed = false;
    // The pause screen this screen raised, closed by its notify (the screen may close
    // itself as well: a close of a screen no longer on top does nothing).
    std::weak_ptr<screens::Screen> pause_screen;
    float completion_time = minigames::mini_game_no_time;
    std::string cursor_id;
    Notify complete_notify, won_notify, close_notify, remove_notify;
};

void MiniGameScreen::Impl_::forward_button(void (minigames::MiniGameBase::*press)())
{
    // After completion the game hears no more buttons.
    if (mini_game && !completed)
        (mini_game.get()->*press)();
}

void MiniGameScreen::Impl_::on_key(int key)
{
    if (key == vk::space) {
        if (mini_game && !completed && !mini_game->paused()) {
            mini_game->pause();
            show_pause_screen();
        }
        return;
    }
    if (!cfg_cheating.get())
        return;
    if (key == letter_key('C')) {
        completed = true;
        on_complete();
        return;
    }
    // The walk's window for its edit mode is made by the first F4 and kept; the walk
    // then switches its mode through the key table.
    if (key == key_f4)
        if (auto* walk = dynamic_cast<korvo::walk::Walk*>(mini_game.get()); walk && !walk_editor)
            walk_editor = std::make_unique<WalkEditorWindow>(screen.control(), *walk,
                                                             "menu/MiniGameScreen/WalkEditor");
    auto* editor = dynamic_cast<minigames::MiniGameDeveloperKeys*>(mini_game.get());
    if (!editor)
        return;
    for (const DeveloperKey& developer : developer_keys)
        if (developer.key == key)
            (editor->*developer.action)();
}

math::Vector2I MiniGameScreen::Impl_::cursor_in_game() const
{
    const engine::ScreenSystem* system = screen.screen_system();
    if (!system)
        return {0, 0};
    const math::Point2<int> at = system->input().cursor_position() - screen.control().absolute_position();
    return {at.x, at.y};
}

// The close and help buttons keep the host's place unless the game's own skin node
// places them.
void MiniGameScreen::Impl_::place_buttons_from_game_node()
{
    const engine::Skin* skin = engine::skin();
    if (!skin)
        return;
    const std::string& node = screen.screen_skin_path();
    const std::pair<engine::ImageTextPushButton*, const char*> buttons[] = {{close_button.get(), "/close"},
                                                                            {help_button.get(), "/help_button"}};
    for (const auto& [button, name] : buttons)
        if (button && skin->value_exist(node + name, "position"))
            button->set_position(skin->position(node + name));
}

// A hero seen by an enemy: the player is told, and the OK of that screen (which closes
// it) starts the walk again. The game stays paused while the screen covers it.
void MiniGameScreen::Impl_::show_walk_loss_screen()
{
    auto loss = std::make_shared<ScreenWithTextAndButtons>(walk_loss_screen_node);
    loss->add_button(
        "ok",
        [this] {
            auto* walk = dynamic_cast<korvo::walk::Walk*>(mini_game.get());
            if (soft_check(walk != nullptr, "walk"))
                walk->restart();
        },
        true);
    push_modal_screen(loss);
}

void MiniGameScreen::Impl_::do_load_resources()
{
    const std::string& node = screen.screen_skin_path();
    place_buttons_from_game_node();
    completion_texts.prepare(MiniGameCompletionTexts::params_from_skin(node));
    decorations.load(node, images_cache);
    // The skip is offered once the readiness time has been played (see step).
    if (skip_button && !skip_ready)
        skip_button->hide();

    // A game of an earlier run goes before the new one is made, its controls first.
    radio_screen.reset();
    pick_lock_screen.reset();
    walk_editor.reset();
    mini_game.reset();
    settings.reset();
    if (type == minigames::mini_game_type_count)
        throw std::runtime_error("Incorrect mini-game type");
    // The data a game prepares from its settings is made before the game, which is
    // created with it; data loaded before the screen was made is not made again.
    if (!data->mini_game_loaded())
        data->load();
    mini_game = minigames::create_mini_game(type);
    settings = minigames::create_mini_game_settings(type);
    if (!soft_check(mini_game && settings, "mini_game && mini_game_settings")) {
        mini_game.reset();
        settings.reset();
        return;
    }
    // The associations' texts are controls on this screen, their looks under its skin.
    if (auto* texts_owned = dynamic_cast<korvo::associations::AssociationsSettings*>(settings.get()))
        texts_owned->set_owner(&screen, screen.screen_skin_path());
    if (auto* pick_lock = dynamic_cast<korvo::pick_lock::PickLockSettings*>(settings.get()))
        bind_pick_lock_packets(*pick_lock);
    if (auto* carving = dynamic_cast<korvo::carving::CarvingSettings*>(settings.get()))
        bind_carving_cursor(*carving, screen);
    if (type == minigames::mini_game_combination_lock)
        settings->set_test_button_hook([this](bool shown) {
            if (test_button)
                test_button->set_visible(shown);
        });
    settings->set_host_hooks([this] { return cursor_in_game(); },
                             [] { send_game_packet(logic::game_action_mini_game_tutor_start); },
                             [] { send_game_packet(logic::game_action_mini_game_tutor_done); });
    settings->load(mini_games_xml(), data->mini_game_id());
    if (auto* walk = dynamic_cast<korvo::walk::WalkSettings*>(settings.get()))
        walk->loss_notify = [this] { show_walk_loss_screen(); };
    if (const engine::ScreenSystem* system = screen.screen_system())
        mini_game->set_input(&system->input());
    mini_game->create(settings, data->precompute());
    if (mini_game->refused())
        soft_check_failed("mini-game ", data->mini_game_id(), " refused: ", mini_game->refusal());
    if (type == minigames::mini_game_shifter)
        decorations.start_progress_bar(node);
    make_game_panels(node);
    complete_screen_text_path = type == minigames::mini_game_puzzle ? "menu/ObjectComplete"
                                : type == minigames::mini_game_walk ? "menu/GateReached"
                                                                    : "menu/LockOpen";
}

void MiniGameScreen::Impl_::make_game_panels(const std::string& game_skin_node)
{
    if (auto* carving = dynamic_cast<korvo::carving::Carving*>(mini_game.get()))
        carving->create_instrument_buttons(screen.control(), game_skin_node);
    if (auto* radio = dynamic_cast<minigames::MiniGameRadioControls*>(mini_game.get()))
        radio_screen = std::make_shared<RadioScreen>(&screen.control(), *radio, game_skin_node);
    if (auto* pick_lock = dynamic_cast<minigames::MiniGamePickLockControls*>(mini_game.get()))
        pick_lock_screen = std::make_shared<PickLockScreen>(&screen.control(), *pick_lock, game_skin_node);
}

void MiniGameScreen::Impl_::step(float dt)
{
    if (!mini_game || mini_game->refused()) {
        // Nothing to play and nothing that could ever complete: the screen leaves as
        // the close button would, once, and the opener counts it as not played.
        if (!closed && screen.is_top())
            screen.on_close_button();
        return;
    }
    if (!completed)
        completed = mini_game->complete();
    if (!completed)
        add_play_time(dt);
    if (!completed) {
        const ScreenSystem* system = game_screens();
        const bool focus = !system || system->has_focus();
        if (focus) {
            if (!screen.is_top() && !mini_game->paused())
                mini_game->pause();
            else if (screen.is_top() && mini_game->paused() && !shuffle_asked)
                mini_game->resume();
        } else if (!mini_game->paused()) {
            mini_game->pause();
            show_pause_screen();
        }
        offer_shuffle();
    }
    mini_game->update(dt);
    if (completed)
        for (engine::Control* button : std::initializer_list<engine::Control*>{
                 test_button.get(), test_check_button.get(), help_button.get(), close_button.get(), skip_button.get()})
            if (button)
                button->disable();
    const bool bar_full = type != minigames::mini_game_shifter || decorations.progress() == 1.0f;
    if (completed && !cfg_disable_auto_complete.get() && screen.is_top() && bar_full)
        on_complete();
    update_pending_presentation(dt);
    if (type == minigames::mini_game_shifter) {
        const auto* progress = dynamic_cast<const minigames::MiniGameProgress*>(mini_game.get());
        if (soft_check(progress != nullptr, "dynamic_cast<Shifter*>(m->mini_game)"))
            decorations.update_progress(dt, progress->progress_share());
    }
    decorations.update(dt, completed);
    if (!skip_ready && decorations.update_skip(mini_game->total_time(), completed)) {
        skip_ready = true;
        if (skip_button)
            skip_button->set_visible(true);
    }
    update_cursor();
    // A lesson that showed now would stop a drag halfway: the lessons wait for the
    // player to let go.
    const bool held = mini_game->select_down() || mini_game->context_down();
    if (lessons && !completed && !mini_game->paused() && !held)
        lessons->update();
    if (radio_screen)
        radio_screen->update();
    if (pick_lock_screen)
        pick_lock_screen->update(dt);
    if (walk_editor)
        walk_editor->update();
    completion_texts.update(dt);
}

void MiniGameScreen::Impl_::update_cursor()
{
    if (screen.is_active() && !completed && !mini_game->paused()) {
        if (mini_game->cursor_id() == cursor_id)
            return;
        cursor_id = mini_game->cursor_id();
        if (ScreenSystem* system = game_screens()) {
            if (cursor_id.empty())
                system->cursor_manager().set_cursor_by_type(lib::cursor_type_pointer);
            else
                system->cursor_manager().set_cursor(cursor_id);
        }
    } else {
        restore_pointer_cursor();
    }
}

void MiniGameScreen::Impl_::restore_pointer_cursor()
{
    if (cursor_id.empty())
        return;
    cursor_id.clear();
    if (ScreenSystem* system = game_screens())
        system->cursor_manager().set_cursor_by_type(lib::cursor_type_pointer);
}

void MiniGameScreen::Impl_::on_complete()
{
    if (complete_handled)
        return;
    complete_handled = true;
    completed = true;
    restore_pointer_cursor();
    send_game_packet(logic::game_action_mini_game_complete);
    if (won_notify)
        won_notify();
    engine::play_sound_file(complete_sound, false, false);
    // The player first sees the solved board (the last piece in place, the water
    // through); a skip or a forced completion has none to show.
    presentation_pending = true;
    presentation_delay = skipped || !mini_game || !mini_game->complete()
                             ? 0.0f
                             : skin_float(engine::common_skin(), mini_game_screen_skin, "solved_board_time", 0.0f);
    update_pending_presentation(0.0f);
}

void MiniGameScreen::Impl_::update_pending_presentation(float dt)
{
    if (!presentation_pending || !screen.is_top())
        return;
    presentation_delay -= dt;
    if (presentation_delay > 0)
        return;
    presentation_pending = false;
    present_completion();
}

void MiniGameScreen::Impl_::present_completion()
{
    if (skin_boolean(engine::common_skin(), mini_game_screen_skin, "mini_game_complete_screen_enabled", true)) {
        auto complete_screen = std::make_shared<MiniGameCompleteScreen>([this] { screen.on_complete_screen_closed(); });
        const engine::Skin* skin = engine::skin();
        const bool skipped_text = skipped && skin && skin->text_exist(std::string(skipped_text_path) + "/@title");
        complete_screen->load_texts(skipped_text ? skipped_text_path : complete_screen_text_path);
        push_modal_screen(complete_screen);
    } else {
        completion_texts.show();
        completion_time = application_time();
    }
}

void MiniGameScreen::Impl_::show_pause_screen()
{
    // The pause screen gives the host's pause back when it closes; without one there is
    // nothing that could, so the game goes on at once.
    ScreenPtr pause;
    if (has_named_screen(screen_game_pause))
        pause = make_named_screen({screen_game_pause, [this](int) {
                                       if (mini_game)
                                           mini_game->resume();
                                       // Never a pop of whatever is on top: the pause may
                                       // have closed itself already, and that pop would
                                       // take this screen away under the player.
                                       if (const auto shown = pause_screen.lock())
                                           shown->close();
                                   }, {}, {}});
    pause_screen = pause;
    if (pause)
        push_modal_screen(pause);
    else if (mini_game)
        mini_game->resume();
}

void MiniGameScreen::Impl_::offer_shuffle()
{
    auto* board = dynamic_cast<minigames::MiniGameShuffle*>(mini_game.get());
    if (!board || shuffle_asked || mini_game->paused() || !screen.is_top() || !board->need_shuffle())
        return;
    mini_game->pause();
    shuffle_asked = true;
    auto shuffled = [this] {
        shuffle_asked = false;
        if (auto* game = dynamic_cast<minigames::MiniGameShuffle*>(mini_game.get()))
            game->shuffle();
        if (mini_game)
            mini_game->resume();
    };
    // Without a screen system there is no one to tell: the board is shuffled at once.
    if (!screen.screen_system()) {
        shuffled();
        return;
    }
    auto question = create_shifter_need_shuffle_screen();
    question->set_notify(shuffled);
    push_modal_screen(question);
}

void MiniGameScreen::Impl_::release_held_buttons()
{
    if (!mini_game)
        return;
    if (mini_game->select_down())
        mini_game->select_release();
    if (mini_game->context_down())
        mini_game->context_release();
}

void MiniGameScreen::Impl_::draw_debug_line(fw::Graphics& graphics) const
{
    gui::draw_debug_text(graphics, completed ? L"Complete: true" : L"Complete: false", 50, 700);
}

void MiniGameScreen::Impl_::draw(fw::Graphics& graphics)
{
    decorations.draw_background(graphics);
    if (mini_game)
        mini_game->draw(graphics);
    decorations.draw_foreground(graphics);
    decorations.draw_below_frame(graphics);
    if (radio_screen)
        radio_screen->draw(graphics);
    const auto size = screen.control_size();
    decorations.draw_frame(graphics, {0, 0, size.x, size.y});
    decorations.draw_above_frame(graphics);
    if (cfg_debug_out.get())
        draw_debug_line(graphics);
    if (completed)
        completion_texts.draw(graphics);
}

// ---- the screen ----

MiniGameScreen::MiniGameScreen(const MiniGameBasicScreenData& data) : BasicScreen(data.skin_path())
{
    const std::string& id = data.mini_game_id();
    // The id names a resource group: one that could reach outside the game's own
    // names is refused and the screen loads no group of its own.
    if (is_safe_mini_game_id(id))
        set_resource_group(mini_game_resource_group_prefix + id);
    else
        soft_check_failed("mini-game id refused as a group name: ", id);
    set_playlist_shuffle(true);
    // A mini-game covers the screen: a skin that gives its screen no size leaves it the
    // design size, or the screen would be centred as a point and every control placed
    // from the skin (the board, the skip button) would sit half a screen right and down.
    if (const auto size = control().dimensions(); size.x <= 0 || size.y <= 0) {
        const auto design = engine::screen_design_size();
        control().set_dimensions({design.x, design.y});
    }
    m = std::make_unique<Impl_>(*this, data);
    m->input_control = std::make_unique<InputControl>();
    m->input_control->attach_to(control());
    m->input_control->set_on_key_press([this](int key) { m->on_key(key); });
    m->input_control->set_on_select_press([this] { m->forward_button(&minigames::MiniGameBase::select_press); });
    m->input_control->set_on_select_release([this] { m->forward_button(&minigames::MiniGameBase::select_release); });
    m->input_control->set_on_context_press([this] { m->forward_button(&minigames::MiniGameBase::context_press); });
    m->input_control->set_on_context_release([this] { m->forward_button(&minigames::MiniGameBase::context_release); });
    const std::string root = mini_game_screen_skin;
    m->close_button = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/close");
    m->help_button = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/help_button");
    m->skip_button =
        std::make_unique<engine::ImageTextPushButton>(&control(), screen_skin_path() + "/mini_game_skip/button");
    m->test_button = std::make_unique<engine::ImageTextPushButton>(&control(), screen_skin_path() + "/test_button");
    m->test_check_button =
        std::make_unique<engine::ImageCheckButton>(&control(), screen_skin_path() + "/test_check_button");
    // Only the games whose skin places a check button or switch have them; an unplaced
    // one would lie over the game and take its clicks.
    const engine::Skin* skin = engine::skin();
    for (engine::Control* button : std::initializer_list<engine::Control*>{m->test_button.get(), m->test_check_button.get()})
        if (!skin || !skin->value_exist(button->skin_path(), "position"))
            button->hide();
    m->test_button->set_on_click([this] { on_check_button(); });
    m->test_check_button->set_on_change([this](bool) { on_test_check_button(); });
    m->close_button->set_on_click([this] { on_close_button(); });
    m->help_button->set_on_click([this] { on_help_button(); });
    m->skip_button->set_on_click([this] { on_skip_button(); });
    // Offered only once the player has played the readiness time.
    m->skip_button->hide();
    m->do_load_resources();
    if (help_text_path().empty())
        m->help_button->hide();
    m->lessons = make_mini_game_lessons(*this);
}

MiniGameScreen::~MiniGameScreen()
{
    // The game goes before the input control that could still reach it, its controls
    // before the game.
    m->lessons.reset();
    m->radio_screen.reset();
    m->pick_lock_screen.reset();
    m->mini_game.reset();
}

void MiniGameScreen::set_complete_notify(Notify notify) { m->complete_notify = std::move(notify); }
void MiniGameScreen::set_won_notify(Notify notify) { m->won_notify = std::move(notify); }
void MiniGameScreen::set_close_notify(Notify notify) { m->close_notify = std::move(notify); }
void MiniGameScreen::set_remove_notify(Notify notify) { m->remove_notify = std::move(notify); }
minigames::MiniGameBase* MiniGameScreen::mini_game() const { return m->mini_game.get(); }
int MiniGameScreen::mini_game_type() const { return m->type; }
const MiniGameBasicScreenData& MiniGameScreen::data() const { return *m->data; }
bool MiniGameScreen::completed() const { return m->completed; }
bool MiniGameScreen::complete_handled() const { return m->complete_handled; }
bool MiniGameScreen::skip_ready() const { return m->skip_ready; }
float MiniGameScreen::readiness_time() const { return m->decorations.readiness_time(); }
engine::ImageTextPushButton& MiniGameScreen::close_button() const { return *m->close_button; }
engine::ImageTextPushButton& MiniGameScreen::help_button() const { return *m->help_button; }
engine::ImageTextPushButton& MiniGameScreen::skip_button() const { return *m->skip_button; }
engine::ImageTextPushButton& MiniGameScreen::test_button() const { return *m->test_button; }
engine::ImageCheckButton& MiniGameScreen::test_check_button() const { return *m->test_check_button; }
const MiniGameDecorations& MiniGameScreen::decorations() const { return m->decorations; }
MiniGameLessons* MiniGameScreen::lessons() const { return m->lessons.get(); }
RadioScreen* MiniGameScreen::radio_screen() const { return m->radio_screen.get(); }
PickLockScreen* MiniGameScreen::pick_lock_screen() const { return m->pick_lock_screen.get(); }
const MiniGameCompletionTexts& MiniGameScreen::completion_texts() const { return m->completion_texts; }

void MiniGameScreen::on_close_button()
{
    if (m->closed || m->completed)
        return;
    m->closed = true;
    if (m->close_notify)
        m->close_notify();
    pop_screen();
}

void MiniGameScreen::on_help_button() { send_game_packet(logic::game_action_mini_game_help); }

std::string MiniGameScreen::help_text_path() const
{
    const engine::Skin* skin = engine::skin();
    if (!skin || !m->mini_game)
        return {};
    const std::string path = m->mini_game->tutor_text_path(minigames::mini_game_type_name(m->type));
    return !path.empty() && skin->text_exist(path) ? path : std::string();
}

void MiniGameScreen::on_check_button()
{
    if (auto* game = dynamic_cast<minigames::MiniGameCheckButton*>(m->mini_game.get()))
        game->on_check_button();
}

void MiniGameScreen::on_test_check_button()
{
    auto* game = dynamic_cast<minigames::MiniGameTestSwitch*>(m->mini_game.get());
    if (!game)
        return;
    game->set_test_checked(m->test_check_button->is_checked());
    // The lesson of the pipe test hears of a check that did not finish the game.
    if (!m->mini_game->complete())
        send_game_packet(logic::game_action_pipe_tutor_event);
}

void MiniGameScreen::on_skip_button()
{
    if (!m->skip_ready || m->completed)
        return;
    m->completed = true;
    m->skipped = true;
    m->on_complete();
}

void MiniGameScreen::on_complete_screen_closed()
{
    pop_screen();
    pop_screen();
    if (m->complete_notify)
        m->complete_notify();
}

void MiniGameScreen::on_resources_ready()
{
    BasicScreen::on_resources_ready();
    m->input_control->set_dimensions(control().dimensions());
    m->do_load_resources();
}

void MiniGameScreen::on_calculate()
{
    ProfileScope scope("MiniGameScreen::on_calculate()");
    BasicScreen::on_calculate();
    const ScreenSystem* system = game_screens();
    const float dt = system ? float(double(system->step_ms()) / 1000.0) : 0.0f;
    m->step(dt);
}

void MiniGameScreen::on_deactivated()
{
    BasicScreen::on_deactivated();
    m->restore_pointer_cursor();
    m->release_held_buttons();
}

void MiniGameScreen::on_select()
{
    if (!m->completed || !is_top())
        return;
    const engine::Skin* common = engine::common_skin();
    if (skin_boolean(common, mini_game_screen_skin, "mini_game_complete_screen_enabled", true))
        return;
    const float delay = skin_float(common, mini_game_screen_skin, "close_screen_by_click_after_completion_delay", 1.0f);
    if (!(delay < application_time() - m->completion_time))
        return;
    m->completion_time = minigames::mini_game_no_time; // one close
    pop_screen();
    if (m->complete_notify)
        m->complete_notify();
}

void MiniGameScreen::on_control_removed()
{
    BasicScreen::on_control_removed();
    if (m->remove_notify)
        m->remove_notify();
}

void MiniGameScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    ProfileScope scope("MiniGameScreen::on_screen_control_draw()");
    BasicScreen::on_screen_control_draw(graphics);
    m->draw(graphics);
}

// ---- the complete screen ----

MiniGameCompleteScreen::MiniGameCompleteScreen(std::function<void()> notify)
    : ModalScreenWithText(node),
      m_continue(std::make_unique<engine::ImageTextPushButton>(&control(), std::string(node) + "/continue")),
      m_notify(std::move(notify))
{
    m_continue->set_on_click([this] { on_continue(); });
}

MiniGameCompleteScreen::~MiniGameCompleteScreen() = default;

void MiniGameCompleteScreen::on_continue()
{
    if (m_answered)
        return;
    m_answered = true;
    if (m_notify)
        m_notify();
}

// ---- registration ----

ScreenMaker minigame_screen_maker()
{
    return [](const ScreenDataPtr& data) -> ScreenPtr {
        const auto* mini = dynamic_cast<const MiniGameBasicScreenData*>(data.get());
        if (!soft_check(mini != nullptr, "game_data"))
            return nullptr;
        return std::make_shared<MiniGameScreen>(*mini);
    };
}

void register_minigame_screens()
{
    static const bool registered = (register_screen_maker(screen_data_mini_game, minigame_screen_maker()), true);
    (void)registered;
}

} // namespace korvo::game::flow
