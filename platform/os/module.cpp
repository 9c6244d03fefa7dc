/*
 * Finds shared objects, loads them with dlopen and wraps each handle in a Module that closes it on
 * destruction. The loaders first insist on a plain file name, then differ in where they look:
 * beside the executable, in a given folder, or along the dynamic linker's search path. Failures
 * come back as null after a log entry, with plain absence logged as info by the folder and
 * installed loaders and as an error by the system one.
 */
#include "platform/os/module.h"

#include "platform/os/log_sink.h"
#include "platform/os/paths.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace platform::os {
namespace {
constexpr const char* k_channel = "platform.os";
}

// Rejects separators of both kinds, so a name cannot lead out of the folder it is joined to. An
// embedded null is refused too: c_str() would end there, and dlopen would see a shorter name than
// the one checked.
bool Module::is_plain_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::unique_ptr<Module> Module::load(const std::string& name)
{
    const std::string exe = platform::executable_path();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        log(LogLevel::error, k_channel, "cannot load the module \"%s\": the program's folder is unknown",
            name.c_str());
        return nullptr;
    }
    return load_from(exe.substr(0, slash), name);
}

std::unique_ptr<Module> Module::load_from(const std::string& folder, const std::string& name)
{
    if (!is_plain_name(name)) {
        log(LogLevel::error, k_channel, "refused to load the module \"%s\": modules are loaded by file name "
            "from the program's folder only", name.c_str());
        return nullptr;
    }
    std::vector<std::string> names{name};
    // The length test keeps a bare ".dll" from giving an empty stem. "Video.DLL" is tried as
    // "Video.DLL", "Video.so" and "libVideo.so", in that order.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dll") == 0) {
        const std::string stem = name.substr(0, name.size() - 4);
        names.push_back(stem + ".so");
        names.push_back("lib" + stem + ".so");
    }
    for (const std::string& candidate : names) {
        // An absolute path: dlopen must not search the library path for it.
        const std::string path = folder + "/" + candidate;
        struct stat info {};
        // A candidate that is absent or not a regular file, such as a folder, passes the turn to
        // the next name.
        if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
        // keeps the module's symbols from resolving references in modules loaded later.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The first file that exists settles the matter: if it does not load, the remaining names
        // are not tried.
        if (!handle) {
            log(LogLevel::error, k_channel, "cannot load the module \"%s\": %s", path.c_str(), dlerror());
            return nullptr;
        }
        return std::unique_ptr<Module>(new Module(handle, path));
    }
    log(LogLevel::info, k_channel, "the module \"%s\" is not installed in \"%s\"", name.c_str(), folder.c_str());
    return nullptr;
}

std::unique_ptr<Module> Module::load_installed(const std::string& name)
{
    if (!is_plain_name(name)) {
        log(LogLevel::error, k_channel, "refused to load the module \"%s\": not a plain name", name.c_str());
        return nullptr;
    }
    const std::string file = "lib" + name + ".so";
    const std::string exe = platform::executable_path();
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos) {
        const std::string path = exe.substr(0, slash) + "/" + file;
        struct stat info {};
        // A file beside the executable wins even when it fails to load; the library path is
        // searched just when no such file is there.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return load_from(exe.substr(0, slash), file);
    }
    // A name without a slash: dlopen searches the library path.
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
        return std::unique_ptr<Module>(new Module(handle, file));
    // dlerror() describes the latest failed dl call, so it is read before another one is made.
    log(LogLevel::info, k_channel, "the module \"%s\" is not installed: %s", file.c_str(), dlerror());
    return nullptr;
}

std::unique_ptr<Module> Module::load_system(const std::string& file)
{
    if (!is_plain_name(file)) {
        log(LogLevel::error, k_channel, "refused to load the system library \"%s\": not a plain file name",
            file.c_str());
        return nullptr;
    }
    // A name without a slash: dlopen searches the library path (and answers the copy
    // already mapped, when something else linked it).
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
        return std::unique_ptr<Module>(new Module(handle, file));
    log(LogLevel::error, k_channel, "cannot load the system library \"%s\": %s", file.c_str(), dlerror());
    return nullptr;
}

// The module must not be null, since the result refers to it. The list holds pointers, so the
// reference stays valid when the list grows.
const Module& Module::keep_to_process_end(std::unique_ptr<Module> module)
{
    // Never destroyed: the modules outlive every static that may call into them.
    static std::mutex* const guard = new std::mutex;
    static std::vector<Module*>* const kept = new std::vector<Module*>;
    const std::lock_guard<std::mutex> lock(*guard);
    kept->push_back(module.release());
    return *kept->back();
}

void Module::log_missing(const char* name) const
{
    log(LogLevel::error, k_channel, "the module \"%s\" has no symbol \"%s\"", m_path.c_str(), name ? name : "");
}

// Once the last reference to the library is closed it may be unmapped, so addresses taken from
// symbol() must not outlive the Module.
Module::~Module()
{
    if (m_handle)
        dlclose(m_handle);
}

void* Module::symbol(const char* name) const
{
    return m_handle && name ? dlsym(m_handle, name) : nullptr;
}

} // namespace platform::os
