// The change-screen effect's phases and its overlay.
#include "engine/gui/change_screen_effect.h"

#include "framework/app_base.h"
#include "imaging/images/color.h"
#include "k/log.h"
#include "engine/a3d/animation_render.h"
#include "engine/a3d/loading.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/control.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/screen_control.h"

#include <algorithm>
#include <utility>

namespace korvo::engine {

namespace {

// Draws the transition over the top screen's root control.
class ChangeScreenOverlay : public Control {
public:
    explicit ChangeScreenOverlay(ChangeScreenEffect& effect, a3d::AnimationRender& render)
        : m_effect(effect), m_render(render)
    {
    }
    // Draws only while a transition runs, so an overlay still attached to a root when the effect
    // is idle or disabled shows nothing.
    void on_draw(fw::Graphics& graphics) override
    {
        if (m_effect.is_enabled() && m_effect.in_progress())
            m_render.render(graphics);
    }

private:
    ChangeScreenEffect& m_effect;
    a3d::AnimationRender& m_render;
};

} // namespace

// Holds the phase, the animation and the overlay. The overlay refers to render and is declared
// after it, so it is destroyed first. It is a plain member that gets added to screens' roots,
// which is why it must be detached before such a root goes away.
struct ChangeScreenEffect::Impl {
    Impl(ChangeScreenEffect& self, ScreenSystem& s, std::shared_ptr<a3d::Animation> animation)
        : system(s), overlay(self, render)
    {
        render.set_animation(std::move(animation));
        overlay.set_position({0, 0});
        if (const fw::AppBase* base = fw::AppBase::instance())
            overlay.set_dimensions({base->logical_width(), base->logical_height()});
    }

    void before_change_effect_start();
    void before_change_effect_complete();
    void after_change_effect_start();
    void after_change_effect_completed();
    void place_overlay();

    ScreenSystem& system;
    State state = state_idle;
    a3d::AnimationRender render;
    bool enabled = true;
    bool animate_before = true;
    bool saved_animate_before = true;
    bool restore_animate_before = false;
    fw::Color saved_color{255, 255, 255, 255};
    bool restore_color = false;
    bool changes_applied = false;
    std::function<void()> finish_callback;
    ChangeScreenOverlay overlay;
};

// Suspends the system so that the queued change waits until the screen is covered. Without the
// covering animation the next phase begins at once, within the same call.
void ChangeScreenEffect::Impl::before_change_effect_start()
{
    korvo::default_info_channel.entry() << "ChangeScreenEffect::Impl::before_change_effect_start()" << std::endl;
    system.suspend();
    changes_applied = false;
    if (animate_before) {
        render.set_time(0.f);
        state = state_before_change;
    } else {
        before_change_effect_complete();
    }
}

void ChangeScreenEffect::Impl::before_change_effect_complete()
{
    korvo::default_info_channel.entry() << "ChangeScreenEffect::Impl::before_change_effect_complete()" << std::endl;
    render.set_time(render.time());
    // Set before the system resumes, because on_changes_applied ignores a call made in any other
    // state and may_change allows the change in this one.
    state = state_screen_changing;
    // The screen is covered: let the system run again so that it applies the queued
    // change (on_changes_applied suspends it again for the uncovering phase).
    system.resume();
    // The finish callback belongs to the end of the covering phase: the uncovering has not started
    // yet.
    if (finish_callback)
        finish_callback();
}

void ChangeScreenEffect::Impl::after_change_effect_start()
{
    korvo::default_info_channel.entry() << "ChangeScreenEffect::Impl::after_change_effect_start()" << std::endl;
    state = state_after_change;
    // The uncovering plays the same animation backwards: it starts at the full play time and
    // update counts it down to zero.
    render.set_time(render.play_time());
}

void ChangeScreenEffect::Impl::after_change_effect_completed()
{
    korvo::default_info_channel.entry() << "ChangeScreenEffect::Impl::after_change_effect_completed" << std::endl;
    // Releases the suspension made in on_changes_applied, then puts back the settings that were
    // asked for one transition only.
    system.resume();
    state = state_idle;
    if (restore_animate_before) {
        animate_before = saved_animate_before;
        restore_animate_before = false;
    }
    if (restore_color) {
        render.set_color(saved_color);
        restore_color = false;
    }
}

// Runs at the end of every update, so the overlay moves to the new top screen once the stack has
// changed. It is detached when the effect is idle or disabled, or when no BasicScreen is on top.
void ChangeScreenEffect::Impl::place_overlay()
{
    const auto top = std::dynamic_pointer_cast<BasicScreen>(system.top());
    if (enabled && state != state_idle && top) {
        ScreenControl& root = top->control();
        if (overlay.parent() != &root)
            root.add_child(&overlay);
        const auto at = root.position();
        // Cancels the root's own offset: with the root at {100, 50} the overlay sits at {-100,
        // -50} inside it, and so covers the screen from its origin.
        overlay.set_position({-at.x, -at.y});
    } else if (overlay.parent()) {
        overlay.detach();
    }
}

ChangeScreenEffect::ChangeScreenEffect(ScreenSystem& system, const std::string& a3d_path)
    : ChangeScreenEffect(system, a3d::load_animation(a3d_path, a3d::report_log))
{
}

ChangeScreenEffect::ChangeScreenEffect(ScreenSystem& system, std::shared_ptr<a3d::Animation> animation)
    : m(std::make_unique<Impl>(*this, system, std::move(animation)))
{
}

ChangeScreenEffect::~ChangeScreenEffect() = default;

bool ChangeScreenEffect::is_enabled() const { return m->enabled; }
void ChangeScreenEffect::set_enabled(bool enabled) { m->enabled = enabled; }

void ChangeScreenEffect::set_animate_before(bool value, bool restore_after)
{
    if (value == m->animate_before)
        return;
    // With the covering animation on, a call with false and true skips it for the next transition,
    // and after_change_effect_completed turns it on again.
    m->saved_animate_before = m->animate_before;
    m->restore_animate_before = restore_after;
    m->animate_before = value;
}

bool ChangeScreenEffect::animate_before() const { return m->animate_before; }

void ChangeScreenEffect::set_color(const fw::Color& color, bool restore_after)
{
    m->saved_color = m->render.color();
    m->restore_color = restore_after;
    m->render.set_color(color);
}

bool ChangeScreenEffect::in_progress() const { return m->state != state_idle; }

bool ChangeScreenEffect::should_start() const
{
    return m->enabled && m->state == state_idle && m->system.full_change_queued() && !m->system.stack_empty();
}

ChangeScreenEffect::State ChangeScreenEffect::state() const { return m->state; }

float ChangeScreenEffect::progress() const
{
    const float play = m->render.play_time();
    switch (m->state) {
    case state_before_change:
        return play > 0.f ? std::clamp(m->render.time() / play, 0.f, 1.f) : 1.f;
    case state_screen_changing:
        return 1.f;
    case state_after_change:
        return play > 0.f ? std::clamp(1.f - m->render.time() / play, 0.f, 1.f) : 1.f;
    case state_idle:
        break;
    }
    return 0.f;
}

void ChangeScreenEffect::set_finish_callback(std::function<void()> callback)
{
    m->finish_callback = std::move(callback);
}

void ChangeScreenEffect::on_changes_applied()
{
    if (m->enabled && m->state == state_screen_changing) {
        // Holds the system again while the new screen is uncovered. The flag makes the next update
        // start that phase.
        m->system.suspend();
        m->changes_applied = true;
    }
}

void ChangeScreenEffect::on_screen_removing(BasicScreen& screen)
{
    // The overlay belongs to the effect, not to the screen, so it must leave this root before the
    // screen is removed. An overlay on another root stays.
    if (m->overlay.parent() == &screen.control())
        m->overlay.detach();
}

void ChangeScreenEffect::update(float seconds)
{
    if (m->enabled) {
        // Each update handles the phase it finds on entry. While the effect is disabled the phase
        // stands still, yet place_overlay below still runs and takes the overlay off.
        switch (m->state) {
        case state_idle:
            if (m->system.full_change_queued() && !m->system.stack_empty())
                m->before_change_effect_start();
            break;
        case state_before_change:
            m->render.update(seconds);
            if (m->render.is_finished())
                m->before_change_effect_complete();
            break;
        case state_screen_changing:
            if (m->changes_applied)
                m->after_change_effect_start();
            break;
        case state_after_change: {
            // Clamped to exactly zero, which the comparison below relies on: 0.25 seconds left and
            // a step of 0.5 give 0, not -0.25.
            const float time = std::max(0.f, m->render.time() - seconds);
            m->render.set_time(time);
            if (time == 0.f)
                m->after_change_effect_completed();
            break;
        }
        }
    }
    m->place_overlay();
}

// Tells whether queued changes may be applied now. They wait during both animated phases and pass
// while the screen is covered; a disabled effect holds nothing back.
bool ChangeScreenEffect::may_change() const
{
    if (!m->enabled)
        return true;
    switch (m->state) {
    case state_screen_changing:
        return true;
    case state_before_change:
    case state_after_change:
        return false;
    case state_idle:
        break;
    }
    // The effect is about to start, so a full change waits for the cover, unless it would leave
    // the stack empty, with no new screen to uncover.
    if (m->system.full_change_queued() && !m->system.stack_empty())
        return m->system.future_stack().empty();
    return true;
}

} // namespace korvo::engine
