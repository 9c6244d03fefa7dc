// The level editor's commands on whole files and levels, on a level's desktop: saving
// the level's places and reading them back, switching to another level of the list,
// the question whether the level's task needs an object, and the dialog's panels.
#include "desktop_fixture.h"
#include "game/core/campaign/level_actions.h"
#include "game/core/objs_data_reader.h"
#include "game/editor/editor_interface.h"
#include "game/flow/minigame_host/minigame_registry.h"
#include "game/logic/gen/gen_images.h"
#include "game/logic/data/obj_data.h"
#include "game/logic/data/objs_data_manager.h"
#include "game/logic/data/presentation_data.h"
#include "game/logic/gen/gen_titles.h"
#include "game/logic/level/level_marking_data.h"
#include "game/logic/tasks/task_element.h"
#include "platform/os/message_box.h"
#include "platform/window/keys.h"
#include "support/answered_message_boxes.h"
#include "support/cheating_switch.h"

#include <filesystem>
#include <functional>

namespace {

using namespace korvo::test;
using korvo::math::Point2F;
using Editor = korvo::game::editor::EditorInterface;

// These are Windows virtual-key codes, which count up from F1 at 0x70: F4 is 0x70 + 3, F5 is 0x70
// + 4 and F7 is 0x70 + 6.
constexpr int key_f4 = 0x73;
constexpr int key_f5 = 0x74;
constexpr int key_f7 = 0x76;

// Builds a place with exactly one position, which is what places_of() reads back.
logic::Place place_at(int id, Point2F point) { return logic::Place(id, logic::Position(0, 0, point, 100, true)); }

// Opens a level, gives it two known places and goes into the editor by the F4 key, as a user
// would. The tests then work through the editor's document or its callbacks, and compare the
// result with the level's files or with the running desktop.
struct EditorFiles : LevelDesktop {
    // A member rather than a local of enter(), so that it is still there for the keys a test
    // presses after enter() has returned.
    CheatingSwitch cheat{true};

    // The places are set before F4 goes down, so the editor comes up with places 1 and 2 already
    // in the level. The reference belongs to the current desktop: take it again after each
    // enter(), and do not use it after desktop.reset().
    Editor& enter(const std::string& name = "empty", const std::string& folder = "levels/empty")
    {
        open(name, folder);
        desktop->game().level_marking().set_places({place_at(1, {100.f, 100.f}), place_at(2, {300.f, 200.f})});
        press_key(key_f4);
        // An ASSERT would not compile here, because it returns without a value and this function
        // returns a reference. A failed mode check therefore does not stop the test.
        EXPECT_EQ(desktop->game().mode(), logic::Game::editor);
        return *desktop->editor_interface();
    }
    // Sends the release as well, so that no key is still held when a loop presses the next one.
    void press_key(int code)
    {
        key(platform::os::MessageType::key_down, code);
        key(platform::os::MessageType::key_up, code);
    }
    // Asks the level code for the path instead of spelling it out, so the test looks where the
    // level itself does. It fits the default folder of enter() and no other.
    std::string marking_file() const
    {
        return logic::LevelMarkingData::level_data_files("levels/empty").level_marking_file_path;
    }
};

// Cuts each place down to its id and first point, in list order, so that a list can be compared
// with literals. Each place must have at least one position, since front() is taken unchecked.
std::vector<std::pair<int, Point2F>> places_of(const logic::Places& places)
{
    std::vector<std::pair<int, Point2F>> out;
    for (const logic::Place& p : places)
        out.emplace_back(p.id, p.m_obj_creation_data.positions.front().point);
    return out;
}

TEST_F(EditorFiles, ASavedLevelOpensWithTheEditedPlaces)
{
    Editor& editor = enter();
    // The edits below go straight into the document, past the commands that record, so the test
    // makes the history entry itself.
    editor.document().save_state();
    // One place is moved, one is added and place 2 is left alone, so the read-back covers a
    // changed, a new and an untouched place.
    editor.document().places().front().m_obj_creation_data.positions.front().point = {150.f, 120.f};
    editor.document().places().push_back(place_at(7, {640.f, 480.f}));
    // Counted after the edits, so that a difference later can come from save_level() alone.
    const std::size_t snapshots = editor.document().snapshot_count();
    editor.save_level();
    // Saving is no edit: the history stays as it was.
    EXPECT_EQ(editor.document().snapshot_count(), snapshots);
    ASSERT_TRUE(std::filesystem::exists(marking_file()));

    // The level's saved game would bring back the places it was left with.
    desktop.reset();
    session->remove_saved_game(korvo::StrDup("empty"));
    // Opened with open() and not enter(), which would set its two starting places over those just
    // read from the file.
    open();
    EXPECT_EQ(places_of(desktop->game().level_marking().places()),
              (std::vector<std::pair<int, Point2F>>{{1, {150.f, 120.f}}, {2, {300.f, 200.f}}, {7, {640.f, 480.f}}}));
}

TEST_F(EditorFiles, AMarkingThatCannotBeWrittenIsReportedAndTheEditorGoesOn)
{
    Editor& editor = enter();
    // A folder where the marking file should go: it cannot be replaced.
    std::filesystem::create_directories(marking_file());
    // Must exist before the save, because it collects the messages that the save reports.
    AnsweredMessageBoxes boxes;
    EXPECT_NO_THROW(editor.save_level());
    // The fixture's level has no lists of its own loaded, so those are reported as well.
    ASSERT_FALSE(boxes.shown.empty());
    // The check above guards back(), which is undefined on an empty list. The marking's message is
    // expected last, after those about the lists.
    EXPECT_NE(boxes.shown.back().find("marking"), std::string::npos) << boxes.shown.back();
    EXPECT_TRUE(std::filesystem::is_directory(marking_file()));
    // The failed save costs no work: both places are still in the document.
    EXPECT_EQ(editor.document().places().size(), 2u);
}

TEST_F(EditorFiles, SwitchingLoadsOnlyAnotherLevelOfTheList)
{
    const std::string intro_folder = core::level_file_path("/dialogs/intro");
    // The folder needs a level in it before the loop, as the second case opens it and the third
    // switches to it.
    write_level(intro_folder);
    struct Case {
        const char* what;
        std::string name;
        std::string level_opened;
        int level_index; // what the dialog chose; the list ends with the dialog scene
        std::string level_after;
    };
    // Index 3 is the last of the four names. The second case picks the level that is already open,
    // so the index is valid and still nothing may be loaded.
    const Case cases[] = {
        {"no level chosen", "empty", "levels/empty", -1, "levels/empty"},
        {"the level in play", "intro", intro_folder, 3, intro_folder},
        {"another level", "empty", "levels/empty", 3, intro_folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor& editor = enter(c.name, c.level_opened);
        ASSERT_EQ(editor.callbacks().level_names.size(), 4u);
        // switch_level() takes no argument and goes by this index, so the index has to be set
        // first.
        editor.callbacks().level_index = c.level_index;
        editor.callbacks().switch_level();
        EXPECT_EQ(desktop->level_info().folder_path, c.level_after);
        // The count of places tells a reload from no reload. The two places set by enter() exist
        // in memory only, so 2 means the level was left alone, and 0 means the written level,
        // which has none, was loaded.
        const bool switched = c.level_after != c.level_opened;
        // The editor stays on and edits what the level it shows now holds.
        EXPECT_EQ(desktop->game().mode(), logic::Game::editor);
        editor.on_update(0.01f);
        EXPECT_EQ(editor.document().places().size(), switched ? 0u : 2u)
            << desktop->game().created() << " " << desktop->game().level_marking().places().size();
    }
}

TEST_F(EditorFiles, AnObjectIsNecessaryWhenEveryPlayModeOfTheLevelAsksForIt)
{
    Editor& editor = enter();
    auto element = [](int type, const char* id) {
        logic::TaskElementPtr e = logic::make_task_element(type);
        e->id = korvo::StrDup(id);
        return e;
    };
    // Wraps the given elements as one play mode that is searched by titles.
    auto titles = [](std::vector<logic::TaskElementPtr> elements) {
        auto mode = std::make_shared<logic::NecessaryObjectsTitles>();
        mode->task_elements = std::move(elements);
        logic::PlayParams params;
        params.set_necessary_objects(mode);
        return params;
    };
    auto group_with = [&](const char* member) {
        // The cast is unchecked. It holds because task_element_group_elements is the type asked
        // for in the same statement.
        auto group = std::static_pointer_cast<logic::TaskElementGroupElements>(
            element(logic::task_element_group_elements, "dishes"));
        // The plate comes first, so the search has to go past the group's first member to find the
        // one under test.
        group->elements = {element(logic::task_element_obj_by_title, "plate"),
                           element(logic::task_element_obj_by_title, member)};
        return logic::TaskElementPtr(group);
    };
    logic::PlayParams by_images;
    by_images.set_necessary_objects(std::make_shared<logic::NecessaryObjectsImages>());
    struct Case {
        const char* what;
        std::vector<logic::PlayParams> modes;
        bool necessary;
    };
    // One mode that does not ask is enough for a no: with cup in the first mode and fork in the
    // second, cup is not necessary. A level without modes also gives no, although "every mode"
    // would hold for an empty list.
    const Case cases[] = {
        {"a level without play modes", {}, false},
        {"the one mode asks for it", {titles({element(logic::task_element_obj_by_title, "cup")})}, true},
        {"one of two modes does not ask for it",
         {titles({element(logic::task_element_obj_by_title, "cup")}),
          titles({element(logic::task_element_obj_by_title, "fork")})},
         false},
        {"both modes ask, one through a group",
         {titles({element(logic::task_element_obj_by_title, "cup")}), titles({group_with("cup")})},
         true},
        {"a group of other objects", {titles({group_with("spoon")})}, false},
        {"an empty element is passed over",
         {titles({nullptr, element(logic::task_element_obj_by_title, "cup")})},
         true},
        {"a mode that is not searched by titles", {by_images}, false},
        {"a mode without its objects", {logic::PlayParams()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole list is replaced, so no mode of an earlier case is left to influence the
        // answer.
        desktop->game().level_marking().play_params() = c.modes;
        EXPECT_EQ(editor.callbacks().is_necessary_obj("cup"), c.necessary);
    }
}

TEST_F(EditorFiles, F5AndF7ShowThePanelAtTheScreensLeftAndRightEdge)
{
    Editor& editor = enter();
    const int width = editor.dimensions().x;
    struct Case {
        int key;
        int x;
    };
    // The right edge comes first, so that F5 has to bring the panel back to 0 and cannot merely
    // find it there. On the 1024 wide screen a panel 300 wide would start at x = 724 for F7.
    for (const Case& c : {Case{key_f7, 1024 - width}, Case{key_f5, 0}}) {
        SCOPED_TRACE(c.key);
        // Hidden in each round, so that being visible afterwards is the work of the key press.
        editor.hide();
        press_key(c.key);
        EXPECT_TRUE(editor.is_visible());
        EXPECT_EQ(editor.position().x, c.x);
        EXPECT_EQ(editor.position().y, 0);
    }
}

// "Save objects" writes the level's own object list, which the level reads back when it
// opens: names in any script come back as they were written.
TEST_F(EditorFiles, SavedObjectsReadBackWithTheirNamesWhateverTheScript)
{
    Editor& editor = enter();
    const std::string objs_file = logic::LevelMarkingData::level_data_files("levels/empty").objs_data_file_path;
    struct Case {
        const char* what;
        const char* name;
        const char* group;
    };
    // The last name mixes an accented Latin letter with Chinese characters, so no single one-byte
    // code page can hold it.
    const Case cases[] = {
        {"plain", "vase", "kitchen"},
        {"Cyrillic", "ваза_синяя", "Кухня"},
        {"beyond windows-1251", "jarrón_花瓶", "cocina"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::ObjsDataReader& reader = desktop->objs_data_reader();
        auto look = std::make_shared<logic::PresentationData>();
        look->set_id(logic::Name(std::string(c.name) + "_look"), "vase.png");
        auto kind = std::make_shared<logic::StaticObjData>();
        kind->name = logic::Name(c.name);
        kind->group = c.group;
        // The kind's state refers to the look by id, so both records go into the level's file.
        kind->states.emplace_back(look->id);
        reader.add_level_obj_data(objs_file, kind);
        reader.add_level_presentation_data(objs_file, look);
        editor.callbacks().save_level_objs();

        // A second reader that has seen nothing but the file, so the names cannot come from the
        // records still in memory.
        core::ObjsDataReader fresh;
        fresh.try_load_level_objs(objs_file, "", "");
        const logic::ObjsDataManager catalogue(fresh.data());
        const auto back = catalogue.obj_data(logic::Name(c.name));
        ASSERT_NE(back, nullptr) << "no kind named " << c.name;
        EXPECT_EQ(back->group, c.group);
        EXPECT_NE(catalogue.presentation_data(look->id), nullptr);
    }
}

// The dialog asks whether "mini_games.xml" has an entry before it offers a mini-game id:
// an entry is a node with an attribute of its own.
TEST_F(EditorFiles, AMiniGameEntryExistsWhenItsNodeHoldsAnAttribute)
{
    korvo::game::flow::MiniGamesRegistryReset registry;
    // The path is relative to the working directory, and an ofstream does not create missing
    // folders.
    std::filesystem::create_directories("data/logic/levels");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the level opens.
    std::ofstream("data/logic/levels/mini_games.xml")
        << "<mini_games><painter_0 screen_skin_name=\"painter\"/><bare_0><settings size=\"3\"/></bare_0></mini_games>";
    Editor& editor = enter();
    struct Case {
        const char* path;
        bool exists;
    };
    // A slash steps down to a child node. bare_0 has no attribute itself, and the size on its
    // child does not count for it, while bare_0/settings does exist.
    for (const Case& c :
         {Case{"painter_0", true}, Case{"bare_0", false}, Case{"bare_0/settings", true}, Case{"missing_0", false}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(editor.callbacks().mini_game_entry_exists(c.path), c.exists);
    }
}

} // namespace
