// The property window's host: the callback the module reads the trees through, and the
// forwarding of the game's requests to the module when there is one.
#include "engine/properties/property_wnd.h"

#include "engine/app.h"
#include "engine/properties/property_registry.h"
#include "framework/app_base.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace korvo::engine {

using korvo::properties::Properties;
using korvo::properties::Property;
using korvo::properties::PropertyHolder;
using korvo::properties::PropertyManager;

namespace {

// The slot is a function-local static handed out by reference, so instance() can fill it,
// destroy_instance() can empty it and a later instance() can fill it again. existing() reads it
// without filling it.
std::unique_ptr<PropertyWnd>& holder()
{
    static std::unique_ptr<PropertyWnd> wnd;
    return wnd;
}

std::vector<PropertyManager*> registered_managers()
{
    // Without a registry the result is an empty vector, so the loops in refresh, save_all and the
    // others simply do no rounds. The vector is returned by value, so a caller loops over its own
    // list of pointers.
    auto selecter = PropertyManagerSelecter::instance();
    return selecter ? selecter->list_managers() : std::vector<PropertyManager*>{};
}

// The group first, then the group of the same name in the other manager.
std::vector<Properties*> with_counterpart(Properties* group)
{
    std::vector<Properties*> groups{group};
    // A null group comes back as a one-element list holding that null; nothing below may
    // dereference it.
    if (!group)
        return groups;
    PropertyManager* common = common_property_manager();
    // A group of the common manager is paired with the language manager, and a group of any other
    // manager with the common one. The check below covers a missing manager and keeps a group from
    // being looked up in its own manager.
    PropertyManager* other = group->manager() == common ? lang_property_manager() : common;
    if (other && other != group->manager())
        if (Properties* twin = other->properties(group->name()))
            groups.push_back(twin);
    return groups;
}

bool starts_with(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares unequal, so no length check is needed: "ab" does not
    // start with "abc". An empty prefix matches every text.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Turns a null C string from the module into an empty string, since building a std::string from
// null is undefined.
std::string text_of(const char* text) { return text ? text : ""; }

} // namespace

// ---- the callback ----------------------------------------------------------------------

PropertyWndCallback::~PropertyWndCallback()
{
    // The managers hold a pointer to this listener, so it has to be withdrawn before the object
    // goes, or their next notice would reach a destroyed callback.
    for (PropertyManager* manager : registered_managers())
        manager->remove_listener(this);
}

Properties* PropertyWndCallback::properties_at(int index)
{
    // The sign is tested before the cast: -1 turned into a std::size_t would be a huge value.
    // Valid indices run from 0 to properties_count() - 1, and they shift when a group before them
    // is removed.
    if (index < 0 || std::size_t(index) >= m_groups.size())
        throw std::out_of_range("property group index out of range");
    return m_groups[std::size_t(index)];
}

// Being in the map is enough for a yes, because on_holder_removed erases an entry as soon as its
// count falls to zero.
bool PropertyWndCallback::has_holders(Properties* group) { return m_holder_counts.count(group) != 0; }

bool PropertyWndCallback::save_window_pos()
{
    const App* application = app();
    return application && application->save_window_pos_enabled();
}

bool PropertyWndCallback::is_widescreen()
{
    const fw::AppBase* app = fw::AppBase::instance();
    return app && app->is_widescreen();
}

void PropertyWndCallback::set_property_value(Property* property, const std::string& text)
{
    if (property)
        property->set_value(text);
}

// The new name is the target plus whatever follows the source in the old name. With source "a/b"
// and target "x", group "a/b" becomes "x" and "a/b/c" becomes "x/c".
void PropertyWndCallback::copy_properties(const char* source_path, const char* target_path)
{
    const std::string source = text_of(source_path), target = text_of(target_path);
    PropertyManager* lang = lang_property_manager();
    // Collected first: making the target groups below adds to m_groups.
    std::vector<Properties*> collected;
    PropertyManager* other = nullptr;
    for (Properties* group : m_groups) {
        const std::string& name = group->name();
        // The slash keeps siblings out: for source "a/b" the group "a/bc" is not below it and is
        // not copied.
        if (name == source || starts_with(name, source + "/"))
            collected.push_back(group);
        // The first group outside the language manager whose name begins with the target decides
        // which manager receives the copies of non-language groups. This is a plain prefix test,
        // without the slash used for the source.
        if (!other && starts_with(name, target) && group->manager() != lang)
            other = group->manager();
    }
    for (Properties* group : collected) {
        PropertyManager* manager = group->manager() == lang ? lang : other;
        // No group outside the language manager begins with the target name, so there is no
        // manager to put this copy in and the group is skipped.
        if (!manager)
            continue;
        // The holder lives for one round of the loop and gives access to the target group through
        // properties().
        PropertyHolder copy(*manager, target + group->name().substr(source.size()));
        for (const Property* property : group->property_list()) {
            // A property the target already has is overwritten with the source's value. One it
            // lacks goes through the holder, with the source's value as the second argument.
            // Properties found only in the target are left as they are.
            if (Property* existing = copy.properties()->property(property->name()))
                existing->set_value(property->value());
            else
                copy.value(property->name(), property->value());
        }
    }
}

void PropertyWndCallback::delete_properties(const char* group_name)
{
    // An own copy of the name stays valid even if the caller's pointer leads into a group that is
    // erased below.
    const std::string name = text_of(group_name);
    // The pointers leave the list before the managers erase the groups, while group->name() can
    // still be read. Only the exact name matches; groups below it stay in the list.
    std::erase_if(m_groups, [&](Properties* group) { return group->name() == name; });
    for (PropertyManager* manager : registered_managers())
        manager->erase_properties(name);
}

namespace {

const PropertyWndInfoHolder::Entries* preview_entries(const char* name)
{
    const PropertyWndInfoHolder* store = PropertyWndInfoHolder::instance();
    return store ? store->entries(text_of(name)) : nullptr;
}

// The store files these previews under a manager id, while the module knows only the property
// file, so the registry translates the file to its id first. A null result means no store or no
// such keys; size_of and render both accept it.
const PropertyWndInfoHolder::Entries* preview_entries_of(const char* first_key, const char* second_key,
                                                          const char* property_file)
{
    const PropertyWndInfoHolder* store = PropertyWndInfoHolder::instance();
    if (!store)
        return nullptr;
    auto selecter = PropertyManagerSelecter::instance();
    const std::string id = selecter ? selecter->id_of_file(text_of(property_file)) : std::string();
    return store->entries_of(text_of(first_key), text_of(second_key), id);
}

} // namespace

void PropertyWndCallback::preview_size_of(const char* first_key, const char* second_key, const char* property_file,
                                          int* width, int* height, int* row_bytes, int* format, std::uint32_t mask)
{
    PropertyWndInfoHolder::size_of(preview_entries_of(first_key, second_key, property_file), mask, width, height,
                                   row_bytes, format);
}

void PropertyWndCallback::preview_size(const char* name, int* width, int* height, int* row_bytes, int* format,
                                       std::uint32_t mask)
{
    PropertyWndInfoHolder::size_of(preview_entries(name), mask, width, height, row_bytes, format);
}

int PropertyWndCallback::render_preview_of(const char* first_key, const char* second_key, const char* property_file,
                                           void* buffer, int buffer_size, std::uint32_t mask)
{
    return PropertyWndInfoHolder::render(preview_entries_of(first_key, second_key, property_file), mask, buffer,
                                         buffer_size);
}

int PropertyWndCallback::render_preview(const char* name, void* buffer, int buffer_size, std::uint32_t mask)
{
    return PropertyWndInfoHolder::render(preview_entries(name), mask, buffer, buffer_size);
}

const std::vector<std::string>& PropertyWndCallback::query_texts(const std::string& text)
{
    // The answer is a reference to this member, so it holds only until the next query_texts, which
    // empties it. A caller that needs it longer must copy it.
    m_texts.clear();
    if (m_fan_outs.query_texts)
        m_fan_outs.query_texts(text, m_texts);
    return m_texts;
}

void PropertyWndCallback::send_texts(const std::string& first, const std::string& second)
{
    if (m_fan_outs.send_texts)
        m_fan_outs.send_texts(first, second);
}

const std::vector<std::string>& PropertyWndCallback::query_commands(const std::string& first,
                                                                    const std::string& second)
{
    // Same lifetime rule as query_texts, with a separate vector, so a query for commands leaves
    // the last texts intact.
    m_commands.clear();
    if (m_fan_outs.query_commands)
        m_fan_outs.query_commands(first, second, m_commands);
    return m_commands;
}

void PropertyWndCallback::run_command(const std::string& a, const std::string& b, const std::string& c,
                                      const std::string& d)
{
    if (m_fan_outs.run_command)
        m_fan_outs.run_command(a, b, c, d);
}

void PropertyWndCallback::save_all()
{
    for (PropertyManager* manager : registered_managers())
        manager->save();
}

void PropertyWndCallback::refresh()
{
    // Both collections are rebuilt from nothing; keeping the old content would list each group
    // twice and double the holder counts.
    m_groups.clear();
    m_holder_counts.clear();
    for (PropertyManager* manager : registered_managers()) {
        for (const auto& group : manager->groups())
            m_groups.push_back(group.get());
        // Counts holders per group: two holders on one group give 2, and the group keeps its entry
        // until both are gone.
        for (const PropertyHolder* h : manager->holders())
            ++m_holder_counts[h->properties()];
        manager->add_listener(this);
    }
}

void PropertyWndCallback::on_properties_added(Properties& group)
{
    // The list is brought up to date before the module hears of it, so a module that reads
    // properties_count() or properties_at() from its handler already finds the group.
    m_groups.push_back(&group);
    if (m_module)
        m_module->on_properties_added(&group);
}

void PropertyWndCallback::on_properties_removed(Properties& group)
{
    // Removed from the list first, so the module cannot find the group through properties_at()
    // while it handles the notice.
    std::erase(m_groups, &group);
    if (m_module)
        m_module->on_properties_removed(&group);
}

void PropertyWndCallback::on_property_value_changed(Property& property)
{
    // Tree notices use the pointer stored by set_module, not a fresh call of the entry point. It
    // is null while no module is attached, and the notice then ends here.
    if (m_module)
        m_module->on_property_value_changed(&property);
}

void PropertyWndCallback::on_holder_added(PropertyHolder& holder)
{
    ++m_holder_counts[holder.properties()];
    if (m_module)
        m_module->on_holder_added(&holder);
}

void PropertyWndCallback::on_holder_removed(PropertyHolder& holder)
{
    Properties* group = holder.properties();
    auto it = group ? m_holder_counts.find(group) : m_holder_counts.end();
    // A holder without a group, or one whose group was never counted, is ignored, and the module
    // is not told of it.
    if (it == m_holder_counts.end())
        return;
    if (--it->second <= 0)
        m_holder_counts.erase(it);
    if (m_module)
        m_module->on_holder_removed(&holder);
}

// Must run while the manager's groups still exist, because both filters below call manager() on
// the stored group pointers.
void PropertyWndCallback::forget_manager(PropertyManager& manager)
{
    manager.remove_listener(this);
    std::erase_if(m_groups, [&](Properties* group) { return group->manager() == &manager; });
    // The null test is needed because a holder without a group may have been counted under a null
    // key.
    std::erase_if(m_holder_counts, [&](const auto& entry) { return entry.first && entry.first->manager() == &manager; });
}

// ---- the host --------------------------------------------------------------------------

PropertyWnd& PropertyWnd::instance()
{
    auto& wnd = holder();
    // The constructor is private, so std::make_unique could not call it; new works here because
    // this is a member.
    if (!wnd)
        wnd.reset(new PropertyWnd);
    return *wnd;
}

PropertyWnd* PropertyWnd::existing() { return holder().get(); }

void PropertyWnd::destroy_instance() { holder().reset(); }

// The body runs before any member is destroyed, so the module lets go of m_callback while that
// object still exists.
PropertyWnd::~PropertyWnd() { detach(); }

// Calls the entry point each time, so the answer may change between requests; callers test it for
// null and keep it no longer than one request.
korvo::prop_wnd::PropertyWndInterface* PropertyWnd::module() { return m_entry ? m_entry() : nullptr; }

void PropertyWnd::detach()
{
    // Clears the link in both directions. The module's side goes through m_attached, the very
    // object that was given the callback, because the entry point might by now answer null or
    // something else. With nothing attached this does nothing, so repeated calls are harmless.
    m_callback.set_module(nullptr);
    if (m_attached)
        m_attached->set_callback(nullptr);
    m_attached = nullptr;
}

void PropertyWnd::set_module_entry(korvo::prop_wnd::PropertyWndEntry entry)
{
    // The previous module is released before the entry point is replaced. Passing null therefore
    // ends with no module and no callback held by the old one.
    detach();
    m_entry = entry;
    korvo::prop_wnd::PropertyWndInterface* m = module();
    if (!m)
        return;
    m->set_callback(&m_callback);
    m_attached = m;
    m_callback.set_module(m);
    // The initialisers follow the order of the members of FanOuts. Each function walks the
    // listener map when it is called, so listeners added or removed later count without attaching
    // again. They run in ascending id order, and either half of a listener may be empty.
    m_callback.set_fan_outs({
        [this](const std::string& text, std::vector<std::string>& out) {
            for (auto& [id, listener] : m_single_listeners)
                if (listener.first)
                    listener.first(text, out);
        },
        [this](const std::string& a, const std::string& b) {
            for (auto& [id, listener] : m_single_listeners)
                if (listener.second)
                    listener.second(a, b);
        },
        [this](const std::string& a, const std::string& b, std::vector<std::string>& out) {
            for (auto& [id, listener] : m_listeners)
                if (listener.first)
                    listener.first(a, b, out);
        },
        [this](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
            for (auto& [id, listener] : m_listeners)
                if (listener.second)
                    listener.second(a, b, c, d);
        },
    });
    // Hands over a text that was remembered before this module arrived.
    if (!m_pending_text.empty())
        m->set_text(m_pending_text);
}

void PropertyWnd::show()
{
    load_module();
    if (auto* m = module()) {
        m_shown = true;
        // Refreshed before the window appears, so that it reads the current groups and the
        // callback listens to the managers from then on.
        m_callback.refresh();
        m->show();
    }
}

void PropertyWnd::hide()
{
    load_module();
    // Cleared even when there is no module, unlike in show(), which sets it only when a module
    // takes the request.
    m_shown = false;
    if (auto* m = module())
        m->hide();
}

bool PropertyWnd::selection(std::vector<Properties*>& groups)
{
    load_module();
    auto* m = module();
    const std::vector<Properties*>* selected = m ? m->selection() : nullptr;
    if (!selected || selected->empty())
        return false;
    // Appends, so groups the caller already had in the vector stay in front. The pointers are
    // copied out of the module's own vector.
    groups.insert(groups.end(), selected->begin(), selected->end());
    return true;
}

void PropertyWnd::popup_at(Properties* group, int x, int y)
{
    load_module();
    if (auto* m = module())
        m->popup_at(with_counterpart(group), x, y);
}

void PropertyWnd::select(Properties* group)
{
    load_module();
    if (auto* m = module())
        m->select(with_counterpart(group));
}

void PropertyWnd::add_to_selection(Properties* group)
{
    load_module();
    if (auto* m = module())
        m->add_to_selection(with_counterpart(group));
}

void PropertyWnd::clear_selection()
{
    load_module();
    if (auto* m = module())
        m->clear_selection();
}

void PropertyWnd::on_manager_registered(PropertyManager& manager)
{
    // Tells only the module; the callback takes in the new manager's groups and starts listening
    // to it with the next refresh().
    if (auto* m = module())
        m->on_manager_registered(&manager);
}

void PropertyWnd::on_manager_unregistered(PropertyManager& manager)
{
    // The manager may be destroyed right after: nothing of it may stay behind here.
    m_callback.forget_manager(manager);
    if (auto* m = module())
        m->on_manager_unregistered(&manager);
}

void PropertyWnd::remember_text(const std::string& text)
{
    m_pending_text = text;
    // An empty text clears what was remembered, so a later module gets none, but a module already
    // present is not told.
    if (text.empty())
        return;
    if (auto* m = module())
        m->set_text(text);
}

int PropertyWnd::add_listener(CommandsQuery query, CommandNotification notification)
{
    m_listeners[m_next_id] = {std::move(query), std::move(notification)};
    // The id returned is the key just used. The counter is shared with add_single_listener: if
    // this listener gets 0, a text listener added next gets 1. An id thus exists in one map at
    // most, and passing it to the other kind's remove does nothing.
    return m_next_id++;
}

void PropertyWnd::remove_listener(int id) { m_listeners.erase(id); }

int PropertyWnd::add_single_listener(TextsQuery query, TextsNotification notification)
{
    m_single_listeners[m_next_id] = {std::move(query), std::move(notification)};
    return m_next_id++;
}

void PropertyWnd::remove_single_listener(int id) { m_single_listeners.erase(id); }

// ---- the preview store -----------------------------------------------------------------

namespace {
std::unique_ptr<PropertyWndInfoHolder>& store_slot()
{
    static std::unique_ptr<PropertyWndInfoHolder> store;
    return store;
}
} // namespace

PropertyWndInfoHolder* PropertyWndInfoHolder::instance() { return store_slot().get(); }

void PropertyWndInfoHolder::create()
{
    if (!store_slot())
        store_slot() = std::make_unique<PropertyWndInfoHolder>();
}

void PropertyWndInfoHolder::destroy() { store_slot().reset(); }

void PropertyWndInfoHolder::add_preview(const std::string& name, std::uint32_t flags,
                                        std::shared_ptr<PropertyWndPreview> drawable)
{
    // Previews under one name add up rather than replace each other; remove_preview drops them all
    // at once.
    m_by_name[name].push_back({flags, std::move(drawable)});
}

void PropertyWndInfoHolder::add_preview_of(const std::string& first_key, const std::string& second_key,
                                           const std::string& manager_id, std::uint32_t flags,
                                           std::shared_ptr<PropertyWndPreview> drawable)
{
    // The subscripts create the missing levels of the map: manager id, then first key, then second
    // key.
    m_by_keys[manager_id][first_key][second_key].push_back({flags, std::move(drawable)});
}

void PropertyWndInfoHolder::remove_preview(const std::string& name) { m_by_name.erase(name); }

void PropertyWndInfoHolder::remove_preview_of(const std::string& first_key, const std::string& second_key,
                                              const std::string& manager_id)
{
    auto by_id = m_by_keys.find(manager_id);
    if (by_id == m_by_keys.end())
        return;
    auto by_first = by_id->second.find(first_key);
    if (by_first == by_id->second.end())
        return;
    by_first->second.erase(second_key);
    // Levels left empty are dropped from the inside out, so no empty maps pile up. Removing the
    // last second key takes its first key along, and the last first key takes the manager id.
    if (by_first->second.empty())
        by_id->second.erase(by_first);
    if (by_id->second.empty())
        m_by_keys.erase(by_id);
}

const PropertyWndInfoHolder::Entries* PropertyWndInfoHolder::entries(const std::string& name) const
{
    auto it = m_by_name.find(name);
    // Points into the map itself. Adding other names does not move the element, but the pointer
    // ends with remove_preview of this name or with the store.
    return it == m_by_name.end() ? nullptr : &it->second;
}

const PropertyWndInfoHolder::Entries* PropertyWndInfoHolder::entries_of(const std::string& first_key,
                                                                        const std::string& second_key,
                                                                        const std::string& manager_id) const
{
    auto by_id = m_by_keys.find(manager_id);
    if (by_id == m_by_keys.end())
        return nullptr;
    auto by_first = by_id->second.find(first_key);
    if (by_first == by_id->second.end())
        return nullptr;
    auto it = by_first->second.find(second_key);
    return it == by_first->second.end() ? nullptr : &it->second;
}

namespace {
struct PreviewSize {
    // Starting at INT_MIN lets the first match always win, even if its edge is negative; any tells
    // a real size from these start values.
    int width = INT_MIN, height = INT_MIN;
    bool any = false;
};

// Finds the far right and bottom edges of the matching drawables, measured from the origin rather
// than from the leftmost one. A 100 by 20 drawable at (10, 5) and a 64 by 64 one at (0, 0) give
// width max(110, 64) = 110 and height max(25, 64) = 64.
PreviewSize measure(const PropertyWndInfoHolder::Entries* entries, std::uint32_t mask)
{
    PreviewSize size;
    if (!entries)
        return size;
    for (const auto& entry : *entries) {
        if (!(entry.flags & mask) || !entry.drawable)
            continue;
        size.any = true;
        size.width = std::max(size.width, entry.drawable->x() + entry.drawable->width());
        size.height = std::max(size.height, entry.drawable->y() + entry.drawable->height());
    }
    return size;
}
} // namespace

void PropertyWndInfoHolder::size_of(const Entries* entries, std::uint32_t mask, int* width, int* height,
                                    int* row_bytes, int* format)
{
    const PreviewSize size = measure(entries, mask);
    if (!size.any)
        return;
    if (width)
        *width = size.width;
    if (height)
        *height = size.height;
    // Rows are packed without padding: a width of 110 gives 440 bytes. render() uses the same
    // spacing, so a buffer of row_bytes times height is just large enough.
    if (row_bytes)
        *row_bytes = size.width * 4;
    if (format)
        *format = preview_format;
}

int PropertyWndInfoHolder::render(const Entries* entries, std::uint32_t mask, void* buffer, int buffer_size)
{
    const PreviewSize size = measure(entries, mask);
    if (!size.any || size.width <= 0 || size.height <= 0 || !buffer)
        return 0;
    // Computed in 64 bits because the product can exceed an int: 30000 by 30000 pixels need
    // 3,600,000,000 bytes. Too small a buffer is refused before anything is drawn.
    const long long bytes = static_cast<long long>(size.width) * 4 * size.height;
    if (buffer_size < bytes)
        return 0;
    // Drawn into a zeroed image of its own, so pixels no drawable covers come out as zero whatever
    // the caller's buffer held.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(bytes), 0);
    // The filter has to match the one in measure(), or a drawable could be drawn that the size
    // does not allow for. Entries are drawn in the order they were added.
    for (const auto& entry : *entries)
        if ((entry.flags & mask) && entry.drawable)
            entry.drawable->draw(image.data(), size.width, size.height, size.width * 4, entry.drawable->x(),
                                 entry.drawable->y());
    std::memcpy(buffer, image.data(), image.size());
    // The cast cannot lose anything: bytes is no larger than buffer_size, which is itself an int.
    return int(bytes);
}

} // namespace korvo::engine
