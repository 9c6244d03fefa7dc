// The editing dialog's model against a real callbacks table whose members record their
// calls: each control writes its own field and then calls its own member, a refresh never
// calls the editor back, and the lists read as the developer picks from them.
#include "game/editor_dialog/dialog_model.h"

#include "game/logic/data/obj_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using korvo::game::editor_dialog::Button;
using korvo::game::editor_dialog::DialogModel;
using korvo::game::editor_dialog::Flag;
using korvo::game::editor_dialog::List;
using korvo::game::editor_dialog::Number;
using korvo::game::editor_dialog::Text;
using korvo::game::editor_dialog::Tool;
using korvo::game::editor::EditorCallbacks;

// A table whose every member the dialog calls notes its name; the probe runs at each
// call, so that a test sees the data block as the member found it.
struct RecordingTable {
    // Tests attach the address of this block to a model, so the recorder is declared before the
    // model and outlives it. A test may also write fields here directly, as the editor would when
    // it publishes new values.
    EditorCallbacks table;
    // Names in the order the members were called. Arguments are folded into the same string, as in
    // "set_obj_edit_mode 2", so one vector comparison checks the member, its argument, the order
    // and the absence of further calls.
    std::vector<std::string> calls;
    // Left empty by tests that only care about the names; note() looks before calling it, since
    // calling an empty std::function throws std::bad_function_call.
    std::function<void()> probe;
    // The state behind the setter and getter for inactive positions. It lives outside the table
    // because the table offers it only through those two members.
    bool inactive_shown = false;

    RecordingTable()
    {
        // Pointers to members let one loop wire the plain actions that share the Action signature.
        // The name stands beside its member, so a control that calls a neighbour's member shows up
        // in the recorded calls as the wrong name.
        const std::pair<EditorCallbacks::Action EditorCallbacks::*, const char*> actions[] = {
            {&EditorCallbacks::switch_level, "switch_level"},
            {&EditorCallbacks::next_plane, "next_plane"},
            {&EditorCallbacks::prev_plane, "prev_plane"},
            {&EditorCallbacks::reload_objs_data, "reload_objs_data"},
            {&EditorCallbacks::save_level, "save_level"},
            {&EditorCallbacks::select_place_by_id, "select_place_by_id"},
            {&EditorCallbacks::apply_obj_name, "apply_obj_name"},
            {&EditorCallbacks::apply_parent_dyn_obj, "apply_parent_dyn_obj"},
            {&EditorCallbacks::apply_point, "apply_point"},
            {&EditorCallbacks::apply_level_kind, "apply_level_kind"},
            {&EditorCallbacks::apply_position_name, "apply_position_name"},
            {&EditorCallbacks::apply_position_active, "apply_position_active"},
            {&EditorCallbacks::apply_place_data_flag, "apply_place_data_flag"},
            {&EditorCallbacks::apply_place_flag, "apply_place_flag"},
            {&EditorCallbacks::apply_everpresent, "apply_everpresent"},
            {&EditorCallbacks::apply_place_data_value, "apply_place_data_value"},
            {&EditorCallbacks::raise_level, "raise_level"},
            {&EditorCallbacks::lower_level, "lower_level"},
            {&EditorCallbacks::delete_selected_place, "delete_selected_place"},
            {&EditorCallbacks::apply_mirror_x, "apply_mirror_x"},
            {&EditorCallbacks::apply_mirror_y, "apply_mirror_y"},
            {&EditorCallbacks::apply_colourise, "apply_colourise"},
            {&EditorCallbacks::apply_brightness, "apply_brightness"},
            {&EditorCallbacks::apply_contrast, "apply_contrast"},
            {&EditorCallbacks::apply_saturation, "apply_saturation"},
            {&EditorCallbacks::apply_hue, "apply_hue"},
            {&EditorCallbacks::apply_alpha, "apply_alpha"},
            {&EditorCallbacks::apply_angle, "apply_angle"},
            {&EditorCallbacks::apply_scale, "apply_scale"},
            {&EditorCallbacks::apply_third_box_scale, "apply_third_box_scale"},
            {&EditorCallbacks::update_box_corners, "update_box_corners"},
            {&EditorCallbacks::apply_shadow_alpha, "apply_shadow_alpha"},
            {&EditorCallbacks::apply_shadow_angle, "apply_shadow_angle"},
            {&EditorCallbacks::apply_shadow_scale, "apply_shadow_scale"},
            {&EditorCallbacks::apply_shadow_name, "apply_shadow_name"},
            {&EditorCallbacks::raise_dyn_obj_state_level, "raise_dyn_obj_state_level"},
            {&EditorCallbacks::lower_dyn_obj_state_level, "lower_dyn_obj_state_level"},
            {&EditorCallbacks::save_level_objs, "save_level_objs"},
            {&EditorCallbacks::save_level_objs_again, "save_level_objs_again"},
        };
        // The lambda owns a copy of the name and captures this, so the recorder has to stay at its
        // address for as long as the table may be called.
        for (const auto& [member, name] : actions)
            table.*member = [this, name = std::string(name)] { note(name); };
        // The index is captured by value, giving the five slots a number of their own; a reference
        // would point at the loop variable after the loop had ended.
        for (int tool = 0; tool < 5; ++tool)
            table.set_obj_edit_mode[tool] = [this, tool] { note("set_obj_edit_mode " + std::to_string(tool)); };
        // The members with arguments have signatures of their own and so are set one by one. They
        // record what they were given along with the name, which is how a test checks that the
        // model passed its arguments on whole and in order.
        table.add_objects_from_images = [this](const EditorCallbacks::Names& n) { note("from_images " + join(n)); };
        table.add_objects_from_a3d = [this](const EditorCallbacks::Names& n) { note("from_a3d " + join(n)); };
        table.add_shadow_from_image = [this](const std::string& path) { note("shadow_from_image " + path); };
        // The value is stored before the call is noted, so a probe running inside note() already
        // sees the new setting through the getter.
        table.set_show_inactive_positions = [this](bool show) {
            inactive_shown = show;
            note(show ? "set_show_inactive_positions on" : "set_show_inactive_positions off");
        };
        // This getter is not noted: reading it changes nothing, and a test that only reads the
        // controls expects an empty call list afterwards.
        table.show_inactive_positions = [this] { return inactive_shown; };
        fill_lists();
    }
    // The lambdas in the table hold this, so a copied recorder's members would go on noting into
    // the one it was copied from. Declaring the copy constructor also keeps the compiler from
    // supplying a move constructor.
    RecordingTable(const RecordingTable&) = delete;

    // Shared by the recording members. The probe runs before the name is stored, so it looks at
    // the data block at the moment of the call, and calls then holds only the earlier calls.
    void note(const std::string& name)
    {
        if (probe)
            probe();
        calls.push_back(name);
    }
    // Joins with commas and no comma at either end: "/art/a.png" and "/art/b.png" give
    // "/art/a.png,/art/b.png", and an empty list gives an empty string.
    static std::string join(const EditorCallbacks::Names& names)
    {
        std::string out;
        for (const auto& name : names)
            out += (out.empty() ? "" : ",") + name;
        return out;
    }
    // The rows the tests choose from. Place ids 4, 9 and 12 differ from their rows 0, 1 and 2, so
    // a row taken for an id is caught. The place without a name, the "<empty>" object and the
    // counts of two states and one state cover the special cases of the displayed text.
    void fill_lists()
    {
        table.level_names = {"castle", "harbour", "/dialogs/intro"};
        table.obj_entries = {{"<empty>", "<empty>"}, {"food", "apple"}, {"tools", "saw"}};
        table.shadow_names = {"<empty>", "apple_shadow", "saw_shadow"};
        table.level_kind_names = {"game_objs", "caustic_lighting"};
        table.place_entries = {{4, "apple"}, {9, ""}, {12, "saw"}};
        table.dyn_obj_entries = {{"chest", 2}, {"door", 1}};
    }
};

// One row of the table test below. The change acts on the model only; written then reads the table
// the model is attached to, and calls is the exact list expected, where an empty list means that
// the control writes its field and waits for something else to use it.
struct Change {
    // Names the row in a failure message through SCOPED_TRACE; nothing compares it.
    const char* control;
    std::function<void(DialogModel&)> change;
    // What the member must find in the data block when it is called.
    std::function<bool(const EditorCallbacks&)> written;
    // Compared as a whole, so an extra or repeated call fails the row just as a missing one does.
    std::vector<std::string> calls;
};

// Checks the order of writing and calling, which matters because the apply members take no
// arguments: they can learn the new value only from the field, and a call made before the write
// would apply the old one.
TEST(EditorDialogModel, EachControlWritesItsFieldThenCallsItsMember)
{
    // Where two controls have similar fields, the check also looks at the neighbour: the row for
    // mirror x demands that mirror_y is still 0, and the row for shadow scale that scale is still
    // 1. A write to the wrong one of a pair fails either way.
    const std::vector<Change> changes = {
        {"position active off",
         [](DialogModel& m) { m.change_flag(Flag::position_active, false); },
         [](const EditorCallbacks& t) { return t.position_active == 0; },
         {"apply_position_active"}},
        {"place flag",
         [](DialogModel& m) { m.change_flag(Flag::place_flag, true); },
         [](const EditorCallbacks& t) { return t.place_flag == 1; },
         {"apply_place_flag"}},
        {"data flag",
         [](DialogModel& m) { m.change_flag(Flag::place_data_flag, true); },
         [](const EditorCallbacks& t) { return t.place_data_flag == 1; },
         {"apply_place_data_flag"}},
        {"everpresent",
         [](DialogModel& m) { m.change_flag(Flag::everpresent, true); },
         [](const EditorCallbacks& t) { return t.obj_everpresent == 1; },
         {"apply_everpresent"}},
        {"mirror x",
         [](DialogModel& m) { m.change_flag(Flag::mirror_x, true); },
         [](const EditorCallbacks& t) { return t.mirror_x == 1 && t.mirror_y == 0; },
         {"apply_mirror_x"}},
        {"mirror y",
         [](DialogModel& m) { m.change_flag(Flag::mirror_y, true); },
         [](const EditorCallbacks& t) { return t.mirror_y == 1 && t.mirror_x == 0; },
         {"apply_mirror_y"}},
        {"colourise",
         [](DialogModel& m) { m.change_flag(Flag::colourise, true); },
         [](const EditorCallbacks& t) { return t.colourise == 1; },
         {"apply_colourise"}},
        {"point x",
         [](DialogModel& m) { m.change_number(Number::point_x, 120.5); },
         [](const EditorCallbacks& t) { return t.point.x == 120.5f && t.point.y == 0; },
         {"apply_point"}},
        {"point y",
         [](DialogModel& m) { m.change_number(Number::point_y, -30); },
         [](const EditorCallbacks& t) { return t.point.y == -30 && t.point.x == 0; },
         {"apply_point"}},
        {"data value, rounded to a whole number",
         [](DialogModel& m) { m.change_number(Number::place_data_value, 6.6); },
         [](const EditorCallbacks& t) { return t.place_data_value == 7; },
         {"apply_place_data_value"}},
        {"data value past the int's range",
         [](DialogModel& m) { m.change_number(Number::place_data_value, 1e12); },
         [](const EditorCallbacks& t) { return t.place_data_value == 2147483647; },
         {"apply_place_data_value"}},
        {"brightness",
         [](DialogModel& m) { m.change_number(Number::brightness, 0.25); },
         [](const EditorCallbacks& t) { return t.brightness == 0.25f; },
         {"apply_brightness"}},
        {"contrast",
         [](DialogModel& m) { m.change_number(Number::contrast, 0.5); },
         [](const EditorCallbacks& t) { return t.contrast == 0.5f; },
         {"apply_contrast"}},
        {"saturation",
         [](DialogModel& m) { m.change_number(Number::saturation, 0.75); },
         [](const EditorCallbacks& t) { return t.saturation == 0.75f; },
         {"apply_saturation"}},
        {"hue",
         [](DialogModel& m) { m.change_number(Number::hue, 0.125); },
         [](const EditorCallbacks& t) { return t.hue == 0.125f; },
         {"apply_hue"}},
        {"alpha",
         [](DialogModel& m) { m.change_number(Number::alpha, 0.5); },
         [](const EditorCallbacks& t) { return t.alpha == 0.5f; },
         {"apply_alpha"}},
        {"angle",
         [](DialogModel& m) { m.change_number(Number::angle, 1.5); },
         [](const EditorCallbacks& t) { return t.angle == 1.5f && t.shadow_angle == 0; },
         {"apply_angle"}},
        {"scale",
         [](DialogModel& m) { m.change_number(Number::scale, 2); },
         [](const EditorCallbacks& t) { return t.scale == 2 && t.third_box_scale == 1; },
         {"apply_scale"}},
        {"third box scale",
         [](DialogModel& m) { m.change_number(Number::third_box_scale, 3); },
         [](const EditorCallbacks& t) { return t.third_box_scale == 3 && t.scale == 1; },
         {"apply_third_box_scale"}},
        {"shadow alpha",
         [](DialogModel& m) { m.change_number(Number::shadow_alpha, 0.5); },
         [](const EditorCallbacks& t) { return t.shadow_alpha == 0.5f && t.alpha == 0; },
         {"apply_shadow_alpha"}},
        {"shadow angle",
         [](DialogModel& m) { m.change_number(Number::shadow_angle, 0.5); },
         [](const EditorCallbacks& t) { return t.shadow_angle == 0.5f && t.angle == 0; },
         {"apply_shadow_angle"}},
        {"shadow scale",
         [](DialogModel& m) { m.change_number(Number::shadow_scale, 4); },
         [](const EditorCallbacks& t) { return t.shadow_scale == 4 && t.scale == 1; },
         {"apply_shadow_scale"}},
        {"position name",
         [](DialogModel& m) { m.change_text(Text::position_name, "open"); },
         [](const EditorCallbacks& t) { return t.position_name == "open"; },
         {"apply_position_name"}},
        {"parent dynamic object",
         [](DialogModel& m) { m.change_text(Text::parent_dyn_obj, "chest"); },
         [](const EditorCallbacks& t) { return t.parent_dyn_obj_id == "chest"; },
         {"apply_parent_dyn_obj"}},
        {"object kind",
         [](DialogModel& m) { m.choose(List::objects, 2); },
         [](const EditorCallbacks& t) { return t.obj_index == 2; },
         {"apply_obj_name"}},
        {"object kind <empty>",
         [](DialogModel& m) { m.choose(List::objects, 0); },
         [](const EditorCallbacks& t) { return t.obj_index == 0; },
         {"apply_obj_name"}},
        {"shadow",
         [](DialogModel& m) { m.choose(List::shadows, 1); },
         [](const EditorCallbacks& t) { return t.shadow_index == 1; },
         {"apply_shadow_name"}},
        {"level kind",
         [](DialogModel& m) { m.choose(List::level_kinds, 1); },
         [](const EditorCallbacks& t) { return t.level_kind == 1; },
         {"apply_level_kind"}},
        {"place, by the id of its row",
         [](DialogModel& m) { m.choose(List::places, 2); },
         [](const EditorCallbacks& t) { return t.place_id == 12; },
         {"select_place_by_id"}},
        {"level: chosen, not yet switched",
         [](DialogModel& m) { m.choose(List::levels, 1); },
         [](const EditorCallbacks& t) { return t.level_index == 1; },
         {}},
        {"level, then Switch level",
         [](DialogModel& m) {
             // Choosing row 2 only stores the index, and the press makes the single call. The
             // probe then finds level_index 2 already in place when switch_level runs.
             m.choose(List::levels, 2);
             m.press(Button::switch_level);
         },
         [](const EditorCallbacks& t) { return t.level_index == 2; },
         {"switch_level"}},
        {"dynamic object: chosen for its state buttons",
         [](DialogModel& m) { m.choose(List::dyn_objs, 1); },
         [](const EditorCallbacks& t) { return t.dyn_obj_id == "door"; },
         {}},
        {"dynamic object's state, then raise its level",
         [](DialogModel& m) {
             // The order of these steps counts: choosing a dynamic object puts its state back to
             // 0, so the state has to be set afterwards. Row 0 is "chest" with two states, which
             // makes 1 its highest valid state.
             m.choose(List::dyn_objs, 0);
             m.change_dyn_obj_state(1);
             m.press(Button::raise_dyn_obj_state_level);
         },
         [](const EditorCallbacks& t) { return t.dyn_obj_id == "chest" && t.dyn_obj_state == 1; },
         {"raise_dyn_obj_state_level"}},
        {"brush size: read as the mask is painted",
         [](DialogModel& m) { m.change_brush_size(24); },
         [](const EditorCallbacks& t) { return t.brush_size == 24; },
         {}},
        {"show inactive positions",
         [](DialogModel& m) { m.change_show_inactive_positions(true); },
         [](const EditorCallbacks&) { return true; },
         {"set_show_inactive_positions on"}},
        {"objects from images",
         [](DialogModel& m) {
             // The two paths must arrive in one call, in the order given; two separate calls would
             // record two strings and fail the comparison.
             m.add_objects_from_images({"/art/a.png", "/art/b.png"});
         },
         [](const EditorCallbacks&) { return true; },
         {"from_images /art/a.png,/art/b.png"}},
        {"objects from a3d",
         [](DialogModel& m) {
             // The model and its image travel together in the same list, and the recorded string
             // shows that neither was dropped or split off.
             m.add_objects_from_a3d({"/art/cat.a3d", "/art/cat.png"});
         },
         [](const EditorCallbacks&) { return true; },
         {"from_a3d /art/cat.a3d,/art/cat.png"}},
        {"shadow from an image",
         [](DialogModel& m) { m.add_shadow_from_image("/art/s.png"); },
         [](const EditorCallbacks&) { return true; },
         {"shadow_from_image /art/s.png"}},
    };
    // A new table and model for each row, so a field written by one row cannot satisfy the check
    // of the next.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.control);
        RecordingTable recording;
        DialogModel model;
        model.attach(&recording.table);
        // Starts true and, once a call has found the field unwritten, stays false for the rest of
        // the row. With no call at all it remains true, which is why the field is checked once
        // more after the change.
        bool found_written = true;
        // The probe is set after attach, so it watches only the calls that the change itself
        // causes. Its references are to locals of this pass of the loop, which live until the pass
        // ends.
        recording.probe = [&] { found_written = found_written && c.written(recording.table); };
        c.change(model);
        EXPECT_EQ(recording.calls, c.calls);
        EXPECT_TRUE(found_written) << "a member was called before its field was written";
        // The only check of the field for rows that expect no call, such as the brush size, where
        // the probe never runs.
        EXPECT_TRUE(c.written(recording.table));
    }
}

// Buttons and tools carry no value, so only the name is compared. The table also records
// save_level_objs_again, and the button for save_level_objs must call save_level_objs once and not
// its namesake as well.
TEST(EditorDialogModel, ButtonsAndToolsCallTheirMembers)
{
    const std::vector<std::pair<Button, const char*>> presses = {
        {Button::switch_level, "switch_level"},
        {Button::save_level, "save_level"},
        {Button::save_level_objs, "save_level_objs"},
        {Button::reload_objs_data, "reload_objs_data"},
        {Button::prev_plane, "prev_plane"},
        {Button::next_plane, "next_plane"},
        {Button::raise_level, "raise_level"},
        {Button::lower_level, "lower_level"},
        {Button::delete_place, "delete_selected_place"},
        {Button::update_box_corners, "update_box_corners"},
        {Button::raise_dyn_obj_state_level, "raise_dyn_obj_state_level"},
        {Button::lower_dyn_obj_state_level, "lower_dyn_obj_state_level"},
    };
    for (const auto& [button, member] : presses) {
        RecordingTable recording;
        DialogModel model;
        model.attach(&recording.table);
        model.press(button);
        EXPECT_EQ(recording.calls, std::vector<std::string>{member});
    }
    // Ties the tools to the slots of set_obj_edit_mode by number: paint_mask must reach slot 2,
    // for example. Reordering the tools without the slots would fail here.
    const std::vector<std::pair<Tool, const char*>> tools = {
        {Tool::select_or_create, "set_obj_edit_mode 0"}, {Tool::texture_corners, "set_obj_edit_mode 1"},
        {Tool::paint_mask, "set_obj_edit_mode 2"},       {Tool::mask_from_object, "set_obj_edit_mode 3"},
        {Tool::select_only, "set_obj_edit_mode 4"},
    };
    for (const auto& [tool, member] : tools) {
        RecordingTable recording;
        DialogModel model;
        model.attach(&recording.table);
        model.choose_tool(tool);
        EXPECT_EQ(recording.calls, std::vector<std::string>{member});
    }
}

// A list widget may report -1 for no selection, or a row of a list that has since become shorter;
// the model has to check the row against the present list before it uses it as an index.
TEST(EditorDialogModel, AChoiceOutsideItsListWritesNothingAndCallsNothing)
{
    // The positive rows equal the length of their list, the first value past its end: objects has
    // three entries, so 3 is refused while 2 would be taken. This catches a bound that is off by
    // one.
    const std::vector<std::pair<List, int>> choices = {
        {List::objects, 3}, {List::objects, -1}, {List::shadows, 3},  {List::level_kinds, 2},
        {List::places, 3},  {List::levels, 3},   {List::dyn_objs, 2}, {List::places, -1},
    };
    for (const auto& [list, row] : choices) {
        SCOPED_TRACE(row);
        RecordingTable recording;
        DialogModel model;
        model.attach(&recording.table);
        model.choose(list, row);
        EXPECT_TRUE(recording.calls.empty());
        // This and the checks after it compare with the values the fields hold before any choice,
        // so they show that nothing was written to another list's field either.
        EXPECT_EQ(recording.table.obj_index, -1);
        EXPECT_EQ(recording.table.shadow_index, -1);
        // Before any choice the level kind is 2, one past the two names, and so stands for no
        // kind. For the refused row 2 of this list the value would look the same if it had been
        // written; there the empty call list is what tells.
        EXPECT_EQ(recording.table.level_kind, 2);
        EXPECT_EQ(recording.table.place_id, -1);
        EXPECT_EQ(recording.table.level_index, -1);
        EXPECT_EQ(recording.table.dyn_obj_id, "");
    }
}

// Setting a widget's value commonly makes it emit its change signal. Without the guard, showing
// the editor's values would write them back and run the apply members, though the developer had
// changed nothing.
TEST(EditorDialogModel, ARefreshCallsNothingBackWhateverTheViewReports)
{
    RecordingTable recording;
    DialogModel model;
    model.attach(&recording.table);
    // The view's widgets report the values the refresh sets as the developer's changes.
    model.refresh([&] {
        // The model counts as refreshing while the view's function runs, and that is what makes
        // the changes below be dropped.
        EXPECT_TRUE(model.refreshing());
        // The reports cover the different kinds of control, because a guard placed in only some of
        // the change functions would still let the others through.
        model.change_flag(Flag::mirror_x, true);
        model.change_number(Number::point_x, 5);
        model.change_text(Text::position_name, "x");
        model.choose(List::places, 0);
        model.press(Button::save_level);
        model.choose_tool(Tool::paint_mask);
        model.change_brush_size(50);
        model.change_show_inactive_positions(true);
        model.change_dyn_obj_state(1);
    });
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_EQ(recording.table.mirror_x, 0);
    EXPECT_EQ(recording.table.point.x, 0);
    EXPECT_EQ(recording.table.place_id, -1);
    // 10 is the brush size the table starts with, so the reported 50 was dropped. This field needs
    // a check of its own, since changing the brush size calls no member and would leave no trace
    // in the call list.
    EXPECT_EQ(recording.table.brush_size, 10);
    // After it the developer's changes go through again, also when the view failed.
    EXPECT_THROW(model.refresh([] { throw std::runtime_error("view"); }), std::runtime_error);
    // The exception passes on to the caller, yet the refreshing state must end on that path too;
    // if it stayed set, the model would ignore the developer's changes from then on.
    EXPECT_FALSE(model.refreshing());
    model.change_flag(Flag::mirror_x, true);
    // Exactly one call: the changes reported during the refresh were dropped, not kept and carried
    // out later.
    EXPECT_EQ(recording.calls, std::vector<std::string>{"apply_mirror_x"});
}

TEST(EditorDialogModel, TheListsReadAsTheDeveloperPicksFromThem)
{
    RecordingTable recording;
    DialogModel model;
    model.attach(&recording.table);
    using Names = std::vector<std::string>;
    // An entry is shown as group and name, "food / apple", but the "<empty>" entry, whose group
    // and name are the same text, is shown just once.
    EXPECT_EQ(model.entries(List::objects), (Names{"<empty>", "food / apple", "tools / saw"}));
    // The id comes first, then two spaces and the object's name; the place with id 9 has no name
    // and is shown as "<empty>" so that its row does not look cut off.
    EXPECT_EQ(model.entries(List::places), (Names{"4  apple", "9  <empty>", "12  saw"}));
    // The count picks the wording, "2 states" but "1 state".
    EXPECT_EQ(model.entries(List::dyn_objs), (Names{"chest (2 states)", "door (1 state)"}));
    // These three lists hold plain names already and are shown as they are, in the same order, so
    // that a row number is also the index into the table's list.
    EXPECT_EQ(model.entries(List::shadows), recording.table.shadow_names);
    EXPECT_EQ(model.entries(List::levels), recording.table.level_names);
    EXPECT_EQ(model.entries(List::level_kinds), recording.table.level_kind_names);

    // The reverse of choosing: the editor has set a field, and the model works out which row the
    // view should mark.
    struct Row {
        const char* what;
        // Writes straight to the table, not through the model, so the expected row comes from the
        // published field alone.
        std::function<void(EditorCallbacks&)> publish;
        List list;
        // -1 stands for no row marked.
        int row;
    };
    // The rows share one table without resetting it. That works because each sets the very field
    // its list is read from, so what an earlier row left behind does not matter. Places are looked
    // up by id, so id 9 gives row 1, and dynamic objects by name; the other lists go by index,
    // which counts as no row when it lies past the end.
    const std::vector<Row> rows = {
        {"no object kind", [](EditorCallbacks& t) { t.obj_index = -1; }, List::objects, -1},
        {"an object kind", [](EditorCallbacks& t) { t.obj_index = 1; }, List::objects, 1},
        {"an object index past the list", [](EditorCallbacks& t) { t.obj_index = 3; }, List::objects, -1},
        {"the place of an id", [](EditorCallbacks& t) { t.place_id = 9; }, List::places, 1},
        {"an id no place has", [](EditorCallbacks& t) { t.place_id = 5; }, List::places, -1},
        {"no place selected: no level kind", [](EditorCallbacks& t) { t.level_kind = 2; }, List::level_kinds, -1},
        {"caustic lighting", [](EditorCallbacks& t) { t.level_kind = 1; }, List::level_kinds, 1},
        {"the desktop's level", [](EditorCallbacks& t) { t.level_index = 2; }, List::levels, 2},
        {"the shadow <empty>", [](EditorCallbacks& t) { t.shadow_index = 0; }, List::shadows, 0},
        {"a dynamic object by id", [](EditorCallbacks& t) { t.dyn_obj_id = "door"; }, List::dyn_objs, 1},
        {"a dynamic object the level lost", [](EditorCallbacks& t) { t.dyn_obj_id = "gate"; }, List::dyn_objs, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.publish(recording.table);
        EXPECT_EQ(model.chosen_row(r.list), r.row);
    }
}

TEST(EditorDialogModel, TheDynamicObjectStateStaysAmongTheChosenObjectsStates)
{
    RecordingTable recording;
    DialogModel model;
    model.attach(&recording.table);
    // No dynamic object is chosen yet, so there are no states to offer.
    EXPECT_EQ(model.dyn_obj_state_count(), 0);
    model.choose(List::dyn_objs, 0);
    EXPECT_EQ(model.dyn_obj_state_count(), 2);
    // "chest" has two states, numbered 0 and 1, so 5 is held at 1 and the -2 below at 0. The
    // out-of-range request still changes the field, to the nearest valid state, unlike a row
    // outside its list, which is ignored.
    model.change_dyn_obj_state(5);
    EXPECT_EQ(recording.table.dyn_obj_state, 1);
    model.change_dyn_obj_state(-2);
    EXPECT_EQ(recording.table.dyn_obj_state, 0);
    // Leaves the state at 1, so that the return to 0 on choosing another object can be seen.
    // "door" has only state 0, and keeping 1 would point past its end.
    model.change_dyn_obj_state(1);
    // Another object starts at its first state, whatever the last one had.
    model.choose(List::dyn_objs, 1);
    EXPECT_EQ(recording.table.dyn_obj_state, 0);
    EXPECT_EQ(model.dyn_obj_state_count(), 1);
}

TEST(EditorDialogModel, AMissingOrFailingMemberAndAMissingTableAreHarmless)
{
    RecordingTable recording;
    DialogModel model;
    model.attach(&recording.table);
    // A member may be unset. The field is still written, as the check of mirror_x shows; only the
    // call is left out.
    recording.table.apply_mirror_x = nullptr;
    // Stands in for the recording member, so this press adds nothing to the call list even though
    // the member does run.
    recording.table.save_level = [] { throw std::runtime_error("disk full"); };
    // The calls come from a window's signal handlers: nothing may escape them.
    EXPECT_NO_THROW(model.change_flag(Flag::mirror_x, true));
    EXPECT_EQ(recording.table.mirror_x, 1);
    EXPECT_NO_THROW(model.press(Button::save_level));
    // Without the getter the model has nothing to ask and answers false.
    recording.table.show_inactive_positions = nullptr;
    EXPECT_FALSE(model.show_inactive_positions());

    // A table that went: the model shows defaults and drops the developer's changes.
    model.attach(nullptr);
    EXPECT_NO_THROW(model.press(Button::delete_place));
    EXPECT_NO_THROW(model.choose(List::places, 0));
    EXPECT_TRUE(model.entries(List::places).empty());
    EXPECT_EQ(model.chosen_row(List::places), -1);
    // Holds for the whole test: the two members used while the table was attached had been
    // replaced by ones that do not record, and after attach(nullptr) the model no longer reaches
    // this table.
    EXPECT_TRUE(recording.calls.empty());
}

TEST(EditorDialogModel, TheControlsShowTheDataBlock)
{
    RecordingTable recording;
    EditorCallbacks& t = recording.table;
    // The fractions here, such as 12.5, 0.25 and 1.5, are exact in binary, so the exact
    // comparisons below hold even where a float field is read back as a double.
    t.point = {12.5f, -3};
    t.place_data_value = 42;
    t.hue = 0.25f;
    t.shadow_scale = 1.5f;
    t.third_box_scale = 2;
    // Only one of the two mirror flags is set, so reading the wrong one fails one of the two
    // checks on them below.
    t.mirror_y = 1;
    t.obj_everpresent = 1;
    t.position_active = 0;
    t.position_name = "closed";
    t.parent_dyn_obj_id = "chest";
    t.brush_size = 33;
    recording.inactive_shown = true;
    DialogModel model;
    model.attach(&t);
    EXPECT_EQ(model.number(Number::point_x), 12.5);
    EXPECT_EQ(model.number(Number::point_y), -3);
    EXPECT_EQ(model.number(Number::place_data_value), 42);
    EXPECT_EQ(model.number(Number::hue), 0.25);
    EXPECT_EQ(model.number(Number::shadow_scale), 1.5);
    EXPECT_EQ(model.number(Number::third_box_scale), 2);
    EXPECT_TRUE(model.flag(Flag::mirror_y));
    EXPECT_FALSE(model.flag(Flag::mirror_x));
    EXPECT_TRUE(model.flag(Flag::everpresent));
    EXPECT_FALSE(model.flag(Flag::position_active));
    EXPECT_EQ(model.text(Text::position_name), "closed");
    EXPECT_EQ(model.text(Text::parent_dyn_obj), "chest");
    EXPECT_EQ(model.brush_size(), 33);
    EXPECT_TRUE(model.show_inactive_positions());
    // Showing the block is only reading: filling the controls must not run an editor action.
    EXPECT_TRUE(recording.calls.empty());
}

} // namespace

namespace {

using korvo::game::logic::ObjActionId;
using korvo::game::logic::ObjData;
using korvo::game::logic::ObjEventId;
using korvo::game::logic::ObjReaction;
using korvo::game::logic::ObjState;

// A catalogue of one kind behind the table's look-up, with members that change the kind
// as the program's do.
struct KindCatalogue {
    // The look-up hands out this same shared object, so a test can read here what was changed
    // through the model, and the kind stays alive while either side holds it.
    std::shared_ptr<ObjData> apple = std::make_shared<ObjData>();
    // Kept apart from the recorder's list, so it holds only the calls that edit the kind.
    std::vector<std::string> calls;

    // The lambdas put into the table capture this catalogue, so it must live as long as the table
    // may be called. The test declares it before the model, which is therefore destroyed first.
    explicit KindCatalogue(EditorCallbacks& table)
    {
        apple->name = korvo::StrDup("apple");
        // The kind begins with one state and no reactions, so the test can add to it and come back
        // to this point.
        apple->states.emplace_back();
        // A null pointer is the answer for an unknown name; the model must take it as having no
        // kind.
        table.find_obj_data = [this](const std::string& name) { return name == "apple" ? apple : nullptr; };
        // The comparison is of pointers, not of contents: a model that passed a copy of the kind
        // would be recorded with "?". Adding to the vector can move its states in memory, so a
        // reference to a state taken before this call must not be used after it.
        table.add_obj_state = [this](std::shared_ptr<ObjData> kind) {
            calls.push_back(kind == apple ? "add_obj_state apple" : "add_obj_state ?");
            kind->states.emplace_back();
        };
        // pop_back on an empty vector is undefined behaviour, so this member and the one for
        // reactions rely on the caller to ask only when there is something to remove.
        table.remove_last_obj_state = [this](std::shared_ptr<ObjData> kind) {
            calls.push_back("remove_last_obj_state");
            kind->states.pop_back();
        };
        // The state's index is found by subtracting the address of the first one, which is valid
        // only if the reference is to an element of this kind's own vector. "add_reaction 1" thus
        // says that the second state was meant.
        table.add_reaction = [this](ObjState& state) {
            calls.push_back("add_reaction " + std::to_string(&state - apple->states.data()));
            state.reactions.emplace_back();
        };
        table.remove_last_reaction = [this](ObjState& state) {
            calls.push_back("remove_last_reaction");
            state.reactions.pop_back();
        };
        table.set_reaction_event = [this](ObjReaction& reaction, ObjEventId id) {
            calls.push_back("set_reaction_event " + std::to_string(int(id)));
            reaction.event_type = id;
        };
        table.set_reaction_action = [this](ObjReaction& reaction, ObjActionId id) {
            calls.push_back("set_reaction_action " + std::to_string(int(id)));
            reaction.action_type = id;
        };
    }
};

TEST(EditorDialogModel, AnObjectKindsStatesAndReactionsChangeThroughTheTable)
{
    RecordingTable recording;
    KindCatalogue catalogue(recording.table);
    DialogModel model;
    model.attach(&recording.table);
    // Counts the notices the model gives its view about changes it made itself.
    int own_changes = 0;
    model.set_on_own_change([&] { ++own_changes; });

    // An unknown name leaves the model without a kind, so the request to add a state just below
    // has no target and must not reach the table.
    model.find_obj_kind("pear");
    EXPECT_FALSE(model.has_obj_kind());
    model.add_obj_state(); // nothing to add to
    model.find_obj_kind("apple");
    ASSERT_TRUE(model.has_obj_kind());
    EXPECT_EQ(model.obj_kind_name(), "apple");
    EXPECT_EQ(model.obj_state_count(), 1);
    // With no reaction there is no event to show, and -1 says so; a newly added reaction whose
    // event has not been set reads the same.
    EXPECT_EQ(model.reaction_event(), -1);

    // A new state is chosen; a reaction goes to the chosen state and is chosen itself.
    model.add_obj_state();
    // The choice moves from state 0 to the new state 1, so the reactions added next belong to that
    // one.
    EXPECT_EQ(model.obj_state(), 1);
    model.add_reaction();
    model.add_reaction();
    EXPECT_EQ(model.reaction_count(), 2);
    EXPECT_EQ(model.reaction(), 1);
    // Goes to the chosen reaction, the second one of state 1. The checks below read the catalogue
    // itself and also confirm that the first reaction still has its event at -1.
    model.set_reaction_event(6);
    model.set_reaction_action(5);
    model.set_reaction_event(8); // past the event types: not handed on
    model.set_reaction_action(-1);
    EXPECT_EQ(catalogue.apple->states[1].reactions[1].event_type, 6);
    EXPECT_EQ(catalogue.apple->states[1].reactions[1].action_type, 5);
    EXPECT_EQ(catalogue.apple->states[1].reactions[0].event_type, -1);
    EXPECT_EQ(model.reaction_event(), 6);
    EXPECT_EQ(model.reaction_action(), 5);

    // Removing the chosen last ones moves the choice back among those that remain.
    model.remove_last_reaction();
    // Two reactions become one, so the chosen index 1 no longer exists and falls back to 0, whose
    // event was never set.
    EXPECT_EQ(model.reaction(), 0);
    EXPECT_EQ(model.reaction_event(), -1);
    // Only one reaction is left, so asking for row 7 must leave the choice at 0 and not store an
    // index that later calls would use.
    model.choose_reaction(7);
    EXPECT_EQ(model.reaction(), 0);
    // Removes state 1 together with its remaining reaction. The choice falls back to state 0, and
    // the reaction count is then that state's, which is 0.
    model.remove_last_obj_state();
    EXPECT_EQ(model.obj_state(), 0);
    EXPECT_EQ(model.reaction_count(), 0);
    model.remove_last_reaction(); // the first state has none: not handed on

    // Seven calls came through. The refused requests are absent: the state added without a kind,
    // event 8, action -1 and the removal from a state without reactions.
    EXPECT_EQ(catalogue.calls, (std::vector<std::string>{"add_obj_state apple", "add_reaction 1", "add_reaction 1",
                                                         "set_reaction_event 6", "set_reaction_action 5",
                                                         "remove_last_reaction", "remove_last_obj_state"}));
    // A lower bound, not an exact count: the seven changes handed on, at one notice each, would
    // not reach it, while extra notices do no harm because they only make the view refresh again.
    EXPECT_GE(own_changes, 8) << "the editor does not publish these changes: the view is told";

    // A refresh changes nothing, and another table's catalogue forgets the kind.
    model.refresh([&] { model.add_obj_state(); });
    EXPECT_EQ(model.obj_state_count(), 1);
    RecordingTable other;
    // The chosen kind came from the first table's look-up. Keeping it after the switch would let
    // the new table's members be handed a kind from another catalogue.
    model.attach(&other.table);
    EXPECT_FALSE(model.has_obj_kind());
}

} // namespace
