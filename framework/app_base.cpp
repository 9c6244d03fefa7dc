// The framework application's process-wide state.
#include "framework/app_base.h"

#include "framework/d3d_interface.h"
#include "framework/pak_interface.h"
#include "framework/sound_manager.h"

#include "k/log.h"
#include "platform/os/registry.h"

#include <algorithm>

namespace fw {

AppBase* AppBase::s_instance = nullptr;

AppBase::AppBase()
{
    EXPECT(s_instance == nullptr);
    s_instance = this;
}

AppBase::~AppBase()
{
    // The renderer goes first: its images unregister while the application still exists.
    m_renderer.reset();
    if (s_instance == this)
        s_instance = nullptr;
}

void AppBase::add_memory_image(MemoryImage* image)
{
    std::lock_guard lock(m_renderer_lock);
    m_memory_images.insert(image);
}

void AppBase::remove_memory_image(MemoryImage* image)
{
    std::lock_guard lock(m_renderer_lock);
    m_memory_images.erase(image);
    if (m_renderer)
        m_renderer->RemoveMemoryImage(image);
}

std::size_t AppBase::memory_image_count() const
{
    std::lock_guard lock(m_renderer_lock);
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
    m_music_interface = std::make_shared<MusicInterface>(m_sound_manager->mixer());
    set_muted(m_muted);
}

bool AppBase::mount_main_pak()
{
    if (!paklib::p_FileExists("main.pak"))
        return false;
    return paklib::default_interface().MountPakFile("main.pak");
}

bool AppBase::write_registry_string(const std::string& name, const std::string& text)
{
    return platform::os::Registry::user().write_string(m_registry_key, name, text);
}

} // namespace fw
