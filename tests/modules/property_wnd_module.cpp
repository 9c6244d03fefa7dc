// A stand-in for the property-window module, loaded by tests the way the application
// loads the real one. It keeps a journal of what the host asked of it, which the test
// reads through a second handle to the same loaded library.
#include "engine/properties/property_wnd.h"

#include <string>
#include <vector>

namespace {

struct JournalWnd : korvo::prop_wnd::PropertyWndInterface {
    void popup_at(const std::vector<korvo::properties::Properties*>&, int, int) override { calls.push_back("popup_at"); }
    const std::vector<korvo::properties::Properties*>* selection() override { return nullptr; }
    void select(const std::vector<korvo::properties::Properties*>&) override { calls.push_back("select"); }
    void add_to_selection(const std::vector<korvo::properties::Properties*>&) override
    {
        calls.push_back("add_to_selection");
    }
    void clear_selection() override { calls.push_back("clear_selection"); }
    void show() override { calls.push_back("show"); }
    void hide() override { calls.push_back("hide"); }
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
