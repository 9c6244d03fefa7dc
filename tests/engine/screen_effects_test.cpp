// Screens with show and hide effects, the change-screen transition, the fader under a
// modal screen, and the loading screen's progress with its one ready callback.
#include "a3d_source.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/a3d/scene.h"
#include "engine/gui/basic_screen.h"
#include "engine/gui/change_screen_effect.h"
#include "engine/gui/engine_screen_system.h"
#include "engine/gui/input_processor.h"
#include "engine/gui/loading_screen.h"
#include "engine/gui/screen_control.h"
#include "engine/gui/screen_effect.h"

#include <gtest/gtest.h>

#include <chrono>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace korvo::engine;

// An effect that runs for a number of screen steps.
struct CountedEffect : ScreenEffect {
    // The effect has no steps left until someone copies steps into left; the screens below do that
    // when they hand the effect out. The journal is held by reference and shared with the test.
    CountedEffect(BasicScreen* screen, int steps_, std::vector<std::string>& j) : ScreenEffect(screen), steps(steps_), journal(j) {}
    void start() override { journal.push_back("start"); }
    void finish() override { journal.push_back("finish"); }
    // Tests the old value and then counts down. With left at 2 the answers are true, true, false,
    // so the effect ends on the third call. The last call leaves -1, which is why left is refilled
    // before each run.
    bool is_running() override { return left-- > 0; }
    int steps;
    int left = 0;
    std::vector<std::string>& journal;
};

struct EffectScreen : BasicScreen {
    // The effects are members, so the raw pointers returned below stay valid as long as the screen
    // does. The show effect runs two steps, the hide effect one.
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
    // These two entries tell an effect that ran to its end from one that was cut short, since
    // finish is logged in both cases.
    void on_show_effect_finished() override { journal.push_back("show finished"); }
    void on_hide_effect_finished() override { journal.push_back("hide finished"); }
    void on_pop() override
    {
        // Logged before the base class does its part, so the entry marks the moment the screen is
        // told to leave.
        journal.push_back("pop");
        BasicScreen::on_pop();
    }
    std::vector<std::string>& journal;
    CountedEffect show, hide;
    bool with_show = true;
};

// The widget manager is declared before the system that refers to it, so it is built first and
// destroyed last.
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
    // The second of the effect's two steps: still just "start" in the journal. The next call gets
    // the false answer and ends it.
    EXPECT_EQ(1u, journal.size());
    system.calculate();
    EXPECT_EQ((std::vector<std::string>{"start", "finish", "show finished"}), journal);
    EXPECT_TRUE(screen->control().is_visible());
    // The effect's own control has been removed, and only the root is left.
    EXPECT_EQ(1u, widgets.widgets().size());

    journal.clear();
    screen->start_hide(false);
    // The root disappears as soon as the hiding starts, before the effect has run a single step.
    EXPECT_FALSE(screen->control().is_visible());
    system.calculate(); // running
    system.calculate(); // ended: the screen leaves in the same step
    // The order is part of the check: the effect finishes, then the hook is told, and only then
    // does the screen leave the stack.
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
    // Comes after one step of two, so the show effect is still running when the plain screen
    // covers this one.
    system.push(cover);
    system.calculate();
    // finish is still called, so the effect can clean up, but "show finished" is missing because
    // the effect did not reach its end.
    EXPECT_EQ((std::vector<std::string>{"start", "finish"}), journal);
    // The effect had hidden the root. It has to be visible again here, or the screen would stay
    // blank once it is uncovered.
    EXPECT_TRUE(screen->control().is_visible());
}

TEST_F(Screens, a_modal_screen_draws_the_lower_screens_through_a_fader_covering_the_whole_area)
{
    auto lower = std::make_shared<BasicScreen>();
    // As large as the target, while the modal screen is only 8 x 8, so most of the area shows the
    // lower screen through the fader.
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
    // The first pass put the modal state in place, so the measured pass starts again from clean
    // white.
    target.Fill(0xFFFFFFFFu);
    widgets.DrawWidgets(&g);
    // White under black of alpha 128, far from the modal screen's rectangle too.
    const uint32_t far = target.GetPixel(31, 31);
    // 255 * (1 - 128 / 255) is 127, with 2 allowed either way for rounding in the blend.
    EXPECT_NEAR(127, int((far >> 16) & 0xFF), 2);
    EXPECT_NEAR(127, int(far & 0xFF), 2);

    system.pop_top();
    system.calculate();
    // Once the modal screen is gone the manager must not go on treating its widget as modal.
    EXPECT_EQ(nullptr, widgets.modal_widget());
}

// A screen that counts how often it was pushed onto the stack.
struct CountedScreen : BasicScreen {
    void on_push() override
    {
        // Counts first and then lets the base class do its usual work, so the screen behaves like
        // any other.
        ++pushes;
        BasicScreen::on_push();
    }
    int pushes = 0;
};

// An animation that plays for a tenth of a second (ten steps without an application).
std::shared_ptr<korvo::engine::a3d::Animation> tenth_of_a_second()
{
    std::string error;
    auto animation = korvo::tools::animation_from_source(R"(<animation>
  <object name="q" texture="t" width="16" height="8"><position time="0" x="0" y="0"/><position time="0.1" x="0" y="0"/></object>
</animation>)",
                                                         error);
    // Not fatal, so a null animation can be returned; the error text says why the source was
    // refused.
    EXPECT_TRUE(animation) << error;
    return animation;
}

struct ChangeScreens : Screens {
    ChangeScreens()
    {
        // The effect is installed only after this first screen is on the stack, so each test
        // begins with an idle transition and one active screen.
        system.push(first);
        system.calculate(); // an empty stack changes without the transition
        EXPECT_TRUE(first->is_top());
        // Runs when the screen has become fully covered, so covered tells how many times a cover
        // was completed.
        effect->set_finish_callback([this] { ++covered; });
        system.set_change_screen_effect(effect);
    }
    std::shared_ptr<CountedScreen> first = std::make_shared<CountedScreen>();
    std::shared_ptr<CountedScreen> second = std::make_shared<CountedScreen>();
    // Uses system, which is safe to refer to here because the base fixture has been built by then.
    std::shared_ptr<ChangeScreenEffect> effect = std::make_shared<ChangeScreenEffect>(system, tenth_of_a_second());
    int covered = 0;
};

TEST_F(ChangeScreens, a_full_change_waits_under_the_cover_and_happens_once)
{
    system.push(second);
    std::vector<ChangeScreenEffect::State> phases;
    float last_progress = 0;
    // Runs a fixed number of steps instead of stopping at idle, so a transition that started over
    // would show up as additional phases.
    for (int step = 0; step < 100; ++step) {
        system.calculate();
        const ChangeScreenEffect::State state = effect->state();
        // Keeps a state only when it differs from the last one, so the list holds the order of the
        // phases and not their length.
        if (phases.empty() || phases.back() != state)
            phases.push_back(state);
        if (state == ChangeScreenEffect::state_before_change) {
            EXPECT_TRUE(first->is_top()) << "the change waits until the screen is covered";
            EXPECT_GE(effect->progress(), last_progress);
            last_progress = effect->progress();
        }
    }
    // The new screen is put in place in the single phase between covering and uncovering, when the
    // change cannot be seen.
    EXPECT_EQ((std::vector<ChangeScreenEffect::State>{
                  ChangeScreenEffect::state_before_change, ChangeScreenEffect::state_screen_changing,
                  ChangeScreenEffect::state_after_change, ChangeScreenEffect::state_idle}),
              phases);
    EXPECT_EQ(1, covered);
    // The push is held back while the cover closes and must not be carried out again when the
    // system resumes.
    EXPECT_EQ(1, second->pushes);
    EXPECT_TRUE(second->is_top());
    EXPECT_TRUE(second->is_active());
    EXPECT_FALSE(system.is_suspended());
    EXPECT_EQ(0.f, effect->progress());
}

TEST_F(ChangeScreens, a_started_change_keeps_advancing_while_it_holds_the_system_suspended)
{
    system.push(second);
    system.calculate();
    ASSERT_EQ(ChangeScreenEffect::state_before_change, effect->state());
    EXPECT_TRUE(system.is_suspended());
    // The old screen is already inactive although it is still on top, so it takes no part while it
    // is being covered.
    EXPECT_FALSE(first->is_active());
    // The overlay is attached as a child of the top screen's widget, which is why it has to move
    // when the top screen changes.
    EXPECT_EQ(1u, first->control().widget()->children().size()) << "the overlay covers the top screen";
    const float started = effect->progress();
    system.calculate();
    system.calculate();
    // If suspension also stopped the transition, nothing would ever release the system, and the
    // change would hang.
    EXPECT_GT(effect->progress(), started) << "a suspended step advances the transition";
    // The step limit turns a transition that never ends into a failed check below instead of an
    // endless loop.
    for (int step = 0; step < 50 && effect->in_progress(); ++step)
        system.calculate();
    EXPECT_FALSE(effect->in_progress());
    EXPECT_FALSE(system.is_suspended());
    EXPECT_TRUE(second->is_top());
    EXPECT_TRUE(first->control().widget()->children().empty());
    EXPECT_TRUE(second->control().widget()->children().empty()) << "the overlay leaves when it ends";
}

TEST_F(ChangeScreens, without_the_covering_animation_the_cover_completes_in_the_first_step)
{
    // Holds for one transition: the final check finds the setting back at true.
    effect->set_animate_before(false, true);
    system.push(second);
    system.calculate();
    EXPECT_EQ(1, covered);
    // One calculate has covered the screen, changed it and gone on to the uncovering, so no step
    // is left in state_before_change.
    EXPECT_EQ(ChangeScreenEffect::state_after_change, effect->state());
    EXPECT_TRUE(second->is_top());
    for (int step = 0; step < 50 && effect->in_progress(); ++step)
        system.calculate();
    EXPECT_FALSE(effect->in_progress());
    EXPECT_TRUE(effect->animate_before()) << "restored when the transition ended";
}

TEST_F(ChangeScreens, a_change_that_empties_the_stack_or_a_modal_push_goes_at_once)
{
    auto modal = std::make_shared<CountedScreen>();
    // The screen below stays visible under a modal one, and the change is made in the same step
    // without a cover.
    system.push_modal(modal);
    system.calculate();
    EXPECT_TRUE(modal->is_top());
    EXPECT_FALSE(effect->in_progress());
    // With no next screen to uncover, the stack is emptied directly.
    system.clear();
    system.calculate();
    EXPECT_TRUE(system.stack_empty());
    EXPECT_FALSE(effect->in_progress());
}

TEST_F(ChangeScreens, a_disabled_effect_lets_every_change_through)
{
    effect->set_enabled(false);
    system.push(second);
    system.calculate();
    EXPECT_TRUE(second->is_top());
    // The screen has changed although the callback never ran, so the change did not go through the
    // cover at all.
    EXPECT_EQ(0, covered);
    EXPECT_FALSE(system.is_suspended());
}

// A loading screen whose loader the test drives.
struct DrivenLoading : GrmLoadingScreen {
    Preload start_loading(const std::set<std::string>& g) override
    {
        // Remembers the groups it was asked for and returns what the test prepared in preload.
        // That has to be filled in before the screen is pushed, since loading starts in the first
        // calculate.
        asked = g;
        return preload;
    }
    float actual_progress() override { return actual; }
    bool loaders_idle() override { return idle; }
    // Only counts, so the tests do not spend real time waiting.
    void yield_to_loaders() override { ++yields; }
    ScreenEffect* create_hide_effect() override
    {
        // Without an effect the null goes back as it is, and the loading screen leaves without
        // fading. With one, its countdown is refilled here, at the start of the run.
        if (hide_effect)
            hide_effect->left = hide_effect->steps;
        return hide_effect;
    }
    CountedEffect* hide_effect = nullptr;
    Preload preload;
    std::set<std::string> asked;
    float actual = 0;
    bool idle = false;
    int yields = 0;
};

struct GroupScreen : BasicScreen {
    // The group is what calls for a loading screen, and it is the name that start_loading later
    // receives.
    GroupScreen() { set_resource_group("menu"); }
    // Hands out the instance made with the screen, so a test can set it up before the push and
    // drive it afterwards.
    std::shared_ptr<GrmLoadingScreen> create_loading_screen() override { return loading; }
    void on_resources_ready() override
    {
        // Counts the announcements; going on to the base class keeps the normal start of the
        // screen.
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
    // An estimate of 0 ms is raised to the minimum, so the bar has a length of time to run over.
    EXPECT_EQ(GrmLoadingScreen::minimum_seconds, loading.expected_seconds());
    EXPECT_EQ(0, screen->ready);

    loading.actual = 0.5f; // real progress far ahead: the bar hurries but never passes it
    float last = 0;
    for (int i = 0; i < 20; ++i) {
        system.calculate();
        // The small allowance is for float rounding; apart from it, the bar may not get ahead of
        // the real progress.
        EXPECT_LE(loading.progress(), 0.5f + 1e-6f);
        EXPECT_GE(loading.progress(), last);
        last = loading.progress();
        // Started from an estimate of zero, the expected time could become infinite or not a
        // number if the bar's speed were worked out by a plain division.
        EXPECT_TRUE(std::isfinite(loading.expected_seconds()));
    }
    EXPECT_FLOAT_EQ(0.5f, loading.progress());
    const float before = loading.expected_seconds();
    loading.actual = 0.25f; // a group added late: the bar drops back, the estimate grows
    system.calculate();
    EXPECT_FLOAT_EQ(0.25f, loading.progress());
    EXPECT_GT(loading.expected_seconds(), before);

    loading.actual = 1.0f;
    // Stops when the bar is practically full, with a limit of 200 steps in case it never gets
    // there.
    for (int i = 0; i < 200 && loading.progress() <= 0.9999f; ++i)
        system.calculate();
    // A full bar is not enough: the screen becomes ready only when the loaders are idle as well.
    EXPECT_EQ(0, screen->ready); // the loaders are still busy
    loading.idle = true;
    // More steps than the closing needs, so that a second ready call would have time to happen and
    // be counted.
    system.calculate();
    system.calculate();
    system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    EXPECT_TRUE(screen->control().is_started());
}

TEST_F(Screens, a_loading_screen_leaves_the_processor_to_busy_loaders_only)
{
    struct Case {
        const char* name;
        bool idle;
        int yields;
    };
    // One step is measured for each case: with busy loaders the processor is given up once, with
    // idle ones not at all.
    for (const Case& c : {Case{"loaders at work", false, 1}, Case{"loaders idle", true, 0}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own manager and system, so the screen of the first case cannot affect
        // the second.
        fw::WidgetManager fresh_widgets;
        ScreenSystem fresh{fresh_widgets};
        auto screen = std::make_shared<GroupScreen>();
        DrivenLoading& loading = *screen->loading;
        loading.preload = {true, 1000, 3};
        fresh.push(screen);
        fresh.calculate();
        // Real progress is complete, so only the estimated second holds the bar back.
        loading.actual = 1.0f;
        loading.idle = c.idle;
        const float before = loading.progress();
        // Taken after the first calculate, because the step that opened the loading screen may
        // have yielded too.
        const int yields_before = loading.yields;
        fresh.calculate();
        EXPECT_EQ(c.yields, loading.yields - yields_before);
        EXPECT_GT(loading.progress(), before) << "the bar moves on either way";
        EXPECT_EQ(0, screen->ready) << "the bar has a second to go";
    }
}

// The default yield, with loaders that say when they are done.
struct PolledLoading : GrmLoadingScreen {
    using GrmLoadingScreen::yield_to_loaders;
    // Counts the looks and reports idle from the look numbered idle_from on. With 3 the answers
    // are false, false, true.
    bool loaders_idle() override { return ++polls >= idle_from; }
    int idle_from = 0;
    int polls = 0;
};

TEST_F(Screens, a_loading_screens_yield_ends_when_the_loaders_are_done_or_its_time_is_up)
{
    PolledLoading loading;
    loading.idle_from = 3;
    const auto start = std::chrono::steady_clock::now();
    loading.yield_to_loaders();
    const auto took = std::chrono::steady_clock::now() - start;
    // Holds however slow the machine is: the yield may run out of time earlier, but it must not
    // look again after the third answer.
    EXPECT_LE(loading.polls, 3) << "it wakes on the first look that finds them idle";
    // A busy machine can let the yield's time run out between two looks.
    if (took < std::chrono::milliseconds(GrmLoadingScreen::yield_ms)) {
        // Checked only when the yield came back before its time was up, for then the idle answer
        // must have ended it.
        EXPECT_EQ(3, loading.polls);
    }

    PolledLoading busy;
    // Far more looks than fit into one yield, so these loaders never count as done.
    busy.idle_from = 1 << 30;
    busy.yield_to_loaders();
    EXPECT_GE(busy.polls, 1);
    // One look for each poll interval that fits into the yield, plus one for the look before the
    // first wait.
    EXPECT_LE(busy.polls, GrmLoadingScreen::yield_ms / GrmLoadingScreen::yield_poll_ms + 1)
        << "busy loaders get at most the yield's length";
}

TEST_F(Screens, a_loading_screen_with_nothing_to_load_closes_at_once)
{
    auto screen = std::make_shared<GroupScreen>();
    // preload is left at its defaults here, which stand for nothing to load.
    system.push(screen);
    system.calculate();
    system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    // The loading screen has left the stack and not merely closed, so only the screen itself
    // remains.
    EXPECT_EQ(1u, system.stack().size());
}

TEST_F(Screens, a_loading_screen_fading_out_calls_its_ready_callback_only_once)
{
    auto screen = std::make_shared<GroupScreen>();
    // Four steps keep the loading screen on the stack for a while after it has decided to close,
    // and in each of them the conditions for being ready still hold.
    CountedEffect fade(screen->loading.get(), 4, journal);
    screen->loading->hide_effect = &fade;
    screen->loading->preload = {true, 100, 1};
    screen->loading->actual = 1.0f;
    screen->loading->idle = true;
    system.push(screen);
    // Enough for the whole run: about ten steps of 10 ms for the 100 ms estimate, then four for
    // the fade, with some to spare.
    for (int i = 0; i < 30; ++i)
        system.calculate();
    EXPECT_EQ(1, screen->ready);
    EXPECT_TRUE(screen->is_top());
    // One start and one finish: the closing was begun once and not again in each step of the fade.
    EXPECT_EQ((std::vector<std::string>{"start", "finish"}), journal);
}

} // namespace
