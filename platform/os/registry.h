#pragma once
// The registry: small settings kept under keys, stored as one XML file in the
// per-user folder (see docs/formats/registry-file.md).
//
// Keys are paths of names separated by '\' (or '/'), like
// "Software\Korvo77\CommonParam\AppPos\3x4", under a root. Key and value names
// compare without regard to ASCII case and keep the case they were created with.
// The value named "" is the key's default value. Values are strings, 32-bit
// numbers or bytes; reading a value as another type than it was written gives
// nothing.
//
// Every change is written to the file at once (to a temporary file beside it,
// then renamed into place). A file that cannot be read is renamed aside
// (".damaged", then ".damaged.1" ...) and logged; the registry starts empty.
// All members may be called from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::os {

enum class RegistryRoot { current_user, local_machine };

class Registry {
public:
    // A registry kept in the given file. The file is read on first use.
    explicit Registry(std::string file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The process-wide registry, in "<app data folder>/korvo/registry.xml" unless
    // set_user_file() named another file before its first use.
    static Registry& user();
    static void set_user_file(const std::string& file);
    static std::string default_user_file();

    const std::string& file() const;

    bool key_exists(const std::string& key, RegistryRoot root = RegistryRoot::current_user) const;
    bool create_key(const std::string& key, RegistryRoot root = RegistryRoot::current_user);
    // Removes the key with its values and sub-keys. True when it existed.
    bool delete_key(const std::string& key, RegistryRoot root = RegistryRoot::current_user);
    bool delete_value(const std::string& key, const std::string& name,
                      RegistryRoot root = RegistryRoot::current_user);
    std::vector<std::string> sub_keys(const std::string& key, RegistryRoot root = RegistryRoot::current_user) const;
    std::vector<std::string> value_names(const std::string& key,
                                         RegistryRoot root = RegistryRoot::current_user) const;

    // Writers create the key when it is missing and replace a value of any type.
    // False when the file could not be written (the change is kept in memory).
    bool write_string(const std::string& key, const std::string& name, const std::string& text,
                      RegistryRoot root = RegistryRoot::current_user);
    bool write_dword(const std::string& key, const std::string& name, uint32_t value,
                     RegistryRoot root = RegistryRoot::current_user);
    bool write_binary(const std::string& key, const std::string& name, const std::vector<uint8_t>& bytes,
                      RegistryRoot root = RegistryRoot::current_user);

    std::optional<std::string> read_string(const std::string& key, const std::string& name,
                                           RegistryRoot root = RegistryRoot::current_user) const;
    std::optional<uint32_t> read_dword(const std::string& key, const std::string& name,
                                       RegistryRoot root = RegistryRoot::current_user) const;
    std::optional<std::vector<uint8_t>> read_binary(const std::string& key, const std::string& name,
                                                    RegistryRoot root = RegistryRoot::current_user) const;

    // Reads the file again, dropping what memory holds.
    void reload();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::os
