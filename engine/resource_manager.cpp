/*
 * Steps through loading a resource group for a progress display and picks files for the current
 * language. start_load comes first, since it resets the counters that load_next then moves. Images
 * and sounds are both tried under the language's path before the plain one.
 */
#include "engine/resource_manager.h"

#include "data_access/pak_interface.h"
#include "framework/resource_image.h"
#include "k/exception.h"
#include "k/io/file.h"
#include "k/profiler.h"
#include "engine/gui/skin.h"
#include "data_access/user_paths.h"

namespace korvo::engine {

void ResourceManager::start_load(const std::string& group)
{
    clear_error();
    start_load_resources(group);
    m_loaded = 0;
    m_total = std::int32_t(group_size(group, ResType::image) + group_size(group, ResType::sound) +
                           group_size(group, ResType::font));
}

bool ResourceManager::load_next()
{
    ProfileScope scope("ResourceManager::load_next()");
    // Resources fetched on demand are loaded where they are used, not by group.
    if (load_on_demand()) {
        m_loaded = m_total;
        return true;
    }
    // False means either the end of the group or a failure, so the error is checked before the
    // group is marked as loaded.
    if (load_next_resource()) {
        ++m_loaded;
        return true;
    }
    if (had_error()) {
        const std::string message = "Can't load resources" + error_text();
        throw_runtime_error(SourceLocation{"ResourceManager", 73, "korvo::engine::ResourceManager::load_next"},
                            message.c_str());
    }
    mark_group_loaded(m_loading_group);
    return false;
}

std::shared_ptr<fw::Image> ResourceManager::localized_image(const std::string& path)
{
    if (std::shared_ptr<fw::Image> image = fw::image_resource(resource_local_path(path, language())))
        return image;
    return fw::image_resource(path);
}

bool ResourceManager::can_open(const std::string& path)
{
    paklib::PFILE* f = paklib::p_fopen(path, "rb");
    if (!f)
        return false;
    paklib::p_fclose(f);
    return true;
}

bool ResourceManager::sound_file_exists(const std::string& path)
{
    // A dot counts as an extension only after the last slash: "sfx.v2/click" has its slash at 6
    // and its dot at 3, so "sfx.v2/click.*" is searched.
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    korvo::DirectoryIterator it(has_extension ? path : path + ".*", korvo::DirectoryIterator::files);
    return !it.at_end();
}

bool ResourceManager::do_load_sound(SoundRes& res)
{
    // The entry's path is changed before the base class loads it. The wildcard search finds names
    // given without an extension; can_open asks the pak layer for the exact name.
    const std::string localized = resource_local_path(res.path, language());
    if (sound_file_exists(localized) || can_open(localized))
        res.path = localized;
    return fw::ResourceManager::do_load_sound(res);
}

} // namespace korvo::engine
