/*
 * Checks how a level is put together from two files: the XML description and the binary marking
 * with its places and dynamic objects. Each test writes or copies a description, perhaps adds a
 * marking, loads both through m_info and then inspects the data, the log and the message boxes.
 * Loading also repairs: duplicate ids, clashing levels and unknown object names are corrected, and
 * dynamic objects are reconciled with the description. The later tests cover saving, incomplete
 * states, automatic checks, shared reads of one description and the random choice of play
 * parameters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/data/description_reads.h"
#include "game/logic/level/level_marking_data.h"
#include "k/exception.h"
#include "k/io/stream.h"
#include "base/log_capture.h"
#include "support/current_folder.h"
#include "support/temp_dir.h"

namespace korvo::game::logic {
namespace {

namespace fs = std::filesystem;

// Counts matches that do not overlap. The searched text must not be empty, because the search
// would then never advance.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Each test works inside its own data folder, with relative level paths as the game does.
class LevelMarkingTest : public testing::Test {
protected:
    LevelMarkingTest()
    {
        m_info.level_path = "levels/forest";
        // The callbacks stand in for the game's object files. Every image is reported as 40 by 20,
        // a size the first test finds again in a state's image box.
        m_info.read_dyn_obj_data = [](const std::string&, const std::string&) { return std::string("cupboard"); };
        m_info.read_dyn_obj_presentation = [](const std::string&, const std::string&, const std::string&) {
            return std::string();
        };
        m_info.image_params = [](const std::string&) { return ImageParams{Point2F(40, 20), Point2F(0.5f, 1)}; };
        // The catalogue knows just lamp and vase. A place that names another object loses that
        // name on loading.
        auto data = std::make_shared<ObjsDataManager::Data>();
        for (const char* name : {"lamp", "vase"}) {
            auto kind = std::make_shared<StaticObjData>();
            kind->name = StrDup(name);
            data->objs[kind->name] = kind;
        }
        m_info.catalogue = ObjsDataManager(data);
    }
    // Replaces the description with one built from the given parts. Passing empty attributes
    // leaves the prize out, which one test uses to provoke the message about it.
    void write_description(const std::string& level_body, const std::string& attributes = "prize=\"1\"")
    {
        fs::create_directories("levels");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a test loads it.
        std::ofstream("levels/forest.xml") << "<root><level " << attributes
                                           << "><results-default result_default=\"0\" result_default_delta=\"0\"/>"
                                           << level_body << "</level></root>";
    }
    static void copy_fixture(const std::string& name)
    {
        fs::create_directories("levels");
        fs::copy_file(fs::path(KORVO_TESTS_DIR) / "game/fixtures/levels" / name, "levels/forest.xml",
                      fs::copy_options::overwrite_existing);
    }
    // A marking file written by hand: header, then the record bytes.
    static void write_marking(const std::function<void(io::OStream&)>& body)
    {
        // The body starts with the version byte, which decides how the rest is read. The file is
        // opened as binary so that no byte is changed as a line ending.
        io::MemStream out;
        out.write_header();
        body(out);
        std::ofstream("levels/forest.dat", std::ios::binary) << out.str();
    }
    // All places share the point (10, 10), so tests vary just the id, the object, the level and
    // the plane.
    static Place place(std::int32_t id, const char* obj, std::int32_t level, std::int32_t plane = 0)
    {
        Place p(id, Position(0, plane, Point2F(10, 10), level, true));
        p.m_obj_creation_data.obj_name = StrDup(obj);
        return p;
    }

    // The marking's message boxes go to m_boxes while the fixture lives.
    struct HooksGuard {
        // The hook keeps a reference to the vector, so the vector must outlive the guard. Each
        // entry reads as caption, colon and text.
        explicit HooksGuard(std::vector<std::string>& boxes)
        {
            LevelMarkingHooks hooks;
            hooks.message_box = [&boxes](const std::string& caption, const std::string& text) {
                boxes.push_back(caption + ": " + text);
            };
            set_level_marking_hooks(hooks);
        }
        // Without this reset a later message box would write into a vector that is already gone.
        ~HooksGuard() { set_level_marking_hooks({}); }
        // A copy would clear the hooks when it is destroyed, while the first guard still needs
        // them.
        HooksGuard(const HooksGuard&) = delete;
        HooksGuard& operator=(const HooksGuard&) = delete;
    };

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. m_folder needs the path of m_dir, and m_hooks refers to m_boxes. All of them exist
    // before the constructor's body runs.
    test::TempDir m_dir;
    test::CurrentFolder m_folder{m_dir.path()};
    LevelInfo m_info;
    std::vector<std::string> m_boxes;
    HooksGuard m_hooks{m_boxes};
};

TEST_F(LevelMarkingTest, DescriptionValuesAndDefaults)
{
    copy_fixture("forest.xml");
    LevelMarkingData data;
    data.load_level(m_info);
    ASSERT_EQ(2u, data.play_params().size());
    // Each record remembers the node it came from: first the node without a number, then
    // play_params0.
    EXPECT_EQ("level/play_params", data.play_params()[0].node_path());
    EXPECT_EQ(play_mode_by_title, data.play_params()[0].play_mode);
    EXPECT_EQ(30.f, data.play_params()[0].random_filling_percentage);
    EXPECT_EQ("menu/tasks_lists/differences", data.play_params()[1].tasks_list_title_key);
    EXPECT_EQ("level/play_params0", data.play_params()[1].node_path());
    EXPECT_EQ("levels/forest.dat", LevelMarkingData::level_data_files("levels/forest").level_marking_file_path);
    EXPECT_EQ("data/music/forest.txt", data.music_playlist());
    EXPECT_EQ("data/sound/game/amb/forest.xml", data.ambient_sounds());
    EXPECT_EQ(100, data.prize());
    EXPECT_EQ(5, data.result_default_delta());
    EXPECT_EQ("outro", data.complete_dialog_id());
    ASSERT_EQ(1u, data.windows().size());
    EXPECT_EQ((LevelWindow{0, 0, 1024, 768}), data.windows()[0]);
    ASSERT_EQ(1u, data.dyn_objs().size()) << "no marking file: the description's dynamic objects";
    const DynObjInfo& cupboard = data.dyn_objs()[0];
    EXPECT_EQ(StrDup("cupboard"), cupboard.name);
    EXPECT_TRUE(cupboard.locked);
    ASSERT_EQ(3u, cupboard.states.size());
    EXPECT_EQ(Point2F(40, 20), cupboard.states[0].position.image_box.size());
    EXPECT_TRUE(cupboard.states[0].position.active);
}

TEST_F(LevelMarkingTest, PlayParamsListsAndMissingValues)
{
    // The list may start with an unnumbered node and goes on from 0 without gaps, so the first
    // body gives 1 + 3 = 4 records. The second starts at 1, so nothing is found and the complaint
    // is logged once.
    struct Case {
        const char* body;
        std::size_t expected;
    } cases[] = {
        {"<play_params play_mode=\"by_title\"/><play_params0 play_mode=\"by_keys\"/>"
         "<play_params1 play_mode=\"by_title\"/><play_params2 play_mode=\"by_image\" image_type=\"icon\"/>",
         4},
        {"<play_params1 play_mode=\"by_title\"/>", 0},
    };
    for (const Case& c : cases) {
        write_description(c.body);
        test::LogCapture log;
        LevelMarkingData data;
        data.load_level_xml(m_info, "levels/forest.xml");
        EXPECT_EQ(c.expected, data.play_params().size()) << c.body;
        EXPECT_EQ(c.expected == 0 ? 1u : 0u, count_of(log.text(), "прописаны некорректно play_params")) << c.body;
    }

    // Two lapses at once: no prize, and a position with a single number. Both are logged, and the
    // window is still kept with x = 100 and y = 0.
    write_description("<play_params play_mode=\"by_title\"/><window0 position=\"100\" dimensions=\"10;20\"/>", "");
    test::LogCapture log;
    LevelMarkingData data;
    data.load_level_xml(m_info, "levels/forest.xml");
    ASSERT_EQ(1u, data.windows().size());
    EXPECT_EQ((LevelWindow{100, 0, 10, 20}), data.windows()[0]);
    EXPECT_NE(std::string::npos, log.text().find("incorrect string for Vector2I: 100")) << log.text();
    EXPECT_NE(std::string::npos, log.text().find("level_reader.exists(\"level/@prize\")")) << log.text();
    // Bad values are logged and loading goes on, but a description that is not there raises an
    // exception.
    EXPECT_THROW(data.load_level_xml(m_info, "levels/missing.xml"), std::exception);
}

TEST_F(LevelMarkingTest, MarkingFileVersions)
{
    write_description("<play_params play_mode=\"by_title\"/><window0 position=\"0;0\" dimensions=\"100;100\"/>"
                      "<plane0 dimensions=\"100;100\"/>");
    // Known names, different ids and different levels give loading nothing to repair, so the
    // places must come back exactly as written.
    const Place a = place(1, "lamp", 0), b = place(2, "vase", 1);
    auto places = [&](io::OStream& out) {
        // The list may open with this marker followed by the real count. Other tests here write
        // the count directly, and both forms load.
        out.write_pod(std::int32_t(-2)); // the count marker
        out.write_pod(std::int32_t(2));
        a.save(out);
        b.save(out);
    };
    struct Case {
        const char* what;
        std::function<void(io::OStream&)> body;
        std::int32_t next_id;
    } cases[] = {
        {"version 1: places only", [&](io::OStream& out) { out.write_byte(1); places(out); }, 0},
        {"version 0: old lists are skipped",
         [&](io::OStream& out) {
             out.write_byte(0);
             // A count of 2 is followed by 8 integers, four for each entry, and further down a
             // count of 3 by 6 integers, two for each. The reader must pass over exactly these
             // before the places begin.
             out.write_pod(std::int32_t(2));
             for (int i = 0; i < 8; ++i)
                 out.write_pod(std::int32_t(i));
             out.write_pod(std::int32_t(3));
             for (int i = 0; i < 6; ++i)
                 out.write_pod(std::int32_t(i));
             places(out);
         },
         0},
        {"version 2: two old integer lists after the places",
         [&](io::OStream& out) {
             out.write_byte(2);
             places(out);
             // The first list holds one number, 5, and the second is empty.
             out.write_pod(std::int32_t(1));
             out.write_pod(std::int32_t(5));
             out.write_pod(std::int32_t(0));
         },
         0},
        {"version 4 (and a higher one reads the same)",
         [&](io::OStream& out) {
             // Version byte 9 is read with the layout of version 4, the one that ends with the
             // next place id, here 40.
             out.write_byte(9);
             places(out);
             out.write_pod(std::int32_t(0));
             out.write_pod(std::int32_t(0));
             out.write_pod(std::int32_t(40));
         },
         40},
    };
    for (const Case& c : cases) {
        write_marking(c.body);
        LevelMarkingData data;
        data.load_level(m_info);
        ASSERT_EQ(2u, data.places().size()) << c.what;
        EXPECT_EQ(a, data.places()[0]) << c.what;
        EXPECT_EQ(b, data.places()[1]) << c.what;
        EXPECT_TRUE(data.stored_dyn_objs().empty()) << c.what;
        // Where the file stores no next id it is 0, and it stays 0 because neither place uses that
        // id.
        EXPECT_EQ(c.next_id, data.peek_next_place_id()) << c.what;
    }
}

TEST_F(LevelMarkingTest, DuplicatePlaceIdsAreRenumbered)
{
    // The first place with an id keeps it, and a later duplicate takes the next free one. For 5,
    // 5, 7 with next 5, the 5 is taken, so the second place gets 6; 7 is taken as well, so next
    // becomes 8. For 1, 1, 1 with next 0, the second place gets 0 and the third gets 2, since 1 is
    // in use. In the case 3, 4 no place changes, but next still moves past both to 5.
    struct Case {
        std::vector<std::int32_t> ids;
        std::int32_t next;
        std::vector<std::int32_t> expected;
        std::int32_t expected_next;
        std::size_t messages;
    } cases[] = {
        {{5, 5, 7}, 5, {5, 6, 7}, 8, 1},
        {{3, 4}, 3, {3, 4}, 5, 0},
        {{1, 1, 1}, 0, {1, 0, 2}, 3, 1},
    };
    for (const Case& c : cases) {
        io::MemStream s;
        // load_user_marking starts at the version byte, so the file header that write_marking adds
        // is not written here.
        s.write_byte(4);
        s.write_pod(std::int32_t(c.ids.size()));
        for (std::int32_t id : c.ids)
            place(id, "", 0).save(s);
        s.write_pod(std::int32_t(0));
        s.write_pod(std::int32_t(0));
        s.write_pod(c.next);
        test::LogCapture log;
        LevelMarkingData data;
        data.load_user_marking(s);
        std::vector<std::int32_t> ids;
        for (const Place& p : data.places())
            ids.push_back(p.id);
        EXPECT_EQ(c.expected, ids);
        EXPECT_EQ(c.expected_next, data.peek_next_place_id());
        // There is one message for a whole load: the case 1, 1, 1 renumbers two places and still
        // logs once.
        EXPECT_EQ(c.messages, count_of(log.text(), "ID скорректированы")) << log.text();
    }
}

TEST_F(LevelMarkingTest, ClashingLevelsAreRenumberedInListOrder)
{
    write_description("<play_params play_mode=\"by_title\"/><window0 position=\"0;0\" dimensions=\"100;100\"/>"
                      "<plane0 dimensions=\"100;100\"/><plane1 dimensions=\"100;100\"/>");
    write_marking([&](io::OStream& out) {
        out.write_byte(4);
        out.write_pod(std::int32_t(3));
        // Two places share level 3 on plane 0, so the positions of that plane are numbered anew
        // from 0 in list order. The third place has the same level on another plane, which is no
        // clash.
        place(1, "lamp", 3).save(out);
        place(2, "vase", 3).save(out);
        place(3, "vase", 3, 1).save(out); // alone on plane 1
        out.write_pod(std::int32_t(0));
        out.write_pod(std::int32_t(0));
        out.write_pod(std::int32_t(4));
    });
    test::LogCapture log;
    LevelMarkingData data;
    data.load_level(m_info);
    ASSERT_EQ(3u, data.places().size());
    EXPECT_EQ(0, data.places()[0].m_obj_creation_data.positions[0].level());
    EXPECT_EQ(1, data.places()[1].m_obj_creation_data.positions[0].level());
    EXPECT_EQ(3, data.places()[2].m_obj_creation_data.positions[0].level()) << "plane 1 had no clash";
    EXPECT_EQ(1u, count_of(log.text(), "одинаковым уровнем")) << log.text();
    EXPECT_EQ(1u, count_of(log.text(), "Уровни позиций скорректированы")) << log.text();
}

TEST_F(LevelMarkingTest, UnknownObjectsAreEmptiedAndWindowsChecked)
{
    // The window reaches from 10 up to, but not including, 110 on both axes. So x = 110 is just
    // outside, and y = 109.9 is still inside.
    write_description("<play_params play_mode=\"by_title\"/><window0 position=\"10;10\" dimensions=\"100;100\"/>");
    LevelMarkingData data;
    Places places{place(1, "ghost", 0), place(2, "lamp", 1)};
    // The records keep the initial point; reading sets the point to it.
    places[1].m_obj_creation_data.positions[0].initial_point = Point2F(110, 50); // x = window.x + width
    places[0].m_obj_creation_data.positions[0].initial_point = Point2F(10, 109.9f);
    data.set_places(places);
    // Nothing was loaded into this object, so it must be told where its files are before it can
    // save.
    data.set_level_file_path_without_ext("levels/forest");
    data.save();
    LevelMarkingData loaded;
    loaded.load_level(m_info);
    ASSERT_EQ(2u, loaded.places().size());
    EXPECT_TRUE(loaded.places()[0].obj_name().empty()) << "a name the catalogue does not know is emptied";
    EXPECT_EQ(StrDup("lamp"), loaded.places()[1].obj_name());
    // The place itself stays in the list with its id and position; just its object name is gone.
    EXPECT_EQ(1, loaded.count_empty_places());

    test::LogCapture log;
    loaded.check_places_in_windows();
    // One message for two places: the emptied one lies inside the window, so just the lamp at
    // (110, 50) is reported.
    EXPECT_EQ(1u, count_of(log.text(), "Точка разметки вне окна: ")) << log.text();
    EXPECT_NE(std::string::npos, log.text().find("вне окна: 110; 50")) << log.text();
}

TEST_F(LevelMarkingTest, ReconciliationWithTheDescription)
{
    copy_fixture("forest.xml");
    LevelMarkingData first;
    first.load_level(m_info);
    ASSERT_EQ(1u, first.dyn_objs().size());

    // The editor changes its dynamic object; the description stays: the editor's version wins.
    first.dyn_objs()[0].key_name = "edited";
    // The changed object goes into the marking file while the description stays as it was, which
    // is the first of the two cases to be told apart.
    first.save();
    LevelMarkingData second;
    second.load_level(m_info);
    ASSERT_EQ(1u, second.dyn_objs().size());
    EXPECT_EQ("edited", second.dyn_objs()[0].key_name);
    EXPECT_TRUE(m_boxes.empty());

    // The description changes: its objects win; states of their own ask to check the marking.
    std::string text;
    {
        // The inner block closes the input before the same file is written again below.
        std::ifstream in("levels/forest.xml");
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Both names have nine characters. If the fixture no longer held key_small, replace would
    // throw and the test would stop here instead of passing without a change.
    text.replace(text.find("key_small"), 9, "key_large");
    std::ofstream("levels/forest.xml") << text;
    LevelMarkingData third;
    third.load_level(m_info);
    ASSERT_EQ(1u, third.dyn_objs().size());
    EXPECT_EQ("key_large", third.dyn_objs()[0].key_name);
    ASSERT_EQ(1u, m_boxes.size());
    // The edited key is lost in favour of the description's new one, and a single box tells the
    // user that the dynamic objects have changed.
    EXPECT_NE(std::string::npos, m_boxes[0].find("Warning: DynObjs изменились в xml")) << m_boxes[0];
}

TEST_F(LevelMarkingTest, ChildBindingGivesOnePositionPerState)
{
    copy_fixture("forest.xml");
    LevelMarkingData editor;
    editor.set_level_file_path_without_ext("levels/forest");
    // The place starts with one position and no parent. It is saved in that form, so the binding
    // has to happen in the load below.
    editor.set_places({place(7, "lamp", 5)});
    editor.save();

    test::LogCapture log;
    LevelMarkingData data;
    data.load_level(m_info);
    ASSERT_EQ(1u, data.places().size());
    // Loading ties the place to cupboard1 and gives it one position for each of that object's
    // three states, of which just the last is active.
    const ObjPlaceData& block = data.places()[0].m_obj_creation_data;
    EXPECT_EQ("cupboard1", block.parent_id);
    ASSERT_EQ(3u, block.positions.size());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(k == 2, block.positions[static_cast<std::size_t>(k)].active) << "position " << k;
    EXPECT_EQ(1u, count_of(log.text(), "place_id = 7 будут изменены позиции")) << log.text();

    // Saving after the binding must keep it. The second load then finds nothing to change and logs
    // nothing, so repeated loading and saving does not alter the places any further.
    data.save();
    test::LogCapture again;
    LevelMarkingData reloaded;
    reloaded.load_level(m_info);
    EXPECT_EQ(data.places(), reloaded.places());
    EXPECT_EQ(0u, count_of(again.text(), "будут изменены позиции")) << "a bound place is left alone";
}

TEST_F(LevelMarkingTest, SaveWritesWholeFilesInsideTheDataFolder)
{
    write_description("<play_params play_mode=\"by_title\"/><window0 position=\"0;0\" dimensions=\"100;100\"/>");
    LevelMarkingData data;
    data.load_level(m_info);
    data.set_places({place(1, "lamp", 0), place(2, "vase", 1)});
    // 10 is higher than both ids need, so a next id worked out from the places alone would not
    // match after reloading.
    data.set_next_place_id(10);
    data.save();
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("levels"))
        names.push_back(e.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"forest.dat", "forest.xml"}), names) << "no temporary file is left";
    LevelMarkingData back;
    back.load_level(m_info);
    EXPECT_EQ(data.places(), back.places());
    EXPECT_EQ(data.dyn_objs(), back.dyn_objs());
    EXPECT_EQ(data.peek_next_place_id(), back.peek_next_place_id());

    // A marking path from the description that leaves the data folder is refused, and
    // nothing is written anywhere.
    const std::string before = m_dir.read_file("levels/forest.dat");
    // Three spellings: climbing out at once, climbing out after a harmless first part, and a path
    // built from the folder's own path. The last one is refused although it names a file inside
    // the data folder.
    for (const std::string& bad : {std::string("../outside.dat"), std::string("levels/../../outside.dat"),
                                   (m_dir.path() / "abs.dat").string()}) {
        // The description is rewritten after the load and data is not loaded again, so save itself
        // must read the marking path from the description.
        write_description("<play_params play_mode=\"by_title\"/>",
                          "prize=\"1\" level_marking_file_path=\"" + bad + "\"");
        test::LogCapture log;
        EXPECT_THROW(data.save(), io::Failure) << bad;
        EXPECT_NE(std::string::npos, log.text().find("outside the data folder")) << log.text();
        EXPECT_FALSE(fs::exists(m_dir.path().parent_path() / "outside.dat")) << bad;
        EXPECT_FALSE(fs::exists(m_dir.path() / "abs.dat")) << bad;
    }
    // The earlier marking must be the same byte for byte, so the path has to be checked before
    // anything is written.
    EXPECT_EQ(before, m_dir.read_file("levels/forest.dat"));
}

TEST_F(LevelMarkingTest, DynamicObjectStatesEndAtTheFirstIncompleteOne)
{
    // A complete state has a plane, a position, a level and a presentation. The second text
    // differs from it just by the absent level.
    const std::string full = "plane_index=\"0\" position=\"1;2\" level=\"0\"><presentation file_name=\"p\"/>";
    const std::string no_level = "plane_index=\"0\" position=\"1;2\"><presentation file_name=\"p\"/>";
    struct Case {
        const char* what;
        std::string windows;
        std::string states;
        std::size_t objects;
        // The number of states expected in each object that is kept.
        std::size_t states_each;
    } cases[] = {
        {"state 1 lacks its level", "<window0 position=\"0;0\" dimensions=\"9;9\"/>",
         "<state0 " + full + "</state0><state1 " + no_level + "</state1><state2 " + full + "</state2>", 1, 1},
        {"state 0 lacks its level", "<window0 position=\"0;0\" dimensions=\"9;9\"/>",
         "<state0 " + no_level + "</state0><state1 " + full + "</state1>", 0, 0},
        {"two windows list it twice",
         "<window0 position=\"0;0\" dimensions=\"9;9\"/><window1 position=\"9;0\" dimensions=\"9;9\"/>",
         "<state0 " + full + "</state0>", 2, 1},
        {"no windows, no dynamic objects", "", "<state0 " + full + "</state0>", 0, 0},
    };
    for (const Case& c : cases) {
        write_description("<play_params play_mode=\"by_title\"/>" + c.windows + "<dyn_obj0 id=\"d\">" + c.states +
                          "</dyn_obj0>");
        test::LogCapture log;
        LevelMarkingData data;
        data.load_level(m_info);
        ASSERT_EQ(c.objects, data.dyn_objs().size()) << c.what;
        for (std::size_t i = 0; i < data.dyn_objs().size(); ++i) {
            EXPECT_EQ(c.states_each, data.dyn_objs()[i].states.size()) << c.what;
            // An object is listed once for each window, and each copy's states carry the index of
            // their window: 0 for the first and 1 for the second.
            EXPECT_EQ(static_cast<std::int32_t>(i), data.dyn_objs()[i].states[0].position.window) << c.what;
        }
        // An object left without states is dropped with a message. Without windows the objects are
        // not gone through at all, so that case expects no message.
        const bool dropped = c.objects == 0 && !c.windows.empty();
        EXPECT_EQ(dropped ? 1u : 0u, count_of(log.text(), "!dyn_obj_info.states.empty()")) << c.what;
    }
}

TEST_F(LevelMarkingTest, AutoMarkingCheckShowsOneBox)
{
    LevelMarkingData none;
    // The callback would fail, so a result of true shows that it was never called.
    EXPECT_TRUE(none.check_auto_marking([](const PlayParams&, const Places&) { return false; }));
    EXPECT_TRUE(m_boxes.empty()) << "without play parameters nothing is checked";

    write_description("<play_params0 play_mode=\"by_title\"/><play_params1 play_mode=\"by_keys\"/>");
    LevelMarkingData data;
    data.load_level_xml(m_info, "levels/forest.xml");
    int checks = 0;
    EXPECT_FALSE(data.check_auto_marking([&](const PlayParams&, const Places&) {
        ++checks;
        return false;
    }));
    // The counter proves that the result is not cut short: both records are checked, yet the user
    // sees one box and not two.
    EXPECT_EQ(2, checks) << "every check runs, even after a failure";
    ASSERT_EQ(1u, m_boxes.size());
    // Searching backwards from position 0 can match just at the start, so this tests the prefix.
    EXPECT_EQ(0u, m_boxes[0].rfind("Error: ", 0)) << m_boxes[0];
}

TEST_F(LevelMarkingTest, DescriptionIsReadOnceWhileAReadScopeLives)
{
    copy_fixture("forest.xml");
    // A load before any scope serves as the measure for the loads inside one.
    LevelMarkingData outside;
    outside.load_level(m_info);
    {
        DescriptionReadScope scope;
        LevelMarkingData first;
        first.load_level(m_info);
        EXPECT_EQ(outside.play_params().size(), first.play_params().size());
        EXPECT_EQ(outside.windows(), first.windows());
        EXPECT_EQ(outside.dyn_objs(), first.dyn_objs()) << "a load in a scope reads what one outside reads";
        EXPECT_EQ(outside.prize(), first.prize());

        // The file changes under the scope: every reader there still sees the first read.
        write_description("<play_params play_mode=\"by_title\" not_everpresent_objects_percentage=\"0\"/>"
                          "<window0 position=\"0;0\" dimensions=\"640;480\"/>",
                          "prize=\"7\"");
        {
            // Scopes may nest. The inner one uses what the outer one has read, so the prize is
            // still 100 although the file now says 7.
            DescriptionReadScope inner;
            LevelMarkingData second;
            second.load_level(m_info);
            EXPECT_EQ(100, second.prize());
        }
        // The static reader shares the stored description as well: it reports 1024 by 768 while
        // the file already says 640 by 480.
        EXPECT_EQ((std::pair<int, int>{1024, 768}), LevelMarkingData::read_window("levels/forest.xml"))
            << "an inner scope's end keeps the reads of the outer one";
        int prize_elsewhere = 0;
        // Stored reads belong to the thread that opened the scope. Joining at once makes the
        // result ready before it is compared.
        std::thread([&] {
            LevelMarkingData other;
            other.load_level(m_info);
            prize_elsewhere = other.prize();
        }).join();
        EXPECT_EQ(7, prize_elsewhere) << "another thread reads for itself";
    }
    // With the outer scope gone the file is read again, so the new prize and window appear.
    LevelMarkingData after;
    after.load_level(m_info);
    EXPECT_EQ(7, after.prize()) << "the reads go with the last scope";
    EXPECT_EQ((LevelWindow{0, 0, 640, 480}), after.windows().at(0));
}

TEST_F(LevelMarkingTest, PlayParamsChoice)
{
    LevelMarkingData empty;
    // There is nothing to choose from before a load, and the call throws instead of returning a
    // made-up record.
    EXPECT_THROW(empty.play_params_rand(), std::exception);
    write_description("<play_params0 play_mode=\"by_title\"/><play_params1 play_mode=\"by_keys\"/>");
    LevelMarkingData data;
    data.load_level_xml(m_info, "levels/forest.xml");
    ASSERT_EQ(2u, data.play_params().size());
    bool seen[2] = {false, false};
    // The comparison gives index 0 or 1 for the two modes. If both are equally likely, 50 draws
    // miss one of them with a chance of 2 in 2^50, so the test does not fail by bad luck in
    // practice.
    for (int i = 0; i < 50; ++i)
        seen[data.play_params_rand().play_mode == play_mode_by_keys] = true;
    EXPECT_TRUE(seen[0] && seen[1]) << "both records are chosen at random";
}

} // namespace
} // namespace korvo::game::logic
