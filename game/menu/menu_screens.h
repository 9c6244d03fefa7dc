#pragma once
// The main menu: the shell's with a Play button, the player check, the line naming who
// plays, and, where the skin places them, the players, best-results, gallery, diary and
// trophy-room buttons. Play asks the game mode where the player's campaign offers modes;
// a campaign played to its end begins anew; a started one asks whether to continue it or
// to start anew (which is asked once more); a new game shows the opening comics first,
// when the skin has one, and then the campaign map (campaign_screen.h), or the trophy
// room as the hub where the common skin turns the map off. The players' own screens are
// in player_screens.h.
//
// With "debug/@play_all_game_actions" (or "debug/@start_level_id", or
// "debug/@start_game_action") set, the menu starts the campaign by itself once per
// process, after removing the player's saves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/flow_dialogs.h"
#include "game/flow/records_screens.h"
#include "game/menu/campaign_screen.h"
#include "game/shell/game_screens.h"
#include "k/str_dup.h"

namespace fw {
class Font;
class Image;
} // namespace fw
namespace korvo::engine {
class ImagePushButton;
class ImageTextPushButton;
class StaticText;
class StringSpot;
class TextSpot;
} // namespace korvo::engine
namespace korvo::engine::a3d {
class AnimationRender;
}

namespace korvo::game::core {
class CampaignPlayer;
class CampaignProgressBase;
class Session;
} // namespace korvo::game::core
namespace korvo::game::gui {
class InputControl;
class ImagesCache;
class UniversalDrawer;
}
namespace korvo::game::shell {
class SessionControllerBase;
}

namespace korvo::game::menu {

class CampaignManager;
class Painter;

class MainMenuScreen : public shell::MainMenuScreen {
public:
    static constexpr const char* play_node = "menu/main/play";
    // The background animations: the night one from 20:00 to 5:59 when it exists.
    static constexpr const char* day_animation = "data/Gui/Screens/MainMenu/animation.a3d";
    static constexpr const char* night_animation = "data/Gui/Screens/MainMenu/animation_night.a3d";
    static constexpr const char* title_image_path = "data/Gui/Backgrounds/menu-title";
    static constexpr const char* bracket_left = "data/Gui/Buttons/main-menu-bracket-left";
    static constexpr const char* bracket_right = "data/Gui/Buttons/main-menu-bracket-right";
    static constexpr const char* publisher_logo_path = "data/Logo/publisher_small";
    static constexpr const char* developer_logo_path = "data/Logo/developer_small";
    // Opened by the logo button when it lies in the program's folder.
    static constexpr const char* website_link_file = "website.url";
    // The local hour, 0 to 23, that picks the background; tests give their own clock
    // (none: the system's).
    using HourSource = std::function<int()>;
    static void set_hour_source(HourSource source);
    // Which background animation the menu built with (empty: none loaded). Each build
    // of the menu chooses again by the clock.
    const std::string& background_animation() const { return m_animation_path; }
    void load_background_animation();
    // The free lines of the skin ("/strings/string" + 0, 1, ...), in order.
    const std::vector<std::unique_ptr<engine::StringSpot>>& strings() const { return m_strings; }
    engine::ImagePushButton* logo_button() const { return m_logo_button.get(); }
    engine::StaticText* copyright() const { return m_copyright.get(); }
    // The paint board, where the common skin places one ("/Painter" with a "position").
    static constexpr const char* painter_node = "menu/main/Painter";
    // The menu's group of the resource list, loaded as the menu is built and released
    // with everything else the menu holds while a game runs.
    static constexpr const char* resource_group_name = "main_menu";
    // Whether the menu is built (its buttons, pictures and board exist). A game begun
    // from the menu releases it once the game's first screen hides the menu; shown
    // again, the menu is built anew.
    bool built() const { return m_play != nullptr; }
    Painter* painter() const { return m_painter.get(); }
    engine::ImageTextPushButton* play_button() const { return m_play.get(); }
    // The logo button's click: the program folder's web link, through the safe opener.
    void open_website();
    static constexpr const char* options_node = "menu/main/options";
    static constexpr const char* players_node = "menu/main/players";
    // Asked before a saved game is given up for a new one.
    static constexpr const char* confirm_start_new_game_node = "menu/ConfirmStartNewGameScreen";
    static constexpr const char* records_node = "menu/main/records";
    // The galleries: enabled once the player has a picture to look at.
    static constexpr const char* gallery_node = "menu/main/gallery";
    void open_galleries();
    engine::ImageTextPushButton* gallery_button() const { return m_gallery.get(); }
    // The player's diary, where the campaign's story files what happened.
    static constexpr const char* diary_node = "menu/main/diary";
    void open_diary();
    engine::ImageTextPushButton* diary_button() const { return m_diary.get(); }
    // The trophy room, to look at the trophies the player has bought.
    static constexpr const char* trophy_room_node = "menu/main/trophy_room";
    void open_trophy_room();
    engine::ImageTextPushButton* trophy_room_button() const { return m_trophy_room.get(); }
    // Quit, asking first as Esc does.
    static constexpr const char* exit_node = "menu/main/exit";
    void quit();
    engine::ImageTextPushButton* exit_button() const { return m_exit.get(); }
    // The line naming the logged-in player: its text with "%name%" in place of the name.
    static constexpr const char* player_line_node = "menu/main/player";
    MainMenuScreen();
    ~MainMenuScreen() override;
    void on_resources_ready() override;
    void on_forward() override { play(); }
    // Play: asks the game mode where the player's campaign offers modes, else goes on
    // in the campaign mode.
    void play();
    // The answers of the game-mode and continue screens, and of the confirmation before
    // a saved game is given up.
    void on_game_mode_choice(bool close, flow::SelectGameModeScreen::ButtonId id);
    void on_continue_choice(flow::ContinueSavedGameScreen::ButtonId id);
    void start_new_game();
    // The campaign map, or the trophy room where the map is off.
    void start_game();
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
    void on_deactivated() override;
    void on_hidden() override;
    void uninit() override;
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
    // With the mode known: a spent campaign begins anew, a started one asks whether to
    // continue it, a new one opens (after the opening comics, when there is one).
    void game_start();
    // The opening comics when the skin has one, then start_game.
    void open_new_game();
    void run_debug_start();
    // The property window's listener of the "Recalc" command, for the menu's lifetime.
    int m_property_commands = -1;
    // Set by the paths that begin a game, so that the next plain screen over the menu
    // releases it; cleared by the release.
    bool m_leaving = false;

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

    void load_strings();
    void load_logos();
    void draw_version(fw::Graphics& graphics);
    void draw_brackets(fw::Graphics& graphics);
    std::unique_ptr<gui::ImagesCache> m_images;
    std::shared_ptr<engine::a3d::AnimationRender> m_animation;
    std::string m_animation_path;
    std::vector<std::unique_ptr<engine::StringSpot>> m_strings;
    std::unique_ptr<gui::UniversalDrawer> m_publisher_logo, m_developer_logo;
    std::unique_ptr<engine::ImagePushButton> m_logo_button;
    std::unique_ptr<engine::StaticText> m_copyright;
    std::shared_ptr<fw::Image> m_title_image, m_bracket_left, m_bracket_right;
    std::unique_ptr<Painter> m_painter;
    // A board built again (the menu rebuilt) saves the old one's picture first and
    // loads the player's picture into the new one, so that nothing painted is lost.
    void build_painter();
    void drop_painter();
};

// The developer's "Recalc" of the property window: the property at path ("node/@name")
// of the manager of that id, or of the language manager when that one has none, has its
// value rewritten in normal form: a point as its two numbers joined by "; ", anything
// else as the decimal integer it starts with (0 when none). A point that cannot be read
// is left as it is. False when neither manager has the property.
bool recalc_property(const std::string& manager_id, const std::string& path);

// What the program installs: the menu layer's main menu as the session's first screen.
void install_menu_screens();
// What the program installs at start-up: the level logic's generators and modes, the
// engine's seams of the logic, and every layer's screens and drawers with the shell's
// factories (the level's screen, the screens around it, the mini-game host, the
// presentations' drawers and the menu).
void install_game_screens();

} // namespace korvo::game::menu
