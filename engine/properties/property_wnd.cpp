// The property window's host: forwards to the module when there is one.
#include "engine/properties/property_wnd.h"

#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"

#include <memory>

namespace korvo::engine {

namespace {

std::unique_ptr<PropertyWnd>& holder()
{
    static std::unique_ptr<PropertyWnd> wnd;
    return wnd;
}

// The group first, then the group of the same name in the other manager.
std::vector<korvo::properties::Properties*> with_counterpart(korvo::properties::Properties* group)
{
    std::vector<korvo::properties::Properties*> groups{group};
    if (!group)
        return groups;
    korvo::properties::PropertyManager* common = common_property_manager();
    korvo::properties::PropertyManager* other = group->manager() == common ? lang_property_manager() : common;
    if (other && other != group->manager())
        if (korvo::properties::Properties* twin = other->properties(group->name()))
            groups.push_back(twin);
    return groups;
}

} // namespace

PropertyWnd& PropertyWnd::instance()
{
    auto& wnd = holder();
    if (!wnd)
        wnd.reset(new PropertyWnd);
    return *wnd;
}

void PropertyWnd::destroy_instance() { holder().reset(); }

korvo::prop_wnd::PropertyWndInterface* PropertyWnd::module() { return m_entry ? m_entry() : nullptr; }

void PropertyWnd::show()
{
    load_module();
    if (auto* m = module()) {
        m_shown = true;
        m->show();
    }
}

void PropertyWnd::hide()
{
    load_module();
    m_shown = false;
    if (auto* m = module())
        m->hide();
}

bool PropertyWnd::selection(std::vector<korvo::properties::Properties*>& groups)
{
    load_module();
    auto* m = module();
    const std::vector<korvo::properties::Properties*>* selected = m ? m->selection() : nullptr;
    if (!selected || selected->empty())
        return false;
    groups.insert(groups.end(), selected->begin(), selected->end());
    return true;
}

void PropertyWnd::popup_at(korvo::properties::Properties* group, int x, int y)
{
    load_module();
    if (auto* m = module())
        m->popup_at(with_counterpart(group), x, y);
}

void PropertyWnd::select(korvo::properties::Properties* group)
{
    load_module();
    if (auto* m = module())
        m->select(with_counterpart(group));
}

void PropertyWnd::add_to_selection(korvo::properties::Properties* group)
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

} // namespace korvo::engine
