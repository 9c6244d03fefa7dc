/*
 * Requests go from get() through do_load(), which picks the loader by type and tries the localised
 * path before the plain one; a separate atomic pointer holds the application-wide cache.
 */
#include "resources/resource.h"

#include "k/exception.h"

#include <atomic>

namespace korvo::resources {

namespace {
std::atomic<ResourceManager*> s_application_cache{nullptr};
} // namespace

ResourceManager* application_cache() { return s_application_cache.load(); }
// Swapping and reading in one atomic step hands each caller exactly the cache it replaced.
ResourceManager* set_application_cache(ResourceManager* cache) { return s_application_cache.exchange(cache); }

void Resource::notify_changed()
{
    // Empty callbacks are skipped because calling an empty std::function throws.
    for (auto& [name, callback] : m_callbacks)
        if (callback)
            callback();
}

ResourceManager::~ResourceManager() = default;

void ResourceManager::register_loader(const std::string& type, ResourceLoaderPtr loader)
{
    // A second registration for the same type replaces the first.
    m_loaders[type] = std::move(loader);
}

void ResourceManager::set_path_localizer(PathLocalizer* localizer)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the localiser still in
    // use.
    if (localizer != m_localizer.get())
        m_localizer.reset(localizer);
}

ResourcePtr ResourceManager::get(const std::string& type, const std::string& file, const std::string& options)
{
    return do_load(ResourceDesc(type, file, options));
}

ResourcePtr ResourceManager::do_load(const ResourceDesc& desc)
{
    auto it = m_loaders.find(desc.type);
    if (it == m_loaders.end()) {
        const std::string message = "no loader for type" + desc.type;
        if (handle_unknown_throw(SourceLocation{"src/resources/ResourceManager", 37,
                                                "korvo::resources::ResourceManager::do_load"}))
            debug_break();
        throw message;
    }
    const std::string path = m_localizer ? m_localizer->localize(desc.file) : desc.file;
    ResourcePtr resource = it->second->load(path, desc.options);
    // When both paths are equal, a retry would only repeat the same load.
    if (resource && resource->is_empty() && path != desc.file)
        resource = it->second->load(desc.file, desc.options);
    return resource;
}

} // namespace korvo::resources
