#pragma once
// The host side of the property window, a developer tool that lives in a separate
// module. The host forwards the requests of the game (the layout overlay's selection
// and right-clicks, F9's show and hide) to the module's interface; without a module
// every request quietly does nothing and the selection is empty, so the game runs
// the same with or without it.
//
//   std::vector<korvo::properties::Properties*> groups;
//   if (korvo::engine::PropertyWnd::instance().selection(groups)) ...
//
// The module is never loaded from here: whoever loads the library (the application,
// only while cheating is on) hands its entry point over with set_module_entry. The
// host asks the entry point afresh before every request.
#include <vector>

namespace korvo::properties {
class Properties;
}

namespace korvo::prop_wnd {

// The module's object as the host uses it; owned by the module.
class PropertyWndInterface {
public:
    virtual ~PropertyWndInterface() = default;
    virtual void popup_at(const std::vector<korvo::properties::Properties*>& groups, int x, int y) = 0;
    // The window's selected groups, in its order; null or empty when none.
    virtual const std::vector<korvo::properties::Properties*>* selection() = 0;
    virtual void select(const std::vector<korvo::properties::Properties*>& groups) = 0;
    virtual void add_to_selection(const std::vector<korvo::properties::Properties*>& groups) = 0;
    virtual void clear_selection() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
};

// The module's exported entry point: its interface, or null when it cannot be used.
using PropertyWndEntry = PropertyWndInterface* (*)();

} // namespace korvo::prop_wnd

namespace korvo::engine {

class PropertyWnd {
public:
    // The process-wide host, made on first use.
    static PropertyWnd& instance();
    // Destroys it; the next instance() makes a new one (with no module).
    static void destroy_instance();

    // The module's entry point, or null to forget the module.
    void set_module_entry(korvo::prop_wnd::PropertyWndEntry entry) { m_entry = entry; }
    // Marks the module as tried; requests after it go to the entry point, if any.
    void load_module() { m_load_tried = true; }
    bool load_tried() const { return m_load_tried; }

    // Shown only when the module took the request.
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

private:
    PropertyWnd() = default;
    korvo::prop_wnd::PropertyWndInterface* module();

    korvo::prop_wnd::PropertyWndEntry m_entry = nullptr;
    bool m_shown = false;
    bool m_load_tried = false;
};

} // namespace korvo::engine
