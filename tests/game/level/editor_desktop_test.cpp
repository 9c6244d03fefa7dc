// The level editor on the level's desktop: made and switched with F4 only for a
// developer, its keys acting on the undo document of places, the left button selecting
// and dragging a place's point, and its bridge to the editing dialog with the dialog
// absent and with a stand-in module.
#include "base/log_capture.h"
#include "data_access/config.h"
#include "desktop_fixture.h"
#include "game/editor/editor_dll.h"
#include "game/editor/editor_interface.h"
#include "game/editor/moveable_point.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/level/dyn_obj_info.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/tasklist/mission.h"
#include "framework/widget.h"
#include "framework/graphics.h"
#include "imaging/images/memory_image.h"
#include "platform/os/message_box.h"
#include "platform/os/module.h"
#include "platform/window/keys.h"
#include "support/answered_message_boxes.h"
#include "support/cheating_switch.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using Editor = korvo::game::editor::EditorInterface;

constexpr int key_f4 = 0x73;
constexpr int key_f6 = 0x75;
constexpr int key_delete = 0x2E;

// The box clipboard is the process's: each test starts without one and leaves none.
struct ClipboardGuard {
    ClipboardGuard() { Editor::clear_box_clipboard(); }
    ~ClipboardGuard() { Editor::clear_box_clipboard(); }
};

logic::Place marking_place(int id, Point2F point)
{
    logic::Place place(id, logic::Position(0, 0, point, 100, true));
    place.everpresent = true;
    return place;
}

std::vector<int> ids_of(const Editor::PlaceList& places)
{
    std::vector<int> ids;
    for (const logic::Place& p : places)
        ids.push_back(p.id);
    return ids;
}

struct LevelEditor : LevelDesktop {
    // The level opened with three places in its marking, in play mode.
    Editor* open_with_places(bool cheating = true)
    {
        cheat.reset(); // the switch before goes back first
        cheat = std::make_unique<korvo::test::CheatingSwitch>(cheating);
        open();
        desktop->game().level_marking().set_places(
            {marking_place(1, {100.f, 100.f}), marking_place(2, {300.f, 200.f}), marking_place(3, {500.f, 400.f})});
        return desktop->editor_interface();
    }
    void press_key(int code)
    {
        key(platform::os::MessageType::key_down, code);
        key(platform::os::MessageType::key_up, code);
    }
    bool editor_mode() const { return desktop->game().mode() == logic::Game::editor; }
    const logic::Position& position_of(const logic::Place& place) const
    {
        return place.m_obj_creation_data.positions.front();
    }
    ClipboardGuard clipboard;
    std::unique_ptr<korvo::test::CheatingSwitch> cheat;
};

TEST_F(LevelEditor, F4EntersAndLeavesEditorModeOnlyForADeveloper)
{
    for (bool cheating : {false, true}) {
        SCOPED_TRACE(cheating ? "cheating" : "playing");
        Editor* editor = open_with_places(cheating);
        EXPECT_EQ(editor != nullptr, cheating);
        press_key(key_f4);
        EXPECT_EQ(editor_mode(), cheating);
        if (!editor)
            continue;
        EXPECT_TRUE(editor->is_visible());
        EXPECT_EQ(ids_of(editor->document().places()), (std::vector<int>{1, 2, 3}));
        press_key(key_f4);
        EXPECT_FALSE(editor_mode());
        EXPECT_FALSE(editor->is_visible());
    }
}

TEST_F(LevelEditor, LeavingHandsTheDocumentsPlacesToTheLevelAndEnteringReadsThemBack)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    editor->select_place_by_id(2);
    press_key(key_delete);
    press_key(key_f4);
    const logic::Places& marking = desktop->game().level_marking().places();
    ASSERT_EQ(marking.size(), 2u);
    EXPECT_EQ(marking[0].id, 1);
    EXPECT_EQ(marking[1].id, 3);
    // The marking changed meanwhile: the next spell edits what the level holds now.
    desktop->game().level_marking().set_places({marking_place(9, {10.f, 10.f})});
    press_key(key_f4);
    EXPECT_EQ(ids_of(editor->document().places()), (std::vector<int>{9}));
    EXPECT_EQ(editor->selected_place(), nullptr);
}

// A spell in the editor changes the level only where it was edited: leaving it, every
// object of the level stands where it stood, and the object shown by a dragged place where
// the place was dragged to.
TEST_F(LevelEditor, LeavingKeepsEveryObjectWhereItWas)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    // A chest with a look of its own, and a door whose one state shows place 2.
    logic::DynObjStateData chest_state;
    chest_state.name = add_one_look_kind(*desktop, "chest", "chest_look", "chest.png");
    chest_state.position = logic::Position(0, 0, {500.f, 400.f}, 100, true);
    logic::DynObjStateData door_state;
    door_state.place_id = 2;
    door_state.position = logic::Position(0, 0, {300.f, 200.f}, 100, true);
    logic::DynObjInfo chest;
    chest.id = "chest";
    chest.states = {chest_state};
    logic::DynObjInfo door;
    door.id = "door";
    door.states = {door_state};
    desktop->game().level_marking().dyn_objs() = {chest, door};
    // The level makes its objects anew from the marking, as after a spell in the editor.
    desktop->game().set_editor_mode(logic::Game::editor);
    desktop->game().set_editor_mode(logic::Game::game);
    auto object_points = [&] {
        std::vector<std::pair<std::string, Point2F>> points;
        for (const auto& obj : desktop->game().objs())
            if (const auto* dynamic = dynamic_cast<const logic::DynamicObj*>(obj.get()))
                points.emplace_back(dynamic->id(), dynamic->position().point);
        std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return points;
    };
    using Points = std::vector<std::pair<std::string, Point2F>>;
    ASSERT_EQ(object_points(), (Points{{"chest", {500.f, 400.f}}, {"door", {300.f, 200.f}}}));

    press_key(key_f4);
    step();
    press_key(key_f4);
    EXPECT_EQ(object_points(), (Points{{"chest", {500.f, 400.f}}, {"door", {300.f, 200.f}}})) << "entered and left";

    press_key(key_f4);
    move(300, 200);
    press(300, 200);
    move(320, 230);
    step();
    release(320, 230);
    press_key(key_f4);
    EXPECT_EQ(object_points(), (Points{{"chest", {500.f, 400.f}}, {"door", {320.f, 230.f}}}));
}

TEST_F(LevelEditor, TheKeysActOnTheDocumentOnlyInEditorMode)
{
    struct KeyCase {
        const char* what;
        std::function<void(Editor&)> before; // the selection and the history the key meets
        std::vector<int> keys;
        std::vector<int> ids;     // the document's places after the keys
        std::size_t snapshots;    // the undo history after the keys
        bool everpresent_cleared; // obj_everpresent off on every place
    };
    const KeyCase cases[] = {
        {"Delete takes the selected place out",
         [](Editor& e) { e.select_place_by_id(2); },
         {key_delete},
         {1, 3},
         1,
         false},
        {"Delete with nothing selected still records the document", [](Editor&) {}, {key_delete}, {1, 2, 3}, 1, false},
        {"Z puts a deleted place back",
         [](Editor& e) { e.select_place_by_id(1); },
         {key_delete, 'Z'},
         {1, 2, 3},
         2,
         false},
        {"X redoes what Z undid", [](Editor& e) { e.select_place_by_id(1); }, {key_delete, 'Z', 'X'}, {2, 3}, 2, false},
        {"Z with no history does nothing", [](Editor&) {}, {'Z'}, {1, 2, 3}, 0, false},
        {"V with an empty clipboard still records the document",
         [](Editor& e) { e.select_place_by_id(1); },
         {'V'},
         {1, 2, 3},
         1,
         false},
        {"E answered Yes clears obj_everpresent everywhere", [](Editor&) {}, {'E'}, {1, 2, 3}, 1, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::ok);
        Editor* editor = open_with_places();
        ASSERT_NE(editor, nullptr);
        // In play mode the editor's keys leave the document alone.
        for (int code : c.keys)
            press_key(code);
        EXPECT_EQ(editor->document().snapshot_count(), 0u);
        press_key(key_f4);
        c.before(*editor);
        for (int code : c.keys)
            press_key(code);
        EXPECT_EQ(ids_of(editor->document().places()), c.ids);
        EXPECT_EQ(editor->document().snapshot_count(), c.snapshots);
        for (const logic::Place& place : editor->document().places())
            EXPECT_EQ(place.everpresent, !c.everpresent_cleared) << "place " << place.id;
    }
}

TEST_F(LevelEditor, EAnsweredNoChangesNothing)
{
    AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::cancel);
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    press_key('E');
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(editor->document().snapshot_count(), 0u);
    for (const logic::Place& place : editor->document().places())
        EXPECT_TRUE(place.everpresent);
}

TEST_F(LevelEditor, CopyAndPasteCarryAnImageBoxFromPlaceToPlace)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    editor->select_place_by_id(1);
    logic::Place& first = editor->document().places().front();
    first.m_obj_creation_data.positions.front().image_box.brightness = 0.75f;
    press_key('C');
    editor->select_place_by_id(3);
    press_key('V');
    EXPECT_EQ(position_of(editor->document().places().back()).image_box.brightness, 0.75f);
    EXPECT_EQ(editor->callbacks().brightness, 0.75f) << "the pasted values are published";
    press_key('Z');
    EXPECT_EQ(position_of(editor->document().places().back()).image_box.brightness, 0.0f);
}

TEST_F(LevelEditor, F6HidesTheOverlayWithoutLeavingEditorMode)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    press_key(key_f6);
    EXPECT_FALSE(editor->is_visible());
    EXPECT_TRUE(editor_mode());
}

TEST_F(LevelEditor, APressNearAPlaceSelectsItAndDragsItsPoint)
{
    struct PressCase {
        const char* what;
        Editor::ObjEditMode mode;
        Point2F press;
        bool grabbed;
        Point2F point_after; // the place's point after a drag of (+40, +20)
    };
    // Place 1 stands at (100, 100); the pick radius is the configured 3, the grab radius 6.
    const PressCase cases[] = {
        {"on the point", Editor::select_or_create, {100.f, 100.f}, true, {140.f, 120.f}},
        {"within the pick radius", Editor::select_or_create, {102.f, 101.f}, true, {140.f, 120.f}},
        {"select only, anywhere", Editor::select_only, {102.f, 101.f}, true, {140.f, 120.f}},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = open_with_places();
        ASSERT_NE(editor, nullptr);
        press_key(key_f4);
        editor->set_obj_edit_mode(c.mode);
        move(int(c.press.x), int(c.press.y));
        press(int(c.press.x), int(c.press.y));
        ASSERT_NE(editor->selected_place(), nullptr);
        EXPECT_EQ(editor->selected_place()->id, 1);
        EXPECT_EQ(editor->grabbed_handle() != nullptr, c.grabbed);
        EXPECT_EQ(editor->document().snapshot_count(), 1u) << "the press records the document";
        move(int(c.press.x) + 40, int(c.press.y) + 20);
        step();
        EXPECT_EQ(position_of(*editor->selected_place()).point, c.point_after);
        EXPECT_EQ(editor->callbacks().point, c.point_after) << "the dragged point is published";
        release(int(c.press.x) + 40, int(c.press.y) + 20);
        EXPECT_EQ(editor->grabbed_handle(), nullptr);
        // The drag is one step of the history.
        press_key('Z');
        EXPECT_EQ(position_of(editor->document().places().front()).point, (Point2F{100.f, 100.f}));
    }
}

// Each snapshot holds every point as it was edited: undoing a change made after a drag
// takes back that change only, and redo brings it again.
TEST_F(LevelEditor, UndoAfterADragAndAFlagChangeTakesBackOnlyTheFlag)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    move(100, 100);
    press(100, 100);
    move(140, 120);
    step();
    release(140, 120);
    ASSERT_NE(editor->selected_place(), nullptr);
    ASSERT_EQ(editor->selected_place()->id, 1);
    editor->callbacks().obj_everpresent = 0;
    editor->callbacks().apply_everpresent();
    ASSERT_FALSE(editor->selected_place()->everpresent);
    struct Step {
        int key;
        bool everpresent;
    };
    for (const Step& s : {Step{'Z', true}, Step{'X', false}}) {
        SCOPED_TRACE(char(s.key));
        press_key(s.key);
        const logic::Place& place = editor->document().places().front();
        EXPECT_EQ(place.everpresent, s.everpresent);
        EXPECT_EQ(position_of(place).point, (Point2F{140.f, 120.f})) << "the drag stays";
        EXPECT_EQ(position_of(place).initial_point, (Point2F{100.f, 100.f}));
    }
}

TEST_F(LevelEditor, APressGrabsTheSelectedPlaceOnlyWithinTheGrabRadiusButAlwaysRecords)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    editor->select_place_by_id(1);
    // Seven pixels off: beyond the grab radius of the selected place.
    move(107, 100);
    editor->on_select_press();
    EXPECT_EQ(editor->grabbed_handle(), nullptr);
    EXPECT_EQ(editor->document().snapshot_count(), 1u);
    // Five pixels off: outside the pick radius, but a grab reaches further.
    move(105, 100);
    editor->on_select_press();
    EXPECT_NE(editor->grabbed_handle(), nullptr);
    editor->on_select_release();
    EXPECT_EQ(editor->document().snapshot_count(), 2u);
    // With no place selected a press neither grabs nor records.
    editor->clear_selection();
    editor->on_select_press();
    EXPECT_EQ(editor->grabbed_handle(), nullptr);
    EXPECT_EQ(editor->document().snapshot_count(), 2u);
}

TEST_F(LevelEditor, InTheCornerToolAPressNearACornerGrabsThatCorner)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    editor->select_place_by_id(2);
    editor->set_obj_edit_mode(Editor::texture_corners);
    const logic::Position& position = position_of(*editor->selected_place());
    const Point2F corner = Point2F{300.f, 200.f} + position.image_box.corner(2);
    move(int(corner.x) - 3, int(corner.y) - 3);
    editor->on_select_press();
    auto* handle = dynamic_cast<korvo::game::editor::MoveablePoint_TextureCorner*>(editor->grabbed_handle().get());
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->index(), 2);
    // Changing the tool lets the handle go.
    editor->set_obj_edit_mode(Editor::select_or_create);
    EXPECT_EQ(editor->grabbed_handle(), nullptr);
}

TEST_F(LevelEditor, TheOverlayMarksThePlacesAndFramesTheSelectedOne)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    const std::uint32_t grey = 0xFF808080u;
    auto target = solid_image(640, 480, grey);
    {
        fw::Graphics g(target.get());
        editor->draw_debug(g);
    }
    EXPECT_EQ(target->GetPixel(100, 100), grey) << "nothing in play mode";
    press_key(key_f4);
    editor->select_place_by_id(1);
    {
        fw::Graphics g(target.get());
        editor->draw_debug(g);
    }
    // Places without an object kind are blue squares of twice the radius (3) around their
    // point; the selected one has a black frame two pixels outside its square.
    EXPECT_EQ(target->GetPixel(100, 100) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(target->GetPixel(300, 200) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(target->GetPixel(95, 100) & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(target->GetPixel(300 - 5, 200), grey) << "only the selected place is framed";
}

TEST_F(LevelEditor, WithoutTheDialogTheEditorWorksAndTheMissingModuleIsLoggedOnce)
{
    LogCapture log;
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    desktop->editor_dll().set_loader([] { return std::unique_ptr<platform::os::Module>(); });
    press_key(key_f4);
    press_key(key_f4);
    press_key(key_f4);
    EXPECT_TRUE(editor_mode());
    editor->select_place_by_id(3);
    EXPECT_EQ(editor->selected_place()->id, 3);
    const std::string text = log.text();
    const auto first = text.find("EXPECT: m.lib");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find("EXPECT: m.lib", first + 1), std::string::npos);
    EXPECT_NE(text.find("EXPECT: m_callbacks.editor_apply_params"), std::string::npos);
}

TEST_F(LevelEditor, TheDialogsButtonsReachTheEditorThroughTheTable)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    const std::filesystem::path module_path(KORVO_EDITOR_TEST_MODULE);
    auto load = [module_path] {
        return platform::os::Module::load_from(module_path.parent_path().string(), module_path.filename().string());
    };
    const auto dialog = load();
    ASSERT_NE(dialog, nullptr);
    dialog->function<void (*)(bool)>("test_editor_reset")(true);
    desktop->editor_dll().set_loader(load);
    press_key(key_f4);
    EXPECT_EQ(std::string(dialog->function<const char* (*)()>("test_editor_journal")()), "init inited show");
    auto refreshes = dialog->function<int (*)()>("test_editor_refreshes");
    const int after_entering = refreshes();
    EXPECT_GT(after_entering, 0) << "entering publishes the parameters";

    ASSERT_TRUE(dialog->function<bool (*)(int)>("test_editor_select_place")(2));
    ASSERT_NE(editor->selected_place(), nullptr);
    EXPECT_EQ(editor->selected_place()->id, 2);
    EXPECT_EQ(editor->callbacks().point, (Point2F{300.f, 200.f}));
    EXPECT_EQ(editor->callbacks().level_kind, 0);
    EXPECT_GT(refreshes(), after_entering);
    // An id no place has selects none and publishes the defaults.
    ASSERT_TRUE(dialog->function<bool (*)(int)>("test_editor_select_place")(77));
    EXPECT_EQ(editor->selected_place(), nullptr);
    EXPECT_EQ(editor->callbacks().level_kind, 2);
    EXPECT_EQ(editor->callbacks().obj_index, -1);
    ASSERT_TRUE(dialog->function<bool (*)(int)>("test_editor_set_tool")(4));
    EXPECT_EQ(editor->obj_edit_mode(), Editor::select_only);
    press_key(key_f4);
    EXPECT_EQ(std::string(dialog->function<const char* (*)()>("test_editor_journal")()),
              "init inited show inited hide");
}

TEST_F(LevelEditor, EveryFrameRunsTheLoadedDialogsEvents)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    const std::filesystem::path module_path(KORVO_EDITOR_TEST_MODULE);
    auto load = [module_path] {
        return platform::os::Module::load_from(module_path.parent_path().string(), module_path.filename().string());
    };
    const auto dialog = load();
    ASSERT_NE(dialog, nullptr);
    dialog->function<void (*)(bool)>("test_editor_reset")(true);
    desktop->editor_dll().set_loader(load);
    auto journal = [&] { return std::string(dialog->function<const char* (*)()>("test_editor_journal")()); };
    desktop->update();
    EXPECT_EQ(journal(), "") << "a frame does not load the dialog";
    press_key(key_f4);
    const std::string shown = journal();
    desktop->update();
    EXPECT_EQ(journal().substr(0, shown.size()), shown);
    EXPECT_NE(journal().find("update", shown.size()), std::string::npos);
}

} // namespace

namespace {

namespace fs = std::filesystem;

// While a control of the editor's panel holds the keyboard (a name being typed), the
// letters are the text's: the editor's commands and the developer's restart leave the
// level alone, and they come back once the panel lets the keyboard go.
TEST_F(LevelEditor, AFocusedPanelControlKeepsTheLettersFromTheEditorAndTheRestart)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    ASSERT_TRUE(editor_mode());
    ASSERT_NE(editor->widget(), nullptr);
    // A text field of the panel, the keyboard's while the name is typed.
    struct Field {
        explicit Field(fw::Widget& panel) : panel(panel) { panel.AddWidget(&widget); }
        ~Field() { panel.RemoveWidget(&widget); }
        fw::Widget& panel;
        fw::Widget widget;
    } typed(*editor->widget());
    fw::Widget* field = &typed.widget;
    const std::string marker = session->player_path() + "/notes.txt";
    std::ofstream(marker) << "typed since the start";

    editor->select_place_by_id(2);
    field->m_has_focus = true;
    EXPECT_TRUE(editor->control_focused());
    for (int code : {key_delete, int('Z'), int('V'), int('R')})
        press_key(code);
    EXPECT_EQ(ids_of(editor->document().places()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(editor->document().snapshot_count(), 0u);
    EXPECT_TRUE(fs::exists(marker)) << "no restart brought the player's files back";

    field->m_has_focus = false;
    press_key(key_delete);
    EXPECT_EQ(ids_of(editor->document().places()), (std::vector<int>{1, 3}));
}

// X fails the level in play for a developer with the editor there; for a player it is no key.
TEST_F(LevelEditor, XFailsTheLevelInPlayOnlyForADeveloper)
{
    for (bool cheating : {false, true}) {
        SCOPED_TRACE(cheating ? "cheating" : "playing");
        open_with_places(cheating);
        ASSERT_TRUE(desktop->game().mission());
        press_key('X');
        EXPECT_EQ(desktop->game().mission()->state() == logic::Mission::failed, cheating);
    }
}

} // namespace

namespace {

// A renderer that counts how often it is drawn.
struct CountedRenderer : scene::BasicGameRenderer {
    CountedRenderer(scene::GameInterface& scene, std::int32_t plane) : BasicGameRenderer(scene, plane, 0) {}
    bool expired() const override { return false; }
    void draw(fw::Graphics&) override { ++draws; }
    void draw_shadow(fw::Graphics&) override {}
    void update(float) override {}
    bool visible_while_paused() const override { return true; }
    int draws = 0;
};

// The editor shows the plane it edits and those behind it, and the foreground (plane -1)
// always: the foreground's texts and effects stay in sight while marking.
TEST_F(LevelEditor, TheEditorShowsItsPlaneThoseBehindItAndTheForeground)
{
    Editor* editor = open_with_places();
    ASSERT_NE(editor, nullptr);
    press_key(key_f4);
    ASSERT_TRUE(editor_mode());
    ASSERT_EQ(editor->current_plane(), 0) << "the level's one plane";
    struct Case {
        std::int32_t plane;
        bool shown;
    };
    const Case cases[] = {{scene::foreground_plane, true}, {0, true}, {3, true}};
    std::vector<std::shared_ptr<CountedRenderer>> renderers;
    for (const Case& c : cases) {
        renderers.push_back(std::make_shared<CountedRenderer>(desktop->scene(), c.plane));
        desktop->add_renderer(renderers.back());
    }
    auto target = solid_image(64, 64, 0xFF000000u);
    {
        fw::Graphics g(target.get());
        desktop->draw_renderers(g);
    }
    for (std::size_t i = 0; i < renderers.size(); ++i)
        EXPECT_EQ(renderers[i]->draws > 0, cases[i].shown) << "plane " << cases[i].plane;
}

} // namespace
