// The level editor's name lists on a level's desktop: what the dialog is offered from a
// small catalogue and in which order, when the cached lists are built again, and the
// levels the editor can switch to.
#include "desktop_fixture.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_interface.h"
#include "game/logic/level/level_marking_data.h"
#include "game/core/campaign/level_actions.h"
#include "platform/window/keys.h"
#include "support/cheating_switch.h"

#include <algorithm>
#include <functional>

#include <utility>

namespace {

using namespace korvo::test;
namespace editor = korvo::game::editor;
using Editor = korvo::game::editor::EditorInterface;
using Entries = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

constexpr int key_f4 = 0x73;

// Keeps the order of the entries, so a comparison with literals checks the sorting as well as the
// contents.
Entries pairs_of(const std::vector<editor::EditorCallbacks::ObjEntry>& entries)
{
    Entries out;
    for (const auto& e : entries)
        out.emplace_back(e.group, e.name);
    return out;
}

// Dynamic kinds have a class of their own, while the other kinds are the base record told apart by
// its kind number.
std::shared_ptr<logic::ObjData> kind_of(int kind, const std::string& group, const std::string& name)
{
    std::shared_ptr<logic::ObjData> record =
        kind == logic::obj_kind_dynamic ? std::shared_ptr<logic::ObjData>(std::make_shared<logic::DynamicObjData>())
                                        : std::make_shared<logic::ObjData>(kind);
    record->group = group;
    record->name = logic::Name(name);
    return record;
}

// Fills the desktop's reader and the level's marking with a small catalogue and reads the lists
// the editor makes of it from its callbacks. The order matters: the catalogue needs an open level,
// and the lists are made on entering the editor or in a later frame.
struct EditorLists : LevelDesktop {
    CheatingSwitch cheat{true};

    // For tests that need no catalogue before the editor starts. The others call open(),
    // fill_catalogue() and the F4 key themselves. The reference is good for the desktop of this
    // call; enter() again for another level and use the new one.
    Editor& enter(const std::string& name = "empty", const std::string& folder = "levels/empty")
    {
        open(name, folder);
        Editor* editor = desktop->editor_interface();
        EXPECT_NE(editor, nullptr);
        key(platform::os::MessageType::key_down, key_f4);
        key(platform::os::MessageType::key_up, key_f4);
        EXPECT_EQ(desktop->game().mode(), logic::Game::editor);
        return *editor;
    }
    core::ObjsDataReader& reader() { return desktop->objs_data_reader(); }
    // A catalogue of each sort of record, each added out of order.
    void fill_catalogue()
    {
        // Food gets two static kinds and an animated one, so names have to be sorted within a
        // group too. The door is there to be left out of both object lists.
        reader().add_obj_data(kind_of(logic::obj_kind_static, "Tools", "saw"));
        reader().add_obj_data(kind_of(logic::obj_kind_static, "Food", "pear"));
        reader().add_obj_data(kind_of(logic::obj_kind_dynamic, "Doors", "door"));
        reader().add_obj_data(kind_of(logic::obj_kind_animated, "Food", "apple"));
        reader().add_obj_data(kind_of(logic::obj_kind_static, "Food", "cake"));
        for (const char* id : {"saw_look", "apple_look", "cake_look"}) {
            auto presentation = std::make_shared<logic::PresentationData>();
            presentation->set_id(logic::Name(id), std::string(id) + ".png");
            reader().add_presentation_data(presentation);
        }
        for (const char* file : {"shadow_wide.png", "shadow_round.png"}) {
            auto shadow = std::make_shared<logic::ShadowData>();
            shadow->file_name = file;
            reader().add_shadow_data(shadow);
        }
        for (const char* id : {"lamp", "candle"}) {
            auto light = std::make_shared<logic::LightSourcePresentationData>();
            // Lights go straight into the map of the reader's data, under their id; the record
            // itself is given no name.
            reader().data()->light_sources[logic::Name(id)] = light;
        }
        // Dynamic objects belong to the open level's marking and not to the reader, so a level
        // must be open before this function is called.
        logic::DynObjInfos& dyn_objs = desktop->game().level_marking().dyn_objs();
        logic::DynObjInfo window;
        window.id = "window";
        window.states.resize(1);
        logic::DynObjInfo chest;
        chest.id = "chest";
        chest.states.resize(3);
        // The window stands first here and the chest must come first in the dialog. Their state
        // counts, 1 and 3, differ so that a count can be matched to its object.
        dyn_objs = {window, chest};
    }
};

TEST_F(EditorLists, EnteringTheEditorListsTheCatalogueSortedForTheDialog)
{
    // Filled between opening and F4, so that the lists made on entering already have something to
    // show. enter() would press F4 too early for that.
    open();
    fill_catalogue();
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    const editor::EditorCallbacks& c = desktop->editor_interface()->callbacks();
    // Dynamic kinds are the level's to make; "<empty>" sorts among the groups.
    EXPECT_EQ(
        pairs_of(c.obj_entries),
        (Entries{{"<empty>", "<empty>"}, {"Food", "apple"}, {"Food", "cake"}, {"Food", "pear"}, {"Tools", "saw"}}));
    // This list holds static kinds alone: the animated apple is missing, and so is the "<empty>"
    // entry that the full list offers.
    EXPECT_EQ(pairs_of(c.static_obj_entries), (Entries{{"Food", "cake"}, {"Food", "pear"}, {"Tools", "saw"}}));
    EXPECT_EQ(c.presentation_names, (Names{"apple_look", "cake_look", "saw_look"}));
    EXPECT_EQ(c.presentation_names_2, c.presentation_names);
    // "<empty>" comes first because "<" (0x3C) sorts before the letters. That puts
    // shadow_round.png at index 1 and shadow_wide.png at index 2.
    EXPECT_EQ(c.shadow_names, (Names{"<empty>", "shadow_round.png", "shadow_wide.png"}));
    EXPECT_EQ(c.light_source_names, (Names{"candle", "lamp"}));
    // Stops the test on a wrong size, as the lines below index the list unchecked.
    ASSERT_EQ(c.dyn_obj_entries.size(), 2u);
    EXPECT_EQ(c.dyn_obj_entries[0].id, "chest");
    EXPECT_EQ(c.dyn_obj_entries[0].states, 3);
    EXPECT_EQ(c.dyn_obj_entries[1].id, "window");
    // Index 0 would be the "<empty>" entry, so nothing chosen has to be -1.
    EXPECT_EQ(c.obj_index, -1);
    EXPECT_EQ(c.shadow_index, -1);
}

// Selecting a place chooses its shadow in the dialog's list (a place's shadow is named by
// its position), and a place whose shadow the list lacks chooses none, not the last one.
TEST_F(EditorLists, SelectingAPlaceChoosesItsShadowOrNone)
{
    open();
    fill_catalogue();
    logic::Position shaded(0, 0, {100.f, 100.f}, 100, true);
    shaded.set_name("shadow_wide.png");
    logic::Position unknown(0, 0, {300.f, 100.f}, 100, true);
    unknown.set_name("shadow_gone.png");
    desktop->game().level_marking().set_places({logic::Place(1, shaded), logic::Place(2, unknown)});
    key(platform::os::MessageType::key_down, key_f4);
    key(platform::os::MessageType::key_up, key_f4);
    Editor& editor = *desktop->editor_interface();
    // An empty function stands in for the dialog's own, since the test looks only at the index
    // kept in the callbacks.
    editor.callbacks().editor_apply_params = [] {};
    struct Case {
        int place;
        int shadow_index;
    };
    // Index 2 is shadow_wide.png, after "<empty>" and shadow_round.png. Place 2 follows place 1 so
    // that a leftover 2 would be noticed, and the return to place 1 shows that -1 does not stick.
    for (const Case& c : {Case{1, 2}, Case{2, -1}, Case{1, 2}}) {
        SCOPED_TRACE(c.place);
        editor.select_place_by_id(c.place);
        EXPECT_EQ(editor.callbacks().shadow_index, c.shadow_index);
    }
}

TEST_F(EditorLists, TheCachedListsAreBuiltAgainOnlyWhenTheCatalogueVersionChanges)
{
    Editor& editor = enter();
    int pushes = 0;
    // Replaced after entering, so whatever was pushed on the way in is not counted. From here on
    // each rebuild of the lists shows as one more push.
    editor.callbacks().editor_apply_params = [&pushes] { ++pushes; };
    // The dialog's choices stand while the catalogue does not change.
    editor.callbacks().obj_index = 0;
    editor.on_update(0.01f);
    EXPECT_EQ(pushes, 0);
    EXPECT_EQ(editor.callbacks().obj_index, 0);

    struct Change {
        const char* what;
        std::function<void(core::ObjsDataReader&)> change;
        std::string listed; // now in obj_entries (names) or presentation_names
        bool presentation;
    };
    const Change changes[] = {
        {"a new kind", [](core::ObjsDataReader& r) { r.add_obj_data(kind_of(logic::obj_kind_static, "Food", "plum")); },
         "plum", false},
        {"a new presentation",
         [](core::ObjsDataReader& r) {
             auto p = std::make_shared<logic::PresentationData>();
             p->set_id(logic::Name("plum_look"), "plum.png");
             r.add_presentation_data(p);
         },
         "plum_look", true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Set to a real choice again, so that the -1 expected after a new kind must come from the
        // rebuild.
        editor.callbacks().obj_index = 0;
        const int before = pushes;
        change.change(reader());
        // Adding a record does not touch the dialog's lists by itself; the editor notices the
        // change in its next frame.
        editor.on_update(0.01f);
        EXPECT_EQ(pushes, before + 1);
        const editor::EditorCallbacks& c = editor.callbacks();
        if (change.presentation) {
            EXPECT_NE(std::find(c.presentation_names.begin(), c.presentation_names.end(), change.listed),
                      c.presentation_names.end());
            EXPECT_EQ(c.presentation_names_2, c.presentation_names);
        } else {
            const Entries entries = pairs_of(c.obj_entries);
            // The new kind was added under Food, so the pair is looked up with that group.
            EXPECT_NE(std::find(entries.begin(), entries.end(), std::make_pair(std::string("Food"), change.listed)),
                      entries.end());
            EXPECT_EQ(c.obj_index, -1);
        }
        // Built once: the next frame leaves the lists alone.
        editor.on_update(0.01f);
        EXPECT_EQ(pushes, before + 1);
    }
}

TEST_F(EditorLists, TheLevelListOffersTheCampaignsGameLevelsThenTheDialogScenes)
{
    const std::string intro_folder = core::level_file_path("/dialogs/intro");
    // Written before the loop because the second case opens this level.
    write_level(intro_folder);
    const Names offered{"forest/level", "house/level", "cellar/level", "/dialogs/intro"};
    struct Case {
        const char* level;
        std::string name;
        std::string folder;
        int index;
    };
    // Index 3 follows from the order of the offered names: three campaign levels at 0 to 2, then
    // the dialog scene. A level that is not among them gives -1, even though it is open in the
    // editor.
    const Case cases[] = {
        {"a level outside the list", "empty", "levels/empty", -1},
        {"a dialog scene", "intro", intro_folder, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Editor& editor = enter(c.name, c.folder);
        EXPECT_EQ(editor.callbacks().level_names, offered);
        EXPECT_EQ(editor.callbacks().level_index, c.index);
        // The two lists run in parallel, so a name's index also finds its level. The size is
        // asserted because the lines below index the list unchecked.
        ASSERT_EQ(editor.level_list().size(), offered.size());
        EXPECT_EQ(editor.level_list()[0]->folder_path, core::level_file_path("forest/level"));
        // The forest's first action is its dialog: the level is played by the second.
        EXPECT_EQ(editor.level_list()[0]->action_id.level_action_index(), 1);
        // The last entry is the very folder written above, so the offered name and the path on
        // disk lead to the same level.
        EXPECT_EQ(editor.level_list()[3]->folder_path, intro_folder);
    }
}

} // namespace
