// Task elements: reading from the level description, writing back, saved records.
#include "game/logic/tasks/task_element.h"

#include "game/logic/tasks/task_xml.h"
#include "k/io/shared.h"
#include "k/io/str_dup_io.h"
#include "k/io/stream.h"
#include "data_access/xml_document.h"
#include "base/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

using namespace korvo;
using namespace korvo::game::logic;
namespace fs = std::filesystem;
using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

// Here the tag name is a parameter, since these tests build several kinds of node.
XmlNodePtr make_node(const char* name, Attrs attrs)
{
    auto node = std::make_shared<XmlNode>(name);
    for (const auto& [key, value] : attrs)
        node->set_value(key, std::string_view(value));
    return node;
}

// Returns the new child so that a test can go on nesting below it, as the group within a group
// does.
XmlNodePtr add_child(XmlNode& parent, const char* name, Attrs attrs)
{
    XmlNodePtr child = parent.add_child(name);
    for (const auto& [key, value] : attrs)
        child->set_value(key, std::string_view(value));
    return child;
}

// Counts matches that do not overlap by resuming the search behind the last hit. The searched text
// must not be empty, or the search would stay in place.
std::size_t count_of(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Gives a missing attribute a text of its own, so a check can tell it from one that is present but
// empty.
std::string attr_of(const XmlNode& node, const char* name)
{
    auto text = tasks_xml::attr(node, name);
    return text ? *text : "<absent>";
}

// Writes the element as a shared object and reads it back from the bytes alone.
TaskElementPtr round_trip(const TaskElementPtr& element)
{
    io::MemStream out;
    io::write_ptr(out, element);
    // EXPECT and not ASSERT, because googletest's fatal checks need a function that returns void.
    // After a failure the caller still gets a pointer, so callers test it before use.
    EXPECT_FALSE(out.fail());
    // A new stream over the copied bytes, so nothing the writer remembers about shared objects can
    // help the reader.
    io::MemStream in(out.str());
    TaskElementPtr read;
    io::read_ptr(in, read);
    EXPECT_FALSE(in.fail());
    return read;
}

class LevelTasks : public ::testing::Test {
protected:
    // Runs anew for each test. A fatal failure here keeps the test body from running, so the
    // bodies may use the indices 0 to 6 without checking.
    void SetUp() override
    {
        const fs::path path = fs::path(KORVO_TESTS_DIR) / "game/fixtures/tasks/level_tasks.xml";
        ASSERT_TRUE(document.load(path.string())) << path;
        XmlNodePtr list = document.find_node("level/task_elements");
        ASSERT_TRUE(list);
        // Other tags in the list are passed over, but an element that could not be created is
        // still stored as null. The count and the null check below therefore catch different
        // faults.
        for (const XmlNodePtr& child : list->children())
            if (child->name() == "task_element")
                elements.push_back(create_task_element(*child));
        ASSERT_EQ(7u, elements.size());
        for (const TaskElementPtr& e : elements)
            ASSERT_TRUE(e);
    }
    // Fetches an element as the expected kind. Another kind gives a null pointer and a failure
    // that shows the element's dump, while an index outside the list makes at() throw.
    template <class T>
    std::shared_ptr<T> as(std::size_t i)
    {
        auto p = std::dynamic_pointer_cast<T>(elements.at(i));
        EXPECT_TRUE(p) << "element " << i << ": " << elements.at(i)->dump();
        return p;
    }

    engine::XmlDocument document;
    // In the order of the level file; the tests address the elements by that position.
    std::vector<TaskElementPtr> elements;
};

TEST_F(LevelTasks, ReadsEveryKindWithItsFields)
{
    // The positions do not follow the type numbers at the end: the state change is sixth in the
    // file with type 6, and the group is seventh with type 5.
    const int kinds[] = {0, 1, 2, 3, 4, 6, 5};
    for (std::size_t i = 0; i < elements.size(); ++i)
        EXPECT_EQ(kinds[i], elements[i]->type) << elements[i]->dump();

    auto title = as<TaskElementObjByTitle>(0);
    EXPECT_EQ("id = \"find_cup\"  type = \"obj_by_title\"  title_key = \"objs/cup\"", title->dump());
    EXPECT_EQ("d_cup_in", title->dialog_before_appear);
    EXPECT_EQ("d_cup_out", title->dialog_after_disappear);
    EXPECT_EQ("d_cup_help", title->dialog_by_request);
    // The opposite of what an element gets without the attribute, so this shows that the value was
    // really read.
    EXPECT_FALSE(title->draw_in_task_list);
    // Fatal, since the next line goes through the pointer.
    ASSERT_TRUE(title->completion_message);
    EXPECT_EQ("msgs/cup_found", title->completion_message->text_skin_path);
    EXPECT_EQ(1u, title->groups.size());

    auto image = as<TaskElementObjByImage>(1);
    EXPECT_EQ(representation_icon, image->representation_type);
    ASSERT_EQ(1u, image->availability_conditions.size());
    EXPECT_FLOAT_EQ(1.5f, image->availability_conditions[0]->delay_time);

    auto keys = as<TaskElementObjsByKeys>(2);
    EXPECT_EQ(2u, keys->keys.size());
    // Three wanted objects with two keys: the number is read on its own and not derived from the
    // keys.
    EXPECT_EQ(3, keys->num);
    EXPECT_EQ(2u, keys->groups.size());

    auto compound = as<TaskElementCompoundComplete>(3);
    EXPECT_TRUE(compound->draw_items);
    EXPECT_EQ(representation_contour, compound->item_representation_type) << "the XML default is contour";

    auto place = as<TaskElementPlaceObjects>(4);
    ASSERT_EQ(2u, place->items.size());
    EXPECT_EQ("jar", place->items[1].obj_moving_data_id.view());

    auto state = as<TaskElementChangeObjState>(5);
    EXPECT_EQ(2, state->state_dst);
    EXPECT_EQ("key_cursor", state->cursor_id);
    EXPECT_EQ("snd/click.ogg", state->mini_game_start_sound_file_path);

    auto group = as<TaskElementGroupElements>(6);
    // A group places its items either by angle or by height, and just one of the two is set up.
    // The loader reports a group with neither, as ChecksOnOddInput shows.
    EXPECT_TRUE(group->items_placement_by_y.inited);
    EXPECT_FALSE(group->items_placement_by_angle.inited);
    EXPECT_FLOAT_EQ(12.5f, group->items_drawer_shift.x);
    EXPECT_FLOAT_EQ(-3.0f, group->items_drawer_shift.y);
    EXPECT_FLOAT_EQ(2.0f, group->items_placement_by_y.items_positions_scale.y);
    ASSERT_EQ(2u, group->elements.size());
    EXPECT_EQ("knife", group->elements[1]->id.view());
}

// Every field survives a saved game; sharing (a nested element also held elsewhere)
// survives too.
TEST_F(LevelTasks, SavedRecordsReadBackFieldForField)
{
    for (const TaskElementPtr& e : elements) {
        TaskElementPtr back = round_trip(e);
        ASSERT_TRUE(back) << e->dump();
        // The dump covers the identifying fields of a kind. The fields it leaves out are compared
        // one by one below.
        EXPECT_EQ(e->dump(), back->dump());
        // Through the dereferenced pointers typeid gives the real class, so an element restored as
        // another kind is noticed even if its dump looked the same.
        EXPECT_EQ(typeid(*e), typeid(*back));
        EXPECT_EQ(e->dialog_by_request, back->dialog_by_request) << e->dump();
        EXPECT_EQ(e->draw_in_task_list, back->draw_in_task_list) << e->dump();
        EXPECT_EQ(e->groups.size(), back->groups.size()) << e->dump();
        EXPECT_EQ(e->availability_conditions.size(), back->availability_conditions.size()) << e->dump();
        // Compares presence alone; a message must be neither lost nor made up.
        EXPECT_EQ(bool(e->completion_message), bool(back->completion_message)) << e->dump();
    }
    auto state = std::dynamic_pointer_cast<TaskElementChangeObjState>(round_trip(elements[5]));
    ASSERT_TRUE(state);
    EXPECT_EQ("key_cursor", state->cursor_id) << "cursor and sound are written in the other order";
    // Checked together with the cursor: both are strings, so a swap on reading would raise no
    // stream error and would show just in the values.
    EXPECT_EQ("snd/click.ogg", state->mini_game_start_sound_file_path);

    auto keys = std::dynamic_pointer_cast<TaskElementObjsByKeys>(round_trip(elements[2]));
    ASSERT_TRUE(keys);
    // Compares the whole containers, where the loop above had just the dump to go by.
    EXPECT_TRUE(keys->keys == std::dynamic_pointer_cast<TaskElementObjsByKeys>(elements[2])->keys);

    auto group = std::dynamic_pointer_cast<TaskElementGroupElements>(elements[6]);
    io::MemStream out;
    // The group goes first and carries its nested elements with it; the nested element that
    // follows is then already known to the stream.
    io::write_ptr(out, elements[6]);
    io::write_ptr(out, group->elements[0]);
    io::MemStream in(out.str());
    TaskElementPtr group_back, fork_back;
    io::read_ptr(in, group_back);
    io::read_ptr(in, fork_back);
    auto g = std::dynamic_pointer_cast<TaskElementGroupElements>(group_back);
    ASSERT_TRUE(g);
    // Pointer equality. Two equal copies would mean that a change to one is not seen through the
    // other after loading.
    EXPECT_EQ(fork_back, g->elements.at(0)) << "a nested element held twice comes back as one object";
    EXPECT_FLOAT_EQ(0.5f, g->items_placement_by_y.items_positions_scale.x);
    // A placement that was not set must stay so; otherwise the group would come back with both.
    EXPECT_FALSE(g->items_placement_by_angle.inited);
}

TEST_F(LevelTasks, WrittenXmlReadsBackTheSame)
{
    for (const TaskElementPtr& e : elements) {
        XmlNode node("task_element");
        // The node gets its type attribute from save_xml(). Without it create_task_element() would
        // return nothing.
        e->save_xml(node);
        TaskElementPtr back = create_task_element(node);
        ASSERT_TRUE(back) << e->dump();
        EXPECT_EQ(e->dump(), back->dump());
        EXPECT_EQ(e->availability_conditions.size(), back->availability_conditions.size()) << e->dump();
        EXPECT_EQ(e->groups.size(), back->groups.size()) << e->dump();
    }
    XmlNode node("task_element");
    elements[3]->save_xml(node);
    // Angles are written with two decimals, so 30 becomes "30.00". The shift below shows the other
    // number style, without padding: "12.5; -3".
    EXPECT_EQ("12.35", attr_of(node, "item_0_angle"));
    EXPECT_EQ("30.00", attr_of(node, "items_dangle"));
    XmlNode group("task_element");
    elements[6]->save_xml(group);
    EXPECT_EQ("12.5; -3", attr_of(group, "items_drawer_shift"));
    // Writing zeros instead would make the group look placed by angle when read again.
    EXPECT_EQ("<absent>", attr_of(group, "item_0_angle")) << "a placement that is not set is not written";
}

TEST(TaskElementCreation, BadTypesGiveNoElement)
{
    {
        test::LogCapture log;
        // A missing type is no error: no element and an empty log.
        EXPECT_FALSE(create_task_element(*make_node("task_element", {{"id", "x"}})));
        EXPECT_EQ(0u, count_of(log.text(), "EXPECT: ")) << log.text();
    }
    {
        test::LogCapture log;
        EXPECT_FALSE(create_task_element(*make_node("task_element", {{"type", "foo"}})));
        const std::string text = log.text();
        // An unknown type is reported three times on its way up: by the name lookup, by the check
        // of its result and by the caller that got no element.
        EXPECT_EQ(1u, count_of(text, "EXPECT: Not exists enum string = foo")) << text;
        EXPECT_EQ(1u, count_of(text, "EXPECT: type != task_element_type_invalid")) << text;
        // The line end keeps the search from matching longer messages that begin with the same
        // words.
        EXPECT_EQ(1u, count_of(text, "EXPECT: task_element\n")) << text;
    }
}

TEST(TaskElementCreation, BaseAttributes)
{
    // The group attributes are numbered 0, 1 and 3. Reading counts up until a number is missing,
    // so it ends at 2 and "d" is not read.
    auto node = make_node("task_element", {{"type", "obj_by_title"}, {"title_key", "t"}, {"group_0_id", "a"},
                                           {"group_1_id", "b"}, {"group_3_id", "d"}});
    TaskElementPtr e = create_task_element(*node);
    ASSERT_TRUE(e);
    EXPECT_EQ(2u, e->groups.size()) << "numbering stops at the first gap";
    // An element without an id is accepted, and its dump shows the empty id rather than leaving
    // the field out.
    EXPECT_EQ("id = \"\"  type = \"obj_by_title\"  title_key = \"t\"", e->dump());
    EXPECT_FALSE(e->completion_message);

    // Numbers and words are both accepted: any of "7" and "true" switches the flag on, "0" and
    // "false" switch it off, and text that is neither, such as "abc", counts as false.
    const std::pair<const char*, bool> draw_cases[] = {{"0", false}, {"abc", false}, {"7", true},
                                                       {"true", true}, {"false", false}};
    for (const auto& [text, expected] : draw_cases) {
        auto n = make_node("task_element", {{"type", "obj_by_title"}, {"title_key", "t"}, {"draw_in_task_list", text}});
        EXPECT_EQ(expected, create_task_element(*n)->draw_in_task_list) << text;
    }
}

TEST(TaskElementCreation, ConditionDelaysAndTakeAttemptMix)
{
    // A global setting shared by everything that creates elements, so it must be put back before
    // the test can end.
    set_task_elements_conditions_delay_time_default(4.0f);
    auto node = make_node("task_element", {{"type", "obj_by_title"}, {"title_key", "t"}});
    add_child(*node, "availability_condition", {{"type", "by_element_progress"}, {"task_element_id", "a"}});
    add_child(*node, "availability_condition",
              {{"type", "by_element_progress"}, {"task_element_id", "b"}, {"delay_time", "2.5"}});
    add_child(*node, "availability_condition", {{"type", "by_element_progress"}}); // no id: skipped
    {
        test::LogCapture log;
        TaskElementPtr e = create_task_element(*node);
        // Reset before the first fatal check, so a failure there cannot leave 4 seconds behind for
        // later tests. The values checked below were fixed when the element was created.
        set_task_elements_conditions_delay_time_default(0.0f);
        ASSERT_EQ(2u, e->availability_conditions.size());
        // The first condition has no delay_time and takes the 4 seconds; the second keeps its own
        // 2.5.
        EXPECT_FLOAT_EQ(4.0f, e->availability_conditions[0]->delay_time) << "delay 0 takes the skin's default";
        EXPECT_FLOAT_EQ(2.5f, e->availability_conditions[1]->delay_time);
        // One message for the one condition without an id. It is dropped alone, and its neighbours
        // and the element stay.
        EXPECT_EQ(1u, count_of(log.text(), "EXPECT: condition\n")) << log.text();
    }
    // Russian for "ConditionByTakeObjAttempt and also other conditions". It is searched byte for
    // byte in the log, so it has to change together with the message in the loader.
    const char* mix_text = "ConditionByTakeObjAttempt и еще другие условия";
    // Starts with a take attempt as its single condition, which is allowed and must stay silent.
    // The same node is extended below to form the mix.
    auto alone = make_node("task_element", {{"type", "obj_by_title"}, {"title_key", "t"}});
    add_child(*alone, "availability_condition", {{"type", "by_take_obj_attempt"}, {"obj_data_id", "box"}});
    {
        test::LogCapture log;
        EXPECT_EQ(1u, create_task_element(*alone)->availability_conditions.size());
        EXPECT_EQ(0u, count_of(log.text(), mix_text)) << log.text();
    }
    // The second condition makes the mix. It is reported once, but the element is still created
    // and keeps both.
    add_child(*alone, "availability_condition", {{"type", "by_element_progress"}, {"task_element_id", "a"}});
    {
        test::LogCapture log;
        EXPECT_EQ(2u, create_task_element(*alone)->availability_conditions.size()) << "all conditions stay";
        EXPECT_EQ(1u, count_of(log.text(), mix_text)) << log.text();
    }
}

// Each kind's checks on odd input: the message that must come, and what is read.
TEST(TaskElementKinds, ChecksOnOddInput)
{
    struct Case {
        const char* what;
        // A function rather than a ready node, so that a tree with children can be built in
        // several steps within its row.
        std::function<XmlNodePtr()> node;
        // Null means that the log is not checked for this row; it does not demand an empty log.
        const char* message;
        // Gets the base class and casts to the kind by reference, so an element of the wrong kind
        // ends in std::bad_cast instead of a null access.
        std::function<void(const TaskElementBase&)> check;
    };
    const Case cases[] = {
        {"image with an angle",
         [] {
             // The angle is not a level attribute: its presence is reported and its 90 is ignored,
             // while the representation type beside it is still read.
             return make_node("task_element", {{"type", "obj_by_image"}, {"presentation_data_id", "p"},
                                               {"representation_type", "part"}, {"representation_angle", "90"}});
         },
         "EXPECT: !xml_node.attribute(\"representation_angle\")",
         [](const TaskElementBase& e) {
             auto& i = dynamic_cast<const TaskElementObjByImage&>(e);
             EXPECT_EQ(0.0f, i.representation_angle);
             EXPECT_EQ(representation_part, i.representation_type);
         }},
        {"compound with icons",
         [] {
             // "icon" is used because the default is contour; a reader that skipped the attribute
             // would give another value.
             return make_node("task_element", {{"type", "compound_complete"}, {"presentation_data_id", "p"},
                                               {"item_representation_type", "icon"}});
         },
         nullptr,
         [](const TaskElementBase& e) {
             EXPECT_EQ(1, dynamic_cast<const TaskElementCompoundComplete&>(e).item_representation_type);
         }},
        {"keys with a gap",
         [] {
             // key1 is missing, so reading stops after key0 and "blue" is not taken. The num of 2
             // stays valid although one key was read.
             return make_node("task_element", {{"type", "objs_by_keys"}, {"title_skin_path", "s"}, {"key0", "red"},
                                               {"key2", "blue"}, {"num", "2"}});
         },
         nullptr, [](const TaskElementBase& e) { EXPECT_EQ(1u, dynamic_cast<const TaskElementObjsByKeys&>(e).keys.size()); }},
        {"keys without keys",
         [] { return make_node("task_element", {{"type", "objs_by_keys"}, {"title_skin_path", "s"}, {"num", "2"}}); },
         "EXPECT: !keys.empty()", [](const TaskElementBase& e) { EXPECT_EQ(2, dynamic_cast<const TaskElementObjsByKeys&>(e).num); }},
        {"place with a broken item",
         [] {
             auto n = make_node("task_element", {{"type", "place_objects"}});
             add_child(*n, "item", {{"obj_appear", "a1"}, {"obj_moving", "m1"}});
             // Lacks obj_moving and stands between two good items, so the test shows that reading
             // goes on behind it.
             add_child(*n, "item", {{"obj_appear", "a2"}});
             add_child(*n, "item", {{"obj_appear", "a3"}, {"obj_moving", "m3"}});
             return n;
         },
         "EXPECT: obj_appear && obj_moving",
         [](const TaskElementBase& e) {
             auto& p = dynamic_cast<const TaskElementPlaceObjects&>(e);
             ASSERT_EQ(2u, p.items.size());
             // m3 has moved up to index 1: a broken item is dropped and leaves no empty place.
             EXPECT_EQ("m3", p.items[1].obj_moving_data_id.view());
         }},
        {"place without items", [] { return make_node("task_element", {{"type", "place_objects"}}); },
         "EXPECT: !items.empty()", [](const TaskElementBase&) {}},
        {"state without state_dst",
         [] {
             // Everything but state_dst is given, so the one expected message can come from that
             // attribute alone. The field then reads as 0.
             return make_node("task_element", {{"type", "change_obj_state"}, {"title_skin_path", "s"}, {"obj_data_id", "o"},
                                               {"state_src", "1"}, {"mini_game_type", "t"}, {"mini_game_id", "i"},
                                               {"mini_game_start_sound_file_path", "p"}});
         },
         "state_dst", [](const TaskElementBase& e) { EXPECT_EQ(0, dynamic_cast<const TaskElementChangeObjState&>(e).state_dst); }},
        {"group with half an angle placement",
         [] {
             // A placement by angle needs both item_0_angle and items_dangle. With the second
             // missing neither placement is set, and the check that exactly one is set reports it.
             auto n = make_node("task_element", {{"type", "group_elements"}, {"title_skin_path", "s"},
                                                 {"base_obj_data_id", "b"}, {"item_0_angle", "5"}});
             // Gives the group a proper child, so that the placement is the one thing wrong with
             // it.
             add_child(*n, "task_element", {{"type", "obj_by_title"}, {"title_key", "t"}});
             return n;
         },
         "EXPECT: items_placement_by_angle.inited ^ items_placement_by_y.inited",
         [](const TaskElementBase& e) {
             auto& g = dynamic_cast<const TaskElementGroupElements&>(e);
             EXPECT_FALSE(g.items_placement_by_angle.inited);
             EXPECT_FALSE(g.items_placement_by_y.inited);
             EXPECT_FLOAT_EQ(1.0f, g.items_placement_by_y.items_positions_scale.x) << "scale kept without y attributes";
         }},
        {"group with y but no scale, shift without a semicolon",
         [] {
             // item_0_y and items_dy together set the placement by height. With no
             // items_positions_scale beside them the scale becomes 0; 0, unlike the row above,
             // where the untouched scale stays 1.
             auto n = make_node("task_element", {{"type", "group_elements"}, {"title_skin_path", "s"},
                                                 {"base_obj_data_id", "b"}, {"item_0_y", "1"}, {"items_dy", "2"},
                                                 {"items_drawer_shift", "5"}});
             add_child(*n, "task_element", {{"type", "obj_by_title"}, {"title_key", "t"}});
             return n;
         },
         "EXPECT: incorrect string for Vector2F: 5",
         [](const TaskElementBase& e) {
             auto& g = dynamic_cast<const TaskElementGroupElements&>(e);
             EXPECT_TRUE(g.items_placement_by_y.inited);
             EXPECT_EQ(0.0f, g.items_placement_by_y.items_positions_scale.x);
             EXPECT_EQ(0.0f, g.items_placement_by_y.items_positions_scale.y);
             // The number before the missing semicolon is still used as x, and y falls back to 0.
             EXPECT_EQ(5.0f, g.items_drawer_shift.x);
             EXPECT_EQ(0.0f, g.items_drawer_shift.y);
         }},
        {"group nested in a group, and a bad child",
         [] {
             auto n = make_node("task_element", {{"type", "group_elements"}, {"id", "outer"}, {"title_skin_path", "s"},
                                                 {"base_obj_data_id", "b"}, {"item_0_y", "1"}, {"items_dy", "2"},
                                                 {"items_positions_scale", "1; 1"}});
             // Complete in itself, with its own angle placement and child, so the reported fault
             // is the nesting and nothing else.
             auto inner = add_child(*n, "task_element", {{"type", "group_elements"}, {"title_skin_path", "s2"},
                                                         {"base_obj_data_id", "b2"}, {"item_0_angle", "0"},
                                                         {"items_dangle", "1"}});
             add_child(*inner, "task_element", {{"type", "obj_by_title"}, {"title_key", "t"}});
             // An unknown type yields no element, so of the two children one remains in the list.
             add_child(*n, "task_element", {{"type", "nonsense"}});
             return n;
         },
         "EXPECT: У элемента задания (id = \"outer\"  type = \"group_elements\"  title_skin_path = \"s\"  "
         "base_obj_data_id = \"b\") один из элементов task_element_group_elements",
         [](const TaskElementBase& e) { EXPECT_EQ(1u, dynamic_cast<const TaskElementGroupElements&>(e).elements.size()); }},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure in this pass, including those raised inside check().
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        // The node is a temporary and is gone after this statement, so check() sees what the
        // element itself kept.
        TaskElementPtr e = create_task_element(*c.node());
        ASSERT_TRUE(e);
        c.check(*e);
        if (c.message) {
            EXPECT_EQ(1u, count_of(log.text(), c.message)) << log.text();
        }
    }
}

TEST(TaskElementKinds, ImageModifiersLiveInSavedGamesOnly)
{
    auto image = std::make_shared<TaskElementObjByImage>();
    image->representation_angle = 90.0f;
    // Just one of the two flags is set, so reading them in the wrong order would show in the
    // checks below.
    image->representation_reflected_ver = true;
    auto back = std::dynamic_pointer_cast<TaskElementObjByImage>(round_trip(image));
    ASSERT_TRUE(back);
    EXPECT_EQ(90.0f, back->representation_angle);
    EXPECT_TRUE(back->representation_reflected_ver);
    EXPECT_FALSE(back->representation_reflected_hor);

    test::LogCapture log;
    XmlNode node("task_element");
    // The level format has no place for these modifiers: they are left out of the node, and each
    // one that differs from its default is reported.
    image->save_xml(node);
    EXPECT_EQ("<absent>", attr_of(node, "representation_angle"));
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: representation_angle == 0")) << log.text();
    EXPECT_EQ(1u, count_of(log.text(), "EXPECT: representation_reflected_ver == false")) << log.text();
}

// Older records, written by hand in their own layout.
TEST(TaskElementRecords, OlderVersionsRead)
{
    {
        io::MemStream out;
        out.write_byte(1);
        // The second count is that of the availability conditions, here none; the dialogs shown
        // before and after follow directly. Version 1 has no draw flag, groups or message.
        out << std::int32_t(0) << std::string("old") << std::int32_t(0) << std::string("in") << std::string("out");
        out.write_byte(0); // kind's version
        out << std::string("objs/old");
        // The three fields are filled beforehand to show what load() does with parts the old
        // record lacks: groups and message are cleared, the dialog by request is kept.
        TaskElementObjByTitle e;
        e.dialog_by_request = "kept";
        e.groups.insert(StrDup("stale"));
        e.completion_message = std::make_shared<GameMessage>();
        io::MemStream in(out.str());
        e.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ("old", e.id.view());
        EXPECT_EQ("out", e.dialog_after_disappear);
        EXPECT_EQ("kept", e.dialog_by_request) << "below version 5 the dialog by request keeps its value";
        EXPECT_FALSE(e.completion_message);
        EXPECT_TRUE(e.groups.empty());
        // An old record has no such flag, and the element is then shown in the task list.
        EXPECT_TRUE(e.draw_in_task_list);
        EXPECT_EQ("objs/old", e.title_key);
    }
    {
        // A group of version 0 has no shift.
        TaskElementGroupElements g;
        // Values that the record does not contain, to show that loading version 0 leaves the shift
        // as it was.
        g.items_drawer_shift = {7.0f, 8.0f};
        io::MemStream out;
        // Writes the base block alone, in the current format, so that just the group's own part
        // below is in its old form.
        TaskElementBase(task_element_group_elements).TaskElementBase::save(out);
        out.write_byte(0);
        // The title path, the base object and a count of nested elements, here zero.
        out << std::string("path") << std::string("base") << std::int32_t(0);
        out.write_byte(1); // hide
        // The placement by angle: a zero byte, the flag that it is set, then 30 and the step of 10
        // between items. The placement by height follows in the same way, with its flag at 0 and a
        // scale of 1; 1.
        out.write_byte(0);
        out.write_byte(1);
        out << 30.0f << 10.0f;
        // The four floats are written although this placement is not set. Leaving them out would
        // shift what is read after the flag.
        out.write_byte(0);
        out.write_byte(0);
        out << 0.0f << 0.0f << 1.0f << 1.0f;
        io::MemStream in(out.str());
        g.load(in);
        EXPECT_FALSE(in.fail());
        EXPECT_EQ(7.0f, g.items_drawer_shift.x);
        EXPECT_TRUE(g.hide_base_obj_and_appear_with_task_element);
        EXPECT_TRUE(g.items_placement_by_angle.inited);
        EXPECT_EQ(10.0f, g.items_placement_by_angle.items_dangle);
        EXPECT_EQ("base", g.base_obj_data_id.view());
    }
}

// A saved game whose counts claim more entries than the file holds fails the read
// before anything is reserved for them.
TEST(TaskElementRecords, CountsBeyondTheFileFailTheRead)
{
    // One count is the largest positive value and the other is negative, so both a check against
    // the size and one against the sign are needed.
    const std::int32_t counts[] = {0x7fffffff, -5};
    for (std::int32_t count : counts) {
        io::MemStream out;
        out.write_byte(5);
        // The count stands where the number of conditions is expected, and the stream ends right
        // behind it.
        out << std::int32_t(0) << std::string("x") << count;
        io::MemStream in(out.str());
        TaskElementObjByTitle e;
        e.load(in);
        EXPECT_TRUE(in.fail()) << count;
        // The list must stay empty after the failure, with no half-filled entries.
        EXPECT_TRUE(e.availability_conditions.empty()) << count;
    }
    io::MemStream out;
    TaskElementBase(task_element_place_objects).TaskElementBase::save(out);
    out.write_byte(0);
    // A million items announced and none present. The item list is read by the kind's own code, so
    // it needs this check apart from the one for the conditions above.
    out << std::int32_t(1000000);
    io::MemStream in(out.str());
    TaskElementPlaceObjects place;
    place.load(in);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(place.items.empty());
}

} // namespace
