#pragma once
// The pieces every resource kind shares: the resource base, the loader and
// path-localiser interfaces, the descriptor of a request and the plain typed cache that
// maps a type name to its loader.
//
// Resources never fail loudly: a missing or broken file gives a resource whose
// is_empty() is true. The only error is a request for a type that has no loader.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korvo::resources {

class Resource {
public:
    Resource(std::string path, std::string options) : m_path(std::move(path)), m_options(std::move(options)) {}
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Bytes of the data the resource holds.
    virtual std::uint32_t memory_size() const { return 0; }
    // The load failed or found no file.
    virtual bool is_empty() const { return false; }
    // The wrapped data is also held outside the resource, so dropping it frees nothing.
    virtual bool is_data_shared() const { return false; }
    // Checks the source files and reloads in place when they changed.
    virtual void check_file() {}

    const std::string& path() const { return m_path; }
    const std::string& options() const { return m_options; }

    void add_change_callback(const std::string& name, std::function<void()> callback)
    {
        m_callbacks[name] = std::move(callback);
    }
    // Calls every change callback in name order (after an in-place reload).
    void notify_changed();

protected:
    std::string m_path;
    std::string m_options;

private:
    std::map<std::string, std::function<void()>> m_callbacks;
};
using ResourcePtr = std::shared_ptr<Resource>;

// One per resource type; must be safe to call from several threads at once.
class ResourceLoader {
public:
    virtual ~ResourceLoader() = default;
    // Never an empty handle: a failed load is a resource whose is_empty() is true.
    virtual ResourcePtr load(const std::string& path, const std::string& options) = 0;
};
using ResourceLoaderPtr = std::shared_ptr<ResourceLoader>;

class PathLocalizer {
public:
    virtual ~PathLocalizer() = default;
    virtual std::string localize(const std::string& path) = 0;
};

struct ResourceDesc {
    std::string type;
    std::string file;
    std::string options;
    std::string key; // type + "_f?_" + file + "_o?_" + options

    ResourceDesc() = default;
    ResourceDesc(std::string type_, std::string file_, std::string options_)
        : type(std::move(type_)), file(std::move(file_)), options(std::move(options_)),
          key(type + "_f?_" + file + "_o?_" + options)
    {
    }
    bool operator<(const ResourceDesc& other) const { return key < other.key; }
    bool operator==(const ResourceDesc& other) const { return key == other.key; }
};

class ResourceManager {
public:
    ResourceManager() = default;
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Set at start-up, before the first request; never changed while loads run.
    void register_loader(const std::string& type, ResourceLoaderPtr loader);
    void set_path_localizer(PathLocalizer* localizer); // takes ownership
    PathLocalizer* path_localizer() const { return m_localizer.get(); }

    // The plain cache loads anew on every call.
    virtual ResourcePtr get(const std::string& type, const std::string& file, const std::string& options);
    // Asks for resources to be loaded ahead of their first get(), where the cache has
    // threads to load them on. Nothing is recorded: the get() that follows records its
    // request as ever and finds the resource loaded, or waits for the load in flight.
    // The plain cache, which keeps nothing, ignores it.
    virtual void prefetch(const std::vector<ResourceDesc>& resources) { (void)resources; }

    // Calls the type's loader on the localised path first and, when that gives an
    // empty resource, on the path as asked. Throws "no loader for type<name>" (a plain
    // string) for an unknown type.
    ResourcePtr do_load(const ResourceDesc& desc);

private:
    std::map<std::string, ResourceLoaderPtr> m_loaders;
    std::unique_ptr<PathLocalizer> m_localizer;
};

// The application's resource cache: the one the framework's image and font getters ask.
// Null until the application sets it (tests and tools then load without caching).
ResourceManager* application_cache();
// Answers the previous cache.
ResourceManager* set_application_cache(ResourceManager* cache);

// Makes a cache the application's for a scope and puts the previous one back.
class ApplicationCacheGuard {
public:
    explicit ApplicationCacheGuard(ResourceManager* cache) : m_previous(set_application_cache(cache)) {}
    ~ApplicationCacheGuard() { set_application_cache(m_previous); }
    ApplicationCacheGuard(const ApplicationCacheGuard&) = delete;
    ApplicationCacheGuard& operator=(const ApplicationCacheGuard&) = delete;

private:
    ResourceManager* m_previous;
};

} // namespace korvo::resources
