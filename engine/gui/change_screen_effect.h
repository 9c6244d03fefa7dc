#pragma once
// The change-screen effect: an animation that covers the window before a full screen
// change (a plain screen pushed, or a plain screen popped or cleared away), holds its
// last frame while the change is applied, then plays backwards to uncover the new
// screens. The screen system asks it through may_change whether a queued change may
// be applied yet, so the change waits until the screen is covered.
//
//   auto effect = std::make_shared<ChangeScreenEffect>(system, "data/anim/curtain.a3d");
//   system.set_change_screen_effect(effect);
//
// The screen system is suspended while the animation plays; it keeps advancing the
// effect on its suspended steps too, so the transition always reaches its end.
#include <functional>
#include <memory>
#include <string>

namespace fw {
struct Color;
}

namespace korvo::engine {

namespace a3d {
class Animation;
}
class BasicScreen;
class ScreenSystem;

class ChangeScreenEffect {
public:
    enum State { state_idle = 0, state_before_change = 1, state_screen_changing = 2, state_after_change = 3 };

    // Loads the transition animation from the a3d file at path; a missing or damaged
    // file is logged and the effect runs with an empty animation (no time to play).
    ChangeScreenEffect(ScreenSystem& system, const std::string& a3d_path);
    ChangeScreenEffect(ScreenSystem& system, std::shared_ptr<a3d::Animation> animation);
    ~ChangeScreenEffect();
    ChangeScreenEffect(const ChangeScreenEffect&) = delete;
    ChangeScreenEffect& operator=(const ChangeScreenEffect&) = delete;

    bool is_enabled() const;
    void set_enabled(bool enabled);
    // With restore_after the current value comes back when the running transition ends.
    void set_animate_before(bool value, bool restore_after);
    bool animate_before() const;
    void set_color(const fw::Color& color, bool restore_after);
    bool in_progress() const;
    bool should_start() const;
    State state() const;
    // 0..1: how far the screen is covered.
    float progress() const;
    // Called when the covering phase completes.
    void set_finish_callback(std::function<void()> callback);

    // ---- hooks of the screen system ----
    void on_changes_applied();
    void on_screen_removing(BasicScreen& screen);
    void update(float seconds);
    bool may_change() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
