// The dialog's parameter commands on a level in editor mode: each copies one value of the
// data block into the selected place or its current position, the commands of the place's
// values, of the position's point, name and flag and of the mirrors record the document
// first, and the image-box and shadow-box values do not.
#include "base/log_capture.h"
#include "desktop_fixture.h"
#include "game/editor/editor_interface.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/objects/dynamic_obj.h"
#include "platform/window/keys.h"
#include "support/cheating_switch.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using Editor = korvo::game::editor::EditorInterface;
using Table = korvo::game::editor::EditorCallbacks;

constexpr int key_f4 = 0x73;

// A place at a point whose boxes know the size of their image, so that their corners can
// be worked out again.
logic::Place marking_place(int id, Point2F point)
{
    logic::Position position(0, 0, point, 100, true);
    // The two boxes get different sizes and pivots, so that corners worked out from the wrong box
    // would not match.
    position.image_box.set_params({{64.f, 32.f}, {0.5f, 0.5f}});
    position.shadow_box.set_params({{40.f, 20.f}, {0.5f, 1.f}});
    // The name and the everpresent flag below are starting values for the command cases to change,
    // to "open" and to 0. A case whose new value equals the old one would prove nothing.
    position.set_name("closed");
    logic::Place place(id, position);
    place.everpresent = true;
    return place;
}

// The position that the commands edit while a place has no parent object. A place bound to a
// dynamic object is edited in the position of that object's state instead. The reference points
// into the place, so take it again once the list of positions has changed.
const logic::Position& first_position(const logic::Place& place) { return place.m_obj_creation_data.positions.front(); }

struct ParamsEditor : LevelDesktop {
    // The level in editor mode with places 1 and 2, place 1 selected.
    Editor& open_editing()
    {
        // Opening afresh gives each case of a loop the starting places and an empty history, which
        // the snapshot counts of 0 and 1 depend on.
        open();
        desktop->game().level_marking().set_places({marking_place(1, {100.f, 100.f}), marking_place(2, {300.f, 200.f})});
        Editor* editor = desktop->editor_interface();
        EXPECT_NE(editor, nullptr);
        key(platform::os::MessageType::key_down, key_f4);
        key(platform::os::MessageType::key_up, key_f4);
        // Selected after F4, when the editor is running. Commands act on the selected place, so a
        // test about no selection has to clear this again.
        editor->select_place_by_id(1);
        return *editor;
    }
    // Finds a place of the document by id and hands it out for reading or direct editing. Call it
    // again after an undo or any other change of the list, as an older reference may no longer
    // point at a place.
    static logic::Place& place(Editor& editor, int id)
    {
        for (logic::Place& p : editor.document().places())
            if (p.id == id)
                return p;
        // Records the failure without ending the test, so a valid reference is still owed. The
        // first place serves for that, which needs a list that is not empty.
        ADD_FAILURE() << "no place " << id;
        return editor.document().places().front();
    }
    CheatingSwitch cheat{true};
};

// One row describes a whole command: how the dialog would fill the data block, which callback it
// then calls and how the result can be recognised in the place. A new command is covered by adding
// a row to command_cases().
struct CommandCase {
    const char* what;
    // A pointer to a member of the callback table, so that the test calls the very entry the
    // dialog would call.
    Table::Action Table::*command;
    std::function<void(Table&)> write;               // the dialog's new value
    // May be null in rows used only without a selection, because that test never asks it.
    std::function<bool(const logic::Place&)> holds;  // the selected place holds it
    bool records;                                    // a snapshot comes first
};

// Every command with a value that differs from what the place starts with.
std::vector<CommandCase> command_cases()
{
    using P = const logic::Place&;
    // Floats such as 0.3f are compared exactly, which is right because the commands copy the value
    // and do not calculate with it.
    return {
        {"point", &Table::apply_point, [](Table& t) { t.point = {123.f, 45.f}; },
         [](P p) { return first_position(p).point == Point2F(123.f, 45.f); }, true},
        {"position name", &Table::apply_position_name, [](Table& t) { t.position_name = "open"; },
         [](P p) { return first_position(p).name() == "open"; }, true},
        {"position active", &Table::apply_position_active, [](Table& t) { t.position_active = 0; },
         [](P p) { return !first_position(p).active; }, true},
        {"place data flag", &Table::apply_place_data_flag, [](Table& t) { t.place_data_flag = 7; },
         [](P p) { return p.m_obj_creation_data.flag == 7; }, true},
        {"place flag", &Table::apply_place_flag, [](Table& t) { t.place_flag = 0; },
         [](P p) { return p.first_flag == 0; }, true},
        {"everpresent", &Table::apply_everpresent, [](Table& t) { t.obj_everpresent = 0; },
         [](P p) { return !p.everpresent; }, true},
        {"place data value", &Table::apply_place_data_value, [](Table& t) { t.place_data_value = 42; },
         [](P p) { return p.m_obj_creation_data.number == 42; }, true},
        {"mirror in x", &Table::apply_mirror_x, [](Table& t) { t.mirror_x = 1; },
         [](P p) { return first_position(p).image_box.mirror_x; }, true},
        {"mirror in y", &Table::apply_mirror_y, [](Table& t) { t.mirror_y = 1; },
         [](P p) { return first_position(p).image_box.mirror_y; }, true},
        {"colourise tints with the hue held", &Table::apply_colourise,
         [](Table& t) {
             // Hue 0.5 gives the tint {127, 0, 255}, which is 270 degrees on the usual colour
             // wheel: red is at half strength, 127.5, with the fraction cut off.
             t.colourise = 1;
             t.hue = 0.5f;
         },
         [](P p) {
             const logic::ObjBox& box = first_position(p).image_box;
             // The hue goes into the tint alone here. hue_shift stays 0, unlike in the case of the
             // hue command below, which writes both.
             return box.colourise && box.tint == std::array<std::int32_t, 3>{127, 0, 255} && box.hue_shift == 0.f;
         },
         false},
        {"colourise off still retints", &Table::apply_colourise,
         [](Table& t) {
             // A second hue, so that the tint must follow the value: 0.25 gives {255, 0, 191},
             // which is 315 degrees, with blue at three quarters of 255. The tint is worked out
             // even though colourise is switched off.
             t.colourise = 0;
             t.hue = 0.25f;
         },
         [](P p) {
             const logic::ObjBox& box = first_position(p).image_box;
             return !box.colourise && box.tint == std::array<std::int32_t, 3>{255, 0, 191};
         },
         false},
        {"hue retints", &Table::apply_hue, [](Table& t) { t.hue = 0.5f; },
         [](P p) {
             const logic::ObjBox& box = first_position(p).image_box;
             // The same hue of 0.5 gives the same tint as under colourise, and this time the box
             // keeps the hue itself as well.
             return box.hue_shift == 0.5f && box.tint == std::array<std::int32_t, 3>{127, 0, 255};
         },
         false},
        {"brightness", &Table::apply_brightness, [](Table& t) { t.brightness = 0.25f; },
         [](P p) { return first_position(p).image_box.brightness == 0.25f; }, false},
        {"contrast", &Table::apply_contrast, [](Table& t) { t.contrast = 0.5f; },
         [](P p) { return first_position(p).image_box.contrast == 0.5f; }, false},
        {"saturation", &Table::apply_saturation, [](Table& t) { t.saturation = -0.5f; },
         [](P p) { return first_position(p).image_box.saturation == -0.5f; }, false},
        {"alpha", &Table::apply_alpha, [](Table& t) { t.alpha = -0.25f; },
         [](P p) { return first_position(p).image_box.alpha_factor == -0.25f; }, false},
        {"angle", &Table::apply_angle, [](Table& t) { t.angle = 0.5f; },
         [](P p) { return first_position(p).image_box.angle() == 0.5f; }, false},
        {"scale", &Table::apply_scale, [](Table& t) { t.scale = 2.f; },
         [](P p) { return first_position(p).image_box.scale() == 2.f; }, false},
        {"third box scale", &Table::apply_third_box_scale, [](Table& t) { t.third_box_scale = 1.5f; },
         [](P p) { return first_position(p).third_box.scale() == 1.5f; }, false},
        {"shadow alpha", &Table::apply_shadow_alpha, [](Table& t) { t.shadow_alpha = 0.3f; },
         [](P p) { return first_position(p).shadow_box.alpha_factor == 0.3f; }, false},
        {"shadow angle", &Table::apply_shadow_angle, [](Table& t) { t.shadow_angle = 0.25f; },
         [](P p) { return first_position(p).shadow_box.angle() == 0.25f; }, false},
        {"shadow scale", &Table::apply_shadow_scale, [](Table& t) { t.shadow_scale = 0.5f; },
         [](P p) { return first_position(p).shadow_box.scale() == 0.5f; }, false},
    };
}

TEST_F(ParamsEditor, EachCommandWritesItsFieldOfTheSelectedPlaceAndRecordsWhereItMust)
{
    for (const CommandCase& c : command_cases()) {
        SCOPED_TRACE(c.what);
        Editor& editor = open_editing();
        // A copy, not a reference, so that it keeps the state from before the command.
        const logic::Place other = place(editor, 2);
        // The value must not be there yet, or a command that does nothing would pass.
        ASSERT_FALSE(c.holds(place(editor, 1)));
        // Writing the data block changes no place; the command is what carries the value over.
        c.write(editor.callbacks());
        (editor.callbacks().*c.command)();
        EXPECT_TRUE(c.holds(place(editor, 1)));
        EXPECT_EQ(place(editor, 2), other) << "the place not selected is left alone";
        // The history starts empty, so a recording command leaves exactly one snapshot and the
        // others leave none.
        EXPECT_EQ(editor.document().snapshot_count(), c.records ? 1u : 0u);
        // Without a snapshot there is nothing for undo to return to.
        if (!c.records)
            continue;
        editor.undo();
        EXPECT_FALSE(c.holds(place(editor, 1))) << "undo brings the value back";
    }
}

TEST_F(ParamsEditor, WithNothingSelectedNoCommandChangesAPlaceButTheRecordingOnesStillRecord)
{
    std::vector<CommandCase> cases = command_cases();
    // The parent command asks for the selection before it records.
    cases.push_back({"parent dynamic object", &Table::apply_parent_dyn_obj, [](Table& t) { t.parent_dyn_obj_id = ""; },
                     nullptr, false});
    // This command takes no value from the data block, so there is nothing to write first.
    cases.push_back({"box corners", &Table::update_box_corners, [](Table&) {}, nullptr, false});
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor& editor = open_editing();
        // open_editing() leaves place 1 selected, so the selection has to go before the command
        // runs.
        editor.clear_selection();
        const Editor::PlaceList before = editor.document().places();
        c.write(editor.callbacks());
        (editor.callbacks().*c.command)();
        EXPECT_EQ(editor.document().places(), before);
        // Recording commands take their snapshot before they look for a selected place. The count
        // is therefore 1 although no place has changed.
        EXPECT_EQ(editor.document().snapshot_count(), c.records ? 1u : 0u);
    }
}

TEST_F(ParamsEditor, ThePointCommandMovesTheWorkingPointAndKeepsThePointTheLevelWasLoadedWith)
{
    Editor& editor = open_editing();
    editor.callbacks().point = {123.f, 45.f};
    editor.callbacks().apply_point();
    // Read after the command has run, so the reference is taken from the list as the command left
    // it.
    const logic::Position& moved = first_position(place(editor, 1));
    EXPECT_EQ(moved.point, Point2F(123.f, 45.f));
    EXPECT_EQ(moved.initial_point, Point2F(100.f, 100.f)) << "what the marking writes stays as loaded";
}

TEST_F(ParamsEditor, AGeometryValueTheBoxRefusesLeavesTheBoxAndIsSetBackInTheDataBlock)
{
    using Box = const logic::ObjBox& (*)(const logic::Position&);
    // Pairs the field of the data block with the box and the getter it mirrors, so one loop can
    // check both sides: the box keeps its value, and the field is set back to it.
    struct RefusedCase {
        const char* what;
        Table::Action Table::*command;
        float Table::*field;
        float refused;
        Box box;
        float (logic::ObjBox::*value)() const;
    };
    // NaN is unequal to everything, itself included, so the final comparison cannot pass if the
    // field is left as it was.
    const float not_a_number = std::numeric_limits<float>::quiet_NaN();
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // type Box.
    const Box image = [](const logic::Position& p) -> const logic::ObjBox& { return p.image_box; };
    const Box shadow = [](const logic::Position& p) -> const logic::ObjBox& { return p.shadow_box; };
    const Box third = [](const logic::Position& p) -> const logic::ObjBox& { return p.third_box; };
    const RefusedCase cases[] = {
        {"a scale of nothing", &Table::apply_scale, &Table::scale, 0.f, image, &logic::ObjBox::scale},
        {"an angle that is no number", &Table::apply_angle, &Table::angle, not_a_number, image, &logic::ObjBox::angle},
        {"a third box scale of nothing", &Table::apply_third_box_scale, &Table::third_box_scale, 0.f, third,
         &logic::ObjBox::scale},
        {"a shadow scale of nothing", &Table::apply_shadow_scale, &Table::shadow_scale, 0.f, shadow,
         &logic::ObjBox::scale},
        {"a shadow angle that is no number", &Table::apply_shadow_angle, &Table::shadow_angle, not_a_number, shadow,
         &logic::ObjBox::angle},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor& editor = open_editing();
        // Casting const away is allowed here because the place comes from the document's own list,
        // which is not const.
        logic::ObjBox& box = const_cast<logic::ObjBox&>(c.box(first_position(place(editor, 1))));
        // Neither value is a refused one or the plain scale of 1, so a box that was reset instead
        // of kept would be noticed. In the first case the field goes from 0 back to 1.25.
        ASSERT_TRUE(box.set_scale(1.25f));
        ASSERT_TRUE(box.set_angle(0.125f));
        const logic::ObjBox kept = box;
        editor.callbacks().*c.field = c.refused;
        (editor.callbacks().*c.command)();
        // Compares the whole box, so a refused value may not disturb anything else in it either.
        EXPECT_EQ(c.box(first_position(place(editor, 1))), kept);
        EXPECT_EQ(editor.callbacks().*c.field, (kept.*c.value)()) << "the dialog reads the box's own value";
    }
}

TEST_F(ParamsEditor, TheCornersComeBackToThePlainRectangleOfBothBoxesWithoutARecord)
{
    Editor& editor = open_editing();
    // Held across the command on purpose: the corners are corrected in place, so the same
    // reference shows the result.
    logic::Position& position = place(editor, 1).m_obj_creation_data.positions.front();
    for (logic::ObjBox* box : {&position.image_box, &position.shadow_box}) {
        // The box is both scaled and bent, and the command has to undo the two together.
        ASSERT_TRUE(box->set_scale(2.f));
        box->corner(2) += Point2F(30.f, 12.f); // dragged out of shape in the corner tool
    }
    editor.callbacks().update_box_corners();
    for (const logic::ObjBox* box : {&position.image_box, &position.shadow_box}) {
        SCOPED_TRACE(box == &position.image_box ? "image box" : "shadow box");
        // The expected corners are worked out by a fresh box from the same size and pivot, so the
        // test holds no corner numbers of its own.
        logic::ObjBox plain;
        plain.set_size_pivot(box->size(), box->pivot());
        EXPECT_EQ(box->corners(), plain.corners());
        // The scale has to return to 1 along with the corners, or it would no longer describe the
        // rectangle they form.
        EXPECT_EQ(box->scale(), 1.f);
    }
    EXPECT_EQ(editor.document().snapshot_count(), 0u);
}

TEST_F(ParamsEditor, AShadowBoxThatNeverKnewItsImageIsLeftAndTheImageBoxStillDone)
{
    // Set up before the command runs, so that its message is caught.
    LogCapture log;
    Editor& editor = open_editing();
    logic::Position& position = place(editor, 1).m_obj_creation_data.positions.front();
    // A new box that was never given an image's size and pivot, which are what the plain corners
    // are worked out from.
    position.shadow_box = logic::ObjBox();
    // Both boxes get the same unlikely corner as a mark. Where it is gone the corners were worked
    // out again, and where it remains the box was left alone.
    position.shadow_box.corner(0) = {-90.f, -90.f};
    position.image_box.corner(0) = {-90.f, -90.f};
    editor.callbacks().update_box_corners();
    // The image box must be done although the shadow box cannot be, so one failure does not end
    // the whole command.
    EXPECT_NE(position.image_box.corner(0), Point2F(-90.f, -90.f));
    EXPECT_EQ(position.shadow_box.corner(0), Point2F(-90.f, -90.f));
    EXPECT_NE(log.text().find("m_image_params_inited"), std::string::npos);
}

// A dynamic object of the level in editor mode with the given number of states.
std::shared_ptr<logic::DynamicObj> add_door(logic::Game& game, std::size_t states)
{
    auto door = std::make_shared<logic::DynamicObj>();
    door->set_id("door");
    // The states are left at their defaults, since the tests need only their number.
    door->set_states(std::vector<logic::DynObjStateData>(states));
    // Added once the id and the states are set, because the parent command finds the object by its
    // name and goes by its count of states.
    game.add_obj(door);
    // The game keeps the object too; the caller's pointer lets a test change the object's state
    // later on.
    return door;
}

TEST_F(ParamsEditor, APlaceBoundToADynamicObjectIsEditedInThePositionOfTheObjectsState)
{
    Editor& editor = open_editing();
    const std::shared_ptr<logic::DynamicObj> door = add_door(desktop->game(), 3);
    Table& table = editor.callbacks();
    table.parent_dyn_obj_id = "door";
    table.apply_parent_dyn_obj();
    logic::Place& bound = place(editor, 1);
    EXPECT_EQ(bound.m_obj_creation_data.parent_id, "door");
    // Asserted because positions 0 to 2 are indexed below. The place had one position before, and
    // binding it to a door of three states gives it three.
    ASSERT_EQ(bound.m_obj_creation_data.positions.size(), 3u) << "one position per state";
    EXPECT_EQ(editor.document().snapshot_count(), 1u);

    door->finish_state_change(); // the door stands in its second state now
    // The index picks the position that is edited, so the rest makes sense only if the door really
    // stands at 1.
    ASSERT_EQ(door->dyn_state_index(), 1);
    table.point = {7.f, 8.f};
    table.apply_point();
    table.position_name = "ajar";
    table.apply_position_name();
    const std::vector<logic::Position>& positions = bound.m_obj_creation_data.positions;
    EXPECT_EQ(positions[1].point, Point2F(7.f, 8.f));
    EXPECT_EQ(positions[1].name(), "ajar");
    // States 0 and 2 still hold the point and the name of the place's one position from before the
    // binding. So the new positions start as copies of it, and an edit reaches the current state
    // alone.
    for (std::size_t other : {0u, 2u}) {
        EXPECT_EQ(positions[other].point, Point2F(100.f, 100.f)) << "state " << other;
        EXPECT_EQ(positions[other].name(), "closed") << "state " << other;
    }
}

TEST_F(ParamsEditor, TheParentCommandBindsClearsOrRefusesByTheName)
{
    struct ParentCase {
        const char* what;
        std::size_t door_states;
        const char* bound_first; // the parent the place has before, "" for none
        const char* name;        // the dialog's name
        const char* parent;      // the place's parent afterwards
        std::size_t positions;
        const char* name_after; // the dialog's field afterwards
    };
    // An unknown name changes nothing in the place and empties the dialog's field: bound to the
    // door, asking for the window leaves the parent "door" with 2 positions. Clearing the parent
    // brings 2 positions back to 1. A door with 0 states still leaves 1, as a place must keep a
    // position for first_position() to read.
    const ParentCase cases[] = {
        {"a door of the level", 2, "", "door", "door", 2, "door"},
        {"an empty name clears the parent", 2, "door", "", "", 1, ""},
        {"a name no object has keeps the parent", 2, "door", "window", "door", 2, ""},
        {"a door without states leaves the place a position", 0, "", "door", "door", 1, "door"},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.what);
        Editor& editor = open_editing();
        // The door is there in all the cases, so the outcome depends on the name asked for and on
        // the number of states.
        add_door(desktop->game(), c.door_states);
        Table& table = editor.callbacks();
        // The earlier parent is set with the same command, so the place has the positions a real
        // binding gives it.
        if (*c.bound_first) {
            table.parent_dyn_obj_id = c.bound_first;
            table.apply_parent_dyn_obj();
        }
        // Counted after that first binding, which records too. A case that binds first starts from
        // 1 and must end at 2, the others go from 0 to 1.
        const std::size_t recorded = editor.document().snapshot_count();
        table.parent_dyn_obj_id = c.name;
        table.apply_parent_dyn_obj();
        const logic::Place& p = place(editor, 1);
        EXPECT_EQ(p.m_obj_creation_data.parent_id, c.parent);
        EXPECT_EQ(p.m_obj_creation_data.positions.size(), c.positions);
        EXPECT_EQ(table.parent_dyn_obj_id, c.name_after);
        // The snapshot is taken once a place is known to be selected and whatever becomes of the
        // name, so even a refused name adds one.
        EXPECT_EQ(editor.document().snapshot_count(), recorded + 1);
    }
}

} // namespace
