/*
 * Keeps scene animations in the resource cache and reloads them when their file changes. A request
 * goes through the resource manager to the loader, which builds a resource around the loaded
 * animation and stamps its file. A later check compares the stamp with the disk and reloads into
 * the same animation object.
 */
#include "engine/a3d_resource.h"

#include "engine/a3d/loading.h"
#include "engine/a3d/scene.h"

namespace korvo::engine {

FileStamp::FileStamp(const std::string& path) : m_path(path), m_stamp(take(path)) {}

FileStamp::Stamp FileStamp::take(const std::string& path)
{
    std::error_code error;
    Stamp s;
    s.time = std::filesystem::last_write_time(path, error);
    // A file whose time cannot be read gets the default stamp, so a deletion and a later return
    // each count as a change.
    if (error)
        return Stamp{};
    s.size = std::filesystem::file_size(path, error);
    s.exists = !error;
    return s;
}

bool FileStamp::changed()
{
    if (m_path.empty())
        return false;
    const Stamp now = take(m_path);
    if (now == m_stamp)
        return false;
    // The new stamp is kept before answering, so one change is reported once.
    m_stamp = now;
    return true;
}

ResourceA3d::ResourceA3d(const std::string& path, const std::string& options) : Resource(path, options)
{
    m_animation = a3d::load_animation(path, a3d::report_nothing);
    if (m_animation)
        m_watcher = FileStamp(path);
}

std::uint32_t ResourceA3d::memory_size() const
{
    return m_animation ? static_cast<std::uint32_t>(m_animation->memory_size()) : 0;
}

void ResourceA3d::check_file()
{
    if (m_watcher.changed())
        reload();
}

void ResourceA3d::reload()
{
    if (!m_animation)
        return;
    a3d::DefaultAnimationLoader loader;
    m_animation->load(m_path, a3d::report_nothing, loader);
    notify_changed();
}

korvo::resources::ResourcePtr ResourceA3dLoader::load(const std::string& path, const std::string& options)
{
    return std::make_shared<ResourceA3d>(path, options);
}

const char* a3d_type() { return "a3d::animation"; }

std::shared_ptr<a3d::Animation> a3d_resource(korvo::resources::ResourceManager& grm, const std::string& path)
{
    auto resource = std::dynamic_pointer_cast<ResourceA3d>(grm.get(a3d_type(), path, ""));
    return resource ? resource->animation() : nullptr;
}

} // namespace korvo::engine
