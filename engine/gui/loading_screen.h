#pragma once
// The default loading screen: lies over a screen while the resource groups it needs
// load in the background, shows the smoothed progress and the real one as two bars,
// then closes itself and calls its ready callback once.
//
// The shown progress p moves at the rate the load estimate T predicts, speeds up
// (T shrinks by a tenth) while the real progress a runs more than a fifth ahead, and
// never runs ahead of a (p drops to a, T grows). The screen closes once p passes
// 0.9999 and the loaders are idle. T never falls below minimum_seconds, so an
// estimate of 0 ms cannot stop the bar or divide by zero.
//
// While the loader threads have work, each step leaves them the processor for up to
// yield_ms; once they are idle a step costs only its own work, so the bar's last steps
// and the close follow as fast as the frames come.
#include "engine/gui/basic_screen.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>

namespace korvo::engine {

class GrmLoadingScreen : public BasicScreen {
public:
    static constexpr float minimum_seconds = 0.05f;
    // The longest a step waits for busy loaders, and how often it looks whether they
    // are done.
    static constexpr int yield_ms = 10;
    static constexpr int yield_poll_ms = 1;

    GrmLoadingScreen();
    ~GrmLoadingScreen() override;

    void set_groups(const std::set<std::string>& groups);
    const std::set<std::string>& groups() const { return m_groups; }
    void set_ready_callback(std::function<void()> callback);
    float progress() const { return m_shown; }
    float expected_seconds() const { return m_expected; }

    // For derived loading screens.
    virtual void on_load_estimate(float expected_seconds, std::int32_t count) {}
    virtual void on_progress(float shown) {}
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void init() override;
    void on_push() override;
    void on_pop() override;
    void on_calculate() override;

    // The loader as the screen sees it (the group resource manager by default).
    struct Preload {
        bool has_work = false;
        std::uint64_t estimate_ms = 0;
        std::int32_t count = 0;
    };
    virtual Preload start_loading(const std::set<std::string>& groups);
    virtual float actual_progress();
    virtual bool loaders_idle();
    // Gives busy loader threads the processor: by default sleeps until loaders_idle()
    // or yield_ms have passed, looking every yield_poll_ms. Not called while the loaders
    // are idle.
    virtual void yield_to_loaders();

private:
    void finish_loading();

    std::set<std::string> m_groups;
    std::function<void()> m_ready;
    float m_expected = 3.0f;
    float m_shown = 0.0f;
    bool m_done = false;
};

} // namespace korvo::engine
