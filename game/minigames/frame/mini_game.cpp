/*
 * Passes the host's calls on to a game's own handlers, after bringing the shared state (time,
 * cursor, button flags) up to date, and passes the game's wishes back through optional hooks. It
 * also maps type numbers to names and back.
 */
#include "game/minigames/frame/mini_game.h"

#include "engine/sound.h"
#include "game/gui/images_cache.h"
#include "game/lib/cursor_type.h"
#include "k/log.h"

#include <array>

namespace korvo::game::minigames {

namespace {

// Indexed by MiniGameType, so the order must follow the enum: entry 3, "pipe", is mini_game_pipe.
// A missing entry would be a null pointer, which mini_game_type_of must not compare with.
constexpr std::array<const char*, mini_game_type_count> type_names = {
    "gears", "shifter", "puzzle", "pipe", "combination_lock", "board_recovery", "walk", "painter",
    "pipe_move", "radio", "associations", "carving", "pick_lock", "puzzle_rotation", "restore_places",
};

} // namespace

const char* mini_game_type_name(int type)
{
    return type >= 0 && type < mini_game_type_count ? type_names[std::size_t(type)] : "";
}

int mini_game_type_of(const std::string& name)
{
    for (int type = 0; type < mini_game_type_count; ++type)
        if (name == type_names[std::size_t(type)])
            return type;
    return mini_game_type_count;
}

MiniGameSettingsBase::~MiniGameSettingsBase() = default;

void MiniGameSettingsBase::load(const engine::XmlReader&, const std::string&) {}

void MiniGameSettingsBase::set_host_hooks(CursorInGame cursor_in_game, Notify send_packet_20, Notify send_packet_21)
{
    m_cursor_in_game = std::move(cursor_in_game);
    m_send_packet_20 = std::move(send_packet_20);
    m_send_packet_21 = std::move(send_packet_21);
}

math::Vector2I MiniGameSettingsBase::cursor_in_game() const
{
    // Calling an empty std::function throws, so this and the other hooks are tested first.
    return m_cursor_in_game ? m_cursor_in_game() : math::Vector2I{0, 0};
}

void MiniGameSettingsBase::send_packet_20() const
{
    if (m_send_packet_20)
        m_send_packet_20();
}

void MiniGameSettingsBase::send_packet_21() const
{
    if (m_send_packet_21)
        m_send_packet_21();
}

void MiniGameSettingsBase::set_test_button_hook(std::function<void(bool)> hook)
{
    m_test_button_hook = std::move(hook);
}

void MiniGameSettingsBase::show_test_button(bool shown) const
{
    if (m_test_button_hook)
        m_test_button_hook(shown);
}

MiniGamePrecomputeDataBase::~MiniGamePrecomputeDataBase() = default;

// An override that calls this first has on_computed run before its own work.
void MiniGamePrecomputeDataBase::compute(const std::shared_ptr<MiniGameSettingsBase>&) { on_computed(); }

MiniGameBase::MiniGameBase() : m_images_cache(std::make_unique<gui::ImagesCache>()) {}

// Defined here because destroying the unique_ptr needs the full ImagesCache type, which the header
// only declares.
MiniGameBase::~MiniGameBase() = default;

std::string MiniGameBase::tutor_text_path(const std::string& lesson) const { return "menu/tutor/" + lesson; }

void MiniGameBase::update(float dt)
{
    if (paused())
        return;
    m_total_time += dt;
    // A game has to ask for its cursor again in each update; during a pause the last one stays.
    m_cursor_id.clear();
    on_update(dt);
}

void MiniGameBase::select_press()
{
    // Set before the handler runs, so that select_down() is already true inside it. A pause is not
    // tested here, unlike in update.
    m_select_down = true;
    on_select_press();
}

void MiniGameBase::select_release()
{
    m_select_down = false;
    on_select_release();
}

void MiniGameBase::context_press()
{
    m_context_down = true;
    on_context_press();
}

void MiniGameBase::context_release()
{
    m_context_down = false;
    on_context_release();
}

void MiniGameBase::refuse_settings(const std::string& reason)
{
    // An empty reason would leave refused() false. check_settings clears this, so it has to run
    // before a refusal, not after.
    m_refusal = reason;
    default_error_channel.entry() << "mini-game settings cannot be played: " << reason << std::endl;
}

void MiniGameBase::set_cursor(int cursor_type) { m_cursor_id = lib::cursor_type_name(cursor_type); }

std::int32_t MiniGameBase::play_sound(const std::string& file_path, bool looping)
{
    const int id = gui::load_sound(file_path, false, lib::check_existance);
    if (id < 0)
        return incorrect_sound_instance_id();
    return std::int32_t(engine::play_sound(id, looping));
}

void MiniGameBase::stop_sound(std::int32_t instance)
{
    // Lets a caller hand back the result of a failed play_sound without testing it.
    if (instance != incorrect_sound_instance_id())
        engine::stop_sound(std::uint32_t(instance));
}

} // namespace korvo::game::minigames
