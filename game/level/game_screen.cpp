#include "game/level/game_screen.h"

#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "data_access/xml_attributes_reader.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_system.h"
#include "engine/sound.h"
#include "game/flow/flow_dialogs.h"
#include "game/core/campaign/session.h"
#include "game/level/game_desktop.h"
#include "game/level/desktop/desktop_tips.h"
#include "game/level/desktop/level_end.h"
#include "game/level/hud/interface.h"
#include "game/level/level_sounds.h"
#include "game/level/minigame_lessons.h"
#include "game/level/view/ambient_sounds.h"
#include "game/logic/data/description_reads.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/necessary_objects.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/screen_factory.h"
#include "game/shell/session_controller.h"
#include "k/log.h"
#include "engine/app.h"
#include "resources/group_resource_manager.h"

#include <map>

namespace korvo::game::level {

using flow::GameBreakScreen;
using flow::LevelUnreadableScreen;

namespace {

LogChannel log_game_screen("game.game_screen", log_kind_info);

constexpr const char* default_playlist = "data/music/playlist.txt";

engine::ConfigValueReadOnly<bool> cfg_no_pause_on_lost_focus("debug/@disable_pause_if_lost_focus", false);

std::map<const GameDesktop*, GameScreen*>& screens_of_desktops()
{
    static std::map<const GameDesktop*, GameScreen*> map;
    return map;
}

core::Session* game_session()
{
    shell::GameApp* app = shell::game_app();
    return app ? app->session() : nullptr;
}

} // namespace

void GameScreen::request_modal(const shell::ScreenPtr& screen)
{
    // Through the session controller when the game has one; a level screen shown on
    // its own (tools, tests) queues on its own screen system.
    if (shell::screen_system())
        shell::push_modal_screen(screen);
    else if (auto* system = engine::BasicScreen::screen_system())
        system->push_modal(screen);
}

void GameScreen::request_pop()
{
    if (shell::screen_system())
        shell::pop_screen();
    else if (auto* system = engine::BasicScreen::screen_system())
        system->pop_top();
}

GameScreen* screen_of_desktop(const GameDesktop* desktop)
{
    auto found = screens_of_desktops().find(desktop);
    return found == screens_of_desktops().end() ? nullptr : found->second;
}

GameScreen::GameScreen(const shell::GameScreenData& data, core::Session* session)
    : BasicScreen(shell::GameScreenData::skin), m_data(data), m_session(session)
{
    set_resource_group(m_data.resource_group());
}

GameScreen::~GameScreen()
{
    screens_of_desktops().erase(m_desktop.get());
    // What the level loaded is recorded in its group: nothing keeps it wanted any more.
    if (resources::GroupResourceManager* groups = engine::grm())
        groups->unload_group(m_data.resource_group());
    // The desktop saves a level in progress as it goes.
    m_desktop.reset();
    // A level's pictures are its own and big: once the desktop let them go they leave the
    // cache now rather than when it runs full, so that level after level costs no more.
    if (resources::GroupResourceManager* groups = engine::grm())
        groups->release_group(m_data.resource_group());
}

void GameScreen::on_resources_ready()
{
    // Setting the level up asks for many data files that are mostly not there (frame
    // lists beside pictures, link files, level extras): each of their folders is listed
    // once for all of them.
    paklib::DiskListingScope listings;
    // The screen's reading of the level and the game's own both read its description,
    // each step of them again: it is read and parsed once for all of them.
    logic::DescriptionReadScope descriptions;
    shell::BasicScreen::on_resources_ready();
    m_data.load();
    m_desktop = std::make_shared<GameDesktop>(&control(), m_data, m_session ? m_session : game_session());
    m_desktop->set_position({0, 0});
    m_desktop->set_dimensions(control().dimensions());
    m_desktop->set_show_break_notify([this] { show_break(); });
    m_desktop->set_show_pause_notify([this] { show_pause(); });
    m_desktop->set_mission_failed_notify([this] { on_mission_failed(); });
    if (m_data.level()->level_name.empty())
        set_playlist({}, false);
    m_desktop->set_level_complete_notify(m_data.level_complete_notify());
    m_desktop->set_leave_level_notify(m_data.leave_notify());
    m_desktop->set_back_to_campaign_notify(m_data.back_to_campaign_notify());
    m_desktop->set_level(m_data);
    screens_of_desktops()[m_desktop.get()] = this;
}

void GameScreen::on_ready_for_dialog()
{
    if (m_desktop)
        m_desktop->set_screen_ready();
}

void GameScreen::on_calculate()
{
    shell::BasicScreen::on_calculate();
    if (!m_desktop)
        return;
    if (!m_ready_for_dialog_told) {
        // The first step after the loading screen: the level's screen shows now.
        m_ready_for_dialog_told = true;
        on_ready_for_dialog();
        if (m_desktop->has_level_info() && !m_desktop->game().created())
            show_level_unreadable();
    }
    update_music();
    update_focus();
    m_desktop->update();
    m_desktop->mark_dirty();
}

void GameScreen::update_music()
{
    if (!m_desktop->has_level_info() || !m_desktop->is_enabled() || !m_desktop->game().created())
        return;
    const std::string& level_playlist = m_desktop->game().level_marking().music_playlist();
    if (level_playlist.empty() || level_playlist == playlist())
        return;
    const bool level_file = engine::data_file_exists(level_playlist);
    if (level_file || !engine::data_file_exists(default_playlist)) {
        if (!level_file)
            soft_check_failed("Отсутствует плейлист уровня: \"", level_playlist, "\"");
        set_playlist(level_playlist, true);
    } else {
        set_playlist(default_playlist, true);
    }
}

void GameScreen::update_focus()
{
    shell::ScreenSystem* system = shell::screen_system();
    if (!system || system->has_focus() == m_had_focus)
        return;
    m_had_focus = system->has_focus();
    // A developer checking a level, or one who turned the pause off, keeps the level
    // running while another window (a debugger, the editor's dialog) has the focus.
    if (!m_had_focus && is_top() && !logic::check_level_complete_ability() && !cfg_no_pause_on_lost_focus.get())
        show_pause();
}

void GameScreen::show_pause()
{
    if (!m_desktop || m_desktop->game_paused())
        return;
    m_desktop->game_retain();
    shell::ScreenRequest request;
    request.name = shell::screen_game_pause;
    // The pause closes itself; the level goes on once it is on top again.
    request.on_button = [this](int) { m_resume_on_activate = true; };
    if (auto screen = shell::make_named_screen(request)) {
        request_modal(screen);
    } else {
        // Nothing can show the pause: the level goes on rather than stopping unseen.
        m_desktop->game_release();
    }
}

void GameScreen::show_break()
{
    if (!m_desktop)
        return;
    // The break menu already up (its key or the HUD's menu again under it): a second one
    // would pause the level once more than its buttons resume it.
    if (auto* system = engine::BasicScreen::screen_system();
        system && dynamic_cast<const GameBreakScreen*>(system->top().get()))
        return;
    m_desktop->game_retain();
    shell::ScreenRequest request;
    request.name = shell::screen_game_break;
    request.on_button = [this](int button) { on_break_button(button); };
    if (auto screen = shell::make_named_screen(request))
        request_modal(screen);
    else
        m_desktop->game_release();
}

void GameScreen::on_break_button(int button)
{
    if (button == shell::named_button_options) {
        // The options open over the break menu, which the player finds again on closing
        // them; the level stays paused under both.
        shell::ScreenRequest request;
        request.name = shell::screen_options;
        if (auto screen = shell::make_named_screen(request))
            request_modal(screen);
        return;
    }
    request_pop();
    switch (button) {
    case shell::named_button_continue:
        m_desktop->game_release();
        break;
    case shell::named_button_exit:
        if (m_desktop->level_in_play())
            m_desktop->save_if_in_progress();
        restore_unhandled_failure();
        leave_for_menu();
        break;
    default:
        break;
    }
}

void GameScreen::show_level_unreadable()
{
    // The reason is in the log already; the player's files stay as they are.
    request_modal(std::make_shared<LevelUnreadableScreen>([this] { leave_for_menu(); }));
}

void GameScreen::on_mission_failed()
{
    m_desktop->game_retain();
    shell::ScreenRequest request;
    request.name = shell::screen_mission_failed;
    request.on_button = [this](int button) { on_mission_failed_button(button); };
    if (auto screen = shell::make_named_screen(request))
        request_modal(screen);
    tell_level_failed();
    if (m_desktop->has_level_info())
        engine::play_sound_file("data/sound/game/game_level_failed", false, false);
}

void GameScreen::tell_level_failed()
{
    // A level whose screen data carries no failed notify simply has nobody to tell.
    if (m_data.level_failed_notify())
        m_data.level_failed_notify()();
}

void GameScreen::restore_unhandled_failure()
{
    // The failed screen waits for the ghosts of the last fouls; a level left meanwhile
    // (the break menu's Exit, the game's close) still goes back to its start, so the
    // next try begins with the fouls of that start.
    if (m_desktop && m_desktop->level_end().restore_unhandled_failure())
        tell_level_failed();
}

void GameScreen::on_mission_failed_button(int button)
{
    request_pop();
    if (button == shell::named_button_continue) {
        // "/restart": the level begins again from the player's state at its start.
        m_desktop->restart_level();
        m_desktop->game_release();
        return;
    }
    leave_for_menu();
}

void GameScreen::leave_for_menu()
{
    // The level's screen and the map under it both go: left on the map, the player would
    // face a screen that waits for the level it still counts as current. The level stays
    // the player's current one and opens again at the next Play.
    m_desktop->reset_level();
    request_pop();
    request_pop();
}

void GameScreen::on_activated()
{
    if (m_resume_on_activate && m_desktop) {
        m_resume_on_activate = false;
        m_desktop->game_release();
    }
    log_game_screen.entry() << "GameScreen::on_activated(), level_name() = \"" << m_data.level()->level_name << "\""
                            << std::endl;
    shell::BasicScreen::on_activated();
    if (m_desktop)
        m_desktop->on_screen_activated();
}

void GameScreen::on_deactivated()
{
    shell::BasicScreen::on_deactivated();
    if (m_desktop)
        m_desktop->on_screen_deactivated();
}

void GameScreen::on_control_removed()
{
    shell::BasicScreen::on_control_removed();
    if (m_desktop && m_desktop->interface())
        m_desktop->interface()->disconnect_packets();
}

void GameScreen::on_pop()
{
    restore_unhandled_failure();
    shell::BasicScreen::on_pop();
    screens_of_desktops().erase(m_desktop.get());
}

void install_level_sound_preload()
{
    // The level's sounds come into the cache while the level loads, so that no frame of
    // play waits for the disk.
    shell::GameScreenData::set_marking_loaded_hook([](shell::GameScreenData& data, const logic::LevelMarkingData& marking) {
        if (!data.level()->level_name.empty()) {
            if (data.objs_data_manager())
                preload_dyn_objs_sounds(marking, *data.objs_data_manager());
            preload_level_sounds(data.images_cache());
        }
        if (!marking.ambient_sounds().empty())
            AmbientSounds::preload(marking.ambient_sounds());
    });
}

void install_level_screens()
{
    install_tip_effects();
    install_level_sound_preload();
    korvo::game::level::install_mini_game_lessons();
    register_screen_maker(shell::screen_data_game, [](const shell::ScreenDataPtr& data) -> shell::ScreenPtr {
        auto* level = dynamic_cast<const shell::GameScreenData*>(data.get());
        if (!level)
            return nullptr;
        return std::make_shared<GameScreen>(*level);
    });
}

} // namespace korvo::game::level
