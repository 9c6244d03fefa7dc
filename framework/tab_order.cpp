// Tab order of the framework's standard widgets.
#include "framework/tab_order.h"

#include "framework/edit_widget.h"
#include "framework/list_widget.h"
#include "framework/slider.h"
#include "framework/widget_manager.h"
#include "platform/window/keys.h"

#include <algorithm>
#include <vector>

namespace fw {

namespace {

// Depth first, a parent before its children. A hidden or disabled widget drops its whole subtree,
// even children that are visible and enabled themselves.
void collect(Widget* widget, std::vector<Widget*>& stops)
{
    if (!widget->m_visible || widget->m_disabled)
        return;
    if (is_tab_stop(widget))
        stops.push_back(widget);
    for (Widget* child : widget->children())
        collect(child, stops);
}

} // namespace

bool is_tab_stop(const Widget* widget)
{
    return widget && widget->m_visible && !widget->m_disabled &&
           (dynamic_cast<const EditWidget*>(widget) || dynamic_cast<const ListWidget*>(widget) ||
            dynamic_cast<const Slider*>(widget));
}

bool focus_next(Widget* from, bool backwards)
{
    WidgetManager* manager = from ? from->widget_manager() : nullptr;
    if (!manager)
        return false;
    std::vector<Widget*> stops;
    for (Widget* top : manager->widgets())
        collect(top, stops);
    // `from` is missing from the stops when it, or a widget above it, is hidden or disabled, or
    // when it is no tab stop; the focus then stays put. The same goes for a lone stop.
    auto it = std::find(stops.begin(), stops.end(), from);
    if (stops.empty() || it == stops.end() || stops.size() == 1)
        return false;
    const std::size_t here = std::size_t(it - stops.begin());
    // Adding the size first keeps the unsigned value from wrapping below 0: backwards from stop 0
    // of 3 is (0 + 3 - 1) % 3 = 2.
    const std::size_t next = backwards ? (here + stops.size() - 1) % stops.size() : (here + 1) % stops.size();
    manager->SetFocus(stops[next]);
    return true;
}

void tab_pressed(Widget* from)
{
    namespace vk = platform::os::vk;
    if (WidgetManager* manager = from ? from->widget_manager() : nullptr; manager && !manager->is_key_down(vk::control))
        focus_next(from, manager->is_key_down(vk::shift));
}

} // namespace fw
