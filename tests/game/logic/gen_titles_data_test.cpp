/*
 * Checks the data behind title task elements: how they are read from XML and streams, written
 * back, held against the object catalogue and given score groups. TitlesData builds a small level
 * file around the XML a test supplies and turns elements into short texts that can be compared.
 * TitlesCatalogue adds a catalogue in which a kind has no title of its own: its one state names a
 * presentation, and that holds the title key. load() has to run before a test reads the shared
 * document.
 */
#include "game/logic/tasks/titles_data.h"

#include "game/logic/level/record_io.h"
#include "k/io/shared.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace korvo::game::logic;
namespace engine = korvo::engine;
namespace rec = korvo::game::logic::rec;

const std::string path = "root/level/play_params/necessary_objects";

// The document of a level whose necessary-objects node holds the given XML.
class TitlesData : public ::testing::Test {
protected:
    // Each call rewrites level.xml and loads it into the same document, and the tests rely on the
    // earlier content being gone. A failed ASSERT leaves only this function, and the calling test
    // goes on.
    void load(const std::string& inner)
    {
        dir.write_file("level.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><level><play_params>"
                                    "<necessary_objects output_group=\"1\">" +
                                        inner + "</necessary_objects></play_params></level></root>\n");
        ASSERT_TRUE(document.load((dir / "level.xml").string()));
    }
    // Reduces an element to its title or its type number, so lists from different sources compare
    // by content and not by pointer. The cast is valid because the type was tested just before.
    // Other fields don't show, so a test that needs one has to look at it separately.
    static std::vector<std::string> describe(const TaskElements& elements)
    {
        std::vector<std::string> out;
        for (const TaskElementPtr& e : elements) {
            if (!e)
                out.push_back("null");
            else if (e->type == task_element_obj_by_title)
                out.push_back("title " + static_cast<const TaskElementObjByTitle&>(*e).title_key);
            else
                out.push_back("type " + std::to_string(e->type));
        }
        return out;
    }

    korvo::test::TempDir dir;
    engine::XmlDocument document;
};

TEST_F(TitlesData, ElementsComeNumberedThenPlainThenFull)
{
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> want;
    };
    // The third row puts obj0 after a plain obj, yet objs/a comes first, and the bare obj is
    // skipped for lack of a title_key. In the fourth, both full elements follow objs/b although
    // one stands before it; type 3 is the compound.
    const Case cases[] = {
        {"numbered texts", "<obj0>objs/cup</obj0><obj1>objs/key</obj1>", {"title objs/cup", "title objs/key"}},
        {"numbering stops at a gap", "<obj0>objs/cup</obj0><obj2>objs/key</obj2>", {"title objs/cup"}},
        {"plain obj children need title_key",
         "<obj title_key=\"objs/b\" score_group=\"2\"/><obj/><obj0>objs/a</obj0><obj title_key=\"objs/c\"/>",
         {"title objs/a", "title objs/b", "title objs/c"}},
        {"full elements last, in document order",
         "<task_element type=\"compound_complete\" id=\"e1\" presentation_data_id=\"vase\"/>"
         "<obj title_key=\"objs/b\"/><task_element type=\"obj_by_title\" id=\"e2\" title_key=\"objs/z\"/>",
         {"title objs/b", "type 3", "title objs/z"}},
        {"names are exact", "<Obj title_key=\"objs/b\"/><obj00>x</obj00><task_elements type=\"obj_by_title\"/>", {}},
    };
    for (const Case& c : cases) {
        load(c.xml);
        // The list starts with one null, which would show up as "null" if fill_task_elements
        // appended without clearing.
        TaskElements elements{nullptr};
        fill_task_elements(document, path, elements);
        EXPECT_EQ(c.want, describe(elements)) << c.what;
    }

    load("");
    TaskElements elements{nullptr};
    fill_task_elements(document, "root/level/play_params/absent", elements);
    EXPECT_TRUE(elements.empty()) << "no node: the list is only cleared";

    load("<task_element id=\"no_type\"/>");
    korvo::test::LogCapture log;
    fill_task_elements(document, path, elements);
    EXPECT_TRUE(elements.empty());
    EXPECT_NE(std::string::npos, log.text().find("EXPECT: task_element")) << log.text();
}

TEST_F(TitlesData, XmlRoundTripWritesFullElements)
{
    load("<obj0>objs/cup</obj0><obj title_key=\"objs/key\"/>");
    TaskElements elements;
    fill_task_elements(document, path, elements);

    engine::XmlDocument written;
    save_title_task_elements_xml(written, path, elements);
    auto node = written.find_node(path);
    ASSERT_NE(nullptr, node);
    ASSERT_EQ(2u, node->children().size());
    // The short forms are only read: a numbered and a plain obj are both written back as
    // task_element, so one load and save turns such a node into the full form.
    for (const auto& child : node->children())
        EXPECT_EQ("task_element", child->name());
    TaskElements back;
    fill_task_elements(written, path, back);
    EXPECT_EQ(describe(elements), describe(back));
}

TEST_F(TitlesData, StreamFormsOldAndNew)
{
    load("<obj0>objs/cup</obj0><task_element type=\"compound_complete\" id=\"e1\" presentation_data_id=\"vase\"/>");
    TaskElements elements;
    fill_task_elements(document, path, elements);
    // After reading, entries 0 and 2 must be one object again, so the stream has to keep identity
    // and not bring the element back as two equal copies.
    elements.push_back(elements[0]); // one element held twice

    korvo::io::MemStream out;
    write_title_task_elements(out, elements);
    korvo::io::MemStream in(out.str());
    TaskElements back;
    read_title_task_elements(in, back);
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(describe(elements), describe(back));
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ(back[0], back[2]) << "a shared element comes back shared";
    EXPECT_EQ(Name("vase"), static_cast<const TaskElementCompoundComplete&>(*back[1]).presentation_data_id);

    // Older saves: the byte 0 and the title keys only, appended to what is there.
    korvo::io::MemStream old;
    // The leading byte picks the form. After 0 come a count and bare title keys; after 1, as in
    // the streams below, come whole elements.
    rec::put_u8(old, 0);
    rec::put_i32(old, 2);
    rec::put_string(old, "objs/a");
    rec::put_string(old, "objs/b");
    korvo::io::MemStream old_in(old.str());
    TaskElements from_old;
    read_title_task_elements(old_in, from_old);
    EXPECT_EQ((std::vector<std::string>{"title objs/a", "title objs/b"}), describe(from_old));

    // The -2 marker before the real count.
    korvo::io::MemStream marked;
    // -2 is not taken as a count but as a sign that the count follows, here 1. The null at the
    // start is gone after reading, so this form replaces the list.
    rec::put_u8(marked, 1);
    rec::put_i32(marked, -2);
    rec::put_i32(marked, 1);
    korvo::io::write_ptr(marked, elements[0]);
    korvo::io::MemStream marked_in(marked.str());
    TaskElements from_marked{nullptr};
    read_title_task_elements(marked_in, from_marked);
    EXPECT_EQ((std::vector<std::string>{"title objs/cup"}), describe(from_marked));

    // A count that the remaining bytes cannot hold fails before anything is made.
    korvo::io::MemStream huge;
    rec::put_u8(huge, 1);
    // 1 << 30 is 1073741824 elements, and no byte follows the five written here.
    rec::put_i32(huge, 1 << 30);
    korvo::io::MemStream huge_in(huge.str());
    TaskElements none;
    korvo::test::LogCapture log;
    read_title_task_elements(huge_in, none);
    EXPECT_TRUE(huge_in.fail());
    EXPECT_TRUE(none.empty());
}

class TitlesCatalogue : public TitlesData {
protected:
    void SetUp() override
    {
        // The manager is built while data is still empty and data is filled through the shared
        // pointer afterwards, so the tests count on the manager seeing later additions.
        data = std::make_shared<ObjsDataManager::Data>();
        catalogue = ObjsDataManager(data);
        look("cup_look", "objs/cup");
        look("coin_look", "objs/coin");
        look("vase_whole", "objs/vase");
        look("plain_whole", "objs/plain");
        // look() must have run for vase_whole first, as this goes through the pointer it stored.
        // plain_whole stays without a part, for the compound that must be refused.
        data->presentations[Name("vase_whole")]->compound_out_data.parts.push_back({"part.png", {}});
        // cup and cup2 share one look and so one title, while objs/coin is carried by an item
        // only.
        kind("cup", "cup_look", false);
        kind("cup2", "cup_look", false);
        kind("coin", "coin_look", true);
    }
    void look(const char* id, const char* title)
    {
        auto p = std::make_shared<PresentationData>();
        p->id = Name(id);
        p->title_key = Name(title);
        data->presentations[p->id] = p;
    }
    void kind(const char* name, const char* presentation, bool item)
    {
        auto k = std::make_shared<StaticObjData>();
        k->name = Name(name);
        k->item = item;
        k->states.emplace_back(Name(presentation));
        data->objs[k->name] = k;
    }
    static TaskElementPtr title(const char* key)
    {
        auto e = std::make_shared<TaskElementObjByTitle>();
        e->set_title_key(key);
        return e;
    }
    static TaskElementPtr compound(const char* id)
    {
        auto e = std::make_shared<TaskElementCompoundComplete>();
        e->presentation_data_id = Name(id);
        return e;
    }
    static Place place(const char* obj)
    {
        Place p;
        p.m_obj_creation_data.obj_name = Name(obj);
        return p;
    }

    ObjsDataManager::DataPtr data;
    ObjsDataManager catalogue;
};

TEST_F(TitlesCatalogue, DataIsCorrectOnlyWhenTheCatalogueServesEveryElement)
{
    // The class is that of a title element but the type says invalid, so the check has to go by
    // the type field.
    auto invalid = std::make_shared<TaskElementObjByTitle>();
    invalid->type = task_element_type_invalid;
    struct Case {
        const char* what;
        TaskElements elements;
        bool want;
        const char* want_log;
    };
    const Case cases[] = {
        {"titles of non-items", {title("objs/cup")}, true, nullptr},
        {"a title only items carry", {title("objs/cup"), title("objs/coin")}, false,
         "EXPECT: Не найден объект c item = false и title_key = objs/coin"},
        {"an unknown title", {title("objs/none")}, false, "title_key = objs/none"},
        {"a compound with parts", {compound("vase_whole")}, true, nullptr},
        {"a compound without parts", {compound("plain_whole")}, false,
         "EXPECT: presentation_data->compound_out_data.parts.empty()"},
        {"a compound of no presentation", {compound("nothing")}, false,
         "EXPECT: objs_data_manager.presentation_exists(presentation_data_id)"},
        {"a broken kind is logged and passed over", {invalid, title("objs/cup")}, true, "EXPECT: Wrong task_element.type"},
        {"other kinds are not looked at", {std::make_shared<TaskElementObjsByKeys>()}, true, nullptr},
    };
    for (const Case& c : cases) {
        korvo::test::LogCapture log;
        EXPECT_EQ(c.want, title_task_elements_correct(catalogue, c.elements)) << c.what;
        if (c.want_log) {
            EXPECT_NE(std::string::npos, log.text().find(c.want_log)) << c.what << "\n" << log.text();
        }
    }
}

TEST_F(TitlesCatalogue, ScoreGroupsGoToTheFirstPlaceOfTheTitle)
{
    load("<obj title_key=\"objs/cup\" score_group=\"4\"/><obj title_key=\"objs/coin\"/>"
         "<obj title_key=\"objs/vase\" score_group=\"2\"/>");
    // cup2 at index 2 is the first place whose look has the title objs/cup, so it gets 4 and the
    // cup behind it stays 0. The unknown kind at index 1 is passed over, and objs/vase, found at
    // no place, is only logged.
    Places places{place(""), place("unknown"), place("cup2"), place("cup")};
    korvo::test::LogCapture log;
    apply_title_score_groups(catalogue, document, path, places);
    std::vector<int> groups;
    for (const Place& p : places)
        groups.push_back(p.m_obj_creation_data.number);
    EXPECT_EQ((std::vector<int>{0, 0, 4, 0}), groups);
    EXPECT_NE(std::string::npos,
              log.text().find("не найдена точка разметки с объектом с title_key = objs/vase. Надо по-другому"))
        << log.text();
    EXPECT_EQ(std::string::npos, log.text().find("title_key = objs/coin")) << "an obj without score_group is not used";
}

} // namespace
