#pragma once
// The showcase's screens: the screen system that owns the drawn cursors, the loading
// screen that loads a group of the resource list entry by entry under its scene
// animation, the showcase screen built from the skin node "menu/showcase", and the
// modal confirmation dialog that ends the program.
#include "framework/dialog.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/loading_screen.h"

#include <chrono>
#include <memory>
#include <string>

namespace korvo::showcase {

class ShowcaseApp;

class ShowcaseScreenSystem : public engine::ScreenSystem {
public:
    ShowcaseScreenSystem(fw::WidgetManager& widget_manager, ShowcaseApp& app);
    // The first screens: the logos, then the showcase.
    void start();

protected:
    void after_calculate() override;

private:
    ShowcaseApp& m_app;
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
};

// Loads one group of the application's resource list a few entries per step, so the
// progress it shows is the real count of entries loaded; the common skin's loading
// animation plays meanwhile.
class ShowcaseLoadingScreen : public engine::GrmLoadingScreen {
public:
    ShowcaseLoadingScreen(ShowcaseApp& app, std::string group);
    ~ShowcaseLoadingScreen() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;
    // Milliseconds of loading per step before the screen draws again.
    static constexpr int step_budget_ms = 12;

protected:
    void init() override;
    void on_calculate() override;
    Preload start_loading(const std::set<std::string>& groups) override;
    float actual_progress() override;
    bool loaders_idle() override { return m_finished; }
    void yield_to_loaders() override;

private:
    struct Impl;
    ShowcaseApp& m_app;
    std::string m_group;
    bool m_finished = false;
    std::unique_ptr<Impl> m;
};

class ShowcaseScreen : public engine::BasicScreen {
public:
    static constexpr const char* node = "menu/showcase";
    static constexpr const char* group = "Showcase";

    explicit ShowcaseScreen(ShowcaseApp& app);
    ~ShowcaseScreen() override;

    void resource_groups(std::set<std::string>& groups) override;
    std::shared_ptr<engine::GrmLoadingScreen> create_loading_screen() override;
    void on_resources_ready() override;
    void on_escape() override;
    void on_screen_control_draw(fw::Graphics& graphics) override;

protected:
    void on_calculate() override;

private:
    struct Impl;
    ShowcaseApp& m_app;
    std::unique_ptr<Impl> m;
};

// "Do you really want to leave?": the framework's dialog, framed by the skin's image,
// with the skin's Yes and No buttons. A click on Yes or Enter quits (Enter presses the
// button that has the keyboard, Yes by default); a click on No or Esc goes back.
class ConfirmScreen : public engine::BasicScreen, private fw::DialogListener {
public:
    static constexpr const char* node = "menu/confirm";
    static constexpr int dialog_id = 1;

    explicit ConfirmScreen(ShowcaseApp& app);
    ~ConfirmScreen() override;
    void on_escape() override;
    void on_forward() override;
    // The dialog while the screen is shown, else null.
    fw::Dialog* dialog() const;

protected:
    void init() override;

private:
    void DialogButtonDepress(int dialog_id, int button_id) override;

    struct Impl;
    ShowcaseApp& m_app;
    std::unique_ptr<Impl> m;
};

} // namespace korvo::showcase
