#pragma once
// The running framework application: one per process, reachable through
// AppBase::instance(). It owns the renderer, keeps the logical screen size, the
// frame switches the renderer reads, the set of live memory images and the
// volumes it passes on to the sound manager and the music interface.
//
// Everything here also works without an application object: images, fonts and
// drawing contexts check AppBase::instance() and do without it when it is null.
//
// The running application: Init() makes the main window over the renderer, then the
// main loop (main_loop, UpdateApp, UpdateAppStep) takes the window's messages, plays
// and records the demo, and steps the widget tree either with a fixed frame time or
// with the measured time (the variable step), drawing after each update. Time comes
// from an injectable clock, so tests drive the loop without waiting.
#include "framework/button_listener.h"
#include "framework/demo.h"
#include "framework/dialog.h"
#include "imaging/images/memory_image_registry.h"
#include "platform/window/window.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform::os {
class SingleInstance;
}

namespace fw {

class D3DInterface;
class EditWidget;
class Font;
class Graphics;
class Image;
class ListWidget;
class MemoryImage;
class MusicInterface;
class SoundManager;
class Widget;
class WidgetManager;

// The application listens to the buttons and dialogs it makes; both default to doing
// nothing, and the application replaces what it needs.
class AppBase : public ButtonListener, public DialogListener, public MemoryImageRegistry {
public:
    AppBase();
    virtual ~AppBase();
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;

    // The one application object, or null (tests, tools, headless runs).
    static AppBase* instance() { return s_instance; }

    // ---- the renderer ----
    D3DInterface* renderer() const { return m_renderer.get(); }
    // The application holds the renderer until it shuts down.
    void set_renderer(std::shared_ptr<D3DInterface> renderer) { m_renderer = std::move(renderer); }
    // Guards the renderer's image set, the cursor drawer and present.
    std::recursive_mutex& renderer_lock() const { return m_renderer_lock; }
    // Whether the caller is the thread that made the application, the one that makes the
    // window and draws. Other threads (the resource loaders) touch the renderer only
    // under renderer_lock(), since that thread may be making or replacing it meanwhile.
    bool on_main_thread() const { return std::this_thread::get_id() == m_main_thread; }

    // ---- memory images (every memory image registers while it lives) ----
    void add_memory_image(MemoryImage* image) override;
    void remove_memory_image(MemoryImage* image) override;
    template <class F>
    void for_each_memory_image(F&& f) const
    {
        std::lock_guard lock(m_renderer_lock);
        std::lock_guard images(m_images_lock);
        for (MemoryImage* image : m_memory_images)
            f(image);
    }
    std::size_t memory_image_count() const;


    // ---- logical screen and frame switches ----
    // The logical screen the widgets lay out in (the window maps onto it).
    int32_t logical_width() const { return m_width; }
    int32_t logical_height() const { return m_height; }
    void set_logical_size(int32_t width, int32_t height);
    // Set while the main window is minimised: nothing is drawn.
    bool minimized() const { return m_minimized; }
    // A developer switch: textured triangles draw as wireframe.
    bool wireframe() const { return m_wireframe; }
    // Raised before the widgets draw; the renderer's end of frame reads and clears it.
    int32_t draw_pass_count() const { return m_draw_pass_count; }
    void clear_draw_pass_count() { m_draw_pass_count = 0; }
    // Image resources purge their pixels after loading while this is on.
    bool purge_after_load() const { return m_purge_after_load; }

    // ---- sound ----
    // Volumes from 0 to 1, passed on (0 while muted).
    void set_music_volume(double volume);
    void set_effects_volume(double volume);
    double music_volume() const { return m_music_volume; }
    double effects_volume() const { return m_effects_volume; }
    void set_muted(bool muted);
    bool muted() const { return m_muted; }
    // Either may be missing.
    const std::shared_ptr<SoundManager>& sound_manager() const { return m_sound_manager; }
    const std::shared_ptr<MusicInterface>& music_interface() const { return m_music_interface; }
    // Makes the sound manager and the music interface on one mixer (opening the audio
    // device unless told not to) and gives them the current volumes.
    void start_sound(bool open_device = true);

    // ---- data ----
    // Mounts "main.pak" from the current folder into the process-wide pak interface,
    // once (true when that file is mounted already); false when there is none or it
    // cannot be read (the disk then serves every file).
    bool mount_main_pak();

    // ---- registry ----
    // The application's registry key ("Software\<company>\<product>").
    void set_registry_key(std::string key) { m_registry_key = std::move(key); }
    const std::string& registry_key() const { return m_registry_key; }
    // A string value under the application's registry key; false when it could not be written.
    bool write_registry_string(const std::string& name, const std::string& text);


    // ---- the application's identity ----
    const std::string& company_name() const { return m_company_name; }
    void set_company_name(std::string name) { m_company_name = std::move(name); }
    const std::string& product_name() const { return m_product_name; }
    void set_product_name(std::string name) { m_product_name = std::move(name); }
    const std::string& product_version() const { return m_product_version; }
    void set_product_version(std::string version) { m_product_version = std::move(version); }
    // The main window's title.
    const std::string& title() const { return m_title; }
    void set_title(std::string title) { m_title = std::move(title); }

    // ---- start-up and the main loop ----
    // Start-up on the main thread; false when the application shut down during it
    // (a refused demo file, no device): then the loop is not run and the exit code is 0.
    virtual bool Init();
    // Runs UpdateApp until shut down.
    virtual void main_loop();
    // One update of the application: steps until an update ran or it shuts down.
    virtual bool UpdateApp();
    // One stage of the loop (messages, then process); updated tells whether an update ran.
    bool UpdateAppStep(bool& updated);
    virtual bool Process(bool allow_sleep);
    virtual bool ProcessUnfixed(bool allow_sleep);
    virtual bool DoUpdateFrames();
    virtual void UpdateFrames();
    void ProcessSafeDeleteList();
    // Draws the widget tree when something changed and presents the frame.
    bool DrawDirtyStuff();
    // After the widget tree drew into the frame and before it is presented: what an
    // application draws over everything (its own cursor) or reads back of the frame.
    virtual void FrameDrawn(Graphics& g) {}
    void Redraw();
    virtual void Shutdown();
    bool is_shutdown() const { return m_shutdown; }

    // Widgets deleted after the update that removed them.
    void SafeDeleteWidget(Widget* widget);

    WidgetManager* widget_manager() const { return m_widget_manager.get(); }
    // The resource cache lives above the framework: the application makes it here
    // (Init calls both before the window exists) and drops it at shutdown.
    virtual void create_resource_manager() {}
    // Registers the "fw::image" and "fw::font" loaders with the application's cache.
    virtual void register_resource_loaders();
    virtual void destroy_resource_manager() {}
    // The shared image of a file (an "fw::image" resource of the application's cache);
    // empty when it cannot be had. The flag is not used.
    std::shared_ptr<Image> get_image(const std::string& path, bool flag = false);

    // The clock in milliseconds (the platform's ticks unless a test set its own) and the
    // sleep the loop uses (a test clock's sleep usually advances the clock).
    void set_clock(std::function<uint64_t()> clock, std::function<void(int)> sleep = {});
    uint64_t now_ms() const;
    void sleep_ms(int ms);

    enum UpdateState { UPDATESTATE_MESSAGES = 0, UPDATESTATE_PROCESS_1 = 1, UPDATESTATE_PROCESS_2 = 2, UPDATESTATE_DONE = 3 };

    // The length of the step being run, in milliseconds.
    int32_t current_step_ms() const { return m_step_ms; }
    void set_current_step_ms(int32_t ms) { m_step_ms = ms; }
    // Steps by the measured time (true) or by the fixed frame time.
    bool variable_step() const { return m_variable_step; }
    void set_variable_step(bool on) { m_variable_step = on; }
    // Whether the loop may sleep while it waits for the next step.
    bool sleep_allowed() const { return m_allow_sleep; }
    void set_sleep_allowed(bool on) { m_allow_sleep = on; }
    // Milliseconds of a fixed step.
    int32_t frame_time() const { return m_frame_time; }
    void set_frame_time(int32_t ms) { m_frame_time = ms; }
    int32_t refresh_rate() const { return m_refresh_rate; }
    // The speed of the updates (1 is real time).
    double update_multiplier() const { return m_update_multiplier; }
    void set_update_multiplier(double multiplier) { m_update_multiplier = multiplier; }
    bool paused() const { return m_paused; }
    void set_paused(bool paused) { m_paused = paused; }
    // Counts of updates run, draws and presents.
    int32_t update_count() const { return m_update_count; }
    int32_t draw_count() const { return m_draw_count; }
    int32_t present_count() const { return m_present_count; }
    // Drops the time gathered towards the next step.
    void reset_accumulated_time() { m_accumulator = 0; }
    // false: a window without a renderer (headless tools, tests).
    void set_want_device(bool on) { m_want_device = on; }
    // true: the sound manager opens no audio device.
    bool no_sound() const { return m_no_sound; }
    void set_no_sound(bool on) { m_no_sound = on; }
    // The switches Init parses (the demo's, below).
    const std::vector<std::string>& command_line() const { return m_command_line; }
    void set_command_line(std::vector<std::string> arguments) { m_command_line = std::move(arguments); }

    // ---- the window ----
    platform::os::Window* window() const { return m_window.get(); }
    virtual bool MakeWindow();
    virtual bool InitDeviceInterface();
    // The renderer (its context belongs to the window) and then the window go. The
    // renderer goes under its lock: a loader letting an image go asks it meanwhile.
    void drop_window();
    virtual void SwitchScreenMode(bool windowed, bool accelerated, bool force);
    // Ctrl+Alt+Enter: the narrowed view on or off, the window made again in its mode.
    void ToggleNarrowedView();
    // Handles one message of the window: size and paint at once, the rest queued.
    virtual void window_proc(const platform::os::Message& message);
    // Applies queued messages oldest first (one when single); true when some remain.
    bool DispatchQueuedMessages(bool single);
    // The window's frame timer; each tick also checks whether the mouse left the window.
    static constexpr int main_timer_id = 100;
    void ApplyCursor();
    void set_cursor(int number);
    int cursor() const { return m_cursor_number; }
    // The hand-cursor state: on sets cursor number 1; off gives the pointer back, only
    // when the hand is still the cursor (another kind set meanwhile stays).
    void set_hand_cursor(bool on);
    bool hand_cursor() const { return m_cursor_number == hand_cursor_number; }
    static constexpr int hand_cursor_number = 1;
    // One image per framework cursor number (0 to 12), drawn by the renderer.
    void set_cursor_image(int number, std::shared_ptr<Image> image);
    bool is_widescreen() const;
    int32_t full_width() const { return m_full_width > 0 ? m_full_width : m_width; }
    int32_t full_height() const { return m_full_height > 0 ? m_full_height : m_height; }
    platform::os::Point view_offset() const { return m_view_offset; }


    // The mode asked for (windowed or full screen), the one the window was made in, and
    // the modes a switch may not leave.
    bool windowed() const { return m_windowed; }
    void set_windowed(bool windowed) { m_windowed = windowed; }
    bool physically_windowed() const { return m_physically_windowed; }
    bool force_fullscreen() const { return m_force_fullscreen; }
    void set_force_fullscreen(bool on) { m_force_fullscreen = on; }
    bool force_windowed() const { return m_force_windowed; }
    void set_force_windowed(bool on) { m_force_windowed = on; }
    // The main window is the active window.
    bool active() const { return m_active; }
    // Ctrl+Alt+D: the developer keys (HandleDebugKey) on or off.
    bool debug_keys() const { return m_debug_keys; }
    // The modifier keys as the message being applied left them.
    bool ctrl_down() const { return m_ctrl_down; }
    bool shift_down() const { return m_shift_down; }
    void set_held_keys(bool ctrl, bool alt, bool shift);
    // Whether the cursor images are drawn instead of the system's cursors.
    bool custom_cursors() const { return m_custom_cursors; }
    void set_custom_cursors(bool on) { m_custom_cursors = on; }
    // The window was closed (its close box, Alt+F4 or the system).
    bool close_requested() const { return m_close_requested; }
    // The narrowed view (Ctrl+Alt+Enter): while on and a view size is set, the window
    // shows that size of the logical screen, centred; 0 leaves the view unset.
    bool narrowed() const { return m_narrowed; }
    void set_view_size(int32_t width, int32_t height);
    // Where the windowed window goes (kept inside the work area); -1 when it is centred.
    void set_preferred_position(int x, int y);

    // ---- developer aids (reached through the debug keys, Ctrl+Alt+D) ----
    // A key-down while the debug keys are on: F3 overlay on or off (Shift: the next
    // mode), F5 wireframe, F8 video statistics, F10 speed and single steps, F11
    // screenshot (Shift: the image list). True when the key is used up here.
    bool HandleDebugKey(int key);
    // Mode 0 shows the statistics, mode 1 the cursor coordinates.
    bool overlay_shown() const { return m_show_overlay; }
    int overlay_mode() const { return m_overlay_mode; }
    // The per-user folder of this application (with company and product, and a
    // trailing "/"); empty when the system names none.
    std::string app_data_path() const;
    // The widget tree drawn into "_screenshots/image<N>.png" of the application-data
    // folder, N one above the highest there; the file written, or empty.
    std::string take_screenshot();
    void show_video_stats();
    // "_dump/imagelist.html": every memory image, largest first; the file, or empty.
    std::string dump_image_list();
    // The overlay's image, refreshed for the current mode (null while it is off), and
    // the frame rate it shows.
    const std::shared_ptr<MemoryImage>& overlay_image() const { return m_overlay_image; }
    int overlay_frame_rate() const { return m_overlay_fps; }
    // Draws the overlay at the bottom right, 10 pixels from the edges (the draw step
    // calls it after the widgets).
    void draw_overlay(Graphics& g);

    // ---- dialogs ----
    // A framework dialog told its answer through this application (DialogListener),
    // with empty images and fonts: the caller gives it the look it wants.
    virtual std::unique_ptr<Dialog> create_dialog(int dialog_id, bool is_modal, const std::wstring& header,
                                                  const std::wstring& lines, const std::wstring& footer,
                                                  int button_mode);
    // What the framework's own dialogs (the playback's) are drawn with. Missing parts
    // fall back to a system font and plainly drawn boxes.
    struct DialogLook {
        std::shared_ptr<Font> font;
        std::shared_ptr<Image> image;        // the dialog's frame, stretched over it
        std::shared_ptr<Image> button_image; // the buttons' looks side by side
    };
    virtual DialogLook dialog_look() { return {}; }

    // ---- demo recordings ----
    // "-demofile <name>" names the file, "-play" plays it, "-norecord" records nothing,
    // "-recnum <n>" and "-playnum <n>" record or play the numbered file "fwapp<n>.dmo".
    void ParseCommandLine(const std::vector<std::string>& arguments);
    // Places the file name, parses the command line and loads a recording to play; once.
    // The application calls it before it reads its demo-mirrored settings. False when a
    // recording to play was refused (shown to the user; the application shuts down).
    bool PrepareDemo();
    void SaveDemoFile();
    bool LoadDemoFile(std::string& error);
    void PlayDemoCommands();
    void RecordDisplaySync();
    void set_demo_suspended(bool suspended);
    // Neither records nor plays any more (a crash report took the recording).
    void stop_demo() { m_recording = m_playing = false; }
    // A key typed while a recording plays: "+" "-" "=" change the speed, "0" runs to the
    // end, "4" to "9" run to 120, 90, 60, 30, 10 and 5 seconds before it, "M" to the next
    // marker, "N" steps one update, "P" pauses, "S" mutes, "J" and "L" open the jump and
    // marker dialogs. True when the key was one of them.
    bool HandlePlaybackKey(uint16_t character);
    // The update a playback runs to without waiting or drawing; -1 when none.
    int32_t demo_run_to() const { return m_demo_run_to; }
    // Demo-mirrored configuration values: stored while recording; replaced (true)
    // while playing a recording that holds the key.
    bool mirror_demo_value(const std::string& key, std::string& text);
    bool recording() const { return m_recording && !m_demo_suspended; }
    bool playing() const { return m_playing && !m_demo_suspended; }
    DemoRecording& demo() { return m_demo; }
    const std::string& demo_file_name() const { return m_demo_file_name; }
    void set_demo_file_name(std::string name) { m_demo_file_name = std::move(name); }

    // The playback's jump-to-time and marker dialogs. While one is open the playback
    // is paused and the live input goes to the dialog (never to the recorded run's
    // widgets or input processor).
    static constexpr int demo_jump_dialog_id = 0x7D01;
    static constexpr int demo_marker_dialog_id = 0x7D02;
    // The open one, or null; its time box and marker list (null when it has none).
    Dialog* demo_dialog() const;
    EditWidget* demo_time_box() const;
    ListWidget* demo_marker_list() const;
    // "seconds" (a fraction of up to three digits allowed) or "minutes:seconds" (two
    // digits of seconds below 60), spaces around allowed: milliseconds, or none.
    static std::optional<int64_t> parse_demo_time(std::wstring_view text);
    // "m:ss" of milliseconds.
    static std::wstring format_demo_time(int64_t ms);
    // The playback time at which an update starts, and the first update that starts at
    // or after a time: the step lengths the recording holds (the variable step's), or
    // the frame time of a fixed step; past the recorded updates, frame times.
    int64_t demo_update_ms(int32_t update);
    int32_t demo_ms_update(int64_t ms);


protected:
    // The jump-to-time and marker dialogs of a playback (above).
    virtual void ShowDemoJumpDialog();
    virtual void ShowDemoMarkerList();
    // Runs the playback to an update (pausing there when asked).
    void run_demo_to(int32_t update, bool pause_there);
    // True while a playback runs ahead to its target: no waiting, no drawing.
    bool demo_fast_forward() const { return playing() && m_demo_run_to > m_update_count; }
    // Hooks of the start-up: before the window is made, and at its end.
    virtual void PreDisplayHook() {}
    virtual void InitHook() {}
    // Another copy runs already: the default shuts this one down.
    virtual void AlreadyRunning() { Shutdown(); }
    // Applies one queued message (not while a demo plays).
    void apply_message(const platform::os::Message& message);
    void record_message(const platform::os::Message& message);
    void play_command(const DemoCommand& command);
    void on_mouse_in_changed(bool in);
    void update_presentation();
    // The playback dialogs' side of the loop: input while one is open, its frame (no
    // update of the run, the dialog updated and drawn once a frame time), the answer.
    void apply_demo_dialog_message(const platform::os::Message& message);
    bool process_demo_dialog(bool allow_sleep);
    void answer_demo_dialog(int button_id);
    void close_demo_dialog();
    void open_demo_dialog(std::unique_ptr<Dialog> dialog, Widget* content, Widget* focus);
    void place_demo_dialog();
    void drop_closed_demo_dialogs();

    void draw_stats_overlay();
    void draw_cursor_coords();
    void prepare_overlay(int width, int height);

    // Pass the volumes on to the music interface and the sound manager, when there are.
    virtual void apply_music_volume(double volume);
    virtual void apply_effects_volume(double volume);

private:
    // ---- sound and the developer's overlay ----
    std::shared_ptr<SoundManager> m_sound_manager;
    std::shared_ptr<MusicInterface> m_music_interface;
    std::shared_ptr<Font> m_overlay_font;
    std::shared_ptr<MemoryImage> m_overlay_image;
    uint64_t m_overlay_watch_ms = 0;
    int m_overlay_frames = 0;
    int m_overlay_fps = 0;
    bool m_overlay_force = false;

    // ---- logical screen and frame switches ----
    int32_t m_width = 1024;
    int32_t m_height = 768;
    // Set while the main window is minimised: nothing is drawn.
    bool m_minimized = false;
    // A developer switch: textured triangles draw as wireframe.
    bool m_wireframe = false;
    // Raised before the widgets draw; the renderer's end of frame reads and clears it.
    int32_t m_draw_pass_count = 0;
    // Image resources purge their pixels after loading while this is on.
    bool m_purge_after_load = true;

    // ---- the application's identity ----
    std::string m_company_name;
    std::string m_product_name;
    std::string m_product_version;
    std::string m_title;

    // ---- the loop ----
    int32_t m_step_ms = 10;        // the length of the step being run
    bool m_variable_step = true;
    bool m_allow_sleep = true;
    int32_t m_frame_time = 10;     // milliseconds of a fixed step
    int32_t m_refresh_rate = 100;
    double m_update_multiplier = 1.0;
    bool m_paused = false;
    int32_t m_update_count = 0;
    int32_t m_draw_count = 0;
    int32_t m_present_count = 0;
    int m_update_state = UPDATESTATE_MESSAGES;
    double m_accumulator = 0;
    int32_t m_updates_without_draw = 0;
    bool m_draw_pending = false;
    bool m_want_device = true;     // false: a window without a renderer (headless tools, tests)
    bool m_no_sound = false;       // true: the sound manager opens no audio device
    std::vector<std::string> m_command_line;

    // ---- the window ----
    bool m_windowed = true;
    bool m_physically_windowed = true;
    bool m_force_fullscreen = false;
    bool m_force_windowed = false;
    bool m_active = false;
    bool m_physically_minimized = false;
    bool m_mouse_in = false;
    bool m_debug_keys = false;
    bool m_ctrl_down = false;
    bool m_alt_down = false;
    bool m_shift_down = false;
    bool m_custom_cursors = true;
    bool m_close_requested = false;
    // The narrowed view (Ctrl+Alt+Enter): while on and a view size is set, the window
    // shows that size of the logical screen, centred; 0 leaves the view unset.
    bool m_narrowed = false;
    int32_t m_view_width = 0, m_view_height = 0;
    int m_preferred_x = -1, m_preferred_y = -1;
    int m_device_failures = 0;

    // Mode 0 shows the statistics, mode 1 the cursor coordinates.
    bool m_show_overlay = false;
    int m_overlay_mode = 0;

    // ---- demo recordings ----
    bool m_recording = false;
    bool m_playing = false;
    bool m_demo_suspended = false;
    bool m_loading_complete = false;
    bool m_command_line_parsed = false;
    bool m_demo_prepared = false;

    struct DemoDialogs;
    struct DemoDialogsDeleter {
        void operator()(DemoDialogs* dialogs) const;
    };
    static AppBase* s_instance;

    std::unique_ptr<WidgetManager> m_widget_manager;
    std::unique_ptr<platform::os::Window> m_window;
    std::unique_ptr<platform::os::SingleInstance> m_single_instance;
    // A queued message with the modifier keys as they stood when it was read: the
    // handlers of a batch each see the keys of their own message, not the batch's last.
    struct HeldKeys {
        bool ctrl = false, alt = false, shift = false;
    };
    struct QueuedMessage {
        platform::os::Message message;
        HeldKeys keys;
    };
    void queue_message(const platform::os::Message& message);
    std::deque<QueuedMessage> m_queued;
    HeldKeys m_read_keys; // the modifiers as the messages read so far leave them
    std::vector<Widget*> m_safe_delete;
    std::vector<std::shared_ptr<Image>> m_cursor_images;
    std::function<uint64_t()> m_clock;
    std::function<void(int)> m_sleep;
    uint64_t m_last_time = 0;
    uint64_t m_last_present = 0;
    int32_t m_full_width = 0, m_full_height = 0;
    platform::os::Point m_view_offset;
    int m_cursor_number = 0;
    int m_update_depth = 0;
    bool m_shutdown = false;
    bool m_initialized = false;
    std::string m_demo_file_name = "fwapp.dmo";
    DemoRecording m_demo;
    uint32_t m_saved_random_state = 0;
    int32_t m_demo_run_to = -1;
    bool m_demo_pause_at_target = false;
    std::unique_ptr<DemoDialogs, DemoDialogsDeleter> m_demo_dialogs;
    // The start time of every recorded update (read from the recording once asked).
    const std::vector<int64_t>& demo_times();
    std::vector<int64_t> m_demo_times;
    std::shared_ptr<Font> m_dialog_font;

    std::shared_ptr<D3DInterface> m_renderer;
    mutable std::recursive_mutex m_renderer_lock;
    const std::thread::id m_main_thread = std::this_thread::get_id();
    // Guards the set of memory images alone, inside the renderer's lock where both are
    // taken: a loader thread making an image does not wait for a frame being presented.
    mutable std::recursive_mutex m_images_lock;
    std::set<MemoryImage*> m_memory_images;
    double m_music_volume = 1.0;
    double m_effects_volume = 1.0;
    bool m_muted = false;
    std::string m_registry_key;
};

} // namespace fw
