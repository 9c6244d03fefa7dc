// The widget manager: top-level widgets, pop-up, modal widget and fader, focus, keys,
// input routing and the window mapping.
#include "framework/widget_manager.h"

#include "framework/app_base.h"
#include "framework/d3d_image.h"
#include "framework/d3d_interface.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "platform/window/keys.h"

#include <algorithm>

namespace fw {

// Keeps the top-level widgets in a list ordered bottom to top and works out from it who is
// updated, drawn and given input. Mouse events go through pick to the over or captured widget,
// keys through takes_keys to the focus widget, and the processor hears of them afterwards. Pop-up,
// modal, focus, over and captured are plain pointers without ownership, so RemoveWidget has forget
// clear them. Callbacks may change the list or these pointers, so the update loops walk a copy.
// DrawWidgets drives the fader in the order begin, draw_widget, end.
WidgetManager::WidgetManager() = default;

WidgetManager::~WidgetManager()
{
    // Detaches the widgets without deleting them, so none keeps a pointer to a dead manager.
    for (Widget* widget : RemoveAllWidgets())
        (void)widget;
}

// ---- the tree ----

void WidgetManager::AddWidget(Widget* widget)
{
    if (!widget)
        return;
    if (widget->m_parent)
        widget->m_parent->RemoveWidget(widget);
    // Adding a widget that is already here raises it to the top; erasing the old entry first
    // avoids a duplicate.
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it != m_widgets.end())
        m_widgets.erase(it);
    m_widgets.push_back(widget);
    widget->set_manager(this);
    widget->MarkDirty();
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return;
    m_widgets.erase(it);
    forget(widget);
    widget->set_manager(nullptr);
}

std::vector<Widget*> WidgetManager::RemoveAllWidgets()
{
    std::vector<Widget*> removed = m_widgets;
    while (!m_widgets.empty())
        RemoveWidget(m_widgets.back());
    return removed;
}

bool WidgetManager::has_widget(const Widget* widget) const
{
    return std::find(m_widgets.begin(), m_widgets.end(), widget) != m_widgets.end();
}

void WidgetManager::BringToFront(Widget* widget)
{
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return;
    m_widgets.erase(it);
    m_widgets.push_back(widget);
}

void WidgetManager::PutInfront(Widget* widget, Widget* reference)
{
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end() || widget == reference)
        return;
    // The reference is looked up after the erase, which invalidates iterators. With [A, B, C],
    // putting A in front of B gives [B, C], then [B, A, C]. A reference that is not top-level
    // sends the widget to the top.
    m_widgets.erase(it);
    auto ref = std::find(m_widgets.begin(), m_widgets.end(), reference);
    m_widgets.insert(ref == m_widgets.end() ? m_widgets.end() : std::next(ref), widget);
}

// Clears the pointers without calling MouseLeave or LostFocus on the widget. It reads the widget's
// children, so it must run while they are still alive.
void WidgetManager::forget(Widget* widget)
{
    if (m_modal == widget) {
        m_modal = nullptr;
        m_fader.reset();
    }
    if (m_popup == widget)
        m_popup = nullptr;
    if (m_focus == widget)
        m_focus = nullptr;
    if (m_over == widget) {
        m_over = nullptr;
        refresh_hand_cursor();
    }
    if (m_captured == widget)
        m_captured = nullptr;
    // Widgets below it go too (their manager is being cleared).
    for (Widget* child : widget->m_children)
        forget(child);
}

// ---- pop-up, modal, focus ----

void WidgetManager::SetPopup(Widget* widget)
{
    RemovePopup();
    if (!widget)
        return;
    AddWidget(widget);
    m_popup = widget;
}

void WidgetManager::RemovePopup()
{
    if (Widget* popup = m_popup) {
        m_popup = nullptr;
        RemoveWidget(popup);
    }
}

void WidgetManager::SetModal(Widget* widget, std::shared_ptr<WidgetsFaderEffect> fader)
{
    // Set before the focus test below, which reads it through blocked_by_modal. With a null widget
    // nothing is blocked and the focus stays.
    m_modal = widget;
    m_fader = widget ? std::move(fader) : nullptr;
    // The keyboard goes with the rest of the input: a widget left below keeps none
    // (typing while a dialog asks must not reach the edit box under it).
    if (m_focus && blocked_by_modal(m_focus))
        SetFocus(widget);
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (m_focus == widget)
        return;
    // The old widget is detached before LostFocus runs, so a callback asking for the focus finds
    // none, not the widget losing it.
    if (Widget* old = m_focus) {
        old->m_has_focus = false;
        m_focus = nullptr;
        old->LostFocus();
    }
    m_focus = widget;
    if (widget) {
        widget->m_has_focus = true;
        widget->GotFocus();
    }
}

// ---- mapping ----

void WidgetManager::set_mapping(const platform::os::Rect& logical, const platform::os::Rect& presentation)
{
    m_logical = logical;
    m_presentation = presentation;
}

platform::os::Point WidgetManager::to_logical(platform::os::Point client) const
{
    return platform::os::map_to_logical(m_logical, m_presentation, client);
}

platform::os::Point WidgetManager::to_client(platform::os::Point logical) const
{
    return platform::os::map_to_client(m_logical, m_presentation, logical);
}

platform::os::Point WidgetManager::remap_to_widget(const Widget* widget, platform::os::Point logical) const
{
    // Without a widget the point comes back unchanged. For a widget with its corner at 100, 50 the
    // point 130, 60 becomes 30, 10.
    int x = 0, y = 0;
    if (widget)
        widget->absolute_position(x, y);
    return {logical.x - x, logical.y - y};
}

// ---- per frame ----

bool WidgetManager::UpdateFrame()
{
    if (m_fader && m_modal) {
        const uint64_t now = AppBase::instance() ? AppBase::instance()->now_ms() : 0;
        // The first timed frame, or a clock that has not advanced, gives a step of 0. From 1000 ms
        // to 1016 ms the fader gets 0.016.
        const float seconds = m_last_frame_ms && now > m_last_frame_ms ? float(now - m_last_frame_ms) / 1000.0f : 0.0f;
        m_last_frame_ms = now;
        m_fader->update(seconds);
    }
    // An update may add or remove top-level widgets, so the walk uses a copy. has_widget only
    // compares pointers, so a widget deleted earlier in the walk is skipped without being touched.
    const std::vector<Widget*> walk = m_widgets;
    for (Widget* widget : walk)
        if (has_widget(widget))
            widget->UpdateAll();
    bool dirty = false;
    for (Widget* widget : m_widgets)
        dirty = dirty || widget->is_dirty();
    return dirty;
}

void WidgetManager::UpdateFFrame(float fraction)
{
    const std::vector<Widget*> walk = m_widgets;
    for (Widget* widget : walk)
        if (has_widget(widget))
            widget->UpdateFAll(fraction);
}

void WidgetManager::MarkAllDirty()
{
    for (Widget* widget : m_widgets)
        widget->MarkDirty();
}

void WidgetManager::DrawWidgets(Graphics* g)
{
    // The fader's end is called only when the loop meets the modal widget, so begin must not run
    // unless that widget is in the list.
    const bool fading = m_modal && m_fader && has_widget(m_modal);
    if (fading)
        m_fader->begin();
    bool below_modal = fading;
    for (Widget* widget : m_widgets) {
        if (widget == m_popup)
            continue;
        // The widgets earlier in the list are in the fader's picture by now. Closing it here puts
        // the darkened picture under the modal widget and those above it.
        if (widget == m_modal && fading) {
            below_modal = false;
            if (m_fader->is_started())
                m_fader->end(g);
        }
        if (below_modal && m_fader->is_started()) {
            m_fader->draw_widget(widget);
            continue;
        }
        g->Translate(float(widget->m_x), float(widget->m_y));
        widget->DrawAll(g);
        g->Translate(-float(widget->m_x), -float(widget->m_y));
    }
    if (m_popup) {
        g->PushState();
        g->Translate(float(m_popup->m_x), float(m_popup->m_y));
        m_popup->DrawAll(g);
        g->PopState();
    }
}

// ---- input ----

bool WidgetManager::takes_keys(const Widget* widget) const
{
    return widget && !blocked_by_modal(widget) && (widget->flags() & widget_flag_focus);
}

// The parent walk lets the modal widget and its descendants pass. Only ancestry counts, not
// drawing order, so a top-level widget above the modal one is blocked too; the pop-up itself is
// exempt.
bool WidgetManager::blocked_by_modal(const Widget* widget) const
{
    if (!m_modal || !widget)
        return false;
    for (const Widget* w = widget; w; w = w->parent())
        if (w == m_modal)
            return false;
    return widget != m_popup;
}

Widget* WidgetManager::pick(int x, int y) const
{
    if (m_popup && m_popup->m_visible)
        if (Widget* hit = m_popup->widget_at(x - m_popup->m_x, y - m_popup->m_y, m_default_flags))
            return hit;
    // Walks from the back of the list, the top of the screen. The first hit ends the search even
    // if the modal widget blocks it, so the mouse does not pass through to a widget underneath.
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
        Widget* top = *it;
        if (top == m_popup)
            continue;
        if (Widget* hit = top->widget_at(x - top->m_x, y - top->m_y, m_default_flags))
            return blocked_by_modal(hit) ? nullptr : hit;
        if (top == m_modal)
            return nullptr; // nothing under the modal widget takes the mouse
    }
    return nullptr;
}

void WidgetManager::set_over(Widget* widget)
{
    if (m_over == widget)
        return;
    if (Widget* old = m_over) {
        old->m_is_over = false;
        m_over = nullptr;
        old->MouseLeave();
    }
    m_over = widget;
    if (widget) {
        widget->m_is_over = true;
        widget->MouseEnter();
    }
    refresh_hand_cursor();
}

void WidgetManager::refresh_hand_cursor()
{
    const bool wanted = m_over && m_over->m_hand_cursor;
    if (wanted == m_hand_wanted)
        return;
    m_hand_wanted = wanted;
    if (m_hand_hook)
        m_hand_hook(wanted);
}

void WidgetManager::MouseMove(int x, int y)
{
    m_last_x = x, m_last_y = y;
    m_mouse_in = true;
    // During a capture the over widget stays as it was, so a drag causes no enter or leave, even
    // outside the widget's bounds.
    if (m_captured) {
        const auto p = remap_to_widget(m_captured, {x, y});
        m_captured->MouseDrag(p.x, p.y);
    } else {
        Widget* hit = pick(x, y);
        set_over(hit && !hit->m_disabled ? hit : nullptr);
        // Tested again because MouseEnter may have removed the widget, in which case forget
        // cleared m_over.
        if (m_over) {
            const auto p = remap_to_widget(m_over, {x, y});
            m_over->MouseMove(p.x, p.y);
        }
    }
    if (m_processor)
        m_processor->on_mouse_move(x, y);
}

void WidgetManager::MouseDown(int x, int y, int click_code)
{
    m_last_x = x, m_last_y = y;
    // Picked before the pop-up closes, since the test below needs the hit. A click outside closes
    // the pop-up and still reaches the widget it hit.
    Widget* hit = pick(x, y);
    if (m_popup) {
        bool inside = false;
        for (Widget* w = hit; w; w = w->parent())
            inside = inside || w == m_popup;
        if (!inside)
            RemovePopup();
    }
    ++m_buttons_down;
    if (!m_captured && hit && !hit->m_disabled)
        m_captured = hit;
    // A click gives the keyboard to the widget it lands on (a click on nothing takes it away).
    if (m_buttons_down == 1)
        SetFocus(hit && !hit->m_disabled ? hit : nullptr);
    // Read from the member and not from hit: the focus callbacks may have removed the widget,
    // which clears the capture.
    if (Widget* target = m_captured) {
        const auto p = remap_to_widget(target, {x, y});
        target->MouseDown(p.x, p.y, click_code);
    }
    if (m_processor)
        m_processor->on_mouse_down(x, y, click_code);
}

void WidgetManager::MouseUp(int x, int y, int click_code)
{
    m_last_x = x, m_last_y = y;
    // An up without a matching down stops at 0. With two buttons held the count goes 2, 1, 0, and
    // only the last release ends the capture.
    m_buttons_down = std::max(0, m_buttons_down - 1);
    if (Widget* target = m_captured) {
        const auto p = remap_to_widget(target, {x, y});
        // The capture ends before the callback, so whatever MouseUp opens or removes starts with a
        // free mouse.
        if (m_buttons_down == 0)
            m_captured = nullptr;
        target->MouseUp(p.x, p.y, click_code);
    }
    if (m_processor)
        m_processor->on_mouse_up(x, y, click_code);
}

void WidgetManager::MouseWheel(int notches)
{
    // The wheel scrolls what lies under the pointer now, found afresh: the widgets may
    // have changed under a pointer that has not moved since. A disabled widget passes
    // it to its parent; with nothing there it goes to the focus widget.
    Widget* target = m_captured;
    if (!target && m_mouse_in)
        target = pick(m_last_x, m_last_y);
    while (target && target->m_disabled)
        target = target->parent();
    if (!target && takes_keys(m_focus))
        target = m_focus;
    if (target)
        target->MouseWheel(notches);
    if (m_processor)
        m_processor->on_mouse_wheel(notches);
}

void WidgetManager::MouseHover(int x, int y)
{
    if (m_processor)
        m_processor->on_mouse_hover(x, y);
}

void WidgetManager::MouseHoverEnd() {}

void WidgetManager::MouseLeave()
{
    m_mouse_in = false;
    set_over(nullptr);
    if (m_processor)
        m_processor->on_mouse_leave();
}

void WidgetManager::KeyDown(int key)
{
    // Recorded before the callbacks, so is_key_down already answers true inside them. Codes
    // outside the table are still passed on.
    if (key >= 0 && key < 256)
        m_keys[key] = true;
    if (takes_keys(m_focus))
        m_focus->KeyDown(key);
    if (m_processor)
        m_processor->on_key_down(key);
}

void WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < 256)
        m_keys[key] = false;
    if (takes_keys(m_focus))
        m_focus->KeyUp(key);
    // Control+Tab belongs to the framework's tab handling.
    if (m_processor && !(key == platform::os::vk::tab && is_key_down(platform::os::vk::control)))
        m_processor->on_key_up(key);
}

void WidgetManager::KeyChar(uint16_t character)
{
    if (character == '\t' && is_key_down(platform::os::vk::control))
        return;
    if (takes_keys(m_focus))
        m_focus->KeyChar(character);
    if (m_processor)
        m_processor->on_key_char(character);
}

void WidgetManager::LostFocus()
{
    // Going through KeyUp clears each table entry and also tells the focus widget and the
    // processor, so neither is left with a key held down.
    for (int key = 0; key < 256; ++key)
        if (m_keys[key])
            KeyUp(key);
}

// ---- the black fader ----

BlackWidgetsFaderEffect::BlackWidgetsFaderEffect() = default;
BlackWidgetsFaderEffect::BlackWidgetsFaderEffect(int alpha) : m_alpha(std::clamp(alpha, 0, 255)) {}
BlackWidgetsFaderEffect::~BlackWidgetsFaderEffect() = default;

void BlackWidgetsFaderEffect::begin()
{
    m_started = true;
}

bool BlackWidgetsFaderEffect::target_fits(D3DInterface* renderer, int width, int height) const
{
    if (!m_target || m_target->GetWidth() != width || m_target->GetHeight() != height)
        return false;
    auto* rt = dynamic_cast<RTImage*>(m_target.get());
    // Without a renderer the picture must be in memory, so a render target left from an earlier
    // renderer is refused.
    if (!renderer)
        return rt == nullptr;
    // A lost device took the texture; a new renderer (a new window) knows nothing of it.
    return rt && rt->renderer() == renderer && rt->is_ready();
}

void BlackWidgetsFaderEffect::draw_widget(Widget* widget)
{
    if (m_alpha >= 255)
        return; // nothing of it would show
    // Made for the first widget of a frame and shared by the rest until end drops it, so the
    // picture is cleared once and the widgets build up in it bottom first.
    if (!m_graphics) {
        AppBase* app = AppBase::instance();
        const int w = app ? app->logical_width() : 1024, h = app ? app->logical_height() : 768;
        D3DInterface* renderer = app ? app->renderer() : nullptr;
        // The picture is kept from frame to frame: a full-size target made every frame
        // costs more than the whole frame drawn into it.
        if (!target_fits(renderer, w, h)) {
            m_target.reset();
            if (renderer) {
                auto target = std::make_shared<RTImage>(renderer);
                target->Create(w, h);
                m_target = target;
            } else {
                m_target = std::make_shared<MemoryImage>(w, h);
            }
        } else if (auto* memory = dynamic_cast<MemoryImage*>(m_target.get()); memory && !renderer) {
            memory->Fill(0); // a render target clears itself when its drawing opens
        }
        // The context opens the target's drawing and closes it when it goes: opening
        // it a second time would leave the device inside a scene at the present.
        m_graphics = std::make_shared<Graphics>(m_target.get());
    }
    Graphics& g = *m_graphics;
    g.PushState();
    int x = 0, y = 0;
    widget->absolute_position(x, y);
    g.Translate(float(x), float(y));
    widget->DrawAll(&g);
    g.PopState();
}

void BlackWidgetsFaderEffect::end(Graphics* g)
{
    AppBase* app = AppBase::instance();
    const int w = app ? app->logical_width() : 1024, h = app ? app->logical_height() : 768;
    m_started = false;
    // False when no widget lay below or alpha is 255. The kept picture may then hold an earlier
    // frame, so only the black is drawn.
    const bool drawn = m_graphics != nullptr;
    // Dropping the context closes the drawing into the picture, which must happen before the
    // picture is drawn from below.
    m_graphics.reset();
    // Picture and black cover the whole screen, so a translation or clip left on g must not shift
    // or cut them.
    g->trans_x = 0;
    g->trans_y = 0;
    g->ClearClipRect();
    if (drawn && m_target)
        g->DrawImage(m_target.get(), 0.0f, 0.0f);
    const Color old = g->GetColor();
    // At alpha 128 about half the picture's brightness remains (127 of 255); at 0 it shows
    // undimmed.
    g->SetColor(Color(0, 0, 0, m_alpha));
    g->FillRect(0, 0, w, h);
    g->SetColor(old);
}

} // namespace fw
