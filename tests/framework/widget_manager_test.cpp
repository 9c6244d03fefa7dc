// The widget manager: input goes to the widget under the mouse and then to the input
// processor, the pop-up closes on a click outside it, a modal widget keeps input from
// the widgets under it and draws them through its fader, keys go to the focus widget.
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "framework/widget.h"
#include "framework/widget_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Widget that writes the events it receives into a journal shared with the other boxes, so one
// string shows both what arrived and in which order. The journal is held by reference and must
// outlive the box. Key releases and updates leave no entry, so expected strings don't mention
// them.
struct Box : fw::Widget {
    Box(std::vector<std::string>& j, std::string n, int x, int y, int w, int h) : journal(j), name(std::move(n))
    {
        Resize(x, y, w, h);
    }
    void MouseDown(int x, int y, int code) override
    {
        journal.push_back(name + " down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
    }
    void MouseUp(int x, int y, int code) override { journal.push_back(name + " up"); }
    void MouseEnter() override { journal.push_back(name + " enter"); }
    void MouseLeave() override { journal.push_back(name + " leave"); }
    void KeyDown(int key) override { journal.push_back(name + " key " + std::to_string(key)); }
    void Update() override { ++updates; }
    void Draw(fw::Graphics*) override { journal.push_back(name + " draw"); }
    std::vector<std::string>& journal;
    std::string name;
    int updates = 0;
};

// A widget that scrolls: it takes the wheel and tells it.
struct Scroller : Box {
    using Box::Box;
    void MouseWheel(int notches) override { journal.push_back(name + " wheel " + std::to_string(notches)); }
};

// Only presses and key events are written down. Moves, mouse releases and the wheel are swallowed,
// so a string such as "child up" stays free of processor entries even with a processor set.
struct Processor : fw::InputProcessorBase {
    explicit Processor(std::vector<std::string>& j) : journal(j) {}
    void on_mouse_move(int x, int y) override {}
    void on_mouse_down(int x, int y, int c) override { journal.push_back("processor down"); }
    void on_mouse_up(int, int, int) override {}
    void on_mouse_wheel(int) override {}
    void on_mouse_hover(int, int) override {}
    void on_mouse_leave() override {}
    void on_key_up(int key) override { journal.push_back("processor key up " + std::to_string(key)); }
    void on_key_down(int key) override { journal.push_back("processor key " + std::to_string(key)); }
    void on_key_char(uint16_t) override {}
    std::vector<std::string>& journal;
};

struct Fader : fw::WidgetsFaderEffect {
    explicit Fader(std::vector<std::string>& j) : journal(j) {}
    bool is_started() const override { return started; }
    void end(fw::Graphics*) override { started = false, journal.push_back("fader end"); }
    // The cast is unchecked, so a test using this fader may put only Box widgets under the modal
    // one. A plain fw::Widget there would be undefined behaviour.
    void draw_widget(fw::Widget* w) override { journal.push_back("fader draws " + static_cast<Box*>(w)->name); }
    void begin() override { started = true, journal.push_back("fader begin"); }
    void update(float) override { journal.push_back("fader update"); }
    std::vector<std::string>& journal;
    bool started = false;
};

// The widgets are locals of the test bodies, so they are destroyed before these members: the
// manager and the journal outlive them.
struct Manager : ::testing::Test {
    std::vector<std::string> j;
    fw::WidgetManager wm;
    // Joins the entries with " | " and empties the journal, so an expectation covers only what
    // happened since the previous take(). With no entries the result is "", which is how tests
    // state that nothing was delivered.
    std::string take()
    {
        std::string all;
        for (auto& l : j)
            all += (all.empty() ? "" : " | ") + l;
        j.clear();
        return all;
    }
};

TEST_F(Manager, the_topmost_widget_under_the_mouse_takes_the_click_in_its_own_coordinates)
{
    Box back(j, "back", 0, 0, 100, 100), front(j, "front", 50, 50, 30, 30), child(j, "child", 5, 5, 10, 10);
    wm.AddWidget(&back);
    wm.AddWidget(&front);
    front.AddWidget(&child);
    wm.set_input_processor(std::make_shared<Processor>(j));
    // The point is inside child: 57 - 50 - 5 = 2 and 58 - 50 - 5 = 3, the coordinates expected
    // below. Positions of nested widgets are relative to their parent, so both offsets come off.
    wm.MouseMove(57, 58);
    wm.MouseDown(57, 58, 1);
    EXPECT_EQ("child enter | child down 2,3 1 | processor down", take());
    wm.MouseMove(10, 10); // still captured: no enter while a button is down
    // The release goes to child, which took the press, although (10, 10) lies outside it. No leave
    // or enter comes with the release itself; those wait for the next move.
    wm.MouseUp(10, 10, 1);
    EXPECT_EQ("child up", take());
    wm.MouseMove(10, 10);
    wm.MouseDown(10, 10, -1);
    EXPECT_EQ("child leave | back enter | back down 10,10 -1 | processor down", take());
    wm.MouseUp(10, 10, -1);
    // Detaches child while both boxes are alive. It was declared last and is destroyed first, so
    // front must not still list it by then.
    front.RemoveWidget(&child);
}

TEST_F(Manager, a_click_outside_the_popup_closes_it)
{
    Box back(j, "back", 0, 0, 100, 100), popup(j, "popup", 10, 10, 20, 20);
    wm.AddWidget(&back);
    wm.SetPopup(&popup);
    // The pop-up covers 10 to 30 on both axes, so (15, 15) is inside it and (90, 90) further down
    // hits only back.
    wm.MouseDown(15, 15, 1);
    wm.MouseUp(15, 15, 1);
    EXPECT_EQ(&popup, wm.popup()) << "a click inside keeps it";
    wm.MouseDown(90, 90, 1);
    wm.MouseUp(90, 90, 1);
    EXPECT_EQ(nullptr, wm.popup());
    EXPECT_FALSE(wm.has_widget(&popup));
}

TEST_F(Manager, a_modal_widget_takes_the_input_and_draws_the_rest_through_its_fader)
{
    // The order of the AddWidget calls below is the stacking order, back to front: back and mid
    // end up under modal, and above lies over it.
    Box back(j, "back", 0, 0, 100, 100), mid(j, "mid", 0, 0, 50, 50), modal(j, "modal", 20, 20, 10, 10),
        above(j, "above", 0, 0, 5, 5);
    wm.AddWidget(&back);
    wm.AddWidget(&mid);
    wm.AddWidget(&modal);
    wm.AddWidget(&above);
    wm.SetModal(&modal, std::make_shared<Fader>(j));
    // (40, 40) lies in back and in mid but outside modal, which covers 20 to 30. Without the modal
    // state mid would take this press.
    wm.MouseDown(40, 40, 1);
    wm.MouseUp(40, 40, 1);
    EXPECT_EQ("", take()) << "nothing under the modal widget takes the mouse";
    wm.MouseDown(25, 25, 1);
    wm.MouseUp(25, 25, 1);
    // Throws away what the click on the modal widget wrote, so the next check sees the frame
    // update alone.
    take();

    wm.UpdateFrame();
    EXPECT_EQ("fader update", take());
    // No image is needed behind the graphics object, since Box and Fader only write to the journal
    // when drawn.
    fw::Graphics g(nullptr);
    wm.DrawWidgets(&g);
    // The widgets under the modal one are drawn between begin and end. The modal widget and what
    // lies above it follow after end, so the fader doesn't touch them.
    EXPECT_EQ("fader begin | fader draws back | fader draws mid | fader end | modal draw | above draw", take());

    wm.RemoveWidget(&modal);
    EXPECT_EQ(nullptr, wm.modal_widget()) << "removing the modal widget clears the modal state";
    EXPECT_EQ(nullptr, wm.fader());
}

TEST_F(Manager, a_modal_widget_takes_the_keyboard_from_the_widgets_below)
{
    Box below(j, "below", 0, 0, 50, 50), modal(j, "modal", 20, 20, 10, 10), inside(j, "inside", 1, 1, 5, 5);
    modal.AddWidget(&inside);
    wm.AddWidget(&below);
    wm.AddWidget(&modal);
    wm.SetFocus(&below);
    wm.SetModal(&modal, nullptr);
    EXPECT_EQ(&modal, wm.focus()) << "the focus leaves the widget below";
    struct Case {
        fw::Widget* focus;
        const char* journal;
    };
    // The modal widget and its child may hold the focus and get the key. Asking for the focus for
    // below gives it nothing while the modal state lasts. No processor is set, so only widget
    // entries can appear.
    const Case cases[] = {{&modal, "modal key 65"}, {&inside, "inside key 65"}, {&below, ""}};
    for (const Case& c : cases) {
        wm.SetFocus(c.focus);
        wm.KeyDown(65);
        wm.KeyUp(65);
        EXPECT_EQ(c.journal, take());
    }
    // No SetFocus follows this call, yet below gets the next key. The last request in the loop,
    // made while the modal state held, was for below.
    wm.SetModal(nullptr, nullptr);
    wm.KeyDown(65);
    EXPECT_EQ("below key 65", take()) << "the modal state over, the keys come back";
    modal.RemoveWidget(&inside);
}

TEST_F(Manager, keys_go_to_the_focus_widget_and_are_released_when_the_application_loses_the_keyboard)
{
    Box a(j, "a", 0, 0, 10, 10);
    wm.AddWidget(&a);
    wm.SetFocus(&a);
    wm.set_input_processor(std::make_shared<Processor>(j));
    wm.KeyDown(65);
    wm.KeyDown(17);
    EXPECT_EQ("a key 65 | processor key 65 | a key 17 | processor key 17", take());
    EXPECT_TRUE(wm.is_key_down(65));
    // Losing the keyboard sends a release for the keys still held. They come in ascending order of
    // key code, 17 before 65, not in the order they were pressed. Box doesn't record releases, so
    // only the processor shows up.
    wm.LostFocus();
    EXPECT_EQ("processor key up 17 | processor key up 65", take());
    EXPECT_FALSE(wm.is_key_down(65));
    // Holds Control again so that the release of key 9 arrives with it down. The processor records
    // the releases it gets, so an empty journal means this one was kept from it.
    wm.KeyDown(17);
    take();
    wm.KeyUp(9);
    EXPECT_EQ("", take()) << "Control+Tab is the framework's";
}

TEST_F(Manager, the_wheel_scrolls_what_lies_under_the_pointer)
{
    // A list with a plain child (a line, a picture) and a disabled button inside it, a
    // panel of plain widgets beside it, and a second list holding the keyboard.
    Scroller list(j, "list", 0, 0, 100, 100), focused(j, "focused", 200, 0, 50, 50);
    // Plain widgets don't handle the wheel, so a turn over one of them has to reach the list that
    // contains it.
    fw::Widget line, button;
    line.Resize(10, 10, 20, 20);
    button.Resize(50, 50, 20, 20);
    button.m_disabled = true;
    list.AddWidget(&line);
    list.AddWidget(&button);
    fw::Widget panel;
    panel.Resize(100, 0, 50, 50);
    wm.AddWidget(&list);
    wm.AddWidget(&panel);
    wm.AddWidget(&focused);
    wm.SetFocus(&focused);
    struct Case {
        int x, y;
        const char* journal;
    };
    // The focus widget is a fallback only when nothing lies under the pointer. At (120, 10) the
    // panel is there, so the turn is lost even though focused holds the keyboard, while (400, 400)
    // is empty ground and the turn goes to focused.
    const Case cases[] = {
        {5, 5, "list wheel -1"},       // the list itself
        {15, 15, "list wheel -1"},     // over its plain child
        {55, 55, "list wheel -1"},     // over its disabled child
        {120, 10, ""},                 // a widget that does not scroll, in nothing that does
        {220, 10, "focused wheel -1"}, // the focused list under the pointer
        {400, 400, "focused wheel -1"} // over nothing: the focus widget
    };
    for (const Case& c : cases) {
        wm.MouseMove(c.x, c.y);
        // Drops the enter and leave entries caused by the move, leaving only the wheel to compare.
        take();
        wm.MouseWheel(-1);
        EXPECT_EQ(c.journal, take()) << c.x << "," << c.y;
    }

    // A list put under a pointer that has not moved since scrolls too.
    wm.MouseMove(320, 20);
    Scroller later(j, "later", 300, 0, 50, 50);
    wm.AddWidget(&later);
    take();
    wm.MouseWheel(2);
    EXPECT_EQ("later wheel 2", take());

    // Under a modal widget nothing scrolls, not even the focus widget.
    fw::Widget modal;
    modal.Resize(0, 0, 10, 10);
    wm.AddWidget(&modal);
    wm.SetModal(&modal, nullptr);
    // (15, 15) is over list but outside the 10 by 10 modal widget, and (400, 400) is the spot
    // where focused got the turn before.
    for (const Case& c : {Case{15, 15, ""}, Case{400, 400, ""}}) {
        wm.MouseMove(c.x, c.y);
        take();
        wm.MouseWheel(-1);
        EXPECT_EQ(c.journal, take()) << c.x << "," << c.y;
    }
    // The children are locals declared after list and so destroyed before it. Emptying list first
    // keeps it from holding pointers to them.
    list.RemoveAllWidgets();
}

TEST_F(Manager, a_widget_that_goes_away_leaves_no_reference_behind)
{
    auto doomed = std::make_unique<Box>(j, "doomed", 0, 0, 10, 10);
    wm.AddWidget(doomed.get());
    wm.SetFocus(doomed.get());
    wm.SetModal(doomed.get(), std::make_shared<Fader>(j));
    // By now the manager knows the widget in four ways: as a top-level widget, as focus, as modal
    // widget and as the one under the mouse.
    wm.MouseMove(5, 5);
    doomed.reset();
    EXPECT_EQ(nullptr, wm.focus());
    EXPECT_EQ(nullptr, wm.modal_widget());
    EXPECT_TRUE(wm.widgets().empty());
    // These two calls have no expectation. They exercise the paths that would use a stale mouse or
    // focus pointer.
    wm.MouseMove(6, 6);
    wm.KeyDown(1);
}

TEST_F(Manager, put_in_front_orders_top_level_widgets)
{
    Box a(j, "a", 0, 0, 1, 1), b(j, "b", 0, 0, 1, 1), c(j, "c", 0, 0, 1, 1);
    wm.AddWidget(&a);
    wm.AddWidget(&b);
    wm.AddWidget(&c);
    // Later in the list means nearer the front. PutInfront moves its first argument directly after
    // its second, so a, b, c becomes a, c, b; BringToFront then moves a to the end.
    wm.PutInfront(&c, &a);
    EXPECT_EQ((std::vector<fw::Widget*>{&a, &c, &b}), wm.widgets());
    wm.BringToFront(&a);
    EXPECT_EQ((std::vector<fw::Widget*>{&c, &b, &a}), wm.widgets());
}

// A widget that paints itself white: what the faders darken.
struct WhiteFill : fw::Widget {
    void Draw(fw::Graphics* g) override
    {
        g->SetColor(fw::Color(255, 255, 255));
        g->FillRect(0, 0, m_width, m_height);
    }
};

TEST(BlackFader, darkens_the_captured_picture_under_the_modal_widget)
{
    WhiteFill white;
    fw::Widget modal;
    white.Resize(0, 0, 8, 8);
    // One pixel is enough to switch the fader on while leaving the sampled point (4, 4) uncovered.
    modal.Resize(0, 0, 1, 1);
    fw::WidgetManager wm;
    wm.AddWidget(&white);
    wm.AddWidget(&modal);
    wm.SetModal(&modal, std::make_shared<fw::BlackWidgetsFaderEffect>());
    fw::MemoryImage screen(8, 8);
    fw::Graphics g(&screen);
    wm.DrawWidgets(&g);
    const fw::Color c = fw::Color::from_argb(screen.GetPixel(4, 4));
    // 255 * (1 - 128 / 255) = 127; the tolerance of 2 allows for rounding in the blend.
    EXPECT_NEAR(127, c.m_red, 2) << "white under black of alpha 128";
    EXPECT_FALSE(wm.fader()->is_started());
}

TEST(BlackFader, keeps_its_picture_between_frames_and_draws_each_frame_afresh)
{
    // Without a renderer the picture is a memory image: what a frame drew into it must
    // not show through in the next one.
    WhiteFill white;
    fw::Widget modal;
    modal.Resize(0, 0, 1, 1);
    fw::WidgetManager wm;
    wm.AddWidget(&white);
    wm.AddWidget(&modal);
    auto fader = std::make_shared<fw::BlackWidgetsFaderEffect>();
    wm.SetModal(&modal, fader);
    struct Frame {
        const char* name;
        int white_width; // the white widget covers (0, 0) to this width, 8 high
        int red_at_4;    // the dimmed red seen at (4, 4)
    } frames[] = {
        {"white over the point", 8, 127},
        {"the white widget narrowed away from the point", 3, 0},
        {"white over it again", 8, 127},
    };
    fw::Image* picture = nullptr;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        white.Resize(0, 0, f.white_width, 8);
        fw::MemoryImage screen(8, 8);
        // The screen is new and opaque black in each frame, so white left over from an earlier
        // frame could only come from the fader's own picture.
        screen.Fill(0xFF000000);
        fw::Graphics g(&screen);
        wm.DrawWidgets(&g);
        EXPECT_NEAR(f.red_at_4, fw::Color::from_argb(screen.GetPixel(4, 4)).m_red, 2);
        EXPECT_NEAR(127, fw::Color::from_argb(screen.GetPixel(1, 4)).m_red, 2);
        if (picture) {
            EXPECT_EQ(picture, fader->target()) << "the picture is made once";
        }
        picture = fader->target();
    }
}

} // namespace
