// The control and its widget: geometry hooks, the mouse callbacks by click code, hit
// tests by rectangle, mask and parent, the tree on destruction, starting before the
// first draw, and visibility under a show/hide effect.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"
#include "engine/gui/control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using korvo::engine::Control;
using korvo::engine::ControlEffect;
using P = korvo::math::Point2<int>;

// A control that writes a line into a shared journal for each hook it receives, so that tests can
// compare the calls and their order across several controls. It holds the journal by reference, so
// the journal must outlive the control; the tests declare it first for that reason.
struct Hooked : Control {
    explicit Hooked(std::vector<std::string>& j, std::string n = "c") : journal(j), name(std::move(n)) {}
    void correct_position(P&) override { journal.push_back(name + " correct_position"); }
    void on_position_changed() override { journal.push_back(name + " position"); }
    void on_dimensions_changed() override { journal.push_back(name + " dimensions"); }
    void on_visibility_changed() override { journal.push_back(name + " visibility"); }
    void on_start() override
    {
        // The line goes in before the base method runs, so whatever the base sets off in turn is
        // logged after it. on_stop keeps the same order.
        journal.push_back(name + " start");
        Control::on_start();
    }
    void on_stop() override
    {
        journal.push_back(name + " stop");
        Control::on_stop();
    }
    void on_detached() override { journal.push_back(name + " detached"); }
    // Seconds are logged as whole milliseconds, so 0.5 is written as "update 500".
    void on_update(float seconds) override { journal.push_back(name + " update " + std::to_string(int(seconds * 1000))); }
    void on_select_press(int x, int y) override { mouse("select_press", x, y); }
    void on_select_release(int x, int y) override { mouse("select_release", x, y); }
    void on_select_double_click(int x, int y) override { mouse("select_double", x, y); }
    void on_context_press(int x, int y) override { mouse("context_press", x, y); }
    void on_context_release(int x, int y) override { mouse("context_release", x, y); }
    void on_context_double_click(int x, int y) override { mouse("context_double", x, y); }
    void mouse(const char* what, int x, int y)
    {
        journal.push_back(name + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
    }
    std::vector<std::string>& journal;
    std::string name;
};

TEST(ControlGeometry, runs_its_hooks_only_for_real_changes)
{
    std::vector<std::string> j;
    Hooked c(j);
    // The negative width is cut to 0. The height still changes from 0 to 10, so the dimensions
    // hook runs once.
    c.set_dimensions({-5, 10});
    EXPECT_EQ((P{0, 10}), c.dimensions());
    // Equal to the size after the cut, so no hook runs. The position 0,0 on the next line is
    // likewise where a new control already stands.
    c.set_dimensions({0, 10});
    c.set_position({0, 0});
    c.set_position({3, 4});
    // A repeated position must not even reach correct_position, which is why the expected list has
    // it once.
    c.set_position({3, 4});
    const std::vector<std::string> expected = {"c dimensions", "c correct_position", "c position"};
    EXPECT_EQ(expected, j);
}

TEST(ControlMouse, forwards_each_click_code_to_its_hook_in_widget_coordinates)
{
    struct Case {
        bool down;
        int code;
        const char* heard; // empty: no hook
    };
    // The sign of the code picks the hook family, positive for select and negative for context,
    // and a size of 2 means a double click on the way down. A release with code 2, and code 3 in
    // either direction, reach no hook.
    const Case cases[] = {
        {true, 1, "c select_press 5,6"},     {true, 2, "c select_double 5,6"},
        {true, -1, "c context_press 5,6"},   {true, -2, "c context_double 5,6"},
        {true, 3, ""},                       {false, 1, "c select_release 5,6"},
        {false, -1, "c context_release 5,6"}, {false, 2, ""},
        {false, 3, ""},
    };
    for (const Case& k : cases) {
        std::vector<std::string> j;
        fw::WidgetManager widgets;
        Hooked c(j);
        // With the control at 10,20 the mouse at 15,26 must arrive as 5,6, relative to the
        // control's own corner.
        c.set_position({10, 20});
        c.set_dimensions({50, 50});
        widgets.AddWidget(c.widget());
        // Drops the lines the geometry calls have just written, leaving those of the mouse.
        j.clear();
        if (k.down) {
            widgets.MouseDown(15, 26, k.code);
        } else {
            // A release is tested after a press on the same control, as it happens in play. The
            // press writes its own line, which is cleared before the release.
            widgets.MouseDown(15, 26, 1);
            j.clear();
            widgets.MouseUp(15, 26, k.code);
        }
        const std::vector<std::string> expected = *k.heard ? std::vector<std::string>{k.heard} : std::vector<std::string>{};
        EXPECT_EQ(expected, j) << "code " << k.code << (k.down ? " down" : " up");
    }
}

TEST(ControlHitTest, needs_the_rectangle_the_mask_and_every_parent)
{
    Control parent;
    parent.set_position({100, 100});
    parent.set_dimensions({50, 50});
    Control child;
    parent.add_child(&child);
    // Relative to the parent, so on the screen the child covers x from 140 up to 170, while the
    // parent ends at 150. The part from 150 on is what the parent test cuts away.
    child.set_position({40, 0});
    child.set_dimensions({30, 30});
    // Smaller than the 40 by 40 control on purpose, so that points inside the control can lie
    // outside the mask.
    auto mask = std::make_shared<fw::MemoryImage>(20, 10);
    mask->Fill(0xFF000000u);
    // White with zero alpha: the point is refused because of its alpha, whatever its colour.
    mask->SetPixel(1, 1, 0x00FFFFFFu);
    Control masked;
    masked.set_dimensions({40, 40});
    masked.set_input_mask(mask);
    struct Case {
        Control* control;
        P point;
        bool inside;
    };
    // The left and top edges belong to the rectangle and the right one does not: x 100 is inside,
    // while 100 + 50 = 150 is already outside.
    const Case cases[] = {
        {&parent, {100, 100}, true}, {&parent, {150, 100}, false}, {&parent, {99, 120}, false},
        {&child, {145, 110}, true},  {&child, {155, 110}, false}, // inside the child, outside its parent
        {&masked, {0, 0}, true},     {&masked, {1, 1}, false},    // a clear pixel of the mask
        {&masked, {25, 5}, false},   {&masked, {5, 15}, false},   // past the mask's size
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.inside, k.control->is_point_inside(k.point)) << k.point.x << "," << k.point.y;
}

TEST(ControlTree, a_destroyed_parent_detaches_each_child_once_and_leaves_it_alive)
{
    std::vector<std::string> j;
    fw::WidgetManager widgets;
    // These two live in the outer scope and the parent in the inner one, so the parent dies first
    // while its children are still in use.
    Hooked a(j, "a"), b(j, "b");
    {
        auto parent = std::make_unique<Hooked>(j, "parent");
        widgets.AddWidget(parent->widget());
        parent->add_child(&a);
        parent->add_child(&b);
        EXPECT_EQ(parent.get(), a.parent());
        j.clear();
    }
    // The children are detached in the order they were added, and each appears once.
    EXPECT_EQ((std::vector<std::string>{"a detached", "b detached"}), j);
    // Both sides of the link are checked, the control's parent and the widget's, since a pointer
    // left in either would dangle now.
    EXPECT_EQ(nullptr, a.parent());
    EXPECT_EQ(nullptr, b.widget()->parent());
    EXPECT_TRUE(widgets.widgets().empty());
    // A vitality token outlives the control and tells that it is gone.
    korvo::VitalityInformer::Token token;
    {
        Control gone;
        // Taken while the control lives and read after its end, so the flag behind the token must
        // not be stored in the control itself.
        token = gone.vitality();
        EXPECT_TRUE(*token);
    }
    EXPECT_FALSE(*token);
}

TEST(ControlStart, a_subtree_starts_once_before_its_first_draw_and_again_after_a_stop)
{
    std::vector<std::string> j;
    fw::WidgetManager widgets;
    Hooked root(j, "root"), child(j, "child");
    // Only the root gets a size. The child stays empty and still has to be started with its
    // parent.
    root.set_dimensions({10, 10});
    root.add_child(&child);
    widgets.AddWidget(root.widget());
    j.clear();
    fw::MemoryImage target(16, 16);
    fw::Graphics g(&target);
    widgets.DrawWidgets(&g);
    // The second draw must add nothing to the journal: a started control is not started again.
    widgets.DrawWidgets(&g);
    EXPECT_EQ((std::vector<std::string>{"root start", "child start"}), j);
    EXPECT_TRUE(child.is_started());
    j.clear();
    root.stop();
    EXPECT_EQ((std::vector<std::string>{"root stop", "child stop"}), j);
    j.clear();
    // Stopping clears the started state, so the next draw starts the subtree again, parent before
    // child.
    widgets.DrawWidgets(&g);
    EXPECT_EQ((std::vector<std::string>{"root start", "child start"}), j);
}

// An effect that finishes after a number of updates.
struct StepEffect : ControlEffect {
    void apply(fw::Graphics&) override {}
    void update(float) override { ++steps; }
    bool is_drawn() const override { return true; }
    // False by default, which holds back the control's own on_update while the effect runs.
    bool is_updated() const override { return updates_control; }
    // With the default length the effect ends on its second update after a start.
    bool is_finished() const override { return steps >= length; }
    void set_direction(bool show) override { shows = show; }
    // Resets the count, so the same effect object can run more than once.
    void start() override { steps = 0; }
    int steps = 0, length = 2;
    bool shows = false, updates_control = false;
};

TEST(ControlEffect, hiding_waits_for_the_effect_and_a_hide_turns_a_running_show_around)
{
    std::vector<std::string> j;
    fw::WidgetManager widgets;
    Hooked c(j);
    widgets.AddWidget(c.widget());
    auto effect = std::make_shared<StepEffect>();
    c.set_effect(effect);
    EXPECT_EQ(&c, effect->target());
    c.set_visible(true); // showing
    EXPECT_TRUE(c.is_visible());
    EXPECT_TRUE(effect->showing && effect->shows);
    c.set_visible(false); // turned to hiding; still visible
    EXPECT_TRUE(effect->hiding && !effect->shows);
    EXPECT_TRUE(c.is_visible());
    // The first update brings the effect to step 1 of 2, so the control stays visible. The second
    // finishes it, and only then does the control become hidden.
    widgets.UpdateFrame();
    EXPECT_TRUE(c.is_visible());
    widgets.UpdateFrame();
    EXPECT_FALSE(c.is_visible());
    EXPECT_FALSE(effect->showing || effect->hiding);
    // While the effect ran and held the control's own update back, on_update did not run.
    for (const auto& line : j)
        EXPECT_EQ(std::string::npos, line.find("update")) << line;
}

// An effect that runs until told to finish and lets its controls draw or not.
struct GateEffect : ControlEffect {
    // Both answers are fixed at construction, so the effect keeps its state however many frames
    // pass.
    explicit GateEffect(bool drawn, bool finished) : drawn(drawn), finished(finished) {}
    void apply(fw::Graphics&) override {}
    void update(float) override {}
    bool is_drawn() const override { return drawn; }
    bool is_updated() const override { return true; }
    bool is_finished() const override { return finished; }
    void set_direction(bool) override {}
    void start() override {}
    bool drawn, finished;
};

// Counts its own draws, so a test can tell whether drawing reached this control.
struct Drawn : Control {
    void on_draw(fw::Graphics&) override { ++draws; }
    int draws = 0;
};

TEST(ControlEffect, a_control_draws_only_when_the_nearest_running_effect_above_it_draws)
{
    // The values also index the names below, so the two lists must keep the same order.
    enum Gate { none, drawing, hidden, finished };
    const char* const names[] = {"no effect", "a drawing effect", "a hiding effect", "a finished effect"};
    // The parent's effect decides while it runs, even against the grandparent: hidden above
    // drawing still draws. A finished effect no longer counts, so hidden above finished falls back
    // to the grandparent and does not draw.
    const struct {
        Gate grandparent, parent;
        bool child_draws;
    } cases[] = {
        {none, none, true},         {none, drawing, true},       {none, hidden, false},
        {none, finished, true},     {drawing, none, true},       {hidden, none, false},
        {finished, none, true},     {hidden, drawing, true},     {drawing, hidden, false},
        {hidden, hidden, false},    {hidden, finished, false},   {finished, hidden, false},
        {drawing, drawing, true},   {finished, finished, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("grandparent with ") + names[c.grandparent] + ", parent with " + names[c.parent]);
        fw::WidgetManager widgets;
        Drawn grandparent, parent, child;
        for (Control* control : {static_cast<Control*>(&grandparent), static_cast<Control*>(&parent),
                                 static_cast<Control*>(&child)})
            control->set_dimensions({10, 10});
        grandparent.add_child(&parent);
        parent.add_child(&child);
        // Adding the topmost widget is enough, as its children are drawn through it.
        widgets.AddWidget(grandparent.widget());
        const auto gate = [](Control& control, Gate kind) {
            if (kind == none)
                return;
            // Hidden before the effect is attached, so that the later show is a real change and
            // the effect has something to run for.
            control.set_visible(false);
            // A finished effect is also built as a drawing one, so the hidden kind is the single
            // one that refuses to draw.
            control.set_effect(std::make_shared<GateEffect>(kind != hidden, kind == finished));
            control.set_visible(true); // a running effect starts showing; a finished one shows at once
        };
        gate(grandparent, c.grandparent);
        gate(parent, c.parent);
        const auto running = [](Gate kind) { return kind == drawing || kind == hidden; };
        // Confirms the setup before the draw: the child has no effect of its own, but must report
        // one that runs on either control above it.
        ASSERT_EQ(running(c.parent) || running(c.grandparent), child.is_effect_running());
        fw::MemoryImage target(16, 16);
        fw::Graphics g(&target);
        widgets.DrawWidgets(&g);
        EXPECT_EQ(c.child_draws ? 1 : 0, child.draws);
    }
}

} // namespace
