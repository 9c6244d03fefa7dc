#pragma once
// The screen stack bound to the framework: the root control of every basic screen is
// a widget of the widget manager while its screen is on the stack, and input from
// the input processor reaches the controls in two passes.
//
// Capture pass: the widget manager's top-level widgets from the front-most down; for
// each control, a visible and enabled one first visits its children (front-most
// first), then answers dispatch_pre_event; those that answer handled are listed.
// Event pass: every listed control that still lives gets dispatch_event, and the
// event's consumed-by mark names the first that consumed it. So the deepest,
// front-most controls hear an event first, and each later one can see whether it was
// already consumed. Input that arrives while a screen change is queued is dropped.
#include "engine/gui/screen_system.h"
#include "k/math/vector2.h"

#include <memory>

namespace fw {
class WidgetManager;
}
namespace platform::os {
struct Message;
}

namespace korvo::engine {

class ChangeScreenEffect;
class Control;
class FwInputProcessor;
class Input;
class Tooltip;
namespace events {
class Event;
}

class ScreenSystem : public korvo::screens::ScreenSystem {
public:
    // Installs its input processor into the widget manager.
    explicit ScreenSystem(fw::WidgetManager& widget_manager);
    ~ScreenSystem() override;

    fw::WidgetManager& widget_manager() const;
    // The input processor's live input.
    const Input& input() const;
    const std::shared_ptr<FwInputProcessor>& input_processor() const;

    // ---- input routing (called by the input processor) ----
    // A mouse button's release reaches the screens only when the screen on top is the one
    // that was on top at its press: a press taken by a screen that closed on it never
    // ends as a release on the screen shown next.
    void dispatch_event(const events::Event& event);
    void on_mouse_move(int x, int y);
    // Shows the tooltip of the control under the resting cursor as the widget
    // manager's pop-up just above the cursor (kept inside the application's width and
    // below its top), or takes the shown one down once the cursor is neither inside
    // it nor over a control with a tooltip.
    void on_mouse_hover(int x, int y);
    // The tooltip shown for the cursor, if any.
    std::shared_ptr<Tooltip> shown_tooltip() const;
    // Makes the tooltip the pop-up, placed just above the point and inside the window.
    void show_tooltip(const std::shared_ptr<Tooltip>& tooltip, const korvo::math::Point2<int>& point);
    // Closes the shown tooltip (its on_hide first) once the point is no longer inside it.
    void check_tooltip(const korvo::math::Point2<int>& point);
    void hide_tooltip();
    // Asks the window for one hover notice.
    void track_mouse_hover();

    // Places the root control of every basic screen on the stack, bottom first.
    void relayout();

    // ---- the framework's cursor and screen mode (inert without an application) ----
    int cursor_number() const;
    // Sets the number through the framework (which applies it at once) when it differs.
    void set_cursor_number(int number);
    // false keeps the current number and shows no cursor; true gives the kept number back.
    void show_cursor(bool show);
    static constexpr int no_cursor_number = 11;
    bool custom_cursors_enabled() const;
    void enable_custom_cursors(bool on);
    bool is_windowed() const;
    bool is_3d_accelerated() const { return true; }
    // Switches the framework's screen mode when either value differs from the current one.
    void set_screen_mode(bool windowed, bool accelerated);
    // The application's window procedure hands every message here.
    void on_window_message_hook(const platform::os::Message& message);

    // The step the effect advances by when there is no application (it uses the
    // application's step otherwise).
    static constexpr float default_step_seconds = 0.01f;
    // The transition of full screen changes; none is installed at start.
    const std::shared_ptr<ChangeScreenEffect>& change_screen_effect() const;
    void set_change_screen_effect(std::shared_ptr<ChangeScreenEffect> effect);

protected:
    void on_pushed(korvo::screens::Screen& screen) override;
    void on_pushed_modal(korvo::screens::Screen& screen) override;
    void on_removing() override;
    void on_changes_applied() override;
    // The effect advances on every step, suspended or not: it suspends the system while
    // it plays and resumes it when it ends.
    void after_calculate() override;
    void while_suspended() override;
    bool may_change() override;
    // Every window message, for derived systems.
    virtual void on_window_message(const platform::os::Message& message) {}

private:
    // False for a mouse button's release whose press another screen took.
    bool belongs_to_top(const events::Event& event);

    struct Impl;
    void capture(Control& control);
    void advance_change_screen_effect();
    // After a screen has gone, the controls now on top hear where the pointer rests.
    void tell_uncovered_screen_the_pointer();
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
