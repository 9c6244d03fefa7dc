#pragma once
// How framework widgets of the engine find themselves from their listener's callbacks:
// one process-wide registry per kind maps widget ids to live widgets and holds the one
// listener that every widget of the kind is given. Ids count from 1 and are never
// used twice, so a late callback for a widget that is gone finds nothing and is
// ignored. Main thread only.
#include <map>

namespace korvo::engine::impl {

template <class Widget, class Listener>
class WidgetRegistry {
public:
    // Made on first use, destroyed at exit.
    static WidgetRegistry& instance()
    {
        static WidgetRegistry registry;
        return registry;
    }

    // The new widget's id.
    int add(Widget* widget)
    {
        const int id = ++m_counter;
        m_widgets[id] = widget;
        return id;
    }
    void remove(int id) { m_widgets.erase(id); }
    Widget* find(int id) const
    {
        auto it = m_widgets.find(id);
        return it == m_widgets.end() ? nullptr : it->second;
    }
    Listener& listener() { return m_listener; }
    // The id the next widget gets.
    int next_id() const { return m_counter + 1; }

private:
    WidgetRegistry() = default;

    std::map<int, Widget*> m_widgets;
    int m_counter = 0;
    Listener m_listener;
};

} // namespace korvo::engine::impl
