#pragma once
// The base of every visible screen: a root control that the framework binding puts
// into the widget manager while the screen is on the stack, the screen's skin node,
// an optional resource group kept active while the screen is on the stack, and the
// hooks that the root control calls for input reaching the top screen.
//
// Typical plain push: on_before_control_added, the root widget added, start_show,
// on_push (group pushed), then init (groups gathered, on_resources_ready), on_shown,
// on_activated.
#include "k/math/vector2.h"
#include "engine/gui/screen_system.h"

#include <memory>
#include <set>
#include <string>

namespace fw {
class Graphics;
}

namespace korvo::engine {

class GrmLoadingScreen;
class ScreenControl;
class ScreenEffect;
class ScreenSystem;

class BasicScreen : public korvo::screens::Screen {
public:
    explicit BasicScreen(const std::string& skin_path = {});
    ~BasicScreen() override;

    // The root control; raises "There is no control installed." when there is none.
    ScreenControl& control() const;
    const std::string& screen_skin_path() const;
    korvo::math::Point2<int> control_size() const;
    const std::string& resource_group() const;
    void set_resource_group(const std::string& name);
    // The holding system as the framework binding, or null.
    ScreenSystem* screen_system() const;
    // Runs the hide effect; without one, closes the screen when asked to.
    void start_hide(bool pop_without_effect);
    void show_control(bool show);
    void hide_control() { show_control(false); }
    // The one-time set-up now, its resources taken as already there (the caller waited
    // for them): the controls are made at once, without a loading screen. Nothing when
    // the screen is set up already.
    void init_once_loaded();
    // True keeps the mouse off the root control and everything on it.
    void block_mouse(bool block);

    // ---- hooks (the framework binding and the root control call them) ----
    virtual void on_before_control_added() {}
    // Runs the show effect, when the screen has one.
    virtual void start_show();
    virtual void on_control_removed() {}
    virtual void place_control();
    // The screen's resources are ready: the root control starts.
    virtual void on_resources_ready();
    virtual void resource_groups(std::set<std::string>& groups);
    virtual void on_escape() {}
    virtual void on_forward() {}
    virtual void on_select() {}
    virtual void on_screen_control_draw(fw::Graphics& graphics) {}
    virtual void on_cursor_move(int x, int y) {}
    // The loading screen shown while the screen's groups load (none: ready at once).
    virtual std::shared_ptr<GrmLoadingScreen> create_loading_screen();
    virtual ScreenEffect* create_show_effect() { return nullptr; }
    virtual void on_show_effect_finished() {}
    virtual ScreenEffect* create_hide_effect() { return nullptr; }
    virtual void on_hide_effect_finished() {}

protected:
    void init() override;
    void uninit() override;
    void on_push() override;
    void on_pop() override;
    void on_activated() override;
    void on_shown() override;
    void on_hidden() override;
    void on_calculate() override;

private:
    struct Impl;
    void run_effect(ScreenEffect* effect, bool hide_first);
    void end_effect(ScreenEffect*& effect);
    std::unique_ptr<Impl> m;
};

} // namespace korvo::engine
