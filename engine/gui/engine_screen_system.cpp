// The screen stack bound to the framework's widget manager, and the event passes.
#include "engine/gui/engine_screen_system.h"

#include "framework/app_base.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "k/log.h"
#include "engine/app.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/change_screen_effect.h"
#include "engine/gui/control.h"
#include "engine/gui/events.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/tooltip.h"
#include "platform/window/window.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace korvo::engine {

struct ScreenSystem::Impl {
    explicit Impl(fw::WidgetManager& manager) : widget_manager(manager) {}
    fw::WidgetManager& widget_manager;
    std::shared_ptr<FwInputProcessor> input_processor;
    std::vector<std::pair<korvo::VitalityInformer::Token, Control*>> receivers;
    const events::Event* event = nullptr;
    std::shared_ptr<ChangeScreenEffect> change_screen_effect;
    int saved_cursor_number = 0;
    std::weak_ptr<Tooltip> tooltip; // the pop-up shown for the resting cursor
    bool pointer_moved = false;         // the input holds where the pointer really is
    bool screen_removed = false;        // the screen now on top has come back to it
    // Per mouse button, the screen on top when it went down (empty when no screen could
    // take that press): its release belongs to that screen alone.
    struct Press {
        bool down = false;
        std::weak_ptr<korvo::screens::Screen> screen;
    };
    std::array<Press, 3> pressed_on;
};

namespace {

// The tooltip of the deepest, front-most control under the point; a disabled or
// invisible control, or one the point is not inside, yields none with its subtree.
std::shared_ptr<Tooltip> tooltip_under(Control& control, const korvo::math::Point2<int>& point)
{
    if (!control.is_visible() || !control.is_enabled() || !control.is_point_inside(point))
        return nullptr;
    const std::vector<fw::Widget*> children = control.widget()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Control* child = Control::owner_of(*it))
            if (auto found = tooltip_under(*child, point))
                return found;
    return control.tooltip();
}

int application_height()
{
    if (const fw::AppBase* base = fw::AppBase::instance())
        return base->logical_height();
    return 768;
}

enum class MouseButton { none = -1, select = 0, context = 1, middle = 2 };

MouseButton pressed_button(const events::Event& event)
{
    if (dynamic_cast<const SelectPressEvent*>(&event) || dynamic_cast<const OpenEventA*>(&event))
        return MouseButton::select;
    if (dynamic_cast<const ContextPressEvent*>(&event) || dynamic_cast<const ContextOpenEvent*>(&event))
        return MouseButton::context;
    if (dynamic_cast<const MiddlePressEvent*>(&event))
        return MouseButton::middle;
    return MouseButton::none;
}

MouseButton released_button(const events::Event& event)
{
    if (dynamic_cast<const SelectReleaseEvent*>(&event))
        return MouseButton::select;
    if (dynamic_cast<const ContextReleaseEvent*>(&event))
        return MouseButton::context;
    if (dynamic_cast<const MiddleReleaseEvent*>(&event))
        return MouseButton::middle;
    return MouseButton::none;
}

} // namespace

ScreenSystem::ScreenSystem(fw::WidgetManager& widget_manager) : m(std::make_unique<Impl>(widget_manager))
{
    m->input_processor = std::make_shared<FwInputProcessor>(*this);
    widget_manager.set_input_processor(m->input_processor);
}

ScreenSystem::~ScreenSystem()
{
    korvo::default_info_channel.entry() << "engine::~ScreenSystem_Impl_" << std::endl;
    m->change_screen_effect.reset();
    if (m->widget_manager.input_processor() == m->input_processor.get())
        m->widget_manager.set_input_processor(nullptr);
}

fw::WidgetManager& ScreenSystem::widget_manager() const { return m->widget_manager; }
const Input& ScreenSystem::input() const { return m->input_processor->input(); }
const std::shared_ptr<FwInputProcessor>& ScreenSystem::input_processor() const { return m->input_processor; }

void ScreenSystem::capture(Control& control)
{
    if (!control.is_visible() || !control.is_enabled())
        return;
    const std::vector<fw::Widget*> children = control.widget()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Control* child = Control::owner_of(*it))
            capture(*child);
    if (control.dispatch_pre_event(*m->event))
        m->receivers.emplace_back(control.vitality(), &control);
}

bool ScreenSystem::belongs_to_top(const events::Event& event)
{
    if (const MouseButton pressed = pressed_button(event); pressed != MouseButton::none) {
        Impl::Press& press = m->pressed_on[std::size_t(pressed)];
        press.down = true;
        press.screen.reset();
        if (changes_empty())
            press.screen = top();
        return true;
    }
    const MouseButton released = released_button(event);
    if (released == MouseButton::none)
        return true;
    // A press taken by a screen that has left since (or that came while the stack was
    // changing) would otherwise end as a release on whatever screen came next, where
    // the controls that act on a release (a drag's drop, a mini-game's release) would
    // take it for a click of their own.
    const Impl::Press press = std::exchange(m->pressed_on[std::size_t(released)], {});
    return !press.down || press.screen.lock() == top();
}

void ScreenSystem::dispatch_event(const events::Event& event)
{
    if (!belongs_to_top(event) || !changes_empty())
        return;
    // A handler may route another event; it gets passes of its own.
    auto saved_receivers = std::exchange(m->receivers, {});
    const events::Event* saved_event = std::exchange(m->event, &event);
    const std::vector<fw::Widget*> top_level = m->widget_manager.widgets();
    for (auto it = top_level.rbegin(); it != top_level.rend(); ++it)
        if (m->widget_manager.has_widget(*it))
            if (Control* control = Control::owner_of(*it))
                capture(*control);
    event.clear_consumed();
    const auto receivers = std::move(m->receivers);
    for (const auto& [alive, control] : receivers) {
        if (!*alive)
            continue;
        if (control->dispatch_event(event) && !event.is_consumed())
            event.set_consumed_by(control);
    }
    m->receivers = std::move(saved_receivers);
    m->event = saved_event;
}

void ScreenSystem::on_mouse_move(int x, int y)
{
    m->pointer_moved = true;
    check_tooltip({x, y});
    track_mouse_hover();
}

void ScreenSystem::check_tooltip(const korvo::math::Point2<int>& point)
{
    std::shared_ptr<Tooltip> shown = m->tooltip.lock();
    if (shown && !shown->is_shown()) {
        // The framework took it down on a click: nothing is left to close.
        m->tooltip.reset();
        return;
    }
    if (shown && !shown->is_point_inside(point))
        hide_tooltip();
}

void ScreenSystem::hide_tooltip()
{
    std::shared_ptr<Tooltip> shown = m->tooltip.lock();
    if (!shown)
        return;
    shown->on_hide();
    m->tooltip.reset();
    m->widget_manager.RemovePopup();
}

void ScreenSystem::on_mouse_hover(int x, int y)
{
    if (layout_editing_active())
        return;
    fw::WidgetManager& manager = m->widget_manager;
    std::shared_ptr<Tooltip> shown = m->tooltip.lock();
    if (shown && !shown->is_shown()) {
        m->tooltip.reset();
        shown.reset();
    }
    const korvo::math::Point2<int> point{x, y};
    if (shown && shown->is_point_inside(point))
        return;
    std::shared_ptr<Tooltip> found;
    const std::vector<fw::Widget*> top_level = manager.widgets();
    for (auto it = top_level.rbegin(); it != top_level.rend() && !found; ++it) {
        if (*it == manager.popup())
            continue;
        Control* control = Control::owner_of(*it);
        if (!control)
            continue;
        found = tooltip_under(*control, point);
        // Nothing below the topmost screen shows a tooltip, not even where a modal
        // screen's root does not reach.
        if (dynamic_cast<ScreenControl*>(control))
            break;
    }
    if (!found) {
        hide_tooltip();
        return;
    }
    show_tooltip(found, point);
}

void ScreenSystem::show_tooltip(const std::shared_ptr<Tooltip>& tooltip, const korvo::math::Point2<int>& point)
{
    // Another tooltip, or the same one for a new point, takes the place without on_hide.
    m->tooltip = tooltip;
    m->widget_manager.SetPopup(tooltip->widget());
    // The size it will be drawn with, so that the whole frame and its text fit.
    tooltip->update_frame();
    const auto size = tooltip->dimensions();
    const int width = application_width(), height = application_height();
    int left = point.x - size.x / 2;
    if (left < 0)
        left = 0;
    else if (left + size.x > width)
        left = width - size.x;
    int top = point.y - size.y + 2;
    if (top < 0)
        top = 0;
    korvo::math::Point2<int> place = korvo::math::Point2<int>{left, top} - tooltip->offset();
    // The anchor offset must not carry it out of the window either.
    place.x = std::max(0, std::min(place.x, width - size.x));
    place.y = std::max(0, std::min(place.y, height - size.y));
    tooltip->set_position(place);
}

std::shared_ptr<Tooltip> ScreenSystem::shown_tooltip() const { return m->tooltip.lock(); }

void ScreenSystem::track_mouse_hover()
{
    fw::AppBase* base = fw::AppBase::instance();
    platform::os::Window* window = base ? base->window() : nullptr;
    if (!window)
        return;
    // A time of 0 or less keeps the window's own (the system's default hover time).
    if (const App* application = app(); application && application->mouse_hover_time() > 0)
        window->set_hover_time(application->mouse_hover_time());
    window->track_mouse(true, false);
}

int ScreenSystem::cursor_number() const
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base ? base->cursor() : 0;
}

void ScreenSystem::set_cursor_number(int number)
{
    fw::AppBase* base = fw::AppBase::instance();
    if (base && base->cursor() != number)
        base->set_cursor(number);
}

void ScreenSystem::show_cursor(bool show)
{
    if (show) {
        set_cursor_number(m->saved_cursor_number);
        return;
    }
    // Hiding twice keeps the number that was shown before the first.
    if (cursor_number() != no_cursor_number)
        m->saved_cursor_number = cursor_number();
    set_cursor_number(no_cursor_number);
}

bool ScreenSystem::custom_cursors_enabled() const
{
    const fw::AppBase* base = fw::AppBase::instance();
    return base && base->custom_cursors();
}

void ScreenSystem::enable_custom_cursors(bool on)
{
    if (fw::AppBase* base = fw::AppBase::instance()) {
        base->set_custom_cursors(on);
        base->ApplyCursor();
    }
}

bool ScreenSystem::is_windowed() const
{
    const fw::AppBase* base = fw::AppBase::instance();
    return !base || base->windowed();
}

void ScreenSystem::set_screen_mode(bool windowed, bool accelerated)
{
    fw::AppBase* base = fw::AppBase::instance();
    // The device answers accelerated always; a request for anything else is a change too.
    if (base && (windowed != base->windowed() || accelerated != is_3d_accelerated()))
        base->SwitchScreenMode(windowed, accelerated, false);
}

void ScreenSystem::on_window_message_hook(const platform::os::Message& message) { on_window_message(message); }

void ScreenSystem::relayout()
{
    for (const auto& screen : stack())
        if (auto* basic = dynamic_cast<BasicScreen*>(screen.get()))
            basic->place_control();
}

void ScreenSystem::on_pushed(korvo::screens::Screen& screen)
{
    if (auto* basic = dynamic_cast<BasicScreen*>(&screen)) {
        basic->on_before_control_added();
        m->widget_manager.AddWidget(basic->control().widget());
        basic->start_show();
    }
}

void ScreenSystem::on_pushed_modal(korvo::screens::Screen& screen) { on_pushed(screen); }

void ScreenSystem::on_removing()
{
    auto* basic = dynamic_cast<BasicScreen*>(top().get());
    if (!basic)
        return;
    if (m->change_screen_effect)
        m->change_screen_effect->on_screen_removing(*basic);
    m->widget_manager.RemoveWidget(basic->control().widget());
    basic->on_control_removed();
    m->screen_removed = true;
}

const std::shared_ptr<ChangeScreenEffect>& ScreenSystem::change_screen_effect() const
{
    return m->change_screen_effect;
}

void ScreenSystem::set_change_screen_effect(std::shared_ptr<ChangeScreenEffect> effect)
{
    m->change_screen_effect = std::move(effect);
}

void ScreenSystem::on_changes_applied()
{
    if (m->change_screen_effect)
        m->change_screen_effect->on_changes_applied();
}

void ScreenSystem::tell_uncovered_screen_the_pointer()
{
    // The screens under a removed one heard no pointer while covered: a button lit when
    // they were covered would stay lit, wherever the pointer went, until it moves again.
    if (!m->screen_removed || !changes_empty())
        return;
    m->screen_removed = false;
    if (m->pointer_moved)
        dispatch_event(PositionEvent(input(), {0, 0}));
}

void ScreenSystem::advance_change_screen_effect()
{
    if (!m->change_screen_effect)
        return;
    const App* application = app();
    const float seconds = application ? float(application->step_ms()) / 1000.0f : default_step_seconds;
    // Keep the effect alive through its step even when a callback replaces it.
    const std::shared_ptr<ChangeScreenEffect> effect = m->change_screen_effect;
    effect->update(seconds);
}

void ScreenSystem::after_calculate()
{
    advance_change_screen_effect();
    // After the screens' own calculation: a dialog shows its controls again there.
    tell_uncovered_screen_the_pointer();
}

void ScreenSystem::while_suspended() { advance_change_screen_effect(); }

bool ScreenSystem::may_change() { return m->change_screen_effect ? m->change_screen_effect->may_change() : true; }

} // namespace korvo::engine
