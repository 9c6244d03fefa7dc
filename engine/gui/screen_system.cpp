// The screen stack and its queue of changes.
#include "engine/gui/screen_system.h"

#include "k/log.h"
#include "k/profiler.h"

#include <algorithm>
#include <unordered_set>

namespace korvo::screens {

namespace {
LogChannel log_screens("ScreenSystem", log_kind_info);
}

// ---- Screen ----

Screen::Screen() = default;
Screen::~Screen() = default;

void Screen::init_once()
{
    // The flag is set before init runs, so a nested call from init does nothing. uninit_if_inited
    // clears it again, and the next init_once then runs init afresh.
    if (m_inited)
        return;
    m_inited = true;
    init();
}

void Screen::uninit_if_inited()
{
    if (!m_inited)
        return;
    m_inited = false;
    uninit();
}

void Screen::set_shown(bool shown)
{
    if (m_shown == shown)
        return;
    // The state changes before the hook, so the hook sees the new value and a repeated call inside
    // it returns at once.
    m_shown = shown;
    if (shown)
        on_shown();
    else
        on_hidden();
}

void Screen::activate()
{
    if (m_active)
        return;
    m_active = true;
    on_activated();
}

void Screen::deactivate()
{
    if (!m_active)
        return;
    m_active = false;
    on_deactivated();
}

// Only queues the pop. The screen stays on the stack until the changes are applied, and the pop is
// ignored if another screen is on top by then.
void Screen::close()
{
    if (soft_check(m_system != nullptr, "m_system != nullptr"))
        m_system->pop(this);
}

bool Screen::is_top() const
{
    return m_system && !m_system->stack().empty() && m_system->stack().back().get() == this;
}

// ---- ScreenSystem ----

ScreenSystem::ScreenSystem() = default;

ScreenSystem::~ScreenSystem()
{
    m_queue.clear();
    // Screens may outlive the system through other references, so their back pointers are cleared.
    // No hide or pop hooks run here.
    for (const ScreenPtr& screen : m_stack)
        if (screen->m_system == this)
            screen->m_system = nullptr;
    m_stack.clear();
    log_screens.entry() << "screens::~ScreenSystem_Impl_" << std::endl;
}

void ScreenSystem::push(const ScreenPtr& screen)
{
    if (!soft_check(screen != nullptr, "screen != nullptr"))
        return;
    // Linked at once, before the queue is applied, so the screen can already reach the system, for
    // example to close itself.
    screen->m_system = this;
    on_before_push(*screen);
    m_queue.push_back({ChangeKind::push, screen.get(), screen});
}

void ScreenSystem::push_modal(const ScreenPtr& screen)
{
    if (!soft_check(screen != nullptr, "screen != nullptr"))
        return;
    screen->m_system = this;
    on_before_push_modal(*screen);
    m_queue.push_back({ChangeKind::push_modal, screen.get(), screen});
}

void ScreenSystem::pop(Screen* screen)
{
    on_before_pop();
    // The raw pointer does not keep the screen alive; apply_pop only compares it with the top and
    // never follows it.
    m_queue.push_back({ChangeKind::pop, screen, nullptr});
}

void ScreenSystem::clear()
{
    m_queue.push_back({ChangeKind::clear, nullptr, nullptr});
}

ScreenPtr ScreenSystem::top() const
{
    return m_stack.empty() ? ScreenPtr() : m_stack.back();
}

// Replays the queue on a copy and leaves the real stack alone: [A, B] with a pop and a push of C
// queued gives [A, C].
std::vector<ScreenPtr> ScreenSystem::future_stack() const
{
    std::vector<ScreenPtr> future = m_stack;
    for (const Change& change : m_queue) {
        switch (change.kind) {
        case ChangeKind::push:
        case ChangeKind::push_modal:
            future.push_back(change.hold);
            break;
        case ChangeKind::pop:
            if (!future.empty())
                future.pop_back();
            break;
        case ChangeKind::clear:
            future.clear();
            break;
        }
    }
    return future;
}

// Tells whether the queue pushes a plain screen or takes one off. With a plain A on the stack, a
// modal push and one pop give false, because the pop only removes the null entry; a second pop
// reaches A and gives true.
bool ScreenSystem::full_change_queued() const
{
    // Null entries stand for modally pushed screens.
    std::vector<Screen*> copy;
    copy.reserve(m_stack.size() + m_queue.size());
    for (const ScreenPtr& screen : m_stack)
        copy.push_back(screen.get());
    const auto plain = [](const Screen* s) { return s && !s->lets_lower_run(); };
    for (const Change& change : m_queue) {
        switch (change.kind) {
        case ChangeKind::push:
            return true;
        case ChangeKind::push_modal:
            copy.push_back(nullptr);
            break;
        case ChangeKind::pop:
            if (!copy.empty()) {
                if (plain(copy.back()))
                    return true;
                copy.pop_back();
            }
            break;
        case ChangeKind::clear:
            while (!copy.empty()) {
                if (plain(copy.back()))
                    return true;
                copy.pop_back();
            }
            break;
        }
    }
    return false;
}

// Changes can still be queued while suspended; calculate leaves them there until resume.
void ScreenSystem::suspend()
{
    m_suspended = true;
    if (ScreenPtr screen = top())
        screen->deactivate();
}

void ScreenSystem::resume()
{
    m_suspended = false;
    if (ScreenPtr screen = top())
        screen->activate();
}

void ScreenSystem::reset()
{
    m_queue.clear();
    std::vector<ScreenPtr> dropped;
    // The stack is emptied before the references go, so code run by a screen's destructor finds no
    // half-cleared stack.
    dropped.swap(m_stack);
    for (const ScreenPtr& screen : dropped)
        if (screen->m_system == this)
            screen->m_system = nullptr;
    dropped.clear();
    on_reset();
}

void ScreenSystem::calculate()
{
    ProfileScope scope("screens::ScreenSystem::calculate()");
    if (m_suspended) {
        while_suspended();
        return;
    }
    // Kept across the rounds of the loop, so a screen is calculated at most once per call even
    // when changes restart the walk.
    std::unordered_set<const Screen*> visited;
    for (;;) {
        apply_changes();
        // A copy, because on_calculate may alter the stack through the system. It also keeps the
        // screens alive during the walk.
        const std::vector<ScreenPtr> walk = m_stack;
        for (const ScreenPtr& screen : walk) {
            if (screen->is_shown() && visited.insert(screen.get()).second)
                screen->on_calculate();
            // A queued change ends the walk early, so it is applied before the remaining screens
            // are calculated.
            if (!m_queue.empty())
                break;
        }
        after_calculate();
        if (m_queue.empty() || !may_change())
            break;
    }
}

void ScreenSystem::apply_changes()
{
    if (m_queue.empty() || !may_change())
        return;
    while (!m_queue.empty() && may_change()) {
        std::vector<Change> batch;
        // Swapping the queue out lets hooks queue more changes while the batch runs; those wait
        // for the next round. A batch that has begun is finished even if may_change turns false.
        batch.swap(m_queue);
        for (const Change& change : batch)
            apply(change);
        activation_pass();
    }
    on_changes_applied();
}

void ScreenSystem::apply(const Change& change)
{
    switch (change.kind) {
    case ChangeKind::push:
        apply_push(change.hold, false);
        break;
    case ChangeKind::push_modal:
        apply_push(change.hold, true);
        break;
    case ChangeKind::pop:
        apply_pop(change.screen);
        break;
    case ChangeKind::clear:
        while (!m_stack.empty()) {
            // pop() calls this hook when queuing, but clear() does not, so it is called here for
            // each screen removed.
            on_before_pop();
            apply_pop(nullptr);
        }
        break;
    }
}

void ScreenSystem::remove_entries(Screen* screen)
{
    m_stack.erase(std::remove_if(m_stack.begin(), m_stack.end(),
                                 [screen](const ScreenPtr& entry) { return entry.get() == screen; }),
                  m_stack.end());
}

void ScreenSystem::apply_push(const ScreenPtr& screen, bool modal)
{
    const ScreenPtr keep = screen; // the stack may hold the last other reference
    if (modal) {
        if (ScreenPtr current = top())
            current->deactivate();
    } else {
        // Goes from the top down to the first plain screen, which is included. With plain A and B
        // under a modal M, M and B are hidden; A was hidden when B was pushed.
        const std::vector<ScreenPtr> walk = m_stack;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            (*it)->deactivate();
            (*it)->hide();
            if (!(*it)->lets_lower_run())
                break;
        }
    }
    // A screen already on the stack is moved to the top instead of being listed twice.
    remove_entries(keep.get());
    // Set again because a pop applied since push() may have cleared it, as when the same screen is
    // popped and pushed in one batch.
    keep->m_system = this;
    if (modal)
        keep->m_lets_lower_run = true;
    m_stack.push_back(keep);
    if (modal)
        on_pushed_modal(*keep);
    else
        on_pushed(*keep);
    keep->on_push();
}

void ScreenSystem::apply_pop(Screen* screen)
{
    // A null screen means whatever is on top. A named screen that is no longer the top is left
    // alone.
    if (m_stack.empty() || (screen && screen != m_stack.back().get()))
        return;
    // This reference keeps the screen alive through its hooks and the erase below.
    const ScreenPtr leaving = m_stack.back();
    leaving->deactivate();
    leaving->hide();
    // The link to the system is cut only after this, so on_pop can still use it.
    leaving->on_pop();
    leaving->m_system = nullptr;
    on_removing();
    // Hooks cannot edit the stack, but keep to the entry that was the top.
    auto it = std::find(m_stack.rbegin(), m_stack.rend(), leaving);
    // A reverse iterator's base() points one element further on, so the step by next gives the
    // forward iterator of the found entry.
    if (it != m_stack.rend())
        m_stack.erase(std::next(it).base());
}

void ScreenSystem::activation_pass()
{
    // Visits the top screen and those below it, down to and including the first that does not let
    // lower ones run. A step that queues a change stops the walk, since the stack is about to
    // differ.
    const auto walk_down = [this](auto&& step) {
        const std::vector<ScreenPtr> walk = m_stack;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            step(**it);
            if (!m_queue.empty() || !(*it)->lets_lower_run())
                return;
        }
    };
    if (!m_queue.empty())
        return;
    // Each stage covers all visible screens before the next begins, so none is shown before the
    // others are initialised, and only the top one is activated. Screens already initialised,
    // shown or active are passed over by their own flags.
    walk_down([](Screen& s) { s.init_once(); });
    if (!m_queue.empty())
        return;
    walk_down([](Screen& s) { s.set_shown(true); });
    if (!m_queue.empty())
        return;
    if (ScreenPtr screen = top())
        screen->activate();
}

} // namespace korvo::screens
