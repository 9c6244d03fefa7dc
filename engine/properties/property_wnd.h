#pragma once
// The host side of the property window, a developer tool that lives in a separate
// module. The host forwards the requests of the game (the layout overlay's selection
// and right-clicks, F9's show and hide) to the module's interface, and hands the
// module a callback through which it reads and changes the property trees of every
// registered manager and hears their changes. Without a module every request quietly
// does nothing and the selection is empty, so the game runs the same with or without it.
//
//   std::vector<korvo::properties::Properties*> groups;
//   if (korvo::engine::PropertyWnd::instance().selection(groups)) ...
//
// The library is never loaded from here: whoever loads it (the application, only from
// the program's own folder and only while cheating is on) hands its entry point over
// with set_module_entry, which gives the module the callback. The host asks the entry
// point afresh before every request. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/properties/property_tree.h"

namespace korvo::prop_wnd {

// Kept by optional registries this program never fills; the callback answers null.
class ValueSelecter;
class PropertyView;
class NamedEntry;

// What the module may ask of the host, in the module's slot order.
class PropertyWndCallback {
public:
    virtual ~PropertyWndCallback() = default;
    virtual int properties_count() = 0;
    // Throws std::out_of_range at or beyond the count.
    virtual korvo::properties::Properties* properties_at(int index) = 0;
    virtual bool has_holders(korvo::properties::Properties* group) = 0;
    virtual bool save_window_pos() = 0;
    virtual bool is_widescreen() = 0;
    virtual ValueSelecter* value_selecter(const std::string& group, const std::string& property) = 0;
    virtual PropertyView* property_view(const std::string& group, const std::string& property) = 0;
    virtual NamedEntry* find_by_name(const std::string& name) = 0;
    virtual NamedEntry* find_by_names(const std::string& first, const std::string& second) = 0;
    virtual void set_property_value(korvo::properties::Property* property, const std::string& text) = 0;
    virtual void copy_properties(const char* source_path, const char* target_path) = 0;
    virtual void delete_properties(const char* group_name) = 0;
    virtual void preview_size_of(const char* first_key, const char* second_key, const char* property_file,
                                 int* width, int* height, int* row_bytes, int* format, std::uint32_t mask) = 0;
    virtual void preview_size(const char* name, int* width, int* height, int* row_bytes, int* format,
                              std::uint32_t mask) = 0;
    virtual int render_preview_of(const char* first_key, const char* second_key, const char* property_file,
                                  void* buffer, int buffer_size, std::uint32_t mask) = 0;
    virtual int render_preview(const char* name, void* buffer, int buffer_size, std::uint32_t mask) = 0;
    virtual const std::vector<std::string>& query_texts(const std::string& text) = 0;
    virtual void send_texts(const std::string& first, const std::string& second) = 0;
    virtual const std::vector<std::string>& query_commands(const std::string& first, const std::string& second) = 0;
    virtual void run_command(const std::string& a, const std::string& b, const std::string& c,
                             const std::string& d) = 0;
    virtual void save_all() = 0;
    virtual void refresh() = 0;
};

// The module's object as the host uses it, in the module's slot order; owned by the
// module. Slots the host never calls are left out.
class PropertyWndInterface {
public:
    virtual ~PropertyWndInterface() = default;
    // The host's callback at attach time; null before the module goes.
    virtual void set_callback(PropertyWndCallback* callback) = 0;
    virtual void popup_at(const std::vector<korvo::properties::Properties*>& groups, int x, int y) = 0;
    // The window's selected groups, in its order; null or empty when none.
    virtual const std::vector<korvo::properties::Properties*>* selection() = 0;
    virtual void select(const std::vector<korvo::properties::Properties*>& groups) = 0;
    virtual void add_to_selection(const std::vector<korvo::properties::Properties*>& groups) = 0;
    virtual void clear_selection() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void on_property_value_changed(korvo::properties::Property* property) = 0;
    virtual void on_properties_added(korvo::properties::Properties* group) = 0;
    virtual void on_properties_removed(korvo::properties::Properties* group) = 0;
    virtual void on_holder_added(korvo::properties::PropertyHolder* holder) = 0;
    virtual void on_holder_removed(korvo::properties::PropertyHolder* holder) = 0;
    virtual void on_manager_registered(korvo::properties::PropertyManager* manager) = 0;
    virtual void on_manager_unregistered(korvo::properties::PropertyManager* manager) = 0;
    virtual void set_text(const std::string& text) = 0;
};

// The module's exported entry point ("property_wnd_interface"): its interface, or null
// when the window cannot be used.
using PropertyWndEntry = PropertyWndInterface* (*)();

} // namespace korvo::prop_wnd

namespace korvo::engine {

// Providers of texts and commands the module may ask for: a query appends its answers,
// a notification hears what the developer chose.
using TextsQuery = std::function<void(const std::string&, std::vector<std::string>&)>;
using TextsNotification = std::function<void(const std::string&, const std::string&)>;
using CommandsQuery = std::function<void(const std::string&, const std::string&, std::vector<std::string>&)>;
using CommandNotification =
    std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>;

// The host's answers to the module, and a listener of every registered manager, so the
// window's list of groups and its holder counts follow the trees.
class PropertyWndCallback : public korvo::prop_wnd::PropertyWndCallback,
                            public korvo::properties::PropertyManagerEvents {
public:
    PropertyWndCallback() = default;
    // Stops listening to the registered managers.
    ~PropertyWndCallback() override;
    PropertyWndCallback(const PropertyWndCallback&) = delete;
    PropertyWndCallback& operator=(const PropertyWndCallback&) = delete;

    int properties_count() override { return int(m_groups.size()); }
    korvo::properties::Properties* properties_at(int index) override;
    bool has_holders(korvo::properties::Properties* group) override;
    bool save_window_pos() override;
    bool is_widescreen() override;
    korvo::prop_wnd::ValueSelecter* value_selecter(const std::string&, const std::string&) override
    {
        return nullptr;
    }
    korvo::prop_wnd::PropertyView* property_view(const std::string&, const std::string&) override
    {
        return nullptr;
    }
    korvo::prop_wnd::NamedEntry* find_by_name(const std::string&) override { return nullptr; }
    korvo::prop_wnd::NamedEntry* find_by_names(const std::string&, const std::string&) override { return nullptr; }
    void set_property_value(korvo::properties::Property* property, const std::string& text) override;
    // Copies the group named source_path and every group below it to target_path,
    // keeping their paths below it; language groups stay in the language file.
    void copy_properties(const char* source_path, const char* target_path) override;
    void delete_properties(const char* group_name) override;
    void preview_size_of(const char* first_key, const char* second_key, const char* property_file, int* width,
                         int* height, int* row_bytes, int* format, std::uint32_t mask) override;
    void preview_size(const char* name, int* width, int* height, int* row_bytes, int* format,
                      std::uint32_t mask) override;
    int render_preview_of(const char* first_key, const char* second_key, const char* property_file, void* buffer,
                          int buffer_size, std::uint32_t mask) override;
    int render_preview(const char* name, void* buffer, int buffer_size, std::uint32_t mask) override;
    const std::vector<std::string>& query_texts(const std::string& text) override;
    void send_texts(const std::string& first, const std::string& second) override;
    const std::vector<std::string>& query_commands(const std::string& first, const std::string& second) override;
    void run_command(const std::string& a, const std::string& b, const std::string& c,
                     const std::string& d) override;
    void save_all() override;
    // Collects the groups and holder counts of every registered manager afresh and
    // listens to each manager (once).
    void refresh() override;

    void on_properties_added(korvo::properties::Properties& group) override;
    void on_properties_removed(korvo::properties::Properties& group) override;
    void on_property_value_changed(korvo::properties::Property& property) override;
    void on_holder_added(korvo::properties::PropertyHolder& holder) override;
    void on_holder_removed(korvo::properties::PropertyHolder& holder) override;

    // A manager leaves the registry: the callback stops listening to it and forgets its
    // groups, which go with it.
    void forget_manager(korvo::properties::PropertyManager& manager);

    void set_module(korvo::prop_wnd::PropertyWndInterface* module) { m_module = module; }
    korvo::prop_wnd::PropertyWndInterface* module() const { return m_module; }
    struct FanOuts {
        std::function<void(const std::string&, std::vector<std::string>&)> query_texts;
        TextsNotification send_texts;
        CommandsQuery query_commands;
        CommandNotification run_command;
    };
    void set_fan_outs(FanOuts fan_outs) { m_fan_outs = std::move(fan_outs); }

private:
    korvo::prop_wnd::PropertyWndInterface* m_module = nullptr;
    std::vector<korvo::properties::Properties*> m_groups;
    std::map<korvo::properties::Properties*, int> m_holder_counts;
    FanOuts m_fan_outs;
    std::vector<std::string> m_texts, m_commands;
};

class PropertyWnd {
public:
    // The process-wide host, made on first use.
    static PropertyWnd& instance();
    // The host when one was made, else null (for notices that need no host of their own).
    static PropertyWnd* existing();
    // Detaches the module and destroys the host; the next instance() makes a new one.
    static void destroy_instance();
    ~PropertyWnd();
    PropertyWnd(const PropertyWnd&) = delete;
    PropertyWnd& operator=(const PropertyWnd&) = delete;

    // The module's entry point, or null to forget the module. A module that answers
    // gets the callback, the fan-outs and the remembered text.
    void set_module_entry(korvo::prop_wnd::PropertyWndEntry entry);
    // Marks the module as tried; the application loads the library itself.
    void load_module() { m_load_tried = true; }
    bool load_tried() const { return m_load_tried; }

    // Shown only when the module took the request; showing refreshes the groups first.
    void show();
    void hide();
    bool is_shown() const { return m_shown; }

    // Appends the selected groups in the window's order; false when there are none.
    bool selection(std::vector<korvo::properties::Properties*>& groups);
    // Each takes the group together with its counterpart of the same name in the
    // other property manager (common and language halves go together).
    void popup_at(korvo::properties::Properties* group, int x, int y);
    void select(korvo::properties::Properties* group);
    void add_to_selection(korvo::properties::Properties* group);
    void clear_selection();

    // The registry's notices; they never load the module.
    void on_manager_registered(korvo::properties::PropertyManager& manager);
    void on_manager_unregistered(korvo::properties::PropertyManager& manager);
    // Kept for the module; passed on at once when it is already there.
    void remember_text(const std::string& text);

    // Each add returns an id for its remove; both kinds draw ids from one counter.
    int add_listener(CommandsQuery query, CommandNotification notification);
    void remove_listener(int id);
    int add_single_listener(TextsQuery query, TextsNotification notification);
    void remove_single_listener(int id);

    PropertyWndCallback& callback() { return m_callback; }

private:
    PropertyWnd() = default;
    korvo::prop_wnd::PropertyWndInterface* module();
    void detach();

    korvo::prop_wnd::PropertyWndEntry m_entry = nullptr;
    korvo::prop_wnd::PropertyWndInterface* m_attached = nullptr;
    bool m_shown = false;
    bool m_load_tried = false;
    std::map<int, std::pair<TextsQuery, TextsNotification>> m_single_listeners;
    std::map<int, std::pair<CommandsQuery, CommandNotification>> m_listeners;
    int m_next_id = 0;
    std::string m_pending_text;
    // Declared last: destroyed after everything that might still reach it.
    PropertyWndCallback m_callback;
};

// Drawables the property window may preview by name, or by two keys of one property
// file. The program registers none; the store answers the module's preview requests.
class PropertyWndPreview {
public:
    virtual ~PropertyWndPreview() = default;
    virtual int x() const = 0;
    virtual int y() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Draws itself with its top-left corner at (x, y) of a BGRA image whose rows are
    // row_bytes apart.
    virtual void draw(std::uint8_t* pixels, int width, int height, int row_bytes, int x, int y) const = 0;
};

class PropertyWndInfoHolder {
public:
    static constexpr int preview_format = 5; // 32-bit BGRA, 4 bytes a pixel

    virtual ~PropertyWndInfoHolder() = default;
    static PropertyWndInfoHolder* instance();
    // Makes the store when there is none.
    static void create();
    static void destroy();

    void add_preview(const std::string& name, std::uint32_t flags, std::shared_ptr<PropertyWndPreview> drawable);
    void add_preview_of(const std::string& first_key, const std::string& second_key, const std::string& manager_id,
                        std::uint32_t flags, std::shared_ptr<PropertyWndPreview> drawable);
    void remove_preview(const std::string& name);
    void remove_preview_of(const std::string& first_key, const std::string& second_key,
                           const std::string& manager_id);

    struct Entry {
        std::uint32_t flags = 0;
        std::shared_ptr<PropertyWndPreview> drawable;
    };
    using Entries = std::vector<Entry>;
    // Null for an unknown key.
    const Entries* entries(const std::string& name) const;
    const Entries* entries_of(const std::string& first_key, const std::string& second_key,
                              const std::string& manager_id) const;

    // The size of the matching entries (flags sharing a bit with the mask); the outputs
    // stay untouched when none matches.
    static void size_of(const Entries* entries, std::uint32_t mask, int* width, int* height, int* row_bytes,
                        int* format);
    // Draws the matching entries into the buffer; the bytes written, 0 when none matched
    // or the buffer is too small.
    static int render(const Entries* entries, std::uint32_t mask, void* buffer, int buffer_size);

private:
    std::map<std::string, Entries> m_by_name;
    std::map<std::string, std::map<std::string, std::map<std::string, Entries>>> m_by_keys;
};

} // namespace korvo::engine
