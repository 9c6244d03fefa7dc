#pragma once
// The process-wide registry of property managers by id. Two are registered while the
// game runs: the common property file ("common_property_manager_id") and the language
// property file ("lang_property_manager_id").
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/properties/engine_property_manager.h"

namespace korvo::engine {

inline constexpr const char* common_property_manager_id = "common_property_manager_id";
inline constexpr const char* lang_property_manager_id = "lang_property_manager_id";

class PropertyManagerSelecter {
public:
    PropertyManagerSelecter() = default;
    virtual ~PropertyManagerSelecter();
    PropertyManagerSelecter(const PropertyManagerSelecter&) = delete;
    PropertyManagerSelecter& operator=(const PropertyManagerSelecter&) = delete;

    // Loads the file into a new manager; a malformed file throws and nothing changes.
    virtual void register_property_manager(const std::string& id, const std::string& file_name);
    virtual void unregister_property_manager(const std::string& id);

    // The manager of the id; null for an id never registered. The empty id gives one
    // process-wide read-only manager whose reads are never written.
    korvo::properties::PropertyManager* find(const std::string& id) const;
    std::string id_of_file(const std::string& file_name) const;
    const std::list<std::shared_ptr<EnginePropertyManager>>& managers() const { return m_managers; }
    // Every registered manager in the order of their ids.
    std::vector<korvo::properties::PropertyManager*> list_managers() const;

    static std::shared_ptr<PropertyManagerSelecter> instance();
    static void set_instance(std::shared_ptr<PropertyManagerSelecter> selecter);

private:
    std::list<std::shared_ptr<EnginePropertyManager>> m_managers;
    std::map<std::string, std::shared_ptr<EnginePropertyManager>> m_entries;
    std::map<std::string, std::string> m_files;
};

// Installs a selecter for a scope and puts the previous one back.
class PropertyManagerSelecterGuard {
public:
    explicit PropertyManagerSelecterGuard(std::shared_ptr<PropertyManagerSelecter> selecter)
        : m_previous(PropertyManagerSelecter::instance())
    {
        PropertyManagerSelecter::set_instance(std::move(selecter));
    }
    ~PropertyManagerSelecterGuard() { PropertyManagerSelecter::set_instance(std::move(m_previous)); }
    PropertyManagerSelecterGuard(const PropertyManagerSelecterGuard&) = delete;
    PropertyManagerSelecterGuard& operator=(const PropertyManagerSelecterGuard&) = delete;

private:
    std::shared_ptr<PropertyManagerSelecter> m_previous;
};

korvo::properties::PropertyManager* common_property_manager();
korvo::properties::PropertyManager* lang_property_manager();
// The common manager for true, the language manager for false; a selecter must exist.
korvo::properties::PropertyManager& property_manager(bool common);
korvo::properties::PropertyManager& property_manager(const std::string& id);

// Moves the property from the other manager into the one it is read through (the
// common one when to_common), so every value ends up in the file it is read from.
void note_property_use(const std::string& group_name, const std::string& property_name, bool to_common);

} // namespace korvo::engine
