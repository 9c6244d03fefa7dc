#pragma once
// The running framework application: one per process, reachable through
// AppBase::instance(). It owns the renderer, keeps the logical screen size, the
// frame switches the renderer reads, the set of live memory images and the
// volumes it passes on to the sound manager and the music interface.
//
// Everything here also works without an application object: images, fonts and
// drawing contexts check AppBase::instance() and do without it when it is null.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace fw {

class D3DInterface;
class MemoryImage;
class MusicInterface;
class SoundManager;

class AppBase {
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

    // ---- memory images (every memory image registers while it lives) ----
    void add_memory_image(MemoryImage* image);
    void remove_memory_image(MemoryImage* image);
    template <class F>
    void for_each_memory_image(F&& f) const
    {
        std::lock_guard lock(m_renderer_lock);
        for (MemoryImage* image : m_memory_images)
            f(image);
    }
    std::size_t memory_image_count() const;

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
    // Mounts "main.pak" from the current folder into the process-wide pak interface;
    // false when there is none or it cannot be read (the disk then serves every file).
    bool mount_main_pak();

    // ---- registry ----
    // The application's registry key ("Software\<company>\<product>").
    void set_registry_key(std::string key) { m_registry_key = std::move(key); }
    const std::string& registry_key() const { return m_registry_key; }
    // A string value under the application's registry key; false when it could not be written.
    bool write_registry_string(const std::string& name, const std::string& text);

protected:
    // Pass the volumes on to the music interface and the sound manager, when there are.
    virtual void apply_music_volume(double volume);
    virtual void apply_effects_volume(double volume);

    std::shared_ptr<SoundManager> m_sound_manager;
    std::shared_ptr<MusicInterface> m_music_interface;

private:
    static AppBase* s_instance;

    std::shared_ptr<D3DInterface> m_renderer;
    mutable std::recursive_mutex m_renderer_lock;
    std::set<MemoryImage*> m_memory_images;
    double m_music_volume = 1.0;
    double m_effects_volume = 1.0;
    bool m_muted = false;
    std::string m_registry_key;
};

} // namespace fw
