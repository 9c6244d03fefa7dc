// A stand-in for the property-window module, loaded by tests the way the application
// loads the real one. It keeps a journal of what the host asked of it, which the test
// reads through a second handle to the same loaded library.
#include "engine/properties/property_wnd.h"

#include <string>
#include <vector>

namespace {

using Groups = std::vector<korvo::properties::Properties*>;

struct JournalWnd : korvo::prop_wnd::PropertyWndInterface {
    void set_callback(korvo::prop_wnd::PropertyWndCallback* callback) override
    {
        calls.push_back(callback ? "set_callback" : "clear_callback");
    }
    void popup_at(const Groups&, int, int) override { calls.push_back("popup_at"); }
    const Groups* selection() override { return nullptr; }
    void select(const Groups&) override { calls.push_back("select"); }
    void add_to_selection(const Groups&) override { calls.push_back("add_to_selection"); }
    void clear_selection() override { calls.push_back("clear_selection"); }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
    // The trees' notices come in numbers; the journal keeps to the requests.
    void on_property_value_changed(korvo::properties::Property*) override {}
    void on_properties_added(korvo::properties::Properties*) override {}
    void on_properties_removed(korvo::properties::Properties*) override {}
    void on_holder_added(korvo::properties::PropertyHolder*) override {}
    void on_holder_removed(korvo::properties::PropertyHolder*) override {}
    void on_manager_registered(korvo::properties::PropertyManager*) override {}
    void on_manager_unregistered(korvo::properties::PropertyManager*) override {}
    void set_text(const std::string& text) override { calls.push_back("set_text " + text); }
    std::vector<std::string> calls;
};

JournalWnd& wnd()
{
    static JournalWnd instance;
    return instance;
}

} // namespace

extern "C" __attribute__((visibility("default"))) korvo::prop_wnd::PropertyWndInterface* property_wnd_interface()
{
    return &wnd();
}

extern "C" __attribute__((visibility("default"))) std::vector<std::string>* property_wnd_journal()
{
    return &wnd().calls;
}
