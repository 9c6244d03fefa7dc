/*
 * Keeps the loaded property managers in an id table, a file table and a list, and hands out the
 * selecter that owns them through one slot behind a mutex. Registering loads first and enters the
 * manager afterwards; unregistering takes it out again, and the property window, when there is
 * one, hears of both. The free functions resolve an id through the selecter installed at that
 * moment and return raw pointers or references, which stay good only while some shared pointer
 * still holds the manager.
 */
#include "engine/properties/property_registry.h"

#include <mutex>
#include <stdexcept>

#include "engine/properties/property_wnd.h"
#include "k/profiler.h"

namespace korvo::engine {

using korvo::properties::Properties;
using korvo::properties::Property;
using korvo::properties::PropertyManager;

namespace {

std::mutex& instance_mutex()
{
    // Made on the first call, so a static initialiser elsewhere can already ask for the instance.
    static std::mutex m;
    return m;
}

std::shared_ptr<PropertyManagerSelecter>& instance_slot()
{
    static std::shared_ptr<PropertyManagerSelecter> selecter;
    return selecter;
}

} // namespace

PropertyManagerSelecter::~PropertyManagerSelecter()
{
    ProfileScope scope("~PropertyManagerSelecter");
    m_entries.clear();
    m_managers.clear();
}

void PropertyManagerSelecter::register_property_manager(const std::string& id, const std::string& file_name)
{
    ProfileScope scope("PropertyManagerSelecter::register_property_manager");
    auto manager = std::make_shared<EnginePropertyManager>();
    // Loading comes before the tables are touched, because a throw here must leave them as they
    // were.
    manager->load(file_name);
    m_entries[id] = manager;
    m_files[file_name] = id;
    m_managers.push_back(manager);
    if (PropertyWnd* wnd = PropertyWnd::existing())
        wnd->on_manager_registered(*manager);
}

void PropertyManagerSelecter::unregister_property_manager(const std::string& id)
{
    ProfileScope scope("PropertyManagerSelecter::unregister_property_manager");
    auto it = m_entries.find(id);
    if (it != m_entries.end()) {
        // The window is told while the entry still holds the manager, so the reference is live.
        // The entry goes after the list search, which compares against it.
        if (PropertyWnd* wnd = PropertyWnd::existing())
            wnd->on_manager_unregistered(*it->second);
        for (auto m = m_managers.begin(); m != m_managers.end(); ++m)
            if (*m == it->second) {
                m_managers.erase(m);
                break;
            }
        m_entries.erase(it);
    }
    for (auto f = m_files.begin(); f != m_files.end(); ++f)
        if (f->second == id) {
            m_files.erase(f);
            break;
        }
}

namespace {
// Whatever is read through it is never written.
PropertyManager* empty_property_manager()
{
    // Shared by all users of the empty id: a property one reader creates with its default is found
    // by the next reader of the same group and name, whose own default is then ignored.
    static PropertyManager* empty = [] {
        auto* m = new PropertyManager; // lives for the process
        m->make_read_only();
        return m;
    }();
    return empty;
}
} // namespace

PropertyManager* PropertyManagerSelecter::find(const std::string& id) const
{
    if (id.empty())
        return empty_property_manager();
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : it->second.get();
}

std::vector<PropertyManager*> PropertyManagerSelecter::list_managers() const
{
    std::vector<PropertyManager*> managers;
    for (const auto& [id, manager] : m_entries)
        if (manager)
            managers.push_back(manager.get());
    return managers;
}

std::string PropertyManagerSelecter::id_of_file(const std::string& file_name) const
{
    // The empty string returned for an unknown file is itself an id that find() accepts, and
    // find() answers it with the read-only manager, not null.
    auto it = m_files.find(file_name);
    return it == m_files.end() ? std::string() : it->second;
}

std::shared_ptr<PropertyManagerSelecter> PropertyManagerSelecter::instance()
{
    std::lock_guard lock(instance_mutex());
    return instance_slot();
}

void PropertyManagerSelecter::set_instance(std::shared_ptr<PropertyManagerSelecter> selecter)
{
    // Declared outside the locked block so that it is destroyed after the unlock. The mutex is not
    // recursive, so a destructor that asked for instance() under it would deadlock.
    std::shared_ptr<PropertyManagerSelecter> old;
    {
        std::lock_guard lock(instance_mutex());
        old = std::move(instance_slot());
        instance_slot() = std::move(selecter);
    }
    // The previous selecter (and the managers it alone held) goes outside the lock.
}

PropertyManager* common_property_manager()
{
    auto s = PropertyManagerSelecter::instance();
    return s ? s->find(common_property_manager_id) : nullptr;
}

PropertyManager* lang_property_manager()
{
    auto s = PropertyManagerSelecter::instance();
    return s ? s->find(lang_property_manager_id) : nullptr;
}

PropertyManager& property_manager(const std::string& id)
{
    auto s = PropertyManagerSelecter::instance();
    // The empty id works even with no selecter installed; any other id then throws.
    PropertyManager* m = id.empty() ? empty_property_manager() : s ? s->find(id) : nullptr;
    if (!m)
        throw std::logic_error("no property manager registered as \"" + id + "\"");
    return *m;
}

PropertyManager& property_manager(bool common)
{
    return property_manager(std::string(common ? common_property_manager_id : lang_property_manager_id));
}

void note_property_use(const std::string& group_name, const std::string& property_name, bool to_common)
{
    PropertyManager* source = to_common ? lang_property_manager() : common_property_manager();
    PropertyManager* target = to_common ? common_property_manager() : lang_property_manager();
    if (!source || !target || source == target)
        return;
    Properties* from = source->properties(group_name);
    if (!from)
        return;
    Property* p = from->property(property_name);
    if (!p)
        return;
    // A copy, since erasing the property can destroy the object behind p.
    const std::string value = p->value();
    from->erase_property(property_name);
    // Erasing the emptied group also detaches the holders bound to it in the source manager; they
    // read their defaults from then on.
    if (from->property_list().empty())
        source->erase_properties(group_name);
    Properties* to = target->properties(group_name);
    if (!to)
        to = target->create_properties(group_name);
    // A value the target already has wins: with "10; 20" in the source and "5; 5" in the target,
    // "5; 5" stays and the other text is dropped. Otherwise a new property takes over the text
    // alone, without default, transient flag or updaters.
    if (!to->property(property_name))
        to->add_property(std::make_shared<Property>(property_name, value));
    source->set_modified();
    target->set_modified();
}

} // namespace korvo::engine
