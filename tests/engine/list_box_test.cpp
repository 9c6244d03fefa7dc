// The skinned list box and its scroll bar with input through the window's queue:
// selection by mouse, wheel and keys, lines shortened to fit, the scroll bar that
// comes and goes with the lines, dragging its thumb, its arrows and its looks.
#include "engine/gui/list_box.h"
#include "engine/gui/scroll_bar.h"
#include "engine/gui/widget_registry.h"

#include "engine/gui_widget_fixture.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

using korvo::engine::ListBox;
using korvo::engine::ScrollBar;
namespace vk = platform::os::vk;

// A list of 200 by 96 at (50, 50): six lines of sixteen pixels show at once. Its bar
// is 16 wide and as high as the list, with arrows of 16 and a thumb of 20 pixels, so
// the thumb travels 44 pixels of a 64-pixel track.
const char* const skin_xml = R"(<select_player>
  <list position="50;50" dimensions="200;96">
    <text color="1;2;3"/><select color="0;0;200"/><select_text color="255;255;0"/><border color="9;9;9"/>
    <scrollbar dimensions="16;96"><thumb dimensions="16;20"/></scrollbar>
  </list>
  <narrow position="0;300" dimensions="40;96"><scrollbar dimensions="16;96"/></narrow>
  <other position="300;50" dimensions="120;96"><scrollbar dimensions="16;96"/></other>
  <plain dimensions="100;50"><scrollbar dimensions="16;50"/></plain>
</select_player>)";

constexpr int list_x = 50, list_y = 50, line_h = 16;

class ListBoxInput : public korvo::test::WidgetQueue {
public:
    ListBoxInput()
    {
        for (const char* node : {"list", "narrow", "other", "plain"})
            resources.add_font(std::string("select_player/") + node + "/font", font);
        const std::string bar = "select_player/list/scrollbar";
        for (const char* look : {"/thumb_normal", "/thumb_active", "/thumb_selected"})
            resources.add_image(bar + look, korvo::test::solid_image(16, 20, 0xFF0000FFu));
        for (const char* arrow : {"/buttons/up", "/buttons/down"})
            for (const char* look : {"/normal", "/active", "/selected"})
                resources.add_image(bar + arrow + look, korvo::test::solid_image(16, 16, 0xFF00FF00u));
        // The plain list's bar has an active thumb but no normal one.
        resources.add_image("select_player/plain/scrollbar/thumb_active", korvo::test::solid_image(16, 20, 0xFFFF0000u));
        make_skin(skin_xml);
        list = std::make_unique<ListBox>(&root, "select_player/list");
        list->set_on_select([this](int line) { journal.push_back("select " + std::to_string(line)); });
        list->set_on_double_click([this](int line) { journal.push_back("open " + std::to_string(line)); });
    }
    ~ListBoxInput() override { list.reset(); }

    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list->add_line(L"Игрок " + std::to_wstring(i));
    }
    // The screen point of the n-th shown row.
    static int row_y(int n) { return list_y + n * line_h + line_h / 2; }
    int first_shown() const { return int(list->position()); }

    std::unique_ptr<ListBox> list;
    std::vector<std::string> journal;
};

TEST_F(ListBoxInput, mouse_clicks_select_and_a_double_click_opens)
{
    fill(4);
    EXPECT_EQ(nullptr, list->scroll_bar()) << "four lines fit";
    click(list_x + 20, row_y(2));
    step();
    EXPECT_EQ(2, list->selected_index());
    double_click(list_x + 20, row_y(3));
    step();
    EXPECT_EQ((std::vector<std::string>{"select 2", "select 3", "open 3"}), journal);
    EXPECT_EQ(3, list->selected_index());
    // Below the last line nothing is picked; the mouse highlights the line it is over.
    click(list_x + 20, row_y(5));
    step();
    EXPECT_EQ(3, list->selected_index());
    hover(list_x + 20, row_y(1));
    EXPECT_EQ(1, list->hilited());
    hover(10, 10);
    EXPECT_EQ(-1, list->hilited());
}

TEST_F(ListBoxInput, keys_move_the_selection_and_keep_it_in_view)
{
    fill(20);
    click(list_x + 20, row_y(0));
    step();
    journal.clear();
    struct Case {
        int key;
        int selected;
        int first_shown;
    };
    const Case cases[] = {
        {vk::up, 0, 0},         {vk::down, 1, 0},       {vk::page_down, 7, 2}, {vk::end, 19, 14},
        {vk::down, 19, 14},     {vk::page_up, 13, 13},  {vk::home, 0, 0},      {vk::page_up, 0, 0},
    };
    for (const Case& c : cases) {
        press(c.key);
        step();
        EXPECT_EQ(c.selected, list->selected_index()) << c.key;
        EXPECT_EQ(c.first_shown, first_shown()) << c.key;
    }
    EXPECT_EQ((std::vector<std::string>{"select 1", "select 7", "select 19", "select 13", "select 0"}), journal)
        << "a move is told as a click; a key that moves nothing tells nothing";
    press(vk::enter);
    step();
    EXPECT_EQ("open 0", journal.back());
}

TEST_F(ListBoxInput, the_wheel_scrolls_the_list_under_the_mouse_within_its_lines)
{
    fill(20);
    ASSERT_NE(nullptr, list->scroll_bar());
    wheel(-1, list_x + 20, row_y(1));
    step();
    EXPECT_EQ(3, first_shown());
    EXPECT_EQ(3, int(list->scroll_bar()->GetValue())) << "the bar follows";
    click(list_x + 20, row_y(0));
    step();
    EXPECT_EQ(3, list->selected_index());
    wheel(-10, list_x + 20, row_y(1));
    step();
    EXPECT_EQ(14, first_shown()) << "no further than the last page";
    // Over the bar itself the wheel scrolls too.
    wheel(2, list_x + 200 - 8, row_y(3));
    step();
    EXPECT_EQ(8, first_shown());
}

TEST_F(ListBoxInput, long_lines_are_shortened_and_keep_their_full_text)
{
    // 200 wide leaves 170 pixels: 21 characters fit, a longer line keeps 18 and "...".
    struct Case {
        const char* node;
        std::size_t length;
        std::wstring shown;
    };
    const std::wstring a21(21, L'ж'), a22(22, L'ж');
    const Case cases[] = {
        {"select_player/list", 21, a21},
        {"select_player/list", 22, std::wstring(18, L'ж') + L"..."},
        {"select_player/list", 300, std::wstring(18, L'ж') + L"..."},
        // 40 wide leaves 10 pixels: even "..." does not fit, and is shown alone.
        {"select_player/narrow", 2, L"..."},
        {"select_player/narrow", 1, L"ж"},
    };
    for (const Case& c : cases) {
        ListBox box(&root, c.node);
        const std::wstring text(c.length, L'ж');
        const int line = box.add_line(text);
        EXPECT_EQ(c.shown, box.GetStringAt(line)) << c.node << " " << c.length;
        EXPECT_EQ(text, box.full_text(line));
    }
}

TEST_F(ListBoxInput, the_scroll_bar_comes_and_goes_with_the_lines_and_removal_keeps_a_selection)
{
    fill(6);
    EXPECT_EQ(nullptr, list->scroll_bar());
    list->add_line(L"seventh");
    ScrollBar* bar = list->scroll_bar();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(list.get(), bar->parent());
    EXPECT_EQ(200 - 16, bar->m_x);
    // Lines added after the bar came are reachable with it.
    fill(13);
    EXPECT_EQ(20, int(bar->max_value()));
    EXPECT_EQ(6, int(bar->page_size()));
    list->set_selected_index(19);
    list->remove_line(19);
    EXPECT_EQ(18, list->selected_index()) << "the removed last line passes the selection to the one before";
    list->clear();
    EXPECT_EQ(nullptr, list->scroll_bar());
    EXPECT_TRUE(list->children().empty());
    list->add_line(L"only");
    list->set_selected_index(0);
    list->remove_line(0);
    EXPECT_EQ(-1, list->selected_index());
    EXPECT_EQ(0, first_shown());
}

TEST_F(ListBoxInput, the_thumb_drags_and_shows_its_looks_and_the_arrows_move_one_line)
{
    fill(20);
    ScrollBar* bar = list->scroll_bar();
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(20, bar->thumb_height());
    const int bar_x = list_x + 200 - 8;
    // The arrows: down twice, up once.
    click(bar_x, list_y + 96 - 8);
    click(bar_x, list_y + 96 - 8);
    click(bar_x, list_y + 8);
    step();
    EXPECT_EQ(1, first_shown());
    // The thumb lies 16 + 44 * 1 / 14 = 19 pixels down the bar.
    ASSERT_EQ(19, bar->GetThumbPosition());
    hover(bar_x, list_y + 25);
    EXPECT_EQ(bar->thumb_image(1), bar->current_thumb()) << "active under the mouse";
    button(platform::os::MessageType::button_down, 1, bar_x, list_y + 25);
    move(bar_x, list_y + 25 + 24);
    step();
    EXPECT_EQ(bar->thumb_image(2), bar->current_thumb()) << "selected while dragged";
    // Held 6 pixels into the thumb, whose top is now 27 of the 44 pixels down the track.
    EXPECT_DOUBLE_EQ(27.0 / 44 * 14, list->position());
    move(bar_x, list_y + 300);
    button(platform::os::MessageType::button_up, 0, bar_x, list_y + 300);
    step();
    EXPECT_EQ(14, first_shown());
    EXPECT_EQ(bar->thumb_image(0), bar->current_thumb()) << "let go away from the thumb";
    // A click in the track above the thumb goes back a page.
    click(bar_x, list_y + 20);
    step();
    EXPECT_EQ(8, first_shown());
    // An arrow held down repeats until it is let go.
    button(platform::os::MessageType::button_down, 1, bar_x, list_y + 8);
    for (int i = 0; i < 60; ++i)
        step();
    const int held = first_shown();
    EXPECT_LT(held, 7) << "more than the one line of the press";
    button(platform::os::MessageType::button_up, 0, bar_x, list_y + 8);
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(held, first_shown());
}

TEST_F(ListBoxInput, the_thumb_looks_follow_the_mouse_over_its_edges_and_a_leave)
{
    fill(20);
    ScrollBar* bar = list->scroll_bar();
    ASSERT_NE(nullptr, bar);
    const int top = bar->GetThumbPosition();
    fw::MemoryImage picture(300, 300);
    fw::Graphics g(&picture);
    enum Look { normal, active, selected };
    // Each step from the look the step before left; a change of look asks for a redraw.
    const struct {
        const char* what;
        std::function<void(ScrollBar&)> act;
        int look;
        bool redraw;
    } steps[] = {
        {"the thumb's top left", [&](ScrollBar& b) { b.MouseMove(0, top); }, active, true},
        {"its bottom right", [&](ScrollBar& b) { b.MouseMove(15, top + 19); }, active, false},
        {"right of it", [&](ScrollBar& b) { b.MouseMove(16, top); }, normal, true},
        {"back on it", [&](ScrollBar& b) { b.MouseMove(8, top + 10); }, active, true},
        {"left of it", [&](ScrollBar& b) { b.MouseMove(-1, top); }, normal, true},
        {"above it", [&](ScrollBar& b) { b.MouseMove(8, top - 1); }, normal, false},
        {"below it", [&](ScrollBar& b) { b.MouseMove(8, top + 20); }, normal, false},
        {"on it again", [&](ScrollBar& b) { b.MouseMove(8, top); }, active, true},
        {"the mouse leaves", [&](ScrollBar& b) { b.MouseLeave(); }, normal, true},
        {"left again", [&](ScrollBar& b) { b.MouseLeave(); }, normal, false},
        {"an update with no drag", [&](ScrollBar& b) { b.Update(); }, normal, false},
    };
    for (const auto& step : steps) {
        bar->DrawAll(&g);
        ASSERT_FALSE(bar->is_dirty());
        step.act(*bar);
        EXPECT_EQ(bar->thumb_image(step.look), bar->current_thumb()) << step.what;
        EXPECT_EQ(step.redraw, bar->is_dirty()) << step.what;
    }
}

TEST_F(ListBoxInput, a_bar_moves_between_lists_and_skins_without_looks_draw_the_framework_pieces)
{
    // Made before the lists, so the lists go first: a bar outlives the list it scrolls.
    ScrollBar bar("select_player/list/scrollbar");
    // Without a list the arrows do nothing.
    bar.SetMaxValue(20);
    bar.SetPageSize(5);
    bar.up_button()->button_listener()->ButtonPress(2);
    EXPECT_EQ(0, bar.GetValue());

    fill(3);
    ListBox other(&root, "select_player/other");
    bar.attach(list.get());
    EXPECT_EQ(list.get(), bar.list());
    bar.attach(&other);
    EXPECT_EQ(&other, bar.parent());
    EXPECT_EQ(nullptr, list->scrollbar());
    EXPECT_EQ(&bar, other.scrollbar());
    EXPECT_EQ(120 - 16, bar.m_x);
    EXPECT_TRUE(list->children().empty());

    // No normal thumb: the framework's thumb is drawn, the active one is not even read;
    // no thumb size: the mouse over the thumb changes no look.
    ScrollBar plain("select_player/plain/scrollbar");
    EXPECT_EQ(-1, plain.thumb_height());
    EXPECT_FALSE(plain.thumb_image(1));
    EXPECT_FALSE(plain.current_thumb());
    plain.MouseMove(4, plain.GetThumbPosition() + 1);
    EXPECT_FALSE(plain.current_thumb());
    // Drawn into a picture, either look works.
    fw::MemoryImage picture(100, 100);
    fw::Graphics g(&picture);
    plain.DrawAll(&g);
    bar.DrawAll(&g);
}

TEST_F(ListBoxInput, a_list_without_its_font_is_not_built_and_late_callbacks_are_ignored)
{
    auto& registry = korvo::engine::impl::ListBoxRegistry::instance();
    const int next = registry.next_id();
    EXPECT_THROW(
        {
            try {
                ListBox missing(&root, "select_player/none");
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find("Font resource not found: select_player/none/font"));
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(next, registry.next_id());
    auto gone = std::make_unique<ListBox>(&root, "select_player/other");
    const int id = gone->id();
    gone.reset();
    registry.listener().ListClicked(id, 0, 1);
    registry.listener().ListHiliteChanged(id, -1, 0);
    fill(2);
    registry.listener().ListClicked(list->id(), 1, 2);
    registry.listener().ListClicked(list->id(), 1, 3);
    EXPECT_EQ(std::vector<std::string>{"open 1"}, journal);
}

} // namespace

namespace {

TEST_F(ListBoxInput, the_selected_and_highlighted_lines_are_drawn_in_their_colours)
{
    fill(4);
    click(list_x + 20, row_y(1));
    step();
    hover(list_x + 20, row_y(2));
    fw::MemoryImage picture(200, 96);
    picture.Fill(0xFF101010u);
    {
        fw::Graphics g(&picture);
        list->DrawAll(&g);
    }
    EXPECT_EQ(0xFF0000C8u, picture.GetPixel(10, 1 * line_h + 8)) << "the selected line";
    EXPECT_EQ(fw::Color(224, 224, 255).ToInt(), picture.GetPixel(10, 2 * line_h + 8)) << "the line under the mouse";
    EXPECT_EQ(0xFF101010u, picture.GetPixel(10, 3 * line_h + 8)) << "no background colour: what lies under shows";
    EXPECT_EQ(0xFF090909u, picture.GetPixel(0, 50)) << "the border";
}

} // namespace
