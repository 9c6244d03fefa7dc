#include "game/menu/menu_screens.h"

#include <algorithm>

#include "data_access/config.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/skin.h"
#include "engine/gui/text_button.h"
#include "engine/gui/text_spot.h"
#include "game/Core/campaign/campaign_base.h"
#include "game/Core/campaign/campaign_player.h"
#include "game/Core/campaign/campaign_progress.h"
#include "game/Core/campaign/profiles.h"
#include "game/Core/campaign/session.h"
#include "game/flow/comics_screen.h"
#include "game/flow/flow_screens.h"
#include "game/flow/records_screens.h"
#include "game/gui/engine_seams.h"
#include "game/logic/install.h"
#include "game/flow/minigame_host/minigame_screen.h"
#include "game/flow/story/dialog_screen.h"
#include "game/level/game_screen.h"
#include "game/level/view/change_location.h"
#include "game/menu/campaign_manager.h"
#include "game/menu/diary_screen.h"
#include "game/menu/gallery_pictures.h"
#include "game/menu/gallery_screens.h"
#include "game/menu/options_screen.h"
#include "game/menu/player_screens.h"
#include "game/menu/trophy_screen.h"
#include "game/scene/brush/brush_effect_editor.h"
#include "game/gui/input_control.h"
#include "game/scene/brush/push_effects.h"
#include "game/scene/presentations/register_presentation_drawers.h"
#include "game/shell/game_app.h"
#include "game/shell/game_screen_system.h"
#include "game/shell/session_controller.h"
#include "k/log.h"
#include "k/io/file.h"

namespace korvo::game::menu {
namespace {

engine::ConfigValueReadOnly<std::string> cfg_start_game_action("debug/@start_game_action", "");
engine::ConfigValueReadOnly<std::string> cfg_start_level_id("debug/@start_level_id", "");
engine::ConfigValueReadOnly<bool> cfg_play_all_game_actions("debug/@play_all_game_actions", false);

bool g_debug_start_done = false;

korvo::LogChannel log_menu("Game.Menu", korvo::log_kind_error);

core::Session* current_session()
{
    gui::SessionControllerBase* controller = gui::session_controller();
    return controller ? &controller->session() : nullptr;
}

bool debug_start_wanted()
{
    return !cfg_start_game_action.get().empty() || !cfg_start_level_id.get().empty() || cfg_play_all_game_actions.get();
}

} // namespace

// ---- MainMenuScreen ----

MainMenuScreen::MainMenuScreen() = default;
MainMenuScreen::~MainMenuScreen() = default;

bool MainMenuScreen::debug_start_done() { return g_debug_start_done; }
void MainMenuScreen::reset_debug_start_for_tests() { g_debug_start_done = false; }

void MainMenuScreen::on_resources_ready()
{
    gui::MainMenuScreen::on_resources_ready();
    m_play = std::make_unique<engine::ImageTextPushButton>(&control(), play_node);
    m_play->set_on_click([this] { play(); });
    m_options = std::make_unique<engine::ImageTextPushButton>(&control(), options_node);
    m_options->set_on_click([this] { open_options(); });
    if ((m_players = placed_button(players_node)))
        m_players->set_on_click([this] { open_players(); });
    if ((m_records = placed_button(records_node)))
        m_records->set_on_click([this] { open_records(); });
    if ((m_gallery = placed_button(gallery_node)))
        m_gallery->set_on_click([this] { open_galleries(); });
    if ((m_diary = placed_button(diary_node)))
        m_diary->set_on_click([this] { open_diary(); });
    if ((m_trophy_room = placed_button(trophy_room_node)))
        m_trophy_room->set_on_click([this] { open_trophy_room(); });
    if ((m_exit = placed_button(exit_node)))
        m_exit->set_on_click([this] { quit(); });
    if (const engine::Skin* skin = engine::skin(); skin && skin->value_exist(player_line_node, "position"))
        m_player_line = gui::make_skin_title(player_line_node);
    m_player_shown.clear();
    update_player_line();
    m_keys = std::make_unique<gui::InputControl>();
    m_keys->set_on_key_press([this](int key) { on_key(key); });
    m_keys->attach_to(control());
}

std::unique_ptr<engine::ImageTextPushButton> MainMenuScreen::placed_button(const char* skin_node)
{
    const engine::Skin* skin = engine::skin();
    if (!skin || !skin->value_exist(skin_node, "position"))
        return nullptr;
    return std::make_unique<engine::ImageTextPushButton>(&control(), skin_node);
}

std::wstring MainMenuScreen::player_line_text() const { return m_player_line ? m_player_line->text() : std::wstring(); }

void MainMenuScreen::update_player_line()
{
    core::Session* session = current_session();
    const std::string name = session && session->has_current_profile() && session->current_profile()
                                 ? session->current_profile()->name()
                                 : std::string();
    if (!m_player_line || name == m_player_shown)
        return;
    m_player_shown = name;
    const engine::Skin* skin = engine::skin();
    std::wstring line = name.empty() || !skin ? std::wstring() : skin->text(player_line_node);
    const std::wstring placeholder = L"%name%";
    if (const std::size_t at = line.find(placeholder); at != std::wstring::npos)
        line.replace(at, placeholder.size(), korvo::to_wide(name));
    m_player_line->set_text(line);
}

void MainMenuScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    gui::MainMenuScreen::on_screen_control_draw(graphics);
    if (m_player_line)
        m_player_line->draw(graphics);
}

core::Session* MainMenuScreen::session_for_choice()
{
    core::Session* session = current_session();
    if (!session || !session->has_current_profile()) {
        check_player();
        return nullptr;
    }
    return is_top() ? session : nullptr;
}

void MainMenuScreen::open_players()
{
    if (is_top())
        gui::push_modal_screen(std::make_shared<SelectPlayerScreen>());
}

void MainMenuScreen::open_records()
{
    if (is_top())
        gui::push_modal_screen(gui::create_best_results_screen());
}

void MainMenuScreen::quit()
{
    // The question Esc asks, and only from the menu itself: a click through a dialog over
    // it asks nothing.
    if (is_top())
        on_escape();
}

void MainMenuScreen::on_key(int key)
{
    // The developer's brush tuning screen opens over the menu.
    if (key == key_brush_editor && gui::brush_effect_editing_enabled() && is_top())
        gui::push_screen(gui::create_brush_effect_editor());
}

void MainMenuScreen::on_activated()
{
    gui::MainMenuScreen::on_activated();
    check_player();
    if (m_gallery)
        m_gallery->set_enabled(gui::galleries_have_pictures());
}

void MainMenuScreen::open_galleries()
{
    if (!session_for_choice())
        return;
    if (gui::galleries_enabled())
        gui::push_screen(gui::create_galleries_manager_screen());
    else
        gui::push_screen(gui::create_gallery_screen(-1));
}

void MainMenuScreen::open_diary()
{
    if (session_for_choice())
        gui::push_modal_screen(std::make_shared<gui::DiaryScreen>());
}

void MainMenuScreen::open_trophy_room()
{
    if (session_for_choice())
        gui::push_screen(gui::create_trophy_screen_view(false));
}

void MainMenuScreen::check_player()
{
    core::Session* session = current_session();
    if (!session || session->has_current_profile())
        return;
    core::ProfilesList& profiles = session->profiles();
    if (profiles.size() == 0) {
        // The first player: there is nobody to go back to.
        gui::push_modal_screen(std::make_shared<NewPlayerScreen>(false));
        return;
    }
    if (const core::ProfilePtr last = profiles.find(session->last_logged_profile_name()))
        session->set_current_profile(last);
    else
        gui::push_modal_screen(std::make_shared<SelectPlayerScreen>());
}

void MainMenuScreen::on_calculate()
{
    gui::MainMenuScreen::on_calculate();
    update_player_line();
    if (!g_debug_start_done && debug_start_wanted() && is_top())
        run_debug_start();
}

void MainMenuScreen::run_debug_start()
{
    core::Session* session = current_session();
    if (!session || !session->has_current_profile())
        return;
    g_debug_start_done = true;
    if (const core::CampaignPlayerPtr player = session->current_player())
        begin_campaign_anew(*session, *player);
    if (gui::campaign_map_enabled())
        gui::push_screen(std::make_shared<CampaignScreen>());
    else
        gui::push_screen(gui::create_trophy_screen_campaign(false));
}

void MainMenuScreen::begin_campaign_anew(core::Session& session, core::CampaignPlayer& player)
{
    session.remove_player_saves();
    player.new_campaign(session.campaign());
}

void MainMenuScreen::play()
{
    if (!session_for_choice())
        return;
    if (campaign_done()) {
        gui::push_modal_screen(std::make_shared<CampaignAgainScreen>([this] { start_campaign_again(); }));
        return;
    }
    open_campaign(campaign_not_begun());
}

void MainMenuScreen::open_hub()
{
    if (gui::campaign_map_enabled()) {
        gui::push_screen(std::make_shared<CampaignScreen>());
        return;
    }
    core::CampaignProgressBase* progress = core::current_progress_of(current_session());
    gui::push_screen(gui::create_trophy_screen_campaign(progress && !progress->level_id_curr().empty()));
}

void MainMenuScreen::open_campaign(bool new_game)
{
    const auto campaign = [this] { open_hub(); };
    if (new_game && gui::ComicsScreen::has_comics(gui::ComicsScreen::start_images_folder,
                                                  gui::ComicsScreen::start_fragments_path)) {
        gui::push_screen(gui::create_comics_screen(gui::ComicsScreen::start_images_folder,
                                                   gui::ComicsScreen::start_fragments_path, campaign));
        return;
    }
    campaign();
}

bool MainMenuScreen::campaign_not_begun() const
{
    core::CampaignProgressBase* progress = core::current_progress_of(current_session());
    return progress && !progress->started();
}

bool MainMenuScreen::campaign_done() const
{
    core::CampaignProgressBase* progress = core::current_progress_of(current_session());
    return progress && progress->level_id_curr().empty() && progress->levels_active().empty();
}

void MainMenuScreen::start_campaign_again()
{
    core::Session* session = current_session();
    const core::CampaignPlayerPtr player = core::current_player_of(session);
    if (!player)
        return;
    begin_campaign_anew(*session, *player);
    if (!session->profiles().save())
        log_menu.entry() << "the player profiles could not be saved" << std::endl;
    open_campaign(true);
}

// ---- CampaignAgainScreen ----

CampaignAgainScreen::CampaignAgainScreen(std::function<void()> on_again)
    : gui::FlowDialogScreen(node), m_on_again(std::move(on_again))
{
    add_button("ok", [this] { answer(true); });
    add_button("cancel", [this] { answer(false); });
}

void CampaignAgainScreen::answer(bool again) { answer_and_close(again ? m_on_again : nullptr); }

void MainMenuScreen::open_options()
{
    if (is_top())
        gui::push_modal_screen(std::make_shared<gui::OptionsScreen>(gui::screen_system()));
}

// ---- CampaignScreen ----

CampaignScreen::CampaignScreen() : CampaignScreen(gui::session_controller()) {}

CampaignScreen::CampaignScreen(gui::SessionControllerBase* controller)
    : gui::BasicScreen(node), m_controller(controller)
{
    if (controller)
        m_runner = std::make_unique<CampaignManager>(*controller);
    register_map_access();
}

CampaignScreen::~CampaignScreen() { gui::set_campaign_map_access(std::nullopt); }

std::vector<std::string> CampaignScreen::level_buttons() const
{
    // One button for every open level, in the progress's order; levels that share a
    // button show on its first.
    core::CampaignProgressBase* progress = m_runner ? m_runner->campaign_progress() : nullptr;
    core::CampaignBase* campaign = m_controller ? m_controller->session().campaign() : nullptr;
    const auto* buttons = dynamic_cast<const core::campaign::CampaignButtonsInterface*>(campaign);
    if (!progress || !soft_check(buttons != nullptr, "buttons_interface"))
        return {};
    std::vector<std::string> levels;
    std::vector<StrDup> button_ids;
    for (const StrDup& level : progress->levels_active()) {
        const StrDup button = buttons->level_button_id(level);
        if (button.empty() || std::find(button_ids.begin(), button_ids.end(), button) != button_ids.end())
            continue;
        button_ids.push_back(button);
        levels.push_back(level.str());
    }
    return levels;
}

std::wstring CampaignScreen::level_tooltip_text(const std::string& level_id) const
{
    core::CampaignProgressBase* progress = m_runner ? m_runner->campaign_progress() : nullptr;
    core::CampaignBase* campaign = m_controller ? m_controller->session().campaign() : nullptr;
    const auto* buttons = dynamic_cast<const core::campaign::CampaignButtonsInterface*>(campaign);
    const engine::Skin* skin = engine::skin();
    if (!progress || !buttons || !skin)
        return {};
    const StrDup level(level_id.c_str());
    const std::string root = std::string("menu/campaign/levels/") + buttons->level_button_id(level).str() + "/tooltip";
    // A level may say something else before each of its actions.
    const std::string by_action = root + "/level_action_" + std::to_string(progress->level_action_curr_index(level));
    const std::string key = skin->text_exist(by_action) ? by_action : root;
    static std::vector<std::string> reported;
    if (!skin->text_exist(key) && std::find(reported.begin(), reported.end(), key) == reported.end()) {
        reported.push_back(key);
        soft_check_failed("Нет текста для level_button_tooltip, text_key = \"", key, "\"");
    }
    return skin->text(key);
}

void CampaignScreen::go_to_level(const std::string& level_id)
{
    // Only the campaign mode plays a level picked on the map.
    core::CampaignPlayerPtr player = m_controller && m_controller->session().has_current_profile()
                                         ? m_controller->session().current_player()
                                         : nullptr;
    if (m_runner && player && player->game_mode == 0)
        m_runner->start_level(StrDup(level_id.c_str()));
}

void CampaignScreen::register_map_access()
{
    // The level's location changes reach the map while it exists.
    gui::CampaignMapAccess access;
    access.level_buttons = [this] { return level_buttons(); };
    access.level_tooltip_text = [this](const std::string& id) { return level_tooltip_text(id); };
    access.go_to_level = [this](const std::string& id) { go_to_level(id); };
    gui::set_campaign_map_access(std::move(access));
}

void CampaignScreen::on_escape()
{
    if (m_leaving)
        return;
    m_leaving = true;
    gui::pop_screen();
}

void CampaignScreen::on_calculate()
{
    gui::BasicScreen::on_calculate();
    if (m_leaving || !m_runner || !is_top())
        return;
    core::CampaignProgressBase* progress = m_runner->campaign_progress();
    if (!progress) {
        on_escape();
        return;
    }
    const bool opened = !m_was_top;
    m_was_top = true;
    // A level is being played: its screens are above this one, or queued. But a level
    // still current when the campaign opens was left by quitting the game in the middle
    // of it: nothing else will ever play it, so it goes on from where it was saved.
    if (!progress->level_id_curr().empty()) {
        if (opened && m_controller->screen_system().changes_empty())
            start_or_leave(*progress, progress->level_id_curr());
        return;
    }
    // The player left the level for the map: until the map shows its levels, the menu
    // stands for it, and its Play resumes the level where it was left.
    if (m_runner->level_left_by_player()) {
        on_escape();
        return;
    }
    const std::vector<StrDup> open = progress->levels_active();
    if (open.empty()) {
        on_escape();
        return;
    }
    start_or_leave(*progress, open.front());
}

void CampaignScreen::start_or_leave(core::CampaignProgressBase& progress, StrDup level)
{
    m_runner->start_level(level);
    // A level whose current action cannot be shown leaves it current; the player goes
    // back to the menu rather than watch the same level refuse to start every frame.
    if (!progress.level_id_curr().empty() && m_controller->screen_system().changes_empty())
        on_escape();
}

void install_menu_screens()
{
    gui::set_main_menu_maker([] { return std::make_shared<MainMenuScreen>(); });
    gui::install_options_screen();
}

void install_game_screens()
{
    // The level logic's generators and modes, and the engine's sound and skin values
    // behind the logic's seams.
    logic::install_level_logic();
    install_engine_seams();
    gui::register_effect_presentation_drawers();
    gui::install_push_screen_effects();
    gui::install_flow_screens();
    gui::register_minigame_screens();
    gui::register_story_screens();
    gui::install_level_screens();
    install_menu_screens();
}

} // namespace korvo::game::menu
