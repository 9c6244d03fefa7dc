// Screens with show and hide effects, the fader under a modal screen, and the loading
// screen's progress with its one ready callback.
#include "framework/graphics.h"
#include "framework/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "korvo/engine/gui/basic_screen.h"
#include "korvo/engine/gui/engine_screen_system.h"
#include "korvo/engine/gui/input_processor.h"
#include "korvo/engine/gui/loading_screen.h"
#include "korvo/engine/gui/screen_control.h"
#include "korvo/engine/gui/screen_effect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;

// An effect that runs for a number of screen steps.
struct CountedEffect : ScreenEffect {
    CountedEffect(BasicScreen* screen, int steps_, std::vector<std::string>& j) : ScreenEffect(screen), steps(steps_), journal(j) {}
    void start() override { journal.push_back("start"); }
    void finish() override { journal.push_back("finish"); }
    bool is_running() override { return left-- > 0; }
    int steps;
    int left = 0;
    std::vector<std::string>& journal;
};

struct EffectScreen : BasicScreen {
    explicit EffectScreen(std::vector<std::string>& j) : journal(j), show(this, 2, j), hide(this, 1, j) {}
    ScreenEffect* create_show_effect() override
    {
        show.left = show.steps;
        return with_show ? &show : nullptr;
    }
    ScreenEffect* create_hide_effect() override
    {
        hide.left = hide.steps;
        return &hide;
    }
    void on_show_effect_finished() override { journal.push_back("show finished"); }
    void on_hide_effect_finished() override { journal.push_back("hide finished"); }
    void on_pop() override
    {
        journal.push_back("pop");
        BasicScreen::on_pop();
    }
    std::vector<std::string>& journal;
    CountedEffect show, hide;
    bool with_show = true;
};

struct Screens : ::testing::Test {
    fw::WidgetManager widgets;
    ScreenSystem system{widgets};
    std::vector<std::string> journal;
};

TEST_F(Screens, a_show_effect_swallows_input_until_it_ends_and_a_hide_effect_pops_the_screen)
{
    auto screen = std::make_shared<EffectScreen>(journal);
    system.push(screen);
    system.calculate(); // pushed: the effect runs, the root control waits hidden
    EXPECT_EQ((std::vector<std::string>{"start"}), journal);
    EXPECT_FALSE(screen->control().is_visible());
    EXPECT_EQ(2u, widgets.widgets().size()); // the effect control lies above the root
    system.calculate();
    EXPECT_EQ(1u, journal.size());
    system.calculate();
    EXPECT_EQ((std::vector<std::string>{"start", "finish", "show finished"}), journal);
    EXPECT_TRUE(screen->control().is_visible());
    EXPECT_EQ(1u, widgets.widgets().size());

    journal.clear();
    screen->start_hide(false);
    EXPECT_FALSE(screen->control().is_visible());
    system.calculate(); // running
    system.calculate(); // ended: the screen leaves in the same step
    EXPECT_EQ((std::vector<std::string>{"start", "finish", "hide finished", "pop"}), journal);
    EXPECT_TRUE(system.stack_empty());
    EXPECT_TRUE(widgets.widgets().empty());
}

TEST_F(Screens, a_screen_hidden_during_its_show_effect_ends_it_without_the_hook)
{
    auto screen = std::make_shared<EffectScreen>(journal);
    system.push(screen);
    system.calculate();
    auto cover = std::make_shared<BasicScreen>();
    system.push(cover);
    system.calculate();
    EXPECT_EQ((std::vector<std::string>{"start", "finish"}), journal);
    EXPECT_TRUE(screen->control().is_visible());
}

TEST_F(Screens, a_modal_screen_draws_the_lower_screens_through_a_fader_covering_the_whole_area)
{
    auto lower = std::make_shared<BasicScreen>();
    lower->control().set_dimensions({32, 32});
    auto modal = std::make_shared<BasicScreen>();
    modal->control().set_dimensions({8, 8});
    system.push(lower);
    system.calculate();
    system.push_modal(modal);
    system.calculate();
    fw::MemoryImage target(32, 32);
    target.Fill(0xFFFFFFFFu);
    fw::Graphics g(&target);
    widgets.DrawWidgets(&g); // the modal root takes the modal state while it draws
    EXPECT_EQ(modal->control().widget(), widgets.modal_widget());
    ASSERT_NE(nullptr, widgets.fader());
    target.Fill(0xFFFFFFFFu);
    widgets.DrawWidgets(&g);
    // White under black of alpha 128, far from the modal screen's rectangle too.
    const uint32_t far = target.GetPixel(31, 31);
    EXPECT_NEAR(127, int((far >> 16) & 0xFF), 2);
    EXPECT_NEAR(127, int(far & 0xFF), 2);

    system.pop_top();
    system.calculate();
    EXPECT_EQ(nullptr, widgets.modal_widget());
}

// A loading screen whose loader the test drives.
struct DrivenLoading : GrmLoadingScreen {
    Preload start_loading(const std::set<std::string>& g) override
    {
        asked = g;
        return preload;
    }
    float actual_progress() override { return actual; }
    bool loaders_idle() override { return idle; }
    void yield_to_loaders() override {}
    ScreenEffect* create_hide_effect() override
    {
        if (hide_effect)
            hide_effect->left = hide_effect->steps;
        return hide_effect;
    }
    CountedEffect* hide_effect = nullptr;
    Preload preload;
    std::set<std::string> asked;
    float actual = 0;
    bool idle = false;
};

struct GroupScreen : BasicScreen {
    GroupScreen() { set_resource_group("menu"); }
    std::shared_ptr<GrmLoadingScreen> create_loading_screen() override { return loading; }
    void on_resources_ready() override
    {
        ++ready;
        BasicScreen::on_resources_ready();
    }
    std::shared_ptr<DrivenLoading> loading = std::make_shared<DrivenLoading>();
    int ready = 0;
};

TEST_F(Screens, a_loading_screen_follows_the_real_progress_and_makes_its_screen_ready_once)
{
    auto screen = std::make_shared<GroupScreen>();
    DrivenLoading& loading = *screen->loading;
    loading.preload = {true, 0, 3}; // an estimate of 0 ms
    system.push(screen);
    system.calculate();
    EXPECT_EQ((std::set<std::string>{"menu"}), loading.asked);
    EXPECT_TRUE(loading.is_top());
    EXPECT_EQ(GrmLoadingScreen::minimum_seconds, loading.expected_seconds());
    EXPECT_EQ(0, screen->ready);

    loading.actual = 0.5f; // real progress far ahead: the bar hurries but never passes it
    float last = 0;
    for (int i = 0; i < 20; ++i) {
        system.calculate();
        EXPECT_LE(loading.progress(), 0.5f + 1e-6f);
        EXPECT_GE(loading.progress(), last);
        last = loading.progress();
        EXPECT_TRUE(std::isfinite(loading.expected_seconds()));
    }
    EXPECT_FLOAT_EQ(0.5f, loading.progress());
    const float before = loading.expected_seconds();
    loading.actual = 0.25f; // a group added late: the bar drops back, the estimate grows
    system.calculate();
    EXPECT_FLOAT_EQ(0.25f, loading.progress());
    EXPECT_GT(loading.expected_seconds(), before);

    loading.actual = 1.0f;
    for (int i = 0; i < 200 && loading.progress() <= 0.9999f; ++i)
        system.calculate();
    EXPECT_EQ(0, screen->ready); // the loaders are still busy
    loading.idle = true;
    system.calculate();
    system.calculate();
    system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    EXPECT_TRUE(screen->control().is_started());
}

TEST_F(Screens, a_loading_screen_with_nothing_to_load_closes_at_once)
{
    auto screen = std::make_shared<GroupScreen>();
    system.push(screen);
    system.calculate();
    system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    EXPECT_EQ(1u, system.stack().size());
}

TEST_F(Screens, a_loading_screen_fading_out_calls_its_ready_callback_only_once)
{
    auto screen = std::make_shared<GroupScreen>();
    CountedEffect fade(screen->loading.get(), 4, journal);
    screen->loading->hide_effect = &fade;
    screen->loading->preload = {true, 100, 1};
    screen->loading->actual = 1.0f;
    screen->loading->idle = true;
    system.push(screen);
    for (int i = 0; i < 30; ++i)
        system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    EXPECT_EQ((std::vector<std::string>{"start", "finish"}), journal);
}

} // namespace
