// Widgets: the tree, geometry, per-frame update and drawing.
#include "framework/widget.h"

#include "framework/graphics.h"
#include "framework/widget_manager.h"

#include <algorithm>

namespace fw {

Widget::Widget() = default;

// The tree does not own its widgets: children are detached and live on without a parent or
// manager. The manager is told first, while m_widget_manager is still set, because the parent's
// RemoveWidget clears it.
Widget::~Widget()
{
    if (WidgetManager* manager = m_widget_manager) {
        if (!m_parent)
            manager->RemoveWidget(this);
        manager->forget(this);
    }
    if (m_parent)
        m_parent->RemoveWidget(this);
    for (Widget* child : m_children) {
        child->m_parent = nullptr;
        child->set_manager(nullptr);
    }
}

void Widget::set_manager(WidgetManager* manager)
{
    // The old manager must drop its references before the pointer changes, as afterwards this
    // widget could no longer reach it. The recursion does the same for the whole subtree.
    if (m_widget_manager && m_widget_manager != manager)
        m_widget_manager->forget(this);
    m_widget_manager = manager;
    for (Widget* child : m_children)
        child->set_manager(manager);
}

void Widget::AddWidget(Widget* child)
{
    if (!child || child == this)
        return;
    // A widget hangs in one place only, under a parent or directly under a manager, so it leaves
    // the old place first. Adding a present child again moves it to the end of the list, where it
    // is drawn last.
    if (child->m_parent)
        child->m_parent->RemoveWidget(child);
    else if (child->m_widget_manager)
        child->m_widget_manager->RemoveWidget(child);
    m_children.push_back(child);
    child->m_parent = this;
    child->set_manager(m_widget_manager);
    MarkDirty();
}

// Null or a widget that is not a child is ignored. The removed child is not deleted; that remains
// the caller's task.
void Widget::RemoveWidget(Widget* child)
{
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    m_children.erase(it);
    child->m_parent = nullptr;
    child->set_manager(nullptr);
    MarkDirty();
}

void Widget::RemoveAllWidgets()
{
    while (!m_children.empty())
        RemoveWidget(m_children.back());
}

Widget* Widget::widget_at(int x, int y) { return widget_at(x, y, inherited_flags()); }

// x and y are relative to this widget: for a child at (40, 10) the point (50, 20) becomes (10,
// 10). Children are tried last to first, the reverse of the drawing order, so the topmost wins. A
// widget without the mouse flag can still yield a child, but a point outside it reaches none.
Widget* Widget::widget_at(int x, int y, int inherited)
{
    if (!m_visible || !Contains(x, y))
        return nullptr;
    const int own = m_flags_mod.apply(inherited);
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        if (Widget* hit = (*it)->widget_at(x - (*it)->m_x, y - (*it)->m_y, own))
            return hit;
    return m_mouse_visible && (own & widget_flag_mouse) ? this : nullptr;
}

// Climbs to the root through flags(). The tree walks call it once at their start and then hand the
// result down.
int Widget::inherited_flags() const
{
    if (m_parent)
        return m_parent->flags();
    return m_widget_manager ? m_widget_manager->default_flags() : all_widget_flags;
}

int Widget::flags() const { return m_flags_mod.apply(inherited_flags()); }

void Widget::set_flags_mod(const FlagsMod& mod)
{
    m_flags_mod = mod;
    // Set directly, since MarkDirty would do nothing if the new flags lack widget_flag_mark_dirty.
    m_dirty = true;
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (m_x == x && m_y == y && m_width == width && m_height == height)
        return;
    m_x = x, m_y = y, m_width = width, m_height = height;
    MarkDirty();
}

void Widget::absolute_position(int& x, int& y) const
{
    x = m_x, y = m_y;
    for (const Widget* p = m_parent; p; p = p->m_parent)
        x += p->m_x, y += p->m_y;
}

void Widget::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    MarkDirty();
}

void Widget::MarkDirty()
{
    if (flags() & widget_flag_mark_dirty)
        m_dirty = true;
}

void Widget::MouseWheel(int notches)
{
    if (m_parent)
        m_parent->MouseWheel(notches);
}

void Widget::set_hand_cursor(bool on)
{
    m_hand_cursor = on;
    if (m_is_over && m_widget_manager)
        m_widget_manager->refresh_hand_cursor();
}

void Widget::UpdateAll() { UpdateAll(inherited_flags()); }

void Widget::UpdateAll(int inherited)
{
    // This stops the whole subtree, while a missing update flag below skips only this widget's own
    // Update.
    if (!m_do_update)
        return;
    const int own = m_flags_mod.apply(inherited);
    if (own & widget_flag_update)
        Update();
    // A child may remove itself or a sibling while it updates.
    if (m_children.empty())
        return;
    // The copy keeps the loop valid when m_children changes, and the parent test skips children
    // removed meanwhile. That test reads the child, so a removed one has to stay alive until the
    // walk ends. Children added during the walk wait for the next one.
    const std::vector<Widget*> walk = m_children;
    for (Widget* child : walk)
        if (child->m_parent == this)
            child->UpdateAll(own);
}

void Widget::UpdateFAll(float fraction) { UpdateFAll(fraction, inherited_flags()); }

void Widget::UpdateFAll(float fraction, int inherited)
{
    if (!m_do_update)
        return;
    const int own = m_flags_mod.apply(inherited);
    if (own & widget_flag_update)
        UpdateF(fraction);
    if (m_children.empty())
        return;
    const std::vector<Widget*> walk = m_children;
    for (Widget* child : walk)
        if (child->m_parent == this)
            child->UpdateFAll(fraction, own);
}

void Widget::DrawAll(Graphics* g) { DrawAll(g, inherited_flags()); }

void Widget::DrawAll(Graphics* g, int inherited)
{
    // Cleared before drawing, so a MarkDirty call made while drawing is kept for the next frame.
    m_dirty = false;
    if (!m_visible)
        return;
    const int own = m_flags_mod.apply(inherited);
    if (!(own & widget_flag_draw)) {
        // A child may add the draw flag back.
        for (Widget* child : m_children) {
            g->Translate(float(child->m_x), float(child->m_y));
            child->DrawAll(g, own);
            g->Translate(-float(child->m_x), -float(child->m_y));
        }
        return;
    }
    if (!m_started) {
        // Set before the hook runs, so a draw started from within on_start does not start the
        // widget again.
        m_started = true;
        on_start();
        // A hook may change the tree.
        const std::vector<Widget*> walk = m_children;
        for (Widget* child : walk)
            if (child->m_parent == this)
                child->on_start();
    }
    // The children are drawn before PopState, so this widget's clip rectangle is still set when
    // their drawing begins.
    g->PushState();
    if (m_clip && (own & widget_flag_clip))
        g->SetClipRect(0, 0, m_width, m_height);
    Draw(g);
    // Each child restores what it changes; only the translation is moved here.
    for (Widget* child : m_children) {
        g->Translate(float(child->m_x), float(child->m_y));
        child->DrawAll(g, own);
        g->Translate(-float(child->m_x), -float(child->m_y));
    }
    g->PopState();
}

} // namespace fw
