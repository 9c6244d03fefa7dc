// The HUD's task list: the grid its skin lays out for each list kind, which column a
// new cell takes, the texts of the counted list kinds, a cell's life from its fade-in to
// its removal, the questions it answers meanwhile, and the panel over a new task list.
#include "task_panel_fixture.h"

#include "data_access/config.h"
#include "engine/gui/text_spot.h"
#include "engine/gui/text_spot_prop.h"
#include "engine/properties/property_registry.h"
#include "engine/properties/property_tree.h"
#include "game/gui/drawing_utils.h"
#include "game/gui/tooltips.h"
#include "game/level/tasks/take_flights.h"
#include "game/level/tasks/task_contents.h"
#include "base/log_capture.h"
#include "game/logic/objects/kinds.h"
#include "game/logic/tasklist/task_list_kinds.h"
#include "game/logic/tasks/task_analysis.h"
#include "game/level/hud/task_cell_query.h"
#include "game/scene/game_interface.h"
#include "game/scene/skin_files.h"
#include "imaging/images/memory_image.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;
using korvo::math::Point2;
using korvo::test::TaskPanel;

// Five-element lists without definitions: every element shows in group 0.
std::shared_ptr<logic::TasksListGroups> groups_list(int n)
{
    // Element i has the key "g" plus i and the number 1 + i, so groups_list(2) reads "Cups 1" and
    // "Keys 2" under a skin that titles g0 and g1.
    auto list = std::make_shared<logic::TasksListGroups>();
    for (int i = 0; i < n; ++i)
        list->set_group_keys("g" + std::to_string(i), {}, 1 + i);
    return list;
}

TEST_F(TaskPanel, the_layout_of_each_list_kind_starts_from_the_common_one)
{
    // The pairs node names nothing but its columns, and the images node its cell height and rows.
    // Whatever a node leaves out comes from the common layout, so pairs keeps 5 rows of 40 while
    // images keeps its single column.
    make_hud(std::string(korvo::test::one_column_layout) + "<task_list_pairs_params cols_num=\"3\"/>"
             "<task_list_images_params element_ly_const=\"60\" rows_num=\"4\"/>");
    const level::TaskListLayouts& layouts = panel().layouts();
    // The four numbers are edges, not a position and a size: left, top, right, bottom.
    const level::HudRect box{100, 50, 300, 350};
    EXPECT_EQ(box, layouts.common.out_box);
    struct Row {
        int kind;
        int cols, rows, ly;
    };
    for (const Row& row : {Row{logic::task_list_type_titles, 1, 5, 40}, Row{logic::task_list_type_pairs, 3, 5, 40},
                           Row{logic::task_list_type_differences, 1, 5, 40}, Row{logic::task_list_type_images, 1, 4, 60},
                           Row{logic::task_list_type_groups, 1, 5, 40}}) {
        const level::TaskOutParams& out = layouts.for_kind(row.kind);
        EXPECT_EQ(row.cols, out.cols_num) << row.kind;
        EXPECT_EQ(row.rows, out.rows_num) << row.kind;
        EXPECT_EQ(row.ly, out.element_ly_const) << row.kind;
        EXPECT_EQ(box, out.out_box) << row.kind;
    }
    // Addresses are compared, not contents: for_kind returns a reference into the layouts, and the
    // fallback is the common object itself rather than an equal copy.
    EXPECT_EQ(&layouts.common, &layouts.for_kind(-1)) << "no list: the common layout";
    EXPECT_EQ(&layouts.common, &layouts.for_kind(7)) << "an unknown kind is logged and takes the common layout";
}

TEST_F(TaskPanel, eight_keys_on_the_panel_node_give_a_text_and_an_image_grid)
{
    // The legacy node: its own position, rows and the two cell heights.
    make_skin("<menu><game><interface><tasks_list position=\"10;20\" dimensions=\"100;400\" rows_num=\"3\" "
              "cols_num=\"2\" element_ly_type=\"const\" elements_interval_y=\"5\" element_text_ly=\"20\" "
              "element_image_ly=\"50\"><task_list_common_params rows_num=\"9\"/></tasks_list></interface></game></menu>");
    level::TaskListLayouts layouts;
    layouts.read(*korvo::engine::skin(), "menu/game/interface/tasks_list");
    EXPECT_EQ(3, layouts.common.rows_num) << "the common node is not read";
    // The height of 400 in the node does not decide the bottom edge; rows and gaps do. Three text
    // rows of 20 with two gaps of 5 take 70, so the bottom is 90. Three image rows of 50 take 160,
    // so it is 180.
    EXPECT_EQ((level::HudRect{10, 20, 110, 20 + 3 * 20 + 2 * 5}),
              layouts.for_kind(logic::task_list_type_titles).out_box);
    EXPECT_EQ(20, layouts.for_kind(logic::task_list_type_pairs).element_ly_const);
    EXPECT_EQ((level::HudRect{10, 20, 110, 20 + 3 * 50 + 2 * 5}),
              layouts.for_kind(logic::task_list_type_images).out_box);
    EXPECT_EQ(50, layouts.for_kind(logic::task_list_type_images).element_ly_const);
}

TEST_F(TaskPanel, layout_words_parse_and_unknown_ones_give_the_count)
{
    struct Row {
        const char* word;
        int size, placing;
    };
    // Each word goes through both parsers, so a word of one enumeration must be unknown to the
    // other: "const" is size 0 but placing 2. The result for an unknown word is the count, one
    // past the last valid value, and case matters, as "Fit" shows.
    for (const Row& row : {Row{"const", 0, 2}, Row{"fit", 1, 2}, Row{"with_interval", 2, 0}, Row{"evenly", 2, 1},
                           Row{"", 2, 2}, Row{"Fit", 2, 2}}) {
        EXPECT_EQ(row.size, level::element_size_type_from_str(row.word)) << row.word;
        EXPECT_EQ(row.placing, level::elements_col_placing_type_from_str(row.word)) << row.word;
    }
}

TEST_F(TaskPanel, rows_stand_by_their_interval_or_evenly_in_the_box)
{
    make_hud();
    struct Row {
        int placing;
        int box_height;
        int cells;
        std::vector<int> tops;
    };
    // By interval, the step is a height of 40 plus a gap of 10, counted from the box's top at 50.
    // Evenly, one cell in 200 leaves 160, half of it above. Two cells leave 120, shared as 40
    // above, 40 between and 40 below, hence offsets 40 and 120.
    for (const Row& row : {Row{level::elements_col_with_interval, 300, 5, {50, 100, 150, 200, 250}},
                           // One cell is centred; two of 40 in 200 with gaps of 10 have outer margins of 40.
                           Row{level::elements_col_evenly, 200, 1, {50 + 80}},
                           Row{level::elements_col_evenly, 200, 2, {50 + 40, 50 + 120}}}) {
        // The panel is shared by the rows of this table. The old cells must go first, or indexes 0
        // and up would still be taken when the next row adds them.
        panel().clear();
        // A copy is changed and set back as a whole. No task list is installed in this test, so
        // the common layout is the one in force and changing it alone is enough.
        level::TaskListLayouts layouts = panel().layouts();
        layouts.common.elements_col_placing_type = row.placing;
        layouts.common.out_box.bottom = layouts.common.out_box.top + row.box_height;
        panel().set_layouts(layouts);
        for (int i = 0; i < row.cells; ++i)
            ASSERT_TRUE(panel().add_element(i)) << row.placing;
        for (int i = 0; i < row.cells; ++i) {
            const auto cell = panel().find_element(i);
            EXPECT_EQ(0, cell->column());
            EXPECT_EQ(i, cell->row());
            EXPECT_EQ((Point2<int>{100, row.tops[static_cast<std::size_t>(i)]}), panel().cell_position(0, i))
                << row.placing << " " << row.cells << " row " << i;
        }
    }
}

// A grid of cells 40 high without gaps.
level::TaskListLayouts grid(level::HudRect box, int rows, int cols)
{
    level::TaskListLayouts layouts;
    layouts.common = {box, rows, cols, level::element_size_const, 40, level::elements_col_with_interval, 0};
    // Each list kind gets the same grid, so the kind a test installs has no influence on where its
    // cells go.
    layouts.by_kind.fill(layouts.common);
    return layouts;
}

TEST_F(TaskPanel, a_new_cell_goes_to_the_roomiest_column_and_never_to_a_full_one)
{
    make_hud();
    panel().set_layouts(grid({0, 0, 300, 100}, 2, 3));
    // The expected column and row of each element. Equal columns are taken from the left, so the
    // first row fills across before any column gets a second cell.
    const std::vector<std::pair<int, int>> places = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(panel().add_element(i));
        const auto cell = panel().find_element(i);
        EXPECT_EQ(places[static_cast<std::size_t>(i)], std::make_pair(cell->column(), cell->row())) << "element " << i;
    }
    EXPECT_EQ(100, panel().column_width()) << "three used columns share the box";
    // Two rows in three columns are full with six cells. The refused seventh must leave no trace,
    // which the next check confirms.
    EXPECT_FALSE(panel().add_element(6)) << "every column holds its rows";
    EXPECT_FALSE(panel().has_element(6));
    EXPECT_EQ((Point2<int>{200, 40}), panel().cell_position(2, 1));
}

TEST_F(TaskPanel, counted_list_kinds_say_what_is_left)
{
    make_hud(korvo::test::one_column_layout,
             "<menu><game><interface><tasks_list><pairs><left>Pairs left: </left></pairs>"
             "<differences><left>Differences: </left></differences>"
             "<TaskElementPlaceObjects>Put back %items_left%</TaskElementPlaceObjects>"
             "</tasks_list></interface></game>"
             "<groups><g0>Cups</g0><g1>Keys</g1></groups><objs><cup><pair>Two cups</pair></cup></objs>"
             "<actions><open>Open the box</open></actions></menu>");
    logic::Game& game = host.game();
    logic::TasksListPairs counted(logic::pairs_task_mode_num);
    counted.add_pair("cup");
    counted.add_pair("cup");
    // The same object in both modes: the counted list shows one number for the whole list, the
    // titled one shows the pair's own text from menu/objs/cup/pair.
    logic::TasksListPairs titled(logic::pairs_task_mode_titles);
    titled.add_pair("cup");
    logic::TasksListDifferences differences(3);
    const auto groups = groups_list(2);
    logic::TaskListTitles titles;
    titles.set_necessary_action({"open", "box"});
    // The action shows at index -1, ahead of the elements, and its first word picks the text
    // menu/actions/open.
    auto keys = std::make_shared<logic::TaskElementObjsByKeys>();
    keys->title_skin_path = "no_such_group";
    keys->num = 4;
    auto place = std::make_shared<logic::TaskElementPlaceObjects>();
    // The items are left empty: the text needs their number, which replaces %items_left%.
    place->items.resize(2);
    titles.add_element(keys);
    titles.add_element(place);
    struct Row {
        const logic::TaskList* list;
        int index;
        std::wstring text;
    };
    for (const Row& row : {Row{&counted, 0, L"Pairs left:" + std::to_wstring(counted.pairs_left())},
                           Row{&titled, 0, L"Two cups"}, Row{&differences, 0, L"Differences:3"},
                           Row{groups.get(), 0, L"Cups 1"}, Row{groups.get(), 1, L"Keys 2"},
                           Row{&titles, -1, L"Open the box"}, Row{&titles, 0, L"TaskElementObjsByKeys::title 4"},
                           Row{&titles, 1, L"Put back 2"}})
        EXPECT_EQ(row.text, level::task_element_text(game, row.list, row.index))
            << "kind " << int(row.list->type()) << " index " << row.index;
    // Asking for the text has a side effect on the skin, so this check is valid only after the
    // loop above has asked for the keys element.
    EXPECT_TRUE(korvo::engine::skin()->text_exist("menu/groups/no_such_group"))
        << "a missing group title is stored for the next call";
    EXPECT_EQ("menu/actions/open", level::task_element_text_key(&titles, -1));
    EXPECT_EQ("", level::task_element_text_key(&titles, 0)) << "a keys element builds its text";
}

TEST_F(TaskPanel, a_cell_fades_in_then_goes_once_its_element_is_done)
{
    make_hud();
    std::vector<int> shown, changed;
    // Declared after the two vectors its callbacks write to, so it is destroyed before them. It
    // subscribes before the first update in order to miss no announcement.
    logic::GamePacketClient listener(&sender);
    listener.subscribe(logic::game_action_task_element_shown,
                       [&](const logic::GameAction& a) { shown.push_back(a.data<logic::GameActionData_Value<int>>()->value); });
    listener.subscribe(logic::game_action_task_element_content_changed, [&](const logic::GameAction& a) {
        changed.push_back(a.data<logic::GameActionData_Value<int>>()->value);
    });
    auto list = install(std::make_shared<logic::TasksListDifferences>(2));
    // A step of zero adopts the list and creates the cell without moving its alpha, so the fade is
    // timed from the runs below.
    hud->update_panels(0.0f);
    ASSERT_EQ(1, panel().element_count()) << "the panel adopted the game's list and filled itself";
    const auto cell = panel().find_element(0);
    EXPECT_EQ(level::TaskElementInterface::appearing, cell->state());
    run(0.5f);
    EXPECT_NEAR(127.5f, cell->alpha(), 1.0f) << "255 alpha units a second";
    EXPECT_TRUE(shown.empty());
    // With the 0.5 s before, this makes 1.1 s, past the one second that 255 units need.
    run(0.6f);
    EXPECT_EQ(level::TaskElementInterface::shown, cell->state());
    EXPECT_EQ(std::vector<int>{0}, shown) << "announced once, when the alpha reached 255";
    EXPECT_EQ(255, hud->task_list_element_alpha(0));

    // The list was made with two differences, and its one counter element expires when both are
    // taken.
    list->take_difference();
    list->take_difference();
    ASSERT_TRUE(list->element_expired(0));
    // Removal takes two updates: this one finds the element done and turns the cell to
    // disappearing, the next one drops the cell.
    hud->update_panels(0.01f);
    EXPECT_EQ(level::TaskElementInterface::disappearing, cell->state());
    EXPECT_EQ(std::vector<int>{0}, changed);
    hud->update_panels(0.01f);
    EXPECT_EQ(0, panel().element_count()) << "without an effect in the skin the cell finishes at once";
}

TEST_F(TaskPanel, a_cell_done_while_fading_in_fades_out_from_where_it_was)
{
    make_hud();
    // Gives the disappearance a real effect, falling to 0 at 100 units a second. The scope object
    // must live until the end of the test, as the cell takes its parameters when it starts to go.
    korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common,
                                      "<menu><game><interface><tasks_list><DisappearanceByAlphaParams alpha_dst=\"0\" "
                                      "alpha_speed=\"100\"/></tasks_list></interface></game></menu>");
    auto list = install(std::make_shared<logic::TasksListDifferences>(1));
    run(0.4f);
    const auto cell = panel().find_element(0);
    ASSERT_TRUE(cell);
    // Without a font the cell has no picture: give it one so that its effect has something to fade.
    level::TaskElementImages picture;
    picture.image = korvo::test::solid_image(20, 10, 0xFFFFFFFFu);
    cell->set_images(picture);
    const float reached = cell->alpha();
    list->take_difference();
    // A zero step starts the effect without advancing it, so its alpha can be compared with the
    // value the cell had reached.
    hud->update_panels(0.0f);
    ASSERT_EQ(level::TaskElementInterface::disappearing, cell->state());
    auto* fade = dynamic_cast<level::DisappearanceByAlpha*>(cell->effect().get());
    ASSERT_TRUE(fade);
    EXPECT_FLOAT_EQ(reached, fade->alpha());
    // After 0.4 s of fading in, the alpha is near 102, which lasts about 1.02 s at 100 a second.
    // The cell is therefore still there after 0.5 s and gone after 1.1 s. A fade that began at 255
    // would need 2.55 s and fail the last check.
    run(0.5f);
    EXPECT_EQ(1, panel().element_count()) << "fading at 100 a second";
    run(0.6f);
    EXPECT_EQ(0, panel().element_count());
}

TEST_F(TaskPanel, cells_below_a_removed_one_slide_up_to_their_new_rows)
{
    // The joining values set the slide's speed. A row step is 50 pixels: 20 to reach 200 a second,
    // 20 to brake and 10 between, about 0.45 s in all, so the one-second run further down is long
    // enough.
    make_hud("<joining acceleration=\"1000\" speed_max=\"200\" back_acceleration=\"1000\"/>"
             "<task_list_common_params position=\"100;50\" dimensions=\"200;300\" rows_num=\"5\" cols_num=\"1\" "
             "element_ly_type=\"const\" element_ly_const=\"40\" elements_col_placing_type=\"with_interval\" "
             "elements_interval_y=\"10\"/>");
    auto list = install(groups_list(3));
    run(1.1f);
    ASSERT_EQ(3, panel().element_count());
    list->expire_element(0);
    // Short steps, 0.03 s together: enough for the expired cell to be removed and the slides to
    // begin, too little for them to finish.
    for (int i = 0; i < 3; ++i)
        hud->update_panels(0.01f);
    ASSERT_EQ(2, panel().element_count());
    const auto second = panel().find_element(1), third = panel().find_element(2);
    // The row is the cell's new place and changes at once, while position() is still on its way
    // there. Code that needs the place on screen during a slide must not derive it from the row.
    EXPECT_EQ(0, second->row());
    EXPECT_EQ(1, third->row());
    EXPECT_TRUE(second->is_animating());
    EXPECT_TRUE(third->is_animating());
    EXPECT_FALSE(panel().all_idle()) << "nothing is added while cells move";
    run(1.0f);
    EXPECT_FALSE(second->is_animating());
    // Row 0 stands at the box's top, 50, and row 1 one step of 40 + 10 lower.
    EXPECT_FLOAT_EQ(50.0f, second->position().y);
    EXPECT_FLOAT_EQ(100.0f, third->position().y);
}

TEST_F(TaskPanel, cells_hold_the_level_and_their_element_while_they_live)
{
    make_hud();
    auto list = std::make_shared<logic::TaskListTitles>();
    auto element = logic::make_title_task_element("t/cup");
    list->add_element(element);
    install(list);
    run(1.1f);
    const auto cell = panel().find_element(0);
    ASSERT_TRUE(cell) << "the titles element is on show";
    // The query goes out as true and whoever objects turns it to false, so silence means consent.
    // The answer is read from the shared data right after the packet is sent.
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    sender.send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
    EXPECT_FALSE(idle->value) << "the level does not end while a cell lives";

    const std::shared_ptr<logic::TaskElementManagerBase> manager = list->element_manager(0);
    ASSERT_TRUE(manager);
    // The question names its element by the address of the manager, and the second of the pair is
    // the answer, again true unless somebody objects.
    auto may = std::make_shared<logic::GameActionData_MayCompleteTaskElement>(std::make_pair(manager.get(), true));
    sender.send_packet(logic::GameAction(logic::game_action_may_complete_task_element, may));
    EXPECT_FALSE(may->value.second) << "the element waits for its cell";
    EXPECT_EQ(level::TaskElementInterface::disappearing, cell->state()) << "the question starts the disappearance";

    // The address of this local merely serves as an identity that belongs to no manager of the
    // list.
    int elsewhere = 0;
    auto other = std::make_shared<logic::GameActionData_MayCompleteTaskElement>(
        std::make_pair(reinterpret_cast<const logic::TaskElementManagerBase*>(&elsewhere), true));
    sender.send_packet(logic::GameAction(logic::game_action_may_complete_task_element, other));
    EXPECT_TRUE(other->value.second) << "another element's question is not this cell's";
}

TEST_F(TaskPanel, a_flight_to_a_cell_holds_its_disappearance_until_it_arrives)
{
    make_hud();
    // Flights to the task list have to be enabled by the common skin file, and the check below
    // makes sure this one was read. The moving parameters are measured in shares of the way, from
    // 0 to 1.
    korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common,
                                      "<menu><TaskElementInterface_TakeObjRenderer enabled=\"true\">"
                                      "<moving_params accel_abs=\"4\" speed_max_abs=\"2\" back_accel_abs=\"4\"/>"
                                      "</TaskElementInterface_TakeObjRenderer></menu>");
    ASSERT_TRUE(level::take_obj_to_task_enabled());
    auto list = std::make_shared<logic::TaskListTitles>();
    list->add_element(logic::make_title_task_element("t/cup"));
    install(list);
    run(1.1f);
    auto cell = panel().find_element(0);
    ASSERT_TRUE(cell);

    // The desktop asks which cell shows the element of the manager.
    auto query = std::make_shared<level::GameAction_GetTaskElementInterface>(list->element_manager(0).get());
    sender.send_packet(logic::GameAction(logic::game_action_get_task_element_interface, query));
    // The query carries a weak reference, so finding a cell this way does not prolong its life.
    ASSERT_EQ(cell, query->element_interface.lock());

    // A flight is given a scene, not the panel, and what this one adds to the dummy is the packet
    // sender through which the flight hears the questions below.
    struct Scene : korvo::game::scene::GameInterfaceDummy {
        korvo::game::logic::GamePacketSender* sender = nullptr;
        korvo::game::logic::GamePacketSender* packet_sender() const override { return sender; }
    } scene;
    scene.sender = &sender;
    auto flight = std::make_shared<level::TaskElementInterface_TakeObjRenderer>(
        scene, korvo::test::solid_image(30, 30, 0xFFFF0000u), Point2<float>{500.0f, 400.0f}, cell);
    EXPECT_FALSE(cell->take_obj_arrived());

    using CellQuery = logic::GameActionData_Value<std::pair<const level::TaskElementInterface*, bool>>;
    // Asks whether the given cell may start to disappear. The flight compares the pointer with its
    // own target and objects for that one alone.
    auto ask = [&](const level::TaskElementInterface* which) {
        auto q = std::make_shared<CellQuery>(std::make_pair(which, true));
        sender.send_packet(logic::GameAction(logic::game_action_task_element_interface_query, q));
        return q->value.second;
    };
    auto level_may_end = [&] {
        auto idle = std::make_shared<logic::GameActionData_Bool>(true);
        sender.send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
        return idle->value;
    };
    EXPECT_FALSE(ask(cell.get())) << "its own cell may not start to disappear";
    EXPECT_TRUE(ask(nullptr)) << "other cells may";
    // Takes the cell out of the panel. The flight goes on, since it depends on the panel neither
    // for its updates nor for its answers.
    panel().clear();
    EXPECT_FALSE(level_may_end()) << "the flight itself keeps the level from ending";

    // The flight belongs to no panel here, so the test moves it by hand. The limit of 5 s ends the
    // loop if it should not arrive, and the checks then fail instead of hanging.
    float t = 0.0f;
    while (!flight->arrived() && t < 5.0f) {
        flight->update(0.02f);
        t += 0.02f;
    }
    EXPECT_TRUE(flight->arrived());
    // 0 to 1 at 4/s² up to 2/s, then braking at 4/s²: under a second, nowhere near at once.
    EXPECT_GT(t, 0.6f);
    // Reaching speed 2 takes 0.5 s and half of the way, braking takes the same again, so the ideal
    // time is about 1 s. The bounds leave room for the 0.02 s steps.
    EXPECT_LT(t, 1.1f);
    EXPECT_TRUE(cell->take_obj_arrived());
    EXPECT_TRUE(ask(cell.get()));
    // Arrival and expiry are separate: the cell is released on arrival, while the picture still
    // needs some updates to fade. At most 2 s are allowed for that.
    for (int i = 0; i < 100 && !flight->expired(); ++i)
        flight->update(0.02f);
    EXPECT_TRUE(flight->expired()) << "the picture fades out on arrival";
    query.reset();
    // The panel gave the cell up at clear(), so this pointer could be what keeps it alive, and a
    // living cell objects to the idle query as well. With it dropped and the flight expired,
    // nothing is left to object.
    cell.reset();
    EXPECT_TRUE(level_may_end());
}

TEST_F(TaskPanel, a_flight_without_a_picture_lets_its_cell_go_at_once)
{
    make_hud();
    auto list = install(std::make_shared<logic::TasksListDifferences>(1));
    hud->update_panels(0.0f);
    auto cell = panel().find_element(0);
    ASSERT_TRUE(cell);
    struct Scene : korvo::game::scene::GameInterfaceDummy {
        korvo::game::logic::GamePacketSender* sender = nullptr;
        korvo::game::logic::GamePacketSender* packet_sender() const override { return sender; }
    } scene;
    scene.sender = &sender;
    level::TaskElementInterface_TakeObjRenderer flight(scene, nullptr, {0.0f, 0.0f}, cell);
    // No update has been called: without a picture the constructor alone finishes the flight,
    // which a caller may rely on.
    EXPECT_TRUE(flight.arrived());
    EXPECT_TRUE(flight.expired()) << "nothing flies, so nothing waits";
    EXPECT_TRUE(cell->take_obj_arrived());
    auto idle = std::make_shared<logic::GameActionData_Bool>(true);
    // Both references to the cell are dropped while the flight object is still in scope, so the
    // true answer below shows that an expired flight does not object.
    panel().clear();
    cell.reset();
    sender.send_packet(logic::GameAction(logic::game_action_scene_idle_query, idle));
    EXPECT_TRUE(idle->value);
}

TEST_F(TaskPanel, after_a_restart_the_old_cells_fade_and_the_new_list_fills_the_panel)
{
    make_hud();
    install(groups_list(2));
    run(1.1f);
    ASSERT_EQ(2, panel().element_count());
    const auto old_cell = panel().find_element(0);

    // The restarted level's game with its own list.
    logic::Game restarted;
    // The panel reads the game through the host, so replacing the pointer is how it comes to see
    // the restarted level.
    host.current = &restarted;
    auto fresh = groups_list(4);
    // Far more than the one-column grid of five rows can show, so that the panel's reduction to 5
    // is visible.
    fresh->set_output_group_0_size(100);
    restarted.set_task_list(fresh, false);
    panel().on_task_list_set();
    EXPECT_EQ(5, fresh->output_group_0_size()) << "the capacity comes down to what the grid shows";
    EXPECT_EQ(level::TaskElementInterface::disappearing, old_cell->state());
    EXPECT_TRUE(panel().element_done(*old_cell)) << "its list is not the game's any more";
    // Long enough for the whole sequence: the old cells go, the list is adopted, and the four new
    // cells are made.
    run(2.0f);
    EXPECT_EQ(fresh, panel().shown_task_list()) << "adopted once the last old cell was gone";
    ASSERT_EQ(4, panel().element_count());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(panel().has_element(i));
    // The restarted game is a local and dies before the fixture's members. The host must point to
    // its own game again and the HUD must go first, or they would be left with a pointer to a dead
    // object.
    host.current = &host.first_game;
    hud.reset();
}

TEST_F(TaskPanel, an_element_without_room_waits_in_the_task_list_until_a_cell_frees)
{
    make_hud();
    // Two rows in one column: with three elements, one has to wait.
    panel().set_layouts(grid({0, 0, 200, 100}, 2, 1));
    auto list = groups_list(3);
    list->set_output_group_0_size(3);
    host.game().set_task_list(list, false);
    hud->update_panels(0.01f);
    EXPECT_EQ(2, list->output_group_0_size()) << "adopting the list brings it down to what the grid shows";
    // A list that shows more all the same (its capacity raised again).
    list->set_output_group_0_size(3);
    hud->update_panels(0.01f);
    ASSERT_EQ(3u, list->output_group(0).size());
    EXPECT_EQ(2, panel().element_count());
    // Which element waits is found out rather than assumed. Three are in the output group and two
    // have cells, so exactly one matches.
    int waiting = -1;
    for (std::uint32_t i : list->output_group(0))
        if (!panel().has_element(static_cast<int>(i)))
            waiting = static_cast<int>(i);
    ASSERT_GE(waiting, 0);
    EXPECT_FALSE(list->element_expired(static_cast<std::uint32_t>(waiting))) << "the element stays in the task";
    // Picks an element that has a cell: with a single one waiting, 0 will do unless it is the
    // waiting one, and then 1 does.
    const int shown = waiting == 0 ? 1 : 0;
    list->expire_element(static_cast<std::uint32_t>(shown));
    run(0.2f);
    EXPECT_TRUE(panel().has_element(waiting)) << "it shows once a cell has gone";
}

TEST_F(TaskPanel, a_click_on_a_cell_announces_it_and_spends_a_tip_only_where_the_skin_allows)
{
    make_hud();
    install(groups_list(1));
    run(1.1f);
    // Elements count from 0, so -1 stands for no click. It is set again before the second press,
    // or the 0 of the first would hide a press that did nothing.
    int clicked = -1;
    logic::GamePacketClient listener(&sender);
    listener.subscribe(logic::game_action_task_element_clicked,
                       [&](const logic::GameAction& a) { clicked = a.data<logic::GameActionData_Value<int>>()->value; });
    // The single cell covers y from 50 to 90 and x from 100 on, so 60 is inside and the 95 used
    // below falls past its lower edge.
    panel().on_select_press({150, 60});
    EXPECT_EQ(0, clicked);
    // The sum covers both outcomes of asking for a tip, shown or refused, so zero means that none
    // was asked for.
    EXPECT_EQ(0, host.tips_shown + host.tip_refusals) << "tips on task elements are off";
    clicked = -1;
    panel().on_select_press({150, 95});
    EXPECT_EQ(-1, clicked) << "below the cell";
}

TEST_F(TaskPanel, a_tooltip_over_the_hint_box_stands_in_for_its_lesson_when_the_lesson_has_no_text)
{
    struct Case {
        const char* what;
        std::string texts;
        bool tooltip;
    };
    // The three cases tell a missing text from an empty one. A tooltip is made for the empty text
    // alone: a missing one gives the key, which is not empty, and a real one needs no replacement.
    const Case cases[] = {
        // A missing text reads as its key: the lesson is then logged, the box left alone.
        {"no lesson text", "", false},
        {"an empty lesson text", "<menu><tutor><TutorLesson_TaskElementHintImage></TutorLesson_TaskElementHintImage>"
                                 "</tutor></menu>", true},
        {"the lesson explains the box", "<menu><tutor><TutorLesson_TaskElementHintImage>The picture"
                                        "</TutorLesson_TaskElementHintImage></tutor></menu>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The HUD of the previous case must go before the skin is replaced under it.
        hud.reset();
        make_hud(korvo::test::one_column_layout, c.texts);
        korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common,
                                          "<menu><game><interface><tasks_list><element_hint_image position=\"400;50\" "
                                          "dimensions=\"100;80\"/></tasks_list></interface></game></menu>");
        korvo::engine::PropertyManagerSelecter::instance()->register_property_manager(
            korvo::engine::lang_property_manager_id, "");
        // The HUD made by make_hud came before the common file that holds the hint box, and the
        // box is read at construction, so a second HUD is built to pick it up.
        hud = std::make_unique<level::Interface>(host, &sender);
        const korvo::game::gui::TooltipController* tooltip = panel().hint_image().tooltip();
        ASSERT_EQ(tooltip != nullptr, c.tooltip);
        if (tooltip) {
            EXPECT_EQ(tooltip->position(), (Point2<int>{400, 50}));
            EXPECT_EQ(tooltip->dimensions(), (korvo::math::Dimensions2<int>{100, 80}));
        }
        // Goes before the scope of the common file ends with this iteration, so the panel does not
        // outlive the skin it was built from.
        hud.reset();
    }
}

// The developer's switch of the titles editing, set for one test.
struct TitlesEditing {
    explicit TitlesEditing(bool on) { set(on); }
    // Switches off instead of restoring an earlier value, so these objects must not be nested: the
    // end of an inner one would also end the outer one's effect. The setting belongs to the whole
    // program and would otherwise leak into later tests.
    ~TitlesEditing() { set(false); }
    TitlesEditing(const TitlesEditing&) = delete;
    TitlesEditing& operator=(const TitlesEditing&) = delete;
    static void set(bool on)
    {
        korvo::engine::Config& config = korvo::engine::app_config();
        config.set_bool("debug/@task_list_elements_titles_editing", on);
        config.sync_values();
    }
};

TEST_F(TaskPanel, in_titles_editing_a_titled_cell_shows_an_editable_text_spot_of_its_key)
{
    // Registered before the cells exist, because they write the path of their text spots into this
    // manager as they are made.
    korvo::engine::PropertyManagerSelecter::instance()->register_property_manager(
        korvo::engine::common_property_manager_id, "");
    make_hud(korvo::test::one_column_layout, "<menu><objs><t><cup>Cup</cup></t></objs></menu>");
    auto list = std::make_shared<logic::TaskListTitles>();
    list->add_element(logic::make_title_task_element("t/cup"));
    list->add_element(logic::make_title_task_element("t/vase"));
    // The third element has a title path but no title key of its own: its text is put together
    // from title and number.
    auto keys = std::make_shared<logic::TaskElementObjsByKeys>();
    keys->title_skin_path = "g0";
    list->add_element(keys);
    install(list);
    run(1.1f);
    ASSERT_EQ(3, panel().element_count());
    const auto cup = panel().find_element(0), vase = panel().find_element(1), by_keys = panel().find_element(2);
    ASSERT_TRUE(cup && vase && by_keys);
    {
        // Kept in its own block so that its destructor runs before the switch is turned on below;
        // in the other order it would turn editing off again.
        TitlesEditing off(false);
        EXPECT_FALSE(cup->ensure_title_text_spot()) << "the switch is off";
        EXPECT_EQ(cup->title_text_spot(), nullptr);
    }
    TitlesEditing on(true);
    ASSERT_TRUE(cup->ensure_title_text_spot());
    ASSERT_NE(cup->title_text_spot(), nullptr);
    EXPECT_EQ(cup->title_text_spot()->spot()->text(), L"Cup");
    // The element's key "t/cup" is looked up under menu/objs, and the full path is what an edit
    // would be stored by.
    EXPECT_EQ(cup->title_text_spot()->text_path(), "menu/objs/t/cup");
    EXPECT_EQ(cup->title_text_spot()->spot()->dimensions(), panel().element_size(*cup));
    EXPECT_TRUE(cup->ensure_title_text_spot()) << "made once";

    ASSERT_TRUE(vase->ensure_title_text_spot());
    EXPECT_EQ(vase->title_text_spot()->spot()->text(), L"menu/objs/t/vase") << "a missing text is its key";
    EXPECT_FALSE(by_keys->ensure_title_text_spot()) << "a built text has no key to edit";

    // Every cell told the program where its spots keep their properties.
    korvo::properties::Properties* path = korvo::engine::common_property_manager()->properties("menu/textspotprop_path");
    ASSERT_NE(path, nullptr);
    ASSERT_NE(path->property("value"), nullptr);
    // The cells share this one property and each overwrites the last, so after three cells it
    // holds the path of element 2. A cell's own path stays available from the cell, as the next
    // line shows.
    EXPECT_EQ(path->property("value")->value(), "menu/game/interface/tasks_list/textspotprops/element2");
    EXPECT_EQ(cup->title_properties_path(), "menu/game/interface/tasks_list/textspotprops/element0");
}

TEST_F(TaskPanel, the_hint_picture_follows_the_cursor_over_cells_that_are_not_done)
{
    make_hud();
    korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common,
                                      "<menu><game><interface><tasks_list><element_hint_image position=\"400;50\" "
                                      "dimensions=\"100;80\"/></tasks_list></interface></game></menu>");
    // The hint picture reads its box when the panel is made.
    korvo::engine::PropertyManagerSelecter::instance()->register_property_manager(korvo::engine::lang_property_manager_id, "");
    hud = std::make_unique<level::Interface>(host, &sender);
    const level::TaskElementHintImage& hint = panel().hint_image();
    // Edges again: 400 + 100 and 50 + 80.
    EXPECT_EQ((level::HudRect{400, 50, 500, 130}), hint.box());
    auto list = install(groups_list(2));
    run(1.1f);
    // With cells of 40 and gaps of 10 from y 50, the first covers 50 to 90 and the second 100 to
    // 140, so 110 is in the second and the 60 used below in the first.
    host.cursor = {150, 110};
    hud->update_panels(0.01f);
    EXPECT_EQ(1, hint.element_index()) << "the second cell is under the cursor";
    // Sent by hand while the list still holds the element. The announcement by itself starts the
    // cell's disappearance, and the hint is dropped within the send, before another update.
    sender.send_packet(logic::GameAction(logic::game_action_task_element_content_changed,
                                         std::make_shared<logic::GameActionData_Value<int>>(1)));
    EXPECT_EQ(-1, hint.element_index()) << "a cell that starts to disappear takes its hint away";
    host.cursor = {150, 60};
    hud->update_panels(0.01f);
    EXPECT_EQ(0, hint.element_index());
    host.cursor = {10, 10};
    hud->update_panels(0.01f);
    EXPECT_EQ(-1, hint.element_index()) << "off the cells";
}

TEST_F(TaskPanel, only_a_compound_objects_cell_carries_a_tooltip_over_itself)
{
    make_hud(korvo::test::one_column_layout,
             "<menu><game><interface><tasks_list><TaskElementCompoundComplete><vase>Vase %parts_installed% of "
             "%parts_total%</vase></TaskElementCompoundComplete><Element><compound_complete><tooltip>Put the "
             "parts in</tooltip></compound_complete></Element></tasks_list></interface></game></menu>");
    auto list = std::make_shared<logic::TaskListTitles>();
    auto compound = std::make_shared<logic::TaskElementCompoundComplete>();
    // The id selects the text under TaskElementCompoundComplete, whose two placeholders are filled
    // with the counts of installed and total parts.
    compound->presentation_data_id = korvo::StrDup("vase");
    list->add_element(compound);
    list->add_element(logic::make_title_task_element("t/cup"));
    install(list);
    run(1.1f);
    ASSERT_EQ(2, panel().element_count());
    const auto compound_cell = panel().find_element(0), title_cell = panel().find_element(1);
    ASSERT_TRUE(compound_cell->tooltip());
    EXPECT_EQ(nullptr, title_cell->tooltip());
    // The tooltip takes both size and position from the cell, so it covers exactly the area the
    // player points at.
    EXPECT_EQ(compound_cell->size(), compound_cell->tooltip()->dimensions());
    EXPECT_EQ((Point2<int>{100, 50}), compound_cell->tooltip()->position()) << "it stands over its cell";
    EXPECT_EQ(L"Vase 0 of 0", compound_cell->text()) << "no compound object in the level: nothing counted";
}

TEST_F(TaskPanel, a_taken_picture_finds_the_cell_that_shows_it)
{
    make_hud();
    auto list = std::make_shared<logic::TasksListImages>();
    // Images become elements in the order they are added, so key0 is element 1.
    for (const char* id : {"cup0", "key0"})
        list->add_image(logic::ObjDrawingImageParams(id, 0.0f, false, false));
    install(list);
    hud->update_panels(0.01f);
    ASSERT_EQ(2, panel().element_count());
    EXPECT_EQ(panel().find_element(1), panel().cell_for_taken_presentation("key0"));
    EXPECT_EQ(nullptr, panel().cell_for_taken_presentation("lamp0"));
    // Taking the content away starts the cell's disappearance. It is still in the panel at this
    // point, but the search must pass it over, or a flight would head for a cell that is leaving.
    panel().find_element(1)->set_content(nullptr);
    EXPECT_EQ(nullptr, panel().cell_for_taken_presentation("key0")) << "a cell already going takes no flight";
}

// A picture with no room waits for one and is tried again at every idle update; the
// log tells of it once, not at every frame of the level.
TEST_F(TaskPanel, a_picture_waiting_for_room_is_logged_once)
{
    // The skin allows 5 rows, but the height of 110 sets the limit: two cells of 40 with a gap of
    // 10 after each take 100, and a third does not fit in the rest.
    make_hud("<task_list_common_params position=\"100;50\" dimensions=\"200;110\" rows_num=\"5\" cols_num=\"1\" "
             "element_ly_type=\"const\" element_ly_const=\"40\" elements_col_placing_type=\"with_interval\" "
             "elements_interval_y=\"10\"/>");
    auto list = std::make_shared<logic::TasksListImages>();
    for (const char* id : {"cup0", "key0", "lamp0"})
        list->add_image(logic::ObjDrawingImageParams(id, 0.0f, false, false));
    // Capturing starts before the list is installed, so the first message cannot be missed.
    korvo::test::LogCapture log;
    install(list);
    run(1.0f);
    EXPECT_EQ(2, panel().element_count()) << "two rows of forty and their gaps leave ten";
    // The third picture is kept in the queue of pending contents instead of being dropped, which
    // is what allows it to be tried again.
    EXPECT_EQ(1u, panel().pending_contents().size());
    const std::string text = log.text();
    // Has to match the wording the program logs, so the two must be changed together.
    const std::string no_room = "В список задания не влезла картинка объекта";
    const std::size_t first = text.find(no_room);
    ASSERT_NE(std::string::npos, first);
    // The second search begins behind the first match, so whatever it finds is a repeat.
    EXPECT_EQ(std::string::npos, text.find(no_room, first + no_room.size())) << text;
}

TEST_F(TaskPanel, a_taken_object_of_a_counted_list_flies_to_its_counter)
{
    make_hud();
    install(std::make_shared<logic::TasksListDifferences>(3));
    hud->update_panels(0.01f);
    // A default object with no name or picture: a counted list has one cell for everything, so
    // there is nothing to match the object against.
    logic::StaticObj obj;
    EXPECT_EQ(panel().find_element(0), panel().cell_for_taken_obj(obj));
}

TEST_F(TaskPanel, a_fit_cell_is_as_high_as_its_picture_or_without_one_its_text)
{
    // The font must be in the manifest before the HUD is made, as the layout refers to it by this
    // id.
    manifest.add_font("box", std::make_shared<korvo::test::BoxFont>(6, 10, 8));
    // The very large joining values let a cell settle almost at once when its height changes, so
    // slides do not disturb the measurements.
    make_hud("<joining acceleration=\"100000\" speed_max=\"100000\" back_acceleration=\"100000\"/>"
             "<elements_font id=\"box\"/>"
             "<task_list_common_params position=\"100;50\" dimensions=\"200;300\" rows_num=\"5\" cols_num=\"1\" "
             "element_ly_type=\"fit\" elements_col_placing_type=\"with_interval\" elements_interval_y=\"10\"/>",
             "<menu><game><interface><tasks_list><differences><left>Differences left: </left></differences>"
             "</tasks_list></interface></game></menu>");
    install(std::make_shared<logic::TasksListDifferences>(3));
    run(0.4f);
    const auto cell = panel().find_element(0);
    ASSERT_TRUE(cell);
    // With a font set, the text is itself drawn to an image, so the height comes from a picture
    // even where the list supplies none.
    ASSERT_TRUE(cell->images().image) << "the text's picture";
    EXPECT_EQ(panel().element_height(*cell), cell->images().image->GetHeight());

    level::TaskElementImages picture;
    // 33 is no multiple of the font's line height of 10, so it cannot be mistaken for a height of
    // text.
    picture.image = korvo::test::solid_image(20, 33, 0xFFFFFFFFu);
    cell->set_images(picture);
    EXPECT_EQ(panel().element_height(*cell), 33);

    // A cell whose picture could not be made: the text laid out in the column decides.
    cell->set_images({});
    const int text_height = panel().element_height(*cell);
    // The lower bound matters because the comparison below would also hold if both heights were
    // zero.
    EXPECT_GE(text_height, 10) << "at least one line of the font";
    // Lays out the same text with the same font and column width, independently of the panel. The
    // width belongs to the rule: a narrower column wraps the text into more lines and makes the
    // cell higher.
    const auto spot = korvo::game::gui::make_text_spot(cell->text(), korvo::engine::skin()->font_no_throw("box"),
                                                       fw::Color(255, 255, 255, 255), panel().column_width(), false);
    EXPECT_EQ(text_height, spot->dimensions().y);
}

} // namespace
