// The default loading screen.
#include "engine/gui/loading_screen.h"

#include "framework/app_base.h"
#include "imaging/images/color.h"
#include "framework/graphics.h"
#include "engine/app.h"
#include "engine/gui/screen_control.h"
#include "resources/group_resource_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace korvo::engine {

GrmLoadingScreen::GrmLoadingScreen()
{
    const fw::AppBase* base = fw::AppBase::instance();
    // Without an application object the screen falls back to 1024 by 768.
    control().set_dimensions({base ? base->logical_width() : 1024, base ? base->logical_height() : 768});
}

GrmLoadingScreen::~GrmLoadingScreen() = default;

void GrmLoadingScreen::set_groups(const std::set<std::string>& groups) { m_groups = groups; }
void GrmLoadingScreen::set_ready_callback(std::function<void()> callback) { m_ready = std::move(callback); }

void GrmLoadingScreen::on_push()
{
    // The variable load time never enters a demo.
    if (fw::AppBase* base = fw::AppBase::instance())
        base->set_demo_suspended(true);
    BasicScreen::on_push();
}

void GrmLoadingScreen::on_pop()
{
    if (fw::AppBase* base = fw::AppBase::instance())
        base->set_demo_suspended(false);
    BasicScreen::on_pop();
}

// Names every group to the manager before the single preload call starts them together. Without a
// manager the default result says there is no work, and init() then closes the screen at once.
GrmLoadingScreen::Preload GrmLoadingScreen::start_loading(const std::set<std::string>& groups)
{
    Preload result;
    resources::GroupResourceManager* manager = grm();
    if (!manager)
        return result;
    for (const auto& group : groups)
        manager->wait_group(group);
    resources::PreloadInfo info;
    manager->preload_groups(&info);
    result.has_work = info.has_work;
    result.estimate_ms = info.estimate_ms;
    result.count = info.count;
    return result;
}

float GrmLoadingScreen::actual_progress()
{
    const resources::GroupResourceManager* manager = grm();
    // No manager counts as fully loaded, in agreement with loaders_idle(), so the screen can still
    // finish.
    return manager ? manager->progress() : 1.0f;
}

bool GrmLoadingScreen::loaders_idle()
{
    const resources::GroupResourceManager* manager = grm();
    return !manager || manager->is_idle();
}

void GrmLoadingScreen::yield_to_loaders()
{
    // A fixed sleep would keep the screen up for its whole length after the last
    // resource came in; waking once the loaders are done costs nothing they need.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(yield_ms);
    while (!loaders_idle() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(yield_poll_ms));
}

void GrmLoadingScreen::finish_loading()
{
    // Once: the screen stays on the stack until its close is applied (or its hide
    // effect ends), and its step may run again meanwhile.
    if (m_done)
        return;
    // Set before the hide and the callback: if either leads back here, the second call returns at
    // once and the callback runs only once.
    m_done = true;
    start_hide(true);
    if (m_ready)
        m_ready();
}

// The groups must be set before this runs, since they are read only here. Even with nothing to
// load the estimate is still reported, after the screen has begun to close.
void GrmLoadingScreen::init()
{
    const Preload preload = start_loading(m_groups);
    if (!preload.has_work)
        finish_loading();
    // An estimate of 2500 ms gives 2.5 seconds; one of 0 ms gives 0.05.
    m_expected = std::max(float(preload.estimate_ms) / 1000.0f, minimum_seconds);
    on_load_estimate(m_expected, preload.count);
}

void GrmLoadingScreen::on_calculate()
{
    BasicScreen::on_calculate();
    if (m_done)
        return;
    const App* application = app();
    const float dt = float(application ? application->step_ms() : 10) / 1000.0f;
    const float actual = actual_progress();
    // With 0.4 shown, 0.5 real and 2 seconds expected, 0.5 exceeds 0.48: the expected time shrinks
    // to about 1.82, and a 10 ms step moves the bar to about 0.4055.
    if (actual > m_shown * 1.2f)
        m_expected = std::max(m_expected / 1.1f, minimum_seconds);
    if (actual > m_shown)
        m_shown += dt / m_expected;
    // Has to follow the advance, because that may overshoot: from 0.5 with 0.502 real and 2
    // seconds expected, the bar reaches 0.505, is set back to 0.502, and the expected time grows
    // to 2.2.
    if (actual < m_shown) {
        m_shown = actual;
        m_expected *= 1.1f;
    }
    on_progress(m_shown);
    control().mark_dirty();
    // Asked once, so that closing and waiting in this step rest on the same answer. A full bar
    // alone is not enough to close while loaders still work.
    const bool idle = loaders_idle();
    if (m_shown > 0.9999f && idle) {
        finish_loading();
        return;
    }
    if (!idle)
        yield_to_loaders();
}

void GrmLoadingScreen::on_screen_control_draw(fw::Graphics& graphics)
{
    const fw::AppBase* base = fw::AppBase::instance();
    const int x0 = base ? base->view_offset().x : 0;
    const int w = base ? base->logical_width() : control().dimensions().x;
    const int h = base ? base->logical_height() : control().dimensions().y;
    const fw::Color old = graphics.GetColor();
    graphics.SetColor(fw::Color(0, 0, 0, 255));
    graphics.FillRect(x0, 0, w, h);
    graphics.SetColor(fw::Color(255, 255, 255, 255));
    // White, 10 pixels high, is the smoothed progress; red below it is the real one, asked anew at
    // each draw and so possibly newer than the last step. A width of 1024 at 0.25 gives 256
    // pixels.
    graphics.FillRect(x0, 0, int(std::trunc(float(w) * m_shown + 0.5f)), 10);
    graphics.SetColor(fw::Color(255, 0, 0, 255));
    graphics.FillRect(x0, 10, int(std::trunc(float(w) * actual_progress() + 0.5f)), 20);
    graphics.SetColor(old);
}

} // namespace korvo::engine
