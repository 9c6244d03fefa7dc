#include "game/flow/minigame_host/minigame_screen.h"

#include "data_access/config.h"
#include "engine/gui/control.h"
#include "engine/gui/events.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/sound.h"
#include "framework/graphics.h"
#include "game/Core/campaign/session.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/flow/minigame_host/minigame_screen_data.h"
#include "game/gui/cursor_manager.h"
#include "game/gui/images_cache.h"
#include "game/logic/objects/game_action.h"
#include "game/logic/objects/game_packets.h"
#include "game/minigames/frame/input_controls.h"
#include "game/minigames/frame/mini_game.h"
#include "game/minigames/frame/mini_game_factory.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "k/log.h"
#include "k/profiler.h"

#include <stdexcept>

namespace korvo::game::gui {

namespace {

engine::ConfigValueReadOnly<bool> cfg_debug_out("debug/@debug_out", false);
engine::ConfigValueReadOnly<bool> cfg_disable_auto_complete("debug/@disable_auto_mission_complete", false);
engine::ConfigValueReadOnly<bool> cfg_cheating("debug/@cheating", false);

constexpr const char* complete_sound = "data//sound//game//mini_game_complete";
constexpr int key_space = 32;
constexpr int key_c = 67;
constexpr int pointer_cursor = 0;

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

// The game's screen system (the screen's own accessor names its engine base).
ScreenSystem* game_screens() { return screen_system(); }

// Time in a mini-game counts as the campaign player's play time.
void add_play_time(float dt)
{
    SessionControllerBase* controller = session_controller();
    if (!controller)
        return;
    if (const auto player = controller->session().current_player())
        if (const auto& progress = player->campaign_progress())
            progress->add_play_time(dt);
}

float application_time()
{
    const GameApp* app = game_app();
    return app ? app->time() : 0.0f;
}

} // namespace

// ---- the private state ----

class MiniGameScreen::Impl_ {
public:
    // Passes the buttons no one consumed to the game, and the pause and developer keys.
    class InputControl : public engine::Control {
    public:
        InputControl(engine::Control* parent, Impl_& host) : engine::Control(parent, ""), m_host(host) {}
        engine::EventResult on_pre_event(const engine::events::Event& event) override;
        engine::EventResult on_event(const engine::events::Event& event) override;

    private:
        Impl_& m_host;
    };

    Impl_(MiniGameScreen& screen, const MiniGameBasicScreenData& data)
        : screen(screen), data(std::make_unique<MiniGameBasicScreenData>(data)), type(data.mini_game_type())
    {
    }

    void do_load_resources();
    void step(float dt);
    void on_complete();
    void show_pause_screen();
    void update_cursor();
    void restore_pointer_cursor();
    void release_held_buttons();
    void draw(fw::Graphics& graphics);
    math::Vector2I cursor_in_game() const;

    MiniGameScreen& screen;
    std::unique_ptr<MiniGameBasicScreenData> data;
    int type;
    std::unique_ptr<lib::MiniGameBase> mini_game;
    std::shared_ptr<lib::MiniGameSettingsBase> settings;
    std::unique_ptr<InputControl> input_control;
    std::unique_ptr<engine::ImageTextPushButton> close_button, help_button, skip_button;
    lib::ImagesCache images_cache;
    std::shared_ptr<fw::Image> background_image;
    std::shared_ptr<fw::Image> screen_frame;
    std::string complete_screen_text_path;
    float readiness_time = default_readiness_time;
    bool skip_ready = false;
    bool completed = false;
    bool complete_handled = false;
    bool closed = false;
    float completion_time = lib::mini_game_no_time;
    std::string cursor_id;
    Notify complete_notify, close_notify, remove_notify;
};

engine::EventResult MiniGameScreen::Impl_::InputControl::on_pre_event(const engine::events::Event& event)
{
    return engine::EventResult(is_input_event(event));
}

engine::EventResult MiniGameScreen::Impl_::InputControl::on_event(const engine::events::Event& event)
{
    using namespace engine;
    if (event.is_consumed())
        return EventResult(false);
    lib::MiniGameBase* game = m_host.mini_game.get();
    if (game && !m_host.completed) {
        if (dynamic_cast<const SelectPressEvent*>(&event))
            game->select_press();
        else if (dynamic_cast<const SelectReleaseEvent*>(&event))
            game->select_release();
        else if (dynamic_cast<const ContextPressEvent*>(&event))
            game->context_press();
        else if (dynamic_cast<const ContextReleaseEvent*>(&event))
            game->context_release();
    }
    if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
        if (key->key() == key_space && game && !m_host.completed && !game->paused()) {
            game->pause();
            m_host.show_pause_screen();
        } else if (key->key() == key_c && cfg_cheating.get()) {
            m_host.completed = true;
            m_host.on_complete();
        }
    }
    return EventResult(false);
}

math::Vector2I MiniGameScreen::Impl_::cursor_in_game() const
{
    const engine::ScreenSystem* system = screen.screen_system();
    if (!system)
        return {0, 0};
    const math::Point2<int> at = system->input().cursor_position() - screen.control().absolute_position();
    return {at.x, at.y};
}

void MiniGameScreen::Impl_::do_load_resources()
{
    const std::string& node = screen.screen_skin_path();
    engine::Skin* skin = engine::skin();
    if (skin) {
        const std::string background = skin->string(node, "background", "");
        if (!background.empty())
            background_image = images_cache.load_image(background, lib::check_existance);
    }
    screen_frame = images_cache.load_image("data/gui/MiniGames/screen_frame", lib::no_check);
    const std::string skip_node = node + "/mini_game_skip";
    readiness_time = skin_float(skin, skip_node, "readiness_time", default_readiness_time);

    // A game of an earlier run goes before the new one is made.
    mini_game.reset();
    settings.reset();
    if (type == lib::mini_game_type_count)
        throw std::runtime_error("Incorrect mini-game type");
    mini_game = lib::create_mini_game(type);
    settings = lib::create_mini_game_settings(type);
    if (!soft_check(mini_game && settings, "mini_game && mini_game_settings")) {
        mini_game.reset();
        settings.reset();
        return;
    }
    settings->set_host_hooks([this] { return cursor_in_game(); },
                             [] { send_game_packet(logic::game_action_mini_game_tutor_start); },
                             [] { send_game_packet(logic::game_action_mini_game_tutor_done); });
    settings->load(mini_games_xml(), data->mini_game_id());
    if (const engine::ScreenSystem* system = screen.screen_system())
        mini_game->set_input(&system->input());
    mini_game->create(settings, data->precompute());
    complete_screen_text_path = type == lib::mini_game_puzzle ? "menu/ObjectComplete" : "menu/LockOpen";
}

void MiniGameScreen::Impl_::step(float dt)
{
    if (!mini_game) {
        // Nothing to play and nothing that could ever complete: the screen leaves as
        // the close button would, once.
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
            else if (screen.is_top() && mini_game->paused())
                mini_game->resume();
        } else if (!mini_game->paused()) {
            mini_game->pause();
            show_pause_screen();
        }
    }
    mini_game->update(dt);
    if (!completed && !skip_ready && mini_game->total_time() >= readiness_time) {
        skip_ready = true;
        if (skip_button)
            skip_button->set_visible(true);
    }
    if (completed)
        for (auto* button : {close_button.get(), help_button.get(), skip_button.get()})
            if (button)
                button->disable();
    if (completed && !cfg_disable_auto_complete.get() && screen.is_top())
        on_complete();
    update_cursor();
}

void MiniGameScreen::Impl_::update_cursor()
{
    if (screen.is_active() && !completed && !mini_game->paused()) {
        if (mini_game->cursor_id() == cursor_id)
            return;
        cursor_id = mini_game->cursor_id();
        if (ScreenSystem* system = game_screens()) {
            if (cursor_id.empty())
                system->cursor_manager().set_cursor_by_type(pointer_cursor);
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
        system->cursor_manager().set_cursor_by_type(pointer_cursor);
}

void MiniGameScreen::Impl_::on_complete()
{
    if (complete_handled)
        return;
    complete_handled = true;
    completed = true;
    restore_pointer_cursor();
    send_game_packet(logic::game_action_mini_game_complete);
    if (skin_boolean(engine::common_skin(), mini_game_screen_skin, "mini_game_complete_screen_enabled", true)) {
        auto complete_screen = std::make_shared<MiniGameCompleteScreen>([this] { screen.on_complete_screen_closed(); });
        complete_screen->load_texts(complete_screen_text_path);
        push_modal_screen(complete_screen);
    } else {
        completion_time = application_time();
    }
    engine::play_sound_file(complete_sound, false, false);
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
                                       pop_screen();
                                   }, {}, {}});
    if (pause)
        push_modal_screen(pause);
    else if (mini_game)
        mini_game->resume();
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

void MiniGameScreen::Impl_::draw(fw::Graphics& graphics)
{
    if (background_image)
        graphics.DrawImage(background_image.get(), 0, 0);
    if (mini_game)
        mini_game->draw(graphics);
    if (screen_frame)
        graphics.DrawImage(screen_frame.get(), 0, 0);
    if (cfg_debug_out.get()) {
        const auto size = screen.control_size();
        graphics.SetColor(completed ? fw::Color(0, 255, 0, 255) : fw::Color(255, 0, 0, 255));
        graphics.DrawLine(0, float(size.y - 1), float(size.x), float(size.y - 1));
    }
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
    m = std::make_unique<Impl_>(*this, data);
    m->input_control = std::make_unique<Impl_::InputControl>(&control(), *m);
    const std::string root = mini_game_screen_skin;
    m->close_button = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/close");
    m->help_button = std::make_unique<engine::ImageTextPushButton>(&control(), root + "/help_button");
    m->skip_button =
        std::make_unique<engine::ImageTextPushButton>(&control(), screen_skin_path() + "/mini_game_skip/button");
    m->close_button->set_on_click([this] { on_close_button(); });
    m->help_button->set_on_click([this] { on_help_button(); });
    m->skip_button->set_on_click([this] { on_skip_button(); });
    // Offered only once the player has played the readiness time.
    m->skip_button->hide();
    m->do_load_resources();
}

MiniGameScreen::~MiniGameScreen()
{
    // The game goes before the input control that could still reach it.
    m->mini_game.reset();
}

void MiniGameScreen::set_complete_notify(Notify notify) { m->complete_notify = std::move(notify); }
void MiniGameScreen::set_close_notify(Notify notify) { m->close_notify = std::move(notify); }
void MiniGameScreen::set_remove_notify(Notify notify) { m->remove_notify = std::move(notify); }
lib::MiniGameBase* MiniGameScreen::mini_game() const { return m->mini_game.get(); }
int MiniGameScreen::mini_game_type() const { return m->type; }
const MiniGameBasicScreenData& MiniGameScreen::data() const { return *m->data; }
bool MiniGameScreen::completed() const { return m->completed; }
bool MiniGameScreen::complete_handled() const { return m->complete_handled; }
bool MiniGameScreen::skip_ready() const { return m->skip_ready; }
float MiniGameScreen::readiness_time() const { return m->readiness_time; }
engine::ImageTextPushButton& MiniGameScreen::close_button() const { return *m->close_button; }
engine::ImageTextPushButton& MiniGameScreen::help_button() const { return *m->help_button; }
engine::ImageTextPushButton& MiniGameScreen::skip_button() const { return *m->skip_button; }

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

void MiniGameScreen::on_skip_button()
{
    if (!m->skip_ready || m->completed)
        return;
    m->completed = true;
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
    m->data->load();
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
    m->completion_time = lib::mini_game_no_time; // one close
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
    : ModalScreenWithText(node), m_notify(std::move(notify))
{
}

void MiniGameCompleteScreen::answer()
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

} // namespace korvo::game::gui
