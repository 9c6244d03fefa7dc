#pragma once
// The game's application object. It mounts "main.pak" of the program folder when there
// is one, names the company and the product (from "data/properties.xml"), forms the per-user folders with the publisher folder of
// "Data/publisher.xml", loads the player profiles and then starts in this order:
// the application layer (publisher file, configurations, the crash report a crashed run
// kept, the framework's window, the screen system and "saves/stats.dat"), the options, the screen mode, the data root, the property
// files and skins of the language, the resource group "Init", the common skin, the
// start-up game action, the catalogue, the volumes, the fade speeds and the playlist.
// The first step of the screen system shows the logo over the main menu.
//
//   auto app = std::make_unique<korvo::game::shell::GameApp>();
//   if (app->Init()) app->main_loop();
//   app.reset();                        // statistics, profiles and options are written
//
// A close request asks first (a confirmation dialog) unless the logo or a loading
// screen is up; a confirmed close writes the options back and ends the loop.
#include "engine/app.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::screens {
class Screen;
}
namespace korvo::engine {
class MusicPlayer;
class ResourceManager;
} // namespace korvo::engine
namespace korvo::game::core {
class ProfilesList;
class Session;
} // namespace korvo::game::core

namespace korvo::game::shell {

class ScreenSystem;

// What a close request does, by the screens at hand.
enum class CloseAnswer { close_now, ignore, ask };
// present_top: the top of the stack now; coming_top: the top once the queued changes
// apply; promo: the exit promotion while it lives.
CloseAnswer close_answer(const screens::Screen* present_top, const screens::Screen* coming_top,
                         const screens::Screen* promo);

// The publisher folder of "Data/publisher.xml" ("path/@folder"), read until found; none
// without the file. A file there that holds no element throws std::runtime_error.
std::string publisher_folder();
void forget_publisher_folder();
// Whether the application skin has the exit promotion's image "ondrel".
bool exit_promo_image_exists();

class GameApp : public engine::App {
public:
    static constexpr const char* company = "Korvo77";
    static constexpr const char* stats_file = "saves/stats.dat";
    static constexpr const char* profiles_file = "saves/profiles.dat";

    // The program folder holds the application configuration and becomes the current
    // folder (the executable's own folder when empty).
    explicit GameApp(std::string program_folder = {});
    ~GameApp() override;

    bool Init() override;
    bool UpdateApp() override;
    void FrameDrawn(fw::Graphics& g) override;
    void window_proc(const platform::os::Message& message) override;
    void on_started() override;
    bool should_quit() override;
    std::unique_ptr<screens::ScreenSystem> create_screen_system() override;
    bool on_close_request() override;
    // A termination signal or the session ending: saves as a confirmed quit does, asking nothing.
    void on_quit_request() override;
    // "debug/@cheating" or the player's cheat option ("app/@cheat").
    bool property_window_allowed() const override;
    // Before the window is first made: a crash report the last run kept is offered (or
    // kept for the screens, see offer_kept_crash_report), and the player's screen mode is
    // chosen, so a full-screen start makes its window and device once.
    void PreDisplayHook() override;
    // Every window the game makes carries its icon, "Gui/Icon/icon" below the data root.
    bool MakeWindow() override;
    static constexpr const char* icon_name = "Gui/Icon/icon";

    // The confirmed exit; with the promotion flag the exit promotion shows first when
    // the skin has one.
    void do_exit(bool promo);
    // Writes the user configuration (options, the last player) to its file now, rather
    // than at the exit alone, which a crash or a kill never reaches; false (logged) when
    // it cannot be written.
    bool save_user_config();
    void show_exit_promo();
    // Run by the main menu when it becomes active.
    void prepare_main_menu();

    // Switches the background music to a playlist; the playlist that plays already is
    // not restarted (only its order may change), an empty name stops the music.
    void play_music(const std::string& playlist, bool random);
    void stop_music();
    // The playlist that actually plays (empty when none does).
    const std::string& playing_playlist() const { return m_playing_playlist; }
    // Seconds since the application was made; it runs on while the game pauses.
    float time() const;
    void set_low_cpu_mode(int mode) { m_low_cpu = mode; }
    int low_cpu_mode() const { return m_low_cpu; }

    void save_stats();
    void load_stats();
    // The per-user folder of this product ("…/Korvo77/<product>/<publisher>/").
    const std::string& save_root() const { return m_save_root; }
    bool exiting() const { return m_exiting; }

    ScreenSystem* game_screen_system() const { return m_screen_system; }
    core::ProfilesList& profiles() const { return *m_profiles; }
    core::Session* session() const;
    engine::MusicPlayer& music() const { return *m_music; }
    engine::ResourceManager& resource_list() const { return *m_resource_list; }

    // The data files the start-up read, in order (for the log and the tests).
    const std::vector<std::string>& startup_files() const { return m_startup_files; }

private:
    void configure_skins(const std::string& language);
    // Offers the crash report a crashed run kept in the save folder, once (see PreDisplayHook):
    // in the game's own windows over the logo when a person answers them, else (a headless
    // run, a start whose screens never came) in the plain box.
    void offer_kept_crash_report();
    void offer_crash_report_on_screen(bool screens_run);
    void apply_window_icon();
    void note_file(const std::string& file);

    std::unique_ptr<core::ProfilesList> m_profiles;
    std::unique_ptr<engine::MusicPlayer> m_music;
    std::unique_ptr<engine::ResourceManager> m_resource_list;
    ScreenSystem* m_screen_system = nullptr;
    std::weak_ptr<screens::Screen> m_ondrel_screen;
    std::string m_save_root;
    std::string m_playing_playlist;
    std::vector<std::string> m_startup_files;
    std::uint64_t m_clock_start = 0;
    int m_low_cpu = 0;
    bool m_exiting = false;
    // The kept crash report waits for the screens (offer_kept_crash_report).
    bool m_crash_offer_waits = false;
    // Read once, at the first window; empty when the data has no icon.
    std::vector<std::uint32_t> m_icon;
    int m_icon_width = 0, m_icon_height = 0;
    bool m_icon_read = false;
};

// The one application while it lives, else null.
GameApp* game_app();
// The data root ("data/@path", "Data/" by default) and a name below it. The root is
// kept normalised: a relative one starting with "." gets the current folder in front,
// it is lower-cased (the files are found in any case), backslashes become "/", it ends
// with "/" and "segment/.." pairs are collapsed ("./Data/Levels/../" in /game gives
// "/game/./data/"); an empty root stays empty.
void set_data_root(const std::string& root);
std::string normalised_data_root(std::string root);
const std::string& data_root();
std::string data_path(const std::string& name);
// Whether a completed campaign shows the best results ("menu/game/campaign_complete",
// "show_best_results_screen" of the common skin): true when the skin says nothing.
bool show_best_results_screen();
// The kinds of tip the common skin names ("/@type" of "menu/game/tip/tip_data_0" and
// "tip_data_1"): stars along the contour or the loupe; anything else is tip_types_num.
enum TipType : int { tip_stars_by_contour = 0, tip_loupe = 1, tip_types_num = 2 };
// The first tip's type (stars when the skin names none) and the later tips' (none when
// the skin names none). Each call reads the skin again.
std::optional<int> tip_data_0();
std::optional<int> tip_data_1();

} // namespace korvo::game::shell
