// The framework application's process-wide state.
#include "framework/app_base.h"
#include "platform/window/message_box_screen.h"

#include "framework/d3d_interface.h"
#include "imaging/images/image_link.h"
#include "imaging/images/memory_image.h"
#include "data_access/config.h"
#include "data_access/pak_interface.h"
#include "framework/resource_image.h"
#include "framework/sound_manager.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"

#include "k/log.h"
#include "k/profiler.h"
#include "platform/audio/mixer.h"
#include "platform/os/registry.h"
#include "platform/os/single_instance.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace fw {

AppBase* AppBase::s_instance = nullptr;

AppBase::AppBase() : m_widget_manager(std::make_unique<WidgetManager>()), m_cursor_images(13)
{
    EXPECT(s_instance == nullptr);
    s_instance = this;
    MemoryImageRegistry::set_current(this);
    korvo::engine::set_config_demo_mirror([](const std::string& key, std::string& text) {
        AppBase* app = AppBase::instance();
        return app && app->mirror_demo_value(key, text);
    });
    // A program with an application shows its message boxes on the screen.
    platform::install_screen_message_boxes();
    m_widget_manager->set_hand_cursor_hook([this](bool hand) { set_hand_cursor(hand); });
}

AppBase::~AppBase()
{
    m_cursor_images.clear();
    // The playback dialogs' widgets leave the widget manager while it exists.
    m_demo_dialogs.reset();
    // Images made here register with this application: they go while it still knows them.
    m_overlay_image.reset();
    m_overlay_font.reset();
    m_dialog_font.reset();
    m_shutdown = true;
    ProcessSafeDeleteList();
    for (Widget* widget : m_safe_delete)
        delete widget;
    m_safe_delete.clear();
    m_widget_manager->set_target_image(nullptr);
    m_widget_manager->set_hand_cursor_hook(nullptr);
    m_widget_manager.reset();
    destroy_resource_manager();
    ImageLinkCache::instance().clear();
    // The renderer goes before its window (the GL context is the renderer's), and
    // before the application: its images unregister while the application still exists.
    m_renderer.reset();
    // Sound instances held elsewhere (the sound layer's table, callers' statics) share the
    // mixer: the device closes with the application all the same, and they play on silently.
    // The device closes first: the null device's clock is this application's, which a
    // derived application (a test's clock) may already have taken with it.
    if (m_sound_manager && m_sound_manager->mixer()) {
        m_sound_manager->mixer()->close_device();
        m_sound_manager->mixer()->stop_all();
    }
    m_music_interface.reset();
    m_sound_manager.reset();
    m_window.reset();
    if (s_instance == this)
        s_instance = nullptr;
    if (MemoryImageRegistry::current() == this)
        MemoryImageRegistry::set_current(nullptr);
    // Images still alive (held by callers, statics or tests) outlive this application:
    // they must not call it when they go.
    {
        std::lock_guard lock(m_renderer_lock);
        std::lock_guard images(m_images_lock);
        for (MemoryImage* image : std::exchange(m_memory_images, {}))
            image->forget_app();
    }
    SaveDemoFile();
    m_single_instance.reset();
}

void AppBase::register_resource_loaders()
{
    if (korvo::resources::ResourceManager* cache = korvo::resources::application_cache())
        fw::register_resource_loaders(*cache);
}

std::shared_ptr<Image> AppBase::get_image(const std::string& path, bool) { return image_resource(path); }

void AppBase::set_logical_size(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void AppBase::set_held_keys(bool ctrl, bool alt, bool shift)
{
    m_ctrl_down = ctrl;
    m_alt_down = alt;
    m_shift_down = shift;
}

void AppBase::set_view_size(int32_t width, int32_t height)
{
    m_view_width = width;
    m_view_height = height;
}

void AppBase::set_preferred_position(int x, int y)
{
    m_preferred_x = x;
    m_preferred_y = y;
}

void AppBase::set_clock(std::function<uint64_t()> clock, std::function<void(int)> sleep)
{
    m_clock = std::move(clock);
    m_sleep = std::move(sleep);
    m_last_time = now_ms();
    if (m_window)
        m_window->set_clock(m_clock);
}

uint64_t AppBase::now_ms() const
{
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void AppBase::sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    if (m_sleep)
        m_sleep(ms);
    else if (!m_clock)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void AppBase::SafeDeleteWidget(Widget* widget)
{
    if (!widget)
        return;
    if (widget->parent())
        widget->parent()->RemoveWidget(widget);
    else if (widget->widget_manager())
        widget->widget_manager()->RemoveWidget(widget);
    m_safe_delete.push_back(widget);
}

void AppBase::ProcessSafeDeleteList()
{
    korvo::ProfileScope scope("AppBase::ProcessSafeDeleteList");
    // Not from inside a loop run by a widget's own callback (one nested in the loop's step).
    if (m_update_depth > 1 && !m_shutdown)
        return;
    std::vector<Widget*> doomed;
    doomed.swap(m_safe_delete);
    for (Widget* widget : doomed)
        delete widget;
}

void AppBase::Shutdown()
{
    m_shutdown = true;
}

void AppBase::main_loop()
{
    while (!m_shutdown)
        UpdateApp();
}

bool AppBase::UpdateApp()
{
    bool updated = false;
    do {
        if (!UpdateAppStep(updated))
            return false;
    } while (!updated && !m_shutdown);
    return true;
}

void AppBase::add_memory_image(MemoryImage* image)
{
    std::lock_guard images(m_images_lock);
    m_memory_images.insert(image);
}

void AppBase::remove_memory_image(MemoryImage* image)
{
    std::lock_guard lock(m_renderer_lock);
    {
        std::lock_guard images(m_images_lock);
        m_memory_images.erase(image);
    }
    if (m_renderer)
        m_renderer->RemoveMemoryImage(image);
}

std::size_t AppBase::memory_image_count() const
{
    std::lock_guard lock(m_images_lock);
    return m_memory_images.size();
}

void AppBase::set_music_volume(double volume)
{
    m_music_volume = std::clamp(volume, 0.0, 1.0);
    apply_music_volume(m_muted ? 0.0 : m_music_volume);
}

void AppBase::set_effects_volume(double volume)
{
    m_effects_volume = std::clamp(volume, 0.0, 1.0);
    apply_effects_volume(m_muted ? 0.0 : m_effects_volume);
}

void AppBase::set_muted(bool muted)
{
    m_muted = muted;
    apply_music_volume(m_muted ? 0.0 : m_music_volume);
    apply_effects_volume(m_muted ? 0.0 : m_effects_volume);
}

void AppBase::apply_music_volume(double volume)
{
    if (m_music_interface)
        m_music_interface->set_volume(volume);
}

void AppBase::apply_effects_volume(double volume)
{
    if (m_sound_manager)
        m_sound_manager->set_volume(volume);
}

void AppBase::start_sound(bool open_device)
{
    m_sound_manager = std::make_shared<SoundManager>(open_device);
    // A run without sound plays on the null device, in the application's own time.
    if (!open_device)
        m_sound_manager->mixer()->open_null_device([this] { return double(now_ms()) / 1000.0; });
    m_music_interface = std::make_shared<MusicInterface>(m_sound_manager->mixer());
    set_muted(m_muted);
}

bool AppBase::mount_main_pak()
{
    if (!paklib::p_FileExists("main.pak"))
        return false;
    // An application may mount it before its start-up (its own names live in the pak).
    if (paklib::default_interface().is_mounted("main.pak"))
        return true;
    return paklib::default_interface().MountPakFile("main.pak");
}

bool AppBase::write_registry_string(const std::string& name, const std::string& text)
{
    return platform::os::Registry::user().write_string(m_registry_key, name, text);
}

} // namespace fw
