// The items of a group task element around its base object: one per sub-element that is
// running, the answers the desktop and the logic get (which item shows an element, may
// an element complete), and the items' end with the group.
#include "game/level/tasks/group_elements_renderer.h"
#include "game/level/tasks/group_take_flight.h"
#include "game/level/tasks/task_drawing_content.h"

#include "game/logic/tasks/group_elements_manager.h"
#include "game/logic/tasks/task_element_managers.h"
#include "game/scene/effects/gui_payloads.h"
#include "data_access/config.h"
#include "framework/graphics.h"
#include "game/gui/images_cache.h"
#include "imaging/images/image.h"
#include "game/scene/skin_files.h"
#include "support/objects_game_double.h"
#include "task_items_media.h"

#include <gtest/gtest.h>

namespace {

namespace level = korvo::game::level;
namespace scene = korvo::game::scene;
namespace logic = korvo::game::logic;

using korvo::test::plain_square;

// A content that shows one picture, whatever the element.
struct FixedPicture : level::TaskElementDrawingContent {
    FixedPicture(std::weak_ptr<logic::TaskElementManagerBase> m, std::shared_ptr<fw::Image> p)
        : TaskElementDrawingContent(nullptr, std::move(m), {}), picture(std::move(p))
    {
    }
    // The picture may be null, and the same pointer is returned on each call.
    std::shared_ptr<fw::Image> image() override { return picture; }
    std::shared_ptr<fw::Image> picture;
};

// Every element's item shows an 8-pixel white square with the test animations.
level::TaskElementGroupElementsRenderer::ContentMaker white_squares()
{
    // Each call makes a content and a square of its own, so no two items share a picture.
    return [](const std::weak_ptr<logic::TaskElementManagerBase>& m) {
        return level::GroupItemContent{std::make_shared<FixedPicture>(m, plain_square(8, 0xFFFFFFFFu)), "items"};
    };
}

// The id is what another element's condition refers to, while the title key is derived from it:
// fork gives objs/fork.
std::shared_ptr<logic::TaskElementObjByTitle> title_element(const char* id)
{
    auto e = std::make_shared<logic::TaskElementObjByTitle>();
    e->id = logic::Name(id);
    e->set_title_key(std::string("objs/") + id);
    return e;
}

// A table with a group of three elements around it, of which the spoon depends on the fork.
// Members are destroyed in reverse order, so the renderer goes first, while the scene, the game
// and the served animations are still there; keep it declared last.
struct GroupItems : ::testing::Test {
    korvo::test::ServedItemAnimations served;
    korvo::test::GameDouble g;
    korvo::test::HostScene scene;
    std::shared_ptr<logic::TaskElementGroupElements> element = std::make_shared<logic::TaskElementGroupElements>();
    std::shared_ptr<logic::TaskElementGroupElementsManager> manager;
    std::shared_ptr<level::TaskElementGroupElementsRenderer> renderer;

    GroupItems()
    {
        // The renderer is given the scene and neither the game nor the sender, so both are set
        // before it is made.
        scene.game_ = &g.game;
        scene.sender = g.sender.get();

        g.add_kind("Table", {"table0"});
        g.add_static("Table", {100.f, 100.f});
        element->base_obj_data_id = logic::Name("Table");
        element->items_placement_by_angle.inited = true;
        element->items_placement_by_angle.items_dangle = 1.5f;
        auto spoon = title_element("spoon");
        // The condition finds the fork by its id and keeps its other fields at their defaults.
        // While the fork is unfinished it holds the spoon back, so two of the three elements run.
        auto after_fork = std::make_shared<logic::ConditionByTaskElementProgress>();
        after_fork->task_element_id = logic::Name("fork");
        spoon->availability_conditions.push_back(after_fork);
        element->elements = {title_element("fork"), title_element("knife"), spoon};
        manager = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(logic::create_task_element_manager(element));
        g.game.add_obj(manager);
        // A frame passes before the renderer is made, so it meets a group that already takes part
        // in the game.
        g.next_frame();
        renderer = std::make_shared<level::TaskElementGroupElementsRenderer>(scene, manager, white_squares());
    }

    // The raw pointer outlives the temporary lock, so it is good only while something else owns
    // the sub-manager; if that has gone, the result is null. An index past the end throws.
    logic::TaskElementManagerBase* sub(std::size_t i) const
    {
        return manager->elements_managers().at(i).manager.lock().get();
    }
    // The item the desktop would fly a taken object to; -1 when no group shows the element.
    int item_asked(logic::TaskElementManagerBase* element_manager)
    {
        // The payload's renderer stays an expired weak pointer until a group renderer claims the
        // element, so item_index is read only after that check.
        auto ask = std::make_shared<scene::GameAction_GetTaskElementGroupRendererItem>(element_manager);
        g.sender->send(logic::GameAction(logic::game_action_get_task_element_group_renderer_item, ask));
        return ask->renderer.expired() ? -1 : ask->item_index;
    }
    // The answer starts true and a listener refuses by writing false. Asking also has an effect:
    // it is what sends the element's item into its completion, so some tests call this and drop
    // the result.
    bool may_complete(const logic::TaskElementManagerBase* m)
    {
        auto may = std::make_shared<logic::GameActionData_MayCompleteTaskElement>(std::make_pair(m, true));
        g.sender->send(logic::GameAction(logic::game_action_may_complete_task_element, may));
        return may->value.second;
    }
    // Zero seconds is a useful step: it lets the renderer react to a change without moving the
    // animations on.
    void run(float seconds) { renderer->update(seconds); }
};

TEST_F(GroupItems, RunningElementsGetActiveItemsAroundTheBaseObjectAndAnswerForTheirFlights)
{
    ASSERT_EQ(3u, manager->elements_managers().size());
    // Two seconds are enough for the items to come out; the other tests of this fixture begin the
    // same way.
    run(2.f);
    ASSERT_EQ(2, renderer->drawer().items_num()) << "the spoon waits for the fork";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(i)) << i;
    EXPECT_NEAR(140.f, renderer->item_position(0).x, 0.5f) << "around the table's middle";
    // The running elements are the first two of the group, so here the item's index equals the
    // element's.
    EXPECT_EQ(0, item_asked(sub(0)));
    EXPECT_EQ(1, item_asked(sub(1)));
    EXPECT_EQ(-1, item_asked(manager.get())) << "the group itself has no item";
    // A question about no element has to be answered like one about an unknown element.
    EXPECT_EQ(-1, item_asked(nullptr));
}

// The item goes through three stages here: asked but held back, playing its completion, and done.
// The element gets a yes in the last one alone.
TEST_F(GroupItems, AnElementCompletesOnlyOnceItsItemHasPlayedItsCompletion)
{
    run(2.f);
    // Holds the completion back, as for an object still on its way. The question below is then
    // remembered, and a whole second of updates does not start the completion.
    renderer->set_item_completing_avail(0, false);
    EXPECT_FALSE(may_complete(sub(0))) << "its item has not completed";
    run(1.f);
    EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(0)) << "an object still flies to it";
    renderer->set_item_completing_avail(0, true);
    // The element is not asked again: raising the flag and one update of no time are enough to
    // start the completion that was waiting.
    run(0.f);
    EXPECT_EQ(scene::obj_items::completion, renderer->drawer().item_presentation_state(0));
    EXPECT_FALSE(may_complete(sub(0)));
    run(1.f);
    EXPECT_TRUE(renderer->drawer().item_is_done(0));
    EXPECT_TRUE(may_complete(sub(0)));
    EXPECT_EQ(scene::obj_items::group_active, renderer->drawer().item_group(1)) << "the other item goes on";
}

TEST_F(GroupItems, ClicksOnTheBaseObjectHideAndShowTheItems)
{
    run(2.f);
    auto table = g.game.obj_by_name(logic::Name("Table"));
    ASSERT_TRUE(table);
    // answer tells whether somebody used the click; both the hiding and the showing click are
    // expected to be used.
    auto click = [&] {
        auto c = std::make_shared<logic::GameActionData_ObjClick>(*table);
        g.sender->send(logic::GameAction(logic::game_action_obj_click, c));
        return c->answer;
    };
    EXPECT_TRUE(click());
    // The click merely starts the change, and the updates carry the items out of sight.
    run(2.f);
    EXPECT_FALSE(renderer->drawer().all_items_shown());
    EXPECT_TRUE(click());
    run(2.f);
    EXPECT_TRUE(renderer->drawer().all_items_shown());
    // Items that are already out must not begin their appearance again, which would take them out
    // of the active state.
    renderer->show_items();
    EXPECT_EQ(scene::obj_items::active, renderer->drawer().item_presentation_state(0)) << "shown items stay";
}

TEST_F(GroupItems, TheGroupWaitsForItsItemsToGoAndTheRendererEndsAfterItsManager)
{
    run(2.f);
    EXPECT_FALSE(may_complete(manager.get())) << "the items are still out";
    // Called for its effect, which is to start both items' completions; the answers do not matter
    // here.
    for (int i = 0; i < 2; ++i)
        may_complete(sub(std::size_t(i)));
    // The order is completion first and the flight back after it. One second ends with the items
    // still out, the next one and a half takes them away, and then the group may complete.
    run(1.f);
    EXPECT_TRUE(renderer->drawer().all_items_shown()) << "the items complete first";
    run(1.5f);
    EXPECT_FALSE(renderer->drawer().all_items_shown()) << "done items of a done group fly back";
    EXPECT_TRUE(may_complete(manager.get()));
    EXPECT_FALSE(renderer->expired()) << "its manager still runs";

    // A renderer whose manager has gone ends once its (here: no) items have gone.
    std::weak_ptr<logic::TaskElementGroupElementsManager> gone;
    {
        // A second manager for the same element, not added to the game. The inner scope drops its
        // shared pointer, so the weak one has expired by the time the renderer is made.
        auto short_lived = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(
            logic::create_task_element_manager(element));
        gone = short_lived;
    }
    level::TaskElementGroupElementsRenderer orphan(scene, gone, white_squares());
    // With no manager to come and no items to see off, an update of no time has to leave the
    // renderer expired.
    orphan.update(0.f);
    EXPECT_TRUE(orphan.expired());
}

// The items are hidden by a click first, so that the flight's constructor has to bring them out
// again. Completion is asked for during the flight and has to wait until the object lands.
TEST_F(GroupItems, ATakenObjectFliesToItsItemWhichCompletesOnlyAfterTheLanding)
{
    run(2.f);
    auto click = std::make_shared<logic::GameActionData_ObjClick>(*g.game.obj_by_name(logic::Name("Table")));
    g.sender->send(logic::GameAction(logic::game_action_obj_click, click));
    run(2.f);
    ASSERT_FALSE(renderer->drawer().all_items_shown()) << "hidden before the take";
    auto scene_idle = [&] {
        // The level's idle question starts true, and the flight writes false while it is on its
        // way.
        auto idle = std::make_shared<logic::GameActionData_Bool>(true);
        g.sender->send(logic::GameAction(logic::game_action_scene_idle_query, idle));
        return idle->value;
    };
    struct Case {
        bool picture;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        level::TaskElementGroup_TakeObjRenderer flight(scene, c.picture ? plain_square(20, 0xFFFF0000u) : nullptr,
                                                       {300.f, 300.f}, renderer, 1);
        EXPECT_TRUE(renderer->drawer().all_items_shown()) << "the item comes out for the object";
        // Asked while the object flies, so the item has its reason to complete and the flight
        // alone holds it back.
        may_complete(sub(1));
        // Without a picture the flight has arrived from the start. The item was already sent to
        // complete in the first pass, so the checks of the way are skipped.
        if (!c.picture) {
            EXPECT_TRUE(flight.arrived()) << "nothing to wait for";
            continue;
        }
        EXPECT_FALSE(scene_idle()) << "the level waits for the flight";
        // In each turn the items are updated before the flight, so the check sees an object that
        // has not landed yet.
        for (int frame = 0; frame < 10 && !flight.arrived(); ++frame) {
            run(0.f);
            EXPECT_NE(scene::obj_items::completion, renderer->drawer().item_presentation_state(1)) << "still flying";
            flight.update(0.1f);
        }
        // Finishes the way if ten steps were too few; the cap of 200 makes a flight that never
        // lands fail at the assertion.
        for (int frame = 0; frame < 200 && !flight.arrived(); ++frame)
            flight.update(0.1f);
        ASSERT_TRUE(flight.arrived());
        // The flight object still exists here, so it is the landing and not its destructor that
        // lets the item complete.
        run(0.f);
        EXPECT_EQ(scene::obj_items::group_complete, renderer->drawer().item_group(1)) << "landed: the item completes";
    }
}

// The developer's switch of the flights' debug lines, set for one test.
struct DebugOut {
    // The switch belongs to the application's configuration, which outlives a test. The destructor
    // turns it off even when an assertion leaves the test early, so later tests do not draw the
    // lines; it does not bring back an earlier value.
    explicit DebugOut(bool on) { set(on); }
    ~DebugOut() { set(false); }
    // The destructor of a copy would turn the switch off while the first object still needs it on.
    DebugOut(const DebugOut&) = delete;
    DebugOut& operator=(const DebugOut&) = delete;
    static void set(bool on)
    {
        korvo::engine::Config& config = korvo::engine::app_config();
        config.set_bool("debug/@debug_out", on);
        config.sync_values();
    }
};

TEST_F(GroupItems, UnderTheDebugSwitchAFlightDrawsItsWayInRedAndItsStraightCourseInGreen)
{
    run(2.f);
    struct Case {
        bool debug;
        bool lines;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.debug ? "debug lines on" : "off");
        DebugOut debug(c.debug);
        // The flying picture is blue, so it cannot be taken for the red or the green line.
        level::TaskElementGroup_TakeObjRenderer flight(scene, plain_square(20, 0xFF0000FFu), {300.f, 300.f}, renderer,
                                                       0);
        // The lines are looked for in the middle of the way, so the step has to be short enough
        // not to land the object.
        flight.update(0.06f);
        ASSERT_FALSE(flight.arrived()) << "a fifth of the way";
        auto target = std::make_shared<fw::MemoryImage>(1024, 768);
        target->Clear();
        {
            fw::Graphics g(target.get());
            flight.draw(g);
        }
        bool red = false, green = false;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x) {
                // Whole pixel values are compared, so a colour blended with the background does
                // not count. Nothing but the flight is drawn on the cleared target.
                const std::uint32_t p = target->GetPixel(x, y);
                red = red || p == 0xFFFF0000u;
                green = green || p == 0xFF00FF00u;
            }
        EXPECT_EQ(red, c.lines);
        EXPECT_EQ(green, c.lines);
    }
}

// The middle of an item's current look.
korvo::math::Point2F item_middle(const level::TaskElementGroupElementsRenderer& r, int item)
{
    // The four numbers are one corner's x and y and then the opposite corner's, so the averages of
    // the pairs give the middle.
    const auto box = r.drawer().item_rect(item);
    return {(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
}

// The charge and the cursor's place together decide the outcome: a full charge on an item spends a
// tip, a partial one reports that none is available, and a press beside the items does neither.
TEST_F(GroupItems, APressOnAnOpenItemSpendsATipOnItsElementAndItsCursorSaysWhetherOneIsCharged)
{
    run(2.f);
    // The press carries no position. The renderer has to take it from the scene, so scene.cursor
    // is set before this is called.
    const auto press = [&] { g.sender->send(logic::GameAction(logic::game_action_select_press)); };
    const auto cursor_now = [&] {
        // Clears the cursor first, so a name left by an earlier case is not read as the answer to
        // this one.
        g.game.set_cursor(-1);
        run(0.f);
        return g.game.cursor();
    };
    struct Case {
        const char* what;
        float charge;
        bool on_item;
        std::size_t tips;
        int not_available;
        const char* cursor;
    };
    const Case cases[] = {
        {"charged, on the fork's item", 1.f, true, 1, 0, "hint"},
        {"half charged", 0.5f, true, 0, 1, "hint_not_avail"},
        {"charged, beside the items", 1.f, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene adds up tips and refusals, so both are reset to let a case count its own
        // press.
        scene.tips.clear();
        scene.tips_not_available = 0;
        g.game.set_tip_progress(c.charge);
        scene.cursor = c.on_item ? item_middle(*renderer, 0) : korvo::math::Point2F{600.f, 600.f};
        // Makes sure that the chosen point really hits item 0; otherwise a case meant for the item
        // would test a press on nothing.
        ASSERT_TRUE(!c.on_item || renderer->hintable_item(scene.cursor) == 0);
        press();
        EXPECT_EQ(scene.tips.size(), c.tips);
        EXPECT_EQ(scene.tips_not_available, c.not_available);
        const std::string cursor = cursor_now();
        // An empty name in the table means any cursor but a hint. rfind with position 0 matches at
        // the beginning alone, so it returns 0 exactly for names that start with hint.
        if (*c.cursor)
            EXPECT_EQ(cursor, c.cursor);
        else
            EXPECT_NE(cursor.rfind("hint", 0), 0u) << cursor;
    }
    // The fork's element done: its item is no tip's target any more.
    g.game.set_tip_progress(1.f);
    scene.tips.clear();
    scene.cursor = item_middle(*renderer, 0);
    // The pair is the group's manager and the element's index within it. The tip is fully charged
    // and the cursor is on the item, so the finished element is the one reason left for a refusal.
    auto done = std::make_shared<logic::GameActionData_GroupElement>(std::make_pair(manager.get(), 0u));
    g.sender->send(logic::GameAction(logic::game_action_group_element_complete, done));
    // No update runs after the packet, so the item has to stop being a target within the send.
    EXPECT_EQ(renderer->hintable_item(scene.cursor), -1);
    press();
    EXPECT_TRUE(scene.tips.empty());
}

// A group of pictures: the cup's picture has a title, the plate's presentation none.
struct PictureGroupItems : ::testing::Test {
    korvo::test::ServedItemAnimations served;
    korvo::test::GameDouble g;
    korvo::test::HostScene scene;
    std::shared_ptr<logic::TaskElementGroupElements> element = std::make_shared<logic::TaskElementGroupElements>();
    std::shared_ptr<logic::TaskElementGroupElementsManager> manager;
    std::shared_ptr<level::TaskElementGroupElementsRenderer> renderer;

    PictureGroupItems()
    {
        scene.game_ = &g.game;
        scene.sender = g.sender.get();
        // These elements name a presentation and carry no title of their own, so the scene also
        // gets access to the objects' data, where the title keys are.
        scene.objs = std::make_shared<logic::ObjsDataManager>(g.data);
        g.add_kind("Table", {"table0"});
        g.add_static("Table", {100.f, 100.f});
        // The cup's presentation gets a title key and the plate's does not; the tooltip test
        // relies on that difference.
        g.add_presentation("cup0")->title_key = logic::Name("objs/cup");
        g.add_presentation("plate0");
        element->base_obj_data_id = logic::Name("Table");
        element->items_placement_by_angle.inited = true;
        element->items_placement_by_angle.items_dangle = 1.5f;
        element->elements = {picture("cup", "cup0"), picture("plate", "plate0")};
        manager = std::dynamic_pointer_cast<logic::TaskElementGroupElementsManager>(
            logic::create_task_element_manager(element));
        g.game.add_obj(manager);
        g.next_frame();
        renderer = std::make_shared<level::TaskElementGroupElementsRenderer>(scene, manager, white_squares());
    }
    static std::shared_ptr<logic::TaskElementObjByImage> picture(const char* id, const char* presentation)
    {
        auto e = std::make_shared<logic::TaskElementObjByImage>();
        e->id = logic::Name(id);
        e->presentation_data_id = logic::Name(presentation);
        return e;
    }
    // The cursor at the point for that many seconds of game time, a frame every tenth.
    void rest(korvo::math::Point2F at, float seconds)
    {
        scene.cursor = at;
        // Repeated additions of 0.1 can end slightly below the wanted time, and without the small
        // allowance an extra frame would run.
        for (float t = 0.f; t < seconds - 1e-4f; t += 0.1f) {
            // The play time moves on before the update, so the renderer sees the new time in the
            // same frame.
            g.game.set_play_time(g.game.play_time() + 0.1f);
            renderer->update(0.1f);
        }
    }
};

TEST_F(PictureGroupItems, AToolTipComesAfterTheCursorRestsOnAPictureAndGoesWhenItStraysOrMovesOn)
{
    renderer->update(2.f);
    ASSERT_EQ(renderer->drawer().items_num(), 2);
    const auto cup = item_middle(*renderer, 0), plate = item_middle(*renderer, 1);
    ASSERT_EQ(renderer->drawer().item_at(cup), 0);
    // 2.5 stays below the three seconds, and the further 0.8 makes 3.3. The cursor does not move
    // between the two calls, so the waiting adds up.
    rest(cup, 2.5f);
    EXPECT_TRUE(scene.tooltip_keys.empty()) << "not before three seconds";
    rest(cup, 0.8f);
    ASSERT_EQ(scene.tooltip_keys, std::vector<std::string>{"objs/cup"});
    EXPECT_EQ(renderer->tooltip_item(), 0);
    // Three points across and two down are within what counts as resting.
    rest({cup.x + 3.f, cup.y + 2.f}, 0.3f);
    EXPECT_EQ(scene.tooltips_hidden, 0) << "a small stray keeps it";
    rest(plate, 0.1f);
    EXPECT_EQ(scene.tooltips_hidden, 1) << "another item closes it";
    // Longer than the wait, so the missing title is what keeps a second tooltip away, and with
    // none open nothing is hidden again.
    rest(plate, 3.5f);
    EXPECT_EQ(scene.tooltip_keys.size(), 1u) << "the plate has no title to show";
    EXPECT_EQ(scene.tooltips_hidden, 1);
}

// Pictures served by path: every object image is a 40 by 20 block, an icon file 10 by 10.
struct ServedPictures {
    // The loader is set for the whole cache and captures this, so the destructor has to take it
    // out before the object goes. A copy would do so while the first object still serves, hence no
    // copying.
    ServedPictures()
    {
        korvo::game::gui::ImagesCache::set_image_loader(
            [this](const std::string& path, bool) -> std::shared_ptr<fw::Image> {
                requested.push_back(path);
                // The icon differs from the other pictures in size, which lets the test tell from
                // the width and height which file was used.
                if (path.find("Representations/Icons/") != std::string::npos)
                    return plain_square(10, 0xFF00FF00u);
                auto block = std::make_shared<fw::MemoryImage>(40, 20);
                block->Fill(0xFFFF0000u);
                block->BitsChanged();
                return block;
            });
    }
    ~ServedPictures() { korvo::game::gui::ImagesCache::set_image_loader(nullptr); }
    ServedPictures(const ServedPictures&) = delete;
    ServedPictures& operator=(const ServedPictures&) = delete;
    std::vector<std::string> requested;
};

// The size of 30 by 30 and the contour's width of 3 are the numbers that the expected sizes in the
// test below are worked out from.
constexpr const char* group_items_skin =
    "<menu><game><task><TaskElementGroupElements><content_image_draw_params item_graphics_dir=\"items\" "
    "size_fit=\"30;30\"><contour_params color=\"255;255;255\" width=\"3\" alpha0=\"255\" alpha1=\"0\"/>"
    "</content_image_draw_params></TaskElementGroupElements></task></game></menu>";

TEST_F(PictureGroupItems, ItemsShowTheirElementsInTheirRepresentationOnceTheSkinHasTheirDrawingParameters)
{
    ServedPictures pictures;
    g.data->presentations[logic::Name("cup0")]->file_name = "cup";
    g.data->presentations[logic::Name("plate0")]->file_name = "plate";
    struct Case {
        const char* what;
        std::int32_t representation;
        int width, height;
    };
    // The 40 by 20 block fitted into 30 by 30 is 30 by 15; the contour's block is fitted
    // into 24 by 24 (24 by 12) and outlined 3 pixels wide on every side.
    const Case cases[] = {
        {"contour", logic::representation_contour, 30, 18},
        {"icon", logic::representation_icon, 10, 10},
        {"original", logic::representation_original, 30, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture fills the group with image elements alone, which makes the static cast
        // valid. The type is set before the renderer is made, so its contents see the new one.
        for (const auto& e : element->elements)
            std::static_pointer_cast<logic::TaskElementObjByImage>(e)->representation_type = c.representation;
        // No content maker is passed, so the renderer makes the contents its own way, from the
        // skin's parameters, and not as white squares.
        level::TaskElementGroupElementsRenderer items(scene, manager);
        items.update(0.f);
        EXPECT_EQ(items.drawer().items_num(), 0) << "the skin has no drawing parameters yet";
        // The skin lasts until the end of this pass, so the next case again starts without the
        // parameters.
        korvo::test::SkinFileScope common(korvo::test::SkinFileScope::common, group_items_skin);
        items.update(0.f);
        ASSERT_EQ(items.drawer().items_num(), 2) << "tried again on the next update";
        const std::shared_ptr<fw::Image> image = items.item_content(0)->image();
        ASSERT_TRUE(image);
        // The contour is 24 + 2 * 3 = 30 wide and 12 + 2 * 3 = 18 high. The icon keeps its 10 by
        // 10, as fitting does not enlarge.
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
        // image has the size of the representation itself, while fitted_image is the full 30 by 30
        // canvas with that picture on it.
        const std::shared_ptr<fw::Image> fitted = items.item_content(0)->fitted_image();
        EXPECT_EQ(fitted->GetWidth(), 30);
        EXPECT_EQ(fitted->GetHeight(), 30);
        EXPECT_EQ(fitted, items.item_content(0)->fitted_image()) << "fitted once for an unchanged picture";
    }
}

TEST_F(PictureGroupItems, AnItemLightsUpOnlyWhenEveryObjectToTakeForItIsTakeable)
{
    // The cup stands in the scene; the plate has no object, so nothing holds its item back.
    g.add_kind("Cup", {"cup0"});
    auto cup = g.add_static("Cup", {300.f, 300.f});
    g.next_frame();
    bool cup_takeable = false;
    logic::GamePacketClient veto(g.sender.get());
    // Answers for the cup alone, by its address; a question about another object keeps the value
    // it came with. cup_takeable is captured by reference, so each case can change the answer.
    veto.subscribe(logic::game_action_is_obj_takeable, [&](const logic::GameAction& a) {
        auto* data = a.data<logic::GameActionData_IsObjTakeable>();
        if (data && data->value.first == cup.get())
            data->value.second = cup_takeable;
    });
    struct Case {
        const char* what;
        bool takeable;
        int cup_group;
    };
    const Case cases[] = {
        {"the cup may not be taken", false, scene::obj_items::group_inactive},
        {"the cup may be taken", true, scene::obj_items::group_active},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cup_takeable = c.takeable;
        // A new renderer for each case, because an item that is already out does not ask again on
        // an update, as the end of the test shows.
        level::TaskElementGroupElementsRenderer items(scene, manager, white_squares());
        items.update(0.f);
        ASSERT_EQ(items.drawer().items_num(), 2);
        EXPECT_EQ(items.drawer().item_group(0), c.cup_group);
        EXPECT_EQ(items.drawer().item_group(1), scene::obj_items::group_active) << "no object to wait for";
    }
    // An element leaving the task list checks the waiting items again.
    cup_takeable = false;
    level::TaskElementGroupElementsRenderer items(scene, manager, white_squares());
    items.update(0.f);
    ASSERT_EQ(items.drawer().item_group(0), scene::obj_items::group_inactive);
    cup_takeable = true;
    // The answer has changed, but an update alone does not ask for it, so the item stays inactive.
    items.update(0.f);
    EXPECT_EQ(items.drawer().item_group(0), scene::obj_items::group_inactive) << "not tested every frame";
    // The waiting items ask again within this send, as no update runs before the check.
    g.sender->send(logic::GameAction(logic::game_action_after_erase_from_task));
    EXPECT_EQ(items.drawer().item_group(0), scene::obj_items::group_active);
}

// A variant fits when the picture is no larger on either side. The misfit is the difference in
// height times the larger width plus the difference in width times the smaller height, which is
// the area of the box around both sizes less their overlap.
TEST(GroupTextVariants, ATextTakesTheVariantItFitsBestAndElseTheOneItMissesLeast)
{
    using D = korvo::math::Dimensions2<int>;
    struct Case {
        const char* what;
        // Each pair is the size of the text's picture and the size it has to fit into. In the last
        // case the misfits are 50 and 38950, yet the second wins because 21 does not go into 20.
        std::vector<std::pair<D, D>> pictures_and_fits;
        int best;
    };
    const Case cases[] = {
        {"none", {}, -1},
        {"fits the second only", {{{80, 20}, {64, 64}}, {{80, 20}, {100, 30}}}, 1},
        // misfits: |20-30|*100 + |80-100|*20 = 1400 against |20-64|*90 + |80-90|*20 = 4160
        {"fits both: the smaller misfit", {{{80, 20}, {90, 64}}, {{80, 20}, {100, 30}}}, 1},
        {"fits both equally: the first", {{{10, 10}, {20, 20}}, {{10, 10}, {20, 20}}}, 0},
        // misfits: |40-30|*120 + |120-100|*30 = 1800 against |40-20|*200 + |120-200|*20 = 5600
        {"fits none: the smaller misfit", {{{120, 40}, {100, 30}}, {{120, 40}, {200, 20}}}, 0},
        {"a fitting one beats a closer one that does not fit", {{{50, 21}, {50, 20}}, {{50, 21}, {200, 200}}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level::best_text_variant(c.pictures_and_fits), c.best) << c.what;
}

} // namespace
