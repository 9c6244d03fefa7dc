// The screen stack: changes are queued and applied at the next step, shown screens
// are calculated bottom to top once per step, modal screens keep the ones under them.
#include "engine/gui/screen_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::screens::Screen;
using korvo::screens::ScreenSystem;

// Every hook writes "<name>.<hook>" into one shared journal.
struct Journal {
    std::vector<std::string> lines;
    // Joins the lines with single spaces and empties the journal, so each check covers just the
    // hooks since the last take. No hooks give an empty string.
    std::string take()
    {
        std::string all;
        for (const auto& line : lines)
            all += (all.empty() ? "" : " ") + line;
        lines.clear();
        return all;
    }
};

struct TestScreen : Screen {
    TestScreen(Journal& journal, std::string name) : j(journal), n(std::move(name)) {}
    // The destructor writes too, so the journal has to outlive every screen that refers to it.
    ~TestScreen() override { j.lines.push_back(n + ".destroyed"); }
    void init() override { j.lines.push_back(n + ".init"); }
    void uninit() override { j.lines.push_back(n + ".uninit"); }
    void on_push() override { j.lines.push_back(n + ".push"); }
    void on_pop() override { j.lines.push_back(n + ".pop"); }
    void on_shown() override { j.lines.push_back(n + ".shown"); }
    void on_hidden() override { j.lines.push_back(n + ".hidden"); }
    void on_activated() override { j.lines.push_back(n + ".activated"); }
    void on_deactivated() override { j.lines.push_back(n + ".deactivated"); }
    void on_calculate() override
    {
        j.lines.push_back(n + ".calc");
        if (on_calc) {
            // The callback is moved out and cleared before it runs, so it fires once even if
            // on_calculate is entered again. The explicit nullptr is needed because a moved-from
            // std::function has an unspecified state.
            auto once = std::move(on_calc);
            on_calc = nullptr;
            once();
        }
    }
    Journal& j;
    std::string n;
    std::function<void()> on_calc;
};

struct Fixture : ::testing::Test {
    // Declared before the system, so it is destroyed after it and screens still held by the system
    // can log their end.
    Journal j;
    ScreenSystem system;
    std::shared_ptr<TestScreen> make(const std::string& name) { return std::make_shared<TestScreen>(j, name); }
    // Names run from the bottom of the stack to the top, as in "a,b" with b on top. The cast holds
    // because the tests push nothing but TestScreen objects.
    std::string stack() const
    {
        std::string names;
        for (const auto& s : system.stack())
            names += (names.empty() ? "" : ",") + static_cast<TestScreen&>(*s).n;
        return names;
    }
};

using ScreenStack = Fixture;

TEST_F(ScreenStack, changes_wait_for_the_next_step_and_a_push_runs_the_whole_life_cycle)
{
    auto a = make("a");
    system.push(a);
    EXPECT_EQ(&system, a->screen_system()) << "the system is set at once";
    EXPECT_TRUE(system.stack_empty());
    EXPECT_FALSE(system.changes_empty());
    system.calculate();
    EXPECT_EQ("a.push a.init a.shown a.activated a.calc", j.take());
    EXPECT_TRUE(a->is_top() && a->is_shown() && a->is_active());

    auto b = make("b");
    system.push(b);
    system.calculate();
    EXPECT_EQ("a.deactivated a.hidden b.push b.init b.shown b.activated b.calc", j.take())
        << "a plain screen hides the one under it, which is not calculated";

    system.pop_top();
    EXPECT_EQ("a,b", stack()) << "a pop waits too";
    // Drops the test's own reference, leaving the system's as the last. That is why b.destroyed
    // appears right after b.pop, before a is shown.
    b.reset();
    system.calculate();
    EXPECT_EQ("b.deactivated b.hidden b.pop b.destroyed a.shown a.activated a.calc", j.take())
        << "a is not inited again; b dies with its last reference";
}

TEST_F(ScreenStack, a_modal_screen_keeps_the_lower_ones_shown_and_calculated_bottom_first)
{
    auto base = make("base"), plain = make("plain"), modal = make("modal");
    system.push(base);
    system.push(plain);
    system.push_modal(modal);
    system.calculate();
    // Pushes are logged in request order, but init and shown run from the top screen down. Only
    // the top one is activated, and the calculation goes bottom first. base gets its push and
    // nothing more.
    EXPECT_EQ("base.push plain.push modal.push modal.init plain.init modal.shown plain.shown "
              "modal.activated plain.calc modal.calc",
              j.take())
        << "one batch: base is covered by plain before it is ever inited";
    EXPECT_TRUE(plain->is_shown());
    EXPECT_FALSE(plain->is_active());
    EXPECT_FALSE(base->is_shown());
    EXPECT_TRUE(modal->lets_lower_run());

    // Names the top screen by pointer, which takes effect just as pop_top() would.
    system.pop(modal.get());
    system.calculate();
    EXPECT_EQ("modal.deactivated modal.hidden modal.pop plain.activated plain.calc", j.take())
        << "the plain screen stays shown: no second on_shown";
}

TEST_F(ScreenStack, a_change_from_on_calculate_is_applied_in_the_same_step_without_calculating_twice)
{
    auto bottom = make("bottom"), modal = make("modal");
    system.push(bottom);
    system.calculate();
    j.take();
    // Queues the modal from inside the calculation of the screen below it.
    bottom->on_calc = [&] { system.push_modal(modal); };
    system.calculate();
    // The modal is applied and calculated within this step, while bottom, already calculated, does
    // not get a second turn. The next step calculates each of them once.
    EXPECT_EQ("bottom.calc bottom.deactivated modal.push modal.init modal.shown modal.activated modal.calc", j.take());
    system.calculate();
    EXPECT_EQ("bottom.calc modal.calc", j.take());
}

TEST_F(ScreenStack, pop_and_push_apply_in_request_order_and_a_pushed_screen_moves_to_the_top)
{
    auto a = make("a"), b = make("b"), c = make("c");
    system.push(a);
    system.push(b);
    system.calculate();
    j.take();
    // The pop alone would uncover a, but c covers it within the same batch, so a gets no hook at
    // all.
    system.pop_top();
    system.push(c);
    system.calculate();
    EXPECT_EQ("a,c", stack());
    EXPECT_FALSE(a->is_shown()) << "a is covered again by c before the activation pass";
    EXPECT_EQ("b.deactivated b.hidden b.pop c.push c.init c.shown c.activated c.calc", j.take());

    // a already lies at the bottom of "a,c". Pushing it again moves that entry to the top and
    // gives "c,a".
    system.push(a);
    system.calculate();
    EXPECT_EQ("c,a", stack()) << "no second entry";
    EXPECT_EQ("c.deactivated c.hidden a.push a.init a.shown a.activated a.calc", j.take())
        << "on_push runs again; a was never inited before";
}

TEST_F(ScreenStack, pops_that_name_another_screen_change_nothing_but_still_shorten_the_future)
{
    auto a = make("a"), b = make("b");
    system.push(a);
    system.push(b);
    system.calculate();
    j.take();
    // a is not on top. The future stack still loses its last entry, going from a,b to a, but when
    // the change is applied the top is b and the pop is ignored.
    system.pop(a.get());
    ASSERT_EQ(1u, system.future_stack().size());
    EXPECT_EQ(a, system.future_stack()[0]);
    system.calculate();
    EXPECT_EQ("a,b", stack());
    EXPECT_EQ("b.calc", j.take());
    // Three pops for two screens: the last one meets an empty stack.
    system.pop_top();
    system.pop_top();
    system.pop_top();
    system.calculate();
    EXPECT_TRUE(system.stack_empty()) << "a pop on an empty stack does nothing";
}

TEST_F(ScreenStack, full_change_is_told_from_modal_comings_and_goings)
{
    auto plain = make("plain"), modal = make("modal"), other = make("other");
    struct Case {
        const char* what;
        std::function<void()> queue;
        bool full;
    };
    system.push(plain);
    system.push_modal(modal);
    system.calculate();
    // The start is always plain with modal on top. The flag turns true once a plain screen comes
    // or goes: one pop removes just the modal, two pops take the plain screen as well. A modal
    // pushed and popped again leaves no change.
    const Case cases[] = {
        {"a plain push", [&] { system.push(other); }, true},
        {"a modal push", [&] { system.push_modal(other); }, false},
        {"popping the modal", [&] { system.pop_top(); }, false},
        {"popping the modal and the plain", [&] { system.pop_top(); system.pop_top(); }, true},
        {"a modal push popped again", [&] { system.push_modal(other); system.pop_top(); }, false},
        {"a clear", [&] { system.clear(); }, true},
        {"nothing", [] {}, false},
    };
    for (const Case& c : cases) {
        c.queue();
        // Read while the changes are still queued, before any calculate() applies them.
        EXPECT_EQ(c.full, system.full_change_queued()) << c.what;
        // Throws away the stack together with the queued changes and builds the same start for the
        // next case.
        system.reset();
        system.push(plain);
        system.push_modal(modal);
        system.calculate();
    }
}

TEST_F(ScreenStack, init_of_a_screen_covered_in_the_same_batch_waits_until_it_is_uncovered)
{
    auto a = make("a"), b = make("b");
    system.push(a);
    system.push(b);
    system.calculate();
    EXPECT_FALSE(a->is_inited());
    j.take();
    system.pop_top();
    system.calculate();
    EXPECT_EQ("b.deactivated b.hidden b.pop a.init a.shown a.activated a.calc", j.take());
    // Clears the inited state, so a has to be initialised again when it next needs it.
    a->uninit_if_inited();
    system.push(b);
    system.pop_top();
    system.calculate();
    // Looks for a.init alone, so the order of the other hooks in this step is left open.
    EXPECT_NE(std::string::npos, j.take().find("a.init")) << "after uninit it runs again";
}

TEST_F(ScreenStack, suspended_systems_wait_and_resume_activates_the_top)
{
    auto a = make("a"), b = make("b");
    system.push(a);
    system.calculate();
    j.take();
    // Takes effect at once, without a step: the top screen is deactivated but stays on the stack.
    system.suspend();
    EXPECT_EQ("a.deactivated", j.take());
    system.push(b);
    // While suspended a step does nothing: b stays queued and even a is not calculated.
    system.calculate();
    EXPECT_EQ("", j.take());
    EXPECT_EQ("a", stack());
    // Activates the screen that is on top now, which is still a. The waiting push of b is applied
    // by the calculate() after it.
    system.resume();
    EXPECT_EQ("a.activated", j.take());
    system.calculate();
    EXPECT_EQ("a,b", stack());
}

TEST_F(ScreenStack, reset_and_clear)
{
    auto a = make("a"), b = make("b");
    system.push(a);
    system.push_modal(b);
    system.calculate();
    j.take();
    system.clear();
    system.calculate();
    // Screens leave from the top down. a has no deactivated line because the modal b above it was
    // the active screen.
    EXPECT_EQ("b.deactivated b.hidden b.pop a.hidden a.pop", j.take());
    EXPECT_FALSE(a->is_in_system());

    system.push(a);
    system.calculate();
    j.take();
    system.push(b);
    // Unlike clear(), this works at once: it drops the stacked a and the queued push of b without
    // waiting for a step.
    system.reset();
    EXPECT_EQ("", j.take()) << "reset calls no hook";
    EXPECT_TRUE(system.stack_empty());
    EXPECT_TRUE(system.changes_empty());
    EXPECT_FALSE(a->is_in_system());
}

TEST_F(ScreenStack, close_pops_the_screen_itself)
{
    auto a = make("a");
    system.push(a);
    system.calculate();
    // Queues a pop of this very screen through the system it belongs to, so it keeps its place
    // until calculate().
    a->close();
    EXPECT_TRUE(a->is_top()) << "until the next step";
    system.calculate();
    EXPECT_TRUE(system.stack_empty());
}

} // namespace
