// The level editor's adding of places and objects on a level's desktop: a press on the
// level picks or makes a place by the pointer tool, a new place stands one drawing level
// above the plane's top and belongs to the dynamic object under it, and the objects
// made from image layers or an a3d animation come into the level's catalogue and places.
#include "base/log_capture.h"
#include "data_access/config.h"
#include "desktop_fixture.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_interface.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/map/objs_map.h"
#include "game/logic/objects/dynamic_obj.h"
#include "game/logic/objs_from_images/objs_from_images.h"
#include "imaging/images/png_writer.h"
#include "platform/os/message_box.h"
#include "support/answered_message_boxes.h"
#include "support/cheating_switch.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using Editor = korvo::game::editor::EditorInterface;
namespace ofi = korvo::game::logic::objs_from_images;

// Switches the level's editor on, and off again when pressed a second time.
constexpr int key_f4 = 0x73;
// The places of the marking stand at this drawing level; a new one goes above it.
constexpr std::int32_t marking_level = 100;
// Well clear of ids 1 and 2 of the marking, so a place found under this id, or the one after it,
// was made by the editor during the test.
constexpr std::int32_t first_new_id = 40;

// The objects images folder and the logical screen as a test sets them, put back after.
class ImagesConfig {
public:
    // The whole configuration is saved as text in the initialiser, before the body changes
    // anything. The new values are set first and synced last, so that one sync covers all three.
    explicit ImagesConfig(const std::string& folder) : m_saved(korvo::engine::app_config().to_text())
    {
        korvo::engine::app_config().set_string("data/@objects_images_folder", folder);
        korvo::engine::app_config().set_int("screen/@lx", 1024);
        korvo::engine::app_config().set_int("screen/@ly", 768);
        korvo::engine::app_config().sync_values();
    }
    // Runs on each way out of a test, including the early return of a failed ASSERT, so the
    // settings do not reach the next test. The sync is needed here too, after the text is loaded
    // back.
    ~ImagesConfig()
    {
        korvo::engine::app_config().load_from_text(m_saved);
        korvo::engine::app_config().sync_values();
    }
    // A copy would put the saved text back a second time, possibly over settings made since.
    ImagesConfig(const ImagesConfig&) = delete;
    ImagesConfig& operator=(const ImagesConfig&) = delete;

private:
    std::string m_saved;
};

// A full-screen layer, transparent but for a w x h rectangle at (x, y).
fw::MemoryImage layer(int x, int y, int w, int h)
{
    fw::MemoryImage image(1024, 768);
    // The ranges are half open: x = 100 with w = 40 paints columns 100 to 139.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            image.SetPixel(i, j, fw::argb(255, 200, 40, 40));
    return image;
}

// All places of the marking share one drawing level, so the plane's top is 100 and the first new
// place is expected at 101.
logic::Place marking_place(int id, Point2F point)
{
    return logic::Place(id, logic::Position(0, 0, point, marking_level, true));
}

// Tests go through the same steps: enter() opens the level and turns the editor on, then clicks,
// keys or the dialog's callbacks drive it, and the document, selection and history are checked.
// Table tests call enter() again for each row and take the editor pointer anew, so that a row
// starts with the same two places.
struct EditorAdd : LevelDesktop {
    // The level in editor mode with two places in its marking and the next place id set.
    Editor* enter(const std::string& name = "empty", const std::string& folder = "levels/empty")
    {
        open(name, folder);
        logic::LevelMarkingData& marking = desktop->game().level_marking();
        // Filled before the key is pressed, so the editor's document begins with these two places;
        // later counts such as 3 or 4 are these two plus what the test added.
        marking.set_places({marking_place(1, {100.f, 100.f}), marking_place(2, {300.f, 200.f})});
        marking.set_next_place_id(first_new_id);
        press_key(key_f4);
        // May be null if the editor did not come on, so callers assert the pointer before using
        // it.
        return desktop->editor_interface();
    }
    // Sends the release as well, so that no key stays held for the events that follow.
    void press_key(int code)
    {
        key(platform::os::MessageType::key_down, code);
        key(platform::os::MessageType::key_up, code);
    }
    // The pointer is brought to the spot before the button goes down, and the button comes up at
    // the same spot, so the press is a click and not a drag.
    void click(int x, int y)
    {
        move(x, y);
        press(x, y);
        release(x, y);
    }
    // A dynamic object of two states whose picture covers the square (x, y, side).
    void show_chest(ObjectImages& images, Point2F at, int side)
    {
        // The picture is opaque all over, so any point of the square hits the object. With the
        // corner at (480, 380) and side 40 it spans 480 to 520 and 380 to 420, and a click at
        // (500, 400) lands in its middle.
        images.images["chest.png"] = image_of(side, side, [](int, int) { return 0xFF3060A0u; });
        const logic::Name kind = add_one_look_kind(*desktop, "chest_kind", "chest", "chest.png");
        auto chest = std::make_shared<logic::DynamicObj>();
        chest->set_obj_data_id(kind);
        chest->set_id("chest");
        logic::ObjPlaceData place;
        // Level 10 lies below the marking's 100, so the chest does not raise the level a new place
        // is given.
        logic::Position position(0, 0, at, 10, true);
        position.image_box = box_for(float(side), float(side), 0, 0);
        place.positions.push_back(position);
        chest->set_from_place_data(place, nullptr);
        // Two states, alike in name and position, are enough to show that a place belonging to the
        // chest gets a position for each state of its parent.
        std::vector<logic::DynObjStateData> states(2);
        for (auto& state : states) {
            state.name = logic::Name("chest");
            state.position = position;
        }
        chest->set_states(states);
        desktop->game().add_obj(chest);
        desktop->update_renderers(0.f);
        // The level's step registers it in the objects map; this desktop is on no screen.
        desktop->game().objs_map().update(desktop->game());
    }
    // Returns the document's own element, not a copy, so the result can be compared with
    // selected_place() by address. It is null when no place has the id, which tests also use to
    // show that a place is gone.
    const logic::Place* place_with_id(Editor& editor, int id) const
    {
        for (const logic::Place& place : editor.document().places())
            if (place.id == id)
                return &place;
        return nullptr;
    }
    // Writes an opaque 40 x 30 rectangle at (x, y) on an otherwise transparent layer. A failed
    // write is reported with the writer's message, but the path is returned all the same and the
    // test goes on.
    std::string put_layer(const std::string& name, int x, int y)
    {
        const std::string path = (art / name).string();
        std::string error;
        std::filesystem::create_directories(art);
        EXPECT_TRUE(fw::write_png_file(path, layer(x, y, 40, 30), error)) << error;
        return path;
    }

    CheatingSwitch cheat{true};
    TempDir temp;
    // Built from temp, so it has to be declared after it: members are initialised in the order of
    // declaration. The folder itself is made only when a test first writes into it.
    std::filesystem::path art = temp / "art";
};

TEST_F(EditorAdd, APressOnEmptyGroundMakesAPlaceAboveThePlanesTopAndSelectsIt)
{
    struct Case {
        const char* what;
        bool over_chest;
        std::string parent;
        std::size_t positions; // one per state of the parent
    };
    const Case cases[] = {
        {"on bare ground", false, "", 1},
        {"over a dynamic object", true, "chest", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectImages images;
        Editor* editor = enter();
        ASSERT_NE(editor, nullptr);
        if (c.over_chest)
            show_chest(images, {480.f, 380.f}, 40);
        click(500, 400);
        // This pointer is used only up to the undo further down, which takes the place it points
        // to out of the document.
        const logic::Place* made = place_with_id(*editor, first_new_id);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(editor->selected_place(), made);
        // Recorded before the place is made, and again by the press that may grab its point.
        EXPECT_EQ(editor->document().snapshot_count(), 2u);
        EXPECT_EQ(made->m_obj_creation_data.parent_id, c.parent);
        ASSERT_EQ(made->m_obj_creation_data.positions.size(), c.positions);
        const logic::Position& position = made->m_obj_creation_data.positions.front();
        EXPECT_EQ(position.point, (Point2F{500.f, 400.f}));
        // The top of the plane is 100, so the place stands at 101, with or without the chest
        // beneath it.
        EXPECT_EQ(position.level(), marking_level + 1);
        EXPECT_EQ(position.plane, editor->current_plane());
        EXPECT_TRUE(position.active);
        EXPECT_NE(editor->renderer_of(*made), nullptr) << "the new place is drawn";
        EXPECT_EQ(editor->callbacks().place_entries.size(), 3u) << "the dialog's list has the new place";
        // Undone (the grab's record, then the place's) and made again, the place gets an
        // id of its own.
        press_key('Z');
        press_key('Z');
        EXPECT_EQ(place_with_id(*editor, first_new_id), nullptr);
        // Undo takes back the place but not its number: the first press used 40, so the second
        // gets 41 and no place 40 reappears.
        click(500, 400);
        EXPECT_EQ(place_with_id(*editor, first_new_id), nullptr);
        EXPECT_NE(place_with_id(*editor, first_new_id + 1), nullptr);
    }
}

TEST_F(EditorAdd, APressOnTheLevelActsByThePointerTool)
{
    // Presses on a place may be a little off its point: (101, 100) still finds place 1 and (300,
    // 202) still finds place 2. Only select_or_create adds to the document, and only where no
    // place was hit.
    struct Case {
        const char* what;
        Editor::ObjEditMode mode;
        Point2F press;
        int selected;      // the place selected afterwards, -1 none
        std::size_t count; // the document's places afterwards
    };
    // Places 1 and 2 stand at (100, 100) and (300, 200).
    const Case cases[] = {
        {"select or create, on a place", Editor::select_or_create, {101.f, 100.f}, 1, 2},
        {"select or create, on bare ground", Editor::select_or_create, {600.f, 500.f}, first_new_id, 3},
        {"select only, on a place", Editor::select_only, {300.f, 202.f}, 2, 2},
        {"select only, on bare ground", Editor::select_only, {600.f, 500.f}, -1, 2},
        {"texture corners make nothing", Editor::texture_corners, {600.f, 500.f}, -1, 2},
        {"mask painting makes nothing", Editor::paint_mask, {600.f, 500.f}, -1, 2},
        {"a mask needs a selected place", Editor::mask_from_obj, {100.f, 100.f}, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor* editor = enter();
        ASSERT_NE(editor, nullptr);
        // Set after enter(), since each row works on a newly opened level and must not depend on
        // the tool of the row before.
        editor->set_obj_edit_mode(c.mode);
        click(int(c.press.x), int(c.press.y));
        // No selection is turned into -1, which no place here has as its id, so one comparison
        // covers both outcomes.
        EXPECT_EQ(editor->selected_place() ? editor->selected_place()->id : -1, c.selected);
        EXPECT_EQ(editor->document().places().size(), c.count);
    }
}

TEST_F(EditorAdd, OutsideTheFirstWindowAPressMakesNoPlace)
{
    // A level whose first window covers only the left part of the screen.
    write_level("levels/narrow");
    // Gives the level a first window 400 wide. The stream is a temporary, so the file is flushed
    // and closed at the end of this statement, before enter() reads it.
    std::ofstream("levels/narrow.xml") << "<root><level prize=\"1\"><results-default result_default=\"0\" "
                                          "result_default_delta=\"0\"/><play_params play_mode=\"by_title\" "
                                          "not_everpresent_objects_percentage=\"0\"><necessary_objects num=\"0\" "
                                          "output_group=\"0\"/></play_params>"
                                          "<window0 position=\"0;0\" dimensions=\"400;768\"/></level></root>";
    Editor* editor = enter("narrow", "levels/narrow");
    ASSERT_NE(editor, nullptr);
    // x = 700 lies beyond the window's right edge at 400. The press must leave the history
    // untouched as well, not just the list of places.
    click(700, 300);
    EXPECT_EQ(editor->document().places().size(), 2u);
    EXPECT_EQ(editor->document().snapshot_count(), 0u);
    // The same kind of press at x = 350, inside the window, does make a place, so the refusal
    // above comes from the window and not from a level that takes no clicks.
    click(350, 300);
    EXPECT_EQ(editor->document().places().size(), 3u);
}

TEST_F(EditorAdd, ObjectsFromLayersBecomeKindsAndPlacesStackedOneLevelApart)
{
    ImagesConfig config((temp / "images").string());
    AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::ok);
    Editor* editor = enter();
    ASSERT_NE(editor, nullptr);
    // Selected beforehand so that the check near the end can tell an untouched selection from one
    // moved to a new place.
    editor->select_place_by_id(1);
    // The layers are full screen, and each object's place comes from where its opaque pixels lie.
    // Nothing enters the level until the editor is given the finished placements.
    const ofi::Maker made("empty", {put_layer("cup.png", 100, 50), put_layer("lamp.png", 600, 400)});
    ASSERT_EQ(made.placements().size(), 2u);
    editor->add_objects_made_from_images(made);
    EXPECT_TRUE(boxes.shown.empty()) << "every image was saved";
    const logic::ObjsDataManager& catalogue = *desktop->objs_data_manager();
    for (const ofi::Placement& placement : made.placements()) {
        SCOPED_TRACE(placement.obj_id.str());
        EXPECT_TRUE(catalogue.exist(placement.obj_id)) << "the kind joins the level's catalogue";
    }
    // Ids follow the order of the placements: the cup, given first, becomes 40 and the lamp 41.
    const logic::Place* first = place_with_id(*editor, first_new_id);
    const logic::Place* second = place_with_id(*editor, first_new_id + 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->obj_name(), made.placements()[0].obj_id);
    EXPECT_EQ(second->obj_name(), made.placements()[1].obj_id);
    EXPECT_EQ(first->m_obj_creation_data.positions.front().point, made.placements()[0].position);
    // Each added object raises the plane's top for the next, so the levels run 101, 102 and the
    // later layer is drawn above the earlier one.
    EXPECT_EQ(first->m_obj_creation_data.positions.front().level(), marking_level + 1);
    EXPECT_EQ(second->m_obj_creation_data.positions.front().level(), marking_level + 2);
    EXPECT_EQ(editor->selected_place()->id, 1) << "adding selects none of the new places";
    EXPECT_EQ(editor->callbacks().place_entries.size(), 4u);
}

TEST_F(EditorAdd, WhenAnImageIsNotSavedTheDeveloperDecidesWhetherTheObjectsComeIn)
{
    struct Case {
        const char* what;
        platform::MessageBoxAnswer answer;
        std::size_t places;
        bool kind_added;
    };
    const Case cases[] = {
        {"answered No", platform::MessageBoxAnswer::cancel, 2, false},
        {"answered Yes", platform::MessageBoxAnswer::ok, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The images folder lies below a plain file: nothing can be written there.
        std::ofstream(temp / "blocked") << "a file, not a folder";
        // The path runs through a plain file, so creating the folder fails whatever the user's
        // rights are, and every save fails with it.
        ImagesConfig config((temp / "blocked" / "images").string());
        // The row's answer is given to any box that comes up; cancel plays the part of No and ok
        // of Yes.
        AnsweredMessageBoxes boxes(c.answer);
        LogCapture log;
        Editor* editor = enter();
        ASSERT_NE(editor, nullptr);
        // Making the placements still succeeds here, as the images folder is written to only when
        // the objects are added. The failure thus shows up in the next step, not in this one.
        const ofi::Maker made("empty", {put_layer("vase.png", 200, 100)});
        ASSERT_EQ(made.placements().size(), 1u);
        editor->add_objects_made_from_images(made);
        // The question is asked once, and the failed save is logged whichever answer is given.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].find("Не все файлы объектов были сохранены."), std::string::npos);
        EXPECT_NE(log.text().find("save_files() выполнилось неуспешно"), std::string::npos);
        // The place and its kind come in together or not at all: 2 places and no kind after No, 3
        // places and the kind after Yes.
        EXPECT_EQ(editor->document().places().size(), c.places);
        EXPECT_EQ(desktop->objs_data_manager()->exist(made.placements()[0].obj_id), c.kind_added);
    }
}

TEST_F(EditorAdd, AnAnimationNeedsOneA3dFileAmongTheChosen)
{
    struct Case {
        const char* what;
        std::vector<std::string> files; // under the art folder
        const char* logged;
        const char* obj_name; // the kind of the new place, none when nothing is added
    };
    // The extension is matched without regard to case, as second.A3D shows. The kind's name is
    // made of the level's name, a fixed folder and the file's name without its extension, and with
    // two candidates the last one wins after a message in the log.
    const Case cases[] = {
        {"no a3d file", {"ghost.png"}, "Среди выбранных файлов нет ни одного с расширением a3d", nullptr},
        {"nothing chosen", {}, "Среди выбранных файлов нет ни одного с расширением a3d", nullptr},
        {"two a3d files: the last is used",
         {"first.a3d", "ghost.png", "second.A3D"},
         "Среди выбранных файлов несколько с расширением a3d",
         "empty/Animations3D/second"},
        {"one a3d file", {"ghost.a3d", "ghost.png"}, nullptr, "empty/Animations3D/ghost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImagesConfig config((temp / "images").string());
        AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::ok);
        LogCapture log;
        Editor* editor = enter();
        ASSERT_NE(editor, nullptr);
        std::vector<std::string> paths;
        std::filesystem::create_directories(art);
        for (const std::string& name : c.files) {
            // A line of text stands in for the animation, since adding the object does not depend
            // on valid a3d contents. The temporary stream closes the file before its path is used.
            std::ofstream(art / name) << "bytes of " << name;
            paths.push_back((art / name).string());
        }
        editor->callbacks().add_objects_from_a3d(paths);
        // The history gets its record in each row, even in the first two, where no a3d file is
        // found and no place is added.
        EXPECT_EQ(editor->document().snapshot_count(), 1u);
        if (c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos);
        }
        const logic::Place* made = place_with_id(*editor, first_new_id);
        // Fatal on purpose: it ties the place's existence to the row, so the name check below
        // never follows a null pointer.
        ASSERT_EQ(made != nullptr, c.obj_name != nullptr);
        if (c.obj_name) {
            EXPECT_EQ(made->obj_name().str(), std::string(c.obj_name));
        }
    }
}

TEST_F(EditorAdd, AShadowFromAnImageNeedsASelectedPlace)
{
    ImagesConfig config((temp / "images").string());
    AnsweredMessageBoxes boxes(platform::MessageBoxAnswer::ok);
    Editor* editor = enter();
    ASSERT_NE(editor, nullptr);
    // Copied by value, so the comparison at the end sees a change inside a place as well as one
    // added or removed.
    const std::vector<logic::Place> before(editor->document().places().begin(), editor->document().places().end());
    // No place has been selected since enter(), so the call must stop at the error box, before it
    // records history or writes a file.
    editor->callbacks().add_shadow_from_image(put_layer("cup_shadow.png", 100, 80));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "Error");
    EXPECT_EQ(boxes.shown[0], "Точка не выбрана");
    EXPECT_EQ(editor->document().snapshot_count(), 0u) << "the history is unchanged";
    EXPECT_EQ(std::vector<logic::Place>(editor->document().places().begin(), editor->document().places().end()),
              before);
    // ImagesConfig only names this folder and does not create it, so its absence shows that the
    // refusal came before any saving.
    EXPECT_FALSE(std::filesystem::exists(temp / "images")) << "no image is written";
}

} // namespace

namespace {

TEST_F(EditorAdd, TheDialogsObjectAndShadowChoicesGoToTheSelectedPlace)
{
    struct Case {
        const char* what;
        std::function<void(Editor&)> choose; // writes the dialog's choice and applies it
        std::string obj_name, shadow_name;   // of place 1 afterwards
        Point2F box_size;
    };
    // The marking's places are built without setting a box, so they hold the default one; a row
    // expecting this size expects the box to be left alone.
    const Point2F unit_box = logic::ObjBox().size();
    // Index 0 is the <empty> entry, 1 the first real one and -1 no choice at all. The kind and the
    // shadow are separate: choosing one leaves the other's name as it was.
    const Case cases[] = {
        {"a kind: the box takes its picture's size",
         [](Editor& e) {
             e.callbacks().obj_index = 1;
             e.callbacks().apply_obj_name();
         },
         "vase",
         "old_shadow.png",
         {40.f, 20.f}},
        {"<empty> clears the kind and keeps the box",
         [](Editor& e) {
             e.callbacks().obj_index = 0;
             e.callbacks().apply_obj_name();
         },
         "", "old_shadow.png", unit_box},
        {"no entry chosen changes nothing",
         [](Editor& e) {
             e.callbacks().obj_index = -1;
             e.callbacks().apply_obj_name();
         },
         "old", "old_shadow.png", unit_box},
        {"a shadow names the position's shadow",
         [](Editor& e) {
             e.callbacks().shadow_index = 1;
             e.callbacks().apply_shadow_name();
         },
         "old", "vase_shadow.png", unit_box},
        {"<empty> clears the shadow",
         [](Editor& e) {
             e.callbacks().shadow_index = 0;
             e.callbacks().apply_shadow_name();
         },
         "old", "", unit_box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectImages images;
        images.images["vase.png"] = image_of(40, 20, [](int, int) { return 0xFF808040u; });
        Editor* editor = enter();
        ASSERT_NE(editor, nullptr);
        // Added after enter(), because the kind goes into the catalogue of the level just opened.
        add_one_look_kind(*desktop, "vase", "vase_look", "vase.png");
        int refreshes = 0;
        editor->callbacks().editor_apply_params = [&refreshes] { ++refreshes; };
        // Both lists are replaced whole so that the indexes in the table are known: 0 is <empty>
        // and 1 is the vase or its shadow.
        editor->callbacks().obj_entries = {{"", "<empty>"}, {"group", "vase"}};
        editor->callbacks().shadow_names = {"<empty>", "vase_shadow.png"};
        // The starting names are written straight into the document, past the editor, so they
        // leave no record and the count of 1 below belongs to the choice alone.
        logic::Place& place = editor->document().places().front();
        place.m_obj_creation_data.obj_name = logic::Name("old");
        place.m_obj_creation_data.positions.front().set_name("old_shadow.png");
        editor->select_place_by_id(1);
        c.choose(*editor);
        EXPECT_EQ(place.obj_name().str(), c.obj_name);
        EXPECT_EQ(place.m_obj_creation_data.positions.front().name(), c.shadow_name);
        EXPECT_EQ(place.m_obj_creation_data.positions.front().image_box.size(), c.box_size);
        // This holds for index -1 too: the step is recorded although neither the names nor the box
        // change.
        EXPECT_EQ(editor->document().snapshot_count(), 1u) << "each choice is one step of the history";
        // Rows that keep the kind still have the name written directly above, which did not go
        // through the dialog, so the list's entry is compared only where the kind was changed.
        if (c.obj_name != "old") {
            EXPECT_EQ(editor->callbacks().place_entries.front().obj_name, c.obj_name) << "the list follows";
        }
    }
}

} // namespace

namespace {

TEST_F(EditorAdd, InTheMaskToolAPressMakesTheSelectedPlacesMaskFromTheObjectClicked)
{
    ObjectImages images;
    images.images["vase.png"] = image_of(40, 20, [](int, int) { return 0xFF808040u; });
    Editor* editor = enter();
    ASSERT_NE(editor, nullptr);
    add_one_look_kind(*desktop, "vase", "vase_look", "vase.png");
    // Place 2 at (300, 200) shows the vase; its renderer takes the picture on its step.
    editor->document().places().back().m_obj_creation_data.obj_name = logic::Name("vase");
    // The editor goes off and on again so that place 2 is shown with the kind just written into
    // its data. The step after it lets the renderer take the picture; without that there would be
    // no vase to click.
    press_key(key_f4);
    press_key(key_f4);
    desktop->update_renderers(0.01f);
    editor->set_obj_edit_mode(Editor::mask_from_obj);
    korvo::game::core::ObjsDataReader& reader = desktop->objs_data_reader();
    // Added directly rather than by a click, which gives a second place to mask and leaves the
    // history at 0 for the check below.
    editor->add_place(marking_place(7, {600.f, 500.f}));
    std::vector<std::string> made;
    // Both rounds point at the same vase on place 2 while another place is selected, so the mask
    // goes to the selected place and the clicked object only supplies the picture.
    for (int id : {1, 7}) {
        editor->select_place_by_id(id);
        move(300, 200);
        editor->select_place_at_cursor();
        made.push_back(editor->selected_place()->obj_name().str());
    }
    // A mask is named after the look it was made from, with a number that keeps names apart: the
    // second mask of vase_look gets 1 because 0 is taken by place 1.
    EXPECT_EQ(made, (std::vector<std::string>{"mask_vase_look_0", "mask_vase_look_1"}));
    ASSERT_NE(reader.mask_data("mask_vase_look_1"), nullptr);
    EXPECT_TRUE(desktop->objs_data_manager()->exist(logic::Name("mask_vase_look_1"))) << "the mask is a kind";
    EXPECT_EQ(editor->document().snapshot_count(), 0u) << "making a mask is not recorded";
    // Made again for the same place, the place's earlier mask goes.
    editor->select_place_by_id(1);
    // The pointer has not moved since the loop, so this again masks from the vase.
    editor->select_place_at_cursor();
    // Place 1 held mask_vase_look_0. Its data must be gone, while the name the place now carries
    // must lead to data, so the new mask cannot have taken the old name.
    EXPECT_EQ(reader.mask_data("mask_vase_look_0"), nullptr);
    EXPECT_NE(reader.mask_data(editor->selected_place()->obj_name().str()), nullptr);
}

} // namespace
