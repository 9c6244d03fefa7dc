#pragma once
// The screens outside a level that the game starts with: the main menu (the shell's
// with a Play button, the player check, the line naming who plays, and, where the skin
// places them, the players, best-results, gallery, diary and trophy-room buttons), and
// the campaign screen that plays the campaign's levels one after another through the
// level-action runner and goes back to the menu when no level is left. Where the common
// skin turns the campaign map off, Play opens the trophy room as the hub instead. A new game's Play shows the
// opening comics first, when the skin has one. The players' own screens are in
// player_screens.h.
//
// With "debug/@play_all_game_actions" (or "debug/@start_level_id", or
// "debug/@start_game_action") set, the menu starts the campaign by itself once per
// process, after removing the player's saves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/flow_dialogs.h"
#include "game/shell/game_screens.h"
#include "k/str_dup.h"

namespace korvo::engine {
class ImageTextPushButton;
class TextSpot;
} // namespace korvo::engine

namespace korvo::game {
class CampaignManager;
}
namespace korvo::game::core {
class CampaignPlayer;
class CampaignProgressBase;
class Session;
} // namespace korvo::game::core
namespace korvo::game::gui {
class InputControl;
class SessionControllerBase;
} // namespace korvo::game::gui

namespace korvo::game::menu {

class MainMenuScreen : public gui::MainMenuScreen {
public:
    static constexpr const char* play_node = "menu/main_menu/play";
    static constexpr const char* options_node = "menu/main_menu/options";
    static constexpr const char* players_node = "menu/main_menu/players";
    static constexpr const char* records_node = "menu/main_menu/records";
    // The galleries: enabled once the player has a picture to look at.
    static constexpr const char* gallery_node = "menu/main_menu/gallery";
    void open_galleries();
    engine::ImageTextPushButton* gallery_button() const { return m_gallery.get(); }
    // The player's diary, where the campaign's story files what happened.
    static constexpr const char* diary_node = "menu/main_menu/diary";
    void open_diary();
    engine::ImageTextPushButton* diary_button() const { return m_diary.get(); }
    // The trophy room, to look at the trophies the player has bought.
    static constexpr const char* trophy_room_node = "menu/main_menu/trophy_room";
    void open_trophy_room();
    engine::ImageTextPushButton* trophy_room_button() const { return m_trophy_room.get(); }
    // Quit, asking first as Esc does.
    static constexpr const char* exit_node = "menu/main_menu/exit";
    void quit();
    engine::ImageTextPushButton* exit_button() const { return m_exit.get(); }
    // The line naming the logged-in player: its text with "%name%" in place of the name.
    static constexpr const char* player_line_node = "menu/main_menu/player";
    MainMenuScreen();
    ~MainMenuScreen() override;
    void on_resources_ready() override;
    void on_forward() override { play(); }
    // Opens the campaign screen for the logged-in player.
    void play();
    // Opens the player's options over the menu.
    void open_options();
    // Opens the list of the players over the menu, where one is chosen, made or removed;
    // Esc leaves the player as it was.
    void open_players();
    // Opens the best results of every player.
    void open_records();
    // The Players button, when the skin places one.
    engine::ImageTextPushButton* players_button() const { return m_players.get(); }
    // What the line naming the player shows (empty before a player is logged in).
    std::wstring player_line_text() const;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    // Whether the one debug start of the process has run.
    static bool debug_start_done();
    static void reset_debug_start_for_tests();

protected:
    void on_activated() override;
    void on_calculate() override;

private:
    // Without a logged-in player: logs in the last one when it is still listed, else
    // opens the list of the players, or asks for the first player when there is none.
    void check_player();
    // The session, when a player is logged in and the menu is on top, for a choice that
    // opens a screen of the player's; null otherwise, asking for a player first when
    // none is logged in.
    core::Session* session_for_choice();
    // The player's saved levels removed and the campaign begun from its first level.
    static void begin_campaign_anew(core::Session& session, core::CampaignPlayer& player);
    // Whether the logged-in player has played every level of the campaign.
    bool campaign_done() const;
    // Whether the logged-in player has not started a level of the campaign yet.
    bool campaign_not_begun() const;
    // The campaign screen, or the trophy room where it is the hub; a new game shows the
    // opening comics first, when there is one.
    void open_campaign(bool new_game);
    // The campaign map, or the trophy room as the hub, taking up a level left current.
    void open_hub();
    // The player's campaign from its first level, the saved levels removed.
    void start_campaign_again();
    void run_debug_start();

    // The button of that node, when the skin places one.
    std::unique_ptr<engine::ImageTextPushButton> placed_button(const char* skin_node);
    void update_player_line();

    std::unique_ptr<engine::ImageTextPushButton> m_play;
    std::unique_ptr<engine::ImageTextPushButton> m_options;
    std::unique_ptr<engine::ImageTextPushButton> m_players;
    std::unique_ptr<engine::ImageTextPushButton> m_records;
    std::unique_ptr<engine::ImageTextPushButton> m_gallery;
    std::unique_ptr<engine::ImageTextPushButton> m_diary;
    std::unique_ptr<engine::ImageTextPushButton> m_trophy_room;
    std::unique_ptr<engine::ImageTextPushButton> m_exit;
    std::shared_ptr<engine::TextSpot> m_player_line;
    std::string m_player_shown;
    // Key B opens the brush tuning screen under "debug/@brush_effect_editing".
    static constexpr int key_brush_editor = 'B';
    void on_key(int key);
    std::unique_ptr<gui::InputControl> m_keys;
};

// Asked when Play finds every level of the player's campaign done, where the campaign
// screen would open and close at once: Yes (Enter) begins the campaign anew for the
// player, whose results stay in the tables; No (Esc) leaves everything as it was.
class CampaignAgainScreen : public gui::FlowDialogScreen {
public:
    static constexpr const char* node = "menu/campaign-again";
    explicit CampaignAgainScreen(std::function<void()> on_again);
    void on_forward() override { answer(true); }
    void on_escape() override { answer(false); }
    // Answers once: the dialog closes, and Yes runs what it was given.
    void answer(bool again);

private:
    std::function<void()> m_on_again;
};

// Starts the first open level whenever it is the top screen with no level being played,
// and pops itself when the campaign has no open level left or the player has left a
// level for the map (the menu below then stands for the map). A level still current when
// it opens (the game was quit during it) is played on first.
class CampaignScreen : public gui::BasicScreen {
public:
    static constexpr const char* node = "menu/campaign_screen";
    CampaignScreen();
    // Plays through that controller (none: the screen only leaves).
    explicit CampaignScreen(gui::SessionControllerBase* controller);
    ~CampaignScreen() override;
    CampaignManager& runner() { return *m_runner; }
    void on_escape() override;
    // What the level's location changes ask of the map: the level ids of its buttons in
    // order, a button's tooltip text and going to a level.
    std::vector<std::string> level_buttons() const;
    std::wstring level_tooltip_text(const std::string& level_id) const;
    void go_to_level(const std::string& level_id);

protected:
    void on_calculate() override;

private:
    void register_map_access();
    // Starts the level; leaves for the menu when nothing could be opened for it.
    void start_or_leave(core::CampaignProgressBase& progress, StrDup level);

    gui::SessionControllerBase* m_controller = nullptr;
    std::unique_ptr<CampaignManager> m_runner;
    bool m_leaving = false;
    // Set once the screen has been on top: its first time is when Play opened it.
    bool m_was_top = false;
};

// What the program installs: the menu layer's main menu as the session's first screen.
void install_menu_screens();
// What the program installs at start-up: the level logic's generators and modes, the
// engine's seams of the logic, and every layer's screens and drawers with the shell's
// factories (the level's screen, the screens around it, the mini-game host, the
// presentations' drawers and the menu).
void install_game_screens();

} // namespace korvo::game::menu
