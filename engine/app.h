#pragma once
// The application object over the framework's application base. There is one per
// process; the game derives from it. Construction makes the executable's folder the
// current folder, names the company and adds the root widget through which the
// framework's frame update reaches the logic step; Init() then reads the publisher
// file, the configuration documents (writing missing defaults back), sets the step
// length, starts the framework and creates the screen system; every frame the screen
// system calculates once; the destructor shuts everything down in order.
//
//   class Game : public korvo::engine::App {
//       bool should_quit() override { return m_quit; }
//       std::unique_ptr<korvo::screens::ScreenSystem> create_screen_system() override;
//   };
//   Game game; if (game.Init()) game.main_loop();
#include "framework/app_base.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo::screens {
class ScreenSystem;
}
namespace korvo::resources {
class GroupResourceManager;
}

namespace korvo::engine {

class PropertyManagerSelecter;
struct App_Impl_;

// The frame-rate figures of the developer overlay.
class FrameRateCounter {
public:
    FrameRateCounter();
    void reset();
    // Once per frame, with the counter's ticks (the high-resolution counter by default).
    void tick(std::uint64_t now_ticks);
    void tick();
    void restart(std::uint64_t now_ticks);
    float fps() const { return m_fps; }
    // The lowest rate within the current two-second window.
    float fps_min() const;
    void set_frequency(std::uint64_t ticks_per_second);

private:
    std::uint64_t m_frame_start = 0;
    float m_fps = 0;
    std::int64_t m_frames = 0;
    std::uint64_t m_shortest = 10000000000000ull;
    std::uint64_t m_longest = 0;
    std::uint64_t m_frequency = 1;
    std::uint64_t m_half_second = 0, m_two_seconds = 0;
    std::uint64_t m_rate_start = 0, m_extremes_start = 0;
};

class App : public fw::AppBase {
public:
    // The program's folder holds the application configuration and becomes the current
    // folder; empty means the executable's own folder.
    explicit App(std::string program_folder = {});
    ~App() override;

    // ---- start-up ----
    bool Init() override;
    bool UpdateApp() override;
    bool MakeWindow() override;
    void SwitchScreenMode(bool windowed, bool accelerated, bool force) override;
    void window_proc(const platform::os::Message& message) override;
    void create_resource_manager() override;
    // With the pak mounted and before the window is made: the start-up logos the last run
    // recorded start decoding on the loader threads while the window and device are made.
    void PreDisplayHook() override;
    void register_resource_loaders() override;
    void destroy_resource_manager() override;

    // The framework dialogs' look from the skin's "framework/demo_dialog" node (the
    // application skin, then the common one): resource ids in "font", "image" and
    // "button_image". What neither names is left to the framework's plain look.
    DialogLook dialog_look() override;

    virtual std::shared_ptr<PropertyManagerSelecter> create_property_manager_selecter();
    // Once, when the configuration documents were first loaded (inside Init).
    virtual void on_started() {}
    // Asked after every logic step.
    virtual bool should_quit() = 0;
    virtual std::unique_ptr<screens::ScreenSystem> create_screen_system() = 0;
    // While false the window's close box does nothing.
    virtual bool is_ready() { return true; }
    // Asked when the window's close box (or Alt+F4) is used while the application is
    // ready: true closes at once, false swallows the request (the game asks first).
    virtual bool on_close_request() { return true; }
    // Told once when the process is asked to end (a termination signal): nobody is asked,
    // the application saves what it keeps and closes right after.
    virtual void on_quit_request() {}

    // Before Init.
    void set_config_name(std::string name);
    void set_common_properties_file(std::string file);
    void set_language_properties_file(std::string file);
    const std::string& config_name() const;

    // The publisher file, the per-user root and both configuration documents.
    void load_configuration();
    void read_publisher_info();
    std::string application_config_file() const;
    std::string user_config_file() const;
    std::string user_seed_file() const;
    const std::string& program_folder() const;

    // ---- running ----
    screens::ScreenSystem* screen_system() const;
    resources::GroupResourceManager* group_resource_manager() const;
    std::int64_t step_ms() const;
    float fps() const;
    float fps_min() const;
    FrameRateCounter& frame_rate();
    const std::string& publisher() const;
    const std::string& language() const;

    // Configuration values.
    float dt() const;
    bool dt_fixed() const;
    bool allow_sleep() const;
    bool use_visual_property_holders() const;
    int mouse_hover_time() const;
    bool save_window_pos_enabled() const;

    // ---- window position (windowed mode) ----
    std::string window_pos_key() const;
    void save_window_pos();
    void restore_window_pos();
    void fit_window_to_work_area();

    // ---- the property window (a developer tool, only while cheating is on) ----
    bool property_window_shown() const;
    void toggle_property_window();
    // Whether the developer may open the property window now ("debug/@cheating" by
    // default; the game adds its cheat option).
    virtual bool property_window_allowed() const;
    // A run in which the property window may not open writes no property file: the
    // values its screens read would go into the data folder and win over the skins they
    // came from at every later start. The window, once shown, makes them writable.
    void guard_property_files();
    // The module's folder (the program's own folder unless a test sets another).
    void set_module_folder(std::string folder);

    // The inactivity throttle's sleeps so far (for the overlay and tests).
    int throttle_sleeps() const;

private:
    friend struct App_Impl_;
    void handle_key(int key);
    std::unique_ptr<App_Impl_> m;
};

// The one application, or null.
App* app();
// The group resource manager the application created, or null.
resources::GroupResourceManager* grm();

} // namespace korvo::engine
