/*
 * Stands in for a property window in tests: each call from the host appends a line to one shared
 * log, so a test can check which calls came and in what order. Selection calls also update a list
 * of groups that the host can read back, and the callback is kept for the test to use. Nothing is
 * drawn and no call is passed on. Groups and callback are plain pointers that are not owned here,
 * so they must outlive their use.
 */
#pragma once
// A property window of the test's own: it keeps the selection it is told and writes
// down every request and notice of the host, one line each ("select menu/a",
// "value menu/a/position", "callback set", ...).
#include "engine/properties/property_tree.h"
#include "engine/properties/property_wnd.h"

#include <string>
#include <vector>

namespace korvo::test {

struct RecordingPropertyWnd : korvo::prop_wnd::PropertyWndInterface {
    using Groups = std::vector<korvo::properties::Properties*>;
    Groups selected;
    std::vector<std::string> calls;
    korvo::prop_wnd::PropertyWndCallback* callback = nullptr;

    // Only the first group is named, however many are passed; an empty list gives an empty name,
    // so the log line ends after the space.
    static std::string name_of(const Groups& groups) { return groups.empty() ? "" : groups.front()->name(); }

    void set_callback(korvo::prop_wnd::PropertyWndCallback* c) override
    {
        callback = c;
        calls.push_back(c ? "callback set" : "callback cleared");
    }
    void popup_at(const Groups& groups, int, int) override { calls.push_back("popup " + name_of(groups)); }
    // Hands out the window's own list, so the host sees later changes through the same pointer,
    // which is valid as long as the window lives.
    const Groups* selection() override { return &selected; }
    void select(const Groups& groups) override
    {
        calls.push_back("select " + name_of(groups));
        selected = groups;
    }
    void add_to_selection(const Groups& groups) override
    {
        calls.push_back("add " + name_of(groups));
        // Groups are appended without looking for duplicates: one added twice is listed twice.
        selected.insert(selected.end(), groups.begin(), groups.end());
    }
    void clear_selection() override
    {
        calls.push_back("clear");
        selected.clear();
    }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
    void on_property_value_changed(korvo::properties::Property* p) override
    {
        calls.push_back("value " + p->group()->name() + "/" + p->name());
    }
    void on_properties_added(korvo::properties::Properties* g) override { calls.push_back("added " + g->name()); }
    void on_properties_removed(korvo::properties::Properties* g) override
    {
        // Only logs; the selection keeps its entries.
        calls.push_back("removed " + g->name());
    }
    void on_holder_added(korvo::properties::PropertyHolder* h) override
    {
        calls.push_back("holder added " + h->properties_name());
    }
    void on_holder_removed(korvo::properties::PropertyHolder* h) override
    {
        calls.push_back("holder removed " + h->properties_name());
    }
    void on_manager_registered(korvo::properties::PropertyManager* m) override
    {
        calls.push_back("manager registered " + m->file_name());
    }
    void on_manager_unregistered(korvo::properties::PropertyManager* m) override
    {
        calls.push_back("manager unregistered " + m->file_name());
    }
    void set_text(const std::string& text) override { calls.push_back("text " + text); }
};

} // namespace korvo::test
