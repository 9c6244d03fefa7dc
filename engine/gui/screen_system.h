#pragma once
// The screen stack: shared screens on a stack (bottom first, top last) and a queue
// of requested changes. Nothing edits the stack directly: push, push_modal, pop and
// clear are queued and applied at the start of the next calculate(), the one logic
// step the application runs every frame.
//
//   auto menu = std::make_shared<MainMenu>();
//   system.push(menu);          // queued
//   system.calculate();         // applied: menu is inited, shown, activated, calculated
//
// A plain screen hides everything under it; a modal screen keeps the screens under
// it shown and calculated down to the first plain one, while only the top is active.
// Main thread only. Handlers test is_top() and changes_empty() before they act, so a
// screen that is about to leave does not act twice.
#include <memory>
#include <vector>

namespace korvo::screens {

class ScreenSystem;

class Screen {
public:
    Screen();
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    ScreenSystem* screen_system() const { return m_system; }
    bool is_in_system() const { return m_system != nullptr; }
    bool is_shown() const { return m_shown; }
    bool is_active() const { return m_active; }
    bool lets_lower_run() const { return m_lets_lower_run; }
    void set_lets_lower_run(bool lets) { m_lets_lower_run = lets; }
    bool is_inited() const { return m_inited; }

    // init at most once until uninit_if_inited.
    void init_once();
    void uninit_if_inited();
    void set_shown(bool shown);
    void hide() { set_shown(false); }
    void activate();
    void deactivate();
    // Asks the holding system to pop this screen.
    void close();
    // In a system and the top of its real stack (not of the queued future).
    bool is_top() const;

protected:
    virtual void init() {}
    virtual void uninit() {}
    virtual void on_push() {}
    virtual void on_pop() {}
    virtual void on_shown() {}
    virtual void on_hidden() {}
    virtual void on_activated() {}
    virtual void on_deactivated() {}
    virtual void on_calculate() {}

private:
    friend class ScreenSystem;
    ScreenSystem* m_system = nullptr;
    bool m_shown = false;
    bool m_active = false;
    bool m_lets_lower_run = false;
    bool m_inited = false;
};

using ScreenPtr = std::shared_ptr<Screen>;

class ScreenSystem {
public:
    ScreenSystem();
    virtual ~ScreenSystem();
    ScreenSystem(const ScreenSystem&) = delete;
    ScreenSystem& operator=(const ScreenSystem&) = delete;

    void push(const ScreenPtr& screen);
    void push_modal(const ScreenPtr& screen);
    // Pops that screen when it is the top at the time the change is applied; null pops
    // whatever is the top.
    void pop(Screen* screen = nullptr);
    void pop_top() { pop(nullptr); }
    void clear();

    // The logic step: applies the queued changes, then calculates every shown screen
    // once, bottom first; a change queued by a screen is applied in the same step and
    // the walk resumes over the new stack without calculating a screen twice.
    void calculate();

    ScreenPtr top() const;
    const std::vector<ScreenPtr>& stack() const { return m_stack; }
    bool stack_empty() const { return m_stack.empty(); }
    bool changes_empty() const { return m_queue.empty(); }
    // The stack with the queue applied roughly: a push appends, a pop drops the last
    // entry whatever it names, a clear empties.
    std::vector<ScreenPtr> future_stack() const;
    // Whether the queue pushes a plain screen, or pops or clears away a plain one.
    bool full_change_queued() const;

    // While suspended calculate() applies no change and calculates no screen (it only
    // calls while_suspended); the top screen is deactivated.
    void suspend();
    void resume();
    bool is_suspended() const { return m_suspended; }
    // Drops the stack and the queue at once without any screen hook.
    void reset();

protected:
    virtual void on_before_push(Screen& screen) {}
    virtual void on_before_push_modal(Screen& screen) {}
    virtual void on_before_pop() {}
    virtual void on_changes_applied() {}
    virtual void on_pushed(Screen& screen) {}
    virtual void on_pushed_modal(Screen& screen) {}
    // The top screen is about to leave; it is still the last entry.
    virtual void on_removing() {}
    virtual void after_calculate() {}
    // The step of a suspended system: whatever must keep running while the screens
    // wait (a transition that resumes the system when it ends).
    virtual void while_suspended() {}
    virtual bool may_change() { return true; }
    virtual void on_reset() {}

private:
    enum class ChangeKind { push, push_modal, pop, clear };
    struct Change {
        ChangeKind kind;
        Screen* screen;
        ScreenPtr hold; // pushes only: the screen lives until the change is applied
    };

    void apply_changes();
    void apply(const Change& change);
    void apply_push(const ScreenPtr& screen, bool modal);
    void apply_pop(Screen* screen);
    void remove_entries(Screen* screen);
    void activation_pass();

    std::vector<ScreenPtr> m_stack;
    std::vector<Change> m_queue;
    bool m_suspended = false;
};

} // namespace korvo::screens
