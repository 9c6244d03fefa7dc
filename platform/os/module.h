#pragma once
// External modules (shared objects) loaded at run time, only from the program's
// own folder: the name must be a plain file name, never a path. A Windows name
// ending in ".dll" is also tried with ".so" and with "lib" + name + ".so".
#include <memory>
#include <string>

namespace platform::os {

class Module {
public:
    // The module of that name beside the executable, or null (logged unless it
    // is simply absent, which callers treat as "not installed").
    static std::unique_ptr<Module> load(const std::string& name);
    // The same from a given folder (the program's folder in production; tests use their own).
    static std::unique_ptr<Module> load_from(const std::string& folder, const std::string& name);
    // A module by plain name: "lib" + name + ".so" beside the executable first, then
    // through the dynamic linker's library path (developer tools installed system-wide).
    // Null when it is in neither (logged as not installed).
    static std::unique_ptr<Module> load_installed(const std::string& name);
    // A library the system installs, by its file name with the version the program was
    // built against ("libcurl.so.4"), through the dynamic linker's search path. The
    // program's optional parts (the network, the video decoders) load theirs so on first
    // use rather than having every start-up map them. Null, logged as an error, when the
    // name is not a plain file name or the library cannot be loaded.
    static std::unique_ptr<Module> load_system(const std::string& file);
    // Keeps a module loaded until the process ends and answers it: its functions may
    // still run on other threads while the program's statics are destroyed. The process
    // holds it, so it is never unloaded and never counted as leaked.
    static const Module& keep_to_process_end(std::unique_ptr<Module> module);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    template <typename F>
    F function(const char* name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }
    // Sets `to` to the function of that name; false, logged as an error, when the
    // module has none (so that a caller binding a table fails whole, not at a call).
    template <typename F>
    bool bind(F*& to, const char* name) const
    {
        to = reinterpret_cast<F*>(symbol(name));
        if (!to)
            log_missing(name);
        return to != nullptr;
    }
    const std::string& path() const { return m_path; }

    static bool is_plain_name(const std::string& name);

private:
    void log_missing(const char* name) const;
    Module(void* handle, std::string path) : m_handle(handle), m_path(std::move(path)) {}
    void* m_handle;
    std::string m_path;
};

} // namespace platform::os
