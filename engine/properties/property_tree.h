#pragma once
// Property trees: the editable layout and look of the screens as named text values.
//
// A PropertyManager holds the groups of one property file; a group (Properties) is
// named by a '/'-separated path ("menu/game") and holds named properties, each with one
// text. Code reads through a PropertyHolder with a default text: a property the tree
// does not have yet is created with that default, so after a run the tree lists every
// value the code used. An updater handed with a read is called at once with the current
// text and again whenever the text changes.
//
//   korvo::properties::PropertyHolder h(manager, "menu/game");
//   int speed = h.get_int("speed", 3);
//
// Locks: the main lock serialises adding and erasing groups and the file operations;
// the group lock guards the group map, the holder lock the holder set. The main lock is
// taken before either of the others, which are never held together. A group's own
// contents and the property values carry no lock.
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace korvo::properties {

class Properties;
class PropertyManager;
class PropertyHolder;

class PropertyValueUpdaterBase {
public:
    virtual ~PropertyValueUpdaterBase() = default;
    virtual void update(const std::string& text) = 0;
};
using PropertyValueUpdaterPtr = std::shared_ptr<PropertyValueUpdaterBase>;

class Property {
public:
    Property(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}

    const std::string& name() const { return m_name; }
    const std::string& value() const { return m_value; }
    const std::string& default_value() const { return m_default_value; }
    bool has_default() const { return m_has_default; }
    Properties* group() const { return m_group; }

    // Changes the text and tells the updaters and listeners; the same text does nothing.
    void set_value(const std::string& text);
    // A transient property is never written to a file.
    void set_transient(bool transient);
    bool is_transient() const { return m_transient; }

private:
    friend class Properties;
    friend class PropertyHolder;
    std::string m_name;
    std::string m_value;
    std::string m_default_value;
    bool m_has_default = false;
    bool m_transient = false;
    Properties* m_group = nullptr;
};
using PropertyPtr = std::shared_ptr<Property>;

class Properties {
public:
    explicit Properties(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    PropertyManager* manager() const { return m_manager; }
    // The properties in the order they were added (the order they are written in).
    const std::list<Property*>& property_list() const { return m_property_list; }

    Property* property(const std::string& name) const;
    void add_property(const PropertyPtr& property);
    void erase_property(const std::string& name);
    void on_property_value_change(Property& property, const std::string& old_text);

private:
    friend class PropertyManager;
    friend class PropertyHolder;
    std::string m_name;
    PropertyManager* m_manager = nullptr;
    std::map<std::string, PropertyPtr> m_properties;
    std::list<Property*> m_property_list;
    // property name -> holder -> its updaters in registration order
    std::map<std::string, std::map<const PropertyHolder*, std::vector<PropertyValueUpdaterPtr>>> m_updaters;
};
using PropertiesPtr = std::shared_ptr<Properties>;

// Told of every structural change and every value change of a manager.
class PropertyManagerEvents {
public:
    virtual ~PropertyManagerEvents() = default;
    virtual void on_properties_added(Properties&) {}
    virtual void on_properties_removed(Properties&) {}
    virtual void on_property_added(Property&) {}
    virtual void on_property_removed(Property&) {}
    virtual void on_property_value_changed(Property&) {}
    virtual void on_holder_added(PropertyHolder&) {}
    virtual void on_holder_removed(PropertyHolder&) {}
};

class PropertyManager {
public:
    PropertyManager();
    virtual ~PropertyManager();
    PropertyManager(const PropertyManager&) = delete;
    PropertyManager& operator=(const PropertyManager&) = delete;

    // ---- the tree
    Properties* properties(const std::string& name) const;
    Properties* create_properties(const std::string& name);
    void add_properties(const PropertiesPtr& group);
    void erase_properties(const std::string& name);
    // The groups in name order (a copy taken under the group lock).
    std::vector<PropertiesPtr> groups() const;

    void add_listener(PropertyManagerEvents* listener) { m_listeners.insert(listener); }
    void remove_listener(PropertyManagerEvents* listener) { m_listeners.erase(listener); }
    void register_holder(PropertyHolder* holder);
    void unregister_holder(PropertyHolder* holder);
    // The live holders (a copy taken under the holder lock).
    std::vector<PropertyHolder*> holders() const;

    bool is_modified() const { return m_modified; }
    void set_modified() { m_modified = true; }

    // ---- the file
    // Replaces the tree with the file's contents. A malformed file throws after the old
    // groups were dropped.
    void load(const std::string& file_name);
    // Writes the file when the tree was modified (and the manager is writable and has
    // a file name); clears the modified flag in every case. False when the file could
    // not be written (the old one then stays).
    bool save();
    void make_read_only() { m_read_only = true; }
    void make_writable() { m_read_only = false; }
    bool is_read_only() const { return m_read_only; }
    const std::string& file_name() const { return m_file_name; }

protected:
    virtual void load_file(const std::string& file_name) {}
    virtual bool save_file(const std::string& file_name) { return true; }

private:
    friend class Properties;
    template <class F>
    void tell(F f)
    {
        for (PropertyManagerEvents* l : m_listeners)
            f(*l);
    }

    std::map<std::string, PropertiesPtr> m_groups;
    bool m_modified = false;
    bool m_read_only = false;
    std::string m_file_name;
    std::set<PropertyManagerEvents*> m_listeners;
    std::set<PropertyHolder*> m_holders;
    mutable std::recursive_mutex m_main_lock;
    mutable std::mutex m_group_lock;
    mutable std::mutex m_holder_lock;
};
using PropertyManagerPtr = std::shared_ptr<PropertyManager>;

class PropertyHolder {
public:
    // The group is found or made in the manager.
    PropertyHolder(PropertyManager& manager, const std::string& group_name);
    virtual ~PropertyHolder();
    PropertyHolder(const PropertyHolder&) = delete;
    PropertyHolder& operator=(const PropertyHolder&) = delete;

    // The property's text, created with the default when the group has none. Without
    // a group (it was erased) the default, and nothing registered.
    virtual std::string value(const std::string& name, const std::string& default_text,
                              const PropertyValueUpdaterPtr& updater = {});

    Properties* properties() const { return m_group; }
    std::string properties_name() const { return m_group ? m_group->name() : std::string(); }
    // Null once the manager is gone (the holder then reads its defaults).
    PropertyManager* manager() const { return m_manager; }

    // "true" exactly; atoi; atof.
    bool get_bool(const std::string& name, bool default_value, const PropertyValueUpdaterPtr& updater = {});
    int get_int(const std::string& name, int default_value, const PropertyValueUpdaterPtr& updater = {});
    float get_float(const std::string& name, float default_value, const PropertyValueUpdaterPtr& updater = {});

private:
    friend class PropertyManager;
    PropertyManager* m_manager;
    Properties* m_group = nullptr;
};

} // namespace korvo::properties
