/*
 * Carries a changed text from the property to its group, which runs the updaters registered under
 * that name and then tells the manager's listeners and marks the tree modified. Ownership runs
 * downwards through shared pointers, manager to group to property, while the links back up and
 * those from holders are raw. Erasing or reloading therefore clears these raw links as part of the
 * same step. Holders create missing groups and properties as they read, so a plain read can modify
 * the tree.
 */
#include "engine/properties/property_tree.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "k/profiler.h"

namespace korvo::properties {

// ---- Property ----------------------------------------------------------------------------

void Property::set_value(const std::string& text)
{
    // This also ends feedback loops: an updater that writes the same text back stops here.
    if (text == m_value)
        return;
    std::string old = std::move(m_value);
    // Stored before anyone is told, so updaters and listeners that read the property see the new
    // text.
    m_value = text;
    if (m_group)
        m_group->on_property_value_change(*this, old);
}

void Property::set_transient(bool transient)
{
    // Changes what a save writes but not the text, so the tree is marked modified and no updater
    // or listener is called.
    m_transient = transient;
    if (m_group && m_group->manager())
        m_group->manager()->set_modified();
}

// ---- Properties --------------------------------------------------------------------------

Property* Properties::property(const std::string& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second.get();
}

void Properties::add_property(const PropertyPtr& property)
{
    property->m_group = this;
    // The lookup makes an empty slot for a new name, which is how a first property is told from a
    // replacement. Updaters are kept by name, so they survive a replacement, but they are not
    // called with its text here.
    PropertyPtr& slot = m_properties[property->name()];
    if (!slot) {
        m_property_list.push_back(property.get());
    } else if (slot != property) {
        // A second property of one name (an attribute given twice in a file) takes the
        // first one's place: the list must not keep the one that goes.
        std::replace(m_property_list.begin(), m_property_list.end(), slot.get(), property.get());
        slot->m_group = nullptr;
    }
    // This may destroy the replaced property, so the raw list entry and its group link were dealt
    // with first.
    slot = property;
    if (m_manager) {
        m_manager->tell([&](PropertyManagerEvents& l) { l.on_property_added(*property); });
        m_manager->set_modified();
    }
}

void Properties::erase_property(const std::string& name)
{
    auto it = m_properties.find(name);
    if (it == m_properties.end())
        return;
    // Keeps the property alive until the end, and with it the name, which may be a reference to
    // the property's own name.
    PropertyPtr keep = it->second;
    if (m_manager) {
        m_manager->tell([&](PropertyManagerEvents& l) { l.on_property_removed(*keep); });
        m_manager->set_modified();
    }
    for (auto l = m_property_list.begin(); l != m_property_list.end(); ++l)
        if (*l == keep.get()) {
            m_property_list.erase(l);
            break;
        }
    m_properties.erase(it);
    keep->m_group = nullptr;
    // The updaters go too: a later property of this name starts without them.
    m_updaters.erase(name);
}

void Properties::on_property_value_change(Property& property, const std::string&)
{
    ProfileScope scope("Properties::on_property_value_change");
    auto it = m_updaters.find(property.name());
    if (it != m_updaters.end()) {
        // A copy: an updater may read through a holder and so register more updaters.
        auto holders = it->second;
        // Holders come in pointer order, each one's updaters in registration order. The text is
        // read afresh for every call, so if an updater changes it, the ones after it get the newer
        // text.
        for (auto& [holder, updaters] : holders)
            for (auto& u : updaters)
                u->update(property.value());
    }
    if (m_manager) {
        m_manager->tell([&](PropertyManagerEvents& l) { l.on_property_value_changed(property); });
        m_manager->set_modified();
    }
}

// ---- PropertyManager ---------------------------------------------------------------------

PropertyManager::PropertyManager() = default;

PropertyManager::~PropertyManager()
{
    // Holders that outlive their manager read their defaults from then on.
    std::lock_guard lock(m_holder_lock);
    for (PropertyHolder* h : m_holders) {
        h->m_group = nullptr;
        h->m_manager = nullptr;
    }
}

Properties* PropertyManager::properties(const std::string& name) const
{
    std::lock_guard lock(m_group_lock);
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second.get();
}

Properties* PropertyManager::create_properties(const std::string& name)
{
    // Does not look for an existing group: one of the same name is replaced and its holders are
    // detached. Call properties() first to reuse it.
    auto group = std::make_shared<Properties>(name);
    add_properties(group);
    return group.get();
}

void PropertyManager::add_properties(const PropertiesPtr& group)
{
    // Recursive, because erase_properties() below takes the same lock again.
    std::lock_guard main(m_main_lock);
    if (group->m_manager)
        group->m_manager->erase_properties(group->name());
    // A group replaced under its name is erased first, so that no holder keeps
    // pointing at it.
    if (properties(group->name()))
        erase_properties(group->name());
    {
        std::lock_guard lock(m_group_lock);
        m_groups[group->name()] = group;
    }
    // Set before the listeners run, so they can reach the manager from the group. The group lock
    // is free by now, since a listener calling properties() would otherwise deadlock.
    group->m_manager = this;
    m_modified = true;
    tell([&](PropertyManagerEvents& l) { l.on_properties_added(*group); });
}

void PropertyManager::erase_properties(const std::string& name)
{
    std::lock_guard main(m_main_lock);
    PropertiesPtr keep;
    {
        std::lock_guard lock(m_group_lock);
        auto it = m_groups.find(name);
        if (it == m_groups.end())
            return;
        keep = it->second;
        m_groups.erase(it);
    }
    // Listeners can still read the group and its manager here, though a lookup by name no longer
    // finds it.
    tell([&](PropertyManagerEvents& l) { l.on_properties_removed(*keep); });
    {
        std::lock_guard lock(m_holder_lock);
        for (PropertyHolder* h : m_holders)
            if (h->m_group == keep.get())
                h->m_group = nullptr;
    }
    keep->m_manager = nullptr;
    m_modified = true;
}

std::vector<PropertiesPtr> PropertyManager::groups() const
{
    std::lock_guard lock(m_group_lock);
    std::vector<PropertiesPtr> out;
    out.reserve(m_groups.size());
    for (auto& [name, g] : m_groups)
        out.push_back(g);
    return out;
}

void PropertyManager::register_holder(PropertyHolder* holder)
{
    {
        std::lock_guard lock(m_holder_lock);
        m_holders.insert(holder);
    }
    // Told outside the holder lock so that a listener may call holders().
    tell([&](PropertyManagerEvents& l) { l.on_holder_added(*holder); });
}

std::vector<PropertyHolder*> PropertyManager::holders() const
{
    std::lock_guard lock(m_holder_lock);
    return {m_holders.begin(), m_holders.end()};
}

void PropertyManager::unregister_holder(PropertyHolder* holder)
{
    {
        std::lock_guard lock(m_holder_lock);
        m_holders.erase(holder);
    }
    tell([&](PropertyManagerEvents& l) { l.on_holder_removed(*holder); });
}

void PropertyManager::load(const std::string& file_name)
{
    ProfileScope scope("PropertyManager::load");
    std::lock_guard main(m_main_lock);
    m_file_name = file_name;
    {
        std::lock_guard lock(m_group_lock);
        // Groups can outlive the clear through other shared pointers, so their link to this
        // manager is cut first.
        for (auto& [name, g] : m_groups)
            g->m_manager = nullptr;
        m_groups.clear();
    }
    {
        std::lock_guard lock(m_holder_lock);
        // Existing holders are not bound again to the groups loaded below; they return defaults
        // until they are made anew.
        for (PropertyHolder* h : m_holders)
            h->m_group = nullptr;
    }
    load_file(m_file_name);
    // Cleared last, since adding the loaded groups sets the flag.
    m_modified = false;
}

bool PropertyManager::save()
{
    ProfileScope scope("PropertyManager::save");
    const bool was_modified = m_modified;
    // Cleared before writing, so a change made during the write counts for the next save. After a
    // failed write, a retry needs set_modified() first, or save() returns true without writing.
    m_modified = false;
    if (m_read_only || !was_modified || m_file_name.empty())
        return true;
    std::lock_guard main(m_main_lock);
    return save_file(m_file_name);
}

// ---- PropertyHolder ----------------------------------------------------------------------

PropertyHolder::PropertyHolder(PropertyManager& manager, const std::string& group_name) : m_manager(&manager)
{
    m_group = manager.properties(group_name);
    if (!m_group)
        m_group = manager.create_properties(group_name);
    // Runs from the base constructor, so listeners receive a holder whose derived part does not
    // exist yet; the same holds in reverse for unregistering in the destructor.
    manager.register_holder(this);
}

PropertyHolder::~PropertyHolder()
{
    if (m_group) {
        auto& updaters = m_group->m_updaters;
        // The updater map is keyed by holder address, so entries left behind would be called after
        // this holder is gone. Names with no updaters left are dropped as well.
        for (auto it = updaters.begin(); it != updaters.end();) {
            it->second.erase(this);
            it = it->second.empty() ? updaters.erase(it) : std::next(it);
        }
    }
    if (m_manager)
        m_manager->unregister_holder(this);
}

std::string PropertyHolder::value(const std::string& name, const std::string& default_text,
                                  const PropertyValueUpdaterPtr& updater)
{
    if (!m_group)
        return default_text;
    Property* p = m_group->property(name);
    if (!p) {
        auto made = std::make_shared<Property>(name, default_text);
        // The default is filled in before the property is added, so listeners told of the addition
        // already see it. The first default sticks: reading "speed" with 3 and later with 5 gives
        // 3 both times.
        made->m_default_value = default_text;
        made->m_has_default = true;
        m_group->add_property(made);
        p = made.get();
    }
    if (updater) {
        // Each read with an updater adds another entry, so repeating the read makes the updater
        // run twice per change.
        m_group->m_updaters[name][this].push_back(updater);
        updater->update(p->value());
    }
    return p->value();
}

bool PropertyHolder::get_bool(const std::string& name, bool default_value, const PropertyValueUpdaterPtr& updater)
{
    if (!m_group)
        return default_value;
    return value(name, default_value ? "true" : "false", updater) == "true";
}

int PropertyHolder::get_int(const std::string& name, int default_value, const PropertyValueUpdaterPtr& updater)
{
    if (!m_group)
        return default_value;
    // Text that does not start with a number gives 0, not the default: "abc" reads as 0, "12px" as
    // 12.
    return std::atoi(value(name, std::to_string(default_value), updater).c_str());
}

float PropertyHolder::get_float(const std::string& name, float default_value, const PropertyValueUpdaterPtr& updater)
{
    if (!m_group)
        return default_value;
    std::ostringstream text;
    // The classic locale writes a point as decimal separator whatever the global locale is. The
    // stream keeps six significant digits, so a default of 0.1234567 is stored and returned as
    // 0.123457; without a group it comes back exact.
    text.imbue(std::locale::classic());
    text << default_value;
    return static_cast<float>(std::atof(value(name, text.str(), updater).c_str()));
}

} // namespace korvo::properties
